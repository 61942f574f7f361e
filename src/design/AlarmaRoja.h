#pragma once

// A red alarm that fills its area: a tint strongest at the top, a glow that swings along the
// top edge and breathes, and a border that beats once a second. Redrawn every frame while
// shown; a still picture under reduce-motion (`quieto()`). Public API:
//   AlarmaRoja(oscuro, padre), setOscuro(bool)    `oscuro`: the variant for dark backgrounds
//   AlarmaRoja::Valores{respira, x, pulso}
//   AlarmaRoja::valoresEn(t)     the values for a clock time t (seconds since 2001-01-01 UTC)
//   AlarmaRoja::valoresQuietos() the still picture's values (0.7, 0.5, 0.6)
//   valores()                    the values drawn now
//   setOpacidad(o)               fades the whole alarm (for entering and leaving)

#include "design/Animacion.h"

#include <QImage>
#include <QWidget>

class AlarmaRoja : public QWidget {
    Q_OBJECT
public:
    struct Valores {
        double respira;
        double x;
        double pulso;
    };

    explicit AlarmaRoja(bool oscuro = false, QWidget* padre = nullptr);

    bool oscuro() const { return oscuro_; }
    void setOscuro(bool oscuro);

    static Valores valoresEn(double t);
    static Valores valoresQuietos() { return {0.7, 0.5, 0.6}; }
    Valores valores() const;
    void setOpacidad(qreal opacidad);
    qreal opacidad() const { return opacidad_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool oscuro_;
    qreal opacidad_ = 1;
    EfectoPorCuadro* efecto_;
    QImage bordeGlow_;
    QImage bordeLinea_;
    QSize bordeTamano_;
    QRgb bordeColor_ = 0;
};
