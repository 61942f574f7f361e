#pragma once

#include "video/model/EdicionVideoTipos.h"
#include "video/model/Transicion.h"

#include <optional>

// A piece of a cut list for tests: source seconds [inicio, fin) and what differs from the defaults.
inline EdicionVideoTipos::Pieza pieza(double inicio, double fin, std::optional<Transicion> transicion = {},
                                      double duracionTransicion = 1, double velocidad = 1, double opacidad = 1)
{
    EdicionVideoTipos::Pieza p;
    p.inicio = inicio;
    p.fin = fin;
    p.transicion = transicion;
    p.duracionTransicion = duracionTransicion;
    p.velocidad = velocidad;
    p.opacidad = opacidad;
    return p;
}
