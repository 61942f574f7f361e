#include "presentations/slides/Entrada.h"

#include "design/Animacion.h"

#include <algorithm>

namespace Diapositivas {

double Entrada::avance(double transcurrido, bool estatico, std::optional<CambioVisible> cambio) const
{
    // Past the settling time a spring is exactly at rest, so a finished entrance draws exactly.
    auto resorte = [](double t, double respuesta, double amortiguacion) {
        return t >= asiento ? 1.0 : avanceResorte(t, respuesta, amortiguacion);
    };
    auto llegada = [&](double t) { return estatico ? 1.0 : resorte(t - retraso, respuestaLlegada, amortiguacionLlegada); };
    if (!cambio)
        return visible ? llegada(transcurrido) : 0.0;
    // The visibility spring carries the element from where it stood at the change.
    const double alCambiar = cambio->antes ? llegada(transcurrido - cambio->hace) : 0.0;
    const double destino = visible ? llegada(transcurrido) : 0.0;
    return alCambiar + (destino - alCambiar) * resorte(cambio->hace, respuestaVisible, amortiguacionVisible);
}

Entrada::Valores Entrada::evaluar(double transcurrido, bool estatico, double u, std::optional<CambioVisible> cambio) const
{
    const double s = avance(transcurrido, estatico, cambio);
    Valores v;
    v.opacidad = std::clamp(s, 0.0, 1.0);
    v.desplazamiento = QPointF(desde.width() * u * (1 - s), desde.height() * u * (1 - s));
    v.escala = escalaOculta + (1 - escalaOculta) * s;
    v.desenfoque = std::max(0.0, desenfoqueOculto * u * (1 - s));
    return v;
}

double Entrada::fin() const
{
    return retraso + asiento;
}

} // namespace Diapositivas
