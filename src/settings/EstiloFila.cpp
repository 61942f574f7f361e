#include "settings/EstiloFila.h"

EstiloFila::EstiloFila(QWidget* contenido, bool marcada, QWidget* padre)
    : BotonFila(contenido, marcada, std::nullopt, radio, rellenoVertical, padre)
{
    setCursor(Qt::PointingHandCursor);
    if (contenido)
        setAccessibleName(contenido->accessibleName());
}
