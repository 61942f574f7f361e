/*
 * Flattens the engine's results into one list of timed words and averages the confidences found
 * along the way.
 */
#include "video/speech/MotorVoz.h"

namespace {

bool esBlanco(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString recortar(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && esBlanco(texto[inicio]))
        ++inicio;
    // Stopping at `inicio` keeps the length at zero, not below it, for a text of blanks alone.
    while (fin > inicio && esBlanco(texto[fin - 1]))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

} // namespace

MotorVoz::Transcripcion MotorVoz::recoger(const QList<Resultado>& resultados)
{
    Transcripcion t;
    double suma = 0;
    int cuantas = 0;
    for (const Resultado& resultado : resultados) {
        if (!resultado.final)
            continue;
        for (const Tramo& tramo : resultado.tramos) {
            if (!tramo.rango)
                continue;
            const QString texto = recortar(tramo.texto);
            if (texto.isEmpty())
                continue;
            t.palabras.append({texto, tramo.rango->first, tramo.rango->second});
            // A word without a confidence stays in the list but out of the mean: 0.9, none and 0.5
            // give 0.7.
            if (tramo.confianza) {
                suma += *tramo.confianza;
                ++cuantas;
            }
        }
    }
    t.confianza = cuantas ? suma / cuantas : 0;
    return t;
}
