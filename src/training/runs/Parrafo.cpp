/*
 * Wraps a text into display lines for one font and width, then paints them. `componer` does the
 * measuring and stores the font, line height, ascent and spacing next to the lines; `pintar` only
 * steps through those stored values, so changing one of them afterwards leaves `alto` out of step.
 */
#include "training/runs/Parrafo.h"

#include "design/Dibujo.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

Parrafo Parrafo::componer(const QString& texto, const QFont& fuente, qreal ancho, int maxLineas, qreal interlineado)
{
    Parrafo r;
    r.fuente = fuente;
    r.interlineado = interlineado;
    const QFontMetricsF m(fuente);
    r.altoLinea = m.height();
    r.ascenso = m.ascent();
    ancho = std::max<qreal>(ancho, 1);

    // Line feeds in answers are real line breaks; the layout only breaks at the separator.
    const QString partido = QString(texto).replace(u'\n', QChar::LineSeparator);
    QTextLayout capa(partido, fuente);
    QTextOption opcion;
    // A word wider than the line is broken inside instead of running past the edge.
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    capa.setTextOption(opcion);
    capa.beginLayout();
    for (;;) {
        QTextLine linea = capa.createLine();
        if (!linea.isValid())
            break;
        linea.setLineWidth(ancho);
        // Last permitted line: with a limit of 3, this runs once 2 lines are stored. It takes the
        // whole remaining text, not just what the layout put on this line, so that the elision can
        // see there is more.
        if (maxLineas > 0 && r.lineas.size() == maxLineas - 1) {
            const QString visible = partido.mid(linea.textStart()).trimmed();
            // A separator left in the rest means another line was due, even if the text would fit
            // the width.
            if (visible.contains(QChar::LineSeparator) || m.horizontalAdvance(visible) > ancho) {
                r.lineas << m.elidedText(QString(visible).replace(QChar::LineSeparator, u' '), Qt::ElideRight, ancho);
                r.cabe = false;
            } else {
                r.lineas << visible;
            }
            break;
        }
        r.lineas << partido.mid(linea.textStart(), linea.textLength()).trimmed();
    }
    capa.endLayout();
    const qsizetype n = r.lineas.size();
    // Spacing counts between lines only: 3 lines of 20 with spacing 4 give 60 + 8 = 68.
    r.alto = n == 0 ? 0 : n * r.altoLinea + (n - 1) * interlineado;
    return r;
}

void Parrafo::pintar(QPainter& p, const QPointF& arribaIzquierda, const QColor& color) const
{
    // Text is placed by its baseline, so the first line starts one ascent below the top.
    qreal y = arribaIzquierda.y() + ascenso;
    for (const QString& l : lineas) {
        dibujarTexto(p, QPointF(arribaIzquierda.x(), y), l, fuente, color);
        y += altoLinea + interlineado;
    }
}
