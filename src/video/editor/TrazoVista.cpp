/*
 * Paints a stroke as a vector path, either directly or by way of a bitmap kept between paints.
 * `pintarGuardado` looks the stroke up in the cache by a hash of everything that changes its
 * pixels, and on a miss has `pintar` draw it once into a transparent image. The cached image is
 * then copied at its recorded device position. Transforms beyond a translation skip the cache and
 * go straight to `pintar`.
 */
#include "video/editor/TrazoVista.h"

#include "design/Dibujo.h"
#include "video/render/DibujarSuperpuesto.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// Over the picture, whatever the appearance.
const QColor kBordeZona = QColor::fromRgbF(1, 1, 1, 0.8f);
constexpr double kLineaZona = 1.5;
constexpr double kGuionZona = 6;
constexpr double kHuecoZona = 4;
constexpr double kLimiteEsquina = 10;
constexpr qsizetype kMaximoGuardados = 200;

// A stroke drawn into the device pixels around it.
struct Guardado {
    // The inputs are kept beside the bitmap so a lookup can compare them: two different strokes
    // may share a hash.
    Trazo trazo;
    QRectF marco;
    qreal dpr = 1;
    bool dibujando = false;
    QImage imagen;     // device pixels, empty when the stroke draws nothing
    QPoint origen;     // where its top-left pixel goes on the device
};

QHash<size_t, Guardado>& guardados()
{
    static QHash<size_t, Guardado> c;
    return c;
}

} // namespace

void TrazoVista::pintar(QPainter& pintor, const Trazo& t, const QRectF& marco, bool dibujando)
{
    if (t.pincel == Trazo::Pincel::borrador || t.puntos.isEmpty() || marco.isEmpty())
        return;
    const QPainterPath ruta = t.construirRuta(marco.width(), marco.height()).translated(marco.topLeft());
    pintor.save();
    pintor.setBrush(Qt::NoBrush);
    if (t.pincel == Trazo::Pincel::difuminar) {
        if (dibujando) {
            QPen pluma(kBordeZona, kLineaZona, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
            // Dash lengths are in units of the line width.
            pluma.setDashPattern({kGuionZona / kLineaZona, kHuecoZona / kLineaZona});
            pintor.setPen(pluma);
            pintor.drawPath(ruta);
        }
    } else {
        QPen pluma = plumaTrazo(t, marco.width(), marco.height());
        pluma.setMiterLimit(kLimiteEsquina);
        pintor.setPen(pluma);
        pintor.drawPath(ruta);
    }
    pintor.restore();
}

void TrazoVista::pintarGuardado(QPainter& pintor, const Trazo& t, const QRectF& marco, bool dibujando)
{
    const QTransform mundo = pintor.worldTransform();
    // A bitmap made for one place and size can only be shifted, so a scaled or rotated painter
    // draws the path afresh.
    if (mundo.type() > QTransform::TxTranslate) {
        pintar(pintor, t, marco, dibujando);
        return;
    }
    const qreal dpr = pintor.device() ? pintor.device()->devicePixelRatioF() : 1;
    // Where the rectangle lies on the device: the bitmap is drawn for that exact place.
    const QRectF enDispositivo = mundo.mapRect(marco);
    const size_t clave = qHashMulti(qHash(t), enDispositivo.x(), enDispositivo.y(), enDispositivo.width(),
                                    enDispositivo.height(), dpr, dibujando);
    auto& c = guardados();
    auto it = c.find(clave);
    // A hash match alone is not trusted: an entry whose inputs differ is drawn again and replaced
    // under the same key.
    if (it == c.end() || it->trazo != t || it->marco != enDispositivo || it->dpr != dpr || it->dibujando != dibujando) {
        // Clearing invalidates `it`, which is why it is set again from `insert` below.
        if (c.size() > kMaximoGuardados)
            c.clear();
        Guardado g{t, enDispositivo, dpr, dibujando, {}, {}};
        QPainterPath ruta = t.construirRuta(marco.width(), marco.height()).translated(enDispositivo.topLeft());
        // The path's bounds ignore the pen, so the area grows by the full pen width plus the
        // outline's 1.5 on each side to keep thick ends and corners from being cut.
        const double ancho = plumaTrazo(t, marco.width(), marco.height()).widthF() + kLineaZona;
        const QRectF zona = ruta.boundingRect().adjusted(-ancho, -ancho, ancho, ancho);
        // Rounding outward keeps partly covered edge pixels. A QRect built from two points
        // includes both, so 10 to 20 is 11 pixels wide.
        const QRect px(QPoint(int(std::floor(zona.left() * dpr)), int(std::floor(zona.top() * dpr))),
                       QPoint(int(std::ceil(zona.right() * dpr)), int(std::ceil(zona.bottom() * dpr))));
        if (!t.puntos.isEmpty() && px.width() > 0 && px.height() > 0) {
            g.imagen = QImage(px.size(), QImage::Format_ARGB32_Premultiplied);
            g.imagen.fill(Qt::transparent);
            g.origen = px.topLeft();
            QPainter p(&g.imagen);
            p.setRenderHint(QPainter::Antialiasing);
            // Maps a logical point to its pixel in the bitmap: at a ratio of 2 with the origin at
            // 50, a point at 30 falls on 30 * 2 - 50 = 10.
            p.translate(-QPointF(g.origen));
            p.scale(dpr, dpr);
            pintar(p, t, enDispositivo, dibujando);
        }
        it = c.insert(clave, std::move(g));
    }
    if (it->imagen.isNull())
        return;
    // In device pixels: a plain copy, not the raster engine's filtered path.
    copiarEnPixeles(pintor, it->origen, it->imagen);
}
