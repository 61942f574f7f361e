#include "service/RelojServicio.h"

#include <QTimer>

QDateTime RelojServicio::ahora() const { return QDateTime::currentDateTimeUtc(); }

void RelojServicio::programar(std::chrono::milliseconds espera, QObject* contexto, std::function<void()> paso)
{
    QTimer::singleShot(espera, Qt::PreciseTimer, contexto, std::move(paso));
}

RelojServicio& RelojServicio::sistema()
{
    static RelojServicio reloj;
    return reloj;
}
