#pragma once

#include "app/RutaPestana.h"

#include <QWidget>

class BotonTavro;
class LogoTavro;
class MenuCuenta;
class Principal;

// The top bar of a tab: the wordmark centred in the window and, at the trailing edge, the
// account button when signed in or a sign-in button for a signed-out user with a local run.
class BarraSuperior : public QWidget {
    Q_OBJECT
public:
    explicit BarraSuperior(QWidget* padre = nullptr);

    // Shows the control the route asks for.
    void mostrar(const RutaPestana& ruta, Principal& tab);

    MenuCuenta* cuenta() const { return cuenta_; }
    BotonTavro* botonEntrar() const { return entrar_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void colocar();

    LogoTavro* logo_;
    MenuCuenta* cuenta_;
    BotonTavro* entrar_;
};
