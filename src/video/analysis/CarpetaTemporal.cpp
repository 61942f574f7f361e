#include "video/analysis/CarpetaTemporal.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool esPrivada(const QByteArray& ruta)
{
    struct stat datos {};
    // lstat: a link planted in the shared folder must not send the files elsewhere.
    if (::lstat(ruta.constData(), &datos) != 0)
        return false;
    return S_ISDIR(datos.st_mode) && datos.st_uid == ::getuid() && (datos.st_mode & 077) == 0;
}

} // namespace

QString carpetaTemporal()
{
    // Qt gives an empty path when TMPDIR names no folder: never fall back on the root.
    const QString base = QDir::tempPath();
    if (base.isEmpty() || !QFileInfo(base).isDir())
        return {};
    const QByteArray ruta = QFile::encodeName(QStringLiteral("%1/tavro-%2").arg(base).arg(::getuid()));
    if (::mkdir(ruta.constData(), 0700) == 0 || (errno == EEXIST && esPrivada(ruta)))
        return QFile::decodeName(ruta);

    // The usual name is taken by something else: one fresh private folder for the rest of the run.
    static QMutex cerrojo;
    static QString otra;
    QMutexLocker bloqueo(&cerrojo);
    if (!otra.isEmpty() && otra.startsWith(base) && esPrivada(QFile::encodeName(otra)))
        return otra;
    QByteArray plantilla = QFile::encodeName(base + QStringLiteral("/tavro-XXXXXX"));
    if (!::mkdtemp(plantilla.data()))
        return {};
    otra = QFile::decodeName(plantilla);
    return otra;
}

ArchivoTemporal::ArchivoTemporal(const QString& tipo, const QString& extension)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString carpeta = carpetaTemporal();
    // Without a private folder the sound is not written at all (an empty path fails to open).
    if (!carpeta.isEmpty())
        ruta_ = QStringLiteral("%1/tavro-%2-%3.%4").arg(carpeta, tipo, uuid, extension);
}

ArchivoTemporal::~ArchivoTemporal()
{
    if (!ruta_.isEmpty())
        QFile::remove(ruta_);
}
