/*
 * Checks the rules behind the editor's form fields, apart from any interaction with the widgets:
 * keypad input, reading and writing numbers, table rows, lists of lines, Markdown blocks and
 * option choices. Most tests pair a data table with a short function that makes one call and
 * compares the result; the keypad test instead chains several calls. An empty optional recurs as
 * the sign for no value, kept distinct from zero, false or an empty text.
 */
#include "presentations/editor/CampoFilas.h"
#include "presentations/editor/CampoNumero.h"
#include "presentations/editor/CamposTexto.h"
#include "presentations/editor/Elegir.h"

#include <QTest>

#include <optional>

// Lets these types serve as test columns. The macro specialises a Qt template, so it has to stay
// outside the anonymous namespace and before the first use of the types.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<Valor>)

namespace {

// Reads the literal as UTF-8, which the row with non-Latin digits needs.
Valor texto(const char* t) { return Valor::deTexto(QString::fromUtf8(t)); }

// Builds an object value from key and value pairs, to write expected rows briefly.
Valor fila(std::initializer_list<std::pair<const char*, Valor>> pares)
{
    Valor::Objeto o;
    for (const auto& [k, v] : pares)
        o.insert(QString::fromUtf8(k), v);
    return Valor::deObjeto(o);
}

} // namespace

class PruebaReglasCampos : public QObject {
    Q_OBJECT
private slots:
    // The keypad: keys pressed one after another on a starting text.
    void teclado_data()
    {
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<QStringList>("teclas");
        // The most characters the keypad may build up. The rows below show that a minus sign
        // counts towards it and a decimal point does not.
        QTest::addColumn<int>("cifras");
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<QString>("escrito");
        const QString b = Teclado::borrar;
        QTest::newRow("sumar al inicial") << "7" << QStringList{"3"} << 9 << false << "73";
        // A lone zero is replaced by the next digit, so no "05" can appear; a point is added after
        // it instead, as two rows below.
        QTest::newRow("cero reemplazado") << "0" << QStringList{"5"} << 9 << true << "5";
        QTest::newRow("cero por cero") << "0" << QStringList{"0"} << 9 << true << "0";
        QTest::newRow("punto tras cero") << "0" << QStringList{"."} << 9 << true << "0.";
        // A point on an empty text brings its own leading zero, and the second point is ignored.
        QTest::newRow("punto vacio") << "" << QStringList{".", "."} << 9 << true << "0.";
        QTest::newRow("sin decimales") << "" << QStringList{"1", "."} << 9 << false << "1";
        QTest::newRow("limite") << "" << QStringList{"1", "2", "3", "4", "5"} << 4 << false << "1234";
        // The text reaches 12.34, four digits and a point, before the 5 is turned away.
        QTest::newRow("punto no cuenta") << "" << QStringList{"1", "2", ".", "3", "4", "5"} << 4 << true << "12.34";
        QTest::newRow("una cifra") << "" << QStringList{"8", "9"} << 1 << false << "8";
        // A starting text over the limit is kept but cannot grow: 6 is refused, deleting gives
        // 1234, 6 is refused again at exactly four, deleting gives 123, and then 7 fits.
        QTest::newRow("inicial largo") << "12345" << QStringList{"6", b, "6", b, "7"} << 4 << false << "1237";
        // "-3" already takes two of the four places, so 4 and 5 fit and 6 does not.
        QTest::newRow("menos cuenta") << "-3" << QStringList{"4", "5", "6"} << 4 << false << "-345";
        // With decimals off the point key does nothing, but a point already in the text stays and
        // digits still go after it: 2.5 becomes 2.51.
        QTest::newRow("punto heredado") << "2.5" << QStringList{".", "1"} << 9 << false << "2.51";
        QTest::newRow("borrar vacio") << "" << QStringList{b, b} << 9 << false << "";
    }
    void teclado()
    {
        QFETCH(QString, inicial);
        QFETCH(QStringList, teclas);
        QFETCH(int, cifras);
        QFETCH(bool, decimal);
        QFETCH(QString, escrito);
        QString actual = inicial;
        // The keypad keeps no state of its own here: the text returned by one press is the input
        // of the next.
        for (const QString& t : teclas)
            actual = Teclado::pulsar(actual, t, cifras, decimal);
        QCOMPARE(actual, escrito);
    }

    void confirmar_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<std::optional<double>>("numero");
        // A text left unfinished at the point still counts as a number.
        QTest::newRow("punto final") << "12." << std::optional<double>(12);
        QTest::newRow("vacio") << "" << std::optional<double>();
        // Zero is a real value and must not be confused with the empty result of "", "." or "-".
        QTest::newRow("cero") << "0" << std::optional<double>(0);
        QTest::newRow("solo punto") << "." << std::optional<double>();
        QTest::newRow("negativo") << "-3" << std::optional<double>(-3);
        QTest::newRow("decimal") << "0.25" << std::optional<double>(0.25);
        QTest::newRow("solo menos") << "-" << std::optional<double>();
    }
    void confirmar()
    {
        QFETCH(QString, texto);
        QFETCH(std::optional<double>, numero);
        QCOMPARE(confirmarNumero(texto), numero);
    }

    void escribir_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("entero") << 12.0 << "12";
        QTest::newRow("negativo") << -4.0 << "-4";
        QTest::newRow("medio") << 2.5 << "2.5";
        QTest::newRow("decimo") << 0.1 << "0.1";
        // All sixteen digits must come out, with no exponent and no rounding.
        QTest::newRow("grande") << 9007199254740992.0 << "9007199254740992";
    }
    void escribir()
    {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        QCOMPARE(escribirNumero(valor), texto);
    }

    // What a typed text becomes in a text column.
    void textoColumna_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<Valor>("guardado");
        QTest::newRow("12.5") << "valor" << "12.5" << Valor::deNumero(12.5);
        QTest::newRow("-3") << "valor" << "-3" << Valor::deNumero(-3);
        // Leading zeros are lost, since the text is stored as the number 7.
        QTest::newRow("007") << "valor" << "007" << Valor::deNumero(7);
        // Near misses that must stay text exactly as typed: a decimal comma, a percent sign, a
        // missing digit on either side of the point, an exponent, a space or line break at the
        // edges, and digits outside 0 to 9.
        for (const char* t : {"1,5", "12%", ".5", "5.", "1e3", " 12", "12\n", "١٢"})
            QTest::newRow(t) << "valor" << QString::fromUtf8(t) << texto(t);
        // Only the "valor" key turns into a number here; the same kind of text under "titulo"
        // stays text.
        QTest::newRow("otra clave") << "titulo" << "12" << texto("12");
    }
    void textoColumna()
    {
        QFETCH(QString, clave);
        QFETCH(QString, texto);
        QFETCH(Valor, guardado);
        QCOMPARE(guardarTextoColumna(clave, texto), guardado);
    }

    void filas()
    {
        // The order matters: bare texts are read under the first column's key, "titulo".
        const QList<ColumnaEsquema> columnas{{QStringLiteral("titulo"), ColumnaEsquema::Tipo::texto},
                                             {QStringLiteral("destacada"), ColumnaEsquema::Tipo::interruptor}};
        // Bare texts become rows under the first key, and come back as objects.
        const Valor planos = Valor::deLista({texto("a"), texto("b")});
        const QList<Valor::Objeto> leidas = leerFilas(planos, columnas);
        QCOMPARE(leidas.size(), 2);
        QCOMPARE(escribirFilas(leidas), std::optional<Valor>(Valor::deLista({fila({{"titulo", texto("a")}}),
                                                                             fila({{"titulo", texto("b")}})})));
        // Not a list: no rows.
        QVERIFY(leerFilas(texto("x"), columnas).isEmpty());
        QVERIFY(leerFilas(std::nullopt, columnas).isEmpty());
        // Empty entries go, false and unknown keys stay; no rows removes the field.
        Valor::Objeto llena{{QStringLiteral("titulo"), texto("")},
                            {QStringLiteral("destacada"), Valor::deBooleano(false)},
                            {QStringLiteral("otra"), Valor::deLista({})},
                            {QStringLiteral("propia"), Valor::deNumero(3)}};
        // The second row has no entries and is still written, as an empty object, so the number of
        // rows does not change.
        QCOMPARE(escribirFilas({llena, {}}),
                 std::optional<Valor>(Valor::deLista({fila({{"destacada", Valor::deBooleano(false)}, {"propia", Valor::deNumero(3)}}),
                                                      Valor::deObjeto({})})));
        // No rows gives an empty optional, not an empty list.
        QCOMPARE(escribirFilas({}), std::optional<Valor>());
    }

    void lineas_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("lineas");
        QTest::newRow("tres") << "uno\ndos\n  tres \t" << QStringList{"uno", "dos", "tres"};
        // Lines are trimmed before the blank ones are dropped, so one holding only a space goes
        // too.
        QTest::newRow("en blanco") << "uno\n\n \ndos" << QStringList{"uno", "dos"};
        // An empty text gives no lines, where a plain split would give one empty string.
        QTest::newRow("nada") << "" << QStringList{};
    }
    void lineas()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, lineas);
        QCOMPARE(partirLineas(texto), lineas);
    }

    void altoDeLineas()
    {
        // The heights fit 46 plus 22 a line: two lines give 90 and seven give 200. Zero lines get
        // the height of one, 68, and ten stop at 200 instead of reaching 266.
        QCOMPARE(altoLineas(0), 68.0);
        QCOMPARE(altoLineas(2), 90.0);
        QCOMPARE(altoLineas(7), 200.0);
        QCOMPARE(altoLineas(10), 200.0);
    }

    void markdown_data()
    {
        QTest::addColumn<QString>("bloque");
        QTest::addColumn<bool>("titulo");
        QTest::addColumn<QString>("html");
        QTest::newRow("titulo") << "# Mi viaje" << true << "Mi viaje";
        QTest::newRow("dos marcas") << "## Dos" << true << "Dos";
        // A closing mark is dropped even when the block is not a heading.
        QTest::newRow("almohadilla final") << "Fin #" << false << "Fin";
        QTest::newRow("negrita") << "Una **gran** idea" << false << "Una <b>gran</b> idea";
        // Code is escaped as well, so the "<" inside it cannot open a tag.
        QTest::newRow("cursiva y codigo") << "*a* y `x<y`" << false << "<i>a</i> y <code>x&lt;y</code>";
        QTest::newRow("enlace") << "[web](https://tavro.app)" << false << "<a href=\"https://tavro.app\">web</a>";
        QTest::newRow("correo") << "[yo](mailto:a@b.c)" << false << "<a href=\"mailto:a@b.c\">yo</a>";
        // The https and mailto links above become anchors; a file address keeps only its label.
        QTest::newRow("archivo sin enlace") << "[mal](file:///etc/passwd)" << false << "mal";
        QTest::newRow("guion bajo en palabra") << "snake_case_x" << false << "snake_case_x";
        QTest::newRow("sin cerrar") << "**abierto" << false << "**abierto";
        // Lists are not built: the dashes stay and the line break becomes a tag.
        QTest::newRow("lista literal") << "- uno\n- dos" << false << "- uno<br/>- dos";
        QTest::newRow("html escapado") << "<b>no</b>" << false << "&lt;b&gt;no&lt;/b&gt;";
        QTest::newRow("vacio") << "" << false << "";
    }
    void markdown()
    {
        QFETCH(QString, bloque);
        QFETCH(bool, titulo);
        QFETCH(QString, html);
        const BloqueMarkdown b = mostrarBloqueMarkdown(bloque);
        QCOMPARE(b.titulo, titulo);
        QCOMPARE(b.html, html);
    }

    // The option the field button shows, and the one the sheet marks.
    void opciones_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<int>("cuantas");
        QTest::addColumn<std::optional<int>>("mostrada");
        QTest::addColumn<std::optional<int>>("marcada");
        QTest::newRow("coincide") << "oscuro" << 3 << std::optional<int>(1) << std::optional<int>(1);
        // With no match the button falls back to the first option, while the sheet marks nothing.
        QTest::newRow("ninguna") << "rosa" << 3 << std::optional<int>(0) << std::optional<int>();
        QTest::newRow("sin opciones") << "" << 0 << std::optional<int>() << std::optional<int>();
    }
    void opciones()
    {
        QFETCH(QString, valor);
        QFETCH(int, cuantas);
        QFETCH(std::optional<int>, mostrada);
        QFETCH(std::optional<int>, marcada);
        const QList<OpcionElegir> todas{{"claro", "Claro", "sunny"}, {"oscuro", "Oscuro", "moon"}, {"", "Automático", {}}};
        // Takes the first `cuantas` options; with 0 the list is empty and there is not even a
        // first one to fall back to.
        const QList<OpcionElegir> opciones = todas.mid(0, cuantas);
        QCOMPARE(Elegir::mostrada(valor, opciones), mostrada);
        QCOMPARE(DialogoOpciones::elegida(valor, opciones), marcada);
    }
};

QTEST_MAIN(PruebaReglasCampos)
#include "PruebaReglasCampos.moc"
