#pragma once

// The composition builder: turns one edit (its source clips, cut list, songs, settings and blur
// zones) into the composition that the player previews and the exports write. It keeps nothing
// between calls; every call reads only its arguments.

#include "video/analysis/Medio.h"
#include "video/model/AjustesVideo.h"
#include "video/model/EdicionVideoTipos.h"
#include "video/model/Musica.h"
#include "video/render/Composicion.h"
#include "video/render/ComposicionVideo.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <exception>

namespace ComposicionVideo {

// One source clip of an edit, probed once by the session. Pieces count their times on a clock
// shared by all clips, on which this one begins at `desde` and lasts `duracion` seconds.
struct Fuente {
    MedioVideo medio;
    double desde = 0;
    double duracion = 0;
};

// Why an edit could not be built; `mensaje` is the sentence for the user.
class Falla : public std::exception {
public:
    enum class Motivo {
        sinFuentes,  // the edit has no source clip
        sinVideo,    // a source clip has no picture
    };

    explicit Falla(Motivo motivo);

    Motivo motivo() const { return motivo_; }
    const QString& mensaje() const { return mensaje_; }
    const char* what() const noexcept override { return utf8_.constData(); }

    static QString mensajeDe(Motivo motivo);

private:
    Motivo motivo_;
    QString mensaje_;
    QByteArray utf8_;
};

// The looped background video behind one piece's cut-out.
struct VideoDetras {
    qint32 pista = 0;
    QTransform giro;  // the file's preferred transform
    QSizeF tamano;    // the file's natural size
};

// Background videos by index of their piece in the cut list.
using TablaDetras = QHash<qsizetype, VideoDetras>;

// The ids the builder gives the tracks of the pieces: piece i goes on the video and the audio
// track of parity i mod 2. Tracks added later (background videos, songs) take the next ids.
inline constexpr qint32 pistasVideo[2] = {1, 2};
inline constexpr qint32 pistasAudio[2] = {3, 4};

// The colour behind every instruction.
QColor colorFondo(AjustesVideo::Fondo fondo);

// Whether grading, cut-outs or blur zones are needed at all: only then does the compositor do
// more than place and fade the layers.
bool usarCompositorPropio(const QList<EdicionVideoTipos::Pieza>& piezas, const QList<Zona>& zonas);

// The output size: the first source's displayed size after the first piece's quarter turns and
// crop (no other piece counts), under the settings.
QSize calcularTamanoSalida(const Fuente& primera, const QList<EdicionVideoTipos::Pieza>& piezas, const AjustesVideo& ajustes);

// The index of the source a piece starting at `inicio` is read from: the last one that begins by
// then (within a millisecond), else the first.
qsizetype elegirFuente(const QList<Fuente>& fuentes, double inicio);

// The layer of one visible piece of a segment.
CapaTavro crearCapa(const RampaCapa& rampa, const QList<EdicionVideoTipos::Pieza>& piezas, const TablaDetras& detras);

// The volume changes of the piece sound track of parity `paridad` (0 or 1): each of its pieces
// at its volume (0 when muted), faded in and out where a transition overlaps it.
ParametrosAudio crearParametrosAudio(int paridad, qint32 pista, const QList<EdicionVideoTipos::Pieza>& piezas,
                                     const QList<Ubicacion>& ubicaciones);

// Builds the composition of an edit. Throws `ComposicionVideo::Falla` without a source or when
// a source has no picture. Background videos and songs that cannot be used are left out: only
// regular local files are opened, one after the other, off the calling thread.
QCoro::Task<Resultado> construir(QList<Fuente> fuentes, QList<EdicionVideoTipos::Pieza> piezas, QList<Musica> musica,
                                 AjustesVideo ajustes, QList<Zona> zonas);

} // namespace ComposicionVideo
