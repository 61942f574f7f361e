/*
 * Paints the text straight from the stored font and colour token, in one of two modes chosen by
 * `varias_`. That flag has to agree in three places: the size policy set by setVarias, the height
 * answered to layouts, and the drawing flags in paintEvent. Setters that can change the size tell
 * the layout; a new colour only repaints.
 */
#include "design/Rotulo.h"

#include <QFontMetricsF>
#include <QPainter>

Rotulo::Rotulo(QString texto, QFont fuente, const ColorDinamico& color, QWidget* padre)
    : QWidget(padre), texto_(std::move(texto)), fuente_(std::move(fuente)), color_(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(texto_);
    repintarConTema(this);
}

Rotulo::Rotulo(QString texto, QFont fuente, const ColorDinamico& color, bool envolver, Qt::Alignment alineacion,
               QWidget* padre)
    : Rotulo(std::move(texto), std::move(fuente), color, padre)
{
    // Kept for a single line too, where paintEvent uses its horizontal part.
    alineacion_ = alineacion;
    if (envolver)
        setVarias(true, alineacion);
}

void Rotulo::setTexto(const QString& texto)
{
    // The same text again costs neither a layout pass nor a repaint.
    if (texto == texto_)
        return;
    texto_ = texto;
    setAccessibleName(texto_);
    updateGeometry();
    update();
}

void Rotulo::setColor(const ColorDinamico& color)
{
    color_ = color;
    update();
}

void Rotulo::setVarias(bool varias, Qt::Alignment alineacion)
{
    varias_ = varias;
    alineacion_ = alineacion;
    // Wrapped, the height follows the width; a fixed height would keep it to one line.
    QSizePolicy politica(QSizePolicy::Preferred, varias ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    politica.setHeightForWidth(varias);
    setSizePolicy(politica);
    updateGeometry();
}

QSize Rotulo::sizeHint() const
{
    const QFontMetricsF fm(fuente_);
    // The spare point keeps a label given exactly its hint from being cut by rounding.
    return QSize(qCeil(fm.horizontalAdvance(texto_)) + 1, qCeil(fm.height()));
}

QSize Rotulo::minimumSizeHint() const
{
    const QFontMetricsF fm(fuente_);
    // Cut short, a line still shows a word or so.
    return QSize(varias_ ? 40 : std::min(sizeHint().width(), 80), qCeil(fm.height()));
}

int Rotulo::heightForWidth(int ancho) const
{
    const QFontMetricsF fm(fuente_);
    // Measures in a box far taller than any expected text, so only the width limits it, with the
    // same wrap flag paintEvent uses. A width of 0 or less is measured as 1.
    return qCeil(fm.boundingRect(QRectF(0, 0, std::max(ancho, 1), 100000), int(alineacion_) | Qt::TextWordWrap, texto_).height());
}

void Rotulo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(fuente_);
    p.setPen(color_.actual());
    if (varias_) {
        // An alignment without a vertical part starts at the top; one that has it, such as
        // AlignVCenter, is kept.
        const Qt::Alignment vertical = alineacion_ & Qt::AlignVertical_Mask ? Qt::Alignment() : Qt::AlignTop;
        p.drawText(rect(), int(alineacion_ | vertical) | Qt::TextWordWrap, texto_);
        return;
    }
    const QFontMetricsF fm(fuente_);
    // A single line is always centred vertically, whatever vertical alignment was asked for.
    p.drawText(rect(), int(alineacion_ & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, fm.elidedText(texto_, Qt::ElideRight, width()));
}
