#pragma once

#include <QString>
#include <QStringList>

// Opens the desktop's file manager with `ruta` (a file or a folder) selected: the freedesktop
// FileManager1 interface over the session bus, with a short time-out; when that is missing or
// does not answer, the folder that holds `ruta` is opened instead. Never blocks the window.
// Nothing happens when `ruta` does not exist.
void mostrarEnCarpeta(const QString& ruta);

// The same with several items selected at once. Paths that do not exist (yet) are left out;
// when none exists, the folder of the first one is opened.
void mostrarEnCarpeta(const QStringList& rutas);

// The items of `rutas` that exist, as absolute paths; what mostrarEnCarpeta selects.
QStringList rutasExistentes(const QStringList& rutas);
