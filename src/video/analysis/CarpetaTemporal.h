#pragma once

#include <QString>

#include <atomic>

// The user's own folder for temporary media (speech sound, its samples): made with mode 0700 in
// the system's temporary folder, so other users of the computer cannot read what was said.
// An existing folder of that name is used only when it is a real folder of this user that no one
// else may enter; otherwise a fresh private one is made. Empty when none can be made.
QString carpetaTemporal();

// One temporary file in that folder, "tavro-<tipo>-<UUID>.<extension>", removed when the object
// goes (failures to remove are ignored). The file itself is made by whoever writes to `ruta`.
// Shared between a task and the worker that writes it: the file goes with the last holder, and
// `cancelar` tells the worker its result is no longer wanted.
class ArchivoTemporal {
public:
    ArchivoTemporal(const QString& tipo, const QString& extension);
    ~ArchivoTemporal();
    ArchivoTemporal(const ArchivoTemporal&) = delete;
    ArchivoTemporal& operator=(const ArchivoTemporal&) = delete;

    const QString& ruta() const { return ruta_; }
    std::atomic<bool> cancelar{false};

private:
    QString ruta_;
};
