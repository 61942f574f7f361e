#pragma once

// The slide views of the cover, section and quote kinds, the heading and brand signature the
// other kinds reuse, and the dispatcher that picks a slide's view. Each lays the slide out once
// into a `Maqueta` of reference units. Public API:
//   Diapositivas::Encabezado{d, tamano}.maquetar(maqueta, origen, ancho, entorno) → height used
//   Diapositivas::Firma{marca, grande}: medir(entorno), pintar(p, marco, entorno)
//   Diapositivas::Portada{d}: maquetar(entorno), marcaElegida(entorno), autorElegido(entorno)
//   Diapositivas::Capitulo{d}.maquetar(entorno)
//   Diapositivas::Frase{d}: maquetar(entorno), cita(), tamanoCita(cita)
//   Diapositivas::VistaDiapositiva{d, paso}.maquetar(entorno)   by the slide's kind

#include "presentations/document/Show.h"
#include "presentations/slides/Maqueta.h"

#include <QPointF>
#include <QSizeF>

namespace Diapositivas {

// The reference stage.
inline constexpr qreal anchoEscena = 1920;
inline constexpr qreal altoEscena = 1080;

struct Encabezado {
    Diapositiva d;
    qreal tamano = 64;

    qreal maquetar(Maqueta& m, const QPointF& origen, qreal ancho, const Entorno& e) const;
};

struct Firma {
    FirmaMarca marca = FirmaMarca::logotipo;
    bool grande = false;

    QSizeF medir(const Entorno& e) const;
    void pintar(QPainter& p, const QRectF& marco, const Entorno& e) const;
};

struct Portada {
    Diapositiva d;

    Maqueta maquetar(const Entorno& e) const;
    FirmaMarca marcaElegida(const Entorno& e) const;
    std::optional<QString> autorElegido(const Entorno& e) const;
};

struct Capitulo {
    Diapositiva d;

    Maqueta maquetar(const Entorno& e) const;
};

struct Frase {
    Diapositiva d;

    Maqueta maquetar(const Entorno& e) const;
    QString cita() const;
    // 80 up to 110 characters, 62 beyond.
    static qreal tamanoCita(const QString& cita);
};

struct VistaDiapositiva {
    Diapositiva d;
    qint64 paso = 0;

    Maqueta maquetar(const Entorno& e) const;
};

// user-perceived characters of a text
int contarCaracteres(const QString& texto);

} // namespace Diapositivas
