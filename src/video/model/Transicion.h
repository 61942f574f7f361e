#pragma once

#include "video/model/Casos.h"

// The transition from the piece before into a piece.
enum class Transicion { disolver, negro, deslizar };

template <>
struct Casos<Transicion> {
    static constexpr std::array<std::pair<Transicion, const char*>, 3> lista{{
        {Transicion::disolver, "disolver"}, {Transicion::negro, "negro"}, {Transicion::deslizar, "deslizar"},
    }};
};

QString obtenerNombre(Transicion transicion);
