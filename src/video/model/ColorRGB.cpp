/*
 * Converts colours between `QColor`, plain components and a JSON object with one number per
 * component.
 */
#include "video/model/ColorRGB.h"

#include "video/model/Json.h"

ColorRGB ColorRGB::desdeColor(const QColor& color)
{
    if (!color.isValid())
        return {1, 1, 1};
    // Colours in other models, such as HSV, are converted first. Alpha is dropped, so `aColor`
    // gives back an opaque colour.
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF()};
}

QColor ColorRGB::aColor() const
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

QJsonObject ColorRGB::toJson() const
{
    return {{QStringLiteral("r"), r}, {QStringLiteral("g"), g}, {QStringLiteral("b"), b}};
}

ColorRGB ColorRGB::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("color"));
    return {Json::numero(o, QStringLiteral("r")), Json::numero(o, QStringLiteral("g")),
            Json::numero(o, QStringLiteral("b"))};
}

size_t qHash(const ColorRGB& c, size_t semilla) noexcept
{
    return qHashMulti(semilla, c.r, c.g, c.b);
}
