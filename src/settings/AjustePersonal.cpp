/*
 * Edits the account's profile fields and sends them as one PATCH. The fields are filled from the
 * shared DatosCuenta when the screen is shown; saving goes through Cambio, and the decoded reply
 * is written back to DatosCuenta. The save button follows both the name field and the running
 * change through seguir().
 */
#include "settings/AjustePersonal.h"

#include "design/BotonTavro.h"
#include "service/Cambio.h"
#include "service/WebTipada.h"
#include "settings/CampoAjuste.h"
#include "settings/DatosCuenta.h"
#include "settings/GrupoAjustes.h"
#include "settings/Recortar.h"
#include "settings/base/MensajeCambio.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Takes a guarded pointer and its own copy of the body because both are used across the wait, when
// the sheet's data may already be gone. If the request throws, setCuenta() is not reached and the
// account stays as it was.
QCoro::Task<> enviarPerfil(QPointer<DatosCuenta> datos, QJsonObject cuerpo)
{
    const CuentaWeb cuenta =
        co_await API::pedirWebDecodificado<CuentaWeb>(QStringLiteral("/api/account"), QStringLiteral("PATCH"), cuerpo);
    if (datos)
        datos->setCuenta(cuenta);
}

} // namespace

AjustePersonal::AjustePersonal(DatosCuenta* datos, std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Datos personales"), QStringLiteral("Cómo te ven en Tavro y con qué usuario entras."),
                     std::move(volver), padre),
      datos_(datos), cambio_(new Cambio(this))
{
    auto* tarjeta = new TarjetaAjuste(std::nullopt, this);
    nombre_ = new CampoAjuste(QStringLiteral("Nombre"), QString(), false, tarjeta);
    usuario_ = new CampoAjuste(QStringLiteral("Usuario (también sirve para entrar)"), QString(), false, tarjeta);
    organizacion_ = new CampoAjuste(QStringLiteral("Organización (opcional)"), QString(), false, tarjeta);
    tarjeta->agregar(nombre_);
    tarjeta->agregar(usuario_);
    tarjeta->agregar(organizacion_);
    guardar_ = new BotonTavro({BotonTavro::Tipo::primario, BotonTavro::Tamano::normal, false, false, false, 1.0},
                              EtiquetaBoton{QStringLiteral("checkmark"), QStringLiteral("Guardar perfil"), 20}, tarjeta);
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(guardar_);
    fila->addStretch(1);
    tarjeta->cuerpo()->addLayout(fila);
    tarjeta->agregar(new MensajeCambio(cambio_, tarjeta));
    agregar(tarjeta);

    connect(guardar_, &BotonBase::pulsado, this, [this] { QCoro::connect(guardarPerfil(), this, [](bool) {}); });
    // The name is the one field watched, since puedeGuardar() looks at no other; user name and
    // organisation may be empty.
    connect(nombre_, &CampoAjuste::textoCambio, this, &AjustePersonal::seguir);
    connect(cambio_, &Cambio::cambio, this, &AjustePersonal::seguir);
    seguir();
}

QJsonObject AjustePersonal::cuerpoPerfil(const QString& nombre, const QString& usuario, const QString& organizacion)
{
    return QJsonObject{{QStringLiteral("nombre"), recortarBlancos(nombre)},
                       {QStringLiteral("organizacion"), recortarBlancos(organizacion)},
                       {QStringLiteral("usuario"), recortarBlancos(usuario)}};
}

// The name is judged after trimming, as it will be sent: "  " counts as empty and keeps the button
// disabled.
bool AjustePersonal::puedeGuardar(const QString& nombre, bool ocupado)
{
    return !ocupado && !recortarBlancos(nombre).isEmpty();
}

QCoro::Task<bool> AjustePersonal::guardarPerfil()
{
    // Read before the change starts, so typing during the request does not alter what is sent.
    const QJsonObject cuerpo = cuerpoPerfil(nombre_->texto(), usuario_->texto(), organizacion_->texto());
    // The fields keep what was typed; only the body is trimmed.
    return cambio_->realizar(QStringLiteral("Guardado."), [datos = datos_, cuerpo] { return enviarPerfil(datos, cuerpo); });
}

void AjustePersonal::showEvent(QShowEvent* e)
{
    PantallaAjuste::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; refilling then would wipe text being edited.
    if (e->spontaneous())
        return;
    // Filled on each showing while the account is there; an account arriving later fills nothing.
    if (datos_ && datos_->cuenta()) {
        const CuentaWeb& c = *datos_->cuenta();
        nombre_->setTexto(c.nombre);
        usuario_->setTexto(c.usuario);
        // An account without an organisation shows an empty field rather than what the previous
        // showing left there.
        organizacion_->setTexto(c.organizacion.value_or(QString()));
    }
}

// Runs on name edits, on changes of cambio_ and once at construction, when the empty name leaves
// the button disabled.
void AjustePersonal::seguir()
{
    guardar_->setEnabled(puedeGuardar(nombre_->texto(), cambio_->ocupado()));
}
