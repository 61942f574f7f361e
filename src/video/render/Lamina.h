#pragma once

// A frame as premultiplied RGBA floats (0…1), the working form of the grade and the cut-out,
// and the per-pixel helpers that run on it in slices.

#include "video/render/Repartir.h"

#include <QImage>

#include <functional>
#include <vector>

struct Lamina {
    int w = 0;
    int h = 0;
    std::vector<float> p;  // r, g, b, a per pixel, premultiplied

    static Lamina desde(const QImage& imagen);
    // Format_ARGB32_Premultiplied, each channel rounded to the nearest step.
    QImage aImagen() const;
};

// trabajo(slice, rowFrom, rowTo) over every row, in slices on the pool.
void repartirFilas(int filas, const std::function<void(int, int)>& trabajo);

// trabajo(slice, from, to) over every float of the sheet, split at pixel bounds.
void repartirLamina(Lamina& l, const std::function<void(int, qsizetype, qsizetype)>& trabajo);

// Gaussian blur of sigma `sigma` pixels as three box blurs, the edges clamped.
void desenfocarGauss(Lamina& l, double sigma);
