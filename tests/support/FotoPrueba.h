#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QString>

// A small picture at `ruta`, in the format its extension names, written whole or not at all:
// tests running at once may write the same one while another reads it.
inline bool escribirFotoPrueba(const QString& ruta)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QImage imagen(40, 30, QImage::Format_RGB32);
    imagen.fill(Qt::darkCyan);
    QSaveFile archivo(ruta);
    return archivo.open(QIODevice::WriteOnly)
        && imagen.save(&archivo, QFileInfo(ruta).suffix().toLatin1().constData()) && archivo.commit();
}
