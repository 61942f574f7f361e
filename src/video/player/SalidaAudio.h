#pragma once

#include "video/player/RelojReproductor.h"
#include "video/render/Composicion.h"

#include <QList>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class MezcladorAudio;
class QAudioSink;
class QThread;

// The sound half of one pipeline: a thread of its own mixes the composition from a sample on into
// a ring of about 250 ms. Sample n is edited time n/48000 s; every start carries a series number
// and drops what was mixed before.
class ProductorAudio {
public:
    static constexpr int frecuencia = 48000;
    static constexpr int capacidad = frecuencia / 4;  // stereo samples in the ring

    ProductorAudio(const ComposicionVideo::Composicion& composicion, const QList<ComposicionVideo::ParametrosAudio>& audio);
    ~ProductorAudio();
    ProductorAudio(const ProductorAudio&) = delete;
    ProductorAudio& operator=(const ProductorAudio&) = delete;

    void empezar(qint64 muestra);
    // Up to `muestras` stereo samples from the ring into `destino`; how many there were. `primera`
    // gets the timeline sample of the first one.
    int leer(float* destino, int muestras, qint64* primera = nullptr);

private:
    void bucle();

    std::unique_ptr<MezcladorAudio> mezclador_;
    std::mutex candado_;
    std::condition_variable despertar_;
    std::vector<float> anillo_;
    std::size_t lectura_ = 0;  // in stereo samples, modulo the capacity
    std::size_t llenas_ = 0;
    qint64 siguiente_ = 0;     // the timeline sample the ring's first sample is
    qint64 mezclar_ = 0;       // the next one to mix
    quint64 serie_ = 0;
    bool empezado_ = false;
    bool parar_ = false;
    std::thread hilo_;
};

// The sound device: one thread owns a QAudioSink (float 48 kHz stereo, 16-bit when the device
// refuses float) in pull mode, reading the current pipeline's ring; when the ring is short it
// plays silence and counts it. It is the master clock: the seconds the device has taken, less
// the silence put in. Paused, the device is suspended and the clock stands still.
class SalidaAudio : public RelojReproductor {
public:
    // None when there is no sound device.
    static std::unique_ptr<SalidaAudio> abrir();
    ~SalidaAudio() override;

    void ponerFuente(std::shared_ptr<ProductorAudio> fuente);
    void reanudar();
    void suspender();
    void ponerVolumen(float volumen);
    double segundos() const override;

    // The device reads through this; public for the device object on the output thread.
    struct Estado;

private:
    SalidaAudio();
    std::shared_ptr<Estado> estado_;
    QThread* hilo_ = nullptr;
    QAudioSink* sink_ = nullptr;  // lives on `hilo_`
};
