/*
 * Draws a short text centred on a rounded pill. The width hint and the painting measure with the
 * same font, so the pill is as wide as its text needs. The setters drop equal values, and a theme
 * change only repaints.
 */
#include "design/Chip.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal kAlto = 26;
constexpr qreal kRelleno = 10;
constexpr qreal kRadio = 8;

QFont fuente()
{
    return lexend(13, QFont::Bold);
}

} // namespace

Chip::Chip(const QString& texto, bool apagado, QWidget* padre)
    : QWidget(padre)
    , texto_(texto)
    , apagado_(apagado)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repintarConTema(this);
}

void Chip::setTexto(const QString& texto)
{
    if (texto == texto_)
        return;
    texto_ = texto;
    // The hint depends on the text, so layouts must ask again; the grey state changes colours
    // alone and needs just a repaint.
    updateGeometry();
    update();
}

void Chip::setApagado(bool apagado)
{
    if (apagado == apagado_)
        return;
    apagado_ = apagado;
    update();
}

QSize Chip::sizeHint() const
{
    // Rounded up so a fraction is never cut: 41.3 of text plus 20 of padding gives 62.
    return QSize(qCeil(QFontMetricsF(fuente()).horizontalAdvance(texto_) + 2 * kRelleno), int(kAlto));
}

void Chip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(0, (height() - kAlto) / 2, width(), kAlto);
    p.fillPath(rectanguloRedondeado(r, kRadio), (apagado_ ? carril() : fondoChip()).actual());
    const QFont f = fuente();
    const QFontMetricsF m(f);
    const qreal ancho = m.horizontalAdvance(texto_);
    dibujarTexto(p, QPointF(r.center().x() - ancho / 2, r.center().y() + (m.ascent() - m.descent()) / 2), texto_, f,
                 (apagado_ ? tintaSecundaria() : tintaChip()).actual());
}
