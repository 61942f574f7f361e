/*
 * Works out a tab's whole route in one pass over its inputs. The place and session first set the
 * `muestra…` flags; the screen, title, icon, reported place and list of places are then derived
 * from those flags, and the bars from the sign-in state. Later steps overwrite earlier ones, so
 * their order matters. The place lists are built once and shared by all tabs.
 */
#include "app/RutaPestana.h"

#include "app/LugaresConocidos.h"

const QList<Pestanero::Lugar>& RutaPestana::lugaresBase()
{
    static const QList<Pestanero::Lugar> base = {
        {QStringLiteral("ixa"), QStringLiteral("Ixa")},
        {QStringLiteral("entrenar"), QStringLiteral("Entrenar")},
        {QStringLiteral("uso"), QStringLiteral("Tu uso")},
        {QStringLiteral("video"), QStringLiteral("Vídeo")},
        {QStringLiteral("imagen"), QStringLiteral("Imagen")},
    };
    return base;
}

const Pestanero::Lugar& RutaPestana::lugarProyectos()
{
    static const Pestanero::Lugar proyectos{QStringLiteral("corrida"), QStringLiteral("Proyectos")};
    return proyectos;
}

// "entrenar" and "corrida" are left out on purpose: `calcular` tests for the first by name, and
// the second must fall back to the training cards when there is no training. An unknown place
// behaves like "corrida".
const QStringList& RutaPestana::lugaresPropios()
{
    static const QStringList propios = {QStringLiteral("uso"),          QStringLiteral("video"),
                                        QStringLiteral("imagen"),       QStringLiteral("inicio"),
                                        QStringLiteral("presentacion"), QStringLiteral("ixa")};
    return propios;
}

RutaPestana RutaPestana::calcular(const Entrada& e)
{
    RutaPestana r;
    const QString& v = e.vista;
    r.dentro = e.hayLlave && e.haySesion;
    r.hayEntrenamiento = e.hayProgreso || (e.hayLlave && e.compruebaEntrenamiento);
    // Local progress alone keeps a signed-out user off the sign-in screen: with every `muestra…`
    // flag false, the chain below ends at the run view or the model library.
    r.pideEntrar = !r.dentro && !e.hayProgreso;
    // For example, "corrida" without training shows the cards, but with training it leaves this
    // false and reaches the run view; "uso" never shows the cards.
    r.muestraTarjetas = r.dentro && (v == u"entrenar" || (!r.hayEntrenamiento && !lugaresPropios().contains(v)));
    r.muestraUso = r.dentro && v == u"uso";
    r.muestraEditor = r.dentro && (v == u"video" || v == u"imagen");
    r.muestraGaleria = r.dentro && (v == u"inicio" || (v == u"presentacion" && !e.hayPresentacion));
    r.muestraPresentacion = r.dentro && v == u"presentacion" && e.hayPresentacion;
    r.muestraChat = r.dentro && v == u"ixa";

    // The first match wins. `entrando` is tested before the place, so a signed-in user who asked
    // for the sign-in screen gets it too.
    if (r.pideEntrar || e.entrando)
        r.pantalla = Pantalla::entrar;
    else if (r.muestraTarjetas && (!e.bienvenidaVista || e.pideBienvenida))
        r.pantalla = Pantalla::bienvenida;
    else if (r.muestraTarjetas)
        r.pantalla = Pantalla::tarjetas;
    else if (r.muestraGaleria)
        r.pantalla = Pantalla::galeria;
    else if (r.muestraEditor)
        r.pantalla = Pantalla::editor;
    else if (r.muestraPresentacion)
        r.pantalla = Pantalla::presentacion;
    else if (r.muestraChat)
        r.pantalla = Pantalla::chat;
    else if (r.muestraUso)
        r.pantalla = Pantalla::uso;
    else
        r.pantalla = e.viendoLista ? Pantalla::modelos : Pantalla::entrenamiento;

    // Title.
    if (!r.dentro)
        r.titulo = QStringLiteral("Tavro Console");
    else if (v == u"inicio")
        r.titulo = QStringLiteral("Nueva pestaña");
    else if (v == u"uso")
        r.titulo = QStringLiteral("Tu uso");
    else if (v == u"video")
        r.titulo = e.videoAbierto.value_or(QStringLiteral("Vídeo"));
    else if (v == u"imagen")
        r.titulo = e.videoAbierto.value_or(QStringLiteral("Imagen"));
    else if (v == u"presentacion")
        r.titulo = e.videoAbierto ? QStringLiteral("Presentación · ") + *e.videoAbierto : QStringLiteral("Presentación");
    else if (v == u"ixa")
        r.titulo = QStringLiteral("Ixa");
    else
        r.titulo = r.muestraTarjetas ? QStringLiteral("Entrenar") : e.nombreProyecto;

    // Icon.
    if (v == u"inicio")
        r.icono = std::nullopt;
    else if (v == u"uso")
        r.icono = QStringLiteral("stats-chart");
    else if (v == u"video" || v == u"imagen")
        r.icono = r.titulo.startsWith(u"Imagen") ? QStringLiteral("image") : QStringLiteral("film");
    else if (v == u"presentacion")
        r.icono = QStringLiteral("albums");
    else if (v == u"ixa")
        r.icono = QStringLiteral("chatbubbles");
    else
        r.icono = r.muestraTarjetas ? kIconoEntrenar : QStringLiteral("cube");
    // Must follow the chain above, since it replaces whatever icon the place chose, including the
    // empty one of "inicio".
    if (!r.dentro)
        r.icono = QStringLiteral("person");

    // Place reported to the tab.
    if (v == u"inicio")
        r.lugar = v;
    else if (r.muestraTarjetas)
        r.lugar = QStringLiteral("entrenar");
    else if (r.muestraUso)
        r.lugar = QStringLiteral("uso");
    else if (r.muestraEditor || r.muestraPresentacion || r.muestraChat)
        r.lugar = v;
    else
        r.lugar = QStringLiteral("corrida");

    // Signed out, both lists stay empty. Signed in with training there are six places, and the
    // account button gets "entrenar", "uso" and "corrida"; without training, five and the first
    // two.
    if (r.dentro) {
        r.lugares = lugaresBase();
        if (r.hayEntrenamiento)
            r.lugares.append(lugarProyectos());
    }
    for (const auto& l : r.lugares)
        if (l.id == u"entrenar" || l.id == u"uso" || l.id == u"corrida")
            r.lugaresCuenta.append(l);

    r.conBarra = (!r.dentro && !e.hayProgreso) ? false : !e.entrando;
    r.barraSuperior = !r.pideEntrar && !e.entrando;
    r.rellenoSuperior = (r.pideEntrar || e.entrando) ? 30 : 42;
    // Until the credentials are read the tab shows its background alone: guessing a place would
    // flash the sign-in screen at a signed-in user.
    if (e.restaurando) {
        // Comes last so that it overrides the screen and both bars chosen above; title, icon and
        // places keep the values worked out from the inputs so far.
        r.pantalla = Pantalla::espera;
        r.barraSuperior = false;
        r.conBarra = false;
    }
    return r;
}
