#pragma once

// The "linea" slide: a timeline whose milestones stand at equal distances on a track, each with
// its date, a badge and its texts; an accent line grows to the shown milestone. Public API:
//   Diapositivas::Linea{d, paso}.maquetar(entorno)
//   Linea::mostrado()                   the shown milestone: the step, or the last when not revealing
//   Linea::anchoProgreso(n, s, ancho)   the accent line's full width
//   Linea::entrada(i), Linea::insignia(hito)

#include "presentations/document/Show.h"
#include "presentations/slides/Maqueta.h"
#include "presentations/slides/Marcas.h"

namespace Diapositivas {

struct Linea {
    Diapositiva d;
    qint64 paso = 0;

    static constexpr qreal altoArea = 560;
    static constexpr qreal medioPista = 150;

    qint64 mostrado() const;
    static qreal anchoProgreso(qsizetype n, qint64 s, qreal ancho);
    Entrada entrada(qsizetype i) const;
    static IconoTavro insignia(const Hito& h);
    Maqueta maquetar(const Entorno& e) const;
};

} // namespace Diapositivas
