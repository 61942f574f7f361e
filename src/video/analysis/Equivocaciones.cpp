/*
 * Finds the stretches of recognised speech to cut and gives each its reason. The words are first
 * cleaned into a parallel list with the same indexes, so that a match in the text can be turned
 * back into the times of the original words. One pass tests each position for a repeat, then a
 * filler, then a correction; a hit on either of the first two skips the later tests. Corrections
 * reach backwards, so the ranges are sorted by start before close or overlapping ones are joined.
 */
#include "video/analysis/Equivocaciones.h"

#include <QChar>
#include <QSet>

#include <algorithm>

namespace {

using Palabra = EdicionVideoTipos::Palabra;

constexpr double silencioCorreccion = 0.25;  // a longer silence before a correction means nothing is corrected
constexpr int palabrasCorregidas = 4;        // how far back a correction reaches
// Cuts no more than this many seconds apart become one: an end at 1.00 takes in a start at 1.05,
// but not one at 1.10.
constexpr double margenUnion = 0.05;
// Word times come as decimals: 0.25 s read from them must still count as 0.25 s.
constexpr double holgura = 1e-9;

bool sobra(QChar c)
{
    return c.isPunct() || c.category() == QChar::Separator_Space || c == u'\t';
}

// Strips the two ends only, so marks inside a word stay: «Bueno,» gives bueno. Text that is all
// punctuation gives an empty string.
QString limpiar(const QString& texto)
{
    const QString minusculas = texto.toLower();
    qsizetype a = 0;
    qsizetype b = minusculas.size();
    while (a < b && sobra(minusculas.at(a)))
        ++a;
    while (b > a && sobra(minusculas.at(b - 1)))
        --b;
    return minusculas.mid(a, b - a);
}

QString unir(const QStringList& w, qsizetype desde, qsizetype hasta)
{
    return w.mid(desde, hasta - desde).join(u' ');
}

// Where a restart or a repeated word starts at i: its length k, or 0.
int buscarRepeticion(const QStringList& w, qsizetype i, const QSet<QString>& enfasis)
{
    const qsizetype n = w.size();
    // Longest first, so that a restart is reported whole. In «yo quiero yo quiero ir», k = 3 would
    // need six words and is passed over, then k = 2 matches.
    for (int k = 3; k >= 1; --k) {
        if (i + 2 * k > n)
            continue;
        // A single word doubled does not count when it has one letter or is in `enfasis`.
        if (k == 1 && (w[i].size() < 2 || enfasis.contains(w[i])))
            continue;
        if (w[i].isEmpty())
            continue;
        bool iguales = true;
        for (int j = 0; j < k && iguales; ++j)
            iguales = w[i + j] == w[i + k + j];
        if (iguales)
            return k;
    }
    return 0;
}

// The number of words of the correction that starts at i, or 0.
qsizetype largoCorreccion(const QStringList& w, qsizetype i, const QSet<QString>& sueltas,
                          const QList<QStringList>& frases)
{
    if (sueltas.contains(w[i]))
        return 1;
    for (const QStringList& frase : frases) {
        // std::equal does not check the end of w, so the phrase has to fit in what remains.
        if (i + frase.size() > w.size())
            continue;
        if (std::equal(frase.begin(), frase.end(), w.begin() + i))
            return frase.size();
    }
    return 0;
}

} // namespace

QList<Equivocacion> buscarEquivocaciones(const QList<Palabra>& palabras, const QStringList& muletillas,
                                         const QStringList& correcciones, const QList<QStringList>& corregirDiciendo,
                                         const QStringList& enfasis)
{
    const QSet<QString> rellenos(muletillas.begin(), muletillas.end());
    const QSet<QString> enfaticas(enfasis.begin(), enfasis.end());
    QSet<QString> sueltas;
    QList<QStringList> frases;
    // An empty phrase would match everywhere and take in the words before any word.
    for (const QStringList& frase : corregirDiciendo)
        if (!frase.isEmpty())
            frases.append(frase);
    for (const QString& c : correcciones) {
        if (!c.contains(u' ')) {
            sueltas.insert(c);
            continue;
        }
        const QStringList frase = c.split(u' ', Qt::SkipEmptyParts);
        if (!frase.isEmpty())
            frases.append(frase);
    }

    // Holds an entry for each word, even one cleaned down to nothing, because the indexes into w
    // are also used on `palabras`.
    QStringList w;
    w.reserve(palabras.size());
    for (const Palabra& p : palabras)
        w.append(limpiar(p.texto));

    QList<Equivocacion> halladas;
    const qsizetype n = w.size();
    qsizetype i = 0;
    while (i < n) {
        if (const int k = buscarRepeticion(w, i, enfaticas)) {
            const QString motivo = k == 1 ? u'«' + w[i] + u' ' + w[i] + u'»'
                                          : QStringLiteral("empezaste de nuevo «") + unir(w, i, i + k) + u'»';
            // The cut runs to the start of the second telling, so the pause between both goes too.
            // Moving on by k lands on that second telling: «yo yo yo» gives two cuts and keeps the
            // last word.
            halladas.append({palabras[i].inicio, palabras[i + k].inicio, motivo});
            i += k;
            continue;
        }
        if (rellenos.contains(w[i])) {
            halladas.append({palabras[i].inicio, palabras[i].fin, u'«' + w[i] + u'»'});
            ++i;
            continue;
        }
        if (const qsizetype l = largoCorreccion(w, i, sueltas, frases)) {
            // Steps back over the words being corrected until a long enough silence or the limit:
            // with the correction at i = 6, s stops at 2 at the latest. If s stays at i, nothing
            // is cut.
            qsizetype s = i;
            while (s > 0 && s > i - palabrasCorregidas
                   && palabras[s].inicio - palabras[s - 1].fin + holgura < silencioCorreccion)
                --s;
            if (s < i)
                halladas.append({palabras[s].inicio, palabras[i + l - 1].fin,
                                 QStringLiteral("corregiste «") + unir(w, s, i) + u'»'});
        }
        ++i;
    }

    // A correction can start before a cut already found, while the join below looks only at the
    // last range. Being stable, the sort leaves the reasons of equal starts in the order found.
    std::stable_sort(halladas.begin(), halladas.end(),
                     [](const Equivocacion& a, const Equivocacion& b) { return a.inicio < b.inicio; });
    QList<Equivocacion> unidas;
    for (const Equivocacion& e : halladas) {
        if (!unidas.isEmpty() && e.inicio <= unidas.back().fin + margenUnion + holgura) {
            Equivocacion& ultima = unidas.back();
            // A range lying inside the previous one ends sooner, so the end must not move back.
            ultima.fin = std::max(ultima.fin, e.fin);
            ultima.motivo += QStringLiteral(", ") + e.motivo;
        } else {
            unidas.append(e);
        }
    }
    return unidas;
}
