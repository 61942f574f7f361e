#include "design/Panel.h"

#include "design/Dibujo.h"
#include "design/Tokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal kRadio = 16;
constexpr qreal kOpacidad = 0.86;
constexpr qreal kBorde = 0.5;

} // namespace

Panel::Panel(qreal relleno, QWidget* padre)
    : QWidget(padre)
    , relleno_(relleno)
    , disposicion_(new QVBoxLayout(this))
{
    const int r = qRound(relleno);
    disposicion_->setContentsMargins(r, r, r, r);
    disposicion_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    repintarConTema(this);
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(rectanguloRedondeado(r, kRadio), superficie().actual(kOpacidad));
    p.setPen(QPen(separador().actual(), kBorde));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rectanguloRedondeado(r.adjusted(kBorde / 2, kBorde / 2, -kBorde / 2, -kBorde / 2), kRadio - kBorde / 2));
}
