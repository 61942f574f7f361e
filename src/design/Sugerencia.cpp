/*
 * Draws a quoted, wrapping text as a button. Measuring and painting must share font, wrapping and
 * `rotulo_`, quotes included, or the last line could be cut.
 */
#include "design/Sugerencia.h"

#include "design/Fuentes.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

constexpr qreal kLetra = 14;

} // namespace

Sugerencia::Sugerencia(const QString& texto, QWidget* padre)
    : BotonBase(padre), texto_(texto), rotulo_(QStringLiteral("«") + texto + QStringLiteral("»"))
{
    setAccessibleName(rotulo_);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag in the policy, layouts would not ask for the height at a given width.
    p.setHeightForWidth(true);
    setSizePolicy(p);
    repintarConTema(this);
}

int Sugerencia::heightForWidth(int ancho) const
{
    // The 10000 is just a height the text should not reach.
    return qCeil(QFontMetricsF(lexend(kLetra)).boundingRect(QRectF(0, 0, ancho, 10000), Qt::TextWordWrap, rotulo_).height());
}

void Sugerencia::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(lexend(kLetra));
    // Hovering only lowers the opacity, so the size stays the same.
    p.setPen(encima() ? azulMarca().actual(0.75) : azulMarca().actual());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, rotulo_);
}
