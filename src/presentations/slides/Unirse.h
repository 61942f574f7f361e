#pragma once

// The "unirse" slide: the invitation to follow the talk on a phone, with the room's address and
// its QR card sliding in from the right. Public API:
//   Diapositivas::Unirse{d}: maquetar(entorno), titulo(), subtitulo()

#include "presentations/document/Show.h"
#include "presentations/slides/Maqueta.h"

namespace Diapositivas {

struct Unirse {
    Diapositiva d;

    QString titulo() const;
    QString subtitulo() const;
    Maqueta maquetar(const Entorno& e) const;

    static constexpr qreal tamanoTarjeta = 560;
    static constexpr qreal tamanoDireccion = 64;
};

} // namespace Diapositivas
