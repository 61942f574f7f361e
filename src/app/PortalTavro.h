#pragma once

#include "app/Pestanero.h"
#include "design/Animacion.h"
#include "design/ColorDinamico.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

// The window's working overlay: a tinted backdrop with four soft blobs drifting and turning
// around a pulsing core, and a line of text, while a tab works; when the job ends a round
// hole opens from the centre. Drawn per frame; a still picture under reduce-motion.
class PortalTavro : public QWidget {
    Q_OBJECT
public:
    // A blob: colour, base size, leg time, time offset, three key points (x, y, scale), opacity.
    struct Mancha {
        ColorDinamico color;
        double lado;
        double dura;
        double retraso;
        std::array<std::array<double, 3>, 3> puntos;
        double opacidad;

        // Position offset and scale of the blob at time t (seconds).
        std::array<double, 3> posicion(double t) const;
    };
    static const std::array<Mancha, 4>& manchas();

    // Half the diagonal plus 60: a circle at the centre that passes every corner.
    static double radioPortal(double ancho, double alto);
    // Ease-out cubic of the linear opening progress.
    static double aperturaPortal(double c);

    explicit PortalTavro(Pestanero* pestanero, QWidget* padre = nullptr);

    bool abriendo() const { return abrioEn_.has_value(); }
    // Linear opening progress 0…1 at the clock's time (0 while working).
    double progresoApertura() const;
    // Seconds since the overlay came on screen.
    double tiempo() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void seguirModelo();
    void seguirTexto();
    // Texts on their way out, each from the opacity and offset it had when it was replaced.
    struct TextoSaliente {
        QString texto;
        double opacidad;
        double desplazamiento;
        double desde;
    };
    // How far a leaving text has gone, 0…1.
    double salidaDeTexto(const TextoSaliente& t, double ahora) const;
    bool sinMovimiento() const;

    QPointer<Pestanero> pestanero_;
    EfectoPorCuadro* cuadro_;
    ValorSuave opacidad_;
    ValorSuave nacido_;
    // What is left of an opened overlay that a new one came in over.
    ValorSuave restoAbierto_;
    Resorte cambioTexto_;
    double inicio_ = 0;
    std::optional<double> abrioEn_;
    bool presente_ = false;
    std::optional<QString> texto_;
    QList<TextoSaliente> textosSalientes_;
};
