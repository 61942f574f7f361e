#include "training/runs/NombreModelo.h"

#include <QStringList>
#include <QTextBoundaryFinder>

QString conInicialMayuscula(const QString& texto)
{
    if (texto.isEmpty())
        return texto;
    // A letter with a combining accent is one character to the reader: upper-case it whole.
    QTextBoundaryFinder grafemas(QTextBoundaryFinder::Grapheme, texto);
    qsizetype fin = grafemas.toNextBoundary();
    if (fin <= 0)
        fin = texto.size();
    return texto.left(fin).toUpper() + texto.mid(fin);
}

QString formatearNombreModelo(const QString& nombre)
{
    QString s = nombre;
    s.replace(u'-', u' ').replace(u'_', u' ');
    QStringList piezas = s.split(u' ', Qt::SkipEmptyParts);
    for (QString& pieza : piezas)
        pieza = conInicialMayuscula(pieza);
    return piezas.join(u' ');
}
