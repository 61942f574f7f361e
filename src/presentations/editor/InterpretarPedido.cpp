/*
 * Answers a typed request with keyword rules and carries it out on the document, so that simple
 * orders need no outside service. The request is folded once by normalizarPedido and the rules are
 * then tried from top to bottom; the first that fits acts on obra or refuses with a reason, and
 * ends the search. The order is therefore part of the behaviour: undo comes first and renaming
 * last. Word lists are matched as plain substrings of the folded text, while a new name is taken
 * from the request as typed, which keeps its capitals and accents.
 */
#include "presentations/editor/InterpretarPedido.h"

#include "presentations/document/ObraEditable.h"
#include "presentations/document/Rotulos.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

// The word lists are written without accents and in lower case because they meet folded text. A
// leading space ties an entry to the start of a word, and a space at both ends asks for a whole
// word; an entry without spaces also matches inside longer words.
const QStringList kDiapositiva{"diapositiva", "slide", "diapo", "lamina", "pagina"};
const QStringList kDeshacer{" deshaz", " deshacer", " undo", " annule", " desfaz", " desfazer"};
const QStringList kOscuro{"oscur", " dark", "sombre", "escur"};
// Holds the dark words of kOscuro as well, so "oscuro" alone is enough to change the theme.
// kTemaClaro leaves out the light words, so "claro" alone does nothing and "tema claro" is needed.
const QStringList kTemaOscuro{"tema", "theme", "modo", "mode", "fondo", "background", "fond", "oscur", "dark", "sombre", "escur"};
const QStringList kClaro{" clar", " light", "clair"};
const QStringList kTemaClaro{"tema", "theme", "modo", "mode", "fondo", "background"};
const QStringList kIrA{"ve a", "ir a", "go to", "va a", "aller", "abre la", "muestra la", "show slide", "vai para"};
const QStringList kSiguiente{" siguiente ", " next ", " suivante ", " proxima "};
const QStringList kAnterior{" anterior ", " previous ", " precedente ", " back "};
const QStringList kEsta{" esta ", " this ", " cette "};
const QStringList kBorrar{"borra", "elimina", "quita", "delete", "remove", "supprime", "apaga", "remova", "exclui"};
// A delete request with one of these words is about a part of the slide, so the delete rule leaves
// the whole slide alone.
const QStringList kNoLaDiapositiva{"texto", "titulo", "imagen"};
const QStringList kDuplicar{"duplica", "duplicate", "copia", "copy", "copie"};
const QStringList kAnadir{"anad", "agreg", "pon ", "pone", "crea", "add", "insert", "ajout", "adicion", "acrescent", "nueva", "new ", "nouvelle", "nova"};
const QStringList kSobre{" sobre ", " acerca ", " about ", " de los ", " de las ", " con los ", " sur ", " com os "};
const QStringList kTitulo{"titulo", "title", "titre"};
const QStringList kPresentacion{"presentacion", "presentation", "apresentacao"};

struct TipoAnadible {
    const char* tipo;
    QStringList sinonimos;
};

// Kinds that can be added by a request, with the word fragments that name them. The order decides
// when several fit: "añade una diapositiva con una lista de fotos" matches both "lista" and "foto"
// and adds a "lista", which stands earlier.
const QList<TipoAnadible>& tiposAnadibles()
{
    static const QList<TipoAnadible> tabla{
        {"cifras", {"cifra", "numero", "estadistica", "numbers", "stat", "chiffre", "numeros"}},
        {"lista", {"lista", "list", "liste", "puntos", "bullets"}},
        {"comparacion", {"compar"}},
        {"linea", {"linea de tiempo", "timeline", "cronolog", "linha do tempo", "chronolog", "frise"}},
        {"grafica", {"grafica", "grafico", "chart", "graph", "graphique"}},
        {"galeria", {"galeria", "gallery", "galerie"}},
        {"imagen", {"imagen", "image", "imagem", "foto", "photo", "picture"}},
        {"codigo", {"codigo", "code"}},
        {"frase", {"frase", "cita", "quote", "citation", "citacao"}},
        {"seccion", {"seccion", "section", "secao"}},
        {"pregunta", {"pregunta", "question", "pergunta", "encuesta", "poll", "sondage"}},
        {"chat", {"chat", "conversacion", "conversation"}},
        {"cierre", {"cierre", "closing", "final", "despedida", "encerramento", "fin"}},
        {"portada", {"portada", "cover", "couverture", "capa"}},
    };
    return tabla;
}

struct Ordinal {
    const char* palabra;
    qint64 valor; // −1: the last slide
};

// Compared as whole words with folded text, so "première" is found as "premiere". An entry with an
// accent or a capital would never match.
constexpr Ordinal kOrdinales[] = {
    {"primera", 1}, {"first", 1}, {"premiere", 1}, {"segunda", 2}, {"second", 2}, {"tercera", 3},
    {"third", 3},   {"cuarta", 4}, {"quinta", 5},  {"ultima", -1}, {"last", -1},
};

// Quotation pairs of a new name, in the order they are tried.
const QList<std::pair<QString, QString>>& comillas()
{
    // The apostrophe stands last because it also occurs inside words. In "It's Ana's" written
    // between double quotes the double pair wins and gives the whole name; with the apostrophe
    // first the result would be "s Ana".
    static const QList<std::pair<QString, QString>> pares{
        {QStringLiteral("«"), QStringLiteral("»")},
        {QStringLiteral("\""), QStringLiteral("\"")},
        {QStringLiteral("\u201C"), QStringLiteral("\u201D")},
        {QStringLiteral("'"), QStringLiteral("'")},
    };
    return pares;
}

// Trims only spaces and tabs at both ends; other white space stays. Text made of blanks alone
// gives an empty string.
QString recortarEspacios(const QString& t)
{
    qsizetype a = 0;
    qsizetype b = t.size();
    auto blanco = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (a < b && blanco(t.at(a)))
        ++a;
    while (b > a && blanco(t.at(b - 1)))
        --b;
    return t.mid(a, b - a);
}

RespuestaLocal hecho(QString respuesta, QString icono) { return {std::move(respuesta), std::move(icono), false}; }
// For answers that leave the document as it was: it sets `nada`, which hecho leaves false. A rule
// that edits or moves the selection must answer through hecho.
RespuestaLocal informa(QString respuesta) { return {std::move(respuesta), QStringLiteral("information-circle"), true}; }

} // namespace

QString normalizarPedido(const QString& pedido)
{
    // Canonical decomposition splits a letter from its accent, so that the loop below can drop the
    // mark and keep the letter: "Añade" ends as "anade", which the entry "anad" finds.
    const QString descompuesto = pedido.normalized(QString::NormalizationForm_D);
    QString plegado;
    plegado.reserve(descompuesto.size());
    for (const QChar c : descompuesto) {
        const auto categoria = c.category();
        if (categoria == QChar::Mark_NonSpacing || categoria == QChar::Mark_SpacingCombining || categoria == QChar::Mark_Enclosing)
            continue;
        plegado.append(c);
    }
    plegado = plegado.toCaseFolded().toLower();
    plegado.replace(QChar(0x2019), QLatin1Char('\''));
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    const QStringList piezas = plegado.split(blancos, Qt::SkipEmptyParts);
    // The outer spaces let entries such as " next " match the first and last words too. A request
    // with no words gives two spaces, which none of the lists match.
    return QLatin1Char(' ') + piezas.join(QLatin1Char(' ')) + QLatin1Char(' ');
}

bool contieneAlguna(const QString& texto, const QStringList& palabras)
{
    return std::any_of(palabras.begin(), palabras.end(), [&](const QString& p) { return texto.contains(p); });
}

// Digits go before ordinal words, and only the first run of digits counts: "3 de 10" gives 3. The
// range is not checked here, so 0 or a number beyond the last slide is returned as read.
std::optional<qint64> leerNumeroDeDiapositiva(const QString& normalizado)
{
    static const QRegularExpression cifras(QStringLiteral("\\d+"));
    const QRegularExpressionMatch m = cifras.match(normalizado);
    if (m.hasMatch()) {
        qint64 n = 0;
        for (const QChar c : m.captured()) {
            const int d = c.digitValue();
            // Tests before multiplying, because signed overflow is undefined. With n at
            // 922337203685477580 a next digit of 7 still fits the largest qint64, while 8 does not
            // and the whole number is dropped, with no attempt at the ordinals.
            if (n > (std::numeric_limits<qint64>::max() - d) / 10)
                return std::nullopt;
            n = n * 10 + d;
        }
        return n;
    }
    // With several ordinal words the first of the table wins.
    for (const Ordinal& o : kOrdinales)
        if (normalizado.contains(QLatin1Char(' ') + QLatin1String(o.palabra) + QLatin1Char(' ')))
            return o.valor;
    return std::nullopt;
}

// Looks for a quoted name first and then for what follows a linking word, as in "cambia el título
// a Plan 2026", which gives "Plan 2026".
std::optional<QString> extraerNombreNuevo(const QString& pedido)
{
    for (const auto& [abre, cierra] : comillas()) {
        const qsizetype a = pedido.indexOf(abre);
        if (a < 0)
            continue;
        const qsizetype desde = a + abre.size();
        const qsizetype c = pedido.indexOf(cierra, desde);
        // Requires at least one character between the quotes; an unclosed or empty pair is passed
        // over and the next kind of quote is tried.
        if (c > desde)
            return recortarEspacios(pedido.mid(desde, c - desde));
    }
    // Unicode properties make accented letters count as word characters for \b. Without them the
    // last letter of "día" would pass for the separate word "a" and the name would start after it.
    static const QRegularExpression patron(QStringLiteral("\\b(a|to|para|en|por|pour)\\s+(.+)$"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = patron.match(pedido);
    if (m.hasMatch()) {
        const QString tramo = m.captured(0);
        const qsizetype espacio = tramo.indexOf(QLatin1Char(' '));
        const QString nombre = espacio < 0 ? tramo : tramo.mid(espacio + 1);
        if (!nombre.isEmpty())
            return nombre;
    }
    return std::nullopt;
}

std::optional<RespuestaLocal> interpretarPedido(const QString& pedido, ObraEditable& obra)
{
    const QString t = normalizarPedido(pedido);
    const bool conDiapositiva = contieneAlguna(t, kDiapositiva);
    const int cuenta = int(obra.listarDiapositivas().size());
    // The selection is held within the list, and an empty presentation gives 0. The edits below
    // rely on this index, so it is computed before any rule runs.
    const int elegida = cuenta == 0 ? 0 : std::min(obra.seleccion(), cuenta - 1);

    if (contieneAlguna(t, kDeshacer)) {
        // The document's own reason for refusing an undo goes before the check for an empty
        // history, so the more specific answer is given.
        if (const auto porque = obra.sinDeshacer())
            return informa(*porque);
        if (obra.atras().isEmpty())
            return informa(QStringLiteral("No hay nada que deshacer."));
        obra.deshacer();
        return hecho(QStringLiteral("Deshecho."), QStringLiteral("arrow-undo"));
    }
    if (contieneAlguna(t, kOscuro) && contieneAlguna(t, kTemaOscuro)) {
        obra.cambiarCampoDeGrupo(QStringLiteral("marca"), QStringLiteral("tema"), Valor::deTexto(QStringLiteral("oscuro")));
        obra.ponerRepeticion(obra.repeticion() + 1);
        return hecho(QStringLiteral("Tema oscuro."), QStringLiteral("moon"));
    }
    if (contieneAlguna(t, kClaro) && contieneAlguna(t, kTemaClaro)) {
        obra.cambiarCampoDeGrupo(QStringLiteral("marca"), QStringLiteral("tema"), Valor::deTexto(QStringLiteral("claro")));
        obra.ponerRepeticion(obra.repeticion() + 1);
        return hecho(QStringLiteral("Tema claro."), QStringLiteral("sunny"));
    }
    // A number alone is not an order to move; it also needs one of the kIrA phrases. Otherwise the
    // request goes on to the later rules.
    if (const auto numero = leerNumeroDeDiapositiva(t); numero && contieneAlguna(t, kIrA)) {
        // −1 can come only from an ordinal such as "última", since digits are read without a sign.
        // In a presentation without slides it becomes 0 and falls to the refusal below.
        const qint64 n = *numero == -1 ? cuenta : *numero;
        if (n >= 1 && n <= cuenta) {
            obra.ponerSeleccion(int(n - 1));
            return hecho(QStringLiteral("La diapositiva %1.").arg(n), QStringLiteral("albums"));
        }
        return informa(QStringLiteral("La presentación tiene %1 diapositivas.").arg(cuenta));
    }
    const int palabras = int(t.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    // With a slide word present, next and previous apply only to requests of up to three words.
    // "La siguiente diapositiva" moves, but "añade una lista en la siguiente diapositiva" has
    // seven words and goes on to the add rule.
    if (!conDiapositiva || palabras <= 3) {
        if (contieneAlguna(t, kSiguiente)) {
            // The outer max matters when there are no slides: min(1, −1) is −1, which becomes 0.
            // On the last slide the selection stays where it is.
            obra.ponerSeleccion(std::max(0, std::min(elegida + 1, cuenta - 1)));
            return hecho(QStringLiteral("La siguiente."), QStringLiteral("chevron-forward"));
        }
        if (contieneAlguna(t, kAnterior)) {
            obra.ponerSeleccion(std::max(elegida - 1, 0));
            return hecho(QStringLiteral("La anterior."), QStringLiteral("chevron-back"));
        }
    }
    if (conDiapositiva || contieneAlguna(t, kEsta)) {
        if (contieneAlguna(t, kBorrar) && !contieneAlguna(t, kNoLaDiapositiva)) {
            // Acts on the selected slide. The first is never deleted, and the count must be above
            // two, so this rule leaves at least two slides.
            if (elegida > 0 && cuenta > 2) {
                obra.borrarDiapositivaElegida();
                return hecho(QStringLiteral("Borrada."), QStringLiteral("trash"));
            }
            return informa(QStringLiteral("Esa no se puede borrar: la primera abre la sala."));
        }
        if (contieneAlguna(t, kDuplicar)) {
            if (elegida > 0) {
                obra.duplicarDiapositivaElegida();
                return hecho(QStringLiteral("Duplicada."), QStringLiteral("duplicate"));
            }
            return informa(QStringLiteral("La primera no se duplica: abre la sala."));
        }
    }
    // A topic word such as " sobre " blocks this rule, because it would add a slide of a kind
    // without the content asked for. "Añade una diapositiva sobre los ríos" thus reaches the end
    // and returns nothing.
    if (conDiapositiva && contieneAlguna(t, kAnadir) && !contieneAlguna(t, kSobre)) {
        for (const TipoAnadible& tipo : tiposAnadibles()) {
            if (!contieneAlguna(t, tipo.sinonimos))
                continue;
            const QString clave = QString::fromLatin1(tipo.tipo);
            obra.anadirDiapositiva(clave);
            return RespuestaLocal{QStringLiteral("Añadí una diapositiva: ") + nombrarTipo(clave)
                                      + QStringLiteral(". Complétala en Diapositiva."),
                                  buscarIconoDeTipo(clave), false};
        }
    }
    if (contieneAlguna(t, kTitulo)) {
        // Reads `pedido`, not the folded `t`, or the title would lose its capitals and accents.
        // When no name is found the request falls through to the empty result.
        if (const auto nombre = extraerNombreNuevo(pedido)) {
            if (contieneAlguna(t, kPresentacion)) {
                obra.cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(*nombre));
                return hecho(QStringLiteral("La presentación se llama «") + *nombre + QStringLiteral("»."), QStringLiteral("create"));
            }
            obra.cambiarCampoDiapositiva(elegida, QStringLiteral("titulo"), Valor::deTexto(*nombre));
            obra.ponerRepeticion(obra.repeticion() + 1);
            return hecho(QStringLiteral("Título: «") + *nombre + QStringLiteral("»."), QStringLiteral("create"));
        }
    }
    return std::nullopt;
}
