#pragma once

#include <QString>

// The first `cuantos` characters of `texto` as a reader counts them: an emoji, a flag or a letter
// with its accents is one character, never cut in half.
QString primerosCaracteres(const QString& texto, int cuantos);
