#pragma once

#include <QImage>
#include <QUrl>

#include <optional>

// The pictures the editor draws many times a second (image overlays, attachment thumbnails),
// read from disk once and kept in one process-wide cache, main thread only. Local files only.
// Entries are keyed by the file's path and modification time, so a file replaced on disk is read
// again; the cache is bounded in memory and drops the least recently used pictures first. A file
// that is missing or not a picture gives none and is not remembered: a later call tries again.
//
//   obtenerImagenArchivo(url)    the picture, or none
//   vaciarImagenesArchivo()      forgets every picture (tests)
std::optional<QImage> obtenerImagenArchivo(const QUrl& url);
void vaciarImagenesArchivo();
