/*
 * Checks how a list of timed words and a total duration are cut into numbered parts, some spoken
 * sentences and some pauses. Words and parts are both written as short text: a row's words are
 * parsed, handed to `crearPartes`, and the result is printed back and compared as one string. The
 * rows sit close to the limits where a sentence closes, a pause appears or a long pause is
 * divided.
 */
#include "video/analysis/PartesHabladas.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

using Palabra = EdicionVideoTipos::Palabra;

namespace {

// "hola@0-0.4 mundo@0.5-0.9": text, start and end of each word.
QList<Palabra> leerPalabras(const QString& texto)
{
    QList<Palabra> palabras;
    for (const QString& w : texto.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype arroba = w.lastIndexOf(u'@');
        const QStringList tiempos = w.mid(arroba + 1).split(u'~');
        palabras.append(Palabra{w.left(arroba), tiempos.at(0).toDouble(), tiempos.at(1).toDouble()});
    }
    return palabras;
}

// "p1 [0-3] | p2 0.3-1 «hola mundo»": pauses in brackets, sentences with their text.
QString escribirPartes(const QList<EdicionVideoTipos::Parte>& partes)
{
    QStringList salida;
    for (const auto& p : partes) {
        // Ten significant digits hide rounding noise and drop trailing zeros: 3.0 prints as 3 and
        // 14/3 as 4.666666667.
        const QString tramo = QString::number(p.inicio, 'g', 10) + u'-' + QString::number(p.fin, 'g', 10);
        salida.append(p.id + u' ' + (p.pausa ? u'[' + tramo + u']' : tramo + QStringLiteral(" «") + p.texto + u'»'));
    }
    return salida.join(QStringLiteral(" | "));
}

} // namespace

class PruebaPartesHabladas : public QObject {
    Q_OBJECT
private slots:
    void partes_data()
    {
        QTest::addColumn<QString>("palabras");
        QTest::addColumn<double>("duracion");
        QTest::addColumn<QString>("esperado");

        QTest::newRow("sin palabras, 3 s") << "" << 3.0 << "p1 [0-3]";
        QTest::newRow("sin palabras, medio segundo") << "" << 0.5 << "";
        QTest::newRow("sin palabras, un minuto en doce pausas")
            << "" << 60.0
            << "p1 [0-5] | p2 [5-10] | p3 [10-15] | p4 [15-20] | p5 [20-25] | p6 [25-30] | p7 [30-35] | "
               "p8 [35-40] | p9 [40-45] | p10 [45-50] | p11 [50-55] | p12 [55-60]";
        // The first 0.3 s belong to no part: the gap is too short for a pause and the sentence
        // keeps its own start.
        QTest::newRow("empieza a 0,3 s: sin pausa inicial") << "hola@0.3~0.6" << 0.6 << "p1 0.3-0.6 «hola»";
        QTest::newRow("empieza a 1 s: pausa y luego la frase")
            << "hola@1~1.4" << 1.4 << "p1 [0-1] | p2 1-1.4 «hola»";
        QTest::newRow("hueco de 0,6 s cierra la frase sin pausa")
            << "hola@0~0.4 mundo@1~1.3" << 1.3 << "p1 0-0.4 «hola» | p2 1-1.3 «mundo»";
        QTest::newRow("hueco de 0,9 s cierra y pone una pausa")
            << "hola@0~0.5 mundo@1.4~1.8" << 1.8 << "p1 0-0.5 «hola» | p2 [0.5-1.4] | p3 1.4-1.8 «mundo»";
        QTest::newRow("la interrogación cierra aunque siga otra palabra")
            << "¿sí?@0~0.3 claro@0.3~0.6" << 0.6 << "p1 0-0.3 «¿sí?» | p2 0.3-0.6 «claro»";
        // A long pause is divided evenly: 9 s become two of 4.5 s, while the 8 s in the next row
        // stay whole.
        QTest::newRow("hueco de 9 s en dos pausas")
            << "a@0~1 b@10~10.5" << 10.5 << "p1 0-1 «a» | p2 [1-5.5] | p3 [5.5-10] | p4 10-10.5 «b»";
        QTest::newRow("hueco de 8 s en una pausa") << "a@0~1 b@9~9.5" << 9.5 << "p1 0-1 «a» | p2 [1-9] | p3 9-9.5 «b»";
        // The number of pieces follows the length divided by 5 and rounded: 12.5 / 5 = 2.5 gives
        // three pieces of 4.17 s, and 12.4 / 5 = 2.48 gives two of 6.2 s.
        QTest::newRow("12,5 s de pausa en tres, 12,4 en dos")
            << "a@0~0.5 b@13~13.2" << 25.6
            << "p1 0-0.5 «a» | p2 [0.5-4.666666667] | p3 [4.666666667-8.833333333] | p4 [8.833333333-13] | "
               "p5 13-13.2 «b» | p6 [13.2-19.4] | p7 [19.4-25.6]";
        QTest::newRow("tiempos solapados siguen en la frase")
            << "uno@0~1 dos@0.8~1.2" << 1.2 << "p1 0-1.2 «uno dos»";
        // With «d» the sentence would last 7.5 s, so it closes at 6 and «d» opens the next one,
        // though no gap lies between them.
        QTest::newRow("una frase no pasa de 7 s")
            << "a@0~2 b@2~4 c@4~6 d@6~7.5" << 7.5 << "p1 0-6 «a b c» | p2 6-7.5 «d»";
        // The sentence keeps the word's end at 5 even though the duration is 4; what remains after
        // it is negative, so no pause follows.
        QTest::newRow("la última palabra pasa del final: sin pausa final") << "a@0~5" << 4.0 << "p1 0-5 «a»";
        QTest::newRow("silencio final en pausa") << "a@0~1" << 3.0 << "p1 0-1 «a» | p2 [1-3]";
    }

    void partes()
    {
        QFETCH(QString, palabras);
        QFETCH(double, duracion);
        QFETCH(QString, esperado);
        QCOMPARE(escribirPartes(crearPartes(leerPalabras(palabras), duracion)), esperado);
    }
};

QTEST_GUILESS_MAIN(PruebaPartesHabladas)
#include "PruebaPartesHabladas.moc"
