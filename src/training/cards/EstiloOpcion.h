#pragma once

#include "design/BotonFila.h"

// The look of every answer button: a raised row `alto` high, its corners half its height at
// most 22, unmarked, no vertical inner margin.
struct EstiloOpcion {
    qreal alto;

    qreal radio() const { return std::min(alto / 2, qreal(22)); }
    // The button around `etiqueta`.
    BotonFila* crear(QWidget* etiqueta, QWidget* padre) const;
};
