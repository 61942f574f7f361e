// Requests that put things over the picture: texts and subtitles, stickers, pictures and drawings,
// where in the edit they go, and taking texts or stickers away.

#include "design/ElegirArchivos.h"
#include "video/model/Casos.h"
#include "video/model/Plegado.h"
#include "video/render/CargarImagen.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/LectorTextos.h"
#include "video/requests/LectoresPiezas.h"
#include "video/requests/LectoresTiempo.h"

#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Operacion = EdicionVideo::Operacion;
using Tipo = EdicionVideo::Paso::Tipo;
using Traza = Bitacora::Traza::Tipo;
using Caso = Superpuesto::Tipo::Caso;

// Below this a span would not be seen.
constexpr double largoVisible = 0.5;
// A subtitle stays up at least this long, and an earlier one of the same sentence starts this close.
constexpr double subtituloMinimo = 0.8;
constexpr double mismoSubtitulo = 0.6;
// What a request places when it says for how long nothing else.
constexpr double largoPorDefecto = 3;

// Doubles as the sign that a request named no words: ejecutarDibujar compares what leerTextoPedido
// returns with it, so the two have to agree on this exact text.
const QString tituloPorDefecto = QStringLiteral("Título");

// Plain substring search, so a stem also finds its longer forms: "quita" matches "quitar". The
// text must already be in the case of the words.
bool contieneAlguna(const QString& texto, std::initializer_list<const char16_t*> palabras)
{
    return std::any_of(palabras.begin(), palabras.end(),
                       [&texto](const char16_t* p) { return texto.contains(QStringView(p)); });
}

QString tramoEscrito(double desde, double hasta)
{
    return formatearMinutosSegundos(desde) + QChar(0x2013) + formatearMinutosSegundos(hasta);
}

// The words to take a text or sticker away, sought only where the request does not say what to show.
bool pideQuitar(const QString& texto)
{
    return contieneAlguna(quitarTextoPedido(texto).toLower(), {u"quita", u"borra", u"elimina", u"saca"});
}

// The request without what it quotes: quoted words are what is shown, never where or how.
QString sinCitas(const QString& texto)
{
    QString resto = texto;
    return resto.replace(patronCita(), QStringLiteral(" "));
}

// Where in the edit: a list of words, folded like the request they are sought in.
enum class Lugar { todo, principio, medio, final };

// Expects a folded, lowercase request and folds its own words the same way, so accents do not
// matter. No match leaves the choice to the caller, which falls back to the playhead.
std::optional<Lugar> leerLugar(const QString& plegado)
{
    static const std::array<std::pair<Lugar, QStringList>, 4> listas{{
        {Lugar::todo,
         {QStringLiteral("todo el vídeo"), QStringLiteral("todo el video"), QStringLiteral("siempre"),
          QStringLiteral("todo el tiempo")}},
        {Lugar::principio,
         {QStringLiteral("principio"), QStringLiteral("inicio"), QStringLiteral("comienzo"), QStringLiteral("empiece")}},
        {Lugar::medio,
         {QStringLiteral("en el medio"), QStringLiteral("en medio"), QStringLiteral("a la mitad"),
          QStringLiteral("a mitad"), QStringLiteral("la mitad del")}},
        {Lugar::final,
         {QStringLiteral("final"), QStringLiteral(" fin"), QStringLiteral("termin"), QStringLiteral("acabar")}},
    }};
    for (const auto& [lugar, palabras] : listas)
        for (const QString& p : palabras)
            if (plegado.contains(plegarTexto(p)))
                return lugar;
    return std::nullopt;
}

// A shape a drawing request names: its brush, the two points and the reply's words.
struct Figura {
    Trazo::Pincel pincel;
    // Written without accents and in lowercase, since ejecutarDibujar seeks them as they are in
    // the folded request.
    QStringList palabras;
    // Both points lie symmetrically around 0.5, 0.5, so the shape comes out centred: 0.3 and 0.7
    // across, 0.35 and 0.65 or 0.6 and 0.4 down.
    Trazo::Punto a;
    Trazo::Punto b;
    // Carries its article because the reply puts it straight after "Dibujé".
    QString objeto;
};

// The first entry with a matching word wins, so a request for a circle and an arrow draws the
// ellipse alone.
const QList<Figura>& figuras()
{
    static const QList<Figura> lista{
        {Trazo::Pincel::elipse,
         {QStringLiteral("circulo"), QStringLiteral("ovalo"), QStringLiteral("redondel")},
         {0.3, 0.35}, {0.7, 0.65}, QStringLiteral("un círculo")},
        {Trazo::Pincel::flecha, {QStringLiteral("flecha")}, {0.3, 0.6}, {0.7, 0.4}, QStringLiteral("una flecha")},
        {Trazo::Pincel::rectangulo,
         {QStringLiteral("rectangulo"), QStringLiteral("recuadro"), QStringLiteral("cuadro"), QStringLiteral("marco")},
         {0.3, 0.35}, {0.7, 0.65}, QStringLiteral("un recuadro")},
        {Trazo::Pincel::linea, {QStringLiteral("linea"), QStringLiteral("raya")}, {0.3, 0.6}, {0.7, 0.4},
         QStringLiteral("una línea")},
    };
    return lista;
}

// The words after "dibuja" in a request that names nothing else to show, without where they go.
QString leerPalabrasADibujar(const QString& texto)
{
    // Accepts "dibuja", "dibújame" and the like, skips one article and captures the rest:
    // "dibújame un Hola" gives "Hola". The Unicode option makes the word boundaries count accented
    // letters as letters.
    static const QRegularExpression verbo(
        QStringLiteral("\\bdib[uú]j(?:a|ale|ame|ar)\\b\\s+(?:un\\s+|una\\s+|el\\s+|la\\s+)?(.+)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // The leading space matters: a place is cut off only after other words, so "dibuja Arriba"
    // still writes "Arriba".
    static const QStringList lugares{
        QStringLiteral(" en la imagen"), QStringLiteral(" en el video"), QStringLiteral(" en el vídeo"),
        QStringLiteral(" en la foto"),   QStringLiteral(" arriba"),      QStringLiteral(" abajo"),
        QStringLiteral(" al centro"),    QStringLiteral(" en el centro"), QStringLiteral(" en el medio"),
        QStringLiteral(" a mano"),
    };
    static const QString sobrantes = QStringLiteral(" :,.«»\"“”");

    const auto m = verbo.match(texto);
    if (!m.hasMatch())
        return tituloPorDefecto;
    QString palabras = m.captured(1);
    // Each place found shortens the text further. "Hola arriba en la foto" loses " en la foto"
    // first and " arriba" next, leaving "Hola".
    for (const QString& lugar : lugares) {
        const qsizetype i = palabras.indexOf(lugar, 0, Qt::CaseInsensitive);
        if (i >= 0)
            palabras.truncate(i);
    }
    // Trims quotes and punctuation from both ends without touching those inside. If nothing else
    // was there the two bounds meet and the result is empty, which the caller takes as no words
    // given.
    qsizetype desde = 0, hasta = palabras.size();
    while (desde < hasta && sobrantes.contains(palabras[desde]))
        ++desde;
    while (hasta > desde && sobrantes.contains(palabras[hasta - 1]))
        --hasta;
    return palabras.mid(desde, hasta - desde);
}

// «Hello en el 0:05», «Hello at 0:05»: a clock time or a second closing the words to show, which
// says where they go when it lies within the video on screen; its start in the words and the time.
// «Meet me at 10:30» past the end of the video, or a bare number, stays part of the words.
std::optional<std::pair<qsizetype, double>> leerMomentoTrasPalabras(const QString& palabras, double total)
{
    // A preposition followed by either "segundo" or "second" and a number (group 1), or by minutes
    // and seconds (groups 2 and 3), and nothing after it but spaces.
    static const QRegularExpression cola(
        QStringLiteral("\\s+(?:at|en\\s+el|en|a\\s+los|al|à|às|no|em)\\s+(?:(?:second|segundo)\\s+(\\d+(?:[.,]\\d+)?)"
                       "|(\\d{1,2}):(\\d{2}))\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = cola.match(palabras);
    // A match at position 0 would leave no words to show, so it does not count as a time.
    if (!m.hasMatch() || m.capturedStart() == 0)
        return std::nullopt;
    const double t = m.capturedLength(1) > 0 ? QString(m.captured(1)).replace(u',', u'.').toDouble()
                                             : m.captured(2).toDouble() * 60 + m.captured(3).toDouble();
    // A time equal to the total is rejected too, as nothing plays from there on.
    if (!(t >= 0 && t < total))
        return std::nullopt;
    return std::pair{m.capturedStart(), t};
}

} // namespace

// Splits unquoted words that close with a time into the words to show and that time. Both
// situarPedido and ejecutarTextoOEstampa ask it about the same request, which keeps the placement
// and the displayed text in agreement.
std::optional<std::pair<QString, double>> EdicionVideo::leerPalabrasEnMomento(const QString& pedido) const
{
    const std::optional<TramoTextoPedido> tramo = buscarTextoPedido(pedido);
    if (!tramo || tramo->fin <= tramo->inicio)
        return std::nullopt;
    // Quoted words are taken whole, a time among them included.
    if (patronCita().match(pedido.mid(tramo->entrada)).capturedStart() == 0)
        return std::nullopt;
    const QString palabras = pedido.mid(tramo->inicio, tramo->fin - tramo->inicio);
    if (const auto momento = leerMomentoTrasPalabras(palabras, obtenerDuracionEditada()))
        return std::pair{palabras.left(momento->first), momento->second};
    return std::nullopt;
}

// Returns a start and a length, not an end. The sources are tried from the most explicit to the
// least: typed range, time after the words, a single portion, a numbered part, a word for a place,
// and at last the playhead. Moving one changes what a request that contains several of them means.
std::pair<double, double> EdicionVideo::situarPedido(const QString& pedido) const
{
    // A time among the words to show («Meet me at 10:30», «Aula em 5 minutos») is part of them.
    // Words that open with an article or a preposition («del 0:10 al 0:12», «La fin») may be where
    // it goes: they are still read for it.
    static const QRegularExpression abreLugar(
        QStringLiteral("^(?:del|desde|de|los|las|el|la|lo|en|al|a|hasta|entre|durante|por|siempre|todo|toda|arriba|"
                       "abajo|grande|peque[nñ]o)(?![\\p{L}\\p{N}])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString sinPalabras = pedido;
    if (const auto palabras = buscarTextoPedido(pedido); palabras && palabras->fin > palabras->inicio) {
        // From the start of the word they begin in: «del» may lead in as «de».
        qsizetype palabra = palabras->inicio;
        // Steps back over letters to the beginning of the word, stopping at the start of the
        // request.
        while (palabra > 0 && pedido.at(palabra - 1).isLetter())
            --palabra;
        const qsizetype largo = palabras->fin - palabras->inicio;
        // Matches whole opening words only: "la fin" may tell a place, while "lata" does not count
        // as "la". Words that cannot tell a place are overwritten with as many spaces, which keeps
        // the length of the request and stops its neighbours from joining.
        if (!abreLugar.match(pedido.mid(palabra, palabras->fin - palabra)).hasMatch())
            sinPalabras.replace(palabras->inicio, largo, QString(largo, u' '));
    }
    const QString texto = sinCitas(sinPalabras);
    const double total = obtenerDuracionEditada();
    // Raises the length without moving the start, so the start has to leave room beforehand. For a
    // range of 9.8 to 12 in a 10 s edit the start becomes 9.5 and the length, 10 - 9.8 = 0.2, is
    // raised to 0.5, ending exactly at 10.
    const auto conMinimo = [](double inicio, double largo) { return std::pair{inicio, std::max(largo, largoVisible)}; };

    // Typed times, halves and «los primeros 5 s» are of the video on screen.
    if (const auto rango = leerRangoDeTiempo(texto, total))
        return conMinimo(std::min(rango->first, std::max(0.0, total - largoVisible)),
                         std::min(rango->second, total) - rango->first);
    // Reads the original request, because the words that carry the time may have been blanked out
    // of the text above. A duration is still sought in that remaining text.
    if (const auto enMomento = leerPalabrasEnMomento(pedido)) {
        const double inicio = std::min(enMomento->second, std::max(0.0, total - largoVisible));
        // "Hello at 0:09" in a 10 s edit starts at 9 and gets 1 s, not the default 3.
        return {inicio, std::min(leerDuracion(texto).value_or(largoPorDefecto), total - inicio)};
    }
    // Several portions cannot be expressed as one span, so they are left to the rules below.
    if (const QList<Porcion> porciones = leerPorcionesDelVideo(texto, total); porciones.size() == 1)
        return conMinimo(porciones.front().inicio, porciones.front().fin - porciones.front().inicio);
    // A numbered part is where its own pieces play.
    if (const QList<Tramo> divisiones = ubicarDivisiones(); divisiones.size() > 1) {
        if (const auto k = leerPedazoPorOrden(texto, int(divisiones.size()))) {
            const auto [inicio, fin] = divisiones.at(*k);
            // A stated duration wins over the length of the part. For a part at 4 to 7, "2 s"
            // gives 2 and no duration gives 3; neither may run past the end of the edit.
            const double largo = std::min(total - inicio, leerDuracion(texto).value_or(fin - inicio));
            return conMinimo(inicio, largo);
        }
    }

    // Capped by the total, so the places below can subtract it: a 2 s edit gets 2 instead of the
    // default 3.
    const double largo = std::min(total, leerDuracion(texto).value_or(largoPorDefecto));
    if (const auto lugar = leerLugar(plegarTexto(texto).toLower())) {
        switch (*lugar) {
        case Lugar::todo: return {0, total};
        case Lugar::principio: return {0, largo};
        // Centred on the middle: 10 s of edit and a length of 3 start at 3.5.
        case Lugar::medio: return {std::max(0.0, total / 2 - largo / 2), largo};
        case Lugar::final: return {std::max(0.0, total - largo), largo};
        }
    }
    // The fallback when the request gives no place. With the playhead at 10 in a 10 s edit, the
    // start is held at 9.5 and the length comes out as 0.5.
    double cabezal = obtenerTiempoReproductor();
    if (!std::isfinite(cabezal))
        cabezal = 0;
    const double inicio = std::min(std::max(0.0, total - largoVisible), std::max(0.0, cabezal));
    // Measured from where the span starts: a playhead at the end (where playback stops) still
    // gets the last half second, not an overlay of no length.
    return {inicio, std::min(largo, total - inicio)};
}

void EdicionVideo::colocarTituloSegunPalabras(Superpuesto& s, const QString& texto)
{
    // Quoted words are dropped first, so a text that shows «Arriba» is not moved up by its own
    // content.
    const QString t = sinCitas(texto).toLower();
    // Must be tested before "título", which is contained in "subtítulo"; the other way round
    // subtitles would get the large centred look.
    if (contieneAlguna(t, {u"subtítulo", u"subtitulo"})) {
        s.y = 0.86;
        s.escala = 0.05;
    } else if (contieneAlguna(t, {u"título", u"titulo", u"grande"})) {
        s.y = 0.5;
        s.escala = 0.11;
        s.fondo = false;
        s.entrada = Superpuesto::Animacion::crecer;
    }
    // Comes after the look, so a named height overrides it: "título arriba" keeps scale 0.11 but
    // moves from 0.5 to 0.14. With no matching word, the default for texts, 0.8, stays.
    if (t.contains(u"arriba"))
        s.y = 0.14;
    else if (contieneAlguna(t, {u"centro", u"en medio"}))
        s.y = 0.5;
    else if (t.contains(u"abajo"))
        s.y = 0.86;
}

// Handles four kinds of request in this order: taking away, sticker, subtitles and plain text.
// Each branch closes the step itself before leaving, also when there was nothing to do, so a new
// branch has to do the same.
void EdicionVideo::ejecutarTextoOEstampa(Operacion operacion, const QString& texto, int paso)
{
    const bool esTexto = operacion == Operacion::texto;
    const QString icono = darIcono(operacion);
    const Caso caso = esTexto ? Caso::texto : Caso::estampa;

    if (pideQuitar(texto)) {
        QList<Superpuesto> objetivos;
        // A selected overlay narrows the removal to itself, but only if it is of the kind asked
        // for. With a sticker selected, a request to remove texts goes on to the texts.
        if (seleccion_ && seleccion_->caso == Seleccion::Caso::superpuesto)
            if (const auto elegido = buscarPorId(seleccion_->id, superpuestos_); elegido && elegido->tipo.caso == caso)
                objetivos = {*elegido};
        if (objetivos.isEmpty())
            objetivos = filtrarSuperpuestosDeTipo(superpuestos_, operacion);
        if (objetivos.isEmpty()) {
            cerrarPaso(paso, Tipo::nada,
                       esTexto ? QStringLiteral("No hay textos que quitar.") : QStringLiteral("No hay estampas que quitar."),
                       icono);
            return;
        }
        // Recorded only now that something is known to go, so a request with nothing to remove
        // leaves no entry behind.
        recordar(esTexto ? QStringLiteral("Borrar texto") : QStringLiteral("Borrar estampa"));
        QList<Superpuesto> lista = superpuestos_;
        lista.removeIf([&objetivos](const Superpuesto& s) {
            return std::any_of(objetivos.cbegin(), objetivos.cend(), [&s](const Superpuesto& o) { return o.id == s.id; });
        });
        ponerSuperpuestos(lista);
        ponerSeleccion(std::nullopt);
        const qsizetype n = objetivos.size();
        const QString palabra = esTexto ? (n == 1 ? QStringLiteral("texto") : QStringLiteral("textos"))
                                        : (n == 1 ? QStringLiteral("estampa") : QStringLiteral("estampas"));
        cerrarPaso(paso, Tipo::hecho, QStringLiteral("Quité ") + QString::number(n) + u' ' + palabra + u'.', icono);
        return;
    }

    if (!esTexto) {
        // The same start and length feed the overlay, the mark and the reply.
        const auto [inicio, largo] = situarPedido(texto);
        const QString emoji = elegirEmojiDePedido(texto);
        anotarTraza(paso, Traza::lectura,
                    QStringLiteral("Estampa: ") + emoji
                        + (esImagen_ ? QString() : QStringLiteral(" · ") + tramoEscrito(inicio, inicio + largo)));
        agregarSuperpuesto(Superpuesto::Tipo::deEstampa(emoji), inicio, largo);
        marcarTramos({{inicio, inicio + largo}});
        ponerHerramienta(Herramienta::estampas);
        cerrarPaso(paso, Tipo::hecho, QStringLiteral("Puse ") + emoji + describirTramo(inicio, largo) + u'.', icono);
        return;
    }

    // Subtitles take their times from the speech itself, so situarPedido is not consulted here.
    if (detectarPedidoSubtitulos(texto)) {
        QList<Parte> frases;
        for (const Parte& p : std::as_const(partes_))
            if (conservaParte(p))
                frases.append(p);
        if (frases.isEmpty()) {
            cerrarPaso(paso, Tipo::nada,
                       QStringLiteral("No escuché palabras en este vídeo, así que no hay nada que subtitular."), icono);
            return;
        }
        const qsizetype n = frases.size();
        anotarTraza(paso, Traza::lectura,
                    QStringLiteral("Subtítulos: ") + QString::number(n) + u' '
                        + (n == 1 ? QStringLiteral("frase escuchada") : QStringLiteral("frases escuchadas")));
        // One entry for the whole batch, recorded before the earlier subtitles are removed and the
        // new ones appended.
        recordar(QStringLiteral("Subtítulos"));
        const double total = obtenerDuracionEditada();
        // Each sentence is shown wherever it plays: a clip placed inside it splits it in two.
        QList<Parte> dichas;
        // Runs parallel to the list of sentences: index i in both speaks of the same subtitle. A
        // sentence at 4 to 7 with a 2 s clip placed at 5 adds its text twice, with spans 4 to 5
        // and 7 to 9.
        QList<std::pair<double, double>> tramos;
        for (const Parte& p : std::as_const(frases))
            for (const auto& tramo : pasarATramosEditados(p.inicio, p.fin)) {
                dichas.append(p);
                tramos.append(tramo);
            }
        // From here there is one entry per span instead of one per sentence, so the count in the
        // final reply can differ from the one traced above.
        frases = dichas;

        // Subtitles asked for again replace the earlier ones of the same sentences; a text the user
        // moved away from its sentence stays.
        QList<Superpuesto> lista = superpuestos_;
        // An earlier text goes when its words are identical and its start is less than 0.6 s away:
        // for a sentence at 4.0, one at 4.5 is replaced and one at 4.7 stays. Nothing marks a text
        // as a subtitle, so one typed by hand with the same words nearby is replaced too.
        lista.removeIf([&frases, &tramos](const Superpuesto& s) {
            if (s.tipo.caso != Caso::texto)
                return false;
            for (qsizetype i = 0; i < frases.size(); ++i)
                if (s.tipo.texto == frases.at(i).texto && std::abs(s.inicio - tramos.at(i).first) < mismoSubtitulo)
                    return true;
            return false;
        });
        for (qsizetype i = 0; i < frases.size(); ++i) {
            const auto [s, e] = tramos.at(i);
            Superpuesto subtitulo;
            subtitulo.tipo = Superpuesto::Tipo::deTexto(frases.at(i).texto);
            subtitulo.inicio = s;
            // The minimum is applied first and the end of the edit last. A span of 4 to 4.3 is
            // stretched to 4.8, while one starting at 9.6 in a 10 s edit stops at 10.
            subtitulo.fin = std::min(std::max(s + subtituloMinimo, e), total);
            // The look is written out in full because these overlays do not pass through
            // agregarSuperpuestoConfigurado, which would apply the text defaults and select and
            // record them one by one. Height and scale repeat those colocarTituloSegunPalabras
            // uses for a subtitle.
            subtitulo.x = 0.5;
            subtitulo.y = 0.86;
            subtitulo.escala = 0.05;
            subtitulo.opacidad = 1;
            subtitulo.entrada = Superpuesto::Animacion::aparecer;
            subtitulo.salida = Superpuesto::Animacion::aparecer;
            subtitulo.color = ColorTexto::blanco;
            subtitulo.colorPropio.reset();
            subtitulo.fondo = true;
            subtitulo.negrita = true;
            subtitulo.aMano = false;
            lista.append(subtitulo);
        }
        ponerSuperpuestos(lista);
        ponerHerramienta(Herramienta::texto);
        marcarTramos(tramos);
        cerrarPaso(paso, Tipo::hecho,
                   frases.size() == 1
                       ? QStringLiteral("Subtitulé lo que se dice: «") + frases.front().texto + QStringLiteral("».")
                       : QStringLiteral("Puse ") + QString::number(frases.size())
                             + QStringLiteral(" subtítulos con lo que se dice."),
                   icono);
        return;
    }

    const auto [inicio, largo] = situarPedido(texto);
    // Removes the time that situarPedido has already used: "Hello at 0:05" shows "Hello" from
    // second 5.
    const auto enMomento = leerPalabrasEnMomento(texto);
    const QString palabras = enMomento ? enMomento->first : leerTextoPedido(texto);
    anotarTraza(paso, Traza::lectura,
                QStringLiteral("Texto: «") + palabras + u'»'
                    + (esImagen_ ? QString() : QStringLiteral(" · ") + tramoEscrito(inicio, inicio + largo)));
    marcarTramos({{inicio, inicio + largo}});
    // The callback refines the text defaults, and runs before the call returns, so capturing the
    // request by reference is enough.
    agregarSuperpuestoConfigurado(Superpuesto::Tipo::deTexto(palabras), inicio, largo,
                                  [&texto](Superpuesto& s) { colocarTituloSegunPalabras(s, texto); });
    ponerHerramienta(Herramienta::texto);
    cerrarPaso(paso, Tipo::hecho,
               QStringLiteral("Puse «") + palabras + u'»' + describirTramo(inicio, largo) + u'.', icono);
}

void EdicionVideo::ejecutarImagen(const QString& texto, int paso)
{
    const QString icono = darIcono(Operacion::imagen);
    // Pictures attached to the step come first; the picker opens only when there are none.
    QList<QUrl> imagenes = filtrarAdjuntosDeTipo(adjuntosDe_.value(paso), TipoArchivo::imagen);
    if (imagenes.isEmpty()) {
        // The picker is modal: while it is open the tab may close or open another file.
        const QPointer<EdicionVideo> yo(this);
        // The step number alone does not prove that it is the same step after the picker closes,
        // so its id is taken now and compared afterwards. The null test on the pointer has to
        // precede any use of it, or of this object's members.
        const std::optional<QUuid> id = idDePaso(paso);
        const PedidoArchivos pedido{QStringLiteral("Elige la imagen para poner en el vídeo"), {::TipoArchivo::imagen}, true};
        const QStringList elegidas = elegirArchivos(pedido);
        if (!yo || !id || yo->idDePaso(paso) != id)
            return;
        for (const QString& ruta : elegidas)
            imagenes.append(QUrl::fromLocalFile(ruta));
    }
    if (imagenes.isEmpty()) {
        cerrarPaso(paso, Tipo::nada, QStringLiteral("No elegiste ninguna imagen."), icono);
        return;
    }

    // A file that is no picture, or one cut short, would be an overlay that nothing can show whole.
    QStringList noLeidas;
    // The predicate also collects the reasons, so a rejected picture leaves the list and its
    // explanation is kept for the reply.
    imagenes.removeIf([&noLeidas](const QUrl& imagen) {
        const std::optional<QString> motivo = revisarAgregado(imagen, TipoArchivo::imagen);
        if (motivo)
            noLeidas.append(*motivo);
        return motivo.has_value();
    });
    // Nothing usable is left, so the step closes with the reasons and without touching the
    // overlays.
    if (imagenes.isEmpty()) {
        anotarTraza(paso, Traza::lectura, QStringLiteral("Imagen: ") + noLeidas.join(u' '));
        cerrarPaso(paso, Tipo::nada, noLeidas.join(u' '), icono);
        return;
    }

    const auto [inicio, largo] = situarPedido(texto);
    QStringList nombres;
    for (const QUrl& imagen : std::as_const(imagenes)) {
        // All pictures share one span and one position. Each is added separately, so each is
        // recorded as its own change and the last one ends up selected.
        agregarSuperpuestoConfigurado(Superpuesto::Tipo::deImagen(conservarImagen(imagen)), inicio, largo,
                                      [&texto](Superpuesto& s) { colocarSegunPalabras(s, texto); });
        nombres.append(imagen.fileName());
    }
    marcarTramos({{inicio, inicio + largo}});
    ponerHerramienta(Herramienta::imagenes);
    anotarTraza(paso, Traza::lectura,
                QStringLiteral("Imagen: ") + nombres.join(QStringLiteral(", "))
                    + (esImagen_ ? QString() : QStringLiteral(" · ") + tramoEscrito(inicio, inicio + largo)));
    // Counts only the accepted pictures; the reasons for the rejected ones are appended to the
    // same reply.
    const qsizetype n = imagenes.size();
    cerrarPaso(paso, Tipo::hecho,
               QStringLiteral("Puse ")
                   + (n == 1 ? QStringLiteral("la imagen") : QString::number(n) + QStringLiteral(" imágenes"))
                   + describirTramo(inicio, largo) + u'.' + (noLeidas.isEmpty() ? QString() : u' ' + noLeidas.join(u' ')),
               icono);
}

// Adds a picture only after checking it. The notice is set in both cases, so success passes an
// empty one and replaces that of an earlier failure. An empty result means nothing was added.
std::optional<QUuid> EdicionVideo::agregarImagenLeida(const QUrl& url, std::optional<double> inicio, double largo)
{
    const std::optional<QString> motivo = revisarAgregado(url, TipoArchivo::imagen);
    ponerAvisoAgregar(motivo);
    if (motivo)
        return std::nullopt;
    return agregarSuperpuesto(Superpuesto::Tipo::deImagen(conservarImagen(url)), inicio, largo);
}

// Tries a named shape first, then words to write by hand, and finally just opens the drawing tool
// with instructions.
void EdicionVideo::ejecutarDibujar(const QString& texto, int paso)
{
    const QString icono = darIcono(Operacion::dibujar);
    const QString plegado = plegarTexto(texto).toLower();
    const std::optional<ColorTexto> nombrado = buscarColorNombrado(plegado);
    // A colour named in the request wins over the current brush colour, for shapes and handwritten
    // words alike.
    const ColorRGB color = nombrado ? convertirColorTexto(*nombrado) : colorPincel_;

    for (const Figura& figura : figuras()) {
        if (std::none_of(figura.palabras.cbegin(), figura.palabras.cend(),
                         [&plegado](const QString& p) { return plegado.contains(p); }))
            continue;
        Trazo trazo;
        trazo.pincel = figura.pincel;
        trazo.puntos = {figura.a, figura.b};
        trazo.color = color;
        trazo.grosor = grosorPincel_;
        // Placed at the playhead for 3 s by agregarTrazo, whatever times the request mentions.
        agregarTrazo(trazo);
        ponerHerramienta(Herramienta::dibujo);
        anotarTraza(paso, Traza::lectura, QStringLiteral("Dibujo: ") + obtenerNombre(figura.pincel).toLower());
        cerrarPaso(paso, Tipo::hecho,
                   QStringLiteral("Dibujé ") + figura.objeto + QStringLiteral(" (en Dibujar puedes borrarlo o dibujar otro)."),
                   icono);
        return;
    }

    QString palabras = leerTextoPedido(texto);
    // The second reader gets the original request, not the folded one, so the words keep their
    // capitals and accents.
    if (palabras == tituloPorDefecto)
        palabras = leerPalabrasADibujar(texto);
    // Empty means that trimming left nothing; the default title means that no words were found.
    if (palabras.isEmpty() || palabras == tituloPorDefecto) {
        ponerHerramienta(Herramienta::dibujo);
        cerrarPaso(paso, Tipo::nada,
                   QStringLiteral("Arrastra sobre la imagen para dibujar (lápiz, marcador, formas). Si quieres palabras "
                                  "a mano, dime cuáles: «dibuja un Hola»."),
                   icono);
        return;
    }

    const auto [inicio, largo] = situarPedido(texto);
    // Handwriting is an ordinary text with aMano set. The colour goes into colorPropio because the
    // brush colour need not be one of the palette's.
    agregarSuperpuestoConfigurado(Superpuesto::Tipo::deTexto(palabras), inicio, largo, [&color, &plegado](Superpuesto& s) {
        s.aMano = true;
        s.fondo = false;
        s.escala = 0.11;
        s.colorPropio = color;
        s.y = plegado.contains(u"arriba") ? 0.14 : plegado.contains(u"abajo") ? 0.86 : 0.5;
    });
    ponerHerramienta(Herramienta::texto);
    anotarTraza(paso, Traza::lectura, QStringLiteral("Dibujo a mano: «") + palabras + u'»');
    cerrarPaso(paso, Tipo::hecho, QStringLiteral("Escribí «") + palabras + QStringLiteral("» a mano."), icono);
}
