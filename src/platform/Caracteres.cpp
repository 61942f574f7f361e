/*
 * Steps through grapheme boundaries, keeping the last one reached as the cut.
 */
#include "platform/Caracteres.h"

#include <QTextBoundaryFinder>

QString primerosCaracteres(const QString& texto, int cuantos)
{
    QTextBoundaryFinder limites(QTextBoundaryFinder::Grapheme, texto);
    int contados = 0;
    qsizetype corte = 0;
    while (contados < cuantos) {
        // Negative once the text runs out: "ab" with 3 asked comes back whole.
        const qsizetype siguiente = limites.toNextBoundary();
        if (siguiente < 0)
            return texto;
        corte = siguiente;
        ++contados;
    }
    return texto.left(corte);
}
