/*
 * Folds text for comparison and cuts it into user-perceived characters; counting and taking a
 * prefix both go through `separarCaracteres`, so they agree on what one character is.
 */
#include "video/model/Plegado.h"

#include <QStringList>
#include <QTextBoundaryFinder>

QString plegarTexto(const QString& texto)
{
    // Decomposition must come first: it splits "ñ" into "n" and a separate tilde, which the loop
    // can then drop.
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

QStringList separarCaracteres(const QString& texto)
{
    QStringList caracteres;
    QTextBoundaryFinder buscador(QTextBoundaryFinder::Grapheme, texto);
    qsizetype desde = 0;
    // The finder starts at 0 and returns -1 past the end, so an empty text gives an empty list.
    for (qsizetype hasta = buscador.toNextBoundary(); hasta != -1; hasta = buscador.toNextBoundary()) {
        if (hasta > desde)
            caracteres.append(texto.mid(desde, hasta - desde));
        desde = hasta;
    }
    return caracteres;
}

qsizetype contarCaracteres(const QString& texto)
{
    return separarCaracteres(texto).size();
}

QString primerosCaracteres(const QString& texto, qsizetype n)
{
    // An `n` beyond the count gives the whole text.
    return separarCaracteres(texto).mid(0, n).join(QString());
}
