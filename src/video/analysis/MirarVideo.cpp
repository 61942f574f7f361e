/*
 * Samples a video at regular times, shows each frame to a vision engine and returns one record per
 * readable frame in time order. `mirarVideo` only moves the work to a pool thread; there
 * `analizarVideo` probes the file, cuts the list of times into contiguous runs and reads them in
 * parallel. The workers share one `MedioVideo`, one engine and one cancel flag. Doubtful people
 * are settled last, on the merged and sorted list, because the neighbour that confirms a sample
 * may come from another worker's run.
 */
#include "video/analysis/MirarVideo.h"

#include "video/analysis/CuadrosFuente.h"
#include "video/analysis/Medio.h"
#include "video/analysis/MotorVision.h"

#include <QFuture>
#include <QThread>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// One worker's share: a contiguous run of times, read with its own reader in order.
QList<Muestra> mirarTramo(const MedioVideo& medio, QList<double> tiempos, double paso, MotorVision& motor,
                          const std::atomic<bool>* cancelar)
{
    QList<Muestra> miradas;
    const double tolerancia = paso > 0 ? paso / 2 : 0;
    leerCuadrosDerechos(medio, tiempos, QSize(1024, 1024), tolerancia, [&](int i, QImage imagen) {
        MotorVision::Observaciones vistas;
        // A throw from the engine must not end the run: the frame keeps its place in time with
        // nothing seen, unlike an unreadable frame, which leaves a gap.
        try {
            vistas = motor.observar(imagen);
        } catch (...) {
            vistas = {};
        }
        // The record carries the time that was asked for, not the frame's own, so samples stay on
        // the regular grid.
        miradas.append({construirMirada(tiempos.at(i), vistas), vistas.humanosDudosos});
    }, cancelar);
    return miradas;
}

QList<QList<double>> repartir(const QList<double>& tiempos, int hilos)
{
    // Rounding down both bounds makes each run start where the previous one ends: 10 times over 4
    // workers give 0–2, 2–5, 5–7 and 7–10. The product is taken in 64 bits so that it cannot
    // overflow. Without times there are no runs.
    QList<QList<double>> tramos;
    const int n = int(tiempos.size());
    const int partes = std::clamp(hilos, 1, std::max(1, n));
    for (int k = 0; k < partes; ++k) {
        const int desde = int(qint64(n) * k / partes);
        const int hasta = int(qint64(n) * (k + 1) / partes);
        if (hasta > desde)
            tramos.append(tiempos.mid(desde, hasta - desde));
    }
    return tramos;
}

void ordenar(QList<Muestra>& miradas)
{
    std::stable_sort(miradas.begin(), miradas.end(), [](const Muestra& a, const Muestra& b) { return a.mirada.t < b.mirada.t; });
}

} // namespace

QList<Mirada> confirmarPersonas(const QList<Muestra>& muestras, double paso)
{
    QList<Mirada> miradas;
    miradas.reserve(muestras.size());
    // A neighbour is the sample just before or after, when no more than a step and a half away
    // (a frame that could not be read leaves a gap that confirms nothing).
    const double lejos = (paso > 0 ? paso : 0) * 1.5 + 1e-9;
    // With a step of 0.5 the limit is 0.75: a sure person 0.5 s away confirms, one 1.0 s away
    // across a gap does not.
    const auto segura = [&](qsizetype j, double t) {
        return j >= 0 && j < muestras.size() && muestras[j].mirada.personas > 0 && std::abs(muestras[j].mirada.t - t) <= lejos;
    };
    for (qsizetype i = 0; i < muestras.size(); ++i) {
        Mirada m = muestras[i].mirada;
        // Neighbours are looked up in `muestras`, not in the corrected records, so a confirmation
        // does not spread: sure counts 1, 0, 0 with doubtful counts 0, 1, 1 give 1, 1, 0.
        if (muestras[i].dudosas > 0 && (m.personas > 0 || segura(i - 1, m.t) || segura(i + 1, m.t)))
            m.personas += muestras[i].dudosas;
        miradas.append(std::move(m));
    }
    return miradas;
}

QList<double> tiemposDeMuestra(double duracion, double paso)
{
    // Written as a negation so that a NaN step is caught too.
    if (!(paso > 0) || !std::isfinite(paso))
        return {0.0};
    const double fin = std::max(std::isfinite(duracion) ? duracion : 0.0, 0.01);
    // A very long source is looked at more sparsely rather than without end.
    if (fin / paso > maximoMiradas)
        paso = fin / maximoMiradas;
    QList<double> tiempos;
    for (qint64 k = 0;; ++k) {
        const double t = std::fma(double(k), paso, 0.0);
        if (!(t < fin))
            break;
        tiempos.append(t);
    }
    return tiempos;
}

QList<Mirada> analizarVideo(const QString& ruta, double duracion, double paso, MotorVision& motor, int hilos,
                            const std::atomic<bool>* cancelar)
{
    MedioVideo medio;
    try {
        medio = MedioVideo::sondear(ruta);
    } catch (const std::exception&) {
        return {};
    }
    const QList<QList<double>> tramos = repartir(tiemposDeMuestra(duracion, paso), hilos);
    QList<QFuture<QList<Muestra>>> futuros;
    // These tasks borrow `medio` and `motor` by reference, so the function must not return before
    // their results are collected below.
    for (qsizetype k = 1; k < tramos.size(); ++k)
        futuros.append(QtConcurrent::run([&medio, tramo = tramos.at(k), paso, &motor, cancelar] {
            return mirarTramo(medio, tramo, paso, motor, cancelar);
        }));
    QList<Muestra> miradas = tramos.isEmpty() ? QList<Muestra>() : mirarTramo(medio, tramos.first(), paso, motor, cancelar);
    for (QFuture<QList<Muestra>>& f : futuros)
        miradas.append(f.result());
    ordenar(miradas);
    return confirmarPersonas(miradas, paso);
}

QCoro::Task<QList<Mirada>> mirarVideo(QString ruta, double duracion, double paso, std::shared_ptr<MotorVision> motor,
                                      std::shared_ptr<const std::atomic<bool>> cancelar)
{
    if (!motor)
        co_return {};
    // Each reader keeps its own decoder and frames: a few of them use the cores without using up memory.
    const int hilos = std::clamp(QThread::idealThreadCount(), 1, 4);
    // The shared pointers are captured by value, which keeps the engine and the flag alive for as
    // long as the worker runs.
    auto futuro = QtConcurrent::run([ruta, duracion, paso, motor, hilos, cancelar] {
        return analizarVideo(ruta, duracion, paso, *motor, hilos, cancelar.get());
    });
    co_return co_await futuro;
}
