/*
 * Changes the account's email after asking for the password, and shows the current address above
 * the form while an account is known. The reply to the request carries the updated account, which
 * goes into the shared DatosCuenta; its change signal then brings the new address back to this
 * screen. The form itself follows a separate path, where edits and the Cambio's state decide
 * whether the button is enabled.
 */
#include "settings/AjusteCorreo.h"

#include "design/BotonTavro.h"
#include "design/Campo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "service/Cambio.h"
#include "service/WebTipada.h"
#include "settings/CampoAjuste.h"
#include "settings/DatosCuenta.h"
#include "settings/GrupoAjustes.h"
#include "settings/Recortar.h"
#include "settings/base/MensajeCambio.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A failed request throws out of the co_await, so the shared account is replaced only by a decoded
// reply. The account data may be destroyed during the wait, hence the QPointer and the test after
// it.
QCoro::Task<> enviarCorreo(QPointer<DatosCuenta> datos, QJsonObject cuerpo)
{
    const CuentaWeb cuenta =
        co_await API::pedirWebDecodificado<CuentaWeb>(QStringLiteral("/api/account/email"), QStringLiteral("POST"), cuerpo);
    if (datos)
        datos->setCuenta(cuenta);
}

} // namespace

AjusteCorreo::AjusteCorreo(DatosCuenta* datos, std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Correo"), QStringLiteral("Donde te escribimos. También sirve para entrar."),
                     std::move(volver), padre),
      datos_(datos), cambio_(new Cambio(this))
{
    tarjeta_ = new TarjetaAjuste(std::nullopt, this);
    nuevo_ = new CampoAjuste(QStringLiteral("Correo nuevo"), QString(), false, tarjeta_);
    clave_ = new CampoAjuste(QStringLiteral("Tu contraseña, para confirmar"), QString(), true, tarjeta_);
    tarjeta_->agregar(nuevo_);
    tarjeta_->agregar(clave_);
    cambiar_ = new BotonTavro({BotonTavro::Tipo::primario, BotonTavro::Tamano::normal, false, false, false, 1.0},
                              EtiquetaBoton{QStringLiteral("mail"), QStringLiteral("Cambiar correo"), 20}, tarjeta_);
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(cambiar_);
    fila->addStretch(1);
    tarjeta_->cuerpo()->addLayout(fila);
    tarjeta_->agregar(new MensajeCambio(cambio_, tarjeta_));
    agregar(tarjeta_);

    connect(cambiar_, &BotonBase::pulsado, this, [this] { QCoro::connect(cambiarCorreo(), this, [](bool) {}); });
    connect(nuevo_, &CampoAjuste::textoCambio, this, &AjusteCorreo::seguir);
    connect(clave_, &CampoAjuste::textoCambio, this, &AjusteCorreo::seguir);
    connect(cambio_, &Cambio::cambio, this, &AjusteCorreo::seguir);
    // The account data may be null; the form is still built, just without the current address.
    if (datos_)
        connect(datos_, &DatosCuenta::cuentaCambio, this, &AjusteCorreo::seguirCuenta);
    // Signals report only later changes, so both followers run once here to set the initial state.
    seguirCuenta();
    seguir();
}

QJsonObject AjusteCorreo::cuerpoCorreo(const QString& nuevo, const QString& clave)
{
    // The address is trimmed but the password goes exactly as typed, since spaces can be part of
    // it.
    return QJsonObject{{QStringLiteral("clave"), clave}, {QStringLiteral("correo"), recortarBlancos(nuevo)}};
}

bool AjusteCorreo::puedeCambiar(const QString& nuevo, const QString& clave, bool ocupado)
{
    // The raw texts: a field of spaces counts as filled.
    return !ocupado && !nuevo.isEmpty() && !clave.isEmpty();
}

QCoro::Task<bool> AjusteCorreo::cambiarCorreo()
{
    QPointer<AjusteCorreo> yo(this);
    const QJsonObject cuerpo = cuerpoCorreo(nuevo_->texto(), clave_->texto());
    // The work captures copies and not the screen, so it can finish and update the account even if
    // the screen closes.
    auto tarea = cambio_->realizar(QStringLiteral("Correo cambiado."),
                                   [datos = datos_, cuerpo] { return enviarCorreo(datos, cuerpo); });
    const bool bien = co_await std::move(tarea);
    // The fields empty only on success, and only if the screen still exists; a failure keeps both
    // texts for another try.
    if (bien && yo) {
        yo->nuevo_->setTexto(QString());
        yo->clave_->setTexto(QString());
    }
    co_return bien;
}

QString AjusteCorreo::correoAhora() const
{
    // Empty while no account is known, because the label exists only together with one.
    return correo_ ? correo_->texto() : QString();
}

// Keeps the current-address line in step with the account: created when one appears, removed when
// it goes, and otherwise reused with only its text renewed. Repeated calls in the same state
// therefore add no second line.
void AjusteCorreo::seguirCuenta()
{
    const bool hay = datos_ && datos_->cuenta();
    if (hay && !ahora_) {
        ahora_ = new QWidget(tarjeta_);
        auto* fila = new QHBoxLayout(ahora_);
        // In line with the fields' labels, which sit inside their focus halo.
        const int halo = static_cast<int>(Campo::halo);
        fila->setContentsMargins(halo, 0, halo, 0);
        fila->setSpacing(0);
        auto* etiqueta = new TextoAjuste(QStringLiteral("Ahora: "), lexend(15), tintaSecundaria(), ahora_);
        etiqueta->setLineas(1);
        // The caption keeps its own width, leaving the rest of the row to the address.
        etiqueta->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        fila->addWidget(etiqueta);
        correo_ = new TextoAjuste(QString(), lexend(15, QFont::DemiBold), tintaSecundaria(), ahora_);
        correo_->setLineas(1);
        // Cutting in the middle keeps both the start of a long address and the end of its domain
        // visible.
        correo_->setCorte(Qt::ElideMiddle);
        fila->addWidget(correo_, 1);
        static_cast<QVBoxLayout*>(tarjeta_->cuerpo())->insertWidget(0, ahora_);
    } else if (!hay && ahora_) {
        // Deleting the row also deletes the address label, its child, so both pointers must be
        // cleared; a stale correo_ would break correoAhora.
        delete ahora_;
        ahora_ = nullptr;
        correo_ = nullptr;
    }
    // Runs for a new line as well as an existing one, since the label is created empty.
    if (hay)
        correo_->setTexto(datos_->cuenta()->correo);
}

void AjusteCorreo::seguir()
{
    cambiar_->setEnabled(puedeCambiar(nuevo_->texto(), clave_->texto(), cambio_->ocupado()));
}
