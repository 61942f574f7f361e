#pragma once

#include <QImage>
#include <QSize>

#include <memory>
#include <optional>

class MedioVideo;
struct AVFrame;

// Reads the frames of one source exactly, for one consumer. Synchronous and meant for a worker
// thread; one reader belongs to one thread at a time and is never shared.
class LectorFuente {
public:
    // Opens the file and its video decoder; throws `MedioVideo::Falla`.
    explicit LectorFuente(const MedioVideo& medio);
    ~LectorFuente();
    LectorFuente(const LectorFuente&) = delete;
    LectorFuente& operator=(const LectorFuente&) = delete;

    // The frame shown at `t` seconds on the source clock (its pts ≤ t < the next frame's pts), in
    // storage orientation (the preferred transform is not applied), scaled to `tamano` as
    // premultiplied ARGB32. Before the first frame gives the first one, past the end the last one.
    // Nothing without video or when nothing can be decoded.
    std::optional<QImage> cuadroEn(double t, QSize tamano);

    // For a playhead that moves fast: the frame at `t` when it is already decoded, else the
    // keyframe at or before `t`, found with one seek and one decoded frame.
    std::optional<QImage> cuadroCercano(double t, QSize tamano);

    // The decoded frame `cuadroEn` would convert, as it came out of the decoder, with the colour
    // matrix (an `AVColorSpace`) and range it is read with. Owned by the reader: valid until its
    // next call. For an export that takes the planes as they are.
    struct Crudo {
        const AVFrame* cuadro = nullptr;
        int espacio = 0;
        bool completo = false;
    };
    std::optional<Crudo> cuadroCrudoEn(double t);

    // The seconds on the source clock of the frame `cuadroEn` returned last.
    std::optional<double> tiempoDevuelto() const;

private:
    std::optional<QImage> leer(double t, QSize tamano, bool cercano);

    struct Privado;
    std::unique_ptr<Privado> d;
};
