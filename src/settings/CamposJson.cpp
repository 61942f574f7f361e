/*
 * Reads typed values out of a JSON object in two steps, presence first and kind second. The
 * required readers go through requerido, then test the kind before converting, because Qt's
 * toString, toBool and the like return a default on a mismatch instead of reporting it.
 */
#include "settings/CamposJson.h"

#include "service/API.h"

#include <cmath>

namespace {

QJsonValue requerido(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    if (v.isUndefined() || v.isNull())
        throw API::ErrorLectura();
    return v;
}

} // namespace

QJsonObject objetoJson(const QJsonValue& valor)
{
    if (!valor.isObject())
        throw API::ErrorLectura();
    return valor.toObject();
}

QString textoJson(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = requerido(o, clave);
    if (!v.isString())
        throw API::ErrorLectura();
    return v.toString();
}

qint64 enteroJson(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = requerido(o, clave);
    // Gives 0 for a value that is not a number, so the isDouble test below must stay. 12.0 passes
    // as 12, 12.5 differs from its truncation and throws, and 9007199254740992 (2^53) is the
    // largest value accepted.
    const double d = v.toDouble();
    // A number with a fraction is not an integer; neither is one beyond what a double holds exactly.
    if (!v.isDouble() || d != std::trunc(d) || std::fabs(d) > 9007199254740992.0)
        throw API::ErrorLectura();
    return static_cast<qint64>(d);
}

bool logicoJson(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = requerido(o, clave);
    if (!v.isBool())
        throw API::ErrorLectura();
    return v.toBool();
}

std::optional<QString> textoOpcionalJson(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // Optional covers absence alone: a number under this key still throws.
    if (!v.isString())
        throw API::ErrorLectura();
    return v.toString();
}

QJsonArray listaJson(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = requerido(o, clave);
    if (!v.isArray())
        throw API::ErrorLectura();
    return v.toArray();
}
