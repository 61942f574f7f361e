/*
 * Answers small questions about a request by matching it, once composed and lowercased, against
 * fixed patterns and word lists, and gives nothing or a default when none fits. The stumble and
 * subtitle readers look for plain substrings, the piece and part readers use patterns, and the
 * beginning-or-end reader checks the words one by one. Typing errors are forgiven through
 * `distanciaDeEdicion`, on which `palabraParecida` and `contienePalabraConErrata` both rest, and
 * which works on lists of whole characters so that an accent or a joined emoji counts as one.
 */
#include "video/requests/LectoresPiezas.h"

#include "video/model/Numeros.h"

#include <QList>
#include <QRegularExpression>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>
#include <initializer_list>
#include <array>
#include <utility>
#include <vector>

namespace {

constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;

// Lower case in composed form, so a letter typed decomposed still matches the word lists.
QString minusculas(const QString& texto)
{
    return texto.normalized(QString::NormalizationForm_C).toLower();
}

// The words of a text: runs of letters and combining marks.
QStringList separarPalabras(const QString& texto)
{
    // Digits and signs separate words and vanish: «parte 2» gives only «parte». Marks count as
    // part of a word, so a letter with a separate accent is not split.
    static const QRegularExpression separador(QStringLiteral("[^\\p{L}\\p{M}]+"), unicode);
    return texto.split(separador, Qt::SkipEmptyParts);
}

// The first code point of a character, joining a surrogate pair; 0 for an empty one. An unpaired
// surrogate comes back as its own code unit.
char32_t primerEscalar(QStringView caracter)
{
    if (caracter.isEmpty())
        return 0;
    if (caracter.size() > 1 && caracter[0].isHighSurrogate() && caracter[1].isLowSurrogate())
        return QChar::surrogateToUcs4(caracter[0], caracter[1]);
    return caracter[0].unicode();
}

// Plain substring search, so a stem also matches in the middle of a word.
bool contieneAlguna(const QString& texto, const QStringList& trozos)
{
    return std::any_of(trozos.begin(), trozos.end(), [&](const QString& t) { return texto.contains(t); });
}

} // namespace

// An ordinal wins over a number, and one past the end gives nothing without trying the number: «el
// tercer trozo» of 2 pieces has no answer. «última» gives `piezas` - 1 with no range check, so it
// relies on there being at least one piece.
std::optional<int> leerPedazoPorOrden(const QString& texto, int piezas)
{
    static const QRegularExpression porOrdinal(
        QStringLiteral("(primer[oa]?|segund[oa]|tercer[oa]?|cuart[oa]|quint[oa]|sext[oa]|últim[oa]|ultim[oa])"
                       "\\s+(?:pedazo|trozo|parte|clip|segmento|corte)"),
        unicode);
    static const QRegularExpression porNumero(
        QStringLiteral("(?:pedazo|trozo|parte|clip|segmento|corte)\\s+(?:n[úu]mero\\s+)?(\\d+)"), unicode);
    // Stems cover both genders and the short form: «primer», «primero», «primera». They are read
    // as Latin-1, so they must stay plain ASCII; «últim», with its accent, is checked apart.
    static const std::array<std::pair<const char*, int>, 6> ordinales{{
        {"primer", 0}, {"segund", 1}, {"tercer", 2}, {"cuart", 3}, {"quint", 4}, {"sext", 5},
    }};

    const QString t = minusculas(texto);
    if (const auto m = porOrdinal.match(t); m.hasMatch()) {
        const QString ordinal = m.captured(1);
        if (ordinal.startsWith(QStringLiteral("últim")) || ordinal.startsWith(QStringLiteral("ultim")))
            return piezas - 1;
        for (const auto& [prefijo, indice] : ordinales)
            if (ordinal.startsWith(QLatin1String(prefijo)))
                return indice < piezas ? std::optional<int>(indice) : std::nullopt;
        return std::nullopt;
    }
    if (const auto m = porNumero.match(t); m.hasMatch()) {
        // People count from 1 and the result from 0: «trozo número 3» gives 2 when there are at
        // least 3 pieces, while 0 or 4 of 3 gives nothing.
        const auto k = leerEntero(m.captured(1));
        if (k && *k >= 1 && *k <= piezas)
            return int(*k - 1);
    }
    return std::nullopt;
}

// Takes the word after «en» as digits or from the table. The noun is optional, so «en 3 partes»,
// «en tres» and «en cuartos» give 3, 3 and 4.
std::optional<int> leerNumeroDePartes(const QString& texto)
{
    static const QRegularExpression patron(
        QStringLiteral("\\ben\\s+(\\d+|[a-z]+)(?:\\s+(?:partes|trozos|pedazos|clips))?\\b"), unicode);
    // No "nueve": it never divides.
    static const std::array<std::pair<const char*, int>, 11> numeros{{
        {"dos", 2}, {"tres", 3}, {"cuatro", 4}, {"cinco", 5}, {"seis", 6}, {"siete", 7}, {"ocho", 8},
        {"diez", 10}, {"mitades", 2}, {"tercios", 3}, {"cuartos", 4},
    }};

    const auto m = patron.match(minusculas(texto));
    if (!m.hasMatch())
        return std::nullopt;
    const QString palabra = m.captured(1);
    std::optional<qint64> n = leerEntero(palabra);
    if (!n) {
        const auto it = std::find_if(numeros.begin(), numeros.end(),
                                     [&](const auto& par) { return palabra == QLatin1String(par.first); });
        if (it == numeros.end())
            return std::nullopt;
        n = it->second;
    }
    // One part divides nothing and more than 20 is refused rather than clamped: «en 25 partes»
    // gives no answer.
    if (*n < 2 || *n > 20)
        return std::nullopt;
    return int(*n);
}

// Every word has to be on the list, or one typing error from a long one on it; a single foreign
// word means the request asks for more and ends the reading. «al final del vídeo» passes, «al
// final del perro» does not. A new filler word belongs in `permitidas`, or answers that use it are
// refused.
std::optional<Extremo> leerPrincipioOFinal(const QString& texto)
{
    static const QSet<QString> permitidas{
        QStringLiteral("el"), QStringLiteral("la"), QStringLiteral("lo"), QStringLiteral("los"),
        QStringLiteral("las"), QStringLiteral("al"), QStringLiteral("del"), QStringLiteral("de"),
        QStringLiteral("a"), QStringLiteral("en"), QStringLiteral("y"), QStringLiteral("por"),
        QStringLiteral("favor"), QStringLiteral("vídeo"), QStringLiteral("video"), QStringLiteral("parte"),
        QStringLiteral("quita"), QStringLiteral("quítale"), QStringLiteral("quitale"), QStringLiteral("borra"),
        QStringLiteral("elimina"), QStringLiteral("saca"), QStringLiteral("silencia"), QStringLiteral("silenciar"),
        QStringLiteral("mutea"), QStringLiteral("acelera"), QStringLiteral("pon"), QStringLiteral("ponle"),
        QStringLiteral("más"), QStringLiteral("mas"), QStringLiteral("rápido"), QStringLiteral("rápida"),
        QStringLiteral("sonido"), QStringLiteral("sin"), QStringLiteral("corta"), QStringLiteral("córtale"),
        QStringLiteral("todo"), QStringLiteral("final"), QStringLiteral("fin"), QStringLiteral("principio"),
        QStringLiteral("inicio"), QStringLiteral("comienzo"),
    };

    const QStringList palabras = separarPalabras(minusculas(texto));
    if (palabras.isEmpty())
        return std::nullopt;
    for (const QString& palabra : palabras)
        if (!palabraParecida(palabra, permitidas))
            return std::nullopt;
    // Only the exact words decide: a typo may pass as filler but never names an end.
    const auto dice = [&](std::initializer_list<const char*> lista) {
        return std::any_of(lista.begin(), lista.end(),
                           [&](const char* p) { return palabras.contains(QString::fromUtf8(p)); });
    };
    // Asked first, so «del principio al final» gives the end.
    if (dice({"final", "fin"}))
        return Extremo::final;
    if (dice({"principio", "inicio", "comienzo"}))
        return Extremo::principio;
    return std::nullopt;
}

// Looks for stems, so one entry serves many forms: «equivoc» for «equivocación», «equivoq» for
// «equivoqué». The space in «trabe » keeps that entry from matching «traben».
bool detectarPedidoEquivocaciones(const QString& texto)
{
    static const QStringList raices{
        QStringLiteral("equivoc"), QStringLiteral("equivoq"), QStringLiteral("error"), QStringLiteral("me trab"),
        QStringLiteral("trabé"), QStringLiteral("trabe "), QStringLiteral("me corregí"), QStringLiteral("me confund"),
        QStringLiteral("muletilla"), QStringLiteral("repet"), QStringLiteral("tartamud"), QStringLiteral("balbuc"),
        QStringLiteral("los eh"), QStringLiteral("los em"), QStringLiteral("me enred"), QStringLiteral("la cagué"),
        QStringLiteral("la cague"), QStringLiteral("me salió mal"), QStringLiteral("me salio mal"),
    };
    return contieneAlguna(minusculas(texto), raices);
}

// The quotation test comes before the phrases, and one opening mark is enough: «pon "lo que dice"»
// is no subtitle request.
bool detectarPedidoSubtitulos(const QString& texto)
{
    static const QStringList frases{
        QStringLiteral("lo que dice"), QStringLiteral("lo que se dice"), QStringLiteral("lo que dicen"),
        QStringLiteral("lo que digo"), QStringLiteral("lo que habla"), QStringLiteral("lo que se escucha"),
        QStringLiteral("lo que se oye"), QStringLiteral("subtítulos"), QStringLiteral("subtitulos"),
        QStringLiteral("subtitula"), QStringLiteral("subtitúla"), QStringLiteral("transcrib"),
    };
    static const QStringList comillas{QStringLiteral("«"), QStringLiteral("\""), QStringLiteral("“")};
    const QString t = minusculas(texto);
    // Quoted words are to be shown as written, not heard.
    if (contieneAlguna(t, comillas))
        return false;
    return contieneAlguna(t, frases);
}

// Looks for an emoji among the typed characters before any keyword. The property tested is emoji
// presentation, which digits lack, so the «100» in a request is left for the keyword table.
QString elegirEmojiDePedido(const QString& texto)
{
    // The order decides when several keys are present: «un gato con fuego» gives the fire, since
    // «fuego» comes first here. Keys are searched in lowercase text and read as Latin-1, so they
    // must be lowercase ASCII; «coraz» stops short of the accent in «corazón».
    static const std::array<std::pair<const char*, const char*>, 18> estampas{{
        {"fuego", "\U0001F525"}, {"estrella", "\u2B50\uFE0F"}, {"coraz", "\u2764\uFE0F"},
        {"risa", "\U0001F602"}, {"aplaus", "\U0001F44F"}, {"brillo", "\u2728"},
        {"fiesta", "\U0001F389"}, {"pulgar", "\U0001F44D"}, {"like", "\U0001F44D"},
        {"100", "\U0001F4AF"}, {"sorpres", "\U0001F62E"}, {"amor", "\U0001F60D"},
        {"ojos", "\U0001F440"}, {"idea", "\U0001F4A1"}, {"check", "\u2705"},
        {"cohete", "\U0001F680"}, {"gat", "\U0001F431"}, {"cine", "\U0001F3AC"},
    }};

    // The whole character, so a skin tone or a joined sequence comes back with its emoji.
    for (const QString& caracter : separarCaracteres(texto))
        if (u_hasBinaryProperty(UChar32(primerEscalar(caracter)), UCHAR_EMOJI_PRESENTATION))
            return caracter;
    const QString t = minusculas(texto);
    for (const auto& [clave, estampa] : estampas)
        if (t.contains(QLatin1String(clave)))
            return QString::fromUtf8(estampa);
    return QStringLiteral("\u2728");
}

int distanciaDeEdicion(const QStringList& a, const QStringList& b)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    if (n == 0)
        return int(m);
    if (m == 0)
        return int(n);
    // `d[i][j]` is the distance between the first `i` items of `a` and the first `j` of `b`. Row
    // and column 0 stand for an empty side, where every item costs one insertion or deletion.
    std::vector<std::vector<int>> d(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
    for (qsizetype i = 0; i <= n; ++i)
        d[i][0] = int(i);
    for (qsizetype j = 0; j <= m; ++j)
        d[0][j] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const int cambio = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cambio});
            // Two neighbours swapped cost 1 instead of 2. For «fnial» and «final», at i = j = 3
            // the pairs cross, so the cell takes `d[1][1]` + 1 = 1, and the equal letters that
            // follow keep it at 1. The guards on `i` and `j` keep the indexes from going below 0.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

// Composes both sides first, so that an «é» typed as a letter and a separate accent equals the
// single character and costs nothing.
int distanciaDeEdicion(const QString& a, const QString& b)
{
    return distanciaDeEdicion(separarCaracteres(a.normalized(QString::NormalizationForm_C)),
                              separarCaracteres(b.normalized(QString::NormalizationForm_C)));
}

// The exact lookup comes first, which lets short words through. For the rest both sides need five
// characters, because short words are often one edit apart: «por» and «pon» would pass for each
// other. «silenca» passes for «silencia».
bool palabraParecida(const QString& palabra, const QSet<QString>& palabras)
{
    if (palabras.contains(palabra))
        return true;
    const QStringList caracteres = separarCaracteres(palabra);
    if (caracteres.size() <= 4)
        return false;
    for (const QString& otra : palabras) {
        const QStringList suyos = separarCaracteres(otra);
        if (suyos.size() >= 5 && distanciaDeEdicion(caracteres, suyos) < 2)
            return true;
    }
    return false;
}

bool contienePalabraConErrata(const QString& texto, const QString& clave)
{
    const QStringList k = separarCaracteres(clave);
    const qsizetype n = k.size();
    if (n <= 4 || clave.contains(u' '))
        return false;
    for (const QString& palabra : separarPalabras(texto)) {
        const QStringList w = separarCaracteres(palabra);
        // A word two or more characters shorter than the keyword is at least two edits away, so it
        // cannot match.
        if (w.size() < n - 1)
            continue;
        // A prefix one shorter, as long, or one longer than the keyword.
        for (qsizetype largo = n - 1; largo <= std::min(n + 1, w.size()); ++largo)
            if (distanciaDeEdicion(w.first(largo), k) < 2)
                return true;
    }
    return false;
}
