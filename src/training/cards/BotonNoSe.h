#pragma once

#include "design/BotonTavro.h"

#include <functional>

// The "No sé" button of a card.
class BotonNoSe : public BotonTavro {
    Q_OBJECT
public:
    BotonNoSe(bool compacto, std::function<void()> accion, QWidget* padre = nullptr);
};
