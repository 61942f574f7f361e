/*
 * A text editor that sets its own height from its wrapped text, up to maxLineas. Edits and resizes
 * both recount with contarLineas, and updateGeometry then makes the parent ask for sizeHint again.
 * Return is taken before the editor sees it and becomes enviado; other keys go on to the editor.
 */
#include "design/CajaPedido.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

CajaPedido::CajaPedido(QWidget* padre) : QPlainTextEdit(padre)
{
    setPlaceholderText(QStringLiteral("Dile a Tavro qué cambiar"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // contarLineas wraps at the full viewport width, so a margin here would make its count differ
    // from what is shown.
    document()->setDocumentMargin(0);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        lineas_ = contarLineas();
        updateGeometry();
    });
}

int CajaPedido::contarLineas() const
{
    // Laid out here at the box's own width: the editor lays its blocks out only when it paints.
    const qreal ancho = std::max(1, viewport()->width());
    // An empty box shows its placeholder, which wraps as text would.
    QStringList bloques;
    if (document()->isEmpty())
        bloques = placeholderText().split(u'\n');
    else
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            bloques.append(b.text());
    int lineas = 0;
    for (const QString& bloque : std::as_const(bloques)) {
        QTextLayout disposicion(bloque, font());
        disposicion.setTextOption(document()->defaultTextOption());
        disposicion.beginLayout();
        int enBloque = 0;
        for (QTextLine l = disposicion.createLine(); l.isValid(); l = disposicion.createLine()) {
            // The width decides where this line ends, and so where the next createLine starts.
            l.setLineWidth(ancho);
            ++enBloque;
        }
        disposicion.endLayout();
        // A blank paragraph still takes up one line.
        lineas += std::max(1, enBloque);
        // The result is capped at maxLineas, so counting further through a long text would change
        // nothing.
        if (lineas >= maxLineas)
            break;
    }
    return std::clamp(lineas, 1, maxLineas);
}

QSize CajaPedido::sizeHint() const
{
    const QFontMetricsF fm(font());
    // Two lines at a spacing of 18 give 36 + 4 = 40.
    return QSize(200, qCeil(contarLineas() * fm.lineSpacing()) + 4);
}

void CajaPedido::revisarLineas()
{
    const int lineas = contarLineas();
    // The layout is asked again only when the count changes; otherwise each resize would set off
    // another layout pass for the same hint.
    if (lineas == lineas_)
        return;
    lineas_ = lineas;
    updateGeometry();
}

void CajaPedido::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    // A narrower box wraps the same text into more lines.
    revisarLineas();
}

void CajaPedido::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::ShiftModifier)) {
        emit enviado();
        // Returning here keeps the line break out of the text. With Shift held the key reaches the
        // editor, which inserts one.
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void CajaPedido::focusInEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusInEvent(e);
    emit foco(true);
}

void CajaPedido::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    emit foco(false);
}
