/*
 * Looks up tracks, instructions and volumes by scanning lists from the front, so `instrucciones`
 * and `rampas` must be in time order.
 */
#include "video/render/Composicion.h"

#include <algorithm>

namespace ComposicionVideo {

const Pista* Composicion::pista(qint32 id) const
{
    for (const Pista& p : pistas)
        if (p.id == id)
            return &p;
    return nullptr;
}

double Composicion::duracion() const
{
    double fin = 0;
    for (const Pista& p : pistas)
        for (const Tramo& t : p.tramos)
            fin = std::max(fin, t.fin());
    return fin;
}

QList<qint32> InstruccionTavro::pistasNecesarias() const
{
    QList<qint32> ids;
    for (const CapaTavro& c : capas) {
        if (!ids.contains(c.pista))
            ids << c.pista;
        if (c.pistaDetras && !ids.contains(*c.pistaDetras))
            ids << *c.pistaDetras;
    }
    return ids;
}

const InstruccionTavro* VideoComposicion::instruccionEn(double t) const
{
    // Ends are exclusive: with stretches 0–2 and 2–5, t = 2 gets the second. Starts are not
    // tested, so a time in a gap gets the next instruction.
    for (const InstruccionTavro& i : instrucciones)
        if (t < i.inicio + i.duracion)
            return &i;
    return instrucciones.isEmpty() ? nullptr : &instrucciones.last();
}

float ParametrosAudio::volumenEn(double t) const
{
    float v = 1;
    for (const RampaVolumen& r : rampas) {
        if (t < r.inicio)
            break;
        // Testing the length first avoids dividing by zero. A ramp from 1 to 0 over 2 seconds from
        // 4 gives 0.5 at t = 5.
        if (r.duracion <= 0 || t >= r.inicio + r.duracion)
            v = r.hasta;
        else
            v = r.desde + (r.hasta - r.desde) * float((t - r.inicio) / r.duracion);
    }
    return v;
}

} // namespace ComposicionVideo
