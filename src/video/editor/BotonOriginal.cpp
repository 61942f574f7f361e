/*
 * Passes the button's pressed state to the session and shows the session's comparison flag as the
 * button's style. The style follows comparandoCambio and not the press itself, so a comparison
 * switched on elsewhere lights the button too.
 */
#include "video/editor/BotonOriginal.h"

#include "video/requests/EdicionVideo.h"

namespace {

EtiquetaBoton etiquetaPara(bool soloIcono)
{
    return {QStringLiteral("eye"), soloIcono ? std::nullopt : std::optional(QStringLiteral("Mantén para ver el original")), 16};
}

} // namespace

BotonTavro::Estilo BotonOriginal::estiloPara(bool comparando, bool soloIcono)
{
    return {comparando ? Tipo::primario : Tipo::tonal, Tamano::chico, soloIcono, false, false, 0.92};
}

BotonOriginal::BotonOriginal(EdicionVideo* edicion, bool soloIcono, QWidget* padre)
    : BotonTavro(estiloPara(edicion && edicion->comparando(), soloIcono), etiquetaPara(soloIcono), padre),
      edicion_(edicion), soloIcono_(soloIcono)
{
    setToolTip(QStringLiteral("Mantén pulsado para ver el original"));
    setAccessibleName(QStringLiteral("Ver el original"));
    // Without a session the button keeps its tonal look, and pressing it compares nothing.
    if (edicion)
        connect(edicion, &EdicionVideo::comparandoCambio, this, [this] {
            // edicion_ is a QPointer, which turns null by itself once the session is destroyed.
            if (edicion_)
                setEstilo(estiloPara(edicion_->comparando(), soloIcono_));
        });
}

void BotonOriginal::alCambiarEstado()
{
    BotonTavro::alCambiarEstado();
    // The session ignores a value it already has: only the press and the release count.
    if (edicion_)
        edicion_->compararConOriginal(apretado());
}
