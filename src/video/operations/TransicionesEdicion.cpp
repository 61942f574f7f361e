// One transition put on every cut at once, or taken off every cut.

#include "video/requests/EdicionVideo.h"

void EdicionVideo::ponerTransiciones(std::optional<Transicion> transicion)
{
    // Without a cut there is nothing to change, and no undo step for nothing.
    if (piezas_.size() < 2)
        return;
    recordar(transicion ? QStringLiteral("Transiciones") : QStringLiteral("Quitar transiciones"));
    QList<Pieza> piezas = piezas_;
    // The first piece has no cut before it and keeps what it has.
    for (qsizetype i = 1; i < piezas.size(); ++i)
        piezas[i].transicion = transicion;
    ponerPiezas(piezas);
    empezarReconstruccion();
}
