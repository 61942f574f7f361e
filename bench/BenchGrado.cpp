// How long one 1080p layer takes to compose with a look (preset cine, three sliders, one
// selective-colour band and grain; target 25 ms, the median) and with the person cut-out (target
// 80 ms, the mean over two seconds of a street with people walking at 30 frames a second, the
// frames where people are looked for included). Run on two cores by bench/medir_grado; it fails
// when a time is over its target.
//
//     bench_grado

#include "video/analysis/CuadrosFuente.h"
#include "video/analysis/Medio.h"
#include "video/render/CompositorTavro.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

using namespace ComposicionVideo;

namespace {

// Processor milliseconds of the whole process so far: what the work cost, whatever else the
// machine was doing.
double msDeProcesador()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A frame with smooth ramps, a face-sized bright disc and a figure, so no step meets flat colour only.
QImage cuadroPrueba()
{
    QImage imagen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < imagen.height(); ++y) {
        auto* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
        for (int x = 0; x < imagen.width(); ++x)
            fila[x] = qRgb(x * 255 / 1919, y * 255 / 1079, (x + y) % 256);
    }
    QPainter pintor(&imagen);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setBrush(QColor(224, 172, 140));
    pintor.setPen(Qt::NoPen);
    pintor.drawEllipse(QPointF(960, 330), 120, 150);
    pintor.setBrush(QColor(40, 60, 120));
    pintor.drawRoundedRect(QRectF(760, 480, 400, 600), 80, 80);
    return imagen;
}

// Median milliseconds of composing `veces` frames after two to warm the caches.
double medir(const CapaTavro& capa, const QImage& cuadro, int veces)
{
    InstruccionTavro i;
    i.duracion = 10;
    i.capas = {capa};
    i.tamano = cuadro.size();
    i.fondo = Qt::black;
    VideoComposicion v;
    v.compositorPropio = true;
    const CompositorTavro compositor(v);
    const QHash<qint32, QImage> cuadros{{1, cuadro}};
    for (int k = 0; k < 2; ++k)
        compositor.componerCuadro(i, cuadros, 0);
    std::vector<double> tiempos;
    for (int k = 0; k < veces; ++k) {
        QElapsedTimer reloj;
        reloj.start();
        compositor.componerCuadro(i, cuadros, k * 0.033);
        tiempos.push_back(reloj.nsecsElapsed() / 1e6);
    }
    std::sort(tiempos.begin(), tiempos.end());
    return tiempos[tiempos.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QImage cuadro = cuadroPrueba();

    CapaTavro grado;
    grado.pista = 1;
    grado.color.filtro = ColorTramo::Filtro::cine;
    grado.color.contraste = 1.1;
    grado.color.exposicion = 0.2;
    grado.color.calidez = 0.3;
    grado.color.hsl[4].tono = 0.5;
    grado.color.grano = 0.4;

    CapaTavro persona;
    persona.pista = 1;
    Recorte r;
    r.modo = Recorte::Modo::persona;
    r.detras = Recorte::Detras::deColor({1, 1, 1});
    persona.recorte = r;

    const double cpuGrado = msDeProcesador();
    const double msGrado = medir(grado, cuadro, 20);
    const double cpuPorGrado = (msDeProcesador() - cpuGrado) / 22;

    // Street footage at 10 frames a second, 768 × 576, enlarged to 1080p as a 1080p video of it
    // would come.
    QList<double> tiempos;
    for (int k = 0; k < 20; ++k)
        tiempos.append(k * 0.1);
    QList<QImage> calle;
    leerCuadrosDerechos(MedioVideo::sondear(QStringLiteral(TAVRO_GENTE) + QStringLiteral("/paseo.mp4")), tiempos,
                        QSize(4096, 4096), 0.05, [&](int, QImage imagen) {
                            calle.append(imagen.scaled(1920, 1080, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                             .convertToFormat(QImage::Format_ARGB32_Premultiplied));
                        });
    if (calle.size() != tiempos.size()) {
        std::printf("no se pudo leer la calle\n");
        return 1;
    }
    InstruccionTavro i;
    i.duracion = 10;
    i.capas = {persona};
    i.tamano = QSize(1920, 1080);
    i.fondo = Qt::black;
    VideoComposicion v;
    v.compositorPropio = true;
    const CompositorTavro compositor(v);
    std::vector<double> ms;
    const double cpu = msDeProcesador();
    for (int k = 0; k < 60; ++k) {
        const double t = k / 30.0;
        const QHash<qint32, QImage> cuadros{{1, calle.at(std::min<qsizetype>(calle.size() - 1, k / 3))}};
        QElapsedTimer reloj;
        reloj.start();
        compositor.componerCuadro(i, cuadros, t);
        ms.push_back(reloj.nsecsElapsed() / 1e6);
    }
    const double cpuPorCuadro = (msDeProcesador() - cpu) / 60;
    double suma = 0;
    for (double x : ms)
        suma += x;
    const double msPersona = suma / ms.size();
    std::sort(ms.begin(), ms.end());
    std::printf("núcleos: %d, cuadro 1920x1080\n", QThread::idealThreadCount());
    std::printf("grado:   %6.1f ms (objetivo 25; %.1f ms de procesador)\n", msGrado, cpuPorGrado);
    std::printf("persona: %6.1f ms de media en la calle (objetivo 80; %.1f ms de procesador); mediana %.1f ms, "
                "el más lento %.1f ms (cuando se buscan las personas, cada medio segundo)\n",
                msPersona, cpuPorCuadro, ms[ms.size() / 2], ms.back());
    return msGrado <= 25 && msPersona <= 80 ? 0 : 1;
}
