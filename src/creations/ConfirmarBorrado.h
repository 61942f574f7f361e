#pragma once

#include "creations/Creacion.h"
#include "design/Confirmacion.h"

// Asks before a creation is deleted: "¿Borrar «<name>»?", what goes with it, "Cancelar" and the
// destructive "Borrar". Deletes itself when closed.
class ConfirmarBorrado : public Confirmacion {
    Q_OBJECT
public:
    explicit ConfirmarBorrado(const Creacion& c, QWidget* padre = nullptr);

    static QString titulo(const Creacion& c);
    static QString mensaje(const Creacion& c);

    BotonTavro* botonBorrar() const { return botonAccion(); }
};
