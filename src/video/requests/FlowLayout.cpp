/*
 * Lays items out left to right and wraps them onto a new row when the next one would pass the
 * right edge. colocar does the arithmetic without touching any item; the size queries and
 * setGeometry all go through it, so the height reported for a width matches the rows placed at
 * that width. Empty items, such as hidden widgets, take no space.
 */
#include "video/requests/FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

FlowLayout::Colocacion FlowLayout::colocar(const QList<QSizeF>& tamanos, std::optional<qreal> ancho, qreal espacio,
                                           QPointF origen)
{
    const qreal w = ancho.value_or(anchoSinPropuesta);
    const qreal derecha = origen.x() + w;
    Colocacion c;
    qreal x = origen.x();
    qreal y = origen.y();
    qreal alto = 0;
    for (const QSizeF& t : tamanos) {
        // The first item of a row never wraps, so one wider than the row overflows it instead of
        // leaving an empty row above. With width 120, spacing 10 and items 50, 60 and 40 wide, the
        // second ends exactly at 120 and stays; the third wraps.
        if (x > origen.x() && x + t.width() > derecha) {
            y += alto + espacio;
            x = origen.x();
            alto = 0;
        }
        c.posiciones.append(QPointF(x, y));
        x += t.width() + espacio;
        alto = std::max(alto, t.height());
    }
    // The width is the one offered, not the one used; the height has no trailing spacing.
    c.tamano = QSizeF(w, y + alto - origen.y());
    return c;
}

FlowLayout::FlowLayout(qreal espacio, QWidget* padre) : QLayout(padre), espacio_(espacio)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, and takeAt returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

int FlowLayout::count() const
{
    return int(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int indice) const
{
    return indice >= 0 && indice < items_.size() ? items_.at(indice) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int indice)
{
    return indice >= 0 && indice < items_.size() ? items_.takeAt(indice) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

QList<QSizeF> FlowLayout::tamanos() const
{
    QList<QSizeF> lista;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            lista.append(item->sizeHint());
    return lista;
}

int FlowLayout::heightForWidth(int ancho) const
{
    const QMargins m = contentsMargins();
    const qreal interior = ancho - m.left() - m.right();
    // Side margins come off the width before wrapping; top and bottom ones are added to the
    // rounded-up height.
    return int(std::ceil(colocar(tamanos(), interior, espacio_).tamano.height())) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QSizeF t = colocar(tamanos(), std::nullopt, espacio_).tamano;
    return QSize(int(std::ceil(t.width())) + m.left() + m.right(), int(std::ceil(t.height())) + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item: the rest wraps.
    qreal ancho = 0;
    for (const QSizeF& t : tamanos())
        ancho = std::max(ancho, t.width());
    const QMargins m = contentsMargins();
    const int w = int(std::ceil(ancho)) + m.left() + m.right();
    return QSize(w, heightForWidth(w));
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRectF dentro = QRectF(rect).marginsRemoved(contentsMargins());
    QList<QLayoutItem*> visibles;
    // This must filter exactly as tamanos() does, because position k is matched to visible item k.
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            visibles.append(item);
    const Colocacion c = colocar(tamanos(), dentro.width(), espacio_, dentro.topLeft());
    for (qsizetype k = 0; k < visibles.size(); ++k)
        visibles.at(k)->setGeometry(QRect(c.posiciones.at(k).toPoint(), visibles.at(k)->sizeHint()));
}
