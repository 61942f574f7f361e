#pragma once

#include "design/Animacion.h"
#include "design/ColorDinamico.h"
#include "training/cards/Mazo.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class Sensaciones;

// The overlay that celebrates a tenth answer of the day or a grown streak: a badge in the middle
// with a ring of twelve stars bursting behind it, gone by itself 2.2 s later. It never takes a
// click. The burst follows the desktop's reduce-motion wish alone.
class CelebracionVista : public QWidget {
    Q_OBJECT
public:
    // `sensaciones` null: the system's.
    explicit CelebracionVista(Mazo* mazo, Sensaciones* sensaciones = nullptr, QWidget* padre = nullptr);

    const std::optional<Mazo::Celebracion>& visible() const { return visible_; }
    // A new celebration from the deck: it comes in at once, replacing any other, bursts, and
    // leaves 2.2 s later unless another has replaced it by then.
    void celebrar(const Mazo::Celebracion& c);
    bool estalla() const { return estalla_.destino() > 0; }

    static QString texto(const Mazo::Celebracion::Motivo& motivo);
    static QString icono(const Mazo::Celebracion::Motivo& motivo);
    static const ColorDinamico& color(const Mazo::Celebracion::Motivo& motivo);
    // Where particle i sits (from the centre), its scale and opacity, at burst progress e (0…1).
    struct Particula {
        QPointF desplazamiento;
        qreal escala;
        qreal opacidad;
        qreal tamano;
    };
    static Particula particula(int i, qreal e);
    static constexpr int particulas = 12;
    static constexpr std::chrono::milliseconds duracion{2200};
    // The badge's rectangle, centred in the overlay.
    QRectF insignia() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void alCambiar();
    void mostrar(std::optional<Mazo::Celebracion> c);
    void pintarGrupo(QPainter& p, const Mazo::Celebracion& c, qreal presencia, qreal e, bool conEstallido);
    QSizeF tamanoInsignia(const Mazo::Celebracion& c) const;

    QPointer<Mazo> mazo_;
    Sensaciones* sensaciones_;
    std::optional<Mazo::Celebracion> visible_;
    std::optional<Mazo::Celebracion> saliente_;
    Resorte entrada_;
    Resorte salida_;
    ValorSuave estalla_;
};
