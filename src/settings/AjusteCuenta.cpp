/*
 * Builds the account screen from whatever the shared account data holds at that moment. The
 * constructor and both data signals lead to the same rebuild, which throws away the old content
 * widget and makes either a loading placeholder or a header followed by two groups of rows. Rows
 * don't open screens themselves: they hand a destination to the callback given at construction,
 * while the sign-out row calls the session watcher instead. Tappable widgets are also recorded by
 * title as they are built, so that record has to be emptied before each rebuild and filled again
 * during it.
 */
#include "settings/AjusteCuenta.h"

#include "design/AvatarTavro.h"
#include "design/BotonBase.h"
#include "design/Chip.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "service/Vigia.h"
#include "settings/DatosCuenta.h"
#include "settings/EstiloFila.h"
#include "settings/FilaAjuste.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/Fechas.h"
#include "settings/base/IcoTactil.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kEspacioCabecera = 6;
constexpr qreal kAvatar = 104;
constexpr qreal kInsignia = 34;
constexpr qreal kInsigniaDerecha = 2;
constexpr qreal kInsigniaArriba = 4;
constexpr int kSobreMarca = 6;
constexpr qreal kEncogerNombre = 0.6;
constexpr qreal kEncogerUsuario = 0.7;
constexpr qreal kTrackingMarca = -1.2;
constexpr int kEspacioChips = 6;

using C = Ajuste::Caso;

// The avatar with its edit badge as one plain button; the badge sits past the avatar's right
// edge, so the button is wider by that much on both sides and the avatar stays centred.
class BotonAvatar final : public BotonBase {
public:
    BotonAvatar(const std::optional<QString>& id, QWidget* padre) : BotonBase(padre)
    {
        const int lado = static_cast<int>(kAvatar);
        const int margen = static_cast<int>(kInsigniaDerecha);
        setFixedSize(lado + 2 * margen, lado);
        auto* avatar = new AvatarTavro(id, kAvatar, this);
        avatar->setGeometry(margen, 0, lado, lado);
        // The avatar and the badge are child widgets lying over the button; without this they
        // would take the mouse events and the button would miss clicks on its own picture.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* insignia = new IcoTactil(QStringLiteral("create"), false, kInsignia, this);
        const int i = static_cast<int>(kInsignia);
        // Worked through: the button is 2 + 104 + 2 = 108 wide and the badge 34, so x = 2 + 104 -
        // 34 + 2 = 74 and the badge ends at 108, flush with the button and 2 past the avatar's
        // edge at 106. Vertically, y = 104 - 34 - 4 = 66, which leaves 4 free below it.
        insignia->setGeometry(margen + lado - i + margen, lado - i - static_cast<int>(kInsigniaArriba), i, i);
        insignia->setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QStringLiteral("Cambiar tu avatar"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    QPainterPath contornoFoco(qreal margen) const override
    {
        QPainterPath camino;
        // The focus outline follows the avatar's circle, not the wider button: it starts at x = 2
        // and is 104 across. A positive margin shrinks it on all sides, a negative one grows it.
        camino.addEllipse(QRectF(kInsigniaDerecha, 0, kAvatar, kAvatar).adjusted(margen, margen, -margen, -margen));
        return camino;
    }
};

} // namespace

AjusteCuenta::AjusteCuenta(DatosCuenta* datos, Vigia* vigia, std::function<void(const Ajuste&)> empujar,
                           std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QString(), std::nullopt, std::move(volver), padre), datos_(datos), vigia_(vigia),
      empujar_(std::move(empujar))
{
    setAccessibleName(QStringLiteral("TAVRO ID"));
    // Both signals run the full rebuild, which reads the current state itself, so neither has to
    // carry data and their order doesn't matter.
    if (datos_) {
        connect(datos_, &DatosCuenta::cuentaCambio, this, &AjusteCuenta::construir);
        connect(datos_, &DatosCuenta::fallaCambio, this, &AjusteCuenta::construir);
    }
    // Fills the screen at once from the present state, since the account may already be loaded and
    // no signal would then be due.
    construir();
}

QStringList AjusteCuenta::chipsDe(const CuentaWeb& cuenta)
{
    QStringList chips;
    if (cuenta.admin)
        chips << QStringLiteral("Administración");
    // The order is fixed: an administrator with an organisation gets two chips, administration
    // first. With neither, the list is empty and the header leaves the chip line out.
    if (cuenta.organizacion)
        chips << *cuenta.organizacion;
    return chips;
}

QString AjusteCuenta::lineaUsuario(const CuentaWeb& cuenta)
{
    return QStringLiteral("@") + cuenta.usuario + QStringLiteral(" · ") + cuenta.correo;
}

QString AjusteCuenta::lineaDesde(const CuentaWeb& cuenta)
{
    return QStringLiteral("Desde el %1").arg(formatearFecha(cuenta.creada));
}

// Brings the screen in line with the account data. It has three outcomes: update the placeholder
// in place, build a new placeholder, or build the full content. The middle one also covers an
// account that goes away after being shown.
void AjusteCuenta::construir()
{
    // The data object is held weakly, so once it is destroyed this reads as "no account" and the
    // placeholder shows without a failure.
    const std::optional<CuentaWeb> cuenta = datos_ ? datos_->cuenta() : std::nullopt;
    // Only the loading placeholder's text changes while there is no account yet.
    if (!cuenta && cargando_) {
        cargando_->setFalla(datos_ ? datos_->falla() : std::nullopt);
        return;
    }
    // These entries point at widgets inside the content about to go; emptied first, a lookup by
    // title can't return a row that is waiting for deletion.
    filas_.clear();
    chips_.clear();
    // Later, not now: the change may come from inside a click on the old rows.
    if (contenido_) {
        // Deferred deletion keeps the old widget alive until control is back in the event loop, so
        // it is taken out of the layout and hidden now; otherwise old and new content would show
        // together.
        cuerpo()->removeWidget(contenido_);
        contenido_->hide();
        contenido_->deleteLater();
    }
    // The placeholder is a child of the old content and dies with it. Left set, this pointer would
    // dangle, and the early return above would write to it on the next change without an account.
    cargando_ = nullptr;
    contenido_ = new QWidget(this);
    auto* col = new QVBoxLayout(contenido_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(20);
    agregar(contenido_);

    if (!cuenta) {
        cargando_ = new Cargando(datos_ ? datos_->falla() : std::nullopt, contenido_);
        col->addWidget(cargando_);
        return;
    }

    // The header must come after the clearing above, because it records the avatar button and
    // stores the chips.
    col->addWidget(cabecera(*cuenta, contenido_));

    auto* grupo = new GrupoAjustes(std::nullopt, contenido_);
    grupo->agregar(filaNavegar(grupo, QStringLiteral("happy"), QStringLiteral("Tu avatar"),
                               QStringLiteral("Una de las formas de Tavro."), std::nullopt, false, Ajuste::de(C::avatar)));
    grupo->agregar(filaNavegar(grupo, QStringLiteral("person"), QStringLiteral("Datos personales"),
                               QStringLiteral("Tu nombre, tu usuario y tu organización."),
                               QStringLiteral("@") + cuenta->usuario, false, Ajuste::de(C::personal)));
    grupo->agregar(filaNavegar(grupo, QStringLiteral("lock-closed"), QStringLiteral("Inicio de sesión y seguridad"),
                               QStringLiteral("Tu correo y tu contraseña."), std::nullopt, false, Ajuste::de(C::acceso)));
    col->addWidget(grupo);

    auto* final = new GrupoAjustes(std::nullopt, contenido_);
    // Built by hand and not through the navigation helper, since this row runs an action instead
    // of opening a screen; hence no arrow.
    FilaAjuste::Datos salir;
    salir.ico = QStringLiteral("log-out");
    salir.titulo = QStringLiteral("Salir");
    salir.desc = QStringLiteral("Cierra la sesión en este dispositivo.");
    salir.peligro = true;
    salir.flecha = false;
    auto* botonSalir = new EstiloFila(new FilaAjuste(salir), false, final);
    botonSalir->setAccessibleName(salir.titulo);
    // Signs out once the work still open has passed its door; what the app shows next follows
    // from the ended session.
    connect(botonSalir, &BotonBase::pulsado, this, [this] {
        if (vigia_)
            vigia_->salir();
    });
    // Recorded by title like the navigation rows, so the lookup finds it the same way.
    filas_.insert(salir.titulo, botonSalir);
    final->agregar(botonSalir);
    final->agregar(filaNavegar(final, QStringLiteral("trash"), QStringLiteral("Eliminar TAVRO ID"),
                               QStringLiteral("Borra tu cuenta y tu historial para siempre."), std::nullopt, true,
                               Ajuste::de(C::eliminar)));
    col->addWidget(final);
}

QWidget* AjusteCuenta::cabecera(const CuentaWeb& cuenta, QWidget* padre)
{
    auto* cab = new QWidget(padre);
    auto* col = new QVBoxLayout(cab);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(kEspacioCabecera);

    auto* avatar = new BotonAvatar(cuenta.avatar, cab);
    connect(avatar, &BotonBase::pulsado, this, [this] {
        // An empty std::function throws when called, so a screen built without a callback simply
        // ignores the tap.
        if (empujar_)
            empujar_(Ajuste::de(C::avatar));
    });
    // The key differs from the "Tu avatar" row's title on purpose of lookup: both lead to the same
    // screen, and an equal key would make the later insert replace this one.
    filas_.insert(QStringLiteral("Cambiar tu avatar"), avatar);
    col->addWidget(avatar, 0, Qt::AlignHCenter);

    col->addSpacing(kSobreMarca);
    auto* marca = new TextoAjuste(QStringLiteral("TAVRO ID"), conTracking(lexendZetta(15, QFont::ExtraBold), kTrackingMarca),
                                  azulMarca(), cab);
    marca->setLineas(1);
    marca->setCentrado(true);
    col->addWidget(marca);

    auto* nombre = new TextoAjuste(cuenta.nombre, lexend(30, QFont::Bold), tintaPrincipal(), cab);
    nombre->setLineas(1);
    nombre->setEncoger(kEncogerNombre);
    nombre->setCentrado(true);
    nombre->setObjectName(QStringLiteral("nombre"));
    col->addWidget(nombre);

    auto* usuario = new TextoAjuste(lineaUsuario(cuenta), lexend(14), tintaSecundaria(), cab);
    usuario->setLineas(1);
    usuario->setEncoger(kEncogerUsuario);
    usuario->setCentrado(true);
    usuario->setObjectName(QStringLiteral("usuario"));
    col->addWidget(usuario);

    // Kept in the member as well as drawn, so what the accessor reports is what the header shows.
    chips_ = chipsDe(cuenta);
    if (!chips_.isEmpty()) {
        auto* fila = new QHBoxLayout;
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(kEspacioChips);
        // Equal stretches before and after the chips keep the group centred, whatever their
        // number.
        fila->addStretch(1);
        for (const QString& texto : std::as_const(chips_))
            fila->addWidget(new Chip(texto, false, cab), 0, Qt::AlignVCenter);
        fila->addStretch(1);
        col->addLayout(fila);
    }

    auto* desde = new TextoAjuste(lineaDesde(cuenta), lexend(14), tintaTerciaria(), cab);
    desde->setCentrado(true);
    desde->setObjectName(QStringLiteral("desde"));
    col->addWidget(desde);
    return cab;
}

// Makes one row that opens a destination, and records it under its title. Titles must therefore
// differ within the screen: inserting a second row with the same title would replace the first in
// the lookup, though both would still be shown.
QWidget* AjusteCuenta::filaNavegar(QWidget* padre, const QString& ico, const QString& titulo, const QString& desc,
                                   const std::optional<QString>& valor, bool peligro, const Ajuste& destino)
{
    FilaAjuste::Datos d;
    d.ico = ico;
    d.titulo = titulo;
    d.desc = desc;
    d.valor = valor;
    d.peligro = peligro;
    d.flecha = true;
    auto* boton = new EstiloFila(new FilaAjuste(d), false, padre);
    boton->setAccessibleName(titulo);
    // The destination is captured by value because callers pass temporaries; a captured reference
    // would be dead by the time of the tap.
    connect(boton, &BotonBase::pulsado, this, [this, destino] {
        if (empujar_)
            empujar_(destino);
    });
    filas_.insert(titulo, boton);
    return boton;
}
