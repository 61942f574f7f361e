/*
 * Turns a composed edit into a finished file: video with sound, sound alone, or a still image. An
 * export first creates an empty part file in the destination's folder, writes into it, and gives
 * it the final name only when it is complete; any exception on the way removes it. For video, one
 * thread composes frames and passes them through a short queue to the calling thread, which
 * encodes them, adds the sound up to the same moment and writes the packets. Failures travel as
 * `Falla` with a sentence to show, cancellation as `Cancelada`.
 */
#include "video/render/SesionExportar.h"

#include "video/analysis/Ffmpeg.h"
#include "video/model/AjustesVideo.h"
#include "video/render/CadenaColor.h"
#include "video/render/ConversorYuv.h"
#include "video/render/DibujarSuperpuesto.h"
#include "video/render/MezcladorAudio.h"
#include "video/render/ProductorCuadros.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

#include <libheif/heif.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace SesionExportar {

namespace {

const QString sinCodificador = QStringLiteral("No se puede exportar este vídeo así.");
const QString sinCarpeta = QStringLiteral("No puedo guardar archivos en esa carpeta.");
const QString sinTerminar = QStringLiteral("No pude terminar de escribir el archivo.");
const QString nombreLargo = QStringLiteral("Ese nombre es demasiado largo para un archivo. Acórtalo y vuelve a exportar.");

// The path in the bytes the system calls take. Length checks use it too, because NAME_MAX counts
// bytes and not characters.
QByteArray nativa(const QString& ruta) { return QFile::encodeName(ruta); }

// lstat does not follow links, so a dangling symbolic link counts as a taken name, just as it does
// for the rename that places the file.
bool existe(const QString& ruta)
{
    struct stat datos;
    return ::lstat(nativa(ruta).constData(), &datos) == 0;
}

QString sinFuente(const QString& ruta)
{
    return QStringLiteral("No pude leer «") + QFileInfo(ruta).fileName() + QStringLiteral("».");
}

const QString sinSonido = QStringLiteral("Este vídeo no tiene sonido.");

// Every file a composition reads, opened before the first frame and held to the end: a file moved
// or deleted meanwhile is still read whole through its descriptor. The composition's paths are
// turned into the descriptors' own names, which open the very file held.
class Fuentes {
public:
    // Rewrites the paths of the composition it is given, in place, so callers pass a copy of their
    // own and give that same copy to the readers.
    explicit Fuentes(ComposicionVideo::Composicion& composicion)
    {
        // One descriptor per distinct path: pieces cut from the same file share it.
        QHash<QString, QString> propias;
        for (ComposicionVideo::Pista& pista : composicion.pistas) {
            for (ComposicionVideo::Tramo& tramo : pista.tramos) {
                auto hallada = propias.constFind(tramo.ruta);
                if (hallada == propias.cend())
                    hallada = propias.insert(tramo.ruta, retener(tramo.ruta));
                tramo.ruta = *hallada;
            }
        }
    }
    // Once these are closed the names under /proc no longer open the files, so this object has to
    // outlive every reader built on the composition.
    ~Fuentes()
    {
        for (const int fd : descriptores_)
            ::close(fd);
    }
    // A copy would close the same descriptors a second time.
    Fuentes(const Fuentes&) = delete;
    Fuentes& operator=(const Fuentes&) = delete;

    // The sentence for a source that could not be read, by the name the composition had for it.
    QString mensajeDe(const QString& ruta) const { return sinFuente(originales_.value(ruta, ruta)); }

private:
    QString retener(const QString& ruta)
    {
        const QByteArray nombre = nativa(ruta);
        struct stat datos;
        // Looked at first: opening a FIFO would wait for a writer.
        if (::stat(nombre.constData(), &datos) != 0 || !S_ISREG(datos.st_mode))
            throw Falla(sinFuente(ruta));
        // O_NONBLOCK keeps the open from waiting if the path has become a FIFO since the look
        // above; it does not change how a regular file is read.
        const int fd = ::open(nombre.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            throw Falla(sinFuente(ruta));
        descriptores_.push_back(fd);
        // Asked again of the descriptor itself, since the path may have come to name something
        // else between the two calls.
        if (::fstat(fd, &datos) != 0 || !S_ISREG(datos.st_mode))
            throw Falla(sinFuente(ruta));
        // Opening this name gives a new file description with its own position, so several readers
        // of one source do not disturb each other.
        const QString propia = QStringLiteral("/proc/self/fd/") + QString::number(fd);
        originales_.insert(propia, ruta);
        return propia;
    }

    std::vector<int> descriptores_;
    QHash<QString, QString> originales_;
};

// Looks only for an audio track with at least one piece; whether that piece can be heard is not
// examined.
bool tieneSonido(const ComposicionVideo::Composicion& composicion)
{
    for (const ComposicionVideo::Pista& p : composicion.pistas)
        if (p.tipo == ComposicionVideo::Pista::Tipo::audio && !p.tramos.isEmpty())
            return true;
    return false;
}

// Processor seconds of the calling thread, or of the whole process.
double segundosCpu(clockid_t reloj)
{
    timespec t{};
    clock_gettime(reloj, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// FFmpeg polls this during blocking input and output on the container, and a non-zero answer makes
// the operation give up. `dato` has to be the address of the cancel flag.
int interrumpir(void* dato)
{
    return static_cast<const std::atomic<bool>*>(dato)->load() ? 1 : 0;
}

// One overlay ready to be blended at each frame: drawn once, placed once.
struct Capa {
    Superpuesto superpuesto;
    ImagenSuperpuesto imagen;
    QPointF centro;
};

// Writes one request into `parte` and serves for that single export: the sample counters, layers
// and encoders are never reset. It holds references to the request and to the cancel flag, so both
// must outlive it.
class Escritor {
public:
    Escritor(const Pedido& pedido, const std::atomic<bool>& cancelar, const QString& parte)
        : pedido(pedido), fps(AjustesVideo::fpsValido(pedido.fps)), cancelar(cancelar), parte(parte),
          composicion(pedido.composicion.composicion), fuentes(composicion)
    {
    }

    void escribir(const std::function<void(double)>& progreso);

private:
    // Cancellation is tested before the code, so a call that failed because `interrumpir` stopped
    // it is reported as cancelled and not as a failure. It also makes every checked call a point
    // where a cancelled export stops.
    void comprobar(int codigo, const QString& mensaje = sinTerminar)
    {
        if (cancelar.load())
            throw Cancelada();
        if (codigo < 0)
            throw Falla(mensaje);
    }
    void escribirTodo(const std::function<void(double)>& progreso);
    void abrirVideo();
    void abrirSonido();
    void vaciar(AVCodecContext* codificador, AVStream* flujo);
    void sonidoHasta(qint64 muestras);
    ffmpeg::Cuadro nuevoYuv() const;
    bool conSuperpuestoEn(double t) const;
    // Frame `i` composed, with its overlays, into `yuv`: the work of the frames' thread.
    void componer(qint64 i, AVFrame* yuv);
    void codificar(qint64 i, AVFrame* yuv);
    void escribirCuadros(qint64 cuadros, const std::function<void(double)>& progreso);

    const Pedido& pedido;
    // The rate the preview plays too: a rate it cannot play is never written.
    const int fps;
    const std::atomic<bool>& cancelar;
    QString parte;
    // Declared before the readers: the files stay held until they are gone.
    ComposicionVideo::Composicion composicion;
    // Built from `composicion`, which therefore has to be declared before it. Only that copy gets
    // the rewritten paths; `pedido` keeps the real ones.
    Fuentes fuentes;
    ffmpeg::FormatoSalida salida;
    ffmpeg::Codec video, sonido;
    AVStream* flujoVideo = nullptr;
    AVStream* flujoSonido = nullptr;
    ffmpeg::Escalador escalador;
    ffmpeg::Cuadro pcm;
    ffmpeg::Paquete paquete = ffmpeg::nuevoPaquete();
    std::unique_ptr<ProductorCuadros> productor;
    std::unique_ptr<MezcladorAudio> mezclador;
    // Left and right samples interleaved, as the mixer gives them; the encoder takes each channel
    // in a plane of its own.
    std::vector<float> muestras;
    // The next sample to encode. It doubles as the timestamp of its chunk, because the sound's
    // time base is one sample.
    qint64 muestraSonido = 0;
    // Where the sound ends. It has to be set before the first call to `sonidoHasta`, which tells
    // by it whether a short chunk is the last one.
    qint64 totalSonido = 0;
    // Filled before the frames' thread starts and only read from then on, which is why it needs no
    // lock.
    QList<Capa> capas;
    QSize tamano;
    // Frames that are one source frame as it is skip the RGB frame.
    ConversorYuv conversor;
    // Kept by the frames' thread; the totals are read once it has stopped.
    Etapas etapas;
};

// Needs `salida` already allocated, since the container's flags decide where the codec headers go.
// It also fixes `tamano`, which the scaler, the overlays and the YUV frames all use: an odd side
// loses a pixel, 1081 becoming 1080, and no side goes below 2.
void Escritor::abrirVideo()
{
    const Ajustes ajustes = ajustesDe(pedido.formato, pedido.ligera);
    const AVCodec* codec = avcodec_find_encoder_by_name(ajustes.codec);
    if (!codec)
        throw Falla(sinCodificador);
    video.reset(avcodec_alloc_context3(codec));
    // 4:2:0 wants even sides.
    tamano = QSize(std::max(2, pedido.composicion.tamano.width() & ~1), std::max(2, pedido.composicion.tamano.height() & ~1));
    video->width = tamano.width();
    video->height = tamano.height();
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so frame `i` simply carries `i` as its timestamp.
    video->time_base = AVRational{1, fps};
    video->framerate = AVRational{fps, 1};
    // Players use these tags to turn the YUV back into RGB. They have to agree with the matrix and
    // range set on the scaler in `escribirTodo`, or the colours shift.
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    video->colorspace = AVCOL_SPC_BT709;
    video->color_range = AVCOL_RANGE_MPEG;
    // As many encoding threads as the encoder picks for this machine; the library's default is one.
    video->thread_count = 0;
    // Such containers keep the codec's parameter sets once in the file header. The flag only takes
    // effect if it is set before the encoder is opened.
    if (salida->oformat->flags & AVFMT_GLOBALHEADER)
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video->priv_data, "preset", "medium", 0);
    av_opt_set_double(video->priv_data, "crf", ajustes.crf, 0);
    if (pedido.formato == Formato::hevc)
        av_opt_set(video->priv_data, "x265-params", "log-level=error", 0);
    else {
        av_opt_set(video->priv_data, "profile", "high", 0);
        // Its closing statistics are for people at a terminal.
        av_opt_set(video->priv_data, "x264-params", "log=-1", 0);
    }
    comprobar(avcodec_open2(video.get(), codec, nullptr), sinCodificador);
    flujoVideo = avformat_new_stream(salida.get(), nullptr);
    if (!flujoVideo)
        throw Falla(sinTerminar);
    flujoVideo->time_base = video->time_base;
    flujoVideo->avg_frame_rate = video->framerate;
    // Copied after opening, because it is then that the encoder fills in its header data.
    comprobar(avcodec_parameters_from_context(flujoVideo->codecpar, video.get()));
    // The MP4 muxer would otherwise use `hev1`, which some players refuse; `hvc1` says that the
    // parameter sets are in the header.
    if (pedido.formato == Formato::hevc)
        flujoVideo->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');

}

// Called on the frames' thread, and only when no used frame waits in `libres`. With at most two
// frames queued at that moment and one being encoded, an export never makes more than four.
ffmpeg::Cuadro Escritor::nuevoYuv() const
{
    ffmpeg::Cuadro yuv = ffmpeg::nuevoCuadro();
    if (!yuv)
        throw Falla(sinTerminar);
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = tamano.width();
    yuv->height = tamano.height();
    yuv->color_primaries = AVCOL_PRI_BT709;
    yuv->color_trc = AVCOL_TRC_BT709;
    yuv->colorspace = AVCOL_SPC_BT709;
    yuv->color_range = AVCOL_RANGE_MPEG;
    // The buffers are sized from the format and the sides, so those have to be set first.
    if (av_frame_get_buffer(yuv.get(), 0) < 0)
        throw Falla(sinTerminar);
    return yuv;
}

// Runs for every format, so the video of an edit without audio still carries a sound stream. `pcm`
// is allocated once here and refilled for each chunk.
void Escritor::abrirSonido()
{
    const Ajustes ajustes = ajustesDe(pedido.formato, pedido.ligera);
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        throw Falla(sinCodificador);
    sonido.reset(avcodec_alloc_context3(codec));
    sonido->sample_rate = MezcladorAudio::frecuencia;
    av_channel_layout_default(&sonido->ch_layout, MezcladorAudio::canales);
    sonido->sample_fmt = AV_SAMPLE_FMT_FLTP;
    sonido->bit_rate = ajustes.bitsSonido;
    sonido->time_base = AVRational{1, MezcladorAudio::frecuencia};
    if (salida->oformat->flags & AVFMT_GLOBALHEADER)
        sonido->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    comprobar(avcodec_open2(sonido.get(), codec, nullptr), sinCodificador);
    flujoSonido = avformat_new_stream(salida.get(), nullptr);
    if (!flujoSonido)
        throw Falla(sinTerminar);
    flujoSonido->time_base = sonido->time_base;
    comprobar(avcodec_parameters_from_context(flujoSonido->codecpar, sonido.get()));
    pcm = ffmpeg::nuevoCuadro();
    pcm->format = AV_SAMPLE_FMT_FLTP;
    pcm->sample_rate = MezcladorAudio::frecuencia;
    av_channel_layout_copy(&pcm->ch_layout, &sonido->ch_layout);
    // The encoder sets `frame_size` when it is opened; zero means that it takes chunks of any
    // length. `sonidoHasta` picks its chunk by the same rule, and the two must agree because this
    // is the capacity of `pcm`.
    pcm->nb_samples = sonido->frame_size > 0 ? sonido->frame_size : 1024;
    comprobar(av_frame_get_buffer(pcm.get(), 0));
    mezclador = std::make_unique<MezcladorAudio>(composicion, pedido.composicion.audio);
    mezclador->exigirFuentes();
}

// Writes the packets the encoder has ready. EAGAIN means it wants more input and EOF that its
// flush is complete; both are normal ends. Encoders hold frames back, so one call may write no
// packet or several. Both streams share `paquete`, so only the encoding thread may call this.
void Escritor::vaciar(AVCodecContext* codificador, AVStream* flujo)
{
    for (;;) {
        const int r = avcodec_receive_packet(codificador, paquete.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return;
        comprobar(r);
        // The muxer may choose another time base for the stream when the header is written. At 30
        // frames a second, frame 3 in a stream of 1/15360 goes out as 1536.
        av_packet_rescale_ts(paquete.get(), codificador->time_base, flujo->time_base);
        paquete->stream_index = flujo->index;
        // This call takes over the packet's data and leaves the packet blank, so it is ready for
        // the next turn without being released. The muxer holds packets as needed to interleave
        // sound and picture by time.
        comprobar(av_interleaved_write_frame(salida.get(), paquete.get()));
    }
}

// Encodes the sound up to sample `hasta`, in encoder-frame chunks; the last chunk may be short.
void Escritor::sonidoHasta(qint64 hasta)
{
    const int lote = sonido->frame_size > 0 ? sonido->frame_size : 1024;
    while (muestraSonido < hasta) {
        // With chunks of 1024 and `hasta` at 1600, samples 0 to 1023 are encoded and the other 576
        // wait. When `hasta` grows to 3200, two more whole chunks go out, up to 3071, and 128
        // samples wait. Only at `totalSonido` is a short chunk sent, because an encoder with a
        // fixed frame size accepts one only at the end.
        const int n = int(std::min<qint64>(lote, hasta - muestraSonido));
        if (n < lote && hasta < totalSonido)
            return;  // a partial chunk waits for the next frame's samples
        muestras.resize(size_t(n) * 2);
        mezclador->leer(muestraSonido, n, muestras.data());
        // The encoder may still hold the previous chunk. This then gives `pcm` new buffers, so the
        // plane pointers have to be taken after it.
        comprobar(av_frame_make_writable(pcm.get()));
        pcm->nb_samples = n;
        auto* izquierda = reinterpret_cast<float*>(pcm->data[0]);
        auto* derecha = reinterpret_cast<float*>(pcm->data[1]);
        for (int k = 0; k < n; ++k) {
            izquierda[k] = muestras[size_t(2 * k)];
            derecha[k] = muestras[size_t(2 * k + 1)];
        }
        pcm->pts = muestraSonido;
        muestraSonido += n;
        comprobar(avcodec_send_frame(sonido.get(), pcm.get()));
        vaciar(sonido.get(), flujoSonido);
    }
}

// An overlay at zero opacity leaves the picture as it is, so it does not keep the frame from the
// direct path.
bool Escritor::conSuperpuestoEn(double t) const
{
    const double duracion = pedido.composicion.duracion;
    return std::any_of(capas.begin(), capas.end(),
                       [&](const Capa& c) { return estadoSuperpuesto(c.superpuesto, t, duracion).opacidad > 0; });
}

// Takes one of two ways. With no overlay showing and a source frame of exactly the output size,
// the YUV is converted straight into `yuv`; otherwise an RGB image is built, painted with the
// overlays and converted by the scaler. While the frames' thread runs, it alone uses the producer,
// both converters and `etapas`, none of which is locked.
void Escritor::componer(qint64 i, AVFrame* yuv)
{
    // Worked out from the index and not added up, so rounding does not build up over a long edit:
    // at 30 frames a second, frame 45 falls at 1.5 s.
    const double t = double(i) / fps;
    const bool medir = pedido.etapas != nullptr;
    double antes = medir ? segundosCpu(CLOCK_THREAD_CPUTIME_ID) : 0;
    // Each stage's processor time, from the last mark.
    const auto marcar = [&](double& etapa) {
        if (!medir)
            return;
        const double ahora = segundosCpu(CLOCK_THREAD_CPUTIME_ID);
        etapa += ahora - antes;
        antes = ahora;
    };
    // A reused frame may still be referenced by the encoder. In that case this gives it new
    // buffers, so a picture not yet encoded is not painted over.
    if (av_frame_make_writable(yuv) < 0)
        throw Falla(sinTerminar);
    if (!conSuperpuestoEn(t)) {
        const std::optional<ProductorCuadros::Directo> directo = productor->directoEn(t);
        // Charged to decoding even when the direct frame is then turned down for its size.
        marcar(etapas.decodificar);
        if (directo && directo->cuadro->width == tamano.width() && directo->cuadro->height == tamano.height()) {
            double parteGrado = 0;
            conversor.convertir(*directo->cuadro, directo->espacio, directo->completo, directo->grado.get(), *yuv,
                                medir ? &parteGrado : nullptr);
            if (medir) {
                double convertir = 0;
                marcar(convertir);
                // Grading and conversion happen in a single pass, so its time is split by the
                // share the converter reports: 8 ms with a share of 0.25 count as 2 ms of `look`
                // and 6 ms of `convertir`.
                etapas.look += convertir * parteGrado;
                etapas.convertir += convertir * (1 - parteGrado);
            }
            return;
        }
    }
    QImage imagen = productor->cuadroEn(t);
    // The scaler reads exactly `tamano` pixels, so a frame of another size is stretched to it over
    // black. A missing frame becomes a black one, which keeps the count of frames and the sound in
    // step.
    if (imagen.isNull() || imagen.size() != tamano) {
        QImage base(tamano, QImage::Format_ARGB32_Premultiplied);
        base.fill(Qt::black);
        if (!imagen.isNull()) {
            QPainter p(&base);
            p.drawImage(QRect(QPoint(), tamano), imagen);
        }
        imagen = std::move(base);
    }
    if (!capas.isEmpty()) {
        QPainter pintor(&imagen);
        const double duracion = pedido.composicion.duracion;
        for (const Capa& capa : capas)
            pintarSuperpuesto(pintor, capa.imagen, capa.centro, estadoSuperpuesto(capa.superpuesto, t, duracion),
                              tamano.height());
    }
    marcar(etapas.componer);
    const uint8_t* origen[4] = {imagen.constBits(), nullptr, nullptr, nullptr};
    const int pasos[4] = {int(imagen.bytesPerLine()), 0, 0, 0};
    sws_scale(escalador.get(), origen, pasos, 0, tamano.height(), yuv->data, yuv->linesize);
    marcar(etapas.convertir);
}

// Has to be called with `i` rising, as the encoder expects increasing timestamps; the queue in
// `escribirCuadros` hands frames over in order.
void Escritor::codificar(qint64 i, AVFrame* yuv)
{
    yuv->pts = i;
    comprobar(avcodec_send_frame(video.get(), yuv));
    vaciar(video.get(), flujoVideo);
}

// Frames are composed on a thread of their own, a few ahead, while this one encodes them and
// the sound: composing and encoding then overlap instead of taking turns.
void Escritor::escribirCuadros(qint64 cuadros, const std::function<void(double)>& progreso)
{
    // What the frames' thread hands over: a composed frame, or the exception that stopped it.
    // Exceptions have to cross this way because one that left the thread's function would end the
    // program.
    struct Hecho {
        ffmpeg::Cuadro yuv;
        std::exception_ptr error;
    };
    // Limits the memory used: with three frames waiting, the composing thread sleeps until one is
    // taken.
    constexpr size_t kAdelante = 3;
    std::mutex cerrojo;
    std::condition_variable cambio;
    std::deque<Hecho> hechos;
    // Frames already encoded, handed back so that their buffers serve again. Like `hechos` and
    // `parar`, this is touched only under `cerrojo`.
    std::vector<ffmpeg::Cuadro> libres;
    bool parar = false;

    std::thread hilo([&] {
        for (qint64 i = 0; i < cuadros; ++i) {
            ffmpeg::Cuadro yuv;
            {
                std::unique_lock<std::mutex> l(cerrojo);
                cambio.wait(l, [&] { return parar || hechos.size() < kAdelante; });
                if (parar)
                    return;
                if (!libres.empty()) {
                    yuv = std::move(libres.back());
                    libres.pop_back();
                }
            }
            Hecho hecho;
            try {
                if (cancelar.load())
                    throw Cancelada();
                if (!yuv)
                    yuv = nuevoYuv();
                componer(i, yuv.get());
                hecho.yuv = std::move(yuv);
            } catch (...) {
                hecho.error = std::current_exception();
            }
            // Noted before the move below, which empties `hecho`.
            const bool fallo = bool(hecho.error);
            {
                std::lock_guard<std::mutex> l(cerrojo);
                hechos.push_back(std::move(hecho));
            }
            cambio.notify_all();
            if (fallo)
                return;
        }
    });
    // However this ends, the thread stops before what it works on goes away.
    struct Parar {
        std::thread& hilo;
        std::mutex& cerrojo;
        std::condition_variable& cambio;
        bool& parar;
        ~Parar()
        {
            {
                std::lock_guard<std::mutex> l(cerrojo);
                // Changed under the lock, so the thread cannot test its condition, miss the change
                // and then sleep through the notice. The join that follows waits for any frame
                // still being composed.
                parar = true;
            }
            cambio.notify_all();
            hilo.join();
        }
    } alFinal{hilo, cerrojo, cambio, parar};

    for (qint64 i = 0; i < cuadros; ++i) {
        Hecho hecho;
        {
            std::unique_lock<std::mutex> l(cerrojo);
            // This needs no stop condition: the thread delivers one entry per frame, or an error
            // as its last entry, and the loop leaves at that error.
            cambio.wait(l, [&] { return !hechos.empty(); });
            hecho = std::move(hechos.front());
            hechos.pop_front();
        }
        cambio.notify_all();
        // Thrown again with its original type, so `escribir` can still recognise an unreadable
        // source and cancellation stays apart from failure.
        if (hecho.error)
            std::rethrow_exception(hecho.error);
        if (cancelar.load())
            throw Cancelada();
        codificar(i, hecho.yuv.get());
        {
            std::lock_guard<std::mutex> l(cerrojo);
            libres.push_back(std::move(hecho.yuv));
        }
        // Sound goes up to where the next frame begins. Both streams then advance together and the
        // muxer has little to hold back while interleaving.
        sonidoHasta(MezcladorAudio::primeraMuestraDeCuadro(i + 1, fps));
        if (progreso)
            progreso(double(i + 1) / cuadros);
    }
}

// The order is fixed by the container: the streams exist before the header, the header comes
// before any packet, and both encoders are flushed before the trailer.
void Escritor::escribirTodo(const std::function<void(double)>& progreso)
{
    const bool soloSonido = pedido.formato == Formato::sonido;
    AVFormatContext* crudo = nullptr;
    const char* contenedor = pedido.formato == Formato::mov ? "mov" : "mp4";
    if (avformat_alloc_output_context2(&crudo, nullptr, contenedor, nativa(parte).constData()) < 0 || !crudo)
        throw Falla(sinCodificador);
    salida.reset(crudo);
    // The cast only fits the callback's signature; `interrumpir` just reads the flag.
    salida->interrupt_callback = AVIOInterruptCB{interrumpir, const_cast<std::atomic<bool>*>(&cancelar)};
    if (!soloSonido)
        abrirVideo();
    abrirSonido();
    comprobar(avio_open2(&salida->pb, nativa(parte).constData(), AVIO_FLAG_WRITE, &salida->interrupt_callback, nullptr),
              sinCarpeta);
    AVDictionary* opciones = nullptr;
    // Has the index moved to the front when the trailer is written, so that playback can start
    // before the whole file has arrived. It costs a second pass over the data at the end.
    av_dict_set(&opciones, "movflags", "+faststart", 0);
    const int r = avformat_write_header(salida.get(), &opciones);
    // Freed before the result is checked, since that check may throw.
    av_dict_free(&opciones);
    comprobar(r);

    if (soloSonido) {
        const qint64 total = std::llround(std::max(0.0, pedido.composicion.duracion) * MezcladorAudio::frecuencia);
        totalSonido = total;
        // A tenth of a second at a time, so progress and cancellation stay prompt. It need not be
        // a multiple of the encoder's chunk: `sonidoHasta` carries the remainder over.
        constexpr qint64 paso = MezcladorAudio::frecuencia / 10;
        for (qint64 hecho = 0; hecho < total;) {
            if (cancelar.load())
                throw Cancelada();
            hecho = std::min(total, hecho + paso);
            sonidoHasta(hecho);
            if (progreso)
                progreso(double(hecho) / total);
        }
    } else {
        productor = std::make_unique<ProductorCuadros>(composicion, pedido.composicion.video);
        productor->exigirFuentes();
        // Both sides have the same size, so this only changes the colour format.
        escalador.reset(sws_getContext(tamano.width(), tamano.height(), AV_PIX_FMT_RGB32, tamano.width(),
                                       tamano.height(), AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!escalador)
            throw Falla(sinTerminar);
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // Full-range RGB in, limited-range BT.709 out; left alone, the scaler would use BT.601.
        // The last three values leave brightness, contrast and saturation unchanged, 1 << 16 being
        // 1.0 in fixed point.
        sws_setColorspaceDetails(escalador.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);

        const double W = tamano.width(), H = tamano.height();
        const double duracion = pedido.composicion.duracion;
        for (const Superpuesto& s : pedido.superpuestos) {
            // An overlay that ends by time zero, or starts at the end or later, has no time on
            // screen, so it is not even drawn.
            if (s.fin <= 0 || duracion <= s.inicio)
                continue;
            std::optional<ImagenSuperpuesto> imagen = crearImagenSuperpuesto(s, W, H);
            if (!imagen)
                continue;
            const QPointF centro = situarSuperpuesto(s, imagen->tamano.width(), imagen->tamano.height(), W, H);
            capas.append({s, std::move(*imagen), centro});
        }

        const double cpuAntes = segundosCpu(CLOCK_PROCESS_CPUTIME_ID);
        // Rounded to the nearest frame, so 2.51 s at 30 frames a second gives 75. Even an empty
        // edit gets one frame.
        const qint64 cuadros = std::max<qint64>(1, std::llround(duracion * fps));
        // The sound lasts as long as the frames, to the sample.
        totalSonido = MezcladorAudio::primeraMuestraDeCuadro(cuadros, fps);
        escribirCuadros(cuadros, progreso);
        sonidoHasta(totalSonido);
        // A null frame tells the encoder that no more will come, and it then gives up the frames
        // it was holding back.
        comprobar(avcodec_send_frame(video.get(), nullptr));
        vaciar(video.get(), flujoVideo);
        if (pedido.etapas) {
            // Found by subtraction. The process clock covers every thread while the other stages
            // count only the composing one, so this also takes in the sound, the writing and
            // whatever else the process did meanwhile.
            etapas.codificar = segundosCpu(CLOCK_PROCESS_CPUTIME_ID) - cpuAntes - etapas.decodificar - etapas.componer
                - etapas.look - etapas.convertir;
            *pedido.etapas = etapas;
        }
    }
    comprobar(avcodec_send_frame(sonido.get(), nullptr));
    vaciar(sonido.get(), flujoSonido);
    comprobar(av_write_trailer(salida.get()));
    // The close writes what is left in the buffer: a full disk may first show here.
    comprobar(avio_closep(&salida->pb));
    salida.reset();
}

// The readers know a source only by its descriptor's name, so their error is turned here into one
// that names the user's file.
void Escritor::escribir(const std::function<void(double)>& progreso)
{
    try {
        escribirTodo(progreso);
    } catch (const ComposicionVideo::FuenteIlegible& f) {
        throw Falla(fuentes.mensajeDe(f.ruta()));
    }
}

} // namespace

// `utf8_` is made from `mensaje_`, as the parameter has already been moved out; this relies on
// `mensaje_` being declared first in the class.
Falla::Falla(QString mensaje)
    : mensaje_(std::move(mensaje)), utf8_(mensaje_.toUtf8())
{
}

const char* Cancelada::what() const noexcept
{
    return "Exportación cancelada.";
}

QString Cancelada::mensaje()
{
    return QStringLiteral("Exportación cancelada.");
}

// A lower crf means better quality and a larger file, but the scales of the two encoders are not
// comparable. For `hevc`, `ligera` lowers only the sound's bit rate. Sound alone has no video
// codec, and `abrirVideo` is not called for it.
Ajustes ajustesDe(Formato formato, bool ligera)
{
    switch (formato) {
    case Formato::mp4:
    case Formato::mov: return {"libx264", ligera ? 24 : 18, ligera ? 128000 : 192000};
    case Formato::hevc: return {"libx265", 22, ligera ? 128000 : 192000};
    case Formato::sonido: return {nullptr, 0, ligera ? 128000 : 192000};
    }
    return {};
}

// For a taken "paseo.mp4" it tries "paseo 2.mp4", then "paseo 3.mp4". Only the last extension is
// set apart, so "a.b.mp4" gives "a.b 2.mp4". The name may be taken again before it is used, which
// `ponerEnSuSitio` allows for.
QString buscarRutaLibre(const QString& ruta)
{
    if (!existe(ruta))
        return ruta;
    const QFileInfo info(ruta);
    const QString carpeta = info.path();
    const QString base = info.completeBaseName();
    const QString extension = info.suffix();
    for (int n = 2;; ++n) {
        QString nombre = base + u' ' + QString::number(n);
        if (!extension.isEmpty())
            nombre += u'.' + extension;
        const QString candidata = QDir(carpeta).filePath(nombre);
        if (!existe(candidata))
            return candidata;
    }
}

// Gives the part file its final name without ever replacing another file, and returns the name
// used, which may differ from `destino`. The kernel checks and renames in one step, so a file that
// appears at the last moment is kept and another name is tried.
QString ponerEnSuSitio(const QString& parte, const QString& destino)
{
    QString nombre = destino;
    for (int intentos = 0; intentos < 10000; ++intentos) {
        if (::renameat2(AT_FDCWD, nativa(parte).constData(), AT_FDCWD, nativa(nombre).constData(), RENAME_NOREPLACE) == 0)
            return nombre;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without that flag: a hard link never replaces either.
            if (::link(nativa(parte).constData(), nativa(nombre).constData()) == 0) {
                ::unlink(nativa(parte).constData());
                return nombre;
            }
        }
        // `errno` now comes from the rename or, if the fallback ran, from the hard link.
        if (errno == ENAMETOOLONG)
            throw Falla(nombreLargo);
        if (errno != EEXIST)
            throw Falla(sinCarpeta);
        nombre = buscarRutaLibre(nombre);
    }
    throw Falla(sinCarpeta);
}

// The file is made in the destination's own folder, so the final rename stays within one file
// system. It also shows at once, before any long work, whether the folder can be written to.
QString crearParte(const QString& destino)
{
    const QFileInfo info(destino);
    if (nativa(info.fileName()).size() > NAME_MAX)
        throw Falla(nombreLargo);
    // A name that fits may leave no room for the part file's ending: its name is then the
    // beginning of the file's, cut at a whole character, so the export still goes through.
    QString base = destino;
    constexpr int sufijo = 16;  // ".NNNNN.part" with room to spare
    // With a limit of 255, a name of 245 bytes would need 261, so it is cut to at most 239 before
    // the ending is added.
    if (nativa(info.fileName()).size() + sufijo > NAME_MAX) {
        QString corto = info.fileName();
        while (!corto.isEmpty() && nativa(corto).size() + sufijo > NAME_MAX) {
            corto.chop(1);
            // Some characters take two units in a QString. Once the second is gone, the first
            // cannot stand alone and goes too.
            if (!corto.isEmpty() && corto.back().isHighSurrogate())
                corto.chop(1);
        }
        base = QDir(info.path()).filePath(corto);
    }
    for (int n = 1;; ++n) {
        const QString parte = n == 1 ? base + QStringLiteral(".part") : base + u'.' + QString::number(n) + QStringLiteral(".part");
        // O_EXCL makes creating the file the claim on its name: of two exports trying the same
        // one, only one succeeds and the other goes on to the next number.
        const int fd = ::open(nativa(parte).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return parte;
        }
        if (errno == ENAMETOOLONG)
            throw Falla(nombreLargo);
        if (errno != EEXIST)
            throw Falla(sinCarpeta);
    }
}

// Draws the overlays showing at `T` straight onto the image, laid out for its own size. Both ends
// of an overlay's time count as showing, and later overlays are painted over earlier ones.
void pintarSuperpuestosFoto(QImage& cuadro, const QList<Superpuesto>& superpuestos, double T)
{
    const double W = cuadro.width(), H = cuadro.height();
    QPainter pintor(&cuadro);
    for (const Superpuesto& s : superpuestos) {
        if (!(s.inicio <= T && T <= s.fin))
            continue;
        const std::optional<ImagenSuperpuesto> imagen = crearImagenSuperpuesto(s, W, H);
        if (!imagen)
            continue;
        const QPointF centro = situarSuperpuesto(s, imagen->tamano.width(), imagen->tamano.height(), W, H);
        pintarSuperpuesto(pintor, *imagen, centro, s.calcularAnimacion(T), H);
    }
}

namespace {

const QString sinTipo = QStringLiteral("No puedo guardar ese tipo de imagen.");
const QString sinGuardar = QStringLiteral("No pude guardar la imagen.");

// Appends, because the library may deliver the file in several pieces.
heif_error escribirEnMemoria(heif_context*, const void* datos, size_t tamano, void* destino)
{
    static_cast<QByteArray*>(destino)->append(static_cast<const char*>(datos), qsizetype(tamano));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

QByteArray codificarHeic(const QImage& imagen)
{
    // libheif may have been built or installed without an HEVC encoder.
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        throw Falla(sinTipo);
    std::unique_ptr<heif_context, void (*)(heif_context*)> contexto(heif_context_alloc(), heif_context_free);
    heif_encoder* crudo = nullptr;
    if (heif_context_get_encoder_for_format(contexto.get(), heif_compression_HEVC, &crudo).code != heif_error_Ok)
        throw Falla(sinTipo);
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> codificador(crudo, heif_encoder_release);
    heif_encoder_set_lossy_quality(codificador.get(), 92);
    // Three bytes a pixel with no alpha, the layout of the interleaved plane filled below.
    const QImage rgb = imagen.convertToFormat(QImage::Format_RGB888);
    heif_image* foto = nullptr;
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &foto).code
        != heif_error_Ok)
        throw Falla(sinGuardar);
    std::unique_ptr<heif_image, void (*)(const heif_image*)> dueno(foto, heif_image_release);
    if (heif_image_add_plane(foto, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code != heif_error_Ok)
        throw Falla(sinGuardar);
    int paso = 0;
    uint8_t* datos = heif_image_get_plane(foto, heif_channel_interleaved, &paso);
    // Copied row by row because the two sides may pad their rows differently: a row 101 pixels
    // wide holds 303 bytes but takes 304 in the QImage.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(datos + qsizetype(y) * paso, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    if (heif_context_encode_image(contexto.get(), foto, codificador.get(), nullptr, nullptr).code != heif_error_Ok)
        throw Falla(sinGuardar);
    // Into memory: the library's own file writer reports success when the disk refused the bytes.
    QByteArray bytes;
    heif_writer escritor{1, escribirEnMemoria};
    if (heif_context_write(contexto.get(), &escritor, &bytes).code != heif_error_Ok || bytes.isEmpty())
        throw Falla(sinGuardar);
    return bytes;
}

QByteArray codificar(const QImage& imagen, FormatoImagen formato)
{
    if (formato == FormatoImagen::heic)
        return codificarHeic(imagen);
    QByteArray bytes;
    QBuffer bufer(&bytes);
    bufer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&bufer, formato == FormatoImagen::png ? "png" : "jpeg");
    if (formato == FormatoImagen::jpeg)
        escritor.setQuality(92);
    if (!escritor.canWrite())
        throw Falla(sinTipo);
    // JPEG has no transparency, so the alpha channel is dropped first.
    const QImage opaca = formato == FormatoImagen::jpeg ? imagen.convertToFormat(QImage::Format_RGB32) : imagen;
    if (!escritor.write(opaca) || bytes.isEmpty())
        throw Falla(sinGuardar);
    return bytes;
}

// Every byte on disk, or a failure: each write and the close are checked.
void escribirEntero(const QString& ruta, const QByteArray& bytes)
{
    // Without O_CREAT: the file must be the one `crearParte` made, and if it is gone this fails
    // instead of making a new one.
    const int fd = ::open(nativa(ruta).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        throw Falla(sinGuardar);
    qsizetype hechos = 0;
    while (hechos < bytes.size()) {
        // A write may take only part of the bytes; the loop goes on from where it stopped.
        const ssize_t r = ::write(fd, bytes.constData() + hechos, size_t(bytes.size() - hechos));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            ::close(fd);
            throw Falla(sinGuardar);
        }
        hechos += r;
    }
    // Some file systems report a failed write only at the close.
    if (::close(fd) != 0)
        throw Falla(sinGuardar);
}

// The folder a part file was made in, held open from then on: when the export fails or is
// cancelled, the part file goes from that folder even if the user renamed it meanwhile.
class CarpetaDeParte {
public:
    // O_PATH gives a handle that only marks the folder's place, so no permission to read its
    // contents is needed.
    explicit CarpetaDeParte(const QString& parte)
        : parte_(parte), nombre_(nativa(QFileInfo(parte).fileName())),
          carpeta_(::open(nativa(QFileInfo(parte).path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~CarpetaDeParte()
    {
        if (carpeta_ >= 0)
            ::close(carpeta_);
    }
    CarpetaDeParte(const CarpetaDeParte&) = delete;
    CarpetaDeParte& operator=(const CarpetaDeParte&) = delete;

    // Errors are ignored, since this runs while another exception is already on its way to the
    // caller. If the folder could not be opened, the full path is used.
    void quitar() const
    {
        if (carpeta_ >= 0)
            ::unlinkat(carpeta_, nombre_.constData(), 0);
        else
            QFile::remove(parte_);
    }

private:
    QString parte_;
    QByteArray nombre_;
    int carpeta_;
};

} // namespace

QImage componerCuadro(const ComposicionVideo::Resultado& resultado, double T)
{
    // A copy, because `Fuentes` rewrites its paths. `fuentes` is declared before the producer so
    // that the descriptors are closed after it is gone.
    ComposicionVideo::Composicion composicion = resultado.composicion;
    const Fuentes fuentes(composicion);
    ProductorCuadros productor(composicion, resultado.video);
    productor.exigirFuentes();
    try {
        return productor.cuadroEn(T);
    } catch (const ComposicionVideo::FuenteIlegible& f) {
        throw Falla(fuentes.mensajeDe(f.ruta()));
    }
}

QString escribirImagen(const QImage& imagen, FormatoImagen formato, const QString& destino)
{
    // Encoded before the part file exists, so an unsupported type leaves nothing on disk.
    const QByteArray bytes = codificar(imagen, formato);
    const QString parte = crearParte(destino);
    const CarpetaDeParte carpeta(parte);
    try {
        escribirEntero(parte, bytes);
        return ponerEnSuSitio(parte, destino);
    } catch (...) {
        carpeta.quitar();
        throw;
    }
}

QString escribir(const Pedido& pedido, const std::atomic<bool>& cancelar, const std::function<void(double)>& progreso)
{
    if (cancelar.load())
        throw Cancelada();
    // Sound alone of an edit without any would be a file of silence.
    if (pedido.formato == Formato::sonido && !tieneSonido(pedido.composicion.composicion))
        throw Falla(sinSonido);
    const QString parte = crearParte(pedido.destino);
    const CarpetaDeParte carpeta(parte);
    try {
        {
            // The inner block ends before the rename, so the readers, encoders and held sources
            // are gone by then.
            Escritor escritor(pedido, cancelar, parte);
            escritor.escribir(progreso);
        }
        // The last point where cancelling counts; after the rename the finished file stays.
        if (cancelar.load())
            throw Cancelada();
        return ponerEnSuSitio(parte, pedido.destino);
    } catch (...) {
        // Also reached when the finished file could not be given its name.
        carpeta.quitar();
        throw;
    }
}

} // namespace SesionExportar
