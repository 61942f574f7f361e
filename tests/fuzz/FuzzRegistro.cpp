// registro.jsonl as the request log reads it at start, and what the log writes back. Nothing the
// user had may be lost: a save with no change gives back every line that is there, in its order;
// a record that was read encodes and reads back the same; after changes, a new start reads what
// memory held.
#include "support/RelojVirtual.h"
#include "video/model/ErrorJson.h"
#include "video/requests/Bitacora.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// Each run writes the file several times: memory is quicker than a disk that syncs.
QTemporaryDir& carpeta()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/tavro-registro-XXXXXX")
                                                                         : QDir::tempPath() + QStringLiteral("/tavro-registro-XXXXXX"));
    return dir;
}

QByteArray leer(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

// The file after a save that changed nothing.
QByteArray reescrito(QByteArray entrada)
{
    if (entrada.startsWith("\xEF\xBB\xBF"))
        entrada.remove(0, 3);
    QByteArray salida;
    for (const QByteArray& linea : entrada.split('\n'))
        if (!linea.isEmpty())
            salida += linea + '\n';
    return salida.isEmpty() ? QByteArray("\n") : salida;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);  // lives to the end of the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QByteArray entrada(reinterpret_cast<const char*>(datos), qsizetype(largo));
    const QString ruta = QDir(carpeta().path()).filePath(QStringLiteral("registro.jsonl"));
    {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        archivo.write(entrada);
    }
    // A fixed "now" keeps runs repeatable.
    RelojVirtual reloj(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));

    QList<Bitacora::Registro> registros;
    {
        Bitacora bitacora(ruta, reloj);
        for (const Bitacora::Registro& r : bitacora.registros()) {
            try {
                if (!(Bitacora::Registro::decodificar(r.codificar()) == r))
                    std::abort();
            } catch (const ErrorJson&) {
                std::abort();
            }
        }
        bitacora.guardar();
        bitacora.vaciar();
        if (bitacora.fallaEscritura() || leer(ruta) != reescrito(entrada))
            std::abort();

        if (!bitacora.registros().isEmpty()) {
            bitacora.agregarTraza(bitacora.registros().first().id, Bitacora::Traza::Tipo::lectura,
                                  QStringLiteral("leído / «otra vez»"));
            bitacora.cambiarRegistro(bitacora.registros().last().id,
                                     [](Bitacora::Registro& r) { r.nota = QStringLiteral("revisado"); });
        }
        bitacora.empezar(QStringLiteral("quita el final"), QStringLiteral("playa.mov"), 12.5);
        registros = bitacora.registros();
    }  // the destructor waits for the file

    const Bitacora otra(ruta, reloj);
    if (!(otra.registros() == registros))
        std::abort();
    return 0;
}
