#pragma once

#include "video/model/Casos.h"

#include <QColor>

// The palette of text colours of overlays.
enum class ColorTexto { blanco, negro, azul, amarillo, rojo, verde, naranja, rosa, morado };

template <>
struct Casos<ColorTexto> {
    using C = ColorTexto;
    static constexpr std::array<std::pair<C, const char*>, 9> lista{{
        {C::blanco, "blanco"}, {C::negro, "negro"}, {C::azul, "azul"}, {C::amarillo, "amarillo"}, {C::rojo, "rojo"},
        {C::verde, "verde"}, {C::naranja, "naranja"}, {C::rosa, "rosa"}, {C::morado, "morado"},
    }};
};

QString obtenerNombre(ColorTexto color);
// The opaque sRGB colour of the text.
QColor obtenerColor(ColorTexto color);
// The colour of the box drawn behind a text with `fondo`.
QColor obtenerColorFondo(ColorTexto color);
