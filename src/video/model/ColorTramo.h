/*
 * Defines the colour grade that a piece of video carries: a filter, twenty numbers and a list of
 * adjustments per colour band, all held by value. Equality compares all of these fields, and
 * neutrality is equality with a default-made grade, so the default initialisers below also define
 * what neutral means. The `Casos` table pairs each filter with a text name.
 */
#pragma once

#include "video/model/Casos.h"

#include <QJsonObject>
#include <QList>

#include <optional>

// The bands of selective colour; each indexes `ColorTramo::hsl`. Not stored.
enum class ColorHSL { rojo = 0, naranja, amarillo, verde, aguamarina, azul, morado, magenta };

// Nothing for a number outside 0 to 7.
std::optional<ColorHSL> colorHSLDesdeEntero(int valor);
QList<ColorHSL> todosLosColoresHSL();

// The colour grade of a piece. A default-made grade is the neutral one.
struct ColorTramo {
    enum class Filtro {
        ninguno, vivo, calido, frio, cine, retro, instantanea, blancoNegro, noir, sepia, drama, hdr, glamour, pelicula
    };

    // The adjustment of one colour band.
    struct HSL {
        double tono = 0;
        double saturacion = 0;
        double luz = 0;

        QJsonObject toJson() const;
        static HSL fromJson(const QJsonValue& valor);
        friend bool operator==(const HSL&, const HSL&) = default;
    };

    Filtro filtro = Filtro::ninguno;
    // Intensity, contrast and saturation rest at 1 and the other seventeen numbers at 0. Changing
    // a default moves what `esNeutro` accepts.
    double intensidad = 1;
    double brillo = 0;
    double contraste = 1;
    double saturacion = 1;
    double calidez = 0;
    double vineta = 0;
    double exposicion = 0;
    double luces = 0;
    double sombras = 0;
    double blancos = 0;
    double negros = 0;
    double tinte = 0;
    double vibracion = 0;
    double nitidez = 0;
    double claridad = 0;
    double ruido = 0;
    double grano = 0;
    double resplandor = 0;
    double drama = 0;
    double desvanecido = 0;
    // Eight zeroed entries, one per `ColorHSL` value. A grade read from JSON takes the length of
    // its stored list instead.
    QList<HSL> hsl = QList<HSL>(8);

    // The comparison is exact: a `brillo` of 0.0001, or a band list of another length, already
    // makes the grade not neutral.
    bool esNeutro() const { return *this == ColorTramo{}; }

    QJsonObject toJson() const;
    static ColorTramo fromJson(const QJsonValue& valor);

    friend bool operator==(const ColorTramo&, const ColorTramo&) = default;
};

template <>
struct Casos<ColorTramo::Filtro> {
    using F = ColorTramo::Filtro;
    // The 14 must follow the enum: a smaller number does not compile, while a larger one adds
    // trailing entries with a null name.
    static constexpr std::array<std::pair<F, const char*>, 14> lista{{
        {F::ninguno, "ninguno"}, {F::vivo, "vivo"}, {F::calido, "calido"}, {F::frio, "frio"},
        {F::cine, "cine"}, {F::retro, "retro"}, {F::instantanea, "instantanea"},
        {F::blancoNegro, "blancoNegro"}, {F::noir, "noir"}, {F::sepia, "sepia"}, {F::drama, "drama"},
        {F::hdr, "hdr"}, {F::glamour, "glamour"}, {F::pelicula, "pelicula"},
    }};
};

QString obtenerNombre(ColorTramo::Filtro filtro);
QString obtenerDescripcion(ColorTramo::Filtro filtro);

size_t qHash(const ColorTramo::HSL& h, size_t semilla = 0) noexcept;
size_t qHash(const ColorTramo& c, size_t semilla = 0) noexcept;
