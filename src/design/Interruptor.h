#pragma once

// The console's on/off switch: a wide pill with its on or off label in capitals beside a round
// knob; switching on floods the track with brand blue from the knob's side, slides the knob
// with a slight overshoot, squashes it and pops a check mark into it. The value belongs to the
// caller: a click emits `cambiado(nuevo)` after flipping; setActivo() moves it without the
// click animation. Public API:
//   Interruptor(activo, si, no, alto = 46, bola = 34, borde = 5, padre)
//   activo(), setActivo(bool), signal cambiado(bool)
//   posicionBola()    the knob's rectangle now; anchoInterior() the inner width W

#include "design/Animacion.h"
#include "design/BotonBase.h"

class Interruptor : public BotonBase {
    Q_OBJECT
public:
    Interruptor(bool activo, const QString& si = QStringLiteral("Sí"), const QString& no = QStringLiteral("No"),
                qreal alto = 46, qreal bola = 34, qreal borde = 5, QWidget* padre = nullptr);

    bool activo() const { return activo_; }
    void setActivo(bool activo);

    qreal anchoInterior() const;
    QRectF interior() const;
    QRectF posicionBola() const;

    QSize sizeHint() const override;

signals:
    void cambiado(bool activo);

protected:
    void alCambiarEstado() override;
    void paintEvent(QPaintEvent*) override;

private:
    void alternar();
    QFont fuente() const;

    bool activo_;
    QString si_;
    QString no_;
    qreal alto_;
    qreal bola_;
    qreal borde_;
    ValorSuave lado_;
    ValorSuave inundar_;
    Resorte marca_;
    Resorte estirar_;
    Resorte hundir_;
};
