// The executor's look cases: the output format (a photo's crop), the background, and the words
// for filters, light, colour and framing.

#include "video/analysis/PedidoVisual.h"
#include "video/model/Casos.h"
#include "video/model/Plegado.h"
#include "video/operations/Manejador.h"
#include "video/requests/EdicionVideo.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

using Operacion = EdicionVideo::Operacion;
using Tipo = EdicionVideo::Paso::Tipo;
using Traza = Bitacora::Traza::Tipo;
using Pieza = EdicionVideo::Pieza;
using Formato = AjustesVideo::Formato;
using Palabras = QList<const char16_t*>;

// «Las partes con gente», «los momentos en que sale un perro»: like «donde», these say where, not how.
bool nombraMomentos(const QString& plegado)
{
    // The lookarounds make both ends whole words: «compartes con» fails because a letter stands
    // before «partes», and «la parte contraria» fails because a letter follows «con». A noun of
    // time is not enough by itself; it needs «con», «en que» or a verb such as «que salen» right
    // after it. The text has to be folded already, since the pattern has no accents or capitals.
    static const QRegularExpression momentos(
        QStringLiteral("(?<!\\p{L})(?:partes?|momentos?|tramos?|trozos?|ratos?|escenas?|pedazos?)\\s+"
                       "(?:con|en\\s+(?:que|los\\s+que|las\\s+que|el\\s+que|la\\s+que)"
                       "|que\\s+(?:sale|salen|aparece|aparecen|hay|tiene|tienen))"
                       "(?!\\p{L})"),
        QRegularExpression::UseUnicodePropertiesOption);
    return momentos.match(plegado).hasMatch();
}

// Matches pieces of text, not whole words, so a stem such as «cuadrad» catches both «cuadrado» and
// «cuadrada». The comparison is exact, so `t` must come from plegarTexto: the lists hold only
// lower case without accents. A new word added to a list must be checked for longer words that
// contain it.
bool contiene(const QString& t, const Palabras& palabras)
{
    return std::any_of(palabras.begin(), palabras.end(), [&t](const char16_t* p) { return t.contains(QStringView(p)); });
}

// Where the first of the words shows in the text; -1 when none does.
qsizetype primeraPosicion(const QString& t, const Palabras& palabras)
{
    // -1 stands for "nothing found yet", and the smallest index wins, so the order of the words in
    // the list does not matter here. Callers test the result with `>= 0` and pass it to
    // Direcciones::en.
    qsizetype primera = -1;
    for (const char16_t* p : palabras) {
        const qsizetype i = t.indexOf(QStringView(p));
        if (i >= 0 && (primera < 0 || i < primera))
            primera = i;
    }
    return primera;
}

QString conMayuscula(const QString& texto)
{
    // Only the first letter changes; toUpper on the whole text would also raise the names inside
    // it.
    return texto.isEmpty() ? texto : texto.left(1).toUpper() + texto.mid(1);
}

// ---- Format -----------------------------------------------------------------------------------

std::optional<Formato> leerFormato(const QString& t)
{
    // The order of these tests decides when a request names two shapes: «retrato vertical» is
    // retrato, because this test comes before the one for «vertical». No match returns nullopt,
    // not a default, so that ejecutarFormato can keep the shape already set.
    if (contiene(t, {u"4:5", u"retrato"}))
        return Formato::retrato;
    if (contiene(t, {u"9:16", u"vertical", u"historia", u"reels", u"tiktok", u"de pie"}))
        return Formato::vertical;
    if (contiene(t, {u"16:9", u"horizontal", u"apaisado", u"acostado", u"youtube"}))
        return Formato::horizontal;
    if (contiene(t, {u"1:1", u"cuadrad"}))
        return Formato::cuadrado;
    if (contiene(t, {u"original", u"como estaba", u"como se grabo", u"sin cambiar la forma"}))
        return Formato::original;
    return std::nullopt;
}

std::optional<AjustesVideo::Encaje> leerEncaje(const QString& t)
{
    // The fill list first: "sin barras" also holds "barras".
    if (contiene(t, {u"sin barras", u"llena", u"rellena", u"recorta los bordes", u"sin bordes", u"zoom"}))
        return AjustesVideo::Encaje::llenar;
    // Reached only when no fill word was found, so «barras» alone means fit with bars. With
    // neither list matched, the caller keeps the current fit.
    if (contiene(t, {u"con barras", u"barras", u"entero", u"sin recortar", u"encaja"}))
        return AjustesVideo::Encaje::encajar;
    return std::nullopt;
}

std::optional<AjustesVideo::Fondo> leerFondoBarras(const QString& t)
{
    for (AjustesVideo::Fondo f : todosLosCasos<AjustesVideo::Fondo>())
        if (t.contains(QStringLiteral("fondo ") + valorCrudo(f)))
            return f;
    return std::nullopt;
}

std::optional<int> leerCuadros(const QString& t)
{
    // A number counts only with its unit, so «30 fps» and «30cuadros» give 30, while a bare «30»
    // gives nothing. A rate outside the list, such as «48 fps», gives nothing either, and the
    // current rate stays.
    static const QRegularExpression patron(QStringLiteral(R"((24|25|30|50|60)\s*(?:fps|cuadros))"));
    const QRegularExpressionMatch m = patron.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    bool bien = false;
    const int n = m.captured(1).toInt(&bien);
    return bien ? std::optional(n) : std::nullopt;
}

// ---- Background -------------------------------------------------------------------------------

// Screen phrases name the colour taken out, never the one put behind.
const QStringList frasesPantalla{QStringLiteral("pantalla verde"), QStringLiteral("fondo verde"),
                                 QStringLiteral("pantalla azul")};

// «fondo azul» after a word that puts something («pon un fondo azul», «quita el fondo y ponle un
// fondo azul») is what goes behind; anywhere else («quita el fondo azul») it is the blue screen
// taken out. Read as both, blue would be keyed out and put back, and a person cut-out already made
// would turn into a blue key. Returns where the phrase starts, or -1.
qsizetype fondoAzulPuesto(const QString& t)
{
    // The gap between the verb and the phrase may not cross a comma, full stop or semicolon, so
    // «pon musica, quita el fondo azul» does not match. The verb must come first: in «quita el
    // fondo y ponle un fondo azul» the match begins at «ponle» and the group starts at index 26,
    // which is what the function returns.
    static const QRegularExpression patron(
        QStringLiteral(R"(\b(?:pon|ponle|ponme|poner|ponerle|coloca|colocale|usa|usale)\b[^,.;]*?\b(fondo azul)\b)"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = patron.match(t);
    return m.hasMatch() ? m.capturedStart(1) : -1;
}

// ---- Effects ----------------------------------------------------------------------------------

const Palabras palabrasArriba{u"mas ", u"sube ", u"subele ", u"aumenta "};
// The space that ends each word here and in the list above is part of the match. It keeps «mas »
// from being found at the start of «mascara» and «baja » from being found in «bajar».
const Palabras palabrasAbajo{u"menos ", u"baja ", u"bajale ", u"reduce "};

// The direction each setting is moved in. With only up or only down words the whole request
// goes one way; with both, a setting follows the nearest direction word before its own word, so
// «más brillo y menos saturación» raises one and lowers the other.
class Direcciones {
public:
    // Marks are gathered list by list, so they are not sorted by position in the text; en() looks
    // through them all for that reason. Each pass also raises the flag that says whether its
    // direction was seen.
    explicit Direcciones(const QString& t)
    {
        for (const char16_t* p : palabrasArriba)
            marcar(t, p, +1, hayArriba_);
        for (const char16_t* p : palabrasAbajo)
            marcar(t, p, -1, hayAbajo_);
    }

    bool alguna() const { return hayArriba_ || hayAbajo_; }
    // With no direction word at all this is +1, so «brillo» alone raises the brightness. With
    // words of both directions it is -1, and en() then uses it only for a setting that no
    // direction word precedes.
    int general() const { return hayAbajo_ ? -1 : +1; }

    // The sign for a setting whose word begins at `posicion`.
    int en(qsizetype posicion) const
    {
        // Without both directions in the text there is nothing to tell apart, and every setting
        // takes the general sign wherever its word stands. A negative position means the word was
        // not found.
        if (!(hayArriba_ && hayAbajo_) || posicion < 0)
            return general();
        // Looks for the mark furthest to the right that does not pass the setting. In «mas brillo
        // y menos saturacion» the marks are 0 (+1) and 13 (-1): «brillo» at 4 sees only the first
        // and goes up, while «saturacion» at 19 sees both, takes 13 and goes down.
        qsizetype donde = -1;
        int signo = general();
        for (const auto& [p, s] : marcas_) {
            // A direction word may begin the setting's own phrase («mas nitido»).
            if (p <= posicion && p > donde) {
                donde = p;
                signo = s;
            }
        }
        return signo;
    }

private:
    // `hay` is a reference to one of the two flags, so the same loop serves both directions and
    // the flag rises only if the word is really there.
    void marcar(const QString& t, const char16_t* palabra, int signo, bool& hay)
    {
        const QStringView p(palabra);
        // Searching again from `i + 1` marks every occurrence: a request may say «mas » twice, and
        // each setting needs the one nearest to it.
        for (qsizetype i = t.indexOf(p); i >= 0; i = t.indexOf(p, i + 1)) {
            marcas_.append({i, signo});
            hay = true;
        }
    }

    // Pairs of position in the folded text and sign. The positions hold only for the text the
    // object was built from, so en() must be given positions from that same text.
    QList<std::pair<qsizetype, int>> marcas_;
    bool hayArriba_ = false;
    bool hayAbajo_ = false;
};

// One preset with the words that ask for it; any one of the words is enough.
struct FilaFiltro {
    ColorTramo::Filtro filtro;
    Palabras palabras;
};

// The order matters, because ejecutarEfecto stops at the first row that matches. The removal row
// leads so that «quita el filtro sepia» removes the filter instead of putting sepia on. The drama
// row asks for «filtro drama» or «dramatic»: plain «drama» is left to the setting of that name in
// filasLuz.
const FilaFiltro filasFiltro[] = {
    {ColorTramo::Filtro::ninguno,
     {u"sin filtro", u"quita el filtro", u"quitale el filtro", u"filtro original", u"sin efectos", u"quita los efectos",
      u"como se grabo"}},
    {ColorTramo::Filtro::hdr, {u"hdr"}},
    {ColorTramo::Filtro::glamour, {u"glamour", u"glamur"}},
    {ColorTramo::Filtro::pelicula, {u"pelicula", u"analogic", u"de rollo", u"film"}},
    {ColorTramo::Filtro::drama, {u"filtro drama", u"dramatic"}},
    {ColorTramo::Filtro::noir, {u"noir"}},
    {ColorTramo::Filtro::blancoNegro, {u"blanco y negro", u"monocrom", u"en gris", u"b/n"}},
    {ColorTramo::Filtro::sepia, {u"sepia"}},
    {ColorTramo::Filtro::retro, {u"retro", u"vintage", u"antiguo", u"viejo", u"de los 70"}},
    {ColorTramo::Filtro::instantanea, {u"instantanea", u"polaroid"}},
    {ColorTramo::Filtro::cine, {u"cine", u"cinemat"}},
    {ColorTramo::Filtro::vivo, {u"vivo", u"colores vivos", u"mas vivo", u"mas intenso"}},
    {ColorTramo::Filtro::calido, {u"filtro calido", u"calido", u"calida"}},
    {ColorTramo::Filtro::frio, {u"filtro frio", u"frio", u"fria", u"azulado"}},
};

// One setting of ColorTramo that moves in steps. `campo` is a pointer to member, which lets a
// single loop read and move any of the settings. `nombre` carries its article («la nitidez»)
// because it is placed straight after «Subí » or «Bajé », and it starts in lower case so that
// yaEnElLimite can capitalise it.
struct FilaLuz {
    Palabras palabras;
    double ColorTramo::*campo;
    double paso;
    double bajo;
    double alto;
    const char16_t* nombre;
};

// Unlike the filter table, every matching row is applied, so «mas sombras y menos grano» moves two
// settings. The order here is the order in which they are moved and told. Settings whose lower
// bound is 0 have no negative side, while the others run the same distance both ways.
const FilaLuz filasLuz[] = {
    {{u"exposicion", u"expon"}, &ColorTramo::exposicion, 0.4, -2, 2, u"la exposición"},
    {{u"sombras"}, &ColorTramo::sombras, 0.3, -1, 1, u"las sombras"},
    {{u"luces", u"altas luces"}, &ColorTramo::luces, 0.3, -1, 1, u"las luces"},
    {{u"nitidez", u"enfoca", u"mas nitido", u"mas nitida"}, &ColorTramo::nitidez, 0.35, 0, 1, u"la nitidez"},
    {{u"claridad", u"estructura"}, &ColorTramo::claridad, 0.35, -1, 1, u"la claridad"},
    {{u"grano"}, &ColorTramo::grano, 0.35, 0, 1, u"el grano"},
    {{u"resplandor", u"brillo suave"}, &ColorTramo::resplandor, 0.35, 0, 1, u"el resplandor"},
    {{u"drama"}, &ColorTramo::drama, 0.35, 0, 1, u"el drama"},
    {{u"desvanec", u"lavado", u"fade"}, &ColorTramo::desvanecido, 0.35, 0, 1, u"el desvanecido"},
    {{u"vibracion", u"vibrante"}, &ColorTramo::vibracion, 0.3, -1, 1, u"la vibración"},
    {{u"ruido", u"granulado"}, &ColorTramo::ruido, 0.4, 0, 1, u"la reducción de ruido"},
};

// Stems, so «oscur» covers «oscuro» and «oscurece». «claridad» holds none of them, which leaves
// that word to its own row in filasLuz.
const Palabras palabrasBrillo{u"brillo", u"claro", u"aclara", u"ilumina", u"oscur"};
const Palabras palabrasSaturacion{u"saturac", u"satura", u"desatura"};
// «calid» also catches «calidez», which no filter row holds, so «mas calidez» reaches the warmth
// step without picking a preset first.
const Palabras palabrasCalidez{u"calid", u"frio", u"calor"};
const Palabras palabrasGiro{u"gira", u"rota", u"girar", u"rotar"};
const Palabras palabrasEspejo{u"voltea", u"espejo", u"refleja", u"invierte"};
// Read only after a mirror word has matched, which is why «vertical» can mean a flip here and a
// shape in leerFormato.
const Palabras palabrasCabeza{u"vertical", u"arriba abajo", u"de cabeza"};
const Palabras palabrasZoom{u"acerca", u"zoom", u"amplia"};
const Palabras palabrasVineta{u"vineta", u"bordes oscuros"};

// "El brillo ya estaba al máximo": the setting did not move on any target piece.
QString yaEnElLimite(const QString& nombre, bool subir)
{
    // The name comes in with its article in lower case, as «el brillo», and opens the sentence.
    return conMayuscula(nombre) + (subir ? QStringLiteral(" ya estaba al máximo") : QStringLiteral(" ya estaba al mínimo"));
}

} // namespace

// The text is taken by value because a coroutine keeps its parameters in its own frame, while a
// reference could outlive the caller's string across a wait. A photo is reshaped by cropping its
// pieces; a video, or a photo asked for with bars, is reshaped through the settings. Each of the
// two photo branches returns only if it did its work, and otherwise control falls through to the
// settings.
QCoro::Task<> EdicionVideo::ejecutarFormato(QString texto, int paso)
{
    const QString t = plegarTexto(texto);
    const QString icono = QStringLiteral("crop");
    // The state before the request. Anything the text does not name falls back to it, so «con
    // barras» alone changes the fit and leaves shape, bar colour and rate as they were. It is also
    // what the result is compared with further down.
    const AjustesVideo a = ajustes_;
    const Formato f = leerFormato(t).value_or(a.formato);
    const AjustesVideo::Encaje e = leerEncaje(t).value_or(a.encaje);
    const AjustesVideo::Fondo c = leerFondoBarras(t).value_or(a.fondo);
    const int r = leerCuadros(t).value_or(a.fps);
    // On a photo these words mean the whole picture should stay visible, so they lead away from
    // the crop and to the settings.
    const bool conBarras = contiene(t, {u"con barras", u"barras", u"entero", u"sin recortar"});
    const auto cerrar = prepararCierre(paso);
    // The object can be destroyed while the coroutine is suspended, and QPointer then turns null.
    // Where members are used after a wait, this is tested first.
    const QPointer<EdicionVideo> yo(this);

    // `f` is also original when the text names no shape and the current one is original, so this
    // alone does not prove that the user wants the crop gone. That is settled by the words tested
    // next.
    if (esImagen_ && f == Formato::original) {
        // Includes phrases that leerFormato does not know, such as «quita el recorte». They still
        // arrive here after a crop, because cropping leaves the format at original.
        const bool deshacerRecorte = contiene(t, {u"original", u"como estaba", u"como se grabo", u"sin recorte",
                                                  u"quita el recorte", u"quitale el recorte", u"deshaz el recorte"});
        // `geometria.recorte` is the crop of the picture. It is not `Pieza::recorte`, the
        // background cut-out that ejecutarFondo works with.
        const bool hayRecorte = std::any_of(piezas_.cbegin(), piezas_.cend(),
                                            [](const Pieza& p) { return p.geometria.recorte.has_value(); });
        if (deshacerRecorte && hayRecorte) {
            // Called while settings and pieces are still the old ones, before either setter runs.
            // Keep this order when adding a change.
            recordar(QStringLiteral("Formato"));
            AjustesVideo nuevos = ajustes_;
            nuevos.formato = Formato::original;
            ponerAjustes(nuevos);
            QList<Pieza> lista = piezas_;
            for (Pieza& p : lista)
                p.geometria.recorte.reset();
            ponerPiezas(lista);
            auto reconstruccion = reconstruir();
            co_await std::move(reconstruccion);
            cerrar(Tipo::hecho, QStringLiteral("La imagen vuelve a su forma, sin recorte."), icono);
            co_return;
        }
    } else if (esImagen_ && !conBarras) {
        // The thumbnail gives the photo's proportions. Without one there is nothing to compute a
        // crop from, and the request continues below as a change of settings.
        if (const std::optional<QImage> miniatura = buscarMiniatura(0); miniatura && !miniatura->isNull()) {
            const double proporcion = obtenerProporcion(f).value_or(1);
            // The `max` keeps the division from having a zero below.
            double foto = double(miniatura->width()) / std::max(1, miniatura->height());
            // An odd number of quarter turns swaps width and height, so the ratio is inverted: 4:3
            // becomes 3:4. Comparing with `!= 0` also covers negative turns, as -1 % 2 is -1 in
            // C++. The first piece stands for all of them.
            if (!piezas_.isEmpty() && piezas_.front().geometria.giro % 2 != 0)
                foto = 1 / foto;
            // Wanted ratio over the photo's ratio. Below 1 the photo is too wide and loses width;
            // from 1 up it keeps its width and loses height. A 4:3 photo cut to 1:1 gives u =
            // 0.75, so w = 0.75 and h = 1. A square one cut to 16:9 gives u of about 1.78, so w =
            // 1 and h = 0.5625. The rectangle is in fractions of the photo and one side is 1.
            const double u = proporcion / foto;
            Geometria::Rect rect;
            rect.w = u >= 1 ? 1 : u;
            rect.h = u >= 1 ? 1 / u : 1;
            // A side word pins the crop to that edge, and without one it is centred. With w =
            // 0.75, «derecha» gives x = 0.25 and no word gives 0.125. On an axis that keeps its
            // full size each choice comes out as 0.
            rect.x = t.contains(u"izquierda") ? 0 : t.contains(u"derecha") ? 1 - rect.w : (1 - rect.w) / 2;
            rect.y = t.contains(u"arriba") ? 0 : t.contains(u"abajo") ? 1 - rect.h : (1 - rect.h) / 2;

            recordar(QStringLiteral("Formato"));
            AjustesVideo nuevos = ajustes_;
            // The frame follows the cropped photo.
            nuevos.formato = Formato::original;
            ponerAjustes(nuevos);
            // The list is changed as a copy and handed over whole, so ponerPiezas receives every
            // crop in a single change.
            QList<Pieza> lista = piezas_;
            for (Pieza& p : lista)
                p.geometria.recorte = rect;
            ponerPiezas(lista);
            auto reconstruccion = reconstruir();
            co_await std::move(reconstruccion);
            if (!yo)
                co_return;
            // Opens the panel that the reply below sends the user to.
            ponerHerramienta(Herramienta::geometria);
            const QString desde = t.contains(u"arriba")      ? QStringLiteral(", desde arriba")
                                : t.contains(u"abajo")       ? QStringLiteral(", desde abajo")
                                : t.contains(u"izquierda")   ? QStringLiteral(", desde la izquierda")
                                : t.contains(u"derecha")     ? QStringLiteral(", desde la derecha")
                                                             : QString();
            anotarTraza(paso, Traza::lectura, QStringLiteral("Recorte a ") + obtenerNombre(f) + desde);
            cerrar(Tipo::hecho,
                   QStringLiteral("Recorté la imagen a ") + obtenerNombre(f).toLower() + desde
                       + QStringLiteral(". Puedes ajustar el recorte en Geometría."),
                   icono);
            co_return;
        }
    }

    // `ladoMaximo` is carried over from the old settings, as no word in the request can change it.
    // Otherwise the comparison below could see a difference nobody asked for.
    const AjustesVideo b{f, e, c, r, a.ladoMaximo};
    // Equal settings mean that nothing was understood or that the request names what is already
    // set, such as «vertical» on a vertical video. Both cases end in a question, before anything
    // is recorded or rebuilt.
    if (b == a) {
        QList<Paso::Opcion> opciones;
        // The raw value is the key that comes back with the answer, and the name is only what the
        // user reads.
        for (Formato formato : todosLosCasos<Formato>())
            opciones.append({valorCrudo(formato), obtenerNombre(formato)});
        preguntarEnPaso(paso, QStringLiteral("¿Qué forma le doy?"), opciones, responderFormato(paso, Operacion::formato));
        co_return;
    }
    recordar(QStringLiteral("Formato"));
    ponerAjustes(b);
    auto reconstruccion = reconstruir();
    co_await std::move(reconstruccion);
    if (!yo)
        co_return;
    ponerHerramienta(Herramienta::formato);
    anotarTraza(paso, Traza::lectura,
                QStringLiteral("Formato: ") + obtenerNombre(f) + QStringLiteral(" · ") + obtenerNombre(e)
                    + QStringLiteral(" · fondo ") + obtenerNombre(c) + QStringLiteral(" · ") + QString::number(r)
                    + QStringLiteral(" fps"));
    // Computed from the new settings and the original size, so the reply gives the real pixels and
    // not just the name of the shape.
    const QSize tamano = b.calcularTamano(tamanoOriginal_.width(), tamanoOriginal_.height());
    cerrar(Tipo::hecho,
           QStringLiteral("Ahora ") + (esImagen_ ? QStringLiteral("la imagen") : QStringLiteral("el vídeo"))
               + QStringLiteral(" es ") + obtenerNombre(f) + QStringLiteral(" (") + QString::number(tamano.width())
               + QChar(0x00D7) + QString::number(tamano.height()) + QStringLiteral("), ")
               + (e == AjustesVideo::Encaje::encajar ? QStringLiteral("entero, con barras")
                                                     : QStringLiteral("llenando el cuadro"))
               + u'.',
           icono);
}

// Decides in order whether to restore the background, how to separate the subject, and what goes
// behind. It starts from a cut-out already made, so a later request changes only some of it. If
// nothing is known to go behind, it asks and leaves the edit for the answer; otherwise
// aplicarQuitarFondo is called at once.
void EdicionVideo::ejecutarFondo(const QString& texto, int paso)
{
    const QString t = plegarTexto(texto);
    const QString icono = darIcono(Operacion::fondo);
    // Here `recorte` is the background cut-out of the piece, not the crop kept in its geometry.
    const bool hayQuitado =
        std::any_of(piezas_.cbegin(), piezas_.cend(), [](const Pieza& p) { return p.recorte.has_value(); });

    // Must come before the rest: these phrases also speak of the background, and below they would
    // be read as a request to remove it.
    if (contiene(t, {u"fondo original", u"como estaba", u"devuelve el fondo", u"vuelve el fondo", u"sin quitar el fondo",
                     u"deja el fondo"})) {
        if (!hayQuitado) {
            cerrarPaso(paso, Tipo::nada, QStringLiteral("El fondo ya está como se grabó."), icono);
            return;
        }
        devolverFondo(QStringLiteral("Fondo original"), false);
        cerrarPaso(paso, Tipo::hecho, QStringLiteral("Devolví el fondo como se grabó."), icono);
        return;
    }

    // The first piece that has a cut-out provides the starting point, and with it the mode and
    // what is behind. With none, the defaults of Recorte stand until the mode is chosen.
    Recorte recorte;
    for (const Pieza& p : std::as_const(piezas_))
        if (p.recorte) {
            recorte = *p.recorte;
            break;
        }
    const qsizetype azulPuesto = fondoAzulPuesto(t);
    // The screen's words, without the blue that is put behind.
    QString pantalla = t;
    // Cuts the phrase out at the position found, leaving any other mention in place. «quita el
    // fondo y ponle un fondo azul» becomes «quita el fondo y ponle un », which names no screen, so
    // with no earlier cut-out the mode is persona.
    if (azulPuesto >= 0)
        pantalla.remove(azulPuesto, QStringLiteral("fondo azul").size());
    // A screen word forces the colour mode. Without one, persona is chosen only if no piece has a
    // cut-out yet; an existing cut-out keeps its own mode.
    if (contiene(pantalla, {u"verde", u"pantalla", u"chroma", u"croma", u"azul", u"green"}))
        recorte.modo = Recorte::Modo::color;
    else if (!hayQuitado)
        recorte.modo = Recorte::Modo::persona;

    // This also runs when the colour mode came from an earlier cut-out, so the key is worked out
    // again on each request. A named blue screen sets a fixed blue; otherwise the colour is
    // estimated, with a fixed green if the estimate gives nothing.
    if (recorte.modo == Recorte::Modo::color) {
        if (contiene(pantalla, {u"pantalla azul", u"fondo azul"}))
            recorte.clave = ColorRGB{0, 0.28, 0.9};
        else
            recorte.clave = estimarColorFondo().value_or(ColorRGB{0, 0.78, 0.25});
    }

    // Attachments are kept by step, and a step without any gives an empty list.
    const QList<QUrl> adjuntos = adjuntosDe_.value(paso);
    const QList<QUrl> imagenes = filtrarAdjuntosDeTipo(adjuntos, TipoArchivo::imagen);
    const QList<QUrl> videos = filtrarAdjuntosDeTipo(adjuntos, TipoArchivo::video);
    // An attached file wins over any words about what goes behind. Images go before videos, and
    // only the first file of the chosen kind is used.
    if (!imagenes.isEmpty() || !videos.isEmpty()) {
        // The attachment is read whole first: one that cannot be is said, and nothing changes.
        std::variant<Recorte::Detras, QString> leido =
            imagenes.isEmpty() ? leerDetras(videos.front(), true) : leerDetras(imagenes.front(), false);
        // The variant holds either what goes behind or the reason it could not be read. The reason
        // is already worded for the user and closes the step as it is.
        if (const QString* motivo = std::get_if<QString>(&leido)) {
            cerrarPaso(paso, Tipo::nada, *motivo, icono);
            return;
        }
        recorte.detras = std::get<Recorte::Detras>(std::move(leido));
    } else if (recorte.modo == Recorte::Modo::persona && contiene(t, {u"desenfoc", u"borros", u"difumin"})) {
        // Blur is offered only in persona mode. In colour mode the same words fall to the branch
        // below, which looks for a colour.
        recorte.detras = Recorte::Detras::desenfocado();
    } else {
        // The colour of the screen must not be taken for the one to put behind, so its phrases are
        // removed before the search. «quita la pantalla verde y pon blanco» leaves only «blanco»
        // to be found.
        QString sinPantallas = t;
        for (const QString& frase : frasesPantalla)
            sinPantallas.remove(frase);
        // «fondo azul» is a screen only when no placing verb governs it. When it is what goes
        // behind, it has to stay in the text or its colour would be lost.
        if (azulPuesto < 0)
            sinPantallas.remove(QStringLiteral("fondo azul"));
        // If no colour is named, `detras` keeps what the earlier cut-out had, or its default, and
        // the default may lead to the question below.
        if (const auto color = buscarColorNombrado(sinPantallas))
            recorte.detras = Recorte::Detras::deColor(ColorRGB::desdeColor(obtenerColor(*color)));
    }

    QString lectura = QStringLiteral("Quitar fondo: ") + obtenerNombre(recorte.modo);
    if (recorte.modo == Recorte::Modo::color) {
        // Turns a component from 0–1 into 0–255 by dropping the decimals, for the trace only: 0.28
        // gives 71.
        const auto componente = [](double v) { return QString::number(int(std::trunc(v * 255))); };
        lectura += QStringLiteral(" · color ") + componente(recorte.clave.r) + u',' + componente(recorte.clave.g) + u','
                 + componente(recorte.clave.b);
    }
    lectura += QStringLiteral(" · detrás: ") + recorte.detras.obtenerNombre();
    anotarTraza(paso, Traza::lectura, lectura);

    // An unset background is not applied in silence: the step stays open with a question, and the
    // cut-out built so far travels inside the answer's handler.
    if (recorte.detras.caso == Recorte::Detras::Caso::nada) {
        // The answer goes to the footage of the pieces there are now, whatever is selected or added
        // meanwhile, and to every piece a later cut makes of it.
        const QHash<QUuid, std::pair<double, double>> piezas = fotografiarPiezas();
        preguntarEnPaso(paso, QStringLiteral("¿Qué pongo detrás?"),
                        {{QStringLiteral("imagen"), QStringLiteral("Una imagen…")},
                         {QStringLiteral("video"), QStringLiteral("Un vídeo…")},
                         {QStringLiteral("desenfocado"), QStringLiteral("El fondo desenfocado")},
                         {QStringLiteral("blanco"), QStringLiteral("Blanco")},
                         {QStringLiteral("nada"), QStringLiteral("Nada")}},
                        responderDetras(recorte, paso, Operacion::fondo,
                                        [paso, piezas](EdicionVideo& sesion, const Recorte& listo) {
                                            // The handler gets the session as an argument and
                                            // captures only copies, since the locals of this
                                            // method are gone by the time the user answers.
                                            sesion.aplicarQuitarFondo(listo, paso, Operacion::fondo, piezas);
                                        }));
        return;
    }
    aplicarQuitarFondo(recorte, paso, Operacion::fondo);
}

// One request may ask for several things, so the numbered steps do not exclude each other. Each
// step that acts adds a sentence to `frases`, and an empty list at the end means nothing was
// understood. The trace and the reply are built from those sentences, so a new step must add its
// own or it will go untold.
void EdicionVideo::ejecutarEfecto(const QString& texto, int paso)
{
    const QString t = plegarTexto(texto);
    // A step whose «Sí, a todo el vídeo» came after a piece was chosen still goes to the whole video.
    const bool soloEste = hayPiezaElegida() && !confirmado_.contains(paso);
    // A look goes to whole pieces, never to the moments the frames point to: one asked for where
    // something is seen would change the whole video, so that is asked first. «Con el cielo más
    // azul» says how the look should be, not where.
    if (!soloEste && !esImagen_ && !confirmado_.contains(paso))
        if (const auto visual = interpretarPedidoVisual(texto);
            visual && (visual->negado || t.contains(QStringLiteral("donde")) || nombraMomentos(t))) {
            // A word beginning with «toca» is a verb and follows «donde» directly. Anything else
            // is a thing seen, so it is quoted after «donde sale». The same text serves the trace
            // and the question.
            const QString donde = visual->palabra.startsWith(QStringLiteral("toca"))
                                    ? QStringLiteral("donde ") + (visual->negado ? QStringLiteral("no ") : QString())
                                          + visual->palabra
                                    : (visual->negado ? QStringLiteral("donde no sale «") : QStringLiteral("donde sale «"))
                                          + visual->palabra + u'»';
            anotarTraza(paso, Traza::regla,
                        QStringLiteral("Un aspecto con lo que se ve (") + donde
                            + QStringLiteral(") va a todo el vídeo → confirmar antes"));
            preguntarEnPaso(paso,
                            QStringLiteral("Los filtros y el color van a todo el vídeo, no solo ") + donde
                                + QStringLiteral(". ¿Lo hago igual?"),
                            {{QStringLiteral("si"), QStringLiteral("Sí, a todo el vídeo")}, {QStringLiteral("no"), QStringLiteral("No")}},
                            crearManejador(this, paso, idDePaso(paso),
                                           [texto, paso, preguntadas = fotografiarPiezas()](EdicionVideo& sesion,
                                                                                          const QString& clave) {
                                // Any key other than «si» counts as a refusal and closes the step.
                                if (clave != u"si") {
                                    sesion.cerrarPaso(paso, Tipo::nada, QStringLiteral("No cambié nada."),
                                                      darIcono(Operacion::efecto));
                                    return;
                                }
                                // The whole video as it was asked about: a clip added since is not.
                                const QSet<QUuid> destino = sesion.buscarPiezasDe(preguntadas);
                                // Every piece asked about may have been removed while the question
                                // was open. An empty target closes the step here instead of
                                // running the look with nothing to aim at.
                                if (destino.isEmpty()) {
                                    sesion.cerrarPaso(
                                        paso, Tipo::nada,
                                        QStringLiteral("Las partes de las que hablaba ya no están: no cambié nada."),
                                        darIcono(Operacion::efecto));
                                    return;
                                }
                                // The step has to be marked before the look runs again. Otherwise
                                // the same text would meet the same test at the top and ask the
                                // question once more.
                                QSet<int> confirmados = sesion.confirmado();
                                confirmados.insert(paso);
                                sesion.ponerConfirmado(confirmados);
                                // The look runs now, before anything else can change the edit.
                                sesion.destinoPreguntado_ = destino;
                                // The target is set only around this call and cleared right after,
                                // so it cannot leak into the next request.
                                sesion.ejecutar(Operacion::efecto, texto, paso);
                                sesion.destinoPreguntado_.reset();
                            }));
            return;
        }
    // Built once from the folded text; all the positions passed to it below are found in that same
    // `t`.
    const Direcciones direcciones(t);
    QStringList frases;
    // The panel that refines the first edit made; chosen by the edit, not by the words of its
    // phrase, so «Lo hice más cálido» opens the colour panel.
    std::optional<Herramienta> panel;
    // Only the first call has an effect, so later steps can name their panel without checking.
    const auto elegirPanel = [&panel](Herramienta h) {
        if (!panel)
            panel = h;
    };

    // Runs one stepping edit and tells whether it moved anything on the pieces it aimed at.
    const auto moverYVer = [this, soloEste](const std::function<double(const Pieza&)>& leer,
                                            const std::function<void()>& editar) {
        // Takes the value of each target piece before the edit and compares by id afterwards, as
        // the edit may replace the list of pieces. One piece that moved is enough: with two at 1.0
        // and 0.8 and a limit of 1, a raise counts as done. An exact comparison fits, since a
        // value held at its limit is unchanged.
        const QSet<QUuid> destino = elegirPiezasDestino(soloEste);
        QHash<QUuid, double> antes;
        for (const Pieza& p : std::as_const(piezas_))
            if (destino.contains(p.id))
                antes.insert(p.id, leer(p));
        editar();
        // With no piece to compare, a limit cannot be claimed, so the edit is told as done.
        if (antes.isEmpty())
            return true;
        return std::any_of(piezas_.cbegin(), piezas_.cend(),
                           [&](const Pieza& p) { return antes.contains(p.id) && antes.value(p.id) != leer(p); });
    };
    // Wraps a colour field as the reader that moverYVer expects, so the steps below only name the
    // field.
    const auto deColor = [](double ColorTramo::*campo) {
        return std::function<double(const Pieza&)>([campo](const Pieza& p) { return p.color.*campo; });
    };

    // 1. A filter preset.
    std::optional<ColorTramo::Filtro> filtro;
    // Stops at the first match, so at most one preset is applied however many the text names.
    for (const FilaFiltro& fila : filasFiltro)
        if (contiene(t, fila.palabras)) {
            filtro = fila.filtro;
            break;
        }
    if (filtro) {
        const bool ninguno = *filtro == ColorTramo::Filtro::ninguno;
        ponerFiltro(ninguno ? QStringLiteral("Sin filtro") : QStringLiteral("Filtro"), soloEste, *filtro);
        frases.append(ninguno ? QStringLiteral("Quité los filtros y el color")
                              : QStringLiteral("Puse el filtro ") + obtenerNombre(*filtro));
        elegirPanel(ninguno ? Herramienta::color : Herramienta::filtros);
    }

    // 2. Brightness: a dark word always darkens, whatever direction word is near.
    if (const qsizetype donde = primeraPosicion(t, palabrasBrillo); donde >= 0) {
        const bool oscuro = t.contains(u"oscur");
        double b = oscuro ? -0.15 : 0.15;
        // «menos brillo» turns 0.15 into -0.15. The dark case is left out because its sign is
        // already fixed.
        if (!oscuro && direcciones.en(donde) < 0)
            b = -b;
        const bool movio = moverYVer(deColor(&ColorTramo::brillo),
                                     [&] { moverBrillo(QStringLiteral("Brillo"), soloEste, b); });
        // The sign of the amount picks both the verb and which limit is named, so a raise that
        // moved nothing says maximum.
        frases.append(!movio  ? yaEnElLimite(QStringLiteral("el brillo"), b > 0)
                      : b > 0 ? QStringLiteral("Subí el brillo")
                              : QStringLiteral("Bajé el brillo"));
        elegirPanel(Herramienta::color);
    }

    // 3. Contrast.
    if (const qsizetype donde = t.indexOf(u"contraste"); donde >= 0) {
        // moverContraste receives just the sign, while brightness, saturation and warmth are given
        // an amount with its sign.
        const int s = direcciones.en(donde);
        const bool movio = moverYVer(deColor(&ColorTramo::contraste),
                                     [&] { moverContraste(QStringLiteral("Contraste"), soloEste, s); });
        frases.append(!movio  ? yaEnElLimite(QStringLiteral("el contraste"), s > 0)
                      : s > 0 ? QStringLiteral("Subí el contraste")
                              : QStringLiteral("Bajé el contraste"));
        elegirPanel(Herramienta::color);
    }

    // 4. Saturation.
    if (const qsizetype donde = primeraPosicion(t, palabrasSaturacion); donde >= 0) {
        // «desatura» already carries its direction, so it lowers by 0.3 even with «mas » in front.
        // Other words follow the nearest direction word: «menos saturacion» gives -0.3.
        const double v = t.contains(u"desatura") ? -0.3 : 0.3 * direcciones.en(donde);
        const bool movio = moverYVer(deColor(&ColorTramo::saturacion),
                                     [&] { moverSaturacion(QStringLiteral("Saturación"), soloEste, v); });
        frases.append(!movio  ? yaEnElLimite(QStringLiteral("la saturación"), v > 0)
                      : v > 0 ? QStringLiteral("Subí la saturación")
                              : QStringLiteral("Bajé la saturación"));
        elegirPanel(Herramienta::color);
    }

    // 5. Warmth, only with a direction word and no filter: «frío» alone is the filter.
    if (const qsizetype donde = primeraPosicion(t, palabrasCalidez); donde >= 0 && direcciones.alguna() && !filtro) {
        // «mas calidez» gives 0.35 and «menos calor» gives -0.35.
        const double w = 0.35 * direcciones.en(donde);
        const bool movio = moverYVer(deColor(&ColorTramo::calidez),
                                     [&] { moverCalidez(QStringLiteral("Calidez"), soloEste, w); });
        frases.append(!movio  ? yaEnElLimite(QStringLiteral("la calidez"), w > 0)
                      : w > 0 ? QStringLiteral("Lo hice más cálido")
                              : QStringLiteral("Lo hice más frío"));
        elegirPanel(Herramienta::color);
    }

    // 6. The light and detail settings.
    for (const FilaLuz& fila : filasLuz) {
        const qsizetype donde = primeraPosicion(t, fila.palabras);
        if (donde < 0)
            continue;
        // The drama preset already said it.
        if (fila.campo == &ColorTramo::drama && t.contains(u"filtro drama"))
            continue;
        const bool ruido = fila.campo == &ColorTramo::ruido;
        // `s` is the direction read from the text and `d` the one applied. «quita el grano» has no
        // direction word, so s is +1, but «quita» turns d into -1. «quita el ruido» also has s =
        // +1 and keeps it, because the field holds the amount of reduction.
        const int s = direcciones.en(donde);
        // Noise is reduced: «quita el ruido» raises the reduction, only a down word lowers it.
        const int d = ruido || s < 0 ? s : contiene(t, {u"quita", u"sin "}) ? -1 : +1;
        const QString nombre = QString::fromUtf16(fila.nombre);
        const bool movio = moverYVer(deColor(fila.campo), [&] {
            moverAjusteColor(nombre, soloEste, fila.campo, fila.paso, fila.bajo, fila.alto, d);
        });
        // Noise needs its own verbs: raising that field means less noise, and «Subí la reducción
        // de ruido» would read oddly.
        if (!movio)
            frases.append(yaEnElLimite(nombre, d > 0));
        else if (ruido)
            frases.append(d > 0 ? QStringLiteral("Reduje el ruido") : QStringLiteral("Reduje menos el ruido"));
        else
            frases.append((d > 0 ? QStringLiteral("Subí ") : QStringLiteral("Bajé ")) + nombre);
        elegirPanel(Herramienta::color);
    }

    // 7. A quarter turn.
    if (contiene(t, palabrasGiro)) {
        // Right is the default, so only «izquierda» has to be looked for.
        const bool izquierda = t.contains(u"izquierda");
        // Turning and mirroring are told as done without a before-and-after check, because neither
        // has a maximum or minimum to be held at.
        girar(QStringLiteral("Girar"), soloEste, izquierda);
        frases.append(QStringLiteral("Lo giré a la ") + (izquierda ? QStringLiteral("izquierda") : QStringLiteral("derecha")));
        elegirPanel(Herramienta::geometria);
    }

    // 8. A mirror.
    if (contiene(t, palabrasEspejo)) {
        const bool vertical = contiene(t, palabrasCabeza);
        voltear(QStringLiteral("Espejo"), soloEste, vertical);
        frases.append(vertical ? QStringLiteral("Lo volteé de arriba a abajo") : QStringLiteral("Lo puse en espejo"));
        elegirPanel(Herramienta::geometria);
    }

    // 9. A zoom step.
    if (const qsizetype donde = primeraPosicion(t, palabrasZoom); donde >= 0) {
        // `alejar` comes from the direction words alone and `fuera` also accepts «aleja»; the
        // reply uses the second. «aleja el zoom» has no direction word, so alejar is false and
        // fuera is true. acercar gets the text as well as the flag.
        const bool alejar = direcciones.en(donde) < 0;
        const bool fuera = alejar || t.contains(u"aleja");
        const bool movio = moverYVer([](const Pieza& p) { return p.geometria.zoom; },
                                     [&] { acercar(QStringLiteral("Acercar"), soloEste, alejar, t); });
        frases.append(!movio ? yaEnElLimite(QStringLiteral("el zoom"), !fuera)
                      : fuera ? QStringLiteral("Lo alejé")
                              : QStringLiteral("Lo acerqué"));
        elegirPanel(Herramienta::geometria);
    }

    // 10. A vignette.
    if (const qsizetype donde = primeraPosicion(t, palabrasVineta); donde >= 0) {
        // «menos vineta» sets the flag, while «sin vineta» does not; the reply checks that phrase
        // itself, and ponerVineta also receives the text.
        const bool quitar = direcciones.en(donde) < 0;
        ponerVineta(QStringLiteral("Viñeta"), soloEste, quitar, t);
        frases.append(quitar || t.contains(u"sin vineta") ? QStringLiteral("Quité la viñeta")
                                                           : QStringLiteral("Puse una viñeta"));
        elegirPanel(Herramienta::color);
    }

    // 11. Nothing read: ask for a filter.
    if (frases.isEmpty()) {
        // A short choice of presets, not the whole table. `soloEste` goes with the handler, so the
        // answer keeps the scope the request had.
        QList<Paso::Opcion> opciones;
        for (ColorTramo::Filtro f : {ColorTramo::Filtro::vivo, ColorTramo::Filtro::calido, ColorTramo::Filtro::frio,
                                     ColorTramo::Filtro::cine, ColorTramo::Filtro::retro, ColorTramo::Filtro::instantanea})
            opciones.append({valorCrudo(f), obtenerNombre(f)});
        preguntarEnPaso(paso, QStringLiteral("¿Qué filtro le pongo?"), opciones,
                        responderFiltro(soloEste, paso, Operacion::efecto));
        return;
    }

    // 12. The panel that refines the first edit.
    ponerHerramienta(panel.value_or(Herramienta::color));

    anotarTraza(paso, Traza::lectura,
                QStringLiteral("Efecto: ") + frases.join(QStringLiteral(" · "))
                    + (soloEste   ? QStringLiteral(" (en el tramo elegido)")
                       : esImagen_ ? QStringLiteral(" (en toda la imagen)")
                                   : QStringLiteral(" (en todo el vídeo)")));
    // There is at least one sentence here, as the empty case has returned. The rest are joined
    // with their first letter lowered: «Subí el brillo» and «Bajé la saturación» become «Subí el
    // brillo y bajé la saturación.»
    QString respuesta = frases.front();
    for (qsizetype i = 1; i < frases.size(); ++i)
        respuesta += QStringLiteral(" y ") + frases.at(i).left(1).toLower() + frases.at(i).mid(1);
    respuesta += soloEste ? QStringLiteral(" en este tramo.") : QStringLiteral(".");
    cerrarPaso(paso, Tipo::hecho, respuesta, darIcono(Operacion::efecto));
}
