/*
 * Decodes a stretch of a file's sound and encodes it again as AAC in an MP4 container. Samples go
 * from the reader through the resampler into a FIFO, which cuts them into frames of the size the
 * encoder takes, and the resulting packets go to the muxer. Failures and cancellation leave as
 * `Falla`, with the owning handles closing and freeing what was open. At the end the stages must
 * be emptied in that same order, resampler, FIFO, encoder, before the trailer is written.
 */
#include "video/analysis/EscritorAudio.h"

#include "video/analysis/Ffmpeg.h"
#include "video/analysis/LectorAudio.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <QFile>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Motivo = EscritorAudio::Falla::Motivo;

struct BorrarRemuestreo {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct BorrarFifo {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

// Only negative codes are failures: FFmpeg calls such as swr_convert return a count, which passes.
void comprobar(int codigo)
{
    if (codigo < 0)
        throw EscritorAudio::Falla(Motivo::escritura, codigo);
}

// Reading in chunks of a tenth of a second keeps the cancel flag responsive and memory small.
constexpr int trozo = LectorAudio::frecuencia / 10;

// One hook shared by all writers and read without a lock.
std::function<void(const QString&)> trasTrozo;

// The output side of one run. `flujo` belongs to `formato` and is not freed on its own; `formato`
// is declared first, so it is destroyed last.
struct Salida {
    ffmpeg::FormatoSalida formato;
    ffmpeg::Codec codec;
    AVStream* flujo = nullptr;
    ffmpeg::Paquete paquete = ffmpeg::nuevoPaquete();

    // Hands one frame to the encoder and writes out every packet that is ready, which may be none.
    // A null frame tells the encoder that the sound is over, and the loop then runs until
    // AVERROR_EOF.
    void enviar(const AVFrame* cuadro)
    {
        comprobar(avcodec_send_frame(codec.get(), cuadro));
        for (;;) {
            const int r = avcodec_receive_packet(codec.get(), paquete.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return;
            comprobar(r);
            // The encoder counts in its own time base, but writing the header may have changed the
            // stream's, so the times are converted for each packet.
            av_packet_rescale_ts(paquete.get(), codec->time_base, flujo->time_base);
            paquete->stream_index = flujo->index;
            comprobar(av_interleaved_write_frame(formato.get(), paquete.get()));
        }
    }
};

} // namespace

EscritorAudio::Falla::Falla(Motivo motivo, int codigo) : motivo_(motivo), codigo_(codigo)
{
    switch (motivo) {
    case Motivo::sinSonido:
        mensaje_ = QStringLiteral("El archivo no tiene sonido que se pueda leer.");
        break;
    case Motivo::sinCodificador:
        mensaje_ = QStringLiteral("No se puede codificar sonido AAC en este equipo.");
        break;
    case Motivo::escritura:
        mensaje_ = QStringLiteral("No se pudo escribir el archivo de sonido.");
        break;
    case Motivo::cancelada:
        mensaje_ = QStringLiteral("Se canceló la escritura del sonido.");
        break;
    }
    // what() returns a pointer into these bytes, so they are kept in the object.
    utf8_ = mensaje_.toUtf8();
}

void EscritorAudio::fijarTrasTrozo(std::function<void(const QString& origen)> nuevo)
{
    trasTrozo = std::move(nuevo);
}

void EscritorAudio::escribir(const QString& origen, const QString& destino, const Opciones& opciones, double desde,
                             std::optional<double> largo, const std::atomic<bool>* cancelar)
{
    LectorAudio lector(origen);
    if (!lector.abierto())
        throw Falla(Motivo::sinSonido);
    if (destino.isEmpty())
        throw Falla(Motivo::escritura);
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac)
        throw Falla(Motivo::sinCodificador);

    // From here on, positions are samples at the reader's rate. With `desde` = 1.5 and `largo` =
    // 2, `inicio` is 72000 and `fin` 168000; a source of 120000 samples brings `fin` down to
    // 120000. A total of 0 sets no limit, and without `largo` the reading then goes on until the
    // reader runs short.
    const qint64 inicio = std::max<qint64>(0, std::llround(std::max(0.0, desde) * LectorAudio::frecuencia));
    std::optional<qint64> fin;
    if (largo)
        fin = inicio + std::llround(std::max(0.0, *largo) * LectorAudio::frecuencia);
    if (lector.muestrasTotales() > 0)
        fin = std::min(fin.value_or(lector.muestrasTotales()), lector.muestrasTotales());

    Salida salida;
    const QByteArray ruta = QFile::encodeName(destino);
    AVFormatContext* crudo = nullptr;
    // The container is named outright, so the extension of `destino` does not choose it.
    comprobar(avformat_alloc_output_context2(&crudo, nullptr, "mp4", ruta.constData()));
    salida.formato.reset(crudo);

    salida.codec.reset(avcodec_alloc_context3(aac));
    AVCodecContext* c = salida.codec.get();
    if (!c || !salida.paquete)
        throw Falla(Motivo::escritura, AVERROR(ENOMEM));
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = opciones.frecuencia;
    av_channel_layout_default(&c->ch_layout, opciones.canales);
    c->bit_rate = opciones.bitrate;
    c->time_base = {1, opciones.frecuencia};
    // Has to be set before the encoder is opened, as it makes the encoder put its headers in the
    // extradata, which the stream receives below with the other parameters.
    if (salida.formato->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    c->thread_count = 1;
    // The encoder's closing statistics are chatter, not news.
    c->log_level_offset = AV_LOG_VERBOSE - AV_LOG_INFO;
    comprobar(avcodec_open2(c, aac, nullptr));
    salida.flujo = avformat_new_stream(salida.formato.get(), nullptr);
    if (!salida.flujo)
        throw Falla(Motivo::escritura, AVERROR(ENOMEM));
    salida.flujo->time_base = c->time_base;
    comprobar(avcodec_parameters_from_context(salida.flujo->codecpar, c));

    // The reader gives interleaved float stereo at 48 kHz; the encoder wants planar at its rate.
    SwrContext* swrCrudo = nullptr;
    AVChannelLayout estereo = AV_CHANNEL_LAYOUT_STEREO;
    comprobar(swr_alloc_set_opts2(&swrCrudo, &c->ch_layout, AV_SAMPLE_FMT_FLTP, opciones.frecuencia, &estereo,
                                  AV_SAMPLE_FMT_FLT, LectorAudio::frecuencia, 0, nullptr));
    std::unique_ptr<SwrContext, BorrarRemuestreo> remuestreo(swrCrudo);
    comprobar(swr_init(remuestreo.get()));
    std::unique_ptr<AVAudioFifo, BorrarFifo> fifo(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, opciones.canales, c->frame_size * 4));
    if (!fifo)
        throw Falla(Motivo::escritura, AVERROR(ENOMEM));

    // The destination is first touched here, so a failure in the setup above leaves an existing
    // file as it was.
    comprobar(avio_open(&salida.formato->pb, ruta.constData(), AVIO_FLAG_WRITE));
    comprobar(avformat_write_header(salida.formato.get(), nullptr));

    ffmpeg::Cuadro cuadro = ffmpeg::nuevoCuadro();
    qint64 escritas = 0;
    // Takes `cuantas` samples from the FIFO and encodes them as one frame. The frame object is
    // reused: the unref at the end clears its fields and buffer, so they are all set again each
    // time. Times count samples from 0 whatever `desde` was: frames of 1024 get 0, 1024, 2048.
    const auto codificar = [&](int cuantas) {
        cuadro->nb_samples = cuantas;
        cuadro->format = AV_SAMPLE_FMT_FLTP;
        cuadro->sample_rate = opciones.frecuencia;
        comprobar(av_channel_layout_copy(&cuadro->ch_layout, &c->ch_layout));
        comprobar(av_frame_get_buffer(cuadro.get(), 0));
        if (av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(cuadro->data), cuantas) < cuantas)
            throw Falla(Motivo::escritura);
        cuadro->pts = escritas;
        escritas += cuantas;
        salida.enviar(cuadro.get());
        av_frame_unref(cuadro.get());
    };

    std::vector<float> entrada(size_t(trozo) * LectorAudio::canales);
    // An upper bound on what one chunk can yield at the output rate, with some room to spare.
    const int capacidad = swr_get_out_samples(remuestreo.get(), trozo) + 64;
    std::vector<std::vector<float>> planos(size_t(opciones.canales), std::vector<float>(size_t(capacidad)));
    std::vector<uint8_t*> punteros(size_t(opciones.canales));
    // These point into `planos`, whose vectors must not be resized from here on.
    for (int k = 0; k < opciones.canales; ++k)
        punteros[size_t(k)] = reinterpret_cast<uint8_t*>(planos[size_t(k)].data());

    // Resamples a chunk into the FIFO and encodes the full frames it then holds. Null `datos` asks
    // the resampler for what it has held back; the count returned lets the caller repeat that
    // until it is 0.
    const auto guardar = [&](const uint8_t* datos, int muestras) {
        const uint8_t* fuente[1] = {datos};
        const int hechas = swr_convert(remuestreo.get(), punteros.data(), capacidad, datos ? fuente : nullptr, muestras);
        comprobar(hechas);
        if (hechas > 0 && av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(punteros.data()), hechas) < hechas)
            throw Falla(Motivo::escritura, AVERROR(ENOMEM));
        while (av_audio_fifo_size(fifo.get()) >= c->frame_size)
            codificar(c->frame_size);
        return hechas;
    };

    // This only sets the position; the reader does the actual seek on the first read.
    lector.buscar(inicio);
    qint64 posicion = inicio;
    for (;;) {
        if (cancelar && cancelar->load(std::memory_order_relaxed))
            throw Falla(Motivo::cancelada);
        int pedir = trozo;
        if (fin)
            pedir = int(std::min<qint64>(pedir, *fin - posicion));
        // Also ends the loop at once when `desde` lies at or past the end of the source.
        if (pedir <= 0)
            break;
        const int leidas = lector.leer(entrada.data(), pedir);
        if (leidas > 0)
            guardar(reinterpret_cast<const uint8_t*>(entrada.data()), leidas);
        posicion += leidas;
        // Runs after a short or empty read too. While the hook blocks, so does this loop, and
        // `cancelar` is not looked at until the next turn.
        if (trasTrozo)
            trasTrozo(origen);
        // A short read means that the reader has no more sound, even if `fin` promised some.
        if (leidas < pedir)
            break;
    }
    // What the resampler still holds, then the short last frame and the encoder's delay.
    while (guardar(nullptr, 0) > 0) {
    }
    // Fewer samples than a full frame are left, which the encoder accepts only as its last frame,
    // so this comes after the resampler is empty.
    if (const int resto = av_audio_fifo_size(fifo.get()); resto > 0)
        codificar(resto);
    salida.enviar(nullptr);
    comprobar(av_write_trailer(salida.formato.get()));
    // Closed here rather than left to the handle, which ignores the result: an error in the final
    // flush must still throw. The call also nulls `pb`, so the handle does not close it again.
    comprobar(avio_closep(&salida.formato->pb));
}
