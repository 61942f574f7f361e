/*
 * Turns the bytes of one JSON progress report into a Progreso and holds the phase vocabulary that
 * report uses. Control enters at initDesdeDatos, which rejects input without a phase text and then
 * fills the struct field by field through small readers that return nothing for a value of the
 * wrong kind. A nested report object goes to leerReporte, which writes straight into the same
 * Progreso. Metric values become display text here, in the locale in force at reading time. Apart
 * from constant tables there is no shared state, so each reading stands alone.
 */
#include "training/records/Progreso.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cmath>

// These constants run the constructor during static initialisation. That works because its word
// table is a function-local static, built on first use, so no initialisation order between the two
// matters.
const Fase Fase::cargando{QStringLiteral("cargando")};
const Fase Fase::evaluando{QStringLiteral("evaluando")};
const Fase Fase::entrenando{QStringLiteral("entrenando")};
const Fase Fase::calibrando{QStringLiteral("calibrando")};
const Fase Fase::listo{QStringLiteral("listo")};
const Fase Fase::error{QStringLiteral("error")};

Fase::Fase(const QString& palabra)
{
    static const QHash<QString, QString> ingles{
        {QStringLiteral("loading"), QStringLiteral("cargando")},
        {QStringLiteral("evaluating"), QStringLiteral("evaluando")},
        {QStringLiteral("training"), QStringLiteral("entrenando")},
        {QStringLiteral("calibrating"), QStringLiteral("calibrando")},
        {QStringLiteral("done"), QStringLiteral("listo")},
        {QStringLiteral("finished"), QStringLiteral("listo")},
        {QStringLiteral("failed"), QStringLiteral("error")},
    };
    const QString minusculas = palabra.toLower();
    // The lower-cased word is both key and fallback: "Finished" becomes "listo", while "listo"
    // itself and an unknown "Warmup" come out as "listo" and "warmup".
    id_ = ingles.value(minusculas, minusculas);
}

QString Fase::nombrar(const QString& id)
{
    static const QHash<QString, QString> nombres{
        {QStringLiteral("cargando"), QStringLiteral("Cargando")},
        {QStringLiteral("evaluando"), QStringLiteral("Midiendo")},
        {QStringLiteral("entrenando"), QStringLiteral("Entrenando")},
        {QStringLiteral("calibrando"), QStringLiteral("Calibrando")},
        {QStringLiteral("listo"), QStringLiteral("Listo")},
        {QStringLiteral("error"), QStringLiteral("Error")},
    };
    // The lookup is case-sensitive. Ids taken from a Fase are already lower-case; other text that
    // misses the table is shown as it is, with its first letter raised.
    if (const auto it = nombres.constFind(id); it != nombres.constEnd())
        return it.value();
    if (id.isEmpty())
        return {};
    // The first character may be a surrogate pair; upper-case the whole first code point.
    const int largo = id.at(0).isHighSurrogate() && id.size() > 1 ? 2 : 1;
    return id.left(largo).toUpper() + id.mid(largo);
}

namespace {

// 2^63 is exact as a double, but the largest qint64 is not and would round up to it. Hence the
// uneven tests below: 2^63 itself is refused, -2^63 is accepted.
constexpr double limiteEntero = 9223372036854775808.0; // 2^63

std::optional<double> comoDoble(const QJsonValue& v)
{
    if (v.isDouble() && std::isfinite(v.toDouble()))
        return v.toDouble();
    return std::nullopt;
}

// A whole number that fits a signed 64-bit integer; fractions and huge values count as absent.
std::optional<qint64> entero(const QJsonValue& v)
{
    const auto d = comoDoble(v);
    // The range must be checked before the cast, since converting an out-of-range double to an
    // integer is undefined. 3.0 gives 3; 3.5 gives nothing.
    if (!d || std::trunc(*d) != *d || *d >= limiteEntero || *d < -limiteEntero)
        return std::nullopt;
    return static_cast<qint64>(*d);
}

// Any number, its fraction dropped toward zero; one too large for 64 bits counts as absent.
std::optional<qint64> truncado(const QJsonValue& v)
{
    const auto d = comoDoble(v);
    if (!d)
        return std::nullopt;
    const double t = std::trunc(*d);
    if (t >= limiteEntero || t < -limiteEntero)
        return std::nullopt;
    return static_cast<qint64>(t);
}

std::optional<QString> texto(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

// The value under the first of the keys that is present, whatever its kind.
QJsonValue primeraPresente(const QJsonObject& o, std::initializer_list<QLatin1String> claves)
{
    // Presence decides, not usefulness: with "detalle" null and "detail" a text, the null is
    // returned and the second key is not looked at.
    for (const QLatin1String& clave : claves)
        if (o.contains(clave))
            return o.value(clave);
    return QJsonValue(QJsonValue::Undefined);
}

// The first key whose value is a number, truncated.
std::optional<qint64> primerNumero(const QJsonObject& o, QLatin1String a, QLatin1String b)
{
    for (const QLatin1String& clave : {a, b}) {
        const QJsonValue v = o.value(clave);
        // Unlike primeraPresente, a value of another kind is passed over: "paso" as the text "7"
        // and "step" as the number 7 give 7. A number too large for 64 bits still ends the search,
        // with nothing.
        if (v.isDouble())
            return truncado(v);
    }
    return std::nullopt;
}

QList<double> numeros(const QJsonValue& v)
{
    QList<double> lista;
    if (!v.isArray())
        return lista;
    // Entries that are not numbers are dropped and later ones move up: [1, null, 3] gives [1, 3].
    // A position in the result is therefore not always the position in the report.
    for (const QJsonValue& e : v.toArray())
        if (const auto d = comoDoble(e))
            lista.append(*d);
    return lista;
}

std::optional<Medida> medida(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    // An object with none of these keys still yields a Medida, with all its fields empty; only a
    // value that is no object yields nothing.
    return Medida{comoDoble(o.value(QLatin1String("exactitud"))), comoDoble(o.value(QLatin1String("ece"))),
                  comoDoble(o.value(QLatin1String("brier"))), entero(o.value(QLatin1String("n")))};
}

// Exactly four significant digits in plain notation, grouped as the locale groups: 12345.678
// gives 12,350 and 1e12 gives 1,000,000,000,000, never an exponent.
QString cuatroCifras(double d, const QLocale& local)
{
    if (!std::isfinite(d))
        return local.toString(d);
    // The logarithm of zero is minus infinity, so zero cannot take the path below. It gets three
    // decimals, which makes four digits.
    if (d == 0)
        return local.toString(0.0, 'f', 3);
    // The exponent is the power of ten of the leading digit. For 0.01234567 it is -2, the scale is
    // 10^-5, the quotient 1234.567 rounds to 1235, and the result is 0.01235.
    int exponente = static_cast<int>(std::floor(std::log10(std::fabs(d))));
    const double escala = std::pow(10.0, exponente - 3);
    const double redondeado = std::round(d / escala) * escala;
    // 9999.5 rounds up to 10000: one more whole digit, one decimal fewer.
    if (std::fabs(redondeado) >= std::pow(10.0, exponente + 1))
        ++exponente;
    // Decimals are what four digits leave after the leading one: exponent -2 gives 5 and exponent
    // 0 gives 3. From exponent 3 upward there are none, and the max keeps the count from going
    // negative.
    return local.toString(redondeado, 'f', std::max(0, 3 - exponente));
}

QString formatearMetrica(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.isDouble()) {
        const double d = v.toDouble();
        QLocale local;
        // Whole numbers below 1e12 keep all their digits, so 123456 is not rounded to 123500. The
        // limit also keeps the cast within range; larger or fractional values go to four digits.
        if (std::isfinite(d) && std::round(d) == d && std::fabs(d) < 1e12)
            return local.toString(static_cast<qint64>(d));
        return cuatroCifras(d, local);
    }
    if (v.isString())
        return v.toString();
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    return QStringLiteral("null");
}

void leerReporte(const QJsonObject& reporte, Progreso& p)
{
    const QJsonValue calibrado = reporte.value(QLatin1String("test_calibrado"));
    const QJsonValue sinCalibrar = reporte.value(QLatin1String("test_sin_calibrar"));
    if (calibrado.isObject())
        p.despues = medida(calibrado.toObject().value(QLatin1String("total")));
    if (sinCalibrar.isObject())
        p.despuesSinCalibrar = medida(sinCalibrar.toObject().value(QLatin1String("total")));
    p.modelo = texto(reporte.value(QLatin1String("modelo")));

    const QJsonValue abstencion = reporte.value(QLatin1String("abstencion_test"));
    if (abstencion.isObject()) {
        const QJsonObject entradas = abstencion.toObject();
        // The abstention table is taken whole or not at all: one entry that is not an object
        // leaves the list empty. Within an accepted entry, a missing number reads as 0.
        bool todosObjetos = true;
        for (auto it = entradas.begin(); it != entradas.end(); ++it)
            todosObjetos = todosObjetos && it.value().isObject();
        if (todosObjetos) {
            for (auto it = entradas.begin(); it != entradas.end(); ++it) {
                const QJsonObject e = it.value().toObject();
                p.abstencion.append(Abstencion{it.key(), comoDoble(e.value(QLatin1String("umbral"))).value_or(0),
                                               comoDoble(e.value(QLatin1String("cobertura"))).value_or(0),
                                               comoDoble(e.value(QLatin1String("exactitud_respondidas"))).value_or(0)});
            }
            std::sort(p.abstencion.begin(), p.abstencion.end(),
                      [](const Abstencion& a, const Abstencion& b) { return a.tipo < b.tipo; });
        }
    }

    // When the calibrated part is not an object this is an empty one, so the loop below does
    // nothing and the three group lists stay empty.
    const QJsonObject grupos = calibrado.toObject();
    const std::pair<QLatin1String, QList<Grupo>*> destinos[] = {
        {QLatin1String("familia:"), &p.familias}, {QLatin1String("idioma:"), &p.idiomas}, {QLatin1String("tipo:"), &p.tipos}};
    for (auto it = grupos.begin(); it != grupos.end(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonObject e = it.value().toObject();
        const auto exactitud = comoDoble(e.value(QLatin1String("exactitud")));
        // A group without an accuracy is left out, because the accuracy is its main sort key; a
        // missing count only becomes 0.
        if (!exactitud)
            continue;
        for (const auto& [prefijo, lista] : destinos) {
            if (it.key().startsWith(prefijo)) {
                // The prefix picks the list and is cut from the name: "idioma:es" goes to idiomas
                // as "es". Keys with none of the prefixes, such as "total", land nowhere.
                lista->append(Grupo{it.key().mid(prefijo.size()), *exactitud, truncado(e.value(QLatin1String("n"))).value_or(0)});
                break;
            }
        }
    }
    for (const auto& destino : destinos)
        std::stable_sort(destino.second->begin(), destino.second->end(), [](const Grupo& a, const Grupo& b) {
            // Best accuracy first, the larger count first on a tie: 0.9 with 50, then 0.9 with 20,
            // then 0.8 with 100. Full ties keep the order in which they were added.
            return a.exactitud != b.exactitud ? a.exactitud > b.exactitud : a.n > b.n;
        });
}

} // namespace

std::optional<Progreso> Progreso::initDesdeDatos(const QByteArray& datos)
{
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(datos, &error);
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        return std::nullopt;
    const QJsonObject o = documento.object();

    // A "fase" that is present but not text rejects the report, even when "phase" holds a good
    // word.
    const auto fase = texto(primeraPresente(o, {QLatin1String("fase"), QLatin1String("phase")}));
    if (!fase)
        return std::nullopt;

    Progreso p;
    p.fase = Fase(*fase);

    // Seconds since 1970; a value no date can hold counts as absent.
    const double t = comoDoble(o.value(QLatin1String("t"))).value_or(0);
    // Below 1e14 seconds the product stays below 1e17 milliseconds, well inside 64 bits, so the
    // rounding cannot overflow. 1.5 becomes 1500 ms; a missing time becomes the start of 1970.
    p.t = std::fabs(t) < 1e14 ? QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(t * 1000)), Qt::UTC)
                              : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // A process id outside 32 bits is left empty; narrowing it would give the number of some other
    // process.
    if (const auto pid = entero(o.value(QLatin1String("pid"))); pid && *pid >= INT32_MIN && *pid <= INT32_MAX)
        p.pid = static_cast<qint32>(*pid);
    p.detalle = texto(primeraPresente(o, {QLatin1String("detalle"), QLatin1String("detail")})).value_or(QString());
    p.paso = primerNumero(o, QLatin1String("paso"), QLatin1String("step")).value_or(0);
    p.total = primerNumero(o, QLatin1String("total"), QLatin1String("steps")).value_or(0);
    p.epoca = primerNumero(o, QLatin1String("epoca"), QLatin1String("epoch"));
    p.epocas = primerNumero(o, QLatin1String("epocas"), QLatin1String("epochs"));
    p.segundos = primerNumero(o, QLatin1String("segundos"), QLatin1String("elapsed"));
    p.restante = primerNumero(o, QLatin1String("restante"), QLatin1String("remaining"));

    const QJsonObject series = o.value(QLatin1String("series")).toObject();
    for (auto it = series.begin(); it != series.end(); ++it)
        p.series.insert(it.key(), numeros(it.value()));
    p.perdidas = numeros(primeraPresente(o, {QLatin1String("perdidas"), QLatin1String("losses")}));
    // A non-empty list at the top level wins. Otherwise the loss curve is moved out of the series
    // with take, so it does not appear in both places: a lone series "loss" of [0.9, 0.7] becomes
    // perdidas and leaves series empty.
    if (p.perdidas.isEmpty()) {
        for (const QString& nombre : {QStringLiteral("pérdida"), QStringLiteral("perdida"), QStringLiteral("loss")}) {
            if (p.series.contains(nombre)) {
                p.perdidas = p.series.take(nombre);
                break;
            }
        }
    }
    // Drops the series left without a single number. erase returns the next entry, so the iterator
    // is advanced by hand only when an entry is kept.
    for (auto it = p.series.begin(); it != p.series.end();)
        it = it.value().isEmpty() ? p.series.erase(it) : std::next(it);

    const QJsonValue metricas = primeraPresente(o, {QLatin1String("metricas"), QLatin1String("metrics")});
    if (metricas.isObject()) {
        const QJsonObject m = metricas.toObject();
        for (auto it = m.begin(); it != m.end(); ++it)
            p.metricas.append(Metrica{it.key(), formatearMetrica(it.value())});
        std::sort(p.metricas.begin(), p.metricas.end(), [](const Metrica& a, const Metrica& b) { return a.nombre < b.nombre; });
    }

    p.gpuGB = comoDoble(primeraPresente(o, {QLatin1String("gpu_gb"), QLatin1String("gpu")}));
    p.antes = medida(o.value(QLatin1String("antes")));
    if (const QJsonValue reporte = o.value(QLatin1String("reporte")); reporte.isObject())
        leerReporte(reporte.toObject(), p);
    p.checkpoint = texto(o.value(QLatin1String("checkpoint")));
    p.etapa = texto(o.value(QLatin1String("etapa")));
    p.hechos = entero(o.value(QLatin1String("hechos")));
    p.de = entero(o.value(QLatin1String("de")));
    p.traza = texto(o.value(QLatin1String("traza")));

    // An empty list, or one with anything but text in it, leaves fases unset. Accepted words pass
    // through Fase, so "loading" and "done" are stored as "cargando" and "listo".
    if (const QJsonValue fases = o.value(QLatin1String("fases")); fases.isArray() && !fases.toArray().isEmpty()) {
        QList<Fase> lista;
        bool todosTexto = true;
        for (const QJsonValue& e : fases.toArray()) {
            if (!e.isString()) {
                todosTexto = false;
                break;
            }
            lista.append(Fase(e.toString()));
        }
        if (todosTexto)
            p.fases = lista;
    }

    p.resultados = ResultadosLenguaje::initDesdeValor(o.value(QLatin1String("resultados")));
    // An exact "decision" or "lenguaje" wins over what the report contains. With any other value
    // the presence of language results decides, so resultados must be read before this point.
    const QJsonValue tipo = o.value(QLatin1String("tipo"));
    if (tipo == QJsonValue(QStringLiteral("decision")))
        p.tipo = TipoModelo::decision;
    else if (tipo == QJsonValue(QStringLiteral("lenguaje")))
        p.tipo = TipoModelo::lenguaje;
    else
        p.tipo = p.resultados ? TipoModelo::lenguaje : TipoModelo::decision;
    return p;
}
