/*
 * Trims by moving two indexes inward, so blanks inside the text stay.
 */
#include "settings/Recortar.h"

namespace {

bool esBlanco(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QString recortarBlancos(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && esBlanco(texto.at(inicio)))
        ++inicio;
    // For an all-blank text both indexes already meet here, giving an empty result.
    while (fin > inicio && esBlanco(texto.at(fin - 1)))
        --fin;
    return texto.mid(inicio, fin - inicio);
}
