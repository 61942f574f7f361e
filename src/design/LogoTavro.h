#pragma once

// The product's wordmark, "TAVRO", as a live view: on first appearance the mark grows while each
// letter rises into place; then a band of light sweeps across the letters every 7 s while it is
// on screen. Under `quieto()` it simply shows the letters. Public API:
//   LogoTavro(tamano, padre)
//   LogoTavro::Cuadro{escala, letras[5]{opacidad, caida, escala}, brillo}
//   LogoTavro::cuadroEn(t, quieto)   the picture t seconds after the mark appeared

#include "design/Animacion.h"

#include <QWidget>
#include <array>

class LogoTavro : public QWidget {
    Q_OBJECT
public:
    struct Letra {
        double opacidad;
        double caida; // points below the resting place
        double escala;
    };
    struct Cuadro {
        double escala;
        std::array<Letra, 5> letras;
        double brillo;
    };

    explicit LogoTavro(qreal tamano, QWidget* padre = nullptr);

    static Cuadro cuadroEn(double t, bool quieto, qreal tamano);
    // Whether the band of light at `brillo` lies over the letters at all.
    static bool brilloVisible(double brillo) { return brillo > -0.3 && brillo < 1 / 1.5; }
    static QString letras() { return QStringLiteral("TAVRO"); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QFont fuente() const;

    qreal tamano_;
    QFont fuente_;
    double aparecio_ = -1;
    bool quietoAlEntrar_ = false;
    EfectoPorCuadro* efecto_;
};
