#pragma once

#include "video/model/Casos.h"

#include <QJsonObject>
#include <QSize>

#include <optional>

// The project settings of an edit. A default-made value holds those of a new edit.
struct AjustesVideo {
    enum class Formato { original, vertical, horizontal, cuadrado, retrato };
    enum class Encaje { encajar, llenar };
    enum class Fondo { negro, blanco, azul };

    Formato formato = Formato::original;
    Encaje encaje = Encaje::encajar;
    Fondo fondo = Fondo::negro;
    int fps = 30;
    std::optional<double> ladoMaximo;  // pixels; absent means no limit

    // The output size for a source of that size: the source's longer side (capped by
    // `ladoMaximo`) becomes the output's longer side, each side rounded to an even number.
    QSize calcularTamano(double ancho, double alto) const;

    // A frame rate that the preview and the export both play as it is: 1 to 240; anything else
    // (0, negative, absurdly high) is taken as a new edit's 30.
    static int fpsValido(int fps);

    QJsonObject toJson() const;
    static AjustesVideo fromJson(const QJsonValue& valor);
    friend bool operator==(const AjustesVideo&, const AjustesVideo&) = default;
};

template <>
struct Casos<AjustesVideo::Formato> {
    using F = AjustesVideo::Formato;
    static constexpr std::array<std::pair<F, const char*>, 5> lista{{
        {F::original, "original"}, {F::vertical, "vertical"}, {F::horizontal, "horizontal"},
        {F::cuadrado, "cuadrado"}, {F::retrato, "retrato"},
    }};
};
template <>
struct Casos<AjustesVideo::Encaje> {
    static constexpr std::array<std::pair<AjustesVideo::Encaje, const char*>, 2> lista{{
        {AjustesVideo::Encaje::encajar, "encajar"}, {AjustesVideo::Encaje::llenar, "llenar"},
    }};
};
template <>
struct Casos<AjustesVideo::Fondo> {
    static constexpr std::array<std::pair<AjustesVideo::Fondo, const char*>, 3> lista{{
        {AjustesVideo::Fondo::negro, "negro"}, {AjustesVideo::Fondo::blanco, "blanco"},
        {AjustesVideo::Fondo::azul, "azul"},
    }};
};

QString obtenerNombre(AjustesVideo::Formato formato);
// Width over height; nothing for `original` (the source's own shape).
std::optional<double> obtenerProporcion(AjustesVideo::Formato formato);
QString obtenerNombre(AjustesVideo::Encaje encaje);
QString obtenerNombre(AjustesVideo::Fondo fondo);

size_t qHash(const AjustesVideo& a, size_t semilla = 0) noexcept;
