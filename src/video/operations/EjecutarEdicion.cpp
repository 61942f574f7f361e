// The executor of a request's operation: the shared frame, the range operations, dividing,
// removing pauses or silences, undo and adjusting the last cut.

#include "service/API.h"
#include "video/analysis/Equivocaciones.h"
#include "video/analysis/MotorVision.h"
#include "video/analysis/Niveles.h"
#include "video/analysis/PedidoVisual.h"
#include "video/model/Casos.h"
#include "video/operations/Manejador.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/LectoresPiezas.h"
#include "video/requests/LectoresTiempo.h"
#include "video/requests/Lexico.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

using Operacion = EdicionVideo::Operacion;
using Tipo = EdicionVideo::Paso::Tipo;
using Traza = Bitacora::Traza::Tipo;

// Closing text for an operation that needs time or sound when the session holds an image. ejecutar
// uses it for whatever rechazadaEnFoto names, so the two have to agree on what an image can do.
const QString fotoSinTiempo = QStringLiteral(
    "Esto es una imagen: no tiene tiempo ni sonido. Puedo ponerle textos, estampas, otras imágenes, filtros y color, "
    "quitarle el fondo o cambiar su formato.");
// Only a beginning: describirFallaServicio puts the description of the failure after the colon.
const QString sinRespuesta = QStringLiteral("No pude preguntarle a Tavro: ");
const QString iconoFalla = QStringLiteral("alert-circle");
const QString preguntaParte = QStringLiteral("¿De qué parte del vídeo habla?");
// Given while reescuchando_ is set, by the two requests that depend on the spoken words: mistakes
// in speech and pauses.
const QString todaviaEscuchando =
    QStringLiteral("Todavía estoy escuchando el vídeo: en cuanto termine sabré lo que se dice. Pídemelo otra vez en un "
                   "momento.");
// Measured silence: below this level for at least this long.
constexpr float umbralSilencio = -42;
constexpr double silencioMinimo = 0.7;
constexpr double pasoMiradas = 0.5;
// Share of the video on screen above which ejecutarSilencios asks before removing. With 100 s on
// screen, 59 s of pauses go ahead and 61 s are asked about. The trace there writes the figure out
// as 60 %, so both change together.
constexpr double limiteConfirmar = 0.6;
// A division this close to either end of the video on screen divides nothing.
constexpr double margenExtremos = 0.3;
// Muting or speeding up this much of the video from what the frames show is asked about first.
constexpr double limiteCasiTodo = 0.9;
// Kept footage this short or shorter counts as none.
constexpr double margenConservado = 0.01;

// The operations that make no sense without a timeline or sound. The default lets the rest
// through, so a new operation that needs time must be added here or it will run on an image.
bool rechazadaEnFoto(Operacion o)
{
    switch (o) {
    case Operacion::quitar:
    case Operacion::dejar:
    case Operacion::silenciar:
    case Operacion::acelerar:
    case Operacion::dividir:
    case Operacion::silencios:
    case Operacion::ajustar:
    case Operacion::transicion:
    case Operacion::musica:
    case Operacion::clip:
        return true;
    default:
        return false;
    }
}

// The two ends are joined by an en dash, given by its code point.
QString tramoEscrito(double desde, double hasta)
{
    return formatearMinutosSegundos(desde) + QChar(0x2013) + formatearMinutosSegundos(hasta);
}

QString tramosEscritos(const QList<std::pair<double, double>>& tramos)
{
    QStringList partes;
    for (const auto& [a, b] : tramos)
        partes.append(tramoEscrito(a, b));
    return partes.join(QStringLiteral(", "));
}

// Raises the first letter of each word and lowers the rest: «el GATO» becomes «El Gato». Splitting
// on single spaces leaves empty pieces where spaces are doubled, and those pass untouched so that
// the join restores the same spacing.
QString capitalizarPalabras(const QString& texto)
{
    QStringList palabras = texto.split(u' ');
    for (QString& p : palabras)
        if (!p.isEmpty())
            p = p.left(1).toUpper() + p.mid(1).toLower();
    return palabras.join(u' ');
}

// Looked up among the parts a question was made of, not the session's parts of now.
std::optional<EdicionVideo::Parte> partePorId(const QList<EdicionVideo::Parte>& partes, const QString& id)
{
    // The first match wins, and an unknown id gives nullopt, which callers treat as no answer for
    // that part.
    for (const EdicionVideo::Parte& p : partes)
        if (p.id == id)
            return p;
    return std::nullopt;
}

// Keeps the order of the ids, which is the order of the answer, not that of the video. Ids that
// match no part are dropped, so the result may be shorter than the list asked for, or empty.
QList<EdicionVideo::Parte> partesPorId(const QList<EdicionVideo::Parte>& partes, const QStringList& ids)
{
    QList<EdicionVideo::Parte> encontradas;
    for (const QString& id : ids)
        if (const auto parte = partePorId(partes, id))
            encontradas.append(*parte);
    return encontradas;
}

} // namespace

// Turns a caught exception into the sentence shown in the step. It takes an exception_ptr so that
// it can be called with whatever a catch-all block has caught.
QString EdicionVideo::describirFallaServicio(std::exception_ptr falla)
{
    return sinRespuesta + API::describir(falla);
}

// Asks Tavro about a step and returns the decision, or nullopt when the caller has nothing left to
// do: either the step has just been closed with the failure, or it is no longer the same step.
// Callers therefore return at once on nullopt and must not close the step again. Text and options
// are taken by value because they have to outlive the wait.
QCoro::Task<std::optional<EdicionVideo::Decision>> EdicionVideo::consultarOCerrar(int paso, QString texto, QString pregunta,
                                                                                  QList<Paso::Opcion> opciones)
{
    // Opening another file in the tab replaces the steps, so after the wait the index may name another
    // request: an answer or a failure for a step that is gone is dropped.
    const QPointer<EdicionVideo> yo(this);
    // Both are read before the first suspension, while the index is still known to mean this
    // request.
    const std::optional<QUuid> id = idDePaso(paso);
    const quint64 apertura = generacionApertura_;
    // The pointer is tested first, so no member of a destroyed session is read. A step that had no
    // id at the start never counts as current, and its answer is dropped as well.
    const auto vigente = [&yo, paso, id, apertura] {
        return yo && id && yo->generacionApertura_ == apertura && yo->idDePaso(paso) == id;
    };
    try {
        auto consulta = consultarServicio(paso, texto, pregunta, opciones);
        Decision decision = co_await consulta;
        if (!vigente())
            co_return std::nullopt;
        co_return decision;
    } catch (...) {
        // Service errors end here as a message in the step, so callers need no try block around
        // the question.
        if (vigente())
            cerrarPaso(paso, Tipo::nada, describirFallaServicio(std::current_exception()), iconoFalla);
    }
    co_return std::nullopt;
}

// Finds when the thing asked for is seen, or not seen if the request is negated, from the frames
// already looked at in miradas_. The stretches are in footage time, not in time on screen, so
// callers must convert them or use a function that takes footage.
QList<EdicionVideo::Tramo> EdicionVideo::leerTramosVisuales(const PedidoVisual& visual, int paso)
{
    QList<Tramo> fuentes;
    for (const ComposicionVideo::Fuente& f : fuentes_)
        fuentes.append({f.desde, f.desde + f.duracion});
    // Without a list of sources the whole duration stands as a single one, so the search has a
    // stretch to work in.
    if (fuentes.isEmpty())
        fuentes.append({0.0, duracion_});
    const QList<Tramo> tramos = buscarTramosVisuales(visual.negado, visual.prueba, miradas_, fuentes, pasoMiradas);
    anotarTraza(paso, Traza::lectura,
                QStringLiteral("Lo que se ve: ") + (visual.negado ? QStringLiteral("sin") : QStringLiteral("con"))
                    + QStringLiteral(" «") + visual.palabra + QStringLiteral("» → ")
                    + (tramos.isEmpty() ? QStringLiteral("ningún momento") : tramosEscritos(tramos)));
    return tramos;
}

// Returns true when it has refused the request and closed the step, so the caller must stop there.
// The request is refused if even one of the kinds it needs cannot be seen, since a search with the
// others would answer a different question.
bool EdicionVideo::rechazarSinVision(const PedidoVisual& visual, int paso, const QString& icono)
{
    // Everything the engine can see here, not just what was asked for: the reply uses it to tell
    // the user what can be searched for instead.
    QStringList vistos;
    for (QLatin1String tipo : MotorVision::tipos)
        if (motorVision()->puedeVer(tipo))
            vistos.append(tipo);
    QStringList faltan;
    for (const QString& tipo : visual.tipos)
        if (!vistos.contains(tipo))
            faltan.append(tipo);
    if (faltan.isEmpty())
        return false;
    anotarTraza(paso, Traza::lectura,
                QStringLiteral("Lo que se ve: «") + visual.palabra + QStringLiteral("» → aquí no se puede ver (")
                    + faltan.join(QStringLiteral(", ")) + u')');
    QStringList nombres;
    // Gives each kind its plural for the reply. A kind without a branch here is left out of the
    // sentence, so a new one in MotorVision::tipos needs its name added.
    for (const QString& tipo : vistos) {
        if (tipo == u"persona")
            nombres.append(QStringLiteral("personas"));
        else if (tipo == u"gato")
            nombres.append(QStringLiteral("gatos"));
        else if (tipo == u"perro")
            nombres.append(QStringLiteral("perros"));
        else if (tipo == u"escena")
            nombres.append(QStringLiteral("lugares y cosas"));
        else if (tipo == u"mano")
            nombres.append(QStringLiteral("manos"));
    }
    QString reconozco;
    if (nombres.isEmpty()) {
        reconozco = QStringLiteral("no reconozco nada en la imagen");
    } else {
        // The last name is taken out before the join, and the emptiness test below looks at what
        // remains. Three names give «personas, gatos y perros»; a single one leaves the list empty
        // and stands alone, without the «y».
        const QString ultimo = nombres.takeLast();
        reconozco = QStringLiteral("solo reconozco ")
                  + (nombres.isEmpty() ? ultimo : nombres.join(QStringLiteral(", ")) + QStringLiteral(" y ") + ultimo);
    }
    cerrarPaso(paso, Tipo::nada,
               QStringLiteral("En esta computadora no puedo buscar «") + visual.palabra
                   + QStringLiteral("» en el vídeo: ") + reconozco + QStringLiteral(". No cambié nada."),
               icono);
    return true;
}

// Returns true when it has put a question in the step, and the caller must then leave the work to
// the answer. False means the operation can go ahead without asking.
bool EdicionVideo::preguntarSiEsCasiTodo(Operacion operacion, const QList<Tramo>& tramos, int paso, const QString& etiqueta)
{
    // Removing and keeping ask in the range operation itself; muting or speeding up what the frames
    // point to asks here, since a thing the engine misses reads as everywhere it is not.
    if (operacion != Operacion::silenciar && operacion != Operacion::acelerar)
        return false;
    // Both figures count footage the edit still keeps, so parts of the stretches that were cut
    // earlier weigh on neither side of the comparison.
    const double dentro = metrajeEn(tramos);
    const double conservado = metrajeConservado();
    const bool todo = dentro >= conservado - margenConservado;
    // Against the footage still kept: after a trim, most of what is left is most of the video.
    if (!todo && dentro <= limiteCasiTodo * conservado)
        return false;
    const bool silenciar = operacion == Operacion::silenciar;
    // Chooses the wording alone: «el vídeo» while nothing has been trimmed, «lo que queda del
    // vídeo» once some footage is gone.
    const bool entero = conservado >= duracion_ - margenConservado;
    const QString cuanto = (todo ? QStringLiteral("todo ") : QStringLiteral("casi todo "))
                         + (entero ? QStringLiteral("el vídeo") : QStringLiteral("lo que queda del vídeo"));
    anotarTraza(paso, Traza::regla,
                (silenciar ? QStringLiteral("Silenciaría ") : QStringLiteral("Aceleraría ")) + cuanto
                    + QStringLiteral(" → confirmar antes"));
    const QString verbo = silenciar ? QStringLiteral("Eso silencia ") : QStringLiteral("Eso acelera ");
    const QString pregunta = todo ? verbo + cuanto + QStringLiteral(" (") + formatearDuracion(dentro) + QStringLiteral(").")
                                  : verbo + formatearParteDe(dentro, conservado) + QStringLiteral(" de ")
                                        + formatearDuracion(conservado) + QStringLiteral(": ") + cuanto + u'.';
    // The answer comes much later, through a button, so the handler carries its own copies of the
    // operation, the stretches and the label. The id of the step goes with it, because the index
    // alone may come to name another request.
    preguntarEnPaso(paso, pregunta + QStringLiteral(" ¿Lo hago igual?"),
                    {{QStringLiteral("si"), QStringLiteral("Sí, hazlo")}, {QStringLiteral("no"), QStringLiteral("No")}},
                    crearManejador(this, paso, idDePaso(paso),
                                   [operacion, tramos, paso, etiqueta, todo](EdicionVideo& sesion, const QString& clave) {
                                       // Any key other than «si» counts as a no and closes the
                                       // step without touching the edit.
                                       if (clave != u"si") {
                                           sesion.cerrarPaso(paso, Tipo::nada, QStringLiteral("No cambié nada."),
                                                             darIcono(operacion));
                                           return;
                                       }
                                       // «Casi todo» said yes to does not cover all that an edit made
                                       // since has left: that is asked again.
                                       if (!todo && sesion.metrajeEn(tramos) >= sesion.metrajeConservado() - margenConservado
                                           && sesion.preguntarSiEsCasiTodo(operacion, tramos, paso, etiqueta))
                                           return;
                                       // Started without waiting, as the handler is no coroutine:
                                       // a QCoro task begins at once and runs on after its Task
                                       // object is dropped.
                                       sesion.aplicarATramos(operacion, tramos, paso, etiqueta);
                                   }));
    return true;
}

// Entry point for a request whose operation is already known: marks the step as thinking, records
// the operation under its index and hands over to the function that does the work. Each path is
// expected to end with the step closed or with a question in it. confirmarSilencios comes back
// through here too, so a step can pass this way more than once.
QCoro::Task<> EdicionVideo::ejecutar(Operacion operacion, QString texto, int paso)
{
    // An index out of range is ignored without a message, since there is no step to write one in.
    if (paso < 0 || paso >= pasos_.size())
        co_return;
    QList<Paso> lista = pasos_;
    lista[paso].tipo = Tipo::pensando;
    ponerPasos(lista);
    QHash<int, QString> operaciones = operacionDe_;
    operaciones.insert(paso, valorCrudo(operacion));
    ponerOperacionDe(operaciones);

    // Tested before the dispatch, so the operations on that list never start on an image from
    // here. The step has to be closed all the same, or it would stay on thinking.
    if (esImagen_ && rechazadaEnFoto(operacion)) {
        cerrarPaso(paso, Tipo::nada, fotoSinTiempo, darIcono(operacion));
        co_return;
    }
    // Operations that may wait are awaited, so this task ends after theirs; the others finish
    // within the call. An operation with no case of its own falls to the default, which still
    // closes the step with a reply.
    switch (operacion) {
    case Operacion::quitar:
    case Operacion::dejar:
    case Operacion::silenciar:
    case Operacion::acelerar: {
        auto tarea = ejecutarRango(operacion, texto, paso);
        co_await std::move(tarea);
        break;
    }
    case Operacion::dividir: {
        auto tarea = ejecutarDividir(texto, paso);
        co_await std::move(tarea);
        break;
    }
    case Operacion::silencios: {
        auto tarea = ejecutarSilencios(texto, paso);
        co_await std::move(tarea);
        break;
    }
    case Operacion::deshacer: ejecutarDeshacer(paso); break;
    case Operacion::ajustar: {
        auto tarea = ejecutarAjustar(texto, paso);
        co_await std::move(tarea);
        break;
    }
    case Operacion::texto:
    case Operacion::estampa: ejecutarTextoOEstampa(operacion, texto, paso); break;
    case Operacion::imagen: ejecutarImagen(texto, paso); break;
    case Operacion::dibujar: ejecutarDibujar(texto, paso); break;
    case Operacion::formato: {
        auto tarea = ejecutarFormato(texto, paso);
        co_await std::move(tarea);
        break;
    }
    case Operacion::fondo: ejecutarFondo(texto, paso); break;
    case Operacion::efecto: ejecutarEfecto(texto, paso); break;
    case Operacion::transicion:
    case Operacion::musica:
    case Operacion::clip: {
        auto tarea = ejecutarMusicaOClip(operacion, texto, paso);
        co_await std::move(tarea);
        break;
    }
    default:
        cerrarPaso(paso, Tipo::nada, QStringLiteral("Eso todavía no lo sé hacer."), darIcono(operacion));
        break;
    }
}

// Works out which stretch the text means and applies the operation to it. The readings are tried
// in a fixed order and the first that fits wins: typed times, mistakes in speech, what is seen, a
// numbered part, the beginning or end, then portions of the video. Tavro is asked only when none
// fits. Moving a reading changes what a text that fits two of them does.
QCoro::Task<> EdicionVideo::ejecutarRango(Operacion operacion, QString texto, int paso)
{
    const QString icono = darIcono(operacion);

    // Typed times are read off the player: the video on screen, whatever footage it shows there.
    const double largo = obtenerDuracionEditada();
    if (const auto rango = leerRangoDeTiempo(texto, largo)) {
        // A typed end beyond the video stops at its last moment: 0:50 to 2:00 on a video of 70 s
        // becomes 0:50 to 1:10.
        const double hasta = std::min(rango->second, largo);
        anotarTraza(paso, Traza::lectura, QStringLiteral("Rango leído: ") + tramoEscrito(rango->first, hasta));
        // Two clocks are in use in this function. Times read off the player go through
        // fijarEnPantalla and aplicarEnPantalla; times found in speech or in frames are footage
        // times and go to aplicarATramo or aplicarATramos. Mixing them hits the wrong place as
        // soon as an earlier cut has shifted the screen.
        auto tarea = aplicarEnPantalla(operacion, paso, fijarEnPantalla(rango->first, hasta));
        co_await std::move(tarea);
        co_return;
    }

    if (detectarPedidoEquivocaciones(texto)) {
        // While a source is heard again, the words of the others would be taken for all of them.
        if (reescuchando_) {
            cerrarPaso(paso, Tipo::nada, todaviaEscuchando, icono);
            co_return;
        }
        const Lexico::Datos::Habla habla = Lexico::cargar().habla;
        // The search runs on the words heard, voz_, with the word lists of the lexicon. With no
        // words it finds nothing, which is why an empty result is looked into further down before
        // replying.
        const QList<Equivocacion> equivocaciones =
            buscarEquivocaciones(voz_, habla.muletillas, habla.correcciones, habla.corregirDiciendo, habla.enfasis);
        QStringList escritas;
        QList<Tramo> tramos;
        for (const Equivocacion& e : equivocaciones) {
            escritas.append(e.motivo + u' ' + tramoEscrito(e.inicio, e.fin));
            tramos.append({e.inicio, e.fin});
        }
        anotarTraza(paso, Traza::lectura,
                    QStringLiteral("Equivocaciones al hablar: ")
                        + (escritas.isEmpty() ? QStringLiteral("ninguna") : escritas.join(QStringLiteral(", "))));
        // Nothing found has three different replies: the voice engine cannot be used, it heard
        // nobody, or it heard speech without mistakes. Each ends by telling the user how to give
        // the times by hand.
        if (tramos.isEmpty()) {
            const QString dondeLoHago =
                QStringLiteral("Si me dices dónde (por ejemplo «quita del 0:14 al 0:17»), lo hago.");
            if (voz_.isEmpty()) {
                // Nothing was heard because nothing could be: say so, not that nobody spoke.
                const auto cerrar = prepararCierre(paso);
                // The closer is made before the wait, while the index still means this step; both
                // replies after the wait go through it instead of cerrarPaso.
                auto revision = revisarMotorVoz();
                const std::optional<SinVoz> sinVoz = co_await revision;
                // A value here means the engine is missing something. Its descargable flag decides
                // whether the user is sent to the download button or to the text of the notice.
                if (sinVoz) {
                    cerrar(Tipo::nada,
                           QStringLiteral("Sin el modelo de voz no puedo oír las palabras del vídeo, así que no sé dónde "
                                          "te equivocaste. ")
                               + (sinVoz->descargable
                                      ? QStringLiteral("Descárgalo con el botón del aviso de abajo y vuelve a pedírmelo. ")
                                      : QStringLiteral("El aviso de abajo dice qué le falta. "))
                               + dondeLoHago,
                           icono);
                    co_return;
                }
                cerrar(Tipo::nada,
                       QStringLiteral("No oí a nadie hablar en el vídeo: ni palabras repetidas, ni frases que se vuelven "
                                      "a empezar, ni muletillas («eh», «em»), ni «perdón» o «digo». ")
                           + dondeLoHago,
                       icono);
                co_return;
            }
            // Nothing has been awaited on this path, so the index is still good and the step can
            // be closed directly.
            cerrarPaso(paso, Tipo::nada,
                       QStringLiteral("No encontré equivocaciones en lo que se dice: ni palabras repetidas, ni frases que "
                                      "se vuelven a empezar, ni muletillas («eh», «em»), ni «perdón» o «digo». ")
                           + dondeLoHago,
                       icono);
            co_return;
        }
        auto tarea = aplicarATramos(operacion, tramos, paso, QStringLiteral("donde te equivocaste"));
        co_await std::move(tarea);
        co_return;
    }

    if (const auto visual = interpretarPedidoVisual(texto)) {
        // The refusal has already closed the step with its own reply.
        if (rechazarSinVision(*visual, paso, icono))
            co_return;
        const QList<Tramo> tramos = leerTramosVisuales(*visual, paso);
        const QString con = visual->negado ? QStringLiteral("sin") : QStringLiteral("con");
        if (tramos.isEmpty()) {
            cerrarPaso(paso, Tipo::nada,
                       QStringLiteral("No vi ningún momento ") + con + QStringLiteral(" «") + visual->palabra
                           + QStringLiteral("»."),
                       icono);
            co_return;
        }
        // «toca…» is a verb and reads on without quotes, while other words are things that appear.
        // «toca la mesa» gives «donde toca la mesa», or «donde no toca la mesa» when negated;
        // «perro» gives «donde sale «perro»».
        const QString etiqueta =
            visual->palabra.startsWith(QStringLiteral("toca"))
                ? QStringLiteral("donde ") + (visual->negado ? QStringLiteral("no ") : QString()) + visual->palabra
                : (visual->negado ? QStringLiteral("donde no sale") : QStringLiteral("donde sale")) + QStringLiteral(" «")
                      + visual->palabra + u'»';
        // When this returns true the step holds a question and its handler will apply the
        // operation; going on would apply it before the answer.
        if (preguntarSiEsCasiTodo(operacion, tramos, paso, etiqueta))
            co_return;
        auto tarea = aplicarATramos(operacion, tramos, paso, etiqueta);
        co_await std::move(tarea);
        co_return;
    }

    // A numbered part is its own pieces, where they play: a clip inside it is part of it, the
    // footage of the other parts is not, wherever it lies on the source.
    const QList<Tramo> divisiones = ubicarDivisiones();
    // With fewer than two stretches the video is not divided, and an ordinal in the text has no
    // numbered part to point to.
    if (divisiones.size() >= 2) {
        // The index counts from zero, and the trace adds one for the reader: the second of three
        // parts is read as 1, logged as «Parte 2 de 3» and taken from position 1.
        if (const auto k = leerPedazoPorOrden(texto, int(divisiones.size()))) {
            anotarTraza(paso, Traza::lectura,
                        QStringLiteral("Parte %1 de %2 de la división").arg(*k + 1).arg(divisiones.size()));
            const auto [desde, hasta] = divisiones.at(*k);
            auto tarea = aplicarEnPantalla(operacion, paso, fijarEnPantalla(desde, hasta));
            co_await std::move(tarea);
            co_return;
        }
    }

    // With no parts known there is no first or last sentence to find, so the text goes on to the
    // portions below.
    if (const auto extremo = leerPrincipioOFinal(texto); extremo && !partes_.isEmpty()) {
        const bool alFinal = *extremo == Extremo::final;
        // The last (first) sentence still on screen: one cut away before is no end of the video now.
        std::optional<Parte> hablada;
        if (alFinal) {
            // Walks backwards and stops at the first hit through the loop condition. Pauses are
            // skipped, because the end of the video is taken to be what is said last, not the
            // quiet after it.
            for (auto it = partes_.crbegin(); it != partes_.crend() && !hablada; ++it)
                if (!it->pausa && conservaParte(*it))
                    hablada = *it;
        } else {
            for (const Parte& p : partes_)
                if (!p.pausa && conservaParte(p)) {
                    hablada = p;
                    break;
                }
        }
        double desde = 0, hasta = 0;
        QString descripcion;
        if (hablada) {
            // The end (or start) of the source the part belongs to: a clip after it is no part of it.
            double comienzo = 0, fin = duracion_;
            // The 0.01 allows for a sentence that starts a rounding error before its source. For a
            // source from 60 to 90 s whose last sentence starts at 82, the end is 82–90; if its
            // first sentence stops at 64, the beginning is 60–64. If no source contains the
            // sentence, the whole duration set above remains.
            for (const ComposicionVideo::Fuente& f : fuentes_)
                if (hablada->inicio >= f.desde - 0.01 && hablada->inicio < f.desde + f.duracion) {
                    comienzo = f.desde;
                    fin = f.desde + f.duracion;
                    break;
                }
            desde = alFinal ? hablada->inicio : comienzo;
            hasta = alFinal ? fin : hablada->fin;
            descripcion = describirTramoHablado(*hablada, alFinal);
        } else {
            // No spoken part is left on screen, so the very first or last part is taken as it is,
            // even when it is a pause.
            const Parte& p = alFinal ? partes_.back() : partes_.front();
            desde = p.inicio;
            hasta = p.fin;
            descripcion = alFinal ? QStringLiteral("la última parte") : QStringLiteral("la primera parte");
        }
        anotarTraza(paso, Traza::lectura,
                    QStringLiteral("Solo dice «") + (alFinal ? QStringLiteral("el final") : QStringLiteral("el principio"))
                        + QStringLiteral("» → ") + descripcion);
        auto tarea = aplicarATramo(operacion, paso, std::nullopt, desde, hasta);
        co_await std::move(tarea);
        co_return;
    }

    // Halves and «los últimos 5 s» are of the video on screen, whatever footage that shows.
    const QList<Porcion> porciones = leerPorcionesDelVideo(texto, obtenerDuracionEditada());
    // A single reading is acted on at once. Several mean the words fit more than one portion, and
    // guessing could cut the wrong one, so the user chooses.
    if (porciones.size() == 1) {
        anotarTraza(paso, Traza::lectura, QStringLiteral("Posición leída: ") + porciones.front().etiqueta);
        auto tarea = aplicarEnPantalla(operacion, paso, fijarEnPantalla(porciones.front().inicio, porciones.front().fin));
        co_await std::move(tarea);
        co_return;
    }
    if (porciones.size() >= 2) {
        QList<Paso::Opcion> opciones;
        QList<std::pair<QString, TramoEnPantalla>> tramos;
        for (const Porcion& p : porciones) {
            // The label is also the key of the button, and the list of stretches repeats it so
            // that elegirEnPantalla can match the click. Each stretch is fixed when the question
            // is asked, not when it is answered.
            opciones.append({p.etiqueta, p.etiqueta + QStringLiteral(" (") + tramoEscrito(p.inicio, p.fin) + u')'});
            tramos.append({p.etiqueta, fijarEnPantalla(p.inicio, p.fin)});
        }
        preguntarEnPaso(paso, QStringLiteral("¿Cuál?"), opciones, elegirEnPantalla(operacion, paso, tramos));
        co_return;
    }

    // Reached when no reading fitted and nothing has been changed or asked yet.
    auto tarea = preguntarParte(operacion, texto, paso);
    co_await std::move(tarea);
}

// Lets Tavro choose among the parts of the video. A firm answer is applied directly; a doubtful
// one becomes up to three buttons for the user.
QCoro::Task<> EdicionVideo::preguntarParte(Operacion operacion, QString texto, int paso)
{
    // The parts as Tavro is shown them: new words heard meanwhile reuse the same ids.
    const QList<Parte> partes = partes_;
    QList<Paso::Opcion> opciones;
    for (const Parte& p : partes)
        opciones.append({p.id, describirParte(p)});
    auto consulta = consultarOCerrar(paso, texto, preguntaParte, opciones);
    const std::optional<Decision> respuesta = co_await consulta;
    if (!respuesta)
        co_return;
    const Decision& decision = *respuesta;
    // Only footage still on screen can be what the request is about.
    const auto enPantalla = [this](const Parte& parte) { return !pasarATramosEditados(parte.inicio, parte.fin).isEmpty(); };
    // Only the first key is acted on, and only if the decision says to act. An unknown id, or a
    // part that is no longer on screen, falls through to the buttons instead of editing something
    // the user cannot see.
    if (decision.actuar && !decision.claves.isEmpty()) {
        if (const auto parte = partePorId(partes, decision.claves.front()); parte && enPantalla(*parte)) {
            auto tarea = aplicarATramo(operacion, paso, std::nullopt, parte->inicio, parte->fin);
            co_await std::move(tarea);
            co_return;
        }
    }
    QList<Parte> respondidas;
    // The limit of three counts parts that pass the test, so one that was cut away does not use up
    // a place.
    for (const Parte& p : partesPorId(partes, decision.claves))
        if (respondidas.size() < 3 && enPantalla(p))
            respondidas.append(p);
    preguntarSinOpcionesVacias(paso, QStringLiteral("¿Qué parte?"), opcionesEnPantalla(respondidas, false),
                               elegirParte(operacion, paso, respondidas), darIcono(operacion));
}

// Asks with buttons when there are some and otherwise closes the step with an example of how to
// phrase the request. In that second case alElegir is dropped without being called.
void EdicionVideo::preguntarSinOpcionesVacias(int paso, const QString& pregunta, const QList<Paso::Opcion>& opciones,
                                              std::function<void(const QString&)> alElegir, const QString& icono)
{
    // A question without buttons would never end: say how to ask instead.
    if (opciones.isEmpty()) {
        cerrarPaso(paso, Tipo::nada,
                   QStringLiteral("No entendí qué cambio quieres. Dímelo de otra forma, por ejemplo «quita del 0:10 al "
                                  "0:20»."),
                   icono);
        return;
    }
    preguntarEnPaso(paso, pregunta, opciones, std::move(alElegir));
}

// Finds where to cut and passes the times to dividirEn, which takes them as seen on screen;
// anything found in footage time is converted first. The order matters here too: number of parts,
// fraction, «mitad», a moment, what is seen, the playhead, and Tavro last.
QCoro::Task<> EdicionVideo::ejecutarDividir(QString texto, int paso)
{
    const double largo = obtenerDuracionEditada();
    const QString minusculas = texto.toLower();
    // Away from the ends of the video on screen: where a clip placed first meets the footage is
    // the start of the footage and the middle of the video.
    const auto dentroDePantalla = [largo](double t) { return t > margenExtremos && t < largo - margenExtremos; };

    // One part or fewer asks for no cut, so such a number is ignored and the text goes on to the
    // other readings.
    if (const auto n = leerNumeroDePartes(texto); n && *n >= 2) {
        anotarTraza(paso, Traza::lectura,
                    QStringLiteral("«En %1 partes» → %2 cortes iguales (en lugar de las divisiones de antes)")
                        .arg(*n)
                        .arg(*n - 1));
        QList<double> tiempos;
        // Cuts fall at i/n of the length on screen, and both ends are left out: 60 s in 4 parts
        // gives 15, 30 and 45. The true passed below makes these cuts replace earlier divisions,
        // as the trace says; the other calls pass false.
        for (int i = 1; i < *n; ++i)
            tiempos.append(i * largo / *n);
        auto tarea = dividirEn(tiempos, paso, true);
        co_await std::move(tarea);
        co_return;
    }
    std::optional<double> editado;
    // Tried before «mitad» and before a plain moment, so a text with a fraction is settled by it.
    // A fraction of 0.25 on 80 s gives a cut at 20 s.
    if (const auto f = leerFraccion(texto)) {
        editado = *f * largo;
        anotarTraza(paso, Traza::lectura,
                    QStringLiteral("Fracción leída: ") + QString::number(*f, 'f', 2) + QStringLiteral(" del vídeo → ")
                        + formatearMinutosSegundos(*editado));
    } else if (minusculas.contains(QStringLiteral("mitad"))) {
        editado = 0.5 * largo;
        anotarTraza(paso, Traza::lectura, QStringLiteral("«Mitad» → ") + formatearMinutosSegundos(*editado));
    } else if (const auto t = leerMomento(texto)) {
        editado = *t;
        anotarTraza(paso, Traza::lectura, QStringLiteral("Instante leído: ") + formatearMinutosSegundos(*t));
    }
    if (editado) {
        auto tarea = dividirEn({*editado}, paso, false);
        co_await std::move(tarea);
        co_return;
    }

    if (const auto visual = interpretarPedidoVisual(texto)) {
        if (rechazarSinVision(*visual, paso, QStringLiteral("cut")))
            co_return;
        const QList<Tramo> tramos = leerTramosVisuales(*visual, paso);
        const QString con = visual->negado ? QStringLiteral("sin") : QStringLiteral("con");
        // «Cada vez» asks for a cut where the thing appears, not where it leaves. With stretches
        // 5–8 and 20–25 it gives 5 and 20; without those words, 5, 8, 20 and 25.
        const bool cadaVez = minusculas.contains(QStringLiteral("cada vez")) || minusculas.contains(QStringLiteral("cada que"))
                          || minusculas.contains(QStringLiteral("siempre que"));
        QList<double> candidatos;
        for (const auto& [a, b] : tramos) {
            candidatos.append(a);
            if (!cadaVez)
                candidatos.append(b);
        }
        QList<double> tiempos;
        // Candidates are footage times, so they are placed on screen first and only then held
        // against the margins. On a video of 30 s, a cut placed at 0.2 or at 29.8 is dropped.
        for (double t : std::as_const(candidatos))
            if (const double enPantalla = ubicarMomento(t); dentroDePantalla(enPantalla))
                tiempos.append(enPantalla);
        // Two causes lead here, told apart by tramos: nothing was seen at all, or something was
        // seen but none of its edges falls far enough from the ends of the video.
        if (tiempos.isEmpty()) {
            const QString respuesta =
                tramos.isEmpty()
                    ? QStringLiteral("No vi ningún momento ") + con + QStringLiteral(" «") + visual->palabra + QStringLiteral("».")
                    : u'«' + capitalizarPalabras(visual->palabra) + QStringLiteral("» ")
                          + (visual->negado ? QStringLiteral("no sale en ningún momento") : QStringLiteral("sale todo el vídeo"))
                          + QStringLiteral(": no hay dónde dividir.");
            cerrarPaso(paso, Tipo::nada, respuesta, QStringLiteral("cut"));
            co_return;
        }
        auto tarea = dividirEn(tiempos, paso, false);
        co_await std::move(tarea);
        co_return;
    }

    // Lowercasing keeps accents, so both spellings have to be looked for.
    if (minusculas.contains(QStringLiteral("aquí")) || minusculas.contains(QStringLiteral("aqui"))
        || minusculas.contains(QStringLiteral("donde voy")) || minusculas.contains(QStringLiteral("donde va"))) {
        anotarTraza(paso, Traza::lectura, QStringLiteral("«Aquí» → donde está el reproductor"));
        // The playhead is passed on without conversion, as a time on screen.
        auto tarea = dividirEn({obtenerCabezal()}, paso, false);
        co_await std::move(tarea);
        co_return;
    }

    // The parts as Tavro is shown them: new words heard meanwhile reuse the same ids.
    const QList<Parte> partes = partes_;
    QList<Paso::Opcion> opciones;
    for (const Parte& p : partes)
        opciones.append({p.id, describirParte(p)});
    auto consulta = consultarOCerrar(paso, texto, preguntaParte, opciones);
    const std::optional<Decision> respuesta = co_await consulta;
    if (!respuesta)
        co_return;
    const Decision& decision = *respuesta;
    if (decision.actuar && !decision.claves.isEmpty()) {
        const auto parte = partePorId(partes, decision.claves.front());
        // A part that was not found counts as 0, which fails the same test as a part that starts
        // the video. Either way the user is asked below.
        if (const double enPantalla = parte ? ubicarMomento(parte->inicio) : 0; enPantalla > margenExtremos) {
            auto tarea = dividirEn({enPantalla}, paso, false);
            co_await std::move(tarea);
            co_return;
        }
    }
    // The middle of the video on screen, fixed now on the footage it shows; parts only of footage
    // still kept, each at its time on screen.
    const double mitad = 0.5 * largo;
    // The middle is offered whatever Tavro answered, so this question always has a button and does
    // not need preguntarSinOpcionesVacias.
    QList<Paso::Opcion> elegibles{{QStringLiteral("mitad"),
                                   QStringLiteral("A la mitad (") + formatearMinutosSegundos(mitad) + u')'}};
    const auto enPantalla = [this, &dentroDePantalla](const Parte& parte) {
        const double t = parte.inicio;
        // Looks 0.05 s past the start of the part, so that one beginning right where a kept piece
        // ends does not count as kept. With a piece from 0 to 10, a part at 10 is out; with one
        // from 10 to 20, a part at 9.96 is in.
        const bool guardada = std::any_of(piezas_.cbegin(), piezas_.cend(), [t](const EdicionVideo::Pieza& p) {
            return p.inicio <= t + 0.05 && t + 0.05 < p.fin;
        });
        return guardada && dentroDePantalla(ubicarMomento(t));
    };
    QList<Parte> ofrecidas;
    for (const Parte& p : partesPorId(partes, decision.claves))
        if (ofrecidas.size() < 2 && enPantalla(p))
            ofrecidas.append(p);
    elegibles += opcionesEnPantalla(ofrecidas, true);
    // The middle is handed over as footage time, so a later edit does not make the button mean
    // another moment.
    preguntarEnPaso(paso, QStringLiteral("¿Dónde lo divido?"), elegibles,
                    elegirCorte(paso, ofrecidas, pasarATiempoFuente(mitad)));
}

// Removes either silences, measured on the sound levels, or pauses, taken from the parts where
// nobody speaks. The two differ: music without a voice is a pause but no silence. Large removals
// are asked about first, and the answer runs this function again from the start.
QCoro::Task<> EdicionVideo::ejecutarSilencios(QString texto, int paso)
{
    const QString minusculas = texto.toLower();
    const auto contiene = [&minusculas](std::initializer_list<const char16_t*> palabras) {
        return std::any_of(palabras.begin(), palabras.end(),
                           [&minusculas](const char16_t* p) { return minusculas.contains(QStringView(p)); });
    };
    // Words about speaking win over words about silence: «quita los silencios donde nadie habla»
    // contains «habla» and is therefore treated as pauses.
    const bool silencio = contiene({u"silencio", u"silencios", u"silenci", u"no se oye", u"no se escucha", u"callad",
                                    u"sin ruido"})
                       && !contiene({u"pausa", u"habla", u"sin voz", u"hablar"});
    const QString icono = QStringLiteral("pause");

    QList<Tramo> tramos;
    if (silencio) {
        // A source without sound has no silences: it has nothing to hear at all.
        QList<Tramo> conSonido;
        for (const ComposicionVideo::Fuente& f : std::as_const(fuentes_))
            if (f.medio.tieneAudio)
                conSonido.append({f.desde, f.desde + f.duracion});
        if (conSonido.isEmpty()) {
            anotarTraza(paso, Traza::lectura, QStringLiteral("Silencio medido: el vídeo no tiene sonido"));
            cerrarPaso(paso, Tipo::nada,
                       QStringLiteral("Este vídeo no tiene sonido, así que no hay silencios que quitar."),
                       icono);
            co_return;
        }
        // Each silence is clipped to the sources that have sound, and what remains must still last
        // 0.7 s. A silence from 8 to 12 over sources 0–8.5 and 8.5–20 leaves 0.5 s in the first,
        // which is dropped, and 3.5 s in the second, which is kept.
        for (const Tramo& s : buscarSilencios(niveles_, umbralSilencio, silencioMinimo))
            for (const Tramo& f : std::as_const(conSonido)) {
                const double a = std::max(s.first, f.first), b = std::min(s.second, f.second);
                if (b - a >= silencioMinimo)
                    tramos.append({a, b});
            }
        anotarTraza(paso, Traza::lectura,
                    QStringLiteral("Silencio medido (bajo −42 dB): ")
                        + (tramos.isEmpty() ? QStringLiteral("ninguno") : tramosEscritos(tramos)));
        if (tramos.isEmpty()) {
            QString respuesta = QStringLiteral("No hay silencios: en todo el vídeo se oye algo");
            // The quietest of what has sound; the curve's filler before a later source is none of it.
            std::optional<float> menor;
            // The curve holds ten levels per second, so index 25 is the level at 2.5 s.
            for (qsizetype i = 0; i < niveles_.size(); ++i) {
                const double t = i / 10.0;
                if (std::any_of(conSonido.cbegin(), conSonido.cend(),
                                [t](const Tramo& f) { return t >= f.first - 0.01 && t < f.second; }))
                    menor = std::min(menor.value_or(niveles_.at(i)), niveles_.at(i));
            }
            // Stays empty when no level falls inside a source with sound, and the reply then
            // leaves the figure out. The decimals are cut towards zero: −38.7 is shown as -38.
            if (menor)
                respuesta += QStringLiteral(" (el sonido nunca baja de ") + QString::number(int(std::trunc(*menor)))
                           + QStringLiteral(" dB)");
            respuesta += QStringLiteral(". Si quieres quitar donde nadie habla, pide «quita donde nadie habla».");
            cerrarPaso(paso, Tipo::nada, respuesta, icono);
            co_return;
        }
    } else {
        if (reescuchando_) {
            cerrarPaso(paso, Tipo::nada, todaviaEscuchando, icono);
            co_return;
        }
        // Pauses need no clipping to sources: they come as parts, with their own start and end in
        // footage time.
        for (const Parte& p : filtrarPausas())
            tramos.append({p.inicio, p.fin});
    }
    // Stretches an earlier edit already took out are neither counted nor removed again.
    double total = 0;
    // The test also adds up the total, so it ends as the footage really to be removed. With pauses
    // of 2 and 3 s, the second already cut, one stretch stays and the total is 2 s. The stretches
    // themselves keep their full length.
    tramos.removeIf([this, &total](const Tramo& t) {
        const double dentro = metrajeEn({t});
        if (dentro <= margenConservado)
            return true;
        total += dentro;
        return false;
    });
    // For silences this means that some were measured and none is left in the edit, since finding
    // none has already returned above. For pauses it can also mean there never were any.
    if (tramos.isEmpty()) {
        cerrarPaso(paso, Tipo::nada,
                   silencio ? QStringLiteral("Los silencios ya no están en el vídeo: los quitaste antes.")
                            : QStringLiteral("No encontré pausas que quitar."),
                   icono);
        co_return;
    }
    const QString palabra = silencio ? QStringLiteral("silencio") : QStringLiteral("pausa");
    const QString pronombre = silencio ? QStringLiteral("los") : QStringLiteral("las");

    const Paso& actual = pasos_.at(paso);
    // Most of the video the user sees: an earlier cut made it shorter than the footage.
    const double enPantalla = obtenerDuracionEditada();
    // Kept apart from vaciaria because they are measured differently: this one against the length
    // on screen, the other against the footage kept. Either is enough to ask, unless the step is
    // already a question, has options, or holds a confirmation that covers this scope.
    const bool mucho = total > limiteConfirmar * enPantalla;
    // Counted on the whole edit: these stretches may be all that earlier requests left.
    const bool vaciaria = metrajeConservado() - total <= margenConservado;
    // A «Sí» covers what it was asked about: an edit made since that leaves nothing is asked again.
    if ((mucho || vaciaria) && actual.opciones.isEmpty() && actual.tipo != Tipo::pregunta
        && !cubreConfirmacion(paso, {total, vaciaria})) {
        // Leaving nothing is said as such, even when it is also most of the source.
        anotarTraza(paso, Traza::regla,
                    vaciaria ? QStringLiteral("No quedaría nada del vídeo → confirmar antes")
                             : QStringLiteral("Son más del 60 % del vídeo → confirmar antes"));
        const QString cuales = silencio ? QStringLiteral("Los silencios") : QStringLiteral("Las partes donde nadie habla");
        // Three wordings: almost all with both lengths, all of the video while nothing has been
        // cut, or all that is left after earlier cuts. The parenthesis opened here is closed by
        // the text added below.
        const QString cuanto =
            !vaciaria ? QStringLiteral(" son casi todo el vídeo (") + formatearDuracion(total) + QStringLiteral(" de ")
                            + formatearDuracion(enPantalla)
            : metrajeConservado() >= duracion_ - margenConservado
                ? QStringLiteral(" son todo el vídeo (") + formatearDuracion(total)
                : QStringLiteral(" son todo lo que queda del vídeo (") + formatearDuracion(total);
        const QString pregunta = cuales + cuanto + QStringLiteral("). ¿") + pronombre.left(1).toUpper() + pronombre.mid(1)
                               + QStringLiteral(" quito igual?");
        // The scope passed to the handler is the one in the question, so the «Sí» is recorded for
        // exactly that much.
        preguntarEnPaso(paso, pregunta,
                        {{QStringLiteral("si"), QStringLiteral("Sí, quíta") + pronombre}, {QStringLiteral("no"), QStringLiteral("No")}},
                        confirmarSilencios(paso, texto, {total, vaciaria}));
        co_return;
    }

    // Recorded before the first removal, so that a single undo brings back all the stretches under
    // this name.
    recordar(silencio ? QStringLiteral("Quitar los silencios") : QStringLiteral("Quitar las pausas"));
    for (auto it = tramos.crbegin(); it != tramos.crend(); ++it)
        quitarRango(it->first, it->second);
    // Both are taken before the wait for the rebuild, during which the session may go away or its
    // steps may change.
    const auto cerrar = prepararCierre(paso);
    const QPointer<EdicionVideo> yo(this);
    auto reconstruccion = reconstruir();
    co_await std::move(reconstruccion);
    // Counts the stretches left after the filter, so it agrees with the total beside it. One gives
    // «1 silencio», two give «2 silencios».
    const qsizetype n = tramos.size();
    cerrar(Tipo::hecho,
           QStringLiteral("Quité ") + QString::number(n) + u' ' + (n == 1 ? palabra : palabra + u's') + QStringLiteral(" (")
               + formatearDuracion(total) + QStringLiteral(")."),
           icono);
    // Marking touches the session directly, so it must still exist. The stretches are a local of
    // this coroutine and have survived the wait.
    if (yo)
        marcarTramosFuente(tramos);
}

// Builds the handler for the question asked by ejecutarSilencios. It carries the original text
// instead of the stretches, because the answer repeats the whole search on the edit as it is then.
std::function<void(const QString&)> EdicionVideo::confirmarSilencios(int paso, QString texto, Confirmacion alcance)
{
    return crearManejador(this, paso, idDePaso(paso), [paso, texto, alcance](EdicionVideo& sesion, const QString& clave) {
        if (clave != u"si") {
            sesion.cerrarPaso(paso, Tipo::nada, QStringLiteral("No quité nada."), darIcono(Operacion::silencios));
            return;
        }
        // The confirmation has to be recorded before running again: ejecutarSilencios looks it up
        // with cubreConfirmacion and would otherwise ask the same question once more.
        sesion.confirmarPaso(paso, alcance);
        sesion.ejecutar(Operacion::silencios, texto, paso);
    });
}

// Undoes the latest change and tells the user which one it was, when it has a name.
void EdicionVideo::ejecutarDeshacer(int paso)
{
    // Read before undoing, while the change about to be undone is still the one that gets named;
    // afterwards it would be the one before it.
    const std::optional<QString> nombre = obtenerNombreDeshacer();
    const QString icono = QStringLiteral("arrow-undo");
    if (!deshacer()) {
        cerrarPaso(paso, Tipo::nada, QStringLiteral("No hay nada que deshacer."), icono);
        return;
    }
    // The stored name starts with a capital, which is lowered to follow the colon: «Quitar los
    // silencios» gives «Deshice: quitar los silencios.»
    if (nombre && !nombre->isEmpty())
        cerrarPaso(paso, Tipo::hecho, QStringLiteral("Deshice: ") + nombre->toLower() + u'.', icono);
    else
        cerrarPaso(paso, Tipo::hecho, QStringLiteral("Deshice el último cambio."), icono);
}

// Corrects the last cut: longer, shorter, starting earlier or starting later. Tavro turns the
// wording into one of those four, and the user is asked when the answer is not firm.
QCoro::Task<> EdicionVideo::ejecutarAjustar(QString texto, int paso)
{
    const std::optional<Ultimo> u = ultimoVigente();
    if (!u) {
        cerrarPaso(paso, Tipo::nada, QStringLiteral("Todavía no hay un corte que ajustar."),
                   QStringLiteral("swap-horizontal"));
        co_return;
    }
    // These descriptions are for Tavro; the user sees the ones from etiquetaDe. The keys must be
    // raw values of Ajuste, since the buttons below are built by reading them back as such.
    const QList<Paso::Opcion> paraTavro{
        {QStringLiteral("mas"), QStringLiteral("Cortar un poco más: que el corte sea más largo")},
        {QStringLiteral("menos"), QStringLiteral("Cortar un poco menos: que el corte sea más corto")},
        {QStringLiteral("antes"), QStringLiteral("Que empiece antes")},
        {QStringLiteral("despues"), QStringLiteral("Que empiece después")},
    };
    // Noted together with the cut before the wait: esCorteVigente needs both afterwards to tell
    // whether the edit has moved on.
    const qsizetype largo = historial_.size();
    auto consulta = consultarOCerrar(paso, texto, QStringLiteral("¿Cómo quiere corregir el último corte?"), paraTavro);
    const std::optional<Decision> respuesta = co_await consulta;
    if (!respuesta)
        co_return;
    // The reply is about the cut asked of: one made while it came is not taken back for it.
    if (!esCorteVigente(*u, largo)) {
        // Closing is left to this call: the cut remembered in u is no longer the one to adjust,
        // and adjusting it would undo work done during the wait.
        rechazarCorteCambiado(paso);
        co_return;
    }
    const Decision& decision = *respuesta;
    // One handler, bound to the operation and range of the cut asked about, serves both a firm
    // answer and the buttons, so the two have the same effect.
    const auto manejar = elegirAjuste(u->operacion, paso, u->inicio, u->fin);
    if (decision.actuar && !decision.claves.isEmpty()) {
        manejar(decision.claves.front());
        co_return;
    }
    QList<Paso::Opcion> opciones;
    // The first three keys are taken before they are checked, so one that is no Ajuste leaves
    // fewer buttons. If none remains, the step closes with the hint on how to ask.
    for (const QString& clave : decision.claves.mid(0, 3))
        if (const auto ajuste = desdeValorCrudo<Ajuste>(clave))
            opciones.append({clave, etiquetaDe(*ajuste)});
    preguntarSinOpcionesVacias(paso, QStringLiteral("¿Cómo lo ajusto?"), opciones, manejar,
                               QStringLiteral("swap-horizontal"));
}
