/*
 * Turns a picture into a one-frame movie: the image is loaded, shrunk if too large, flattened over
 * white, converted to 10-bit YUV in parallel bands, then encoded and muxed. `escribir` does this
 * synchronously and throws `Falla`; `crearClipDeFoto` runs it on a pool thread, brings a failure
 * back as text and throws it again in the awaiting coroutine. The FFmpeg calls depend on their
 * order: encoder options before opening, header before packets, and a full drain before the
 * trailer.
 */
#include "video/render/ClipDeFoto.h"

#include "video/analysis/CarpetaTemporal.h"
#include "video/analysis/Ffmpeg.h"
#include "video/render/CargarImagen.h"

#include <QFile>
#include <QImage>
#include <QThread>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// None of these may be empty: `crearClipDeFoto` takes an empty string from its worker as success.
const QString sinLeer = QStringLiteral("No pude leer esa imagen.");
const QString vacia = QStringLiteral("Esa imagen está vacía.");
const QString sinPreparar = QStringLiteral("No pude preparar la imagen.");

// Transparent areas become white: premultiplied colour over white is c + (255 − alpha).
void sobreBlanco(QImage& imagen)
{
    if (!imagen.hasAlphaChannel())
        return;
    for (int y = 0; y < imagen.height(); ++y) {
        // The cast needs 32-bit pixels, so `escribir` converts the format first.
        auto* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
        for (int x = 0; x < imagen.width(); ++x) {
            const QRgb p = fila[x];
            // Opaque pixels, nearly all of a photo, stay as they are.
            if (qAlpha(p) == 255)
                continue;
            // A premultiplied component never exceeds alpha, so the sums stay within 255:
            // half-transparent red (128, 0, 0, alpha 128) has resto 127 and becomes (255, 127,
            // 127).
            const int resto = 255 - qAlpha(p);
            fila[x] = qRgb(qRed(p) + resto, qGreen(p) + resto, qBlue(p) + resto);
        }
    }
}

void comprobar(int codigo)
{
    // Only negative codes are errors; `avformat_write_header` may succeed with a positive one.
    if (codigo < 0)
        throw ClipDeFoto::Falla(sinPreparar);
}

// Hands the encoder's packets to the muxer, the one frame lasting the whole clip.
void vaciar(AVCodecContext* codificador, AVFormatContext* salida, AVStream* flujo, int64_t largo)
{
    ffmpeg::Paquete paquete = ffmpeg::nuevoPaquete();
    for (;;) {
        const int r = avcodec_receive_packet(codificador, paquete.get());
        // Needing more input and being fully drained are normal ends, but both codes are negative,
        // so they must be caught before `comprobar`.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return;
        comprobar(r);
        paquete->pts = 0;
        paquete->dts = 0;
        paquete->duration = largo;
        paquete->stream_index = flujo->index;
        // The times above are in encoder ticks, and writing the header may have changed the
        // stream's time base, so they are converted here, after being set.
        av_packet_rescale_ts(paquete.get(), codificador->time_base, flujo->time_base);
        comprobar(av_interleaved_write_frame(salida, paquete.get()));
    }
}

} // namespace

// The UTF-8 copy is kept as a member so that the pointer from `what()` lives as long as the
// exception. It reads `mensaje_`, since the parameter has already been moved from.
ClipDeFoto::Falla::Falla(QString mensaje)
    : mensaje_(std::move(mensaje)), utf8_(mensaje_.toUtf8())
{
}

void ClipDeFoto::escribir(const QString& ruta, const QString& destino, double segundos)
{
    std::optional<QImage> leida = cargarImagenCI(ruta, ladoMaximoClip);
    if (!leida)
        throw Falla(sinLeer);
    QImage imagen = std::move(*leida);
    leida.reset();

    const int lado = std::max(imagen.width(), imagen.height());
    double ancho = imagen.width(), alto = imagen.height();
    if (lado > ladoMaximoClip) {
        const double s = double(ladoMaximoClip) / lado;
        ancho *= s;
        alto *= s;
    }
    // The size is cut to even after shrinking: 16384 × 5003 becomes 8192 × 2501.5, so W × H is
    // 8192 × 2500. A side under 2 pixels gives 0 and is refused as empty.
    const int W = 2 * int(std::floor(ancho * 0.5));
    const int H = 2 * int(std::floor(alto * 0.5));
    if (W <= 0 || H <= 0)
        throw Falla(vacia);
    // The loader may return more than the limit. Scaling goes to the rounded size (8192 × 2502 in
    // that example), not to W × H, and never below W × H, which the bands read.
    if (lado > ladoMaximoClip)
        imagen = imagen.scaled(std::max(W, int(std::lround(ancho))), std::max(H, int(std::lround(alto))),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (imagen.format() != QImage::Format_ARGB32_Premultiplied && imagen.format() != QImage::Format_RGB32)
        imagen = std::move(imagen).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    sobreBlanco(imagen);

    const AVCodec* codec = avcodec_find_encoder_by_name("prores_ks");
    if (!codec)
        throw Falla(sinPreparar);
    ffmpeg::Codec codificador(avcodec_alloc_context3(codec));
    if (!codificador)
        throw Falla(sinPreparar);
    codificador->width = W;
    codificador->height = H;
    codificador->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    codificador->time_base = AVRational{1, 600};
    codificador->color_primaries = AVCOL_PRI_BT709;
    codificador->color_trc = AVCOL_TRC_BT709;
    codificador->colorspace = AVCOL_SPC_BT709;
    codificador->color_range = AVCOL_RANGE_MPEG;
    codificador->thread_count = 0;
    // ProRes 422 itself (prores_ks would pick HQ for 10-bit 4:2:2 on its own).
    av_opt_set(codificador->priv_data, "profile", "standard", 0);
    // One fine fixed quantiser: the frame shows for the whole clip, and prores_ks then skips its
    // search over quantisers per slice, most of its time on a large photo.
    codificador->flags |= AV_CODEC_FLAG_QSCALE;
    codificador->global_quality = FF_QP2LAMBDA * 4;

    AVFormatContext* crudo = nullptr;
    if (avformat_alloc_output_context2(&crudo, nullptr, "mov", QFile::encodeName(destino).constData()) < 0 || !crudo)
        throw Falla(sinPreparar);
    ffmpeg::FormatoSalida salida(crudo);
    // This flag has to be set before the encoder opens, because it decides where its headers go.
    if (salida->oformat->flags & AVFMT_GLOBALHEADER)
        codificador->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    comprobar(avcodec_open2(codificador.get(), codec, nullptr));
    AVStream* flujo = avformat_new_stream(salida.get(), nullptr);
    if (!flujo)
        throw Falla(sinPreparar);
    flujo->time_base = codificador->time_base;
    comprobar(avcodec_parameters_from_context(flujo->codecpar, codificador.get()));
    comprobar(avio_open(&salida->pb, QFile::encodeName(destino).constData(), AVIO_FLAG_WRITE));
    comprobar(avformat_write_header(salida.get(), nullptr));

    ffmpeg::Cuadro cuadro = ffmpeg::nuevoCuadro();
    cuadro->format = codificador->pix_fmt;
    cuadro->width = W;
    cuadro->height = H;
    cuadro->color_primaries = AVCOL_PRI_BT709;
    cuadro->color_trc = AVCOL_TRC_BT709;
    cuadro->colorspace = AVCOL_SPC_BT709;
    cuadro->color_range = AVCOL_RANGE_MPEG;
    comprobar(av_frame_get_buffer(cuadro.get(), 0));
    // The picture is read in place: columns and rows past W × H (the even rounding) are left out.
    // Nothing is scaled, so bands of rows convert on their own, one per core.
    const int bandas = std::clamp(QThread::idealThreadCount(), 1, std::max(1, H / 64));
    // With H = 1000 and 8 bands this holds 0, 125, … 1000; the last entry only closes the final
    // band. Bands are never empty, so the starts are distinct and `indexOf` finds the right one.
    QList<int> inicios;
    for (int b = 0; b <= bandas; ++b)
        inicios.append(int(qint64(H) * b / bandas));
    // Several bands may fail at once, hence the atomic; the throw waits until all have finished.
    std::atomic<bool> bien{true};
    QtConcurrent::blockingMap(QList<int>(inicios.begin(), inicios.end() - 1), [&](int y0) {
        const int y1 = inicios.at(inicios.indexOf(y0) + 1);
        ffmpeg::Escalador escalador(sws_getContext(W, y1 - y0, AV_PIX_FMT_RGB32, W, y1 - y0, AV_PIX_FMT_YUV422P10LE,
                                                   SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!escalador) {
            bien = false;
            return;
        }
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // Full-range RGB goes to limited-range BT.709, matching the tags on the frame; the last
        // three values are neutral brightness, contrast and saturation.
        sws_setColorspaceDetails(escalador.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        const uint8_t* origen[4] = {imagen.constScanLine(y0), nullptr, nullptr, nullptr};
        const int pasos[4] = {int(imagen.bytesPerLine()), 0, 0, 0};
        // 4:2:2 halves the chroma across, not down: every plane's band starts at row y0.
        uint8_t* destino[4] = {};
        for (int p = 0; p < 3; ++p)
            destino[p] = cuadro->data[p] + qsizetype(y0) * cuadro->linesize[p];
        sws_scale(escalador.get(), origen, pasos, 0, y1 - y0, destino, cuadro->linesize);
    });
    if (!bien)
        throw Falla(sinPreparar);
    // The bands are done, so the pixels can be freed before encoding.
    imagen = QImage();
    cuadro->pts = 0;

    // 2.5 seconds gives 1500 ticks of 1/600; zero or negative lengths give one tick.
    const int64_t largo = std::max<int64_t>(1, std::llround(std::max(0.0, segundos) * 600));
    comprobar(avcodec_send_frame(codificador.get(), cuadro.get()));
    vaciar(codificador.get(), salida.get(), flujo, largo);
    // A null frame tells the encoder that no more input comes, so the second drain gets whatever
    // it still held.
    comprobar(avcodec_send_frame(codificador.get(), nullptr));
    vaciar(codificador.get(), salida.get(), flujo, largo);
    comprobar(av_write_trailer(salida.get()));
    // The close writes the buffer's tail: a full disk may first show there.
    comprobar(avio_closep(&salida->pb));
}

QCoro::Task<std::shared_ptr<ArchivoTemporal>> crearClipDeFoto(QString imagen, double segundos)
{
    auto archivo = std::make_shared<ArchivoTemporal>(QStringLiteral("imagen"), QStringLiteral("mov"));
    if (archivo->ruta().isEmpty())
        throw ClipDeFoto::Falla(sinPreparar);
    // The lambda holds its own copies and a share of the file handle, so the path stays valid for
    // the worker even if the coroutine is destroyed first.
    auto futuro = QtConcurrent::run([imagen, archivo, segundos]() -> QString {
        try {
            ClipDeFoto::escribir(imagen, archivo->ruta(), segundos);
            return {};
        } catch (const ClipDeFoto::Falla& falla) {
            return falla.mensaje();
        } catch (const std::exception&) {
            return sinPreparar;
        }
    });
    const QString falla = co_await futuro;
    if (!falla.isEmpty())
        throw ClipDeFoto::Falla(falla);
    co_return archivo;
}
