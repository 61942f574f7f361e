#pragma once

#include "video/analysis/MotorVision.h"

// People and cats with OpenCV: the HOG people detector and Haar frontal cat faces from opencv-data
// (each face a "Cat" box of confidence 1). People are looked for on the frame at its own size,
// enlarged when it has fewer than `altoPersonas` rows: the detector's window holds a person of
// about 96 pixels, so the people of a small frame would otherwise slip under it. A person counts
// when the detector's score passes `umbralPersona`, which keeps walls, railings and test
// patterns out. Cat faces are looked for on a copy reduced to a long side of `ladoReducido`.
// Scene labels, dogs and hands have no engine here: none are reported. Holds no state; one
// instance serves every thread.
class MotorVisionOpenCV : public MotorVision {
public:
    Observaciones observar(const QImage& cuadro) override;
    // People only (nothing without OpenCV): the cat faces it finds are too few to tell where a cat
    // is not.
    bool puedeVer(const QString& tipo) const override;

    static constexpr int ladoReducido = 480;
    static constexpr int altoPersonas = 640;
    static constexpr double umbralPersona = 0.6;
};
