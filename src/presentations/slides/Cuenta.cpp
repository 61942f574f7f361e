#include "presentations/slides/Cuenta.h"

#include "design/Animacion.h"
#include "presentations/slides/Tema.h"

namespace Diapositivas {

QString Numero::texto() const
{
    return prefijo + formatearNumero(valor, decimales) + sufijo;
}

double Cuenta::mostrado(double transcurrido, bool estatico, std::optional<Cambio> cambio) const
{
    if (estatico)
        return valor;
    if (cambio)
        return cambio->anterior + (valor - cambio->anterior) * avanceResorte(cambio->hace, 0.6, 1);
    const double t = transcurrido - retraso;
    if (t <= 0)
        return 0;
    if (duracion <= 0 || t >= duracion)
        return valor;
    return valor * CurvaTiempo::bezier(0.16, 1, 0.3, 1).evaluar(t / duracion);
}

Numero Cuenta::numero(double transcurrido, bool estatico, std::optional<Cambio> cambio) const
{
    return {mostrado(transcurrido, estatico, cambio), decimales, prefijo, sufijo};
}

} // namespace Diapositivas
