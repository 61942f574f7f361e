#include "presentations/slides/Cuenta.h"

#include "design/Animacion.h"
#include "presentations/slides/Tema.h"

namespace Diapositivas {

QString Numero::texto() const
{
    return prefijo + formatearNumero(valor, decimales) + sufijo;
}

double Cuenta::mostrado(double transcurrido, bool estatico, const QList<Cambio>& cambios) const
{
    if (estatico)
        return valor;
    // The first count of the value shown before the edits, and each edit's step sprung from its
    // own moment: the spring is linear, so an edit mid-motion carries on from where it stands.
    const double primero = cambios.isEmpty() ? valor : cambios.first().anterior;
    double v = 0;
    const double t = transcurrido - retraso;
    if (t <= 0)
        v = 0;
    else if (duracion <= 0 || t >= duracion)
        v = primero;
    else
        v = primero * CurvaTiempo::bezier(0.16, 1, 0.3, 1).evaluar(t / duracion);
    for (qsizetype k = 0; k < cambios.size(); ++k) {
        const double despues = k + 1 < cambios.size() ? cambios.at(k + 1).anterior : valor;
        v += (despues - cambios.at(k).anterior) * avanceResorte(cambios.at(k).hace, 0.6, 1);
    }
    return v;
}

Numero Cuenta::numero(double transcurrido, bool estatico, const QList<Cambio>& cambios) const
{
    return {mostrado(transcurrido, estatico, cambios), decimales, prefijo, sufijo};
}

} // namespace Diapositivas
