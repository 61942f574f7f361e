#include "video/analysis/LectorAudio.h"

#include "video/analysis/EntradaMedio.h"
#include "video/analysis/Ffmpeg.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

struct BorrarRemuestreo {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct Disposicion {
    AVChannelLayout valor{};
    Disposicion() = default;
    Disposicion(const Disposicion&) = delete;
    Disposicion& operator=(const Disposicion&) = delete;
    ~Disposicion() { av_channel_layout_uninit(&valor); }
};

constexpr AVRational baseMuestras{1, LectorAudio::frecuencia};
// Reading this far ahead costs less than a seek does.
constexpr qint64 avanceSinBuscar = LectorAudio::frecuencia;
// Decoders need some sound before the target to be right at it (AAC overlaps frames, MP3 keeps a
// bit reservoir); the seek lands this much earlier, then further back if that was not enough.
constexpr qint64 previoBusqueda = LectorAudio::frecuencia / 2;

} // namespace

struct LectorAudio::Privado {
    std::optional<EntradaMedio> entrada;
    AVFormatContext* formato = nullptr;
    ffmpeg::Codec codec;
    ffmpeg::Paquete paquete;
    ffmpeg::Cuadro cuadro;
    std::unique_ptr<SwrContext, BorrarRemuestreo> remuestreo;
    int flujo = -1;
    AVRational base{1, 1};
    // The 0 of the source clock, in the sound stream's time base.
    qint64 origen = 0;
    qint64 total = 0;

    // Decoded sound waiting to be read: sample `inicioCola` is at cola[desplazamiento * 2].
    std::vector<float> cola;
    size_t desplazamiento = 0;
    qint64 inicioCola = 0;
    bool sincronizado = false;  // inicioCola is known (the first frame after a seek has come)
    bool fin = false;           // decoder and resampler are drained
    bool entradaAgotada = false;
    qint64 posicion = 0;
    bool buscarPendiente = true;

    // What the resampler was made for, so a change of format mid-stream rebuilds it.
    int formatoEntrada = -1;
    int frecuenciaEntrada = 0;
    Disposicion disposicionEntrada;
    std::vector<float> salida;

    void abrir(const QString& ruta);
    qint64 muestrasEnCola() const { return qint64(cola.size() / canales - desplazamiento); }
    void vaciarCola(qint64 nuevoInicio)
    {
        cola.clear();
        desplazamiento = 0;
        inicioCola = nuevoInicio;
    }
    qint64 muestraDe(int64_t pts) const
    {
        return av_rescale_q(pts - origen, base, baseMuestras);
    }
    bool abrirDecodificador(const AVStream* s);
    bool buscarEn(qint64 muestra);
    void reubicar(qint64 objetivo);
    bool decodificarMas();
    bool prepararRemuestreo(const AVFrame* f);
    void remuestrear(const AVFrame* f);
};

bool LectorAudio::Privado::abrirDecodificador(const AVStream* s)
{
    codec.reset();
    const AVCodec* decodificador = avcodec_find_decoder(s->codecpar->codec_id);
    if (!decodificador)
        return false;
    ffmpeg::Codec nuevo(avcodec_alloc_context3(decodificador));
    if (!nuevo || avcodec_parameters_to_context(nuevo.get(), s->codecpar) < 0)
        return false;
    nuevo->pkt_timebase = s->time_base;
    if (avcodec_open2(nuevo.get(), decodificador, nullptr) < 0)
        return false;
    codec = std::move(nuevo);
    return true;
}

void LectorAudio::Privado::abrir(const QString& ruta)
{
    // What cannot be opened (no file, a folder, a FIFO, no sound) plays as silence.
    try {
        entrada.emplace(ruta);
    } catch (const MedioVideo::Falla&) {
        return;
    }
    formato = entrada->formato();
    const int indice = entrada->indiceAudio();
    if (indice < 0)
        return;
    AVStream* s = formato->streams[indice];
    if (!abrirDecodificador(s))
        return;
    paquete = ffmpeg::nuevoPaquete();
    cuadro = ffmpeg::nuevoCuadro();
    if (!paquete || !cuadro)
        return;
    flujo = indice;
    base = s->time_base;

    // The picture's start is the file's 0, as for the frame reader.
    int64_t inicio = AV_NOPTS_VALUE;
    if (entrada->indiceVideo() >= 0) {
        const AVStream* v = formato->streams[entrada->indiceVideo()];
        if (v->start_time != AV_NOPTS_VALUE)
            inicio = av_rescale_q(v->start_time, v->time_base, base);
    }
    if (inicio == AV_NOPTS_VALUE)
        inicio = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    origen = inicio;

    if (s->duration != AV_NOPTS_VALUE && s->duration > 0) {
        const int64_t comienzo = s->start_time != AV_NOPTS_VALUE ? s->start_time : origen;
        total = muestraDe(comienzo + s->duration);
    } else if (formato->duration != AV_NOPTS_VALUE && formato->duration > 0) {
        total = av_rescale_q(formato->duration, AV_TIME_BASE_Q, baseMuestras);
    }
    total = std::max<qint64>(total, 0);
}

bool LectorAudio::Privado::buscarEn(qint64 muestra)
{
    const int64_t ts = origen + av_rescale_q(muestra, baseMuestras, base);
    if (av_seek_frame(formato, flujo, ts, AVSEEK_FLAG_BACKWARD) < 0
        && av_seek_frame(formato, flujo, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return false;
    // A new decoder rather than a flushed one: a flushed AAC decoder does not decode the first
    // frame of the stream as a fresh one does, and a seek must give what straight reading gives.
    if (!abrirDecodificador(formato->streams[flujo])) {
        fin = true;
        return false;
    }
    remuestreo.reset();
    formatoEntrada = -1;
    vaciarCola(0);
    sincronizado = false;
    fin = false;
    entradaAgotada = false;
    return true;
}

void LectorAudio::Privado::reubicar(qint64 objetivo)
{
    const AVStream* s = formato->streams[flujo];
    const qint64 comienzo = s->start_time != AV_NOPTS_VALUE ? muestraDe(s->start_time) : 0;
    // Land before the target, and further back while the first frame still comes after it.
    qint64 previo = previoBusqueda;
    for (int intento = 0; intento < 4; ++intento, previo *= 4) {
        const qint64 desde = std::max(objetivo - previo, comienzo);
        if (!buscarEn(desde))
            return;
        while (!sincronizado && decodificarMas()) {
        }
        // Nothing after it (the target is past the end), the target is covered, or the sound
        // only begins later and what comes before it reads as silence.
        if (!sincronizado || inicioCola <= objetivo || desde <= comienzo)
            return;
    }
}

bool LectorAudio::Privado::prepararRemuestreo(const AVFrame* f)
{
    if (remuestreo && f->format == formatoEntrada && f->sample_rate == frecuenciaEntrada
        && av_channel_layout_compare(&f->ch_layout, &disposicionEntrada.valor) == 0)
        return true;
    remuestreo.reset();
    av_channel_layout_uninit(&disposicionEntrada.valor);
    if (av_channel_layout_copy(&disposicionEntrada.valor, &f->ch_layout) < 0)
        return false;
    formatoEntrada = f->format;
    frecuenciaEntrada = f->sample_rate;

    // Channels of no stated order are taken in the usual order for their count.
    Disposicion capas;
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&capas.valor, std::max(f->ch_layout.nb_channels, 1));
    else if (av_channel_layout_copy(&capas.valor, &f->ch_layout) < 0)
        return false;
    AVChannelLayout estereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* s = nullptr;
    if (swr_alloc_set_opts2(&s, &estereo, AV_SAMPLE_FMT_FLT, frecuencia, &capas.valor,
                            AVSampleFormat(f->format), f->sample_rate, 0, nullptr)
        < 0)
        return false;
    std::unique_ptr<SwrContext, BorrarRemuestreo> nuevo(s);
    if (capas.valor.nb_channels == 1) {
        // Mono plays at full level on both sides, as players do, not 3 dB down.
        const double matriz[2] = {1.0, 1.0};
        swr_set_matrix(s, matriz, 1);
    }
    if (swr_init(s) < 0)
        return false;
    remuestreo = std::move(nuevo);
    return true;
}

void LectorAudio::Privado::remuestrear(const AVFrame* f)
{
    // Without a frame this drains what the resampler holds back, which may take more than a call.
    for (;;) {
        const int capacidad = std::max(swr_get_out_samples(remuestreo.get(), f ? f->nb_samples : 0), 1024);
        salida.resize(size_t(capacidad) * canales);
        uint8_t* destino[1] = {reinterpret_cast<uint8_t*>(salida.data())};
        const int hechas = swr_convert(remuestreo.get(), destino, capacidad,
                                       f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                                       f ? f->nb_samples : 0);
        if (hechas > 0)
            cola.insert(cola.end(), salida.begin(), salida.begin() + ptrdiff_t(hechas) * canales);
        if (f || hechas <= 0)
            return;
    }
}

// Decodes one more frame (or finishes the stream) into the queue; false once nothing more came.
bool LectorAudio::Privado::decodificarMas()
{
    if (fin || !codec)
        return false;
    for (;;) {
        const int r = avcodec_receive_frame(codec.get(), cuadro.get());
        if (r == 0) {
            if (!prepararRemuestreo(cuadro.get())) {
                av_frame_unref(cuadro.get());
                continue;
            }
            if (!sincronizado) {
                const int64_t pts = cuadro->best_effort_timestamp;
                vaciarCola(pts != AV_NOPTS_VALUE ? muestraDe(pts) : 0);
                sincronizado = true;
            }
            remuestrear(cuadro.get());
            av_frame_unref(cuadro.get());
            return true;
        }
        if (r == AVERROR_EOF) {
            // The resampler's last samples still count.
            const size_t antes = cola.size();
            if (remuestreo)
                remuestrear(nullptr);
            fin = true;
            return cola.size() > antes;
        }
        if (r != AVERROR(EAGAIN)) {
            fin = true;
            return false;
        }
        if (entradaAgotada) {
            fin = true;
            return false;
        }
        // The decoder wants input.
        for (;;) {
            const int lectura = av_read_frame(formato, paquete.get());
            if (lectura < 0) {
                entradaAgotada = true;
                avcodec_send_packet(codec.get(), nullptr);
                break;
            }
            const bool nuestro = paquete->stream_index == flujo;
            const int envio = nuestro ? avcodec_send_packet(codec.get(), paquete.get()) : 0;
            av_packet_unref(paquete.get());
            // A damaged packet is skipped; the decoder goes on with the next one.
            if (nuestro && envio != AVERROR_INVALIDDATA)
                break;
        }
    }
}

LectorAudio::LectorAudio(const QString& ruta) : d(std::make_unique<Privado>())
{
    d->abrir(ruta);
}

LectorAudio::~LectorAudio() = default;

bool LectorAudio::abierto() const
{
    return d->flujo >= 0;
}

qint64 LectorAudio::muestrasTotales() const
{
    return d->total;
}

void LectorAudio::buscar(qint64 muestra)
{
    if (muestra == d->posicion && !d->buscarPendiente)
        return;
    // Close ahead of what is decoded, reading on is cheaper and as exact as a seek.
    const qint64 finCola = d->inicioCola + d->muestrasEnCola();
    d->buscarPendiente = !(d->sincronizado && muestra >= d->inicioCola && muestra <= finCola + avanceSinBuscar);
    d->posicion = muestra;
}

qint64 LectorAudio::posicion() const
{
    return d->posicion;
}

int LectorAudio::leer(float* destino, int muestras)
{
    if (muestras <= 0 || !abierto())
        return 0;
    if (d->buscarPendiente) {
        d->buscarPendiente = false;
        d->reubicar(d->posicion);
    }
    int hechas = 0;
    while (hechas < muestras) {
        if (!d->sincronizado && !d->decodificarMas())
            break;
        if (!d->sincronizado)
            continue;
        const qint64 faltan = muestras - hechas;
        if (d->posicion < d->inicioCola) {
            // Before the sound begins.
            const qint64 n = std::min(faltan, d->inicioCola - d->posicion);
            std::fill_n(destino + ptrdiff_t(hechas) * canales, n * canales, 0.0f);
            hechas += int(n);
            d->posicion += n;
            continue;
        }
        const qint64 enCola = d->muestrasEnCola();
        const qint64 salto = d->posicion - d->inicioCola;
        if (salto < enCola) {
            const qint64 n = std::min(faltan, enCola - salto);
            const float* origen = d->cola.data() + (d->desplazamiento + size_t(salto)) * canales;
            std::memcpy(destino + ptrdiff_t(hechas) * canales, origen, size_t(n) * canales * sizeof(float));
            hechas += int(n);
            d->posicion += n;
            d->desplazamiento += size_t(salto + n);
            d->inicioCola += salto + n;
            continue;
        }
        // All queued sound lies before the position: drop it and decode on.
        d->vaciarCola(d->inicioCola + enCola);
        if (!d->decodificarMas())
            break;
    }
    // Keep the queue from growing with what was already read.
    if (d->desplazamiento > 0 && d->desplazamiento * canales * 2 > d->cola.size()) {
        d->cola.erase(d->cola.begin(), d->cola.begin() + ptrdiff_t(d->desplazamiento) * canales);
        d->desplazamiento = 0;
    }
    return hechas;
}
