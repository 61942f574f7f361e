// A typed request: its step and log record, the lexicon, the overlay rule, the spoken trim
// shortcuts and the keyword decision.

#include "service/RelojServicio.h"
#include "video/model/Casos.h"
#include "video/model/Plegado.h"
#include "video/operations/Manejador.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/LectorTextos.h"
#include "video/requests/LectoresPiezas.h"
#include "video/requests/LectoresTiempo.h"
#include "video/requests/Lexico.h"
#include "video/requests/ReglasVideo.h"

#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>

namespace {

using Operacion = EdicionVideo::Operacion;
using Tipo = EdicionVideo::Paso::Tipo;
using Traza = Bitacora::Traza::Tipo;

// Pause between two tries of a request that waits for a load.
constexpr std::chrono::milliseconds esperaCarga{200};

// Plain substring search, so a stem such as «mas pequen» covers both «mas pequeno» and «mas
// pequena». Callers pass folded text, which is why the word lists carry no accents.
bool contieneAlguna(const QString& texto, std::initializer_list<const char16_t*> palabras)
{
    return std::any_of(palabras.begin(), palabras.end(), [&texto](const char16_t* p) { return texto.contains(QStringView(p)); });
}

// The user's rule, else the built-in one: an operation taken out of reglas.json keeps its words.
std::optional<ReglasVideo::Operacion> reglaDe(Operacion operacion)
{
    const QString crudo = valorCrudo(operacion);
    if (auto regla = ReglasVideo::compartida().buscarOperacion(crudo))
        return regla;
    const auto& fabrica = ReglasVideo::Datos::fabrica().operaciones;
    const auto it = fabrica.constFind(crudo);
    return it == fabrica.constEnd() ? std::nullopt : std::optional(*it);
}

// An operation without a rule in either place yields no words, so it can't be matched by keyword.
QStringList palabrasDe(Operacion operacion)
{
    const auto regla = reglaDe(operacion);
    return regla ? regla->palabras : QStringList{};
}

} // namespace

bool EdicionVideo::hayPasadaPendiente() const
{
    return (estado_.caso == Estado::Caso::cargando && visible_) || !turnoClip_.isNull();
}

// Takes a request through its stages in a fixed order: wait for a load, record the step,
// translate, change an overlay, read a spoken trim, ask about an unnamed half, and last choose an
// operation. A stage that handles the request returns, so an earlier stage wins over the later
// ones.
void EdicionVideo::pedir(const QString& texto, const QList<QUrl>& adjuntos)
{
    if (hayPasadaPendiente()) {
        esperarCargaYPedir(texto, adjuntos, generacionApertura_);
        return;
    }
    QString pedido = texto.trimmed();
    if (pedido.isEmpty() && adjuntos.isEmpty())
        return;
    // Outside the ready state the request ends here, before a step or a log record exists for it.
    if (estado_.caso != Estado::Caso::listo)
        return;
    const bool soloAdjuntos = pedido.isEmpty();
    if (soloAdjuntos)
        pedido = QStringLiteral("Pon esta imagen");

    Paso paso;
    paso.pedido = pedido;
    paso.adjuntos = adjuntos;
    // The step goes in first because its index is the key of the attachment and record tables.
    // Both are filled before the decision starts, since decidirOperacion looks up the attachments
    // by that index.
    QList<Paso> lista = pasos_;
    lista.append(paso);
    ponerPasos(lista);
    const int indice = int(pasos_.size()) - 1;
    QHash<int, QList<QUrl>> deAdjuntos = adjuntosDe_;
    deAdjuntos.insert(indice, adjuntos);
    ponerAdjuntosDe(deAdjuntos);
    const QString archivo = url_ ? url_->fileName() : QString();
    QHash<int, QUuid> deRegistros = registros_;
    deRegistros.insert(indice, Bitacora::compartida().empezar(pedido, archivo, duracion_));
    ponerRegistros(deRegistros);

    // Shared, because the decision and a question's answer may need the text after this function
    // has returned. A translation replaces only this copy; the step and the log record keep the
    // words as typed.
    auto caja = std::make_shared<QString>(pedido);
    // A request of attachments alone is decided by the files' type: the stand-in text would match
    // the picture rule whatever was dropped.
    if (soloAdjuntos) {
        decidirOperacion(caja, indice, adjuntos, true);
        return;
    }
    const Lexico::Traduccion traduccion = Lexico::traducir(pedido);
    if (traduccion.codigo != u"es") {
        anotarTraza(indice, Traza::lectura,
                    QStringLiteral("Idioma: ") + traduccion.nombre + QStringLiteral(" → «") + traduccion.texto + u'»');
        *caja = traduccion.texto;
    }
    // Goes before the keywords, so that «quita el texto» with a single text on the video removes
    // that overlay instead of being weighed as an operation.
    if (cambiarSuperpuestoPorPedido(*caja, indice))
        return;

    const QString minusculas = caja->toLower();
    // Requests that also speak of dividing are left to the keyword decision.
    if (minusculas.contains(u"recort") && !minusculas.contains(u"divid") && !minusculas.contains(u"divíd")) {
        // Typed times are of the video on screen, like the halves below.
        std::optional<Tramo> rango = leerRangoDeTiempo(*caja, obtenerDuracionEditada());
        if (!rango) {
            // A half or «los primeros 10 s» of the video on screen: the footage it shows is kept.
            const QList<Porcion> porciones = leerPorcionesDelVideo(*caja, obtenerDuracionEditada());
            // Exactly one portion can be trimmed to. With none or several the request falls
            // through to the stages below.
            if (porciones.size() == 1) {
                const Porcion& p = porciones.front();
                anotarTraza(indice, Traza::lectura,
                            QStringLiteral("«Recorta» con un rango dicho → recortar a ") + formatearMinutosSegundos(p.inicio)
                                + QChar(0x2013) + formatearMinutosSegundos(p.fin) + QStringLiteral(", sin preguntar"));
                aplicarEnPantalla(Operacion::dejar, indice, fijarEnPantalla(p.inicio, p.fin), true);
                return;
            }
        }
        if (rango) {
            // An end past the video is brought back to it: 0:05 to 0:40 in a video of 30 s becomes
            // 0:05 to 0:30.
            const double hasta = std::min(obtenerDuracionEditada(), rango->second);
            anotarTraza(indice, Traza::lectura,
                        QStringLiteral("«Recorta» con un rango dicho → recortar a ") + formatearMinutosSegundos(rango->first)
                            + QChar(0x2013) + formatearMinutosSegundos(hasta) + QStringLiteral(", sin preguntar"));
            const TramoEnPantalla tramo = fijarEnPantalla(rango->first, hasta);
            // One run of footage is trimmed to on the source, as a trim always was; a stretch that
            // also shows a clip keeps exactly what it shows.
            if (tramo.muestra.size() == 1 || hasta - rango->first <= 0.3) {
                // A very short stretch may show several runs or none, so there is no single source
                // run to use; the spoken times then stand in for it. The last argument is the
                // range as seen on screen in both cases.
                const Tramo fuente = tramo.muestra.size() == 1 ? tramo.muestra.front() : Tramo{rango->first, hasta};
                recortarARango(indice, fuente.first, fuente.second, Tramo{rango->first, hasta});
            } else {
                aplicarEnPantalla(Operacion::dejar, indice, tramo, true);
            }
            return;
        }
    }
    if (detectarMitadSinDecirCual(*caja)) {
        anotarTraza(indice, Traza::regla, QStringLiteral("«Recorta a la mitad» sin decir cuál → preguntar qué mitad"));
        // The operation is noted before asking, because the question itself is only about which
        // half to keep.
        QHash<int, QString> operaciones = operacionDe_;
        operaciones.insert(indice, valorCrudo(Operacion::dejar));
        ponerOperacionDe(operaciones);
        // Halves of the video on screen, not of the footage behind it.
        const double total = obtenerDuracionEditada();
        // In a video of 60 s this is 30, so the options run from 0 to 30 and from 30 to 60. The
        // same value goes to the answer's handler, which keeps the halves as they were offered.
        const double mitad = total * 0.5;
        preguntarEnPaso(indice, QStringLiteral("¿Qué mitad dejo?"),
                        {{QStringLiteral("1"), QStringLiteral("La primera (0:00") + QChar(0x2013)
                                                   + formatearMinutosSegundos(mitad) + u')'},
                         {QStringLiteral("2"), QStringLiteral("La segunda (") + formatearMinutosSegundos(mitad) + QChar(0x2013)
                                                   + formatearMinutosSegundos(total) + u')'}},
                        elegirMitad(indice, mitad));
        return;
    }
    // The returned task is dropped on purpose of flow: a QCoro task starts at once and goes on
    // without its owner, so pedir returns when the decision first has to wait.
    decidirOperacion(caja, indice, adjuntos, false);
}

// Tries again after each pause until nothing is loading, then sends the request through pedir from
// the start. Text and attachments are taken by value because they must outlive the call that made
// them; the generation is the one in force when the request came.
void EdicionVideo::esperarCargaYPedir(QString texto, QList<QUrl> adjuntos, quint64 generacion)
{
    const QPointer<EdicionVideo> yo(this);
    reloj_->programar(esperaCarga, this, [yo, texto, adjuntos, generacion] {
        if (!yo)
            return;
        // A request made for a source that another opening replaced is dropped: it would edit the wrong video.
        if (yo->generacionApertura_ != generacion)
            return;
        // Loading counts here even when it isn't visible, unlike in hayPasadaPendiente. Otherwise
        // pedir would find a state other than ready and drop the request.
        if (yo->estado_.caso == Estado::Caso::cargando || yo->hayPasadaPendiente()) {
            yo->esperarCargaYPedir(texto, adjuntos, generacion);
            return;
        }
        yo->pedir(texto, adjuntos);
    });
}

void EdicionVideo::empezarApertura()
{
    // The new number makes the requests still waiting for the former opening drop themselves at
    // their next try.
    ++generacionApertura_;
    cancelarApertura_.renovar();
}

// The looser test for words with a slip of the pen. The text must come already folded; the rule's
// words are folded here.
bool EdicionVideo::coincidirCasi(Operacion operacion, const QString& plegado)
{
    const QStringList palabras = palabrasDe(operacion);
    return std::any_of(palabras.cbegin(), palabras.cend(),
                       [&plegado](const QString& p) { return contienePalabraConErrata(plegado, plegarTexto(p)); });
}

bool EdicionVideo::hayAdjuntoDeTipo(TipoArchivo tipo, const QList<QUrl>& adjuntos)
{
    return !filtrarAdjuntosDeTipo(adjuntos, tipo).isEmpty();
}

// Tells whether an operation lacks what it works on: undo needs a history, ajustar a last cut
// still in force, and a transition at least two pieces. A key that names no operation gives false
// here and is left out later, when the keys are turned into operations.
bool EdicionVideo::noSePuedeAhora(const QString& clave) const
{
    const auto operacion = desdeValorCrudo<Operacion>(clave);
    if (!operacion)
        return false;
    switch (*operacion) {
    case Operacion::deshacer: return historial_.isEmpty();
    case Operacion::ajustar: return !ultimoVigente();
    case Operacion::transicion: return piezas_.size() < 2;
    default: return false;
    }
}

// Length, last step and present state are taken together, so two of these can be compared before
// and after a wait.
EdicionVideo::Cima EdicionVideo::tomarCima() const
{
    return {historial_.size(), historial_.isEmpty() ? std::nullopt : std::optional(historial_.last()), tomarInstantanea()};
}

// Returns true once the step has been dealt with as too late, and the caller must then not run the
// operation. Operations other than these two don't depend on which change was last, so they pass.
bool EdicionVideo::rechazarEleccionTardia(Operacion operacion, int paso, const std::optional<Ultimo>& corte,
                                          const Cima& cima)
{
    // «Ajustar» and «deshacer» name the last change as it was when the request came: after a newer
    // one they would act on that instead. An undone step and a new one in its place leave the
    // history as long as it was, so the step itself is compared.
    if (operacion == Operacion::ajustar && !(corte && esCorteVigente(*corte, cima.largo))) {
        rechazarCorteCambiado(paso);
        return true;
    }
    if (operacion == Operacion::deshacer && tomarCima() != cima) {
        cerrarPaso(paso, Tipo::nada, QStringLiteral("El último cambio ya es otro: no deshice nada."),
                   QStringLiteral("arrow-undo"));
        return true;
    }
    return false;
}

// Makes the handler for the user's pick. The last cut and the top of the history are captured as
// they stood before the question, so that a pick made after further edits can be told apart. A key
// that names no operation does nothing.
std::function<void(const QString&)> EdicionVideo::ejecutarEleccion(std::shared_ptr<QString> texto, int paso,
                                                                   std::optional<Ultimo> corte, Cima cima)
{
    return crearManejador(this, paso, idDePaso(paso), [texto, paso, corte, cima](EdicionVideo& sesion, const QString& clave) {
        const auto operacion = desdeValorCrudo<Operacion>(clave);
        if (operacion && !sesion.rechazarEleccionTardia(*operacion, paso, corte, cima))
            sesion.ejecutar(*operacion, *texto, paso);
    });
}

// Goes from the surest evidence to the weakest: the rules' words, the type of the attachments,
// words with a typo, and then consultarOCerrar. One surviving operation runs without asking; an
// answer that can't be acted on becomes a question to the user. The arguments are held by value or
// shared, as they must last through the waits.
QCoro::Task<> EdicionVideo::decidirOperacion(std::shared_ptr<QString> caja, int paso, QList<QUrl> adjuntos,
                                             bool soloAdjuntos)
{
    const QString t = plegarTexto(*caja);
    const QList<Operacion> todas = todosLosCasos<Operacion>();

    QList<Operacion> m;
    QStringList entradas;
    if (!soloAdjuntos) {
        for (Operacion o : todas) {
            bool coincide = false;
            // The loop doesn't stop at the first hit, so the trace lists each matching word while
            // the operation enters m once.
            for (const QString& palabra : palabrasDe(o)) {
                if (t.contains(plegarTexto(palabra))) {
                    coincide = true;
                    entradas.append(u'«' + palabra + QStringLiteral("» → ") + obtenerNombre(o));
                }
            }
            if (coincide)
                m.append(o);
        }
    }
    if (!entradas.isEmpty())
        anotarTraza(paso, Traza::regla, QStringLiteral("Palabras: ") + entradas.join(QStringLiteral(" · ")));

    // Captures m by reference, so each rule below sees what the rules before it have left.
    const auto tiene = [&m](Operacion o) { return m.contains(o); };
    // While an image is being edited, «la imagen» means that image. An attachment, or words such
    // as «otra imagen», shows that a second picture is meant, and the operation then stays.
    if (esImagen_ && tiene(Operacion::imagen) && adjuntosDe_.value(paso).isEmpty()
        && !contieneAlguna(t, {u"esta imagen", u"una imagen", u"otra imagen", u"otra foto", u"esta foto", u"una foto",
                               u"un logo"})) {
        m.removeAll(Operacion::imagen);
        anotarTraza(paso, Traza::regla, QStringLiteral("«La imagen» es la que se edita"));
    }
    static const QList<Operacion> deTiempo{Operacion::quitar, Operacion::dejar, Operacion::silenciar, Operacion::acelerar,
                                           Operacion::dividir, Operacion::silencios, Operacion::ajustar,
                                           Operacion::transicion, Operacion::musica, Operacion::clip};
    // On an image the operations of time give way, but only if some other one remains: with musica
    // and texto the text is left, while quitar and dejar alone both stay. The list is therefore
    // never emptied here.
    if (esImagen_ && m.size() >= 2 && std::any_of(m.cbegin(), m.cend(), [](Operacion o) { return !deTiempo.contains(o); }))
        m.removeIf([](Operacion o) { return deTiempo.contains(o); });
    // Checked before the background rule, so a request that matches both dibujar and fondo ends as
    // dibujar.
    if (tiene(Operacion::dibujar) && m.size() > 1)
        m = {Operacion::dibujar};
    if (tiene(Operacion::fondo) && m.size() > 1) {
        m = {Operacion::fondo};
        anotarTraza(paso, Traza::regla, QStringLiteral("«Fondo / pantalla verde» gana sobre las demás"));
    }
    if (tiene(Operacion::silencios) && tiene(Operacion::quitar)) {
        m.removeAll(Operacion::quitar);
        anotarTraza(paso, Traza::regla, QStringLiteral("«Pausas / silencio» gana sobre «quita»"));
    }
    // With a text, a stamp or a transition named as well, «quita» is taken to speak of that thing
    // and not of a stretch of video: quitar and texto leave texto.
    if (tiene(Operacion::quitar)
        && (tiene(Operacion::texto) || tiene(Operacion::estampa) || tiene(Operacion::transicion)))
        m.removeAll(Operacion::quitar);

    // Attachments decide only when no word did. Among mixed files a video comes before audio, and
    // audio before the rest, so a video dropped with a photo gives clip.
    const QList<QUrl> delPaso = adjuntosDe_.value(paso);
    if (m.isEmpty() && !delPaso.isEmpty()) {
        const Operacion porTipo = hayAdjuntoDeTipo(TipoArchivo::video, delPaso)   ? Operacion::clip
                                : hayAdjuntoDeTipo(TipoArchivo::audio, delPaso) ? Operacion::musica
                                                                                : Operacion::imagen;
        anotarTraza(paso, Traza::regla,
                    QStringLiteral("Vino con un archivo adjunto y sin otro cambio → ") + obtenerNombre(porTipo));
        m = {porTipo};
    }
    // The rules have left a single operation, so no consultation is needed.
    if (m.size() == 1) {
        anotarTraza(paso, Traza::regla,
                    QStringLiteral("Cambio: ") + obtenerNombre(m.front()) + QStringLiteral(", sin preguntarle a Tavro"));
        auto tarea = ejecutar(m.front(), *caja, paso);
        co_await std::move(tarea);
        co_return;
    }
    if (m.isEmpty()) {
        QList<Operacion> casi;
        for (Operacion o : todas)
            if (coincidirCasi(o, t))
                casi.append(o);
        // A near match counts only when it points to one operation. With two or more the typo is
        // ambiguous and the request goes on to the consultation.
        if (casi.size() == 1) {
            anotarTraza(paso, Traza::regla,
                        QStringLiteral("Casi: una palabra a una letra de las de ") + obtenerNombre(casi.front())
                            + QStringLiteral(" → ") + obtenerNombre(casi.front()));
            auto tarea = ejecutar(casi.front(), *caja, paso);
            co_await std::move(tarea);
            co_return;
        }
        anotarTraza(paso, Traza::regla, QStringLiteral("Ninguna palabra clara: decide Tavro"));
    }

    static const QList<Operacion> deParte{Operacion::quitar, Operacion::dejar, Operacion::silenciar, Operacion::acelerar};
    QList<Operacion> candidatas;
    bool dePartes = false;
    // Operations matched by word limit the choice even when the request also names a time. Without
    // them, a range or portion narrows it to the four changes that act on a part, and with neither
    // all operations are offered.
    if (m.size() >= 2) {
        candidatas = m;
    } else if (leerRangoDeTiempo(*caja, obtenerDuracionEditada())
               || !leerPorcionesDelVideo(*caja, obtenerDuracionEditada()).isEmpty()) {
        candidatas = deParte;
        dePartes = true;
    } else {
        candidatas = todas;
    }
    if (dePartes)
        anotarTraza(paso, Traza::regla, QStringLiteral("El pedido dice dónde → solo cambios de una parte"));

    QList<Paso::Opcion> opciones;
    for (Operacion o : std::as_const(candidatas)) {
        const auto regla = reglaDe(o);
        // The raw value is the key that comes back in the answer; it also serves as the
        // description when no rule has one.
        opciones.append({valorCrudo(o), regla ? regla->paraTavro : valorCrudo(o)});
    }
    // Both are taken before the wait below, during which the user can go on editing. Taken
    // afterwards, they would already hold the newer change and the late check would find no
    // difference.
    const std::optional<Ultimo> corte = ultimoVigente();
    const Cima cima = tomarCima();
    auto consulta = consultarOCerrar(paso, *caja, QStringLiteral("¿Qué cambio quiere hacer en el vídeo?"), opciones);
    const std::optional<Decision> respuesta = co_await consulta;
    if (!respuesta)
        co_return;
    const Decision& decision = *respuesta;

    const QStringList& r = decision.claves;
    QStringList posibles;
    for (const QString& clave : r)
        if (!noSePuedeAhora(clave))
            posibles.append(clave);
    // The two first picks are compared to see whether the favourite was ruled out. With the answer
    // transicion, texto and only one piece, posibles holds texto alone: the picks differ, and the
    // trace says why.
    const std::optional<QString> primeraR = r.isEmpty() ? std::nullopt : std::optional(r.front());
    const std::optional<QString> primeraP = posibles.isEmpty() ? std::nullopt : std::optional(posibles.front());
    if (primeraR && primeraP != primeraR) {
        if (const auto o = desdeValorCrudo<Operacion>(*primeraR))
            anotarTraza(paso, Traza::regla, obtenerNombre(*o) + QStringLiteral(" no se puede ahora → la siguiente opción"));
    }
    // Runs unasked only when the answer says to act and its first pick can be done. A second pick
    // that moved up is offered to the user instead.
    if (decision.actuar && primeraP == primeraR && primeraP) {
        if (const auto o = desdeValorCrudo<Operacion>(*primeraP)) {
            if (rechazarEleccionTardia(*o, paso, corte, cima))
                co_return;
            auto tarea = ejecutar(*o, *caja, paso);
            co_await std::move(tarea);
            co_return;
        }
    }
    QList<Paso::Opcion> elegibles;
    // At most three options are offered, in the order of the answer. The cut comes before the
    // conversion, so a key that names no operation uses up a place.
    for (const QString& clave : posibles.mid(0, 3))
        if (const auto o = desdeValorCrudo<Operacion>(clave))
            elegibles.append({clave, obtenerNombre(*o)});
    preguntarSinOpcionesVacias(paso, QStringLiteral("¿Qué quieres hacer?"), elegibles, ejecutarEleccion(caja, paso, corte, cima),
                               QStringLiteral("alert-circle"));
}

// Handles requests that move, resize, recolour, reword or remove something laid over the video.
// True means the step has been closed here; false means nothing was changed and the later stages
// of pedir should read the request.
bool EdicionVideo::cambiarSuperpuestoPorPedido(const QString& texto, int paso)
{
    const QString t = plegarTexto(texto);
    if (!contieneAlguna(t, {u"mueve", u"muevelo", u"muevela", u"mover", u"pasa", u"pasalo", u"pasala", u"lleva",
                            u"llevalo", u"ponlo", u"ponla", u"colocalo", u"colocala", u"mas grande", u"mas pequen",
                            u"mas chic", u"agranda", u"achica", u"aumenta", u"reduce", u"cambia", u"cambialo",
                            u"cambiala", u"quita el texto", u"borra el texto", u"quita la estampa", u"borra la estampa",
                            u"quitalo", u"quitala", u"borralo", u"borrala", u"haz que", u"has que", u"hazlo", u"hazla",
                            u"que este", u"que quede", u"dejalo", u"dejala", u"centra", u"centralo", u"centrala",
                            u"centrado", u"pon el texto", u"pon la estampa", u"pon el titulo", u"pon el fuego",
                            u"deja el texto"}))
        return false;
    // Quoted or dictated words without «cambia» describe a text to add, as in «pon el texto
    // "Hola"», so they are left to the keyword decision.
    if (!t.contains(u"cambia") && contieneAlguna(t, {u"que diga", u"que dice", u"diciendo", u"«", u"\"", u"“"}))
        return false;

    QList<Superpuesto> nombrados;
    for (const Superpuesto& s : std::as_const(superpuestos_))
        if (mencionaSuperpuesto(s, t))
            nombrados.append(s);
    // Overlays mentioned by the request come first and stamps matched by emoji are added after
    // them; the target is the front one, so a mention wins.
    nombrados = ordenarPorEtiqueta(nombrados);
    const QString emoji = elegirEmojiDePedido(texto);
    for (const Superpuesto& s : std::as_const(superpuestos_))
        if (s.tipo.caso == Superpuesto::Tipo::Caso::estampa && s.tipo.texto != u"✨" && s.tipo.texto == emoji)
            nombrados.append(s);

    // When no overlay is named, a word of an effect, format or background rule sends the request
    // back. Without this, a change meant for the whole video would land on the selected overlay.
    if (nombrados.isEmpty()) {
        for (Operacion o : {Operacion::efecto, Operacion::formato, Operacion::fondo})
            for (const QString& palabra : palabrasDe(o))
                if (t.contains(plegarTexto(palabra)))
                    return false;
    }
    // The added full stop lets a pronoun match at the end of the request: «hazlo» becomes «hazlo.»
    // and is found by «lo.».
    const QString conPunto = t + u'.';
    const bool referencia =
        contieneAlguna(conPunto, {u"lo ", u"la ", u"lo.", u"la.", u"el texto", u"la estampa", u"la imagen", u"el titulo",
                                  u"muevelo", u"muevela", u"ponlo", u"ponla", u"pasalo", u"pasala", u"llevalo",
                                  u"cambialo", u"cambiala", u"quitalo", u"quitala", u"borralo", u"borrala", u"colocalo",
                                  u"colocala"});

    // The target is the named overlay, else the selected one, else the only text when the request
    // refers to something. Two texts with none named or selected give no target, rather than a
    // guess.
    std::optional<Superpuesto> objetivo;
    const bool nombrado = !nombrados.isEmpty();
    if (nombrado) {
        objetivo = nombrados.front();
    } else if (const auto elegido = obtenerSuperpuestoElegido(*this)) {
        objetivo = elegido;
    } else if (referencia) {
        const QList<Superpuesto> textos = filtrarSuperpuestosDeTipo(superpuestos_, Operacion::texto);
        if (textos.size() == 1)
            objetivo = textos.front();
    }
    if (!objetivo)
        return false;
    const QString etiqueta = objetivo->obtenerEtiqueta();

    // Removal is settled before the other changes, so a request that also gives a place or a size
    // only removes.
    if (contieneAlguna(t, {u"quita", u"borra", u"elimina", u"saca"})) {
        anotarCambioDeTextoEncima(*this, paso, *objetivo, nombrado);
        recordar(QStringLiteral("Borrar ") + etiqueta);
        QList<Superpuesto> lista = superpuestos_;
        lista.removeIf([id = objetivo->id](const Superpuesto& s) { return s.id == id; });
        ponerSuperpuestos(lista);
        // A selection of the removed overlay is cleared, or it would keep the id of something no
        // longer in the list.
        if (seleccion_ && seleccion_->caso == Seleccion::Caso::superpuesto && seleccion_->id == objetivo->id)
            ponerSeleccion(std::nullopt);
        cerrarPaso(paso, Tipo::hecho, QStringLiteral("Quité «") + etiqueta + QStringLiteral("»."), QStringLiteral("trash"));
        return true;
    }

    // Changes gather on a copy and are applied together at the end. The list of phrases becomes
    // the reply, and while it is empty nothing in the request has been understood.
    Superpuesto copia = *objetivo;
    QStringList cambios;
    const bool esTexto = objetivo->tipo.caso == Superpuesto::Tipo::Caso::texto;
    if (esTexto) {
        // Takes what follows the first «por» or «a» up to the end, without its quotes: «cambia
        // Hola por "Adiós"» gives Adiós. It reads the unfolded text, so the new words keep their
        // capitals and accents.
        static const QRegularExpression cambioDeTexto(
            QStringLiteral("\\bcambia(?:lo|la)?\\b.*?\\b(?:por|a)\\s+[«\"“]?([^»\"”]+?)[»\"”]?\\s*$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        const auto m = cambioDeTexto.match(texto);
        if (m.hasMatch()) {
            const QString palabras = m.captured(1).trimmed();
            const QString plegadas = plegarTexto(palabras);
            // "a rojo" names a colour, not new words.
            const QList<ColorTexto> colores = todosLosCasos<ColorTexto>();
            const bool esColor = std::any_of(colores.cbegin(), colores.cend(),
                                             [&plegadas](ColorTexto c) { return plegadas == plegarTexto(valorCrudo(c)); });
            // Words equal to the present label, apart from what folding evens out, are no change.
            if (!palabras.isEmpty() && plegadas != plegarTexto(etiqueta) && !esColor) {
                copia.tipo = Superpuesto::Tipo::deTexto(palabras);
                cambios.append(QStringLiteral("cambié el texto a «") + palabras + u'»');
            }
        }
    }
    const bool a = t.contains(u"arriba"), b = t.contains(u"abajo"), l = t.contains(u"izquierda"), r = t.contains(u"derecha");
    const QString lado = l ? QStringLiteral("a la izquierda") : r ? QStringLiteral("a la derecha") : QString();
    // Up wins over down and left over right. «Arriba a la derecha» gives y 0.14 and x 0.75; with
    // no side named, x goes to the middle.
    if (a || b) {
        copia.y = a ? 0.14 : 0.86;
        copia.x = l ? 0.25 : r ? 0.75 : 0.5;
        cambios.append(QStringLiteral("la moví ") + (a ? QStringLiteral("arriba") : QStringLiteral("abajo"))
                       + (lado.isEmpty() ? QString() : u' ' + lado));
    } else if (l || r) {
        // A side alone also brings the overlay back to mid height, whatever its height was.
        copia.y = 0.5;
        copia.x = l ? 0.25 : 0.75;
        cambios.append(QStringLiteral("la moví ") + lado);
    } else if (contieneAlguna(t, {u"centr", u"en medio", u"al medio"})) {
        copia.x = 0.5;
        copia.y = 0.5;
        cambios.append(QStringLiteral("la moví al centro"));
    }
    if (contieneAlguna(t, {u"mas grande", u"agranda", u"aumenta", u"grandote"})) {
        // A text stops at 0.25 and other overlays at 1.0: a text at 0.2 would reach 0.27 and stays
        // at 0.25.
        copia.escala = std::min(objetivo->escala * 1.35, esTexto ? 0.25 : 1.0);
        cambios.append(QStringLiteral("la hice más grande"));
    }
    if (contieneAlguna(t, {u"mas pequen", u"mas chic", u"achica", u"reduce"})) {
        // Computed from the original scale, not from the copy, so if a request asks for both sizes
        // the smaller one stands. The floor of 0.02 keeps repeated requests from shrinking the
        // overlay to nothing.
        copia.escala = std::max(objetivo->escala / 1.35, 0.02);
        cambios.append(QStringLiteral("la hice más pequeña"));
    }
    if (esTexto) {
        if (const auto color = buscarColorNombrado(t, false)) {
            copia.color = *color;
            // The overlay's own colour is cleared so that the named one is the only colour left
            // set.
            copia.colorPropio.reset();
            cambios.append(QStringLiteral("la puse en ") + obtenerNombre(*color).toLower());
        }
    }
    // A target that was only assumed, with no change understood, probably wasn't meant, so the
    // request goes on to the keywords. A named one gets the reply below, which says what can be
    // changed.
    if (!nombrado && cambios.isEmpty())
        return false;
    anotarCambioDeTextoEncima(*this, paso, *objetivo, nombrado);
    if (cambios.isEmpty()) {
        cerrarPaso(paso, Tipo::nada,
                   QStringLiteral("Encontré «") + etiqueta
                       + QStringLiteral("», pero no entendí qué cambiarle: puedo moverlo (arriba, al centro, a la "
                                        "derecha…), hacerlo más grande o más pequeño, cambiarle el color o las palabras, "
                                        "o quitarlo."),
                   QStringLiteral("text"));
        return true;
    }
    // The whole overlay is replaced by the copy, found by its id.
    editarSuperpuesto(objetivo->id, [&copia](Superpuesto& s) { s = copia; });
    ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, objetivo->id});
    ponerHerramienta(esTexto ? Herramienta::texto
                     : objetivo->tipo.caso == Superpuesto::Tipo::Caso::imagen ? Herramienta::imagenes
                                                                              : Herramienta::estampas);
    // «la moví arriba» and «la hice más grande» for a text «Hola» become «Moví «Hola» arriba y la
    // hice más grande.» The first letter exists, because an empty list has already returned above.
    QString respuesta = cambios.join(QStringLiteral(" y "));
    respuesta.replace(QStringLiteral("la moví"), QStringLiteral("moví «") + etiqueta + u'»');
    respuesta[0] = respuesta[0].toUpper();
    cerrarPaso(paso, Tipo::hecho, respuesta + u'.', QStringLiteral("move"));
    return true;
}
