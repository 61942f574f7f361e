#include "video/render/ConversorYuv.h"

#include "video/analysis/Ffmpeg.h"
#include "video/render/CadenaColor.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// The weights swscale's bicubic (B = 0, C = 0.6) gives the eight full-height rows around a row
// of half-height chroma, sited between the two rows it covers.
std::array<float, 8> pesosCroma()
{
    const auto nucleo = [](double x) {
        constexpr double B = 0, C = 0.6;
        x = std::abs(x);
        if (x < 1)
            return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
        if (x < 2)
            return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
        return 0.0;
    };
    std::array<double, 8> w{};
    double suma = 0;
    for (int i = 0; i < 8; ++i) {
        w[size_t(i)] = nucleo((i - 3.5) / 2);
        suma += w[size_t(i)];
    }
    std::array<float, 8> pesos{};
    for (int i = 0; i < 8; ++i)
        pesos[size_t(i)] = float(w[size_t(i)] / suma);
    return pesos;
}

// The high half of a 16-bit product, as the vector code of swscale's conversion to RGB takes it.
inline int16_t alto(int16_t a, int16_t b)
{
    return int16_t((int32_t(a) * b) >> 16);
}

// A coefficient of swscale's conversion to RGB (16.16) as its vector code holds it.
inline int16_t coeficiente(int64_t c)
{
    return int16_t(std::clamp<int64_t>((c * (1 << 13) + (1 << 15)) >> 16, -32768, 32767));
}

// Within 0…255, in a form the compiler runs several at a time.
inline float limitar(float v)
{
    v = v > 0.0f ? v : 0.0f;
    return v < 255.0f ? v : 255.0f;
}

using Reloj = std::chrono::steady_clock;

} // namespace

bool ConversorYuv::admite(int formato, int ancho, int alto)
{
    return (formato == AV_PIX_FMT_YUV420P || formato == AV_PIX_FMT_YUVJ420P) && ancho >= 2 && alto >= 2 && ancho % 2 == 0
        && alto % 2 == 0;
}

namespace {

// The rows of one frame: what `convertir` works with, passed whole to its row worker.
struct Filas {
    int W = 0;
    const uint8_t* Y = nullptr;
    float* tR = nullptr;  // chroma terms, widened to the row
    float* tG = nullptr;
    float* tB = nullptr;
    float* r = nullptr;   // the RGB levels
    float* g = nullptr;
    float* b = nullptr;
    uint8_t* Yo = nullptr;
    float* filaU = nullptr;
    float* filaV = nullptr;
    int16_t cY = 0, desplazY = 0;
};

constexpr float Kr = 0.2126f, Kb = 0.0722f, Kg = 1 - Kr - Kb;
constexpr float kY = 219.0f / 255, kC = 224.0f / 255;
constexpr float yR = kY * Kr, yG = kY * Kg, yB = kY * Kb;
constexpr float uR = -Kr * kC / (2 * (1 - Kb)) / 2, uG = -Kg * kC / (2 * (1 - Kb)) / 2, uB = kC / 4;
constexpr float vR = kC / 4, vG = -Kg * kC / (2 * (1 - Kr)) / 2, vB = -Kb * kC / (2 * (1 - Kr)) / 2;

using Flotantes = float __attribute__((vector_size(32)));
using Enteros = int32_t __attribute__((vector_size(32)));
using Bytes = uint8_t __attribute__((vector_size(8)));

// RGB levels of a row, as swscale's vector conversion makes them; eight pixels at a time.
[[gnu::target_clones("avx2", "default")]] void rgbDeFila(const Filas& f)
{
    const int W = f.W;
    const uint8_t* __restrict Y = f.Y;
    const int cY = f.cY, desplazY = f.desplazY;
    // The high half of the 16-bit product, in 32 bits: the same value.
    const auto luma = [&](int y) { return float(((y * 8 - desplazY) * cY) >> 16); };
    int x = 0;
    for (; x + 8 <= W; x += 8) {
        Bytes y8;
        std::memcpy(&y8, Y + x, sizeof y8);
        const Enteros yi = __builtin_convertvector(y8, Enteros);
        const Flotantes l = __builtin_convertvector(((yi * 8 - desplazY) * cY) >> 16, Flotantes);
        for (auto [t, c] : {std::pair{f.tR, f.r}, std::pair{f.tG, f.g}, std::pair{f.tB, f.b}}) {
            Flotantes v;
            std::memcpy(&v, t + x, sizeof v);
            v += l;
            const Flotantes cero{}, tope = cero + 255.0f;
            v = v > cero ? v : cero;
            v = v < tope ? v : tope;
            std::memcpy(c + x, &v, sizeof v);
        }
    }
    for (; x < W; ++x) {
        const float l = luma(Y[x]);
        f.r[x] = limitar(l + f.tR[x]);
        f.g[x] = limitar(l + f.tG[x]);
        f.b[x] = limitar(l + f.tB[x]);
    }
}

// The row's luma out, and its chroma from each pair of pixels.
[[gnu::target_clones("avx2", "default")]] void yuvDeFila(const Filas& f)
{
    const int W = f.W;
    const float* __restrict r = f.r;
    const float* __restrict g = f.g;
    const float* __restrict b = f.b;
    uint8_t* __restrict Yo = f.Yo;
    float* __restrict filaU = f.filaU;
    float* __restrict filaV = f.filaV;
    for (int x = 0; x < W; ++x)
        Yo[x] = uint8_t(int(16.5f + yR * r[x] + yG * g[x] + yB * b[x]));
    for (int x = 0; x < W / 2; ++x) {
        const float sr = r[2 * x] + r[2 * x + 1], sg = g[2 * x] + g[2 * x + 1], sb = b[2 * x] + b[2 * x + 1];
        filaU[x] = uR * sr + uG * sg + uB * sb;
        filaV[x] = vR * sr + vG * sg + vB * sb;
    }
}

// Eight full-height rows of half-width chroma weighted into one output row.
[[gnu::target_clones("avx2", "default")]] void filtrarCroma(const float* const* p, const float* pesos, int n,
                                                                     uint8_t* __restrict salida)
{
    const float* __restrict p0 = p[0];
    const float* __restrict p1 = p[1];
    const float* __restrict p2 = p[2];
    const float* __restrict p3 = p[3];
    const float* __restrict p4 = p[4];
    const float* __restrict p5 = p[5];
    const float* __restrict p6 = p[6];
    const float* __restrict p7 = p[7];
    const float w0 = pesos[0], w1 = pesos[1], w2 = pesos[2], w3 = pesos[3], w4 = pesos[4], w5 = pesos[5],
                w6 = pesos[6], w7 = pesos[7];
    for (int x = 0; x < n; ++x) {
        const float v = 128.5f + w0 * p0[x] + w1 * p1[x] + w2 * p2[x] + w3 * p3[x] + w4 * p4[x] + w5 * p5[x]
            + w6 * p6[x] + w7 * p7[x];
        salida[x] = uint8_t(int(limitar(v)));
    }
}

} // namespace

void ConversorYuv::convertir(const AVFrame& fuente, int espacio, bool completo, const GradoPuntual* grado, AVFrame& destino,
                             double* parteGrado)
{
    const int W = fuente.width, H = fuente.height, Wc = W / 2, Hc = H / 2;
    // The source's matrix in the fixed point of swscale's vector conversion to 8-bit RGB, whose
    // picture the RGB way had: each product's high half, summed, then saturated.
    const int* coef = sws_getCoefficients(espacio);
    int64_t crv = coef[0], cbu = coef[1], cgu = -coef[2], cgv = -coef[3];
    int64_t cy = 1 << 16, oy = 0;
    if (!completo) {
        cy = (cy * 255) / 219;
        oy = 16 << 16;
    } else {
        crv = (crv * 224) / 255;
        cbu = (cbu * 224) / 255;
        cgu = (cgu * 224) / 255;
        cgv = (cgv * 224) / 255;
    }
    const int16_t cVR = coeficiente(crv), cUB = coeficiente(cbu), cUG = coeficiente(cgu), cVG = coeficiente(cgv);
    static const std::array<float, 8> pesos = pesosCroma();

    filas_.resize(size_t(W) * 6);
    Filas f;
    f.W = W;
    f.cY = coeficiente(cy);
    f.desplazY = int16_t((oy * 8 + (1 << 15)) >> 16);
    f.tR = filas_.data();
    f.tG = f.tR + W;
    f.tB = f.tG + W;
    f.r = f.tB + W;
    f.g = f.r + W;
    f.b = f.g + W;
    // The last eight full-height rows of half-width chroma, U then V.
    constexpr int anillo = 8;
    croma_.resize(size_t(Wc) * anillo * 2);
    float* const cu = croma_.data();
    float* const cv = cu + size_t(Wc) * anillo;

    Reloj::duration enGrado{};
    const Reloj::time_point comienzo = parteGrado ? Reloj::now() : Reloj::time_point();

    const auto emitir = [&](int j, const float* cuadro, uint8_t* salidaFila) {
        const float* p[anillo];
        for (int t = 0; t < anillo; ++t)
            p[t] = cuadro + size_t(std::clamp(2 * j - 3 + t, 0, H - 1) % anillo) * Wc;
        filtrarCroma(p, pesos.data(), Wc, salidaFila);
    };

    int siguiente = 0;
    for (int y = 0; y < H; ++y) {
        f.Y = fuente.data[0] + qsizetype(y) * fuente.linesize[0];
        if (y % 2 == 0) {
            const uint8_t* U = fuente.data[1] + qsizetype(y / 2) * fuente.linesize[1];
            const uint8_t* V = fuente.data[2] + qsizetype(y / 2) * fuente.linesize[2];
            // Each chroma sample serves the two pixels beside it.
            for (int x = 0; x < Wc; ++x) {
                const int16_t u = int16_t(U[x] * 8 - 1024), v = int16_t(V[x] * 8 - 1024);
                f.tR[2 * x] = f.tR[2 * x + 1] = float(alto(v, cVR));
                f.tG[2 * x] = f.tG[2 * x + 1] = float(int16_t(alto(u, cUG) + alto(v, cVG)));
                f.tB[2 * x] = f.tB[2 * x + 1] = float(alto(u, cUB));
            }
        }
        rgbDeFila(f);
        if (grado) {
            const Reloj::time_point antes = parteGrado ? Reloj::now() : Reloj::time_point();
            float* const niveles[3] = {f.r, f.g, f.b};
            graduarNiveles(*grado, niveles, W);
            if (parteGrado)
                enGrado += Reloj::now() - antes;
        }
        f.Yo = destino.data[0] + qsizetype(y) * destino.linesize[0];
        f.filaU = cu + size_t(y % anillo) * Wc;
        f.filaV = cv + size_t(y % anillo) * Wc;
        yuvDeFila(f);
        // A chroma row goes out once the lowest of its eight rows is in.
        while (siguiente < Hc && std::min(2 * siguiente + 4, H - 1) <= y) {
            emitir(siguiente, cu, destino.data[1] + qsizetype(siguiente) * destino.linesize[1]);
            emitir(siguiente, cv, destino.data[2] + qsizetype(siguiente) * destino.linesize[2]);
            ++siguiente;
        }
    }
    if (parteGrado) {
        const Reloj::duration total = Reloj::now() - comienzo;
        *parteGrado = total.count() > 0 ? double(enGrado.count()) / double(total.count()) : 0;
    }
}
