#include "chat/MarkdownIxa.h"

#include <QRegularExpression>
#include <QUrl>

namespace MarkdownIxa {

namespace {

bool puntuacionAscii(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

bool blanco(const QString& s, qsizetype i) { return i < 0 || i >= s.size() || s.at(i).isSpace(); }
bool alfanumerico(const QString& s, qsizetype i) { return i >= 0 && i < s.size() && s.at(i).isLetterOrNumber(); }

qsizetype carrera(const QString& s, qsizetype i, qsizetype fin)
{
    qsizetype j = i;
    while (j < fin && s.at(j) == s.at(i))
        ++j;
    return j - i;
}

// Where the code span opened by `n` backticks at `i` closes (the index of its closing run), or -1.
qsizetype cierreCodigo(const QString& s, qsizetype i, qsizetype n, qsizetype fin)
{
    for (qsizetype k = i + n; k < fin;) {
        if (s.at(k) != u'`') {
            ++k;
            continue;
        }
        const qsizetype m = carrera(s, k, fin);
        if (m == n)
            return k;
        k += m;
    }
    return -1;
}

class Lector {
public:
    explicit Lector(const QString& s) : s_(s) {}

    QList<Tramo> tramos;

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
            const QChar c = s_.at(i);
            if (c == u'\\' && i + 1 < hasta && puntuacionAscii(s_.at(i + 1))) {
                texto += s_.at(i + 1);
                i += 2;
                continue;
            }
            if (c == u'`') {
                const qsizetype n = carrera(s_, i, hasta);
                const qsizetype k = cierreCodigo(s_, i, n, hasta);
                if (k < 0) {
                    texto += s_.mid(i, n);
                    i += n;
                    continue;
                }
                soltar();
                QString dentro = s_.mid(i + n, k - i - n);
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
                static const QRegularExpression auto_(QStringLiteral(R"(<([A-Za-z][A-Za-z0-9+.\-]{1,31}:[^<>\s]*)>)"));
                const auto m = auto_.match(s_, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
                if (m.hasMatch() && m.capturedEnd() <= hasta) {
                    soltar();
                    Tramo t = estilo;
                    t.enlace = m.captured(1);
                    t.texto = m.captured(1);
                    anadir(t);
                    i = m.capturedEnd();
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
                const qsizetype n = carrera(s_, i, hasta);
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

    // A run of `n` delimiters at `i` that can open, and the run that closes it, or -1.
    qsizetype cierreEnfasis(qsizetype i, qsizetype n, qsizetype hasta) const
    {
        const QChar c = s_.at(i);
        if (n > 3 || (c == u'~' && n > 2))
            return -1;
        if (blanco(s_, i + n))
            return -1;
        // Underscores inside a word are just underscores.
        if (c == u'_' && alfanumerico(s_, i - 1))
            return -1;
        for (qsizetype k = i + n; k < hasta;) {
            const QChar d = s_.at(k);
            if (d == u'\\') {
                k += 2;
                continue;
            }
            if (d == u'`') {
                const qsizetype m = carrera(s_, k, hasta);
                const qsizetype fin = cierreCodigo(s_, k, m, hasta);
                k = fin < 0 ? k + m : fin + m;
                continue;
            }
            if (d != c) {
                ++k;
                continue;
            }
            const qsizetype m = carrera(s_, k, hasta);
            const bool cierra = m == n && k > i + n && !blanco(s_, k - 1) && !(c == u'_' && alfanumerico(s_, k + m));
            if (cierra)
                return k;
            k += m;
        }
        return -1;
    }

    // "[texto](destino)" from `i`: the "]" index, and the destination's bounds inside the brackets.
    bool buscarEnlace(qsizetype i, qsizetype hasta, qsizetype& cierre, qsizetype& url, qsizetype& finUrl) const
    {
        int hondo = 0;
        for (qsizetype k = i; k < hasta; ++k) {
            const QChar d = s_.at(k);
            if (d == u'\\') {
                ++k;
                continue;
            }
            if (d == u'[')
                ++hondo;
            else if (d == u']' && --hondo == 0) {
                cierre = k;
                break;
            }
        }
        if (cierre < 0 || cierre + 1 >= hasta || s_.at(cierre + 1) != u'(')
            return false;
        url = cierre + 2;
        for (qsizetype k = url; k < hasta; ++k) {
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
};

} // namespace

std::optional<QList<Tramo>> leer(const QString& texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= texto.size() || !texto.at(i + 1).isLowSurrogate())
                return std::nullopt;
            ++i;
        } else if (c.isLowSurrogate()) {
            return std::nullopt;
        }
    }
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
