#pragma once

#include "video/model/Casos.h"

// The tools of the video editor, in the order of the tool bar and the panel router.
enum class Herramienta {
    tavro, texto, estampas, imagenes, dibujo, transiciones, efectos, audio, formato,
    filtros, luz, color, selectivo, detalle, acabado, geometria, recorte, ajustes
};

template <>
struct Casos<Herramienta> {
    using H = Herramienta;
    static constexpr std::array<std::pair<H, const char*>, 18> lista{{
        {H::tavro, "tavro"}, {H::texto, "texto"}, {H::estampas, "estampas"}, {H::imagenes, "imagenes"},
        {H::dibujo, "dibujo"}, {H::transiciones, "transiciones"}, {H::efectos, "efectos"}, {H::audio, "audio"},
        {H::formato, "formato"}, {H::filtros, "filtros"}, {H::luz, "luz"}, {H::color, "color"},
        {H::selectivo, "selectivo"}, {H::detalle, "detalle"}, {H::acabado, "acabado"}, {H::geometria, "geometria"},
        {H::recorte, "recorte"}, {H::ajustes, "ajustes"},
    }};
};

QString obtenerNombre(Herramienta herramienta);
// The icon's name in the icon set.
QString obtenerIcono(Herramienta herramienta);
// `efectos` for the look tools, the tool itself for the others.
Herramienta obtenerGrupo(Herramienta herramienta);

inline size_t qHash(Herramienta h, size_t semilla = 0) noexcept
{
    return ::qHash(int(h), semilla);
}
