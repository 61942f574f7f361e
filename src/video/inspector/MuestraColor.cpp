/*
 * Paints the round colour buttons and lines them up as a palette. Both button kinds share the
 * circle and ring helpers, so their sizes and edges match. A click on a palette colour only calls
 * `elegir`; the mark moves when the owner calls ponerElegida. The last button's click is not
 * connected here, so the owner reaches it through otro().
 */
#include "video/inspector/MuestraColor.h"

#include "design/Ion.h"
#include "design/Tokens.h"
#include "video/inspector/ControlesInspector.h"
#include "video/model/Casos.h"

#include <QConicalGradient>
#include <QPainter>

namespace {

constexpr qreal kAnilloElegido = 3;
constexpr qreal kAnilloFino = 1;
constexpr qreal kMas = 13;

QRectF circulo()
{
    return QRectF(0, 0, MuestraColor::lado, MuestraColor::lado);
}

// A ring of width `ancho` drawn inside the circle's edge.
void pintarAnillo(QPainter& p, qreal ancho, const QColor& color)
{
    p.setPen(QPen(color, ancho));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its outline, so the ellipse is inset by half the width. With width 3 it
    // runs from 1.5 to 24.5, and the stroke ends exactly at the circle's edge, 0 and 26.
    p.drawEllipse(circulo().adjusted(ancho / 2, ancho / 2, -ancho / 2, -ancho / 2));
}

// A positive margin shrinks the circle and a negative one enlarges it: -2 spans from -2 to 28.
QPainterPath redondo(qreal margen)
{
    QPainterPath camino;
    camino.addEllipse(circulo().adjusted(margen, margen, -margen, -margen));
    return camino;
}

} // namespace

MuestraColor::MuestraColor(const QColor& color, bool elegida, QWidget* padre)
    : BotonBase(padre), color_(color), elegida_(elegida)
{
    setFixedSize(sizeHint());
    repintarConTema(this);
}

void MuestraColor::ponerElegida(bool elegida)
{
    if (elegida == elegida_)
        return;
    elegida_ = elegida;
    update();
}

QSize MuestraColor::sizeHint() const
{
    return QSize(int(lado), int(lado));
}

QPainterPath MuestraColor::contornoFoco(qreal margen) const
{
    return redondo(margen);
}

void MuestraColor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(circulo());
    // The ring colour is read at each paint instead of being stored, so a repaint is enough to
    // follow the theme.
    if (elegida_)
        pintarAnillo(p, kAnilloElegido, azulMarca().actual());
    else
        pintarAnillo(p, kAnilloFino, separador().actual());
}

OtroColor::OtroColor(bool anillo, QWidget* padre) : BotonBase(padre), anillo_(anillo)
{
    setFixedSize(sizeHint());
    setToolTip(QStringLiteral("Otro color"));
    setAccessibleName(QStringLiteral("Otro color"));
    repintarConTema(this);
}

void OtroColor::ponerPropio(const std::optional<ColorRGB>& propio)
{
    // Two empty values also compare equal, so clearing twice does not repaint.
    if (propio == propio_)
        return;
    propio_ = propio;
    update();
}

QSize OtroColor::sizeHint() const
{
    return QSize(int(MuestraColor::lado), int(MuestraColor::lado));
}

QPainterPath OtroColor::contornoFoco(qreal margen) const
{
    return redondo(margen);
}

void OtroColor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (propio_) {
        p.setBrush(propio_->aColor());
        p.drawEllipse(circulo());
        pintarAnillo(p, kAnilloElegido, azulMarca().actual());
        return;
    }
    // The colour wheel: red, yellow, green, cyan, blue, purple and back to red around the centre.
    QConicalGradient rueda(circulo().center(), 90);
    // Seven stops spread over 0 to 1 in steps of 1/6: yellow falls at 1/6, cyan at 3/6. Red stands
    // at both ends so the turn closes without a seam.
    const QList<QColor> vuelta{Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, QColor(0x80, 0x00, 0x80), Qt::red};
    for (int i = 0; i < vuelta.size(); ++i)
        rueda.setColorAt(qreal(i) / (vuelta.size() - 1), vuelta[i]);
    p.setBrush(rueda);
    p.drawEllipse(circulo());
    if (anillo_)
        pintarAnillo(p, kAnilloFino, separador().actual());
    // (26 - 13) / 2 = 6.5 on each side, which leaves a centred 13-point square for the icon.
    const qreal m = (MuestraColor::lado - kMas) / 2;
    pintarIon(p, QStringLiteral("add"), circulo().adjusted(m, m, -m, -m), Qt::white);
}

MuestrasColor::MuestrasColor(std::function<void(ColorTexto)> elegir, bool anilloOtro, QWidget* padre)
    : QWidget(padre)
{
    auto* flujo = new FlowChips(this);
    // The list's order must match the enum's values, because ponerElegida and muestra() use
    // int(color) as the index into muestras_.
    for (const auto& caso : Casos<ColorTexto>::lista) {
        const ColorTexto color = caso.first;
        auto* muestra = new MuestraColor(obtenerColor(color), false, this);
        muestra->setToolTip(obtenerNombre(color));
        muestra->setAccessibleName(obtenerNombre(color));
        connect(muestra, &BotonBase::pulsado, this, [elegir, color] { elegir(color); });
        flujo->addWidget(muestra);
        muestras_.append(muestra);
    }
    otro_ = new OtroColor(anilloOtro, this);
    flujo->addWidget(otro_);
}

void MuestrasColor::ponerElegida(std::optional<ColorTexto> elegida)
{
    // An empty value unmarks every swatch. Swatches whose state stays the same skip the repaint,
    // so moving the mark from 2 to 5 redraws just those two. otro_ is not touched.
    for (int i = 0; i < muestras_.size(); ++i)
        muestras_[i]->ponerElegida(elegida && int(*elegida) == i);
}
