#pragma once

// One choice of a panel's list (a transition, a brush): a row button with the choice's icon, its
// title over a one-line description and, on the current choice, a tick. The current row is
// marked, its icon and tick brand blue and its title semibold. Public API:
//   FilaEleccion(icono, titulo, descripcion, rellenoVertical, padre)
//   ponerActual(bool), actual(), titulo(), signal pulsado() (from BotonFila)

#include "design/BotonFila.h"

class Ion;
class Rotulo;

class FilaEleccion : public BotonFila {
    Q_OBJECT
public:
    FilaEleccion(const QString& icono, const QString& titulo, const QString& descripcion, qreal rellenoVertical,
                 QWidget* padre = nullptr);

    void ponerActual(bool actual);
    bool actual() const { return marcada(); }
    QString titulo() const;

private:
    FilaEleccion(QWidget* contenido, const QString& icono, const QString& titulo, const QString& descripcion,
                 qreal rellenoVertical, QWidget* padre);

    Ion* icono_;
    Rotulo* titulo_;
    Rotulo* tituloActual_;
    Ion* marca_;
};
