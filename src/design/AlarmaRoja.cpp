/*
 * Paints a red alarm over its whole area: a vertical tint, a glow sliding along the top edge and a
 * border that flashes. valoresEn turns time into the three values that drive them, and valores
 * swaps in fixed ones when efecto_ reports stillness. The blurred borders are costly, so
 * paintEvent caches them by pixel size and colour and varies just their opacity.
 */
#include "design/AlarmaRoja.h"

#include "design/Desenfoque.h"
#include "design/Dibujo.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace {

constexpr qreal kAnchoGlow = 16;
constexpr qreal kBlurGlow = 18;
constexpr qreal kAnchoLinea = 3;
constexpr qreal kBlurLinea = 1.5;

// A white stroke along the inside of the edge, blurred; tinted and faded when drawn.
QImage mascaraBorde(const QSize& px, qreal dpr, qreal ancho, qreal radio)
{
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        QPen pen(Qt::white, ancho * dpr);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        // Inset by half the pen width, since a stroke is centred on its path: a 16 wide pen moves
        // in by 8 and lies wholly inside the image.
        p.drawRect(QRectF(QPointF(0, 0), QSizeF(px)).adjusted(ancho * dpr / 2, ancho * dpr / 2, -ancho * dpr / 2, -ancho * dpr / 2));
    }
    // The block above ends the painter before the pixels are changed here.
    desenfocar(img, radio * dpr);
    return img;
}

} // namespace

AlarmaRoja::AlarmaRoja(bool oscuro, QWidget* padre)
    : QWidget(padre)
    , oscuro_(oscuro)
{
    // The alarm covers other content, so pointer events must pass through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    efecto_ = new EfectoPorCuadro(this, [] { return quieto(); });
    repintarConTema(this);
}

void AlarmaRoja::setOscuro(bool oscuro)
{
    if (oscuro == oscuro_)
        return;
    oscuro_ = oscuro;
    update();
}

void AlarmaRoja::setOpacidad(qreal opacidad)
{
    if (opacidad == opacidad_)
        return;
    opacidad_ = opacidad;
    update();
}

AlarmaRoja::Valores AlarmaRoja::valoresEn(double t)
{
    const double fase = t - std::floor(t);
    // The flash fills the first 0.45 of each unit of t, peaks at 0.225 and is 0 for the rest. The
    // max keeps a rounding error below zero from reaching the square root.
    const double pulso = fase < 0.45 ? std::sqrt(std::max(0.0, std::sin(M_PI * fase / 0.45))) : 0.0;
    // Swings between 0.04 and 0.96 of the width, one sweep lasting two breaths (2.3 against 1.15).
    const double x = 0.5 + 0.46 * std::sin(2 * M_PI * t / 2.3);
    // Runs from 0 to 1; the exponent holds it low for longer, so the midpoint 0.5 becomes about
    // 0.33.
    const double respira = std::pow(0.5 + 0.5 * std::sin(2 * M_PI * t / 1.15), 1.6);
    return {respira, x, pulso};
}

AlarmaRoja::Valores AlarmaRoja::valores() const
{
    return efecto_->quieto() ? valoresQuietos() : valoresEn(efecto_->tiempo());
}

void AlarmaRoja::paintEvent(QPaintEvent*)
{
    if (opacidad_ <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacidad_);
    const Valores v = valores();
    const qreal w = width(), h = height();
    const QColor rojo = rojoFalla().actual();

    // Opacity at the top, with a2 at the bottom: 0.2 to 0.42 over 0.06 to 0.16 when dark, and 0.14
    // to 0.3 over 0.04 to 0.1 when light.
    const qreal a1 = oscuro_ ? 0.2 + 0.22 * v.respira : 0.14 + 0.16 * v.respira;
    const qreal a2 = oscuro_ ? 0.06 + 0.1 * v.respira : 0.04 + 0.06 * v.respira;
    QLinearGradient tinte(0, 0, 0, h);
    tinte.setColorAt(0, conOpacidad(rojo, a1));
    tinte.setColorAt(1, conOpacidad(rojo, a2));
    p.fillRect(rect(), tinte);

    const qreal k = oscuro_ ? 0.38 : 0.26;
    QRadialGradient brillo(QPointF(v.x * w, 0), 0.55 * std::max(w, h));
    brillo.setColorAt(0, conOpacidad(rojo, k * (0.55 + 0.45 * v.respira)));
    brillo.setColorAt(1, conOpacidad(rojo, 0));
    // Plus adds the glow to what is beneath, and the save keeps that mode from reaching the
    // borders.
    p.save();
    if (oscuro_)
        p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.fillRect(rect(), brillo);
    p.restore();

    const qreal dpr = devicePixelRatioF();
    const QSize px(qCeil(w * dpr), qCeil(h * dpr));
    // The blurred border is built once per size and colour; each frame only fades it.
    if (px != bordeTamano_ || rojo.rgba() != bordeColor_) {
        bordeTamano_ = px;
        bordeColor_ = rojo.rgba();
        for (auto [imagen, ancho, blur] : {std::tuple{&bordeGlow_, kAnchoGlow, kBlurGlow}, std::tuple{&bordeLinea_, kAnchoLinea, kBlurLinea}}) {
            *imagen = QImage(px, QImage::Format_ARGB32_Premultiplied);
            imagen->fill(Qt::transparent);
            QPainter q(imagen);
            // The mask is made in device pixels, with widths already multiplied by dpr and 1.0
            // passed as the ratio so they aren't scaled twice: at 2x the 16 wide stroke is 32.
            pintarConColor(q, mascaraBorde(px, 1.0, ancho * dpr, blur * dpr), rojo, QRectF(0, 0, px.width(), px.height()));
            q.end();
            // Set after painting, because a painter opened on an image with a ratio works in
            // logical units and would enlarge the mask.
            imagen->setDevicePixelRatio(dpr);
        }
    }
    auto pintarBorde = [&](const QImage& imagen, qreal opacidad) {
        if (opacidad <= 0)
            return;
        p.save();
        // setOpacity replaces the value set at the start, so the widget's own opacity has to be
        // multiplied in again.
        p.setOpacity(opacidad * opacidad_);
        p.drawImage(QRectF(0, 0, w, h), imagen);
        p.restore();
    };
    // Between flashes pulso is 0, and both borders are skipped.
    pintarBorde(bordeGlow_, 0.95 * v.pulso);
    pintarBorde(bordeLinea_, 0.9 * v.pulso);
}
