/*
 * Shows one team and carries out its two changes, inviting a person and leaving or deleting the
 * team. Each load goes through cargarEquipo, which stores the answer in equipo_ and has mostrar
 * rebuild the content from it. Both changes run through the shared cambio_, whose signal also
 * refreshes the loader's failure and the invite button. An invitation ends in a reload, a
 * departure in the callback that goes back. The page may be destroyed during a request, so code
 * after a wait uses a QPointer or local copies.
 */
#include "settings/AjusteEquipo.h"

#include "design/AvatarTavro.h"
#include "design/BotonTavro.h"
#include "design/Chip.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "service/WebTipada.h"
#include "settings/AjusteEquipos.h"
#include "settings/CampoAjuste.h"
#include "settings/CamposJson.h"
#include "settings/ConfirmarEliminar.h"
#include "settings/DatosCuenta.h"
#include "settings/FondoSuave.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/Fechas.h"
#include "settings/base/MensajeCambio.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kEspacioFila = 12;
constexpr int kRellenoFila = 12;
constexpr qreal kRadioFila = 22;
constexpr qreal kAvatar = 40;
constexpr int kEspacioTextos = 1;
constexpr int kHuecoChip = 6;

} // namespace

AjusteEquipo::Equipo AjusteEquipo::Equipo::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objetoJson(valor);
    Equipo e;
    e.nombre = textoJson(o, "nombre");
    e.creada = textoJson(o, "creada");
    e.rol = textoJson(o, "rol");
    for (const QJsonValue& v : listaJson(o, "miembros")) {
        const QJsonObject m = objetoJson(v);
        // The values are matched to Miembro by position: usuario, nombre, avatar, rol, estado.
        // Most are strings, so swapping two would still compile and show the wrong text.
        e.miembros.append({textoJson(m, "usuario"), textoJson(m, "nombre"), textoOpcionalJson(m, "avatar"), textoJson(m, "rol"),
                           textoJson(m, "estado")});
    }
    return e;
}

// Trims from both ends with two indexes and leaves inner characters alone. For " @ana ", inicio
// stops at 2 and fin at 5, so mid(2, 3) gives "ana". A text such as "@@" moves inicio up to fin
// and gives an empty string.
QString AjusteEquipo::limpiarUsuario(const QString& texto)
{
    auto quitar = [](QChar c) { return c == QLatin1Char('@') || c == QLatin1Char(' '); };
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && quitar(texto.at(inicio)))
        ++inicio;
    while (fin > inicio && quitar(texto.at(fin - 1)))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

std::pair<QString, QString> AjusteEquipo::textosConfirmar(bool dueno)
{
    if (dueno)
        return {QStringLiteral("Se borra para todas las personas."), QStringLiteral("Sí, eliminarlo")};
    return {QStringLiteral("Dejarás de ver este equipo."), QStringLiteral("Sí, salir")};
}

QString AjusteEquipo::nombreFila(const Equipo::Miembro& m, const std::optional<QString>& yo)
{
    // Without a known account nobody is marked. With yo "ana", the member whose usuario is "ana"
    // and nombre "Ana" reads "Ana (tú)".
    return yo && *yo == m.usuario ? m.nombre + QStringLiteral(" (tú)") : m.nombre;
}

std::pair<QString, bool> AjusteEquipo::chip(const Equipo::Miembro& m)
{
    // The pending state wins over the role: someone invited as admin shows the invitation, muted,
    // and not "Admin".
    if (m.estado == QLatin1String("invitado"))
        return {QStringLiteral("Invitación pendiente"), true};
    return {nombreRol(m.rol), false};
}

// The base class is initialised first, so it receives a copy of volver; moving it there would
// leave volver_ empty for dejarYVolver.
AjusteEquipo::AjusteEquipo(qint64 id, DatosCuenta* datos, std::function<QList<Ajuste>()> ruta, std::function<void()> volver,
                           QWidget* padre)
    : PantallaAjuste(QStringLiteral("Equipo"), std::nullopt, volver, padre),
      id_(id), datos_(datos), ruta_(std::move(ruta)), volver_(std::move(volver)), cambio_(new Cambio(this))
{
    cargando_ = new Cargando(std::nullopt, this);
    agregar(cargando_);
    connect(cambio_, &Cambio::cambio, this, [this] {
        // The loader shows a failure only until a team has been loaded. From then on it is hidden,
        // and the MensajeCambio added by mostrar is the one tied to cambio_.
        if (!equipo_)
            cargando_->setFalla(cambio_->falla());
        actualizarInvitar();
    });
    if (datos_)
        connect(datos_, &DatosCuenta::cuentaCambio, this, [this] {
            // An account change can move the "(tú)" mark, so the rows are rebuilt. Before the
            // first load there is nothing to draw, and mostrar needs equipo_ to hold a value.
            if (equipo_)
                mostrar();
        });
    setRefrescar([this] { QCoro::connect(cargarEquipo(), this, [] {}); });
}

std::optional<QString> AjusteEquipo::usuarioPropio() const
{
    if (datos_ && datos_->cuenta())
        return datos_->cuenta()->usuario;
    return std::nullopt;
}

void AjusteEquipo::showEvent(QShowEvent* e)
{
    PantallaAjuste::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Only a show made by the application reloads the team.
    if (!e->spontaneous())
        QCoro::connect(cargarEquipo(), this, [] {});
}

QCoro::Task<> AjusteEquipo::cargarEquipo()
{
    QPointer<AjusteEquipo> yo(this);
    // Only the last load asked is shown: one asked before a change may answer after it.
    const quint64 carga = ++cargas_;
    std::optional<Equipo> leido;
    std::optional<QString> falla;
    try {
        leido = co_await API::pedirWebDecodificado<Equipo>(QStringLiteral("/api/teams/%1").arg(id_), QStringLiteral("GET"));
    } catch (...) {
        // The error is kept as text so that a failed load passes the same check as a successful
        // one before it touches the page.
        falla = API::describir(std::current_exception());
    }
    // With two loads under way cargas_ is 2, so the answer of the first, whose carga is 1, is
    // dropped whether it succeeded or failed. The null test comes first because cargas_ is read
    // through yo.
    if (!yo || carga != yo->cargas_)
        co_return;
    if (leido) {
        yo->equipo_ = leido;
        yo->mostrar();
    } else {
        // equipo_ is left as it was, so a failed reload keeps the last team on screen.
        yo->cambio_->ponerFalla(falla);
    }
}

QCoro::Task<> AjusteEquipo::invitarPersona(qint64 id, QString usuario)
{
    QJsonObject cuerpo;
    cuerpo.insert(QLatin1String("usuario"), usuario);
    cuerpo.insert(QLatin1String("rol"), QStringLiteral("miembro"));
    co_await API::pedirWeb(QStringLiteral("/api/teams/%1/invite").arg(id), QStringLiteral("POST"), cuerpo);
}

QCoro::Task<> AjusteEquipo::dejarEquipo(qint64 id, bool dueno)
{
    // For team 7 the owner sends DELETE to /api/teams/7, and anyone else sends POST to
    // /api/teams/7/leave.
    if (dueno)
        co_await API::pedirWeb(QStringLiteral("/api/teams/%1").arg(id), QStringLiteral("DELETE"));
    else
        co_await API::pedirWeb(QStringLiteral("/api/teams/%1/leave").arg(id), QStringLiteral("POST"));
}

QCoro::Task<> AjusteEquipo::invitar()
{
    // The name is cleaned once and the same copy serves the message and the request, so typing
    // during the wait alters neither.
    const QString usuario = limpiarUsuario(textoInvitar_);
    // The work is made outside any coroutine (GCC 12 and captured coroutine parameters).
    return invitarYRecargar(QStringLiteral("Invitamos a @") + usuario + QStringLiteral("."),
                            [id = id_, usuario] { return invitarPersona(id, usuario); });
}

QCoro::Task<> AjusteEquipo::invitarYRecargar(QString frase, std::function<QCoro::Task<>()> trabajo)
{
    QPointer<AjusteEquipo> yo(this);
    auto tarea = cambio_->realizar(std::move(frase), std::move(trabajo));
    const bool bien = co_await std::move(tarea);
    if (!bien || !yo)
        co_return;
    // Cleared before the reload, because mostrar fills the new field from textoInvitar_ and would
    // bring the invited name back.
    yo->textoInvitar_.clear();
    // A rebuild during the wait may have replaced the field, or removed it if the user can no
    // longer invite, so the current pointer is tested here.
    if (yo->campo_)
        yo->campo_->setTexto(QString());
    co_await yo->cargarEquipo();
}

void AjusteEquipo::pedirConfirmacion()
{
    if (dialogo_)
        dialogo_->deleteLater();
    // With no team loaded esDueno is false, so the question falls back to leaving, not deleting.
    const auto [pregunta, boton] = textosConfirmar(esDueno(equipo_));
    dialogo_ = new ConfirmarEliminar(pregunta, boton, this);
    dialogo_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialogo_, &QDialog::accepted, this, [this] { QCoro::connect(confirmar(), this, [] {}); });
    dialogo_->open();
}

QCoro::Task<> AjusteEquipo::confirmar()
{
    if (dialogo_)
        dialogo_->close();
    // Owner or not as the team stands at this moment.
    return dejarYVolver([id = id_, dueno = esDueno(equipo_)] { return dejarEquipo(id, dueno); });
}

QCoro::Task<> AjusteEquipo::dejarYVolver(std::function<QCoro::Task<>()> trabajo)
{
    // The callbacks and the id are copied to the coroutine's frame before the wait. The rest can
    // then run without reading a member, even if the page has been destroyed meanwhile.
    std::function<QList<Ajuste>()> ruta = ruta_;
    std::function<void()> volver = volver_;
    const qint64 id = id_;
    auto tarea = cambio_->realizar(QString(), std::move(trabajo));
    const bool bien = co_await std::move(tarea);
    if (!bien || !volver)
        co_return;
    // The user may have moved on while the request ran: only this page goes back.
    if (!ruta || debeVolver(ruta(), id))
        volver();
}

void AjusteEquipo::actualizarInvitar()
{
    // invitar_ is null when the user may not invite. The test uses the cleaned text, so typing
    // just "@" keeps the button disabled.
    if (invitar_)
        invitar_->setEnabled(!cambio_->ocupado() && !limpiarUsuario(textoInvitar_).isEmpty());
}

void AjusteEquipo::mostrar()
{
    // Needs a loaded team: dereferencing an empty optional is undefined, so callers check or
    // assign equipo_ first.
    const Equipo& e = *equipo_;
    setEncabezado(e.nombre, QStringLiteral("Creado el ") + formatearFecha(e.creada) + QStringLiteral("."));
    cargando_->hide();
    const std::optional<QString> yo = usuarioPropio();

    auto* nuevo = new QWidget(this);
    auto* col = new QVBoxLayout(nuevo);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(cuerpo()->spacing());

    auto* personas = new GrupoAjustes(QStringLiteral("Personas"), nuevo);
    // These pointers belong to the content about to be replaced, so the list is emptied before the
    // new rows are added.
    filas_.clear();
    for (const Equipo::Miembro& m : e.miembros) {
        auto* dentro = new QWidget;
        auto* fila = new QHBoxLayout(dentro);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(kEspacioFila);
        fila->addWidget(new AvatarTavro(m.avatar, kAvatar, dentro), 0, Qt::AlignVCenter);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(kEspacioTextos);
        auto* nombre = new TextoAjuste(nombreFila(m, yo), lexend(15, QFont::DemiBold), tintaPrincipal(), dentro);
        nombre->setLineas(1);
        nombre->setObjectName(QStringLiteral("nombre"));
        textos->addWidget(nombre);
        textos->addWidget(new TextoAjuste(QStringLiteral("@") + m.usuario, lexend(13), tintaSecundaria(), dentro));
        fila->addLayout(textos, 1);
        fila->addSpacing(kHuecoChip);
        const auto [texto, apagado] = chip(m);
        fila->addWidget(new Chip(texto, apagado, dentro), 0, Qt::AlignVCenter);
        auto* fondo = new FondoSuave(dentro, kRadioFila, QMargins(kRellenoFila, kRellenoFila, kRellenoFila, kRellenoFila), personas);
        fondo->setObjectName(m.usuario);
        personas->agregar(fondo);
        filas_.append(fondo);
    }
    col->addWidget(personas);

    // The old field and button go away with the old content. Both pointers stay null unless the
    // role allows inviting, and the other methods test them for that reason.
    campo_ = nullptr;
    invitar_ = nullptr;
    if (puedeInvitar(equipo_)) {
        auto* tarjeta = new TarjetaAjuste(QStringLiteral("Invitar a alguien"), nuevo);
        // Starting from textoInvitar_ keeps a half-typed name when a reload or an account change
        // rebuilds the content.
        campo_ = new CampoAjuste(QStringLiteral("Su @usuario"), textoInvitar_, false, tarjeta);
        connect(campo_, &CampoAjuste::textoCambio, this, [this](const QString& t) {
            textoInvitar_ = t;
            actualizarInvitar();
        });
        tarjeta->agregar(campo_);
        invitar_ = new BotonTavro({BotonTavro::Tipo::primario, BotonTavro::Tamano::chico, false, false, false, 1.0},
                                  EtiquetaBoton{QStringLiteral("send"), QStringLiteral("Invitar"), 18}, tarjeta);
        connect(invitar_, &BotonBase::pulsado, this, [this] { QCoro::connect(invitar(), this, [] {}); });
        tarjeta->cuerpo()->addWidget(invitar_, 0, Qt::AlignLeft);
        col->addWidget(tarjeta);
        actualizarInvitar();
    }

    const bool dueno = esDueno(equipo_);
    dejar_ = new BotonTavro({BotonTavro::Tipo::peligro, BotonTavro::Tamano::chico, false, false, false, 1.0},
                            dueno ? EtiquetaBoton{QStringLiteral("trash"), QStringLiteral("Eliminar el equipo"), 18}
                                  : EtiquetaBoton{QStringLiteral("log-out"), QStringLiteral("Salir del equipo"), 18},
                            nuevo);
    connect(dejar_, &BotonBase::pulsado, this, &AjusteEquipo::pedirConfirmacion);
    col->addWidget(dejar_, 0, Qt::AlignLeft);

    if (contenido_) {
        // replaceWidget returns the old layout item, which the caller must delete; that frees the
        // item and not the widget. The old widget is still a child of the page, so it is hidden at
        // once and deleted later, when no handler of its buttons can still be running.
        delete cuerpo()->replaceWidget(contenido_, nuevo);
        contenido_->hide();
        contenido_->deleteLater();
    } else {
        // Only the first build appends. Later ones swap the content in place, so there is a single
        // MensajeCambio and it stays below.
        agregar(nuevo);
        agregar(new MensajeCambio(cambio_, this));
    }
    contenido_ = nuevo;
}
