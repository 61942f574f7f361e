#pragma once

// The presentation's brand marks and the round icon badges of slides, measured and drawn in
// reference units (the painter carries the scale u). Public API:
//   Diapositivas::ImagenDeMarca{ruta, ancho, alto}   a brand picture of the package, tinted by colorLogo
//   Diapositivas::Isotipo{tamano, color}             the brand's symbol, or "TavroS" in the accent
//   Diapositivas::Logotipo{tamano}                   the brand's logotype, or its name in capitals
//   Diapositivas::IconoTavro{icono, texto, tamano, tipo}   a badge: base, face and symbol
//   Diapositivas::Icono{nombre, tamano}              an "ion-" icon; unknown names draw the check mark
// Each has medir(entorno) → size and pintar(p, marco, entorno).

#include "presentations/slides/Entorno.h"

#include <QColor>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace Diapositivas {

struct ImagenDeMarca {
    QString ruta;
    std::optional<qreal> ancho;
    std::optional<qreal> alto;

    QSizeF medir(const Entorno& e) const;
    void pintar(QPainter& p, const QRectF& marco, const Entorno& e) const;
};

struct Isotipo {
    qreal tamano = 0;
    std::optional<QColor> color;

    QSizeF medir(const Entorno& e) const;
    void pintar(QPainter& p, const QRectF& marco, const Entorno& e) const;
};

struct Logotipo {
    qreal tamano = 0;

    QSizeF medir(const Entorno& e) const;
    void pintar(QPainter& p, const QRectF& marco, const Entorno& e) const;
    QString texto(const Entorno& e) const;
};

struct Icono {
    QString nombre;
    qreal tamano = 0;

    // The asset drawn: the name when the set has it, else "checkmark".
    QString recurso() const;
    void pintar(QPainter& p, const QRectF& marco, const QColor& color) const;
};

struct IconoTavro {
    enum class Tipo { primario, tonal, inverso };
    struct Colores {
        QColor base;
        QColor cara;
        QColor simbolo;
    };

    std::optional<QString> icono;
    std::optional<QString> texto;
    qreal tamano = 0;
    Tipo tipo = Tipo::primario;

    static Colores colores(Tipo tipo, const Tema& t);
    void pintar(QPainter& p, const QRectF& marco, const Entorno& e) const;
};

// A font of the theme: the family when the system has it, else Lexend; size in reference units.
QFont fuenteTema(const QString& familia, qreal tamano, QFont::Weight peso);

} // namespace Diapositivas
