#pragma once

#include <QString>

#include <optional>

// A number as a request writes it: the whole text read as a C decimal (a point for the fraction,
// an optional sign and exponent), nothing when it is empty, starts with white space or has
// anything left over. "1.5" and "+2" are numbers; "1,5" and " 2" are not.
std::optional<double> leerNumero(const QString& texto);
// A whole number: an optional sign and decimal digits, nothing else.
std::optional<qint64> leerEntero(const QString& texto);
