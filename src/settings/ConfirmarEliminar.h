#pragma once

// The confirmation before the account is deleted: the question as its title, always shown, then
// "Cancelar" and the destructive "Sí, eliminarlo para siempre". Accepted only by the latter; any
// other way out (Cancelar, Escape, closing) rejects. Public API:
//   ConfirmarEliminar(padre), botonEliminar(), botonCancelar(), titulo
//   ConfirmarEliminar(pregunta, boton, padre)   the same dialog for another loss; pregunta()

#include <QDialog>

class BotonTavro;

class ConfirmarEliminar : public QDialog {
    Q_OBJECT
public:
    static constexpr int ancho = 420;
    static constexpr int relleno = 24;
    static constexpr int espacio = 16;
    static QString titulo() { return QStringLiteral("¿Eliminar tu TAVRO ID para siempre?"); }

    explicit ConfirmarEliminar(QWidget* padre = nullptr);
    ConfirmarEliminar(const QString& pregunta, const QString& boton, QWidget* padre = nullptr);
    QString pregunta() const { return pregunta_; }

    BotonTavro* botonEliminar() const { return eliminar_; }
    BotonTavro* botonCancelar() const { return cancelar_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BotonTavro* eliminar_;
    BotonTavro* cancelar_;
    QString pregunta_;
};
