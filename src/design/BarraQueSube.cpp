/*
 * Starts the bar at 0 when its key is newly marked, otherwise at its value, and lets the first
 * show event bring it to that value.
 */
#include "design/BarraQueSube.h"

namespace {

bool empiezaVacia(const std::optional<QString>& clave)
{
    return clave && marcarPrimeraAparicion(*clave);
}

} // namespace

BarraQueSube::BarraQueSube(double valor, const ColorDinamico& color, qreal alto, int orden, std::optional<QString> clave,
                           QWidget* padre)
    : ProgresoLineal(empiezaVacia(clave) ? 0.0 : valor, color, alto, padre)
    , destino_(valor)
    , orden_(orden)
    , lleno_(ProgresoLineal::valor() == valor)
{
}

void BarraQueSube::showEvent(QShowEvent*)
{
    // Later shows, and bars that began at their value, leave it alone.
    if (lleno_)
        return;
    lleno_ = true;
    const bool animar = !quieto();
    animarA(destino_, 0.8, 0.85, animar ? retraso(orden_) : 0, animar);
}
