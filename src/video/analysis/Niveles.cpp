#include "video/analysis/Niveles.h"

QList<std::pair<double, double>> buscarSilencios(const QList<float>& niveles, float umbral, double minimo)
{
    QList<std::pair<double, double>> silencios;
    const qsizetype n = niveles.size();
    qsizetype i = 0;
    while (i < n) {
        // Not a number is not silent.
        if (!(niveles.at(i) < umbral)) {
            ++i;
            continue;
        }
        qsizetype fin = i;
        while (fin < n && niveles.at(fin) < umbral)
            ++fin;
        // The length is measured on the two times, as they will be shown, not on the count.
        const double desde = double(i) / 10;
        const double hasta = double(fin) / 10;
        if (hasta - desde >= minimo)
            silencios.append({desde, hasta});
        i = fin;
    }
    return silencios;
}
