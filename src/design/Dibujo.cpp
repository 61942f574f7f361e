#include "design/Dibujo.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <optional>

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

// The raster engine hands any copy above about 64 K pixels, and any fill of more than about 96
// spans, to its thread pool and waits for it. For the many small shapes and bitmaps an editor
// frame is made of, the wake-ups cost more than the work; bands under those sizes stay on this
// thread.

void copiarEnPixeles(QPainter& p, QPoint origen, const QImage& imagen)
{
    constexpr int kPixelesBanda = 60000;
    constexpr int kFilasBanda = 64;
    const int ancho = imagen.width();
    const int filas = std::clamp(kPixelesBanda / std::max(1, ancho), 1, kFilasBanda);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1;
    p.save();
    p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    for (int y = 0; y < imagen.height(); y += filas) {
        const int alto = std::min(filas, imagen.height() - y);
        p.drawImage(QRectF(origen.x(), origen.y() + y, ancho, alto), imagen, QRectF(0, y, ancho, alto));
    }
    p.restore();
}

namespace {

// Logical y and device rows of the painter, when its transform only scales and moves.
struct Filas {
    qreal dpr, m22, dy;
    qreal aDispositivo(qreal y) const { return (y * m22 + dy) * dpr; }
    qreal aLogico(qreal d) const { return (d / dpr - dy) / m22; }
};

std::optional<Filas> filasDe(const QPainter& p)
{
    const QTransform& t = p.worldTransform();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1;
    if (t.type() > QTransform::TxScale || t.m22() <= 0 || dpr <= 0)
        return std::nullopt;
    return Filas{dpr, t.m22(), t.dy()};
}

} // namespace

qreal alinearFila(const QPainter& p, qreal y)
{
    const auto f = filasDe(p);
    return f ? f->aLogico(std::round(f->aDispositivo(y))) : y;
}

void enBandas(QPainter& p, const QRectF& zona, int filas, const std::function<void(const QRectF& banda)>& dibujar)
{
    // Band edges on whole device rows, so that no row is painted twice or left out.
    if (!(zona.height() > 0))
        return;
    const auto f = filasDe(p);
    if (!f) {
        dibujar(zona);
        return;
    }
    // Rows only: a clip on a fractional column would fade the edge pixels a second time.
    constexpr qreal kSinBorde = 1e5;
    const qreal fin = std::ceil(f->aDispositivo(zona.bottom()) - 1e-6);
    for (qreal d = std::floor(f->aDispositivo(zona.top()) + 1e-6); d < fin; d += std::max(1, filas)) {
        const qreal arriba = f->aLogico(d);
        const qreal alto = f->aLogico(std::min(d + filas, fin)) - arriba;
        p.save();
        p.setClipRect(QRectF(-kSinBorde, arriba, 2 * kSinBorde, alto), Qt::IntersectClip);
        dibujar(QRectF(zona.left(), arriba, zona.width(), alto));
        p.restore();
    }
}
