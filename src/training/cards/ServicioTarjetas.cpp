/*
 * Calls the card endpoints, turning their JSON replies into typed values and votes into JSON. A
 * request goes through `pedirAPI` with the caller's key, and the body then passes to a plain
 * reader, `leerTarjetas` or `Aportes::desdeJson`, which needs no network. The readers differ in
 * strictness: cards shrink to a shorter or empty list, while the counters are taken whole or end
 * in `ErrorLectura`. No state is kept here between calls.
 */
#include "training/cards/ServicioTarjetas.h"

#include "service/API.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <cmath>

namespace API {

namespace {

// Takes only whole JSON numbers: 3 passes, while 3.5 and the string "3" give nothing.
std::optional<qint64> entero(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is tested before the cast below, since converting a double that qint64 cannot hold
    // is undefined.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9223372036854775808.0)
        return std::nullopt;
    // Read from the value itself, because a double is exact only up to 2^53: 9007199254740993
    // would come out ending in 2.
    return v.toInteger(qint64(d));
}

} // namespace

std::optional<Aportes> Aportes::desdeJson(const QJsonObject& o)
{
    const auto answered = entero(o.value(QLatin1String("answered")));
    const auto today = entero(o.value(QLatin1String("today")));
    const auto racha = entero(o.value(QLatin1String("streak_days")));
    const QJsonValue precision = o.value(QLatin1String("accuracy_on_gold"));
    const QJsonValue modelos = o.value(QLatin1String("contributed_to"));
    if (!answered || !today || !racha || !modelos.isArray())
        return std::nullopt;
    // Unlike the other keys, this one may be absent or null, which leaves `accuracyOnGold` empty;
    // a string or a bool here still refuses the reply.
    if (!precision.isUndefined() && !precision.isNull() && !precision.isDouble())
        return std::nullopt;
    Aportes a;
    a.answered = *answered;
    a.today = *today;
    a.streakDays = *racha;
    if (precision.isDouble())
        a.accuracyOnGold = precision.toDouble();
    for (const QJsonValue& m : modelos.toArray()) {
        if (!m.isString())
            return std::nullopt;
        a.contributedTo << m.toString();
    }
    return a;
}

QList<Tarjeta> leerTarjetas(const QByteArray& cuerpo)
{
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(cuerpo, &error);
    if (error.error != QJsonParseError::NoError || (!documento.isObject() && !documento.isArray()))
        throw ErrorLectura();
    // For a top-level array, object() is empty, so the lookup gives Undefined and the result is an
    // empty list, not an exception.
    const QJsonValue tarjetas = documento.object().value(QLatin1String("cards"));
    if (!tarjetas.isArray())
        return {};
    const QJsonArray lista = tarjetas.toArray();
    // One element that is not an object spoils the whole list.
    for (const QJsonValue& v : lista)
        if (!v.isObject())
            return {};
    QList<Tarjeta> leidas;
    // An object that is not a valid card is dropped alone: of three objects with one lacking its
    // id, two cards remain, in the reply's order.
    for (const QJsonValue& v : lista)
        if (auto t = Tarjeta::initDesdeDiccionario(v.toObject()))
            leidas << std::move(*t);
    return leidas;
}

QJsonObject cuerpoVoto(const QString& veredicto, const std::optional<Respuesta>& respuesta)
{
    QJsonObject cuerpo{{QStringLiteral("verdict"), veredicto}};
    // Yes and no travel as JSON booleans, a named option as its string. Without an answer the key
    // is left out, not sent as null.
    if (respuesta) {
        switch (respuesta->caso()) {
        case Respuesta::Caso::si: cuerpo.insert(QStringLiteral("answer"), true); break;
        case Respuesta::Caso::no: cuerpo.insert(QStringLiteral("answer"), false); break;
        case Respuesta::Caso::nombre: cuerpo.insert(QStringLiteral("answer"), respuesta->texto()); break;
        }
    }
    return cuerpo;
}

// The parameters are taken by value because the coroutine can suspend and outlive the caller's
// arguments; its frame keeps the copies.
QCoro::Task<QList<Tarjeta>> pedirTarjetas(QString idioma, int cuantas, QString llave)
{
    QUrl url = unirRuta(baseAPI(), QStringLiteral("v1/cards/next"));
    QUrlQuery consulta;
    consulta.addQueryItem(QStringLiteral("lang"), idioma);
    consulta.addQueryItem(QStringLiteral("n"), QString::number(cuantas));
    url.setQuery(consulta);
    const QByteArray cuerpo =
        co_await pedirAPI(url, QStringLiteral("GET"), llave, std::nullopt, std::nullopt, clienteCompartido());
    co_return leerTarjetas(cuerpo);
}

QCoro::Task<> votarTarjeta(qint64 id, QString veredicto, std::optional<Respuesta> respuesta, QString llave)
{
    const QUrl url = unirRuta(baseAPI(), QStringLiteral("v1/cards/%1/vote").arg(id));
    // The reply body is ignored; a failed vote reaches the caller as the exception.
    co_await pedirAPI(url, QStringLiteral("POST"), llave, cuerpoVoto(veredicto, respuesta), std::nullopt,
                      clienteCompartido());
}

QCoro::Task<Aportes> pedirAportes(QString llave)
{
    const QByteArray cuerpo = co_await pedirAPI(unirRuta(baseAPI(), QStringLiteral("v1/cards/me")), QStringLiteral("GET"),
                                                llave, std::nullopt, std::nullopt, clienteCompartido());
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(cuerpo, &error);
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        throw ErrorLectura();
    auto aportes = Aportes::desdeJson(documento.object());
    if (!aportes)
        throw ErrorLectura();
    co_return *aportes;
}

} // namespace API
