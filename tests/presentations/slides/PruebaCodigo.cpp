/*
 * Tests a code slide from its text to its pixels: colouring, font size, typing speed, window
 * layout and the painted stage. The colouring tests reduce a coloured text to a list of
 * "kind:text" strings, so a wrong colour, a gap or a wrong split shows up as a plain list
 * difference. Lengths are counted in user-visible characters rather than UTF-16 units, and the
 * typing schedule takes that count, which ties the colouring, the typing and the layout's end time
 * together. The final test paints the same slide half typed and complete, and compares how much
 * ink each picture holds.
 */
#include "design/Fuentes.h"
#include "presentations/document/Paquete.h"
#include "presentations/slides/Codigo.h"
#include "presentations/slides/Escenario.h"
#include "presentations/slides/Vistas.h"
#include "support/RevisarCaptura.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QHash>
#include <QTest>
#include <QTextBoundaryFinder>

#include <memory>
#include <optional>

using namespace Diapositivas;

// QTest stores column values in QVariant, so the optional has to be a known metatype before
// addColumn and QFETCH use it. The macro must stand at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Each token as "kind:text", the kind read from its colour.
QStringList tokens(const TextoResaltado& t)
{
    // The keys are in lower case because QColor::name() returns "#rrggbb" that way. A colour
    // missing from this table turns into "?" in the token, so a palette change fails the
    // comparisons until the table follows it.
    const QHash<QString, QString> tipos{{QStringLiteral("#8f909f"), QStringLiteral("com")},
                                        {QStringLiteral("#e3e2f2"), QStringLiteral("txt")},
                                        {QStringLiteral("#b9c3ff"), QStringLiteral("kw")},
                                        {QStringLiteral("#7fd8ac"), QStringLiteral("str")},
                                        {QStringLiteral("#f3b46b"), QStringLiteral("num")},
                                        {QStringLiteral("#ff9fc0"), QStringLiteral("tag")}};
    QStringList r;
    // End of the text covered so far, in UTF-16 units. The ranges must be contiguous from 0: for
    // "1e5", the ranges (0, 1) and (1, 2) leave fin at 3, the full size. A gap or an overlap
    // replaces the whole list with one message giving the position.
    int fin = 0;
    for (const QTextLayout::FormatRange& f : t.formatos) {
        // Every character stands once, in order.
        if (f.start != fin)
            return {QStringLiteral("hueco en %1").arg(fin)};
        fin = f.start + f.length;
        r.append(tipos.value(f.format.foreground().color().name(), QStringLiteral("?")) + u':' + t.texto.mid(f.start, f.length));
    }
    // Catches text left without a format after the last range, which the loop alone would not
    // notice.
    if (fin != t.texto.size())
        r.append(QStringLiteral("sin color desde %1").arg(fin));
    return r;
}

// Paints the first slide of the package, index 0, at the clock time ahora.
QImage pintar(const std::shared_ptr<const Paquete>& paquete, bool estatico, double ahora)
{
    return pintarEscenarioPrueba(paquete, 0, estatico, ahora);
}

// Mixes keywords, strings, a comment, numbers and tags, and ends in a newline. Three tests share
// it: one cuts it at each character, one takes its first three lines, and one paints it whole, so
// an edit here reaches them all.
const QString muestra = QStringLiteral(
    "import { useState } from \"react\";\n"
    "\n"
    "// Cuenta los clics\n"
    "export default function Contador() {\n"
    "  const [n, setN] = useState(0);\n"
    "  return <button onClick={() => setN(n + 1)}>Clics: {n}</button>;\n"
    "}\n");

} // namespace

// QTest runs the private slots as tests. A slot named like another plus "_data" fills the table
// first, and its partner then runs once per row, reading the columns by name with QFETCH; the
// names and types must match those given to addColumn.
class PruebaCodigo : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other tests, so that the layout and the pictures find the fonts
    // registered.
    void initTestCase() { registrarFuentes(); }

    void colorear_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<std::optional<QString>>("lenguaje");
        QTest::addColumn<bool>("cursor");
        QTest::addColumn<QStringList>("esperados");
        const std::optional<QString> ninguno;
        const auto python = std::optional(QStringLiteral("python"));
        QTest::newRow("vacío") << QString() << ninguno << false << QStringList{};
        QTest::newRow("vacío con cursor") << QString() << ninguno << true << QStringList{QString::fromUtf8("kw:▍")};
        // The comment stops before the newline, which comes out as a plain token of its own.
        QTest::newRow("python: # comenta hasta el fin de línea")
            << QStringLiteral("x = 1 # nota\ny") << python << false
            << QStringList{"txt:x", "txt: ", "txt:=", "txt: ", "num:1", "txt: ", "com:# nota", "txt:\n", "txt:y"};
        // The language name is compared with its case: "Python" does not turn "#" into a comment
        // mark, so the word after it is coloured as ordinary code.
        QTest::newRow("Python con mayúscula: # es un carácter")
            << QStringLiteral("1 # nota") << std::optional(QStringLiteral("Python")) << false
            << QStringList{"num:1", "txt: ", "txt:#", "txt: ", "txt:nota"};
        QTest::newRow("// dentro de una cadena, luego comentario")
            << QStringLiteral("\"http://x\" // nota") << ninguno << false
            << QStringList{"str:\"http://x\"", "txt: ", "com:// nota"};
        QTest::newRow("comilla sin cerrar: hasta el fin de la línea")
            << QStringLiteral("'abc\nd") << ninguno << false << QStringList{"str:'abc", "txt:\n", "txt:d"};
        QTest::newRow("comilla invertida") << QStringLiteral("`a b`c") << ninguno << false << QStringList{"str:`a b`", "txt:c"};
        QTest::newRow("etiqueta de apertura")
            << QStringLiteral("<div class=\"a\">") << ninguno << false
            << QStringList{"tag:<div", "txt: ", "kw:class", "txt:=", "str:\"a\"", "txt:>"};
        QTest::newRow("cierre de etiqueta") << QStringLiteral("</p.x>") << ninguno << false << QStringList{"tag:</p.x", "txt:>"};
        QTest::newRow("menor que entre espacios") << QStringLiteral("a < b") << ninguno << false
                                                  << QStringList{"txt:a", "txt: ", "txt:<", "txt: ", "txt:b"};
        // A "<" and a name that reach the end of the text are not yet a tag; something has to
        // follow the name. While code is being typed, the same characters can therefore change
        // colour when the next one arrives.
        QTest::newRow("etiqueta al final: aún no") << QStringLiteral("<div") << ninguno << false
                                                   << QStringList{"txt:<", "txt:div"};
        // The rule looks at the characters and not at the grammar, so a comparison written without
        // spaces is expected to read as a tag.
        QTest::newRow("menor que seguido de letra en una expresión")
            << QStringLiteral("i<n;") << ninguno << false << QStringList{"txt:i", "tag:<n", "txt:;"};
        // Digits and dots run together as one number, while a letter ends it, as the next row
        // shows with 1e5.
        QTest::newRow("3.14.15 es un número") << QStringLiteral("3.14.15") << ninguno << false << QStringList{"num:3.14.15"};
        QTest::newRow("1e5: número y palabra") << QStringLiteral("1e5") << ninguno << false << QStringList{"num:1", "txt:e5"};
        QTest::newRow("x1 y _tmp: palabras") << QStringLiteral("x1 _tmp") << ninguno << false
                                             << QStringList{"txt:x1", "txt: ", "txt:_tmp"};
        QTest::newRow("palabras clave exactas")
            << QStringLiteral("Return NULL await self this") << ninguno << false
            << QStringList{"txt:Return", "txt: ", "txt:NULL", "txt: ", "kw:await", "txt: ", "kw:self", "txt: ", "kw:this"};
        // Text is walked by grapheme, and "\r\n" is a single grapheme that differs from "\n". It
        // does not end a line here, so the comment runs on into "b"; the next row expects the same
        // of an open string.
        QTest::newRow("retorno y salto: el comentario sigue")
            << QStringLiteral("// a\r\nb") << ninguno << false << QStringList{"com:// a\r\nb"};
        QTest::newRow("retorno y salto: la cadena sigue")
            << QStringLiteral("'a\r\nb") << ninguno << false << QStringList{"str:'a\r\nb"};
        // The "e" and the combining accent U+0301 form one grapheme, so the word must not break
        // between them.
        QTest::newRow("acento combinado: una palabra")
            << QString::fromUtf8("cafe\u0301=1") << ninguno << false
            << QStringList{QString::fromUtf8("txt:cafe\u0301"), "txt:=", "num:1"};
        QTest::newRow("emoji: un carácter") << QString::fromUtf8("\"😀\"+👍") << ninguno << false
                                            << QStringList{QString::fromUtf8("str:\"😀\""), "txt:+", QString::fromUtf8("txt:👍")};
        // The cursor is an extra character added after the text, in the keyword colour.
        QTest::newRow("con cursor") << QStringLiteral("let x") << ninguno << true
                                    << QStringList{"kw:let", "txt: ", "txt:x", QString::fromUtf8("kw:▍")};
    }

    void colorear()
    {
        QFETCH(QString, texto);
        QFETCH(std::optional<QString>, lenguaje);
        QFETCH(bool, cursor);
        QFETCH(QStringList, esperados);
        QCOMPARE(tokens(colorearCodigo(texto, lenguaje, cursor)), esperados);
    }

    // Coloured once and sliced: every typed prefix reads as if coloured afresh.
    void prefijos_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<std::optional<QString>>("lenguaje");
        QTest::newRow("jsx") << muestra << std::optional<QString>();
        QTest::newRow("python") << QStringLiteral("def f(x):  # doble\n    return 'x' * 2.5 if x<y else None\n")
                                << std::optional(QStringLiteral("python"));
        QTest::newRow("retornos y emoji") << QString::fromUtf8("let a = \"😀\";\r\n// fin\r\nawait b") << std::optional<QString>();
    }

    void prefijos()
    {
        QFETCH(QString, codigo);
        QFETCH(std::optional<QString>, lenguaje);
        const CodigoColoreado c(codigo, lenguaje);
        // Finds the cuts independently of the class under test. limites[k] is the UTF-16 offset
        // where the first k characters end. In the emoji row the offsets go 9, 11, 12, 13, 15: the
        // emoji takes two units, and so does "\r\n". toNextBoundary() returns -1 past the end,
        // which stops the loop.
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, codigo);
        QList<qsizetype> limites{0};
        for (qsizetype b = f.toNextBoundary(); b > 0; b = f.toNextBoundary())
            limites.append(b);
        // limites also holds the starting 0, hence one entry more than there are characters.
        QCOMPARE(c.largo(), limites.size() - 1);
        for (qsizetype k = 0; k <= c.largo(); ++k) {
            // The cursor shows on unfinished prefixes, including the empty one, and is gone on the
            // complete text.
            const bool cursor = k < c.largo();
            const TextoResaltado cortado = c.prefijo(k, cursor);
            // Colouring the cut text from scratch is the reference. A plain slice of the finished
            // colours would fail wherever later characters decide the kind, as with "<div" before
            // anything follows it.
            const TextoResaltado nuevo = colorearCodigo(codigo.left(limites[k]), lenguaje, cursor);
            QCOMPARE(cortado.texto, nuevo.texto);
            QCOMPARE(tokens(cortado), tokens(nuevo));
        }
    }

    void tamano_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<qreal>("tamano");
        // The expected sizes fit 470 / (1.5 × lines), held between 14 and 44. Seven lines give
        // 44.8, cut to 44; eight give 470 / 12 = 39.2; 23 give 13.6, raised to 14. A trailing
        // newline opens one more line, so 21 repeats of "a\n" count as 22.
        QTest::newRow("vacío: una línea") << QString() << 44.0;
        QTest::newRow("7 líneas") << QStringLiteral("a\n").repeated(6) + u'a' << 44.0;
        QTest::newRow("8 líneas") << QStringLiteral("a\n").repeated(7) + u'a' << 470.0 / 12;
        QTest::newRow("22 líneas") << QStringLiteral("a\n").repeated(21) << 470.0 / 33;
        QTest::newRow("23 líneas: 14") << QStringLiteral("a\n").repeated(22) << 14.0;
        QTest::newRow("30 líneas") << QStringLiteral("a\n").repeated(29) << 14.0;
        // "\r\n" does not count as a line break here either, in step with the colouring.
        QTest::newRow("retornos y saltos: una línea") << QStringLiteral("a\r\n").repeated(12) << 44.0;
    }

    void tamano()
    {
        QFETCH(QString, codigo);
        QFETCH(qreal, tamano);
        QVERIFY(qFuzzyCompare(Codigo::tamano(codigo), tamano));
    }

    // How many characters each tick adds and how long the typing takes.
    void escritura_data()
    {
        QTest::addColumn<int>("largo");
        QTest::addColumn<int>("paso");
        QTest::addColumn<int>("ticks");
        // The expected steps fit largo / 300 + 1 in integer division: 300 gives 2 and 5000 gives
        // 17. The ticks are the length over the step, rounded up: 5000 / 17 = 294.1 becomes 295.
        QTest::newRow("vacío") << 0 << 1 << 0;
        QTest::newRow("100: uno por tick") << 100 << 1 << 100;
        QTest::newRow("150: uno por tick") << 150 << 1 << 150;
        QTest::newRow("300: dos en 150 ticks") << 300 << 2 << 150;
        QTest::newRow("1000: cuatro en 250 ticks") << 1000 << 4 << 250;
        QTest::newRow("5000: a lo sumo 300 ticks") << 5000 << 17 << 295;
    }

    void escritura()
    {
        QFETCH(int, largo);
        QFETCH(int, paso);
        QFETCH(int, ticks);
        const Codigo::Escritura e{largo};
        QCOMPARE(e.paso(), paso);
        QCOMPARE(e.ticks(), ticks);
        // Nothing during the first 0.7 s; then one step per 1/60 s, up to the length.
        QCOMPARE(e.escritos(0.69, false), 0);
        // With nothing to type, the end is 0 and not 0.7. The checks below assume at least one
        // character: "fewer than largo" one tick before the end could not hold for 0.
        if (largo == 0) {
            QCOMPARE(e.fin(), 0.0);
            return;
        }
        QCOMPARE(e.escritos(0.7 + 1.0 / 60, false), qsizetype(paso));
        // The cap only matters for a row shorter than ten steps.
        QCOMPARE(e.escritos(0.7 + 10.0 / 60, false), std::min<qsizetype>(largo, 10 * paso));
        // Together with the next check this pins the end to the exact tick. For 5000, 294 steps of
        // 17 have written 4998 characters, and the 295th completes the text.
        QVERIFY(e.escritos(e.fin() - 1.0 / 60, false) < largo);
        QCOMPARE(e.escritos(e.fin(), false), qsizetype(largo));
        QCOMPARE(e.escritos(1000, false), qsizetype(largo));
        // The still look ignores the clock and shows the whole text even at time 0.
        QCOMPARE(e.escritos(0, true), qsizetype(largo));
        QVERIFY(e.fin() <= 0.7 + 5 + 1e-9);
    }

    // The title bar's label, and a window whose size is final from the first frame.
    void ventana_data()
    {
        QTest::addColumn<std::optional<QString>>("archivo");
        QTest::addColumn<std::optional<QString>>("lenguaje");
        QTest::addColumn<QString>("etiqueta");
        // When both are given, the file name wins over the language.
        QTest::newRow("archivo sobre lenguaje") << std::optional(QStringLiteral("app.tsx")) << std::optional(QStringLiteral("python"))
                                                << "app.tsx";
        QTest::newRow("solo lenguaje") << std::optional<QString>() << std::optional(QStringLiteral("python")) << "python";
        QTest::newRow("ninguno") << std::optional<QString>() << std::optional<QString>() << "";
    }

    void ventana()
    {
        QFETCH(std::optional<QString>, archivo);
        QFETCH(std::optional<QString>, lenguaje);
        QFETCH(QString, etiqueta);
        Diapositiva d;
        d.tipo = Tipo::codigo;
        d.titulo = QStringLiteral("Un contador");
        const QString codigo = muestra.section(u'\n', 0, 2);
        d.codigo = codigo;
        d.archivo = archivo;
        d.lenguaje = lenguaje;
        QCOMPARE(Codigo{d}.etiqueta(), etiqueta);
        const Maqueta m = VistaDiapositiva{d, 0}.maquetar(Entorno{});
        // The heading comes first and the code window second; the indices below rely on that
        // order.
        QCOMPARE(m.elementos.size(), 2);
        const Elemento& v = m.elementos.at(1);
        // Full width, entering at 0.2 s, moving until the last character is typed.
        QCOMPARE(v.caja.left(), 140.0);
        QCOMPARE(v.caja.width(), 1640.0);
        QCOMPARE(v.entrada->retraso, 0.2);
        QVERIFY(v.reloj);
        QCOMPARE(v.hasta, Codigo::Escritura{CodigoColoreado(codigo, lenguaje).largo()}.fin());
        // Centred in the room under the heading.
        const qreal arriba = v.caja.top() - m.elementos.at(0).caja.bottom();
        // The room runs from 44 units under the heading down to 970, and the space left above and
        // below the window must match within half a unit. With a gap of 144 under the heading, 100
        // are left above, so the bottom must be at 870.
        QVERIFY2(qAbs((arriba - 44) - (970 - v.caja.bottom())) < 0.5, qPrintable(QStringLiteral("%1 %2").arg(arriba).arg(970 - v.caja.bottom())));

        // The empty code: a window of one line, nothing to type.
        d.codigo.reset();
        // The file and language stay set, so the lower height comes from the code alone: one line
        // against three.
        const Maqueta vacia = VistaDiapositiva{d, 0}.maquetar(Entorno{});
        QCOMPARE(vacia.elementos.at(1).hasta, 0.0);
        QVERIFY(vacia.elementos.at(1).caja.height() < v.caja.height());
    }

    // PNGs to look at: the code mid-typing, in both looks, and complete.
    void capturas()
    {
        Diapositiva d;
        d.tipo = Tipo::codigo;
        d.titulo = QStringLiteral("Un contador en React");
        d.subtitulo = QStringLiteral("Estado con un solo gancho");
        d.codigo = muestra;
        d.archivo = QStringLiteral("Contador.jsx");
        auto paquete = std::make_shared<Paquete>();
        // QImage::save() does not create folders, so the folder has to exist before the first
        // picture is saved.
        QDir().mkpath(QStringLiteral(TAVRO_CAPTURAS));
        const Codigo::Escritura e{CodigoColoreado(muestra, std::nullopt).largo()};
        // The typing starts at 0.7 s and advances 60 ticks a second. The extra millisecond keeps
        // the time off the exact edge of a tick, where rounding could drop a step.
        const double mitad = 0.7 + e.ticks() / 2.0 / 60.0 + 0.001;
        for (const QString& tema : {QStringLiteral("claro"), QStringLiteral("oscuro")}) {
            // The one package is changed in place for each look, so both pictures must be painted
            // before the next turn of the loop.
            paquete->show.marca.tema = tema;
            paquete->show.diapositivas = {d};
            const QImage escribiendo = pintar(paquete, false, mitad);
            const QImage quieta = pintar(paquete, true, 100);
            const QString falla = revisarCaptura(quieta, paquete);
            QVERIFY2(falla.isEmpty(), qPrintable(tema + QStringLiteral(": ") + falla));
            // Half the code written: less ink on the code card than the whole of it. The card's own
            // colour is the commonest one under the heading.
            QHash<QRgb, int> cuantos;
            // Every fourth pixel in both directions is enough to find the commonest colour, at a
            // sixteenth of the reads.
            for (int y = 400; y < 1040; y += 4)
                for (int x = 0; x < 1920; x += 4)
                    ++cuantos[quieta.pixel(x, y)];
            // value() returns 0 for a colour that was not counted, so the first entry visited
            // replaces this starting value.
            QRgb tarjeta = 0;
            for (auto it = cuantos.cbegin(); it != cuantos.cend(); ++it)
                if (it.value() > cuantos.value(tarjeta))
                    tarjeta = it.key();
            // The same area that was sampled above, so the ink is measured against the colour
            // found there.
            const QRect codigo(0, 400, 1920, 640);
            const int mitadTinta = tintaEn(escribiendo, codigo, QColor::fromRgb(tarjeta)).pixeles;
            const int toda = tintaEn(quieta, codigo, QColor::fromRgb(tarjeta)).pixeles;
            // The lower bound matters too: a window that painted no code at all would also have
            // less ink than the full one.
            QVERIFY2(mitadTinta > 0 && mitadTinta < toda, qPrintable(QStringLiteral("%1 / %2").arg(mitadTinta).arg(toda)));
            QVERIFY(escribiendo.save(QStringLiteral(TAVRO_CAPTURAS "/tipo-codigo-escribiendo-%1.png").arg(tema)));
            QVERIFY(quieta.save(QStringLiteral(TAVRO_CAPTURAS "/tipo-codigo-%1.png").arg(tema)));
        }
    }
};

// Supplies main() with the application object that fonts and painting need. The .moc include after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(PruebaCodigo)
#include "PruebaCodigo.moc"
