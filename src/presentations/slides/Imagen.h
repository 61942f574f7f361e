#pragma once

// Pictures of slides and the one cache of decoded pictures they share. Public API:
//   Diapositivas::CacheImagenes (also Imagen::Cache): compartida(), pedir(ruta, lado), cargar(ruta),
//     fallo(ruta), tamano(ruta), decodificaciones(); signal lista(ruta) when a decode lands
//   Diapositivas::decodificarImagen(ruta, lado)   any thread: a regular file decoded to cover `lado`
//   Diapositivas::Imagen{url, ajuste}: pintar(p, marco, entorno); a video file plays as `Video`
//   Diapositivas::esVideo(ruta)                   mp4, mov or m4v in any letter case

#include "video/render/CacheAcotado.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>

class QPainter;

namespace Diapositivas {

struct Entorno;

QImage decodificarImagen(const QString& ruta, QSize lado);
bool esVideo(const QString& ruta);

// Keyed by path and modification time, bounded by bytes (least recently used go first). Decodes
// run on a worker; until one lands the picture's area stays empty. Main thread only.
class CacheImagenes : public QObject {
    Q_OBJECT
public:
    static CacheImagenes& compartida();
    explicit CacheImagenes(qsizetype limite = qsizetype(256) * 1024 * 1024, QObject* padre = nullptr);

    // The picture of the file's current version when it is ready and at least `lado` (device
    // pixels; an empty size asks for the whole picture); otherwise starts its decode and gives
    // what it has (possibly an older or smaller picture), or nothing.
    std::optional<QImage> pedir(const QString& ruta, QSize lado);
    // The same, decoding on this thread when needed (thumbnails, tests).
    std::optional<QImage> cargar(const QString& ruta, QSize lado = {});
    // Whether the file's current version failed to decode (shown as the placeholder).
    bool fallo(const QString& ruta) const;
    // The picture's own size, read from its header; nothing when unreadable.
    std::optional<QSize> tamano(const QString& ruta);
    int decodificaciones() const { return decodificaciones_; }

signals:
    void lista(const QString& ruta);

private:
    struct Guardada {
        std::optional<QDateTime> fecha;
        QImage imagen;
        bool entera = false; // decoded at its own size
    };
    static std::optional<QDateTime> fechaDe(const QString& ruta);
    static bool alcanza(const Guardada& g, QSize lado);
    void guardar(const QString& ruta, const std::optional<QDateTime>& fecha, const QImage& imagen, QSize lado);

    CacheAcotado<QString, Guardada> imagenes_;
    QHash<QString, std::optional<QDateTime>> fallidas_;
    QHash<QString, std::pair<std::optional<QDateTime>, std::optional<QSize>>> tamanos_;
    QSet<QString> enCurso_;
    int decodificaciones_ = 0;
};

struct Imagen {
    using Cache = CacheImagenes;

    QString url;
    std::optional<QString> ajuste;

    // Fills `marco` (overflowing it on one axis; the caller clips) or, with "encajar", fits inside.
    void pintar(QPainter& p, const QRectF& marco, const Entorno& e) const;
    static void pintarMarcador(QPainter& p, const QRectF& marco, const QString& ruta);
};

// The rectangle a picture of `tamano` takes in `marco`: inside it, or covering it.
QRectF ajustarEn(const QSizeF& tamano, const QRectF& marco, bool encajar);
// Device pixels a rectangle in the painter's units covers.
QSize ladoEnPantalla(const QPainter& p, const QSizeF& tamano);

} // namespace Diapositivas
