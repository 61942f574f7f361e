#include "video/editor/TiempoConDecimas.h"

#include <cmath>

QString formatearTiempoConDecimas(double segundos)
{
    if (!std::isfinite(segundos) || segundos < 0)
        segundos = 0;
    // In tenths: rounding after the split would show 59.96 s as "0:60.0".
    const long long decimas = std::llround(segundos * 10);
    const long long minutos = decimas / 600;
    const long long resto = decimas % 600;
    return QStringLiteral("%1:%2.%3")
        .arg(minutos)
        .arg(resto / 10, 2, 10, QLatin1Char('0'))
        .arg(resto % 10);
}
