/*
 * Lists the user's teams and lets them answer invitations, open a team or start a new one. Each
 * load goes through cargarEquipos, which stores the list in equipos_ and has mostrar rebuild
 * everything below the personal row. An answer to an invitation runs through cambio_ and, if
 * accepted by the service, loads the list again, which moves or removes the entry. The personal
 * row lives apart: ponerUsuario replaces it when the account changes, without touching the list.
 * Navigation leaves through the empujar_ callback.
 */
#include "settings/AjusteEquipos.h"

#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "service/WebTipada.h"
#include "settings/CamposJson.h"
#include "settings/DatosCuenta.h"
#include "settings/EstiloFila.h"
#include "settings/FilaAjuste.h"
#include "settings/FondoSuave.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/MensajeCambio.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr qreal kRadio = 26;
constexpr int kRellenoVertical = 8;
constexpr int kSangriaVacio = 20;
const QString kInvitado = QStringLiteral("invitado");

} // namespace

EquipoBreve EquipoBreve::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objetoJson(valor);
    // Filled by position in the order EquipoBreve declares its fields. nombre, rol and estado are
    // all strings, so a swap among them would compile unnoticed.
    return EquipoBreve{enteroJson(o, "id"), textoJson(o, "nombre"), textoJson(o, "rol"), textoJson(o, "estado"),
                       enteroJson(o, "miembros")};
}

const QHash<QString, QString>& nombresRol()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // and iterators from separate calls belong to the same table.
    static const QHash<QString, QString> tabla{
        {QStringLiteral("dueno"), QStringLiteral("Dueño")},
        {QStringLiteral("admin"), QStringLiteral("Admin")},
        {QStringLiteral("miembro"), QStringLiteral("Miembro")},
    };
    return tabla;
}

QString nombreRol(const QString& rol)
{
    // The second argument is the fallback: "admin" gives "Admin", while a role outside the table
    // comes back unchanged.
    return nombresRol().value(rol, rol);
}

QList<EquipoBreve> AjusteEquipos::invitaciones(const QList<EquipoBreve>& lista)
{
    QList<EquipoBreve> salida;
    for (const EquipoBreve& e : lista)
        if (e.estado == kInvitado)
            salida.append(e);
    return salida;
}

QList<EquipoBreve> AjusteEquipos::enEquipos(const QList<EquipoBreve>& lista)
{
    QList<EquipoBreve> salida;
    // The exact complement of invitaciones: an estado this code does not know counts as being in
    // the team, so each entry lands in one of the two groups.
    for (const EquipoBreve& e : lista)
        if (e.estado != kInvitado)
            salida.append(e);
    return salida;
}

QString AjusteEquipos::textoInvitacion(const QString& rol)
{
    // Only a label of the table is lower-cased; an unknown role goes in as it came.
    const auto it = nombresRol().constFind(rol);
    // The iterator tells a found label from a missing one, which nombreRol cannot. "dueno" finds
    // "Dueño" and gives "Te invitaron como dueño."; an unknown "Editor" keeps its capital.
    const QString etiqueta = it == nombresRol().constEnd() ? rol : it->toLower();
    return QStringLiteral("Te invitaron como %1.").arg(etiqueta);
}

QString AjusteEquipos::textoPersonas(qint64 n)
{
    // Only 1 takes the singular; 0 gives "0 personas".
    return n == 1 ? QStringLiteral("1 persona") : QStringLiteral("%1 personas").arg(n);
}

AjusteEquipos::AjusteEquipos(DatosCuenta* datos, std::function<void(const Ajuste&)> empujar, std::function<void()> volver,
                             QWidget* padre)
    : PantallaAjuste(QStringLiteral("Equipos"), QStringLiteral("Tu cuenta personal y los equipos donde trabajas con otras personas."),
                     std::move(volver), padre),
      datos_(datos), empujar_(std::move(empujar)), cambio_(new Cambio(this))
{
    auto* grupo = new GrupoAjustes(std::nullopt, this);
    agregar(grupo);
    // Must come after the group is added, since ponerUsuario looks for it as the first item of the
    // body. The call is needed even without an account, so that the row exists from the start.
    ponerUsuario();
    if (datos_)
        connect(datos_, &DatosCuenta::cuentaCambio, this, [this] { ponerUsuario(); });
    cargando_ = new Cargando(std::nullopt, this);
    agregar(cargando_);
    connect(cambio_, &Cambio::cambio, this, [this] {
        // The loader reports failures only while no list has arrived; mostrar hides it afterwards.
        if (!equipos_)
            cargando_->setFalla(cambio_->falla());
    });
    setRefrescar([this] { QCoro::connect(cargarEquipos(), this, [] {}); });
}

void AjusteEquipos::ponerUsuario()
{
    FilaAjuste::Datos d;
    d.ico = QStringLiteral("person");
    d.titulo = QStringLiteral("Tu cuenta personal");
    d.desc = QStringLiteral("Tu TAVRO ID. Siempre es tuya.");
    // Until the account is known the row is shown without a user name; cuentaCambio brings it
    // later.
    if (datos_ && datos_->cuenta())
        d.valor = QStringLiteral("@") + datos_->cuenta()->usuario;
    d.flecha = false;
    // The user name is the only part of the row that varies, so an equal value means there is
    // nothing to rebuild. The first call always builds, because personal_ is still null.
    if (personal_ && personal_->datos().valor == d.valor)
        return;
    // The cast is unchecked and relies on the group staying the first item of the body. Adding
    // anything above it would break this line.
    auto* grupo = static_cast<GrupoAjustes*>(cuerpo()->itemAt(0)->widget());
    personal_ = new FilaAjuste(d);
    auto* fondo = new FondoSuave(personal_, kRadio, QMargins(0, kRellenoVertical, 0, kRellenoVertical), grupo);
    if (fondoPersonal_) {
        // The returned layout item belongs to the caller and is deleted here; the old background
        // widget is separate and needs its own deleteLater.
        delete grupo->cuerpo()->replaceWidget(fondoPersonal_, fondo);
        fondoPersonal_->deleteLater();
    } else {
        grupo->agregar(fondo);
    }
    fondoPersonal_ = fondo;
}

void AjusteEquipos::showEvent(QShowEvent* e)
{
    PantallaAjuste::showEvent(e);
    // Shows caused by the window system, such as restoring a minimised window, do not trigger a
    // request; coming back to this screen inside the application does.
    if (!e->spontaneous())
        QCoro::connect(cargarEquipos(), this, [] {});
}

QCoro::Task<> AjusteEquipos::cargarEquipos()
{
    QPointer<AjusteEquipos> yo(this);
    // Only the last load asked is shown: one asked before a change may answer after it.
    const quint64 carga = ++cargas_;
    std::optional<QList<EquipoBreve>> leidos;
    std::optional<QString> falla;
    try {
        leidos = co_await API::pedirWebDecodificado<QList<EquipoBreve>>(QStringLiteral("/api/teams"), QStringLiteral("GET"));
    } catch (...) {
        falla = API::describir(std::current_exception());
    }
    // Success and failure both pass this test. If a second load starts before the first answers,
    // cargas_ is 2 and the first, with carga 1, changes nothing.
    if (!yo || carga != yo->cargas_)
        co_return;
    if (leidos) {
        yo->equipos_ = leidos;
        yo->mostrar();
    } else {
        // The list already loaded stays in equipos_ and on screen after a failed reload.
        yo->cambio_->ponerFalla(falla);
    }
}

// The team is taken by value because a coroutine keeps its parameters in its own frame, while a
// reference could dangle during the wait. Accepting team 7 posts to /api/teams/7/accept.
QCoro::Task<> AjusteEquipos::responderInvitacion(EquipoBreve equipo, bool aceptar)
{
    const QString ruta = QStringLiteral("/api/teams/%1/%2").arg(equipo.id).arg(aceptar ? QStringLiteral("accept") : QStringLiteral("decline"));
    co_await API::pedirWeb(ruta, QStringLiteral("POST"));
}

// A plain function that returns the task of responderYRecargar. The reference is only read before
// returning, and the work carries its own copy of the team.
QCoro::Task<> AjusteEquipos::responder(const EquipoBreve& equipo, bool aceptar)
{
    // The work is made outside any coroutine (GCC 12 and captured coroutine parameters).
    return responderYRecargar(aceptar ? QStringLiteral("Ya eres parte del equipo.") : QStringLiteral("Rechazaste la invitación."),
                              [equipo, aceptar] { return responderInvitacion(equipo, aceptar); });
}

QCoro::Task<> AjusteEquipos::responderYRecargar(QString frase, std::function<QCoro::Task<>()> trabajo)
{
    QPointer<AjusteEquipos> yo(this);
    auto tarea = cambio_->realizar(std::move(frase), std::move(trabajo));
    const bool bien = co_await std::move(tarea);
    // A refused answer does not reload, so the invitation and its buttons stay for another try. yo
    // is tested because the screen may have closed during the request.
    if (bien && yo)
        co_await yo->cargarEquipos();
}

void AjusteEquipos::mostrar()
{
    cargando_->hide();
    // Needs equipos_ to hold a list; cargarEquipos assigns it just before calling.
    const QList<EquipoBreve>& lista = *equipos_;
    auto* nuevo = new QWidget(this);
    auto* col = new QVBoxLayout(nuevo);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(cuerpo()->spacing());
    // Both containers point to widgets of the old content, so they are emptied before that content
    // is scheduled for deletion.
    invitaciones_.clear();
    filasEquipos_.clear();

    const QList<EquipoBreve> pendientes = invitaciones(lista);
    // With nothing pending the whole group is left out, title included, unlike "Tus equipos",
    // which stays and shows a sentence when empty.
    if (!pendientes.isEmpty()) {
        auto* grupo = new GrupoAjustes(QStringLiteral("Invitaciones"), nuevo);
        for (const EquipoBreve& e : pendientes) {
            auto* tarjeta = new TarjetaAjuste(e.nombre, grupo);
            tarjeta->agregar(new TextoAjuste(textoInvitacion(e.rol), lexend(14), tintaSecundaria(), tarjeta));
            auto* botones = new QHBoxLayout;
            auto* aceptar = new BotonTavro({BotonTavro::Tipo::primario, BotonTavro::Tamano::chico, false, false, false, 1.0},
                                           EtiquetaBoton{QStringLiteral("checkmark"), QStringLiteral("Aceptar"), 18}, tarjeta);
            auto* rechazar = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, false, false, false, 1.0},
                                            EtiquetaBoton{QStringLiteral("close"), QStringLiteral("Rechazar"), 18}, tarjeta);
            // The handler captures e by copy, since the list it comes from is local to this method
            // and gone by the time the button is pressed.
            connect(aceptar, &BotonBase::pulsado, this, [this, e] { QCoro::connect(responder(e, true), this, [] {}); });
            connect(rechazar, &BotonBase::pulsado, this, [this, e] { QCoro::connect(responder(e, false), this, [] {}); });
            botones->addWidget(aceptar, 0, Qt::AlignVCenter);
            botones->addWidget(rechazar, 0, Qt::AlignVCenter);
            botones->addStretch(1);
            tarjeta->cuerpo()->addLayout(botones);
            grupo->agregar(tarjeta);
            // Keyed by team id, with "Aceptar" first, the order botonesInvitacion promises.
            invitaciones_.insert(e.id, {aceptar, rechazar});
        }
        col->addWidget(grupo);
    }

    auto* mios = new GrupoAjustes(QStringLiteral("Tus equipos"), nuevo);
    const QList<EquipoBreve> dentro = enEquipos(lista);
    // Reset on each build, so vacio() is null whenever there is at least one team to list.
    vacio_ = nullptr;
    if (dentro.isEmpty()) {
        auto* sangria = new QWidget(mios);
        auto* fila = new QHBoxLayout(sangria);
        fila->setContentsMargins(kSangriaVacio, 0, 0, 0);
        vacio_ = new TextoAjuste(QStringLiteral("Todavía no estás en ningún equipo."), lexend(14), tintaSecundaria(), sangria);
        fila->addWidget(vacio_);
        mios->agregar(sangria);
    }
    for (const EquipoBreve& e : dentro) {
        FilaAjuste::Datos d;
        d.ico = QStringLiteral("people");
        d.titulo = e.nombre;
        d.desc = nombreRol(e.rol);
        d.valor = textoPersonas(e.miembros);
        d.flecha = true;
        auto* boton = new EstiloFila(new FilaAjuste(d), false, mios);
        boton->setAccessibleName(e.nombre);
        connect(boton, &BotonBase::pulsado, this, [this, id = e.id] {
            // empujar_ may be empty, and calling an empty std::function throws. Only the id is
            // captured, as the team's page loads its own data.
            if (empujar_)
                empujar_(Ajuste::deEquipo(id));
        });
        mios->agregar(boton);
        filasEquipos_.append(boton);
    }
    col->addWidget(mios);

    nuevo_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::normal, false, false, false, 1.0},
                            EtiquetaBoton{QStringLiteral("add"), QStringLiteral("Nuevo equipo"), 20}, nuevo);
    connect(nuevo_, &BotonBase::pulsado, this, [this] {
        if (empujar_)
            empujar_(Ajuste::de(Ajuste::Caso::nuevoEquipo));
    });
    col->addWidget(nuevo_, 0, Qt::AlignLeft);

    if (contenido_) {
        // The content is swapped in its place in the layout, and the returned item is deleted
        // because the caller owns it. The old widget remains a child of the screen, so it is
        // hidden now and destroyed once control is back in the event loop.
        delete cuerpo()->replaceWidget(contenido_, nuevo);
        contenido_->hide();
        contenido_->deleteLater();
    } else {
        agregar(nuevo);
        // Added only with the first content; later builds take the other branch, so the message is
        // not duplicated and stays below the list.
        agregar(new MensajeCambio(cambio_, this));
    }
    contenido_ = nuevo;
}
