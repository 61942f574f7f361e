#pragma once

#include "video/model/Trazo.h"

#include <QRectF>

class QPainter;

// Draws one drawing stroke inside the video rectangle `marco` (canvas points): its points are
// fractions of that rectangle. A blur zone is only outlined, dashed, while the drawing tool is
// chosen (`dibujando`): the compositor blurs it. The eraser brush draws nothing.
//
//   pintar(p, t, marco, dibujando)         draws the path now (the stroke being drawn)
//   pintarGuardado(p, t, marco, dibujando)  the same from a bitmap of the stroke's area, drawn
//                                          once per stroke, rectangle and pixel ratio and kept
//                                          in a process-wide cache emptied whole above 200
//                                          entries (main thread only)
struct TrazoVista {
    static void pintar(QPainter& pintor, const Trazo& t, const QRectF& marco, bool dibujando);
    static void pintarGuardado(QPainter& pintor, const Trazo& t, const QRectF& marco, bool dibujando);
};
