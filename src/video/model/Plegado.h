#pragma once

#include <QString>
#include <QStringList>

// The form in which the video side compares words: canonical decomposition with its combining
// marks dropped, then lower case ("Añadí" -> "anadi"). No locale plays a part.
QString plegarTexto(const QString& texto);

// Characters as the user sees them (grapheme clusters): an emoji with its modifiers is one.
QStringList separarCaracteres(const QString& texto);
qsizetype contarCaracteres(const QString& texto);
// The first `n` of those characters.
QString primerosCaracteres(const QString& texto, qsizetype n);
