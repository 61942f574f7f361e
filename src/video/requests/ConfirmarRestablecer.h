#pragma once

#include <QDialog>

class BotonTavro;

// Asks before the rules go back to the factory ones: "Cancelar" and the destructive
// "Volver a las de fábrica" (accepts).
class ConfirmarRestablecer : public QDialog {
    Q_OBJECT
public:
    explicit ConfirmarRestablecer(QWidget* padre = nullptr);

    BotonTavro* botonVolver() const { return volver_; }
    BotonTavro* botonCancelar() const { return cancelar_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BotonTavro* volver_;
    BotonTavro* cancelar_;
};
