#pragma once

// A view that goes away fading and sliding down: a picture of it, as it shows now (through its
// veil, at the opacity and offset it has), stays in its place over its siblings while the view
// itself can be deleted at once. By default it slides its own height on a spring; `bajada` gives a
// plain ease-out fade of `duracion` seconds that slides that many points. Nothing is left under
// `quieto()` or when the view is not on screen. Take the trace before the view leaves its parent.
//   dejarRastro(vista), dejarRastro(vista, SalidaRastro{6, 0.2})

#include <optional>

class QWidget;

struct SalidaRastro {
    double bajada = 0;
    double duracion = 0;
};

void dejarRastro(QWidget* vista, std::optional<SalidaRastro> salida = std::nullopt);
