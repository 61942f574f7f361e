#include "video/player/ReproductorComposicion.h"

#include "platform/ProximaSenal.h"
#include "video/player/RelojReproductor.h"
#include "video/player/RenderizadorVideo.h"
#include "video/player/SalidaAudio.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>


#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How often the window looks for a due frame while playing or waiting for one: well under a
// frame at the edit's 30 fps.
constexpr int intervaloMs = 4;

} // namespace

struct ReproductorComposicion::Tuberia {
    ComposicionVideo::Resultado resultado;
    QSize tamano;  // the size its frames are composed at
    std::unique_ptr<RenderizadorVideo> video;
    std::shared_ptr<ProductorAudio> audio;
};

ReproductorComposicion::ReproductorComposicion(QObject* padre, RelojReproductor* reloj, bool conSonido)
    : ReproductorVideo(padre), reloj_(reloj)
{
    if (!reloj_) {
        if (conSonido)
            salida_ = SalidaAudio::abrir();
        if (salida_) {
            reloj_ = salida_.get();
        } else {
            relojPropio_ = std::make_unique<RelojMonotono>();
            reloj_ = relojPropio_.get();
        }
    }
    temporizador_.setTimerType(Qt::PreciseTimer);
    temporizador_.setInterval(intervaloMs);
    connect(&temporizador_, &QTimer::timeout, this, &ReproductorComposicion::revisar);
}

ReproductorComposicion::~ReproductorComposicion()
{
    cerrando_ = true;
    temporizador_.stop();
    if (salida_)
        salida_->ponerFuente(nullptr);
    retirar(std::move(preparando_));
    retirar(std::move(actual_));
    // Whoever still waits for a frame is let go.
    serieMostrada_ = std::numeric_limits<quint64>::max();
    emit mostrado(serieMostrada_);
}

bool ReproductorComposicion::conDispositivo() const
{
    return bool(salida_);
}

double ReproductorComposicion::ahora() const
{
    return reloj_->segundos();
}

double ReproductorComposicion::duracion() const
{
    if (preparando_)
        return preparando_->resultado.duracion;
    return actual_ ? actual_->resultado.duracion : 0;
}

double ReproductorComposicion::tiempoActual() const
{
    if (tasa_ <= 0 || !actual_)
        return base_;
    return std::min(actual_->resultado.duracion, base_ + std::max(0.0, ahora() - ancla_) * tasa_);
}

void ReproductorComposicion::reproducir()
{
    if (tasa_ > 0 || !actual_)
        return;
    ancla_ = ahora();
    tasa_ = 1;
    if (salida_)
        salida_->reanudar();
    ajustarTemporizador();
    emit tasaCambio();
}

void ReproductorComposicion::pausar()
{
    if (tasa_ <= 0)
        return;
    base_ = tiempoActual();
    tasa_ = 0;
    if (salida_)
        salida_->suspender();
    ajustarTemporizador();
    emit tasaCambio();
}

void ReproductorComposicion::ponerSilenciado(bool silenciado)
{
    if (silenciado_ == silenciado)
        return;
    silenciado_ = silenciado;
    if (salida_)
        salida_->ponerVolumen(silenciado ? 0.0f : 1.0f);
}

QCoro::Task<> ReproductorComposicion::buscar(double segundos)
{
    Tuberia* destino = preparando_ ? preparando_.get() : actual_.get();
    if (!destino)
        co_return;
    const double t = std::clamp(std::isfinite(segundos) ? segundos : 0.0, 0.0, destino->resultado.duracion);
    // The playhead moves faster than exact frames come: show keyframes on the way, the exact
    // frame once it rests.
    const bool rapido = destino == actual_.get() && serieMostrada_ < serie_;
    const quint64 serie = ++serie_;
    destino->video->empezar(t, serie, rapido);
    if (destino->audio)
        destino->audio->empezar(std::llround(t * ProductorAudio::frecuencia));
    if (destino == actual_.get()) {
        base_ = t;
        ancla_ = ahora();
    } else {
        destinoPreparando_ = t;
    }
    ajustarTemporizador();
    co_await esperarSerie(serie);
}

QCoro::Task<> ReproductorComposicion::reemplazar(ComposicionVideo::Resultado resultado, double segundos)
{
    const quint64 serie = preparar(resultado, segundos);
    co_await esperarSerie(serie);
}

quint64 ReproductorComposicion::preparar(const ComposicionVideo::Resultado& resultado, double segundos)
{
    const double t = std::clamp(std::isfinite(segundos) ? segundos : 0.0, 0.0, std::max(0.0, resultado.duracion));
    const quint64 serie = ++serie_;
    std::unique_ptr<Tuberia> nueva = crearTuberia(resultado);
    nueva->video->empezar(t, serie);
    if (nueva->audio)
        nueva->audio->empezar(std::llround(t * ProductorAudio::frecuencia));
    // An older replacement still being prepared is overtaken: it is never shown.
    retirar(std::move(preparando_));
    preparando_ = std::move(nueva);
    destinoPreparando_ = t;
    return serie;
}

QCoro::Task<> ReproductorComposicion::esperarSerie(quint64 serie)
{
    QPointer<ReproductorComposicion> yo(this);
    while (yo && serieMostrada_ < serie) {
        auto mostrado = proximaSenal(this, &ReproductorComposicion::mostrado);
        co_await mostrado;
    }
}

void ReproductorComposicion::ponerTamanoSuperficie(QSize pixeles)
{
    if (pixeles == superficie_)
        return;
    superficie_ = pixeles;
    // Only a different composed size needs a new pipeline.
    const Tuberia* vigente = preparando_ ? preparando_.get() : actual_.get();
    if (!vigente)
        return;
    const QSize tamano = escalarVideo(vigente->resultado.video, escalaPara(vigente->resultado.video.tamano)).tamano;
    if (tamano == vigente->tamano)
        return;
    const ComposicionVideo::Resultado resultado = vigente->resultado;
    preparar(resultado, preparando_ ? destinoPreparando_ : tiempoActual());
}

QSize ReproductorComposicion::tamanoCompuesto() const
{
    const Tuberia* vigente = preparando_ ? preparando_.get() : actual_.get();
    return vigente ? vigente->tamano : QSize();
}

double ReproductorComposicion::escalaPara(QSize tamano) const
{
    if (superficie_.isEmpty() || tamano.isEmpty())
        return 1;
    return std::min({1.0, double(superficie_.width()) / tamano.width(), double(superficie_.height()) / tamano.height()});
}

std::unique_ptr<ReproductorComposicion::Tuberia> ReproductorComposicion::crearTuberia(
    const ComposicionVideo::Resultado& resultado)
{
    auto tuberia = std::make_unique<Tuberia>();
    tuberia->resultado = resultado;
    ComposicionVideo::VideoComposicion video = escalarVideo(resultado.video, escalaPara(resultado.video.tamano));
    tuberia->tamano = video.tamano;
    // Called on the renderer's thread, which stops calling before the player goes: only a
    // queued look, never a touch of the player.
    auto aviso = [this] { QMetaObject::invokeMethod(this, &ReproductorComposicion::revisar, Qt::QueuedConnection); };
    tuberia->video = std::make_unique<RenderizadorVideo>(resultado.composicion, std::move(video), resultado.duracion, aviso);
    if (salida_)
        tuberia->audio = std::make_shared<ProductorAudio>(resultado.composicion, resultado.audio);
    return tuberia;
}

void ReproductorComposicion::retirar(std::unique_ptr<Tuberia> tuberia)
{
    if (!tuberia)
        return;
    tuberia->video->quitarAviso();
    // Joining the threads and closing the decoders may take a while: not on the window's thread.
    std::shared_ptr<Tuberia> restos(tuberia.release());
    QThreadPool::globalInstance()->start([restos]() mutable { restos.reset(); });
}

void ReproductorComposicion::revisar()
{
    if (cerrando_)
        return;
    // A prepared replacement goes in at its first frame, keeping the rate.
    if (preparando_) {
        if (const auto primero = preparando_->video->primero()) {
            retirar(std::move(actual_));
            actual_ = std::move(preparando_);
            actual_->video->tomarHasta(primero->pts);
            // Playing, the new composition counts as started when it was asked for, so the time
            // does not step back by how long it took to prepare.
            // Picture and sound go on from the asked time, mixed and composed ahead: like a
            // replace followed by a seek to where the playhead was when it was asked for.
            base_ = primero->pts;
            ancla_ = ahora();
            if (salida_)
                salida_->ponerFuente(actual_->audio);
            mostrar(primero->imagen, primero->pts, primero->serie);
        }
    }
    if (!actual_) {
        ajustarTemporizador();
        return;
    }
    const double fin = actual_->resultado.duracion;
    const double t = tiempoActual();
    if (auto cuadro = actual_->video->tomarHasta(t))
        mostrar(cuadro->imagen, cuadro->pts, cuadro->serie, cuadro->aproximado);
    if (tasa_ > 0 && t >= fin) {
        // The end of the edit: stopped there, its last frame on screen.
        base_ = fin;
        tasa_ = 0;
        if (salida_)
            salida_->suspender();
        emit tasaCambio();
    }
    ajustarTemporizador();
}

void ReproductorComposicion::mostrar(const QImage& imagen, double pts, quint64 serie, bool aproximado)
{
    // An empty composition gives no picture: the last one stays rather than a blank.
    if (!imagen.isNull())
        cuadro_ = imagen;
    tiempoCuadro_ = pts;
    if (aproximado) {
        // Only the exact frame ends a seek.
        emit cuadroCambio();
        return;
    }
    serieMostrada_ = std::max(serieMostrada_, serie);
    emit cuadroCambio();
    emit mostrado(serie);
}

void ReproductorComposicion::ajustarTemporizador()
{
    // Waiting for a seek or a replacement is woken by the renderer; only playing polls.
    const bool activo = tasa_ > 0;
    if (activo && !temporizador_.isActive())
        temporizador_.start();
    else if (!activo && temporizador_.isActive())
        temporizador_.stop();
}
