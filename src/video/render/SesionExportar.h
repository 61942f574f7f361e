#pragma once

// The export session: writes one composition to one file, composed at full size with its
// overlays burnt in and encoded with FFmpeg, frame by frame without dropping any. It blocks
// the calling thread: run it on a worker. The file is written as "<destino>.part" and only
// renamed to its name once complete, never over an existing file, so a cancelled or failed
// export leaves nothing behind that looks like a video.

#include "video/model/Superpuesto.h"
#include "video/render/Composicion.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>

namespace SesionExportar {

enum class Formato {
    mp4,     // H.264 high profile in MP4
    hevc,    // HEVC tagged hvc1 in MP4
    mov,     // H.264 high profile in QuickTime
    sonido,  // AAC alone in MP4 (.m4a)
};

// Processor seconds an export spent in each stage, for the benchmark.
struct Etapas {
    double decodificar = 0;  // source frames read for frames converted straight
    double componer = 0;     // frames made through the compositor (reading their sources too) and overlays
    double look = 0;         // the grade of frames converted straight
    double convertir = 0;    // to the encoder's 4:2:0 planes
    double codificar = 0;    // the rest: the encoders, the sound and the file
};

struct Pedido {
    ComposicionVideo::Resultado composicion;
    // On the file's own timeline.
    QList<Superpuesto> superpuestos;
    Formato formato = Formato::mp4;
    bool ligera = false;  // medium quality: CRF 24 and 128 kb/s sound
    int fps = 30;
    QString destino;
    // Filled in when given.
    Etapas* etapas = nullptr;
};

// Why a file could not be written; `mensaje` is the sentence for the user.
class Falla : public std::exception {
public:
    explicit Falla(QString mensaje);
    const QString& mensaje() const { return mensaje_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString mensaje_;
    QByteArray utf8_;
};

// The export was cancelled; nothing of the file is left.
class Cancelada : public std::exception {
public:
    const char* what() const noexcept override;
    static QString mensaje();
};

// The encoder settings of a format: codec name, CRF and sound bit rate.
struct Ajustes {
    const char* codec = nullptr;  // none for sound only
    int crf = 0;
    int bitsSonido = 0;
};
Ajustes ajustesDe(Formato formato, bool ligera);

// Writes the file and returns its final path: `destino`, or the next free name when a file took
// that name meanwhile. `progreso` gets the done fraction after every frame (every sound chunk
// for sound only), on the calling thread. `cancelar` is read at every frame and by the muxer.
// Throws `Falla` or `Cancelada`; either way the .part file is removed.
QString escribir(const Pedido& pedido, const std::atomic<bool>& cancelar,
                 const std::function<void(double)>& progreso = {});

enum class FormatoImagen { png, jpeg, heic };

// Draws over a photo's frame the overlays shown at `T` (both ends included), each in its state
// at that moment, later ones on top.
void pintarSuperpuestosFoto(QImage& cuadro, const QList<Superpuesto>& superpuestos, double T);

// The frame at `T` of a composition, every source it needs read: one that cannot be throws
// `Falla` naming it, never a frame without it.
QImage componerCuadro(const ComposicionVideo::Resultado& resultado, double T);

// Writes a picture as PNG, or as JPEG or HEIC at quality 92, the same way as a video: encoded in
// memory, written whole into a .part file, then renamed without replacing anything. Returns the final path. Throws `Falla`.
QString escribirImagen(const QImage& imagen, FormatoImagen formato, const QString& destino);

// `ruta` when nothing exists there; else "<carpeta>/<base> N.<ext>" for the first N from 2 on at
// which nothing exists. A plain existence test: nothing is reserved.
QString buscarRutaLibre(const QString& ruta);

// Renames `parte` to `destino` without ever replacing a file; when the name is taken, the next
// free one is used. Returns the name it took. Throws `Falla`.
QString ponerEnSuSitio(const QString& parte, const QString& destino);

// A new, empty "<destino>.part" (or "<destino>.N.part" when that is taken), created exclusively.
// Throws `Falla` when the folder cannot be written.
QString crearParte(const QString& destino);

} // namespace SesionExportar
