/*
 * Wraps, shrinks and elides a text by itself, then paints it line by line. Measuring and painting
 * share one path: fuenteA() picks the font size for a width and cortar() breaks the text with it,
 * so heightForWidth(), lineas() and paintEvent() agree on the lines. Any change to the breaking
 * belongs in those shared methods, or the reserved height stops matching what is drawn.
 */
#include "settings/base/TextoAjuste.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace {

constexpr qreal kPasoEncoger = 0.05;

} // namespace

TextoAjuste::TextoAjuste(const QString& texto, const QFont& fuente, const ColorDinamico& color, QWidget* padre)
    : QWidget(padre), texto_(texto), fuente_(fuente), color_(color)
{
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Minimum);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repintarConTema(this);
}

void TextoAjuste::setTexto(const QString& texto)
{
    if (texto == texto_)
        return;
    texto_ = texto;
    updateGeometry();
    update();
}

void TextoAjuste::setColor(const ColorDinamico& color)
{
    color_ = color;
    update();
}

void TextoAjuste::setLineas(int lineas)
{
    // Zero means no limit on lines, and it also turns shrinking off in fuenteA().
    lineasMax_ = qMax(0, lineas);
    updateGeometry();
}

void TextoAjuste::setCorte(Qt::TextElideMode corte)
{
    corte_ = corte;
    // The elision mode changes which characters are lost, not the number of lines, so the size
    // stays valid.
    update();
}

void TextoAjuste::setEncoger(qreal minimo)
{
    encoger_ = qBound<qreal>(0.1, minimo, 1);
    updateGeometry();
}

void TextoAjuste::setAnchoMaximo(qreal ancho)
{
    anchoMax_ = ancho;
    updateGeometry();
}

qreal TextoAjuste::anchoUtil(qreal ancho) const
{
    return anchoMax_ ? qMin(ancho, *anchoMax_) : ancho;
}

QStringList TextoAjuste::partir(const QString& texto, const QFont& fuente, qreal ancho) const
{
    QStringList salida;
    // Explicit line breaks are kept; each paragraph wraps at word boundaries, else anywhere.
    for (const QString& parrafo : texto.split(QLatin1Char('\n'))) {
        if (parrafo.isEmpty()) {
            // A blank paragraph still takes up a line.
            salida.append(QString());
            continue;
        }
        QTextLayout capa(parrafo, fuente);
        QTextOption opcion;
        opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        capa.setTextOption(opcion);
        capa.beginLayout();
        for (;;) {
            QTextLine linea = capa.createLine();
            if (!linea.isValid())
                break;
            // The width decides how much text the line takes, so it must be set before the next
            // createLine(). The minimum of 1 covers a widget that has no width yet.
            linea.setLineWidth(qMax<qreal>(1, ancho));
            salida.append(parrafo.mid(linea.textStart(), linea.textLength()).trimmed());
        }
        capa.endLayout();
    }
    return salida;
}

QStringList TextoAjuste::cortar(const QFont& fuente, qreal ancho) const
{
    const QFontMetricsF m(fuente);
    // A single line isn't wrapped: its line breaks become spaces and the elision does the rest.
    if (lineasMax_ == 1)
        return {m.elidedText(QString(texto_).replace(QLatin1Char('\n'), QLatin1Char(' ')), corte_, ancho)};
    QStringList todas = partir(texto_, fuente, ancho);
    if (lineasMax_ == 0 || todas.size() <= lineasMax_)
        return todas;
    QStringList salida = todas.mid(0, lineasMax_ - 1);
    const QString resto = todas.mid(lineasMax_ - 1).join(QLatin1Char(' '));
    salida.append(m.elidedText(resto + QStringLiteral(" …"), corte_, ancho));
    return salida;
}

QFont TextoAjuste::fuenteA(qreal ancho) const
{
    const qreal util = anchoUtil(ancho);
    if (encoger_ >= 1 || lineasMax_ == 0)
        return fuente_;
    const qreal base = fuente_.pointSizeF();
    // With a minimum of 0.8 it tries 1, 0.95, 0.9, 0.85 and 0.8, and the first size that fits
    // wins. The small tolerance keeps rounding in the repeated subtraction from skipping the last
    // step.
    for (qreal f = 1; f >= encoger_ - 1e-6; f -= kPasoEncoger) {
        QFont prueba = fuente_;
        prueba.setPointSizeF(base * f);
        const QFontMetricsF m(prueba);
        const bool cabe = lineasMax_ == 1 ? m.horizontalAdvance(texto_) <= util
                                          : partir(texto_, prueba, util).size() <= lineasMax_;
        if (cabe)
            return prueba;
    }
    // Nothing tried has fitted: the minimum size is used and cortar() elides what is left over.
    QFont minima = fuente_;
    minima.setPointSizeF(base * encoger_);
    return minima;
}

QStringList TextoAjuste::lineas(qreal ancho) const
{
    // fuenteA() applies the maximum width itself, whereas cortar() expects it already applied.
    return cortar(fuenteA(ancho), anchoUtil(ancho));
}

int TextoAjuste::heightForWidth(int ancho) const
{
    const QFont f = fuenteA(ancho);
    const int n = qMax<qsizetype>(1, cortar(f, anchoUtil(ancho)).size());
    // The line height of the full size, so that a shrunk title does not make the row jump.
    return qCeil(QFontMetricsF(fuente_).lineSpacing() * n);
}

QSize TextoAjuste::sizeHint() const
{
    const QFontMetricsF m(fuente_);
    qreal natural = 0;
    for (const QString& parrafo : texto_.split(QLatin1Char('\n')))
        natural = qMax(natural, m.horizontalAdvance(parrafo));
    // The extra point leaves room for rounding, so that the text doesn't wrap at its own natural
    // width.
    natural = anchoUtil(qCeil(natural) + 1);
    return QSize(qCeil(natural), heightForWidth(qCeil(natural)));
}

QSize TextoAjuste::minimumSizeHint() const
{
    const QFontMetricsF m(fuente_);
    return QSize(qMin(qCeil(m.averageCharWidth() * 4), sizeHint().width()), qCeil(m.lineSpacing()));
}

void TextoAjuste::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = fuenteA(width());
    const qreal util = anchoUtil(width());
    const QFontMetricsF m(f);
    const qreal paso = QFontMetricsF(fuente_).lineSpacing();
    p.setFont(f);
    p.setPen(color_.actual());
    // Centres a shrunk line in the full-size line height: with 20 for the full size and 16 for the
    // shrunk one, the text starts 2 lower.
    qreal y = (paso - m.lineSpacing()) / 2 + m.ascent();
    const bool derecha = alignmentDerecha_;
    for (const QString& linea : cortar(f, util)) {
        qreal x = derecha ? width() - m.horizontalAdvance(linea) : 0;
        // Centring wins when right alignment is set as well; both measure against the whole
        // widget, not the maximum text width.
        if (centrado_)
            x = (width() - m.horizontalAdvance(linea)) / 2;
        p.drawText(QPointF(x, y), linea);
        y += paso;
    }
}
