#include "video/analysis/LectorFuente.h"

#include "video/analysis/EntradaMedio.h"
#include "video/analysis/Medio.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <QThread>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace {

// Decoded frames kept around the last answer: small steps back and repeated times cost nothing.
constexpr size_t capacidadVentana = 6;
// A target this far past the last decoded frame is reached by decoding on, not by seeking.
constexpr double segundosSinSalto = 2.0;
// Seeking lands by decoding time; with reordered frames, the target may show before the keyframe found.
constexpr double margenCuadrosB = 2.0;

struct Decodificado {
    int64_t pts;
    ffmpeg::Cuadro cuadro;
};

// The deprecated full-range formats say their range by their name only.
AVPixelFormat sinRangoEnElNombre(AVPixelFormat formato, bool& completo)
{
    switch (formato) {
    case AV_PIX_FMT_YUVJ420P:
        completo = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        completo = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        completo = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        completo = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        completo = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return formato;
    }
}

} // namespace

struct LectorFuente::Privado {
    explicit Privado(const MedioVideo& medio);

    const Decodificado* buscar(int64_t objetivo);
    const Decodificado* cercano(int64_t objetivo);
    const Decodificado* enVentana(int64_t objetivo) const;
    const Decodificado* avanzarHasta(int64_t objetivo);
    const Decodificado* saltarA(int64_t objetivo);
    bool reposicionar(int64_t destino, bool alComienzo);
    bool irAlComienzo();
    bool reabrir();
    void prepararFlujos();
    bool decodificarSiguiente();
    std::optional<QImage> convertir(const AVFrame* cuadro, QSize tamano);
    AVPixelFormat colorDe(const AVFrame* cuadro, int& espacio, bool& completo) const;
    QImage salida;

    QString ruta;
    MedioVideo::Color colorDelMedio;
    std::unique_ptr<EntradaMedio> entrada;
    int indice = -1;
    AVRational base{1, 1};
    int64_t inicio = 0;
    int64_t ticksSinSalto = 0;
    int64_t ticksMargenB = 0;
    int64_t duracionCuadro = 1;
    bool conCuadrosB = false;
    ffmpeg::Codec decodificador;
    ffmpeg::Paquete paquete = ffmpeg::nuevoPaquete();
    ffmpeg::Cuadro libre = ffmpeg::nuevoCuadro();

    std::deque<Decodificado> ventana;
    bool fin = false;          // every frame up to the end is in or behind the window
    bool finEnviado = false;   // the decoder was told the stream ended
    bool esperarClave = false; // after a seek into the middle: nothing before a keyframe is decodable
    bool alPrincipio = true;   // the next frame is the stream's first one
    std::optional<int64_t> primerPts;
    int64_t ultimoPts = AV_NOPTS_VALUE;
    std::optional<int64_t> devuelto;

    // The scaler is made again only when its geometry changes; the colour details with it.
    ffmpeg::Escalador escalador;
    int escaladorAncho = 0, escaladorAlto = 0, escaladorFormato = -1;
    QSize escaladorDestino;
    int escaladorEspacio = -1;
    int escaladorCompleto = -1;
};

LectorFuente::Privado::Privado(const MedioVideo& medio)
    : ruta(medio.ruta), colorDelMedio(medio.color), entrada(std::make_unique<EntradaMedio>(medio.ruta))
{
    indice = entrada->indiceVideo();
    if (indice < 0)
        return;
    prepararFlujos();
    AVStream* flujo = entrada->formato()->streams[indice];
    base = flujo->time_base;
    inicio = flujo->start_time == AV_NOPTS_VALUE ? 0 : flujo->start_time;
    ticksSinSalto = av_rescale_q(int64_t(segundosSinSalto * AV_TIME_BASE), AV_TIME_BASE_Q, base);
    ticksMargenB = av_rescale_q(int64_t(margenCuadrosB * AV_TIME_BASE), AV_TIME_BASE_Q, base);
    AVRational ritmo = flujo->avg_frame_rate.num > 0 && flujo->avg_frame_rate.den > 0 ? flujo->avg_frame_rate : flujo->r_frame_rate;
    if (ritmo.num > 0 && ritmo.den > 0)
        duracionCuadro = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(ritmo), base));

    const AVCodec* codec = avcodec_find_decoder(flujo->codecpar->codec_id);
    if (!codec)
        throw MedioVideo::Falla(MedioVideo::Falla::Motivo::formatoDesconocido, AVERROR_DECODER_NOT_FOUND);
    decodificador.reset(avcodec_alloc_context3(codec));
    if (!decodificador || !paquete || !libre)
        throw MedioVideo::Falla(MedioVideo::Falla::Motivo::ilegible, AVERROR(ENOMEM));
    const int copiado = avcodec_parameters_to_context(decodificador.get(), flujo->codecpar);
    if (copiado < 0)
        throw fallaDeFfmpeg(copiado);
    decodificador->pkt_timebase = base;
    // Several readers run at once (player, export, analysis): each keeps to a few threads.
    decodificador->thread_count = std::clamp(QThread::idealThreadCount() / 2, 1, 4);
    decodificador->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    const int abierto = avcodec_open2(decodificador.get(), codec, nullptr);
    if (abierto < 0)
        throw fallaDeFfmpeg(abierto);
    conCuadrosB = flujo->codecpar->video_delay > 0 || decodificador->has_b_frames > 0;
}

void LectorFuente::Privado::prepararFlujos()
{
    AVFormatContext* formato = entrada->formato();
    for (unsigned i = 0; i < formato->nb_streams; ++i)
        formato->streams[i]->discard = int(i) == indice ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

const Decodificado* LectorFuente::Privado::enVentana(int64_t objetivo) const
{
    if (ventana.empty() || ventana.front().pts > objetivo)
        return nullptr;
    // The frame at the target is known once the one after it, or the end, is.
    auto despues = std::upper_bound(ventana.begin(), ventana.end(), objetivo, [](int64_t t, const Decodificado& c) { return t < c.pts; });
    if (despues != ventana.end() || fin)
        return &*std::prev(despues);
    return nullptr;
}

bool LectorFuente::Privado::decodificarSiguiente()
{
    AVCodecContext* codec = decodificador.get();
    AVFormatContext* formato = entrada->formato();
    for (;;) {
        const int recibido = avcodec_receive_frame(codec, libre.get());
        if (recibido >= 0) {
            int64_t pts = libre->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE)
                pts = ultimoPts == AV_NOPTS_VALUE ? inicio : ultimoPts + duracionCuadro;
            if (libre->pict_type == AV_PICTURE_TYPE_B)
                conCuadrosB = true;
            // A frame that does not move time forward is never the one shown.
            if (ultimoPts != AV_NOPTS_VALUE && pts <= ultimoPts) {
                av_frame_unref(libre.get());
                continue;
            }
            ultimoPts = pts;
            if (alPrincipio)
                primerPts = pts;
            alPrincipio = false;
            ventana.push_back({pts, std::move(libre)});
            libre = ffmpeg::nuevoCuadro();
            if (!libre)
                throw MedioVideo::Falla(MedioVideo::Falla::Motivo::ilegible, AVERROR(ENOMEM));
            while (ventana.size() > capacidadVentana)
                ventana.pop_front();
            return true;
        }
        // The end, or a decoder that cannot go on: either way no more frames come.
        if (recibido != AVERROR(EAGAIN) || finEnviado) {
            fin = true;
            return false;
        }
        const int leido = av_read_frame(formato, paquete.get());
        if (leido < 0) {
            avcodec_send_packet(codec, nullptr);
            finEnviado = true;
            continue;
        }
        const bool util = paquete->stream_index == indice && (!esperarClave || (paquete->flags & AV_PKT_FLAG_KEY));
        if (util) {
            esperarClave = false;
            // A damaged packet is left out; the decoder goes on with the next one.
            avcodec_send_packet(codec, paquete.get());
        }
        av_packet_unref(paquete.get());
    }
}

const Decodificado* LectorFuente::Privado::avanzarHasta(int64_t objetivo)
{
    for (;;) {
        if (primerPts && objetivo < *primerPts)
            objetivo = *primerPts;
        if (const Decodificado* cuadro = enVentana(objetivo))
            return cuadro;
        if (fin || !decodificarSiguiente()) {
            // Everything to the end is decoded: the window answers or the target lies before it.
            return enVentana(objetivo);
        }
    }
}

bool LectorFuente::Privado::irAlComienzo()
{
    AVFormatContext* formato = entrada->formato();
    // Well before the first frame: decoding times start earlier than showing times, and a search by
    // timestamp (MPEG-TS) aimed at the first frame itself can land past its keyframe.
    if (av_seek_frame(formato, indice, inicio - ticksMargenB - ticksSinSalto, AVSEEK_FLAG_BACKWARD) >= 0
        || av_seek_frame(formato, indice, inicio, AVSEEK_FLAG_BACKWARD) >= 0)
        return true;
    return false;
}

bool LectorFuente::Privado::reposicionar(int64_t destino, bool alComienzo)
{
    const bool movido = alComienzo ? irAlComienzo() : av_seek_frame(entrada->formato(), indice, destino, AVSEEK_FLAG_BACKWARD) >= 0;
    avcodec_flush_buffers(decodificador.get());
    av_packet_unref(paquete.get());
    ventana.clear();
    fin = false;
    finEnviado = false;
    ultimoPts = AV_NOPTS_VALUE;
    esperarClave = !alComienzo;
    alPrincipio = alComienzo && !primerPts;
    return movido;
}

bool LectorFuente::Privado::reabrir()
{
    std::unique_ptr<EntradaMedio> nueva;
    try {
        nueva = std::make_unique<EntradaMedio>(ruta);
    } catch (const MedioVideo::Falla&) {
        return false;
    }
    // A file changed on disk since is not read as if it were the same.
    if (nueva->indiceVideo() != indice)
        return false;
    entrada = std::move(nueva);
    prepararFlujos();
    avcodec_flush_buffers(decodificador.get());
    ventana.clear();
    fin = false;
    finEnviado = false;
    esperarClave = false;
    ultimoPts = AV_NOPTS_VALUE;
    alPrincipio = true;
    return true;
}

const Decodificado* LectorFuente::Privado::saltarA(int64_t objetivo)
{
    int64_t destino = objetivo - (conCuadrosB ? ticksMargenB : 0);
    int64_t paso = std::max<int64_t>(1, ticksSinSalto);
    for (;;) {
        const bool alComienzo = destino <= inicio || (primerPts && destino <= *primerPts);
        const bool movido = reposicionar(destino, alComienzo);
        if (alComienzo) {
            // A seek that did not reach the first frame: the file is read again from the top.
            const bool lejos = !movido || (primerPts && decodificarSiguiente() && ventana.front().pts > *primerPts);
            if (lejos && !reabrir())
                return nullptr;
            return avanzarHasta(objetivo);
        }
        // No keyframe between the landing point and the end, a failed seek, or a first frame
        // already past the target: the search goes further back, twice as far each time.
        if (movido && decodificarSiguiente() && ventana.front().pts <= objetivo)
            return avanzarHasta(objetivo);
        if (!ventana.empty())
            destino = std::min(destino, ventana.front().pts);
        // Never past the start: from there the file is read again from the top.
        destino = destino - inicio <= paso ? inicio : destino - paso;
        paso = paso > std::numeric_limits<int64_t>::max() / 4 ? paso : paso * 2;
    }
}

const Decodificado* LectorFuente::Privado::buscar(int64_t objetivo)
{
    if (primerPts && objetivo < *primerPts)
        objetivo = *primerPts;
    if (const Decodificado* cuadro = enVentana(objetivo))
        return cuadro;
    const bool desdeVentana = !ventana.empty() && ventana.front().pts <= objetivo && !fin && objetivo - ventana.back().pts <= ticksSinSalto;
    const bool desdeElPrincipio = ventana.empty() && alPrincipio && objetivo - inicio <= ticksSinSalto;
    if (desdeVentana || desdeElPrincipio) {
        if (const Decodificado* cuadro = avanzarHasta(objetivo))
            return cuadro;
    }
    return saltarA(objetivo);
}

const Decodificado* LectorFuente::Privado::cercano(int64_t objetivo)
{
    if (primerPts && objetivo < *primerPts)
        objetivo = *primerPts;
    if (const Decodificado* cuadro = enVentana(objetivo))
        return cuadro;
    const bool alComienzo = objetivo <= inicio || (primerPts && objetivo <= *primerPts);
    // Right after a seek only a keyframe decodes: the first frame out is the one wanted, unless
    // the seek (by timestamp, in some containers) landed past the target.
    if (!alComienzo && reposicionar(objetivo, false) && decodificarSiguiente() && ventana.front().pts <= objetivo)
        return &ventana.front();
    return buscar(objetivo);
}

// How a frame's colours are read: its pixel format without the range in the name, its matrix and range.
AVPixelFormat LectorFuente::Privado::colorDe(const AVFrame* cuadro, int& espacio, bool& completo) const
{
    completo = cuadro->color_range == AVCOL_RANGE_JPEG
        || (cuadro->color_range == AVCOL_RANGE_UNSPECIFIED && colorDelMedio.rangoCompleto());
    const auto formato = sinRangoEnElNombre(AVPixelFormat(cuadro->format), completo);
    espacio = cuadro->colorspace;
    if (espacio == AVCOL_SPC_UNSPECIFIED)
        espacio = colorDelMedio.espacio;
    // Untagged video: the usual guess, BT.709 from HD up and BT.601 below.
    if (espacio == AVCOL_SPC_UNSPECIFIED || espacio == AVCOL_SPC_RESERVED)
        espacio = cuadro->height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    return formato;
}

std::optional<QImage> LectorFuente::Privado::convertir(const AVFrame* cuadro, QSize tamano)
{
    bool completo = false;
    int espacio = 0;
    const auto formato = colorDe(cuadro, espacio, completo);

    if (!escalador || escaladorAncho != cuadro->width || escaladorAlto != cuadro->height || escaladorFormato != formato
        || escaladorDestino != tamano) {
        // swscale's plain flags keep its vector code: a full-size frame converts several times faster
        // than with accurate rounding or full chroma interpolation, for differences of a level or so.
        escalador.reset(sws_getContext(cuadro->width, cuadro->height, formato, tamano.width(), tamano.height(), AV_PIX_FMT_RGB32,
                                       SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!escalador)
            return std::nullopt;
        escaladorAncho = cuadro->width;
        escaladorAlto = cuadro->height;
        escaladorFormato = formato;
        escaladorDestino = tamano;
        escaladorEspacio = -1;
    }
    if (escaladorEspacio != espacio || escaladorCompleto != int(completo)) {
        // Refused (and not needed) for RGB sources.
        sws_setColorspaceDetails(escalador.get(), sws_getCoefficients(espacio), completo ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                                 1 << 16, 1 << 16);
        escaladorEspacio = espacio;
        escaladorCompleto = completo ? 1 : 0;
    }

    // With an alpha channel swscale writes it straight; Qt premultiplies afterwards.
    const AVPixFmtDescriptor* descripcion = av_pix_fmt_desc_get(formato);
    const bool conAlfa = descripcion && (descripcion->flags & AV_PIX_FMT_FLAG_ALPHA);
    // The last frame is written over once its caller has let it go: a new full-size buffer for
    // every frame costs more in page faults than the conversion itself.
    const QImage::Format formatoSalida = conAlfa ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied;
    // swscale's vector conversion writes whole steps of 16 pixels, past the end of a row whose width
    // is not a multiple of 16 (and past the buffer on the last row), or leaves the last pixels
    // unwritten when the row is too short for that: it writes into rows padded to whole steps and
    // the caller sees only the frame's width.
    const QSize relleno((tamano.width() + 15) / 16 * 16, tamano.height());
    if (salida.size() != relleno || salida.format() != formatoSalida || !salida.isDetached())
        salida = QImage(relleno, formatoSalida);
    if (salida.isNull())
        return std::nullopt;
    uint8_t* const bits = salida.bits();
    uint8_t* destino[4] = {bits, nullptr, nullptr, nullptr};
    const int pasos[4] = {int(salida.bytesPerLine()), 0, 0, 0};
    if (sws_scale(escalador.get(), cuadro->data, cuadro->linesize, 0, cuadro->height, destino, pasos) <= 0)
        return std::nullopt;
    if (relleno == tamano)
        return conAlfa ? salida.convertedTo(QImage::Format_ARGB32_Premultiplied) : salida;
    // The visible width over the padded rows; the copy it holds keeps them alive, and `salida` is
    // written again only once that copy is gone.
    QImage imagen(bits, tamano.width(), tamano.height(), salida.bytesPerLine(), formatoSalida,
                  [](void* copia) { delete static_cast<QImage*>(copia); }, new QImage(salida));
    if (conAlfa)
        imagen.convertTo(QImage::Format_ARGB32_Premultiplied);
    return imagen;
}

LectorFuente::LectorFuente(const MedioVideo& medio) : d(std::make_unique<Privado>(medio)) { }

LectorFuente::~LectorFuente() = default;

std::optional<QImage> LectorFuente::cuadroEn(double t, QSize tamano)
{
    return leer(t, tamano, false);
}

std::optional<QImage> LectorFuente::cuadroCercano(double t, QSize tamano)
{
    return leer(t, tamano, true);
}

std::optional<QImage> LectorFuente::leer(double t, QSize tamano, bool cercano)
{
    if (d->indice < 0 || tamano.isEmpty() || !std::isfinite(t))
        return std::nullopt;
    // Nearest tick: a time computed in seconds from a frame's own timestamp finds that frame.
    const double segundos = std::clamp(t, -1.0, 1e7);
    const int64_t objetivo = d->inicio + std::llround(segundos * d->base.den / d->base.num);
    const Decodificado* cuadro = cercano ? d->cercano(objetivo) : d->buscar(objetivo);
    if (!cuadro)
        return std::nullopt;
    std::optional<QImage> imagen = d->convertir(cuadro->cuadro.get(), tamano);
    if (imagen)
        d->devuelto = cuadro->pts;
    return imagen;
}

std::optional<LectorFuente::Crudo> LectorFuente::cuadroCrudoEn(double t)
{
    if (d->indice < 0 || !std::isfinite(t))
        return std::nullopt;
    const double segundos = std::clamp(t, -1.0, 1e7);
    const int64_t objetivo = d->inicio + std::llround(segundos * d->base.den / d->base.num);
    const Decodificado* cuadro = d->buscar(objetivo);
    if (!cuadro)
        return std::nullopt;
    Crudo crudo;
    crudo.cuadro = cuadro->cuadro.get();
    d->colorDe(crudo.cuadro, crudo.espacio, crudo.completo);
    d->devuelto = cuadro->pts;
    return crudo;
}

std::optional<double> LectorFuente::tiempoDevuelto() const
{
    if (!d->devuelto)
        return std::nullopt;
    return double(*d->devuelto - d->inicio) * av_q2d(d->base);
}
