#pragma once

#include "video/model/Superpuesto.h"

#include <QRectF>
#include <QString>

#include <utility>

class QPainter;

// One overlay on its lane of the overlay track. A drag shifts its start and end (`mover`) and
// the edit changes once, when the drag ends.
struct BarraEncima {
    Superpuesto s;
    std::pair<double, double> mover{0, 0};
    double x = 0, y = 0;  // where the stored start lies
    double total = 0.1;
    double ancho = 10;
    double alto = 20;
    double ahora = 0;

    static constexpr double minimo = 0.2;

    QRectF rect() const;
    QRectF asaInicio() const;
    QRectF asaFin() const;

    // The shifts of a body move: the same for both ends, keeping the bar on the timeline (its
    // start at 0 first when it is longer than the timeline).
    static std::pair<double, double> desplazar(const Superpuesto& s, double d, double total);
    static std::pair<double, double> estirarInicio(const Superpuesto& s, double d);
    static std::pair<double, double> estirarFin(const Superpuesto& s, double d, double total);
    static QString icono(Superpuesto::Tipo::Caso caso);

    void pintar(QPainter& pintor, bool elegido) const;
};
