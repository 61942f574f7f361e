/*
 * Reads the results block of a language-model run from JSON into plain values. `initDesdeDatos`
 * parses a whole document and passes the value under "resultados" to `initDesdeValor`, which does
 * the checking. Only a wrong outer shape refuses the block; below that, unusable entries are
 * dropped or given defaults and the rest is kept. `rotularClave` separately turns stored keys into
 * labels.
 */
#include "training/runs/ResultadosLenguaje.h"

#include "training/runs/NombreModelo.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// JSON true and false count as the numbers 1 and 0.
std::optional<double> numero(const QJsonValue& v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isBool())
        return v.toBool() ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<QString> texto(const QJsonObject& o, QLatin1String clave)
{
    const QJsonValue v = o.value(clave);
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

// An array all of whose elements are objects; otherwise nothing.
std::optional<QJsonArray> listaDeObjetos(const QJsonValue& v)
{
    // One element of another type rejects the whole list, so callers can convert each element
    // without testing it.
    if (!v.isArray())
        return std::nullopt;
    const QJsonArray lista = v.toArray();
    for (const QJsonValue& e : lista)
        if (!e.isObject())
            return std::nullopt;
    return lista;
}

} // namespace

std::optional<ResultadosLenguaje> ResultadosLenguaje::initDesdeValor(const QJsonValue& valor)
{
    if (!valor.isObject())
        return std::nullopt;
    const QJsonObject objeto = valor.toObject();
    // Only the presence of the list is required here. A list with a non-object in it passes, and
    // then yields no measures further down.
    if (objeto.isEmpty() || !objeto.value(QLatin1String("medidas")).isArray())
        return std::nullopt;

    ResultadosLenguaje r;
    r.modeloBase = texto(objeto, QLatin1String("modelo_base"));
    r.sistema = texto(objeto, QLatin1String("sistema"));

    // A missing or mistyped "datos" converts to an empty object, so the loop simply does not run.
    const QJsonObject datos = objeto.value(QLatin1String("datos")).toObject();
    for (auto it = datos.begin(); it != datos.end(); ++it) {
        const auto n = numero(it.value());
        // Values that are not finite are dropped because they have no whole-number form to cast
        // to.
        if (!n || !std::isfinite(*n))
            continue;
        // Cuts toward zero: 12.9 counts as 12.
        const double truncado = std::trunc(*n);
        // A count too large for a whole number is not a usable count.
        if (truncado >= 9.2e18 || truncado <= -9.2e18)
            continue;
        r.datos.append({it.key(), static_cast<qint64>(truncado)});
    }
    // Being stable, the sort keeps sources with equal counts in the order the object listed them.
    std::stable_sort(r.datos.begin(), r.datos.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    if (const auto medidas = listaDeObjetos(objeto.value(QLatin1String("medidas")))) {
        for (const QJsonValue& e : *medidas) {
            const QJsonObject m = e.toObject();
            const auto nombre = texto(m, QLatin1String("nombre"));
            // A measure without a name is skipped alone. A missing "antes" or "despues" does not
            // drop it; that side just stays empty.
            if (!nombre)
                continue;
            Medida medida;
            medida.nombre = *nombre;
            medida.antes = numero(m.value(QLatin1String("antes")));
            medida.despues = numero(m.value(QLatin1String("despues")));
            // An absent key differs from "numero" too, so percentage is the default. The next line
            // works alike: only "menor" makes a lower value the better one.
            medida.porcentaje = texto(m, QLatin1String("formato")) != QStringLiteral("numero");
            medida.mayorEsMejor = texto(m, QLatin1String("mejor")) != QStringLiteral("menor");
            r.medidas.append(medida);
        }
    }

    if (const auto ejemplos = listaDeObjetos(objeto.value(QLatin1String("ejemplos")))) {
        qint64 posicion = 0;
        for (const QJsonValue& e : *ejemplos) {
            const QJsonObject o = e.toObject();
            // The position advances before the question is tested, so ids match places in the
            // source list: if the second of three has no question, the ids kept are 0 and 2.
            const qint64 id = posicion++;
            const auto pregunta = texto(o, QLatin1String("pregunta"));
            if (!pregunta)
                continue;
            Ejemplo ejemplo;
            ejemplo.id = id;
            ejemplo.pregunta = *pregunta;
            // Only the question is required; a missing type becomes "general" and the other texts
            // become empty.
            ejemplo.tipo = texto(o, QLatin1String("tipo")).value_or(QStringLiteral("general"));
            ejemplo.idioma = texto(o, QLatin1String("idioma")).value_or(QString());
            ejemplo.antes = texto(o, QLatin1String("antes")).value_or(QString());
            ejemplo.despues = texto(o, QLatin1String("despues")).value_or(QString());
            r.ejemplos.append(ejemplo);
        }
    }
    return r;
}

std::optional<ResultadosLenguaje> ResultadosLenguaje::initDesdeDatos(const QByteArray& datos)
{
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(datos, &error);
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        return std::nullopt;
    // A missing key gives an undefined value, which `initDesdeValor` refuses.
    return initDesdeValor(documento.object().value(QLatin1String("resultados")));
}

QString rotularClave(const QString& clave)
{
    static const QHash<QString, QString> tabla{
        {QStringLiteral("todos"), QStringLiteral("Todos")},
        {QStringLiteral("identidad"), QStringLiteral("Identidad")},
        {QStringLiteral("tavro"), QStringLiteral("Tavro")},
        {QStringLiteral("general"), QStringLiteral("General")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("en"), QStringLiteral("Inglés")},
    };
    if (const auto it = tabla.constFind(clave); it != tabla.constEnd())
        return it.value();
    // A key outside the table, such as "legal", becomes "Legal".
    return conInicialMayuscula(clave);
}
