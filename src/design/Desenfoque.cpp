#include "design/Desenfoque.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The sums of a box window divided by its size, without a division per pixel: exact for every
// window this blur makes (s < 2^32 / (ventana − 1)).
struct Divisor {
    explicit Divisor(int ventana) : mult(((uint64_t(1) << 32) + ventana - 1) / ventana) {}
    uint32_t operator()(uint32_t suma) const { return uint32_t((suma * mult) >> 32); }
    uint64_t mult;
};

inline void sumar(uint32_t* s, uint32_t p)
{
    s[0] += p & 0xFF;
    s[1] += (p >> 8) & 0xFF;
    s[2] += (p >> 16) & 0xFF;
    s[3] += p >> 24;
}

inline void restar(uint32_t* s, uint32_t p)
{
    s[0] -= p & 0xFF;
    s[1] -= (p >> 8) & 0xFF;
    s[2] -= (p >> 16) & 0xFF;
    s[3] -= p >> 24;
}

inline uint32_t media(const uint32_t* s, const Divisor& d)
{
    return d(s[0]) | d(s[1]) << 8 | d(s[2]) << 16 | d(s[3]) << 24;
}

// One box pass of half-width r along each row; outside the image counts as clear.
void pasadaHorizontal(const uint32_t* origen, uint32_t* destino, int ancho, int alto, int paso, int r)
{
    const Divisor div(2 * r + 1);
    for (int y = 0; y < alto; ++y) {
        const uint32_t* fila = origen + size_t(y) * paso;
        uint32_t* salida = destino + size_t(y) * paso;
        uint32_t s[4] = {0, 0, 0, 0};
        for (int i = 0; i <= r && i < ancho; ++i)
            sumar(s, fila[i]);
        for (int i = 0; i < ancho; ++i) {
            salida[i] = media(s, div);
            if (i + r + 1 < ancho)
                sumar(s, fila[i + r + 1]);
            if (i - r >= 0)
                restar(s, fila[i - r]);
        }
    }
}

// The same down each column, walked a row at a time so memory is read in order.
void pasadaVertical(const uint32_t* origen, uint32_t* destino, int ancho, int alto, int paso, int r)
{
    const Divisor div(2 * r + 1);
    std::vector<uint32_t> sumas(size_t(ancho) * 4, 0);
    const auto fila = [&](int y) { return origen + size_t(y) * paso; };
    for (int y = 0; y <= r && y < alto; ++y)
        for (int x = 0; x < ancho; ++x)
            sumar(&sumas[size_t(x) * 4], fila(y)[x]);
    for (int y = 0; y < alto; ++y) {
        uint32_t* salida = destino + size_t(y) * paso;
        for (int x = 0; x < ancho; ++x)
            salida[x] = media(&sumas[size_t(x) * 4], div);
        if (y + r + 1 < alto) {
            const uint32_t* entra = fila(y + r + 1);
            for (int x = 0; x < ancho; ++x)
                sumar(&sumas[size_t(x) * 4], entra[x]);
        }
        if (y - r >= 0) {
            const uint32_t* sale = fila(y - r);
            for (int x = 0; x < ancho; ++x)
                restar(&sumas[size_t(x) * 4], sale[x]);
        }
    }
}

#if defined(__SSE2__)
// The same passes with 16-bit sums, four channels (or two pixels) per register: for windows of at
// most 257 pixels, where a sum of 8-bit values still fits. The division is a multiply by
// ceil(2^16 / ventana) keeping the high half: never past 255, and an even colour stays as it is.
namespace sse {

uint16_t multiplicador(int ventana)
{
    return uint16_t((65536 + ventana - 1) / ventana);
}

void pasadaHorizontal(const uint32_t* origen, uint32_t* destino, int ancho, int alto, int paso, int r)
{
    const __m128i cero = _mm_setzero_si128();
    const __m128i m = _mm_set1_epi16(short(multiplicador(2 * r + 1)));
    const auto abrir = [cero](uint32_t p) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), cero); };
    for (int y = 0; y < alto; ++y) {
        const uint32_t* fila = origen + size_t(y) * paso;
        uint32_t* salida = destino + size_t(y) * paso;
        __m128i s = cero;
        for (int i = 0; i <= r && i < ancho; ++i)
            s = _mm_add_epi16(s, abrir(fila[i]));
        for (int i = 0; i < ancho; ++i) {
            salida[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_mulhi_epu16(s, m), cero)));
            if (i + r + 1 < ancho)
                s = _mm_add_epi16(s, abrir(fila[i + r + 1]));
            if (i - r >= 0)
                s = _mm_sub_epi16(s, abrir(fila[i - r]));
        }
    }
}

void pasadaVertical(const uint32_t* origen, uint32_t* destino, int ancho, int alto, int paso, int r)
{
    const __m128i cero = _mm_setzero_si128();
    const __m128i m = _mm_set1_epi16(short(multiplicador(2 * r + 1)));
    // Two pixels per register; an odd last pixel rides in the low half of one more.
    const int pares = (ancho + 1) / 2;
    struct Carril {
        __m128i v;
    };
    std::vector<Carril> sumas(size_t(pares), Carril{cero});
    const auto cargar = [&](const uint32_t* fila, int k) {
        if (2 * k + 1 < ancho)
            return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(fila + 2 * k)), cero);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(fila[2 * k])), cero);
    };
    const auto pasarFila = [&](int y, bool entra) {
        const uint32_t* fila = origen + size_t(y) * paso;
        for (int k = 0; k < pares; ++k)
            sumas[k].v = entra ? _mm_add_epi16(sumas[k].v, cargar(fila, k)) : _mm_sub_epi16(sumas[k].v, cargar(fila, k));
    };
    for (int y = 0; y <= r && y < alto; ++y)
        pasarFila(y, true);
    for (int y = 0; y < alto; ++y) {
        uint32_t* salida = destino + size_t(y) * paso;
        for (int k = 0; k < pares; ++k) {
            const __m128i v = _mm_packus_epi16(_mm_mulhi_epu16(sumas[k].v, m), cero);
            if (2 * k + 1 < ancho)
                _mm_storel_epi64(reinterpret_cast<__m128i*>(salida + 2 * k), v);
            else
                salida[2 * k] = uint32_t(_mm_cvtsi128_si32(v));
        }
        if (y + r + 1 < alto)
            pasarFila(y + r + 1, true);
        if (y - r >= 0)
            pasarFila(y - r, false);
    }
}

} // namespace sse
#endif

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
    auto* datos = reinterpret_cast<uint32_t*>(imagen.bits());
    std::vector<uint32_t> reserva(size_t(paso) * alto);
    uint32_t* tmp = reserva.data();
#if defined(__SSE2__)
    if (2 * r + 1 <= 257) {
        for (int i = 0; i < 3; ++i) {
            sse::pasadaHorizontal(datos, tmp, ancho, alto, paso, r);
            sse::pasadaVertical(tmp, datos, ancho, alto, paso, r);
        }
        return;
    }
#endif
    for (int i = 0; i < 3; ++i) {
        pasadaHorizontal(datos, tmp, ancho, alto, paso, r);
        pasadaVertical(tmp, datos, ancho, alto, paso, r);
    }
}
