/*
 * Moves sound from the mixer to the device and derives the playback clock from it. A mixing thread
 * fills a ring one block at a time, the sink's read callback on the output thread empties it, and
 * that callback also publishes the position that the clock extrapolates from. The ring has its own
 * lock, while the source pointer and the clock figures live in a shared state with another lock
 * and atomics. A producer stays idle until it is given a starting sample, and the sink is created,
 * driven and destroyed on its own thread.
 */
#include "video/player/SalidaAudio.h"

#include "video/render/MezcladorAudio.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Stereo samples mixed at a time.
constexpr int bloque = 1024;

} // namespace

ProductorAudio::ProductorAudio(const ComposicionVideo::Composicion& composicion,
                               const QList<ComposicionVideo::ParametrosAudio>& audio)
    : mezclador_(std::make_unique<MezcladorAudio>(composicion, audio)), anillo_(std::size_t(capacidad) * 2)
{
    // Started in the body, once the mixer and the ring exist; the loop then sleeps until the first
    // `empezar`.
    hilo_ = std::thread([this] { bucle(); });
}

ProductorAudio::~ProductorAudio()
{
    {
        // Set under the lock, so the loop cannot test its condition, miss the change and then
        // sleep through the notification.
        std::lock_guard l(candado_);
        parar_ = true;
    }
    despertar_.notify_all();
    // A block being mixed is finished first; the members the loop uses must outlive it.
    hilo_.join();
}

// Restarts the ring at `muestra`: 96000 means 2 s. The new series number makes the loop discard a
// block it is mixing unlocked at that moment. From here on `siguiente_ + llenas_ == mezclar_`
// holds whenever the lock is free.
void ProductorAudio::empezar(qint64 muestra)
{
    {
        std::lock_guard l(candado_);
        ++serie_;
        lectura_ = 0;
        llenas_ = 0;
        siguiente_ = muestra;
        mezclar_ = muestra;
        empezado_ = true;
    }
    despertar_.notify_all();
}

// Never waits for the mixer: a short ring gives fewer samples and leaves the rest of `destino`
// untouched. `primera` is filled even when nothing is read, and a negative count reads nothing.
int ProductorAudio::leer(float* destino, int muestras, qint64* primera)
{
    int leidas = 0;
    {
        std::lock_guard l(candado_);
        if (primera)
            *primera = siguiente_;
        leidas = int(std::min<std::size_t>(std::size_t(std::max(0, muestras)), llenas_));
        for (int i = 0; i < leidas; ++i) {
            // Wraps at 12000 stereo samples: with `lectura_` at 11900, the sample for i = 150 is
            // at 50.
            const std::size_t k = (lectura_ + std::size_t(i)) % std::size_t(capacidad);
            destino[2 * i] = anillo_[2 * k];
            destino[2 * i + 1] = anillo_[2 * k + 1];
        }
        lectura_ = (lectura_ + std::size_t(leidas)) % std::size_t(capacidad);
        llenas_ -= std::size_t(leidas);
        siguiente_ += leidas;
    }
    if (leidas > 0)
        despertar_.notify_all();
    return leidas;
}

// Mixes only when a whole block fits, that is with at most 12000 - 1024 = 10976 samples waiting.
// The lock is released while mixing, so the device's reads are not held up by it.
void ProductorAudio::bucle()
{
    std::vector<float> mezcla(std::size_t(bloque) * 2);
    std::unique_lock l(candado_);
    while (true) {
        despertar_.wait(l, [this] { return parar_ || (empezado_ && llenas_ + bloque <= std::size_t(capacidad)); });
        if (parar_)
            return;
        const quint64 serie = serie_;
        const qint64 desde = mezclar_;
        l.unlock();
        mezclador_->leer(desde, bloque, mezcla.data());
        l.lock();
        // `empezar` ran during the mixing: the block belongs to the old position, and `mezclar_`
        // already holds the new one, so it must not be advanced.
        if (serie != serie_)
            continue;
        // Worked out after locking again, because `leer` may have moved `lectura_` meanwhile.
        // Reads only add room, so the block still fits.
        std::size_t escritura = (lectura_ + llenas_) % std::size_t(capacidad);
        for (int i = 0; i < bloque; ++i) {
            anillo_[2 * escritura] = mezcla[std::size_t(2 * i)];
            anillo_[2 * escritura + 1] = mezcla[std::size_t(2 * i + 1)];
            escritura = (escritura + 1) % std::size_t(capacidad);
        }
        llenas_ += bloque;
        mezclar_ += bloque;
    }
}

// What the player and the output thread share.
struct SalidaAudio::Estado {
    std::mutex candado;
    std::shared_ptr<ProductorAudio> fuente;
    bool entero = false;  // 16-bit samples: the device refused float
    std::atomic<qint64> silencio{0};  // stereo samples of silence put in
    // The device's position as last read on the output thread, and when, for the clock.
    std::atomic<double> tomado{0};
    // Nanoseconds on `monotono`, as are the other times compared with it.
    std::atomic<qint64> tomadoEn{0};
    std::atomic<bool> sonando{false};
    // The last value the clock gave, kept as a floor for the next; mutable because `segundos` is
    // const.
    mutable std::atomic<double> ultimo{0};
    QElapsedTimer monotono;
};

namespace {

// The pull-mode device the sink reads: the ring of the current pipeline, silence when it is short.
class Dispositivo : public QIODevice {
public:
    Dispositivo(std::shared_ptr<SalidaAudio::Estado> estado, QAudioSink* sink)
        : estado_(std::move(estado)), sink_(sink)
    {
    }

    bool isSequential() const override { return true; }
    // A constant, whatever the ring holds, since `readData` fills any shortage with silence.
    qint64 bytesAvailable() const override { return 1 << 16; }

protected:
    // Answers with whole stereo samples, 8 bytes each in float or 4 in 16-bit. Asked for 4096
    // float bytes with 500 samples in the ring, it gives those 500 and 12 of silence.
    qint64 readData(char* datos, qint64 maximo) override
    {
        auto& e = *estado_;
        const int porMuestra = e.entero ? 4 : 8;
        const int muestras = int(maximo / porMuestra);
        if (muestras <= 0)
            return 0;
        flotantes_.resize(std::size_t(muestras) * 2);
        std::shared_ptr<ProductorAudio> fuente;
        {
            // Holding its own reference keeps the producer alive through the read even if
            // `ponerFuente` replaces it meanwhile.
            std::lock_guard l(e.candado);
            fuente = e.fuente;
        }
        const int leidas = fuente ? fuente->leer(flotantes_.data(), muestras) : 0;
        std::fill(flotantes_.begin() + 2 * leidas, flotantes_.end(), 0.0f);
        e.silencio += muestras - leidas;
        if (e.entero) {
            auto* destino = reinterpret_cast<qint16*>(datos);
            // Clamped before scaling: a mix peak of 1.2 becomes 32767 instead of overflowing 16
            // bits.
            for (int i = 0; i < 2 * muestras; ++i)
                destino[i] = qint16(std::lround(std::clamp(flotantes_[std::size_t(i)], -1.0f, 1.0f) * 32767.0f));
        } else {
            std::memcpy(datos, flotantes_.data(), std::size_t(muestras) * 8);
        }
        // Played so far: what the device has taken less what still waits in its buffer.
        const double enBufer = double(sink_->bufferSize() - sink_->bytesFree()) / porMuestra / ProductorAudio::frecuencia;
        // With 2.0 s processed, 38400 float bytes waiting (0.1 s) and 4800 silent samples (0.1 s),
        // the position is 1.8 s.
        e.tomado = double(sink_->processedUSecs()) / 1e6 - std::max(0.0, enBufer)
                 - double(e.silencio.load()) / ProductorAudio::frecuencia;
        e.tomadoEn = e.monotono.nsecsElapsed();
        return qint64(muestras) * porMuestra;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<SalidaAudio::Estado> estado_;
    QAudioSink* sink_;
    std::vector<float> flotantes_;
};

} // namespace

SalidaAudio::SalidaAudio() : estado_(std::make_shared<Estado>())
{
    // Started once, before the output thread exists, and only read afterwards.
    estado_->monotono.start();
}

// Settles the device and format before starting any thread, so giving up early leaves nothing to
// stop. The sink comes back started but suspended, silent until `reanudar`.
std::unique_ptr<SalidaAudio> SalidaAudio::abrir()
{
    // Qt's sound backend here is PulseAudio (or PipeWire's stand-in for it): without its socket
    // there is no device, and asking for one only prints the failed connection.
    const QByteArray servidor = qgetenv("PULSE_SERVER");
    const QByteArray tiempoReal = qgetenv("XDG_RUNTIME_DIR");
    // A server named in the environment skips the socket check, as it may be elsewhere.
    if (servidor.isEmpty() && (tiempoReal.isEmpty() || !QFileInfo::exists(QString::fromLocal8Bit(tiempoReal) + QStringLiteral("/pulse/native"))))
        return nullptr;
    const QAudioDevice dispositivo = QMediaDevices::defaultAudioOutput();
    if (dispositivo.isNull())
        return nullptr;
    QAudioFormat formato;
    formato.setSampleRate(ProductorAudio::frecuencia);
    formato.setChannelCount(2);
    formato.setChannelConfig(QAudioFormat::ChannelConfigStereo);
    formato.setSampleFormat(QAudioFormat::Float);
    std::unique_ptr<SalidaAudio> salida(new SalidaAudio());
    if (!dispositivo.isFormatSupported(formato)) {
        formato.setSampleFormat(QAudioFormat::Int16);
        if (!dispositivo.isFormatSupported(formato))
            return nullptr;
        salida->estado_->entero = true;
    }
    salida->hilo_ = new QThread();
    salida->hilo_->setObjectName(QStringLiteral("salida-audio"));
    salida->hilo_->start();
    // The sink and its device are made on the output thread, which owns them from then on.
    auto* contexto = new QObject();
    contexto->moveToThread(salida->hilo_);
    std::shared_ptr<Estado> estado = salida->estado_;
    QAudioSink* sink = nullptr;
    // Blocking, because the lambda writes the local `sink` by reference and the caller needs it
    // set on return.
    QMetaObject::invokeMethod(contexto, [&sink, dispositivo, formato, estado, contexto] {
        sink = new QAudioSink(dispositivo, formato);
        // 100000 microseconds, or 38400 bytes in float.
        sink->setBufferSize(formato.bytesForDuration(100000));
        auto* lector = new Dispositivo(estado, sink);
        // The reader is deleted along with the sink it points to.
        lector->setParent(sink);
        lector->open(QIODevice::ReadOnly);
        sink->start(lector);
        sink->suspend();
        contexto->deleteLater();
    }, Qt::BlockingQueuedConnection);
    salida->sink_ = sink;
    return salida;
}

SalidaAudio::~SalidaAudio()
{
    // Both pointers are still null when `abrir` gave up over the format. The sink goes first,
    // since its deletion needs the thread's event loop running.
    if (sink_) {
        QAudioSink* sink = sink_;
        QMetaObject::invokeMethod(sink, [sink] {
            sink->stop();
            delete sink;
        }, Qt::BlockingQueuedConnection);
    }
    if (hilo_) {
        hilo_->quit();
        hilo_->wait();
        delete hilo_;
    }
}

// The next device read uses the new source; a null one plays as counted silence.
void SalidaAudio::ponerFuente(std::shared_ptr<ProductorAudio> fuente)
{
    std::lock_guard l(estado_->candado);
    estado_->fuente = std::move(fuente);
}

void SalidaAudio::reanudar()
{
    estado_->sonando = true;
    // Without a fresh stamp, the time spent paused would count as time since the last read and
    // push the clock forward.
    estado_->tomadoEn = estado_->monotono.nsecsElapsed();
    QAudioSink* sink = sink_;
    QMetaObject::invokeMethod(sink, [sink] { sink->resume(); }, Qt::QueuedConnection);
}

void SalidaAudio::suspender()
{
    // Stops the extrapolation at once, without waiting for the queued suspend to run.
    estado_->sonando = false;
    QAudioSink* sink = sink_;
    QMetaObject::invokeMethod(sink, [sink] { sink->suspend(); }, Qt::QueuedConnection);
}

void SalidaAudio::ponerVolumen(float volumen)
{
    QAudioSink* sink = sink_;
    QMetaObject::invokeMethod(sink, [sink, volumen] { sink->setVolume(volumen); }, Qt::QueuedConnection);
}

// Seconds of sound on the device's own scale, not edited time; `empezar` does not reset it. With a
// position of 1.80 read 0.03 s ago it gives 1.83, and if the next reading yields 1.82 it stays at
// 1.83.
double SalidaAudio::segundos() const
{
    const Estado& e = *estado_;
    double t = e.tomado;
    // Between the device's reads the position moves on with the monotonic clock, a read's worth
    // at most, and never backwards.
    if (e.sonando)
        t += std::min(0.05, double(e.monotono.nsecsElapsed() - e.tomadoEn) / 1e9);
    double anterior = e.ultimo;
    if (t < anterior)
        t = anterior;
    e.ultimo = t;
    return t;
}
