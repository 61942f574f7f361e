#pragma once

#include "design/ColorDinamico.h"

// Sizes and colours shared by the timeline's track area, its clips and its bars.
namespace EstiloLinea {

// The selection yellow of clips, bars and handles (the desktop's yellow in each appearance).
const ColorDinamico& amarillo();

constexpr double altoRegla = 18;
constexpr double arribaEncima = 26;
constexpr double separacion = 8;
constexpr double altoVideo = 70;
constexpr double anchoBoton = 120;  // what follows the track for the "Clip" button
constexpr double anchoAsaBarra = 8;
constexpr double anchoAsaClip = 7;
constexpr double ladoRombo = 14;
constexpr double largoMinimoBarra = 10;

} // namespace EstiloLinea
