#pragma once

#include "video/model/Casos.h"
#include "video/model/ColorRGB.h"

#include <QList>
#include <QPainterPath>

// One drawing stroke, laid over the video inside an overlay of kind `trazo`.
struct Trazo {
    enum class Pincel { lapiz, marcador, linea, flecha, rectangulo, elipse, difuminar, borrador };

    // A point in fractions of the canvas, origin at the top-left corner.
    struct Punto {
        double x = 0;
        double y = 0;

        QJsonObject toJson() const;
        static Punto fromJson(const QJsonValue& valor);
        friend bool operator==(const Punto&, const Punto&) = default;
    };

    Pincel pincel = Pincel::lapiz;
    QList<Punto> puntos;  // a shape brush keeps two: the start and the end
    ColorRGB color;
    double grosor = 0;    // fraction of the canvas's shorter side

    // The stroke's path on a canvas of width `ancho` and height `alto`.
    QPainterPath construirRuta(double ancho, double alto) const;

    QJsonObject toJson() const;
    static Trazo fromJson(const QJsonValue& valor);
    friend bool operator==(const Trazo&, const Trazo&) = default;
};

template <>
struct Casos<Trazo::Pincel> {
    using P = Trazo::Pincel;
    static constexpr std::array<std::pair<P, const char*>, 8> lista{{
        {P::lapiz, "lapiz"}, {P::marcador, "marcador"}, {P::linea, "linea"}, {P::flecha, "flecha"},
        {P::rectangulo, "rectangulo"}, {P::elipse, "elipse"}, {P::difuminar, "difuminar"}, {P::borrador, "borrador"},
    }};
};

QString obtenerNombre(Trazo::Pincel pincel);
// A shape brush keeps only the start and the current point while it draws.
bool esFigura(Trazo::Pincel pincel);

size_t qHash(const Trazo::Punto& p, size_t semilla = 0) noexcept;
size_t qHash(const Trazo& t, size_t semilla = 0) noexcept;
