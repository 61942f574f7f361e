/*
 * Turns the times in a request into seconds, fractions or named stretches of the video. Captured
 * amounts pass through `leerNumeroConComa` or `leerTiempo`, so a decimal comma and m:ss read the
 * same way across the readers, and number words come from two tables with different members. Most
 * readers keep their patterns in static objects, compiled once, and match against lowercase text.
 * A value out of range counts as not found, so a reader either tries its next form or returns
 * nothing; the ones given the length of the video use it to bound or place the result.
 */
#include "video/requests/LectoresTiempo.h"

#include "video/model/Numeros.h"
#include "video/model/Plegado.h"

#include <QHash>
#include <QRegularExpressionMatch>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Every pattern here keeps \s and \b in their Unicode sense.
QRegularExpression compilar(const QString& patron)
{
    return QRegularExpression(patron, QRegularExpression::UseUnicodePropertiesOption);
}

// A number with a point or a comma as its decimal mark, read by the one number rule of requests.
std::optional<double> leerNumeroConComa(QString texto)
{
    // Takes the text by value because `replace` changes it in place. «2,5» becomes «2.5» before it
    // is read.
    return leerNumero(texto.replace(QLatin1Char(','), QLatin1Char('.')));
}

// m:ss, else a number.
std::optional<double> leerTiempo(const QString& texto)
{
    // «1:30» gives two pieces and 1 * 60 + 30 = 90. With any other count of pieces the whole text
    // is read as one number.
    const QStringList trozos = texto.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (trozos.size() == 2) {
        const auto minutos = leerNumero(trozos[0]);
        const auto segundos = leerNumero(trozos[1]);
        if (minutos && segundos)
            return *minutos * 60 + *segundos;
    }
    return leerNumeroConComa(texto);
}

bool contieneAlguna(const QString& texto, std::initializer_list<const char16_t*> frases)
{
    for (const char16_t* frase : frases)
        if (texto.contains(QString::fromUtf16(frase)))
            return true;
    return false;
}

// Has an entry for each number word in the pattern of `leerDuracion`. A word added there but not
// here would read as 0 and be refused.
const QHash<QString, double>& numerosDeDuracion()
{
    static const QHash<QString, double> tabla{
        {QStringLiteral("un"), 1},      {QStringLiteral("una"), 1},    {QStringLiteral("uno"), 1},
        {QStringLiteral("dos"), 2},     {QStringLiteral("tres"), 3},   {QStringLiteral("cuatro"), 4},
        {QStringLiteral("cinco"), 5},   {QStringLiteral("seis"), 6},   {QStringLiteral("siete"), 7},
        {QStringLiteral("ocho"), 8},    {QStringLiteral("nueve"), 9},  {QStringLiteral("diez"), 10},
        {QStringLiteral("quince"), 15}, {QStringLiteral("veinte"), 20}, {QStringLiteral("treinta"), 30},
        {QStringLiteral("medio"), 0.5},
    };
    return tabla;
}

// No «una» and no «medio»: «los primeros medio segundos» is not a portion.
const QHash<QString, double>& numerosDePorcion()
{
    static const QHash<QString, double> tabla{
        {QStringLiteral("uno"), 1},     {QStringLiteral("un"), 1},      {QStringLiteral("dos"), 2},
        {QStringLiteral("tres"), 3},    {QStringLiteral("cuatro"), 4},  {QStringLiteral("cinco"), 5},
        {QStringLiteral("seis"), 6},    {QStringLiteral("siete"), 7},   {QStringLiteral("ocho"), 8},
        {QStringLiteral("nueve"), 9},   {QStringLiteral("diez"), 10},   {QStringLiteral("quince"), 15},
        {QStringLiteral("veinte"), 20}, {QStringLiteral("treinta"), 30},
    };
    return tabla;
}

} // namespace

// Nothing when the pattern is invalid or does not match; an empty list when it matches without
// captures. Groups that took no part are skipped, so with optional groups a position in the list
// may differ from the group number, and callers check the size.
std::optional<QStringList> leerCapturas(const QRegularExpression& patron, const QString& texto)
{
    if (!patron.isValid())
        return std::nullopt;
    const QRegularExpressionMatch m = patron.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    QStringList capturas;
    for (int i = 1; i <= m.lastCapturedIndex(); ++i)
        if (m.hasCaptured(i))
            capturas.append(m.captured(i));
    return capturas;
}

// Compiles the pattern at each call; a pattern used often is better kept as a static object and
// passed to the other overload.
std::optional<QStringList> leerCapturas(const QString& patron, const QString& texto)
{
    return leerCapturas(compilar(patron), texto);
}

// The time must be in group 1 of the pattern; other groups are ignored.
std::optional<double> leerTiempoConPatron(const QRegularExpression& patron, const QString& texto)
{
    if (!patron.isValid())
        return std::nullopt;
    const QRegularExpressionMatch m = patron.match(texto);
    if (!m.hasMatch() || !m.hasCaptured(1))
        return std::nullopt;
    return leerTiempo(m.captured(1));
}

std::optional<double> leerTiempoConPatron(const QString& patron, const QString& texto)
{
    return leerTiempoConPatron(compilar(patron), texto);
}

// Two times joined by a word or a dash: «de 5 segundos a 12,5» gives 5 and 12.5, «0:10 al 0:25»
// gives 10 and 25. The end must be greater than the start, so equal or reversed times give
// nothing. The length of the video is not known here, so the end may lie past it.
std::optional<std::pair<double, double>> leerRangoExplicito(const QString& texto)
{
    static const QRegularExpression patron = compilar(QStringLiteral(
        u"(\\d{1,2}:\\d{2}|\\d+(?:[.,]\\d+)?)\\s*(?:s|seg|segundos)?\\s*(?:a|al|y|hasta|-|–)\\s*"
        u"(?:el\\s+|la\\s+)?(\\d{1,2}:\\d{2}|\\d+(?:[.,]\\d+)?)"));
    const QRegularExpressionMatch m = patron.match(texto.toLower());
    if (!m.hasMatch() || !m.hasCaptured(1) || !m.hasCaptured(2))
        return std::nullopt;
    const auto a = leerTiempo(m.captured(1));
    const auto b = leerTiempo(m.captured(2));
    if (!a || !b || !(*b > *a))
        return std::nullopt;
    return std::pair{*a, *b};
}

// The explicit range goes first: in «desde 10 hasta 20» the «hasta» pattern alone would match and
// give 0 to 20 instead of 10 to 20. That range is returned as written, without a limit.
std::optional<std::pair<double, double>> leerRangoDeTiempo(const QString& texto, double duracion)
{
    if (auto rango = leerRangoExplicito(texto))
        return rango;
    // In the group, m:ss stands before the plain number; the other way round, «hasta 1:30» would
    // stop at the 1.
    static const QRegularExpression hasta = compilar(
        QStringLiteral("hasta\\s+(?:el\\s+)?(?:segundo\\s+)?(\\d{1,2}:\\d{2}|\\d+(?:[.,]\\d+)?)"));
    static const QRegularExpression desde = compilar(
        QStringLiteral("desde\\s+(?:el\\s+)?(?:segundo\\s+)?(\\d{1,2}:\\d{2}|\\d+(?:[.,]\\d+)?)"));
    const QString minusculas = texto.toLower();
    // The end is held to the length: «hasta el segundo 90» in a video of 60 gives 0 to 60. For
    // «desde» a start at or past the end gives nothing.
    if (const auto t = leerTiempoConPatron(hasta, minusculas); t && *t > 0)
        return std::pair{0.0, std::min(duracion, *t)};
    if (const auto t = leerTiempoConPatron(desde, minusculas); t && duracion > *t)
        return std::pair{*t, duracion};
    return std::nullopt;
}

// One point in time, as m:ss or after the word «segundo»: «1:25» gives 85 and «segundo 12,5» gives
// 12.5. A bare number is not taken for a moment.
std::optional<double> leerMomento(const QString& texto)
{
    static const QRegularExpression patron =
        compilar(QStringLiteral("(\\d{1,2}):(\\d{2})|segundo\\s+(\\d+(?:[.,]\\d+)?)"));
    const QRegularExpressionMatch m = patron.match(texto.toLower());
    if (!m.hasMatch())
        return std::nullopt;
    if (m.hasCaptured(1) && m.hasCaptured(2)) {
        const auto minutos = leerNumero(m.captured(1));
        const auto segundos = leerNumero(m.captured(2));
        if (minutos && segundos)
            return *minutos * 60 + *segundos;
    }
    if (m.hasCaptured(3))
        return leerNumeroConComa(m.captured(3));
    return std::nullopt;
}

// Reads an amount with its unit, in seconds: «durante 2 minutos» gives 120 and «medio minuto» 30.
// The unit must end as a word, so «3 semanas» is not read as 3 s.
std::optional<double> leerDuracion(const QString& texto)
{
    // A number word may not end inside a longer word: in «unos 3 segundos» the «uno» of «unos»
    // followed by its «s» is no «1 s», and the prefix «unos» lets the 3 be read.
    static const QRegularExpression patron = compilar(QStringLiteral(
        "(?:por|durante|de|unos|unas)?\\s*"
        "(\\d+(?:[.,]\\d+)?|(?:un|una|uno|dos|tres|cuatro|cinco|seis|siete|ocho|nueve|diez|quince|veinte|"
        "treinta|medio)(?!\\p{L}))"
        "\\s*(segundos?|segs?|s|minutos?|mins?)\\b"));
    const QRegularExpressionMatch m = patron.match(plegarTexto(texto));
    if (!m.hasMatch())
        return std::nullopt;
    const QString cantidad = m.captured(1);
    double valor = 0;
    if (const auto numero = leerNumeroConComa(cantidad))
        valor = *numero;
    else
        valor = numerosDeDuracion().value(cantidad, 0);
    // Of the units the pattern accepts, those for minutes are the ones that begin with «m».
    if (m.captured(2).startsWith(QLatin1Char('m')))
        valor *= 60;
    // Refuses an explicit zero such as «0 segundos», and also the 0 a missing table entry would
    // give.
    if (!(valor > 0))
        return std::nullopt;
    return valor;
}

// Gives a share strictly between 0 and 1, from a quotient, then a percentage, then words: «3/4» is
// 0.75 and «25 %» is 0.25. A form that is out of range, such as «4/3» or «100 %», falls through to
// the next one.
std::optional<double> leerFraccion(const QString& texto)
{
    static const QRegularExpression quebrado = compilar(QStringLiteral("(\\d+)\\s*/\\s*(\\d+)"));
    static const QRegularExpression porCiento =
        compilar(QStringLiteral("(\\d+(?:[.,]\\d+)?)\\s*(?:%|por\\s*ciento)"));
    const QString minusculas = texto.toLower();

    if (const auto capturas = leerCapturas(quebrado, minusculas); capturas && capturas->size() == 2) {
        const auto n = leerNumeroConComa(capturas->at(0));
        const auto m = leerNumeroConComa(capturas->at(1));
        if (n && m && *n > 0 && *m > *n)
            return *n / *m;
    }
    if (const auto capturas = leerCapturas(porCiento, minusculas); capturas && !capturas->isEmpty()) {
        const auto v = leerNumeroConComa(capturas->at(0));
        if (v && *v > 0 && *v < 100)
            return *v / 100;
    }
    static const std::pair<const char16_t*, double> palabras[] = {
        {u"tres cuartos", 0.75}, {u"un cuarto", 0.25}, {u"dos tercios", 2.0 / 3},
        {u"un tercio", 1.0 / 3}, {u"un quinto", 0.2},
    };
    for (const auto& [palabra, valor] : palabras)
        if (minusculas.contains(QString::fromUtf16(palabra)))
            return valor;
    return std::nullopt;
}

// Amounts in seconds are tried first, then named halves, quarters and thirds. One portion means
// the request was clear, two that it left the choice open, and an empty list that it names none.
// Bounds are in seconds of the video, with the start before the end for a positive length.
QList<Porcion> leerPorcionesDelVideo(const QString& texto, double duracion)
{
    // The two word orders, «los primeros 5 segundos» and «los 5 primeros segundos», put the same
    // captures in opposite groups, so each pattern carries its own group numbers.
    struct PatronSegundos {
        QRegularExpression patron;
        int grupoPalabra;
        int grupoCantidad;
    };
    static const PatronSegundos patrones[] = {
        {compilar(QStringLiteral(u"(primer|primeros|últimos|ultimos|último|ultimo)\\s+(\\d+(?:[.,]\\d+)?|[a-zé]+)"
                                 u"\\s*(?:s|seg|segundos?)\\b")),
         1, 2},
        {compilar(QStringLiteral(u"(\\d+(?:[.,]\\d+)?|[a-zé]+)\\s+(primer|primeros|últimos|ultimos|último|ultimo)"
                                 u"\\s*(?:s|seg|segundos?)\\b")),
         2, 1},
    };
    const QString minusculas = texto.toLower();
    const double d = duracion;

    for (const PatronSegundos& p : patrones) {
        const QRegularExpressionMatch m = p.patron.match(minusculas);
        if (!m.hasMatch())
            continue;
        const QString cantidad = m.captured(p.grupoCantidad);
        std::optional<double> n = leerNumeroConComa(cantidad);
        if (!n) {
            // The patterns accept any word as the amount, and the table does the sorting. For «los
            // primeros segundos» the first one captures «segundo», the second «los»; neither is a
            // number, so no portion comes out of them.
            const auto it = numerosDePorcion().constFind(cantidad);
            if (it == numerosDePorcion().constEnd())
                continue;
            n = *it;
        }
        // A stretch as long as the video or longer is no portion: with a length of 60, 59 passes
        // and 60 does not.
        if (!(*n > 0 && *n < d))
            continue;
        // Only the name drops the decimals: 2.5 is called «Los primeros 2 s» while its bounds keep
        // 0 and 2.5.
        const QString entero = QString::number(static_cast<long long>(std::trunc(*n)));
        if (m.captured(p.grupoPalabra).startsWith(QStringLiteral("prim")))
            return {{QStringLiteral("Los primeros ") + entero + QStringLiteral(" s"), 0, *n}};
        // Counted back from the end: 10 s of a video of 60 gives 50 to 60.
        return {{QStringLiteral("Los últimos ") + entero + QStringLiteral(" s"), d - *n, d}};
    }

    if (minusculas.contains(QStringLiteral("primera mitad")))
        return {{QStringLiteral("La primera mitad"), 0, 0.5 * d}};
    if (contieneAlguna(minusculas, {u"segunda mitad", u"última mitad", u"ultima mitad"}))
        return {{QStringLiteral("La segunda mitad"), 0.5 * d, d}};
    if (minusculas.contains(QStringLiteral("primer cuarto")))
        return {{QStringLiteral("El primer cuarto"), 0, 0.25 * d}};
    if (contieneAlguna(minusculas, {u"último cuarto", u"ultimo cuarto"}))
        return {{QStringLiteral("El último cuarto"), 0.75 * d, d}};
    if (minusculas.contains(QStringLiteral("primer tercio")))
        return {{QStringLiteral("El primer tercio"), 0, d / 3}};
    if (contieneAlguna(minusculas, {u"último tercio", u"ultimo tercio"}))
        return {{QStringLiteral("El último tercio"), 2 * d / 3, d}};
    // Must come after the named halves, whose phrases also contain «mitad». Without saying which,
    // both are offered in order: 0 to 30 and 30 to 60 for a length of 60.
    if (minusculas.contains(QStringLiteral("mitad")))
        return {{QStringLiteral("La primera mitad"), 0, 0.5 * d}, {QStringLiteral("La segunda mitad"), 0.5 * d, d}};
    return {};
}

// True when a cut at the half leaves open which side is meant, as in «corta el vídeo por la
// mitad». A verb of dividing rules it out, since both halves then stay, and so does any word that
// picks a side. Stems and accented spellings are listed apart because the text is lowercased but
// keeps its accents.
bool detectarMitadSinDecirCual(const QString& texto)
{
    const QString t = texto.toLower();
    return !contieneAlguna(t, {u"divid", u"divíd"})
        && contieneAlguna(t, {u"recort", u"cort"})
        && contieneAlguna(t, {u"a la mitad", u"por la mitad", u"en la mitad"})
        && !contieneAlguna(t, {u"primera", u"segunda", u"última", u"ultima"});
}
