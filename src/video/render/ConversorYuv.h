#pragma once

// A decoded 8-bit 4:2:0 frame straight to the BT.709 limited-range 4:2:0 planes an export's
// encoder takes, with a point-wise grade on the way. It gives the picture of the way round through
// a premultiplied RGB frame (swscale to 8-bit RGB, the grade's table, swscale back with its
// bicubic chroma), each level within one or two, in one pass of rows that never holds the RGB
// frame.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct AVFrame;
struct GradoPuntual;

class ConversorYuv {
public:
    // The code a row goes through, one per width of the processor's vectors; every one gives the
    // same levels.
    enum class Camino { avx512, avx2, simple };

    // Whether frames of that pixel format (an `AVPixelFormat`) of that size are taken.
    static bool admite(int formato, int ancho, int alto);

    // The ways this processor runs, the widest first; `simple` runs everywhere.
    static std::vector<Camino> caminos();
    static const char* nombre(Camino camino);
    // "avx512", "avx2" or "simple", in any case, as a benchmark or a test is told which to take.
    static std::optional<Camino> caminoLlamado(std::string_view nombre);
    // The way converters made without one take: the widest this processor runs, unless
    // `tomarCamino` gave another. False, and nothing changed, when the processor cannot run it.
    static Camino caminoElegido();
    static bool tomarCamino(Camino camino);

    ConversorYuv();
    // On that way, which the processor must run.
    explicit ConversorYuv(Camino camino);
    Camino camino() const { return camino_; }

    // `fuente` read with matrix `espacio` (an `AVColorSpace`) and its range; `destino` is a
    // writable YUV420P frame of the same size. `grado`, when given, grades the RGB pixels.
    // `partesGrado`, when given, gets the share of the time that went to the grade.
    void convertir(const AVFrame& fuente, int espacio, bool completo, const GradoPuntual* grado, AVFrame& destino,
                   double* parteGrado = nullptr);

private:
    Camino camino_;
    std::vector<float> filas_;
    std::vector<int32_t> diferidos_;
};
