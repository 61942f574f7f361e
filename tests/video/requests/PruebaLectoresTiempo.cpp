/*
 * Checks the functions that take times, ranges, durations, fractions and portions of a video out
 * of Spanish text. Overloads of one writing helper turn the results into short strings, so the
 * tables can state a range, a number, a list or the lack of a result as plain text. Each _data
 * slot feeds the slot of the same name row by row. The last test sends odd spellings of numbers
 * through several readers, chosen by a name in the row, to hold them to a single rule.
 */
#include "video/requests/LectoresTiempo.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <optional>
#include <utility>

// Lets the optional travel through QVariant as a column of fraccion_data. The macro belongs
// outside any namespace, so it cannot move into the one below.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

using Rango = std::optional<std::pair<double, double>>;

// "a-b" for a range, "" for none: one column reads both ways.
QString escribir(const Rango& rango)
{
    // Whole seconds come out without decimals, so 65.0 and 90.0 give "65-90". The null QString for
    // no range compares equal to the "" in the tables.
    return rango ? QStringLiteral("%1-%2").arg(rango->first).arg(rango->second) : QString();
}

QString escribir(const std::optional<double>& valor)
{
    // A missing number is written "nada" while a missing range is "". reglaDeNumeros mixes both
    // kinds, so its expected column depends on the reader.
    return valor ? QString::number(*valor) : QStringLiteral("nada");
}

QString escribir(const QList<Porcion>& porciones)
{
    // The joined text fixes the number of portions, their order and their labels at once; an empty
    // list gives "".
    QStringList partes;
    for (const Porcion& p : porciones)
        partes.append(QStringLiteral("%1 %2-%3").arg(p.etiqueta).arg(p.inicio).arg(p.fin));
    return partes.join(QStringLiteral(" | "));
}

} // namespace

class PruebaLectoresTiempo : public QObject {
    Q_OBJECT
private slots:
    void rangoExplicito_data();
    void rangoExplicito();
    void rangoDeTiempo_data();
    void rangoDeTiempo();
    void momento_data();
    void momento();
    void duracion_data();
    void duracion();
    void fraccion_data();
    void fraccion();
    void porciones_data();
    void porciones();
    void mitadSinDecirCual_data();
    void mitadSinDecirCual();
    void bloques_data();
    void bloques();
    void reglaDeNumeros_data();
    void reglaDeNumeros();
};

void PruebaLectoresTiempo::rangoExplicito_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");

    // Clock times become seconds: 1:05 is 60 + 5 = 65, and 1:30 is 90.
    QTest::newRow("reloj") << "quita del 1:05 al 1:30" << "65-90";
    QTest::newRow("entre y") << "entre 3 y 7 segundos" << "3-7";
    QTest::newRow("guion") << "10-20" << "10-20";
    QTest::newRow("raya con espacios") << "10 – 20" << "10-20";
    QTest::newRow("coma decimal") << "2,5 a 4" << "2.5-4";
    // A unit may stand between the first number and the word that links it to the second.
    QTest::newRow("segundos y hasta el") << "Silencia 4 segundos hasta el 9" << "4-9";
    // The end must come after the start. A reversed range is not turned round, and the equal pair
    // in the next row has no length, so both give nothing.
    QTest::newRow("al reves") << "de 10 a 5" << "";
    QTest::newRow("igual") << "de 5 a 5" << "";
    // This reader is not told how long the video is, so 500 stays as typed and any limit is left
    // to the caller.
    QTest::newRow("sin recortar al video") << "de 5 a 500" << "5-500";
    QTest::newRow("un solo numero") << "quita 5 segundos" << "";
}

void PruebaLectoresTiempo::rangoExplicito()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(escribir(leerRangoExplicito(texto)), esperado);
}

void PruebaLectoresTiempo::rangoDeTiempo_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("duracion");
    QTest::addColumn<QString>("esperado");

    // Even when the duration is known, a range with both ends written out passes through
    // unchanged: 500 is kept on a video of 60 s.
    QTest::newRow("explicito sin recortar") << "de 5 a 500" << 60.0 << "5-500";
    // An open range does get limited: "hasta 12" on a video of 10 s ends at 10.
    QTest::newRow("hasta pasado el final") << "hasta el segundo 12" << 10.0 << "0-10";
    QTest::newRow("hasta dentro") << "Hasta 4,5" << 10.0 << "0-4.5";
    QTest::newRow("hasta cero") << "hasta 0" << 10.0 << "";
    // "hasta 0" on its own would be an empty range, so the reader goes on to "desde 2" and takes
    // the end from the duration, giving 2-10.
    QTest::newRow("hasta cero sigue con desde") << "desde 2 hasta 0" << 10.0 << "2-10";
    QTest::newRow("desde") << "desde 8" << 10.0 << "8-10";
    // Starting at the very end leaves nothing to select, so the result is empty and not 10-10.
    QTest::newRow("desde el final") << "desde 10" << 10.0 << "";
    QTest::newRow("desde un reloj") << "desde el 0:04" << 10.0 << "4-10";
    QTest::newRow("nada") << "quita el principio" << 10.0 << "";
}

void PruebaLectoresTiempo::rangoDeTiempo()
{
    QFETCH(QString, texto);
    QFETCH(double, duracion);
    QFETCH(QString, esperado);
    QCOMPARE(escribir(leerRangoDeTiempo(texto, duracion)), esperado);
}

void PruebaLectoresTiempo::momento_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("reloj") << "en el 1:07" << "67";
    QTest::newRow("segundo con coma") << "en el segundo 3,5" << "3.5";
    // "segundo" before a number names a point in time, while "segundos" after it is an amount. The
    // second form belongs to leerDuracion.
    QTest::newRow("segundos no es un momento") << "a los 3 segundos" << "nada";
    QTest::newRow("mayusculas") << "En el Segundo 9" << "9";
    QTest::newRow("nada") << "al final" << "nada";
}

void PruebaLectoresTiempo::momento()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(escribir(leerMomento(texto)), esperado);
}

void PruebaLectoresTiempo::duracion_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("durante") << "durante 5 segundos" << "5";
    // "medio" works as a half here: 0.5 × 60 = 30 seconds.
    QTest::newRow("medio minuto") << "medio minuto" << "30";
    QTest::newRow("min") << "2 min" << "120";
    QTest::newRow("palabra y segs") << "diez segs" << "10";
    QTest::newRow("de s") << "de 3 s" << "3";
    QTest::newRow("coma") << "por 1,5 segundos" << "1.5";
    // A duration of zero counts as no duration, so callers do not receive 0 from this wording.
    QTest::newRow("cero") << "0 segundos" << "nada";
    // Reading stops at the first amount with its unit: "un minuto" gives 60, and "y medio" does
    // not raise it to 90.
    QTest::newRow("solo la primera") << "un minuto y medio" << "60";
    // "unos" starts with "uno" but means "about". Read as a 1 it would hide the 3 that follows.
    QTest::newRow("unos no es uno") << "quita unos 3 segundos" << "3";
    QTest::newRow("unas con acento") << "Acelera UNAS 2 SEGUNDOS más" << "2";
    // The accent is misplaced and still accepted, because accents are folded before the unit is
    // compared: 3 × 60 = 180.
    QTest::newRow("tilde plegada") << "durante tres minútos" << "180";
    QTest::newRow("unos sin numero") << "unos minutos" << "nada";
    // "semanas" begins with s, the short form of seconds. The unit has to be a whole word, or this
    // would be read as 5 seconds.
    QTest::newRow("unidad dentro de otra") << "5 semanas" << "nada";
    QTest::newRow("sin unidad") << "quita 5" << "nada";
}

void PruebaLectoresTiempo::duracion()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(escribir(leerDuracion(texto)), esperado);
}

void PruebaLectoresTiempo::fraccion_data()
{
    QTest::addColumn<QString>("texto");
    // This column holds the optional itself and not its written form, so thirds can be compared as
    // doubles without depending on how many digits get printed.
    QTest::addColumn<std::optional<double>>("esperado");

    QTest::newRow("quebrado") << "quita 3/4" << std::optional<double>(0.75);
    // A fraction has to lie strictly between 0 and 1. This row, the zero below and the 100 %
    // further down are all turned away by that rule.
    QTest::newRow("quebrado mayor que uno") << "4/3" << std::optional<double>();
    QTest::newRow("cero arriba") << "0/5" << std::optional<double>();
    // A rejected quotient does not end the search: 4/3 is passed over and 25 % gives 0.25.
    QTest::newRow("quebrado malo cede al por ciento") << "4/3 y 25 %" << std::optional<double>(0.25);
    QTest::newRow("por ciento") << "25 %" << std::optional<double>(0.25);
    QTest::newRow("por ciento con coma") << "25,5 por ciento" << std::optional<double>(0.255);
    QTest::newRow("cien por ciento") << "100 %" << std::optional<double>();
    QTest::newRow("tres cuartos") << "Tres cuartos del vídeo" << std::optional<double>(0.75);
    QTest::newRow("dos tercios") << "dos tercios" << std::optional<double>(2.0 / 3);
    QTest::newRow("un quinto") << "un quinto" << std::optional<double>(0.2);
    // "tres cuartos" is tried before "un cuarto", so it wins although it comes later in the text.
    QTest::newRow("tres cuartos antes que un cuarto") << "un cuarto o tres cuartos" << std::optional<double>(0.75);
    // "la mitad" gives no 0.5 here; leerPorcionesDelVideo is the reader that understands halves.
    QTest::newRow("nada") << "la mitad" << std::optional<double>();
}

void PruebaLectoresTiempo::fraccion()
{
    QFETCH(QString, texto);
    QFETCH(std::optional<double>, esperado);
    const std::optional<double> leida = leerFraccion(texto);
    // QCOMPARE leaves the function when it fails, so past this line both optionals hold a value or
    // neither does, and reading *leida below is valid whenever esperado is set.
    QCOMPARE(leida.has_value(), esperado.has_value());
    if (esperado)
        QCOMPARE(*leida, *esperado);
}

void PruebaLectoresTiempo::porciones_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("duracion");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("primeros") << "quita los primeros 10 segundos" << 60.0 << "Los primeros 10 s 0-10";
    // The range keeps the half second, 60 - 2.5 = 57.5, while the label shows a whole number of
    // seconds.
    QTest::newRow("ultimos con coma") << "los últimos 2,5 s" << 60.0 << "Los últimos 2 s 57.5-60";
    // The number may come before "primeros". The French translation checked in PruebaLexico
    // produces this word order.
    QTest::newRow("palabra delante") << "diez primeros segundos" << 60.0 << "Los primeros 10 s 0-10";
    QTest::newRow("ultimos en palabra") << "los ultimos cinco seg" << 60.0 << "Los últimos 5 s 55-60";
    // Ninety seconds do not fit in a video of 60, and the request is dropped, not cut down to the
    // full length. The next row shows that the reader then goes on to the other kinds of portion.
    QTest::newRow("mas que el video") << "los primeros 90 segundos" << 60.0 << "";
    QTest::newRow("mas que el video cae a la mitad") << "los primeros 90 segundos de la primera mitad" << 60.0
                                                     << "La primera mitad 0-30";
    // "medio" is a number for leerDuracion but not for this reader.
    QTest::newRow("medio no es numero") << "los primeros medio segundos" << 60.0 << "";
    // Without a word that says which half, both are returned, in order, for the caller to choose
    // or ask. Naming one, as in the next row, leaves a single portion.
    QTest::newRow("la mitad") << "la mitad" << 60.0 << "La primera mitad 0-30 | La segunda mitad 30-60";
    QTest::newRow("ultima mitad") << "la última mitad" << 60.0 << "La segunda mitad 30-60";
    // Quarters and thirds are shares of the duration: 60 / 4 = 15 gives 0-15 and 45-60, and 60 / 3
    // = 20 gives 0-20 and 40-60.
    QTest::newRow("primer cuarto") << "el primer cuarto" << 60.0 << "El primer cuarto 0-15";
    QTest::newRow("ultimo cuarto") << "el ultimo cuarto" << 60.0 << "El último cuarto 45-60";
    QTest::newRow("primer tercio") << "el primer tercio" << 60.0 << "El primer tercio 0-20";
    QTest::newRow("ultimo tercio") << "el último tercio" << 60.0 << "El último tercio 40-60";
    QTest::newRow("nada") << "quita el principio" << 60.0 << "";
}

void PruebaLectoresTiempo::porciones()
{
    QFETCH(QString, texto);
    QFETCH(double, duracion);
    QFETCH(QString, esperado);
    QCOMPARE(escribir(leerPorcionesDelVideo(texto, duracion)), esperado);
}

void PruebaLectoresTiempo::mitadSinDecirCual_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("esperado");

    // The answer is true when the text asks to cut at the half and does not say which side to
    // keep. The rows that give false each break one part of that.
    QTest::newRow("recorta a la mitad") << "Recorta a la mitad" << true;
    QTest::newRow("corta en la mitad") << "corta el video en la mitad" << true;
    QTest::newRow("dice cual") << "corta por la mitad y deja la primera" << false;
    QTest::newRow("ultima") << "recorta a la mitad, la última" << false;
    // Dividing keeps both halves, so there is no side left to ask about. In the next row
    // "divídelo" settles it even though "córtalo" is there as well.
    QTest::newRow("divide") << "divide a la mitad" << false;
    QTest::newRow("divide con tilde") << "DIVÍDELO y córtalo por la mitad" << false;
    QTest::newRow("sin cortar") << "pon un texto a la mitad" << false;
    QTest::newRow("sin la mitad") << "recorta el final" << false;
}

void PruebaLectoresTiempo::mitadSinDecirCual()
{
    QFETCH(QString, texto);
    QFETCH(bool, esperado);
    QCOMPARE(detectarMitadSinDecirCual(texto), esperado);
}

void PruebaLectoresTiempo::bloques_data()
{
    QTest::addColumn<QString>("patron");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("tiempo");
    QTest::addColumn<QStringList>("capturas");
    QTest::addColumn<bool>("hayCapturas");

    // Each row goes through two helpers: one reads a time from what the pattern captures, the
    // other returns the captures as plain text. Here "1:30" stays as typed in the list and becomes
    // 90 as a time.
    QTest::newRow("reloj") << "en (\\S+)" << "en 1:30" << "90" << QStringList{"1:30"} << true;
    QTest::newRow("coma") << "en (\\S+)" << "en 2,25" << "2.25" << QStringList{"2,25"} << true;
    // The pattern matches but the capture is no number, so there is no time while the captures are
    // still returned.
    QTest::newRow("no es numero") << "en (\\S+)" << "en casa" << "nada" << QStringList{"casa"} << true;
    // The optional first group takes no part in the match and is left out of the list. The
    // captures after it move up, so "b" is at index 0 and an index does not tell the group number.
    QTest::newRow("grupo ausente sube los siguientes") << "(a)?(b)(c)" << "bc" << "nada"
                                                       << QStringList{"b", "c"} << true;
    // No match gives no list at all, which differs from a list without elements. The empty column
    // is a filler that the test does not compare.
    QTest::newRow("sin coincidencia") << "(\\d+)" << "nada" << "nada" << QStringList{} << false;
    // The parenthesis is left open, so the pattern is not valid. Both helpers answer with nothing,
    // as they do for a text that does not match.
    QTest::newRow("patron roto") << "(\\d+" << "12" << "nada" << QStringList{} << false;
    QTest::newRow("distingue mayusculas") << "(X)" << "x" << "nada" << QStringList{} << false;
}

void PruebaLectoresTiempo::bloques()
{
    QFETCH(QString, patron);
    QFETCH(QString, texto);
    QFETCH(QString, tiempo);
    QFETCH(QStringList, capturas);
    QFETCH(bool, hayCapturas);
    QCOMPARE(escribir(leerTiempoConPatron(patron, texto)), tiempo);
    const std::optional<QStringList> leidas = leerCapturas(patron, texto);
    QCOMPARE(leidas.has_value(), hayCapturas);
    if (leidas)
        QCOMPARE(*leidas, capturas);
}

void PruebaLectoresTiempo::reglaDeNumeros_data()
{
    QTest::addColumn<QString>("lector");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("leido");

    // A number is the whole text read as C reads a decimal, after a comma becomes a point.
    QTest::newRow("signo") << "patron" << "t=+2" << "2";
    QTest::newRow("punto") << "patron" << "t=1.5" << "1.5";
    QTest::newRow("coma") << "patron" << "t=1,5" << "1.5";
    // Exponents count, 1e1 being 10, and so do hexadecimal digits in the next row, 0x10 being 16.
    QTest::newRow("exponente") << "patron" << "t=1e1" << "10";
    QTest::newRow("hexadecimal") << "patron" << "t=0x10" << "16";
    // A blank on either side spoils the number. A plain C conversion would skip the one in front,
    // so the reader has to reject it itself.
    QTest::newRow("espacio delante") << "patron" << "t= 2" << "nada";
    QTest::newRow("espacio detrás") << "patron" << "t=2 " << "nada";
    QTest::newRow("tabulador delante") << "patron" << "t=\t3" << "nada";
    QTest::newRow("vacío") << "patron" << "t=" << "nada";
    // Each side of the colon follows the same rule: 1 × 60 + 5 = 65. That is why the blank in the
    // next row is refused and the plus sign after it is allowed.
    QTest::newRow("reloj") << "patron" << "t=1:05" << "65";
    QTest::newRow("reloj con espacio") << "patron" << "t=1: 05" << "nada";
    QTest::newRow("reloj con signo") << "patron" << "t=+1:05" << "65";
    // Digits of other scripts are no number, wherever a reader's pattern lets them through.
    QTest::newRow("momento, dígitos anchos") << "momento" << "en el segundo ３" << "nada";
    QTest::newRow("momento, reloj árabe") << "momento" << "en el ١:٠٥" << "nada";
    QTest::newRow("duración, dígitos anchos") << "duracion" << "durante ３ segundos" << "nada";
    // The expected text is "" here and not "nada", because ranges and portions are written through
    // the other overloads.
    QTest::newRow("rango, dígitos anchos") << "rango" << "del ３ al ８" << "";
    QTest::newRow("fracción, dígitos anchos") << "fraccion" << "quita ３/４" << "nada";
    QTest::newRow("porción, dígitos anchos") << "porcion" << "los primeros ３ segundos" << "";
    // Counterpart of the row above: with an ASCII 3 the same sentence is read, so it was the digit
    // that made the other one fail.
    QTest::newRow("porción, dígitos") << "porcion" << "los primeros 3 segundos" << "Los primeros 3 s 0-3";
}

// Every reader of times and amounts reads its numbers by the one rule.
void PruebaLectoresTiempo::reglaDeNumeros()
{
    QFETCH(QString, lector);
    QFETCH(QString, texto);
    QFETCH(QString, leido);
    QString r;
    // This pattern hands over everything after "t=" as it is, so blanks, tabs and signs reach the
    // number rule untouched. The last branch below has no name check: a reader added to the table
    // needs its own branch, or its rows run through leerPorcionesDelVideo.
    if (lector == u"patron")
        r = escribir(leerTiempoConPatron(QStringLiteral("t=(.*)"), texto));
    else if (lector == u"momento")
        r = escribir(leerMomento(texto));
    else if (lector == u"duracion")
        r = escribir(leerDuracion(texto));
    else if (lector == u"rango")
        r = escribir(leerRangoDeTiempo(texto, 60));
    else if (lector == u"fraccion")
        r = escribir(leerFraccion(texto));
    else
        r = escribir(leerPorcionesDelVideo(texto, 60));
    QCOMPARE(r, leido);
}

QTEST_GUILESS_MAIN(PruebaLectoresTiempo)
#include "PruebaLectoresTiempo.moc"
