#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

// The bytes of a regular file of at most `maximo` bytes; nothing for a folder, a device, a pipe,
// or a larger or unreadable file. A pipe would block the reader for good, so the kind is checked
// on what was opened, without waiting.
std::optional<QByteArray> leerArchivoRegular(const QString& ruta, qint64 maximo);

// Puts `bytes` at `ruta` only as a whole file, replacing what was there; false (and the old file
// untouched) when any write, the flush or the rename fails, `falla` then saying why and `clase`
// which step failed.
bool escribirArchivoEntero(const QString& ruta, const QByteArray& bytes, QString* falla = nullptr,
                           QFileDevice::FileError* clase = nullptr);
