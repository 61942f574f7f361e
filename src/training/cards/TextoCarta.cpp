/*
 * Lays out card text within a width and a number of lines, and measures it. `cortar` breaks the
 * lines for both `maquetar` and `contarLineas`, so the fit that `ajustar` tests follows the same
 * wrapping rules as the final layout.
 */
#include "training/cards/TextoCarta.h"

#include "design/Fuentes.h"

#include <QFontMetricsF>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace TextoCarta {

namespace {

// A `lineas` of 0 or less sets no limit; `extra` is the space added below a line.
void cortar(QTextLayout& capa, const QString& texto, const QFont& fuente, qreal ancho, int lineas, qreal extra)
{
    capa.setFont(fuente);
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    capa.setTextOption(opcion);
    capa.setCacheEnabled(true);
    capa.beginLayout();
    qreal y = 0;
    int n = 0;
    while (true) {
        QTextLine l = capa.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(std::max<qreal>(ancho, 1));
        l.setPosition(QPointF(0, y));
        y += l.height() + extra;
        ++n;
        if (lineas > 0 && n == lineas)
            break;
    }
    capa.endLayout();
    (void)texto;
}

} // namespace

std::unique_ptr<QTextLayout> maquetar(const QString& texto, const QFont& fuente, qreal ancho, int lineas, qreal extra,
                                      const QList<QTextLayout::FormatRange>& formatos)
{
    auto capa = std::make_unique<QTextLayout>(texto, fuente);
    capa->setFormats(formatos);
    cortar(*capa, texto, fuente, ancho, lineas, extra);
    if (lineas > 0 && capa->lineCount() == lineas) {
        const QTextLine ultima = capa->lineAt(lineas - 1);
        // With a limit of 2 and a last line that starts at 40 and holds 38 characters, `fin` is
        // 78; a text of 100 has leftovers, one of 78 fits.
        const int fin = ultima.textStart() + ultima.textLength();
        if (fin < texto.size()) {
            // Text was left over: the last line ends in an ellipsis.
            const QString resto = texto.mid(ultima.textStart());
            // simplified() turns line breaks into spaces, so the remainder is measured as a single
            // line.
            const QString corto = QFontMetricsF(fuente).elidedText(resto.simplified(), Qt::ElideRight, std::max<qreal>(ancho, 1));
            const QString nuevo = texto.left(ultima.textStart()) + corto;
            // `ultima` belongs to the old layout, so its start is read before this replaces it.
            capa = std::make_unique<QTextLayout>(nuevo, fuente);
            capa->setFormats(formatos);
            cortar(*capa, nuevo, fuente, ancho, lineas, extra);
        }
    }
    return capa;
}

int contarLineas(const QString& texto, const QFont& fuente, qreal ancho)
{
    QTextLayout capa(texto, fuente);
    cortar(capa, texto, fuente, ancho, 0, 0);
    return capa.lineCount();
}

qreal ajustar(const QString& texto, qreal tamano, QFont::Weight peso, qreal ancho, int lineas, qreal escalaMinima)
{
    // From 17 with a minimum scale of 0.75, the floor is 12.75 rounded up to 13: sizes 17 down to
    // 13 are tried, and 13 is returned even if the text still needs more lines.
    const qreal piso = std::ceil(tamano * escalaMinima);
    for (qreal s = tamano; s >= piso; s -= 1)
        if (contarLineas(texto, lexend(s, peso), ancho) <= lineas)
            return s;
    return piso;
}

qreal alto(const QTextLayout& capa, qreal extra)
{
    qreal y = 0;
    // The gap counts only between lines: three lines of 20 with an `extra` of 4 give 68.
    for (int i = 0; i < capa.lineCount(); ++i)
        y += capa.lineAt(i).height() + (i + 1 < capa.lineCount() ? extra : 0);
    return y;
}

} // namespace TextoCarta
