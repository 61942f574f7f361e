/*
 * Measures and draws a button's label: an optional icon followed by an optional text, centred
 * together in a rectangle. The plain path draws at full size on one line; the flexible one falls
 * back to it when the label fits, and otherwise shrinks and wraps the text while the icon keeps
 * its size.
 */
#include "design/EtiquetaBoton.h"

#include "design/Ion.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

// Widths add up and the taller part sets the height. The gap counts only when both parts are
// present, as in pintar(), or the label would sit off centre.
QSizeF EtiquetaBoton::medir(const QFont& fuente) const
{
    qreal ancho = 0, alto = 0;
    if (icono) {
        ancho += tamano;
        alto = tamano;
    }
    if (texto) {
        const QFontMetricsF m(fuente);
        if (icono)
            ancho += espacio;
        ancho += m.horizontalAdvance(*texto);
        alto = std::max(alto, m.height());
    }
    return {ancho, alto};
}

void EtiquetaBoton::pintar(QPainter& p, const QRectF& cuadro, const QFont& fuente, const QColor& color) const
{
    const QSizeF s = medir(fuente);
    qreal x = cuadro.center().x() - s.width() / 2;
    const qreal cy = cuadro.center().y();
    if (icono) {
        pintarIon(p, *icono, QRectF(x, cy - tamano / 2, tamano, tamano), color);
        x += tamano + (texto ? espacio : 0);
    }
    if (texto) {
        const QFontMetricsF m(fuente);
        p.setFont(fuente);
        p.setPen(color);
        // Centres the text's ascent and descent on cy: with 12 and 4 the baseline falls 4 below,
        // and the text spans 8 either way.
        p.drawText(QPointF(x, cy + (m.ascent() - m.descent()) / 2), *texto);
    }
}

void EtiquetaBoton::pintarFlexible(QPainter& p, const QRectF& cuadro, const QFont& fuente, const QColor& color) const
{
    if (!texto || medir(fuente).width() <= cuadro.width()) {
        pintar(p, cuadro, fuente, color);
        return;
    }
    const qreal anchoIcono = icono ? tamano + espacio : 0;
    const qreal anchoTexto = std::max<qreal>(1, cuadro.width() - anchoIcono);
    // Largest size from 100 % down to 60 % at which the text fits in two lines.
    for (qreal escala = 1.0; escala >= 0.6 - 1e-9; escala -= 0.05) {
        QFont f = fuente;
        f.setPointSizeF(fuente.pointSizeF() * escala);
        QTextLayout capa(*texto, f);
        QTextOption op;
        op.setWrapMode(QTextOption::WordWrap);
        op.setAlignment(Qt::AlignHCenter);
        capa.setTextOption(op);
        capa.beginLayout();
        qreal y = 0, anchoMax = 0;
        int lineas = 0;
        bool cabe = true;
        while (true) {
            QTextLine l = capa.createLine();
            if (!l.isValid())
                break;
            l.setLineWidth(anchoTexto);
            // Word wrap does not split a long word, so it can stick out of its line; that size is
            // then rejected even with two lines or fewer.
            if (l.naturalTextWidth() > anchoTexto + 0.5)
                cabe = false;
            l.setPosition(QPointF(0, y));
            y += l.height();
            anchoMax = std::max(anchoMax, l.naturalTextWidth());
            ++lineas;
        }
        capa.endLayout();
        // The second condition accepts the smallest size whatever the result, so something is
        // drawn in every case.
        if ((lineas <= 2 && cabe) || escala - 0.05 < 0.6 - 1e-9) {
            const qreal total = anchoIcono + std::min(anchoMax, anchoTexto);
            qreal x = cuadro.center().x() - total / 2;
            const qreal cy = cuadro.center().y();
            if (icono) {
                pintarIon(p, *icono, QRectF(x, cy - tamano / 2, tamano, tamano), color);
                x += anchoIcono;
            }
            // Takes the height only down to the bottom of the second line; the clip below hides
            // any further lines.
            const qreal alto = std::min(y, capa.lineCount() > 0 ? capa.lineAt(std::min(1, capa.lineCount() - 1)).rect().bottom() : y);
            p.save();
            p.setPen(color);
            p.setClipRect(QRectF(x - 1, cy - alto / 2, std::min(anchoMax, anchoTexto) + 2, alto));
            // The layout centres its lines within anchoTexto, so its origin moves left by half the
            // unused width: with 100 available and 60 used it shifts by 20, and the widest line
            // starts at x.
            capa.draw(&p, QPointF(x - (anchoTexto - std::min(anchoMax, anchoTexto)) / 2, cy - alto / 2));
            p.restore();
            return;
        }
    }
}
