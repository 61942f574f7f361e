#pragma once

// A question before something that cannot be undone: the texts given (the question first), then
// "Cancelar", which holds the focus so Return never confirms by accident, and the destructive
// action, the only way to accept. Escape or closing rejects. Painted on the window's background.
//   Confirmacion(titulo, textos, accion, padre), botonAccion(), botonCancelar()

#include <QDialog>
#include <QList>

class BotonTavro;

class Confirmacion : public QDialog {
    Q_OBJECT
public:
    static constexpr int ancho = 420;
    static constexpr int relleno = 24;
    static constexpr int espacio = 16;

    // `titulo` names the window; `textos` are laid out in order above the buttons.
    Confirmacion(const QString& titulo, const QList<QWidget*>& textos, const QString& accion, QWidget* padre = nullptr);

    BotonTavro* botonAccion() const { return accion_; }
    BotonTavro* botonCancelar() const { return cancelar_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BotonTavro* accion_;
    BotonTavro* cancelar_;
};
