#include "chat/ServidorIxa.h"

#include "training/records/ServidorLocal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStringDecoder>

#include <QCoro/QCoroTimer>

#include <memory>


using namespace std::chrono_literals;

namespace {

constexpr quint16 puertoFijo = 8710;
constexpr int sondeosTrasLanzar = 180;
constexpr auto esperaSondeo = 1500ms;
constexpr auto esperaChat = 120s;
// How long a replaced server may take to let go of the port.
constexpr auto esperaRelevo = 3s;
constexpr int maximoTokens = 400;
constexpr double temperatura = 0.4;
constexpr int largoFalla = 200;

std::chrono::milliseconds pausaSondeo = 1s;

const QString textoNoArranco = QStringLiteral("El modelo no arrancó (artefactos/servidor-consola.log)");

QUrl urlDe(const QString& ruta)
{
    return urlLocal(ServidorIxa::puerto(), ruta);
}

// Failures below the HTTP layer (connection, time-out, proxy); the rest are replies to read.
bool fallaDeTransporte(QNetworkReply::NetworkError e)
{
    return e != QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied;
}

} // namespace

ServidorIxa::ServidorIxa(QObject* padre) : QObject(padre)
{
    if (auto* app = QCoreApplication::instance())
        observador_ = connect(app, &QCoreApplication::aboutToQuit, this, &ServidorIxa::detener);
}

ServidorIxa::~ServidorIxa()
{
    disconnect(observador_);
    // Listeners hear nothing from an object being torn down; the server still gets its SIGTERM.
    blockSignals(true);
    soltarProceso();
}

quint16 ServidorIxa::puerto()
{
    static const quint16 p = puertoLocal("TAVRO_SERVIDOR_IXA_PUERTO", puertoFijo);
    return p;
}

QUrl ServidorIxa::base()
{
    return urlLocal(puerto());
}

void ServidorIxa::fijarPausaSondeo(std::chrono::milliseconds pausa)
{
    pausaSondeo = pausa;
}

void ServidorIxa::ponerEstado(const Estado& estado)
{
    if (estado_ == estado)
        return;
    estado_ = estado;
    emit cambio();
}

void ServidorIxa::ponerProceso(QProcess* proceso)
{
    if (proceso_ == proceso)
        return;
    proceso_ = proceso;
    emit cambio();
}

void ServidorIxa::soltarProceso()
{
    QProcess* p = proceso_;
    if (!p)
        return;
    ponerProceso(nullptr);
    soltarServidor(p);
}

void ServidorIxa::detener()
{
    // A start under way ends quietly: it neither probes on nor reports its server as failed.
    ++generacion_;
    enCurso_ = false;
    soltarProceso();
    ponerEstado(Estado::apagado());
}

QCoro::Task<bool> ServidorIxa::responde()
{
    Peticion pedido{urlDe(QStringLiteral("v1/models"))};
    pedido.espera = int(esperaSondeo.count());
    const TransferenciaPropia respuesta(pedirLocal(pedido));
    co_await respuesta->fin();
    co_return respuesta->estadoHttp() == 200 && !fallaDeTransporte(respuesta->error());
}

QCoro::Task<QString> ServidorIxa::conversar(QJsonArray mensajes)
{
    const QJsonObject cuerpo{
        {QStringLiteral("messages"), mensajes},
        {QStringLiteral("max_tokens"), maximoTokens},
        {QStringLiteral("temperature"), temperatura},
    };
    Peticion peticion{urlDe(QStringLiteral("v1/chat/completions")), "POST"};
    peticion.cabeceras = {{"Content-Type", "application/json"}};
    peticion.espera = int(std::chrono::duration_cast<std::chrono::milliseconds>(esperaChat).count());
    peticion.cuerpo = QJsonDocument(cuerpo).toJson(QJsonDocument::Compact);
    const TransferenciaPropia respuesta(pedirLocal(peticion));
    co_await respuesta->fin();

    const std::optional<int> estadoHttp = respuesta->estadoHttp();
    if (!estadoHttp || fallaDeTransporte(respuesta->error())) {
        if (respuesta->error() != QNetworkReply::NoError)
            throw Falla(QStringLiteral("QNetworkReply"), int(respuesta->error()), respuesta->textoError());
    }
    const int estado = estadoHttp.value_or(0);
    const QByteArray datos = respuesta->leerTodo();
    const QJsonObject objeto = QJsonDocument::fromJson(datos).object();
    if (estado == 200) {
        const QJsonValue eleccion = objeto.value(QLatin1String("choices")).toArray().at(0);
        const QJsonValue contenido = eleccion.toObject().value(QLatin1String("message")).toObject().value(
            QLatin1String("content"));
        if (contenido.isString())
            co_return contenido.toString().trimmed();
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8.decode(datos);
    throw Falla(QStringLiteral("Ixa"), estado,
                utf8.hasError() ? QStringLiteral("Sin respuesta") : texto.left(largoFalla));
}

QCoro::Task<> ServidorIxa::arrancar(QUrl carpeta, std::optional<QString> checkpoint)
{
    // One start at a time, from the very first probe: a start that overlapped another one's probe would
    // launch a second child and leave the first one running for ever.
    if (enCurso_ || estado_.caso() == Estado::Caso::arrancando)
        co_return;
    enCurso_ = true;
    const int generacion = ++generacion_;
    QPointer<ServidorIxa> yo(this);
    // True while this start is still the current one (no stop came, the controller lives).
    const auto vigente = [yo, generacion] { return yo && yo->generacion_ == generacion; };
    const auto soltar = qScopeGuard([vigente, yo] {
        if (vigente())
            yo->enCurso_ = false;
    });

    // A server a console that died left running would answer the probe below, for its own model.
    co_await despejarHuerfanos();
    if (!vigente())
        co_return;
    const bool ya = co_await responde();
    if (!vigente())
        co_return;
    if (ya) {
        ponerEstado(Estado::listo());
        co_return;
    }
    if (!checkpoint) {
        ponerEstado(Estado::error(QStringLiteral("El entrenamiento no dice dónde quedó el modelo (checkpoint)")));
        co_return;
    }
    const QString ruta = carpeta.toLocalFile();
    const QDir dir(ruta);
    const QString programa = dir.filePath(QStringLiteral(".venv/bin/mlx_lm.server"));
    const QFileInfo info(programa);
    if (!info.isFile() || !info.isExecutable()) {
        ponerEstado(Estado::error(QStringLiteral("No encuentro ") + programa));
        co_return;
    }

    ponerEstado(Estado::arrancando());

    // A server launched earlier that no longer answers is ended before its successor takes the port.
    if (QPointer<QProcess> anterior = proceso_.data()) {
        soltarProceso();
        const auto hasta = std::chrono::steady_clock::now() + esperaRelevo;
        while (anterior && anterior->state() != QProcess::NotRunning && std::chrono::steady_clock::now() < hasta)
            co_await QCoro::sleepFor(20ms);
        if (!vigente())
            co_return;
    }

    auto* p = new QProcess(this);
    p->setProgram(programa);
    p->setArguments({QStringLiteral("--model"), *checkpoint, QStringLiteral("--port"), QString::number(puerto())});
    p->setWorkingDirectory(ruta);
    p->setStandardInputFile(QProcess::nullDevice());

    const QString rutaLog = dir.filePath(QStringLiteral("artefactos/servidor-consola.log"));
    QDir().mkpath(QFileInfo(rutaLog).absolutePath());
    if (QFile log(rutaLog); log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        log.close();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->setStandardOutputFile(rutaLog, QIODevice::Truncate);
    } else {
        p->setProcessChannelMode(QProcess::ForwardedChannels);
    }

    // In a group of its own, which every stop signals; the kernel ends it with the app, even when
    // the app dies without quitting.
    prepararServidor(p);

    p->start();
    // Known at once, so a stop while it is still coming up reaches it.
    ponerProceso(p);
    const QPointer<QProcess> lanzado(p);
    while (lanzado && lanzado->state() == QProcess::Starting) {
        // QCoro's signal awaiter hands QProcess's private-signal tag on as a null reference; a
        // short poll waits as well.
        co_await QCoro::sleepFor(5ms);
        if (!vigente())
            co_return;
    }
    // A child that started and already ended is the probe loop's to report; only a refused launch is an error here.
    if (lanzado && lanzado->state() == QProcess::NotRunning && lanzado->error() == QProcess::FailedToStart) {
        const QString texto = lanzado->errorString();
        ponerProceso(nullptr);
        lanzado->deleteLater();
        ponerEstado(Estado::error(texto));
        co_return;
    }

    for (int intento = 0;; ++intento) {
        co_await QCoro::sleepFor(pausaSondeo);
        if (!vigente())
            co_return;
        const bool listo = co_await responde();
        if (!vigente())
            co_return;
        if (listo) {
            ponerEstado(Estado::listo());
            co_return;
        }
        const bool vivo = lanzado && lanzado == proceso_ && lanzado->state() != QProcess::NotRunning;
        if (!vivo || intento == sondeosTrasLanzar - 1)
            break;
    }
    if (lanzado == proceso_)
        soltarProceso();
    ponerEstado(Estado::error(textoNoArranco));
}
