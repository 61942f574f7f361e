/*
 * Paints a round colour button from a colour and two flags. The setters store the new state and
 * ask for a repaint, and paintEvent then draws the fill, the ring and the plus mark in that order.
 * The size is fixed from lado, so a change of state needs no new layout.
 */
#include "video/inspector/CirculoMuestra.h"

#include "design/Ion.h"
#include "design/Tokens.h"

#include <QPainter>

CirculoMuestra::CirculoMuestra(const QColor& color, const QString& nombre, QWidget* padre)
    : BotonBase(padre), color_(color)
{
    setFixedSize(sizeHint());
    setToolTip(nombre);
    setAccessibleName(nombre);
    setCursor(Qt::PointingHandCursor);
    repintarConTema(this);
}

void CirculoMuestra::ponerColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void CirculoMuestra::ponerElegida(bool elegida)
{
    if (elegida == elegida_)
        return;
    elegida_ = elegida;
    update();
}

void CirculoMuestra::ponerMas()
{
    // Nothing in this class clears mas_, so the mark stays, and from then on paintEvent ignores
    // elegida_ when it picks the ring.
    mas_ = true;
    update();
}

QSize CirculoMuestra::sizeHint() const
{
    return QSize(int(lado), int(lado));
}

QPainterPath CirculoMuestra::contornoFoco(qreal margen) const
{
    QPainterPath camino;
    // A positive margin draws the outline inside the button, a negative one outside it.
    camino.addEllipse(QRectF(rect()).adjusted(margen, margen, -margen, -margen));
    return camino;
}

void CirculoMuestra::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circulo(0, 0, lado, lado);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(circulo);
    // The ring is drawn inside the circle.
    const bool anillo = elegida_ && !mas_;
    const qreal grosor = anillo ? 3 : 1;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(anillo ? azulMarca().actual() : separador().actual(), grosor));
    // A pen is centred on its path, so the path moves in by half the width: at 3 wide it moves 1.5
    // on each side and is 23 across, with the stroke ending at the circle's edge.
    p.drawEllipse(circulo.adjusted(grosor / 2, grosor / 2, -grosor / 2, -grosor / 2));
    if (mas_) {
        // The centre is (13, 13), so the 12 by 12 mark starts at (7, 7).
        const QRectF centro(circulo.center() - QPointF(6, 6), QSizeF(12, 12));
        pintarIon(p, QStringLiteral("add"), centro, Qt::white);
    }
}
