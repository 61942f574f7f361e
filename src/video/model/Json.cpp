/*
 * Reads and writes JSON records strictly on top of Qt's JSON types. Qt's own conversions give a
 * default for a value of the wrong type, so the readers test the type first and throw an
 * `ErrorJson` naming the key. The forms that take an object and a key fetch the value with
 * `requerido` and hand it to the forms that take a value; the optional ones ask `presente` first.
 * The writer walks a value recursively with sorted keys, so key order does not depend on how the
 * object was built.
 */
#include "video/model/Json.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Json {
namespace {

// Callers rely on this and the next two helpers not returning: `requerido`, for one, dereferences
// its iterator right after the check that calls `falta`.
[[noreturn]] void falta(const QString& clave)
{
    throw ErrorJson(ErrorJson::Clase::claveAusente, QStringLiteral("Falta la clave «%1».").arg(clave), clave);
}

[[noreturn]] void tipoDistinto(const QString& clave)
{
    throw ErrorJson(ErrorJson::Clase::tipoDistinto,
                    QStringLiteral("La clave «%1» no tiene el tipo esperado.").arg(clave), clave);
}

[[noreturn]] void invalido(const QString& texto, const QString& clave)
{
    // Both texts go into a single `arg` call, so a "%2" inside the rejected text stays literal.
    // Two chained calls would take it for a placeholder.
    throw ErrorJson(ErrorJson::Clase::valorInvalido,
                    QStringLiteral("«%1» no es un valor válido para «%2».").arg(texto, clave), clave);
}

// Qt leaves "[" and "]" plain in a path, which strict readers refuse.
QUrl conCorchetesEscapados(const QUrl& u)
{
    // Works on the encoded path, so escapes already there, such as "%2F", keep their meaning
    // instead of turning into separators.
    QString camino = u.path(QUrl::FullyEncoded);
    if (!camino.contains(QLatin1Char('[')) && !camino.contains(QLatin1Char(']')))
        return u;
    QUrl estricta = u;
    camino.replace(QLatin1Char('['), QLatin1String("%5B")).replace(QLatin1Char(']'), QLatin1String("%5D"));
    // The path is already encoded, so it is set in tolerant mode, which keeps "%5B" as an escape;
    // the default decoded mode would turn it into "%255B". For example, "/a[1]" becomes
    // "/a%5B1%5D".
    estricta.setPath(camino, QUrl::TolerantMode);
    return estricta;
}

} // namespace

QJsonValue requerido(const QJsonObject& objeto, const QString& clave)
{
    // A key that holds null is found and returned as null. The typed readers then report it as a
    // wrong type, not as a missing key.
    const auto it = objeto.constFind(clave);
    if (it == objeto.constEnd())
        falta(clave);
    return it.value();
}

double numero(const QJsonValue& valor, const QString& donde)
{
    // Qt reports integers as `Double` too, so 3 and 3.5 both pass. Without the test, a text would
    // quietly read as 0.
    if (!valor.isDouble())
        tipoDistinto(donde);
    return valor.toDouble();
}

qint64 entero(const QJsonValue& valor, const QString& donde)
{
    if (!valor.isDouble())
        tipoDistinto(donde);
    const double d = valor.toDouble();
    // Refuses fractions and sizes that do not fit: 3.0 passes as 3 and 3.5 throws. The bound
    // 9.2e18 lies just under 2^63, about 9.223e18, so the cast below cannot overflow.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.2e18)
        tipoDistinto(donde);
    // toInteger keeps the exact value of integers beyond a double's 53 bits.
    return valor.toInteger(static_cast<qint64>(d));
}

QString texto(const QJsonValue& valor, const QString& donde)
{
    if (!valor.isString())
        tipoDistinto(donde);
    return valor.toString();
}

QJsonObject objeto(const QJsonValue& valor, const QString& donde)
{
    if (!valor.isObject())
        tipoDistinto(donde);
    return valor.toObject();
}

QUuid uuid(const QJsonValue& valor, const QString& donde)
{
    // `QUuid::fromString` also takes other spellings, such as braces, and returns a null id for
    // text it cannot read. The pattern first limits the text to the form of 8-4-4-4-12 hexadecimal
    // digits, in either letter case.
    static const QRegularExpression canonico(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    const QString t = texto(valor, donde);
    if (!canonico.match(t).hasMatch())
        invalido(t, donde);
    return QUuid::fromString(t);
}

QUrl url(const QJsonValue& valor, const QString& donde)
{
    const QString t = texto(valor, donde);
    const QUrl u(t, QUrl::StrictMode);
    // A relative text such as "foto.png" parses as a valid URL but has no scheme, so the scheme is
    // tested separately.
    if (t.isEmpty() || !u.isValid() || u.scheme().isEmpty())
        invalido(t, donde);
    // A file address reads as the path it names. One that names none ("file:?x") would be written
    // back as an empty text, which no reader takes: the whole record would be lost on the next save.
    if (u.isLocalFile()) {
        const QString ruta = u.toLocalFile();
        if (ruta.isEmpty())
            invalido(t, donde);
        return QUrl::fromLocalFile(ruta);
    }
    // "[" and "]" may come plain or escaped; read as the writer writes them, so a save changes nothing.
    return conCorchetesEscapados(u);
}

double numero(const QJsonObject& o, const QString& clave) { return numero(requerido(o, clave), clave); }
qint64 entero(const QJsonObject& o, const QString& clave) { return entero(requerido(o, clave), clave); }
QString texto(const QJsonObject& o, const QString& clave) { return texto(requerido(o, clave), clave); }
QJsonObject objeto(const QJsonObject& o, const QString& clave) { return objeto(requerido(o, clave), clave); }
QUuid uuid(const QJsonObject& o, const QString& clave) { return uuid(requerido(o, clave), clave); }
QUrl url(const QJsonObject& o, const QString& clave) { return url(requerido(o, clave), clave); }

bool booleano(const QJsonObject& o, const QString& clave)
{
    const QJsonValue v = requerido(o, clave);
    if (!v.isBool())
        tipoDistinto(clave);
    return v.toBool();
}

QJsonArray arreglo(const QJsonObject& o, const QString& clave)
{
    const QJsonValue v = requerido(o, clave);
    if (!v.isArray())
        tipoDistinto(clave);
    return v.toArray();
}

// An absent key and a null count the same. A value of the wrong type counts as present, so the
// optional readers below throw for it instead of returning nothing.
bool presente(const QJsonObject& o, const QString& clave)
{
    const auto it = o.constFind(clave);
    return it != o.constEnd() && !it.value().isNull();
}

std::optional<double> numeroOpcional(const QJsonObject& o, const QString& clave)
{
    if (!presente(o, clave))
        return std::nullopt;
    return numero(o.value(clave), clave);
}

std::optional<qint64> enteroOpcional(const QJsonObject& o, const QString& clave)
{
    if (!presente(o, clave))
        return std::nullopt;
    return entero(o.value(clave), clave);
}

std::optional<QString> textoOpcional(const QJsonObject& o, const QString& clave)
{
    if (!presente(o, clave))
        return std::nullopt;
    return texto(o.value(clave), clave);
}

std::pair<QString, QJsonObject> leerCaso(const QJsonValue& valor, const QStringList& casos, const QString& donde)
{
    const QJsonObject o = objeto(valor, donde);
    QString hallado;
    int cuantos = 0;
    // Counts the known cases among the keys and ignores unknown ones. With cases "a" and "b",
    // {"a":{},"x":1} yields "a", while {"x":1} and {"a":{},"b":{}} both throw.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        if (casos.contains(it.key())) {
            hallado = it.key();
            ++cuantos;
        }
    }
    if (cuantos != 1)
        throw ErrorJson(ErrorJson::Clase::tipoDistinto,
                        QStringLiteral("Invalid number of keys found, expected one."), donde);
    // The case's value must itself be an object, even for a case with nothing to carry, which is
    // stored as {"a":{}}.
    return {hallado, objeto(o.value(hallado), hallado)};
}

QJsonValue carga(const QJsonObject& valorDelCaso, const QString& caso)
{
    const auto it = valorDelCaso.constFind(QStringLiteral("_0"));
    // The error joins the case and the inner key, as in "a._0", so the message shows which case
    // lacked its payload.
    if (it == valorDelCaso.constEnd())
        falta(caso + QStringLiteral("._0"));
    return it.value();
}

QJsonObject escribirCaso(const QString& caso)
{
    return QJsonObject{{caso, QJsonObject{}}};
}

// Builds the shape that `leerCaso` and `carga` take apart: case "a" with 5 becomes {"a":{"_0":5}}.
QJsonObject escribirCaso(const QString& caso, const QJsonValue& c)
{
    return QJsonObject{{caso, QJsonObject{{QStringLiteral("_0"), c}}}};
}

QString escribirUuid(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString escribirUrl(const QUrl& u)
{
    return QString::fromUtf8(conCorchetesEscapados(u).toEncoded(QUrl::FullyEncoded));
}

double desdeFloat(float valor)
{
    // Widening a float directly exposes its binary error: 0.1f would become 0.10000000149011612.
    // Writing the shortest decimal that identifies the float and reading it back as a double gives
    // 0.1. `to_chars` adds no terminator, hence the string built up to `fin`.
    char texto[32];
    const auto fin = std::to_chars(texto, texto + sizeof texto, valor).ptr;
    return std::strtod(std::string(texto, fin).c_str(), nullptr);
}

namespace {

// Escapes what JSON requires and writes the rest as UTF-8 by code point, so a surrogate pair
// (an emoji, a flag) stays one character; a lone surrogate is kept as its \u escape.
void escribirTexto(QByteArray& salida, const QString& texto, bool escaparBarras)
{
    salida += '"';
    const QStringView vista(texto);
    qsizetype corrido = 0;  // start of the run of characters written as they are
    // Plain characters are not copied one by one: `volcar` converts the pending run, and `escapar`
    // flushes it, writes the escape and starts a new run after position k. For a"b, it writes a,
    // then the escaped quote, and the last `volcar` writes b.
    const auto volcar = [&](qsizetype hasta) {
        if (hasta > corrido)
            salida += vista.sliced(corrido, hasta - corrido).toUtf8();
    };
    const auto escapar = [&](qsizetype k, const QByteArray& escape) {
        volcar(k);
        salida += escape;
        corrido = k + 1;
    };
    for (qsizetype k = 0; k < vista.size(); ++k) {
        const char16_t u = vista[k].unicode();
        switch (u) {
        case '"': escapar(k, "\\\""); break;
        case '\\': escapar(k, "\\\\"); break;
        case '\b': escapar(k, "\\b"); break;
        case '\f': escapar(k, "\\f"); break;
        case '\n': escapar(k, "\\n"); break;
        case '\r': escapar(k, "\\r"); break;
        case '\t': escapar(k, "\\t"); break;
        case '/':
            if (escaparBarras)
                escapar(k, "\\/");
            break;
        default:
            if (u < 0x20) {
                escapar(k, QByteArray("\\u00") + QByteArray::number(u, 16).rightJustified(2, '0'));
            } else if (QChar::isHighSurrogate(u) && k + 1 < vista.size() && vista[k + 1].isLowSurrogate()) {
                // Steps over the low half, which would otherwise be taken for a lone surrogate on
                // the next turn. Both halves stay in the run and are converted together.
                ++k;
            } else if (QChar::isSurrogate(u)) {
                escapar(k, QByteArray("\\u") + QByteArray::number(u, 16).toUpper());
            }
        }
    }
    volcar(vista.size());
    salida += '"';
}

void escribirNumero(QByteArray& salida, const QJsonValue& v)
{
    const double d = v.toDouble();
    // JSON has no notation for infinity or NaN, so writing such a value throws instead of
    // producing a record that cannot be read.
    if (!std::isfinite(d))
        throw ErrorJson(ErrorJson::Clase::valorInvalido, QStringLiteral("Un número del registro no es finito."));
    // The smallest qint64 serves as the mark for "not an exact integer". So 1.0 is written as 1,
    // while 0.5 yields the mark and goes on to the decimal form below.
    const qint64 i = v.toInteger(std::numeric_limits<qint64>::min());
    if (i != std::numeric_limits<qint64>::min() && (static_cast<double>(i) == d || std::fabs(d) >= 9.0e15)) {
        salida += QByteArray::number(i);
        return;
    }
    // Writes the fewest digits that still read back as the same double, so a stored number
    // survives repeated saves.
    salida += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

// `nivel` is the depth of the value's own brackets: children are indented one level deeper and the
// closing bracket returns to `nivel`, at two spaces a level. Empty containers skip both line
// breaks and stay as [] or {} even when `bonito` is set.
void escribirValor(QByteArray& salida, const QJsonValue& v, bool bonito, bool barras, int nivel)
{
    const auto sangria = [&](int n) {
        if (bonito) {
            salida += '\n';
            salida += QByteArray(2 * n, ' ');
        }
    };
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: salida += "null"; break;
    case QJsonValue::Bool: salida += v.toBool() ? "true" : "false"; break;
    case QJsonValue::Double: escribirNumero(salida, v); break;
    case QJsonValue::String: escribirTexto(salida, v.toString(), barras); break;
    case QJsonValue::Array: {
        const QJsonArray a = v.toArray();
        salida += '[';
        for (qsizetype k = 0; k < a.size(); ++k) {
            if (k > 0)
                salida += ',';
            sangria(nivel + 1);
            escribirValor(salida, a.at(k), bonito, barras, nivel + 1);
        }
        if (!a.isEmpty())
            sangria(nivel);
        salida += ']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        QStringList claves = o.keys();
        // The order compares UTF-16 units, not a language's alphabet, so "B" comes before "a".
        std::sort(claves.begin(), claves.end());
        salida += '{';
        bool primero = true;
        for (const QString& clave : claves) {
            if (!primero)
                salida += ',';
            primero = false;
            sangria(nivel + 1);
            escribirTexto(salida, clave, barras);
            salida += bonito ? " : " : ":";
            escribirValor(salida, o.value(clave), bonito, barras, nivel + 1);
        }
        if (!claves.isEmpty())
            sangria(nivel);
        salida += '}';
        break;
    }
    }
}

} // namespace

QByteArray escribir(const QJsonValue& valor, bool bonito, bool escaparBarras)
{
    QByteArray salida;
    escribirValor(salida, valor, bonito, escaparBarras, 0);
    return salida;
}

QJsonValue leer(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        throw ErrorJson(ErrorJson::Clase::sintaxis,
                        QStringLiteral("El contenido no es JSON válido: %1.").arg(error.errorString()));
    // Past the check, the root is an array or an object, so whatever is not an array is returned
    // as an object. Which of the two a record needs is left for the caller to test, for example
    // with `objeto`.
    if (doc.isArray())
        return doc.array();
    return doc.object();
}

} // namespace Json
