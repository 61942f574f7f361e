/*
 * Turns a JSON value into a UsoWeb, strictly: the small readers at the top check the kind of one
 * value and throw API::ErrorLectura when it does not match. The fromJson methods build on them,
 * and lista calls the fromJson of its element type, so one bad entry deep in a list ends the whole
 * read. Only id and msPromedio may be absent or null.
 */
#include "training/cards/UsoWeb.h"

#include "service/API.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace {

QJsonObject objeto(const QJsonValue& v)
{
    if (!v.isObject())
        throw API::ErrorLectura();
    return v.toObject();
}

// A whole number: a JSON number without a fractional part.
qint64 entero(const QJsonValue& v)
{
    if (!v.isDouble())
        throw API::ErrorLectura();
    const double d = v.toDouble();
    // Up to 2^53 a double holds every whole number exactly, so the cast below loses nothing: 12.0
    // passes as 12, while 12.5 fails the floor test.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.007199254740992e15)
        throw API::ErrorLectura();
    return qint64(d);
}

qint64 entero(const QJsonObject& o, const char* clave)
{
    return entero(o.value(QLatin1String(clave)));
}

QString texto(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    if (!v.isString())
        throw API::ErrorLectura();
    return v.toString();
}

template<class T>
QList<T> lista(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    if (!v.isArray())
        throw API::ErrorLectura();
    QList<T> l;
    for (const QJsonValue& e : v.toArray())
        l.append(T::fromJson(e));
    return l;
}

} // namespace

UsoWeb::Dia UsoWeb::Dia::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objeto(valor);
    return Dia{texto(o, "dia"), entero(o, "tokens"), entero(o, "solicitudes")};
}

UsoWeb::Origen UsoWeb::Origen::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objeto(valor);
    Origen r;
    // An absent or null id leaves r.id empty, but an id of another kind, such as text, still
    // throws.
    const QJsonValue id = o.value(QLatin1String("id"));
    if (!id.isUndefined() && !id.isNull())
        r.id = entero(id);
    r.nombre = texto(o, "nombre");
    r.tokens = entero(o, "tokens");
    r.solicitudes = entero(o, "solicitudes");
    return r;
}

UsoWeb UsoWeb::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objeto(valor);
    UsoWeb u;
    u.porDia = lista<Dia>(o, "porDia");
    u.porLlave = lista<Origen>(o, "porLlave");
    u.solicitudes = entero(o, "solicitudes");
    const QJsonValue ms = o.value(QLatin1String("msPromedio"));
    if (!ms.isUndefined() && !ms.isNull()) {
        if (!ms.isDouble())
            throw API::ErrorLectura();
        u.msPromedio = ms.toDouble();
    }
    u.tokensEsteMes = entero(o, "tokensEsteMes");
    u.cuotaMensual = entero(o, "cuotaMensual");
    return u;
}
