#include "chat/MarkdownIxa.h"

#include <QHash>
#include <QUrl>

#include <algorithm>
#include <array>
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

// What may change the reading of a step of a growing paragraph once more text arrives: any text
// at all (something was cut at the end), a closing run of one kind of emphasis, a backtick run of
// one length (16 and more share a bit), or a closing bracket.
constexpr quint32 kFin = 1u << 0;
constexpr quint32 kCorchete = 1u << 1;

quint32 bitEnfasis(QChar c, qsizetype n)
{
    const int base = c == u'*' ? 2 : c == u'_' ? 5 : 8;
    return 1u << (base + int(n) - 1);
}

quint32 bitCodigo(qsizetype n) { return 1u << (10 + int(std::min<qsizetype>(n, 16)) - 1); }

// A step of a growing paragraph's top level whose reading a later piece may change: where it
// starts, how much of the reading comes before it, and what may change it.
struct Pendiente {
    qsizetype inicio = 0;
    qsizetype salida = 0;
    quint32 depende = 0;
};

bool blanco(const QString& s, qsizetype i) { return i < 0 || i >= s.size() || s.at(i).isSpace(); }
bool alfanumerico(const QString& s, qsizetype i) { return i >= 0 && i < s.size() && s.at(i).isLetterOrNumber(); }

// Reads one text. Every search for a closing delimiter, backtick run or bracket remembers what it
// found at each delimiter it passed, so a later search from the same place stops there: stray
// openers cost one pass in all, not one pass each.
class Lector {
public:
    // Reads `s` from `desde` on. With `pendientes`, the top-level steps of a text that may still
    // grow are noted there when later text could change them.
    explicit Lector(const QString& s, qsizetype desde = 0, std::vector<Pendiente>* pendientes = nullptr)
        : s_(s), pendientes_(pendientes)
    {
        // Every whole run of backticks, by length: a code span closes at the next run as long as
        // its opening one.
        for (qsizetype i = desde; i < s_.size();) {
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
    // Characters of the reading so far, counting from `salida` when the reading began there.
    qsizetype salida = 0;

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
        // Only the top level of a growing text reaches its end.
        const bool arriba = pendientes_ && hasta == s_.size();
        Pendiente paso;
        auto anotar = [&] {
            if (!arriba)
                return;
            if (depende_ != 0) {
                paso.depende = depende_;
                pendientes_->push_back(paso);
            }
            depende_ = 0;
        };
        if (arriba)
            depende_ = 0;
        qsizetype i = desde;
        while (i < hasta) {
            anotar();
            paso.inicio = i;
            paso.salida = salida + texto.size();
            ++pasos;
            const QChar c = s_.at(i);
            if (c == u'\\' && i + 1 >= s_.size())
                depende_ |= kFin;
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
                const qsizetype fin = autoenlace(i, hasta);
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
        anotar();
        soltar();
    }

private:
    // What a search remembers, per end of the span searched and per kind of delimiter: for each
    // delimiter it passed, where the search from there ends (-1: nowhere), and what later text
    // could change that.
    struct Recuerdo {
        qsizetype hallado = -1;
        quint32 depende = 0;
    };
    using Recuerdos = std::unordered_map<qsizetype, Recuerdo>;

    Recuerdos& recuerdos(qsizetype hasta, int tipo) { return recuerdos_[{hasta, tipo}]; }

    void anadir(const Tramo& t)
    {
        if (t.texto.isEmpty())
            return;
        salida += t.texto.size();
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

    // The length of the run at `i`; a run that reaches the text's end may still grow.
    qsizetype carrera(qsizetype i, qsizetype fin)
    {
        qsizetype j = i;
        while (j < fin && s_.at(j) == s_.at(i))
            ++j;
        pasos += j - i;
        if (j >= s_.size())
            depende_ |= kFin;
        return j - i;
    }

    // Where the code span opened by `n` backticks at `i` closes (the index of its closing run), or -1.
    qsizetype cierreCodigo(qsizetype i, qsizetype n, qsizetype hasta)
    {
        const auto corridas = corridasCodigo_.constFind(n);
        qsizetype k = -1;
        if (corridas != corridasCodigo_.cend()) {
            const auto j = std::lower_bound(corridas->begin(), corridas->end(), i + n);
            k = j != corridas->end() && *j < hasta ? *j : -1;
        }
        if (k < 0 && hasta == s_.size())
            depende_ |= bitCodigo(n);
        else if (k >= 0 && k + n >= s_.size())
            depende_ |= kFin;
        return k;
    }

    // The end of the autolink "<scheme:rest>" at `i` (past its ">") before `hasta`, or -1.
    qsizetype autoenlace(qsizetype i, qsizetype hasta)
    {
        const qsizetype fin = autoenlaceHasta(i, hasta);
        if (fin == -2) {
            depende_ |= kFin;
            return -1;
        }
        return fin;
    }
    // As autoenlace; -2 when it ran into `hasta` at the text's end.
    qsizetype autoenlaceHasta(qsizetype i, qsizetype hasta)
    {
        const qsizetype corte = hasta == s_.size() ? -2 : -1;
        qsizetype k = i + 1;
        if (k >= hasta)
            return corte;
        if (!letraAscii(s_.at(k)))
            return -1;
        qsizetype esquema = 1;
        for (++k; k < hasta && esquema < 32; ++k, ++esquema) {
            const QChar d = s_.at(k);
            if (!letraAscii(d) && !(d >= u'0' && d <= u'9') && d != u'+' && d != u'.' && d != u'-')
                break;
        }
        if (k >= hasta)
            return corte;
        if (esquema < 2 || s_.at(k) != u':')
            return -1;
        for (++k; k < hasta; ++k) {
            const QChar d = s_.at(k);
            if (d == u'<' || d == u'>' || blancoAscii(d))
                break;
        }
        pasos += k - i;
        if (k >= hasta)
            return corte;
        return s_.at(k) == u'>' ? k + 1 : -1;
    }

    // A run of `n` delimiters at `i` that can open, and the run that closes it, or -1.
    qsizetype cierreEnfasis(qsizetype i, qsizetype n, qsizetype hasta)
    {
        const QChar c = s_.at(i);
        if (n > 3 || (c == u'~' && n > 2))
            return -1;
        if (i + n >= s_.size())
            depende_ |= kFin;
        if (blanco(s_, i + n))
            return -1;
        // Underscores inside a word are just underscores.
        if (c == u'_' && alfanumerico(s_, i - 1))
            return -1;
        const int tipo = (c == u'*' ? 1 : c == u'_' ? 2 : 3) * 4 + int(n);
        Recuerdos& vistos = recuerdos(hasta, tipo);
        std::vector<qsizetype> pasados;
        Recuerdo hallado;
        const quint32 antes = std::exchange(depende_, 0);
        qsizetype k = i + n;
        bool recordado = false;
        while (k < hasta) {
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
                depende_ |= hallado.depende;
                recordado = true;
                break;
            }
            pasados.push_back(k);
            const qsizetype m = carrera(k, hasta);
            // The opener's run is whole, so any run found here lies past it.
            if (m == n && !blanco(s_, k - 1) && !(c == u'_' && alfanumerico(s_, k + m))) {
                hallado.hallado = k;
                break;
            }
            k += m;
        }
        if (!recordado && hallado.hallado < 0 && hasta == s_.size()) {
            // Not closed yet: a later closing run may close it; an escape cut at the end may hide one.
            depende_ |= bitEnfasis(c, n);
            if (k > hasta)
                depende_ |= kFin;
        }
        hallado.depende = depende_;
        for (qsizetype p : pasados)
            vistos[p] = hallado;
        depende_ |= antes;
        return hallado.hallado;
    }

    // The "]" that closes the "[" at `i` before `hasta`, counting nested brackets, or -1.
    qsizetype cierreCorchete(qsizetype i, qsizetype hasta)
    {
        qsizetype r = cierreCorcheteHasta(i, hasta);
        // Only a closing bracket can close one still open at the text's end.
        if (r < 0 && hasta == s_.size())
            depende_ |= kCorchete;
        return r;
    }
    qsizetype cierreCorcheteHasta(qsizetype i, qsizetype hasta)
    {
        Recuerdos& vistos = recuerdos(hasta, 0);
        if (const auto visto = vistos.find(i); visto != vistos.end())
            return visto->second.hallado;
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
                } else if (visto->second.hallado < 0) {
                    break;
                } else {
                    k = visto->second.hallado + 1;
                }
            } else if (d == u']') {
                vistos[abiertos.back()].hallado = k;
                abiertos.pop_back();
                ++k;
            } else {
                ++k;
            }
        }
        for (qsizetype a : abiertos)
            vistos[a].hallado = -1;
        return vistos[i].hallado;
    }

    // "[texto](destino)" from `i`: the "]" index, and the destination's bounds inside the brackets.
    bool buscarEnlace(qsizetype i, qsizetype hasta, qsizetype& cierre, qsizetype& url, qsizetype& finUrl)
    {
        cierre = cierreCorchete(i, hasta);
        if (cierre < 0)
            return false;
        if (cierre + 1 >= s_.size())
            depende_ |= kFin;
        if (cierre + 1 >= hasta || s_.at(cierre + 1) != u'(')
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
        // The destination runs on to the end: its ")" may still come.
        if (hasta == s_.size())
            depende_ |= kFin;
        return false;
    }

    const QString& s_;
    std::vector<Pendiente>* pendientes_ = nullptr;
    quint32 depende_ = 0;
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

namespace {

bool mismoEstilo(const Tramo& a, const Tramo& b)
{
    return a.enfasis == b.enfasis && a.fuerte == b.fuerte && a.codigo == b.codigo && a.tachado == b.tachado && a.enlace == b.enlace;
}

} // namespace

struct Creciente::Datos {
    QString texto;
    QList<Tramo> tramos;
    std::vector<qsizetype> inicios; // where each run begins in the reading
    qsizetype largo = 0;
    std::vector<Pendiente> pendientes; // in the order of the text
    std::array<std::vector<size_t>, 32> porBit; // the pending steps that each kind of text may change
    qint64 pasos = 0;

    void agregar(const Tramo& t)
    {
        if (!tramos.isEmpty() && mismoEstilo(tramos.last(), t)) {
            tramos.last().texto += t.texto;
        } else {
            inicios.push_back(largo);
            tramos << t;
        }
        largo += t.texto.size();
    }

    QChar caracter(qsizetype salida) const
    {
        const auto j = std::upper_bound(inicios.begin(), inicios.end(), salida) - 1;
        const qsizetype i = j - inicios.begin();
        return tramos.at(i).texto.at(salida - *j);
    }

    // Drops the reading from character `salida` on.
    void cortar(qsizetype salida)
    {
        while (!tramos.isEmpty() && inicios.back() >= salida) {
            largo = inicios.back();
            tramos.removeLast();
            inicios.pop_back();
            ++pasos;
        }
        if (!tramos.isEmpty() && largo > salida) {
            tramos.last().texto.truncate(salida - inicios.back());
            largo = salida;
        }
    }

    // What `pieza`, now at the end of the text from `viejo` on, brings that could close or end
    // something read before: runs of delimiters that can close, backtick runs, closing brackets.
    quint32 eventos(qsizetype viejo)
    {
        // The run of delimiters cut at the old end is looked at whole; one longer than 16 counts
        // as long.
        constexpr qsizetype kLargo = 17;
        qsizetype k = viejo;
        if (viejo > 0) {
            const QChar c = texto.at(viejo - 1);
            if (c == u'*' || c == u'_' || c == u'~' || c == u'`') {
                k = viejo - 1;
                while (k > 0 && texto.at(k - 1) == c && viejo - k < kLargo)
                    --k;
            }
        }
        quint32 r = kFin;
        while (k < texto.size()) {
            ++pasos;
            const QChar c = texto.at(k);
            if (c != u'*' && c != u'_' && c != u'~' && c != u'`') {
                if (c == u']')
                    r |= kCorchete;
                ++k;
                continue;
            }
            qsizetype m = 1;
            while (k + m < texto.size() && texto.at(k + m) == c)
                ++m;
            pasos += m;
            // The run's length as read: the long run cut at the old end counts as long. The scan
            // itself goes on right after the run.
            qsizetype n = m;
            if (k > 0 && texto.at(k - 1) == c)
                n += kLargo;
            if (c == u'`') {
                r |= bitCodigo(n);
            } else {
                auto cierra = [&](qsizetype j, qsizetype largoRun) {
                    return largoRun <= (c == u'~' ? 2 : 3) && !blanco(texto, j - 1) && !(c == u'_' && alfanumerico(texto, j + largoRun));
                };
                if (cierra(k, n))
                    r |= bitEnfasis(c, n);
                // A search that escaped the run's first delimiter meets the rest of it.
                if (n >= 2 && k > 0 && texto.at(k - 1) == u'\\' && cierra(k + 1, n - 1))
                    r |= bitEnfasis(c, n - 1);
            }
            k += m;
        }
        return r;
    }
};

Creciente::Creciente() : d_(std::make_unique<Datos>()) {}
Creciente::~Creciente() = default;
Creciente::Creciente(Creciente&&) noexcept = default;
Creciente& Creciente::operator=(Creciente&&) noexcept = default;

qsizetype Creciente::anadir(QStringView pieza)
{
    Datos& d = *d_;
    if (pieza.isEmpty())
        return d.largo;
    const qsizetype viejo = d.texto.size();
    d.texto += pieza;
    const quint32 eventos = d.eventos(viejo);

    // Read again from the first earlier step the piece may change; without one, from the old end.
    size_t primero = d.pendientes.size();
    for (int b = 0; b < 32; ++b)
        if ((eventos & (1u << b)) && !d.porBit[b].empty())
            primero = std::min(primero, d.porBit[b].front());
    const qsizetype desdeTexto = primero < d.pendientes.size() ? d.pendientes[primero].inicio : viejo;
    const qsizetype salida = primero < d.pendientes.size() ? d.pendientes[primero].salida : d.largo;
    d.pendientes.resize(primero);
    for (auto& indices : d.porBit)
        while (!indices.empty() && indices.back() >= primero)
            indices.pop_back();

    const QList<Tramo> antes = desde(salida);
    d.cortar(salida);
    std::vector<Pendiente> nuevas;
    Lector lector(d.texto, desdeTexto, &nuevas);
    lector.salida = salida;
    lector.leer(desdeTexto, d.texto.size(), Tramo{});
    d.pasos += lector.pasos;
    for (const Pendiente& p : nuevas) {
        for (int b = 0; b < 32; ++b)
            if (p.depende & (1u << b))
                d.porBit[b].push_back(d.pendientes.size());
        d.pendientes.push_back(p);
    }
    for (const Tramo& t : lector.tramos)
        d.agregar(t);

    // How much of what was read again reads as before.
    qsizetype igual = salida;
    qsizetype ia = 0, ib = 0, oa = 0, ob = 0;
    const QList<Tramo>& despues = lector.tramos;
    while (ia < antes.size() && ib < despues.size() && mismoEstilo(antes.at(ia), despues.at(ib))) {
        const QString& x = antes.at(ia).texto;
        const QString& y = despues.at(ib).texto;
        while (oa < x.size() && ob < y.size() && x.at(oa) == y.at(ob)) {
            ++oa;
            ++ob;
            ++igual;
        }
        d.pasos += std::min(oa, ob) + 1;
        if (oa < x.size() && ob < y.size())
            break;
        if (oa == x.size()) {
            ++ia;
            oa = 0;
        }
        if (ob == y.size()) {
            ++ib;
            ob = 0;
        }
    }
    // Never split a surrogate pair between what stays and what changes.
    if (igual > salida && igual < d.largo && d.caracter(igual - 1).isHighSurrogate())
        --igual;
    return igual;
}

QList<Tramo> Creciente::desde(qsizetype salida) const
{
    const Datos& d = *d_;
    QList<Tramo> r;
    if (salida >= d.largo)
        return r;
    auto j = std::upper_bound(d.inicios.begin(), d.inicios.end(), salida);
    qsizetype i = std::max<qsizetype>(0, (j - d.inicios.begin()) - 1);
    r.reserve(d.tramos.size() - i);
    Tramo primero = d.tramos.at(i);
    primero.texto = primero.texto.mid(salida - d.inicios[size_t(i)]);
    r << primero;
    for (++i; i < d.tramos.size(); ++i)
        r << d.tramos.at(i);
    return r;
}

const QList<Tramo>& Creciente::tramos() const { return d_->tramos; }
qsizetype Creciente::largo() const { return d_->largo; }
const QString& Creciente::texto() const { return d_->texto; }
qint64 Creciente::pasos() const { return d_->pasos; }

bool enlaceAbrible(const QString& enlace)
{
    const QUrl url(enlace, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme().compare(u"http", Qt::CaseInsensitive) == 0 || url.scheme().compare(u"https", Qt::CaseInsensitive) == 0);
}

} // namespace MarkdownIxa
