/*
 * Holds the state of a video editing session and announces its changes: setters store a field,
 * emit that field's signal and then the general cambio. Undo works with snapshots of pieces,
 * overlays, music and settings, so recordar or recordarAgrupando has to run before the edit it
 * names. An edit reaches the screen through reconstruirHacia, which tidies the cut list, builds a
 * composition asynchronously and hands it to the player if no newer rebuild has started. Requests
 * are shown as steps: consultarServicio ranks the possible answers, preguntarEnPaso lets the user
 * choose and cerrarPaso ends the step, with traces going to the shared log. Code that resumes
 * later checks that the session and the step it began with are still there.
 */
#include "video/requests/EdicionVideo.h"

#include "creations/Galeria.h"
#include "platform/Caracteres.h"
#include "service/API.h"
#include "service/RelojServicio.h"
#include "training/records/Servidor.h"
#include "video/model/Json.h"
#include "video/requests/ReglasVideo.h"
#include "video/speech/DescargaModelo.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// Grouped changes closer than this make one undo step.
constexpr qint64 ventanaGrupoMs = 2000;
// A stream of inspector edits rebuilds the preview once, this long after the last.
constexpr std::chrono::milliseconds esperaReconstruccion{250};

// One lookup for the whole process, created on first use so that it exists whenever obtenerNombre
// asks for it. It stays empty until usarNombresDeReglas fills it.
std::function<std::optional<QString>(const QString&)>& nombresDeReglas()
{
    static std::function<std::optional<QString>(const QString&)> buscar;
    return buscar;
}

// Linear search by id; an empty list contains nothing.
template <class T>
bool contiene(const QList<T>& lista, const QUuid& id)
{
    return std::any_of(lista.begin(), lista.end(), [&](const T& e) { return e.id == id; });
}

} // namespace

// The argument has been moved from by the time utf8_ is built, so the text is read from the
// member; that requires mensaje_ to be declared before utf8_. Without a message the bytes are
// empty.
EdicionVideo::Falla::Falla(std::optional<QString> mensaje)
    : mensaje_(std::move(mensaje)), utf8_(mensaje_.value_or(QString()).toUtf8())
{
}

// A null clock means the system one. Only the pointer is kept, so a clock passed in has to outlive
// the session.
EdicionVideo::EdicionVideo(QObject* padre, RelojServicio* reloj)
    : QObject(padre), reloj_(reloj ? reloj : &RelojServicio::sistema())
{
    // With this session as receiver, Qt drops the connection when the session is destroyed.
    connect(&DescargaModelo::compartida(), &DescargaModelo::lista, this, &EdicionVideo::volverAEscuchar);
}

EdicionVideo::~EdicionVideo() = default;

// Below a minute the text is whole seconds, from there on minutes and seconds: 2.5 gives "2 s",
// 59.5 gives "60 s" and 75 gives "1:15". NaN fails the comparison and ends as "0:00"; a negative
// value stays in the first branch and keeps its sign.
QString EdicionVideo::formatearDuracion(double segundos)
{
    if (segundos < 60) {
        // printf rounding: a half goes to the even whole second.
        char texto[64];
        std::snprintf(texto, sizeof texto, "%.0f s", segundos);
        return QString::fromLatin1(texto);
    }
    return formatearMinutosSegundos(segundos);
}

// Fields.

template <class T>
void EdicionVideo::poner(T& campo, const T& valor, void (EdicionVideo::*senal)())
{
    // An equal value is still stored: equality may leave out parts (a song's file).
    const bool igual = campo == valor;
    // Stored before the signals go out, so a slot that reads the field back finds the new value.
    campo = valor;
    if (igual)
        return;
    (this->*senal)();
    // The general signal comes second, after the listeners of this one field have run.
    emit cambio();
}

// For values that cannot be compared, or not cheaply: both signals go out at each call, even when
// nothing changed, so a slot that sets the same field again would loop.
template <class T>
void EdicionVideo::ponerSiempre(T& campo, const T& valor, void (EdicionVideo::*senal)())
{
    campo = valor;
    (this->*senal)();
    emit cambio();
}

void EdicionVideo::ponerEstado(const Estado& v) { poner(estado_, v, &EdicionVideo::estadoCambio); }
void EdicionVideo::ponerVisible(bool v) { poner(visible_, v, &EdicionVideo::visibleCambio); }
void EdicionVideo::ponerUrl(const std::optional<QUrl>& v) { poner(url_, v, &EdicionVideo::urlCambio); }
void EdicionVideo::ponerDuracion(double v) { poner(duracion_, v, &EdicionVideo::duracionCambio); }
void EdicionVideo::ponerPartes(const QList<Parte>& v) { poner(partes_, v, &EdicionVideo::partesCambio); }
void EdicionVideo::ponerVoz(const QList<Palabra>& v) { poner(voz_, v, &EdicionVideo::vozCambio); }
void EdicionVideo::ponerAjustes(const AjustesVideo& v) { poner(ajustes_, v, &EdicionVideo::ajustesCambio); }
void EdicionVideo::ponerTamanoOriginal(QSizeF v) { poner(tamanoOriginal_, v, &EdicionVideo::tamanoOriginalCambio); }
void EdicionVideo::ponerIdiomaVoz(const QString& v) { poner(idiomaVoz_, v, &EdicionVideo::idiomaVozCambio); }
void EdicionVideo::ponerMiradas(const QList<Mirada>& v) { poner(miradas_, v, &EdicionVideo::miradasCambio); }
void EdicionVideo::ponerNiveles(const QList<float>& v) { poner(niveles_, v, &EdicionVideo::nivelesCambio); }
void EdicionVideo::ponerPiezas(const QList<Pieza>& v) { poner(piezas_, v, &EdicionVideo::piezasCambio); }
void EdicionVideo::ponerSuperpuestos(const QList<Superpuesto>& v)
{
    poner(superpuestos_, v, &EdicionVideo::superpuestosCambio);
}
void EdicionVideo::ponerMusica(const QList<Musica>& v) { poner(musica_, v, &EdicionVideo::musicaCambio); }
// Images are not compared pixel by pixel. The lookup by time is a binary search, so the list is
// kept in time order whatever order the frames were read in.
void EdicionVideo::ponerMiniaturas(const QList<Miniatura>& v)
{
    QList<Miniatura> ordenadas = v;
    ordenarMiniaturas(ordenadas);
    ponerSiempre(miniaturas_, ordenadas, &EdicionVideo::miniaturasCambio);
}
void EdicionVideo::ponerSeleccion(const std::optional<Seleccion>& v)
{
    poner(seleccion_, v, &EdicionVideo::seleccionCambio);
}
void EdicionVideo::ponerHerramienta(Herramienta v)
{
    // The field changes first because the check below reads the new tool. That check also runs
    // when the tool was already the same.
    poner(herramienta_, v, &EdicionVideo::herramientaCambio);
    // Crop mode belongs to the geometry tool: leaving it drops the pending crop, as «Cancelar» does.
    if (recortando_ && herramienta_ != Herramienta::geometria)
        terminarRecorte(false);
}
void EdicionVideo::ponerTamanoVideo(QSizeF v) { poner(tamanoVideo_, v, &EdicionVideo::tamanoVideoCambio); }
// A step holds its choice handler, which has no equality.
void EdicionVideo::ponerPasos(const QList<Paso>& v) { ponerSiempre(pasos_, v, &EdicionVideo::pasosCambio); }
void EdicionVideo::ponerExportando(bool v) { poner(exportando_, v, &EdicionVideo::exportandoCambio); }
void EdicionVideo::ponerLlave(const std::optional<QString>& v) { poner(llave_, v, &EdicionVideo::llaveCambio); }
// A probed source has no equality of its own.
void EdicionVideo::ponerFuentes(const QList<ComposicionVideo::Fuente>& v)
{
    ponerSiempre(fuentes_, v, &EdicionVideo::fuentesCambio);
}
void EdicionVideo::ponerTrabajando(const std::optional<QString>& v)
{
    poner(trabajando_, v, &EdicionVideo::trabajandoCambio);
}
// The confirmations are pruned before the signal, so a slot never finds one whose step is missing
// from v: with v = {2}, entries under 0 and 1 are gone. Pruning happens even when the set itself
// is unchanged.
void EdicionVideo::ponerConfirmado(const QSet<int>& v)
{
    // What a step's «Sí» covered goes with the step.
    confirmaciones_.removeIf([&v](const auto& c) { return !v.contains(c.key()); });
    poner(confirmado_, v, &EdicionVideo::confirmadoCambio);
}
void EdicionVideo::ponerRegistros(const QHash<int, QUuid>& v) { poner(registros_, v, &EdicionVideo::registrosCambio); }
void EdicionVideo::ponerOperacionDe(const QHash<int, QString>& v)
{
    poner(operacionDe_, v, &EdicionVideo::operacionDeCambio);
}
void EdicionVideo::ponerAdjuntosDe(const QHash<int, QList<QUrl>>& v)
{
    poner(adjuntosDe_, v, &EdicionVideo::adjuntosDeCambio);
}
void EdicionVideo::ponerUltimo(const std::optional<Ultimo>& v) { poner(ultimo_, v, &EdicionVideo::ultimoCambio); }
void EdicionVideo::ponerCreacionID(const std::optional<QUuid>& v)
{
    poner(creacionID_, v, &EdicionVideo::creacionIDCambio);
}
void EdicionVideo::ponerNombre(const std::optional<QString>& v) { poner(nombre_, v, &EdicionVideo::nombreCambio); }
void EdicionVideo::ponerEsImagen(bool v) { poner(esImagen_, v, &EdicionVideo::esImagenCambio); }
void EdicionVideo::ponerPincel(Trazo::Pincel v) { poner(pincel_, v, &EdicionVideo::pincelCambio); }
void EdicionVideo::ponerColorPincel(const ColorRGB& v) { poner(colorPincel_, v, &EdicionVideo::colorPincelCambio); }
void EdicionVideo::ponerGrosorPincel(double v) { poner(grosorPincel_, v, &EdicionVideo::grosorPincelCambio); }
void EdicionVideo::ponerComparando(bool v) { poner(comparando_, v, &EdicionVideo::comparandoCambio); }
void EdicionVideo::ponerRecortando(bool v) { poner(recortando_, v, &EdicionVideo::recortandoCambio); }
void EdicionVideo::ponerBorradorRecorte(const Geometria::Rect& v)
{
    poner(borradorRecorte_, v, &EdicionVideo::borradorRecorteCambio);
}
void EdicionVideo::ponerProporcionRecorte(const std::optional<double>& v)
{
    poner(proporcionRecorte_, v, &EdicionVideo::proporcionRecorteCambio);
}
void EdicionVideo::ponerMarcas(const QList<std::pair<double, double>>& v)
{
    poner(marcas_, v, &EdicionVideo::marcasCambio);
}
void EdicionVideo::ponerMarcadoEn(const std::optional<QDateTime>& v)
{
    poner(marcadoEn_, v, &EdicionVideo::marcadoEnCambio);
}
void EdicionVideo::ponerProgresoExportar(double v)
{
    poner(progresoExportar_, v, &EdicionVideo::progresoExportarCambio);
}
void EdicionVideo::ponerAvisoAgregar(const std::optional<QString>& v)
{
    poner(avisoAgregar_, v, &EdicionVideo::avisoAgregarCambio);
}

// The gallery's record wins, so a rename made there shows here. The session's own name serves when
// there is no id or the gallery no longer finds it.
std::optional<QString> EdicionVideo::nombreEnGaleria() const
{
    if (creacionID_)
        if (const std::optional<Creacion> registro = galeria().buscarCreacion(*creacionID_))
            return registro->nombre;
    return nombre_;
}

// Jobs may overlap; the one started last is the one shown. Each call needs a soltarTrabajo with
// the same text.
void EdicionVideo::tomarTrabajo(const QString& texto)
{
    trabajos_.append(texto);
    ponerTrabajando(texto);
}

// Jobs may end in any order. With A and then B running, ending A leaves B shown, while ending B
// brings A back. Only one equal entry is removed, so a text taken twice must be released twice.
void EdicionVideo::soltarTrabajo(const QString& texto)
{
    trabajos_.removeOne(texto);
    ponerTrabajando(trabajos_.isEmpty() ? std::nullopt : std::optional<QString>(trabajos_.last()));
}

// Undo and redo.

void EdicionVideo::notificarHistorial()
{
    emit historialCambio();
    emit cambio();
}

// These four fields are all that undo restores; selection, tool and steps are not part of it. A
// field added to the edit needs a place both here and in aplicar.
EdicionVideo::Instantanea EdicionVideo::tomarInstantanea() const
{
    return {piezas_, superpuestos_, musica_, ajustes_};
}

// Each setter signals by itself, so a slot running in between can see restored pieces beside
// overlays that are not restored yet.
void EdicionVideo::aplicar(const Instantanea& instantanea)
{
    ponerPiezas(instantanea.piezas);
    ponerSuperpuestos(instantanea.superpuestos);
    ponerMusica(instantanea.musica);
    ponerAjustes(instantanea.ajustes);
}

// Saves the state as it is now, so it must run before the change. historial_ and nombres_ grow
// together: the name at a position belongs to the snapshot at the same position. Signalling is
// left to the caller.
void EdicionVideo::apilar(const QString& nombre)
{
    historial_.append(tomarInstantanea());
    nombres_.append(nombre);
    // A new change makes every undone step unreachable.
    rehechos_.clear();
    // Its number is a position in the redo stack, which has just been emptied.
    ultimoDeshecho_.reset();
    // Ends any open group; otherwise a grouped change after this step would be absorbed into it
    // and could not be undone apart.
    ultimoGuardado_.reset();
}

void EdicionVideo::recordar(const QString& nombre)
{
    apilar(nombre);
    notificarHistorial();
}

// Joins a run of changes with the same key into one undo step, keeping the snapshot from before
// the first. Changes at 0, 1.5 and 3 s form one step, since each gap is under 2000 ms; the next at
// 5 s is exactly 2000 ms later and opens another. A different key also opens a new step.
void EdicionVideo::recordarAgrupando(const QString& nombre, const QString& clave)
{
    const QDateTime ahora = reloj_->ahora();
    // If the clock is set back the difference is negative, which still counts as within the
    // window.
    if (ultimoGuardado_ && ultimoGuardado_->clave == clave && ultimoGuardado_->cuando.msecsTo(ahora) < ventanaGrupoMs) {
        // The window starts again: a drag that keeps moving stays one step however long it lasts.
        ultimoGuardado_->cuando = ahora;
        notificarHistorial();
        return;
    }
    apilar(nombre);
    // Set after apilar, which clears it.
    ultimoGuardado_ = UltimoGuardado{clave, ahora};
    notificarHistorial();
}

// Moves the present state to the redo stack and restores the last snapshot. Returns false, with
// nothing changed, when there is no step to undo.
bool EdicionVideo::deshacer()
{
    if (historial_.isEmpty())
        return false;
    // Read before the stacks move and before ultimo_ is cleared below, since rehacer will need it.
    const std::optional<Ultimo> vigente = ultimoVigente();
    const Instantanea anterior = historial_.takeLast();
    const QString nombre = nombres_.isEmpty() ? QString() : nombres_.takeLast();
    rehechos_.append({tomarInstantanea(), nombre});
    // Remembers at which height of the redo stack the cut lies. Undone first, it is tagged 1; a
    // further undo without a current cut raises the stack to 2 but leaves the tag, so only the
    // redo that starts from height 1 brings the cut back.
    if (vigente)
        ultimoDeshecho_ = std::pair{rehechos_.size(), *vigente};
    ultimoGuardado_.reset();
    notificarHistorial();
    aplicar(anterior);
    // The cut that `ajustar` would refine is gone with the step.
    ponerUltimo(std::nullopt);
    // The restored lists may lack the selected item, for instance when the undone step had added
    // it.
    revisarSeleccion();
    empezarReconstruccion();
    return true;
}

// The mirror of deshacer: the present state goes back on the undo stack under the same name, and
// the remaining undone steps stay available. It does not go through apilar, which would empty
// them.
void EdicionVideo::rehacer()
{
    if (rehechos_.isEmpty())
        return;
    // Compared before takeLast, because the tag was written with this step still counted.
    const bool conCorte = ultimoDeshecho_ && ultimoDeshecho_->first == rehechos_.size();
    const auto [siguiente, nombre] = rehechos_.takeLast();
    historial_.append(tomarInstantanea());
    nombres_.append(nombre);
    ultimoGuardado_.reset();
    notificarHistorial();
    aplicar(siguiente);
    // The cut is back, and with it what `ajustar` refines.
    if (conCorte) {
        ponerUltimo(ultimoDeshecho_->second);
        // The cut is tied to the present length of the history, measured after the redone step was
        // put back.
        largoUltimo_ = historial_.size();
    }
    revisarSeleccion();
    empezarReconstruccion();
}

// Names the step that deshacer would take back; nothing when there is none.
std::optional<QString> EdicionVideo::obtenerNombreDeshacer() const
{
    if (nombres_.isEmpty())
        return std::nullopt;
    return nombres_.last();
}

std::optional<QString> EdicionVideo::obtenerNombreRehacer() const
{
    if (rehechos_.isEmpty())
        return std::nullopt;
    return rehechos_.last().second;
}

// Drops the ways back and forward but leaves the edit itself as it stands.
void EdicionVideo::vaciarHistorial()
{
    historial_.clear();
    nombres_.clear();
    rehechos_.clear();
    ultimoGuardado_.reset();
    notificarHistorial();
}

// Clears a selection whose item is gone. It must follow any change that can remove items, such as
// undo, redo or the joining of pieces.
void EdicionVideo::revisarSeleccion()
{
    if (!seleccion_)
        return;
    bool existe = false;
    switch (seleccion_->caso) {
    case Seleccion::Caso::pieza:
    case Seleccion::Caso::transicion:  // selected by the piece it leads into
        existe = contiene(piezas_, seleccion_->id);
        break;
    case Seleccion::Caso::superpuesto:
        existe = contiene(superpuestos_, seleccion_->id);
        break;
    case Seleccion::Caso::musica:
        existe = contiene(musica_, seleccion_->id);
        break;
    }
    if (!existe)
        ponerSeleccion(std::nullopt);
}

// Preview.

void EdicionVideo::empezarReconstruccion(std::optional<double> tiempo)
{
    // A turn of its own: the edit is in place when the caller returns, the preview follows.
    QMetaObject::invokeMethod(this, [this, tiempo] { reconstruir(tiempo); }, Qt::QueuedConnection);
}

// The time is in the source video; without one, the player's present position is kept.
QCoro::Task<> EdicionVideo::reconstruir(std::optional<double> tiempo)
{
    co_await reconstruirHacia(tiempo, std::nullopt);
}

// The time is in the edited video, as seen on the player's timeline, and is used as it comes.
QCoro::Task<> EdicionVideo::reconstruirEnPantalla(double tiempo)
{
    co_await reconstruirHacia(std::nullopt, tiempo);
}

// tiempo counts in the source and enPantalla in the edited video; if both come, enPantalla decides
// where playback lands. The first part runs without suspending and tidies piezas_, even with no
// player. The part after the build runs later, when the session may have changed or gone.
QCoro::Task<> EdicionVideo::reconstruirHacia(std::optional<double> tiempo, std::optional<double> enPantalla)
{
    // The cut list as the player plays it: neighbours that play as one are joined, and the edited
    // timeline never opens with a transition. Tidying is not an undo step.
    QList<Pieza> unidas;
    unidas.reserve(piezas_.size());
    for (const Pieza& pieza : std::as_const(piezas_))
        agregarPiezaUniendo(unidas, pieza);
    if (!unidas.isEmpty())
        unidas.first().transicion.reset();
    ponerPiezas(unidas);
    // A joined piece keeps the id of its first part, so a selection of the second part no longer
    // exists.
    revisarSeleccion();
    // Numbers this rebuild. If number 5 starts while 4 is still building, 4 finds a different
    // number on resuming and stops, so an old composition cannot replace a newer one.
    const quint64 generacion = ++generacionReconstruccion_;
    // The callback expects source time. The conversion runs here because it has to use the cut
    // list already tidied.
    if (enPantalla && !tiempo)
        tiempo = pasarATiempoFuente(*enPantalla);
    if (alReconstruir_)
        alReconstruir_(tiempo);

    double destino = 0;
    if (enPantalla) {
        destino = *enPantalla;
    } else if (tiempo) {
        // Depends on the joined pieces stored above, so it cannot move before ponerPiezas.
        destino = pasarATiempoEditado(*tiempo);
    } else {
        destino = obtenerTiempoReproductor();
        // A player may report a position that is not a number; it then starts from the beginning.
        if (!std::isfinite(destino) || destino < 0)
            destino = 0;
    }
    // Without sources or a player there is nothing to show, but the cut list is already tidied and
    // the callback has run.
    if (fuentes_.isEmpty() || !reproductor_)
        co_return;

    // A copy for the screen only: comparing and cropping alter what is shown, never piezas_ or the
    // undo history.
    QList<Pieza> mostradas;
    mostradas.reserve(piezas_.size());
    for (const Pieza& pieza : std::as_const(piezas_)) {
        // Comparing wins over cropping when both are on, and shows the pieces without their edits.
        if (comparando_) {
            mostradas.append(quitarAspecto(pieza));
        } else {
            Pieza copia = pieza;
            // The crop tool drags its rectangle over the whole frame.
            if (recortando_)
                copia.geometria.recorte.reset();
            mostradas.append(copia);
        }
    }
    // Cropping also uses the neutral settings, so the chosen format does not reshape the frame
    // under the crop rectangle.
    const AjustesVideo ajustes = comparando_ || recortando_ ? ajustesSinCambios() : ajustes_;
    const QList<ComposicionVideo::Zona> zonas = comparando_ ? QList<ComposicionVideo::Zona>() : calcularZonasDifuminadas();

    // The session may be destroyed while the build is awaited; after that no member may be read
    // before this pointer is checked.
    QPointer<EdicionVideo> yo(this);
    ComposicionVideo::Resultado resultado;
    try {
        resultado = co_await ComposicionVideo::construir(fuentes_, mostradas, musica_, ajustes, zonas);
    } catch (const std::exception&) {
        // The previous item stays; the build's reasons are for the export to tell.
        co_return;
    }
    // The session is checked first, since the other two conditions read its members. The player
    // may have been detached during the build.
    if (!yo || generacion != generacionReconstruccion_ || !reproductor_)
        co_return;

    ponerTamanoVideo(QSizeF(resultado.tamano));
    // Looks at the session's own format, not at the neutral settings used for comparing or
    // cropping: a size built while another format is chosen is not stored as the original one.
    if (ajustes_.formato == AjustesVideo::Formato::original)
        ponerTamanoOriginal(QSizeF(resultado.tamano));
    // Keeps the position inside the new video: a destination of 12 s in a result of 10 s lands on
    // 10. The duration is read here because the result is moved away below.
    const double segundos = std::max(0.0, ComposicionVideo::redondearTiempo(std::min(resultado.duracion, destino)));
    QPointer<ReproductorVideo> reproductor = reproductor_;
    co_await reproductor->reemplazar(std::move(resultado), segundos);
}

void EdicionVideo::agregarPiezaUniendo(QList<Pieza>& lista, const Pieza& pieza) const
{
    if (!lista.isEmpty()) {
        Pieza& ultima = lista.last();
        // Under 0.01 s apart; the margin keeps a gap written as 0.01 from joining by rounding.
        const bool tocan = std::abs(ultima.fin - pieza.inicio) < 0.01 - 1e-9;
        // A cut the user made, a transition or a different look keeps the pieces apart. So does a
        // different source: two files can meet at the same time and still not be one shot.
        if (tocan && ultima.tenerMismoAspecto(pieza) && !pieza.corteAntes && !pieza.transicion
            && obtenerIndiceFuente(ultima) == obtenerIndiceFuente(pieza)) {
            ultima.fin = pieza.fin;
            return;
        }
    }
    lista.append(pieza);
}

// The settings used for the preview while comparing or cropping; the user's own stay in ajustes_.
AjustesVideo EdicionVideo::ajustesSinCambios()
{
    AjustesVideo ajustes;
    ajustes.formato = AjustesVideo::Formato::original;
    ajustes.encaje = AjustesVideo::Encaje::encajar;
    ajustes.fondo = AjustesVideo::Fondo::negro;
    ajustes.fps = 30;
    ajustes.ladoMaximo.reset();
    return ajustes;
}

// Builds a fresh piece instead of clearing a copy. Only id, source range and speed carry over, so
// the comparison shows the same stretch at the same pace without the other edits.
EdicionVideo::Pieza EdicionVideo::quitarAspecto(const Pieza& pieza)
{
    Pieza neutra;
    neutra.id = pieza.id;
    neutra.inicio = pieza.inicio;
    neutra.fin = pieza.fin;
    neutra.velocidad = pieza.velocidad;
    neutra.mudo = false;
    neutra.corteAntes = false;
    neutra.opacidad = 1;
    neutra.volumen = 1;
    neutra.transicion.reset();
    neutra.duracionTransicion = 0.6;
    neutra.recorte.reset();
    neutra.color = ColorTramo();
    neutra.geometria = Geometria();
    return neutra;
}

// Restarts the wait at each call: edits at 0, 100 and 200 ms lead to one rebuild at about 450 ms.
// The turn object is the context of the scheduled call, and replacing it drops the earlier one.
void EdicionVideo::programarReconstruccion()
{
    // Null when no rebuild is pending, and deleting null does nothing.
    delete reconstruccion_.data();
    auto* turno = new QObject(this);
    reconstruccion_ = turno;
    reloj_->programar(esperaReconstruccion, turno, [this, turno] {
        // Forgotten before the rebuild starts, so a slot that schedules another one does not
        // delete the object whose call is still running. For the same reason it goes through
        // deleteLater.
        reconstruccion_.clear();
        turno->deleteLater();
        reconstruir();
    });
}

void EdicionVideo::ponerAlReconstruir(std::function<void(std::optional<double>)> alReconstruir)
{
    alReconstruir_ = std::move(alReconstruir);
}

// A real player comes first, then the function given in its place; with neither the time is 0. The
// value is passed on unchecked, which is why obtenerCabezal filters it.
double EdicionVideo::obtenerTiempoReproductor() const
{
    if (reproductor_)
        return reproductor_->tiempoActual();
    return tiempoReproductor_ ? tiempoReproductor_() : 0;
}

// The player's time made fit for use as a position: NaN, infinite and negative values become 0.
double EdicionVideo::obtenerCabezal() const
{
    const double t = obtenerTiempoReproductor();
    return std::isfinite(t) && t > 0 ? t : 0;
}

void EdicionVideo::ponerReproductor(std::function<double()> tiempoActual)
{
    tiempoReproductor_ = std::move(tiempoActual);
}

// Null detaches the player, and rebuilds then stop before composing. Attaching one does not start
// a rebuild; the caller has to ask for it.
void EdicionVideo::ponerReproductor(ReproductorVideo* reproductor)
{
    if (reproductor_ == reproductor)
        return;
    reproductor_ = reproductor;
    emit reproductorCambio();
}

void EdicionVideo::ponerExportacion(std::function<void()> cancelar)
{
    cancelarExportacion_ = std::move(cancelar);
}

// Does nothing while no cancel function is set.
void EdicionVideo::cancelarExportacion()
{
    if (cancelarExportacion_)
        cancelarExportacion_();
}

// Services.

double EdicionVideo::obtenerDuracionEditada() const
{
    return ComposicionVideo::calcularDuracion(ComposicionVideo::ubicarPiezas(piezas_));
}

// The thumbnail in force at t. The 0.01 s margin forgives small differences: with thumbnails at 0,
// 1 and 2 s, 0.995 already gives the one at 1. Times before the first give the first, and only an
// empty list gives nothing. It relies on the order kept by ponerMiniaturas.
std::optional<QImage> EdicionVideo::buscarMiniatura(double t) const
{
    if (miniaturas_.isEmpty())
        return std::nullopt;
    // The highest index whose time is at most x; the first when all are later.
    const double x = t + 0.01;
    qsizetype bajo = 0;
    qsizetype alto = miniaturas_.size() - 1;
    while (bajo < alto) {
        // Rounded up on purpose: with bajo and alto next to each other, rounding down would give
        // bajo again and the loop would never end.
        const qsizetype medio = (bajo + alto + 1) / 2;
        if (x >= miniaturas_[medio].t)
            bajo = medio;
        else
            alto = medio - 1;
    }
    return miniaturas_[bajo].imagen;
}

QList<ComposicionVideo::Zona> EdicionVideo::calcularZonasDifuminadas() const
{
    return ComposicionVideo::zonasDifuminadas(superpuestos_);
}

// Talking to the user and to the decision model.

namespace {

// The object under `clave`, when there is one.
std::optional<QJsonObject> objetoEn(const QJsonObject& objeto, const QString& clave)
{
    // A missing key yields an undefined value, which is no object either, so both cases end as
    // nothing.
    const QJsonValue valor = objeto.value(clave);
    if (!valor.isObject())
        return std::nullopt;
    return valor.toObject();
}

// How a key of the decision reads in the log.
QString etiquetaDeClave(const QString& clave, const QList<EdicionVideo::Paso::Opcion>& opciones)
{
    // Operations are tried first, then adjustments, then the options offered. An option whose
    // value equals an operation's raw name therefore reads as the operation.
    if (const auto operacion = desdeValorCrudo<EdicionVideo::Operacion>(clave))
        return obtenerNombre(*operacion);
    if (const auto ajuste = desdeValorCrudo<EdicionVideo::Ajuste>(clave)) {
        switch (*ajuste) {
        case EdicionVideo::Ajuste::mas: return QStringLiteral("Un poco más");
        case EdicionVideo::Ajuste::menos: return QStringLiteral("Un poco menos");
        case EdicionVideo::Ajuste::antes: return QStringLiteral("Que empiece antes");
        case EdicionVideo::Ajuste::despues: return QStringLiteral("Que empiece después");
        }
    }
    // A key that matches no option is logged as it came.
    QString texto = clave;
    for (const auto& opcion : opciones) {
        if (opcion.valor == clave) {
            texto = opcion.etiqueta;
            break;
        }
    }
    // A spoken sentence offered as an option comes whole; the log keeps its beginning.
    return primerosCaracteres(texto, 38);
}

QString dosDecimales(double valor)
{
    return QString::asprintf("%.2f", valor);
}

} // namespace

// Steps are addressed by index, but a new list can put another step at the same index. Code that
// resumes later compares this id to tell them apart.
std::optional<QUuid> EdicionVideo::idDePaso(int indice) const
{
    if (indice < 0 || indice >= pasos_.size())
        return std::nullopt;
    return pasos_[indice].id;
}

// A step without a record passes no id to the log.
void EdicionVideo::anotarTraza(int indice, Bitacora::Traza::Tipo tipo, const QString& texto)
{
    const auto registro = registros_.constFind(indice);
    Bitacora::compartida().agregarTraza(registro == registros_.cend() ? std::nullopt : std::optional(*registro),
                                        tipo, texto);
}

// Asks the decision service to rank the options and says whether the answer is sure enough to act
// on. The texts and options are taken by value because the coroutine outlives the call, and
// references could dangle after the first wait. Failures of the request pass through to whoever
// awaits it.
QCoro::Task<EdicionVideo::Decision> EdicionVideo::consultarServicio(int indice, QString pedido, QString pregunta,
                                                                     QList<Paso::Opcion> opciones)
{
    // If two options share a value, the first label is the one sent.
    QJsonObject textos;
    for (const Paso::Opcion& opcion : std::as_const(opciones)) {
        if (!textos.contains(opcion.valor))
            textos.insert(opcion.valor, opcion.etiqueta);
    }
    const QJsonObject cuestion{{QStringLiteral("type"), QStringLiteral("choice")},
                               {QStringLiteral("ask"), pregunta},
                               {QStringLiteral("options"), textos}};
    const QJsonObject cuerpo{{QStringLiteral("state"), QStringLiteral("Quiero editar mi vídeo: ") + pedido},
                             {QStringLiteral("questions"), QJsonObject{{QStringLiteral("q"), cuestion}}}};

    // The reply may come after the session closed or after a new source replaced its steps.
    const QPointer<EdicionVideo> yo(this);
    const std::optional<QUuid> paso = idDePaso(indice);

    QJsonObject respuesta;
    // With a key the session calls the API directly; without one the request goes through
    // Servidor. Both replies are read the same way below.
    if (llave_) {
        // Named before it is awaited: GCC 12 mishandles temporaries inside co_await.
        auto llamada = API::pedirAPI(API::unirRuta(API::baseAPI(), QStringLiteral("v1/decide")), QStringLiteral("POST"),
                                     llave_, cuerpo, std::nullopt, API::clienteCompartido());
        const QByteArray bytes = co_await llamada;
        // JSON that is no object reads as an empty one.
        respuesta = Json::leer(bytes).toObject();
    } else {
        auto llamada = Servidor::decidir(cuerpo);
        respuesta = co_await llamada;
    }

    // From here on the code uses locals and shared objects; the session is touched again only
    // behind the check at the end.
    const auto respuestas = objetoEn(respuesta, QStringLiteral("answers"));
    const auto q = respuestas ? objetoEn(*respuestas, QStringLiteral("q")) : std::nullopt;
    const auto probabilidades = q ? objetoEn(*q, QStringLiteral("probabilities")) : std::nullopt;
    if (!probabilidades)
        throw Falla(QStringLiteral("Tavro no respondió."));

    // Entries whose probability is not a number are left out, so the list can end up empty
    // although a reply came.
    QList<std::pair<QString, double>> pares;
    for (auto it = probabilidades->begin(); it != probabilidades->end(); ++it) {
        if (it.value().isDouble())
            pares.append({it.key(), it.value().toDouble()});
    }
    // Highest probability first; equal ones keep the order in which the object lists them.
    std::stable_sort(pares.begin(), pares.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    const QJsonValue valorConfianza = q->value(QStringLiteral("confidence"));
    // A missing or non-numeric confidence counts as 0, which falls short of any threshold above 0.
    const double confianza = valorConfianza.isDouble() ? valorConfianza.toDouble() : 0;
    // Read at every reply: a threshold changed in the monitor counts from the next one.
    const ReglasVideo::Datos& reglas = ReglasVideo::compartida().datos();
    // The threshold depends on the wording: a question containing "parte" in lower case uses
    // seguroParte, any other seguroOperacion. Rewording a question can therefore change how sure
    // the answer must be.
    const double umbral = pregunta.contains(QStringLiteral("parte")) ? reglas.seguroParte : reglas.seguroOperacion;
    const QJsonValue abstencion = q->value(QStringLiteral("abstain"));
    const bool abstiene = abstencion.isBool() && abstencion.toBool();

    Decision decision;
    // All keys are handed over in order, also when the answer is not sure, so the caller still has
    // the ranking.
    for (const auto& par : std::as_const(pares))
        decision.claves.append(par.first);
    // Callers act on the first key: a sure reply without one is no answer.
    decision.actuar = !abstiene && !pares.isEmpty() && confianza >= umbral;

    QStringList entradas;
    for (qsizetype i = 0; i < std::min<qsizetype>(pares.size(), 3); ++i)
        entradas << etiquetaDeClave(pares[i].first, opciones) + QLatin1Char(' ') + dosDecimales(pares[i].second);
    // The figures are rounded but the decision is not: a confidence of 0.699 against 0.70 is
    // logged as 0.70 and still ends in "duda (pide 0.70)".
    const QString linea = QStringLiteral("Tavro · ") + pregunta + QStringLiteral(" → ") + entradas.join(QStringLiteral(" · "))
                          + QStringLiteral(" · confianza ") + dosDecimales(confianza)
                          + (decision.actuar ? QStringLiteral(" → actúa")
                                             : QStringLiteral(" → duda (pide ") + dosDecimales(umbral) + QLatin1Char(')'));
    // Written only if the step at this index is the one that asked; otherwise the line would land
    // in another request's record. The decision is returned either way.
    if (yo && yo->idDePaso(indice) == paso)
        yo->anotarTraza(indice, Bitacora::Traza::Tipo::tavro, linea);
    co_return decision;
}

// Turns a step into a question and calls alElegir with the value of the chosen option. An index
// without a step is ignored, and then alElegir is never called.
void EdicionVideo::preguntarEnPaso(int indice, const QString& pregunta, const QList<Paso::Opcion>& opciones,
                                   std::function<void(const QString&)> alElegir)
{
    if (indice < 0 || indice >= pasos_.size())
        return;
    // The changes are made on a copy; ponerPasos publishes them in one go at the end.
    QList<Paso> pasos = pasos_;
    Paso& paso = pasos[indice];
    paso.tipo = Paso::Tipo::pregunta;
    paso.texto = pregunta;
    paso.icono = QStringLiteral("help");
    paso.opciones = opciones;

    QStringList etiquetas;
    for (const Paso::Opcion& opcion : opciones)
        etiquetas << opcion.etiqueta;
    anotarTraza(indice, Bitacora::Traza::Tipo::pregunta, pregunta + QLatin1Char(' ') + etiquetas.join(QStringLiteral(" · ")));

    // One answer per question: a second click on its way, or another row of the same question,
    // finds it taken.
    auto respondida = std::make_shared<bool>(false);
    // The steps, and this handler with them, are copied from list to list. The flag is shared so
    // that an answer through one copy closes the question in all of them, and the id ties the
    // handler to this step rather than to its index.
    paso.alElegir = [yo = QPointer<EdicionVideo>(this), indice, id = paso.id, opciones, respondida,
                     alElegir = std::move(alElegir)](const QString& clave) {
        // A question left over from a closed session or from replaced steps answers nothing.
        if (!yo || yo->idDePaso(indice) != id || *respondida)
            return;
        *respondida = true;
        // Changing the steps may release this very handler and the key it was given: nothing of
        // either is touched afterwards.
        EdicionVideo* sesion = yo;
        const QString elegida = clave;
        const auto seguir = alElegir;
        const int i = indice;
        QString etiqueta = elegida;
        for (const Paso::Opcion& opcion : opciones) {
            if (opcion.valor == elegida) {
                etiqueta = opcion.etiqueta;
                break;
            }
        }
        sesion->anotarTraza(i, Bitacora::Traza::Tipo::eleccion, QStringLiteral("Elegiste: ") + etiqueta);
        // The index is valid here, because the check above found the step with the expected id at
        // it. Signals sent later could change that, so the list is copied and edited before any go
        // out.
        QList<Paso> pasos = sesion->pasos_;
        // The options go and the step shows as thinking before the work continues, so the
        // continuation starts from a step that no longer asks.
        pasos[i].opciones.clear();
        pasos[i].tipo = Paso::Tipo::pensando;
        sesion->ponerPasos(pasos);
        if (seguir)
            seguir(elegida);
    };
    ponerPasos(pasos);
}

// Ends the record in the log first and then shows the final text in the step. The operation is
// passed to the log only when the step ended as done, so a failed or abandoned one is recorded
// without it.
void EdicionVideo::cerrarPaso(int indice, Paso::Tipo tipo, const QString& texto, const std::optional<QString>& icono)
{
    if (indice < 0 || indice >= pasos_.size())
        return;
    const auto registro = registros_.constFind(indice);
    const auto operacion = operacionDe_.constFind(indice);
    Bitacora::compartida().terminar(
        registro == registros_.cend() ? std::nullopt : std::optional(*registro), texto,
        tipo == Paso::Tipo::hecho && operacion != operacionDe_.cend() ? std::optional(*operacion) : std::nullopt);
    QList<Paso> pasos = pasos_;
    Paso& paso = pasos[indice];
    paso.tipo = tipo;
    paso.texto = texto;
    paso.icono = icono;
    paso.opciones.clear();
    ponerPasos(pasos);
}

// Gives a closing function that may be called after the session has gone or its steps have been
// replaced; it then does nothing.
std::function<void(EdicionVideo::Paso::Tipo, const QString&, const std::optional<QString>&)>
EdicionVideo::prepararCierre(int indice)
{
    return [yo = QPointer<EdicionVideo>(this), indice, id = idDePaso(indice)](
               Paso::Tipo tipo, const QString& texto, const std::optional<QString>& icono) {
        // The id is tested for presence as well: for an index with no step both sides would be
        // empty and compare equal.
        if (yo && id && yo->idDePaso(indice) == id)
            yo->cerrarPaso(indice, tipo, texto, icono);
    };
}

// The operation table.

QString darIcono(EdicionVideo::Operacion operacion)
{
    using O = EdicionVideo::Operacion;
    // Without a default branch, a compiler that checks enum switches can point out an operation
    // added without an icon. A value outside the list ends in an empty name.
    switch (operacion) {
    case O::quitar: return QStringLiteral("trash");
    case O::dejar: return QStringLiteral("film");
    case O::silenciar: return QStringLiteral("volume-mute");
    case O::acelerar: return QStringLiteral("play-forward");
    case O::dividir: return QStringLiteral("cut");
    case O::silencios: return QStringLiteral("pause");
    case O::deshacer: return QStringLiteral("arrow-undo");
    case O::ajustar: return QStringLiteral("swap-horizontal");
    case O::texto: return QStringLiteral("text");
    case O::estampa: return QStringLiteral("happy");
    case O::transicion: return QStringLiteral("layers");
    case O::imagen: return QStringLiteral("image");
    case O::musica: return QStringLiteral("musical-notes");
    case O::clip: return QStringLiteral("film");
    case O::formato: return QStringLiteral("crop");
    case O::fondo: return QStringLiteral("person");
    case O::efecto: return QStringLiteral("color-palette");
    case O::dibujar: return QStringLiteral("pencil");
    }
    return {};
}

// Asks the installed lookup for the rule's name and falls back to the raw name, both when no
// lookup is set and when it knows no such operation.
QString obtenerNombre(EdicionVideo::Operacion operacion)
{
    const QString crudo = valorCrudo(operacion);
    if (const auto& buscar = nombresDeReglas()) {
        if (std::optional<QString> nombre = buscar(crudo))
            return *nombre;
    }
    return crudo;
}

// Replaces the lookup for all later calls of obtenerNombre; an empty function brings back the raw
// names.
void usarNombresDeReglas(std::function<std::optional<QString>(const QString&)> buscar)
{
    nombresDeReglas() = std::move(buscar);
}

// Fractions are dropped, not rounded, and there are no hours: 75.9 gives "1:15" and 3725 gives
// "62:05". Negative, infinite and NaN values give "0:00".
QString formatearMinutosSegundos(double segundos)
{
    if (!std::isfinite(segundos) || segundos < 0)
        return QStringLiteral("0:00");
    // Far beyond any media length, and still inside the integer.
    const auto s = static_cast<qint64>(std::floor(std::min(segundos, 1e15)));
    return QString::asprintf("%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
}
