#pragma once

// Gaussian-like blur of an image (three box passes), for glows and soft edges.
// Public API: desenfocar(imagen, radio)  radius in device pixels; the image is ARGB32 premultiplied.

#include <QImage>

void desenfocar(QImage& imagen, qreal radio);
