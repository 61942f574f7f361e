#pragma once

#include "video/render/Composicion.h"

#include <QList>
#include <QtGlobal>

#include <memory>
#include <vector>

// The sound of a composition: every audio track's segments decoded, resampled to float stereo at
// 48 kHz, brought to the segment's speed with their pitch kept, shaped by the track's volume
// ramps and summed. Sample n of the timeline is its time n/48000 s. The player and each export
// make their own; one mixer is never shared between threads.
class MezcladorAudio {
public:
    static constexpr int frecuencia = 48000;
    static constexpr int canales = 2;
    // Each hard cut of a track fades out and in over this long, so it does not click.
    static constexpr int muestrasFundidoCorte = frecuencia * 5 / 1000;

    MezcladorAudio(const ComposicionVideo::Composicion& composicion,
                   const QList<ComposicionVideo::ParametrosAudio>& parametros);
    ~MezcladorAudio();
    MezcladorAudio(const MezcladorAudio&) = delete;
    MezcladorAudio& operator=(const MezcladorAudio&) = delete;

    // From now on a segment whose source cannot be opened throws
    // `ComposicionVideo::FuenteIlegible` instead of playing as silence (an export).
    void exigirFuentes();

    // The length of the composition in samples.
    qint64 muestrasTotales() const;

    // `muestras` stereo samples (interleaved, 2 floats each) from `primeraMuestra` on; silence
    // where no segment plays, before 0 and past the end. Reading on from where the last read
    // ended is the cheap case; any other start seeks. The sum is not clipped.
    std::vector<float> leer(qint64 primeraMuestra, int muestras);
    void leer(qint64 primeraMuestra, int muestras, float* destino);

    // The gain applied to track `pista` at sample n: its volume ramps, with the curve of an
    // equal-power cross-fade where one is, before the short fades of hard cuts.
    float ganancia(qint32 pista, qint64 muestra) const;

    // The samples of video frame `cuadro` at `fps` frames a second, split so that frames
    // 0..n-1 hold round(n·48000/fps) samples together: long edits never drift.
    static qint64 primeraMuestraDeCuadro(qint64 cuadro, double fps);
    static int muestrasDeCuadro(qint64 cuadro, double fps);
    // The same for a frame rate given exactly as num/den (30000/1001 for 29.97).
    static qint64 primeraMuestraDeCuadro(qint64 cuadro, qint64 num, qint64 den);
    static int muestrasDeCuadro(qint64 cuadro, qint64 num, qint64 den);

private:
    struct Privado;
    std::unique_ptr<Privado> d;
};
