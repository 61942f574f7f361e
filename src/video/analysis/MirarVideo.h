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

// What the frames of `ruta` show every `paso` seconds over `duracion`, sorted by `t`. Each frame
// is the one shown at its time (within half a step), upright and fitted in 1024 × 1024; the frames
// are decoded and handed to `motor` on several workers at once, off the calling thread. Never
// fails: a frame that cannot be read is left out, a frame the engine fails on has empty fields.
QCoro::Task<QList<Mirada>> mirarVideo(QString ruta, double duracion, double paso, std::shared_ptr<MotorVision> motor);

// The same on the calling thread, over `hilos` readers working in parallel (at least 1).
QList<Mirada> analizarVideo(const QString& ruta, double duracion, double paso, MotorVision& motor, int hilos,
                            const std::atomic<bool>* cancelar = nullptr);
