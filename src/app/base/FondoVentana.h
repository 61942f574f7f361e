#pragma once

// The window background of every main window: the `fondoVentana` colour, and, while `error`
// is on, the red alarm glow over it (fading in and out over 0.8 s). Put a window's content
// inside it as children or in a layout set on it. Public API:
//   FondoVentana(padre), setError(bool), error()

#include "design/Animacion.h"

#include <QWidget>

class AlarmaRoja;

class FondoVentana : public QWidget {
    Q_OBJECT
public:
    explicit FondoVentana(QWidget* padre = nullptr);

    bool error() const { return error_; }
    void setError(bool error);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void seguirAlarma();

    bool error_ = false;
    AlarmaRoja* alarma_;
    ValorSuave mezcla_;
};
