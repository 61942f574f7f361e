#pragma once

#include "video/render/QuitarFondo.h"

#include <QList>
#include <QRect>

// People cut out with OpenCV. The people are those of the frame analysis (`Personas::buscar`);
// between two looks their boxes are carried and followed on every frame with the same people
// detector over a small window around each box, at its own size. Haar frontal faces on a copy
// reduced to a long side of 320 pixels add people filmed close up, whom the people detector,
// made for whole bodies, misses. The boxes and faces seed GrabCut on a copy of 240, whose mask is
// scaled back up and feathered. Without OpenCV in the build, or without the face cascade on the
// machine, it finds fewer or no people. Holds no state: one instance serves every thread.
class SegmentadorOpenCV : public SegmentadorPersona {
public:
    QList<Personas::Vista> personas(const QImage& cuadro) override;
    std::optional<QImage> mascara(const QImage& cuadro, const QList<QRect>& personas) override;

    // GrabCut seeded from boxes of people and faces in `cuadro`'s pixels: the mask at the
    // frame's size (Format_Alpha8), or nothing when there is no box or it fails.
    static std::optional<QImage> mascaraDesdeSemillas(const QImage& cuadro, const QList<QRect>& personas, const QList<QRect>& caras);

    // Each box moved to where the people detector, looking around it at its own size, best finds
    // a person now; a box where nobody is found near stays where it was.
    static QList<QRect> seguir(const QImage& cuadro, const QList<QRect>& personas);

    // The long side, in pixels, of the copy the face detector works on, and of the one GrabCut cuts.
    static constexpr int ladoReducido = 320;
    static constexpr int ladoCorte = 240;
};
