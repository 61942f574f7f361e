/*
 * Posts a topic to the presentation endpoint and reads the streamed answer until one event carries
 * the new deck's id. The coroutine waits for the HTTP status first and turns a refusal into
 * API::Falla. It then empties the line reader's queue, giving each "data:" payload to leerEvento,
 * which returns the id or passes text pieces to the callback. A broken transfer becomes
 * API::ErrorRed through errorDeRed, and a stream that ends with no id also throws.
 */
#include "creations/GenerarPresentacion.h"

#include "service/LectorLineas.h"
#include "platform/Caracteres.h"
#include "platform/Red.h"
#include "service/API.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>


#include <deque>
#include <memory>

namespace {

API::ErrorRed errorDeRed(const Transferencia& r)
{
    // Nothing cancels this request but the idle time-out.
    const auto codigo = r.error() == QNetworkReply::OperationCanceledError ? QNetworkReply::TimeoutError : r.error();
    return API::ErrorRed(codigo, API::mensajeDeRed(codigo, QStringLiteral("Se cortó la conexión con Tavro.")));
}

// What one "data:" payload says: the deck id when it carries one; content pieces go to `avance`.
std::optional<qint64> leerEvento(const QByteArray& carga, const std::function<void(const QString&)>& avance)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(carga, &error);
    // A payload that is not a JSON object gives no id and raises no error, so the stream reading
    // simply goes on.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject evento = doc.object();
    const QJsonValue deck = evento.value(QStringLiteral("deck"));
    if (deck.isDouble()) {
        const double n = deck.toDouble();
        // JSON numbers arrive as doubles, so the round trip keeps whole values only: 42.0 returns
        // 42, while 42.5 fails and the event is searched for text instead.
        if (n == double(qint64(n)))
            return qint64(n);
    }
    const QJsonValue elecciones = evento.value(QStringLiteral("choices"));
    if (!elecciones.isArray())
        return std::nullopt;
    for (const QJsonValue& eleccion : elecciones.toArray()) {
        const QJsonValue delta = eleccion.toObject().value(QStringLiteral("delta"));
        if (!delta.isObject())
            continue;
        const QJsonValue contenido = delta.toObject().value(QStringLiteral("content"));
        if (contenido.isString() && avance)
            avance(contenido.toString());
    }
    return std::nullopt;
}

} // namespace

namespace Nube {

QByteArray idiomaAceptado(const QStringList& idiomas)
{
    // "C" and "POSIX" locales name no language; the service writes Spanish then.
    static const QRegularExpression etiqueta(QStringLiteral("^[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*$"));
    // "C" fails the pattern, which wants at least two letters, but "POSIX" fits it and needs its
    // own test. "es-MX" passes whole; "en_US" fails on the underscore and gives "es".
    if (idiomas.isEmpty() || !etiqueta.match(idiomas.first()).hasMatch()
        || idiomas.first().compare(QLatin1String("POSIX"), Qt::CaseInsensitive) == 0)
        return QByteArrayLiteral("es");
    return idiomas.first().toUtf8();
}

QCoro::Task<qint64> generarPresentacion(QString tema, std::function<void(const QString&)> avance)
{
    Peticion peticion{API::unirRuta(API::baseAPI(), QStringLiteral("v1/ixa/presentation")), "POST"};
    peticion.espera = esperaGenerarMs;
    peticion.propia = true;
    peticion.cabeceras = {{"Content-Type", "application/json"},
                          {"Accept-Language", idiomaAceptado(QLocale::system().uiLanguages())}};
    if (const auto llave = API::llaveCompartida())
        peticion.cabeceras.emplace_back("Authorization", "Bearer " + llave->toUtf8());

    peticion.cuerpo =
        QJsonDocument(QJsonObject{{QStringLiteral("topic"), primerosCaracteres(tema, 500)}}).toJson(QJsonDocument::Compact);

    const TransferenciaPropia respuesta(Red::actual().enviar(API::clienteCompartido(), peticion));
    // Declared after the reply, so it is destroyed before it on every way out, throws included.
    auto lector = std::make_unique<LectorLineas>(respuesta.get());

    // The response head.
    // Awaitables are named before they are awaited: GCC 12 mishandles temporaries inside co_await.
    while (!lector->terminada && !respuesta->estadoHttp()) {
        auto algo = lector->esperar();
        co_await algo;
    }
    const std::optional<int> estadoHttp = respuesta->estadoHttp();
    if (!estadoHttp) {
        if (respuesta->error() != QNetworkReply::NoError)
            throw errorDeRed(*respuesta);
        throw API::Falla(QStringLiteral("Ixa no está disponible ahora."), 0);
    }
    const int estado = *estadoHttp;
    // Tested before the general range below, which would otherwise give 429 the message for an
    // unavailable service.
    if (estado == 429)
        throw API::Falla(QStringLiteral("Se acabaron tus tokens de este mes."), 429);
    if (estado < 200 || estado > 299)
        throw API::Falla(QStringLiteral("Ixa no está disponible ahora."), estado);

    for (;;) {
        // The queue is emptied before `terminada` is looked at, because the last lines can be
        // queued together with the end; the other order could lose the deck id.
        while (!lector->lineas.empty()) {
            const QByteArray linea = lector->lineas.front();
            lector->lineas.pop_front();
            if (!linea.startsWith("data:"))
                continue;
            // Only the five characters of "data:" are cut; a space after them is JSON whitespace,
            // which the parser skips.
            if (const auto id = leerEvento(linea.mid(5), avance))
                co_return *id;
        }
        if (lector->terminada)
            break;
        auto algo = lector->esperar();
        co_await algo;
    }
    // Reached only when no queued line held an id, so an id that did arrive wins over a later
    // transfer error.
    if (respuesta->error() != QNetworkReply::NoError)
        throw errorDeRed(*respuesta);
    throw API::Falla(QStringLiteral("Ixa no terminó la presentación."), 0);
}

} // namespace Nube

