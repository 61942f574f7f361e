/*
 * Exercises the Bitacora log against real files in a temporary folder: how lines become records,
 * how changes are written back, and what remains after a failed write. Most tests write the
 * starting bytes with escribir, open a Bitacora on them with a virtual clock, make changes, call
 * vaciar and compare the file byte for byte. The call to vaciar matters, because changes are
 * written in the background and a read before it could see an older file. Expected text comes
 * either from literal lines or from lineasFixture and unir, with changed lines encoded again
 * through codificar.
 */
#include "support/DiscoLleno.h"
#include "support/Fixtures.h"
#include "support/RelojVirtual.h"
#include "video/requests/Bitacora.h"
#include "video/requests/CarpetaVideo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using Tipo = Bitacora::Traza::Tipo;
using Veredicto = Bitacora::Registro::Veredicto;
// What a row does to a log after opening its record `id` at 12:00:00 on the clock.
using Pasos = std::function<void(Bitacora&, RelojVirtual&, QUuid)>;
// QTest keeps the cells of a data table by metatype, so a column type such as Pasos has to be
// known to the metatype system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Pasos)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// Fixed and in UTC, so that the expected lines can spell the date out as 2026-01-01T12:00:00Z on a
// machine in any time zone. It has no milliseconds, so a record opened at this instant reads back
// equal to the one in memory.
const QDateTime mediodia(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

QByteArray fixture()
{
    return leerFixture(QStringLiteral("video/registro.jsonl"));
}

// The fixture's lines as a save writes them back: the empty ones dropped.
QList<QByteArray> lineasFixture()
{
    // The newline at the end of a text makes split return one more, empty item, which removeAll
    // takes out. Tests index the result: 0, 2 and 4 are the lines of idPrimero, idPregunta and
    // idUltimo, so a line added to the fixture before them shifts those numbers.
    QList<QByteArray> lineas = fixture().split('\n');
    lineas.removeAll(QByteArray());
    return lineas;
}

// Ends the last line with a newline too, as the log does. An empty list gives no bytes at all,
// whereas a log with nothing to keep writes one newline, so registroVacio spells out its expected
// text instead of using this.
QByteArray unir(const QList<QByteArray>& lineas)
{
    QByteArray texto;
    for (const QByteArray& l : lineas)
        texto += l + '\n';
    return texto;
}

// The checks here return from this helper only: a failure is recorded, but the calling test
// carries on. The file is closed when f goes out of scope, so a log opened afterwards finds the
// bytes in place.
void escribir(const QString& ruta, const QByteArray& bytes)
{
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray leer(const QString& ruta)
{
    QFile f(ruta);
    // A text in place of empty bytes keeps a missing file from passing for an empty one in a
    // comparison.
    if (!f.open(QIODevice::ReadOnly))
        return "(no se pudo leer)";
    return f.readAll();
}

// Keeps the order of the log, so comparing the result checks the order of the records as well as
// which ones were read.
QList<QUuid> ids(const Bitacora& b)
{
    QList<QUuid> lista;
    for (const Bitacora::Registro& r : b.registros())
        lista.append(r.id);
    return lista;
}

// The form ids have in the file: upper case, no braces. QUuid prints braces and lower case by
// default, which would not match the expected lines.
QString texto(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Dates as the file keeps them, to the second.
QList<Bitacora::Registro> alSegundo(QList<Bitacora::Registro> registros)
{
    // A date of 12:00:00.105 loses its 105 ms and becomes 12:00:00.000. The list was taken by
    // value, so the caller's records keep their milliseconds.
    for (Bitacora::Registro& r : registros)
        r.fecha = r.fecha.addMSecs(-r.fecha.time().msec());
    return registros;
}

// The fixture's three readable records in file order, so they are also records 0, 1 and 2 of a log
// that has loaded it. idPregunta is the one still open, without a result.
const QUuid idPrimero = QUuid::fromString(QStringLiteral("6F1C2B9E-3A4D-4E5F-8A7B-1C2D3E4F5A6B"));
const QUuid idPregunta = QUuid::fromString(QStringLiteral("2C3D4E5F-6A7B-4C8D-8E9F-1A2B3C4D5E6F"));
const QUuid idUltimo = QUuid::fromString(QStringLiteral("5F6A7B8C-9DAE-4FB0-81C2-D3E4F5A6B7C8"));

} // namespace

// QTest runs each private slot as a test, once for every row of the slot with the same name plus
// _data. The tests share no log, only the folder and path that init renews, so they do not depend
// on one another's order.
class PruebaBitacora : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> carpeta_;
    // Only a path: init does not create the file, so a test that skips escribir starts with no log
    // on disk.
    QString ruta_;

private slots:
    // Runs before each test function and again before each row of its table. Replacing the pointer
    // deletes the previous folder with its contents, so nothing a row wrote reaches the next one.
    void init()
    {
        carpeta_ = std::make_unique<QTemporaryDir>();
        QVERIFY(carpeta_->isValid());
        ruta_ = carpeta_->filePath(QStringLiteral("registro.jsonl"));
    }

    // Hand-written lines in the file's own form come back byte for byte.
    void lineasDelFixture_data()
    {
        QTest::addColumn<int>("linea");
        QTest::newRow("terminado con marcas") << 0;
        QTest::newRow("pregunta abierta") << 2;
        QTest::newRow("sin vídeo, terminado sin operación") << 4;
    }

    // Goes straight to the record's own functions, because a Bitacora puts an unchanged line back
    // as it was read and would hide a difference in the encoding.
    void lineasDelFixture()
    {
        QFETCH(int, linea);
        const QByteArray l = lineasFixture().at(linea);
        QCOMPARE(Bitacora::Registro::decodificar(l).codificar(), l);
    }

    void cargaElFixture()
    {
        escribir(ruta_, fixture());
        RelojVirtual reloj(mediodia);
        Bitacora b(ruta_, reloj);
        QCOMPARE(ids(b), (QList<QUuid>{idPrimero, idPregunta, idUltimo}));
        const Bitacora::Registro& r = b.registros().first();
        QCOMPARE(r.fecha, QDateTime(QDate(2026, 1, 1), QTime(11, 58), Qt::UTC));
        QCOMPARE(r.video, QStringLiteral("playa.mov"));
        QCOMPARE(r.duracion, 12.5);
        QCOMPARE(r.veredicto, Veredicto::obvio);
        QCOMPARE(r.correcto, QStringLiteral("quitar"));
        QCOMPARE(r.nota, QStringLiteral("Bien leído: «el final» = últimos 2 s / no el inicio"));
        QCOMPARE(r.trazas.first().tipo, Tipo::lectura);
        QCOMPARE(r.trazas.first().ms, 12.75);
        QCOMPARE(r.trazas.last().tipo, Tipo::resultado);
        QCOMPARE(b.registros().at(1).video, QStringLiteral("fiesta de \"Ana\".mp4"));
        QVERIFY(!b.registros().at(1).terminado);
        QVERIFY(!b.registros().at(1).resultado);
        // Records read from a file get no entry among the starts. Later traces on them are
        // therefore measured from their date, as msDesdeElInicio checks.
        QVERIFY(b.inicios().isEmpty());
        QVERIFY(!b.fallaEscritura());
    }

    // Reading alone never writes: a log that could not be read is not replaced by an empty one.
    void leerNoEscribe()
    {
        escribir(ruta_, fixture());
        RelojVirtual reloj(mediodia);
        {
            Bitacora b(ruta_, reloj);
            // Flushing with no change pending must not write. An explicit guardar is different: it
            // writes even when nothing changed, which registroVacio relies on.
            b.vaciar();
        }
        QCOMPARE(leer(ruta_), fixture());
        const QString otra = carpeta_->filePath(QStringLiteral("no-existe.jsonl"));
        {
            // Opened and destroyed at once. The destructor flushes pending changes, and with none
            // pending it must not create the file.
            Bitacora b(otra, reloj);
        }
        QVERIFY(!QFile::exists(otra));
    }

    // The fixture's unreadable lines go back into the file, in their place, after a change.
    void fixtureConservaSusLineasIlegibles()
    {
        escribir(ruta_, fixture());
        RelojVirtual reloj(mediodia);
        Bitacora b(ruta_, reloj);
        b.agregarTraza(idPregunta, Tipo::eleccion, QStringLiteral("Eligió: Un archivo"));
        b.vaciar();
        QList<QByteArray> esperadas = lineasFixture();
        // Only the changed record is encoded again. The lines around it are expected exactly as
        // the fixture has them, readable or not.
        esperadas[2] = b.registros().at(1).codificar();
        QCOMPARE(leer(ruta_), unir(esperadas));
        // The expected line came from codificar itself, so the comparison above would also pass if
        // the trace had been lost in memory. This looks for the trace on its own.
        QVERIFY(esperadas[2].contains(R"("texto":"Eligió: Un archivo","tipo":"eleccion"})"));
    }

    // Each row is a line the log must refuse to read as a record yet keep. Most of them take the
    // good line of idPregunta and spoil one thing, so that the refusal can only come from that
    // change.
    void conservaLineasIlegibles_data()
    {
        QTest::addColumn<QByteArray>("ilegible");
        const QByteArray base = lineasFixture().at(2);
        // replace changes nothing when it does not find the text. The line would then stay a good
        // record and the test would fail on an extra id, so a fixture edit that breaks a row does
        // not go unnoticed.
        const auto cambiar = [&](const char* de, const char* a) {
            QByteArray l = base;
            l.replace(de, a);
            return l;
        };
        QTest::newRow("JSON cortado") << base.left(70);
        QTest::newRow("texto suelto") << QByteArray("hola, esto no es JSON");
        QTest::newRow("un arreglo") << QByteArray("[1,2,3]");
        QTest::newRow("sin terminado") << cambiar(R"("terminado":false,)", "");
        // Renames the key rather than deleting it. An extra key alone is accepted, as
        // lineasQueSeLeen shows, so it is the absence of trazas that spoils the line.
        QTest::newRow("sin trazas") << cambiar(R"("trazas":[)", R"("otras":[)");
        QTest::newRow("tipo de traza desconocido") << cambiar(R"("tipo":"pregunta")", R"("tipo":"aviso")");
        QTest::newRow("traza sin ms") << cambiar(R"("ms":3,)", "");
        QTest::newRow("veredicto desconocido") << cambiar(R"("pedido")", R"("veredicto":"regular","pedido")");
        // QUuid::fromString accepts braces by itself, so the decoder has to be stricter than that
        // function for this row to hold.
        QTest::newRow("id entre llaves") << cambiar(R"("2C3D4E5F-6A7B-4C8D-8E9F-1A2B3C4D5E6F")",
                                                    R"("{2C3D4E5F-6A7B-4C8D-8E9F-1A2B3C4D5E6F}")");
        QTest::newRow("fecha con fracciones") << cambiar("11:59:10Z", "11:59:10.250Z");
        QTest::newRow("fecha sin zona") << cambiar("11:59:10Z", "11:59:10");
        QTest::newRow("mes 13") << cambiar("2026-01-01T", "2026-13-01T");
        // One hour behind UTC, this instant is 10000-01-01T00:59:59Z. The year has four digits as
        // written but five once converted, so looking at the text alone is not enough.
        QTest::newRow("año de cinco cifras en UTC") << cambiar("2026-01-01T11:59:10Z", "9999-12-31T23:59:59-01:00");
        QTest::newRow("duración como texto") << cambiar(R"("duracion":30)", R"("duracion":"30")");
        // A well-formed JSON number, but too large for a double.
        QTest::newRow("duración infinita") << cambiar(R"("duracion":30)", R"("duracion":1e999)");
        QTest::newRow("terminado como número") << cambiar(R"("terminado":false)", R"("terminado":0)");
        QTest::newRow("nota como número") << cambiar(R"("pedido")", R"("nota":7,"pedido")");
        // The bytes FF and FE never occur in UTF-8. Decoding them leniently would put replacement
        // characters in the text and lose the original bytes.
        QTest::newRow("bytes que no son UTF-8") << cambiar("música", "m\xff\xfesica");
        // A carriage return after a record is accepted as a Windows line ending, but alone on a
        // line it is content: the line is not empty, so it is not dropped.
        QTest::newRow("retorno de carro suelto") << QByteArray("\r");
    }

    void conservaLineasIlegibles()
    {
        QFETCH(QByteArray, ilegible);
        // The spoiled line sits between two records, so it has to hold its place while both
        // neighbours are rewritten with other lengths.
        QList<QByteArray> lineas{lineasFixture().at(0), ilegible, lineasFixture().at(4)};
        escribir(ruta_, unir(lineas));
        RelojVirtual reloj(mediodia);
        Bitacora b(ruta_, reloj);
        QCOMPARE(ids(b), (QList<QUuid>{idPrimero, idUltimo}));

        // A change on each side of it.
        b.agregarTraza(idUltimo, Tipo::error, QStringLiteral("después"));
        b.cambiarRegistro(idPrimero, [](Bitacora::Registro& r) { r.nota = std::nullopt; });
        b.vaciar();
        lineas[0] = b.registros().at(0).codificar();
        lineas[2] = b.registros().at(1).codificar();
        QCOMPARE(leer(ruta_), unir(lineas));
        QVERIFY(!lineas[0].contains("\"nota\""));

        // And it is still there for the next start.
        Bitacora otra(ruta_, reloj);
        // Comparable without alSegundo, because both records came from the file and their dates
        // already had whole seconds.
        QCOMPARE(otra.registros(), b.registros());
    }

    // Lines another writer may have left read as records; a change writes them in the log's form.
    void lineasQueSeLeen_data()
    {
        QTest::addColumn<QByteArray>("entrada");
        QTest::addColumn<QByteArray>("salida");
        const QByteArray canonica = lineasFixture().at(2);
        const auto cambiar = [&](const char* de, const char* a) {
            QByteArray l = canonica;
            l.replace(de, a);
            return l;
        };
        QTest::newRow("ya en su forma") << canonica << canonica;
        QTest::newRow("id en minúsculas")
            << cambiar("2C3D4E5F-6A7B-4C8D-8E9F-1A2B3C4D5E6F", "2c3d4e5f-6a7b-4c8d-8e9f-1a2b3c4d5e6f") << canonica;
        // 07:59:10 at four hours behind UTC is 11:59:10Z, the same instant, so the rewritten line
        // has the fixture's own date.
        QTest::newRow("fecha con desfase") << cambiar("11:59:10Z", "07:59:10-04:00") << canonica;
        QTest::newRow("opcionales nulos")
            << cambiar(R"("pedido")", R"("nota":null,"veredicto":null,"resultado":null,"pedido")") << canonica;
        QTest::newRow("clave de más") << cambiar(R"("pedido")", R"("version":2,"pedido")") << canonica;
        // In JSON a slash may be written with or without a backslash and means the same. The log
        // writes it without.
        QTest::newRow("barras escapadas") << cambiar("1/2", "1\\/2") << canonica;
        QTest::newRow("duración con decimales") << cambiar(R"("duracion":30)", R"("duracion":30.0)") << canonica;
        QTest::newRow("espacios") << cambiar(R"(,"pedido":)", R"( , "pedido" : )") << canonica;
        QTest::newRow("fin de línea de Windows") << canonica + '\r' << canonica;
    }

    void lineasQueSeLeen()
    {
        QFETCH(QByteArray, entrada);
        QFETCH(QByteArray, salida);
        escribir(ruta_, entrada + '\n');
        RelojVirtual reloj(mediodia);
        Bitacora b(ruta_, reloj);
        QCOMPARE(ids(b), QList<QUuid>{idPregunta});
        // Untouched, the line goes back as it was read.
        b.guardar();
        b.vaciar();
        QCOMPARE(leer(ruta_), entrada + '\n');
        // The function changes nothing, but the call alone counts as a change to the record, so
        // its line is encoded anew and takes the log's form.
        b.cambiarRegistro(idPregunta, [](Bitacora::Registro&) {});
        b.vaciar();
        QCOMPARE(leer(ruta_), salida + '\n');
    }

    // Each row pairs steps with the exact line they must leave. {R} stands for the record's id and
    // {T0}, {T1} for its traces' ids, which are new on each run and filled in by the test. The
    // keys are in alphabetical order, so a new key belongs at its sorted place.
    void lineasExactas_data()
    {
        QTest::addColumn<Pasos>("pasos");
        QTest::addColumn<QByteArray>("linea");
        // Opens the object and ends in a comma, while pie closes it. A row puts the optional keys
        // between these pieces, where the order of the keys wants them.
        const QByteArray inicio = R"({"duracion":12.5,"fecha":"2026-01-01T12:00:00Z","id":"{R}",)";
        const QByteArray pedido = R"("pedido":"quita el final / 2",)";
        const QByteArray pie = R"("video":"Vídeos de playa.mov"})";

        QTest::newRow("empezar") << Pasos([](Bitacora&, RelojVirtual&, QUuid) {})
                                 << inicio + pedido + R"("terminado":false,"trazas":[],)" + pie;
        QTest::newRow("traza a 1,5 s") << Pasos([](Bitacora& b, RelojVirtual& reloj, QUuid id) {
            reloj.avanzar(std::chrono::milliseconds(1500));
            b.agregarTraza(id, Tipo::lectura, QStringLiteral("«el final» → 0:10–0:12"));
        }) << inicio + pedido
           + R"("terminado":false,"trazas":[{"id":"{T0}","ms":1500,"texto":"«el final» → 0:10–0:12","tipo":"lectura"}],)"
           + pie;
        // The clock stands 250 ms after the start at the first trace and 251 ms at the end.
        // terminar adds a trace of its own with the same text as the result, which is why the line
        // has two.
        QTest::newRow("terminar hecho") << Pasos([](Bitacora& b, RelojVirtual& reloj, QUuid id) {
            reloj.avanzar(std::chrono::milliseconds(250));
            b.agregarTraza(id, Tipo::tavro, QStringLiteral("Tavro: quitar 0,91"));
            reloj.avanzar(std::chrono::milliseconds(1));
            b.terminar(id, QStringLiteral("Listo: quité 0:10–0:12."), QStringLiteral("quitar"));
        }) << inicio + R"("operacion":"quitar",)" + pedido
           + R"("resultado":"Listo: quité 0:10–0:12.","terminado":true,"trazas":[)"
           + R"({"id":"{T0}","ms":250,"texto":"Tavro: quitar 0,91","tipo":"tavro"},)"
           + R"({"id":"{T1}","ms":251,"texto":"Listo: quité 0:10–0:12.","tipo":"resultado"}],)" + pie;
        // With no operation the key is left out altogether, not written as null.
        QTest::newRow("terminar sin operación") << Pasos([](Bitacora& b, RelojVirtual&, QUuid id) {
            b.terminar(id, QStringLiteral("No entendí qué cambiar."), std::nullopt);
        }) << inicio + pedido
           + R"("resultado":"No entendí qué cambiar.","terminado":true,"trazas":[{"id":"{T0}","ms":0,"texto":"No entendí qué cambiar.","tipo":"resultado"}],)"
           + pie;
        // correcto sorts before duracion, so it has to open the object. mid(1) drops the brace
        // that inicio starts with.
        QTest::newRow("marcas del usuario") << Pasos([](Bitacora& b, RelojVirtual&, QUuid id) {
            b.cambiarRegistro(id, [](Bitacora::Registro& r) {
                r.veredicto = Veredicto::mal;
                r.correcto = QStringLiteral("dejar");
                r.palabra = QStringLiteral("deja");
                r.nota = QStringLiteral("quería 1/2");
            });
        }) << R"({"correcto":"dejar",)" + inicio.mid(1) + R"("nota":"quería 1/2","palabra":"deja",)" + pedido
           + R"("terminado":false,"trazas":[],"veredicto":"mal",)" + pie;
        QTest::newRow("nota vacía quita la clave") << Pasos([](Bitacora& b, RelojVirtual&, QUuid id) {
            b.cambiarRegistro(id, [](Bitacora::Registro& r) { r.nota = QStringLiteral("algo"); });
            b.cambiarRegistro(id, [](Bitacora::Registro& r) { r.nota = std::nullopt; });
        }) << inicio + pedido + R"("terminado":false,"trazas":[],)" + pie;
        QTest::newRow("quitar el veredicto") << Pasos([](Bitacora& b, RelojVirtual&, QUuid id) {
            b.cambiarRegistro(id, [](Bitacora::Registro& r) { r.veredicto = Veredicto::bien; });
            b.cambiarRegistro(id, [](Bitacora::Registro& r) { r.veredicto = std::nullopt; });
        }) << inicio + pedido + R"("terminado":false,"trazas":[],)" + pie;
        // Quotes, the line break, the tab and the backslash are escaped, and so the record stays
        // on one line. The emoji is written as plain UTF-8.
        QTest::newRow("texto con comillas y saltos") << Pasos([](Bitacora& b, RelojVirtual&, QUuid id) {
            b.agregarTraza(id, Tipo::regla, QStringLiteral("dijo \"hola\"\n\tC:\\fin 🎬"));
        }) << inicio + pedido
           + "\"terminado\":false,\"trazas\":[{\"id\":\"{T0}\",\"ms\":0,\"texto\":\"dijo \\\"hola\\\"\\n\\tC:\\\\fin 🎬\",\"tipo\":\"regla\"}],"
           + pie;
        // A finished record still takes traces. Its result stays as it was, and the time still
        // counts from the start of the record, here 20 ms, not from the end.
        QTest::newRow("trazas tras terminar") << Pasos([](Bitacora& b, RelojVirtual& reloj, QUuid id) {
            b.terminar(id, QStringLiteral("¿Qué mitad dejo?"), std::nullopt);
            reloj.avanzar(std::chrono::milliseconds(20));
            b.agregarTraza(id, Tipo::eleccion, QStringLiteral("1"));
        }) << inicio + pedido
           + R"("resultado":"¿Qué mitad dejo?","terminado":true,"trazas":[{"id":"{T0}","ms":0,"texto":"¿Qué mitad dejo?","tipo":"resultado"},)"
           + R"({"id":"{T1}","ms":20,"texto":"1","tipo":"eleccion"}],)" + pie;
    }

    void lineasExactas()
    {
        QFETCH(Pasos, pasos);
        QFETCH(QByteArray, linea);
        RelojVirtual reloj(mediodia);
        Bitacora b(ruta_, reloj);
        const QUuid id =
            b.empezar(QStringLiteral("quita el final / 2"), QStringLiteral("Vídeos de playa.mov"), 12.5);
        pasos(b, reloj, id);
        b.vaciar();

        const Bitacora::Registro& r = b.registros().first();
        // The ids are known only after the steps have run, so the template is completed here, in
        // the same upper-case form the file uses.
        linea.replace("{R}", texto(id).toUtf8());
        for (qsizetype k = 0; k < r.trazas.size(); ++k)
            linea.replace("{T" + QByteArray::number(k) + "}", texto(r.trazas.at(k).id).toUtf8());
        QCOMPARE(leer(ruta_), linea + '\n');
        QCOMPARE(r.codificar(), linea);
        // What was written reads back as what memory holds.
        Bitacora otra(ruta_, reloj);
        QCOMPARE(otra.registros(), b.registros());
        // Equal records must have equal hashes, also when one was built in memory and the other
        // read from the file.
        QCOMPARE(qHash(otra.registros().first()), qHash(r));
    }

    void terminarCierraConSuResultado()
    {
        RelojVirtual reloj(mediodia);
        Bitacora b(ruta_, reloj);
        const QUuid id = b.empezar(QStringLiteral("silencia"), QStringLiteral("a.mov"), 3);
        b.agregarTraza(id, Tipo::lectura, QStringLiteral("todo"));
        QVERIFY(!b.buscarRegistro(id)->terminado);
        b.terminar(id, QStringLiteral("Listo: silencié el vídeo."), QStringLiteral("silenciar"));
        const Bitacora::Registro* r = b.buscarRegistro(id);
        QVERIFY(r->terminado);
        QCOMPARE(r->resultado, QStringLiteral("Listo: silencié el vídeo."));
        QCOMPARE(r->operacion, QStringLiteral("silenciar"));
        QCOMPARE(r->trazas.last().tipo, Tipo::resultado);
        // terminar stores its text twice, as the result and as the last trace, and the two must
        // agree.
        QCOMPARE(r->trazas.last().texto, *r->resultado);
        QVERIFY(r->trazas.first().id != r->trazas.last().id);
    }

    void msDesdeElInicio_data()
    {
        QTest::addColumn<bool>("delArchivo");
        QTest::addColumn<int>("espera");
        QTest::addColumn<double>("ms");
        QTest::newRow("recién abierto, 1,5 s") << false << 1500 << 1500.0;
        QTest::newRow("recién abierto, sin esperar") << false << 0 << 0.0;
        // Read from the file: measured from its date, 11:59:58.
        QTest::newRow("leído del archivo, 1,5 s") << true << 1500 << 3500.0;
    }

    void msDesdeElInicio()
    {
        QFETCH(bool, delArchivo);
        QFETCH(int, espera);
        QFETCH(double, ms);
        escribir(ruta_, fixture());
        // The extra 123 ms tell the two ways of measuring apart: they count for a record read from
        // the file, whose date is at 11:59:58.000, but not for one opened at this very moment.
        RelojVirtual reloj(mediodia.addMSecs(123));
        Bitacora b(ruta_, reloj);
        const QUuid id = delArchivo ? idUltimo : b.empezar(QStringLiteral("corta"), QString(), 10);
        QCOMPARE(b.inicios().contains(id), !delArchivo);
        reloj.avanzar(std::chrono::milliseconds(espera));
        b.agregarTraza(id, Tipo::lectura, QStringLiteral("x"));
        // For the record from the file, 11:59:58.000 to 12:00:00.123 is 2123 ms, and the wait adds
        // 1500, giving 3623: the table's 3500 plus 123. For a new record it is just the wait.
        QCOMPARE(b.buscarRegistro(id)->trazas.last().ms, ms + (delArchivo ? 123 : 0));
    }

    // The start is a reading of the clock of its own, taken after the date.
    void inicioEsOtraLectura()
    {
        // Each reading moves this clock on by one millisecond, so the number and order of the
        // readings show in the values. The members are mutable because the reading functions are
        // const.
        struct RelojQueAvanza : RelojServicio {
            mutable QDateTime t = mediodia;
            mutable std::chrono::nanoseconds fino{0};
            QDateTime ahora() const override { return t = t.addMSecs(1); }
            std::chrono::nanoseconds monotonoFino() const override { return fino += std::chrono::milliseconds(1); }
        } reloj;
        Bitacora b(ruta_, reloj);
        const QUuid id = b.empezar(QStringLiteral("corta"), QString(), 10);
        QCOMPARE(b.inicios().value(id), b.buscarRegistro(id)->fecha.addMSecs(1));
        b.agregarTraza(id, Tipo::lectura, QStringLiteral("x"));
        // Exactly 1.0 means one fine reading at the start and one at the trace. A further reading
        // between them would make it 2.0.
        QCOMPARE(b.buscarRegistro(id)->trazas.last().ms, 1.0);
    }

    // Spans keep the fractions of a millisecond the clock gives, in memory and in the file.
    void msConFracciones()
    {
        struct RelojFino : RelojVirtual {
            std::chrono::nanoseconds extra{0};
            std::chrono::nanoseconds monotonoFino() const override { return RelojVirtual::monotonoFino() + extra; }
        } reloj;
        QFile::remove(ruta_);
        QUuid id;
        {
            Bitacora b(ruta_, reloj);
            id = b.empezar(QStringLiteral("corta"), QString(), 10);
            reloj.avanzar(std::chrono::milliseconds(12));
            // Adds 345 microseconds to the 12 ms already passed, so the span is 12.345 ms.
            reloj.extra = std::chrono::microseconds(345);
            b.agregarTraza(id, Tipo::lectura, QStringLiteral("x"));
            QCOMPARE(b.buscarRegistro(id)->trazas.last().ms, 12.345);
        }
        // The log above was never flushed by hand. Leaving its block destroyed it, and the
        // destructor finished the write before this read.
        QVERIFY(leer(ruta_).contains(R"("ms":12.345,)"));
        Bitacora leida(ruta_, reloj);
        QCOMPARE(leida.buscarRegistro(id)->trazas.last().ms, 12.345);
    }

    // An empty optional means no file at all, as opposed to a file with no bytes. Both end as a
    // single newline once saved.
    void registroVacio_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("antes");
        QTest::addColumn<QByteArray>("despues");
        QTest::newRow("sin archivo") << std::optional<QByteArray>() << QByteArray("\n");
        QTest::newRow("archivo vacío") << std::optional<QByteArray>("") << QByteArray("\n");
        QTest::newRow("solo líneas vacías") << std::optional<QByteArray>("\n\n\n") << QByteArray("\n");
        QTest::newRow("solo una línea ilegible") << std::optional<QByteArray>("hola") << QByteArray("hola\n");
        QTest::newRow("sin salto final") << std::optional<QByteArray>(lineasFixture().at(4)) << lineasFixture().at(4) + '\n';
        // The byte order mark is not part of the first line: the record behind it must be written
        // back without the mark.
        QTest::newRow("con marca de orden de bytes")
            << std::optional<QByteArray>("\xEF\xBB\xBF" + lineasFixture().at(4) + '\n') << lineasFixture().at(4) + '\n';
    }

    void registroVacio()
    {
        QFETCH(std::optional<QByteArray>, antes);
        QFETCH(QByteArray, despues);
        if (antes)
            escribir(ruta_, *antes);
        RelojVirtual reloj(mediodia);
        Bitacora b(ruta_, reloj);
        b.guardar();
        b.vaciar();
        QCOMPARE(leer(ruta_), despues);
        QVERIFY(!b.fallaEscritura());
    }

    // Calls without a record change nothing and write nothing.
    void sinRegistroNoCambiaNada_data()
    {
        QTest::addColumn<Pasos>("pasos");
        const QUuid ajeno = QUuid::fromString(QStringLiteral("00000000-1111-4222-8333-444444444444"));
        QTest::newRow("traza sin id") << Pasos([](Bitacora& b, RelojVirtual&, QUuid) {
            b.agregarTraza(std::nullopt, Tipo::lectura, QStringLiteral("x"));
        });
        // Captured by value, because the row runs after this function has returned and its local
        // id is gone.
        QTest::newRow("traza con id ajeno") << Pasos([ajeno](Bitacora& b, RelojVirtual&, QUuid) {
            b.agregarTraza(ajeno, Tipo::lectura, QStringLiteral("x"));
        });
        QTest::newRow("terminar sin id") << Pasos([](Bitacora& b, RelojVirtual&, QUuid) {
            b.terminar(std::nullopt, QStringLiteral("x"), QStringLiteral("quitar"));
        });
        QTest::newRow("terminar con id ajeno") << Pasos([ajeno](Bitacora& b, RelojVirtual&, QUuid) {
            b.terminar(ajeno, QStringLiteral("x"), QStringLiteral("quitar"));
        });
        QTest::newRow("cambiar con id ajeno") << Pasos([ajeno](Bitacora& b, RelojVirtual&, QUuid) {
            b.cambiarRegistro(ajeno, [](Bitacora::Registro& r) { r.nota = QStringLiteral("x"); });
        });
    }

    void sinRegistroNoCambiaNada()
    {
        QFETCH(Pasos, pasos);
        escribir(ruta_, fixture());
        RelojVirtual reloj(mediodia);
        Bitacora b(ruta_, reloj);
        const QList<Bitacora::Registro> antes = b.registros();
        QSignalSpy cambios(&b, &Bitacora::registrosCambio);
        // The null id is only a filler: these rows ignore it and pass their own missing or foreign
        // id.
        pasos(b, reloj, QUuid());
        b.vaciar();
        QVERIFY(cambios.isEmpty());
        QCOMPARE(b.registros(), antes);
        QCOMPARE(leer(ruta_), fixture());
    }

    // A record that cannot be encoded stays out of the file, in memory, and takes no other's place.
    void registroQueNoSeCodifica()
    {
        escribir(ruta_, fixture());
        RelojVirtual reloj(mediodia);
        Bitacora b(ruta_, reloj);
        // JSON has no way to write NaN, so this record cannot become a line until its duration
        // changes.
        const QUuid raro = b.empezar(QStringLiteral("a"), QString(), qQNaN());
        const QUuid bueno = b.empezar(QStringLiteral("b"), QString(), 2);
        b.agregarTraza(raro, Tipo::lectura, QStringLiteral("x"));
        b.vaciar();
        // mid(3) skips the fixture's three records. In memory raro comes before bueno, although
        // only bueno has a line so far.
        QCOMPARE(ids(b).mid(3), (QList<QUuid>{raro, bueno}));
        QList<QByteArray> lineas = lineasFixture();
        lineas.append(b.buscarRegistro(bueno)->codificar());
        QCOMPARE(leer(ruta_), unir(lineas));

        b.cambiarRegistro(raro, [](Bitacora::Registro& r) { r.duracion = 1; });
        b.vaciar();
        // Once it can be encoded, the record appears just before bueno, the last line. That is its
        // place in memory, not the place of the latest change.
        lineas.insert(lineas.size() - 1, b.buscarRegistro(raro)->codificar());
        QCOMPARE(leer(ruta_), unir(lineas));
    }

    void elIdNoCambia()
    {
        RelojVirtual reloj(mediodia);
        Bitacora b(ruta_, reloj);
        const QUuid id = b.empezar(QStringLiteral("a"), QString(), 1);
        b.cambiarRegistro(id, [](Bitacora::Registro& r) {
            // The function receives the whole record and may overwrite the id, but the log must
            // restore it and keep the other changes. Otherwise the id given by empezar would no
            // longer find the record.
            r.id = QUuid::createUuid();
            r.palabra = QStringLiteral("corta");
        });
        QCOMPARE(b.registros().first().id, id);
        QCOMPARE(b.registros().first().palabra, QStringLiteral("corta"));
        b.agregarTraza(id, Tipo::lectura, QStringLiteral("sigue"));
        QCOMPARE(b.registros().first().trazas.first().texto, QStringLiteral("sigue"));
    }

    // Many changes in a row, written while more come: after the flush the file holds all of them.
    void escriturasAgrupadas_data()
    {
        QTest::addColumn<bool>("porDestructor");
        QTest::newRow("vaciar") << false;
        QTest::newRow("destructor") << true;
    }

    void escriturasAgrupadas()
    {
        QFETCH(bool, porDestructor);
        escribir(ruta_, fixture());
        RelojVirtual reloj(mediodia);
        auto b = std::make_unique<Bitacora>(ruta_, reloj);
        QSignalSpy cambios(b.get(), &Bitacora::registrosCambio);
        // Each round makes 18 changes: one start, 15 traces, one end and one note on an older
        // record. That is 720 in all, with no flush between them.
        for (int pedido = 0; pedido < 40; ++pedido) {
            const QUuid id = b->empezar(QStringLiteral("pedido %1").arg(pedido), QStringLiteral("v.mov"), pedido);
            for (int paso = 0; paso < 15; ++paso) {
                reloj.avanzar(std::chrono::milliseconds(7));
                // Runs through the type values 0 to 6. Each has to survive writing and reading for
                // the last comparison to hold.
                b->agregarTraza(id, Tipo(paso % 7), QStringLiteral("paso %1 de %2").arg(paso).arg(pedido));
            }
            b->terminar(id, QStringLiteral("fin %1").arg(pedido), QStringLiteral("quitar"));
            // Rewrites the same early line in every round, so the file must end with the last
            // note, 39, and not with that of some earlier write.
            b->cambiarRegistro(idPregunta, [pedido](Bitacora::Registro& r) { r.nota = QString::number(pedido); });
        }
        QVERIFY(!cambios.isEmpty());
        // Taken before the flush, because the destructor row destroys the log and its list with
        // it.
        const QList<Bitacora::Registro> registros = b->registros();
        QList<QByteArray> lineas = lineasFixture();
        lineas[2] = registros.at(1).codificar();
        // Records 0 to 2 are the fixture's. Only number 1 changed and was replaced above; the new
        // ones, from 3 on, go after all the old lines.
        for (qsizetype k = 3; k < registros.size(); ++k)
            lineas.append(registros.at(k).codificar());

        if (porDestructor)
            b.reset();
        else
            b->vaciar();
        QCOMPARE(leer(ruta_), unir(lineas));
        Bitacora otra(ruta_, reloj);
        // The clock moved in steps of 7 ms, so the dates in memory have milliseconds that the file
        // does not keep. The second request, for one, starts at 12:00:00.105.
        QCOMPARE(otra.registros(), alSegundo(registros));
    }

    void fallaDeEscritura_data()
    {
        QTest::addColumn<QString>("estorbo");  // what stands where the file or its folder should be
        QTest::addColumn<QString>("archivo");
        QTest::newRow("el archivo es una carpeta") << QStringLiteral("registro.jsonl") << QStringLiteral("registro.jsonl");
        QTest::newRow("la carpeta es un archivo") << QStringLiteral("Vídeo") << QStringLiteral("Vídeo/registro.jsonl");
    }

    void fallaDeEscritura()
    {
        QFETCH(QString, estorbo);
        QFETCH(QString, archivo);
        const QString rutaEstorbo = carpeta_->filePath(estorbo);
        const QString ruta = carpeta_->filePath(archivo);
        // With equal names a folder takes the place of the log file. Otherwise a plain file takes
        // the place of its folder. Either way the log cannot be written.
        if (estorbo == archivo)
            QVERIFY(QDir().mkpath(rutaEstorbo));
        else
            escribir(rutaEstorbo, "no soy una carpeta");

        RelojVirtual reloj(mediodia);
        Bitacora b(ruta, reloj);
        QSignalSpy fallas(&b, &Bitacora::fallaEscrituraCambio);
        const QUuid id = b.empezar(QStringLiteral("recorta"), QStringLiteral("a.mov"), 9);
        b.vaciar();
        // No event loop has run since the change, so by the time vaciar returns it must have
        // announced the failure itself.
        QVERIFY(!fallas.isEmpty());
        QVERIFY(b.fallaEscritura());
        // Only the beginning is compared, so the cause after the colon may differ between the two
        // rows.
        QVERIFY2(b.fallaEscritura()->startsWith(QStringLiteral("No pude guardar registro.jsonl: ")),
                 qPrintable(*b.fallaEscritura()));
        // Memory keeps the change; a late notice of the same write changes nothing.
        QCOMPARE(ids(b), QList<QUuid>{id});
        QCoreApplication::processEvents();
        QVERIFY(b.fallaEscritura());

        // Once the way is clear, the next change writes everything and the failure is gone.
        if (estorbo == archivo)
            QVERIFY(QDir(rutaEstorbo).removeRecursively());
        else
            QVERIFY(QFile::remove(rutaEstorbo));
        // Forgets the earlier notices, so that the check below sees the signal sent when the
        // failure goes away.
        fallas.clear();
        b.agregarTraza(id, Tipo::lectura, QStringLiteral("0:00–0:09"));
        b.vaciar();
        QVERIFY(!fallas.isEmpty());
        QVERIFY(!b.fallaEscritura());
        // The whole record is in the file, including the start whose write had failed. In the
        // second row the log also had to create its folder.
        QCOMPARE(leer(ruta), b.registros().first().codificar() + '\n');
    }

    // A disk that refuses the log, with no room at all or room for half of it: the file keeps every
    // line it had, the failure names the disk, and the next change once there is room writes them all.
    void discoLlenoGuardaElRegistro_data()
    {
        QTest::addColumn<int>("limite");
        QTest::newRow("sin sitio") << 0;
        QTest::newRow("cabe la mitad") << 200;
    }
    void discoLlenoGuardaElRegistro()
    {
        QFETCH(int, limite);
        const QString ruta = carpeta_->filePath(QStringLiteral("registro.jsonl"));
        RelojVirtual reloj(mediodia);
        Bitacora b(ruta, reloj);
        const QUuid id = b.empezar(QStringLiteral("recorta el principio"), QStringLiteral("playa.mov"), 42);
        b.agregarTraza(id, Tipo::lectura, QStringLiteral("0:00–0:04"));
        b.vaciar();
        const QByteArray antes = leer(ruta);
        // Makes sure the 200-byte limit is shorter than the file as it stands, so a write under
        // that limit cannot complete.
        QVERIFY(antes.size() > 200);
        {
            // Takes effect until the end of the block. The flush has to be inside it, or the write
            // might happen after there is room again.
            const DiscoLleno disco{rlim_t(limite)};
            b.empezar(QStringLiteral("quita los silencios"), QStringLiteral("playa.mov"), 43);
            b.vaciar();
        }
        QCOMPARE(leer(ruta), antes);
        QCOMPARE(b.fallaEscritura(),
                 std::optional(QStringLiteral("No pude guardar registro.jsonl: el disco no aceptó los datos; quizá está lleno.")));
        // A change to the first record is enough: the second one, opened while the disk refused,
        // is written along with it.
        b.agregarTraza(id, Tipo::lectura, QStringLiteral("0:04–0:09"));
        b.vaciar();
        QVERIFY(!b.fallaEscritura());
        QByteArray todo;
        for (const Bitacora::Registro& r : b.registros())
            todo += r.codificar() + '\n';
        QCOMPARE(leer(ruta), todo);
        QCOMPARE(b.registros().size(), 2);
    }

    // The shared log lives in the video folder and is complete once the application has quit.
    void compartidaSeVaciaAlSalir()
    {
        // Lines that take the worker a while to write, so that writes are under way at the quit.
        QByteArray relleno;
        // A line that starts with a tilde is not JSON, so the log keeps it without making a
        // record. 4000 lines of 1002 bytes give about 4 MB for each write.
        for (int k = 0; k < 4000; ++k)
            relleno += "~" + QByteArray(1000, 'x') + '\n';
        // Must come before the first call to compartida, so that the log finds these lines when it
        // loads. escribir does not create folders, so carpetaVideo() has to exist already.
        escribir(QDir(carpetaVideo()).filePath(QStringLiteral("registro.jsonl")), relleno);
        Bitacora& b = Bitacora::compartida();
        QCOMPARE(&Bitacora::compartida(), &b);
        QCOMPARE(b.ruta(), QDir(carpetaVideo()).filePath(QStringLiteral("registro.jsonl")));
        for (int k = 0; k < 50; ++k) {
            const QUuid id = b.empezar(QStringLiteral("pedido %1").arg(k), QStringLiteral("v.mov"), k);
            b.agregarTraza(id, Tipo::lectura, QStringLiteral("leído %1").arg(k));
            b.terminar(id, QStringLiteral("hecho %1").arg(k), std::nullopt);
        }
        // trimmed removes the final newline, which would otherwise leave an empty item after the
        // 4000 lines.
        QList<QByteArray> lineas = relleno.trimmed().split('\n');
        for (const Bitacora::Registro& r : b.registros())
            lineas.append(r.codificar());
        // The quit is what waits for the file (a fast disk may have finished anyway).
        QVERIFY(QObject::disconnect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &b, &Bitacora::vaciar));
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &b, &Bitacora::vaciar);
        // Waits in the queue until exec is running: a quit called before the loop starts would
        // have no effect and exec would not return.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        // The test never calls vaciar here, so the complete file must come from the flush at
        // aboutToQuit, before exec returns.
        QCOMPARE(leer(b.ruta()), unir(lineas));
    }
};

// Creates a QCoreApplication without a GUI, which the quit test needs for its event loop and the
// aboutToQuit signal. The moc file is included because the class with Q_OBJECT is defined in a
// source file, not a header.
QTEST_GUILESS_MAIN(PruebaBitacora)
#include "PruebaBitacora.moc"
