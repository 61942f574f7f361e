#pragma once

#include "design/Confirmacion.h"

// Asks before the rules go back to the factory ones: "Cancelar" and the destructive
// "Volver a las de fábrica" (accepts).
class ConfirmarRestablecer : public Confirmacion {
    Q_OBJECT
public:
    explicit ConfirmarRestablecer(QWidget* padre = nullptr);

    BotonTavro* botonVolver() const { return botonAccion(); }
};
