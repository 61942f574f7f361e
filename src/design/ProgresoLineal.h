#pragma once

// A thin progress bar with rounded ends: the track in `carril`, the done part in `color`.
// `valor` is clamped to 0…1 and changes glide on a spring (0.6 s, no overshoot).
// Public API: ProgresoLineal(valor, color, alto, padre), setValor, valor(), mostrado(),
//             setColor, alto(), animarA(valor, respuesta, amortiguacion, retraso, animar)

#include "design/Animacion.h"
#include "design/ColorDinamico.h"

#include <QWidget>

class ProgresoLineal : public QWidget {
    Q_OBJECT
public:
    ProgresoLineal(double valor, const ColorDinamico& color, qreal alto, QWidget* padre = nullptr);

    double valor() const { return valor_; }
    void setValor(double valor);
    // The same with a spring of the caller's choice, after `retraso` seconds.
    void animarA(double valor, double respuesta, double amortiguacion, double retraso, bool animar);
    // The fraction drawn at this moment (clamped, animated).
    double mostrado() const;
    void setColor(const ColorDinamico& color);
    qreal alto() const { return alto_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double valor_;
    ColorDinamico color_;
    qreal alto_;
    Resorte resorte_;
};
