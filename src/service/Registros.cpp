/*
 * Turns the service's JSON replies into typed records and makes the two keyed reads that fetch
 * them. The fromJson readers are strict: a missing required member or a wrong kind throws
 * ErrorLectura, and nested records pass that failure up to the whole reply. Detalle and the
 * dictionary form of Dueno are tolerant instead, dropping what does not fit. leerYo and
 * leerCorridas await the bytes, then pass them through decodificar, so a bad body surfaces as an
 * exception where the task is awaited.
 */
#include "service/Registros.h"

#include "service/API.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace API {

namespace {

// The one way out for the strict readers; being noreturn, it lets callers go on as if the kind had
// been checked.
[[noreturn]] void noEncaja() { throw ErrorLectura(); }

QJsonObject objeto(const QJsonValue& v)
{
    if (!v.isObject())
        noEncaja();
    return v.toObject();
}

QString textoRequerido(const QJsonObject& o, QLatin1String clave)
{
    const QJsonValue v = o.value(clave);
    if (!v.isString())
        noEncaja();
    return v.toString();
}

// Missing or null is absent; any other kind than text does not fit.
std::optional<QString> textoOpcional(const QJsonObject& o, QLatin1String clave)
{
    const QJsonValue v = o.value(clave);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        noEncaja();
    return v.toString();
}

bool booleanoRequerido(const QJsonObject& o, QLatin1String clave)
{
    const QJsonValue v = o.value(clave);
    if (!v.isBool())
        noEncaja();
    return v.toBool();
}

std::optional<qint64> enteroOpcional(const QJsonObject& o, QLatin1String clave)
{
    const QJsonValue v = o.value(clave);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    const double d = v.toDouble(NAN);
    // The bound sits just under 2^63 (about 9.22e18), so the cast below cannot overflow. 3.0 gives
    // 3, while 3.5 or 1e19 throws instead of being rounded or clipped.
    if (!v.isDouble() || !std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9.2e18)
        noEncaja();
    return static_cast<qint64>(d);
}

std::optional<QDateTime> fechaDeInternet(const QString& texto)
{
    // Demands whole seconds and an explicit zone, so a time without an offset is never read as
    // local time. Static, so the pattern is built once.
    static const QRegularExpression forma(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:?\\d{2})$"));
    if (!forma.match(texto).hasMatch())
        return std::nullopt;
    const QDateTime fecha = QDateTime::fromString(texto, Qt::ISODate);
    // The pattern checks digits only; a month 13 passes it and is turned away here.
    if (!fecha.isValid())
        return std::nullopt;
    // Normalised to UTC: 10:00:00+02:00 becomes 08:00:00Z.
    return fecha.toUTC();
}

} // namespace

Yo Yo::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objeto(valor);
    return Yo{textoRequerido(o, QLatin1String("name")), textoOpcional(o, QLatin1String("username")),
              textoOpcional(o, QLatin1String("avatar")), booleanoRequerido(o, QLatin1String("admin")),
              textoOpcional(o, QLatin1String("training"))};
}

Dueno Dueno::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objeto(valor);
    return Dueno{textoOpcional(o, QLatin1String("username")), textoOpcional(o, QLatin1String("name")),
                 textoOpcional(o, QLatin1String("avatar"))};
}

Dueno Dueno::initDesdeDiccionario(const QJsonObject& o)
{
    // A member of another kind counts as absent here, where textoOpcional would throw.
    auto texto = [&](QLatin1String clave) -> std::optional<QString> {
        const QJsonValue v = o.value(clave);
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    return Dueno{texto(QLatin1String("username")), texto(QLatin1String("name")), texto(QLatin1String("avatar"))};
}

QString Corrida::id() const
{
    // A missing owner and an owner without a username both give an empty prefix, so run "a"
    // becomes "/a".
    const QString usuario = owner && owner->username ? *owner->username : QString();
    return usuario + QLatin1Char('/') + name;
}

Corrida Corrida::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objeto(valor);
    Corrida c;
    c.name = textoRequerido(o, QLatin1String("name"));
    c.updated = textoRequerido(o, QLatin1String("updated"));
    c.phase = textoOpcional(o, QLatin1String("phase"));
    c.step = enteroOpcional(o, QLatin1String("step"));
    c.total = enteroOpcional(o, QLatin1String("total"));
    c.live = booleanoRequerido(o, QLatin1String("live"));
    c.kind = textoOpcional(o, QLatin1String("kind"));
    // Null counts as no owner, but any other value that is not an object makes the run fail.
    const QJsonValue dueno = o.value(QLatin1String("owner"));
    if (!dueno.isUndefined() && !dueno.isNull())
        c.owner = Dueno::fromJson(dueno);
    return c;
}

Lista Lista::fromJson(const QJsonValue& valor)
{
    const QJsonValue runs = objeto(valor).value(QLatin1String("runs"));
    if (!runs.isArray())
        noEncaja();
    Lista lista;
    // One run that does not fit throws away the whole list; no partial list is returned.
    for (const QJsonValue& v : runs.toArray())
        lista.runs.append(Corrida::fromJson(v));
    return lista;
}

std::optional<Detalle> Detalle::initDesdeDatos(const QByteArray& datos)
{
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(datos, &error);
    // Only these two checks and the name below reject the event; later members that do not fit
    // leave their field at its default.
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        return std::nullopt;
    const QJsonObject o = documento.object();
    const QJsonValue nombre = o.value(QLatin1String("name"));
    if (!nombre.isString())
        return std::nullopt;

    Detalle d;
    d.nombre = nombre.toString();
    const QJsonValue version = o.value(QLatin1String("version"));
    const double v = version.toDouble(NAN);
    // Same limits as enteroOpcional, but a failing value keeps version at 0 instead of throwing.
    if (version.isDouble() && std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 9.2e18)
        d.version = static_cast<qint64>(v);
    if (const QJsonValue actualizado = o.value(QLatin1String("updated")); actualizado.isString())
        d.actualizado = fechaDeInternet(actualizado.toString());
    if (const QJsonValue dueno = o.value(QLatin1String("owner")); dueno.isObject())
        d.dueno = Dueno::initDesdeDiccionario(dueno.toObject());
    // Progreso reads bytes, so the nested object is written out again as compact JSON.
    if (const QJsonValue progreso = o.value(QLatin1String("progress")); progreso.isObject())
        d.progreso = Progreso::initDesdeDatos(QJsonDocument(progreso.toObject()).toJson(QJsonDocument::Compact));
    // Must follow the progress step, since it overwrites the type inside that record. An unknown
    // kind leaves the type as Progreso set it.
    if (const QJsonValue tipo = o.value(QLatin1String("kind")); tipo.isString() && d.progreso) {
        if (tipo.toString() == QLatin1String("decision"))
            d.progreso->tipo = TipoModelo::decision;
        else if (tipo.toString() == QLatin1String("lenguaje"))
            d.progreso->tipo = TipoModelo::lenguaje;
    }
    // A missing or non-text log reads as empty text and yields no lines. "a\n\nb\n" splits into a,
    // b and is stored as b, a.
    const QStringList lineas = o.value(QLatin1String("log")).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lineas.crbegin(); it != lineas.crend(); ++it)
        d.log.append(*it);
    return d;
}

namespace {

template<class T>
T decodificar(const QByteArray& datos)
{
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(datos, &error);
    if (error.error != QJsonParseError::NoError)
        throw ErrorLectura();
    // An array at the top level is handed on as it is; both record types used here expect an
    // object and throw.
    return T::fromJson(documento.isObject() ? QJsonValue(documento.object()) : QJsonValue(documento.array()));
}

} // namespace

QCoro::Task<Yo> leerYo(QString llave)
{
    // The key is taken by value, so the coroutine holds its own copy while suspended.
    const QByteArray datos = co_await pedirAPI(unirRuta(baseAPI(), QString::fromUtf8("v1/me")), QString::fromUtf8("GET"),
                                               llave, std::nullopt, std::nullopt, clienteCompartido());
    co_return decodificar<Yo>(datos);
}

QCoro::Task<QList<Corrida>> leerCorridas(QString llave)
{
    const QByteArray datos = co_await pedirAPI(unirRuta(baseAPI(), QString::fromUtf8("v1/training")), QString::fromUtf8("GET"),
                                               llave, std::nullopt, std::nullopt, clienteCompartido());
    co_return decodificar<Lista>(datos).runs;
}

} // namespace API

size_t qHash(const API::Eleccion& eleccion, size_t semilla)
{
    // Hashing has_value as well tells an absent owner from an empty one, which equality also
    // treats as different.
    return qHashMulti(semilla, eleccion.nombre, eleccion.dueno.value_or(QString()), eleccion.dueno.has_value());
}
