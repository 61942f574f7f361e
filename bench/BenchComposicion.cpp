// How fast composed frames come out of a full-size edit: 1080p H.264 sources decoded, placed and
// stacked, for plain cuts and for the frames of a dissolve. Run on two cores by
// bench/medir_composicion; it fails when a rate is below its target.
//
//     bench_composicion

#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/Piezas.h"
#include "video/analysis/Medio.h"
#include "video/model/AjustesVideo.h"
#include "video/model/EdicionVideoTipos.h"
#include "video/render/ConstruirComposicion.h"
#include "video/render/ProductorCuadros.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

using namespace ComposicionVideo;
using Pieza = EdicionVideoTipos::Pieza;

namespace {


// Frames a second over the frames of [desde, hasta) of the edit, after one frame to open the readers.
double medir(const Resultado& r, double desde, double hasta)
{
    ProductorCuadros productor(r.composicion, r.video);
    const double paso = 1.0 / r.video.fps;
    productor.cuadroEn(desde);
    int cuadros = 0;
    QElapsedTimer reloj;
    reloj.start();
    for (double t = desde + paso; t < hasta - 1e-9; t += paso) {
        if (productor.cuadroEn(t).isNull())
            return 0;
        ++cuadros;
    }
    return cuadros / (double(reloj.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString ruta = medioPrueba(MedioPrueba::Variante::altaDefinicion);
    const MedioVideo medio = MedioVideo::sondear(ruta);
    const QList<Fuente> fuentes{Fuente{medio, 0, medio.duracion}};
    AjustesVideo ajustes;
    ajustes.fps = 30;

    // Four cuts of 2 s each, in the file's order and out of it.
    const QList<Pieza> cortes{pieza(0, 2), pieza(4, 6), pieza(2, 4), pieza(6, 8)};
    const Resultado conCortes = esperar(construir(fuentes, cortes, {}, ajustes, {}));
    // Two pieces of 4 s crossing in a 2 s dissolve: the frames from 2 s to 4 s hold both.
    const QList<Pieza> fundido{pieza(0, 4), pieza(4, 8, Transicion::disolver, 2)};
    const Resultado conFundido = esperar(construir(fuentes, fundido, {}, ajustes, {}));

    const double cortesPorSegundo = medir(conCortes, 0, conCortes.duracion);
    const double fundidoPorSegundo = medir(conFundido, 2, 4);
    std::printf("núcleos: %d, salida %dx%d\n", QThread::idealThreadCount(), conCortes.tamano.width(), conCortes.tamano.height());
    std::printf("cortes:   %6.1f cuadros/s (objetivo 60)\n", cortesPorSegundo);
    std::printf("disolver: %6.1f cuadros/s (objetivo 30)\n", fundidoPorSegundo);
    return cortesPorSegundo >= 60 && fundidoPorSegundo >= 30 ? 0 : 1;
}
