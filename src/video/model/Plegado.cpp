#include "video/model/Plegado.h"

#include <QTextBoundaryFinder>

QString plegarTexto(const QString& texto)
{
    const QString descompuesto = texto.normalized(QString::NormalizationForm_D);
    QString plegado;
    plegado.reserve(descompuesto.size());
    for (const QChar c : descompuesto) {
        const auto categoria = c.category();
        if (categoria == QChar::Mark_NonSpacing || categoria == QChar::Mark_Enclosing)
            continue;
        plegado.append(c);
    }
    return plegado.toLower();
}

qsizetype contarCaracteres(const QString& texto)
{
    QTextBoundaryFinder limites(QTextBoundaryFinder::Grapheme, texto);
    qsizetype n = 0;
    while (limites.toNextBoundary() != -1)
        ++n;
    return n;
}

QString primerosCaracteres(const QString& texto, qsizetype n)
{
    QTextBoundaryFinder limites(QTextBoundaryFinder::Grapheme, texto);
    qsizetype fin = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype siguiente = limites.toNextBoundary();
        if (siguiente == -1)
            break;
        fin = siguiente;
    }
    return texto.left(fin);
}
