/*
 * Backs the clock interface with the system's UTC time, the steady clock and Qt timers.
 */
#include "service/RelojServicio.h"

#include <QTimer>

QDateTime RelojServicio::ahora() const { return QDateTime::currentDateTimeUtc(); }

std::chrono::milliseconds RelojServicio::monotono() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

std::chrono::nanoseconds RelojServicio::monotonoFino() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void RelojServicio::programar(std::chrono::milliseconds espera, QObject* contexto, std::function<void()> paso)
{
    // Qt drops the step if contexto is destroyed first; the precise timer avoids the coarse
    // default's slack on long waits.
    QTimer::singleShot(espera, Qt::PreciseTimer, contexto, std::move(paso));
}

RelojServicio& RelojServicio::sistema()
{
    static RelojServicio reloj;
    return reloj;
}
