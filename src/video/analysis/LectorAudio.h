#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

// Reads the first sound stream of a file as interleaved float stereo at 48 kHz, from any sample
// of the source clock. Sample n is the sound at n/48000 s of that clock, whose 0 is the start of
// the file's picture (of its sound when it has none), so sound and frames of one file line up;
// sound that begins later than the picture reads as silence until it begins.
// One reader per consumer, never shared between threads.
class LectorAudio {
public:
    static constexpr int frecuencia = 48000;
    static constexpr int canales = 2;

    // Only a regular local file is opened: a folder, a device or a FIFO (which would block
    // forever) reads as no sound at all.
    explicit LectorAudio(const QString& ruta);
    ~LectorAudio();
    LectorAudio(const LectorAudio&) = delete;
    LectorAudio& operator=(const LectorAudio&) = delete;

    // Whether the file has a sound stream that could be decoded.
    bool abierto() const;
    // Length of the sound on the source clock, in samples at 48 kHz (0 when unknown).
    qint64 muestrasTotales() const;

    // The next read starts exactly at sample `muestra`; where the file has no sound, silence.
    void buscar(qint64 muestra);
    // The sample the next read starts at.
    qint64 posicion() const;
    // Writes up to `muestras` stereo samples (2 floats each) to `destino` and returns how many;
    // fewer only at the end of the sound (or on a damaged stream).
    int leer(float* destino, int muestras);

private:
    struct Privado;
    std::unique_ptr<Privado> d;
};
