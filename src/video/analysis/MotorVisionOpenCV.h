#pragma once

#include "video/analysis/MotorVision.h"

// People and cats with OpenCV: the people of `Personas` (sure ones counted, doubtful ones left to
// the neighbouring samples) and Haar frontal cat faces from opencv-data (each face a "Cat" box of
// confidence 1), looked for on a copy reduced to a long side of `ladoReducido`.
// Scene labels, dogs and hands have no engine here: none are reported. Holds no state; one
// instance serves every thread.
class MotorVisionOpenCV : public MotorVision {
public:
    Observaciones observar(const QImage& cuadro) override;
    // People only (nothing without OpenCV): the cat faces it finds are too few to tell where a cat
    // is not.
    bool puedeVer(const QString& tipo) const override;

    static constexpr int ladoReducido = 480;
};
