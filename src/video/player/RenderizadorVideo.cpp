/*
 * Runs one worker thread that composes frames ahead of the playhead into a short queue guarded by
 * one mutex. A start request resets the queue and the next time to compose; the worker sleeps
 * until it has a start, time left and room, then composes with the lock released and queues the
 * result. Taking frames out makes room and wakes it again. Scaling a composition down is a
 * separate step, done on a copy.
 */
#include "video/player/RenderizadorVideo.h"

#include "video/render/ProductorCuadros.h"

#include <algorithm>
#include <cmath>
#include <utility>

RenderizadorVideo::RenderizadorVideo(ComposicionVideo::Composicion composicion,
                                     ComposicionVideo::VideoComposicion video, double duracion,
                                     std::function<void()> aviso)
    : duracion_(std::max(0.0, duracion)), fps_(std::max(1, video.fps)), aviso_(std::move(aviso)),
      composicion_(std::move(composicion)), video_(std::move(video))
{
    hilo_ = std::thread([this] { bucle(); });
}

RenderizadorVideo::~RenderizadorVideo()
{
    {
        std::lock_guard l(candado_);
        parar_ = true;
        aviso_ = nullptr;
    }
    despertar_.notify_all();
    hilo_.join();
}

void RenderizadorVideo::empezar(double segundos, quint64 serie, bool rapido)
{
    {
        std::lock_guard l(candado_);
        cola_.clear();
        serie_ = serie;
        rapido_ = rapido;
        siguiente_ = std::clamp(segundos, 0.0, duracion_);
        empezado_ = true;
        terminado_ = false;
    }
    despertar_.notify_all();
}

std::optional<RenderizadorVideo::Cuadro> RenderizadorVideo::primero() const
{
    std::lock_guard l(candado_);
    if (cola_.empty())
        return std::nullopt;
    return cola_.front();
}

std::optional<RenderizadorVideo::Cuadro> RenderizadorVideo::tomarHasta(double segundos)
{
    std::optional<Cuadro> ultimo;
    {
        std::lock_guard l(candado_);
        // The tiny margin lets a frame through when rounding puts its time a hair past the
        // clock's.
        while (!cola_.empty() && cola_.front().pts <= segundos + 1e-9) {
            ultimo = std::move(cola_.front());
            cola_.pop_front();
        }
    }
    if (ultimo)
        despertar_.notify_all();
    return ultimo;
}

void RenderizadorVideo::quitarAviso()
{
    std::lock_guard l(candado_);
    aviso_ = nullptr;
}

double RenderizadorVideo::tiempoDeCuadro(double pts, double duracion)
{
    // A tenth of a millisecond is inside the last frame at any rate the editor uses.
    return duracion > 0 ? std::min(pts, duracion - 1e-4) : 0;
}

void RenderizadorVideo::bucle()
{
    // The decoders live on this thread only.
    ProductorCuadros productor(composicion_, video_);
    std::unique_lock l(candado_);
    while (true) {
        despertar_.wait(l, [this] { return parar_ || (empezado_ && !terminado_ && cola_.size() < capacidad); });
        if (parar_)
            return;
        const quint64 serie = serie_;
        const double pts = siguiente_;
        // Clearing the flag while leaving siguiente_ alone makes the next pass compose the same
        // time exactly.
        const bool aproximado = std::exchange(rapido_, false);
        l.unlock();
        QImage imagen = productor.cuadroEn(tiempoDeCuadro(pts, duracion_), aproximado);
        l.lock();
        // siguiente_ already holds the new start's time here, so it must not be advanced from the
        // old pts.
        if (serie != serie_ || parar_)
            continue;  // a seek came meanwhile: this frame is stale
        cola_.push_back({serie, pts, std::move(imagen), aproximado});
        if (aproximado) {
            // The exact frame of the same time follows.
            if (aviso_)
                aviso_();
            continue;
        }
        // The next frame on the grid of the edit's rate, strictly after this one.
        const double n = std::floor(pts * fps_ + 1e-6) + 1;
        // At 30 fps a start at 1.05 gives 31.5, so the next frame is 32, at 1.0667 s. Without the
        // 1e-6, a product rounded to 31.9999999 would yield frame 32 twice.
        siguiente_ = n / fps_;
        // Checked only after a frame is queued, so a start at the very end still delivers one
        // picture.
        terminado_ = siguiente_ >= duracion_ - 1e-9;
        if (aviso_)
            aviso_();
    }
}

ComposicionVideo::VideoComposicion escalarVideo(const ComposicionVideo::VideoComposicion& video, double escala)
{
    if (escala >= 1)
        return video;
    auto lado = [escala](QSize s) {
        return QSize(std::max(1, int(std::lround(s.width() * escala))), std::max(1, int(std::lround(s.height() * escala))));
    };
    ComposicionVideo::VideoComposicion escalado = video;
    escalado.tamano = lado(video.tamano);
    const QTransform reducir = QTransform::fromScale(escala, escala);
    for (ComposicionVideo::InstruccionTavro& instruccion : escalado.instrucciones) {
        instruccion.tamano = lado(instruccion.tamano);
        for (ComposicionVideo::CapaTavro& capa : instruccion.capas) {
            // Multiplying on the right shrinks after the layer's own transform, so its offsets
            // scale along with its size.
            capa.transformacion.first *= reducir;
            capa.transformacion.second *= reducir;
        }
    }
    return escalado;
}
