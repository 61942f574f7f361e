#pragma once

// Number formats shared by the run screens and the model library. Public API:
//   formatearPorcentaje(fraccion, decimales)  "—" without a value; else the percentage in the
//                                             current locale with exactly `decimales` decimals
//   formatearLapso(segundos)                  "—" without a value or when negative; "1 h 2 min",
//                                             "2:05" or "45 s"

#include <QString>
#include <optional>

QString formatearPorcentaje(std::optional<double> fraccion, int decimales);
QString formatearLapso(std::optional<qint64> segundos);
// A plain number in the current locale with exactly `decimales` decimals (no percent sign).
QString formatearDecimal(double valor, int decimales);
