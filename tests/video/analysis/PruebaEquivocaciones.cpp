/*
 * Checks buscarEquivocaciones through a table of short spoken phrases, each paired with the
 * mistakes it should yield. A row is plain text: leerPalabras turns it into timed words, and
 * escribir flattens the answer back to text. A single string comparison therefore covers the
 * spans, their reasons and the order of both. Every row runs against the same small word lists,
 * which are set in buscar.
 */
#include "video/analysis/Equivocaciones.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

using Palabra = EdicionVideoTipos::Palabra;

namespace {

// "el@0~0.2 perro@0.2~0.5": text, start and end of each word.
QList<Palabra> leerPalabras(const QString& texto)
{
    QList<Palabra> palabras;
    for (const QString& w : texto.split(u' ', Qt::SkipEmptyParts)) {
        // Splits at the last @, so a word's own text may contain one. Every word must carry both
        // times, because at(1) needs something after the ~.
        const qsizetype arroba = w.lastIndexOf(u'@');
        const QStringList tiempos = w.mid(arroba + 1).split(u'~');
        palabras.append(Palabra{w.left(arroba), tiempos.at(0).toDouble(), tiempos.at(1).toDouble()});
    }
    return palabras;
}

// "0-0.2 «el el» | …"
QString escribir(const QList<Equivocacion>& halladas)
{
    QStringList salida;
    // Ten significant digits hide binary rounding: 0.3 * 3 is 0.8999999999999999 as a double but
    // prints as 0.9, which is what the rows expect.
    for (const Equivocacion& e : halladas)
        salida.append(QString::number(e.inicio, 'g', 10) + u'-' + QString::number(e.fin, 'g', 10) + u' ' + e.motivo);
    return salida.join(QStringLiteral(" | "));
}

// Words spoken one after another, 0.3 s each with no silence, from `desde`.
QString seguidas(const QStringList& textos, double desde = 0)
{
    QStringList salida;
    // The end of word k and the start of word k + 1 come from the same expression, so they print
    // alike and the gap is exactly zero. With desde 0, the third word (k = 2) gets 0.6~0.9.
    for (qsizetype k = 0; k < textos.size(); ++k)
        salida.append(textos[k] + u'@' + QString::number(desde + 0.3 * k, 'g', 10) + u'~'
                      + QString::number(desde + 0.3 * (k + 1), 'g', 10));
    return salida.join(u' ');
}

} // namespace

class PruebaEquivocaciones : public QObject {
    Q_OBJECT
private slots:
    void buscar_data()
    {
        QTest::addColumn<QString>("palabras");
        QTest::addColumn<QString>("esperado");

        QTest::newRow("sin palabras") << "" << "";
        QTest::newRow("el el perro") << seguidas({"el", "el", "perro"}) << "0-0.3 «el el»";
        QTest::newRow("una letra dos veces no cuenta") << seguidas({"y", "y"}) << "";
        QTest::newRow("palabra de énfasis") << seguidas({"muy", "muy", "bien"}) << "";
        QTest::newRow("empezar de nuevo con dos palabras")
            << seguidas({"quiero", "ir", "quiero", "ir", "a", "casa"}) << "0-0.6 empezaste de nuevo «quiero ir»";
        QTest::newRow("empezar de nuevo con tres palabras")
            << seguidas({"vamos", "a", "ver", "vamos", "a", "ver", "esto"})
            << "0-0.9 empezaste de nuevo «vamos a ver»";
        // Each pair marks its earlier word: 0-0.3 and 0.3-0.6. The two spans touch, so they become
        // one that keeps both reasons, and the last "la" stays.
        QTest::newRow("la, la, la en una sola") << "la,@0~0.3 la,@0.3~0.6 la@0.6~0.9" << "0-0.6 «la la», «la la»";
        QTest::newRow("mayúsculas y puntuación se limpian")
            << "Eh,@0~0.2 bueno@0.2~0.5 ¿Eh?@1~1.2" << "0-0.2 «eh» | 1-1.2 «eh»";
        QTest::newRow("palabras solo de puntuación no se repiten") << "…@0~0.2 ¡!@0.2~0.4 …@0.4~0.6 ¡!@0.6~0.8" << "";
        // The span runs from the first corrected word to the end of "perdón" itself, 0 to 1; the
        // new wording after it stays.
        QTest::newRow("corrección con perdón")
            << "el@0~0.3 martes@0.35~0.7 perdón@0.75~1 el@1.5~1.7 miércoles@1.7~2.2"
            << "0-1 corregiste «el martes»";
        QTest::newRow("silencio de 0,3 s antes de perdón")
            << "el@0~0.3 martes@0.35~0.7 perdón@1~1.3 el@1.5~1.7 miércoles@1.7~2.2" << "";
        // 1.15 - 0.9 gives slightly less than 0.25 as a double, yet the row expects it to count as
        // the full 0.25 s and cut the correction off.
        QTest::newRow("un silencio que se lee como 0,25 s corta la corrección")
            << "rojo@0~0.9 perdón@1.15~1.4" << "";
        QTest::newRow("la corrección como primera palabra") << seguidas({"perdón", "hola"}) << "";
        // Counting four words back from "digo" reaches "el" at 0.6, so "hoy es" is left alone. The
        // span ends with "digo" at 2.1.
        QTest::newRow("una corrección toma solo cuatro palabras")
            << seguidas({"hoy", "es", "el", "día", "del", "gato", "digo", "perro"})
            << "0.6-2.1 corregiste «el día del gato»";
        // The correction covers 0-0.9. The repeated "dicho" marks 0.6-0.9, which lies inside it,
        // so a single span carries both reasons.
        QTest::newRow("frase de corrección de dos palabras; la segunda se mira sola")
            << seguidas({"rojo", "mejor", "dicho", "dicho", "azul"}) << "0-0.9 corregiste «rojo», «dicho dicho»";
        QTest::newRow("corrección con espacio en la lista de una palabra")
            << seguidas({"el", "lunes", "o", "sea", "el", "martes"}) << "0-1.2 corregiste «el lunes»";
        QTest::newRow("una frase que pasa del final no cuenta") << seguidas({"rojo", "mejor"}) << "";
        QTest::newRow("repetición y muletilla a la vez") << seguidas({"eh", "eh", "bueno"}) << "0-0.6 «eh eh», «eh»";
        // The repetition starts at 0.3 and the correction at 0, so the correction's reason comes
        // first in the joined span.
        QTest::newRow("una corrección que empieza antes se ordena primero")
            << seguidas({"el", "perro", "perro", "perdón", "gato"})
            << "0-1.2 corregiste «el perro perro», «perro perro»";
        QTest::newRow("a 0,04 s se unen") << "eh@0~0.5 em@0.54~0.8 hola@0.8~1" << "0-0.8 «eh», «em»";
        // 2.35 - 2.3 comes out slightly above 0.05 as a double, and the two must still be joined.
        QTest::newRow("a 0,05 s se unen") << "eh@2~2.3 em@2.35~2.5" << "2-2.5 «eh», «em»";
        QTest::newRow("a 0,06 s quedan aparte") << "eh@0~0.5 em@0.56~0.8" << "0-0.5 «eh» | 0.56-0.8 «em»";
    }

    void buscar()
    {
        QFETCH(QString, palabras);
        QFETCH(QString, esperado);
        const QStringList muletillas{"eh", "em"};
        // The blank entry here and the empty phrase below have no word to match. They are present
        // in every row, so a search that let them match would break the rows that expect nothing.
        const QStringList correcciones{"perdón", "digo", "o sea", " "};
        const QList<QStringList> corregirDiciendo{{"mejor", "dicho"}, {}};
        const QStringList enfasis{"muy"};
        QCOMPARE(escribir(buscarEquivocaciones(leerPalabras(palabras), muletillas, correcciones, corregirDiciendo,
                                               enfasis)),
                 esperado);
    }
};

QTEST_GUILESS_MAIN(PruebaEquivocaciones)
#include "PruebaEquivocaciones.moc"
