// The progress file and the training log of a language-model project, read by one poll of the run
// watcher: the progress object, its language results once the run is done, and the log's tail.
#include "training/records/Proyecto.h"
#include "training/runs/Entreno.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>

namespace {

QTemporaryDir* carpeta = nullptr;
Entreno* entreno = nullptr;

bool escribir(const QString& nombre, const char* bytes, qint64 largo)
{
    QFile archivo(QDir(carpeta->path()).filePath(nombre));
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return archivo.write(bytes, largo) == largo;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    carpeta = new QTemporaryDir;  // both live to the end of the process
    const QByteArray consola = R"({"tipo": "lenguaje"})";
    escribir(QStringLiteral("consola.json"), consola.constData(), consola.size());
    entreno = new Entreno(Proyecto(QUrl::fromLocalFile(carpeta->path())));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const char* bytes = reinterpret_cast<const char*>(datos);
    if (!escribir(entreno->proyecto().progreso, bytes, qint64(largo))
        || !escribir(entreno->proyecto().log, bytes, qint64(largo)))
        return 0;
    entreno->leerAhora();
    if (entreno->progreso())
        Fase::nombrar(entreno->progreso()->fase.id());
    return 0;
}
