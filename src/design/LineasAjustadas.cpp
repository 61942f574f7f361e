/*
 * Paints a list of strings as fixed-height rows from the top down and lets whole rows be selected
 * and copied. Painting, hit testing and copying share one count of visible rows, so a line that
 * does not fit can be neither picked nor copied. The selection is two row indices, where it began
 * and where it now ends, in either order and −1 when there is none; readers sort them and cut them
 * to the rows now visible.
 */
#include "design/LineasAjustadas.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal kAltoLinea = 16;

QString recortar(const QString& s)
{
    // Only blanks and tabs are trimmed from both ends.
    qsizetype a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t'))
        ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t'))
        --b;
    return s.mid(a, b - a);
}

} // namespace

LineasAjustadas::LineasAjustadas(const QStringList& lineas, const ColorDinamico& color, QWidget* padre)
    : QWidget(padre)
    , lineas_(lineas)
    , color_(color)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without focus on click, the copy and select-all keys would not reach the widget after a
    // selection with the mouse.
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    repintarConTema(this);
}

void LineasAjustadas::setLineas(const QStringList& lineas)
{
    if (lineas == lineas_)
        return;
    lineas_ = lineas;
    ancla_ = extremo_ = -1; // the lines under a selection have changed
    update();
}

int LineasAjustadas::visibles() const
{
    // A height of 100 has room for 6 rows, but a list of 4 lines gives 4.
    return std::min<int>(cuantasCaben(height()), int(lineas_.size()));
}

int LineasAjustadas::lineaEn(qreal y) const
{
    const int n = visibles();
    if (n == 0)
        return -1;
    // A drag beyond the top or bottom stays on the first or last visible row; y = 40 falls in row
    // 2.
    return std::clamp(int(y / kAltoLinea), 0, n - 1);
}

QString LineasAjustadas::textoSeleccionado() const
{
    if (ancla_ < 0 || extremo_ < 0)
        return {};
    // With ends 5 and 2 and four rows visible, rows 2 to 3 are copied. If the widget shrank above
    // the whole selection, b is below a and the result is empty.
    const int a = std::min(ancla_, extremo_), b = std::min(std::max(ancla_, extremo_), visibles() - 1);
    QStringList r;
    for (int i = a; i <= b; ++i)
        r << recortar(lineas_.at(i));
    return r.join(u'\n');
}

void LineasAjustadas::copiar() const
{
    const QString t = textoSeleccionado();
    // With nothing to copy, the clipboard keeps its content.
    if (!t.isEmpty())
        QApplication::clipboard()->setText(t);
}

void LineasAjustadas::mousePressEvent(QMouseEvent* e)
{
    // Other buttons leave the selection alone, so a right click can open the menu on it.
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    ancla_ = extremo_ = lineaEn(e->position().y());
    update();
}

void LineasAjustadas::mouseMoveEvent(QMouseEvent* e)
{
    // The anchor is still −1 when the press found no row, and then a drag selects nothing.
    if (!(e->buttons() & Qt::LeftButton) || ancla_ < 0)
        return;
    extremo_ = lineaEn(e->position().y());
    update();
}

void LineasAjustadas::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Copy)) {
        copiar();
        return;
    }
    if (e->matches(QKeySequence::SelectAll) && visibles() > 0) {
        ancla_ = 0;
        extremo_ = visibles() - 1;
        update();
        return;
    }
    QWidget::keyPressEvent(e);
}

void LineasAjustadas::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    QAction* accion = menu.addAction(QStringLiteral("Copiar"), this, &LineasAjustadas::copiar);
    accion->setEnabled(!textoSeleccionado().isEmpty());
    menu.exec(e->globalPos());
}

int LineasAjustadas::cuantasCaben(qreal alto)
{
    // 0.0625 is 1/16, the inverse of kAltoLinea; the two must change together. A partial row does
    // not count: 50 points hold 3.
    return std::max(0, int(alto * 0.0625));
}

qreal LineasAjustadas::opacidadLinea(int i)
{
    // Row 5 gets 0.7, row 10 gets 0.4, and from row 11 on the floor of 0.35 applies.
    return i == 0 ? 1.0 : std::max(1.0 - 0.06 * i, 0.35);
}

QSize LineasAjustadas::sizeHint() const
{
    return QSize(200, int(kAltoLinea * std::min<qsizetype>(lineas_.size(), 10)));
}

void LineasAjustadas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = fuenteMonoSistema(11);
    const QFontMetricsF m(f);
    p.setFont(f);
    const int k = visibles();
    // The highlight goes down before the text so that it lies behind the letters.
    if (ancla_ >= 0 && extremo_ >= 0) {
        const int a = std::min(ancla_, extremo_), b = std::min(std::max(ancla_, extremo_), k - 1);
        if (b >= a)
            p.fillRect(QRectF(0, a * kAltoLinea, width(), (b - a + 1) * kAltoLinea), azulMarca().actual(0.18));
    }
    for (int i = 0; i < k; ++i) {
        p.setPen(color_.actual(opacidadLinea(i)));
        const QString texto = m.elidedText(recortar(lineas_.at(i)), Qt::ElideRight, width());
        // Centres the text in its row: with an ascent of 11 and a descent of 3, the baseline is 12
        // points below the row's top.
        const qreal y = i * kAltoLinea + (kAltoLinea + m.ascent() - m.descent()) / 2;
        p.drawText(QPointF(0, y), texto);
    }
}
