/*
 * Tests how a slide show written as show.json is decoded, refused, normalized and loaded from a
 * package folder. JSON bytes or a single object go to the decoder, which returns a value or throws
 * FallaShow; Paquete::cargar takes a path instead and reports trouble as ErrorShow with a finished
 * sentence. Most cases are table rows: a slot ending in _data fills the columns and the slot of
 * the same name fetches them once per row. Files are created in temporary folders, so the rows
 * share nothing on disk. The one shared state is the process-wide default locale, fixed before the
 * first test because decoding formats numbers with it.
 */
#include "presentations/document/Paquete.h"
#include "presentations/document/Show.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Expected tail of each unknown-type message, compared character by character in fallas and tipos.
// Adding, renaming or reordering a type in the decoder means changing this text too.
const QString listaDeTipos = QStringLiteral(
    "portada, seccion, frase, cifras, lista, comparacion, linea, grafica, imagen, galeria, codigo, chat, pregunta, unirse, cierre");

// Turns a decoding into one comparable string. Bytes that decode without trouble give "(sin
// falla)", so a fixture that is wrongly accepted shows up as a readable mismatch in the caller's
// QCOMPARE.
QString mensajeDe(const QByteArray& bytes)
{
    try {
        decodificarShow(bytes);
    } catch (const FallaShow& f) {
        return describirErrorShow(f);
    }
    return QStringLiteral("(sin falla)");
}

QStringList tiposDe(const Show& s)
{
    QStringList l;
    for (const Diapositiva& d : s.diapositivas)
        l.append(textoTipo(d.tipo));
    return l;
}

// Creates missing parent folders first, so callers can name a file inside a package that does not
// exist yet. It must return void because a failed QVERIFY does a plain return, which leaves only
// this helper and not the test that called it. The file is closed when f goes out of scope, so its
// content is complete before the caller reads it.
void escribir(const QString& ruta, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class PruebaShow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots. Without a fixed locale, texts made from JSON
    // numbers would depend on the machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void fallas_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("mensaje");
        // The fixture name doubles as the row's tag, so a failure names the JSON file to open.
        const auto fila = [](const char* fixture, const QString& mensaje) { QTest::newRow(fixture) << QString::fromLatin1(fixture) << mensaje; };
        fila("sin-diapositivas", QStringLiteral("show.json · diapositivas: falta este campo"));
        fila("sin-tipo", QStringLiteral("show.json · diapositiva [3].tipo: falta este campo"));
        fila("tipo-inexistente", QStringLiteral("show.json · diapositiva [2].tipo: tipo «Timeline» no existe; los tipos son: ") + listaDeTipos);
        fila("titulo-booleano", QStringLiteral("show.json · diapositiva [1].titulo: se esperaba un texto"));
        fila("titulo-objeto", QStringLiteral("show.json · diapositiva [2].texto: se esperaba un texto"));
        fila("item-titulo-nulo", QStringLiteral("show.json · diapositiva [2].items[2].titulo: está vacío"));
        fila("item-sin-titulo", QStringLiteral("show.json · diapositiva [2].items[1].titulo: falta este campo"));
        fila("decimales-texto", QStringLiteral("show.json · diapositiva [1].decimales: no es del tipo esperado"));
        fila("decimales-fraccion", QStringLiteral("show.json · diapositiva [1].decimales: no es del tipo esperado"));
        fila("tiempo-texto", QStringLiteral("show.json · diapositiva [3].tiempo: no es del tipo esperado"));
        fila("raiz-lista", QStringLiteral("show.json: no es del tipo esperado"));
        fila("medio-sin-ruta", QStringLiteral("show.json · diapositiva [1].imagenes[1].video: falta este campo"));
        fila("cifra-booleana", QStringLiteral("show.json · diapositiva [1].cifras[2].valor: no es del tipo esperado"));
        fila("marca-y-diapositiva", QStringLiteral("show.json · marca.acento: no es del tipo esperado"));
        fila("enlace-sin-url", QStringLiteral("show.json · publico.enlaces[2].url: falta este campo"));
        fila("dos-faltas", QStringLiteral("show.json · diapositiva [2].items: no es del tipo esperado"));
        // The expected sentence is built from the parser's own error for the same bytes, so the
        // row does not depend on the wording or offset Qt reports.
        QJsonParseError error{};
        QJsonDocument::fromJson(leerFixture(QStringLiteral("presentations/no-json.json")), &error);
        fila("no-json", QStringLiteral("show.json: ") + describirFalloJSON(error));
    }
    void fallas()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, mensaje);
        const QByteArray bytes = leerFixture(QStringLiteral("presentations/%1.json").arg(fixture));
        QCOMPARE(mensajeDe(bytes), mensaje);

        // The package reader shows the same sentence.
        QTemporaryDir dir;
        // The same bytes now go through the disk, since cargar takes a path and not a buffer.
        escribir(dir.filePath(QStringLiteral("p.tavroshow/show.json")), bytes);
        // QFAIL is reached only if cargar returns normally. What it throws is ErrorShow, whose
        // mensaje is already the full sentence, while the decoder's FallaShow has to pass through
        // describirErrorShow first.
        try {
            Paquete::cargar(dir.filePath(QStringLiteral("p.tavroshow")));
            QFAIL("se leyó");
        } catch (const ErrorShow& e) {
            QCOMPARE(e.mensaje, mensaje);
        }
    }

    void completa()
    {
        const Show s = decodificarShow(leerFixture(QStringLiteral("presentations/completa.json")));
        QCOMPARE(s.titulo, QStringLiteral("Cómo crecimos"));
        QCOMPARE(s.duracion, 20.0);
        QCOMPARE(s.marca.nombre, QStringLiteral("Acme"));
        QCOMPARE(s.marca.tema, QStringLiteral("oscuro"));
        QCOMPARE(s.marca.acento, QStringLiteral("#445ED9"));
        QCOMPARE(s.publico->preguntas.size(), 3);
        QCOMPARE(s.publico->preguntas.at(1), (PreguntaPublico{QStringLiteral("¿Dos?"), QStringList{QStringLiteral("sí"), QStringLiteral("no")}}));
        QCOMPARE(s.publico->enlaces.size(), 8);
        QCOMPARE(s.publico->enlaces.at(7), (EnlacePublico{QStringLiteral("https://8.example"), QStringLiteral("ocho")}));

        const auto& d = s.diapositivas;
        // Decoding alone keeps the order of the file: unirse stays in seventh place here. Moving
        // it to the front is left to normalizar, as cargarBien shows with the same fixture.
        QCOMPARE(tiposDe(s), (QStringList{"portada", "lista", "lista", "grafica", "cifras", "galeria", "unirse", "pregunta", "comparacion", "chat"}));
        QCOMPARE(d.at(0).titulo, QStringLiteral("Hola\nmundo"));
        // A slide that sets no marca stays empty after decoding; it is not filled in from the
        // show's own marca.
        QCOMPARE(d.at(0).marca, std::nullopt);
        QCOMPARE(d.at(1).items, (QList<Item>{{QStringLiteral("uno"), {}, {}}, {QStringLiteral("dos"), QStringLiteral("detalle"), {}}}));
        // The main key wins over its alternative.
        QCOMPARE(d.at(2).items, (QList<Item>{{QStringLiteral("a"), {}, {}}}));
        QCOMPARE(d.at(2).unidad, QStringLiteral("kg"));
        QCOMPARE(d.at(2).imagen, QStringLiteral("a.png"));
        QCOMPARE(d.at(3).unidad, QStringLiteral("%"));
        QCOMPARE(d.at(3).imagen, QStringLiteral("clip.mov"));
        QCOMPARE(d.at(3).datos, Datos(QStringLiteral("datos/ventas.csv")));
        QCOMPARE(d.at(3).decimales, 2);
        // A value that is plain text is kept in textoValor and leaves numero empty, whereas the
        // next figure has 3.5 in numero.
        QCOMPARE(d.at(4).cifras->at(0).textoValor, QStringLiteral("mucho"));
        QCOMPARE(d.at(4).cifras->at(0).numero, std::nullopt);
        QCOMPARE(d.at(4).cifras->at(1).numero, 3.5);
        QCOMPARE(d.at(4).cifras->at(1).decimales, 1);
        // An entry equal to a default Cifra keeps its place in the list instead of being dropped,
        // so the positions of the others do not shift.
        QCOMPARE(d.at(4).cifras->at(2), Cifra{});
        QCOMPARE(d.at(5).imagenes, (QList<Medio>{{QStringLiteral("uno.png"), {}}, {QStringLiteral("dos.png"), QStringLiteral("Dos")}, {QStringLiteral("tres.mp4"), {}}}));
        QCOMPARE(d.at(6).marca, FirmaMarca::isotipo);
    }

    // Letter case is treated differently for names and aliases: PORTADA is accepted as portada,
    // but the alias sala is refused once written Sala.
    void tipos_data()
    {
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<QString>("tipo"); // empty: refused
        QTest::newRow("mayúsculas") << "PORTADA" << "portada";
        QTest::newRow("alias") << "sala" << "unirse";
        QTest::newRow("alias con acento") << "gráfico" << "grafica";
        QTest::newRow("alias en mayúsculas") << "Sala" << "";
        QTest::newRow("alias con otra caja") << "Timeline" << "";
        QTest::newRow("vacío") << "" << "";
    }
    void tipos()
    {
        QFETCH(QString, escrito);
        QFETCH(QString, tipo);
        // Only one object is decoded, without a surrounding show, so the expected path is just
        // "tipo" and has no slide index as in fallas.
        const QJsonObject o{{QStringLiteral("tipo"), escrito}};
        if (tipo.isEmpty()) {
            try {
                decodificarDiapositiva(o);
                QFAIL("se aceptó");
            } catch (const FallaShow& f) {
                QCOMPARE(f.clase, FallaShow::Clase::corrupto);
                QCOMPARE(describirErrorShow(f), QStringLiteral("show.json · tipo: tipo «%1» no existe; los tipos son: ").arg(escrito) + listaDeTipos);
            }
        } else {
            QCOMPARE(textoTipo(decodificarDiapositiva(o).tipo), tipo);
        }
    }

    // A JSON number where text is expected is accepted and written in the default locale. In en_US
    // 1500 becomes "1,500"; in es_ES 1234.5 becomes "1234,5", because Spanish leaves four-digit
    // integers ungrouped.
    void numeroComoTexto_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("numero");
        QTest::addColumn<QString>("texto");
        QTest::newRow("entero en_US") << "en_US" << 1500.0 << "1,500";
        QTest::newRow("fracción en_US") << "en_US" << 2.5 << "2.5";
        QTest::newRow("fracción es_ES") << "es_ES" << 1234.5 << "1234,5";
    }
    void numeroComoTexto()
    {
        QFETCH(QString, locale);
        QFETCH(double, numero);
        QFETCH(QString, texto);
        // Has to be set before decoding, since the text is produced there and not when it is read.
        QLocale::setDefault(QLocale(locale));
        const Diapositiva d = decodificarDiapositiva(QJsonObject{{QStringLiteral("tipo"), QStringLiteral("frase")}, {QStringLiteral("texto"), numero}});
        // Restored before the comparison: a failing QCOMPARE returns at once and would leave the
        // row's locale in place for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(d.texto, texto);
    }

    void pasos_data()
    {
        // Rows need explicit QByteArray and qint64 values, because Qt Test requires the streamed
        // type to match the column; a bare literal would arrive as QString or int.
        QTest::addColumn<QByteArray>("diapositiva");
        QTest::addColumn<qint64>("pasos");
        // A list counts one step per item, so four items give 4, and "revelar":false brings that
        // down to 0.
        QTest::newRow("lista de cuatro") << QByteArray(R"({"tipo":"lista","items":["a","b","c","d"]})") << qint64(4);
        QTest::newRow("lista sin revelar") << QByteArray(R"({"tipo":"lista","items":["a","b","c","d"],"revelar":false})") << qint64(0);
        QTest::newRow("comparación de una") << QByteArray(R"({"tipo":"comparacion","columnas":[{"titulo":"x"}]})") << qint64(0);
        // Three milestones give 2 steps, one fewer than their number, unlike a list, where each
        // item counts.
        QTest::newRow("línea de tres") << QByteArray(R"({"tipo":"linea","hitos":[{"fecha":"1","titulo":"a"},{"fecha":"2","titulo":"b"},{"fecha":"3","titulo":"c"}]})") << qint64(2);
        // What counts is that respuesta is present, not its value: 0 is a valid answer and still
        // gives one step. A test for non-zero would lose it.
        QTest::newRow("pregunta con respuesta 0") << QByteArray(R"({"tipo":"pregunta","respuesta":0})") << qint64(1);
        QTest::newRow("pregunta sin respuesta") << QByteArray(R"({"tipo":"pregunta"})") << qint64(0);
        // The type decides, so items on a portada add no steps.
        QTest::newRow("portada") << QByteArray(R"({"tipo":"portada","items":["a"]})") << qint64(0);
    }
    void pasos()
    {
        QFETCH(QByteArray, diapositiva);
        QFETCH(qint64, pasos);
        // Malformed JSON in a row would give an empty object here, and the failure would then be
        // about the absent tipo rather than about syntax.
        QCOMPARE(decodificarDiapositiva(QJsonDocument::fromJson(diapositiva).object()).contarPasos(), pasos);
    }

    // Titles serve as markers to trace the order. Only the first unirse moves to the front and the
    // rest keep their relative order: 0 1 2 3 4 with unirse at 2 and 4 becomes 2 0 1 3 4. The type
    // may be written as an alias (qr) or in capitals. With no unirse at all, even in an empty
    // show, a slide with a default title is inserted.
    void normalizar_data()
    {
        QTest::addColumn<QByteArray>("show");
        QTest::addColumn<QStringList>("titulos");
        QTest::newRow("unirse al final") << QByteArray(R"({"diapositivas":[{"tipo":"portada","titulo":"p"},{"tipo":"lista","titulo":"l"},{"tipo":"unirse","titulo":"u"}]})")
                                         << QStringList{"u", "p", "l"};
        QTest::newRow("dos unirse") << QByteArray(R"({"diapositivas":[{"tipo":"portada","titulo":"0"},{"tipo":"portada","titulo":"1"},{"tipo":"qr","titulo":"2"},{"tipo":"portada","titulo":"3"},{"tipo":"UNIRSE","titulo":"4"}]})")
                                    << QStringList{"2", "0", "1", "3", "4"};
        QTest::newRow("sin unirse") << QByteArray(R"({"diapositivas":[{"tipo":"portada","titulo":"p"}]})")
                                    << QStringList{"Síguela desde tu teléfono", "p"};
        QTest::newRow("vacía") << QByteArray(R"({"diapositivas":[]})") << QStringList{"Síguela desde tu teléfono"};
    }
    void normalizar()
    {
        QFETCH(QByteArray, show);
        QFETCH(QStringList, titulos);
        Show s = decodificarShow(show);
        // Checked before normalizar so that the later comparison with Publico{} proves that
        // normalizar filled it in.
        QCOMPARE(s.publico, std::nullopt);
        s.normalizar();
        QStringList leidos;
        for (const Diapositiva& d : s.diapositivas)
            leidos.append(d.titulo.value_or(QString()));
        QCOMPARE(leidos, titulos);
        QCOMPARE(s.diapositivas.at(0).tipo, Tipo::unirse);
        QCOMPARE(s.publico, Publico{});
        // This title marks the rows where the slide was generated; only then is the default
        // subtitle expected.
        if (titulos.first() == QLatin1String("Síguela desde tu teléfono"))
            QCOMPARE(s.diapositivas.at(0).subtitulo, QStringLiteral("Escanea el código. Te enviamos lo que te sirva de esta charla."));
    }

    // An empty diapositivas array is accepted, whereas leaving the field out is refused in fallas.
    // The other fields fall back to defaults, and publico stays empty until normalizar runs.
    void vaciaPorDefecto()
    {
        const Show s = decodificarShow(QByteArray(R"({"diapositivas":[]})"));
        QCOMPARE(s.titulo, QStringLiteral("Presentación"));
        QCOMPARE(s.marca, MarcaShow{});
        QCOMPARE(s.publico, std::nullopt);
    }

    // The message names the file looked for and then the last part of the path given. When that
    // path already points at a JSON file both are the same, hence "otro.json en otro.json".
    void cargar_data()
    {
        QTest::addColumn<QString>("dado");  // relative to the temporary folder
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("carpeta sin show.json") << "vacia.tavroshow" << "No encuentro show.json en vacia.tavroshow.";
        QTest::newRow("show.json que no existe") << "vacia.tavroshow/otro.json" << "No encuentro otro.json en otro.json.";
        QTest::newRow("una tubería") << "tubo.tavroshow" << "No encuentro show.json en tubo.tavroshow.";
    }
    void cargar()
    {
        QFETCH(QString, dado);
        QFETCH(QString, mensaje);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("vacia.tavroshow"));
        QDir(dir.path()).mkpath(QStringLiteral("tubo.tavroshow"));
        // A FIFO would block a plain read forever.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("tubo.tavroshow/show.json"))).constData(), 0600), 0);
        try {
            Paquete::cargar(dir.filePath(dado));
            QFAIL("se leyó");
        } catch (const ErrorShow& e) {
            QCOMPARE(e.mensaje, mensaje);
        }
    }

    // The folder and the show.json inside it are equivalent inputs and must give the same package.
    // Having unirse first shows that cargar normalizes, and the count of 10 matches completa, so
    // the slide was moved and not duplicated.
    void cargarBien()
    {
        QTemporaryDir dir;
        const QString carpeta = dir.filePath(QStringLiteral("p.tavroshow"));
        escribir(carpeta + QStringLiteral("/show.json"), leerFixture(QStringLiteral("presentations/completa.json")));
        for (const QString& dado : {carpeta, carpeta + QStringLiteral("/show.json")}) {
            const Paquete p = Paquete::cargar(dado);
            // An absolute path, not a canonical one: resolving links would break this wherever the
            // temporary folder lies behind a symbolic link.
            QCOMPARE(p.carpeta, QFileInfo(carpeta).absoluteFilePath());
            QCOMPARE(p.json, carpeta + QStringLiteral("/show.json"));
            QCOMPARE(p.show.diapositivas.first().tipo, Tipo::unirse);
            QCOMPARE(p.show.diapositivas.size(), 10);
        }
    }

    void resolverRuta_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("archivo");
        QTest::newRow("relativa") << "imagenes/foto.png" << "/pkg/p.tavroshow/imagenes/foto.png";
        QTest::newRow("casa") << "~/fotos/a.png" << QDir::homePath() + "/fotos/a.png";
        QTest::newRow("absoluta") << "/tmp/a.png" << "/tmp/a.png";
    }
    // Works on the text of the path alone; neither the package folder nor the files need to exist.
    void resolverRuta()
    {
        QFETCH(QString, ruta);
        QFETCH(QString, archivo);
        Paquete p;
        p.carpeta = QStringLiteral("/pkg/p.tavroshow");
        QCOMPARE(p.resolverRuta(ruta), archivo);
    }

    void lineaCSV_data()
    {
        QTest::addColumn<QString>("linea");
        QTest::addColumn<bool>("hay");
        QTest::addColumn<QString>("etiqueta");
        QTest::addColumn<double>("valor");
        QTest::addColumn<bool>("destacado");
        // A second field that is not a number yields no point, which is how a header row drops
        // out.
        QTest::newRow("cabecera") << "mes,ventas" << false << "" << 0.0 << false;
        QTest::newRow("simple") << "Enero,10" << true << "Enero" << 10.0 << false;
        QTest::newRow("destacada") << "Marzo,7,1" << true << "Marzo" << 7.0 << true;
        // The line is split at every comma, even between quotes, giving Febrero, "1, 500" and 1.
        // The value is therefore 1 and not 1500, and the third field is 500" instead of the final
        // 1.
        QTest::newRow("comillas no protegen") << "Febrero,\"1,500\",1" << true << "Febrero" << 1.0 << true;
        // With a semicolon as separator, the comma no longer divides fields and is dropped from
        // the number: 2,5 reads as 25, not as 2.5.
        QTest::newRow("punto y coma") << "Marzo;2,5" << true << "Marzo" << 25.0 << false;
        QTest::newRow("tercer campo 0") << "Mayo,3,0" << true << "Mayo" << 3.0 << false;
        QTest::newRow("exponente y espacios") << " \"Junio\" ,\t1e3 " << true << "Junio" << 1000.0 << false;
        QTest::newRow("solo etiqueta") << "Junio" << false << "" << 0.0 << false;
    }
    void lineaCSV()
    {
        QFETCH(QString, linea);
        QFETCH(bool, hay);
        const auto p = Punto::leerLineaCSV(linea);
        // Comes before any use of p->, because reading through an empty optional is undefined;
        // rows without a point stop right after it.
        QCOMPARE(p.has_value(), hay);
        if (!hay)
            return;
        QFETCH(QString, etiqueta);
        QFETCH(double, valor);
        QFETCH(bool, destacado);
        QCOMPARE(p->etiqueta, etiqueta);
        QCOMPARE(p->valor, valor);
        QCOMPARE(p->destacado, destacado);
    }

    void puntosDeArchivo_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: a FIFO; "grande": over the limit
        QTest::addColumn<QStringList>("etiquetas");
        QTest::newRow("fixture") << leerFixture(QStringLiteral("presentations/ventas.csv"))
                                 << QStringList{"Enero", "Marzo", "Febrero", "Abril", "Mayo"};
        // Covers CR, CRLF, U+2028 and vertical tab as line breaks. The literal is cut before d and
        // e because both are hexadecimal digits and would otherwise be absorbed into the preceding
        // \x escape.
        QTest::newRow("saltos raros") << QByteArray("a,1\rb,2\r\nc,3\xe2\x80\xa8" "d,4\x0b" "e,5") << QStringList{"a", "b", "c", "d", "e"};
        // One invalid sequence discards the whole file, including the good line a,1 before it.
        QTest::newRow("no es UTF-8") << QByteArray("a,1\n\xff\xfe,2\n") << QStringList{};
        QTest::newRow("tubería") << QByteArray() << QStringList{};
        QTest::newRow("demasiado grande") << QByteArray("grande") << QStringList{};
    }
    void puntosDeArchivo()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, etiquetas);
        QTemporaryDir dir;
        Paquete p;
        p.carpeta = dir.path();
        const QString ruta = dir.filePath(QStringLiteral("datos/v.csv"));
        QDir().mkpath(dir.filePath(QStringLiteral("datos")));
        if (bytes.isEmpty()) {
            QCOMPARE(::mkfifo(QFile::encodeName(ruta).constData(), 0600), 0);
        } else if (bytes == "grande") {
            // Each line is valid and four bytes long, so size is the only reason for an empty
            // result. Dividing and adding one always passes the limit: with a limit of 10, 10 / 4
            // + 1 gives 3 copies, or 12 bytes.
            QByteArray linea("x,1\n");
            escribir(ruta, linea.repeated(Paquete::maximoCSV / linea.size() + 1));
        } else {
            escribir(ruta, bytes);
        }
        QStringList leidas;
        // Unreadable data gives an empty list and no exception, unlike a missing show.json in
        // cargar, so a chart with bad data does not stop the show from loading.
        for (const Punto& punto : p.leerPuntos(Datos(QStringLiteral("datos/v.csv"))))
            leidas.append(punto.etiqueta);
        QCOMPARE(leidas, etiquetas);
    }

    // Datos holds either a path or the points themselves. Points written inline come back
    // unchanged even though the package folder does not exist; no data and a missing file both
    // give an empty list.
    void puntosSinArchivo()
    {
        Paquete p;
        p.carpeta = QStringLiteral("/no/existe");
        QCOMPARE(p.leerPuntos(std::nullopt), QList<Punto>{});
        QCOMPARE(p.leerPuntos(Datos(QStringLiteral("x.csv"))), QList<Punto>{});
        const QList<Punto> puntos{{QStringLiteral("a"), 1, true}};
        QCOMPARE(p.leerPuntos(Datos(puntos)), puntos);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(PruebaShow)
#include "PruebaShow.moc"
