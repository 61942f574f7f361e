/*
 * Ties each overlay animation to its text raw value, in declared order, so a position in the list
 * equals the enumeration's number.
 */
#pragma once

#include "video/model/Casos.h"

// Entrance or exit animation of an overlay.
enum class Animacion { ninguna, aparecer, deslizar, saltar, crecer };

template <>
struct Casos<Animacion> {
    static constexpr std::array<std::pair<Animacion, const char*>, 5> lista{{
        {Animacion::ninguna, "ninguna"}, {Animacion::aparecer, "aparecer"}, {Animacion::deslizar, "deslizar"},
        {Animacion::saltar, "saltar"}, {Animacion::crecer, "crecer"},
    }};
};
