#pragma once

#include "video/model/Casos.h"

#include <QStringList>
#include <QUrl>

// The choices of one export, filled by the export sheet.
struct OpcionesExportar {
    // The export sheet caps the longer side at 1920, 1280 and 854 pixels.
    enum class Calidad { original, hd1080, hd720, ligera };
    enum class Archivo { mp4, hevc, mov, sonido };
    enum class ArchivoImagen { png, jpeg, heic };

    QString nombre;
    QUrl carpeta;
    Calidad calidad = Calidad::original;
    Archivo archivo = Archivo::mp4;
    ArchivoImagen archivoImagen = ArchivoImagen::png;
    bool porPartes = false;  // one file per division of the cut list
    // Files the edit shows that cannot be read, which the user agreed to export without.
    QStringList dejarFuera;
};

template <>
struct Casos<OpcionesExportar::Calidad> {
    using C = OpcionesExportar::Calidad;
    static constexpr std::array<std::pair<C, const char*>, 4> lista{{
        {C::original, "original"}, {C::hd1080, "hd1080"}, {C::hd720, "hd720"}, {C::ligera, "ligera"},
    }};
};
template <>
struct Casos<OpcionesExportar::Archivo> {
    using A = OpcionesExportar::Archivo;
    static constexpr std::array<std::pair<A, const char*>, 4> lista{{
        {A::mp4, "mp4"}, {A::hevc, "hevc"}, {A::mov, "mov"}, {A::sonido, "sonido"},
    }};
};
template <>
struct Casos<OpcionesExportar::ArchivoImagen> {
    using A = OpcionesExportar::ArchivoImagen;
    static constexpr std::array<std::pair<A, const char*>, 3> lista{{
        {A::png, "png"}, {A::jpeg, "jpeg"}, {A::heic, "heic"},
    }};
};
