// A project folder's consola.json as the console reads it when the folder is chosen, and the paths
// of the progress file and the log that the run watcher then resolves from it.
#include "training/records/Proyecto.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>

namespace {
QTemporaryDir* carpeta = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    carpeta = new QTemporaryDir;  // lives to the end of the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    QFile archivo(QDir(carpeta->path()).filePath(QStringLiteral("consola.json")));
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    archivo.write(reinterpret_cast<const char*>(datos), qint64(largo));
    archivo.close();

    const Proyecto proyecto(QUrl::fromLocalFile(carpeta->path()));
    proyecto.resolverRuta(proyecto.progreso).toLocalFile();
    proyecto.resolverRuta(proyecto.log).toLocalFile();
    qHash(proyecto);
    return 0;
}
