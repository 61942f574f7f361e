#include "chat/MarkdownIxa.h"

#include <QHash>
#include <QUrl>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace MarkdownIxa {

namespace {

bool puntuacionAscii(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

bool blancoAscii(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || (u >= 9 && u <= 13);
}

bool letraAscii(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool blanco(const QString& s, qsizetype i) { return i < 0 || i >= s.size() || s.at(i).isSpace(); }
bool alfanumerico(const QString& s, qsizetype i) { return i >= 0 && i < s.size() && s.at(i).isLetterOrNumber(); }

// Reads one text. Every search for a closing delimiter, backtick run or bracket remembers what it
// found at each delimiter it passed, so a later search from the same place stops there: stray
// openers cost one pass in all, not one pass each.
class Lector {
public:
    explicit Lector(const QString& s) : s_(s)
    {
        // Every whole run of backticks, by length: a code span closes at the next run as long as
        // its opening one.
        for (qsizetype i = 0; i < s_.size();) {
            ++pasos;
            if (s_.at(i) != u'`') {
                ++i;
                continue;
            }
            const qsizetype n = carrera(i, s_.size());
            corridasCodigo_[n].push_back(i);
            i += n;
        }
    }

    QList<Tramo> tramos;
    qint64 pasos = 0;

    void leer(qsizetype desde, qsizetype hasta, Tramo estilo)
    {
        QString texto;
        auto soltar = [&] {
            if (texto.isEmpty())
                return;
            Tramo t = estilo;
            t.texto = std::exchange(texto, {});
            anadir(t);
        };
        qsizetype i = desde;
        while (i < hasta) {
            ++pasos;
            const QChar c = s_.at(i);
            if (c == u'\\' && i + 1 < hasta && puntuacionAscii(s_.at(i + 1))) {
                texto += s_.at(i + 1);
                i += 2;
                continue;
            }
            if (c == u'`') {
                const qsizetype n = carrera(i, hasta);
                const qsizetype k = cierreCodigo(i, n, hasta);
                if (k < 0) {
                    texto += s_.mid(i, n);
                    i += n;
                    continue;
                }
                soltar();
                QString dentro = s_.mid(i + n, k - i - n);
                pasos += dentro.size();
                // One blank on each side is padding, unless the span is all blanks.
                if (dentro.size() >= 2 && dentro.front() == u' ' && dentro.back() == u' ' && !dentro.trimmed().isEmpty())
                    dentro = dentro.mid(1, dentro.size() - 2);
                Tramo t = estilo;
                t.codigo = true;
                t.texto = dentro;
                anadir(t);
                i = k + n;
                continue;
            }
            if (c == u'<') {
                const qsizetype fin = autoenlace(i);
                if (fin > 0 && fin <= hasta) {
                    soltar();
                    Tramo t = estilo;
                    t.enlace = s_.mid(i + 1, fin - i - 2);
                    t.texto = t.enlace;
                    anadir(t);
                    i = fin;
                    continue;
                }
            }
            if (c == u'[' && estilo.enlace.isEmpty()) {
                qsizetype cierre = -1, url = -1, finUrl = -1;
                if (buscarEnlace(i, hasta, cierre, url, finUrl)) {
                    soltar();
                    Tramo interior = estilo;
                    interior.enlace = s_.mid(url, finUrl - url).trimmed();
                    leer(i + 1, cierre, interior);
                    i = finUrl + 1;
                    continue;
                }
            }
            if (c == u'*' || c == u'_' || c == u'~') {
                const qsizetype n = carrera(i, hasta);
                const qsizetype k = cierreEnfasis(i, n, hasta);
                if (k < 0) {
                    texto += s_.mid(i, n);
                    i += n;
                    continue;
                }
                soltar();
                Tramo interior = estilo;
                if (c == u'~') {
                    interior.tachado = true;
                } else {
                    interior.enfasis = interior.enfasis || n != 2;
                    interior.fuerte = interior.fuerte || n >= 2;
                }
                leer(i + n, k, interior);
                i = k + n;
                continue;
            }
            texto += c;
            ++i;
        }
        soltar();
    }

private:
    // What a search remembers, per end of the span searched and per kind of delimiter: for each
    // delimiter it passed, where the search from there ends (-1: nowhere).
    using Recuerdos = std::unordered_map<qsizetype, qsizetype>;

    Recuerdos& recuerdos(qsizetype hasta, int tipo) { return recuerdos_[{hasta, tipo}]; }

    void anadir(const Tramo& t)
    {
        if (t.texto.isEmpty())
            return;
        if (!tramos.isEmpty()) {
            Tramo& ultimo = tramos.last();
            Tramo a = ultimo, b = t;
            a.texto.clear();
            b.texto.clear();
            if (a == b) {
                ultimo.texto += t.texto;
                return;
            }
        }
        tramos << t;
    }

    qsizetype carrera(qsizetype i, qsizetype fin)
    {
        qsizetype j = i;
        while (j < fin && s_.at(j) == s_.at(i))
            ++j;
        pasos += j - i;
        return j - i;
    }

    // Where the code span opened by `n` backticks at `i` closes (the index of its closing run), or -1.
    qsizetype cierreCodigo(qsizetype i, qsizetype n, qsizetype hasta)
    {
        const auto corridas = corridasCodigo_.constFind(n);
        if (corridas == corridasCodigo_.cend())
            return -1;
        const auto k = std::lower_bound(corridas->begin(), corridas->end(), i + n);
        return k != corridas->end() && *k < hasta ? *k : -1;
    }

    // The end of the autolink "<scheme:rest>" at `i` (past its ">"), or -1.
    qsizetype autoenlace(qsizetype i)
    {
        qsizetype k = i + 1;
        if (k >= s_.size() || !letraAscii(s_.at(k)))
            return -1;
        qsizetype esquema = 1;
        for (++k; k < s_.size() && esquema < 32; ++k, ++esquema) {
            const QChar d = s_.at(k);
            if (!letraAscii(d) && !(d >= u'0' && d <= u'9') && d != u'+' && d != u'.' && d != u'-')
                break;
        }
        if (esquema < 2 || k >= s_.size() || s_.at(k) != u':')
            return -1;
        for (++k; k < s_.size(); ++k) {
            const QChar d = s_.at(k);
            if (d == u'<' || d == u'>' || blancoAscii(d))
                break;
        }
        pasos += k - i;
        return k < s_.size() && s_.at(k) == u'>' ? k + 1 : -1;
    }

    // A run of `n` delimiters at `i` that can open, and the run that closes it, or -1.
    qsizetype cierreEnfasis(qsizetype i, qsizetype n, qsizetype hasta)
    {
        const QChar c = s_.at(i);
        if (n > 3 || (c == u'~' && n > 2))
            return -1;
        if (blanco(s_, i + n))
            return -1;
        // Underscores inside a word are just underscores.
        if (c == u'_' && alfanumerico(s_, i - 1))
            return -1;
        const int tipo = (c == u'*' ? 1 : c == u'_' ? 2 : 3) * 4 + int(n);
        Recuerdos& vistos = recuerdos(hasta, tipo);
        std::vector<qsizetype> pasados;
        qsizetype hallado = -1;
        for (qsizetype k = i + n; k < hasta;) {
            ++pasos;
            const QChar d = s_.at(k);
            if (d == u'\\') {
                k += 2;
                continue;
            }
            if (d == u'`') {
                const qsizetype m = carrera(k, hasta);
                const qsizetype fin = cierreCodigo(k, m, hasta);
                k = fin < 0 ? k + m : fin + m;
                continue;
            }
            if (d != c) {
                ++k;
                continue;
            }
            if (const auto visto = vistos.find(k); visto != vistos.end()) {
                hallado = visto->second;
                break;
            }
            pasados.push_back(k);
            const qsizetype m = carrera(k, hasta);
            // The opener's run is whole, so any run found here lies past it.
            if (m == n && !blanco(s_, k - 1) && !(c == u'_' && alfanumerico(s_, k + m))) {
                hallado = k;
                break;
            }
            k += m;
        }
        for (qsizetype k : pasados)
            vistos[k] = hallado;
        return hallado;
    }

    // The "]" that closes the "[" at `i` before `hasta`, counting nested brackets, or -1.
    qsizetype cierreCorchete(qsizetype i, qsizetype hasta)
    {
        Recuerdos& vistos = recuerdos(hasta, 0);
        if (const auto visto = vistos.find(i); visto != vistos.end())
            return visto->second;
        std::vector<qsizetype> abiertos{i};
        qsizetype k = i + 1;
        while (k < hasta && !abiertos.empty()) {
            ++pasos;
            const QChar d = s_.at(k);
            if (d == u'\\') {
                k += 2;
            } else if (d == u'[') {
                const auto visto = vistos.find(k);
                if (visto == vistos.end()) {
                    abiertos.push_back(k);
                    ++k;
                } else if (visto->second < 0) {
                    break;
                } else {
                    k = visto->second + 1;
                }
            } else if (d == u']') {
                vistos[abiertos.back()] = k;
                abiertos.pop_back();
                ++k;
            } else {
                ++k;
            }
        }
        for (qsizetype a : abiertos)
            vistos[a] = -1;
        return vistos[i];
    }

    // "[texto](destino)" from `i`: the "]" index, and the destination's bounds inside the brackets.
    bool buscarEnlace(qsizetype i, qsizetype hasta, qsizetype& cierre, qsizetype& url, qsizetype& finUrl)
    {
        cierre = cierreCorchete(i, hasta);
        if (cierre < 0 || cierre + 1 >= hasta || s_.at(cierre + 1) != u'(')
            return false;
        url = cierre + 2;
        for (qsizetype k = url; k < hasta; ++k) {
            ++pasos;
            const QChar d = s_.at(k);
            if (d == u')') {
                finUrl = k;
                return true;
            }
            if (d.isSpace() || d == u'(' || d == u'<')
                return false;
        }
        return false;
    }

    const QString& s_;
    QHash<qsizetype, std::vector<qsizetype>> corridasCodigo_;
    std::map<std::pair<qsizetype, int>, Recuerdos> recuerdos_;
};

} // namespace

bool legible(QStringView texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= texto.size() || !texto.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

std::optional<QList<Tramo>> leer(const QString& texto, qint64* pasos)
{
    if (!legible(texto))
        return std::nullopt;
    Lector lector(texto);
    qsizetype desde = 0;
    for (;;) {
        const qsizetype corte = texto.indexOf(QLatin1String("\n\n"), desde);
        if (corte < 0)
            break;
        lector.leer(desde, corte + 2, Tramo{});
        desde = corte + 2;
    }
    lector.leer(desde, texto.size(), Tramo{});
    if (pasos)
        *pasos = lector.pasos;
    return lector.tramos;
}

qsizetype inicioUltimoParrafo(const QString& texto)
{
    const qsizetype corte = texto.lastIndexOf(QLatin1String("\n\n"));
    return corte < 0 ? 0 : corte + 2;
}

bool enlaceAbrible(const QString& enlace)
{
    const QUrl url(enlace, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme().compare(u"http", Qt::CaseInsensitive) == 0 || url.scheme().compare(u"https", Qt::CaseInsensitive) == 0);
}

} // namespace MarkdownIxa
