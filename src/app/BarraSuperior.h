#pragma once

#include "app/RutaPestana.h"

#include <QWidget>

class BotonTavro;
class LogoTavro;
class MenuCuenta;
class Principal;
class SelectorProyecto;

// The top bar of a tab: the wordmark centred in the window and, at the trailing edge, the
// account button when signed in or a sign-in button for a signed-out user with a local run;
// at the leading edge, the project menu while the tab is in front and the watched folder exists.
class BarraSuperior : public QWidget {
    Q_OBJECT
public:
    explicit BarraSuperior(QWidget* padre = nullptr);

    // Shows the control the route asks for.
    void mostrar(const RutaPestana& ruta, Principal& tab);

    MenuCuenta* cuenta() const { return cuenta_; }
    BotonTavro* botonEntrar() const { return entrar_; }
    SelectorProyecto* selectorProyecto() const { return proyecto_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void colocar();

    LogoTavro* logo_;
    MenuCuenta* cuenta_;
    BotonTavro* entrar_;
    SelectorProyecto* proyecto_ = nullptr;
};
