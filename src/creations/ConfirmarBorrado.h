#pragma once

#include "creations/Creacion.h"

#include <QDialog>

class BotonTavro;

// Asks before a creation is deleted: "¿Borrar «<name>»?", what goes with it, "Cancelar" and the
// destructive "Borrar".
class ConfirmarBorrado : public QDialog {
    Q_OBJECT
public:
    static constexpr int ancho = 420;
    static constexpr int relleno = 24;
    static constexpr int espacio = 16;

    explicit ConfirmarBorrado(const Creacion& c, QWidget* padre = nullptr);

    static QString titulo(const Creacion& c);
    static QString mensaje(const Creacion& c);

    BotonTavro* botonBorrar() const { return borrar_; }
    BotonTavro* botonCancelar() const { return cancelar_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BotonTavro* borrar_;
    BotonTavro* cancelar_;
};
