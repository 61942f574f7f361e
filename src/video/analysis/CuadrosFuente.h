#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <utility>

class MedioVideo;

// Upright frames of a video at chosen times, for the analyses. Synchronous: call from a worker.

// The frames of `medio` at `tiempos` (seconds of the file, in increasing order), each upright
// (the preferred transform applied) and fitted inside `caja` keeping its proportions (scaled down
// only, never enlarged), read in
// order with one reader. `alCuadro(indice, imagen)` gets each frame that could be read within
// `tolerancia` of its time; a time whose frame fails is skipped. `cancelar` is read between frames.
void leerCuadrosDerechos(const MedioVideo& medio, const QList<double>& tiempos, QSize caja, double tolerancia,
                         const std::function<void(int indice, QImage imagen)>& alCuadro,
                         const std::atomic<bool>* cancelar = nullptr);

// At most this many thumbnails of one source: one a second for an hour.
inline constexpr int maximoMiniaturas = 3600;

// One thumbnail per whole second below max(0.01, `duracion`), and below the file's own length when
// `duracion` says more: the frame nearest each second within
// 0.4 s, upright, fitted in 160 × 160, as (second, image) pairs sorted by time. A source longer
// than `maximoMiniaturas` seconds gets one every ⌈duracion / maximoMiniaturas⌉ seconds. Empty when
// the file cannot be read. `cancelar` is read between frames.
QList<std::pair<double, QImage>> leerMiniaturas(const QString& ruta, double duracion,
                                                const std::atomic<bool>* cancelar = nullptr);
