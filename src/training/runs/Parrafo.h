#pragma once

// A text wrapped to a width in at most a number of lines, the last one cut with "…" when the
// text does not fit. Public API:
//   Parrafo::componer(texto, fuente, ancho, maxLineas, interlineado)   maxLineas 0: no limit
//   lineas, alto, cabe (nothing was cut), ascenso (first baseline from the top)
//   pintar(painter, arribaIzquierda, color)

#include <QFont>
#include <QPointF>
#include <QStringList>

class QColor;
class QPainter;

struct Parrafo {
    QStringList lineas;
    QFont fuente;
    qreal altoLinea = 0;
    qreal interlineado = 0;
    qreal alto = 0;
    qreal ascenso = 0;
    bool cabe = true;

    static Parrafo componer(const QString& texto, const QFont& fuente, qreal ancho, int maxLineas, qreal interlineado = 0);
    void pintar(QPainter& p, const QPointF& arribaIzquierda, const QColor& color) const;
};
