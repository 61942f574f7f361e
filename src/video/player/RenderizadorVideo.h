#pragma once

#include "video/render/Composicion.h"

#include <QImage>
#include <QSize>
#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// The video half of the player's pipeline: a thread of its own decodes and composes the frames of
// one composition, from a start time on, into a queue of a few frames. Every start carries a
// series number; frames of an older series never reach the queue.
class RenderizadorVideo {
public:
    struct Cuadro {
        quint64 serie = 0;
        double pts = 0;  // seconds of the edited timeline
        QImage imagen;
        bool aproximado = false; // the nearest frames at hand, shown while the exact one comes
    };

    static constexpr std::size_t capacidad = 4;

    // `aviso` is called from the thread (under its lock: keep it short) after each queued frame.
    RenderizadorVideo(ComposicionVideo::Composicion composicion, ComposicionVideo::VideoComposicion video,
                      double duracion, std::function<void()> aviso);
    // Stops the thread and waits for it.
    ~RenderizadorVideo();
    RenderizadorVideo(const RenderizadorVideo&) = delete;
    RenderizadorVideo& operator=(const RenderizadorVideo&) = delete;

    // Starts over at exactly `segundos` (the first frame is composed at that time, the next ones on
    // the frame grid), dropping what was queued. `rapido`: an approximate frame from the nearest
    // keyframes comes first, then the exact one of the same time.
    void empezar(double segundos, quint64 serie, bool rapido = false);
    // The oldest queued frame, left in the queue.
    std::optional<Cuadro> primero() const;
    // Takes every queued frame due by `segundos` and hands back the newest of them.
    std::optional<Cuadro> tomarHasta(double segundos);
    // No more calls of `aviso` once this returns.
    void quitarAviso();

    // The time a frame is composed at: its own, or just inside the edit at and past its end, so
    // the last picture stays instead of the bare background.
    static double tiempoDeCuadro(double pts, double duracion);

private:
    void bucle();

    double duracion_;
    int fps_;
    mutable std::mutex candado_;
    std::condition_variable despertar_;
    std::deque<Cuadro> cola_;
    std::function<void()> aviso_;
    quint64 serie_ = 0;
    double siguiente_ = 0;
    bool empezado_ = false;
    bool rapido_ = false;
    bool terminado_ = false;
    bool parar_ = false;
    ComposicionVideo::Composicion composicion_;
    ComposicionVideo::VideoComposicion video_;
    std::thread hilo_;
};

// The video composition composed at `escala` of its size (at most 1): every size and transform
// shrunk, so the same source frames make a smaller picture.
ComposicionVideo::VideoComposicion escalarVideo(const ComposicionVideo::VideoComposicion& video, double escala);
