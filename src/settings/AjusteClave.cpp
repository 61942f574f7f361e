/*
 * Collects the current password and the new one typed twice, checks the new one locally, then
 * posts the change through one Cambio that also feeds the message line. Every edit and every
 * change of state in the Cambio leads to a fresh decision on whether the button is enabled. The
 * length and repetition checks wait until the tap, so the button can be enabled while they would
 * still fail.
 */
#include "settings/AjusteClave.h"

#include "design/BotonTavro.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "settings/CampoAjuste.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/MensajeCambio.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTextBoundaryFinder>

namespace {

QCoro::Task<> enviarClave(QJsonObject cuerpo)
{
    // The reply says nothing the screen needs; closing the other sessions is the service's work.
    co_await API::pedirWeb(QStringLiteral("/api/account/password"), QStringLiteral("POST"), cuerpo);
}

} // namespace

AjusteClave::AjusteClave(std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Contraseña"), QStringLiteral("Al cambiarla, cerramos tus otras sesiones."),
                     std::move(volver), padre),
      cambio_(new Cambio(this))
{
    auto* tarjeta = new TarjetaAjuste(std::nullopt, this);
    actual_ = new CampoAjuste(QStringLiteral("Actual"), QString(), true, tarjeta);
    nueva_ = new CampoAjuste(QStringLiteral("Nueva (al menos 10 caracteres)"), QString(), true, tarjeta);
    repetir_ = new CampoAjuste(QStringLiteral("Repite la nueva"), QString(), true, tarjeta);
    tarjeta->agregar(actual_);
    tarjeta->agregar(nueva_);
    tarjeta->agregar(repetir_);
    cambiar_ = new BotonTavro({BotonTavro::Tipo::primario, BotonTavro::Tamano::normal, false, false, false, 1.0},
                              EtiquetaBoton{QStringLiteral("lock-closed"), QStringLiteral("Cambiar contraseña"), 20},
                              tarjeta);
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(cambiar_);
    fila->addStretch(1);
    tarjeta->cuerpo()->addLayout(fila);
    tarjeta->agregar(new MensajeCambio(cambio_, tarjeta));
    agregar(tarjeta);

    connect(cambiar_, &BotonBase::pulsado, this, [this] { QCoro::connect(cambiarClave(), this, [](bool) {}); });
    connect(actual_, &CampoAjuste::textoCambio, this, &AjusteClave::seguir);
    connect(nueva_, &CampoAjuste::textoCambio, this, &AjusteClave::seguir);
    // The busy state counts too: this disables the button while a change runs and enables it again
    // afterwards.
    connect(cambio_, &Cambio::cambio, this, &AjusteClave::seguir);
    seguir();
}

// Counts the boundaries after the start, one per grapheme: "abc" stops at 1, 2 and 3, then gets
// -1, giving 3. An "e" followed by a combining accent is two QChars but counts once, and an empty
// text gives 0.
int AjusteClave::contarCaracteres(const QString& texto)
{
    QTextBoundaryFinder buscador(QTextBoundaryFinder::Grapheme, texto);
    int n = 0;
    while (buscador.toNextBoundary() != -1)
        ++n;
    return n;
}

// Length goes first, so a new password that is both short and mismatched reports only its length.
// Nine characters fail and ten pass. The comparison is exact, so the same accented letter composed
// differently in each field does not match.
std::optional<QString> AjusteClave::revisar(const QString& nueva, const QString& repetir)
{
    if (contarCaracteres(nueva) < largoMinimo)
        return QStringLiteral("La nueva necesita al menos 10 caracteres.");
    if (nueva != repetir)
        return QStringLiteral("Las nuevas no coinciden.");
    return std::nullopt;
}

QJsonObject AjusteClave::cuerpoClave(const QString& actual, const QString& nueva)
{
    return QJsonObject{{QStringLiteral("actual"), actual}, {QStringLiteral("nueva"), nueva}};
}

bool AjusteClave::puedeCambiar(const QString& actual, const QString& nueva, bool ocupado)
{
    // The repetition plays no part: an empty one is reported by the check on the tap.
    return !ocupado && !actual.isEmpty() && !nueva.isEmpty();
}

QCoro::Task<bool> AjusteClave::cambiarClave()
{
    const std::optional<QString> fallo = revisar(nueva_->texto(), repetir_->texto());
    if (fallo) {
        cambio_->ponerFalla(fallo);
        co_return false;
    }
    // The screen may be destroyed while the request is awaited; after that point members are
    // reached only through this pointer.
    QPointer<AjusteClave> yo(this);
    // Copied before the wait, so typing during the request does not alter what is sent.
    const QJsonObject cuerpo = cuerpoClave(actual_->texto(), nueva_->texto());
    // Made before the co_await: its temporaries then end outside the suspension.
    auto tarea = cambio_->realizar(QStringLiteral("Contraseña cambiada. Cerramos tus otras sesiones."),
                                   [cuerpo] { return enviarClave(cuerpo); });
    const bool bien = co_await std::move(tarea);
    // A failed change leaves the fields as they are, so the user can correct and retry.
    if (bien && yo) {
        yo->actual_->setTexto(QString());
        yo->nueva_->setTexto(QString());
        yo->repetir_->setTexto(QString());
    }
    co_return bien;
}

void AjusteClave::seguir()
{
    cambiar_->setEnabled(puedeCambiar(actual_->texto(), nueva_->texto(), cambio_->ocupado()));
}
