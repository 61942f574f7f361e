/*
 * Converts 8-bit images to sheets of premultiplied floats and back, splits work over them into
 * slices, and blurs them. A sheet is made from an image, worked on, turned back into an image, and
 * can then hand its memory back for the next one. That memory and the last output image are kept
 * per thread, so the reuse needs no lock but only helps calls made on the same thread. Slices
 * write to separate ranges and capture locals by reference, so the code relies on the split call
 * returning after they have all finished.
 */
#include "video/render/Lamina.h"

#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Rows per slice below which handing work to the pool costs more than it saves.
constexpr int filasMinimas = 32;

// With 8 threads, 1080 rows give 8 slices, 100 rows give 3 and 20 rows give 1. The upper bound is
// at least 1 so that the clamp stays valid for zero rows.
int franjasPara(int filas)
{
    return std::clamp(std::min(QThreadPool::globalInstance()->maxThreadCount(), filas / filasMinimas), 1, std::max(filas, 1));
}

// Box widths whose three passes approach a Gaussian of that sigma (Kovesi's rule).
std::array<int, 3> cajas(double sigma)
{
    // The widths are odd so that each box centres on a pixel. For sigma 2 the ideal is 4.12, which
    // gives 3 and 5; m comes to 1.5, rounds to 2, and the passes are 3, 3 and 5.
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - 3.0 * wl * wl - 4.0 * 3 * wl - 3 * 3) / (-4.0 * wl - 4);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> r{};
    for (int i = 0; i < 3; ++i)
        r[i] = i < m ? wl : wu;
    return r;
}

// One box pass of half-width `radio` along a line of `n` pixels `paso` floats apart.
void cajaLinea(const float* origen, float* destino, int n, qsizetype paso, int radio)
{
    // A running sum makes the cost independent of the radius: each step adds the pixel entering
    // the window and drops the one leaving. With radius 1 over 0, 3, 6 the sums start at 3, then
    // 9. Source and destination must differ, since pixels behind the current one are still read.
    const float inv = 1.0f / float(2 * radio + 1);
    for (int c = 0; c < 4; ++c) {
        const auto en = [&](int i) { return origen[qsizetype(std::clamp(i, 0, n - 1)) * paso + c]; };
        float suma = 0;
        for (int i = -radio; i <= radio; ++i)
            suma += en(i);
        for (int i = 0; i < n; ++i) {
            destino[qsizetype(i) * paso + c] = suma * inv;
            suma += en(i + radio + 1) - en(i - radio);
        }
    }
}

thread_local Flotantes reserva;

} // namespace

void Lamina::devolver(Lamina&& l)
{
    // Only a larger block replaces the reserve; otherwise the sheet keeps its own memory.
    if (l.p.capacity() > reserva.capacity())
        reserva = std::move(l.p);
}

Lamina Lamina::desde(const QImage& imagen)
{
    const QImage fuente = imagen.format() == QImage::Format_ARGB32_Premultiplied
        ? imagen
        : imagen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Lamina l;
    l.w = fuente.width();
    l.h = fuente.height();
    l.p = std::move(reserva);
    reserva = Flotantes();
    // Reused floats hold old values and new ones are unset, so the loop below has to write every
    // one.
    l.p.resize(size_t(l.w) * size_t(l.h) * 4);
    repartirFilas(l.h, [&](int desde, int hasta) {
        for (int y = desde; y < hasta; ++y) {
            const auto* fila = reinterpret_cast<const QRgb*>(fuente.constScanLine(y));
            float* d = &l.p[size_t(y) * l.w * 4];
            for (int x = 0; x < l.w; ++x) {
                d[x * 4 + 0] = qRed(fila[x]) / 255.0f;
                d[x * 4 + 1] = qGreen(fila[x]) / 255.0f;
                d[x * 4 + 2] = qBlue(fila[x]) / 255.0f;
                d[x * 4 + 3] = qAlpha(fila[x]) / 255.0f;
            }
        }
    });
    return l;
}

QImage Lamina::aImagen() const
{
    // The image handed out for the previous frame is reused once its reader has let it go.
    thread_local QImage anterior;
    // Taken out of the thread's slot so that only outside readers can still share it. If one does,
    // a new image is made; otherwise scanLine would copy the pixels while the slices write.
    QImage imagen = std::move(anterior);
    anterior = QImage();
    if (imagen.size() != QSize(w, h) || !imagen.isDetached())
        imagen = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    if (imagen.isNull())
        return imagen;
    repartirFilas(h, [&](int desde, int hasta) {
        for (int y = desde; y < hasta; ++y) {
            auto* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
            const float* s = &p[size_t(y) * w * 4];
            for (int x = 0; x < w; ++x) {
                const auto canal = [](float v) { return int(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
                const int a = canal(s[x * 4 + 3]);
                // Premultiplied colour never exceeds its alpha.
                fila[x] = qRgba(std::min(canal(s[x * 4]), a), std::min(canal(s[x * 4 + 1]), a), std::min(canal(s[x * 4 + 2]), a), a);
            }
        }
    });
    anterior = imagen;
    return imagen;
}

void repartirFilas(int filas, const std::function<void(int, int)>& trabajo)
{
    const int n = franjasPara(filas);
    // Each slice ends where the next begins: 100 rows in 3 slices give 0–33, 33–66 and 66–100. The
    // product is 64-bit so that it cannot overflow.
    repartir(n, [&](int k) { trabajo(int(qint64(filas) * k / n), int(qint64(filas) * (k + 1) / n)); });
}

void repartirLamina(Lamina& l, const std::function<void(int, qsizetype, qsizetype)>& trabajo)
{
    const int n = franjasPara(l.h);
    const qsizetype pixeles = qsizetype(l.w) * l.h;
    // Dividing before multiplying by 4 keeps the bounds on whole pixels, though they may fall
    // inside a row.
    repartir(n, [&](int k) { trabajo(k, pixeles * k / n * 4, pixeles * (k + 1) / n * 4); });
}

void desenfocarGauss(Lamina& l, double sigma)
{
    if (!(sigma > 0) || l.w == 0 || l.h == 0)
        return;
    Flotantes tmp(l.p.size());
    for (const int ancho : cajas(sigma)) {
        const int radio = (ancho - 1) / 2;
        // A box one pixel wide changes nothing. Rows and columns are skipped together, so the
        // result is always left in the sheet and not in the temporary.
        if (radio <= 0)
            continue;
        repartirFilas(l.h, [&](int desde, int hasta) {
            for (int y = desde; y < hasta; ++y)
                cajaLinea(&l.p[size_t(y) * l.w * 4], &tmp[size_t(y) * l.w * 4], l.w, 4, radio);
        });
        // Columns split among slices by column.
        const int n = franjasPara(l.w);
        // Rows went from the sheet to the temporary; columns bring them back, one row's worth of
        // floats per step.
        repartir(n, [&](int k) {
            for (int x = int(qint64(l.w) * k / n); x < int(qint64(l.w) * (k + 1) / n); ++x)
                cajaLinea(&tmp[size_t(x) * 4], &l.p[size_t(x) * 4], l.h, qsizetype(l.w) * 4, radio);
        });
    }
}
