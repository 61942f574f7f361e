#pragma once

#include "video/analysis/Mirada.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <atomic>
#include <memory>

class MotorVision;

// At most this many looks at one source: one every half second of two hours.
inline constexpr int maximoMiradas = 14400;

// The times a video is looked at: k × `paso` for k = 0, 1, … (each a fused multiply-add, never a
// running sum) while strictly below max(`duracion`, 0.01); a duration that is not a finite number
// counts as 0. A step that is not a positive number gives the one time 0. Over `maximoMiradas`
// times, the step widens to duracion / `maximoMiradas`.
QList<double> tiemposDeMuestra(double duracion, double paso);

// A sampled frame's record before its doubtful people are weighed.
struct Muestra {
    Mirada mirada;
    int dudosas = 0;  // people the engine was not sure of
};

// The records of `muestras` (sorted by time, `paso` apart) with their doubtful people counted
// where the sample itself or the one just before or after (within a step and a half) has a
// person the engine was sure of, and left out elsewhere.
QList<Mirada> confirmarPersonas(const QList<Muestra>& muestras, double paso);

// What the frames of `ruta` show every `paso` seconds over `duracion`, sorted by `t`. Each frame
// is the one shown at its time (within half a step), upright and fitted in 1024 × 1024; the frames
// are decoded and handed to `motor` on several workers at once, off the calling thread; the
// engine's doubtful people count as `confirmarPersonas` says. Never fails: a frame that cannot be read is left out, a frame the engine fails on has empty fields.
// Once `cancelar` is set every reader stops at its next frame.
QCoro::Task<QList<Mirada>> mirarVideo(QString ruta, double duracion, double paso, std::shared_ptr<MotorVision> motor,
                                      std::shared_ptr<const std::atomic<bool>> cancelar = {});

// The same on the calling thread, over `hilos` readers working in parallel (at least 1).
QList<Mirada> analizarVideo(const QString& ruta, double duracion, double paso, MotorVision& motor, int hilos,
                            const std::atomic<bool>* cancelar = nullptr);
