/*
 * Builds the account deletion screen and drives it from the button to the sign-out. A press opens
 * one dialog; its acceptance goes through PuertaSalida, and only if that lets it continue does
 * eliminarCuenta post the password through cambio_. Changes in the password field and in cambio_
 * both end in seguir, which decides whether the button is enabled. Screen, dialog and Vigia can go
 * away during a wait, so they are held through QPointer.
 */
#include "settings/AjusteEliminar.h"

#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "platform/PuertaSalida.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "service/Vigia.h"
#include "settings/CampoAjuste.h"
#include "settings/ConfirmarEliminar.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/MensajeCambio.h"

#include <QHBoxLayout>

namespace {

QCoro::Task<> enviarEliminacion(QJsonObject cuerpo)
{
    co_await API::pedirWeb(QStringLiteral("/api/account/delete"), QStringLiteral("POST"), cuerpo);
}

} // namespace

AjusteEliminar::AjusteEliminar(Vigia* vigia, std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Eliminar tu TAVRO ID"), std::nullopt, std::move(volver), padre), vigia_(vigia),
      cambio_(new Cambio(this))
{
    agregar(new Aviso(QStringLiteral("Se borran tu cuenta, tus sesiones y tu historial. No se puede deshacer."),
                      Aviso::Tipo::aviso, QStringLiteral("alert-circle"), this));
    auto* tarjeta = new TarjetaAjuste(std::nullopt, this);
    clave_ = new CampoAjuste(QStringLiteral("Tu contraseña, para confirmar"), QString(), true, tarjeta);
    tarjeta->agregar(clave_);
    eliminar_ = new BotonTavro({BotonTavro::Tipo::peligro, BotonTavro::Tamano::normal, false, false, false, 1.0},
                               EtiquetaBoton{QStringLiteral("trash"), QStringLiteral("Eliminar mi TAVRO ID"), 20}, tarjeta);
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(eliminar_);
    fila->addStretch(1);
    tarjeta->cuerpo()->addLayout(fila);
    tarjeta->agregar(new MensajeCambio(cambio_, tarjeta));
    agregar(tarjeta);

    connect(eliminar_, &BotonBase::pulsado, this, &AjusteEliminar::pedirConfirmacion);
    connect(clave_, &CampoAjuste::textoCambio, this, &AjusteEliminar::seguir);
    connect(cambio_, &Cambio::cambio, this, &AjusteEliminar::seguir);
    // Signals report changes only, so the button's starting state is set by hand.
    seguir();
}

QJsonObject AjusteEliminar::cuerpoEliminar(const QString& clave)
{
    return QJsonObject{{QStringLiteral("clave"), clave}};
}

bool AjusteEliminar::puedeEliminar(const QString& clave, bool ocupado)
{
    // isEmpty does not trim, so a password made of spaces counts as typed. While a change is in
    // progress the button stays disabled.
    return !ocupado && !clave.isEmpty();
}

bool AjusteEliminar::confirmando() const
{
    return !dialogo_.isNull();
}

ConfirmarEliminar* AjusteEliminar::dialogo() const
{
    return dialogo_.data();
}

void AjusteEliminar::pedirConfirmacion()
{
    if (dialogo_)
        return;
    dialogo_ = new ConfirmarEliminar(this);
    dialogo_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialogo_, &QDialog::finished, this, [this](int resultado) {
        // Deletion on close is deferred, so the pointer would still be set here. Clearing it now
        // makes confirmando() false and lets the button open a new dialog.
        dialogo_ = nullptr;
        if (resultado != QDialog::Accepted)
            return;
        // The work still open passes its door while the account, and its key, still are.
        QPointer<AjusteEliminar> yo(this);
        PuertaSalida::pasar([yo](bool sigue) {
            // The callback may run once the screen is gone, and a false sigue means stay: either
            // one stops the deletion before a request is made.
            if (sigue && yo)
                QCoro::connect(yo->eliminarCuenta(), yo.data(), [](bool) {});
        });
    });
    dialogo_->open();
}

QCoro::Task<bool> AjusteEliminar::eliminarCuenta()
{
    // The sign-out follows the service's answer even when the screen has gone meanwhile.
    QPointer<Vigia> vigia = vigia_;
    const QJsonObject cuerpo = cuerpoEliminar(clave_->texto());
    // The work owns a copy of the body, read from the field before the wait. After the wait only
    // locals are used, no member.
    auto tarea = cambio_->realizar(QStringLiteral("Eliminada."), [cuerpo] { return enviarEliminacion(cuerpo); });
    const bool bien = co_await std::move(tarea);
    // The account's keys went with it: there is none left to revoke, nor to speak of.
    if (bien && vigia)
        vigia->cerrarSesion(true);
    co_return bien;
}

void AjusteEliminar::seguir()
{
    eliminar_->setEnabled(puedeEliminar(clave_->texto(), cambio_->ocupado()));
}
