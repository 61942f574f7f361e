#pragma once

#include <QUuid>

// What the editor has selected: a piece, an overlay, a piece's incoming transition or a song.
struct Seleccion {
    enum class Caso { pieza, superpuesto, transicion, musica };

    Caso caso = Caso::pieza;
    QUuid id;

    friend bool operator==(const Seleccion&, const Seleccion&) = default;
};

inline size_t qHash(const Seleccion& s, size_t semilla = 0) noexcept
{
    return qHashMulti(semilla, int(s.caso), s.id);
}
