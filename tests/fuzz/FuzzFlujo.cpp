// A run's live event stream as the console receives it: the input is the body the service streams,
// sent in small chunks so lines also break across reads, and the stream reader splits it into lines
// and reads each "data: " line as a run's detail.
#include "service/FlujoCorrida.h"
#include "service/Registros.h"
#include "support/ServicioFalso.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdint>

namespace {

ServicioFalso* servicio = nullptr;
QByteArray cuerpo;  // what the stream of the current input sends

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Both live to the end of the process; the service must exist before the first call.
    new QCoreApplication(*argc, *argv);
    servicio = new ServicioFalso;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    cuerpo = QByteArray(reinterpret_cast<const char*>(datos), qsizetype(largo));
    servicio->limpiar();
    servicio->transmitir(QStringLiteral("/v1/training/*/stream"), [](const auto&, auto emision) {
        constexpr qsizetype trozo = 61;
        for (qsizetype i = 0; i < cuerpo.size(); i += trozo)
            emision->enviar(cuerpo.mid(i, trozo));
        emision->terminar();
    });

    QEventLoop bucle;
    API::FlujoCorrida flujo(QStringLiteral("ajuste"), QStringLiteral("ana"), QStringLiteral("tv_1"), nullptr,
                            std::chrono::seconds(10));
    QObject::connect(&flujo, &API::FlujoCorrida::llego, &flujo, [](const API::Detalle& d) { d.progreso.has_value(); });
    QObject::connect(&flujo, &API::FlujoCorrida::termino, &bucle, &QEventLoop::quit);
    if (!flujo.terminado())
        bucle.exec();
    return 0;
}
