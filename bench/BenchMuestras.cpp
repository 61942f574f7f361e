// The filter panel's previews: the fourteen looks of one 160-pixel thumbnail rendered afresh
// (target 50 ms together) and the same fourteen drawn again from the cache (target 1 ms).
// Prints the medians and fails when one is over its target.
//
//     bench_muestras

#include "video/inspector/MuestraFiltro.h"
#include "video/model/Casos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QImage miniatura()
{
    QImage imagen(160, 90, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            imagen.setPixel(x, y, qRgb(x * 255 / 159, y * 255 / 89, (x * 3 + y) % 256));
    return imagen;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QImage base = miniatura();
    const auto filtros = todosLosCasos<ColorTramo::Filtro>();

    // Fresh frames: a copy has its own cache key, so every preset renders.
    std::vector<double> nuevas;
    for (int vuelta = 0; vuelta < 15; ++vuelta) {
        vaciarMuestrasFiltro();
        const QImage foto = base.copy();
        QElapsedTimer reloj;
        reloj.start();
        for (auto f : filtros)
            obtenerMuestraFiltro(foto, f);
        nuevas.push_back(reloj.nsecsElapsed() / 1e6);
    }

    // The panel redrawn with the same frame: the fourteen previews looked up and painted.
    const QImage foto = base.copy();
    std::vector<std::unique_ptr<MuestraFiltro>> muestras;
    for (auto f : filtros)
        muestras.push_back(std::make_unique<MuestraFiltro>(foto, f));
    QPixmap lienzo(MuestraFiltro::lado, MuestraFiltro::lado);
    std::vector<double> cacheadas;
    for (int vuelta = 0; vuelta < 50; ++vuelta) {
        QElapsedTimer reloj;
        reloj.start();
        for (auto& m : muestras) {
            // The lookup a new panel makes, then the paint.
            obtenerMuestraFiltro(foto, m->filtro());
            m->render(&lienzo);
        }
        cacheadas.push_back(reloj.nsecsElapsed() / 1e6);
    }

    const double tNuevas = mediana(nuevas);
    const double tCacheadas = mediana(cacheadas);
    std::printf("catorce vistas previas nuevas: %.2f ms (objetivo 50 ms)\n", tNuevas);
    std::printf("catorce desde la caché, pintadas: %.3f ms (objetivo 1 ms)\n", tCacheadas);
    return tNuevas <= 50 && tCacheadas <= 1 ? 0 : 1;
}
