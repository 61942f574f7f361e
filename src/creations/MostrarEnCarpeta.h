#pragma once

#include <QString>

// Opens the desktop's file manager with `ruta` (a file or a folder) selected: the freedesktop
// FileManager1 interface over the session bus, with a short time-out; when that is missing or
// does not answer, the folder that holds `ruta` is opened instead. Never blocks the window.
// Nothing happens when `ruta` does not exist.
void mostrarEnCarpeta(const QString& ruta);
