/*
 * Holds a JSON tree as nodes behind shared pointers, and reads, compares, hashes and writes it.
 * Data comes in through leerJSON, which turns Qt's JSON types into nodes by way of the factory
 * functions; it leaves through convertirEnJSON, as plain text through convertirEnTexto, or as
 * indented UTF-8 through escribirArbol. Nodes are built const, so one node can stand behind
 * several values, and equality uses this to stop early when both sides share a node. Equality and
 * hashing must change together: whatever the first treats as equal, the second has to hash alike.
 */
#include "presentations/document/Valor.h"

#include "presentations/document/Show.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

// Only the member that matches `caso` carries data; the others keep their defaults, which the
// accessors rely on. The factories fill this aggregate by position, so reordering the members
// means changing each of them.
struct Valor::Nodo {
    Caso caso = Caso::nulo;
    bool b = false;
    double n = 0;
    QString t;
    Lista l;
    Objeto o;
};

namespace {

// A function-local static is built on first use, so a null value can be created even while other
// static objects are being initialised.
const std::shared_ptr<const Valor::Nodo>& nodoNulo()
{
    static const auto nulo = std::make_shared<const Valor::Nodo>();
    return nulo;
}

// Whole as the writer sees it: equal to the nearest integer, halves rounding away from zero.
bool entero(double d) { return std::isfinite(d) && std::round(d) == d; }

QString textoDeNumero(double d)
{
    // The bound keeps the cast within qint64, whose maximum is about 9.223e18; beyond it the
    // conversion would be undefined. So 3.0 gives "3" and 0.1 gives "0.1".
    if (entero(d) && std::fabs(d) < 9.2e18)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Canonically equivalent texts compare equal; plain ASCII needs no normalising.
bool soloAscii(const QString& t)
{
    for (QChar c : t)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool textosIguales(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    // Composition leaves ASCII unchanged, so two different ASCII texts cannot be equivalent. Both
    // sides must be ASCII for this shortcut: the Kelvin sign U+212A normalises to a plain "K".
    if (soloAscii(a) && soloAscii(b))
        return false;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Must agree with textosIguales. "é" as one character and as "e" plus a combining accent hash
// alike because both are composed first; for ASCII the composed form is the text itself, so
// skipping that step gives the same hash.
size_t hashTexto(const QString& t, size_t semilla)
{
    return soloAscii(t) ? qHash(t, semilla) : qHash(t.normalized(QString::NormalizationForm_C), semilla);
}

void escribirUtf8(QByteArray& salida, const QByteArray& utf8, bool barras)
{
    for (char c : utf8) {
        // Where char is signed, the bytes of a multibyte character are negative and would pass the
        // `< 0x20` test below, so the comparison uses the unsigned value. Those bytes are all 0x80
        // or above, so they match no case and are copied through.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': salida += "\\\""; break;
        case '\\': salida += "\\\\"; break;
        case '\n': salida += "\\n"; break;
        case '\r': salida += "\\r"; break;
        case '\t': salida += "\\t"; break;
        case '\b': salida += "\\b"; break;
        case '\f': salida += "\\f"; break;
        case '/':
            salida += barras ? "\\/" : "/";
            break;
        default:
            if (u < 0x20) {
                salida += "\\u00";
                salida += QByteArray::number(u, 16).rightJustified(2, '0');
            } else {
                salida += c;
            }
        }
    }
}

void escribirTexto(QByteArray& salida, const QString& texto, bool barras)
{
    salida += '"';
    qsizetype desde = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!c.isSurrogate())
            continue;
        // Half a surrogate pair has no UTF-8 form and would be saved as "?": escaped, it
        // reads back as it was.
        escribirUtf8(salida, QStringView(texto).mid(desde, i - desde).toUtf8(), barras);
        // Surrogates lie between 0xD800 and 0xDFFF, so the hexadecimal form always has four digits
        // and needs no padding.
        salida += "\\u" + QByteArray::number(c.unicode(), 16);
        desde = i + 1;
    }
    escribirUtf8(salida, QStringView(texto).mid(desde).toUtf8(), barras);
    salida += '"';
}

void escribirValor(QByteArray& salida, const Valor& v, bool barras, int nivel);

void sangrar(QByteArray& salida, int nivel)
{
    salida += '\n';
    salida.append(2 * nivel, ' ');
}

void escribirObjeto(QByteArray& salida, const Valor::Objeto& o, bool barras, int nivel)
{
    salida += '{';
    bool primero = true;
    for (auto it = o.cbegin(); it != o.cend(); ++it) {
        if (!primero)
            salida += ',';
        primero = false;
        sangrar(salida, nivel + 1);
        escribirTexto(salida, it.key(), barras);
        salida += " : ";
        escribirValor(salida, it.value(), barras, nivel + 1);
    }
    // An empty object stays on one line as {}; otherwise the closing brace returns to the
    // indentation of the line that opened it.
    if (!o.isEmpty())
        sangrar(salida, nivel);
    salida += '}';
}

void escribirValor(QByteArray& salida, const Valor& v, bool barras, int nivel)
{
    switch (v.caso()) {
    case Valor::Caso::booleano: salida += v.booleano() ? "true" : "false"; break;
    case Valor::Caso::numero: {
        const double d = v.numero();
        // JSON has no form for infinity or NaN. The exception leaves escribirArbol before it
        // returns, so its caller never receives half a document.
        if (!std::isfinite(d))
            throw ErrorShow(QStringLiteral("Un número del documento no se puede escribir."));
        // Below 1e15 a double holds each whole number exactly, so 12.0 is written as 12 and
        // negative zero as 0. Other values use the shortest digits that read back as the same
        // double.
        if (entero(d) && std::fabs(d) < 1e15)
            salida += QByteArray::number(static_cast<qint64>(d));
        else
            salida += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case Valor::Caso::texto: escribirTexto(salida, v.texto(), barras); break;
    case Valor::Caso::lista: {
        const Valor::Lista& l = v.lista();
        salida += '[';
        for (qsizetype k = 0; k < l.size(); ++k) {
            if (k > 0)
                salida += ',';
            sangrar(salida, nivel + 1);
            escribirValor(salida, l.at(k), barras, nivel + 1);
        }
        if (!l.isEmpty())
            sangrar(salida, nivel);
        salida += ']';
        break;
    }
    case Valor::Caso::objeto: escribirObjeto(salida, v.objeto(), barras, nivel); break;
    case Valor::Caso::nulo: salida += "null"; break;
    }
}

} // namespace

Valor::Valor() : nodo_(nodoNulo()) {}

// Both nodes are made once and shared, so creating a boolean allocates nothing after the first
// call.
Valor Valor::deBooleano(bool b)
{
    static const auto si = std::make_shared<const Nodo>(Nodo{Caso::booleano, true, 0, {}, {}, {}});
    static const auto no = std::make_shared<const Nodo>(Nodo{Caso::booleano, false, 0, {}, {}, {}});
    return Valor(b ? si : no);
}

Valor Valor::deNumero(double n) { return Valor(std::make_shared<const Nodo>(Nodo{Caso::numero, false, n, {}, {}, {}})); }

Valor Valor::deTexto(QString t)
{
    return Valor(std::make_shared<const Nodo>(Nodo{Caso::texto, false, 0, std::move(t), {}, {}}));
}

Valor Valor::deLista(Lista l)
{
    return Valor(std::make_shared<const Nodo>(Nodo{Caso::lista, false, 0, {}, std::move(l), {}}));
}

Valor Valor::deObjeto(Objeto o)
{
    return Valor(std::make_shared<const Nodo>(Nodo{Caso::objeto, false, 0, {}, {}, std::move(o)}));
}

Valor::Caso Valor::caso() const { return nodo_->caso; }
bool Valor::booleano() const { return nodo_->caso == Caso::booleano && nodo_->b; }
double Valor::numero() const { return nodo_->caso == Caso::numero ? nodo_->n : 0; }
// Asking for the wrong kind gives an empty text, list or object instead of failing, so callers
// must check caso() when the difference matters. The reference points into the node and lasts only
// while some value still holds it.
const QString& Valor::texto() const { return nodo_->t; }
const Valor::Lista& Valor::lista() const { return nodo_->l; }
const Valor::Objeto& Valor::objeto() const { return nodo_->o; }

// Recurses through lists and objects. Numbers all become doubles, so integers beyond 2^53 may be
// rounded; null and undefined both become the null value.
Valor Valor::leerJSON(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Bool: return deBooleano(json.toBool());
    case QJsonValue::Double: return deNumero(json.toDouble());
    case QJsonValue::String: return deTexto(json.toString());
    case QJsonValue::Array: {
        const QJsonArray a = json.toArray();
        Lista l;
        l.reserve(a.size());
        for (const QJsonValue& e : a)
            l.append(leerJSON(e));
        return deLista(std::move(l));
    }
    case QJsonValue::Object: {
        const QJsonObject o = json.toObject();
        Objeto m;
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(it.key(), leerJSON(it.value()));
        return deObjeto(std::move(m));
    }
    default: return Valor();
    }
}

QJsonValue Valor::convertirEnJSON() const
{
    switch (caso()) {
    case Caso::booleano: return nodo_->b;
    case Caso::numero:
        // Same limit as in escribirValor, so whole numbers pass to Qt as integers. Unlike that
        // function, this one does not reject non-finite numbers.
        if (entero(nodo_->n) && std::fabs(nodo_->n) < 1e15)
            return static_cast<qint64>(nodo_->n);
        return nodo_->n;
    case Caso::texto: return nodo_->t;
    case Caso::lista: {
        QJsonArray a;
        for (const Valor& e : nodo_->l)
            a.append(e.convertirEnJSON());
        return a;
    }
    case Caso::objeto: {
        QJsonObject o;
        for (auto it = nodo_->o.cbegin(); it != nodo_->o.cend(); ++it)
            o.insert(it.key(), it.value().convertirEnJSON());
        return o;
    }
    case Caso::nulo: break;
    }
    return QJsonValue(QJsonValue::Null);
}

QString Valor::convertirEnTexto() const
{
    switch (caso()) {
    case Caso::booleano: return nodo_->b ? QStringLiteral("true") : QStringLiteral("false");
    case Caso::numero: return textoDeNumero(nodo_->n);
    case Caso::texto: return nodo_->t;
    // Each element takes a line, and nested lists flatten into the same sequence. Nulls and
    // objects give an empty text but keep their place: 1, null, "a" becomes "1", a blank line and
    // "a".
    case Caso::lista: {
        QStringList partes;
        for (const Valor& e : nodo_->l)
            partes.append(e.convertirEnTexto());
        return partes.join(QLatin1Char('\n'));
    }
    case Caso::objeto:
    case Caso::nulo: break;
    }
    return {};
}

// Only null, an empty text and an empty list count as empty; false, 0 and an object without keys
// do not.
bool Valor::vacio() const
{
    switch (caso()) {
    case Caso::texto: return nodo_->t.isEmpty();
    case Caso::lista: return nodo_->l.isEmpty();
    case Caso::nulo: return true;
    default: return false;
    }
}

bool arbolesIguales(const Valor::Objeto& a, const Valor::Objeto& b)
{
    // Equal sizes let the loop below advance both iterators while testing only the first for its
    // end. Keys are compared exactly, without the normalisation that text values get, and qHash
    // treats them the same way.
    if (a.size() != b.size())
        return false;
    for (auto i = a.cbegin(), j = b.cbegin(); i != a.cend(); ++i, ++j)
        if (i.key() != j.key() || !(i.value() == j.value()))
            return false;
    return true;
}

bool operator==(const Valor& a, const Valor& b)
{
    if (a.nodo_ == b.nodo_)
        return true;
    if (a.caso() != b.caso())
        return false;
    switch (a.caso()) {
    case Valor::Caso::booleano: return a.nodo_->b == b.nodo_->b;
    case Valor::Caso::numero: return a.nodo_->n == b.nodo_->n;
    case Valor::Caso::texto: return textosIguales(a.nodo_->t, b.nodo_->t);
    case Valor::Caso::lista: {
        const Valor::Lista& x = a.nodo_->l;
        const Valor::Lista& y = b.nodo_->l;
        if (x.size() != y.size())
            return false;
        for (qsizetype k = 0; k < x.size(); ++k)
            if (!(x.at(k) == y.at(k)))
                return false;
        return true;
    }
    case Valor::Caso::objeto: return arbolesIguales(a.nodo_->o, b.nodo_->o);
    case Valor::Caso::nulo: return true;
    }
    return false;
}

// Mixes the kind in first, so that values of different kinds with similar content, such as false
// and 0, start from different hashes.
size_t qHash(const Valor& v, size_t semilla)
{
    const size_t caso = qHash(static_cast<int>(v.caso()), semilla);
    switch (v.caso()) {
    case Valor::Caso::booleano: return qHashMulti(semilla, caso, v.booleano());
    case Valor::Caso::numero: {
        const double n = v.numero() == 0 ? 0.0 : v.numero(); // -0 hashes as 0
        return qHashMulti(semilla, caso, n);
    }
    case Valor::Caso::texto: return qHashMulti(semilla, caso, hashTexto(v.texto(), semilla));
    case Valor::Caso::lista: {
        // Folding each element into the running hash makes order count, as it does in equality: 1,
        // 2 and 2, 1 are different lists.
        size_t h = caso;
        for (const Valor& e : v.lista())
            h = qHashMulti(semilla, h, qHash(e, semilla));
        return h;
    }
    case Valor::Caso::objeto: {
        // Keys come sorted, so combining in order does not depend on how the object was built.
        size_t h = caso;
        for (auto it = v.objeto().cbegin(); it != v.objeto().cend(); ++it)
            h = qHashMulti(semilla, h, qHash(it.key(), semilla), qHash(it.value(), semilla));
        return h;
    }
    case Valor::Caso::nulo: break;
    }
    return caso;
}

// Nesting starts at level 0 and each level indents by two spaces; no newline follows the last
// brace. With `escaparBarras`, "a/b" is written as "a\/b", in keys as well as values, and JSON
// readers take both forms as the same text.
QByteArray escribirArbol(const Valor::Objeto& arbol, bool escaparBarras)
{
    QByteArray salida;
    salida.reserve(4096);
    escribirObjeto(salida, arbol, escaparBarras, 0);
    return salida;
}
