#pragma once

// A row of a list of options (what is removed, what goes behind, the output format): an icon in
// a frame 22 wide, a title over a one-line description cut in the middle, and a check mark on
// the marked row. The row is a raised `BotonFila` (radio 20, rellenoVertical 7).
// Public API:
//   FilaOpcion(icono, titulo, descripcion, marcada, padre)
//   marcar(bool)              icon in the accent colour, semibold title and the check mark
//   ponerDescripcion(texto)   the second line
//   ponerSiguiente()          a row that leads elsewhere: a "chevron-forward" in the soft text
//                             colour instead of the check mark, never marked
//   titulo(), descripcion()

#include "design/BotonFila.h"

class Ion;
class LineaOpcion;

class FilaOpcion : public BotonFila {
    Q_OBJECT
public:
    FilaOpcion(const QString& icono, const QString& titulo, const QString& descripcion, bool marcada,
               QWidget* padre = nullptr);

    void marcar(bool marcada);
    void ponerDescripcion(const QString& descripcion);
    void ponerSiguiente();
    QString titulo() const;
    QString descripcion() const;

private:
    Ion* icono_ = nullptr;
    LineaOpcion* titulo_ = nullptr;
    LineaOpcion* descripcion_ = nullptr;
    Ion* final_ = nullptr;
    bool siguiente_ = false;
};
