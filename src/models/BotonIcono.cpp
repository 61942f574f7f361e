/*
 * Draws a fixed-size icon button at half opacity while pressed, reading its colour at each paint
 * so that a repaint picks up the current appearance.
 */
#include "models/BotonIcono.h"

#include "design/Ion.h"

#include <QPainter>
#include <QtMath>

BotonIcono::BotonIcono(const QString& icono, qreal tamano, const ColorDinamico& color, const QString& etiquetaAccesible,
                       QWidget* padre)
    : BotonBase(padre), icono_(icono), tamano_(tamano), color_(color)
{
    repintarConTema(this);
    setAccessibleName(etiquetaAccesible);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize BotonIcono::sizeHint() const
{
    // A little room around the icon makes it easier to hit.
    const int lado = qCeil(tamano_) + 8;
    return QSize(lado, lado);
}

void BotonIcono::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(apretado() ? 0.5 : 1.0);
    // Takes back the 8 that sizeHint adds: a tamano of 18.5 gives a side of 27 and an icon square
    // of 19.
    const QRectF cuadro = QRectF(rect()).adjusted(4, 4, -4, -4);
    pintarIon(p, icono_, cuadro, color_.actual());
}
