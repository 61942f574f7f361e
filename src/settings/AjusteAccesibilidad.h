#pragma once

// The accessibility screen: text size, more contrast, less motion and vibration, kept in this
// computer's stored settings ("tamanoTexto", "masContraste", "menosMovimiento", "vibracion") and
// followed at once wherever else they are read. Vibration is offered only on a computer that can
// vibrate. Public API:
//   AjusteAccesibilidad(volver, padre), tamanos(), contraste(), movimiento()
//   vibracion()   null on a computer that cannot vibrate
//   AjusteAccesibilidad::opcionesTamano()   the three sizes in their order: {key, label}

#include "design/PestanasGota.h"
#include "settings/PantallaAjuste.h"

class FilaInterruptor;

class AjusteAccesibilidad : public PantallaAjuste {
    Q_OBJECT
public:
    explicit AjusteAccesibilidad(std::function<void()> volver, QWidget* padre = nullptr);

    static QList<PestanasGota::Opcion> opcionesTamano();

    PestanasGota* tamanos() const { return tamanos_; }
    FilaInterruptor* contraste() const { return contraste_; }
    FilaInterruptor* movimiento() const { return movimiento_; }
    FilaInterruptor* vibracion() const { return vibracion_; }

private:
    void seguir(const QString& clave);

    PestanasGota* tamanos_;
    FilaInterruptor* contraste_;
    FilaInterruptor* movimiento_;
    FilaInterruptor* vibracion_ = nullptr;
};
