/*
 * Finds the words a request wants on screen and ties a request to an overlay that is already
 * there. `buscarTextoPedido` does the search and works in offsets of the untouched request, so a
 * caller can cut or mark the same stretch; `leerTextoPedido` only turns that stretch into a string
 * or the default. `quitarTextoPedido` goes the other way and keeps what surrounds the words, using
 * the same quotation pattern and phrase list, so the two readings change together when either is
 * edited.
 */
#include "video/requests/LectorTextos.h"

#include "video/model/Plegado.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/LectoresPiezas.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
constexpr auto sinMayusculas = QRegularExpression::UseUnicodePropertiesOption
                             | QRegularExpression::CaseInsensitiveOption;

const QString porDefecto = QStringLiteral("Título");

// `QChar::isSpace` is true for these as well, so trimming that must keep line breaks has to ask
// here too.
bool esSalto(QChar c)
{
    switch (c.unicode()) {
    case u'\n': case u'\r': case u'\v': case u'\f': case 0x85: case 0x2028: case 0x2029: return true;
    default: return false;
    }
}

// Trims white space but keeps line breaks: a label may hold several lines.
QString recortarEspacios(const QString& texto)
{
    qsizetype desde = 0;
    qsizetype hasta = texto.size();
    while (desde < hasta && texto[desde].isSpace() && !esSalto(texto[desde]))
        ++desde;
    while (hasta > desde && texto[hasta - 1].isSpace() && !esSalto(texto[hasta - 1]))
        --hasta;
    return texto.mid(desde, hasta - desde);
}

// Narrows the stretch past the characters `quitar` answers for at both ends.
template <typename Quitar>
void recortarTramo(const QString& texto, TramoTextoPedido& tramo, Quitar quitar)
{
    while (tramo.inicio < tramo.fin && quitar(texto[tramo.inicio]))
        ++tramo.inicio;
    while (tramo.fin > tramo.inicio && quitar(texto[tramo.fin - 1]))
        --tramo.fin;
}

// Ends the stretch at the first occurrence of the phrase within it, ignoring case, found in the text
// itself: an offset taken from a lowercased copy can be off, since lowercasing may change the length
// ("İ" becomes two units).
void cortarEnFrase(const QString& texto, TramoTextoPedido& tramo, const QString& frase)
{
    // The search runs on a view that starts at `inicio`, so the index found is relative to it and
    // is added back. A phrase that is not there leaves the stretch alone.
    const qsizetype i = QStringView(texto).mid(tramo.inicio, tramo.fin - tramo.inicio).indexOf(frase, 0, Qt::CaseInsensitive);
    if (i >= 0)
        tramo.fin = tramo.inicio + i;
}

// Ends the stretch where the pattern first matches within it, read as a text of its own.
void cortarEnPatron(const QString& texto, TramoTextoPedido& tramo, const QRegularExpression& patron)
{
    const auto m = patron.match(texto.mid(tramo.inicio, tramo.fin - tramo.inicio));
    if (m.hasMatch())
        tramo.fin = tramo.inicio + m.capturedStart();
}

// Cuts at the first occurrence, ignoring case, found in the text itself.
void cortarEnFrase(QString& texto, const QString& frase)
{
    const qsizetype i = texto.indexOf(frase, 0, Qt::CaseInsensitive);
    if (i >= 0)
        texto.truncate(i);
}

// Each tail starts with a space, so it is met only after a word has ended: «Hola abajo» is cut to
// «Hola». « del » and « desde » also end in one, which keeps longer words with the same beginning
// in the text.
const QStringList& colasTrasFrase()
{
    static const QStringList colas{
        QStringLiteral(" al principio"), QStringLiteral(" al final"), QStringLiteral(" al inicio"),
        QStringLiteral(" arriba"), QStringLiteral(" abajo"), QStringLiteral(" en el centro"),
        QStringLiteral(" en el medio"), QStringLiteral(" del "), QStringLiteral(" desde "),
    };
    return colas;
}

// After a title word, a size also ends the text. After «que diga» it does not, so «que diga Algo
// grande» keeps both words.
const QStringList& colasTrasTitulo()
{
    static const QStringList colas = colasTrasFrase() + QStringList{QStringLiteral(" grande"), QStringLiteral(" pequeño")};
    return colas;
}

// "durante 5 segundos", "por un rato": how long, not what it says. «por 3 días» is no length of
// the video: it stays in the words.
const QRegularExpression& patronDuracion()
{
    // The closing lookahead keeps a short unit from matching the start of a word: in «por un
    // salto» the «s» is followed by a letter, so nothing is cut, while «Hola por 3 s» leaves
    // «Hola».
    static const QRegularExpression patron(
        QStringLiteral("\\s+(?:por|durante|de)\\s+(?:\\d+(?:[.,]\\d+)?|un|una|dos|tres|cuatro|cinco|diez|medio)\\s*"
                       "(?:segundos?|segs?|s|minutos?|mins?|rato|momento)(?![\\p{L}\\p{N}])"),
        sinMayusculas);
    return patron;
}


// The phrases after which a request says the words to show.
const QStringList& entradasDeTexto()
{
    // Tried in this order, not in the order they appear in the request. «que diga» stands before
    // «diga» so that the «que» counts as part of the phrase and does not stay behind in
    // `quitarTextoPedido`.
    static const QStringList entradas{
        QStringLiteral("que diga"), QStringLiteral("que dice"), QStringLiteral("diciendo"), QStringLiteral("diga"),
        QStringLiteral("escribe"), QStringLiteral("escribir"), QStringLiteral("título:"), QStringLiteral("titulo:"),
        QStringLiteral("texto:"), QStringLiteral("letrero:"), QStringLiteral("rótulo:"), QStringLiteral("rotulo:"),
        QStringLiteral("con el texto"),
    };
    return entradas;
}

} // namespace

// The branch reset `(?|` gives both alternatives the same group 1, which callers read without
// knowing which kind of mark matched. At least one character is required between the marks, so an
// empty pair is no quotation. In «'don't stop'» the inner apostrophe has letters on both sides and
// stays in the words.
const QRegularExpression& patronCita()
{
    static const QRegularExpression cita(
        QStringLiteral(u"(?|[«\"“]([^»\"”]+)[»\"”]"
                       u"|(?<![\\p{L}\\p{N}])['‘]((?:[^'‘’]|(?<=[\\p{L}\\p{N}])['’](?=[\\p{L}\\p{N}])|(?<=\\s)['’](?=\\p{N}))+)['’]"
                       u"(?![\\p{L}\\p{N}]))"),
        unicode);
    return cita;
}

// Quotations go first, so that a phrase inside one does not cut the request: «pon "escribe aquí"
// en rojo» keeps «en rojo». After an unquoted phrase everything to the end goes, including a place
// or a time.
QString quitarTextoPedido(const QString& texto)
{
    QString resto = texto;
    resto.remove(patronCita());
    for (const QString& entrada : entradasDeTexto())
        cortarEnFrase(resto, entrada);
    return resto;
}

// Tries three sources in turn: a quotation anywhere, then the lead-in phrases, then a title word.
// A quotation is returned with only its outer blanks trimmed, since its marks already say where it
// ends; the other two are cut at place, time and duration.
std::optional<TramoTextoPedido> buscarTextoPedido(const QString& texto)
{
    const QRegularExpression& cita = patronCita();
    const QStringList& entradas = entradasDeTexto();
    static const QRegularExpression pieza(
        QStringLiteral("\\s+en\\s+(?:el|la)\\s+\\S+\\s+(?:parte|pedazo|trozo|clip|segmento)\\b"), sinMayusculas);
    static const QRegularExpression titulo(
        QStringLiteral("\\b(?:texto|t[ií]tulo|subt[ií]tulo|letrero|r[oó]tulo)\\b"
                       "(?:\\s+(?:arriba|abajo|al centro|en el centro|en el medio|al medio|grande|peque[nñ]o"
                       "|al principio|al inicio|al final))*"
                       "\\s+(?:de|con|que\\s+ponga|que\\s+dice|diciendo|:)?\\s*(.+)$"),
        sinMayusculas);
    // Catches a place taken for the text. In «pon un texto arriba» the title pattern must capture
    // something, so it gives «arriba» back as the words; this rejects it and the default is used.
    static const QRegularExpression soloLugar(
        QStringLiteral("^(?:arriba|abajo|al centro|en el centro|en el medio|al medio|grande|peque[nñ]o"
                       "|al principio|al inicio|al final)$"),
        unicode);

    if (const auto m = cita.match(texto); m.hasMatch()) {
        TramoTextoPedido tramo{m.capturedStart(), m.capturedStart(1), m.capturedEnd(1)};
        recortarTramo(texto, tramo, [](QChar c) { return c.isSpace() && !esSalto(c); });
        return tramo;
    }

    const auto enEstos = [](QStringView quitar) { return [quitar](QChar c) { return quitar.contains(c); }; };
    for (const QString& entrada : entradas) {
        const qsizetype i = texto.indexOf(entrada, 0, Qt::CaseInsensitive);
        if (i < 0)
            continue;
        // «pon un texto que diga Hola al final»: the phrase is at 13 and ends at 21, trimming
        // moves the start to 22, and « al final» ends the stretch at 26, which leaves «Hola».
        TramoTextoPedido tramo{i, i + entrada.size(), texto.size()};
        recortarTramo(texto, tramo, enEstos(u" :,."));
        for (const QString& cola : colasTrasFrase())
            cortarEnFrase(texto, tramo, cola);
        cortarEnPatron(texto, tramo, patronDuracion());
        cortarEnPatron(texto, tramo, pieza);
        // A phrase with nothing left after it does not end the search; the next one in the list
        // gets its turn.
        if (tramo.fin > tramo.inicio)
            return tramo;
    }

    const auto m = titulo.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    TramoTextoPedido tramo{m.capturedStart(), m.capturedStart(1), m.capturedEnd(1)};
    for (const QString& cola : colasTrasTitulo())
        cortarEnFrase(texto, tramo, cola);
    cortarEnPatron(texto, tramo, patronDuracion());
    recortarTramo(texto, tramo, enEstos(u" :,.«»\"“”"));
    const QString resto = texto.mid(tramo.inicio, tramo.fin - tramo.inicio);
    // The length limit applies to this branch alone, where a title word is the weakest sign of a
    // text: 120 characters pass, 121 do not. The place pattern is case-sensitive, hence the
    // lowercase copy.
    if (resto.isEmpty() || soloLugar.match(resto.toLower()).hasMatch() || separarCaracteres(resto).size() > 120)
        return std::nullopt;
    return tramo;
}

QString leerTextoPedido(const QString& texto)
{
    const std::optional<TramoTextoPedido> tramo = buscarTextoPedido(texto);
    return tramo ? texto.mid(tramo->inicio, tramo->fin - tramo->inicio) : porDefecto;
}

bool mencionaSuperpuesto(const Superpuesto& superpuesto, const QString& pedido)
{
    if (superpuesto.tipo.caso == Superpuesto::Tipo::Caso::trazo)
        return false;
    const QString etiqueta = recortarEspacios(plegarTexto(superpuesto.obtenerEtiqueta()));
    if (separarCaracteres(etiqueta).size() < 2)
        return false;
    // The label is escaped because it may hold punctuation. Lookarounds replace `\b`, which would
    // fail next to a label that starts or ends with a sign, such as «¡hola!». «sol» is not found
    // in «solo».
    const QRegularExpression palabra(QStringLiteral("(?<![\\p{L}\\p{N}])") + QRegularExpression::escape(etiqueta)
                                         + QStringLiteral("(?![\\p{L}\\p{N}])"),
                                     unicode);
    return palabra.match(pedido).hasMatch();
}

std::optional<Superpuesto> obtenerSuperpuestoElegido(const EdicionVideo& sesion)
{
    const auto& seleccion = sesion.seleccion();
    if (!seleccion || seleccion->caso != Seleccion::Caso::superpuesto)
        return std::nullopt;
    return sesion.buscarSuperpuesto(seleccion->id);
}

void anotarCambioDeTextoEncima(EdicionVideo& sesion, int indice, const Superpuesto& superpuesto, bool porTexto)
{
    // The log record then names the text operation when the step closes.
    auto operaciones = sesion.operacionDe();
    // `operaciones` is a copy; the change reaches the session only through `ponerOperacionDe`.
    operaciones.insert(indice, QStringLiteral("texto"));
    sesion.ponerOperacionDe(operaciones);
    sesion.anotarTraza(indice, Bitacora::Traza::Tipo::regla,
                       QStringLiteral("Lo que hay encima: «") + superpuesto.obtenerEtiqueta() + QStringLiteral("»")
                           + (porTexto ? QString() : QStringLiteral(" (el elegido)"))
                           + QStringLiteral(" → cambiarlo, sin preguntarle a Tavro"));
}
