#pragma once

#include <QImage>
#include <QSize>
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

// The size in pixels of what `cargarImagenCI` gives for the file, read from its header without
// decoding the picture (its orientation applied; vector files at their rasterised size). Nothing
// when it is not a picture that can be read.
std::optional<QSize> medirImagen(const QString& ruta);

// The size a picture of `tamano` is decoded at to be shown inside `caja`: fitted whole with its
// proportions, scaled down only.
QSize tamanoEnCaja(QSize tamano, QSize caja);

// `cargarImagenCI` at exactly `tamanoEnCaja` of its size: decoded smaller where the format allows,
// else scaled down once. The one reading of pictures that the editor's canvas, its attachment
// tiles and the export share, so the preview shows the pixels the export burns in. Nothing for a
// picture cut short (`imagenIncompleta`).
std::optional<QImage> cargarImagenEnCaja(const QString& ruta, QSize caja);

// Whether the file is a JPEG, PNG or HEIC/HEIF cut short (a download that stopped): its picture
// ends before the format's end mark, or a box of the HEIF file runs past its end. Other kinds, and
// files that cannot be read, count as whole.
bool imagenIncompleta(const QString& ruta);
