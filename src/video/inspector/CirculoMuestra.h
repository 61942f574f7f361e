#pragma once

// A colour swatch button: a circle 26 across filled with its colour, ringed 3 wide in the accent
// colour when it is the chosen one, else by a hairline; "Otro color" carries a white "add" in
// its centre and is never ringed. Its name is its help tip and accessibility label.
// Public API:
//   CirculoMuestra(color, nombre, padre), ponerColor(c), ponerElegida(b), elegida(), color()
//   ponerMas()                         the "add" mark of "Otro color"
//   signal pulsado() (from BotonBase)

#include "design/BotonBase.h"

#include <QColor>

class CirculoMuestra : public BotonBase {
    Q_OBJECT
public:
    static constexpr qreal lado = 26;

    CirculoMuestra(const QColor& color, const QString& nombre, QWidget* padre = nullptr);

    QColor color() const { return color_; }
    void ponerColor(const QColor& color);
    bool elegida() const { return elegida_; }
    void ponerElegida(bool elegida);
    void ponerMas();

    QSize sizeHint() const override;

protected:
    QPainterPath contornoFoco(qreal margen) const override;
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    bool elegida_ = false;
    bool mas_ = false;
};
