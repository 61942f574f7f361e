#pragma once

// The colour swatches of the text and drawing panels. Public API:
//   MuestraColor(color, elegida)   a 26-point round swatch: a thick brand-blue ring inside its
//                                  edge when chosen, else a hairline ring
//   OtroColor(anillo)              the "Otro color" button: a colour wheel with a white "add",
//                                  or, once given a colour of its own (ponerPropio), that colour
//                                  with the thick ring; `anillo` draws the wheel's hairline
//   MuestrasColor(elegir, padre)   the nine text colours in order and "Otro color" after them,
//                                  in wrapping rows; ponerElegida marks one (none: no mark)

#include "design/BotonBase.h"
#include "video/model/ColorRGB.h"
#include "video/model/ColorTexto.h"

#include <QColor>
#include <QList>

#include <functional>
#include <optional>

class MuestraColor : public BotonBase {
    Q_OBJECT
public:
    MuestraColor(const QColor& color, bool elegida, QWidget* padre = nullptr);

    void ponerElegida(bool elegida);
    bool elegida() const { return elegida_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;

    static constexpr qreal lado = 26;

protected:
    void paintEvent(QPaintEvent*) override;
    QPainterPath contornoFoco(qreal margen) const override;

private:
    QColor color_;
    bool elegida_;
};

class OtroColor : public BotonBase {
    Q_OBJECT
public:
    explicit OtroColor(bool anillo, QWidget* padre = nullptr);

    void ponerPropio(const std::optional<ColorRGB>& propio);
    const std::optional<ColorRGB>& propio() const { return propio_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    QPainterPath contornoFoco(qreal margen) const override;

private:
    bool anillo_;
    std::optional<ColorRGB> propio_;
};

class MuestrasColor : public QWidget {
    Q_OBJECT
public:
    MuestrasColor(std::function<void(ColorTexto)> elegir, bool anilloOtro, QWidget* padre = nullptr);

    void ponerElegida(std::optional<ColorTexto> elegida);
    QList<MuestraColor*> muestras() const { return muestras_; }
    MuestraColor* muestra(ColorTexto color) const { return muestras_.at(int(color)); }
    OtroColor* otro() const { return otro_; }

private:
    QList<MuestraColor*> muestras_;
    OtroColor* otro_;
};
