#pragma once

#include "video/model/EdicionVideoTipos.h"
#include "video/model/Geometria.h"

#include <QList>
#include <QSizeF>
#include <QTransform>

#include <utility>

struct Superpuesto;

// The timeline arithmetic of the video composition: where each piece lands on the edited
// timeline, where that timeline is cut into segments, how each segment ramps its pieces
// for the transitions, and how a piece's frames are placed in the output picture.
// Times are seconds; transforms are in pixels, origin top left, y down.
namespace ComposicionVideo {

// One piece's place on the edited timeline.
struct Ubicacion {
    double inicio = 0;
    double largo = 0;
    double transicion = 0;  // overlap with the previous piece; 0 without a transition

    friend bool operator==(const Ubicacion&, const Ubicacion&) = default;
};

// One visible piece in one segment: its values at the segment's start and at its end.
struct RampaCapa {
    int k = 0;  // index in the cut list
    std::pair<float, float> opacidad;
    std::pair<QTransform, QTransform> transformacion;
};

// A blurred rectangle of the frame during a stretch of the edited timeline.
struct Zona {
    double inicio = 0;
    double fin = 0;
    Geometria::Rect rect;

    friend bool operator==(const Zona&, const Zona&) = default;
};

// A time on the 1/600 s grid of the timeline.
double redondearTiempo(double segundos);

// One entry per piece, in cut-list order.
QList<Ubicacion> ubicarPiezas(const QList<EdicionVideoTipos::Pieza>& piezas);

// The edited length: where the last piece ends, 0 without pieces.
double calcularDuracion(const QList<Ubicacion>& ubicaciones);

// Strictly increasing times on the grid at which the visible pieces or their ramps change.
QList<double> calcularCortes(const QList<EdicionVideoTipos::Pieza>& piezas, const QList<Ubicacion>& ubicaciones);

// Consecutive cut times that are far enough apart to make a segment.
QList<std::pair<double, double>> calcularSegmentos(const QList<double>& cortes);

// The pieces covering the segment from `inicio` to `fin`, highest index (upper layer) first.
QList<RampaCapa> calcularRampas(double inicio, double fin, const QList<EdicionVideoTipos::Pieza>& piezas,
                                const QList<Ubicacion>& ubicaciones, const QList<QTransform>& transformaciones,
                                double anchoSalida);

// `transformacion` followed by the piece's turns, mirrors, straightening, zoom, pan and crop;
// returns the transform and the frame size it produces.
std::pair<QTransform, QSizeF> aplicarGeometria(const QTransform& transformacion, QSizeF tamano, const Geometria& geometria);

// The placement of a source's frames in the output: its geometry, then scaled to fit
// (or to fill, cropping) and centred.
QTransform calcularTransformacion(const QTransform& preferida, QSizeF tamanoMostrado, const Geometria& geometria,
                                  bool llenar, QSizeF tamanoSalida);

// The rectangles of the zones that touch the segment, in the zones' order.
QList<Geometria::Rect> elegirZonas(const QList<Zona>& zonas, double inicio, double fin);

// One zone per blur stroke, spanning its first and last point.
QList<Zona> zonasDifuminadas(const QList<Superpuesto>& superpuestos);

} // namespace ComposicionVideo
