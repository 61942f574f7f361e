#pragma once

#include "video/model/Superpuesto.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class EdicionVideo;
class QPainter;

// One text, sticker or picture on the canvas over the video at the player time `t`: where it
// lies, how it shows and whether it takes the pointer. Made afresh on every frame from the
// overlay, the time, the video rectangle `marco` and whether it is the selected overlay.
//
//   calcular(s, t, marco, elegido)  its animation, size, centre and opacity
//   visible                         drawn (and clickable): opacity above 0.001, or selected
//                                   within its time
//   caja()                          the body's frame before the animation's scale
//   contiene(lugar)                 a point lies on the body as drawn (scaled about its centre)
//   pintar(p)                       the body, the selection outline when selected
//   elegir(edicion, s)              selects the overlay and chooses the panel of its kind
struct ElementoEncima {
    Superpuesto s;
    double t = 0;
    QRectF marco;
    bool elegido = false;

    Superpuesto::Animado animado;
    QSizeF tamano;
    QPointF centro;
    double opacidad = 0;
    bool visible = false;

    static ElementoEncima calcular(const Superpuesto& s, double t, const QRectF& marco, bool elegido);

    QRectF caja() const;
    bool contiene(QPointF lugar) const;
    void pintar(QPainter& pintor) const;

    static void elegir(EdicionVideo& edicion, const Superpuesto& s);
};
