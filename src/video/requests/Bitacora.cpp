#include "video/requests/Bitacora.h"

#include "platform/ArchivoRegular.h"
#include "service/RelojServicio.h"
#include "video/model/ErrorJson.h"
#include "video/model/Json.h"
#include "video/requests/CarpetaVideo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QJsonArray>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QThreadPool>
#include <QWaitCondition>

#include <cmath>
#include <utility>

namespace {

double numeroFinito(const QJsonObject& o, const QString& clave)
{
    const double d = Json::numero(o, clave);
    // Read as infinity it could not be written back: the line stays as it is instead.
    if (!std::isfinite(d))
        throw ErrorJson(ErrorJson::Clase::valorInvalido,
                        QStringLiteral("«%1» no es un número finito.").arg(clave), clave);
    return d;
}

// ISO 8601 to the second with its zone, as the log has always been written.
QDateTime leerFecha(const QJsonObject& o, const QString& clave)
{
    static const QRegularExpression forma(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    const QString texto = Json::texto(o, clave);
    QDateTime fecha = forma.match(texto).hasMatch() ? QDateTime::fromString(texto, Qt::ISODate).toUTC() : QDateTime();
    // A zone can carry the year out of four digits, which could not be written back.
    if (!fecha.isValid() || fecha.date().year() < 1 || fecha.date().year() > 9999)
        throw ErrorJson(ErrorJson::Clase::valorInvalido,
                        QStringLiteral("«%1» no es una fecha válida para «%2».").arg(texto, clave), clave);
    return fecha;
}

QString escribirFecha(const QDateTime& fecha)
{
    const QDateTime utc = fecha.toUTC();
    // Only what the reader takes back: four-digit years.
    if (!utc.isValid() || utc.date().year() < 1 || utc.date().year() > 9999)
        throw ErrorJson(ErrorJson::Clase::valorInvalido, QStringLiteral("La fecha del registro no se puede escribir."),
                        QStringLiteral("fecha"));
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

void ponerOpcional(QJsonObject& o, const QString& clave, const std::optional<QString>& valor)
{
    if (valor)
        o.insert(clave, *valor);
}

// The file's text: each line that is there, a line feed after each; a single line feed when none is.
std::optional<QString> escribirArchivo(const QString& ruta, const QList<QByteArray>& lineas)
{
    qsizetype total = 1;
    for (const QByteArray& linea : lineas)
        total += linea.size() + 1;
    QByteArray texto;
    texto.reserve(total);
    for (const QByteArray& linea : lineas) {
        if (linea.isEmpty())
            continue;
        texto += linea;
        texto += '\n';
    }
    if (texto.isEmpty())
        texto = "\n";

    const QFileInfo info(ruta);
    const auto falla = [&](const QString& motivo) {
        return QStringLiteral("No pude guardar %1: %2.").arg(info.fileName(), motivo);
    };
    if (info.isDir())
        return falla(QStringLiteral("en su lugar hay una carpeta"));
    // The folder may have been removed while the console ran.
    if (!QDir().mkpath(info.absolutePath()))
        return falla(QStringLiteral("no pude crear la carpeta %1").arg(QDir::toNativeSeparators(info.absolutePath())));
    QFileDevice::FileError clase = QFileDevice::NoError;
    if (escribirArchivoEntero(ruta, texto, nullptr, &clase))
        return std::nullopt;
    switch (clase) {
    case QFileDevice::PermissionsError: return falla(QStringLiteral("no tengo permiso para escribir en su carpeta"));
    case QFileDevice::OpenError: return falla(QStringLiteral("no pude crear un archivo en su carpeta"));
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError: return falla(QStringLiteral("el disco no aceptó los datos; quizá está lleno"));
    case QFileDevice::RenameError: return falla(QStringLiteral("no pude reemplazar el archivo anterior"));
    default: return falla(QStringLiteral("el sistema no dejó escribirlo"));
    }
}

} // namespace

// Holds the file's lines and writes them on one worker thread. The window's thread only hands
// over the line that changed; the lines handed over while a write runs go into the next one, so a
// burst of changes costs one more write.
class Bitacora::Escritor {
public:
    Escritor(QString ruta, Bitacora* dueno, QList<QByteArray> lineas)
        : ruta_(std::move(ruta)), dueno_(dueno), lineas_(std::move(lineas))
    {
        hilo_.setMaxThreadCount(1);
    }
    ~Escritor() { esperar(); }

    // The line at `posicion`; one past the last adds it. An empty line is left out of the file.
    void poner(qsizetype posicion, QByteArray linea)
    {
        QMutexLocker bloqueo(&mutex_);
        cambios_.insert(posicion, std::move(linea));
        pedirEscritura();
    }

    void escribir()
    {
        QMutexLocker bloqueo(&mutex_);
        pedirEscritura();
    }

    void esperar()
    {
        QMutexLocker bloqueo(&mutex_);
        while (ocupado_)
            libre_.wait(&mutex_);
    }

    // The outcome of the latest write not yet taken: none, or the failure (none when it was kept).
    std::optional<std::optional<QString>> tomarResultado()
    {
        QMutexLocker bloqueo(&mutex_);
        return std::exchange(resultado_, std::nullopt);
    }

private:
    void pedirEscritura()
    {
        pendiente_ = true;
        if (!ocupado_) {
            ocupado_ = true;
            hilo_.start([this] { trabajar(); });
        }
    }

    void trabajar()
    {
        QMutexLocker bloqueo(&mutex_);
        while (pendiente_) {
            pendiente_ = false;
            QMap<qsizetype, QByteArray> cambios;
            cambios.swap(cambios_);
            bloqueo.unlock();
            // In order of position: new lines come one past the last.
            for (auto it = cambios.begin(); it != cambios.end(); ++it) {
                if (it.key() < lineas_.size())
                    lineas_[it.key()] = std::move(it.value());
                else
                    lineas_.append(std::move(it.value()));
            }
            cambios.clear();
            std::optional<QString> falla = escribirArchivo(ruta_, lineas_);
            bloqueo.relock();
            resultado_ = std::move(falla);
            // Posted while still busy: the owner's destructor waits for this loop, so it is alive.
            Bitacora* dueno = dueno_;
            QMetaObject::invokeMethod(dueno, [dueno] { dueno->recogerResultado(); }, Qt::QueuedConnection);
        }
        ocupado_ = false;
        libre_.wakeAll();
    }

    const QString ruta_;
    Bitacora* const dueno_;
    QList<QByteArray> lineas_;  // the worker's own, once made
    QMutex mutex_;
    QWaitCondition libre_;
    QMap<qsizetype, QByteArray> cambios_;  // the latest line of each position since the last write
    bool pendiente_ = false;
    bool ocupado_ = false;
    std::optional<std::optional<QString>> resultado_;
    QThreadPool hilo_;  // last: destroyed first, once its task has returned
};

QJsonObject Bitacora::Traza::toJson() const
{
    return {
        {QStringLiteral("id"), Json::escribirUuid(id)},
        {QStringLiteral("tipo"), valorCrudo(tipo)},
        {QStringLiteral("texto"), texto},
        {QStringLiteral("ms"), ms},
    };
}

Bitacora::Traza Bitacora::Traza::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("trazas"));
    return {Json::uuid(o, QStringLiteral("id")), Json::caso<Tipo>(o, QStringLiteral("tipo")),
            Json::texto(o, QStringLiteral("texto")), numeroFinito(o, QStringLiteral("ms"))};
}

QJsonObject Bitacora::Registro::toJson() const
{
    QJsonArray lineas;
    for (const Traza& t : trazas)
        lineas.append(t.toJson());
    QJsonObject o{
        {QStringLiteral("id"), Json::escribirUuid(id)},
        {QStringLiteral("fecha"), escribirFecha(fecha)},
        {QStringLiteral("video"), video},
        {QStringLiteral("duracion"), duracion},
        {QStringLiteral("pedido"), pedido},
        {QStringLiteral("trazas"), lineas},
        {QStringLiteral("terminado"), terminado},
    };
    ponerOpcional(o, QStringLiteral("resultado"), resultado);
    ponerOpcional(o, QStringLiteral("operacion"), operacion);
    if (veredicto)
        o.insert(QStringLiteral("veredicto"), valorCrudo(*veredicto));
    ponerOpcional(o, QStringLiteral("correcto"), correcto);
    ponerOpcional(o, QStringLiteral("palabra"), palabra);
    ponerOpcional(o, QStringLiteral("nota"), nota);
    return o;
}

Bitacora::Registro Bitacora::Registro::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("registro"));
    Registro r;
    r.id = Json::uuid(o, QStringLiteral("id"));
    r.fecha = leerFecha(o, QStringLiteral("fecha"));
    r.video = Json::texto(o, QStringLiteral("video"));
    r.duracion = numeroFinito(o, QStringLiteral("duracion"));
    r.pedido = Json::texto(o, QStringLiteral("pedido"));
    for (const QJsonValue& t : Json::arreglo(o, QStringLiteral("trazas")))
        r.trazas.append(Traza::fromJson(t));
    r.resultado = Json::textoOpcional(o, QStringLiteral("resultado"));
    r.operacion = Json::textoOpcional(o, QStringLiteral("operacion"));
    r.terminado = Json::booleano(o, QStringLiteral("terminado"));
    if (Json::presente(o, QStringLiteral("veredicto")))
        r.veredicto = Json::caso<Veredicto>(o, QStringLiteral("veredicto"));
    r.correcto = Json::textoOpcional(o, QStringLiteral("correcto"));
    r.palabra = Json::textoOpcional(o, QStringLiteral("palabra"));
    r.nota = Json::textoOpcional(o, QStringLiteral("nota"));
    return r;
}

QByteArray Bitacora::Registro::codificar() const
{
    return Json::escribir(toJson());
}

Bitacora::Registro Bitacora::Registro::decodificar(const QByteArray& linea)
{
    return fromJson(Json::leer(linea));
}

QString Bitacora::Registro::etiqueta(Veredicto veredicto)
{
    switch (veredicto) {
    case Veredicto::bien: return QStringLiteral("Bien");
    case Veredicto::obvio: return QStringLiteral("Eso es obvio");
    case Veredicto::mal: return QStringLiteral("Estuvo mal");
    }
    return {};
}

Bitacora::Bitacora(QString ruta, RelojServicio& reloj, QObject* parent)
    : QObject(parent), ruta_(std::move(ruta)), reloj_(reloj)
{
    escritor_ = std::make_unique<Escritor>(ruta_, this, leer());
}

Bitacora::~Bitacora()
{
    escritor_->esperar();
}

Bitacora& Bitacora::compartida()
{
    static Bitacora* const bitacora = [] {
        auto* b = new Bitacora(QDir(carpetaVideo()).filePath(QStringLiteral("registro.jsonl")), RelojServicio::sistema());
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, b, &Bitacora::vaciar);
        return b;
    }();
    return *bitacora;
}

QList<QByteArray> Bitacora::leer()
{
    QList<QByteArray> lineas;
    QFile archivo(ruta_);
    if (!archivo.open(QIODevice::ReadOnly))
        return lineas;
    QByteArray texto = archivo.readAll();
    if (texto.startsWith("\xEF\xBB\xBF"))
        texto.remove(0, 3);
    for (QByteArray& linea : texto.split('\n')) {
        if (linea.isEmpty())
            continue;
        Registro registro;
        try {
            registro = Registro::decodificar(linea);
        } catch (const ErrorJson&) {
            // Not a record now, but it is the user's: it goes back into the file where it was.
            lineas.append(std::move(linea));
            continue;
        }
        // Kept as read until the record changes: nothing is encoded at start.
        if (!indice_.contains(registro.id))
            indice_.insert(registro.id, registros_.size());
        lineaDe_.append(lineas.size());
        lineas.append(std::move(linea));
        registros_.append(std::move(registro));
    }
    totalLineas_ = lineas.size();
    return lineas;
}

const Bitacora::Registro* Bitacora::buscarRegistro(const QUuid& id) const
{
    const auto k = posicion(id);
    return k ? &registros_.at(*k) : nullptr;
}

std::optional<qsizetype> Bitacora::posicion(const std::optional<QUuid>& id) const
{
    if (!id)
        return std::nullopt;
    const auto it = indice_.constFind(*id);
    if (it == indice_.constEnd())
        return std::nullopt;
    return *it;
}

QUuid Bitacora::empezar(const QString& pedido, const QString& video, double duracion)
{
    Registro r;
    r.id = QUuid::createUuid();
    r.fecha = reloj_.ahora();
    r.video = video;
    r.duracion = duracion;
    r.pedido = pedido;
    const QUuid id = r.id;
    const qsizetype k = registros_.size();
    if (!indice_.contains(id))
        indice_.insert(id, k);
    lineaDe_.append(totalLineas_++);
    registros_.append(std::move(r));
    inicios_.insert(id, reloj_.ahora());
    marcas_.insert(id, reloj_.monotonoFino());
    actualizar(k, true);
    return id;
}

void Bitacora::anadirTraza(qsizetype k, Traza::Tipo tipo, const QString& texto)
{
    Registro& r = registros_[k];
    // A record of an earlier run is measured from its date, to the millisecond the wall clock gives.
    const auto marca = marcas_.constFind(r.id);
    const double ms = marca != marcas_.cend()
                          ? std::chrono::duration<double, std::milli>(reloj_.monotonoFino() - *marca).count()
                          : double(inicios_.value(r.id, r.fecha).msecsTo(reloj_.ahora()));
    r.trazas.append(Traza{QUuid::createUuid(), tipo, texto, ms});
}

void Bitacora::agregarTraza(const std::optional<QUuid>& id, Traza::Tipo tipo, const QString& texto)
{
    const auto k = posicion(id);
    if (!k)
        return;
    anadirTraza(*k, tipo, texto);
    actualizar(*k);
}

void Bitacora::terminar(const std::optional<QUuid>& id, const QString& resultado,
                        const std::optional<QString>& operacion)
{
    const auto k = posicion(id);
    if (!k)
        return;
    Registro& r = registros_[*k];
    r.resultado = resultado;
    r.operacion = operacion;
    r.terminado = true;
    anadirTraza(*k, Traza::Tipo::resultado, resultado);
    actualizar(*k);
}

void Bitacora::cambiarRegistro(const QUuid& id, const std::function<void(Registro&)>& cambio)
{
    const auto k = posicion(id);
    if (!k)
        return;
    Registro& r = registros_[*k];
    cambio(r);
    r.id = id;  // the index and the open requests' bindings rely on it
    actualizar(*k);
}

void Bitacora::actualizar(qsizetype k, bool nuevo)
{
    // Only this record is encoded again. One that cannot be encoded keeps the line it had (none
    // when it is new); memory keeps the change either way.
    QByteArray linea;
    try {
        linea = registros_.at(k).codificar();
    } catch (const ErrorJson&) {
    }
    if (!linea.isEmpty() || nuevo)
        escritor_->poner(lineaDe_.at(k), std::move(linea));
    else
        escritor_->escribir();
    emit registrosCambio();
}

void Bitacora::guardar()
{
    escritor_->escribir();
}

void Bitacora::vaciar()
{
    escritor_->esperar();
    recogerResultado();
}

void Bitacora::recogerResultado()
{
    if (auto resultado = escritor_->tomarResultado())
        ponerFallaEscritura(std::move(*resultado));
}

void Bitacora::ponerFallaEscritura(std::optional<QString> falla)
{
    if (falla == fallaEscritura_)
        return;
    fallaEscritura_ = std::move(falla);
    emit fallaEscrituraCambio();
}

size_t qHash(const Bitacora::Traza& t, size_t semilla) noexcept
{
    return qHashMulti(semilla, t.id, int(t.tipo), t.texto, t.ms);
}

size_t qHash(const Bitacora::Registro& r, size_t semilla) noexcept
{
    const auto texto = [](const std::optional<QString>& t) { return t ? QStringView(*t) : QStringView(u"\uFFFF"); };
    semilla = qHashMulti(semilla, r.id, r.fecha, r.video, r.duracion, r.pedido, r.terminado);
    semilla = qHashRange(r.trazas.cbegin(), r.trazas.cend(), semilla);
    return qHashMulti(semilla, texto(r.resultado), texto(r.operacion), r.veredicto ? int(*r.veredicto) : -1,
                      texto(r.correcto), texto(r.palabra), texto(r.nota));
}
