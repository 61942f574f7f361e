#include "creations/Instante.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace {
// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 referencia2001 = 978307200000LL;
// About 285,000 years each way: far inside what a qint64 of milliseconds holds.
constexpr double limiteMs = 9.0e15;
}

Instante::Instante(const QDateTime& fecha)
{
    if (fecha.isValid())
        // The difference in whole milliseconds first, so the division rounds once.
        segundos = double(fecha.toMSecsSinceEpoch() - referencia2001) / 1000.0;
}

Instante Instante::ahora()
{
    return Instante(QDateTime::currentDateTimeUtc());
}

QDateTime Instante::fecha() const
{
    const double ms = std::isnan(segundos) ? 0.0 : std::clamp(segundos * 1000.0, -limiteMs, limiteMs);
    return QDateTime::fromMSecsSinceEpoch(std::llround(ms) + referencia2001, Qt::UTC);
}

size_t qHash(const Instante& i, size_t semilla) noexcept
{
    return qHash(i.segundos, semilla);
}
