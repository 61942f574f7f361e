#pragma once

#include "video/analysis/MotorVision.h"

// People with OpenCV: the people of `Personas` (sure ones counted, doubtful ones left to the
// neighbouring samples). Cats, dogs, scene labels and hands have no reliable engine here: none are
// reported. Holds no state; one instance serves every thread.
class MotorVisionOpenCV : public MotorVision {
public:
    Observaciones observar(const QImage& cuadro) override;
    // People only (nothing without OpenCV).
    bool puedeVer(const QString& tipo) const override;
};
