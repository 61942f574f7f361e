#include "video/render/ConversorYuv.h"

#include "video/analysis/Ffmpeg.h"
#include "video/render/CadenaColor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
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

// A coefficient of swscale's conversion to RGB (16.16) as its vector code holds it.
inline int16_t coeficiente(int64_t c)
{
    return int16_t(std::clamp<int64_t>((c * (1 << 13) + (1 << 15)) >> 16, -32768, 32767));
}

using Reloj = std::chrono::steady_clock;

} // namespace

bool ConversorYuv::admite(int formato, int ancho, int alto)
{
    // Below ten rows swscale cuts its chroma filter to the frame's height less two, which the
    // eight rows weighed here do not copy.
    return (formato == AV_PIX_FMT_YUV420P || formato == AV_PIX_FMT_YUVJ420P) && ancho >= 2 && alto >= 10 && ancho % 2 == 0
        && alto % 2 == 0;
}

namespace {

// Rows go in steps of sixteen pixel pairs: a pair shares its chroma sample, and the pair's sum is
// what the chroma of the 4:2:0 frame out is made from, so even and odd pixels are worked apart and
// never need moving across lanes. Each way works a step in vectors as wide as its processor's
// registers (`N` pairs at a time): vectors wider than the registers would be split, their selects
// and conversions worked lane by lane, and their values spilled to memory.
constexpr int kPares = 16;

template <int N>
struct Vectores;
template <>
struct Vectores<16> {
    using Flotantes = float __attribute__((vector_size(64)));
    using Enteros = int32_t __attribute__((vector_size(64)));
    using Cortos = uint16_t __attribute__((vector_size(32)));
    using Bytes = uint8_t __attribute__((vector_size(16)));
};
template <>
struct Vectores<8> {
    using Flotantes = float __attribute__((vector_size(32)));
    using Enteros = int32_t __attribute__((vector_size(32)));
    using Cortos = uint16_t __attribute__((vector_size(16)));
    using Bytes = uint8_t __attribute__((vector_size(8)));
};
template <>
struct Vectores<4> {
    using Flotantes = float __attribute__((vector_size(16)));
    using Enteros = int32_t __attribute__((vector_size(16)));
    using Cortos = uint16_t __attribute__((vector_size(8)));
    using Bytes = uint8_t __attribute__((vector_size(4)));
};

template <typename V>
[[gnu::always_inline]] inline void cargar(V& v, const void* p)
{
    std::memcpy(&v, p, sizeof v);
}

template <typename V>
[[gnu::always_inline]] inline void guardar(void* p, const V& v)
{
    std::memcpy(p, &v, sizeof v);
}

constexpr float Kr = 0.2126f, Kb = 0.0722f, Kg = 1 - Kr - Kb;
constexpr float kY = 219.0f / 255, kC = 224.0f / 255;
constexpr float yR = kY * Kr, yG = kY * Kg, yB = kY * Kb;
constexpr float uR = -Kr * kC / (2 * (1 - Kb)) / 2, uG = -Kg * kC / (2 * (1 - Kb)) / 2, uB = kC / 4;
constexpr float vR = kC / 4, vG = -Kg * kC / (2 * (1 - Kr)) / 2, vB = -Kb * kC / (2 * (1 - Kr)) / 2;

// A source's matrix in the fixed point of swscale's vector conversion to 8-bit RGB.
struct Matriz {
    int32_t cY = 0, desplazY = 0, cVR = 0, cUB = 0, cUG = 0, cVG = 0;
};

// One row of pixel pairs: its luma, the chroma terms of its chroma row, and where it goes.
struct Fila {
    int n = 0;  // pairs, a multiple of `kPares`
    int paso = 0;  // a graded row's levels: from a channel's even pixels to its odd ones
    const uint8_t* Y = nullptr;
    const float* tR = nullptr;
    const float* tG = nullptr;
    const float* tB = nullptr;
    uint8_t* Yo = nullptr;
    float* filaU = nullptr;  // the row's chroma, each pair summed
    float* filaV = nullptr;
    // Room for a graded row's levels, `2 * n` of each channel, and the steps left for the end.
    float* r = nullptr;
    float* g = nullptr;
    float* b = nullptr;
    int32_t* diferidos = nullptr;
    Matriz m;
};

// The AVX2 builtins the AVX2 way names, declared for the code below, which is compiled for that
// way alone. Its vectors never cross a call either: nothing here changes a calling convention.
#pragma GCC push_options
#pragma GCC target("avx2")
#pragma GCC pop_options
#pragma GCC diagnostic ignored "-Wpsabi"

// The work of each way, `N` pairs at a time. Everything here is inlined into the way's own entry
// points below, which are compiled for its processor: nothing of it is left to the default target.
template <int N>
struct Nucleo {
    using Flotantes = typename Vectores<N>::Flotantes;
    using Enteros = typename Vectores<N>::Enteros;
    using Cortos = typename Vectores<N>::Cortos;
    using Bytes = typename Vectores<N>::Bytes;
    static_assert(kPares % N == 0);

    // Levels 0…255 held in 32-bit lanes, as bytes: a plain conversion would go lane by lane below
    // AVX-512, where no instruction narrows by four.
    [[gnu::always_inline]] static Bytes aBytes(const Enteros& v)
    {
        if constexpr (N == 16) {
            return __builtin_convertvector(v, Bytes);
        } else if constexpr (N == 8) {
            using Todos = uint8_t __attribute__((vector_size(32)));
            Todos b;
            std::memcpy(&b, &v, sizeof b);
            return __builtin_shufflevector(b, b, 0, 4, 8, 12, 16, 20, 24, 28);
        } else {
            // SSE2's saturating packs, which keep levels as they are.
            using Cortos8 = short __attribute__((vector_size(16)));
            using Bytes16 = char __attribute__((vector_size(16)));
            const Cortos8 c = __builtin_ia32_packssdw128(v, v);
            const Bytes16 b = __builtin_ia32_packuswb128(c, c);
            Bytes salida;
            std::memcpy(&salida, &b, sizeof salida);
            return salida;
        }
    }

    // `a > b ? a : b` and `a < b ? a : b`, each lane, as one instruction: below AVX-512 the compiler
    // makes a comparison and a blend of them.
    [[gnu::always_inline]] static Flotantes mayor(const Flotantes& a, const Flotantes& b)
    {
        if constexpr (N == 8)
            return __builtin_ia32_maxps256(a, b);
        else if constexpr (N == 4)
            return __builtin_ia32_maxps(a, b);
        else
            return a > b ? a : b;
    }
    [[gnu::always_inline]] static Flotantes menor(const Flotantes& a, const Flotantes& b)
    {
        if constexpr (N == 8)
            return __builtin_ia32_minps256(a, b);
        else if constexpr (N == 4)
            return __builtin_ia32_minps(a, b);
        else
            return a < b ? a : b;
    }

    // Within 0…255, in place.
    [[gnu::always_inline]] static void limitar(Flotantes& v)
    {
        const Flotantes cero{}, tope = cero + 255.0f;
        v = menor(mayor(v, cero), tope);
    }

    // The chroma terms of one chroma row for `n` pairs (a multiple of `kPares`): what each sample
    // adds to the luma of its two pixels in R, G and B, as the high half of a 16-bit product.
    [[gnu::always_inline]] static void terminosCroma(const uint8_t* __restrict U, const uint8_t* __restrict V, int n,
                                                     const Matriz& m, float* __restrict tR, float* __restrict tG,
                                                     float* __restrict tB)
    {
        const int32_t cVR = m.cVR, cUG = m.cUG, cVG = m.cVG, cUB = m.cUB;
        for (int x = 0; x < n; ++x) {
            const int32_t u = int32_t(U[x]) * 8 - 1024, v = int32_t(V[x]) * 8 - 1024;
            tR[x] = float((v * cVR) >> 16);
            tG[x] = float(((u * cUG) >> 16) + ((v * cVG) >> 16));
            tB[x] = float((u * cUB) >> 16);
        }
    }

    // RGB levels of `N` pairs from pair `x`, as swscale's vector conversion makes them: even
    // pixels in `c[0..2]`, odd ones in `c[3..5]`.
    [[gnu::always_inline]] static void rgbDePares(const Fila& f, int x, Flotantes c[6])
    {
        Cortos par;
        cargar(par, f.Y + 2 * x);
        const Enteros y[2] = {__builtin_convertvector(par & 0xff, Enteros), __builtin_convertvector(par >> 8, Enteros)};
        Flotantes tR, tG, tB;
        cargar(tR, f.tR + x);
        cargar(tG, f.tG + x);
        cargar(tB, f.tB + x);
        for (int k = 0; k < 2; ++k) {
            const Flotantes l = __builtin_convertvector(((y[k] * 8 - f.m.desplazY) * f.m.cY) >> 16, Flotantes);
            c[3 * k] = tR + l;
            c[3 * k + 1] = tG + l;
            c[3 * k + 2] = tB + l;
            for (int i = 0; i < 3; ++i)
                limitar(c[3 * k + i]);
        }
    }

    // The pairs' luma out, and their chroma from each pair's sum.
    [[gnu::always_inline]] static void yuvDePares(const Fila& f, int x, const Flotantes c[6])
    {
        Enteros y[2];
        for (int k = 0; k < 2; ++k)
            y[k] = __builtin_convertvector(16.5f + yR * c[3 * k] + yG * c[3 * k + 1] + yB * c[3 * k + 2], Enteros);
        if constexpr (N == 4) {
            // SSE2 narrows by saturating packs only, which keep levels as they are; then even and
            // odd pixels side by side.
            using Cortos8 = short __attribute__((vector_size(16)));
            using Bytes16 = char __attribute__((vector_size(16)));
            const Cortos8 pares = __builtin_ia32_packssdw128(y[0], y[1]);
            const Cortos8 nones = __builtin_ia32_packssdw128(y[1], y[0]);
            const Bytes16 b = __builtin_ia32_punpcklbw128(__builtin_ia32_packuswb128(pares, pares),
                                                          __builtin_ia32_packuswb128(nones, nones));
            std::memcpy(f.Yo + 2 * x, &b, 2 * N);
        } else {
            guardar(f.Yo + 2 * x, __builtin_convertvector(y[0] | (y[1] << 8), Cortos));
        }
        const Flotantes sr = c[0] + c[3], sg = c[1] + c[4], sb = c[2] + c[5];
        guardar(f.filaU + x, uR * sr + uG * sg + uB * sb);
        guardar(f.filaV + x, vR * sr + vG * sg + vB * sb);
    }

    // A row without a grade: RGB and back without leaving the registers.
    [[gnu::always_inline]] static void filaDirecta(const Fila& f)
    {
        for (int x = 0; x < f.n; x += N) {
            Flotantes c[6];
            rgbDePares(f, x, c);
            yuvDePares(f, x, c);
        }
    }

    // Whether any lane's sign bit is set.
    [[gnu::always_inline]] static bool algunoNegativo(const Flotantes& v)
    {
        if constexpr (N == 8) {
            return __builtin_ia32_movmskps256(v) != 0;
        } else if constexpr (N == 4) {
            return __builtin_ia32_movmskps(v) != 0;
        } else {
            Enteros bits;
            std::memcpy(&bits, &v, sizeof bits);
            const Enteros signos = bits < Enteros{};
            int32_t o = 0;
            for (int i = 0; i < N; ++i)
                o |= signos[i];
            return o != 0;
        }
    }

    // Each lane without its sign.
    [[gnu::always_inline]] static Flotantes absoluto(const Flotantes& v)
    {
        Enteros bits;
        std::memcpy(&bits, &v, sizeof bits);
        bits &= 0x7fffffff;
        Flotantes a;
        std::memcpy(&a, &bits, sizeof a);
        return a;
    }

    // A row with a look of one affine step, as `graduarNiveles` grades it: a pixel whose mapped
    // value is far enough from both ends in every channel that its table cell holds no clamp, or
    // clamps whole, gets the map, clamped and rounded to a level, in the registers; the steps with
    // a pixel nearer an end are left for the end of the row, where they go through
    // `graduarNiveles` together (`f.r`, `f.g`, `f.b` and `f.diferidos` hold them).
    [[gnu::always_inline]] static void filaAfin(const Fila& f, const GradoPuntual& grado)
    {
        const std::array<float, 12>& m = grado.afines.front();
        const std::array<float, 3> lejos = grado.lejos;
        int diferidos = 0;
        for (int x = 0; x < f.n; x += N) {
            Flotantes graduado[6];
            {
                Flotantes c[6];
                rgbDePares(f, x, c);
                // The least distance of a channel to an end, less its margin: below zero is near.
                Flotantes cerca = Flotantes{} + 1.0f;
                for (int k = 0; k < 2; ++k) {
                    const Flotantes vr = c[3 * k] * (1.0f / 255), vg = c[3 * k + 1] * (1.0f / 255),
                                    vb = c[3 * k + 2] * (1.0f / 255);
                    for (int i = 0; i < 3; ++i) {
                        const float m0 = m[size_t(i * 4)], m1 = m[size_t(i * 4 + 1)], m2 = m[size_t(i * 4 + 2)],
                                    o = m[size_t(i * 4 + 3)];
                        const Flotantes v = m0 * vr + m1 * vg + m2 * vb + o;
                        const Flotantes cero{}, uno = cero + 1.0f;
                        const Flotantes distancia = menor(absoluto(v), absoluto(v - uno)) - lejos[size_t(i)];
                        cerca = menor(distancia, cerca);
                        const Flotantes w = menor(mayor(v, cero), uno);
                        graduado[3 * k + i] = __builtin_convertvector(
                            __builtin_convertvector(w * 255.0f + 0.5f, Enteros), Flotantes);
                    }
                }
                if (algunoNegativo(cerca)) {
                    f.diferidos[diferidos++] = x;
                    continue;
                }
            }
            yuvDePares(f, x, graduado);
        }
        if (diferidos == 0)
            return;
        // The steps left, their levels again, side by side.
        float* const niveles[3] = {f.r, f.g, f.b};
        for (int d = 0; d < diferidos; ++d) {
            Flotantes c[6];
            rgbDePares(f, f.diferidos[d], c);
            for (int k = 0; k < 6; ++k)
                guardar(niveles[k % 3] + (2 * d + k / 3) * N, c[k]);
        }
        graduarNiveles(grado, niveles, 2 * N * diferidos);
        for (int d = 0; d < diferidos; ++d) {
            Flotantes graduado[6];
            for (int k = 0; k < 6; ++k)
                cargar(graduado[k], niveles[k % 3] + (2 * d + k / 3) * N);
            yuvDePares(f, f.diferidos[d], graduado);
        }
    }

    // A graded row's RGB levels, each channel's even pixels then its odd ones.
    [[gnu::always_inline]] static void rgbDeFila(const Fila& f, float* r, float* g, float* b)
    {
        float* const canales[3] = {r, g, b};
        for (int x = 0; x < f.n; x += N) {
            Flotantes c[6];
            rgbDePares(f, x, c);
            for (int k = 0; k < 6; ++k)
                guardar(canales[k % 3] + (k / 3) * f.paso + x, c[k]);
        }
    }

    [[gnu::always_inline]] static void yuvDeFila(const Fila& f, const float* r, const float* g, const float* b)
    {
        const float* const canales[3] = {r, g, b};
        for (int x = 0; x < f.n; x += N) {
            Flotantes c[6];
            for (int k = 0; k < 6; ++k)
                cargar(c[k], canales[k % 3] + (k / 3) * f.paso + x);
            yuvDePares(f, x, c);
        }
    }

    // Eight full-height rows of half-width chroma weighted into one output row of `n` samples (a
    // multiple of `kPares`).
    [[gnu::always_inline]] static void filtrarCroma(const float* const* p, const float* pesos, int n, uint8_t* salida)
    {
        // Held apart from the output row, which they never overlap.
        const float* const filas[8] = {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]};
        const float w[8] = {pesos[0], pesos[1], pesos[2], pesos[3], pesos[4], pesos[5], pesos[6], pesos[7]};
        for (int x = 0; x < n; x += N) {
            Flotantes v, fila;
            cargar(fila, filas[0] + x);
            v = 128.5f + w[0] * fila;
            for (int t = 1; t < 8; ++t) {
                cargar(fila, filas[t] + x);
                v += w[t] * fila;
            }
            limitar(v);
            guardar(salida + x, aBytes(__builtin_convertvector(v, Enteros)));
        }
    }
};

// A way's entry points.
struct Nucleos {
    void (*terminosCroma)(const uint8_t*, const uint8_t*, int, const Matriz&, float*, float*, float*);
    void (*filaDirecta)(const Fila&);
    void (*filaAfin)(const Fila&, const GradoPuntual&);
    void (*rgbDeFila)(const Fila&, float*, float*, float*);
    void (*yuvDeFila)(const Fila&, const float*, const float*, const float*);
    void (*filtrarCroma)(const float* const*, const float*, int, uint8_t*);
};

// The entry points of a way, compiled for its target with `Nucleo<N>` inlined whole.
#define TAVRO_NUCLEOS(nombre, objetivo, N)                                                                           \
    objetivo void terminosCroma##nombre(const uint8_t* U, const uint8_t* V, int n, const Matriz& m, float* tR,       \
                                        float* tG, float* tB)                                                        \
    {                                                                                                                \
        Nucleo<N>::terminosCroma(U, V, n, m, tR, tG, tB);                                                            \
    }                                                                                                                \
    objetivo void filaDirecta##nombre(const Fila& f) { Nucleo<N>::filaDirecta(f); }                                  \
    objetivo void filaAfin##nombre(const Fila& f, const GradoPuntual& grado) { Nucleo<N>::filaAfin(f, grado); }      \
    objetivo void rgbDeFila##nombre(const Fila& f, float* r, float* g, float* b) { Nucleo<N>::rgbDeFila(f, r, g, b); } \
    objetivo void yuvDeFila##nombre(const Fila& f, const float* r, const float* g, const float* b)                   \
    {                                                                                                                \
        Nucleo<N>::yuvDeFila(f, r, g, b);                                                                            \
    }                                                                                                                \
    objetivo void filtrarCroma##nombre(const float* const* p, const float* pesos, int n, uint8_t* salida)            \
    {                                                                                                                \
        Nucleo<N>::filtrarCroma(p, pesos, n, salida);                                                                \
    }                                                                                                                \
    constexpr Nucleos nucleos##nombre = {terminosCroma##nombre, filaDirecta##nombre, filaAfin##nombre,              \
                                         rgbDeFila##nombre,     yuvDeFila##nombre,   filtrarCroma##nombre};

TAVRO_NUCLEOS(Avx512, [[gnu::target("avx512f,avx512bw,avx512dq,avx512vl")]], 16)
TAVRO_NUCLEOS(Avx2, [[gnu::target("avx2")]], 8)
TAVRO_NUCLEOS(Simple, , 4)
#undef TAVRO_NUCLEOS

const Nucleos& nucleosDe(ConversorYuv::Camino camino)
{
    switch (camino) {
    case ConversorYuv::Camino::avx512: return nucleosAvx512;
    case ConversorYuv::Camino::avx2: return nucleosAvx2;
    case ConversorYuv::Camino::simple: break;
    }
    return nucleosSimple;
}

bool corre(ConversorYuv::Camino camino)
{
    __builtin_cpu_init();
    switch (camino) {
    case ConversorYuv::Camino::avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    case ConversorYuv::Camino::avx2: return __builtin_cpu_supports("avx2");
    case ConversorYuv::Camino::simple: return true;
    }
    return false;
}

// The way converters made without one take: -1 for the widest the processor runs.
std::atomic<int> caminoTomado{-1};

} // namespace

std::vector<ConversorYuv::Camino> ConversorYuv::caminos()
{
    std::vector<Camino> lista;
    for (const Camino c : {Camino::avx512, Camino::avx2, Camino::simple})
        if (corre(c))
            lista.push_back(c);
    return lista;
}

const char* ConversorYuv::nombre(Camino camino)
{
    switch (camino) {
    case Camino::avx512: return "AVX-512";
    case Camino::avx2: return "AVX2";
    case Camino::simple: break;
    }
    return "simple";
}

std::optional<ConversorYuv::Camino> ConversorYuv::caminoLlamado(std::string_view nombre)
{
    std::string llano;
    for (const char c : nombre)
        if (c != '-')
            llano += char(std::tolower(static_cast<unsigned char>(c)));
    if (llano == "avx512")
        return Camino::avx512;
    if (llano == "avx2")
        return Camino::avx2;
    if (llano == "simple")
        return Camino::simple;
    return std::nullopt;
}

ConversorYuv::Camino ConversorYuv::caminoElegido()
{
    const int tomado = caminoTomado.load(std::memory_order_relaxed);
    return tomado >= 0 ? Camino(tomado) : caminos().front();
}

bool ConversorYuv::tomarCamino(Camino camino)
{
    if (!corre(camino))
        return false;
    caminoTomado.store(int(camino), std::memory_order_relaxed);
    return true;
}

ConversorYuv::ConversorYuv()
    : camino_(caminoElegido())
{
}

ConversorYuv::ConversorYuv(Camino camino)
    : camino_(corre(camino) ? camino : Camino::simple)
{
}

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
    static const std::array<float, 8> pesos = pesosCroma();
    const Nucleos& k = nucleosDe(camino_);

    // Pairs rounded up to whole steps; the last step's inputs and outputs go through a padded copy.
    const int n = (Wc + kPares - 1) / kPares * kPares;
    const int entero = Wc / kPares * kPares;
    Fila f;
    f.n = n;
    f.paso = n;
    f.m.cY = coeficiente(cy);
    f.m.desplazY = int16_t((oy * 8 + (1 << 15)) >> 16);
    f.m.cVR = coeficiente(crv);
    f.m.cUB = coeficiente(cbu);
    f.m.cUG = coeficiente(cgu);
    f.m.cVG = coeficiente(cgv);

    // The chroma terms, the graded row's levels, and the last eight full-height rows of half-width
    // chroma, U then V.
    constexpr int anillo = 8;
    filas_.resize(size_t(n) * (3 + 6 + 2 * anillo + 2));
    float* const tR = filas_.data();
    float* const tG = tR + n;
    float* const tB = tG + n;
    float* const r = tB + n;
    float* const g = r + 2 * n;
    float* const b = g + 2 * n;
    float* const cu = b + 2 * n;
    float* const cv = cu + size_t(n) * anillo;
    f.tR = tR;
    f.tG = tG;
    f.tB = tB;
    f.r = r;
    f.g = g;
    f.b = b;
    diferidos_.resize(size_t(n));
    f.diferidos = diferidos_.data();
    // Room for the last step of a row whose width is not a whole number of steps.
    alignas(64) uint8_t restoY[2 * kPares], restoU[kPares], restoV[kPares], salidaResto[2 * kPares];
    const int resto = Wc - entero;

    Reloj::duration enGrado{}, enSombra{};
    constexpr int kMuestra = 16;
    std::vector<uint8_t> sombraY(parteGrado ? size_t(2 * n) : 0);
    float* const sombraU = cv + size_t(n) * anillo;
    const Reloj::time_point comienzo = parteGrado ? Reloj::now() : Reloj::time_point();

    const auto emitir = [&](int j, const float* cuadro, uint8_t* salidaFila) {
        const float* p[anillo];
        for (int t = 0; t < anillo; ++t)
            p[t] = cuadro + size_t(std::clamp(2 * j - 3 + t, 0, H - 1) % anillo) * n;
        if (entero > 0)
            k.filtrarCroma(p, pesos.data(), entero, salidaFila);
        if (resto > 0) {
            for (int t = 0; t < anillo; ++t)
                p[t] += entero;
            k.filtrarCroma(p, pesos.data(), kPares, salidaResto);
            std::memcpy(salidaFila + entero, salidaResto, size_t(resto));
        }
    };
    // A row of pairs: the whole steps in place, the last one through the padded copies.
    const auto fila = [&](const Fila& entera, bool muestra) {
        Fila ultima = entera;
        ultima.n = kPares;
        if (resto > 0) {
            std::memset(restoY, 0, sizeof restoY);
            std::memcpy(restoY, entera.Y + 2 * entero, size_t(2 * resto));
            ultima.Y = restoY;
            ultima.tR += entero;
            ultima.tG += entero;
            ultima.tB += entero;
            ultima.Yo = salidaResto;
            ultima.filaU += entero;
            ultima.filaV += entero;
        }
        Fila primeras = entera;
        primeras.n = entero;
        if (!grado) {
            if (entero > 0)
                k.filaDirecta(primeras);
            if (resto > 0)
                k.filaDirecta(ultima);
        } else if (grado->afines.size() == 1) {
            if (entero > 0 && muestra) {
                // The look is done in the same pass as the conversion: its share is what a row costs
                // graded over what it costs plain, measured on one row in `kMuestra`.
                const Reloj::time_point antes = Reloj::now();
                k.filaAfin(primeras, *grado);
                const Reloj::time_point medio = Reloj::now();
                Fila sombra = primeras;
                sombra.Yo = sombraY.data();
                sombra.filaU = sombraU;
                sombra.filaV = sombraU + n;
                k.filaDirecta(sombra);
                const Reloj::time_point despues = Reloj::now();
                enGrado += std::max(Reloj::duration{}, (medio - antes) - (despues - medio)) * kMuestra;
                enSombra += despues - medio;
            } else if (entero > 0)
                k.filaAfin(primeras, *grado);
            if (resto > 0)
                k.filaAfin(ultima, *grado);
        } else {
            // The grade sees the whole row at once.
            if (entero > 0)
                k.rgbDeFila(primeras, r, g, b);
            if (resto > 0)
                k.rgbDeFila(ultima, r + entero, g + entero, b + entero);
            const Reloj::time_point antes = parteGrado ? Reloj::now() : Reloj::time_point();
            float* const niveles[3] = {r, g, b};
            graduarNiveles(*grado, niveles, 2 * n);
            if (parteGrado)
                enGrado += Reloj::now() - antes;
            if (entero > 0)
                k.yuvDeFila(primeras, r, g, b);
            if (resto > 0)
                k.yuvDeFila(ultima, r + entero, g + entero, b + entero);
        }
        if (resto > 0)
            std::memcpy(entera.Yo + 2 * entero, salidaResto, size_t(2 * resto));
    };

    int siguiente = 0;
    for (int j = 0; j < Hc; ++j) {
        const uint8_t* U = fuente.data[1] + qsizetype(j) * fuente.linesize[1];
        const uint8_t* V = fuente.data[2] + qsizetype(j) * fuente.linesize[2];
        if (entero > 0)
            k.terminosCroma(U, V, entero, f.m, tR, tG, tB);
        if (resto > 0) {
            std::memset(restoU, 0, sizeof restoU);
            std::memset(restoV, 0, sizeof restoV);
            std::memcpy(restoU, U + entero, size_t(resto));
            std::memcpy(restoV, V + entero, size_t(resto));
            k.terminosCroma(restoU, restoV, kPares, f.m, tR + entero, tG + entero, tB + entero);
        }
        for (int y = 2 * j; y < 2 * j + 2; ++y) {
            f.Y = fuente.data[0] + qsizetype(y) * fuente.linesize[0];
            f.Yo = destino.data[0] + qsizetype(y) * destino.linesize[0];
            f.filaU = cu + size_t(y % anillo) * n;
            f.filaV = cv + size_t(y % anillo) * n;
            fila(f, parteGrado && y % kMuestra == 0);
            // A chroma row goes out once the lowest of its eight rows is in.
            while (siguiente < Hc && std::min(2 * siguiente + 4, H - 1) <= y) {
                emitir(siguiente, cu, destino.data[1] + qsizetype(siguiente) * destino.linesize[1]);
                emitir(siguiente, cv, destino.data[2] + qsizetype(siguiente) * destino.linesize[2]);
                ++siguiente;
            }
        }
    }
    if (parteGrado) {
        const Reloj::duration total = Reloj::now() - comienzo - enSombra;
        *parteGrado = total.count() > 0 ? double(enGrado.count()) / double(total.count()) : 0;
    }
}
