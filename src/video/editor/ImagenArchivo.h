#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <optional>

class QPainter;
class QRectF;
class QWidget;

// The pictures the editor draws many times a second (image overlays, attachment thumbnails), read
// through the export's own loader (`cargarImagenEnCaja`: HEIC through libheif, drawings, anything
// Qt reads) and kept in one process-wide cache, main thread only. Local files only.
//
// A picture is decoded once for the size it is shown at, never whole when shown smaller: a
// 48-megapixel photo on the canvas costs a few megabytes. Its size is read from the file's header
// at once, so a view can lay it out before its pixels exist. Large pictures are decoded on a
// worker: until they arrive the call gives none (or the same file decoded for another size), and
// `avisoImagenesArchivo()` says `lista` when they land. Small ones are decoded on the spot.
//
// Entries are keyed by the file's path and modification time, so a file replaced on disk is read
// again; the cache is bounded in memory and drops the least recently used pictures first. A file
// that is missing or not a picture gives none and is not remembered: a later call tries again.
//
//   medirImagenArchivo(url)          the picture's size in pixels, or none
//   obtenerImagenArchivo(url, caja)  the picture fitted in `caja` pixels, or none for now
//   pintarImagenArchivo(p, url, r)   draws it fitted whole and centred in `r`
//   avisoImagenesArchivo()           tells when a decoded picture lands
//   esperarImagenesArchivo()         waits for every decode under way (tests)
//   vaciarImagenesArchivo()          forgets every picture (tests)
std::optional<QSize> medirImagenArchivo(const QUrl& url);
std::optional<QImage> obtenerImagenArchivo(const QUrl& url, QSize caja = QSize(4096, 4096));
bool pintarImagenArchivo(QPainter& pintor, const QUrl& url, const QRectF& zona);
void esperarImagenesArchivo();
void vaciarImagenesArchivo();

class AvisoImagenesArchivo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Repaints `vista` whenever a picture lands, for as long as it lives.
    void repintarAlLlegar(QWidget* vista);

signals:
    void lista(const QUrl& url);
};

AvisoImagenesArchivo& avisoImagenesArchivo();
