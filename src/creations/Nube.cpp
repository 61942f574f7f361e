/*
 * Talks to the studio service over HTTP and turns its JSON replies into small structs. The JSON
 * calls go through `API::pedirAPI`, while `subirRecurso` and `descargar` send raw transfers and
 * therefore check the status and raise the errors themselves. Versions tie the writing calls
 * together: `crear` and `actualizar` return the number to pass to the next `actualizar`. No state
 * is kept here between calls.
 */
#include "creations/Nube.h"

#include "platform/Caracteres.h"
#include "platform/Preferencias.h"
#include "platform/Red.h"
#include "service/API.h"
#include "video/model/Json.h"

#include <QUrlQuery>

#include <memory>

namespace Nube {
namespace {

QUrl rutaItem(qint64 id)
{
    return API::unirRuta(API::baseAPI(), QStringLiteral("v1/estudio/%1").arg(id));
}

// Turns a missing or non-integer value into an empty optional, so each caller can choose its own
// fallback instead of failing the call.
std::optional<qint64> enteroDe(const QJsonValue& valor)
{
    try {
        return Json::entero(valor, QStringLiteral("version"));
    } catch (const ErrorJson&) {
        return std::nullopt;
    }
}

// The new version an update reply names; any 2xx without one means the next version.
qint64 versionDeRespuesta(const QByteArray& bytes, qint64 enviada)
{
    // With version 4 sent, a reply of {"version": 9} gives 9, while an empty body, an array or a
    // version that is not an integer gives 5.
    try {
        const QJsonValue v = Json::leer(bytes);
        if (v.isObject()) {
            if (auto version = enteroDe(v.toObject().value(QStringLiteral("version"))))
                return *version;
        }
    } catch (const ErrorJson&) {
        // A 204 or a body that is not JSON: the service accepted the update all the same.
    }
    return enviada + 1;
}

// Meant for a transfer that ended with no HTTP status. A cancelled transfer is reported as a
// time-out, so callers see one code and one message for both.
[[noreturn]] void errorDeRed(const Transferencia& respuesta)
{
    const auto codigo = respuesta.error() == QNetworkReply::OperationCanceledError ? QNetworkReply::TimeoutError
                                                                                    : respuesta.error();
    throw API::ErrorRed(codigo, codigo == QNetworkReply::TimeoutError
                                    ? QStringLiteral("Tavro tardó demasiado en responder.")
                                    : QStringLiteral("No se pudo hablar con Tavro."));
}

Peticion peticionPropia(const QUrl& url)
{
    Peticion peticion{url};
    peticion.propia = true;
    return peticion;
}

// A header value without control characters, so a file name cannot add header lines.
QByteArray valorCabecera(const QString& texto)
{
    QByteArray bytes = texto.toUtf8();
    // The cast matters where `char` is signed: the UTF-8 bytes of "ñ" would be negative, compare
    // below 0x20 and be dropped. Line breaks go, so "a\r\nb" becomes "ab".
    bytes.removeIf([](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    return bytes;
}

} // namespace

Resumen Resumen::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("estudio"));
    Resumen r;
    r.id = Json::entero(o, QStringLiteral("id"));
    r.tipo = Json::texto(o, QStringLiteral("tipo"));
    r.titulo = Json::texto(o, QStringLiteral("titulo"));
    r.version = Json::entero(o, QStringLiteral("version"));
    r.actualizada = Json::texto(o, QStringLiteral("actualizada"));
    r.miniatura = Json::textoOpcional(o, QStringLiteral("miniatura"));
    r.diapositivas = Json::enteroOpcional(o, QStringLiteral("diapositivas"));
    // A present `portada` gives a `Portada` whose own title may be empty, so an untitled cover
    // stays distinct from no cover at all.
    if (Json::presente(o, QStringLiteral("portada"))) {
        const QJsonObject p = Json::objeto(o.value(QStringLiteral("portada")), QStringLiteral("portada"));
        r.portada = Portada{Json::textoOpcional(p, QStringLiteral("titulo"))};
    }
    return r;
}

QCoro::Task<QList<Resumen>> listar(QString tipo)
{
    const auto llave = API::llaveCompartida();
    if (!llave)
        co_return QList<Resumen>{};
    QUrl url = API::unirRuta(API::baseAPI(), QStringLiteral("v1/estudio"));
    // The kind is percent-encoded so that characters such as '&' stay inside the value: "a&b" is
    // sent as "a%26b".
    url.setQuery(QStringLiteral("tipo=") + QString::fromLatin1(QUrl::toPercentEncoding(tipo)));
    // Calls are named before they are awaited: GCC 12 mishandles temporaries inside co_await.
    auto llamada = API::pedirAPI(url, QStringLiteral("GET"), llave, std::nullopt, std::nullopt, API::clienteCompartido());
    const QByteArray bytes = co_await llamada;
    const QJsonValue v = Json::leer(bytes);
    if (!v.isArray())
        throw ErrorJson(ErrorJson::Clase::tipoDistinto, QStringLiteral("La lista del estudio no se pudo leer."));
    QList<Resumen> lista;
    // One element that `fromJson` rejects ends the whole call with its exception; no partial list
    // is returned.
    for (const QJsonValue& elemento : v.toArray())
        lista.append(Resumen::fromJson(elemento));
    co_return lista;
}

QCoro::Task<QJsonObject> traer(qint64 id)
{
    auto llamada = API::pedirAPI(rutaItem(id), QStringLiteral("GET"), API::llaveCompartida(), std::nullopt,
                                 std::nullopt, API::clienteCompartido());
    const QByteArray bytes = co_await llamada;
    const QJsonValue v = Json::leer(bytes);
    co_return v.isObject() ? v.toObject() : QJsonObject{};
}

QCoro::Task<Creado> crear(QString tipo, QString titulo, std::optional<QJsonObject> contenido)
{
    // Only the first 200 characters of the title are sent, and `contenido` is left out of the body
    // altogether when not given.
    QJsonObject cuerpo{{QStringLiteral("tipo"), tipo}, {QStringLiteral("titulo"), primerosCaracteres(titulo, 200)}};
    if (contenido)
        cuerpo.insert(QStringLiteral("contenido"), *contenido);
    auto llamada = API::pedirAPI(API::unirRuta(API::baseAPI(), QStringLiteral("v1/estudio")), QStringLiteral("POST"),
                                 API::llaveCompartida(), cuerpo, std::nullopt, API::clienteCompartido());
    const QByteArray bytes = co_await llamada;
    const QJsonValue v = Json::leer(bytes);
    const auto id = v.isObject() ? enteroDe(v.toObject().value(QStringLiteral("id"))) : std::nullopt;
    if (!id)
        throw API::Falla(QStringLiteral("Sin id"), 0);
    // `id` is set only when `v` is an object, so its fields can be read here. A missing version
    // counts as 1, the first one.
    co_return Creado{*id, enteroDe(v.toObject().value(QStringLiteral("version"))).value_or(1)};
}

// Writes the content with the version the caller knows, and on a conflict reads the current
// version and writes once more. For example, version 3 is refused with 409, the service reports 5,
// the second write carries 5, and a reply without a version gives 6. A second conflict reaches the
// caller as `API::Falla`.
QCoro::Task<qint64> actualizar(qint64 id, QJsonObject contenido, qint64 version)
{
    // Builds the body for both attempts, so they differ only in the version. Capturing by
    // reference works because the parameters live in the coroutine's frame until it ends.
    const auto cuerpo = [&](qint64 v) {
        return QJsonObject{{QStringLiteral("contenido"), contenido}, {QStringLiteral("version"), v}};
    };
    bool conflicto = false;
    try {
        auto llamada = API::pedirAPI(rutaItem(id), QStringLiteral("PUT"), API::llaveCompartida(), cuerpo(version),
                                     std::nullopt, API::clienteCompartido());
        const QByteArray bytes = co_await llamada;
        co_return versionDeRespuesta(bytes, version);
    } catch (const API::Falla& falla) {
        if (falla.estado != 409)
            throw;
        // The handler only notes the conflict, because C++ does not allow `co_await` inside a
        // catch block; the retry has to come after it.
        conflicto = true;
    }
    // Reached only after a 409: success has returned above and other refusals were rethrown.
    Q_ASSERT(conflicto);
    // Someone else changed the item: take its version and write this computer's content over it.
    auto lectura = API::pedirAPI(rutaItem(id), QStringLiteral("GET"), API::llaveCompartida(), std::nullopt,
                                 std::nullopt, API::clienteCompartido());
    const QByteArray actual = co_await lectura;
    const QJsonValue v = Json::leer(actual);
    // If the item's reply names no usable version, the retry carries the caller's number again.
    const qint64 suya = v.isObject() ? enteroDe(v.toObject().value(QStringLiteral("version"))).value_or(version)
                                     : version;
    auto reintento = API::pedirAPI(rutaItem(id), QStringLiteral("PUT"), API::llaveCompartida(), cuerpo(suya),
                                   std::nullopt, API::clienteCompartido());
    const QByteArray bytes = co_await reintento;
    co_return versionDeRespuesta(bytes, suya);
}

QCoro::Task<> borrar(qint64 id)
{
    auto llamada = API::pedirAPI(rutaItem(id), QStringLiteral("DELETE"), API::llaveCompartida(), std::nullopt,
                                 std::nullopt, API::clienteCompartido());
    // The reply's body is ignored; a refusal or a failed transfer arrives as an exception.
    co_await llamada;
}

// Sends the file's bytes as the request body, with its type and name in headers, instead of
// wrapping them in JSON.
QCoro::Task<Recurso> subirRecurso(qint64 id, QByteArray bytes, QString tipoContenido, QString nombre)
{
    Peticion peticion = peticionPropia(API::unirRuta(API::baseAPI(), QStringLiteral("v1/estudio/%1/recursos").arg(id)));
    peticion.metodo = "POST";
    peticion.espera = 120000;
    peticion.cabeceras = {{"Content-Type", valorCabecera(tipoContenido)}, {"X-Nombre", valorCabecera(nombre)}};
    // While signed out the request goes out without the header, and the service's answer decides
    // the outcome.
    if (const auto llave = API::llaveCompartida())
        peticion.cabeceras.emplace_back("Authorization", "Bearer " + valorCabecera(*llave));
    peticion.cuerpo = std::move(bytes);

    const TransferenciaPropia respuesta(Red::actual().enviar(API::clienteCompartido(), peticion));
    co_await respuesta->fin();
    const std::optional<int> estadoHttp = respuesta->estadoHttp();
    // Without a status no reply arrived, so this is a network error and not a refusal;
    // `errorDeRed` does not return.
    if (!estadoHttp)
        errorDeRed(*respuesta);
    const int estado = *estadoHttp;
    const QByteArray cuerpo = respuesta->leerTodo();
    if (estado >= 200 && estado <= 299) {
        const QJsonValue v = Json::leer(cuerpo);
        const QJsonObject o = v.toObject();
        // A 2xx reply lacking either text falls through to the throw below, so the `API::Falla`
        // can carry a status such as 200. A body that is not JSON throws `ErrorJson` instead.
        if (o.value(QStringLiteral("ruta")).isString() && o.value(QStringLiteral("url")).isString())
            co_return Recurso{o.value(QStringLiteral("ruta")).toString(), o.value(QStringLiteral("url")).toString()};
    }
    throw API::Falla(QStringLiteral("No se pudo subir"), estado);
}

QCoro::Task<QByteArray> descargar(QString referencia)
{
    QUrl url;
    // The prefix covers both http and https. A malformed address or one with no host is refused
    // with status 0 before anything is sent.
    if (referencia.startsWith(QLatin1String("http"))) {
        url = QUrl(referencia, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            throw API::Falla(QStringLiteral("No se pudo descargar"), 0);
    } else {
        // One leading slash is dropped, so "/v1/x" and "v1/x" name the same resource.
        url = API::unirRuta(API::baseAPI(),
                            referencia.startsWith(QLatin1Char('/')) ? referencia.mid(1) : referencia);
    }
    // No key header is set here, unlike in `subirRecurso`; a full URL may name a host other than
    // the service's.
    const TransferenciaPropia respuesta(Red::actual().enviar(API::clienteCompartido(), peticionPropia(url)));
    co_await respuesta->fin();
    const std::optional<int> estadoHttp = respuesta->estadoHttp();
    if (!estadoHttp)
        errorDeRed(*respuesta);
    const int estado = *estadoHttp;
    // An error page is no image: only a 2xx reply is the resource.
    if (estado < 200 || estado > 299)
        throw API::Falla(QStringLiteral("No se pudo descargar"), estado);
    co_return respuesta->leerTodo();
}

QUrl crearEnlaceEditor(qint64 id)
{
    QUrl url = API::unirRuta(API::baseWeb(), QStringLiteral("show/editor/"));
    url.setQuery(QStringLiteral("id=%1").arg(id));
    return url;
}

bool guardarImagenes()
{
    // Only a stored false turns it off; absent or anything else is true.
    return Preferencias::compartidas().booleano(QStringLiteral("guardarImagenesNube"), true);
}

} // namespace Nube
