#pragma once

#include "training/cards/ServicioTarjetas.h"

#include <QDialog>
#include <QList>
#include <optional>

class BotonTavro;
class Mazo;

// Which counter a sheet explains.
enum class ExplicacionContador { hoy, racha };
QString valorCrudo(ExplicacionContador cual);

// The sheet that explains a counter: its number and caption, what it means, and what the user's
// answers achieved. 440 × 340; the close button and Escape close it.
class HojaContador : public QDialog {
    Q_OBJECT
public:
    static constexpr int ancho = 440;
    static constexpr int alto = 340;

    struct Dato {
        QString etiqueta;
        QString valor;
        bool operator==(const Dato&) const = default;
    };

    HojaContador(Mazo* mazo, ExplicacionContador cual, QWidget* padre = nullptr);

    ExplicacionContador cual() const { return cual_; }
    BotonTavro* botonCerrar() const { return cerrar_; }

    // The texts shown, given today's answers and the streak.
    static QString leyenda(ExplicacionContador cual, int hoy, qint64 racha);
    static QString explicacion(ExplicacionContador cual, int hoy);
    static QList<Dato> datos(ExplicacionContador cual, const std::optional<API::Aportes>& aportes);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ExplicacionContador cual_;
    BotonTavro* cerrar_;
};
