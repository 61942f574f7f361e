#pragma once

// What the run place shows while its tab lists the models: a back button "Entrenamiento"
// (Escape) over the model library, 8 apart. Public API:
//   ColumnaModelos(vigia, volver, abrirCorrida, padre), vista(), botonVolver()

#include "models/VistaModelos.h"

#include <QWidget>

#include <functional>

class BotonTavro;

class ColumnaModelos : public QWidget {
    Q_OBJECT
public:
    ColumnaModelos(Vigia* vigia, std::function<void()> volver, VistaModelos::AbrirCorrida abrirCorrida, QWidget* padre = nullptr);

    VistaModelos* vista() const { return vista_; }
    BotonTavro* botonVolver() const { return volver_; }

private:
    VistaModelos* vista_;
    BotonTavro* volver_;
};
