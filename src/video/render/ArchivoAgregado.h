#pragma once

#include <QString>

// How a picture or video that the user adds to an edit (a picture over the frame, a picture or a
// video behind a cut-out) reads: whole, cut short (a download that stopped), or not at all
// (missing, a folder, a damaged file or a file of another kind under the name). Read whole once per
// version of the file (its path, size and modification time) and remembered: the checks when it
// is added and before each export cost a read only when the file changed. Safe on any thread.
enum class LecturaArchivo { entera, incompleta, ilegible };

// The picture is decoded (HEIC, drawings and everything `cargarImagenCI` reads) and looked at
// for an end cut off (`imagenIncompleta`).
LecturaArchivo revisarImagenAgregada(const QString& ruta);

// The video is opened and its first frame decoded. A video that plays only part of what it lists
// still reads: it shows what it holds.
LecturaArchivo revisarVideoAgregado(const QString& ruta);
