/*
 * Reduces an engine's raw observations of one frame to a `Mirada`, keeping only labels and hand
 * joints above their confidence thresholds.
 */
#include "video/analysis/MotorVision.h"

#include <algorithm>
#include <limits>

bool MotorVision::puedeVer(const QString&) const
{
    return true;
}

Mirada construirMirada(double t, const MotorVision::Observaciones& o)
{
    Mirada mirada;
    for (const MotorVision::Animal& animal : o.animales) {
        // One animal is filed under each label that passes: 0.6 for one and 0.35 for another put
        // the same box under both.
        for (const MotorVision::Etiqueta& etiqueta : animal.etiquetas) {
            if (etiqueta.confianza > 0.3f) {
                mirada.cajasAnimales[etiqueta.identificador].append(animal.caja);
                mirada.animales.insert(etiqueta.identificador);
            }
        }
    }
    for (const MotorVision::Mano& mano : o.manos) {
        if (const std::optional<QRectF> caja = encuadrarMano(mano))
            mirada.manos.append(*caja);
    }
    for (const MotorVision::Etiqueta& c : o.clasificaciones) {
        if (c.confianza > 0.1f)
            mirada.etiquetas.insert(c.identificador, c.confianza);
    }
    mirada.t = t;
    // Only the sure people go in; the doubtful ones travel beside the record in `Muestra`.
    mirada.personas = o.humanos;
    return mirada;
}

std::optional<QRectF> encuadrarMano(const MotorVision::Mano& mano)
{
    if (!mano)
        return std::nullopt;
    // Starting from inverted infinities lets the first accepted joint set all four edges.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    bool alguna = false;
    for (const MotorVision::Articulacion& a : *mano) {
        if (!(a.confianza > 0.1f))
            continue;
        alguna = true;
        x0 = std::min(x0, a.punto.x());
        y0 = std::min(y0, a.punto.y());
        x1 = std::max(x1, a.punto.x());
        y1 = std::max(y1, a.punto.y());
    }
    if (!alguna)
        return std::nullopt;
    // A lone joint at (0.4, 0.6) gives a 0.01 × 0.01 box with its corner there, not an empty one.
    return QRectF(x0, y0, std::max(x1 - x0, 0.01), std::max(y1 - y0, 0.01));
}
