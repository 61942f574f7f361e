#pragma once

// A decoded 8-bit 4:2:0 frame straight to the BT.709 limited-range 4:2:0 planes an export's
// encoder takes, with a point-wise grade on the way. It gives the picture of the way round through
// a premultiplied RGB frame (swscale to 8-bit RGB, the grade's table, swscale back with its
// bicubic chroma), each level within one or two, in one pass of rows that never holds the RGB
// frame.

#include <cstdint>
#include <vector>

struct AVFrame;
struct GradoPuntual;

class ConversorYuv {
public:
    // Whether frames of that pixel format (an `AVPixelFormat`) of that size are taken.
    static bool admite(int formato, int ancho, int alto);

    // `fuente` read with matrix `espacio` (an `AVColorSpace`) and its range; `destino` is a
    // writable YUV420P frame of the same size. `grado`, when given, grades the RGB pixels.
    // `partesGrado`, when given, gets the share of the time that went to the grade.
    void convertir(const AVFrame& fuente, int espacio, bool completo, const GradoPuntual* grado, AVFrame& destino,
                   double* parteGrado = nullptr);

private:
    std::vector<float> filas_;
};
