#pragma once

// Background removal of a layer: a colour keyed out or the person kept, and the backgrounds
// put behind the kept subject.

#include "video/model/Recorte.h"
#include "video/render/CadenaColor.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QUrl>

#include <array>
#include <memory>
#include <optional>

// The chroma distances of a key: fully transparent within `interior`, opaque beyond
// `exterior`, spill lowered within `radioReflejo`.
struct MedidasCroma {
    double interior = 0;
    double exterior = 0;
    double radioReflejo = 0;
    bool verde = true;  // green key (else blue)
};
MedidasCroma medidasCroma(const Recorte& recorte);

// What the key table holds for one colour (components 0…1): premultiplied r, g, b and alpha.
std::array<double, 4> colorCroma(const Recorte& recorte, double r, double g, double b);

// The key table of a removal, built once per key setting (what lies behind does not count).
std::shared_ptr<const CuboColor> crearCuboCroma(const Recorte& recorte);

// The frame with the key colour made transparent.
QImage aplicarCroma(const QImage& imagen, const Recorte& recorte);

// Finds the people in a frame.
class SegmentadorPersona {
public:
    virtual ~SegmentadorPersona() = default;
    // A mask of the frame's size (alpha 255 on people), or nothing when nobody is found or it fails.
    virtual std::optional<QImage> mascara(const QImage& cuadro) = 0;

    // The one the compositors use (OpenCV's); it finds nobody when the build has no engine for it.
    static SegmentadorPersona& predeterminado();
};

// The frame with everything but people made transparent; the frame whole when that fails.
QImage recortarPersona(const QImage& cuadro, SegmentadorPersona& segmentador);

// The person masks of a compositor's layers, kept from frame to frame. The detectors miss a person
// now and then; on such a frame the layer's last mask stands in, for up to `espera` seconds of
// the timeline either way, so the background does not show and vanish frame after frame. Past
// that the frame is kept whole. Safe to use from several threads.
class MemoriaPersona {
public:
    static constexpr double espera = 1.0;

    // The frame of layer `pista` at `tiempo` with everything but people made transparent: the
    // segmenter's mask, else the layer's last one of the same frame size within `espera`, else
    // the frame whole.
    QImage recortar(qint32 pista, double tiempo, const QImage& cuadro, SegmentadorPersona& segmentador);

private:
    struct Ultima {
        QImage mascara;
        QSize tamano;  // of the frame it was found on
        double tiempo = 0;
    };
    mutable QMutex candado_;
    QHash<qint32, Ultima> ultimas_;
};

// `imagen` scaled to cover `tamano`, centred and cropped to it. An empty image is returned as is.
QImage llenarMarco(const QImage& imagen, QSize tamano);

// The image of a local regular file, decoded once per path, modification time and size;
// nothing for anything else or a file that cannot be read.
std::optional<QImage> cargarImagenFondo(const QUrl& url);
