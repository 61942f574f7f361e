#pragma once

// The colour look of a piece: presets, the twenty sliders and the eight selective-colour bands,
// turned into pixels. Works on Format_ARGB32_Premultiplied frames in sRGB.

#include "video/model/ColorTramo.h"

#include <QImage>
#include <QList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// A 32 × 32 × 32 colour table: four floats per entry, entry (b·32 + g)·32 + r for the grid
// colour (r, g, b)/31, red fastest.
using CuboColor = std::vector<float>;
constexpr int ladoCubo = 32;

// The graded image, the same size as `imagen`. A neutral grade gives `imagen` back.
QImage aplicarColorTramo(const QImage& imagen, const ColorTramo& grado);

// The image with the preset applied at full strength.
QImage aplicarFiltro(const QImage& imagen, ColorTramo::Filtro filtro);

// The selective-colour table of a band list, built once per distinct list.
std::shared_ptr<const CuboColor> crearCuboHSL(const QList<ColorTramo::HSL>& bandas);

// What the selective-colour table holds for one colour (components 0…1), written in place.
// Bands past the eighth are ignored; missing ones count as zero.
void ajustarHSL(const QList<ColorTramo::HSL>& bandas, double& r, double& g, double& b);

// Fixed grey noise blended in soft light, its cells max(lado/900, 1) pixels wide.
QImage aplicarGrano(const QImage& imagen, double cantidad, double lado);

// A grade made only of colour-in, colour-out steps, for pixels that are not in a QImage: its
// folded table and, when every step is affine, those steps as matrices.
struct GradoPuntual {
    std::shared_ptr<const CuboColor> cubo;
    // out = m·in + o, clamped to 0…1 after each; row by row: m00 m01 m02 o0 m10 …
    std::vector<std::array<float, 12>> afines;
    // With one affine step: a pixel whose mapped value is this far from both 0 and 1 in every
    // channel gets what `graduarNiveles` gives it without a look at its table cell: the map,
    // clamped and rounded to a level.
    std::array<float, 3> lejos{};
};
// Nothing for a neutral grade or one with a step that looks at neighbours.
std::optional<GradoPuntual> gradoPuntual(const ColorTramo& grado);

// `n` opaque pixels of 8-bit levels (0…255, as floats), each channel a row, graded in place and
// rounded to levels: what the grade's table gives for them in an RGB frame. A grade of one affine
// step is computed straight, channel by channel, wherever the table's cell holds no clamp (where
// the trilinear reading of an affine map is that map) or clamps whole.
void graduarNiveles(const GradoPuntual& grado, float* const niveles[3], int n);

// `cubo` read with trilinear interpolation at unpremultiplied (r, g, b), components 0…1.
void leerCubo(const CuboColor& cubo, float r, float g, float b, float salida[4]);
