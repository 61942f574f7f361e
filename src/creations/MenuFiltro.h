#pragma once

#include "creations/Creacion.h"

#include <QList>
#include <QWidget>

#include <optional>

class BotonFila;

// The type filter's popover: "Mostrar" and one row per choice (icon, title, how many creations it
// lists, a check on the chosen one). Shown above the filter button with its arrow on the bottom
// edge; choosing a row or clicking elsewhere closes it.
class MenuFiltro : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal ancho = 300;
    static constexpr qreal relleno = 14;
    static constexpr qreal espacio = 8;
    static constexpr qreal flecha = 10;
    static constexpr qreal radio = 16;

    // `conteos` holds the count of each choice in the fixed order.
    MenuFiltro(std::optional<Creacion::Tipo> filtro, const QList<int>& conteos, QWidget* padre = nullptr);

    // The counts change while the popover is open (a sync, a delete).
    void ponerConteos(const QList<int>& conteos);
    // The count line of a row as shown.
    QString textoConteo(int fila) const;
    // Shows the popover above `boton`.
    void mostrarSobre(QWidget* boton);
    QList<BotonFila*> filas() const { return filas_; }

signals:
    void elegido(std::optional<Creacion::Tipo> filtro);
    void cerrado();

protected:
    void paintEvent(QPaintEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QList<BotonFila*> filas_;
    QList<QWidget*> contenidos_;  // the label of each row
};
