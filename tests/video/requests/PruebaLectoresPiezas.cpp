/*
 * Checks the functions that read Spanish editing requests for a piece number, a count of parts, an
 * end of the video, speech slips, subtitles, an emoji or a mistyped word. Each table slot ending
 * in _data fills rows, and Qt Test then runs the slot of the same name once per row, fetching the
 * values by column name. Optional results are flattened to a plain int or a short word before the
 * comparison, so one column can hold both an answer and the lack of one. Rows share no state and
 * can run alone.
 */
#include "video/model/Plegado.h"
#include "video/requests/LectoresPiezas.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>

namespace {

// -1 stands for nothing in the tables.
int oMenosUno(const std::optional<int>& n)
{
    // The sentinel cannot clash with an answer, because the readers checked through it give
    // zero-based positions or counts of parts.
    return n.value_or(-1);
}

QString escribir(const std::optional<Extremo>& e)
{
    if (!e)
        return QStringLiteral("-");
    // Every value other than Extremo::final is written as "principio", so an enumerator added
    // later would show up under that name until it gets a case here.
    return *e == Extremo::final ? QStringLiteral("final") : QStringLiteral("principio");
}

} // namespace

// Qt Test pairs slots by name: renaming a test without its _data slot leaves it without rows, and
// its QFETCH calls then fail.
class PruebaLectoresPiezas : public QObject {
    Q_OBJECT
private slots:
    void pedazoPorOrden_data();
    void pedazoPorOrden();
    void numeroDePartes_data();
    void numeroDePartes();
    void principioOFinal_data();
    void principioOFinal();
    void equivocaciones_data();
    void equivocaciones();
    void subtitulos_data();
    void subtitulos();
    void emoji_data();
    void emoji();
    void distancia_data();
    void distancia();
    void parecida_data();
    void parecida();
    void errata_data();
    void errata();
};

void PruebaLectoresPiezas::pedazoPorOrden_data()
{
    // The type given here must be the one QFETCH names in the test, and each row must stream its
    // values in the order of the columns.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("piezas");
    QTest::addColumn<int>("esperado");

    // The answer is a zero-based position: the second of 4 pieces is 1.
    QTest::newRow("segundo") << "quita el segundo trozo" << 4 << 1;
    // "última" depends on the number of pieces: 3 when there are 4, and 1 when there are 2, as in
    // the next row.
    QTest::newRow("ultima") << "la última parte" << 4 << 3;
    QTest::newRow("ultimo sin tilde") << "quita el ultimo segmento" << 2 << 1;
    QTest::newRow("mayusculas") << "La ÚLTIMA Parte" << 4 << 3;
    // The accent is typed here as a separate combining mark after a plain u, and must read the
    // same as the single letter ú.
    QTest::newRow("tilde descompuesta") << "la u\u0301ltima parte" << 4 << 3;
    // The fifth piece would be position 4, but 4 pieces end at position 3. The reader gives
    // nothing instead of settling for the last one.
    QTest::newRow("quinto de cuatro") << "el quinto clip" << 4 << -1;
    // An ordinal past the end settles it: the number later on is not read.
    QTest::newRow("ordinal fuera manda") << "el tercer trozo, o sea el trozo 1" << 2 << -1;
    // Typed numbers count from one, so 3 becomes position 2. That is also why 0 names no piece
    // further down.
    QTest::newRow("numero") << "el trozo número 3" << 4 << 2;
    QTest::newRow("numero sin tilde") << "el corte numero 1" << 4 << 0;
    QTest::newRow("numero fuera") << "la parte 7" << 4 << -1;
    QTest::newRow("numero cero") << "la parte 0" << 4 << -1;
    // Upper edge: the sixth of six is position 5, the last valid one.
    QTest::newRow("sexto de seis") << "el sexto pedazo" << 6 << 5;
    QTest::newRow("primero") << "quita el primer clip" << 3 << 0;
    // "final" is an end of the video and not an ordinal, and no word for a piece follows it.
    QTest::newRow("sin pieza") << "quita el final" << 4 << -1;
    // The fullwidth 2 would be in range for 4 pieces, so what this row rejects is the kind of
    // digit and not its value.
    QTest::newRow("numero en dígitos anchos") << "la parte ２" << 4 << -1;
}

void PruebaLectoresPiezas::pedazoPorOrden()
{
    QFETCH(QString, texto);
    QFETCH(int, piezas);
    QFETCH(int, esperado);
    QCOMPARE(oMenosUno(leerPedazoPorOrden(texto, piezas)), esperado);
}

void PruebaLectoresPiezas::numeroDePartes_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("esperado");

    QTest::newRow("cifra") << "divide en 3 partes" << 3;
    QTest::newRow("cuartos") << "divídelo en cuartos" << 4;
    QTest::newRow("palabra") << "córtalo EN DOS" << 2;
    // With the row for 25 this brackets the upper limit: 20 parts are accepted, 25 are not.
    QTest::newRow("veinte") << "en 20 trozos" << 20;
    // Number words come from a limited set: "dos" is read and "nueve" is not, though 9 as an
    // amount lies within the limits.
    QTest::newRow("nueve no") << "en nueve partes" << -1;
    QTest::newRow("veinticinco") << "en 25 partes" << -1;
    // One part would be no division at all, so the smallest count accepted in this table is 2.
    QTest::newRow("uno") << "en 1 parte" << -1;
    // Only the first "en" counts, and it is followed by "el".
    QTest::newRow("primer en") << "pon el texto en el centro" << -1;
    // The number does not fit in a 32-bit int. It has to give nothing and not wrap round to some
    // value that looks valid.
    QTest::newRow("demasiado grande") << "en 99999999999 partes" << -1;
    // Whole numbers are ASCII digits only, whatever else the pattern lets through.
    QTest::newRow("dígitos anchos") << "divide en ３ partes" << -1;
    QTest::newRow("dígitos árabes") << "divide en ٣ partes" << -1;
}

void PruebaLectoresPiezas::numeroDePartes()
{
    QFETCH(QString, texto);
    QFETCH(int, esperado);
    QCOMPARE(oMenosUno(leerNumeroDePartes(texto)), esperado);
}

void PruebaLectoresPiezas::principioOFinal_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("al final") << "al final" << "final";
    QTest::newRow("por favor") << "al principio por favor" << "principio";
    QTest::newRow("inicio del video") << "el inicio del vídeo" << "principio";
    // Naming both ends still yields an answer, the end, and not an empty result.
    QTest::newRow("gana el final") << "al final y al principio" << "final";
    QTest::newRow("signos y mayusculas") << "¡Al FINAL!" << "final";
    // The text has to be little more than the answer itself. "primer clip" says more than which
    // end is meant, so the word "final" is not taken on its own.
    QTest::newRow("mas que respuesta") << "quita el final del primer clip" << "-";
    // "finall" is one letter away from "final", but the word that decides must be spelt right. The
    // next row shows that a typo in the words around it is forgiven.
    QTest::newRow("errata no decide") << "al finall" << "-";
    QTest::newRow("errata de relleno") << "silenciaar el comienzo" << "principio";
    QTest::newRow("sin extremo") << "quita todo" << "-";
    // Nothing is left once the signs and blanks are set aside, which must give an empty result and
    // not a default end.
    QTest::newRow("vacio") << " ¿? " << "-";
}

void PruebaLectoresPiezas::principioOFinal()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(escribir(leerPrincipioOFinal(texto)), esperado);
}

void PruebaLectoresPiezas::equivocaciones_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("esperado");

    QTest::newRow("me trabe") << "quita donde me trabé" << true;
    QTest::newRow("errores") << "quita los errores" << true;
    QTest::newRow("mayusculas") << "QUITA LAS MULETILLAS" << true;
    QTest::newRow("los eh") << "saca los eh" << true;
    // The unaccented "trabe" counts when a blank follows it, which keeps it apart from longer
    // words. At the end of the text, in the last row, it does not count, while the accented
    // "trabé" of the first row does.
    QTest::newRow("trabe con espacio") << "donde trabe un poco" << true;
    QTest::newRow("trabajo") << "quita el trabajo" << false;
    QTest::newRow("trabe al final") << "quita donde trabe" << false;
}

void PruebaLectoresPiezas::equivocaciones()
{
    QFETCH(QString, texto);
    QFETCH(bool, esperado);
    QCOMPARE(detectarPedidoEquivocaciones(texto), esperado);
}

void PruebaLectoresPiezas::subtitulos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("esperado");

    QTest::newRow("lo que dice") << "pon lo que dice" << true;
    // The same words asked for subtitles one row up. Between quotes they are text to put on
    // screen, and the three styles of quotes must all have that effect.
    QTest::newRow("comillas angulares") << "pon «lo que dice»" << false;
    QTest::newRow("comillas rectas") << "pon \"lo que dice\"" << false;
    QTest::newRow("comillas curvas") << "pon “lo que dice”" << false;
    QTest::newRow("subtitula") << "subtitula el vídeo" << true;
    QTest::newRow("mayusculas") << "Pon SUBTÍTULOS" << true;
    QTest::newRow("transcribe") << "transcribe lo que hablo" << true;
    QTest::newRow("un texto") << "pon un texto arriba" << false;
}

void PruebaLectoresPiezas::subtitulos()
{
    QFETCH(QString, texto);
    QFETCH(bool, esperado);
    QCOMPARE(detectarPedidoSubtitulos(texto), esperado);
}

void PruebaLectoresPiezas::emoji_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");

    // An emoji typed in the text wins over a keyword, even when the keyword, here "fuego", comes
    // first.
    QTest::newRow("emoji antes que palabra") << "pon fuego y \U0001F680" << "\U0001F680";
    // A thumb and its skin tone are two code points and four UTF-16 units. Taking just the first
    // code point would lose the tone.
    QTest::newRow("tono de piel entero") << "pon \U0001F44D\U0001F3FD aquí" << "\U0001F44D\U0001F3FD";
    // A flag is a pair of regional letters, and half of it would show as a lone letter.
    QTest::newRow("bandera entera") << "pon \U0001F1F5\U0001F1F7" << "\U0001F1F5\U0001F1F7";
    // The heart and the sun show as text by default: the keyword table answers instead.
    QTest::newRow("corazon de texto") << "pon \u2764\uFE0F" << "\u2728";
    QTest::newRow("sol y cohete") << "pon \u2600\uFE0F y un cohete" << "\U0001F680";
    QTest::newRow("corazon") << "pon un corazón" << "\u2764\uFE0F";
    QTest::newRow("estrella") << "una ESTRELLA" << "\u2B50\uFE0F";
    QTest::newRow("gato") << "pon un gato" << "\U0001F431";
    // Both words are keywords. The order of the keyword table decides, not the order in the text,
    // so fire wins although the cat is named first.
    QTest::newRow("orden de la tabla") << "un gato con fuego" << "\U0001F525";
    QTest::newRow("cien") << "pon un 100" << "\U0001F4AF";
    QTest::newRow("por defecto") << "pon una estampa" << "\u2728";
    QTest::newRow("vacio") << "" << "\u2728";
}

void PruebaLectoresPiezas::emoji()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(elegirEmojiDePedido(texto), esperado);
}

void PruebaLectoresPiezas::distancia_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("esperado");

    // Two neighbouring letters swapped count as one edit; without that rule this would be 2.
    QTest::newRow("intercambio") << "quita" << "qutia" << 1;
    QTest::newRow("una de mas") << "quita" << "quitar" << 1;
    QTest::newRow("silenciar") << "silencia" << "silenciar" << 1;
    QTest::newRow("iguales") << "fin" << "fin" << 0;
    QTest::newRow("vacia a") << "" << "abc" << 3;
    QTest::newRow("vacia b") << "abcd" << "" << 4;
    // A swapped pair is not edited again: no transposition across an insertion.
    QTest::newRow("sin cruzar") << "ca" << "abc" << 3;
    // After the shared "qui", "ero" becomes "ta" with two changed letters and one removed: 3
    // edits.
    QTest::newRow("dos cambios") << "quiero" << "quita" << 3;
    // One character however many code units it takes.
    QTest::newRow("emoji con tono") << "a\U0001F44D\U0001F3FDb" << "ab" << 1;
    // Typed decomposed or composed, it is the same letter.
    QTest::newRow("letra descompuesta") << "nin\u0303o" << "niño" << 0;
}

void PruebaLectoresPiezas::distancia()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, esperado);
    QCOMPARE(distanciaDeEdicion(a, b), esperado);
    // The distance must not depend on which word comes first, so each row is checked both ways.
    QCOMPARE(distanciaDeEdicion(b, a), esperado);
}

void PruebaLectoresPiezas::parecida_data()
{
    QTest::addColumn<QString>("palabra");
    QTest::addColumn<QStringList>("palabras");
    QTest::addColumn<bool>("esperado");

    // "pone" is here for its length: it is matched when spelt exactly, but is too short to accept
    // a near miss.
    const QStringList extremos{"fin", "final", "principio", "pone"};
    QTest::newRow("en el conjunto") << "fin" << extremos << true;
    QTest::newRow("corta en el conjunto") << "pone" << extremos << true;
    QTest::newRow("una letra de mas") << "finall" << extremos << true;
    QTest::newRow("intercambio") << "pirncipio" << extremos << true;
    // "finales" is "final" plus two letters, and the tolerance is one edit.
    QTest::newRow("dos de distancia") << "finales" << extremos << false;
    // One edit away from "fin", yet a word this short must match exactly, since at three letters
    // one change easily makes another word.
    QTest::newRow("corta nunca se parece") << "fim" << extremos << false;
    // Members of four characters or fewer do not lend their tolerance either.
    QTest::newRow("miembro corto") << "ponle" << extremos << false;
}

void PruebaLectoresPiezas::parecida()
{
    QFETCH(QString, palabra);
    QFETCH(QStringList, palabras);
    QFETCH(bool, esperado);
    QCOMPARE(palabraParecida(palabra, QSet<QString>(palabras.begin(), palabras.end())), esperado);
}

void PruebaLectoresPiezas::errata_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<bool>("esperado");

    QTest::newRow("falta una") << "qita el final" << "quita" << true;
    // The key may be the start of a longer word: "quitalo" is two letters longer than "quita" and
    // still matches.
    QTest::newRow("prefijo") << "quitalo todo" << "quita" << true;
    QTest::newRow("intercambio qutia") << "qutia" << "quita" << true;
    // The whole word is two edits away, but its first five letters, "quiza", differ from "quita"
    // in one. "quiero" fails in the next row because its beginning already needs two.
    QTest::newRow("una cambiada") << "quizas" << "quita" << true;
    QTest::newRow("quiero") << "quiero" << "quita" << false;
    QTest::newRow("segunda palabra") << "oye, qutia el final" << "quita" << true;
    // The other texts are already lower case and without accents. This one goes through
    // plegarTexto first, so the row covers the folding and the matching together.
    QTest::newRow("plegado") << plegarTexto(QStringLiteral("¡QUÍTALO!")) << "quita" << true;
    QTest::newRow("palabra corta") << "qu ita" << "quita" << false;
    // A three-letter key gives false even when the text holds it exactly, so a caller has to look
    // for short words by other means.
    QTest::newRow("clave corta") << "pon el texto" << "pon" << false;
    QTest::newRow("clave corta errata") << "pn el texto" << "pon" << false;
    QTest::newRow("falta una en borra") << "bora" << "borra" << true;
    // Two edits apart: an i is missing and an l is left over.
    QTest::newRow("cuatro letras") << "fnal" << "fina" << false;
    // The comparison goes word by word, so a key with a blank in it does not match even where the
    // text contains it literally.
    QTest::newRow("varias palabras") << "quita el principio" << "el principio" << false;
}

void PruebaLectoresPiezas::errata()
{
    QFETCH(QString, texto);
    QFETCH(QString, clave);
    QFETCH(bool, esperado);
    QCOMPARE(contienePalabraConErrata(texto, clave), esperado);
}

QTEST_GUILESS_MAIN(PruebaLectoresPiezas)
#include "PruebaLectoresPiezas.moc"
