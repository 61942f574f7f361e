/*
 * Decodes the service's model library replies into records, builds the paths and bodies of its web
 * calls, and hashes the records. Decoding runs from Biblioteca::fromJson down through
 * Modelo::fromJson and Resumen::fromJson to small helpers that check the kind of one value each. A
 * wrong kind throws ErrorLectura and nothing here catches it, so one bad field in one model fails
 * the whole library. The calls are coroutines, so whoever awaits the task receives the error.
 */
#include "models/Biblioteca.h"

#include "service/API.h"
#include "service/WebTipada.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <cmath>

namespace {

QJsonObject objeto(const QJsonValue& v)
{
    if (!v.isObject())
        throw API::ErrorLectura();
    return v.toObject();
}

bool falta(const QJsonValue& v)
{
    // An absent key reads as undefined and an explicit null as null; the optional readers take
    // both as no value.
    return v.isUndefined() || v.isNull();
}

// A whole number that a double holds exactly.
qint64 entero(const QJsonValue& v)
{
    if (!v.isDouble())
        throw API::ErrorLectura();
    const double d = v.toDouble();
    // The limit is 2^53, past which a double skips whole numbers. Checking before the cast
    // matters, since casting a double outside qint64's range is undefined. 12.0 gives 12, while
    // 12.5 throws.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.007199254740992e15)
        throw API::ErrorLectura();
    return qint64(d);
}

QString texto(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    // A missing key gives an undefined value, which is not a string, so it throws here as well.
    if (!v.isString())
        throw API::ErrorLectura();
    return v.toString();
}

std::optional<QString> textoOpcional(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    if (falta(v))
        return std::nullopt;
    if (!v.isString())
        throw API::ErrorLectura();
    return v.toString();
}

std::optional<double> numeroOpcional(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    if (falta(v))
        return std::nullopt;
    if (!v.isDouble())
        throw API::ErrorLectura();
    return v.toDouble();
}

std::optional<qint64> enteroOpcional(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    if (falta(v))
        return std::nullopt;
    // Optional covers absence alone: a value that is present but fractional, such as 3.5, still
    // throws.
    return entero(v);
}

bool logico(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    if (!v.isBool())
        throw API::ErrorLectura();
    return v.toBool();
}

} // namespace

namespace API {

Modelo::Resumen Modelo::Resumen::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objeto(valor);
    // The values fill the fields in declaration order. The first three share a type, so swapping
    // two would compile and silently mix them up.
    return Resumen{numeroOpcional(o, "exactitud"), numeroOpcional(o, "ece"), numeroOpcional(o, "antes"),
                   enteroOpcional(o, "segundos")};
}

Modelo Modelo::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objeto(valor);
    Modelo m;
    m.name = texto(o, "name");
    m.version = textoOpcional(o, "version");
    m.bytes = entero(o.value(QLatin1String("bytes")));
    m.created = texto(o, "created");
    m.born = textoOpcional(o, "born");
    const QJsonValue dueno = o.value(QLatin1String("owner"));
    if (!falta(dueno))
        m.owner = Dueno::fromJson(dueno);
    // The summary object itself is required although its fields are optional: {} gives four empty
    // values, a missing key throws.
    m.summary = Resumen::fromJson(o.value(QLatin1String("summary")));
    m.inUse = logico(o, "inUse");
    m.accounts = entero(o.value(QLatin1String("accounts")));
    return m;
}

Biblioteca Biblioteca::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objeto(valor);
    Biblioteca b;
    const QJsonValue modelos = o.value(QLatin1String("models"));
    if (!modelos.isArray())
        throw ErrorLectura();
    for (const QJsonValue& m : modelos.toArray())
        b.models.append(Modelo::fromJson(m));
    b.inUse = textoOpcional(o, "inUse");
    b.base = textoOpcional(o, "base");
    b.admin = logico(o, "admin");
    return b;
}

QString rutaModelo(const QString& nombre, const QString& sufijo)
{
    // Names come from the service: each must stay one segment of this path. "." and ".." would
    // be resolved as path steps (URLs keep no encoded dot) and empty names the list itself.
    if (nombre.isEmpty() || nombre == u"." || nombre == u"..")
        throw Falla(QString::fromUtf8("Ruta no válida"));
    // Encoding turns "/" into %2F, so "a/b" becomes /api/models/a%2Fb and stays one segment. The
    // suffix is appended as given, so the caller must pass it already encoded and with its own
    // slash.
    return QStringLiteral("/api/models/") + QString::fromLatin1(QUrl::toPercentEncoding(nombre)) + sufijo;
}

QCoro::Task<Biblioteca> pedirBiblioteca()
{
    co_return co_await pedirWebDecodificado<Biblioteca>(QStringLiteral("/api/models"), QStringLiteral("GET"));
}

std::optional<Progreso> leerProgresoModelo(const QByteArray& datos)
{
    if (datos.isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(datos, &error);
    if (error.error != QJsonParseError::NoError || (!documento.isObject() && !documento.isArray()))
        throw ErrorLectura();
    // A top-level array is valid JSON but has no keys, so it counts as no progress, not as a read
    // error.
    if (!documento.isObject())
        return std::nullopt;
    const QJsonValue progreso = documento.object().value(QLatin1String("progress"));
    if (!progreso.isObject())
        return std::nullopt;
    // Progreso is read from bytes, so the inner object is written out again as compact JSON.
    return Progreso::initDesdeDatos(QJsonDocument(progreso.toObject()).toJson(QJsonDocument::Compact));
}

QCoro::Task<std::optional<Progreso>> pedirProgresoModelo(QString nombre)
{
    // A name that rutaModelo rejects throws here, before any request goes out.
    const QString ruta = rutaModelo(nombre);
    const QByteArray datos = co_await pedirWeb(ruta, QStringLiteral("GET"));
    co_return leerProgresoModelo(datos);
}

QJsonObject cuerpoActivar(const std::optional<QString>& nombre)
{
    // No name still sends the key, with an explicit null. An empty string is a name like any other
    // here and goes out as "".
    return QJsonObject{{QStringLiteral("nombre"), nombre ? QJsonValue(*nombre) : QJsonValue(QJsonValue::Null)}};
}

QCoro::Task<> activarModelo(std::optional<QString> nombre)
{
    co_await pedirWeb(QStringLiteral("/api/models/active"), QStringLiteral("PUT"), cuerpoActivar(nombre));
}

} // namespace API

size_t qHash(const API::Modelo::Resumen& r, size_t semilla)
{
    // A missing number gets a fixed hash instead of being dereferenced. A real value may share
    // that hash; equality then tells them apart.
    auto num = [](const std::optional<double>& v) { return v ? qHash(*v) : size_t(0x9e37); };
    return qHashMulti(semilla, num(r.exactitud), num(r.ece), num(r.antes), r.segundos ? qHash(*r.segundos) : size_t(0x9e37));
}

size_t qHash(const API::Modelo& m, size_t semilla)
{
    auto txt = [](const std::optional<QString>& v) { return v ? qHash(*v) : size_t(0x9e37); };
    size_t dueno = 0x9e37;
    if (m.owner)
        dueno = qHashMulti(0, txt(m.owner->username), txt(m.owner->name), txt(m.owner->avatar));
    // Equal models must give equal hashes, so what goes in here has to be something that equality
    // compares too. A field left out would cost more collisions, not wrong lookups.
    return qHashMulti(semilla, m.name, txt(m.version), m.bytes, m.created, txt(m.born), dueno, qHash(m.summary), m.inUse,
                      m.accounts);
}
