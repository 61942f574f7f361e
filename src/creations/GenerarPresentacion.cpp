#include "creations/GenerarPresentacion.h"

#include "service/LectorLineas.h"
#include "platform/Caracteres.h"
#include "service/API.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>


#include <deque>
#include <memory>

namespace {

struct BorrarRespuesta {
    void operator()(QNetworkReply* r) const
    {
        if (!r)
            return;
        r->disconnect();
        if (r->isRunning())
            r->abort();
        r->deleteLater();
    }
};

API::ErrorRed errorDeRed(QNetworkReply* r)
{
    // Nothing cancels this request but the idle time-out.
    const auto codigo = r->error() == QNetworkReply::OperationCanceledError ? QNetworkReply::TimeoutError : r->error();
    return API::ErrorRed(codigo, API::mensajeDeRed(codigo, QStringLiteral("Se cortó la conexión con Tavro.")));
}

// What one "data:" payload says: the deck id when it carries one; content pieces go to `avance`.
std::optional<qint64> leerEvento(const QByteArray& carga, const std::function<void(const QString&)>& avance)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(carga, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject evento = doc.object();
    const QJsonValue deck = evento.value(QStringLiteral("deck"));
    if (deck.isDouble()) {
        const double n = deck.toDouble();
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
    if (idiomas.isEmpty() || !etiqueta.match(idiomas.first()).hasMatch()
        || idiomas.first().compare(QLatin1String("POSIX"), Qt::CaseInsensitive) == 0)
        return QByteArrayLiteral("es");
    return idiomas.first().toUtf8();
}

QCoro::Task<qint64> generarPresentacion(QString tema, std::function<void(const QString&)> avance)
{
    QNetworkRequest peticion(API::unirRuta(API::baseAPI(), QStringLiteral("v1/ixa/presentation")));
    peticion.setTransferTimeout(esperaGenerarMs);
    peticion.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    peticion.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    peticion.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    peticion.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    peticion.setRawHeader("Accept-Language", idiomaAceptado(QLocale::system().uiLanguages()));
    if (const auto llave = API::llaveCompartida())
        peticion.setRawHeader("Authorization", "Bearer " + llave->toUtf8());

    const QByteArray cuerpo =
        QJsonDocument(QJsonObject{{QStringLiteral("topic"), primerosCaracteres(tema, 500)}}).toJson(QJsonDocument::Compact);

    std::unique_ptr<QNetworkReply, BorrarRespuesta> respuesta(API::clienteCompartido()->post(peticion, cuerpo));
    auto lector = std::make_unique<LectorLineas>(respuesta.get());

    // The response head.
    // Awaitables are named before they are awaited: GCC 12 mishandles temporaries inside co_await.
    while (!lector->terminada && !respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        auto algo = lector->esperar();
        co_await algo;
    }
    const QVariant estadoHttp = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!estadoHttp.isValid()) {
        if (respuesta->error() != QNetworkReply::NoError)
            throw errorDeRed(respuesta.get());
        throw API::Falla(QStringLiteral("Ixa no está disponible ahora."), 0);
    }
    const int estado = estadoHttp.toInt();
    if (estado == 429)
        throw API::Falla(QStringLiteral("Se acabaron tus tokens de este mes."), 429);
    if (estado < 200 || estado > 299)
        throw API::Falla(QStringLiteral("Ixa no está disponible ahora."), estado);

    for (;;) {
        while (!lector->lineas.empty()) {
            const QByteArray linea = lector->lineas.front();
            lector->lineas.pop_front();
            if (!linea.startsWith("data:"))
                continue;
            if (const auto id = leerEvento(linea.mid(5), avance))
                co_return *id;
        }
        if (lector->terminada)
            break;
        auto algo = lector->esperar();
        co_await algo;
    }
    if (respuesta->error() != QNetworkReply::NoError)
        throw errorDeRed(respuesta.get());
    throw API::Falla(QStringLiteral("Ixa no terminó la presentación."), 0);
}

} // namespace Nube

