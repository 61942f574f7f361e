#include "design/Dibujo.h"

#include <QPainter>

QPainterPath rectanguloRedondeado(const QRectF& r, qreal radio)
{
    QPainterPath camino;
    const qreal rr = std::clamp(radio, 0.0, std::min(r.width(), r.height()) / 2);
    camino.addRoundedRect(r, rr, rr);
    return camino;
}

QPainterPath capsula(const QRectF& r)
{
    return rectanguloRedondeado(r, std::min(r.width(), r.height()) / 2);
}

QColor aclarar(const QColor& c, qreal cuanto)
{
    if (cuanto == 0)
        return c;
    auto canal = [cuanto](float v) { return float(std::clamp<qreal>(v + cuanto, 0, 1)); };
    return QColor::fromRgbF(canal(c.redF()), canal(c.greenF()), canal(c.blueF()), c.alphaF());
}

QColor conOpacidad(QColor c, qreal opacidad)
{
    c.setAlphaF(float(c.alphaF() * std::clamp<qreal>(opacidad, 0, 1)));
    return c;
}

void dibujarTexto(QPainter& p, const QPointF& base, const QString& texto, const QFont& fuente, const QColor& color)
{
    p.save();
    p.setFont(fuente);
    p.setPen(color);
    p.drawText(base, texto);
    p.restore();
}
