// Removing 500 short stretches from a one-hour single-piece cut list, last to first, then 10,000
// time mappings each way on the result. Prints the main-thread time and exits with 1 at or above
// 100 ms, or when the result is not what the removals must leave.
#include "video/render/ConstruirComposicion.h"
#include "video/requests/EdicionVideo.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>

namespace {

constexpr double hora = 3600;
constexpr int tramos = 500;
constexpr double paso = hora / tramos;  // one stretch every 7.2 s
constexpr double largoTramo = 0.8;
constexpr int mapeos = 10000;
constexpr double objetivoMs = 100;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    EdicionVideo s;
    ComposicionVideo::Fuente fuente;
    fuente.duracion = hora;
    s.ponerFuentes({fuente});
    EdicionVideo::Pieza pieza;
    pieza.fin = hora;
    s.ponerPiezas({pieza});

    QElapsedTimer reloj;
    reloj.start();
    for (int k = tramos - 1; k >= 0; --k) {
        const double desde = k * paso + 1;
        s.quitarRango(desde, desde + largoTramo);
    }
    const qint64 cortarNs = reloj.nsecsElapsed();

    // Summed so the calls cannot be dropped, and checked against the arithmetic of the result.
    const double editado = s.obtenerDuracionEditada();
    double suma = 0;
    for (int k = 0; k < mapeos; ++k) {
        suma += s.pasarATiempoEditado(hora * k / mapeos);
        suma += s.pasarATiempoFuente(editado * k / mapeos);
    }
    const qint64 totalNs = reloj.nsecsElapsed();

    const double totalMs = double(totalNs) / 1e6;
    std::printf("quitar %d tramos: %.2f ms\n", tramos, double(cortarNs) / 1e6);
    std::printf("%d mapeos en cada sentido: %.2f ms\n", mapeos, double(totalNs - cortarNs) / 1e6);
    std::printf("total en el hilo principal: %.2f ms (objetivo < %.0f ms), suma %.1f\n", totalMs, objetivoMs, suma);

    const bool bien = s.piezas().size() == tramos + 1 && std::abs(editado - (hora - tramos * largoTramo)) < 1e-6;
    if (!bien)
        std::printf("resultado inesperado: %lld piezas, %.3f s editados\n", qlonglong(s.piezas().size()), editado);
    return bien && totalMs < objetivoMs ? 0 : 1;
}
