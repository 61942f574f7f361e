/*
 * Sends requests to the service as coroutines and sorts the outcome: the body for a status from
 * 200 to 299, `Falla` for other answers, `ErrorRed` when the transport failed. `pedirAPI` refuses
 * keys that were ended and then shares `enviar` with `pedirDespedida`, which skips that check;
 * `pedirWeb` goes through `pedirAPI` with the web session's cookie. The session, the shared key,
 * the ended keys, the expiry action and two clients live in function statics. They are read and
 * written without locks, which presumes a single calling thread.
 */
#include "service/API.h"

#include "platform/Red.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>

namespace API {

namespace {

// Walks arrays and objects to any depth and stops at the first NaN or infinity. Empty containers
// and the other JSON types count as finite.
bool todoFinito(const QJsonValue& valor)
{
    switch (valor.type()) {
    case QJsonValue::Double: return std::isfinite(valor.toDouble());
    case QJsonValue::Array: {
        const QJsonArray lista = valor.toArray();
        return std::all_of(lista.begin(), lista.end(), [](const QJsonValue& v) { return todoFinito(v); });
    }
    case QJsonValue::Object: {
        const QJsonObject objeto = valor.toObject();
        return std::all_of(objeto.begin(), objeto.end(), [](const QJsonValue& v) { return todoFinito(v); });
    }
    default: return true;
    }
}

struct Bases {
    QUrl api;
    QUrl web;
};

// Worked out at the first call and kept, so changing the environment variable later has no effect.
// An accepted test address replaces both bases at once.
const Bases& bases()
{
    static const Bases valor = [] {
        const QString prueba = qEnvironmentVariable("TAVRO_SERVICIO");
        if (!prueba.isEmpty()) {
            QUrl url(prueba);
            // Drops any path from the variable: an address ending in /v1 keeps its scheme, host
            // and port.
            url.setPath(QString());
            if (sePuedeProbarCon(url))
                return Bases{url, url};
            // The key and the session would travel in the clear, or to a host nobody checked.
            qWarning("TAVRO_SERVICIO no es https ni http a este equipo: se usa el servicio de Tavro.");
        }
        return Bases{QUrl(QStringLiteral("https://api.tavro.ai")), QUrl(QStringLiteral("https://tavro.ai"))};
    }();
    return valor;
}

// Built on first use, which avoids depending on the order in which statics of different files are
// initialised. The getter and the setter share this one reference.
std::optional<QString>& sesionWebGuardada()
{
    static std::optional<QString> valor;
    return valor;
}

// Empty until `ponerAlExpirar` is called, so `pedirWeb` tests it first. It also runs a copy, which
// lets the action replace the stored one while it is running.
std::function<void()>& alExpirarGuardado()
{
    static std::function<void()> valor;
    return valor;
}

std::optional<QString>& llaveCompartidaGuardada()
{
    static std::optional<QString> valor;
    return valor;
}

// Nothing takes a key out again, so an ended key stays refused until the process exits.
QSet<QString>& llavesTerminadas()
{
    static QSet<QString> llaves;
    return llaves;
}

// Gives the text shown for a transport failure. Codes without a case of their own get
// `porDefecto`, so each caller can word the rest to suit its request.
QString textoDeRed(QNetworkReply::NetworkError codigo, const QString& porDefecto)
{
    // Without the network module nothing was sent: the connection is not to blame.
    if (codigo == QNetworkReply::UnknownNetworkError)
        if (const std::optional<QString> razon = Red::sinModulo())
            return *razon;
    switch (codigo) {
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Tavro tardó demasiado en responder.");
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Tavro respondió con una redirección no permitida.");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("No hay conexión con Tavro.");
    default:
        return porDefecto;
    }
}

// Compares scheme, host and port, filling in a missing port with the scheme's default: https
// without a port equals https with 443, but not https with 8443.
bool mismoOrigen(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

// `utf8_` is made from the member because `m` has already been moved from. That needs `mensaje`
// declared before `utf8_` in the class, since members are initialised in declaration order.
Falla::Falla(QString m, int e, std::optional<QString> t)
    : mensaje(std::move(m)), estado(e), tipo(std::move(t)), utf8_(mensaje.toUtf8())
{
}

ErrorRed::ErrorRed(QNetworkReply::NetworkError c, QString m)
    : codigo(c), mensaje(std::move(m)), utf8_(mensaje.toUtf8())
{
}

ErrorLectura::ErrorLectura(QString m) : mensaje(std::move(m)), utf8_(mensaje.toUtf8()) {}

QString describir(const std::exception& error)
{
    // The bytes of `what()` are read as UTF-8; accents survive only if the exception stores them
    // that way.
    return QString::fromUtf8(error.what());
}

// A stored exception can be looked into only by throwing it again. A null pointer gives a null
// string, and anything not derived from `std::exception` gets the general text.
QString describir(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describir(e);
    } catch (...) {
        return QStringLiteral("Algo salió mal.");
    }
}

// Accepts https to any host, and plain http just to this machine. Other schemes and addresses
// without a host are refused.
bool sePuedeProbarCon(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    return url.host() == QLatin1String("localhost") || Red::actual().esDeEsteEquipo(url.host());
}

QUrl baseAPI() { return bases().api; }
QUrl baseWeb() { return bases().web; }
// Fixed: the environment variable that moves the other two bases does not touch this one.
QUrl baseSala() { return QUrl(QStringLiteral("https://sala.tavro.ai")); }
QString dominioWeb() { return QStringLiteral("tavro.ai"); }

// Appends `ruta` below the base's path: base path /v1 and "chats/a b?" give /v1/chats/a%20b%3F.
// Pass `ruta` without a leading slash, since the empty first part would produce a double one.
QUrl unirRuta(const QUrl& base, const QString& ruta)
{
    QUrl url = base;
    QString camino = base.path(QUrl::FullyEncoded);
    if (!camino.endsWith(QLatin1Char('/')))
        camino += QLatin1Char('/');
    // Each component is encoded on its own so that a blank or a "?" stays in the path.
    const QStringList partes = ruta.split(QLatin1Char('/'));
    QStringList codificadas;
    for (const QString& parte : partes)
        codificadas << QString::fromLatin1(QUrl::toPercentEncoding(parte));
    camino += codificadas.join(QLatin1Char('/'));
    // Strict mode takes the path as already encoded. The default mode would treat it as decoded
    // text and turn each "%" into "%25".
    url.setPath(camino, QUrl::StrictMode);
    return url;
}

namespace {

// Held through a plain owner: the client's own type belongs to the network module.
struct ClienteDeLaApp {
    // Becomes null by itself when the owner is destroyed, which is how `clienteDeLaAppCreado`
    // knows it has to build the pair again. `cliente` is not cleared, so it means nothing while
    // this is null.
    QPointer<QObject> dueno;
    QNetworkAccessManager* cliente = nullptr;
};

// `cual` is 0 for `clienteCompartido` and 1 for `sesionSinCookies`; it is not range-checked.
ClienteDeLaApp& clienteDeLaApp(int cual)
{
    static ClienteDeLaApp clientes[2];
    return clientes[cual];
}

// The shared clients go while the application is still whole: as its children they would go
// in its destructor, where their network thread can still deliver an event to a dying app.
void soltarClientes()
{
    // A client that was never asked for has a null owner, and deleting null does nothing.
    for (int i = 0; i < 2; ++i)
        delete clienteDeLaApp(i).dueno.data();
}

// Creates the client at its first use. The application object must exist by then, as it becomes
// the owner's parent.
QNetworkAccessManager* clienteDeLaAppCreado(int cual)
{
    ClienteDeLaApp& c = clienteDeLaApp(cual);
    if (!c.dueno) {
        // The static makes the registration happen once, although this branch runs for each of the
        // two clients.
        static const bool registrado = [] {
            qAddPostRoutine(soltarClientes);
            return true;
        }();
        Q_UNUSED(registrado);
        c.dueno = new QObject(QCoreApplication::instance());
        c.cliente = Red::actual().nuevoCliente(Red::Clase::servicio, c.dueno);
    }
    return c.cliente;
}

} // namespace

QNetworkAccessManager* clienteCompartido()
{
    return clienteDeLaAppCreado(0);
}

// Made with the same settings as the shared client but kept apart from it. `pedirWeb` uses it and
// writes its cookie as a header instead.
QNetworkAccessManager* sesionSinCookies()
{
    return clienteDeLaAppCreado(1);
}

// A new client at each call, never stored here; the caller keeps the result and provides the
// owner.
QNetworkAccessManager* clienteEfimero(QObject* dueno) { return Red::actual().nuevoCliente(Red::Clase::servicio, dueno); }

std::optional<QString> sesionWeb() { return sesionWebGuardada(); }
void ponerSesionWeb(const std::optional<QString>& sesion) { sesionWebGuardada() = sesion; }
// Replaces the previous action; an empty function switches it off.
void ponerAlExpirar(std::function<void()> accion) { alExpirarGuardado() = std::move(accion); }
std::optional<QString> llaveCompartida() { return llaveCompartidaGuardada(); }
void ponerLlaveCompartida(const std::optional<QString>& llave)
{
    // A screen that kept the key of a session that ended since does not bring it back.
    llaveCompartidaGuardada() = llave && llaveTerminada(*llave) ? std::nullopt : llave;
}

// From here on `pedirAPI` throws for this key and `ponerLlaveCompartida` stores nothing in its
// place. The shared key is cleared only if it is this one, so a newer sign-in is left alone.
void terminarLlave(const QString& llave)
{
    llavesTerminadas().insert(llave);
    if (llaveCompartidaGuardada() == llave)
        llaveCompartidaGuardada().reset();
}

bool llaveTerminada(const QString& llave) { return llavesTerminadas().contains(llave); }

QString textoSesionTerminada()
{
    return QStringLiteral("Tu sesión en este equipo terminó: entra de nuevo con tu TAVRO ID.");
}

// Names match in any case, and repeated headers are joined with ", " in the order they came. A
// missing header gives an empty value, as does one sent empty; `tiene` tells them apart.
QByteArray RespuestaHttp::cabecera(const QByteArray& nombre) const
{
    QList<QByteArray> valores;
    for (const auto& [clave, valor] : cabeceras)
        if (clave.compare(nombre, Qt::CaseInsensitive) == 0)
            valores << valor;
    return valores.join(", ");
}

bool RespuestaHttp::tiene(const QByteArray& nombre) const
{
    for (const auto& par : cabeceras)
        if (par.first.compare(nombre, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Picks the message in this order: a string `detail`, then `error.message`, then the `msg` of the
// first entry in a `detail` list, then "Error 404" with the status at hand. So
// {"detail":[{"msg":"Falta el nombre"}]} reads "Falta el nombre".
Falla fallaDeRespuesta(int estado, const QByteArray& cuerpo)
{
    const QString porDefecto = QString::fromUtf8("Error %1").arg(estado);
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(cuerpo, &error);
    // A body that is not a JSON object, such as an HTML page from a proxy, keeps just the status.
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        return Falla(porDefecto, estado);
    const QJsonObject objeto = documento.object();
    const QJsonValue detalle = objeto.value(QLatin1String("detail"));
    const QJsonValue errorServicio = objeto.value(QLatin1String("error"));

    // Read before the message is chosen, so the type is kept even when the text comes from
    // `detail`.
    std::optional<QString> tipo;
    if (errorServicio.isObject() && errorServicio.toObject().value(QLatin1String("type")).isString())
        tipo = errorServicio.toObject().value(QLatin1String("type")).toString();

    if (detalle.isString())
        return Falla(detalle.toString(), estado, tipo);
    if (errorServicio.isObject() && errorServicio.toObject().value(QLatin1String("message")).isString())
        return Falla(errorServicio.toObject().value(QLatin1String("message")).toString(), estado, tipo);
    if (detalle.isArray()) {
        const QJsonArray lista = detalle.toArray();
        // Starts false for an empty list, which keeps `first()` below from being called on it.
        bool todosObjetos = !lista.isEmpty();
        for (const QJsonValue& v : lista)
            todosObjetos = todosObjetos && v.isObject();
        if (todosObjetos && lista.first().toObject().value(QLatin1String("msg")).isString())
            return Falla(lista.first().toObject().value(QLatin1String("msg")).toString(), estado, tipo);
    }
    return Falla(porDefecto, estado, tipo);
}

namespace {
QCoro::Task<QByteArray> enviar(QUrl url, QString metodo, std::optional<QString> llave, std::optional<QJsonObject> cuerpo,
                               std::optional<QString> cookie, QNetworkAccessManager* cliente,
                               std::function<void(const RespuestaHttp&)> alResponder);
} // namespace

// Arguments come by value because the coroutine outlives the call expression; `cliente` is a bare
// pointer and must last until the request ends. A refusal is delivered when the task is awaited.
QCoro::Task<QByteArray> pedirAPI(QUrl url, QString metodo, std::optional<QString> llave,
                                 std::optional<QJsonObject> cuerpo, std::optional<QString> cookie,
                                 QNetworkAccessManager* cliente, std::function<void(const RespuestaHttp&)> alResponder)
{
    // Whatever was started before a sign-out goes no further with the key it ended.
    if (llave && llaveTerminada(*llave))
        throw Falla(textoSesionTerminada());
    co_return co_await enviar(std::move(url), std::move(metodo), std::move(llave), std::move(cuerpo), std::move(cookie),
                              cliente, std::move(alResponder));
}

// Takes a key even after `terminarLlave`, so a sign-out can end the key first and still send its
// last request with it.
QCoro::Task<QByteArray> pedirDespedida(QUrl url, QString metodo, QString llave, QNetworkAccessManager* cliente)
{
    co_return co_await enviar(std::move(url), std::move(metodo), std::move(llave), std::nullopt, std::nullopt, cliente, {});
}

namespace {
QCoro::Task<QByteArray> enviar(QUrl url, QString metodo, std::optional<QString> llave, std::optional<QJsonObject> cuerpo,
                               std::optional<QString> cookie, QNetworkAccessManager* cliente,
                               std::function<void(const RespuestaHttp&)> alResponder)
{
    Peticion peticion{url, metodo.toLatin1()};
    peticion.espera = 20000;
    peticion.propia = true;
    peticion.cabeceras = {{"Accept-Language", "es"}, {"X-Tavro", "1"}, {"User-Agent", "Tavro (Mac; macos)"}};
    if (llave)
        peticion.cabeceras.emplace_back("Authorization", "Bearer " + llave->toUtf8());
    if (cookie)
        peticion.cabeceras.emplace_back("Cookie", "tavro_sesion=" + cookie->toUtf8());
    if (cuerpo) {
        // JSON has no NaN or infinity; the writer would send null in their place.
        if (!todoFinito(*cuerpo))
            throw Falla(QStringLiteral("La petición lleva un número que no se puede escribir en JSON."));
        peticion.cabeceras.emplace_back("Content-Type", "application/json");
        peticion.cuerpo = QJsonDocument(*cuerpo).toJson(QJsonDocument::Compact);
    }

    const TransferenciaPropia respuesta(Red::actual().enviar(cliente, peticion));
    // Status, headers and body are read after this wait, when the transfer is complete.
    co_await respuesta->fin();
    const std::optional<int> estadoHttp = respuesta->estadoHttp();
    const QNetworkReply::NetworkError codigo = respuesta->error();
    // The 0 for a missing status never reaches `alResponder`, because that case throws below.
    const RespuestaHttp cabeza{estadoHttp.value_or(0), respuesta->cabeceras()};
    const QByteArray cuerpoRespuesta = respuesta->leerTodo();

    // A status line followed by a lost connection or a body shorter than its length is a
    // transport failure too, whatever the status said. The length counts where the body arrives
    // as sent (not decompressed on the way).
    bool conLargo = false;
    // `conLargo` stays false when the header is missing, does not parse or is skipped for an
    // encoded body, and then no length is compared. A stated 500 with 320 bytes received counts as
    // cut short.
    const qint64 largo = cabeza.tiene("Content-Encoding") ? 0 : cabeza.cabecera("Content-Length").trimmed().toLongLong(&conLargo);
    const bool corto = conLargo && cuerpoRespuesta.size() < largo;
    // Qt places connection and proxy errors below `ContentAccessDenied`. Codes from there up, such
    // as the one for a 404, come with a real answer and must go on to `fallaDeRespuesta`.
    const bool transporte =
        corto || (codigo > QNetworkReply::NoError && codigo < QNetworkReply::ContentAccessDenied);
    if (!estadoHttp || transporte || codigo == QNetworkReply::InsecureRedirectError
        || codigo == QNetworkReply::TooManyRedirectsError || codigo == QNetworkReply::OperationCanceledError) {
        // Nothing cancels these requests but the idle time-out.
        const auto causa = codigo == QNetworkReply::OperationCanceledError ? QNetworkReply::TimeoutError
                           : codigo == QNetworkReply::NoError              ? QNetworkReply::RemoteHostClosedError
                                                                           : codigo;
        // A body cut short without an error code arrives here as `RemoteHostClosedError`, which
        // has no case in `textoDeRed` and so gets this general text.
        throw ErrorRed(causa, textoDeRed(causa, QStringLiteral("No se pudo hablar con Tavro.")));
    }
    const int estado = *estadoHttp;
    // Runs for every status that gets this far, before a failure is thrown, so the caller sees the
    // headers of error answers too.
    if (alResponder)
        alResponder(cabeza);
    if (estado >= 200 && estado <= 299)
        co_return cuerpoRespuesta;
    throw fallaDeRespuesta(estado, cuerpoRespuesta);
}
} // namespace

QCoro::Task<QByteArray> pedirWeb(QString ruta, QString metodo, std::optional<QJsonObject> cuerpo)
{
    const QUrl referencia(ruta, QUrl::StrictMode);
    // A reference with a host of its own replaces the base's host here, so the check has to look
    // at the resolved address and not at `ruta`.
    const QUrl destino = baseWeb().resolved(referencia);
    // The web session cookie goes to the web origin only.
    if (!referencia.isValid() || !destino.isValid() || !mismoOrigen(destino, baseWeb()))
        throw Falla(QString::fromUtf8("Ruta no válida"));
    // Copied before the wait, since someone may sign in or out while the request is on its way.
    // Two absent sessions also compare equal, so a 401 without a session runs the expiry action
    // too.
    const std::optional<QString> sesion = sesionWeb();
    try {
        co_return co_await pedirAPI(destino.adjusted(QUrl::NormalizePathSegments), metodo, std::nullopt,
                                    std::move(cuerpo), sesion, sesionSinCookies());
    } catch (const Falla& falla) {
        // Only a 401 counts as an expired session. `ErrorRed` is not caught at all, so a lost
        // connection does not sign anyone out.
        if (falla.estado != 401)
            throw;
        // A late answer ends only the session it was sent with, not one signed in since.
        if (auto accion = alExpirarGuardado(); accion && sesionWeb() == sesion)
            accion();
        throw Falla(falla.mensaje, 401, falla.tipo);
    }
}

// Lets code outside this namespace word its network failures the same way.
QString mensajeDeRed(QNetworkReply::NetworkError codigo, const QString& porDefecto)
{
    return textoDeRed(codigo, porDefecto);
}

} // namespace API
