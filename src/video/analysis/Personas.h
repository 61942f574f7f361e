#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// How people are found in a frame: once here, for the frame analysis and the person cut-out
// alike, so the cut-out keeps a person wherever the analysis counts one.
//
// OpenCV's HOG people detector looks at the frame fitted in 1024 × 1024 and enlarged to at least
// `altoPersonas` rows: its window holds a person of about 96 pixels, so the people of a small
// frame would otherwise slip under it. A box must then look like a person:
// - its score passes `umbralPersona`, which keeps walls, railings and test patterns out;
// - it is sure when its score also passes `umbralSeguro` (`umbralCercano` for a box that fills
//   most of the frame's height: close-ups of hands, cups or leaves give such boxes, and a real
//   person that close is mostly out of the detector's reach anyway);
// - a box that is not sure is doubtful: it counts only when a neighbouring sample has a sure
//   person (`confirmarPersonas`), since a walking person is seen in sample after sample while
//   leaves in the wind or a bright window's edge pass for one now and then.
// Without OpenCV in the build nobody is found.
namespace Personas {

inline constexpr int altoPersonas = 640;
inline constexpr int ladoAnalisis = 1024;
inline constexpr double umbralPersona = 0.6;
inline constexpr double umbralSeguro = 1.6;
inline constexpr double umbralCercano = 3.0;
// The share of the frame's height over which a box is a close-up.
inline constexpr double altoCercano = 0.6;

struct Vista {
    QRect caja;           // in the pixels of the frame given
    double puntaje = 0;
    bool segura = false;
};

// Whether a box of that score and that share of the frame's height is a sure person.
bool esSegura(double puntaje, double fraccionAlto);

// Every box that passes `umbralPersona`, sure ones marked. Synchronous; safe from any thread.
QList<Vista> buscar(const QImage& cuadro);

} // namespace Personas
