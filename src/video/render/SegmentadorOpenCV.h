#pragma once

#include "video/render/QuitarFondo.h"

#include <QList>
#include <QRect>

// People found by OpenCV: the HOG people detector and Haar frontal faces on a copy reduced to a
// long side of 320 pixels seed GrabCut on one of 240, whose mask is scaled back up and feathered.
// This runs on every frame of the preview and the export, so people are looked for on a much
// smaller copy than the frame analysis uses for a sample every half second (at 640 rows the
// detector costs about nine times as much a frame): small people far off are kept out.
// Without OpenCV in the build, or without the face cascades on the machine, it finds fewer or
// no people. Holds no state: one instance serves every thread.
class SegmentadorOpenCV : public SegmentadorPersona {
public:
    std::optional<QImage> mascara(const QImage& cuadro) override;

    // GrabCut seeded from boxes of people and faces in `cuadro`'s pixels: the mask at the
    // frame's size (Format_Alpha8), or nothing when there is no box or it fails.
    static std::optional<QImage> mascaraDesdeSemillas(const QImage& cuadro, const QList<QRect>& personas, const QList<QRect>& caras);

    // The long side, in pixels, of the copy the detectors work on, and of the one GrabCut cuts.
    static constexpr int ladoReducido = 320;
    static constexpr int ladoCorte = 240;
};
