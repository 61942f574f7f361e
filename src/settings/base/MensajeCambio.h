#pragma once

// The outcome of a change under the control that sent it: the failure (a warning with
// "alert-circle"), else the success text (a note with "checkmark"), else nothing. A failure
// always wins. Follows the `Cambio` it is given. Public API:
//   MensajeCambio(cambio, padre), aviso() (the notice shown now, or null)

#include <QPointer>
#include <QWidget>

class Aviso;
class Cambio;

class MensajeCambio : public QWidget {
    Q_OBJECT
public:
    explicit MensajeCambio(Cambio* cambio, QWidget* padre = nullptr);

    Aviso* aviso() const { return aviso_; }

private:
    void seguir();

    QPointer<Cambio> cambio_;
    Aviso* aviso_ = nullptr;
};
