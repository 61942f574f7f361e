/*
 * Builds training cards from the service's JSON and settles the order and wording of what they
 * show. `initDesdeDiccionario` is the way in: it refuses an object lacking what a card needs, has
 * `Situacion` turn the "state" into a text or lines, and fills in the answers by question type.
 * `antesPorCodigo` orders the keys of displayed objects and breaks ties between options, so the
 * same JSON gives the same order. There is no shared state, and a refusal is an empty optional,
 * not an exception.
 */
#include "training/cards/Tarjeta.h"

#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace API {

namespace {

// A JSON number without a fraction that fits the id type.
std::optional<qint64> entero(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The bounds are uneven because -2^63 is itself a qint64 while 2^63 is one past the largest.
    // Outside them the cast below would be undefined.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    // Integers keep their own exact value; large ones would lose digits through the double.
    return v.toInteger(qint64(d));
}

QStringList clavesOrdenadas(const QJsonObject& o)
{
    QStringList claves = o.keys();
    std::sort(claves.begin(), claves.end(), antesPorCodigo);
    return claves;
}

QString textoDeNumero(double d)
{
    // `describirValor` sends here only fractions and numbers beyond qint64: 0.25 gives "0.25",
    // 0.00005 gives "5e-05" and 1e20 gives "1e+20".
    constexpr double limiteExacto = 9007199254740992.0; // 2^53
    // Plain decimals for ordinary sizes, exponents only for the very small and very large.
    if (std::fabs(d) >= 1e-4 && std::fabs(d) < limiteExacto)
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace

size_t qHash(const Respuesta& r, size_t semilla) noexcept
{
    // Hashes the same two fields that == compares, as equal answers must have equal hashes in a
    // hash container.
    return qHashMulti(semilla, int(r.caso()), r.texto());
}

bool antesPorCodigo(const QString& a, const QString& b)
{
    // UTF-16 stores characters above U+FFFF as surrogates, so U+1F600 begins with D83D and would
    // sort before U+FF5E, although its code point is higher. Comparing UCS-4 avoids that. A text
    // that is the start of another goes first.
    const QList<uint> ca = a.toUcs4();
    const QList<uint> cb = b.toUcs4();
    return std::lexicographical_compare(ca.begin(), ca.end(), cb.begin(), cb.end());
}

// An object or an array becomes lines; a number, a bool, null or a missing key becomes an empty
// text. {"last_seen": 3} gives one line labelled "last seen" with the value "3".
Situacion Situacion::initDesdeValor(const QJsonValue& valor)
{
    if (valor.isString())
        return texto(valor.toString());
    if (valor.isObject()) {
        const QJsonObject o = valor.toObject();
        QList<Linea> lineas;
        // Only a copy of the key has its underscores replaced; the lookup still needs the
        // original.
        for (const QString& clave : clavesOrdenadas(o))
            lineas.append(Linea{QString(clave).replace(QLatin1Char('_'), QLatin1Char(' ')), describirValor(o.value(clave))});
        return Situacion(std::move(lineas));
    }
    if (valor.isArray()) {
        QList<Linea> lineas;
        for (const QJsonValue& v : valor.toArray())
            lineas.append(Linea{std::nullopt, describirValor(v)});
        return Situacion(std::move(lineas));
    }
    return texto(QString());
}

// Calls itself on nested values and flattens them into one string: {"b": [1, 2.5], "a": true}
// reads "a: sí · b: 1, 2.5". Keys keep their underscores here. An empty array or object gives an
// empty string, while null gives the dash.
QString Situacion::describirValor(const QJsonValue& valor)
{
    switch (valor.type()) {
    case QJsonValue::String: return valor.toString();
    case QJsonValue::Bool: return valor.toBool() ? QStringLiteral("sí") : QStringLiteral("no");
    case QJsonValue::Double: {
        const auto n = entero(valor);
        return n ? QString::number(*n) : textoDeNumero(valor.toDouble());
    }
    case QJsonValue::Array: {
        QStringList partes;
        for (const QJsonValue& v : valor.toArray())
            partes << describirValor(v);
        return partes.join(QStringLiteral(", "));
    }
    case QJsonValue::Object: {
        const QJsonObject o = valor.toObject();
        QStringList partes;
        for (const QString& clave : clavesOrdenadas(o))
            partes << clave + QStringLiteral(": ") + describirValor(o.value(clave));
        return partes.join(QStringLiteral(" · "));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("—");
}

bool Tarjeta::ordenarOpciones(const QString& a, const QString& b, const QHash<QString, double>& probabilidades)
{
    const double pa = probabilidades.value(a, 0), pb = probabilidades.value(b, 0);
    // Compared exactly, because std::sort needs a strict ordering and treating close values as
    // equal would not be transitive.
    if (pa != pb)
        return pa > pb;
    return antesPorCodigo(a, b);
}

std::optional<Tarjeta> Tarjeta::initDesdeDiccionario(const QJsonObject& o)
{
    if (o.isEmpty())
        return std::nullopt;
    const auto id = entero(o.value(QLatin1String("id")));
    const QJsonValue pregunta = o.value(QLatin1String("question"));
    const QJsonValue tavro = o.value(QLatin1String("tavro"));
    // The fields a card cannot do without are checked together, before anything is built.
    if (!id || !pregunta.isObject() || !pregunta.toObject().value(QLatin1String("ask")).isString() || !tavro.isObject())
        return std::nullopt;
    const QJsonObject q = pregunta.toObject();
    const QJsonObject modelo = tavro.toObject();

    Tarjeta t;
    t.id = *id;
    // These fields fall back instead of refusing the card: the language to "es", the confidence to
    // 0.
    const QJsonValue lang = o.value(QLatin1String("lang"));
    t.lang = lang.isString() ? lang.toString() : QStringLiteral("es");
    t.situacion = Situacion::initDesdeValor(o.value(QLatin1String("state")));
    const QJsonValue confianza = modelo.value(QLatin1String("confidence"));
    t.confianza = confianza.isDouble() ? confianza.toDouble() : 0;

    QHash<QString, double> probabilidades;
    // A missing or non-object value gives an empty object, so the options then count 0 and end up
    // in name order.
    const QJsonObject p = modelo.value(QLatin1String("probabilities")).toObject();
    for (auto it = p.begin(); it != p.end(); ++it) {
        if (!it.value().isDouble()) {
            probabilidades.clear(); // one value that is not a number spoils them all
            break;
        }
        probabilidades.insert(it.key(), it.value().toDouble());
    }

    const QJsonValue tipo = q.value(QLatin1String("type"));
    const QJsonValue respuesta = modelo.value(QLatin1String("answer"));
    // A binary card needs a JSON bool as the model's answer; the other types need a string.
    if (tipo == QJsonValue(QStringLiteral("binary"))) {
        if (!respuesta.isBool())
            return std::nullopt;
        t.tipo = Tipo::binaria;
        t.opciones = {Respuesta::si(), Respuesta::no()};
        t.tavro = respuesta.toBool() ? Respuesta::si() : Respuesta::no();
    } else if (tipo == QJsonValue(QStringLiteral("scale"))) {
        const QJsonValue niveles = q.value(QLatin1String("levels"));
        if (!niveles.isArray() || !respuesta.isString())
            return std::nullopt;
        // Levels keep the order of the reply and are not sorted by probability. A single level
        // that is not a string refuses the card.
        for (const QJsonValue& n : niveles.toArray()) {
            if (!n.isString())
                return std::nullopt;
            t.opciones << Respuesta::nombre(n.toString());
        }
        t.tipo = Tipo::escala;
        t.tavro = Respuesta::nombre(respuesta.toString());
    } else {
        // A missing or unknown type also lands here. Only the keys of "options" are used: with x,
        // y, z and probabilities x 0.2 and y 0.7, the order is y, x, z.
        const QJsonValue opciones = q.value(QLatin1String("options"));
        if (!opciones.isObject() || !respuesta.isString())
            return std::nullopt;
        QStringList nombres = opciones.toObject().keys();
        std::sort(nombres.begin(), nombres.end(), [&](const QString& a, const QString& b) {
            return ordenarOpciones(a, b, probabilidades);
        });
        for (const QString& n : std::as_const(nombres))
            t.opciones << Respuesta::nombre(n);
        t.tipo = Tipo::opciones;
        t.tavro = Respuesta::nombre(respuesta.toString());
    }
    // Already known to be a string from the check at the top.
    t.pregunta = q.value(QLatin1String("ask")).toString();
    return t;
}

// For a binary card answered yes this is just no. If the model's answer equals none of the
// options, the whole list comes back.
QList<Respuesta> Tarjeta::listarOtrasOpciones() const
{
    QList<Respuesta> otras;
    for (const Respuesta& o : opciones)
        if (!(o == tavro))
            otras << o;
    return otras;
}

} // namespace API
