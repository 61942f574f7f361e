#pragma once

// A frame as premultiplied RGBA floats (0…1), the working form of the grade and the cut-out,
// and the per-pixel helpers that run on it in slices.

#include "video/render/Repartir.h"

#include <QImage>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Leaves new floats unset: every sheet is written in full right after it is sized.
template <class T>
struct SinIniciar : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = SinIniciar<U>;
    };
    SinIniciar() = default;
    template <class U>
    SinIniciar(const SinIniciar<U>&) noexcept {}
    template <class U, class... A>
    void construct(U* p, A&&... a)
    {
        if constexpr (sizeof...(A) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
using Flotantes = std::vector<float, SinIniciar<float>>;

struct Lamina {
    int w = 0;
    int h = 0;
    Flotantes p;  // r, g, b, a per pixel, premultiplied

    static Lamina desde(const QImage& imagen);
    // Keeps the sheet's memory for the next `desde` on this thread: a frame-sized block that is
    // mapped afresh for every frame costs more in page faults than the work on it.
    static void devolver(Lamina&& l);
    // Format_ARGB32_Premultiplied, each channel rounded to the nearest step.
    QImage aImagen() const;
};

// trabajo(slice, rowFrom, rowTo) over every row, in slices on the pool.
void repartirFilas(int filas, const std::function<void(int, int)>& trabajo);

// trabajo(slice, from, to) over every float of the sheet, split at pixel bounds.
void repartirLamina(Lamina& l, const std::function<void(int, qsizetype, qsizetype)>& trabajo);

// Gaussian blur of sigma `sigma` pixels as three box blurs, the edges clamped.
void desenfocarGauss(Lamina& l, double sigma);
