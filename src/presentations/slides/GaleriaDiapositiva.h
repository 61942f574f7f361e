#pragma once

// The "galeria" slide: the heading over a row of equal cells, each a picture or video fitted in
// its cell with an optional caption. Public API:
//   Diapositivas::GaleriaDiapositiva{d}.maquetar(entorno)

#include "presentations/document/Show.h"
#include "presentations/slides/Maqueta.h"

namespace Diapositivas {

struct GaleriaDiapositiva {
    Diapositiva d;

    Maqueta maquetar(const Entorno& e) const;

    static constexpr qreal entreCeldas = 36;
};

} // namespace Diapositivas
