/*
 * Turns one composition instruction and the source frames of its tracks into a finished picture.
 * Control runs in three stages: each layer is resolved for the given time (opacity, transform and,
 * when `propio` is set, cut-out, backdrop and grade), then horizontal bands are painted in
 * parallel from that list, and last the zones are pixelated one by one on the joined picture. The
 * order matters, because the bands only read the resolved layers and the zones read pixels the
 * bands have written. The person cut-out is the step that goes through state held across calls,
 * `memoria_` together with `segmentador_`.
 */
#include "video/render/CompositorTavro.h"

#include "video/render/CadenaColor.h"
#include "video/render/Lamina.h"
#include "video/render/QuitarFondo.h"
#include "video/render/Repartir.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A layer ready to be drawn: its frame, where it goes and how opaque it is.
struct CapaLista {
    QImage cuadro;
    QTransform transformacion;
    qreal opacidad = 1;
};

// Background and layers inside one horizontal band. Every band paints in the coordinates of the
// whole frame, clipped to its rows, so the pixels come out as in a single pass.
void pintarFranja(uchar* bits, QSize tamano, qsizetype bytesPorLinea, const QRect& banda, const QColor& fondo,
                  const std::vector<CapaLista>& capas)
{
    // Its own QImage over the shared pixels: a paint device takes one painter at a time.
    QImage lienzo(bits, tamano.width(), tamano.height(), bytesPorLinea, QImage::Format_ARGB32_Premultiplied);
    QPainter pintor(&lienzo);
    pintor.setClipRect(banda);
    // Source mode replaces the pixels instead of blending, which a reused buffer needs because it
    // still holds an earlier frame. The layers then go back to SourceOver.
    pintor.setCompositionMode(QPainter::CompositionMode_Source);
    pintor.fillRect(banda, fondo);
    pintor.setCompositionMode(QPainter::CompositionMode_SourceOver);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const CapaLista& capa : capas) {
        pintor.setTransform(capa.transformacion);
        pintor.setOpacity(capa.opacidad);
        pintor.drawImage(QPointF(0, 0), capa.cuadro);
    }
}

// Each cell of the zone becomes the average of the pixels it covers. Cells start at the zone's
// top-left corner; those on the right and bottom edges are cut by the zone and average only
// what is left of them.
void pixelar(QImage& lienzo, const QRect& zona, double lado)
{
    auto* const pixeles = reinterpret_cast<QRgb*>(lienzo.bits());
    // The stride is counted in pixels, not bytes, because rows may be padded and `pixeles` is
    // indexed by whole QRgb values.
    const qsizetype paso = lienzo.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int j = 0;; ++j) {
        // Each edge is rounded from j * lado rather than added to the last one, so a fractional
        // side does not drift. With lado 38.57 the edges fall at 0, 39, 77 and 116.
        const int arriba = zona.top() + int(std::lround(j * lado));
        if (arriba > zona.bottom())
            break;
        // `bottom()` is the last row inside the zone, so one more gives the exclusive end the
        // loops use. In a zone 100 rows high with lado 38.57, the third cell covers rows 77 to 99.
        const int abajo = std::min(zona.top() + int(std::lround((j + 1) * lado)), zona.bottom() + 1);
        for (int i = 0;; ++i) {
            const int izquierda = zona.left() + int(std::lround(i * lado));
            if (izquierda > zona.right())
                break;
            const int derecha = std::min(zona.left() + int(std::lround((i + 1) * lado)), zona.right() + 1);
            quint64 a = 0, r = 0, g = 0, b = 0;
            for (int y = arriba; y < abajo; ++y)
                for (int x = izquierda; x < derecha; ++x) {
                    const QRgb p = pixeles[y * paso + x];
                    a += qAlpha(p);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            // Premultiplied channels average straight into a premultiplied pixel.
            const quint64 n = quint64(abajo - arriba) * quint64(derecha - izquierda);
            // Adding n / 2 rounds to nearest: a sum of 7 over 2 pixels gives 4. All channels round
            // alike, so no colour ends above its alpha and the pixel stays validly premultiplied.
            const QRgb media = qRgba(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n), int((a + n / 2) / n));
            for (int y = arriba; y < abajo; ++y)
                std::fill(pixeles + y * paso + izquierda, pixeles + y * paso + derecha, media);
        }
    }
}

// Frames this short get no slices: the hand-over would cost more than it saves.
constexpr int filasPorFranja = 64;

} // namespace

// The segmenter is borrowed, so it must outlive this object; the memory is held by shared pointer,
// so copies of the compositor use the same one.
CompositorTavro::CompositorTavro(const ComposicionVideo::VideoComposicion& video, int franjas)
    : propio(video.compositorPropio)
    , franjas(franjas)
    , segmentador_(&SegmentadorPersona::predeterminado())
    , memoria_(std::make_shared<MemoriaPersona>())
{
}


QImage CompositorTavro::componerCuadro(const ComposicionVideo::InstruccionTavro& instruccion,
                                       const QHash<qint32, QImage>& cuadros, double tiempo, QImage* reutilizable) const
{
    const QSize tamano = instruccion.tamano;
    QImage lienzo;
    // The old buffer is taken only if size and format match and no other image shares its pixels;
    // otherwise painting would need a copy or a different canvas.
    if (reutilizable && reutilizable->size() == tamano && reutilizable->format() == QImage::Format_ARGB32_Premultiplied
        && reutilizable->isDetached())
        lienzo = std::move(*reutilizable);
    else
        lienzo = QImage(tamano, QImage::Format_ARGB32_Premultiplied);
    // An empty size also gives a null image, so past this point H is at least 1, as the clamp of
    // `n` below requires.
    if (lienzo.isNull())
        return lienzo;
    const int W = tamano.width();
    const int H = tamano.height();
    const double t = progreso(instruccion, tiempo);

    // Keeps the instruction's order, bottom layer first, and holds the images alive while the
    // bands draw them.
    std::vector<CapaLista> capas;
    for (const ComposicionVideo::CapaTavro& capa : instruccion.capas) {
        const auto cuadro = cuadros.constFind(capa.pista);
        if (cuadro == cuadros.cend() || cuadro->isNull())
            continue;
        const auto [desde, hasta] = capa.opacidad;
        const float o = desde + (hasta - desde) * float(t);
        // Skipped before any cut-out or grading, so an invisible layer costs no segmentation.
        if (o <= 0)
            continue;
        const QTransform T = interpolarTransformacion(capa.transformacion.first, capa.transformacion.second, t);
        Preparada lista{*cuadro, T};
        if (propio)
            lista = recortarYGraduar(capa, *cuadro, tiempo, cuadros, T, tamano);
        // Opacity from 0.999 up counts as fully opaque, so 0.9995 is drawn as 1.
        capas.push_back({std::move(lista.cuadro), lista.transformacion, o < 0.999f ? qreal(o) : 1.0});
    }

    // With 1080 rows and 8 threads this gives min(8, 16) = 8 bands; with 40 rows it gives 0, which
    // the clamp raises to 1.
    int n = franjas > 0 ? franjas : std::min(QThreadPool::globalInstance()->maxThreadCount(), H / filasPorFranja);
    n = std::clamp(n, 1, H);
    // Taken once before the bands start, since a non-const `bits()` may detach the image and must
    // not be called from several threads.
    uchar* const bits = lienzo.bits();
    const qsizetype bytesPorLinea = lienzo.bytesPerLine();
    repartir(n, [&](int k) {
        // Each band starts where the previous one ends, so no row is missed or painted twice: 100
        // rows in 3 bands split at 33 and 66. The 64-bit product avoids overflow.
        const int arriba = int(qint64(H) * k / n);
        const int abajo = int(qint64(H) * (k + 1) / n);
        pintarFranja(bits, tamano, bytesPorLinea, QRect(0, arriba, W, abajo - arriba), instruccion.fondo, capas);
    });

    // Zones go one after another over the whole frame: a cell may straddle two bands, and a
    // later zone reads what the earlier ones left.
    if (propio) {
        const double lado = ladoCelda(tamano);
        for (const Geometria::Rect& z : instruccion.zonas) {
            const double rx = W * z.x, ry = H * z.y, rw = W * z.w, rh = H * z.h;
            // Written as a negated test so that a NaN size is skipped too.
            if (!(rw > 1 && rh > 1))
                continue;
            // Zones are fractions of the frame, and this constructor takes inclusive corners,
            // hence the - 1: x 0.25 and w 0.5 at width 1920 give columns 480 to 1439. The
            // intersection is required because `pixelar` writes raw memory without checking
            // bounds.
            const QRect zona = QRect(QPoint(int(std::lround(rx)), int(std::lround(ry))),
                                     QPoint(int(std::lround(rx + rw)) - 1, int(std::lround(ry + rh)) - 1))
                                   .intersected(lienzo.rect());
            if (!zona.isEmpty())
                pixelar(lienzo, zona, lado);
        }
    }
    // Shared only after the zones are done: a second holder any earlier would make `bits()` in
    // `pixelar` copy the whole frame.
    if (reutilizable)
        *reutilizable = lienzo;
    return lienzo;
}

QTransform CompositorTavro::interpolarTransformacion(const QTransform& desde, const QTransform& hasta, double t)
{
    if (desde.m11() == hasta.m11() && desde.m12() == hasta.m12() && desde.m21() == hasta.m21()
        && desde.m22() == hasta.m22() && desde.dx() == hasta.dx() && desde.dy() == hasta.dy())
        return desde;
    const auto mezcla = [t](double a, double b) { return a + (b - a) * t; };
    return QTransform(mezcla(desde.m11(), hasta.m11()), mezcla(desde.m12(), hasta.m12()), mezcla(desde.m21(), hasta.m21()),
                      mezcla(desde.m22(), hasta.m22()), mezcla(desde.dx(), hasta.dx()), mezcla(desde.dy(), hasta.dy()));
}

double CompositorTavro::progreso(const ComposicionVideo::InstruccionTavro& instruccion, double tiempo)
{
    if (!(instruccion.duracion > 0))
        return 0;
    // A start of 2 s and a length of 0.5 s give 0.5 at 2.25 s. Times outside the range are held at
    // 0 or 1, and a NaN fails the next test and becomes 0.
    const double p = std::min((tiempo - instruccion.inicio) / instruccion.duracion, 1.0);
    return p >= 0 ? p : 0;
}

double CompositorTavro::ladoCelda(QSize tamano)
{
    // A 1920x1080 frame gets cells of 1080 / 28 = 38.57 pixels; the floor of 10 applies once the
    // short side is under 280.
    return std::max(10.0, std::min(tamano.width(), tamano.height()) / 28.0);
}

namespace {

// The image drawn through `transformacion`, moved so that its bounds start at the origin.
QImage colocadoEnOrigen(const QImage& imagen, const QTransform& transformacion)
{
    const QRectF caja = transformacion.mapRect(QRectF(imagen.rect()));
    // The small allowance keeps floating-point noise from adding a row or column: 1080.0000001
    // stays 1080 instead of becoming 1081.
    const QSize tamano(int(std::ceil(caja.width() - 1e-6)), int(std::ceil(caja.height() - 1e-6)));
    if (tamano.isEmpty())
        return {};
    QImage salida(tamano, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and a rotated picture does not cover its bounding box.
    salida.fill(Qt::transparent);
    QPainter pintor(&salida);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    // The left factor applies first, so the image is transformed and then shifted. A quarter turn
    // that puts the left bound at -1080 is moved 1080 to the right.
    pintor.setTransform(transformacion * QTransform::fromTranslate(-caja.left(), -caja.top()));
    pintor.drawImage(QPointF(0, 0), imagen);
    return salida;
}

// What lies behind the kept subject at the output size; nothing when there is none.
QImage fondoDetras(const ComposicionVideo::CapaTavro& capa, const QImage& cuadro, const QHash<qint32, QImage>& cuadros,
                   const QTransform& transformacion, QSize tamano)
{
    // The caller must have checked that `recorte` is set. A null result means no backdrop, which
    // is also how a failed image load or an absent video frame ends.
    const Recorte::Detras& detras = capa.recorte->detras;
    switch (detras.caso) {
    case Recorte::Detras::Caso::nada:
        return {};
    case Recorte::Detras::Caso::color: {
        QImage fondo(tamano, QImage::Format_ARGB32_Premultiplied);
        fondo.fill(detras.color.aColor());
        return fondo;
    }
    case Recorte::Detras::Caso::imagen: {
        const std::optional<QImage> imagen = cargarImagenFondo(detras.url);
        return imagen ? llenarMarco(*imagen, tamano) : QImage();
    }
    case Recorte::Detras::Caso::video: {
        if (!capa.pistaDetras)
            return {};
        const auto otro = cuadros.constFind(*capa.pistaDetras);
        if (otro == cuadros.cend() || otro->isNull())
            return {};
        return llenarMarco(colocadoEnOrigen(*otro, capa.giroDetras), tamano);
    }
    case Recorte::Detras::Caso::desenfocado: {
        // Built from the whole frame as the layer places it, not from the cut-out subject.
        QImage lleno = llenarMarco(colocadoEnOrigen(cuadro, transformacion), tamano);
        if (lleno.isNull())
            return {};
        Lamina l = Lamina::desde(lleno);
        desenfocarGauss(l, 28);
        return l.aImagen();
    }
    }
    return {};
}

} // namespace

CompositorTavro::Preparada CompositorTavro::recortarYGraduar(const ComposicionVideo::CapaTavro& capa, const QImage& cuadro,
                                                             double tiempo, const QHash<qint32, QImage>& cuadros,
                                                             const QTransform& transformacion, QSize tamano) const
{
    QImage frente = cuadro;
    QImage fondo;
    if (capa.recorte) {
        // Keying by colour works from this frame alone; the person cut-out also passes track,
        // piece and time to the memory.
        frente = capa.recorte->modo == Recorte::Modo::color
            ? aplicarCroma(cuadro, *capa.recorte)
            : memoria_->recortar(capa.pista, capa.pieza, tiempo, cuadro, *segmentador_);
        fondo = fondoDetras(capa, cuadro, cuadros, transformacion, tamano);
    }
    // The grade touches the subject only, never what is put behind it.
    if (!capa.color.esNeutro())
        frente = aplicarColorTramo(frente, capa.color);
    // Without a backdrop the subject keeps its own placement, and the layers below show through
    // what was cut away.
    if (fondo.isNull())
        return {frente, transformacion};
    {
        // The inner block ends the painter before `fondo` is copied into the result.
        QPainter pintor(&fondo);
        pintor.setRenderHint(QPainter::SmoothPixmapTransform);
        pintor.setTransform(transformacion);
        pintor.drawImage(QPointF(0, 0), frente);
    }
    // The subject's transform is already baked into the backdrop, so the identity keeps it from
    // being applied twice. The layer's opacity then fades both together.
    return {fondo, QTransform()};
}
