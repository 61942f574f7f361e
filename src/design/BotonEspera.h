#pragma once

// A BotonTavro that, while it waits for something, shows a small turning ring in place of its
// icon (still under reduced motion). Public API:
//   BotonEspera(estilo, etiqueta, padre)    the etiqueta's icon is where the ring turns
//   setEsperando(bool), esperando()

#include "design/BotonTavro.h"

#include <memory>

class EfectoPorCuadro;

class BotonEspera : public BotonTavro {
    Q_OBJECT
public:
    BotonEspera(const Estilo& estilo, const EtiquetaBoton& etiqueta, QWidget* padre = nullptr);
    ~BotonEspera() override;

    void setEsperando(bool esperando);
    bool esperando() const { return bool(giro_); }

protected:
    void pintarEtiqueta(QPainter& p, const QRectF& zona, const QFont& fuente, const QColor& tinta) const override;

private:
    std::unique_ptr<EfectoPorCuadro> giro_;
};
