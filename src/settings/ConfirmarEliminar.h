#pragma once

// The confirmation before the account is deleted: the question as its title, always shown, then
// "Cancelar" and the destructive "Sí, eliminarlo para siempre". Accepted only by the latter; any
// other way out (Cancelar, Escape, closing) rejects. Public API:
//   ConfirmarEliminar(padre), botonEliminar(), botonCancelar(), titulo
//   ConfirmarEliminar(pregunta, boton, padre)   the same dialog for another loss; pregunta()

#include "design/Confirmacion.h"

class ConfirmarEliminar : public Confirmacion {
    Q_OBJECT
public:
    static QString titulo() { return QStringLiteral("¿Eliminar tu TAVRO ID para siempre?"); }

    explicit ConfirmarEliminar(QWidget* padre = nullptr);
    ConfirmarEliminar(const QString& pregunta, const QString& boton, QWidget* padre = nullptr);
    QString pregunta() const { return pregunta_; }

    BotonTavro* botonEliminar() const { return botonAccion(); }

private:
    QString pregunta_;
};
