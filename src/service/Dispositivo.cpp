/*
 * Builds the authenticated requests that add or remove this computer's push token. Registration
 * awaits the request inside the caller's task, so an exception reaches the caller, while removal
 * catches standard exceptions so that signing out can continue.
 */
#include "service/Dispositivo.h"

#include "service/API.h"

namespace API {

namespace {

QJsonObject cuerpoRegistro(const QString& token)
{
    QJsonObject cuerpo;
    cuerpo.insert(QStringLiteral("token"), token);
    cuerpo.insert(QStringLiteral("app"), QStringLiteral("macos"));
    cuerpo.insert(QStringLiteral("environment"), entornoPush());
    return cuerpo;
}

} // namespace

QCoro::Task<> registrarDispositivo(QString token, QString llave)
{
    co_await pedirAPI(unirRuta(baseAPI(), QString::fromUtf8("v1/devices")), QString::fromUtf8("POST"), llave,
                      cuerpoRegistro(token),
                      std::nullopt, clienteCompartido());
}

QCoro::Task<> borrarDispositivo(QString token, QString llave)
{
    try {
        // The token is one path segment.
        QUrl url = unirRuta(baseAPI(), QString::fromUtf8("v1/devices"));
        // The token is percent-encoded on its own, so a slash inside it becomes %2F and stays
        // within the segment; tolerant parsing then accepts the path as already encoded.
        url.setPath(url.path(QUrl::FullyEncoded) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(token)),
                    QUrl::TolerantMode);
        co_await pedirDespedida(url, QString::fromUtf8("DELETE"), llave, clienteCompartido());
    } catch (const std::exception&) {
        // The sign-out goes on whatever the service answers.
    }
}

} // namespace API

QString entornoPush()
{
    return QStringLiteral("production");
}
