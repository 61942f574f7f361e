#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The one image-file loader of the video side: bitmaps (HEIC/HEIF through libheif, everything
// else Qt reads), SVG drawings and the first page of a PDF. Only regular files are read: a pipe
// or a device would block the caller. Synchronous; safe on any thread.

// The long side, in pixels, that a vector drawing is rasterised at.
inline constexpr int ladoVectorial = 2048;

// Whether `ruta` names a regular file (not a folder, a pipe or a device), following links.
bool esArchivoNormal(const QString& ruta);

// Whether the lower-cased extension names a type that is (or inherits) SVG or PDF; false when the
// extension names no known type.
bool esImagenVectorial(const QString& ruta);

// A bitmap of the file in sRGB, RGBA 8 bits per component with premultiplied alpha; vector files
// rasterised with their long side at exactly `ladoVectorial`. Nothing for unreadable files and
// empty drawings.
std::optional<QImage> cargarImagenCG(const QString& ruta);

// The file as an upright image (its orientation tag applied) in sRGB, premultiplied ARGB32 (RGB32
// when it has no transparency);
// vector files as `cargarImagenCG` makes them. Nothing when it cannot be read. With `ladoMaximo`,
// a bitmap whose long side is larger may come back already reduced to it (decoding smaller saves
// memory); callers still scale what comes larger.
std::optional<QImage> cargarImagenCI(const QString& ruta, int ladoMaximo = 0);
