#pragma once

#include "design/BotonFila.h"

#include <functional>

// The stand-alone "No sé" button under a scrolling card's answers, drawn like an answer.
class BotonNoSe : public BotonFila {
    Q_OBJECT
public:
    BotonNoSe(bool compacto, std::function<void()> accion, QWidget* padre = nullptr);

    static qreal alto(bool compacto) { return compacto ? 52 : 58; }
};
