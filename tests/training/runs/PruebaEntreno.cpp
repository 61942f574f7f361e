/*
 * Checks how an Entreno turns a project folder into the state of a run: its progress record, its
 * log tail, whether its process lives and whether it has stopped. Most tests write files into a
 * temporary folder, have the Entreno read them at once, on a worker or by polling, and compare
 * what it then publishes. The log reader and the process check are static and are also tried
 * alone. Qt Test calls a slot ending in _data first, then the slot it is named after, once per
 * row. Recorded runs come from the folder that TAVRO_FUENTES names, which must be set.
 */
#include "support/Esperar.h"
#include "training/runs/Entreno.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Replaces the whole file, so a second call on the same path plays the part of the trainer's next
// write. QFile closes in its destructor, so the bytes can be read as soon as the call returns. A
// failed QVERIFY marks the test as failed but returns from this helper only, and the caller goes
// on.
void escribir(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// The trailing slash makes the URL name a folder: when a relative name is resolved against a URL
// without it, the last part of the path is replaced instead of extended.
QUrl carpeta(const QTemporaryDir& d)
{
    return QUrl::fromLocalFile(d.path() + u'/');
}

// An unset TAVRO_FUENTES reads as an empty string, and the recorded runs are then looked for in
// /runs/ at the root of the disk.
QString fixture(const QString& nombre)
{
    return qEnvironmentVariable("TAVRO_FUENTES") + QStringLiteral("/runs/") + nombre;
}

// Joins text without escaping, so fase must hold no quotes or backslashes. Without a pid the key
// is left out altogether: "listo" gives {"fase":"listo","paso":5,"total":10}, which is a different
// case from a pid of 0.
QByteArray progresoCon(const QString& fase, std::optional<qint64> pid)
{
    QByteArray json = "{\"fase\":\"" + fase.toUtf8() + "\",\"paso\":5,\"total\":10";
    if (pid)
        json += ",\"pid\":" + QByteArray::number(*pid);
    return json + '}';
}

} // namespace

// There are no fields: folders, watchers and spies are locals of the slots, so a slot or a single
// row can be run alone.
class PruebaEntreno : public QObject {
    Q_OBJECT
private slots:
    // The rows fix the order of the steps. The text is cut into pieces at line feeds, the last n
    // pieces are kept, and the empty ones are dropped after that. Within a piece a carriage return
    // redraws the line, so the text after the last one counts, but returns at the end of a piece
    // erase nothing.
    void colaLog_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("lineas");
        QTest::newRow("lineas vacias fuera") << QByteArray("a\n\nb\n") << 200 << QStringList{"a", "b"};
        // A progress bar drawn three times over itself: 30% is what a terminal would still show.
        QTest::newRow("barra redibujada") << QByteArray("10%\r20%\r30%\nfin\n") << 200 << QStringList{"30%", "fin"};
        // The return before the line feed does not wipe abc, and a piece made of nothing but
        // returns counts as empty.
        QTest::newRow("cr al final") << QByteArray("abc\r\n\r\r\n") << 200 << QStringList{"abc"};
        QTest::newRow("epoca redibujada") << QByteArray("Época 1\rÉpoca 2\r\n") << 200 << QStringList{"Época 2"};
        // No line feed ends this text, so 3 and 4 are the last two pieces and neither place goes
        // to an empty one.
        QTest::newRow("solo las ultimas n") << QByteArray("1\n2\n3\n4") << 2 << QStringList{"3", "4"};
        // The last two pieces are "b" and the empty one after the final line feed.
        QTest::newRow("la pieza vacia cuenta") << QByteArray("a\nb\n") << 2 << QStringList{"b"};
        // The bytes 0xff and 0xfe cannot occur in UTF-8. The log is refused as a whole, so even
        // the valid "a" is not returned.
        QTest::newRow("no es utf8") << QByteArray("a\xff\xfe\n") << 200 << QStringList{};
        // A whole file that starts mid-character is broken, not cut: nothing is skipped.
        QTest::newRow("empieza a medio caracter") << QByteArray("\x89poca\n") << 200 << QStringList{};
        QTest::newRow("vacio") << QByteArray() << 200 << QStringList{};
    }

    void colaLog()
    {
        QFETCH(QByteArray, texto);
        QFETCH(int, n);
        QFETCH(QStringList, lineas);
        QTemporaryDir d;
        const QString ruta = d.filePath(QStringLiteral("log"));
        escribir(ruta, texto);
        QCOMPARE(Entreno::leerColaLog(ruta, n), lineas);
        // A log that is not there gives the same answer as an empty one: no lines.
        QCOMPARE(Entreno::leerColaLog(d.filePath(QStringLiteral("no-existe")), n), QStringList{});
    }

    void colaDeUnLogGrande_data()
    {
        QTest::addColumn<int>("lineas");
        QTest::addColumn<int>("vaciasCada");
        QTest::addColumn<int>("esperadas");
        QTest::addColumn<QString>("primera");
        // 300 lines and their final line feed make 301 pieces. The last 200 are pieces 102 to 301,
        // and piece 301 is empty, which leaves 199 lines starting at línea 102.
        QTest::newRow("300 lineas") << 300 << 0 << 199 << QStringLiteral("línea 102");
        // Every tenth line empty: 20 of the last 200 pieces, and the empty one after the last LF.
        QTest::newRow("con vacias") << 300 << 10 << 179 << QStringLiteral("línea 102");
    }

    void colaDeUnLogGrande()
    {
        QFETCH(int, lineas);
        QFETCH(int, vaciasCada);
        QFETCH(int, esperadas);
        QFETCH(QString, primera);
        QTemporaryDir d;
        QByteArray texto;
        // A vaciasCada of 0 means no empty lines. It is tested before the remainder because i % 0
        // is undefined.
        for (int i = 1; i <= lineas; ++i)
            texto += (vaciasCada && i % vaciasCada == 0 ? QByteArray() : "línea " + QByteArray::number(i)) + '\n';
        escribir(d.filePath(QStringLiteral("log")), texto);
        const QStringList l = Entreno::leerColaLog(d.filePath(QStringLiteral("log")), 200);
        QCOMPARE(l.size(), esperadas);
        QCOMPARE(l.first(), primera);
    }

    // Only the last 64000 bytes are read: one more byte loses the first one.
    void cola64000_data()
    {
        QTest::addColumn<int>("largo");
        QTest::addColumn<QString>("primera");
        QTest::newRow("exactos") << 64000 << QStringLiteral("x");
        QTest::newRow("uno mas") << 64001 << QStringLiteral("y");
    }

    void cola64000()
    {
        QFETCH(int, largo);
        QFETCH(QString, primera);
        QTemporaryDir d;
        QByteArray texto = (largo == 64000 ? QByteArray("x\n") : QByteArray("ay\n"));
        // Fills up to exactly largo bytes with one long second line. For 64001 that is 3 bytes for
        // "ay" and its line feed, 63997 of z and the last line feed; losing the first byte turns
        // "ay" into "y".
        texto += QByteArray(largo - texto.size() - 1, 'z') + '\n';
        QCOMPARE(texto.size(), largo);
        escribir(d.filePath(QStringLiteral("log")), texto);
        QCOMPARE(Entreno::leerColaLog(d.filePath(QStringLiteral("log")), 200).first(), primera);
    }

    // A tail that begins inside "É" drops the broken half instead of the whole log.
    void colaCortadaEnUnCaracter()
    {
        const QString ruta = fixture(QStringLiteral("cola-cortada/entrenamiento.log"));
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.size(), 64001);
        QVERIFY(f.seek(1));
        // "É" is 0xC3 0x89 in UTF-8. The file is one byte longer than the 64000 that are read, so
        // the tail starts at offset 1, on the second half of the letter. These checks guard the
        // fixture: saved with another length, it would no longer exercise the cut.
        QCOMPARE(quint8(f.read(1).at(0)), quint8(0x89));
        QCOMPARE(Entreno::leerColaLog(ruta, 200).size(), 199);
        // With room for every line, the first is the one that followed the cut "É".
        const QStringList todas = Entreno::leerColaLog(ruta, 5000);
        QCOMPARE(todas.size(), 1561);
        QCOMPARE(todas.first(), QStringLiteral("Época 3 · paso 1200 · pérdida 0.4321"));
        QCOMPARE(todas.last(), QStringLiteral("Época 3 · paso 1200 · pérdida 0.43"));
    }

    // A FIFO or a device named as progress file or log is not read: the read would wait for a
    // writer or never end.
    void soloArchivosRegulares()
    {
        QTemporaryDir d;
        const QString fifo = d.filePath(QStringLiteral("tuberia"));
        // Nobody opens the FIFO for writing, so an ordinary open for reading would block for good,
        // while /dev/zero, named as the log, supplies bytes without end.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        escribir(d.filePath(QStringLiteral("consola.json")),
                 QStringLiteral(R"({"progreso": "%1", "log": "/dev/zero"})").arg(fifo).toUtf8());
        Entreno e{Proyecto(carpeta(d))};
        // The direct read and the poll on a worker are both tried. If either opened these files,
        // the test would hang rather than report a wrong value.
        e.leerAhora();
        QVERIFY(!e.progreso());
        QVERIFY(e.log().isEmpty());
        esperar(e.refrescar());
        QVERIFY(!e.progreso());
        QCOMPARE(Entreno::leerColaLog(QStringLiteral("/dev/zero"), 200), QStringList{});
        QCOMPARE(Entreno::leerColaLog(fifo, 200), QStringList{});
    }

    void vida_data()
    {
        QTest::addColumn<std::optional<qint32>>("pid");
        QTest::addColumn<bool>("vivo");
        // The test's own process is one that is sure to be running while the row is checked.
        QTest::newRow("el de la prueba") << std::optional<qint32>(qint32(QCoreApplication::applicationPid())) << true;
        // init belongs to root: kill answers EPERM, the process exists.
        if (::getuid() != 0)
            QTest::newRow("de otro usuario") << std::optional<qint32>(1) << true;
        // The largest 32-bit number lies above the process ids that Linux and macOS hand out, so
        // no process has it.
        QTest::newRow("terminado") << std::optional<qint32>(2147483647) << false;
        // 0 and -1 name process groups, not a run.
        QTest::newRow("cero") << std::optional<qint32>(0) << false;
        QTest::newRow("menos uno") << std::optional<qint32>(-1) << false;
        // To kill, a negative number means a process group, and the test may well lead a group
        // with its own pid. Asking about it could succeed, yet the expected answer is false.
        QTest::newRow("negativo") << std::optional<qint32>(-qint32(QCoreApplication::applicationPid())) << false;
        QTest::newRow("sin pid") << std::optional<qint32>() << false;
    }

    void vida()
    {
        QFETCH(std::optional<qint32>, pid);
        QFETCH(bool, vivo);
        QCOMPARE(Entreno::procesoVivo(pid), vivo);
    }

    // vivo is false in these rows, so detenido is what tells them apart: true when a record is
    // left with a dead or zero pid, false when the run ended with an error or finished, or when
    // there is no record.
    void fixtures_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("hayProgreso");
        QTest::addColumn<bool>("vivo");
        QTest::addColumn<bool>("detenido");
        QTest::newRow("sin progreso") << "sin-progreso" << false << false << false;
        QTest::newRow("pid muerto") << "pid-muerto" << true << false << true;
        QTest::newRow("pid cero") << "pid-cero" << true << false << true;
        QTest::newRow("error") << "error-con-traza" << true << false << false;
        QTest::newRow("terminado") << "terminado-tavro" << true << false << false;
    }

    void fixtures()
    {
        QFETCH(QString, nombre);
        QFETCH(bool, hayProgreso);
        QFETCH(bool, vivo);
        QFETCH(bool, detenido);
        Entreno e{Proyecto(QUrl::fromLocalFile(fixture(nombre) + u'/'))};
        e.leerAhora();
        QCOMPARE(e.progreso().has_value(), hayProgreso);
        QCOMPARE(e.vivo(), vivo);
        QCOMPARE(e.detenido(), detenido);
        // The log does not depend on the record: sin-progreso has no progress and must still give
        // lines.
        QVERIFY(!e.log().isEmpty());
    }

    // A poll reads on a worker and publishes the record, the log and the liveness together.
    void sondeo()
    {
        QTemporaryDir d;
        Entreno e{Proyecto(carpeta(d))};
        escribir(d.filePath(QStringLiteral("entrenamiento.log")), "uno\ndos\n");
        // First poll, with a log but no record: the log is published alone, and a run without a
        // record is neither alive nor stopped.
        esperar(e.refrescar());
        QVERIFY(!e.progreso());
        QVERIFY(!e.vivo());
        QVERIFY(!e.detenido());
        QCOMPARE(e.log(), (QStringList{"uno", "dos"}));

        // The path is asked of the project, so the test writes wherever its settings place the
        // progress file.
        const QString progreso = e.proyecto().resolverRuta(e.proyecto().progreso).toLocalFile();
        escribir(progreso, progresoCon(QStringLiteral("entrenando"), QCoreApplication::applicationPid()));
        // The spies are made after the first poll, so they start counting at the change from no
        // record to a live run.
        QSignalSpy progresos(&e, &Entreno::progresoCambio);
        QSignalSpy vidas(&e, &Entreno::vivoCambio);
        // Whoever hears of the new record already sees the new liveness.
        bool juntos = false;
        // Declared after juntos, so it is destroyed first and takes the connection with it; the
        // lambda cannot write to the flag once it is gone.
        QObject oyente;
        connect(&e, &Entreno::progresoCambio, &oyente, [&] { juntos = e.progreso().has_value() && e.vivo(); });
        esperar(e.refrescar());
        QVERIFY(juntos);
        QVERIFY(e.vivo());
        QVERIFY(!e.detenido());
        QCOMPARE(progresos.size(), 1);
        QCOMPARE(vidas.size(), 1);

        // Nothing changed: nobody is told.
        esperar(e.refrescar());
        QCOMPARE(progresos.size(), 1);
        QCOMPARE(vidas.size(), 1);

        // The process is gone: a stopped run.
        escribir(progreso, progresoCon(QStringLiteral("entrenando"), 2147483647));
        esperar(e.refrescar());
        QVERIFY(!e.vivo());
        QVERIFY(e.detenido());

        // Unreadable progress clears the record.
        escribir(progreso, "no es json");
        esperar(e.refrescar());
        QVERIFY(!e.progreso());
    }

    // Without a pid the run does not count as alive, so the phase alone decides. A run left in
    // entrenando was cut short; listo and error are ends of their own.
    void detenido_data()
    {
        QTest::addColumn<QString>("fase");
        QTest::addColumn<bool>("detenido");
        QTest::newRow("entrenando") << "entrenando" << true;
        QTest::newRow("listo") << "listo" << false;
        QTest::newRow("error") << "error" << false;
    }

    void detenido()
    {
        QFETCH(QString, fase);
        QFETCH(bool, detenido);
        QTemporaryDir d;
        Entreno e{Proyecto(carpeta(d))};
        escribir(d.filePath(QStringLiteral("progreso.json")), progresoCon(fase, std::nullopt));
        e.leerAhora();
        QVERIFY(!e.vivo());
        QCOMPARE(e.detenido(), detenido);
    }

    // A poll reads a language-model run's results only once it is listo; a single read always.
    void resultados_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("fase");
        QTest::addColumn<bool>("enSondeo");
        QTest::addColumn<bool>("enLectura");
        QTest::newRow("lenguaje listo") << "lenguaje" << "listo" << true << true;
        QTest::newRow("lenguaje entrenando") << "lenguaje" << "entrenando" << false << true;
        // A project of another type publishes no results, even though its finished record holds
        // the same medidas.
        QTest::newRow("generico listo") << "generico" << "listo" << false << false;
    }

    void resultados()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, fase);
        QFETCH(bool, enSondeo);
        QFETCH(bool, enLectura);
        QTemporaryDir d;
        escribir(d.filePath(QStringLiteral("consola.json")), QStringLiteral(R"({"tipo": "%1"})").arg(tipo).toUtf8());
        escribir(d.filePath(QStringLiteral("progreso.json")),
                 QStringLiteral(R"({"fase": "%1", "resultados": {"medidas": [{"nombre": "m", "antes": 0.1, "despues": 0.2}]}})")
                     .arg(fase)
                     .toUtf8());
        Entreno sondeado{Proyecto(carpeta(d))};
        esperar(sondeado.refrescar());
        QCOMPARE(sondeado.resultados().has_value(), enSondeo);
        // A second watcher on the same folder, so that what the direct read finds cannot be left
        // over from the poll above.
        Entreno leido{Proyecto(carpeta(d))};
        leido.leerAhora();
        QCOMPARE(leido.resultados().has_value(), enLectura);
    }

    // A poll of the project the user left ends after the switch: nothing of that project's run is
    // published under the new one; listeners of the switch already see the new project empty.
    void sondeoDelProyectoAnterior()
    {
        QTemporaryDir a;
        QTemporaryDir b;
        // Run a is alive under the test's own pid, so the record, the log and the liveness all
        // have a value that the switch must clear.
        escribir(a.filePath(QStringLiteral("progreso.json")), progresoCon(QStringLiteral("entrenando"), QCoreApplication::applicationPid()));
        escribir(a.filePath(QStringLiteral("entrenamiento.log")), "de a\n");
        Entreno e{Proyecto(carpeta(a))};
        e.leerAhora();
        QVERIFY(e.progreso());
        QVERIFY(e.vivo());

        // A QCoro task starts running when it is called, so this poll belongs to project a.
        // Keeping the task instead of waiting for it lets the switch come first.
        QCoro::Task<> tardio = e.refrescar();
        bool limpio = false;
        QObject oyente;
        connect(&e, &Entreno::proyectoCambio, &oyente, [&] { limpio = !e.progreso() && e.log().isEmpty() && !e.vivo(); });
        e.cambiarProyecto(Proyecto(carpeta(b)));
        // Checked before any wait: cambiarProyecto has to clear the state and emit its signal
        // before it returns.
        QVERIFY(limpio);
        // A task can be moved but not copied. Waiting for it here lets the late poll run to its
        // end, after which the state must still be that of b.
        esperar(std::move(tardio));
        QCOMPARE(e.proyecto(), Proyecto(carpeta(b)));
        QVERIFY(!e.progreso());
        QVERIFY(e.log().isEmpty());
        QVERIFY(!e.vivo());

        // The late poll of a must not hold back later ones: the next poll reads b's own record.
        escribir(b.filePath(QStringLiteral("progreso.json")), progresoCon(QStringLiteral("listo"), std::nullopt));
        esperar(e.refrescar());
        QCOMPARE(e.progreso()->fase, Fase::listo);
    }

    // Polling starts at once and goes on after a second `vigilar`.
    void vigilarDosVeces()
    {
        QTemporaryDir d;
        escribir(d.filePath(QStringLiteral("progreso.json")), progresoCon(QStringLiteral("entrenando"), std::nullopt));
        Entreno e{Proyecto(carpeta(d))};
        QSignalSpy logs(&e, &Entreno::logCambio);
        e.vigilar();
        e.vigilar();
        // Waits for a first poll while no log exists, so that the log's appearance is a change of
        // its own.
        QTRY_VERIFY(e.progreso().has_value());
        escribir(d.filePath(QStringLiteral("entrenamiento.log")), "a\n");
        // The first change must be counted before the file is written again. Two writes between
        // the same two polls would give one signal, and the wait for the second would run out.
        QTRY_COMPARE_WITH_TIMEOUT(logs.size(), 1, 5000);
        escribir(d.filePath(QStringLiteral("entrenamiento.log")), "a\nb\n");
        QTRY_COMPARE_WITH_TIMEOUT(logs.size(), 2, 5000);
    }
};

// Q_OBJECT is used in a source file, so the moc output has to be included here, after the class it
// describes.
QTEST_MAIN(PruebaEntreno)
#include "PruebaEntreno.moc"
