#pragma once

#include <QList>

#include <utility>

// The silent stretches of a loudness curve of ten values a second: runs of values strictly below
// `umbral` dB lasting at least `minimo` seconds, as (start, end) seconds in order. A run that
// reaches the end of the curve ends at its length.
QList<std::pair<double, double>> buscarSilencios(const QList<float>& niveles, float umbral, double minimo);
