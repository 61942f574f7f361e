/*
 * Maps each palette entry to its display name, its text colour and the box behind it. The
 * functions keep no state and depend only on the entry given.
 */
#include "video/model/ColorTexto.h"

QString obtenerNombre(ColorTexto color)
{
    switch (color) {
    case ColorTexto::blanco: return QStringLiteral("Blanco");
    case ColorTexto::negro: return QStringLiteral("Negro");
    case ColorTexto::azul: return QStringLiteral("Azul Tavro");
    case ColorTexto::amarillo: return QStringLiteral("Amarillo");
    case ColorTexto::rojo: return QStringLiteral("Rojo");
    case ColorTexto::verde: return QStringLiteral("Verde");
    case ColorTexto::naranja: return QStringLiteral("Naranja");
    case ColorTexto::rosa: return QStringLiteral("Rosa");
    case ColorTexto::morado: return QStringLiteral("Morado");
    }
    return {};
}

// The colours are fixed here and do not follow the theme. `blanco` and `negro` are softened, at
// 0.97 and about 0.2, not pure white and black.
QColor obtenerColor(ColorTexto color)
{
    switch (color) {
    case ColorTexto::blanco: return QColor::fromRgbF(0.97f, 0.97f, 0.97f);
    case ColorTexto::negro: return QColor::fromRgbF(0.18f, 0.18f, 0.23f);
    case ColorTexto::azul: return QColor::fromRgbF(0.27f, 0.37f, 0.85f);
    case ColorTexto::amarillo: return QColor::fromRgbF(1.0f, 0.84f, 0.2f);
    case ColorTexto::rojo: return QColor::fromRgbF(0.9f, 0.22f, 0.2f);
    case ColorTexto::verde: return QColor::fromRgbF(0.2f, 0.72f, 0.42f);
    case ColorTexto::naranja: return QColor::fromRgbF(0.98f, 0.55f, 0.16f);
    case ColorTexto::rosa: return QColor::fromRgbF(0.95f, 0.42f, 0.68f);
    case ColorTexto::morado: return QColor::fromRgbF(0.55f, 0.36f, 0.85f);
    }
    // A number outside the enumeration gives an invalid `QColor`.
    return {};
}

// The box is translucent, so the picture shows through: white at 85 % for `negro` and `azul`,
// black at 55 % for the others, such as `amarillo`.
QColor obtenerColorFondo(ColorTexto color)
{
    // Dark texts get a light box; every other colour a dark one.
    if (color == ColorTexto::negro || color == ColorTexto::azul)
        return QColor::fromRgbF(1, 1, 1, 0.85f);
    return QColor::fromRgbF(0, 0, 0, 0.55f);
}
