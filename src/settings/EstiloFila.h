#pragma once

// The style of every tappable settings row: the content on the design system's row key
// (corner radius 26, 10 of vertical padding, key depth 3), with the brand ring when marked.
//   EstiloFila(contenido, marcada, padre); signal pulsado() and setMarcada from BotonFila

#include "design/BotonFila.h"

class EstiloFila : public BotonFila {
    Q_OBJECT
public:
    explicit EstiloFila(QWidget* contenido, bool marcada = false, QWidget* padre = nullptr);

    static constexpr qreal radio = 26;
    static constexpr qreal rellenoVertical = 10;
};
