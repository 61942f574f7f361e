/*
 * Keeps a window's ordered tabs and the id of the front one, steps the working overlay through its
 * timed phases, and saves tabs to the preference store as JSON. A changed field is written first
 * and its signal sent after, so a slot reads the new value. Closing goes from cerrar through the
 * optional guard to quitar, which also picks the next front tab. empezarTrabajo and
 * terminarTrabajo share portalDesde_, the start time by which a delayed step knows its own job.
 * Saving runs from guardar through Guardada::desde and toJson; the way back is
 * cargarPestanasGuardadas, fromJson, then restaurar.
 */
#include "app/Pestanero.h"

#include "app/RelojTareas.h"
#include "platform/Preferencias.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWidget>
#include <cmath>

namespace {

// Milliseconds, like the two below: the least time the overlay shows as working, even for a job
// that ends at once.
constexpr qint64 kMinimoTrabajando = 400;
constexpr qint64 kAbriendo = 700;
// A job that has not ended after this long loses its overlay.
constexpr qint64 kVigilancia = 45000;

const QString kClavePestanas = QStringLiteral("pestanasGuardadas");
const QString kClaveDelante = QStringLiteral("pestanaDelante");

// Returns true only when the value differed; the setters emit on that result, so setting the same
// value twice notifies once.
template <typename T>
bool poner(T& campo, const T& valor)
{
    if (campo == valor)
        return false;
    campo = valor;
    return true;
}

// The saved form has no braces and is in capitals; QUuid::fromString in fromJson reads it back, as
// it takes either case and does not need the braces.
QString textoUuid(const QUuid& u)
{
    return u.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// ---- Pestana ----

Pestanero::Pestana::Pestana(std::optional<QString> inicial) : id_(QUuid::createUuid()), inicial_(std::move(inicial)) {}

// The tab gets no QObject parent: the shared pointers alone own it, and a parent would delete it a
// second time.
Pestanero::PestanaPtr Pestanero::Pestana::crear(std::optional<QString> inicial)
{
    return std::make_shared<Pestana>(std::move(inicial));
}

void Pestanero::Pestana::ponerTitulo(const QString& v)
{
    if (poner(titulo_, v))
        emit tituloCambio();
}

void Pestanero::Pestana::ponerIcono(std::optional<QString> v)
{
    if (poner(icono_, v))
        emit iconoCambio();
}

void Pestanero::Pestana::ponerNombrePropio(std::optional<QString> v)
{
    if (poner(nombrePropio_, v))
        emit nombrePropioCambio();
}

void Pestanero::Pestana::ponerCreacion(std::optional<QUuid> v)
{
    if (poner(creacion_, v))
        emit creacionCambio();
}

void Pestanero::Pestana::ponerArchivoPendiente(std::optional<QUrl> v)
{
    if (poner(archivoPendiente_, v))
        emit archivoPendienteCambio();
}

void Pestanero::Pestana::ponerPresentacion(std::optional<qint64> v)
{
    if (poner(presentacion_, v))
        emit presentacionCambio();
}

void Pestanero::Pestana::ponerLugar(const QString& v)
{
    if (poner(lugar_, v))
        emit lugarCambio();
}

void Pestanero::Pestana::ponerLugares(const QList<Lugar>& v)
{
    if (poner(lugares_, v))
        emit lugaresCambio();
}

// A std::function cannot be compared with another, so this setter replaces it every time and sends
// no signal.
void Pestanero::Pestana::ponerIr(std::function<void(const QString&)> ir)
{
    ir_ = std::move(ir);
}

// ---- Pestanero ----

Pestanero::Pestanero(std::optional<QString> inicial, RelojTareas* reloj, QObject* padre)
    : QObject(padre), reloj_(reloj ? *reloj : RelojTareas::real())
{
    auto primera = Pestana::crear(std::move(inicial));
    delante_ = primera->id();
    pestanas_.append(primera);
    portalDesde_ = reloj_.ahoraMs();
}

// The id is stored without a lookup. With one that matches no tab, pestanaDelante() returns null.
void Pestanero::ponerDelante(const QUuid& id)
{
    if (poner(delante_, id))
        emit delanteCambio();
}

void Pestanero::ponerConBarra(bool v)
{
    if (poner(conBarra_, v))
        emit conBarraCambio();
}

void Pestanero::ponerEditando(std::optional<QUuid> id, std::optional<Muelle> muelle)
{
    if (editando_ == id)
        return;
    // The spring is stored before the signal so that a slot can read muelleEditando() for this
    // very change. Setting the id already held returns above and leaves the old spring in place.
    editando_ = id;
    muelleEditando_ = muelle;
    emit editandoCambio();
}

void Pestanero::ponerMarco(const QUuid& id, const QRectF& marco)
{
    auto it = marcos_.find(id);
    if (it != marcos_.end() && *it == marco)
        return;
    marcos_.insert(id, marco);
    emit marcosCambio();
}

void Pestanero::ponerPortal(std::optional<Portal> p)
{
    if (poner(portal_, p))
        emit portalCambio();
}

void Pestanero::ponerPortalTexto(std::optional<QString> t)
{
    if (poner(portalTexto_, t))
        emit portalTextoCambio();
}

void Pestanero::ponerVentana(const QRectF& r)
{
    if (poner(ventana_, r))
        emit ventanaCambio();
}

Pestanero::PestanaPtr Pestanero::pestana(const QUuid& id) const
{
    for (const auto& p : pestanas_)
        if (p->id() == id)
            return p;
    return nullptr;
}

Pestanero::PestanaPtr Pestanero::pestanaDelante() const
{
    return pestana(delante_);
}

// Returns -1 for an unknown id; agregar relies on that to refuse duplicates, cerrar and quitar to
// ignore tabs already gone.
int Pestanero::indice(const QUuid& id) const
{
    for (int i = 0; i < pestanas_.size(); ++i)
        if (pestanas_[i]->id() == id)
            return i;
    return -1;
}

// A null tab or one already in the list is ignored, and a duplicate is not brought to the front
// either.
void Pestanero::agregar(PestanaPtr p, bool alFrente)
{
    if (!p || indice(p->id()) >= 0)
        return;
    pestanas_.append(std::move(p));
    emit pestanasCambio();
    // The id is read from the list because p was moved from and is now empty.
    if (alFrente)
        ponerDelante(pestanas_.last()->id());
}

void Pestanero::cerrar(const QUuid& id)
{
    // With a single tab the id is not looked at: the active window is asked to close, whatever tab
    // was named.
    if (pestanas_.size() < 2) {
        // The last tab stays; its window closes as its close button would.
        if (QWidget* llave = QApplication::activeWindow())
            llave->close();
        return;
    }
    if (indice(id) < 0)
        return;
    if (guardiaCierre_) {
        // The guard may keep the function it was given and call it much later, so it holds a
        // QPointer and the tab's id, not an index that could shift. If the guard calls it and also
        // returns true, the second quitar finds no such tab and does nothing.
        QPointer<Pestanero> yo(this);
        if (!guardiaCierre_(id, [yo, id] {
                if (yo)
                    yo->quitar(id);
            }))
            return;
    }
    quitar(id);
}

void Pestanero::quitar(const QUuid& id)
{
    const int i = indice(id);
    // A held close that goes on once the other tabs are gone keeps the window's last tab.
    if (i < 0 || pestanas_.size() < 2)
        return;
    // The panel closes without a spring, while its tab is still in the list.
    if (editando_ == id)
        ponerEditando(std::nullopt, std::nullopt);
    pestanas_.removeAt(i);
    // Slots of this signal run while delante_ may still name the removed tab, so pestanaDelante()
    // can be null until the next step.
    emit pestanasCambio();
    // The tab that slid into the freed position comes to the front, or the new last one. From A,
    // B, C, closing B (1) gives C; closing C (2) gives min(2, 1) = 1, which is B.
    if (delante_ == id)
        ponerDelante(pestanas_[std::min<int>(i, pestanas_.size() - 1)]->id());
}

void Pestanero::moverDelante(int desde, int paso)
{
    const int n = pestanas_.size();
    if (n == 0)
        return;
    // In C++ the remainder of a negative number is negative, hence the added n. With 3 tabs, desde
    // 0 and paso -1: -1 % 3 is -1, plus 3 is 2, the last tab.
    const int i = (((desde + paso) % n) + n) % n;
    ponerDelante(pestanas_[i]->id());
}

void Pestanero::empezarTrabajo(bool animado)
{
    if (portal_)
        return;
    const qint64 inicio = reloj_.ahoraMs();
    // Start and animation flag are set before ponerPortal, whose signal leads listeners to read
    // them.
    portalDesde_ = inicio;
    portalAnimado_ = animado;
    ponerPortal(Portal::trabajando);
    // The watchdog is never cancelled: comparing the start keeps it off a later overlay.
    QPointer<Pestanero> yo(this);
    reloj_.despues(kVigilancia, this, [yo, inicio] {
        if (!yo || yo->portal_ != Portal::trabajando || yo->portalDesde_ != inicio)
            return;
        yo->ponerPortal(std::nullopt);
        yo->ponerPortalTexto(std::nullopt);
    });
}

void Pestanero::terminarTrabajo()
{
    if (portal_ != Portal::trabajando)
        return;
    // What is left of the minimum time. A job of 150 ms waits 250 more; one of 1000 ms gives -600,
    // raised to 0 below.
    const qint64 resta = kMinimoTrabajando - (reloj_.ahoraMs() - portalDesde_);
    QPointer<Pestanero> yo(this);
    // Like the watchdog, the late steps act only on the overlay of this job: the overlay may have
    // been cleared meanwhile and a newer job started.
    const qint64 desde = portalDesde_;
    // If terminarTrabajo is called twice, the second run of this finds the overlay already opening
    // and stops.
    auto abrir = [yo, desde] {
        if (!yo || yo->portal_ != Portal::trabajando || yo->portalDesde_ != desde)
            return;
        yo->ponerPortal(Portal::abriendo);
        yo->ponerPortalTexto(std::nullopt);
        yo->reloj_.despues(kAbriendo, yo, [yo, desde] {
            if (yo && yo->portal_ == Portal::abriendo && yo->portalDesde_ == desde)
                yo->ponerPortal(std::nullopt);
        });
    };
    reloj_.despues(qMax<qint64>(resta, 0), this, abrir);
}

// ---- Saved tabs ----

Pestanero::Guardada Pestanero::Guardada::desde(const Pestana& p)
{
    Guardada g;
    // A tab that has not reported its place yet is saved with the one it was made from.
    g.lugar = !p.lugar().isEmpty() ? p.lugar() : p.inicial().value_or(QStringLiteral("inicio"));
    g.nombre = p.nombrePropio();
    g.creacion = p.creacion();
    g.presentacion = p.presentacion();
    return g;
}

QJsonObject Pestanero::Guardada::toJson() const
{
    // Optional members without a value are left out; fromJson reads a missing member and a null
    // one alike as empty.
    QJsonObject o;
    o.insert(QStringLiteral("lugar"), lugar);
    if (nombre)
        o.insert(QStringLiteral("nombre"), *nombre);
    if (creacion)
        o.insert(QStringLiteral("creacion"), textoUuid(*creacion));
    if (presentacion)
        o.insert(QStringLiteral("presentacion"), *presentacion);
    return o;
}

std::optional<Pestanero::Guardada> Pestanero::Guardada::fromJson(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    const QJsonValue lugar = o.value(QStringLiteral("lugar"));
    if (!lugar.isString())
        return std::nullopt;
    Guardada g;
    g.lugar = lugar.toString();

    const QJsonValue nombre = o.value(QStringLiteral("nombre"));
    if (nombre.isString())
        g.nombre = nombre.toString();
    else if (!nombre.isUndefined() && !nombre.isNull())
        return std::nullopt;

    const QJsonValue creacion = o.value(QStringLiteral("creacion"));
    if (creacion.isString()) {
        // Text that is no valid UUID comes back as the null UUID, which rejects the whole entry.
        const QUuid u = QUuid::fromString(creacion.toString());
        if (u.isNull())
            return std::nullopt;
        g.creacion = u;
    } else if (!creacion.isUndefined() && !creacion.isNull()) {
        return std::nullopt;
    }

    const QJsonValue presentacion = o.value(QStringLiteral("presentacion"));
    if (presentacion.isDouble()) {
        // JSON numbers arrive as doubles. The limit below lies under 2^53, up to which a double
        // holds every whole number exactly, so the cast loses nothing.
        const double d = presentacion.toDouble();
        // Only whole numbers in range are integers.
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.0e15)
            return std::nullopt;
        g.presentacion = static_cast<qint64>(d);
    } else if (!presentacion.isUndefined() && !presentacion.isNull()) {
        return std::nullopt;
    }
    return g;
}

// The store is chosen on the first call and kept for the run; setting the variable later has no
// effect.
Preferencias& Pestanero::defaultsPestanas()
{
    // A run with its own creations folder keeps its own tabs too.
    static Preferencias& almacen = qEnvironmentVariableIsSet("TAVRO_CREACIONES")
                                       ? Preferencias::suite(QStringLiteral("com.tavro.console.pruebas"))
                                       : Preferencias::compartidas();
    return almacen;
}

void Pestanero::guardar() const
{
    QJsonArray lista;
    for (const auto& p : pestanas_)
        lista.append(Guardada::desde(*p).toJson());
    Preferencias& almacen = defaultsPestanas();
    almacen.poner(kClavePestanas, QJsonDocument(lista).toJson(QJsonDocument::Compact));
    // The front tab is saved by position, since restored tabs get new ids. An id not in the list
    // gives -1, stored as 0.
    const int i = indice(delante_);
    almacen.poner(kClaveDelante, qMax(i, 0));
}

// All or nothing: a single bad entry discards the whole list, and an empty list counts as nothing
// saved.
std::optional<Pestanero::Cargadas> Pestanero::cargarPestanasGuardadas()
{
    Preferencias& almacen = defaultsPestanas();
    const QVariant valor = almacen.valor(kClavePestanas);
    if (!valor.isValid())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(valor.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    Cargadas c;
    for (const QJsonValue& v : doc.array()) {
        auto g = Guardada::fromJson(v);
        if (!g)
            return std::nullopt;
        c.guardadas.append(*g);
    }
    if (c.guardadas.isEmpty())
        return std::nullopt;
    // The position is not checked against the list here; restaurar clamps it.
    const QVariant d = almacen.valor(kClaveDelante);
    c.delante = d.isValid() ? d.toInt() : 0;
    return c;
}

void Pestanero::restaurar(const QList<Guardada>& guardadas, int delante)
{
    if (guardadas.isEmpty())
        return;
    QList<PestanaPtr> nuevas;
    for (const Guardada& g : guardadas) {
        // The saved place becomes the new tab's initial one while lugar() stays empty, so a save
        // made right after restoring still writes the same place through Guardada::desde.
        auto p = Pestana::crear(g.lugar);
        p->ponerNombrePropio(g.nombre);
        p->ponerCreacion(g.creacion);
        p->ponerPresentacion(g.presentacion);
        nuevas.append(p);
    }
    // The panel's tab is about to leave with the old list, so the panel closes first.
    if (editando_)
        ponerEditando(std::nullopt, std::nullopt);
    pestanas_ = nuevas;
    emit pestanasCambio();
    // A position past the end picks the last tab: 5 with 3 tabs becomes 2. The clamp needs the
    // list not to be empty, which the first check ensures.
    const int i = std::clamp<int>(delante, 0, pestanas_.size() - 1);
    ponerDelante(pestanas_[i]->id());
}
