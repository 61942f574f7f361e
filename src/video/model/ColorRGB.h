#pragma once

#include <QColor>
#include <QJsonObject>

// An sRGB colour, components from 0 to 1.
struct ColorRGB {
    double r = 0;
    double g = 0;
    double b = 0;

    // The colour's sRGB components; white when it cannot be converted.
    static ColorRGB desdeColor(const QColor& color);
    QColor aColor() const;

    QJsonObject toJson() const;
    static ColorRGB fromJson(const QJsonValue& valor);

    friend bool operator==(const ColorRGB&, const ColorRGB&) = default;
};

size_t qHash(const ColorRGB& c, size_t semilla = 0) noexcept;
