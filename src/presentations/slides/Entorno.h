#pragma once

// What every slide view reads instead of taking it as an argument: the theme, the package whose
// files it shows and the still mode; and the standard slide margin. Public API:
//   Diapositivas::Entorno{tema, paquete, estatico}
//   Diapositivas::conMargenes(marco, u)   the frame less 110u above and below and 140u at the sides

#include "presentations/slides/Tema.h"

#include <QRectF>

struct Paquete;

namespace Diapositivas {

struct Entorno {
    Tema tema = construirTema(MarcaShow{});
    const Paquete* paquete = nullptr;
    bool estatico = false;
    // Decode pictures while drawing instead of on a worker (thumbnails kept as images, tests).
    bool esperarImagenes = false;
};

inline QRectF conMargenes(const QRectF& marco, qreal u)
{
    return marco.adjusted(140 * u, 110 * u, -140 * u, -110 * u);
}

} // namespace Diapositivas
