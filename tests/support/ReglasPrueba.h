#pragma once

#include "video/requests/EdicionVideo.h"
#include "video/requests/ReglasVideo.h"

#include <optional>

// Steps take their names from the shared rules, as they do in the app once the rules are read.
inline void nombrarPasosConReglas()
{
    usarNombresDeReglas([](const QString& crudo) -> std::optional<QString> {
        const auto regla = ReglasVideo::compartida().buscarOperacion(crudo);
        return regla ? std::optional(regla->nombre) : std::nullopt;
    });
}
