// How long one 1080p layer takes to compose with a look (preset cine, three sliders, one
// selective-colour band and grain; target 25 ms) and with the person cut-out (target 80 ms).
// Run on two cores by bench/medir_grado; it fails when a median is over its target.
//
//     bench_grado

#include "video/render/CompositorTavro.h"
#include "video/render/SegmentadorOpenCV.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ComposicionVideo;

namespace {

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

    const double msGrado = medir(grado, cuadro, 20);
    // The detectors find nobody in this drawing: the layer costs their search.
    const double msPersona = medir(persona, cuadro, 10);
    // GrabCut itself, seeded by the drawn face as the face detector would box it, and the mask applied.
    std::vector<double> tiempos;
    for (int k = 0; k < 10; ++k) {
        QElapsedTimer reloj;
        reloj.start();
        const auto mascara = SegmentadorOpenCV::mascaraDesdeSemillas(cuadro, {}, {QRect(840, 180, 240, 300)});
        if (mascara) {
            QImage recortado = cuadro;
            QPainter pintor(&recortado);
            pintor.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            pintor.drawImage(0, 0, *mascara);
        }
        tiempos.push_back(reloj.nsecsElapsed() / 1e6);
    }
    std::sort(tiempos.begin(), tiempos.end());
    const double msCorte = tiempos[tiempos.size() / 2];
    std::printf("núcleos: %d, cuadro 1920x1080\n", QThread::idealThreadCount());
    std::printf("grado:   %6.1f ms (objetivo 25)\n", msGrado);
    std::printf("persona: %6.1f ms sin nadie, %6.1f ms con GrabCut (objetivo 80)\n", msPersona, msPersona + msCorte);
    return msGrado <= 25 && msPersona + msCorte <= 80 ? 0 : 1;
}
