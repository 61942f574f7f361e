#pragma once

// Composes one output frame of the video composition from the source frames of its layers.
// Preview and export each own one. The only thing it keeps between frames is the
// people and mask of each piece (`MemoriaPersona`); everything else of a frame depends only on the
// instruction, the source frames and the time.

#include "video/render/Composicion.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QTransform>

#include <memory>

class MemoriaPersona;
class SegmentadorPersona;

class CompositorTavro {
public:
    // `franjas`: how many horizontal slices a frame is composed in at once; 0 lets the frame's
    // height and the number of cores decide. The result is the same for any number.
    explicit CompositorTavro(const ComposicionVideo::VideoComposicion& video, int franjas = 0);

    // The frame at composition time `tiempo`: the background, the layers bottom first, then the
    // blur zones. `cuadros` holds the source frames by track id; a layer without its frame is
    // left out. The image is Format_ARGB32_Premultiplied of `instruccion.tamano`.
    // `reutilizable`, when given, is a frame this compositor made before: once nobody else holds it,
    // it is composed over instead of a new buffer, and it then shares the new frame.
    QImage componerCuadro(const ComposicionVideo::InstruccionTavro& instruccion, const QHash<qint32, QImage>& cuadros,
                          double tiempo, QImage* reutilizable = nullptr) const;

    // `desde` as it is when both are equal (no drift), otherwise each of the six affine
    // components from `desde` towards `hasta` by t.
    static QTransform interpolarTransformacion(const QTransform& desde, const QTransform& hasta, double t);

    // How far into its ramps the instruction is at `tiempo`, from 0 to 1; 0 when it has no length.
    static double progreso(const ComposicionVideo::InstruccionTavro& instruccion, double tiempo);

    // The side in pixels of the square cells of a blur zone in a frame of that size.
    static double ladoCelda(QSize tamano);

    // Who finds the people of a person cut-out; the default one unless a test gives another.
    void ponerSegmentador(SegmentadorPersona& segmentador) { segmentador_ = &segmentador; }

private:
    // A layer's frame ready to be placed: cut out and graded, and, when something lies behind
    // the subject, already stacked over it at the output size (then placed as it is).
    struct Preparada {
        QImage cuadro;
        QTransform transformacion;
    };
    Preparada recortarYGraduar(const ComposicionVideo::CapaTavro& capa, const QImage& cuadro, double tiempo,
                               const QHash<qint32, QImage>& cuadros, const QTransform& transformacion, QSize tamano) const;

    bool propio = false;
    int franjas = 0;
    SegmentadorPersona* segmentador_ = nullptr;
    std::shared_ptr<MemoriaPersona> memoria_;
};
