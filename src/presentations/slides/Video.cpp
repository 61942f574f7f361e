/*
 * Plays videos in a loop inside slides. Each path has one shared `BucleVideo`, whose thread
 * decodes the frame due by the clock, stores it under the mutex and announces it through a queued
 * signal. Drawing only reports the use and size and paints the latest frame, so it never waits for
 * decoding. Loops without recent use first rest and later leave the registry. The registry has no
 * lock: `para` and its clean-up timer must run on the same thread.
 */
#include "presentations/slides/Video.h"

#include "presentations/slides/Imagen.h"
#include "video/analysis/LectorFuente.h"
#include "video/analysis/Medio.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace Diapositivas {

namespace {

qint64 relojMonotono()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}

// Decoders stay alive a while after their last use, so going back and forth between slides does
// not reopen the file; then they are let go.
constexpr qint64 descansoMs = 500;
constexpr qint64 olvidoMs = 15'000;

// Holds one reference to each loop, so a count of 1 means that nobody else keeps it.
QHash<QString, std::shared_ptr<BucleVideo>>& registro()
{
    static QHash<QString, std::shared_ptr<BucleVideo>> r;
    return r;
}

} // namespace

// The empty path starts no thread: this instance only relays the news of every loop, so a view can
// listen in one place. Nothing deletes it.
BucleVideo& BucleVideo::avisos()
{
    static BucleVideo* a = new BucleVideo(QString());
    return *a;
}

std::shared_ptr<BucleVideo> BucleVideo::para(const QString& ruta)
{
    auto& r = registro();
    if (auto it = r.constFind(ruta); it != r.cend())
        return it.value();
    std::shared_ptr<BucleVideo> nuevo(new BucleVideo(ruta));
    r.insert(ruta, nuevo);
    // Created once, restarted whenever a loop is added, and stopped when the registry runs empty.
    static QTimer* limpieza = [] {
        auto* t = new QTimer;
        t->setInterval(5000);
        QObject::connect(t, &QTimer::timeout, t, [t] {
            auto& r = registro();
            const qint64 ahora = relojMonotono();
            for (auto it = r.begin(); it != r.end();) {
                qint64 uso;
                {
                    // The lock must be released before the erase below, which may destroy the
                    // loop: its destructor takes this same mutex.
                    QMutexLocker c(&it.value()->mutex_);
                    uso = it.value()->ultimoUso_;
                }
                if (ahora - uso > olvidoMs && it.value().use_count() == 1)
                    it = r.erase(it);
                else
                    ++it;
            }
            if (r.isEmpty())
                t->stop();
        });
        return t;
    }();
    limpieza->start();
    return nuevo;
}

BucleVideo::BucleVideo(QString ruta)
    : ruta_(std::move(ruta))
{
    if (ruta_.isEmpty())
        return;
    // Set before the thread starts, so the thread reads a fresh time of use.
    ultimoUso_ = relojMonotono();
    hilo_ = std::thread([this] { correr(); });
}

BucleVideo::~BucleVideo()
{
    {
        QMutexLocker c(&mutex_);
        // Changed under the mutex so that the thread cannot miss it between its check and its
        // wait. The join then keeps the members alive until the thread has left them.
        terminar_ = true;
        despertar_.wakeAll();
    }
    if (hilo_.joinable())
        hilo_.join();
}

QImage BucleVideo::cuadro() const
{
    QMutexLocker c(&mutex_);
    return cuadro_;
}

void BucleVideo::usar(QSize lado)
{
    QMutexLocker c(&mutex_);
    // Measured before the time of use is renewed. Only a resting thread is woken; waking it at
    // every drawing would cut short its wait between frames.
    const bool dormia = relojMonotono() - ultimoUso_ > descansoMs;
    ultimoUso_ = relojMonotono();
    lado_ = lado;
    if (dormia)
        despertar_.wakeAll();
}

void BucleVideo::correr()
{
    std::unique_ptr<LectorFuente> lector;
    MedioVideo medio;
    try {
        if (!QFileInfo(ruta_).isFile())
            throw std::runtime_error("no es un archivo");
        medio = MedioVideo::sondear(ruta_);
        if (!medio.tieneVideo)
            throw std::runtime_error("sin vídeo");
        lector = std::make_unique<LectorFuente>(medio);
    } catch (...) {
        // The thread ends for good, but still sends the signal so that views redraw and show the
        // placeholder.
        fallo_ = true;
        QMetaObject::invokeMethod(this, [this] { emit cuadroNuevo(); emit avisos().cuadroNuevo(); }, Qt::QueuedConnection);
        return;
    }
    // At most 60 frames a second, and 30 when the rate is unknown.
    const double periodo = medio.cuadrosPorSegundo > 0 ? 1.0 / std::min(medio.cuadrosPorSegundo, 60.0) : 1.0 / 30;
    // Never below one frame, so the remainder taken with it is defined.
    const double duracion = std::max(medio.duracion, periodo);
    double t = 0;
    qint64 previo = relojMonotono();
    bool primero = true;
    while (true) {
        QSize lado;
        {
            QMutexLocker c(&mutex_);
            // Rests while no view draws it; the clock of the loop stops with it. Not before its first
            // frame is tried: a file that took longer to open than the rest's delay would never show.
            while (!terminar_ && !primero && relojMonotono() - ultimoUso_ > descansoMs) {
                despertar_.wait(&mutex_);
                // Restarts the measure, so the time at rest does not move the loop forward.
                previo = relojMonotono();
            }
            if (terminar_)
                return;
            lado = lado_;
        }
        const qint64 ahora = relojMonotono();
        // Follows real time, so slow decoding skips frames instead of slowing the video. At 9.9 s
        // of a 10 s video, 0.2 s more leads to 0.1.
        t = std::fmod(t + (ahora - previo) / 1000.0, duracion);
        previo = ahora;
        QSize pedido = medio.tamanoNatural;
        // Decodes just enough to cover the view and never more than the source: 1920 × 1080 for a
        // 400 × 400 view asks for 711 × 400.
        if (lado.isValid() && !lado.isEmpty())
            pedido = medio.tamanoNatural.scaled(lado, Qt::KeepAspectRatioByExpanding).boundedTo(medio.tamanoNatural);
        auto cuadro = lector->cuadroEn(t, pedido.isEmpty() ? QSize(16, 16) : pedido);
        primero = false;
        if (cuadro) {
            QImage derecho = *cuadro;
            const QTransform giro = medio.transformacionPreferida;
            if (!giro.isIdentity()) {
                const qreal k = qreal(pedido.width()) / std::max(1, medio.tamanoNatural.width());
                // The rotation is expressed in full-size pixels, so the reduced frame is scaled
                // up, turned and scaled back; at k = 0.5 a shift of 1080 becomes 540.
                const QTransform escalado = QTransform::fromScale(1 / k, 1 / k) * giro * QTransform::fromScale(k, k);
                derecho = derecho.transformed(escalado);
            }
            {
                // Locked for the assignment alone, which keeps drawing free while a frame is
                // decoded.
                QMutexLocker c(&mutex_);
                cuadro_ = derecho;
            }
            QMetaObject::invokeMethod(this, [this] { emit cuadroNuevo(); emit avisos().cuadroNuevo(); }, Qt::QueuedConnection);
        }
        QMutexLocker c(&mutex_);
        // A timed wait instead of a sleep, so the destructor can end it early.
        despertar_.wait(&mutex_, ulong(periodo * 1000));
        if (terminar_)
            return;
    }
}

void Video::pintar(QPainter& p, const QRectF& marco, const Entorno&) const
{
    const auto bucle = BucleVideo::para(url);
    // Has to happen at every drawing: it keeps the loop awake and tells it the size to decode.
    bucle->usar(ladoEnPantalla(p, marco.size()));
    const QImage cuadro = bucle->cuadro();
    if (bucle->fallo()) {
        Imagen::pintarMarcador(p, marco, url);
        return;
    }
    // Nothing is drawn until the first frame arrives, whose signal asks for a new drawing.
    if (cuadro.isNull())
        return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(ajustarEn(QSizeF(cuadro.size()), marco, !llenar), cuadro);
    p.restore();
}

} // namespace Diapositivas
