/*
 * Paints a fixed-size dot in one of three system colours and repaints it when the state or the
 * theme changes.
 */
#include "design/PuntoEstado.h"

#include "design/ColorDinamico.h"
#include "design/Tokens.h"

#include <QPainter>

namespace {

constexpr qreal kLado = 7;

} // namespace

PuntoEstado::PuntoEstado(QWidget* padre) : QWidget(padre)
{
    setFixedSize(sizeHint());
    repintarConTema(this);
}

void PuntoEstado::poner(Color color, const QString& tooltip)
{
    if (color != color_) {
        color_ = color;
        update();
    }
    // Set even when the colour stays the same, because the text may have changed.
    setToolTip(tooltip);
}

QSize PuntoEstado::sizeHint() const
{
    return QSize(int(kLado), int(kLado));
}

void PuntoEstado::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without an outline the circle fits its 7 x 7 box exactly; a pen would spill over the edge
    // and be cut off.
    p.setPen(Qt::NoPen);
    const ColorDinamico& c = color_ == Color::verde ? verdeSistema()
                             : color_ == Color::rojo ? rojoSistema()
                                                     : naranjaSistema();
    p.setBrush(c.actual());
    p.drawEllipse(QRectF(0, 0, kLado, kLado));
}
