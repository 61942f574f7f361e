#pragma once

// The "lista" slide: rows with a round badge (icon or number), a title and a text, one per click
// when the slide reveals. Public API:
//   Diapositivas::Lista{d, paso}.maquetar(entorno)
//   Lista::compacta(n)       six items or more
//   Lista::entrada(i)        the entrance of row i at the current step
//   Lista::Fila{item, indice, numerada, compacta}: insignia(), maquetar(…)

#include "presentations/document/Show.h"
#include "presentations/slides/Maqueta.h"
#include "presentations/slides/Marcas.h"

namespace Diapositivas {

// The reveal flag of a slide: `revelar`, or true when absent.
inline bool revela(const Diapositiva& d)
{
    return d.revelar.value_or(true);
}

struct Lista {
    struct Fila {
        Item item;
        qint64 indice = 0;
        bool numerada = false;
        bool compacta = false;

        IconoTavro insignia() const;
        qreal tamanoTitulo() const { return compacta ? 38 : 46; }
        qreal tamanoTexto() const { return compacta ? 26 : 30; }
        // One element at `origen`, `ancho` wide, entering as given; returns its height.
        qreal maquetar(Maqueta& m, const QPointF& origen, qreal ancho, const Entrada& entrada, const Entorno& e) const;
    };

    Diapositiva d;
    qint64 paso = 0;

    static bool compacta(qsizetype n) { return n >= 6; }
    Entrada entrada(qsizetype i) const;
    Maqueta maquetar(const Entorno& e) const;
};

} // namespace Diapositivas
