#pragma once

// Produces the composed frames of a composition: for the instruction at a time, the source frame
// of each of its tracks, read exactly, then the compositor. The player and each export own one
// and use it from one worker thread; it opens a reader per track and file on first use.

#include "video/render/Composicion.h"
#include "video/render/CompositorTavro.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <map>
#include <memory>
#include <utility>

class LectorFuente;
class MedioVideo;
struct AVFrame;
struct GradoPuntual;

class ProductorCuadros {
public:
    ProductorCuadros(ComposicionVideo::Composicion composicion, ComposicionVideo::VideoComposicion video);
    ~ProductorCuadros();
    ProductorCuadros(const ProductorCuadros&) = delete;
    ProductorCuadros& operator=(const ProductorCuadros&) = delete;

    // The frame at `t` seconds of the edited timeline; the background alone where no
    // instruction holds (a null image without any instruction). `cercano`: each source gives its
    // nearest frame at hand (see `LectorFuente::cuadroCercano`), for a playhead moving fast.
    QImage cuadroEn(double t, bool cercano = false);

    // For an export: the frame at `t` when it is one source frame as it is, at most graded colour
    // by colour (one opaque layer filling the frame unmoved, no cut-out, no blur zone): the decoded
    // frame, how its colours read, and the grade, for the caller to convert. Nothing otherwise;
    // `cuadroEn` then makes the frame.
    struct Directo {
        const AVFrame* cuadro = nullptr;  // the reader's, until its next call
        int espacio = 0;
        bool completo = false;
        std::shared_ptr<const GradoPuntual> grado;  // none without a grade
    };
    std::optional<Directo> directoEn(double t);

    // From now on a source that cannot be opened throws `ComposicionVideo::FuenteIlegible`
    // instead of leaving its layer out: an export never writes a frame without it.
    void exigirFuentes() { exigir_ = true; }

    // Where track `pista` is at `t`: the file and the second of it that plays (none between
    // its segments).
    std::optional<std::pair<QString, double>> fuenteEn(qint32 pista, double t) const;

private:
    struct Lector;
    Lector* lector(qint32 pista, const QString& ruta);

    ComposicionVideo::Composicion composicion_;
    ComposicionVideo::VideoComposicion video_;
    CompositorTavro compositor_;
    QImage lienzo_;
    std::map<std::pair<qint32, QString>, std::unique_ptr<Lector>> lectores_;
    // The point-wise form of the last grade asked for: a look stays the same for a whole piece.
    std::optional<ColorTramo> ultimoGrado_;
    std::shared_ptr<const GradoPuntual> ultimoPuntual_;
    bool exigir_ = false;
};
