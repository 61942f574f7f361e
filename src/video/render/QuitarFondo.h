#pragma once

// Background removal of a layer: a colour keyed out or the person kept, and the backgrounds
// put behind the kept subject.

#include "video/analysis/Personas.h"
#include "video/model/Recorte.h"
#include "video/render/CadenaColor.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QRect>
#include <QSize>
#include <QUrl>

#include <array>
#include <memory>
#include <optional>
#include <utility>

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

// Finds the people in a frame: their boxes now and then (the slow part), the mask on every frame.
class SegmentadorPersona {
public:
    virtual ~SegmentadorPersona() = default;
    // The people of the frame as the frame analysis finds them (`Personas::buscar`).
    virtual QList<Personas::Vista> personas(const QImage& cuadro) = 0;
    // A mask of the frame's size (alpha 255 on people) around `personas`, boxes found on a frame
    // up to a moment before, or nothing when nobody is there or it fails.
    virtual std::optional<QImage> mascara(const QImage& cuadro, const QList<QRect>& personas) = 0;

    // The one the compositors use (OpenCV's); it finds nobody when the build has no engine for it.
    static SegmentadorPersona& predeterminado();
};

// The frame with everything but people made transparent; the frame whole when that fails.
QImage recortarPersona(const QImage& cuadro, SegmentadorPersona& segmentador);

// The people of each piece a compositor cuts out, kept from frame to frame. People are looked
// for every `intervalo` seconds of the timeline (and on a piece's first frame); the frames between
// carry their boxes, and the mask is cut again on every frame around them. A box that is not sure
// counts as it does in the frame analysis: when a sure person is in the same look or the one
// before. The detectors miss a person now and then: over a miss the last boxes, and the last mask,
// stand in for up to `espera` seconds either way, so the background does not show and vanish
// frame after frame; past that the frame is kept whole. What is kept belongs to one piece (a layer
// of one piece of the edit): another piece, even on the same track, starts afresh. Safe to use
// from several threads.
class MemoriaPersona {
public:
    static constexpr double espera = 1.0;
    static constexpr double intervalo = 0.5;

    // The frame of piece `pieza` on layer `pista` at `tiempo` with everything but people made
    // transparent, or the frame whole when nobody is there.
    QImage recortar(qint32 pista, qint32 pieza, double tiempo, const QImage& cuadro, SegmentadorPersona& segmentador);

private:
    struct Estado {
        QSize tamano;                 // of the frame they were found on
        double buscado = 0;           // when people were last looked for
        bool buscadoAlgunaVez = false;
        bool habiaSegura = false;     // whether that look had a sure person
        QList<QRect> cajas;           // the people last found
        double hallado = 0;           // when they were found
        QImage mascara;               // the last mask made
        double enmascarado = 0;       // and when
    };
    mutable QMutex candado_;
    QHash<std::pair<qint32, qint32>, Estado> estados_;
};

// `imagen` scaled to cover `tamano`, centred and cropped to it. An empty image is returned as is.
QImage llenarMarco(const QImage& imagen, QSize tamano);

// The image of a local regular file, decoded once per path, modification time and size;
// nothing for anything else or a file that cannot be read.
std::optional<QImage> cargarImagenFondo(const QUrl& url);
