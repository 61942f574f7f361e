// The preview player in real time. Without arguments: a 63 s edit of the 1080p source (cuts, a
// dissolve and a graded piece) plays composed at 1920×1080 on the monotonic clock; it prints the
// frames shown, the frames dropped and the resident memory, and fails when more than 1 % of the
// frames were dropped or the memory went over 400 MB. Run on two cores by bench/medir_reproductor.
//
//     bench_reproductor
//     bench_reproductor --ventana <captura.png> [segundos]
//
// With --ventana: the 8 s test video plays with its sound (where there is a sound device) in a
// window for a few seconds, then rests on 3 s and the window is grabbed to the PNG.

#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/Piezas.h"
#include "video/analysis/Medio.h"
#include "video/model/AjustesVideo.h"
#include "video/player/ReproductorComposicion.h"
#include "video/player/SuperficieVideo.h"
#include "video/render/ConstruirComposicion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTimer>

#include <cstdio>

using namespace ComposicionVideo;
using Pieza = EdicionVideoTipos::Pieza;

namespace {

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double megas(const char* campo)
{
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linea : estado.readAll().split('\n'))
        if (linea.startsWith(campo))
            return linea.mid(int(qstrlen(campo)) + 1).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

void esperarMs(int ms)
{
    QEventLoop bucle;
    QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
    bucle.exec();
}

int ventana(const QString& captura, int segundos)
{
    const MedioVideo medio = MedioVideo::sondear(medioPrueba(MedioPrueba::Variante::sencillo));
    const Resultado r = esperar(construir({Fuente{medio, 0, medio.duracion}}, {pieza(0, 3), pieza(4, 8, Transicion::disolver, 1)},
                                          {}, AjustesVideo(), {}));
    ReproductorComposicion reproductor;
    SuperficieVideo vista;
    vista.resize(640, 480);
    vista.ponerReproductor(&reproductor);
    vista.show();
    esperar(reproductor.reemplazar(r, 0));
    std::printf("sonido: %s\n", reproductor.conDispositivo() ? "dispositivo" : "sin dispositivo, reloj monótono");
    QElapsedTimer reloj;
    reloj.start();
    reproductor.reproducir();
    esperarMs(segundos * 1000);
    reproductor.pausar();
    std::printf("tras %.3f s: %.3f s\n", double(reloj.nsecsElapsed()) / 1e9, reproductor.tiempoActual());
    esperar(reproductor.buscar(3.0));
    esperarMs(100);
    vista.grab().save(captura);
    std::printf("captura a %.3f s: %s\n", reproductor.tiempoCuadro().value_or(-1), qPrintable(captura));
    return 0;
}

int medir()
{
    const MedioVideo medio = MedioVideo::sondear(medioPrueba(MedioPrueba::Variante::altaDefinicion));
    // Nine 7 s cuts of the 8 s source, the fifth crossing into the sixth in a 1 s dissolve.
    QList<Pieza> piezas;
    for (int i = 0; i < 9; ++i)
        piezas.append(i % 2 ? pieza(1, 8) : pieza(0, 7));
    piezas[5].transicion = Transicion::disolver;
    piezas[5].duracionTransicion = 1;
    // One graded piece, so the look's colour chain is on the real-time path too.
    piezas[2].color.filtro = ColorTramo::Filtro::cine;
    piezas[2].color.vineta = 0.5;
    AjustesVideo ajustes;
    ajustes.fps = 30;
    const Resultado r = esperar(construir({Fuente{medio, 0, medio.duracion}}, piezas, {}, ajustes, {}));

    ReproductorComposicion reproductor(nullptr, nullptr, false);
    reproductor.ponerTamanoSuperficie(QSize(1920, 1080));
    esperar(reproductor.reemplazar(r, 0));
    QSet<qint64> vistos;
    QObject::connect(&reproductor, &ReproductorVideo::cuadroCambio, &reproductor, [&] {
        if (reproductor.tiempoCuadro())
            vistos.insert(qRound64(*reproductor.tiempoCuadro() * 30));
    });
    double picoMemoria = 0;
    QTimer memoria;
    QObject::connect(&memoria, &QTimer::timeout, &memoria, [&] { picoMemoria = std::max(picoMemoria, megas("VmRSS:")); });
    memoria.start(250);
    QElapsedTimer reloj;
    reloj.start();
    reproductor.reproducir();
    while (reproductor.tasa() > 0)
        esperarMs(100);
    const double transcurrido = double(reloj.nsecsElapsed()) / 1e9;
    const qint64 esperados = qint64(std::ceil(r.duracion * 30 - 1e-6));
    const qint64 perdidos = esperados - vistos.size();
    const double porcentaje = 100.0 * double(perdidos) / double(esperados);
    std::printf("edición de %.1f s a %dx%d compuesta a %dx%d, reproducida en %.1f s\n", r.duracion, r.tamano.width(),
                r.tamano.height(), reproductor.tamanoCompuesto().width(), reproductor.tamanoCompuesto().height(), transcurrido);
    std::printf("cuadros mostrados %lld de %lld, perdidos %lld (%.2f %%; objetivo < 1 %%)\n", qlonglong(vistos.size()),
                qlonglong(esperados), qlonglong(perdidos), porcentaje);
    std::printf("memoria residente: pico %.0f MB (objetivo < 400 MB)\n", picoMemoria);
    return porcentaje < 1 && picoMemoria < 400 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == u"--ventana")
        return ventana(args[2], args.size() >= 4 ? args[3].toInt() : 4);
    return medir();
}
