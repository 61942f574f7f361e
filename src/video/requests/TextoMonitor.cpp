/*
 * Draws a label in a theme colour, shortening it when it does not fit. vestir copies the colour in
 * force into the palette for the cases QLabel paints itself, while the plain one-line case is
 * painted here with the colour directly.
 */
#include "video/requests/TextoMonitor.h"

#include "design/Dibujo.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

TextoMonitor::TextoMonitor(const QString& texto, const QFont& fuente, const ColorDinamico& color, Forma forma,
                           bool seleccionable, QWidget* padre)
    : QLabel(texto, padre), color_(color), forma_(forma)
{
    setFont(fuente);
    // Keeps QLabel from guessing at rich text, so angle brackets in a request show as typed.
    setTextFormat(Qt::PlainText);
    setWordWrap(forma == Forma::envuelto);
    if (seleccionable)
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (forma == Forma::unaLinea)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    vestir();
    repintarConTema(this);
}

void TextoMonitor::ponerTexto(const QString& texto)
{
    if (texto != text())
        setText(texto);
}

void TextoMonitor::ponerColor(const ColorDinamico& color)
{
    color_ = color;
    vestir();
    update();
}

QSize TextoMonitor::minimumSizeHint() const
{
    // With no minimum width a layout may squeeze the label, and paintEvent then cuts the text.
    if (forma_ == Forma::unaLinea)
        return QSize(0, QLabel::minimumSizeHint().height());
    return QLabel::minimumSizeHint();
}

bool TextoMonitor::event(QEvent* e)
{
    // The colour is the token's value for the appearance in force.
    if (e->type() == QEvent::Polish || e->type() == QEvent::PaletteChange)
        vestir();
    return QLabel::event(e);
}

void TextoMonitor::vestir()
{
    const QColor c = color_.actual();
    // setPalette sends a PaletteChange, which leads back here through event; this check ends the
    // loop.
    if (palette().color(QPalette::WindowText) == c)
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    setPalette(p);
}

void TextoMonitor::paintEvent(QPaintEvent* e)
{
    vestir();
    if (forma_ == Forma::envuelto || textInteractionFlags() != Qt::NoTextInteraction) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF m(font());
    const QString visible = m.elidedText(text(), Qt::ElideRight, width());
    // Centres the line: height 20, ascent 12 and descent 4 give a baseline at 14, with the text
    // from 2 to 18.
    const qreal base = (height() + m.ascent() - m.descent()) / 2;
    qreal x = 0;
    if (alignment() & Qt::AlignRight)
        x = width() - m.horizontalAdvance(visible);
    dibujarTexto(p, QPointF(x, base), visible, font(), color_.actual());
}
