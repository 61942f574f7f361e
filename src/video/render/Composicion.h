#pragma once

// The composition of an edit as immutable values: tracks of segments that map a stretch of the
// edited timeline to a stretch of a source file, the timed instructions that say which layers
// make each frame, and the volume ramps of the sound. The builder makes it from the edit; the
// player and the exports read it; it never holds a decoder. Times are seconds.

#include "video/model/ColorTramo.h"
#include "video/model/Geometria.h"
#include "video/model/Recorte.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <exception>
#include <optional>
#include <utility>

namespace ComposicionVideo {

// One segment of a track: `largo` seconds of the timeline from `inicio` play `largoFuente`
// seconds of `ruta` from `desde` (a different length is a speed change).
struct Tramo {
    QString ruta;
    double inicio = 0;
    double largo = 0;
    double desde = 0;
    double largoFuente = 0;

    double velocidad() const { return largo > 0 ? largoFuente / largo : 1; }
    double fin() const { return inicio + largo; }
    friend bool operator==(const Tramo&, const Tramo&) = default;
};

// A video or sound track of the composition. Ids start at 1; 0 is no track.
struct Pista {
    enum class Tipo { video, audio };
    qint32 id = 0;
    Tipo tipo = Tipo::video;
    QList<Tramo> tramos;
};

// A source file a reader could not open where the frame or sound cannot be left out (an export).
class FuenteIlegible : public std::exception {
public:
    explicit FuenteIlegible(QString ruta) : ruta_(std::move(ruta)) {}
    const QString& ruta() const { return ruta_; }
    const char* what() const noexcept override { return "fuente ilegible"; }

private:
    QString ruta_;
};

struct Composicion {
    QList<Pista> pistas;

    const Pista* pista(qint32 id) const;
    // The end of the last segment of any track.
    double duracion() const;
};

// One layer of an instruction: the frames of track `pista`, placed and faded from the first to
// the second value over the instruction.
struct CapaTavro {
    qint32 pista = 0;
    std::pair<QTransform, QTransform> transformacion;
    std::pair<float, float> opacidad{1.0f, 1.0f};
    std::optional<Recorte> recorte;
    ColorTramo color;
    std::optional<qint32> pistaDetras;
    QTransform giroDetras;
    QSizeF tamanoDetras;
    qint32 pieza = -1;  // index of its piece in the edit; what a compositor keeps of a layer is kept per piece
};

// Which layers make the frames of a stretch of the timeline, bottom layer first.
struct InstruccionTavro {
    double inicio = 0;
    double duracion = 0;
    QList<CapaTavro> capas;
    QSize tamano;
    QColor fondo;
    QList<Geometria::Rect> zonas;

    // The tracks whose frames the instruction needs, each once.
    QList<qint32> pistasNecesarias() const;
};

struct VideoComposicion {
    QSize tamano;
    int fps = 30;
    // Off: the layers are only placed and faded; no grade, cut-out or blur zone is ever drawn.
    bool compositorPropio = false;
    QList<InstruccionTavro> instrucciones;

    // The instruction that holds time t (the last one past the end; none when there is none).
    const InstruccionTavro* instruccionEn(double t) const;
};

// A volume change of one sound track: from `desde` to `hasta` over `duracion` seconds from
// `inicio`; a duration of 0 sets `hasta` at `inicio`.
struct RampaVolumen {
    double inicio = 0;
    double duracion = 0;
    float desde = 1;
    float hasta = 1;
    friend bool operator==(const RampaVolumen&, const RampaVolumen&) = default;
};

struct ParametrosAudio {
    qint32 pista = 0;
    QList<RampaVolumen> rampas;

    // The volume at time t: 1 before the first change, then each change from its start on.
    float volumenEn(double t) const;
};

struct Resultado {
    Composicion composicion;
    VideoComposicion video;
    QList<ParametrosAudio> audio;
    double duracion = 0;
    QSize tamano;
};

} // namespace ComposicionVideo
