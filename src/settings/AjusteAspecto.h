#pragma once

// The appearance screen: "Automático", "Claro" or "Oscuro", kept in the stored setting "aspecto"
// of this computer. The row of the stored value is marked; a value outside the three marks none
// (and the app follows the desktop). Choosing one cross-fades the sheet into its new colours
// with a spring (0.5 s, no bounce), still under reduced motion. Public API:
//   AjusteAspecto(volver, padre), fila(valor), marcada(valor)
//   AjusteAspecto::elegir(valor)   what a tap stores

#include "settings/PantallaAjuste.h"

#include <QHash>

class EstiloFila;
class FilaAjuste;

class AjusteAspecto : public PantallaAjuste {
    Q_OBJECT
public:
    explicit AjusteAspecto(std::function<void()> volver, QWidget* padre = nullptr);

    EstiloFila* fila(const QString& valor) const { return filas_.value(valor); }
    bool marcada(const QString& valor) const;
    void elegir(const QString& valor);

private:
    void seguir(const QString& clave);

    QHash<QString, EstiloFila*> filas_;
    QHash<QString, FilaAjuste*> cuerpos_;
};
