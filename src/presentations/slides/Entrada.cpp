#include "presentations/slides/Entrada.h"

#include "design/Animacion.h"

#include <algorithm>

namespace Diapositivas {

double Entrada::avance(double transcurrido, bool estatico, const QList<CambioVisible>& cambios) const
{
    // Past the settling time a spring is exactly at rest, so a finished entrance draws exactly.
    auto resorte = [](double t, double respuesta, double amortiguacion) {
        return t >= asiento ? 1.0 : avanceResorte(t, respuesta, amortiguacion);
    };
    auto llegada = [&](double t) { return estatico ? 1.0 : resorte(t - retraso, respuestaLlegada, amortiguacionLlegada); };
    auto destino = [&](bool v) { return v ? llegada(transcurrido) : 0.0; };
    if (cambios.isEmpty())
        return destino(visible);
    // A spring is linear: each change adds the step from the old destination to the new one,
    // sprung from its own moment, so a change that comes mid-motion carries on from the value and
    // speed the element has then, either way.
    double s = destino(cambios.first().antes);
    for (qsizetype k = 0; k < cambios.size(); ++k) {
        const bool despues = k + 1 < cambios.size() ? cambios.at(k + 1).antes : visible;
        if (despues != cambios.at(k).antes)
            s += (destino(despues) - destino(cambios.at(k).antes))
                * resorte(cambios.at(k).hace, respuestaVisible, amortiguacionVisible);
    }
    return s;
}

Entrada::Valores Entrada::evaluar(double transcurrido, bool estatico, double u, const QList<CambioVisible>& cambios) const
{
    const double s = avance(transcurrido, estatico, cambios);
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
