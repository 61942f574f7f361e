#include "video/render/CadenaColor.h"

#include "video/render/CacheAcotado.h"
#include "video/render/Lamina.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>

namespace {

// Where a component (0…1) falls in the table: its cell and the way across it.
struct Celda {
    int i;
    float d;
};

Celda celdaDe(float v)
{
    const float f = v * 31;
    const int i = std::min(int(f), 30);
    return {i, f - i};
}

// Four floats worked on at once: an entry of the table holds its four channels side by side.
using Cuatro = float __attribute__((vector_size(16)));

Cuatro cargar(const float* p)
{
    Cuatro v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The four channels of the table, trilinear at the given cells.
inline Cuatro interpolarCubo(const CuboColor& cubo, Celda r, Celda g, Celda b)
{
    constexpr size_t pasoR = 4, pasoG = ladoCubo * 4, pasoB = ladoCubo * ladoCubo * 4;
    const float* q = cubo.data() + ((size_t(b.i) * ladoCubo + g.i) * ladoCubo + r.i) * 4;
    const auto mezclar = [](Cuatro a, Cuatro z, float d) { return a + (z - a) * d; };
    const Cuatro c00 = mezclar(cargar(q), cargar(q + pasoR), r.d);
    const Cuatro c10 = mezclar(cargar(q + pasoG), cargar(q + pasoG + pasoR), r.d);
    const Cuatro c01_ = mezclar(cargar(q + pasoB), cargar(q + pasoB + pasoR), r.d);
    const Cuatro c11 = mezclar(cargar(q + pasoB + pasoG), cargar(q + pasoB + pasoG + pasoR), r.d);
    return mezclar(mezclar(c00, c10, g.d), mezclar(c01_, c11, g.d), b.d);
}

using Puntual = std::function<void(double&, double&, double&)>;
using Espacial = std::function<void(Lamina&)>;

// An affine colour map, out = m·in + o, rows of m00 m01 m02 o0.
using Afin = std::array<float, 12>;

// One step of the chain: either colour in, colour out (foldable) or one that looks at neighbours;
// a colour-in, colour-out step that is affine says so.
struct Paso {
    Puntual puntual;
    Espacial espacial;
    std::optional<Afin> afin;
};

double c01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

double luma(double r, double g, double b)
{
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

double aLineal(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double aSRGB(double c)
{
    c = std::max(c, 0.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// Saturation as a mix with Rec.709 luma, then + brightness, then contrast around 0.5.
Puntual controlesColor(double brillo, double contraste, double saturacion)
{
    return [=](double& r, double& g, double& b) {
        const double l = luma(r, g, b);
        for (double* c : {&r, &g, &b})
            *c = ((l + (*c - l) * saturacion + brillo) - 0.5) * contraste + 0.5;
    };
}

// The same as an affine map.
Afin afinControles(double brillo, double contraste, double saturacion)
{
    constexpr double w[3] = {0.2126, 0.7152, 0.0722};
    Afin m{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[size_t(i * 4 + j)] = float(contraste * ((i == j ? saturacion : 0) + (1 - saturacion) * w[j]));
        m[size_t(i * 4 + 3)] = float((brillo - 0.5) * contraste + 0.5);
    }
    return m;
}

// Saturation boost weighted by how unsaturated the colour is: s' = 1 + k·(1 − (max − min)).
Puntual vibracion(double k)
{
    return [=](double& r, double& g, double& b) {
        const double sat = std::max({r, g, b}) - std::min({r, g, b});
        const double f = 1 + k * (1 - c01(sat));
        const double l = luma(r, g, b);
        for (double* c : {&r, &g, &b})
            *c = l + (*c - l) * f;
    };
}

// ×2^EV in linear light.
Puntual exposicion(double ev)
{
    const double f = std::pow(2.0, ev);
    return [=](double& r, double& g, double& b) {
        for (double* c : {&r, &g, &b})
            *c = aSRGB(aLineal(c01(*c)) * f);
    };
}

// Monotone cubic (Fritsch–Carlson) through five points at x = 0, 0.25, 0.5, 0.75, 1, the same
// curve on each channel.
Puntual curvaTonos(std::array<double, 5> y)
{
    constexpr double h = 0.25;
    std::array<double, 4> delta{};
    for (int i = 0; i < 4; ++i)
        delta[i] = (y[i + 1] - y[i]) / h;
    std::array<double, 5> m{};
    m[0] = delta[0];
    m[4] = delta[3];
    for (int i = 1; i < 4; ++i)
        m[i] = delta[i - 1] * delta[i] <= 0 ? 0 : (delta[i - 1] + delta[i]) / 2;
    for (int i = 0; i < 4; ++i) {
        if (delta[i] == 0) {
            m[i] = m[i + 1] = 0;
            continue;
        }
        const double a = m[i] / delta[i], b = m[i + 1] / delta[i];
        const double s = a * a + b * b;
        if (s > 9) {
            const double tau = 3 / std::sqrt(s);
            m[i] = tau * a * delta[i];
            m[i + 1] = tau * b * delta[i];
        }
    }
    return [=](double& r, double& g, double& b) {
        for (double* c : {&r, &g, &b}) {
            const double x = c01(*c);
            const int i = std::min(int(x / h), 3);
            const double t = (x - i * h) / h;
            const double t2 = t * t, t3 = t2 * t;
            *c = (2 * t3 - 3 * t2 + 1) * y[i] + (t3 - 2 * t2 + t) * h * m[i] + (-2 * t3 + 3 * t2) * y[i + 1]
                + (t3 - t2) * h * m[i + 1];
        }
    };
}

// CIE xy of a colour temperature on the Planckian locus (Kim et al. cubic fit, 1667–25000 K).
std::array<double, 2> xyPlanck(double t)
{
    t = std::clamp(t, 1667.0, 25000.0);
    const double x = t <= 4000 ? -0.2661239e9 / (t * t * t) - 0.2343589e6 / (t * t) + 0.8776956e3 / t + 0.179910
                               : -3.0258469e9 / (t * t * t) + 2.1070379e6 / (t * t) + 0.2226347e3 / t + 0.240390;
    double y;
    if (t <= 2222)
        y = -1.1063814 * x * x * x - 1.34811020 * x * x + 2.18555832 * x - 0.20219683;
    else if (t <= 4000)
        y = -0.9549476 * x * x * x - 1.37418593 * x * x + 2.09137015 * x - 0.16748867;
    else
        y = 3.0817580 * x * x * x - 5.87338670 * x * x + 3.75112997 * x - 0.37001483;
    return {x, y};
}

// XYZ (Y = 1) of the white of a temperature, moved off the locus by tint/3000 in CIE 1960 uv,
// perpendicular to it; positive toward green, negative toward magenta.
std::array<double, 3> blancoDe(double temperatura, double tinte)
{
    const auto uv = [](std::array<double, 2> xy) {
        const double d = -2 * xy[0] + 12 * xy[1] + 3;
        return std::array<double, 2>{4 * xy[0] / d, 6 * xy[1] / d};
    };
    auto p = uv(xyPlanck(temperatura));
    const auto q = uv(xyPlanck(temperatura + 10));
    double nu = -(q[1] - p[1]), nv = q[0] - p[0];
    const double largo = std::hypot(nu, nv);
    if (largo > 0) {
        if (nv < 0) {
            nu = -nu;
            nv = -nv;
        }
        p[0] += nu / largo * tinte / 3000;
        p[1] += nv / largo * tinte / 3000;
    }
    const double d = 2 * p[0] - 8 * p[1] + 4;
    const double x = 3 * p[0] / d, y = 2 * p[1] / d;
    return {x / y, 1, (1 - x - y) / y};
}

using Matriz = std::array<std::array<double, 3>, 3>;

Matriz por(const Matriz& a, const Matriz& b)
{
    Matriz c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                c[i][j] += a[i][k] * b[k][j];
    return c;
}

Matriz inversa(const Matriz& m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
        + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matriz r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

// Bradford chromatic adaptation in linear light from the white of (6500 K, tint 0) to the white
// of the target: a warmer target white makes everything warmer.
Puntual balanceBlancos(double temperatura, double tinte)
{
    constexpr Matriz bradford{{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    constexpr Matriz aXYZ{{{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}}};
    const auto origen = blancoDe(6500, 0);
    const auto destino = blancoDe(temperatura, tinte);
    Matriz escala{};
    for (int i = 0; i < 3; ++i) {
        const double o = bradford[i][0] * origen[0] + bradford[i][1] * origen[1] + bradford[i][2] * origen[2];
        const double d = bradford[i][0] * destino[0] + bradford[i][1] * destino[1] + bradford[i][2] * destino[2];
        escala[i][i] = d / o;
    }
    const Matriz m = por(inversa(aXYZ), por(inversa(bradford), por(escala, por(bradford, aXYZ))));
    return [=](double& r, double& g, double& b) {
        const double lr = aLineal(c01(r)), lg = aLineal(c01(g)), lb = aLineal(c01(b));
        r = aSRGB(m[0][0] * lr + m[0][1] * lg + m[0][2] * lb);
        g = aSRGB(m[1][0] * lr + m[1][1] * lg + m[1][2] * lb);
        b = aSRGB(m[2][0] * lr + m[2][1] * lg + m[2][2] * lb);
    };
}

// Shadows lifted by up to a quarter where luma is dark, highlights pulled down by up to a half
// where it is bright; the change of luma is added to each channel, keeping the hue.
Puntual lucesSombras(double sombras, double luces)
{
    return [=](double& r, double& g, double& b) {
        const double l = c01(luma(r, g, b));
        const double cambio = sombras * 0.25 * (1 - l) * (1 - l) - (1 - luces) * 0.5 * l * l;
        r += cambio;
        g += cambio;
        b += cambio;
    };
}

Puntual mono()
{
    return [](double& r, double& g, double& b) { r = g = b = luma(r, g, b); };
}

// Luma through an S-curve (70 % smoothstep) for deeper blacks and brighter whites.
Puntual noir()
{
    return [](double& r, double& g, double& b) {
        const double l = c01(luma(r, g, b));
        r = g = b = 0.3 * l + 0.7 * l * l * (3 - 2 * l);
    };
}

// Cool shadows and warm highlights: red and blue move apart by luma − 0.5, with a light contrast.
Puntual proceso()
{
    return [](double& r, double& g, double& b) {
        const double d = c01(luma(r, g, b)) - 0.5;
        r = (r + 0.10 * d - 0.5) * 1.05 + 0.5;
        g = (g + 0.02 * d - 0.5) * 1.05 + 0.5;
        b = (b - 0.10 * d - 0.5) * 1.05 + 0.5;
    };
}

// Warm and faded: the range squeezed into 0.07…0.92, red up and blue down a little.
Puntual transferencia()
{
    return [](double& r, double& g, double& b) {
        r = 0.07 + 0.85 * r + 0.04;
        g = 0.07 + 0.85 * g + 0.01;
        b = 0.07 + 0.85 * b - 0.04;
    };
}

// Warm, lifted blacks, a little less saturated.
Puntual instantanea()
{
    return [](double& r, double& g, double& b) {
        const double l = luma(r, g, b);
        for (double* c : {&r, &g, &b})
            *c = 0.06 + 0.94 * (l + (*c - l) * 0.85);
        r += 0.04;
        b -= 0.03;
    };
}

// The classic sepia matrix, mixed with the original by `k`.
Puntual sepia(double k)
{
    return [=](double& r, double& g, double& b) {
        const double sr = 0.393 * r + 0.769 * g + 0.189 * b;
        const double sg = 0.349 * r + 0.686 * g + 0.168 * b;
        const double sb = 0.272 * r + 0.534 * g + 0.131 * b;
        r = r + (sr - r) * k;
        g = g + (sg - g) * k;
        b = b + (sb - b) * k;
    };
}

Puntual lineal(double f)
{
    return [=](double& r, double& g, double& b) {
        for (double* c : {&r, &g, &b})
            *c = *c * (1 - f) + f;
    };
}

Afin afinLineal(double f)
{
    Afin m{};
    for (int i = 0; i < 3; ++i) {
        m[size_t(i * 5)] = float(1 - f);
        m[size_t(i * 4 + 3)] = float(f);
    }
    return m;
}

Puntual cuboHSL(std::shared_ptr<const CuboColor> cubo)
{
    return [cubo](double& r, double& g, double& b) {
        float s[4];
        leerCubo(*cubo, float(c01(r)), float(c01(g)), float(c01(b)), s);
        r = s[0];
        g = s[1];
        b = s[2];
    };
}

// The colour-only presets as one function; nothing for the graded ones.
Puntual puntualDeFiltro(ColorTramo::Filtro filtro)
{
    using F = ColorTramo::Filtro;
    switch (filtro) {
    case F::vivo: {
        const Puntual v = vibracion(0.6), c = controlesColor(0, 1.06, 1.2);
        return [=](double& r, double& g, double& b) {
            v(r, g, b);
            c(r, g, b);
        };
    }
    case F::calido:
        return balanceBlancos(4800, 10);
    case F::frio:
        return balanceBlancos(8800, 0);
    case F::cine: {
        const Puntual p = proceso(), c = controlesColor(0, 1.08, 0.9);
        return [=](double& r, double& g, double& b) {
            p(r, g, b);
            for (double* x : {&r, &g, &b})
                *x = c01(*x);
            c(r, g, b);
        };
    }
    case F::retro:
        return transferencia();
    case F::instantanea:
        return instantanea();
    case F::blancoNegro:
        return mono();
    case F::noir:
        return noir();
    case F::sepia:
        return sepia(0.9);
    default:
        return {};
    }
}

ColorTramo gradoDeFiltro(ColorTramo::Filtro filtro)
{
    using F = ColorTramo::Filtro;
    ColorTramo g;
    switch (filtro) {
    case F::drama:
        g.drama = 0.85;
        g.vineta = 0.35;
        g.contraste = 1.1;
        break;
    case F::hdr:
        g.luces = -0.6;
        g.sombras = 0.7;
        g.claridad = 0.8;
        g.vibracion = 0.35;
        break;
    case F::glamour:
        g.resplandor = 0.7;
        g.calidez = 0.2;
        g.brillo = 0.06;
        g.claridad = -0.3;
        break;
    case F::pelicula:
        g.desvanecido = 0.8;
        g.grano = 0.45;
        g.calidez = 0.3;
        g.saturacion = 0.85;
        g.contraste = 0.95;
        break;
    default:
        break;
    }
    return g;
}

// Premultiplied pixels mixed: a at t = 0, b at t = 1.
void disolver(Lamina& a, const Lamina& b, double t)
{
    const float f = float(t);
    repartirLamina(a, [&](int, qsizetype desde, qsizetype hasta) {
        for (qsizetype i = desde; i < hasta; ++i)
            a.p[i] += (b.p[i] - a.p[i]) * f;
    });
}

// CIUnsharpMask: the image plus k times its difference from a Gaussian blur of sigma `radio`.
void enfocar(Lamina& l, double radio, double k)
{
    Lamina borrosa = l;
    desenfocarGauss(borrosa, radio);
    const float f = float(k);
    repartirLamina(l, [&](int, qsizetype desde, qsizetype hasta) {
        for (qsizetype i = desde; i < hasta; i += 4) {
            const float a = l.p[i + 3];
            for (int c = 0; c < 3; ++c)
                l.p[i + c] = std::clamp(l.p[i + c] + (l.p[i + c] - borrosa.p[i + c]) * f, 0.0f, a);
        }
    });
}

float lumaPremult(const float* p)
{
    return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}

// Sharpens luma only: k times the difference from a blurred luma is added to each channel.
void enfocarLuma(Lamina& l, double radio, double k)
{
    Lamina borrosa = l;
    desenfocarGauss(borrosa, radio);
    const float f = float(k);
    repartirLamina(l, [&](int, qsizetype desde, qsizetype hasta) {
        for (qsizetype i = desde; i < hasta; i += 4) {
            const float d = (lumaPremult(&l.p[i]) - lumaPremult(&borrosa.p[i])) * f;
            for (int c = 0; c < 3; ++c)
                l.p[i + c] = std::clamp(l.p[i + c] + d, 0.0f, l.p[i + 3]);
        }
    });
}

// A 3×3 bilateral filter on luma (range sigma 4·nivel), the change added to each channel,
// then a light luminance sharpen.
void reducirRuido(Lamina& l, double nivel, double nitidez)
{
    std::vector<float> y(size_t(l.w) * size_t(l.h));
    for (qsizetype i = 0; i < qsizetype(y.size()); ++i)
        y[i] = lumaPremult(&l.p[i * 4]);
    const float s = float(4 * nivel);
    const float inv = 1 / (2 * s * s);
    repartirFilas(l.h, [&](int desde, int hasta) {
        for (int fy = desde; fy < hasta; ++fy)
            for (int fx = 0; fx < l.w; ++fx) {
                const float c = y[size_t(fy) * l.w + fx];
                float suma = 0, pesos = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int yy = std::clamp(fy + dy, 0, l.h - 1), xx = std::clamp(fx + dx, 0, l.w - 1);
                        const float v = y[size_t(yy) * l.w + xx];
                        const float w = std::exp(-(v - c) * (v - c) * inv) * ((dx == 0 && dy == 0) ? 1.0f : 0.6f);
                        suma += v * w;
                        pesos += w;
                    }
                float* p = &l.p[(size_t(fy) * l.w + fx) * 4];
                const float d = suma / pesos - c;
                for (int k = 0; k < 3; ++k)
                    p[k] = std::clamp(p[k] + d, 0.0f, p[3]);
            }
    });
    enfocarLuma(l, 1, nitidez);
}

// Screen with the blurred image times k.
void resplandor(Lamina& l, double radio, double k)
{
    Lamina borrosa = l;
    desenfocarGauss(borrosa, radio);
    const float f = float(k);
    repartirLamina(l, [&](int, qsizetype desde, qsizetype hasta) {
        for (qsizetype i = desde; i < hasta; i += 4)
            for (int c = 0; c < 3; ++c) {
                const float s = borrosa.p[i + c] * f;
                l.p[i + c] = std::min(l.p[i + c] + s - l.p[i + c] * s, l.p[i + 3]);
            }
    });
}

// Radial darkening from the centre: × max(0, 1 − k·0.55·d²), d the distance from the centre
// over half the diagonal (1 at the corners).
void vineta(Lamina& l, double k)
{
    const double cx = l.w / 2.0, cy = l.h / 2.0, semi = std::hypot(cx, cy);
    repartirFilas(l.h, [&](int desde, int hasta) {
        for (int y = desde; y < hasta; ++y)
            for (int x = 0; x < l.w; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / semi;
                const float f = float(std::max(0.0, 1 - k * 0.55 * d * d));
                float* p = &l.p[(size_t(y) * l.w + x) * 4];
                for (int c = 0; c < 3; ++c)
                    p[c] *= f;
            }
    });
}

constexpr int ladoRuido = 256;

// One grey noise texture for the whole process from a fixed seed: each texel the mean of three
// uniform values (0.33·(r + g + b) of a random RGB), so it centres near 0.5.
const std::vector<float>& texturaRuido()
{
    static const std::vector<float> textura = [] {
        std::mt19937 azar(28);
        std::vector<float> t(ladoRuido * ladoRuido);
        for (float& v : t) {
            double suma = 0;
            for (int k = 0; k < 3; ++k)
                suma += double(azar()) / double(std::mt19937::max());
            v = float(0.33 * suma);
        }
        return t;
    }();
    return textura;
}

// W3C soft light of source s over backdrop b.
float luzSuave(float b, float s)
{
    if (s <= 0.5f)
        return b - (1 - 2 * s) * b * (1 - b);
    const float d = b <= 0.25f ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
}

void grano(Lamina& l, double k, double lado)
{
    const auto& ruido = texturaRuido();
    const double celda = std::max(lado / 900, 1.0);
    const float alfa = float(std::clamp(0.5 * k, 0.0, 1.0));
    std::vector<int> columnas(size_t(l.w));
    for (int x = 0; x < l.w; ++x)
        columnas[x] = int(x / celda) % ladoRuido;
    repartirFilas(l.h, [&](int desde, int hasta) {
        for (int y = desde; y < hasta; ++y) {
            const float* fila = &ruido[size_t(int(y / celda) % ladoRuido) * ladoRuido];
            float* p = &l.p[size_t(y) * l.w * 4];
            for (int x = 0; x < l.w; ++x, p += 4) {
                const float a = p[3];
                if (a <= 0)
                    continue;
                const float s = fila[columnas[x]];
                const float inv = a >= 1 ? 1.0f : 1 / a;
                for (int c = 0; c < 3; ++c) {
                    const float b = std::clamp(p[c] * inv, 0.0f, 1.0f);
                    p[c] = (b + (luzSuave(b, s) - b) * alfa) * a;
                }
            }
        }
    });
}

void aplicarPuntual(Lamina& l, const CuboColor& tabla)
{
    repartirLamina(l, [&](int, qsizetype desde, qsizetype hasta) {
        for (qsizetype i = desde; i < hasta; i += 4) {
            float* p = &l.p[i];
            const float a = p[3];
            if (a <= 0)
                continue;
            const float inv = a >= 1 ? 1.0f : 1 / a;
            float s[4];
            leerCubo(tabla, std::clamp(p[0] * inv, 0.0f, 1.0f), std::clamp(p[1] * inv, 0.0f, 1.0f),
                     std::clamp(p[2] * inv, 0.0f, 1.0f), s);
            p[0] = s[0] * a;
            p[1] = s[1] * a;
            p[2] = s[2] * a;
        }
    });
}

CuboColor plegar(const std::vector<Puntual>& pasos)
{
    CuboColor tabla(size_t(ladoCubo) * ladoCubo * ladoCubo * 4);
    repartir(ladoCubo, [&](int bi) {
        for (int gi = 0; gi < ladoCubo; ++gi)
            for (int ri = 0; ri < ladoCubo; ++ri) {
                double r = ri / 31.0, g = gi / 31.0, b = bi / 31.0;
                for (const Puntual& p : pasos) {
                    p(r, g, b);
                    r = c01(r);
                    g = c01(g);
                    b = c01(b);
                }
                float* e = &tabla[((size_t(bi) * ladoCubo + gi) * ladoCubo + ri) * 4];
                e[0] = float(r);
                e[1] = float(g);
                e[2] = float(b);
                e[3] = 1;
            }
    });
    return tabla;
}

struct ClaveTabla {
    ColorTramo grado;
    int tramo = 0;
    friend bool operator==(const ClaveTabla&, const ClaveTabla&) = default;
};

size_t qHash(const ClaveTabla& c, size_t semilla = 0) noexcept
{
    return qHashMulti(semilla, c.grado, c.tramo);
}

qsizetype bytesCubo(const std::shared_ptr<const CuboColor>& c)
{
    return qsizetype(c->size() * sizeof(float)) + 64;
}

// Folded tables of grades in use: a few grades at 512 KiB each.
CacheAcotado<ClaveTabla, std::shared_ptr<const CuboColor>>& tablas()
{
    static CacheAcotado<ClaveTabla, std::shared_ptr<const CuboColor>> cache(64 << 20, bytesCubo);
    return cache;
}

CacheAcotado<QList<ColorTramo::HSL>, std::shared_ptr<const CuboColor>>& cubosHSL()
{
    static CacheAcotado<QList<ColorTramo::HSL>, std::shared_ptr<const CuboColor>> cache(32 << 20, bytesCubo);
    return cache;
}

bool hayBandas(const QList<ColorTramo::HSL>& bandas)
{
    return std::any_of(bandas.begin(), bandas.end(), [](const ColorTramo::HSL& h) { return h.tono != 0 || h.saturacion != 0 || h.luz != 0; });
}

void graduar(Lamina& l, const ColorTramo& g);

// The steps of a grade in their order, each only when its setting leaves neutral.
std::vector<Paso> pasosDe(const ColorTramo& g, double lado)
{
    std::vector<Paso> pasos;
    const auto puntual = [&](Puntual p, std::optional<Afin> afin = std::nullopt) {
        pasos.push_back({std::move(p), {}, std::move(afin)});
    };
    const auto espacial = [&](Espacial e) { pasos.push_back({{}, std::move(e), {}}); };

    if (g.filtro != ColorTramo::Filtro::ninguno) {
        const double t = g.intensidad;
        if (Puntual f = puntualDeFiltro(g.filtro)) {
            if (t >= 0.999)
                puntual(f);
            else
                puntual([f, t](double& r, double& gg, double& b) {
                    double pr = r, pg = gg, pb = b;
                    f(pr, pg, pb);
                    r += (c01(pr) - r) * t;
                    gg += (c01(pg) - gg) * t;
                    b += (c01(pb) - b) * t;
                });
        } else {
            const ColorTramo preset = gradoDeFiltro(g.filtro);
            espacial([preset, t](Lamina& l) {
                Lamina p = l;
                graduar(p, preset);
                if (t >= 0.999)
                    l = std::move(p);
                else
                    disolver(l, p, t);
            });
        }
    }
    if (g.exposicion != 0)
        puntual(exposicion(g.exposicion));
    if (g.luces != 0 || g.sombras != 0 || g.blancos != 0 || g.negros != 0) {
        puntual(curvaTonos({c01(0.15 * g.negros), c01(0.25 + 0.13 * g.sombras), c01(0.5 + 0.03 * (g.sombras + g.luces)),
                            c01(0.75 + 0.12 * g.luces), c01(1 + 0.15 * std::min(g.blancos, 0.0))}));
        if (g.blancos > 0)
            puntual(controlesColor(0.04 * g.blancos, 1 + 0.06 * g.blancos, 1),
                    afinControles(0.04 * g.blancos, 1 + 0.06 * g.blancos, 1));
    }
    if (g.brillo != 0 || g.contraste != 1 || g.saturacion != 1)
        puntual(controlesColor(0.5 * g.brillo, g.contraste, g.saturacion),
                afinControles(0.5 * g.brillo, g.contraste, g.saturacion));
    if (g.vibracion != 0)
        puntual(vibracion(g.vibracion));
    if (g.calidez != 0 || g.tinte != 0)
        puntual(balanceBlancos(6500 - 2000 * g.calidez, -60 * g.tinte));
    if (hayBandas(g.hsl))
        puntual(cuboHSL(crearCuboHSL(g.hsl)));
    if (g.ruido > 0)
        espacial([n = 0.005 + 0.04 * g.ruido](Lamina& l) { reducirRuido(l, n, 0.4); });
    if (g.nitidez > 0)
        espacial([k = 1.2 * g.nitidez, r = std::max(lado / 700, 1.0)](Lamina& l) { enfocarLuma(l, r, k); });
    if (g.claridad > 0)
        espacial([k = 0.7 * g.claridad, r = lado / 40](Lamina& l) { enfocar(l, r, k); });
    else if (g.claridad < 0)
        espacial([t = -0.6 * g.claridad, s = lado / 120](Lamina& l) {
            Lamina b = l;
            desenfocarGauss(b, s);
            disolver(l, b, t);
        });
    if (g.drama > 0) {
        puntual(lucesSombras(0.7 * g.drama, 1 - 0.35 * g.drama));
        espacial([k = 0.9 * g.drama, r = lado / 30](Lamina& l) { enfocar(l, r, k); });
        puntual(controlesColor(0, 1, 1 - 0.25 * g.drama), afinControles(0, 1, 1 - 0.25 * g.drama));
    }
    if (g.resplandor > 0)
        espacial([k = 0.8 * g.resplandor, r = lado / 60](Lamina& l) { resplandor(l, r, k); });
    if (g.desvanecido > 0)
        puntual(lineal(0.14 * g.desvanecido), afinLineal(0.14 * g.desvanecido));
    if (g.grano > 0)
        espacial([k = g.grano, lado](Lamina& l) { grano(l, k, lado); });
    if (g.vineta > 0)
        espacial([k = 1.1 * g.vineta](Lamina& l) { vineta(l, k); });
    return pasos;
}

// The table of the point-wise steps `seguidos`, the `tramo`-th run of them in grade `g`; built
// once and kept.
std::shared_ptr<const CuboColor> tablaDe(const ColorTramo& g, int tramo, const std::vector<Puntual>& seguidos)
{
    const ClaveTabla clave{g, tramo};
    if (auto hallada = tablas().buscar(clave))
        return *hallada;
    auto tabla = std::make_shared<const CuboColor>(plegar(seguidos));
    tablas().guardar(clave, tabla);
    return tabla;
}

void graduar(Lamina& l, const ColorTramo& g)
{
    const double lado = std::min(l.w, l.h);
    const std::vector<Paso> pasos = pasosDe(g, lado);
    // Consecutive point-wise steps fold into one table, built once per grade and run.
    int tramo = 0;
    for (size_t i = 0; i < pasos.size();) {
        if (pasos[i].espacial) {
            pasos[i].espacial(l);
            ++i;
            continue;
        }
        std::vector<Puntual> seguidos;
        for (; i < pasos.size() && pasos[i].puntual; ++i)
            seguidos.push_back(pasos[i].puntual);
        aplicarPuntual(l, *tablaDe(g, tramo++, seguidos));
    }
}

// A grade made only of point-wise steps, run straight on the 8-bit pixels: the arithmetic of the
// float sheet pixel by pixel, to the same result, without a frame of floats to fill and read.
QImage aplicarCuboEnImagen(const QImage& imagen, const CuboColor& tabla)
{
    const QImage fuente = imagen.format() == QImage::Format_ARGB32_Premultiplied
        ? imagen
        : imagen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The image handed out for the previous frame is reused once its reader has let it go.
    thread_local QImage anterior;
    QImage salida = std::move(anterior);
    anterior = QImage();
    if (salida.size() != fuente.size() || !salida.isDetached())
        salida = QImage(fuente.size(), QImage::Format_ARGB32_Premultiplied);
    if (salida.isNull())
        return salida;
    // Opaque pixels, nearly all of a video frame, find their cells in a table.
    static const std::array<Celda, 256> opacas = [] {
        std::array<Celda, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[size_t(v)] = celdaDe(v / 255.0f);
        return t;
    }();
    const auto canal = [](float v) { return int(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    const int w = fuente.width();
    repartirFilas(fuente.height(), [&](int desde, int hasta) {
        for (int y = desde; y < hasta; ++y) {
            const auto* origen = reinterpret_cast<const QRgb*>(fuente.constScanLine(y));
            auto* destino = reinterpret_cast<QRgb*>(salida.scanLine(y));
            // The row above when this slice has done it already.
            const auto* origenArriba = y > desde ? reinterpret_cast<const QRgb*>(fuente.constScanLine(y - 1)) : nullptr;
            const auto* destinoArriba = y > desde ? reinterpret_cast<const QRgb*>(salida.constScanLine(y - 1)) : nullptr;
            for (int x = 0; x < w; ++x) {
                const QRgb px = origen[x];
                // Flat areas repeat a colour from pixel to pixel and from row to row.
                if (x > 0 && px == origen[x - 1]) {
                    destino[x] = destino[x - 1];
                    continue;
                }
                if (origenArriba && px == origenArriba[x]) {
                    destino[x] = destinoArriba[x];
                    continue;
                }
                const int alfa = qAlpha(px);
                if (alfa == 255) {
                    const Cuatro s = interpolarCubo(tabla, opacas[size_t(qRed(px))], opacas[size_t(qGreen(px))],
                                                    opacas[size_t(qBlue(px))]);
                    destino[x] = qRgba(std::min(canal(s[0]), 255), std::min(canal(s[1]), 255),
                                       std::min(canal(s[2]), 255), 255);
                    continue;
                }
                if (alfa == 0) {
                    destino[x] = 0;
                    continue;
                }
                const float a = alfa / 255.0f;
                const float inv = 1 / a;
                const auto componente = [&](int v) { return celdaDe(std::clamp(v / 255.0f * inv, 0.0f, 1.0f)); };
                const Cuatro s = interpolarCubo(tabla, componente(qRed(px)), componente(qGreen(px)), componente(qBlue(px)));
                destino[x] = qRgba(std::min(canal(s[0] * a), alfa), std::min(canal(s[1] * a), alfa),
                                   std::min(canal(s[2] * a), alfa), alfa);
            }
        }
    });
    anterior = salida;
    return salida;
}

} // namespace

void leerCubo(const CuboColor& cubo, float r, float g, float b, float salida[4])
{
    const Cuatro v = interpolarCubo(cubo, celdaDe(r), celdaDe(g), celdaDe(b));
    std::memcpy(salida, &v, sizeof v);
}

void ajustarHSL(const QList<ColorTramo::HSL>& bandas, double& r, double& g, double& b)
{
    static constexpr std::array<double, 8> centros{0, 30, 60, 120, 180, 225, 270, 315};
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double L = (mx + mn) / 2;
    double S = 0, tono = 0;
    if (mx > mn) {
        const double d = mx - mn;
        S = L > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r)
            tono = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            tono = (b - r) / d + 2;
        else
            tono = (r - g) / d + 4;
        tono *= 60;
    }
    double dTono = 0, dSat = 0, dLuz = 0;
    for (int i = 0; i < std::min<qsizetype>(bandas.size(), 8); ++i) {
        const double w = 1 - std::abs(std::fmod(tono - centros[i] + 540, 360) - 180) / 45;
        if (w > 0) {
            dTono += w * bandas[i].tono * 30;
            dSat += w * bandas[i].saturacion;
            dLuz += w * bandas[i].luz;
        }
    }
    const double a = std::min(2 * S, 1.0);
    const double h = std::fmod(tono + dTono * a + 360, 360) / 360;
    const double s = c01((a * dSat + 1) * S);
    const double l = c01(L + 0.25 * a * dLuz);
    if (s == 0) {
        r = g = b = l;
        return;
    }
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    const auto canal = [&](double t) {
        t -= std::floor(t);
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    r = canal(h + 1.0 / 3);
    g = canal(h);
    b = canal(h - 1.0 / 3);
}

std::shared_ptr<const CuboColor> crearCuboHSL(const QList<ColorTramo::HSL>& bandas)
{
    if (auto hallado = cubosHSL().buscar(bandas))
        return *hallado;
    auto cubo = std::make_shared<CuboColor>(size_t(ladoCubo) * ladoCubo * ladoCubo * 4);
    for (int bi = 0; bi < ladoCubo; ++bi)
        for (int gi = 0; gi < ladoCubo; ++gi)
            for (int ri = 0; ri < ladoCubo; ++ri) {
                double r = ri / 31.0, g = gi / 31.0, b = bi / 31.0;
                ajustarHSL(bandas, r, g, b);
                float* e = &(*cubo)[((size_t(bi) * ladoCubo + gi) * ladoCubo + ri) * 4];
                e[0] = float(r);
                e[1] = float(g);
                e[2] = float(b);
                e[3] = 1;
            }
    std::shared_ptr<const CuboColor> listo = std::move(cubo);
    cubosHSL().guardar(bandas, listo);
    return listo;
}

QImage aplicarColorTramo(const QImage& imagen, const ColorTramo& grado)
{
    if (grado.esNeutro() || imagen.isNull())
        return imagen;
    const std::vector<Paso> pasos = pasosDe(grado, std::min(imagen.width(), imagen.height()));
    if (pasos.empty())
        return imagen;
    if (std::all_of(pasos.begin(), pasos.end(), [](const Paso& p) { return bool(p.puntual); })) {
        std::vector<Puntual> seguidos;
        for (const Paso& p : pasos)
            seguidos.push_back(p.puntual);
        return aplicarCuboEnImagen(imagen, *tablaDe(grado, 0, seguidos));
    }
    Lamina l = Lamina::desde(imagen);
    graduar(l, grado);
    QImage salida = l.aImagen();
    Lamina::devolver(std::move(l));
    return salida;
}

namespace {

// How far below and above a table cell's first corner its other corners take each channel of an
// affine step.
void extension(const Afin& m, std::array<float, 3>& abajo, std::array<float, 3>& arriba)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const float c = m[size_t(i * 4 + j)] / (ladoCubo - 1);
            (c < 0 ? abajo : arriba)[size_t(i)] += c;
        }
}

// A cell's corners lie within its span of any point in it: a pixel whose mapped value is that far
// from both ends has a cell that is all inside or all clamped to one end, and needs no look at its
// cell (a small margin for the rounding of the two ways of summing).
std::array<float, 3> margen(const Afin& m)
{
    std::array<float, 3> abajo{}, arriba{}, lejos{};
    extension(m, abajo, arriba);
    for (int i = 0; i < 3; ++i)
        lejos[size_t(i)] = arriba[size_t(i)] - abajo[size_t(i)] + 1e-4f;
    return lejos;
}

} // namespace

std::optional<GradoPuntual> gradoPuntual(const ColorTramo& grado)
{
    if (grado.esNeutro())
        return std::nullopt;
    // The table depends on the steps only, never on the frame's size.
    const std::vector<Paso> pasos = pasosDe(grado, 1080);
    if (pasos.empty() || !std::all_of(pasos.begin(), pasos.end(), [](const Paso& p) { return bool(p.puntual); }))
        return std::nullopt;
    std::vector<Puntual> seguidos;
    for (const Paso& p : pasos)
        seguidos.push_back(p.puntual);
    GradoPuntual g;
    g.cubo = tablaDe(grado, 0, seguidos);
    if (std::all_of(pasos.begin(), pasos.end(), [](const Paso& p) { return p.afin.has_value(); }))
        for (const Paso& p : pasos)
            g.afines.push_back(*p.afin);
    if (g.afines.size() == 1)
        g.lejos = margen(g.afines.front());
    return g;
}

namespace {

using Ocho = float __attribute__((vector_size(32)));
using OchoEnteros = int32_t __attribute__((vector_size(32)));

// The usual look, one affine step, on 8-bit levels eight pixels at a time, channel by channel as
// the table reads it: where none of the cell's corners clamps, the map itself; where all clamp to
// the same end, that end. Pixels with a channel whose cell crosses the clamp keep their levels and
// are listed in `fuera`, their number returned: those read the table.
[[gnu::target_clones("avx2", "default")]] int unPasoAfin(const Afin& m, float* const niveles[3], int32_t* fuera, int n)
{
    float* __restrict r = niveles[0];
    float* __restrict g = niveles[1];
    float* __restrict b = niveles[2];
    std::array<float, 3> abajo{}, arriba{};
    extension(m, abajo, arriba);
    const std::array<float, 3> lejos = margen(m);
    int cuantos = 0;
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        Ocho nr, ng, nb;
        std::memcpy(&nr, r + x, sizeof nr);
        std::memcpy(&ng, g + x, sizeof ng);
        std::memcpy(&nb, b + x, sizeof nb);
        const Ocho vr = nr * (1.0f / 255), vg = ng * (1.0f / 255), vb = nb * (1.0f / 255);
        {
            Ocho directa[3];
            OchoEnteros cerca{};
            for (int i = 0; i < 3; ++i) {
                const float m0 = m[size_t(i * 4)], m1 = m[size_t(i * 4 + 1)], m2 = m[size_t(i * 4 + 2)], o = m[size_t(i * 4 + 3)];
                const Ocho v = m0 * vr + m1 * vg + m2 * vb + o;
                const Ocho cero{}, uno = cero + 1.0f;
                const Ocho d = lejos[size_t(i)] + cero;
                cerca |= (v > -d) & (v < d);
                cerca |= (v > uno - d) & (v < uno + d);
                Ocho w = v > cero ? v : cero;
                w = w < uno ? w : uno;
                directa[i] = __builtin_convertvector(__builtin_convertvector(w * 255.0f + 0.5f, OchoEnteros), Ocho);
            }
            uint64_t mitades[4];
            std::memcpy(mitades, &cerca, sizeof mitades);
            if (!((mitades[0] | mitades[1]) | (mitades[2] | mitades[3]))) {
                std::memcpy(r + x, &directa[0], sizeof nr);
                std::memcpy(g + x, &directa[1], sizeof ng);
                std::memcpy(b + x, &directa[2], sizeof nb);
                continue;
            }
        }
        // The first corner of each pixel's cell, as the table finds it.
        Ocho esquinas[3];
        for (int c = 0; c < 3; ++c) {
            OchoEnteros celda = __builtin_convertvector((c == 0 ? vr : c == 1 ? vg : vb) * float(ladoCubo - 1), OchoEnteros);
            celda = celda < ladoCubo - 2 ? celda : ladoCubo - 2;
            esquinas[c] = __builtin_convertvector(celda, Ocho) * (1.0f / (ladoCubo - 1));
        }
        OchoEnteros cruza{};
        Ocho salida[3];
        for (int i = 0; i < 3; ++i) {
            const float m0 = m[size_t(i * 4)], m1 = m[size_t(i * 4 + 1)], m2 = m[size_t(i * 4 + 2)], o = m[size_t(i * 4 + 3)];
            const Ocho v = m0 * vr + m1 * vg + m2 * vb + o;
            const Ocho base = m0 * esquinas[0] + m1 * esquinas[1] + m2 * esquinas[2] + o;
            const Ocho menor = base + abajo[size_t(i)], mayor = base + arriba[size_t(i)];
            const Ocho cero{}, uno = cero + 1.0f;
            const OchoEnteros dentro = (menor >= 0.0f) & (mayor <= 1.0f);
            const OchoEnteros bajo = mayor <= 0.0f, alto = menor >= 1.0f;
            const Ocho w = dentro ? v : (bajo ? cero : uno);
            // Rounded to a level, as the graded RGB frame held it.
            salida[i] = __builtin_convertvector(__builtin_convertvector(w * 255.0f + 0.5f, OchoEnteros), Ocho);
            cruza |= ~(dentro | bajo | alto);
        }
        salida[0] = cruza ? nr : salida[0];
        salida[1] = cruza ? ng : salida[1];
        salida[2] = cruza ? nb : salida[2];
        std::memcpy(r + x, &salida[0], sizeof nr);
        std::memcpy(g + x, &salida[1], sizeof ng);
        std::memcpy(b + x, &salida[2], sizeof nb);
        for (int k = 0; k < 8; ++k)
            if (cruza[k])
                fuera[cuantos++] = x + k;
    }
    // The rest of the row reads the table.
    for (; x < n; ++x)
        fuera[cuantos++] = x;
    return cuantos;
}

} // namespace

void graduarNiveles(const GradoPuntual& grado, float* const niveles[3], int n)
{
    float* r = niveles[0];
    float* g = niveles[1];
    float* b = niveles[2];
    const CuboColor& tabla = *grado.cubo;
    const auto nivel = [](float v) { return float(int(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f)); };
    const auto porTabla = [&](int x) {
        const Cuatro s = interpolarCubo(tabla, celdaDe(r[x] / 255.0f), celdaDe(g[x] / 255.0f), celdaDe(b[x] / 255.0f));
        r[x] = nivel(s[0]);
        g[x] = nivel(s[1]);
        b[x] = nivel(s[2]);
    };
    // Flat areas repeat a colour from pixel to pixel: the table is read once per run of it.
    float antes[3] = {-1, -1, -1}, despues[3] = {};
    const auto porTablaUnaVez = [&](int x) {
        if (r[x] == antes[0] && g[x] == antes[1] && b[x] == antes[2]) {
            r[x] = despues[0];
            g[x] = despues[1];
            b[x] = despues[2];
            return;
        }
        antes[0] = r[x];
        antes[1] = g[x];
        antes[2] = b[x];
        porTabla(x);
        despues[0] = r[x];
        despues[1] = g[x];
        despues[2] = b[x];
    };
    if (grado.afines.size() != 1) {
        for (int x = 0; x < n; ++x)
            porTablaUnaVez(x);
        return;
    }
    thread_local std::vector<int32_t> fuera;
    fuera.resize(size_t(n));
    int32_t* f = fuera.data();
    const int cuantos = unPasoAfin(grado.afines.front(), niveles, f, n);
    for (int i = 0; i < cuantos; ++i)
        porTablaUnaVez(f[i]);
}

QImage aplicarFiltro(const QImage& imagen, ColorTramo::Filtro filtro)
{
    ColorTramo g;
    g.filtro = filtro;
    return aplicarColorTramo(imagen, g);
}

QImage aplicarGrano(const QImage& imagen, double cantidad, double lado)
{
    if (imagen.isNull())
        return imagen;
    Lamina l = Lamina::desde(imagen);
    grano(l, cantidad, lado);
    return l.aImagen();
}
