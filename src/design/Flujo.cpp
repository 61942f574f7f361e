/*
 * Implements a wrapping Qt layout around alinear(), a calculation without side effects that the
 * size queries and setGeometry() share, so both break rows at the same places. Items that report
 * themselves empty, such as hidden widgets, take no room and leave no gap. The layout owns its
 * items and deletes them when destroyed.
 */
#include "design/Flujo.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

Flujo::Flujo(qreal espacio, QWidget* padre) : QLayout(padre), espacio_(espacio)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(int(espacio));
}

Flujo::~Flujo()
{
    // takeAt() gives up ownership, so each item is deleted here; its null on an empty list ends
    // the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

Flujo::Alineacion Flujo::alinear(const QList<QSizeF>& tamanos, std::optional<qreal> ancho, qreal espacio)
{
    Alineacion a;
    qreal x = 0, y = 0, altoLinea = 0, usado = 0;
    for (const QSizeF& t : tamanos) {
        // With widths 60, 50 and 40, ancho 120 and espacio 10, the second item ends exactly at 120
        // and stays, while the third would end at 170 and wraps. Testing x > 0 keeps an oversized
        // first item from leaving an empty row above it.
        if (ancho && x > 0 && x + t.width() > *ancho) {
            y += altoLinea + espacio;
            x = 0;
            altoLinea = 0;
        }
        a.posiciones.append(QPointF(x, y));
        x += t.width() + espacio;
        // x already includes the gap after this item, which does not count towards the used width.
        usado = std::max(usado, x - espacio);
        altoLinea = std::max(altoLinea, t.height());
    }
    a.tamano = tamanos.isEmpty() ? QSizeF(0, 0) : QSizeF(usado, y + altoLinea);
    return a;
}

QList<QSizeF> Flujo::tamanos() const
{
    QList<QSizeF> t;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            t.append(QSizeF(item->sizeHint()));
    return t;
}

QSizeF Flujo::tamanoPara(std::optional<qreal> ancho) const
{
    return alinear(tamanos(), ancho, espacio_).tamano;
}

void Flujo::addItem(QLayoutItem* item)
{
    items_.append(item);
    invalidate();
}

int Flujo::count() const
{
    return int(items_.size());
}

QLayoutItem* Flujo::itemAt(int indice) const
{
    // Qt walks a layout until itemAt() returns null, so an index out of range must give null.
    return indice >= 0 && indice < items_.size() ? items_.at(indice) : nullptr;
}

QLayoutItem* Flujo::takeAt(int indice)
{
    if (indice < 0 || indice >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(indice);
    invalidate();
    return item;
}

int Flujo::heightForWidth(int ancho) const
{
    return int(std::ceil(tamanoPara(qreal(ancho)).height()));
}

QSize Flujo::sizeHint() const
{
    return tamanoPara(std::nullopt).toSize();
}

QSize Flujo::minimumSize() const
{
    // Narrower than the widest item it cannot usefully go: every item then sits on its own row.
    qreal ancho = 0;
    for (const QSizeF& t : tamanos())
        ancho = std::max(ancho, t.width());
    return QSize(int(std::ceil(ancho)), heightForWidth(int(std::ceil(ancho))));
}

void Flujo::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // Filtered by the same test and in the same order as tamanos(), so index i means the same item
    // here and in a.posiciones.
    QList<QLayoutItem*> visibles;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            visibles.append(item);
    const Alineacion a = alinear(tamanos(), qreal(rect.width()), espacio_);
    for (int i = 0; i < visibles.size(); ++i) {
        const QSize ideal = visibles[i]->sizeHint();
        // An item wider than the row is narrowed to it.
        const int ancho = std::min(rect.width(), ideal.width());
        const int alto = visibles[i]->hasHeightForWidth() ? visibles[i]->heightForWidth(ancho) : ideal.height();
        const QPointF p = a.posiciones[i];
        visibles[i]->setGeometry(QRect(rect.left() + qRound(p.x()), rect.top() + qRound(p.y()), ancho, alto));
    }
}
