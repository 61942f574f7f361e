// Bringing a picture or a video into a presentation's package.
#include "presentations/document/MiCuenta.h"
#include "presentations/document/ObraEditable.h"

#include "design/ElegirArchivos.h"

#include "creations/Nube.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <limits>

namespace {

// Writes into imagenes/ under a name nothing in the package has yet; the relative path, or nothing.
std::optional<QString> copiarAImagenes(const QString& carpeta, const QString& nombreArchivo, const QByteArray& bytes)
{
    const QString imagenes = carpeta + QStringLiteral("/imagenes");
    QDir().mkpath(imagenes);
    const QFileInfo info(nombreArchivo);
    const QString base = info.completeBaseName();
    const QString extension = info.suffix().toLower();
    QString nombre = nombreArchivo;
    for (int contador = 2;; ++contador) {
        QFile archivo(imagenes + QLatin1Char('/') + nombre);
        // NewOnly: a file that appeared meanwhile is never overwritten.
        if (archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A full disk may refuse only the buffered tail: the flush and the close count too.
            const bool entero = archivo.write(bytes) == bytes.size() && archivo.flush();
            archivo.close();
            if (!entero || archivo.error() != QFileDevice::NoError) {
                archivo.remove();
                return std::nullopt;
            }
            return QStringLiteral("imagenes/") + nombre;
        }
        if (!QFileInfo::exists(archivo.fileName()) && !QFileInfo(archivo.fileName()).isSymLink())
            return std::nullopt; // not taken, just not writable
        nombre = extension.isEmpty() ? QStringLiteral("%1-%2").arg(base).arg(contador)
                                     : QStringLiteral("%1-%2.%3").arg(base).arg(contador).arg(extension);
    }
}

// A `ruta` that would write outside the package: not a plain relative path, or an existing folder
// or file on the way that resolves elsewhere. A folder that is merely missing is not an escape.
bool rutaEscapa(const QString& carpeta, const QString& ruta)
{
    if (ruta.isEmpty() || ruta.startsWith(QLatin1Char('/')) || ruta.startsWith(QLatin1Char('~'))
        || ruta.contains(QLatin1Char('\\')) || ruta.contains(QChar(0)))
        return true;
    const QStringList segmentos = ruta.split(QLatin1Char('/'));
    for (const QString& s : segmentos)
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."))
            return true;
    const QString base = QFileInfo(carpeta).canonicalFilePath();
    if (base.isEmpty())
        return false;
    QString actual = base;
    for (qsizetype k = 0; k < segmentos.size(); ++k) {
        const QFileInfo info(actual + QLatin1Char('/') + segmentos.at(k));
        if (!info.exists() && !info.isSymLink())
            return false;
        if (k + 1 == segmentos.size())
            return info.isSymLink();
        const QString canonica = info.canonicalFilePath();
        if (canonica.isEmpty() || !canonica.startsWith(base + QLatin1Char('/')))
            return true;
        actual = canonica;
    }
    return false;
}

} // namespace

std::optional<QString> ObraEditable::elegirMedio(QWidget* padre)
{
    const QStringList elegidos = elegirArchivos(
        {QStringLiteral("Elige una imagen o un vídeo"), {TipoArchivo::imagen, TipoArchivo::video}, false}, padre);
    if (elegidos.isEmpty())
        return std::nullopt;
    return elegidos.constFirst();
}

QCoro::Task<std::optional<QString>> ObraEditable::importarMedio(QString archivo)
{
    // Counted until the caller has its result: whoever waits for imports to end (the assistant,
    // before the service rewrites the presentation) then sees the picture stored.
    struct Contada {
        QPointer<ObraEditable> obra;
        explicit Contada(ObraEditable* o) : obra(o) { ++obra->importando_; }
        ~Contada()
        {
            if (obra && --obra->importando_ == 0)
                QMetaObject::invokeMethod(obra, &ObraEditable::importacionesTerminadas, Qt::QueuedConnection);
        }
    };
    const Contada contada(this);
    // Copies: nothing below touches the document after a wait.
    const std::optional<qint64> cuenta = cuentaId_;
    const QString carpeta = carpeta_;
    const QString nombreArchivo = QFileInfo(archivo).fileName();

    auto lectura = QtConcurrent::run([archivo] {
        return leerArchivoRegular(archivo, std::numeric_limits<qint64>::max());
    });
    const std::optional<QByteArray> bytes = co_await lectura;
    if (!bytes)
        co_return std::nullopt;

    if (!cuenta) {
        auto copia = QtConcurrent::run([carpeta, nombreArchivo, datos = *bytes] {
            return copiarAImagenes(carpeta, nombreArchivo, datos);
        });
        co_return co_await copia;
    }

    const auto tipo = tipoDeRecurso(QFileInfo(archivo).suffix().toLower());
    if (!tipo)
        co_return std::nullopt;
    Nube::Recurso recurso;
    try {
        auto subida = Nube::subirRecurso(*cuenta, *bytes, *tipo, nombreArchivo);
        recurso = co_await subida;
    } catch (...) {
        co_return std::nullopt;
    }
    // The service names the place; a path that would leave the package is refused. The cloud
    // holds the file already, so a local copy that cannot be written only costs the preview
    // until the next download.
    auto escritura = QtConcurrent::run([carpeta, ruta = recurso.ruta, datos = *bytes]() -> bool {
        if (rutaEscapa(carpeta, ruta))
            return false;
        if (const auto destino = destinoEnPaquete(carpeta, ruta, true))
            escribirArchivoEntero(*destino, datos);
        return true;
    });
    if (!co_await escritura)
        co_return std::nullopt;
    co_return recurso.ruta;
}
