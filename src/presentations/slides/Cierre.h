#pragma once

// The "cierre" slide: the brand mark, a large title, a subtitle and the talk's links as key caps,
// centred on the stage. Public API:
//   Diapositivas::Cierre{d}: maquetar(entorno), marcaElegida(entorno)

#include "presentations/document/Show.h"
#include "presentations/slides/Maqueta.h"

namespace Diapositivas {

struct Cierre {
    Diapositiva d;

    // `marca`, else by the package's brand pictures: the symbol first, then the logotype, then the
    // combined mark; the symbol when there is no package or no picture.
    FirmaMarca marcaElegida(const Entorno& e) const;
    Maqueta maquetar(const Entorno& e) const;
};

} // namespace Diapositivas
