#pragma once

#include <QString>

// The form in which the video side compares words: canonical decomposition with its combining
// marks dropped, then lower case ("Añadí" -> "anadi"). No locale plays a part.
QString plegarTexto(const QString& texto);
