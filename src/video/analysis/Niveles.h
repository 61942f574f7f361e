#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <atomic>
#include <memory>
#include <utility>

// The loudness curve of a file's sound: one value per 0.1 s (a block of 1600 samples of its first
// audio track resampled to 16 kHz mono), in dB of full scale, never below −100. Never fails: a file
// without sound or that cannot be read gives an empty curve, a read that breaks off the values
// measured before it. `medirNiveles` decodes on a worker; `calcularNiveles` on the calling thread.
// `cancelar`, read between packets, ends the reading with what was measured.
QCoro::Task<QList<float>> medirNiveles(QString ruta, std::shared_ptr<const std::atomic<bool>> cancelar = {});
QList<float> calcularNiveles(const QString& ruta, const std::atomic<bool>* cancelar = nullptr);

// Sums the squares of 16 kHz mono samples in blocks of 1600, in single precision; a block may
// begin in one buffer and end in the next. A last block shorter than 1600 gives no value.
class AcumuladorNiveles {
public:
    static constexpr int muestrasPorBloque = 1600;

    void agregar(const float* muestras, qsizetype cuantas);
    const QList<float>& niveles() const { return niveles_; }
    QList<float> tomar() { return std::move(niveles_); }

private:
    QList<float> niveles_;
    float suma_ = 0;
    int cuenta_ = 0;
};

// The silent stretches of a loudness curve of ten values a second: runs of values strictly below
// `umbral` dB lasting at least `minimo` seconds, as (start, end) seconds in order. A run that
// reaches the end of the curve ends at its length.
QList<std::pair<double, double>> buscarSilencios(const QList<float>& niveles, float umbral, double minimo);
