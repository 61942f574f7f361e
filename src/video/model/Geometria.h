#pragma once

#include <QJsonObject>

#include <optional>

// Rotation, mirroring, straightening, zoom, offset and crop of a piece.
// A default-made geometry is the neutral one.
struct Geometria {
    // A rectangle in fractions of the frame; the whole frame is (0, 0, 1, 1).
    struct Rect {
        double x = 0;
        double y = 0;
        double w = 1;
        double h = 1;

        QJsonObject toJson() const;
        static Rect fromJson(const QJsonValue& valor);
        friend bool operator==(const Rect&, const Rect&) = default;
    };

    int giro = 0;  // quarter turns to the right, 0 to 3
    bool espejoH = false;
    bool espejoV = false;
    double enderezar = 0;
    double zoom = 1;
    double x = 0;
    double y = 0;
    std::optional<Rect> recorte;

    void girarDerecha() { giro = (giro + 1) % 4; }
    void girarIzquierda() { giro = (giro + 3) % 4; }

    QJsonObject toJson() const;
    static Geometria fromJson(const QJsonValue& valor);
    friend bool operator==(const Geometria&, const Geometria&) = default;
};

size_t qHash(const Geometria::Rect& r, size_t semilla = 0) noexcept;
size_t qHash(const Geometria& g, size_t semilla = 0) noexcept;
