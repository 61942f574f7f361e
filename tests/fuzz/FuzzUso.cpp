// The usage reply (GET /api/usage) read whole after the snake-case key conversion, then what the
// usage screen shows of it: the 30 days' bars on a fixed day, each key's share of the requests,
// and the counters' texts, which count up from zero to the value read.
#include "service/API.h"
#include "service/WebTipada.h"
#include "training/cards/UsoWeb.h"
#include "training/cards/VistaUso.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);  // lives to the end of the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QByteArray cuerpo(reinterpret_cast<const char*>(datos), qsizetype(largo));
    UsoWeb uso;
    try {
        uso = API::decodificarWeb<UsoWeb>(cuerpo);
    } catch (const API::ErrorLectura&) {
        return 0;
    }
    // A fixed "now" keeps runs repeatable.
    static const QDateTime ahora(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    if (VistaUso::serieDeDias(uso.porDia, ahora).size() != 30)
        std::abort();
    for (const double parte : VistaUso::participaciones(uso.porLlave))
        VistaUso::formatoParticipacion(parte);
    for (const qint64 n : {uso.tokensEsteMes, uso.cuotaMensual, uso.solicitudes})
        for (const double paso : {0.0, 0.5, 1.0})
            VistaUso::formatoEntero(double(n) * paso);
    VistaUso::formatoMs(std::nullopt);
    if (uso.msPromedio)
        for (const double paso : {0.0, 0.5, 1.0})
            VistaUso::formatoMs(*uso.msPromedio * paso);
    return 0;
}
