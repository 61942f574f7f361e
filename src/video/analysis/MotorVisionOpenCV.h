#pragma once

#include "video/analysis/MotorVision.h"

// People and cats with OpenCV: the HOG people detector (each detection is a person) and Haar
// frontal cat faces from opencv-data (each face a "Cat" box of confidence 1), on a copy of the
// frame reduced to a long side of `ladoReducido`. Scene labels, dogs and hands have no engine
// here: none are reported. Holds no state; one instance serves every thread.
class MotorVisionOpenCV : public MotorVision {
public:
    Observaciones observar(const QImage& cuadro) override;
    // People and cats; no dogs, scene labels or hands (nothing at all in a build without OpenCV).
    QStringList tiposVistos() const override;

    static constexpr int ladoReducido = 480;
};
