#pragma once

// The "comparacion" slide: columns as cards side by side, one possibly highlighted, one per click
// when the slide reveals. Public API:
//   Diapositivas::Comparacion{d, paso}.maquetar(entorno)
//   Comparacion::entrada(a)      the entrance of card a at the current step
//   Comparacion::Tarjeta{c}: destacada(), icono(item), alto(ancho, entorno), pintar(p, marco, entorno)

#include "presentations/document/Show.h"
#include "presentations/slides/Maqueta.h"
#include "presentations/slides/Marcas.h"

namespace Diapositivas {

struct Comparacion {
    struct Tarjeta {
        Columna c;

        bool destacada() const { return c.destacada.value_or(false); }
        // The badge of an item: its icon, else a check mark when highlighted and a cross when not.
        IconoTavro icono(const Item& item) const;
        // The height the content asks for at this width, inner margins included.
        qreal alto(qreal ancho, const Entorno& e) const;
        void pintar(QPainter& p, const QRectF& marco, const Entorno& e) const;
    };

    Diapositiva d;
    qint64 paso = 0;

    Entrada entrada(qsizetype a) const;
    Maqueta maquetar(const Entorno& e) const;
};

} // namespace Diapositivas
