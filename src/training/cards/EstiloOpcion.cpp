#include "training/cards/EstiloOpcion.h"

BotonFila* EstiloOpcion::crear(QWidget* etiqueta, QWidget* padre) const
{
    auto* b = new BotonFila(etiqueta, false, alto, radio(), 0, padre);
    // The keys go to the round, never to one answer.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
