#pragma once

// A progress bar that rises into place the first time its screen is shown (a spring of 0.8 s,
// staggered 0.04 s per place after 0.15 s); full at once under `quieto()` or without a key.
// Public API: BarraQueSube(valor, color, alto, orden, clave, padre), lleno(), plus ProgresoLineal's

#include "design/ProgresoLineal.h"

#include <optional>

class BarraQueSube : public ProgresoLineal {
    Q_OBJECT
public:
    BarraQueSube(double valor, const ColorDinamico& color, qreal alto, int orden, std::optional<QString> clave,
                 QWidget* padre = nullptr);

    bool lleno() const { return lleno_; }
    static double retraso(int orden) { return std::min(orden, 12) * 0.04 + 0.15; }

protected:
    void showEvent(QShowEvent*) override;

private:
    double destino_;
    int orden_;
    bool lleno_;
};
