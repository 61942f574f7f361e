/*
 * Decodes pictures at about the size they take on screen, keeps the results in a shared cache and
 * paints them into slide frames. Painting first reads the picture's size from its header, works
 * out the destination rectangle and its device pixels, and then asks the cache for a picture,
 * either waiting for the decode or leaving it to a worker. A finished worker decode is stored on
 * the cache's own thread and announced by a signal, so that a later paint can find it. Pictures,
 * failures and header sizes are all matched against the file's modification time, so an edited
 * file is read again.
 */
#include "presentations/slides/Imagen.h"

#include "design/Ion.h"
#include "design/Tokens.h"
#include "presentations/slides/Entorno.h"
#include "presentations/slides/Video.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QtMath>

#ifdef TAVRO_HEIF
#include <libheif/heif.h>
#endif

namespace Diapositivas {

namespace {

bool esHeif(const QString& ruta)
{
    const QString s = QFileInfo(ruta).suffix().toLower();
    return s == u"heic" || s == u"heif";
}

#ifdef TAVRO_HEIF
QImage decodificarHeif(const QString& ruta)
{
    heif_context* ctx = heif_context_alloc();
    QImage salida;
    heif_image_handle* mango = nullptr;
    heif_image* img = nullptr;
    // The chain stops at the first step that fails, which leaves the later pointers null. That is
    // why the image and the handle are tested before release, while the context is freed on every
    // path.
    if (heif_context_read_from_file(ctx, QFile::encodeName(ruta).constData(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(ctx, &mango).code == heif_error_Ok
        && heif_decode_image(mango, &img, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code == heif_error_Ok) {
        int paso = 0;
        const uint8_t* datos = heif_image_get_plane_readonly(img, heif_channel_interleaved, &paso);
        const int ancho = heif_image_get_width(img, heif_channel_interleaved);
        const int alto = heif_image_get_height(img, heif_channel_interleaved);
        // This QImage only wraps the decoder's buffer, with `paso` as the bytes per row. The copy
        // gives it pixels of its own before the buffer is released below.
        if (datos && ancho > 0 && alto > 0)
            salida = QImage(datos, ancho, alto, paso, QImage::Format_RGBA8888).copy();
    }
    if (img)
        heif_image_release(img);
    if (mango)
        heif_image_handle_release(mango);
    heif_context_free(ctx);
    return salida;
}

// The picture's size from its header, without decoding it.
std::optional<QSize> tamanoHeif(const QString& ruta)
{
    heif_context* ctx = heif_context_alloc();
    heif_image_handle* mango = nullptr;
    std::optional<QSize> lado;
    if (heif_context_read_from_file(ctx, QFile::encodeName(ruta).constData(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(ctx, &mango).code == heif_error_Ok) {
        const QSize s(heif_image_handle_get_width(mango), heif_image_handle_get_height(mango));
        if (!s.isEmpty())
            lado = s;
    }
    if (mango)
        heif_image_handle_release(mango);
    heif_context_free(ctx);
    return lado;
}
#endif

} // namespace

bool esVideo(const QString& ruta)
{
    const QString s = QFileInfo(ruta).suffix().toLower();
    return s == u"mp4" || s == u"mov" || s == u"m4v";
}

QImage decodificarImagen(const QString& ruta, QSize lado)
{
    // A pipe or a device would block the reader; only regular files are read.
    const QFileInfo info(ruta);
    if (!info.isFile())
        return {};
    QImage imagen;
    if (esHeif(ruta)) {
#ifdef TAVRO_HEIF
        imagen = decodificarHeif(ruta);
        // The whole picture is decoded first and then reduced to cover `lado`: 4000×3000 asked at
        // 800×800 becomes 1066×800.
        if (!imagen.isNull() && lado.isValid() && !lado.isEmpty()
            && (imagen.width() > lado.width() || imagen.height() > lado.height()))
            imagen = imagen.scaled(lado, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
#endif
    } else {
        QImageReader lector(ruta);
        lector.setAutoTransform(true);
        const QSize propio = lector.size();
        if (propio.isValid() && lado.isValid() && !lado.isEmpty()) {
            // For 6000×4000 asked at 1200×1200 this gives 1800×1200, so both sides cover the
            // request and the full-size bitmap is not kept. A raster picture already smaller than
            // the request keeps its own size.
            const QSize cubre = propio.scaled(lado, Qt::KeepAspectRatioByExpanding);
            // Smaller than its own size only; a vector picture is drawn at the size asked.
            if (cubre.width() < propio.width() || lector.format() == "svg")
                lector.setScaledSize(cubre);
        }
        imagen = lector.read();
    }
    if (imagen.isNull())
        return {};
    // QPainter's raster engine draws premultiplied ARGB fastest, so the conversion is paid once
    // here, on the decoding thread, and not at each paint.
    return imagen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

CacheImagenes& CacheImagenes::compartida()
{
    // Built on first use and held by a plain pointer, so no destructor runs at program exit, when
    // the application object may already be gone.
    static CacheImagenes* cache = new CacheImagenes;
    return *cache;
}

// An entry costs its pixel bytes plus 64, so tiny pictures count too. A 1920×1080 picture at four
// bytes a pixel costs about 8.3 million, and the default limit holds about 32 of them.
CacheImagenes::CacheImagenes(qsizetype limite, QObject* padre)
    : QObject(padre)
    , imagenes_(limite, [](const Guardada& g) { return qsizetype(g.imagen.sizeInBytes()) + 64; })
{
}

// A missing file gives nothing, and two such results compare equal. A failure noted for a missing
// file therefore holds until the file appears.
std::optional<QDateTime> CacheImagenes::fechaDe(const QString& ruta)
{
    const QFileInfo info(ruta);
    if (!info.exists())
        return std::nullopt;
    const QDateTime f = info.lastModified();
    return f.isValid() ? std::optional(f) : std::nullopt;
}

bool CacheImagenes::alcanza(const Guardada& g, QSize lado)
{
    // A picture held at its own size serves any request, since decoding again would give no more
    // detail.
    if (g.entera)
        return true;
    if (!lado.isValid() || lado.isEmpty())
        return false;
    // The one pixel of slack absorbs rounding: a picture 1199 wide serves a request for 1200. One
    // side is enough because `pintar` asks in the picture's own proportions when it knows them.
    return g.imagen.width() >= lado.width() - 1 || g.imagen.height() >= lado.height() - 1;
}

void CacheImagenes::guardar(const QString& ruta, const std::optional<QDateTime>& fecha, const QImage& imagen, QSize lado)
{
    ++decodificaciones_;
    if (imagen.isNull()) {
        // `fecha` was taken before the decode. If the file changed meanwhile, this entry no longer
        // matches it and the file is tried again.
        fallidas_.insert(ruta, fecha);
        return;
    }
    fallidas_.remove(ruta);
    // A 300×200 picture asked at 1200×800 stays 300×200. Without this mark `alcanza` would refuse
    // it each time and every paint would decode it again.
    const bool entera = !lado.isValid() || lado.isEmpty() || tamano(ruta) == imagen.size();
    imagenes_.guardar(ruta, Guardada{fecha, imagen, entera});
}

std::optional<QImage> CacheImagenes::pedir(const QString& ruta, QSize lado)
{
    const auto fecha = fechaDe(ruta);
    const auto g = imagenes_.buscar(ruta);
    if (g && g->fecha == fecha && alcanza(*g, lado))
        return g->imagen;
    // A version that failed is not retried, otherwise each paint would start another decode.
    if (const auto f = fallidas_.constFind(ruta); f != fallidas_.cend() && f.value() == fecha)
        return std::nullopt;
    // One worker decode per path at a time. A request for another size made meanwhile starts
    // nothing and has to be repeated after `lista`.
    if (!enCurso_.contains(ruta)) {
        enCurso_.insert(ruta);
        // The watcher goes with the cache, so a decode that lands after it is simply dropped.
        auto* vigia = new QFutureWatcher<QImage>(this);
        connect(vigia, &QFutureWatcher<QImage>::finished, this, [this, vigia, ruta, fecha, lado] {
            vigia->deleteLater();
            // The path is cleared and the result stored before the signal, so a slot that calls
            // `pedir` again finds the picture or can start a new decode.
            enCurso_.remove(ruta);
            guardar(ruta, fecha, vigia->result(), lado);
            emit lista(ruta);
        });
        // The future is set after the connection so that its end is not missed. The worker gets
        // copies of the path and size and touches no member of the cache.
        vigia->setFuture(QtConcurrent::run([ruta, lado] { return decodificarImagen(ruta, lado); }));
    }
    if (g)
        return g->imagen;
    return std::nullopt;
}

// Blocks until the decode is done and does not emit `lista`. A worker already busy with the same
// path is not waited for.
std::optional<QImage> CacheImagenes::cargar(const QString& ruta, QSize lado)
{
    const auto fecha = fechaDe(ruta);
    const auto g = imagenes_.buscar(ruta);
    if (g && g->fecha == fecha && alcanza(*g, lado))
        return g->imagen;
    if (const auto f = fallidas_.constFind(ruta); f != fallidas_.cend() && f.value() == fecha)
        return std::nullopt;
    const QImage imagen = decodificarImagen(ruta, lado);
    guardar(ruta, fecha, imagen, lado);
    if (imagen.isNull())
        return std::nullopt;
    return imagen;
}

bool CacheImagenes::fallo(const QString& ruta) const
{
    const auto f = fallidas_.constFind(ruta);
    return f != fallidas_.cend() && f.value() == fechaDe(ruta);
}

std::optional<QSize> CacheImagenes::tamano(const QString& ruta)
{
    const auto fecha = fechaDe(ruta);
    // An unreadable size is remembered as well, so a bad header is not parsed again until the file
    // changes.
    if (const auto t = tamanos_.constFind(ruta); t != tamanos_.cend() && t->first == fecha)
        return t->second;
    std::optional<QSize> lado;
    if (QFileInfo(ruta).isFile()) {
        if (esHeif(ruta)) {
#ifdef TAVRO_HEIF
            lado = tamanoHeif(ruta);
#endif
        } else {
            QImageReader lector(ruta);
            lector.setAutoTransform(true);
            QSize s = lector.size();
            // The reader reports the size as stored, before orientation is applied. A 4000×3000
            // photo marked with a quarter turn is shown as 3000×4000, which is also the size the
            // decoded picture will have.
            if (s.isValid() && (lector.transformation() & QImageIOHandler::TransformationRotate90))
                s.transpose();
            if (s.isValid() && !s.isEmpty())
                lado = s;
        }
    }
    tamanos_.insert(ruta, {fecha, lado});
    return lado;
}

// A 4000×3000 picture in a 1920×1080 frame takes 1440×1080 when fitted, 240 in from the left, and
// 1920×1440 when covering, 180 above and below the frame. An empty size takes the whole frame.
QRectF ajustarEn(const QSizeF& tamano, const QRectF& marco, bool encajar)
{
    if (tamano.isEmpty())
        return marco;
    const QSizeF s = tamano.scaled(marco.size(), encajar ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    return QRectF(marco.center() - QPointF(s.width() / 2, s.height() / 2), s);
}

QSize ladoEnPantalla(const QPainter& p, const QSizeF& tamano)
{
    const QTransform m = p.combinedTransform();
    // The root of the determinant is the mean scale of both axes and does not change with
    // rotation. At scale 1.5 a 1440×1080 rectangle needs 2160×1620 pixels.
    const qreal escala = std::sqrt(std::abs(m.determinant()));
    return QSize(qCeil(tamano.width() * escala), qCeil(tamano.height() * escala));
}

void Imagen::pintarMarcador(QPainter& p, const QRectF& marco, const QString& ruta)
{
    p.save();
    p.fillRect(marco, tintaTerciaria().actual(0.2));
    const QColor secundario = tintaSecundaria().actual();
    const qreal lado = 18;
    const QString nombre = QFileInfo(ruta).fileName();
    QFont letra = p.font();
    letra.setPixelSize(18);
    const QFontMetricsF m(letra);
    // Icon, gap and name are centred as one group: a name 100 wide makes 126, which starts 63 left
    // of the centre.
    const qreal ancho = lado + 8 + m.horizontalAdvance(nombre);
    const QPointF centro = marco.center();
    pintarIon(p, QStringLiteral("image"), QRectF(centro.x() - ancho / 2, centro.y() - lado / 2, lado, lado), secundario);
    p.setFont(letra);
    p.setPen(secundario);
    p.drawText(QRectF(centro.x() - ancho / 2 + lado + 8, marco.top(), ancho, marco.height()), Qt::AlignVCenter | Qt::AlignLeft,
               nombre);
    p.restore();
}

void Imagen::pintar(QPainter& p, const QRectF& marco, const Entorno& e) const
{
    if (esVideo(url)) {
        // With no `ajuste` the comparison is true, so a video fills its frame by default, as a
        // picture does.
        Video{url, ajuste != QStringLiteral("encajar")}.pintar(p, marco, e);
        return;
    }
    const bool encajar = ajuste == QStringLiteral("encajar");
    CacheImagenes& cache = CacheImagenes::compartida();
    std::optional<QSize> propio = cache.tamano(url);
    // The header's size gives the final rectangle before any pixels exist, so the decode is asked
    // at the size really drawn.
    const QRectF destino = propio ? ajustarEn(QSizeF(*propio), marco, encajar) : marco;
    const QSize lado = ladoEnPantalla(p, destino.size());
    const auto imagen = e.esperarImagenes ? cache.cargar(url, lado) : cache.pedir(url, lado);
    // While a readable picture is still decoding, neither branch paints. The placeholder is kept
    // for an unreadable header or a failed decode.
    if (imagen) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The rectangle is worked out again from the decoded pixels. A smaller or older picture is
        // thus stretched to the frame until a better one lands.
        p.drawImage(ajustarEn(QSizeF(imagen->size()), marco, encajar), *imagen);
        p.restore();
    } else if (!propio || cache.fallo(url)) {
        pintarMarcador(p, marco, url);
    }
}

} // namespace Diapositivas
