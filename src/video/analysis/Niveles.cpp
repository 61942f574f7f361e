/*
 * Measures the loudness of a file's first sound stream as a curve in decibels and finds the quiet
 * stretches in such a curve. `calcularNiveles` reads packets, decodes them, resamples the frames
 * to mono floats and feeds them to an `AcumuladorNiveles`, which adds one value per full block.
 * Errors and cancelling during reading end the measurement early but keep the values gathered so
 * far. `medirNiveles` runs this on a worker, and `buscarSilencios` works on a finished curve,
 * taking ten values as a second.
 */
#include "video/analysis/Niveles.h"

#include "video/analysis/EntradaMedio.h"
#include "video/analysis/Ffmpeg.h"

#include <QtConcurrent>

#include <QCoro/QCoroFuture>

extern "C" {
#include <libswresample/swresample.h>
}

#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace {

// `swr_free` wants the address of the pointer and clears it; here that is the deleter's own copy.
struct BorrarRemuestreo {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using Remuestreo = std::unique_ptr<SwrContext, BorrarRemuestreo>;

// Sound of any rate is brought to this one, so a block of a fixed number of samples lasts the same
// time in each file.
constexpr int frecuenciaNiveles = 16000;

// The first sound stream of the file, as the curve is defined on it (not the one a player picks).
int primerAudio(AVFormatContext* formato)
{
    for (unsigned i = 0; i < formato->nb_streams; ++i) {
        if (formato->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return int(i);
    }
    return -1;
}

} // namespace

void AcumuladorNiveles::agregar(const float* muestras, qsizetype cuantas)
{
    // The sum and the count outlive the call, so a block can span several decoded frames and the
    // curve does not depend on how the sound was cut into them.
    for (qsizetype i = 0; i < cuantas; ++i) {
        suma_ += muestras[i] * muestras[i];
        if (++cuenta_ == muestrasPorBloque) {
            // Root mean square in decibels: a constant 0.1 has a mean square of 0.01, a root of
            // 0.1 and a level of -20. Pure silence skips the logarithm, which would be minus
            // infinity, and stays at the floor of -100.
            const float m = suma_ / float(muestrasPorBloque);
            float valor = -100.0f;
            if (m > 0)
                valor = std::max(-100.0f, 20.0f * std::log10(std::sqrt(m)));
            niveles_.append(valor);
            suma_ = 0;
            cuenta_ = 0;
        }
    }
}

QList<float> calcularNiveles(const QString& ruta, const std::atomic<bool>* cancelar)
{
    AcumuladorNiveles acumulador;
    try {
        EntradaMedio entrada(ruta);
        AVFormatContext* formato = entrada.formato();
        const int indice = primerAudio(formato);
        if (indice < 0)
            return {};
        AVStream* flujo = formato->streams[indice];
        const AVCodec* codec = avcodec_find_decoder(flujo->codecpar->codec_id);
        if (!codec)
            return {};
        ffmpeg::Codec decodificador(avcodec_alloc_context3(codec));
        if (!decodificador || avcodec_parameters_to_context(decodificador.get(), flujo->codecpar) < 0)
            return {};
        decodificador->pkt_timebase = flujo->time_base;
        if (avcodec_open2(decodificador.get(), codec, nullptr) < 0)
            return {};
        // The demuxer may drop the packets of the other streams, which spares reading work; the
        // loop still checks the stream index.
        for (unsigned i = 0; i < formato->nb_streams; ++i)
            formato->streams[i]->discard = int(i) == indice ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

        Remuestreo remuestreo;
        std::vector<float> salida;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        // Passes one decoded frame through the resampler into the accumulator. A null frame
        // flushes what the resampler still holds, and is allowed only once a first frame has
        // created it, since the input format is taken from that frame.
        auto convertir = [&](const AVFrame* cuadro) -> bool {
            if (!remuestreo) {
                AVChannelLayout entradaCanales{};
                // A layout without a known order cannot be mixed down as it is, so the default one
                // for its channel count stands in; a count of zero is taken as one channel.
                if (cuadro->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || cuadro->ch_layout.nb_channels <= 0)
                    av_channel_layout_default(&entradaCanales, std::max(1, cuadro->ch_layout.nb_channels));
                else
                    av_channel_layout_copy(&entradaCanales, &cuadro->ch_layout);
                SwrContext* crudo = nullptr;
                const int r = swr_alloc_set_opts2(&crudo, &mono, AV_SAMPLE_FMT_FLT, frecuenciaNiveles, &entradaCanales,
                                                  AVSampleFormat(cuadro->format), cuadro->sample_rate, 0, nullptr);
                av_channel_layout_uninit(&entradaCanales);
                // Ownership is taken before the error check, so a context that fails to initialise
                // is still freed.
                remuestreo.reset(crudo);
                if (r < 0 || swr_init(crudo) < 0)
                    return false;
            }
            // This is an upper bound that includes samples buffered from earlier calls; `hechas`
            // is the real count, and only that many are measured.
            const int cabe = swr_get_out_samples(remuestreo.get(), cuadro ? cuadro->nb_samples : 0);
            if (cabe <= 0)
                return true;
            salida.resize(size_t(cabe));
            uint8_t* destino[1] = {reinterpret_cast<uint8_t*>(salida.data())};
            const int hechas = swr_convert(remuestreo.get(), destino, cabe,
                                           cuadro ? const_cast<const uint8_t**>(cuadro->extended_data) : nullptr,
                                           cuadro ? cuadro->nb_samples : 0);
            if (hechas < 0)
                return false;
            acumulador.agregar(salida.data(), hechas);
            return true;
        };

        ffmpeg::Paquete paquete = ffmpeg::nuevoPaquete();
        ffmpeg::Cuadro cuadro = ffmpeg::nuevoCuadro();
        auto recibir = [&]() -> bool {
            for (;;) {
                const int r = avcodec_receive_frame(decodificador.get(), cuadro.get());
                // Either the decoder needs another packet or it is fully drained; both are normal
                // ends. False is kept for real failures and stops the reading loop.
                if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                    return true;
                if (r < 0)
                    return false;
                const bool bien = convertir(cuadro.get());
                av_frame_unref(cuadro.get());
                if (!bien)
                    return false;
            }
        };
        bool seguir = true;
        while (seguir) {
            if (cancelar && cancelar->load())
                return acumulador.tomar();
            // The end of the file and a read error both leave the loop here, and the decoder is
            // drained after either.
            const int leido = av_read_frame(formato, paquete.get());
            if (leido < 0)
                break;
            if (paquete->stream_index == indice) {
                // A damaged packet is skipped; the decoder goes on with the next one.
                avcodec_send_packet(decodificador.get(), paquete.get());
                seguir = recibir();
            }
            av_packet_unref(paquete.get());
        }
        if (seguir) {
            // A null packet tells the decoder to hand over its delayed frames. They must pass
            // through the resampler before it is flushed in turn; if no frame was ever decoded
            // there is no resampler to flush.
            avcodec_send_packet(decodificador.get(), nullptr);
            if (recibir() && remuestreo)
                convertir(nullptr);
        }
    } catch (const std::exception&) {
        // What could not be read gives the values measured so far.
    }
    return acumulador.tomar();
}

QCoro::Task<QList<float>> medirNiveles(QString ruta, std::shared_ptr<const std::atomic<bool>> cancelar)
{
    // The captured shared pointer keeps the flag alive while the worker polls it through a plain
    // pointer.
    auto futuro = QtConcurrent::run([ruta, cancelar] { return calcularNiveles(ruta, cancelar.get()); });
    co_return co_await futuro;
}

QList<std::pair<double, double>> buscarSilencios(const QList<float>& niveles, float umbral, double minimo)
{
    QList<std::pair<double, double>> silencios;
    const qsizetype n = niveles.size();
    qsizetype i = 0;
    while (i < n) {
        // Not a number is not silent.
        if (!(niveles.at(i) < umbral)) {
            ++i;
            continue;
        }
        // `fin` ends on the first value that is not quiet, or at the end of the list: quiet values
        // 12 to 19 give 1.2 to 2.0 s. The search resumes there, so stretches come out in order and
        // never overlap.
        qsizetype fin = i;
        while (fin < n && niveles.at(fin) < umbral)
            ++fin;
        // The length is measured on the two times, as they will be shown, not on the count.
        const double desde = double(i) / 10;
        const double hasta = double(fin) / 10;
        if (hasta - desde >= minimo)
            silencios.append({desde, hasta});
        i = fin;
    }
    return silencios;
}
