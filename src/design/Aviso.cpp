/*
 * Paints wrapped text, with an optional icon before it, on a rounded panel whose height follows
 * from its width. Layouts ask heightForWidth, which wraps the text in the width given by
 * anchoTexto; paintEvent wraps with the same font, width and flags, so the reserved height matches
 * what is drawn.
 */
#include "design/Aviso.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal kRellenoH = 16;
constexpr qreal kRellenoV = 12;
constexpr qreal kIcono = 15;
constexpr qreal kEspacio = 8;
constexpr qreal kRadio = 16;
constexpr int kBanderas = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

} // namespace

Aviso::Aviso(const QString& texto, Tipo tipo, std::optional<QString> icono, QWidget* padre)
    : QWidget(padre)
    , texto_(texto)
    , tipo_(tipo)
    , icono_(std::move(icono))
{
    // The height depends on the wrapping, so the policy has to announce it; setSizePolicy takes a
    // copy and therefore comes last.
    QSizePolicy pol(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pol.setHeightForWidth(true);
    setSizePolicy(pol);
    repintarConTema(this);
}

void Aviso::setTexto(const QString& texto)
{
    if (texto == texto_)
        return;
    texto_ = texto;
    // A new text may wrap to another number of lines, so the layout has to ask for the height
    // again.
    updateGeometry();
    update();
}

QFont Aviso::fuente() const
{
    return lexend(14, tipo_ == Tipo::aviso ? QFont::DemiBold : QFont::Normal);
}

qreal Aviso::anchoTexto(qreal ancho) const
{
    // A width of 300 leaves 268 for the text, or 245 with an icon. The floor of 1 keeps the width
    // positive in very narrow layouts.
    return std::max<qreal>(1, ancho - 2 * kRellenoH - (icono_ ? kIcono + kEspacio : 0));
}

int Aviso::heightForWidth(int ancho) const
{
    const QFontMetricsF m(fuente());
    const QRectF r = m.boundingRect(QRectF(0, 0, anchoTexto(ancho), 1e6), kBanderas, texto_);
    // Empty text still takes the height of one line.
    const qreal linea = std::max(m.height(), r.height());
    const qreal extra = icono_ ? std::max<qreal>(0, kIcono - m.ascent()) : 0; // icon taller than the first line
    return qCeil(2 * kRellenoV + extra + linea);
}

QSize Aviso::sizeHint() const
{
    const QFontMetricsF m(fuente());
    const qreal ancho = m.horizontalAdvance(texto_) + 2 * kRellenoH + (icono_ ? kIcono + kEspacio : 0);
    // Rounded up so that the text isn't forced to wrap by a fraction of a point.
    return QSize(qCeil(ancho), heightForWidth(qCeil(ancho)));
}

QSize Aviso::minimumSizeHint() const
{
    return QSize(qCeil(2 * kRellenoH + (icono_ ? kIcono + kEspacio : 0) + 40), heightForWidth(200));
}

void Aviso::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool esAviso = tipo_ == Tipo::aviso;
    p.fillPath(rectanguloRedondeado(QRectF(rect()), kRadio), (esAviso ? fondoAviso() : fondoNota()).actual());
    const QColor tinta = (esAviso ? tintaAviso() : tintaNota()).actual();
    const QFont f = fuente();
    const QFontMetricsF m(f);
    // Icon and text share the first baseline; the icon stands on it.
    const qreal base = kRellenoV + std::max(m.ascent(), icono_ ? kIcono : 0.0);
    qreal x = kRellenoH;
    if (icono_) {
        pintarIon(p, *icono_, QRectF(x, base - kIcono, kIcono, kIcono), tinta);
        x += kIcono + kEspacio;
    }
    p.setFont(f);
    p.setPen(tinta);
    p.drawText(QRectF(x, base - m.ascent(), anchoTexto(width()), height()), kBanderas, texto_);
}
