// How long the slide stage takes to draw: one 1920 × 1080 frame while a cover enters and the
// section before it leaves (target: mean under 12 ms), frames while the cover's title writes
// itself, and 60 strip thumbnails of 164 × 92 drawn from cold (target: under 500 ms).
// Run on two cores by bench/medir_escenario; it fails when a target is missed.
//
//     bench_escenario

#include "design/Fuentes.h"
#include "presentations/slides/Escenario.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <cstdio>

using namespace Diapositivas;

namespace {

Diapositiva portada(int i)
{
    Diapositiva d;
    d.tipo = Tipo::portada;
    d.titulo = QStringLiteral("Presentaciones que se escriben solas %1").arg(i);
    d.subtitulo = QStringLiteral("Cómo Tavro convierte una idea en diapositivas");
    d.autor = QStringLiteral("Ana Ruiz");
    d.fecha = QStringLiteral("14 de diciembre de 2026");
    d.resaltar = QStringList{QStringLiteral("solas")};
    return d;
}

Diapositiva seccion(int i)
{
    Diapositiva d;
    d.tipo = Tipo::seccion;
    d.numero = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    d.titulo = QStringLiteral("Lo que aprendimos este año");
    d.subtitulo = QStringLiteral("Tres ideas para el próximo trimestre");
    return d;
}

Diapositiva frase(int i)
{
    Diapositiva d;
    d.tipo = Tipo::frase;
    d.texto = QStringLiteral("La mejor manera de predecir el futuro es inventarlo, una diapositiva a la vez (%1).").arg(i);
    d.autor = QStringLiteral("Alan Kay");
    return d;
}

// Mean milliseconds of frames at the given times after the move.
double medir(const EstadoEscenario& es, const QList<double>& tiempos, int vueltas)
{
    QImage cuadro(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    CacheMaquetas maquetas;
    {
        QPainter p(&cuadro);
        pintarEscenario(p, QSizeF(1920, 1080), es, es.inicio + tiempos.first(), &maquetas); // warm up
    }
    QElapsedTimer reloj;
    reloj.start();
    int n = 0;
    for (int v = 0; v < vueltas; ++v) {
        for (double t : tiempos) {
            QPainter p(&cuadro);
            pintarEscenario(p, QSizeF(1920, 1080), es, es.inicio + t, &maquetas);
            ++n;
        }
    }
    return reloj.nsecsElapsed() / 1e6 / n;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registrarFuentes();

    auto paquete = std::make_shared<Paquete>();
    for (int i = 0; i < 20; ++i)
        paquete->show.diapositivas << seccion(i) << portada(i) << frase(i);

    EstadoEscenario es;
    es.paquete = paquete;
    es.indice = 1;
    es.inicio = 1000;
    es.saliente = EstadoEscenario::Saliente{0, 0, false, 990};

    // The fade lasts 0.25 s: the old slide blurs and grows while the mark enters.
    const double transicion = medir(es, {0.04, 0.08, 0.12, 0.16, 0.20}, 20);
    // The title writes itself letter by letter from 0.35 s; the subtitle enters at 0.9 s.
    EstadoEscenario escribiendo = es;
    escribiendo.saliente.reset();
    const double escritura = medir(escribiendo, {0.45, 0.6, 0.75, 0.95, 1.1}, 20);

    QElapsedTimer reloj;
    reloj.start();
    for (int i = 0; i < 60; ++i)
        Escenario::miniatura(*paquete, i, QSize(164, 92), 1);
    const double miniaturas = reloj.nsecsElapsed() / 1e6;

    std::printf("cuadro 1920×1080 a media entrada y transición: %.2f ms de media (objetivo 12)\n", transicion);
    std::printf("cuadro 1920×1080 con el título escribiéndose: %.2f ms de media\n", escritura);
    std::printf("60 miniaturas de 164×92: %.1f ms (objetivo 500)\n", miniaturas);
    const bool bien = transicion < 12 && miniaturas < 500;
    return bien ? 0 : 1;
}
