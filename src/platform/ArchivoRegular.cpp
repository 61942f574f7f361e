#include "platform/ArchivoRegular.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> leerArchivoRegular(const QString& ruta, qint64 maximo)
{
    // Opening without waiting: a pipe with no writer would otherwise hold the open itself.
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile archivo;
    if (!archivo.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    struct stat datos {};
    if (::fstat(fd, &datos) != 0 || !S_ISREG(datos.st_mode) || datos.st_size > maximo)
        return std::nullopt;
    // The file may have grown since the check.
    QByteArray bytes = archivo.readAll();
    if (bytes.size() > maximo || archivo.error() != QFile::NoError)
        return std::nullopt;
    return bytes;
}

bool escribirArchivoEntero(const QString& ruta, const QByteArray& bytes, QString* falla, QFileDevice::FileError* clase)
{
    QSaveFile archivo(ruta);
    // The flush is asked for before the commit: a commit takes a buffered tail the disk refused
    // for written.
    if (archivo.open(QIODevice::WriteOnly) && archivo.write(bytes) == bytes.size() && archivo.flush() && archivo.commit())
        return true;
    if (falla)
        *falla = archivo.errorString();
    if (clase)
        *clase = archivo.error();
    return false;
}
