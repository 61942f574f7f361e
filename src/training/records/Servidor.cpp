#include "training/records/Servidor.h"

#include "training/records/ServidorLocal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStringDecoder>

#include <QCoro/QCoroTimer>

#include <cmath>
#include <cstdio>
#include <memory>

#include <signal.h>

using namespace std::chrono_literals;

namespace {

constexpr quint16 puertoFijo = 8700;
constexpr int sondeosTrasLanzar = 180;
constexpr auto esperaSalud = 1500ms;
constexpr auto esperaDecision = 60s;
// How long a replaced server may take to let go of the port.
constexpr auto esperaRelevo = 3s;

std::chrono::milliseconds pausaSondeo = 1s;

// What a child without a log leaves for the error: its last lines, from the last bytes it wrote.
constexpr qsizetype lineasGuardadas = 5;
constexpr qsizetype salidaGuardada = 4096;

QUrl urlDe(const QString& ruta)
{
    return urlLocal(Servidor::puerto(), ruta);
}

// The JSON writer would turn these into null without a word.
bool escribible(const QJsonValue& v)
{
    if (v.isDouble())
        return std::isfinite(v.toDouble());
    if (v.isArray()) {
        for (const QJsonValue& x : v.toArray())
            if (!escribible(x))
                return false;
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!escribible(it.value()))
                return false;
    }
    return true;
}

// A text as it stands; any other value as its JSON text.
QString describir(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    QByteArray texto = QJsonDocument(QJsonArray {v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(texto.mid(1, texto.size() - 2));
}

// Reply errors Qt derives from the HTTP status itself, as opposed to failures of the transport.
bool fallaDeHttp(QNetworkReply::NetworkError e)
{
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError)
        || e == QNetworkReply::ProtocolInvalidOperationError
        || (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

} // namespace

Servidor::Falla::Falla(QString dominio, int codigo, QString descripcion)
    : dominio_(std::move(dominio)), codigo_(codigo), descripcion_(std::move(descripcion)),
      utf8_(descripcion_.toUtf8())
{
}

Servidor::Servidor(QObject* parent) : QObject(parent)
{
    if (auto* app = QCoreApplication::instance())
        observador_ = connect(app, &QCoreApplication::aboutToQuit, this, &Servidor::detener);
}

Servidor::~Servidor()
{
    disconnect(observador_);
    // Listeners hear nothing from an object being torn down.
    blockSignals(true);
    detener();
}

quint16 Servidor::puerto()
{
    static const quint16 p = puertoLocal("TAVRO_SERVIDOR_PUERTO", puertoFijo);
    return p;
}

QUrl Servidor::base()
{
    return urlLocal(puerto());
}

void Servidor::fijarPausaSondeo(std::chrono::milliseconds pausa)
{
    pausaSondeo = pausa;
}

void Servidor::ponerEstado(const Estado& estado)
{
    if (estado_ == estado)
        return;
    estado_ = estado;
    emit cambio();
}

void Servidor::ponerProceso(QProcess* proceso)
{
    if (proceso_ == proceso)
        return;
    proceso_ = proceso;
    emit cambio();
}

void Servidor::detener()
{
    QProcess* p = proceso_;
    if (!p)
        return;
    servido_.reset();
    ponerProceso(nullptr);
    // Its output and its end are no longer this controller's concern.
    p->disconnect(this);
    soltarServidor(p);
}

QCoro::Task<std::optional<QString>> Servidor::sondear()
{
    Peticion pedido{urlDe(QStringLiteral("health"))};
    pedido.espera = int(esperaSalud.count());
    const TransferenciaPropia respuesta(pedirLocal(pedido));
    co_await respuesta->fin();

    if (respuesta->error() != QNetworkReply::NoError || respuesta->estadoHttp() != 200)
        co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(respuesta->leerTodo());
    if (!doc.isObject())
        co_return std::nullopt;
    const QJsonValue modelo = doc.object().value(QStringLiteral("model"));
    co_return modelo.isString() ? modelo.toString() : QStringLiteral("Tavro");
}

QCoro::Task<QJsonObject> Servidor::decidir(QJsonObject pedido)
{
    if (!escribible(pedido))
        throw Falla(QStringLiteral("JSON"), 0,
                    QStringLiteral("El pedido no se puede escribir como JSON: lleva un número no finito."));
    const QByteArray cuerpo = QJsonDocument(pedido).toJson(QJsonDocument::Compact);

    Peticion peticion{urlDe(QStringLiteral("v1/decide")), "POST"};
    peticion.cabeceras = {{"Content-Type", "application/json"}};
    peticion.espera = int(std::chrono::duration_cast<std::chrono::milliseconds>(esperaDecision).count());
    peticion.cuerpo = cuerpo;
    const TransferenciaPropia respuesta(pedirLocal(peticion));
    co_await respuesta->fin();

    const std::optional<int> estadoHttp = respuesta->estadoHttp();
    const QNetworkReply::NetworkError error = respuesta->error();
    if (error != QNetworkReply::NoError && (!estadoHttp || !fallaDeHttp(error)))
        throw Falla(QStringLiteral("QNetworkReply"), int(error), respuesta->textoError());

    const QByteArray datos = respuesta->leerTodo();
    const QJsonDocument doc = QJsonDocument::fromJson(datos);
    const QJsonObject objeto = doc.isObject() ? doc.object() : QJsonObject();
    const int estado = estadoHttp.value_or(0);
    if (estado == 200)
        co_return objeto;

    QString descripcion;
    if (objeto.contains(QStringLiteral("detail"))) {
        descripcion = describir(objeto.value(QStringLiteral("detail")));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        descripcion = utf8.decode(datos);
        if (utf8.hasError())
            descripcion = QStringLiteral("error");
    }
    throw Falla(QStringLiteral("Tavro"), estado, descripcion);
}

QCoro::Task<> Servidor::arrancar(QUrl carpeta, std::optional<QString> checkpoint)
{
    Destino destino{QDir::cleanPath(carpeta.toLocalFile()), std::move(checkpoint)};
    // One start at a time, from the very first probe: a start that overlapped another one's probe would
    // launch a second child and leave the first one running for ever. The later request is not lost.
    if (enCurso_) {
        pendiente_ = std::move(destino);
        co_return;
    }
    enCurso_ = true;
    QPointer<Servidor> yo(this);
    const auto soltar = qScopeGuard([yo] {
        if (yo)
            yo->enCurso_ = false;
    });
    std::optional<Destino> siguiente = std::move(destino);
    while (siguiente && yo) {
        co_await arrancarUno(*std::exchange(siguiente, std::nullopt));
        if (yo)
            siguiente = std::exchange(yo->pendiente_, std::nullopt);
    }
    if (!yo)
        co_return;
    enCurso_ = false;
    // A child that ended while the start looked elsewhere.
    if (proceso_ && proceso_->state() == QProcess::NotRunning)
        alTerminar(proceso_);
}

QCoro::Task<> Servidor::arrancarUno(Destino destino)
{
    QPointer<Servidor> yo(this);
    // A server a console that died left running would answer the probe below, for its own project.
    co_await despejarHuerfanos();
    if (!yo)
        co_return;
    // A child that already ended serves nothing: whoever answers now is someone else's server.
    if (proceso_ && proceso_->state() == QProcess::NotRunning)
        detener();
    // Its own child serving another folder or checkpoint answers for the wrong model: it is replaced
    // without asking it.
    if (!proceso_ || servido_ == destino) {
        if (const std::optional<QString> modelo = co_await sondear()) {
            if (yo)
                yo->ponerEstado(Estado::listo(*modelo));
            co_return;
        }
        if (!yo)
            co_return;
    }

    const QDir dir(destino.carpeta);
    const QString programa = dir.filePath(QStringLiteral(".venv/bin/uvicorn"));
    const QFileInfo info(programa);
    if (!info.isFile() || !info.isExecutable()) {
        detener();
        ponerEstado(Estado::error(QStringLiteral("No encuentro ") + programa));
        co_return;
    }

    ponerEstado(Estado::arrancando());

    // A server launched earlier is ended, and gone, before its successor takes the port: until then a
    // probe could be answered by the old model.
    // The whole group goes: a wrapper script's server is its child, not the process started.
    if (QPointer<QProcess> anterior = proceso_.data()) {
        const qint64 grupo = grupoDe(anterior);
        detener();
        for (const bool matar : {false, true}) {
            if (matar)
                senalarServidor(grupo, SIGKILL);
            const auto hasta = std::chrono::steady_clock::now() + esperaRelevo;
            while (servidorVivo(grupo) && std::chrono::steady_clock::now() < hasta)
                co_await QCoro::sleepFor(20ms);
            if (!yo)
                co_return;
            if (!servidorVivo(grupo))
                break;
        }
    }

    auto* p = new QProcess(this);
    p->setProgram(programa);
    p->setArguments({QStringLiteral("tavro.servidor:app"), QStringLiteral("--port"), QString::number(puerto())});
    p->setWorkingDirectory(destino.carpeta);
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    if (destino.checkpoint)
        entorno.insert(QStringLiteral("TAVRO_CHECKPOINT"), *destino.checkpoint);
    p->setProcessEnvironment(entorno);
    p->setStandardInputFile(QProcess::nullDevice());
    p->setProcessChannelMode(QProcess::MergedChannels);

    const QString rutaLog = dir.filePath(QStringLiteral("artefactos/servidor-consola.log"));
    salida_.clear();
    if (QFile log(rutaLog); log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        log.close();
        conLog_ = true;
        p->setStandardOutputFile(rutaLog, QIODevice::Truncate);
    } else {
        // No log to point the user at: the output still reaches the app's own, and its last lines are kept
        // to tell why the server failed.
        conLog_ = false;
        connect(p, &QProcess::readyReadStandardOutput, this, [this, p] { leerSalida(p); });
    }
    connect(p, &QProcess::finished, this, [this, p] { alTerminar(p); });

    // In a group of its own, which every stop signals; the kernel ends it with the app, even when
    // the app dies without quitting.
    prepararServidor(p);

    p->start();
    while (p->state() == QProcess::Starting) {
        // QCoro's signal awaiter hands QProcess's private-signal tag on as a null reference; a
        // short poll waits as well.
        co_await QCoro::sleepFor(5ms);
        if (!yo)
            co_return;
    }
    // A child that started and already ended is the probe loop's to report; only a refused launch is an error here.
    if (p->state() == QProcess::NotRunning && p->error() == QProcess::FailedToStart) {
        servido_.reset();
        ponerEstado(Estado::error(p->errorString()));
        p->deleteLater();
        co_return;
    }

    servido_ = destino;
    ponerProceso(p);
    const QPointer<QProcess> lanzado(p);
    for (int intento = 0;; ++intento) {
        co_await QCoro::sleepFor(pausaSondeo);
        if (!yo)
            co_return;
        const std::optional<QString> modelo = co_await sondear();
        if (!yo)
            co_return;
        const bool vivo = lanzado && lanzado == proceso_ && lanzado->state() != QProcess::NotRunning;
        if (modelo && vivo) {
            ponerEstado(Estado::listo(*modelo));
            co_return;
        }
        if (!vivo || intento == sondeosTrasLanzar - 1)
            break;
    }
    if (lanzado)
        leerSalida(lanzado);
    ponerEstado(Estado::error(textoFalla(QStringLiteral("El servidor no arrancó"))));
    detener();
}

void Servidor::leerSalida(QProcess* p)
{
    if (conLog_)
        return;
    const QByteArray datos = p->readAllStandardOutput();
    if (datos.isEmpty())
        return;
    // Still the app's output too, as when the child shares it.
    std::fwrite(datos.constData(), 1, size_t(datos.size()), stdout);
    std::fflush(stdout);
    salida_ += datos;
    if (salida_.size() > salidaGuardada)
        salida_.remove(0, salida_.size() - salidaGuardada);
}

void Servidor::alTerminar(QProcess* p)
{
    // A start in progress watches its own child; a stopped one is no longer ours.
    if (p != proceso_.data() || enCurso_)
        return;
    leerSalida(p);
    servido_.reset();
    ponerProceso(nullptr);
    p->deleteLater();
    ponerEstado(Estado::error(textoFalla(QStringLiteral("El servidor se cerró"))));
}

QString Servidor::textoFalla(const QString& base) const
{
    if (conLog_)
        return base + QStringLiteral(" (artefactos/servidor-consola.log)");
    QStringList lineas;
    for (const QString& l : QString::fromUtf8(salida_).split(u'\n'))
        if (!l.trimmed().isEmpty())
            lineas << l.trimmed();
    if (lineas.isEmpty())
        return base + QStringLiteral(" y no escribió nada.");
    return base + QStringLiteral(". Lo último que escribió:\n") + lineas.mid(std::max<qsizetype>(0, lineas.size() - lineasGuardadas)).join(u'\n');
}
