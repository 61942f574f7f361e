/*
 * Builds the JSON of a one-question request and turns the JSON reply into a plain struct. Both
 * sides use the fixed key "q", so the reader finds the answer under the name the builder gave the
 * question. A reply without the expected objects gives no reading, while a single missing or
 * mistyped field falls back to a default.
 */
#include "models/Decision.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

QJsonObject pedidoDecision(const QString& estado, const QString& tipo, const QString& pregunta,
                           const QList<QPair<QString, std::optional<QString>>>& opciones)
{
    QJsonObject q{{QStringLiteral("type"), tipo}, {QStringLiteral("ask"), pregunta}};
    // Options become an object, so a repeated name keeps its last description and the order given
    // is lost. Levels become an array because their order carries meaning.
    if (tipo == u"choice") {
        QJsonObject o;
        for (const auto& [nombre, desc] : opciones)
            o.insert(nombre, desc ? QJsonValue(*desc) : QJsonValue(QJsonValue::Null));
        q.insert(QStringLiteral("options"), o);
    } else if (tipo == u"scale") {
        QJsonArray niveles;
        for (const auto& opcion : opciones)
            niveles.append(opcion.first);
        q.insert(QStringLiteral("levels"), niveles);
    }
    return QJsonObject{{QStringLiteral("state"), estado},
                       {QStringLiteral("questions"), QJsonObject{{QStringLiteral("q"), q}}}};
}

std::optional<LecturaDecision> leerDecision(const QJsonValue& respuesta, std::optional<bool> siNo)
{
    const QJsonValue respuestas = respuesta.toObject().value(QLatin1String("answers"));
    if (!respuesta.isObject() || !respuestas.isObject())
        return std::nullopt;
    const QJsonValue q = respuestas.toObject().value(QLatin1String("q"));
    if (!q.isObject())
        return std::nullopt;
    const QJsonObject a = q.toObject();
    // A missing or non-numeric field counts as 0.
    auto numero = [](const QJsonValue& v) { return v.isDouble() ? v.toDouble() : 0.0; };

    LecturaDecision l;
    // The caller's choice wins over the reply's "type"; with neither, the answer is read as a
    // choice.
    const bool binaria = siNo.value_or(a.value(QLatin1String("type")) == QJsonValue(QStringLiteral("binary")));
    if (binaria) {
        const double p = numero(a.value(QLatin1String("probability")));
        // The text follows "answer" and not the probability: 0.7 with an answer of false lists
        // "Sí" at 0.7 yet reads "No".
        l.probs = {{QString::fromUtf8("Sí"), p}, {QStringLiteral("No"), 1 - p}};
        l.texto = a.value(QLatin1String("answer")) == QJsonValue(true) ? QString::fromUtf8("Sí") : QStringLiteral("No");
    } else {
        const QJsonValue probs = a.value(QLatin1String("probabilities"));
        if (probs.isObject()) {
            const QJsonObject o = probs.toObject();
            bool todosNumeros = true;
            for (auto it = o.begin(); it != o.end(); ++it) {
                if (!it.value().isDouble()) {
                    todosNumeros = false;
                    break;
                }
                l.probs.append({it.key(), it.value().toDouble()});
            }
            // One entry that is not a number discards the whole list, so a partial distribution is
            // never shown.
            if (!todosNumeros)
                l.probs.clear();
            // Highest first. The object iterates in key order and the sort is stable, so a 0.2, b
            // 0.4, c 0.4 becomes b, c, a.
            std::stable_sort(l.probs.begin(), l.probs.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
        }
        const QJsonValue texto = a.value(QLatin1String("answer"));
        l.texto = texto.isString() ? texto.toString() : QString::fromUtf8("—");
    }
    l.confianza = numero(a.value(QLatin1String("confidence")));
    l.abstiene = a.value(QLatin1String("abstain")) == QJsonValue(true);
    l.ms = numero(respuesta.toObject().value(QLatin1String("ms")));
    return l;
}

QString textoTiempoMs(double ms)
{
    // Rounding comes before the range test so that the value tested is the very one converted: 2.5
    // gives 3 and -2.5 gives -3.
    const double r = std::round(ms);
    // 2^63 is the first double past the 64-bit range; NaN fails both tests.
    if (!(r >= -9.223372036854775808e18 && r < 9.223372036854775808e18))
        return QString::fromUtf8("—");
    return QString::number(qint64(r));
}
