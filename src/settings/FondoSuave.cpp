/*
 * Holds one content widget in a padded layout and paints the rounded backing behind it, looking up
 * the text colour at each paint instead of storing it.
 */
#include "settings/FondoSuave.h"

#include "design/Dibujo.h"
#include "design/Tokens.h"

#include <QPainter>
#include <QVBoxLayout>

FondoSuave::FondoSuave(QWidget* contenido, qreal radio, const QMargins& relleno, QWidget* padre)
    : QWidget(padre), radio_(radio)
{
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(relleno);
    caja->addWidget(contenido);
    repintarConTema(this);
}

void FondoSuave::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tintaPrincipal().actual(opacidad));
    // The shape covers the whole widget, so the padding lies inside the backing.
    p.drawPath(rectanguloRedondeado(QRectF(rect()), radio_));
}
