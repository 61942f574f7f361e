#include "design/Desenfoque.h"

#include <vector>

namespace {

// One horizontal box pass of half-width r over every channel.
void pasada(const uint32_t* origen, uint32_t* destino, int ancho, int alto, int paso, int r, bool horizontal)
{
    const int n = horizontal ? ancho : alto;
    const int lineas = horizontal ? alto : ancho;
    const int ventana = 2 * r + 1;
    for (int l = 0; l < lineas; ++l) {
        auto en = [&](int i) -> uint32_t {
            i = std::clamp(i, -1, n);
            if (i < 0 || i >= n)
                return 0; // outside counts as clear
            return horizontal ? origen[l * paso + i] : origen[i * paso + l];
        };
        int suma[4] = {0, 0, 0, 0};
        for (int i = -r; i <= r; ++i) {
            const uint32_t p = en(i);
            for (int c = 0; c < 4; ++c)
                suma[c] += (p >> (8 * c)) & 0xFF;
        }
        for (int i = 0; i < n; ++i) {
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c)
                v |= uint32_t(suma[c] / ventana) << (8 * c);
            (horizontal ? destino[l * paso + i] : destino[i * paso + l]) = v;
            const uint32_t sale = en(i - r);
            const uint32_t entra = en(i + r + 1);
            for (int c = 0; c < 4; ++c)
                suma[c] += int((entra >> (8 * c)) & 0xFF) - int((sale >> (8 * c)) & 0xFF);
        }
    }
}

} // namespace

void desenfocar(QImage& imagen, qreal radio)
{
    if (radio <= 0.5 || imagen.isNull())
        return;
    if (imagen.format() != QImage::Format_ARGB32_Premultiplied)
        imagen = imagen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int ancho = imagen.width(), alto = imagen.height();
    const int paso = int(imagen.bytesPerLine() / 4);
    // Three box passes of this half-width approximate a Gaussian of sigma ≈ radio / 2.
    const int r = std::max(1, int(std::lround(radio / 2.0)));
    std::vector<uint32_t> tmp(size_t(paso) * alto);
    auto* datos = reinterpret_cast<uint32_t*>(imagen.bits());
    for (int i = 0; i < 3; ++i) {
        pasada(datos, tmp.data(), ancho, alto, paso, r, true);
        pasada(tmp.data(), datos, ancho, alto, paso, r, false);
    }
}
