/*
 * Builds the accessibility screen as groups of controls bound to stored preferences. A control
 * starts from its stored value, and a change by the user goes straight to Preferencias, with no
 * separate save step. The way back is the cambio signal, which hands over the key that changed;
 * seguir then reads that value again and moves the matching control.
 */
#include "settings/AjusteAccesibilidad.h"

#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "platform/Preferencias.h"
#include "platform/Sensaciones.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/FilaInterruptor.h"
#include "settings/base/TextoAjuste.h"

namespace {

constexpr qreal kAltoPestanas = 46;

// These keys name the stored values and are also what seguir compares against. Renaming one makes
// the screen read its default instead of what was stored under the old name.
const QString kTamano = QStringLiteral("tamanoTexto");
const QString kContraste = QStringLiteral("masContraste");
const QString kMovimiento = QStringLiteral("menosMovimiento");
const QString kVibracion = QStringLiteral("vibracion");

Preferencias& prefs()
{
    return Preferencias::compartidas();
}

// A switch row bound to a stored Boolean: a click stores it; a change made elsewhere moves it.
FilaInterruptor* filaGuardada(const QString& titulo, const QString& desc, const QString& clave, bool porDefecto,
                              QWidget* padre)
{
    // The row takes its first state from the store, with porDefecto used when the key has no
    // value. That default has to match the one seguir passes for the same key, or the switch could
    // jump after a change.
    auto* fila = new FilaInterruptor(titulo, desc, prefs().booleano(clave, porDefecto), padre);
    // The row itself is the context object, so the connection ends with it. The key is captured by
    // value because the reference parameter is gone by the time of a click. Only this direction is
    // wired here; changes from the store arrive through seguir.
    QObject::connect(fila, &FilaInterruptor::cambiado, fila, [clave](bool activo) { prefs().poner(clave, activo); });
    return fila;
}

} // namespace

QList<PestanasGota::Opcion> AjusteAccesibilidad::opcionesTamano()
{
    // The first string of a pair is the key that gets stored, the second the label on screen.
    // Labels can change freely, whereas a changed key no longer matches values already stored;
    // "normal" is also the fallback used in the constructor and in seguir.
    return {{QStringLiteral("normal"), QStringLiteral("Normal")},
            {QStringLiteral("grande"), QStringLiteral("Grande")},
            {QStringLiteral("mas"), QStringLiteral("Más grande")}};
}

AjusteAccesibilidad::AjusteAccesibilidad(std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Accesibilidad"),
                     QStringLiteral("Ajusta Tavro a cómo ves, lees y te mueves. Se guarda en este dispositivo."),
                     std::move(volver), padre)
{
    auto* texto = new GrupoAjustes(QStringLiteral("Tamaño del texto"), this);
    tamanos_ = new PestanasGota(opcionesTamano(), prefs().texto(kTamano, QStringLiteral("normal")), std::nullopt,
                                kAltoPestanas, true, texto);
    // The chosen option arrives as a QVariant holding its key, so picking "Más grande" stores
    // "mas".
    connect(tamanos_, &PestanasGota::elegida, this, [](const QVariant& v) { prefs().poner(kTamano, v.toString()); });
    texto->agregar(tamanos_);
    auto* muestra = new TarjetaAjuste(std::nullopt, texto);
    muestra->agregar(new TextoAjuste(QStringLiteral("Un estado entra, una decisión honesta sale."),
                                     lexend(18, QFont::DemiBold), tintaPrincipal(), muestra));
    texto->agregar(muestra);
    agregar(texto);

    auto* vision = new GrupoAjustes(QStringLiteral("Visión"), this);
    auto* tarjetaVision = new TarjetaAjuste(std::nullopt, vision);
    contraste_ = filaGuardada(QStringLiteral("Más contraste"), QStringLiteral("Texto secundario más marcado."), kContraste,
                              false, tarjetaVision);
    tarjetaVision->agregar(contraste_);
    vision->agregar(tarjetaVision);
    agregar(vision);

    auto* grupoMovimiento = new GrupoAjustes(QStringLiteral("Movimiento"), this);
    auto* tarjetaMovimiento = new TarjetaAjuste(std::nullopt, grupoMovimiento);
    movimiento_ = filaGuardada(QStringLiteral("Reducir el movimiento"), QStringLiteral("Sin animaciones al entrar ni deslizar."),
                               kMovimiento, false, tarjetaMovimiento);
    tarjetaMovimiento->agregar(movimiento_);
    // A switch that could change nothing here is not offered; its stored value stays as it is
    // for the account's other devices.
    if (Sensaciones::delSistema().puede()) {
        // Unlike the other two switches, this one is on by default. Where the branch is skipped,
        // vibracion_ keeps the null from its declaration, which callers of vibracion() and seguir
        // must allow for.
        vibracion_ = filaGuardada(QStringLiteral("Vibración"), QStringLiteral("Una vibración corta al responder."), kVibracion,
                                  true, tarjetaMovimiento);
        tarjetaMovimiento->agregar(vibracion_);
    }
    grupoMovimiento->agregar(tarjetaMovimiento);
    agregar(grupoMovimiento);

    // Connected last, once the controls exist: seguir uses tamanos_, contraste_ and movimiento_
    // without a null test, and those pointers have no initial value in the class.
    connect(&prefs(), &Preferencias::cambio, this, &AjusteAccesibilidad::seguir);
}

// The signal gives only the key, so the value is read back from the store with the same default as
// in the constructor. Keys of other screens match no branch and are ignored.
void AjusteAccesibilidad::seguir(const QString& clave)
{
    if (clave == kTamano)
        tamanos_->setSeleccion(prefs().texto(kTamano, QStringLiteral("normal")));
    else if (clave == kContraste)
        contraste_->setActivo(prefs().booleano(kContraste, false));
    else if (clave == kMovimiento)
        movimiento_->setActivo(prefs().booleano(kMovimiento, false));
    else if (clave == kVibracion && vibracion_)
        vibracion_->setActivo(prefs().booleano(kVibracion, true));
}
