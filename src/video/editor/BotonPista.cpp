/*
 * Builds a small tonal button around a callback, with a scale its owner can change later.
 */
#include "video/editor/BotonPista.h"

namespace {

BotonTavro::Estilo estiloPista(bool conNombre)
{
    BotonTavro::Estilo e;
    e.tipo = BotonTavro::Tipo::tonal;
    e.tamano = BotonTavro::Tamano::chico;
    e.soloIcono = !conNombre;
    e.escala = 0.95;
    return e;
}

} // namespace

BotonPista::BotonPista(const QString& icono, const QString& nombre, const QString& ayuda, bool conNombre,
                       std::function<void()> accion, QWidget* padre)
    : BotonTavro(estiloPista(conNombre),
                 EtiquetaBoton{icono, conNombre ? std::optional<QString>(nombre) : std::nullopt, 17}, padre),
      nombre_(nombre)
{
    setToolTip(ayuda);
    setAccessibleName(nombre);
    // The connection owns the callback for as long as the button lives; an empty one makes the
    // click do nothing.
    connect(this, &BotonBase::pulsado, this, [accion = std::move(accion)] {
        if (accion)
            accion();
    });
}

void BotonPista::ponerEscala(double escala)
{
    // Works on a copy of the current style, so the other settings stay as they are.
    Estilo e = estilo();
    e.escala = escala;
    setEstilo(e);
}
