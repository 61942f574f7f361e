/*
 * Gives each editor tool its Spanish label and its icon name, and maps the look tools to the
 * effects group. The first two are plain lookups, while the grouping depends on the order in which
 * the enum declares the tools.
 */
#include "video/model/Herramienta.h"

QString obtenerNombre(Herramienta herramienta)
{
    using H = Herramienta;
    // Each declared tool returns from inside the switch, so the empty text is reached just by a
    // number cast from outside the enum.
    switch (herramienta) {
    case H::tavro: return QStringLiteral("Tavro");
    case H::texto: return QStringLiteral("Texto");
    case H::estampas: return QStringLiteral("Estampas");
    case H::imagenes: return QStringLiteral("Imágenes");
    case H::dibujo: return QStringLiteral("Dibujar");
    case H::transiciones: return QStringLiteral("Transiciones");
    case H::efectos: return QStringLiteral("Efectos");
    case H::audio: return QStringLiteral("Audio");
    case H::formato: return QStringLiteral("Formato");
    case H::filtros: return QStringLiteral("Filtros");
    case H::luz: return QStringLiteral("Luz");
    case H::color: return QStringLiteral("Color");
    case H::selectivo: return QStringLiteral("Color selectivo");
    case H::detalle: return QStringLiteral("Detalle");
    case H::acabado: return QStringLiteral("Acabado");
    case H::geometria: return QStringLiteral("Geometría");
    case H::recorte: return QStringLiteral("Quitar fondo");
    case H::ajustes: return QStringLiteral("Velocidad y transparencia");
    }
    return {};
}

QString obtenerIcono(Herramienta herramienta)
{
    using H = Herramienta;
    // A new tool needs a case here as well as in `obtenerNombre`. Icon names do not follow the
    // tool names: `formato` uses "crop", while `recorte`, labelled "Quitar fondo", uses "person".
    switch (herramienta) {
    case H::tavro: return QStringLiteral("sparkles");
    case H::texto: return QStringLiteral("text");
    case H::estampas: return QStringLiteral("happy");
    case H::imagenes: return QStringLiteral("image");
    case H::dibujo: return QStringLiteral("pencil");
    case H::transiciones: return QStringLiteral("swap-horizontal");
    case H::efectos: return QStringLiteral("color-wand");
    case H::audio: return QStringLiteral("volume-high");
    case H::formato: return QStringLiteral("crop");
    case H::filtros: return QStringLiteral("color-palette");
    case H::luz: return QStringLiteral("sunny");
    case H::color: return QStringLiteral("thermometer");
    case H::selectivo: return QStringLiteral("eyedrop");
    case H::detalle: return QStringLiteral("aperture");
    case H::acabado: return QStringLiteral("brush");
    case H::geometria: return QStringLiteral("scan");
    case H::recorte: return QStringLiteral("person");
    case H::ajustes: return QStringLiteral("options");
    }
    return {};
}

Herramienta obtenerGrupo(Herramienta herramienta)
{
    // Compares declared positions: `filtros` is 9 and `ajustes` is 17, so 9 to 17 give `efectos`.
    // `audio` (7) and `formato` (8) stay themselves, and so does `efectos` (6), which makes a
    // second call harmless. A tool inserted after `filtros` joins the group with no change here;
    // one inserted before it stays out.
    return static_cast<int>(herramienta) >= static_cast<int>(Herramienta::filtros) ? Herramienta::efectos : herramienta;
}
