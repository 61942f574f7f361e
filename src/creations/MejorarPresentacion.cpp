/*
 * Sends a change request for one cloud presentation and reduces the JSON reply to two counts. The
 * coroutine builds the POST, waits for the bytes and hands the parsed value to `leerMejora`, which
 * reads each count on its own. Transport and parse errors pass through as exceptions, while odd
 * fields inside valid JSON only become 0.
 */
#include "creations/MejorarPresentacion.h"

#include "platform/Caracteres.h"
#include "service/API.h"
#include "video/model/Json.h"

#include <QJsonObject>

#include <cmath>
#include <limits>

namespace Nube {
namespace {

qint64 enteroO0(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    // The limit lies just under 2^53, so each accepted double is an exact integer and the cast
    // cannot overflow: 3.0 gives 3, while 2.5 and 1e16 give 0.
    const double d = v.toDouble();
    // "2.5" or a number past 64 bits is not a count.
    if (!std::isfinite(d) || d != std::trunc(d) || std::abs(d) > 9.0e15)
        return 0;
    return qint64(d);
}

} // namespace

Mejora leerMejora(const QJsonValue& respuesta)
{
    if (!respuesta.isObject())
        return {};
    const QJsonObject o = respuesta.toObject();
    return Mejora{enteroO0(o.value(QStringLiteral("added"))), enteroO0(o.value(QStringLiteral("removed")))};
}

QCoro::Task<Mejora> mejorarPresentacion(qint64 id, QString pedido)
{
    const QUrl url = API::unirRuta(API::baseAPI(), QStringLiteral("v1/ixa/presentation/%1/improve").arg(id));
    const auto llave = API::llaveCompartida();
    const QJsonObject cuerpo{{QStringLiteral("request"), primerosCaracteres(pedido, 1000)}};
    auto llamada = API::pedirAPI(url, QStringLiteral("POST"), llave, cuerpo, std::nullopt, API::clienteCompartido());
    const QByteArray bytes = co_await llamada;
    co_return leerMejora(Json::leer(bytes));
}

} // namespace Nube
