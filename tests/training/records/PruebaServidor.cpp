/*
 * Exercises Servidor against real processes. A test server program is started either by the
 * controller, through a script written as .venv/bin/uvicorn in a temporary project, or by the test
 * itself to play a server that was already there. QCoro::waitFor drives the asynchronous calls,
 * and the outcome is read from estado() and proceso(), and from the log and the pid list left in
 * the project folder. All of it happens on one port, so a test that starts a server waits for its
 * end; otherwise the next start would adopt it. A helper app plays a console that quits or is
 * killed, and the records of launched servers on disk let a later console find what was left
 * running.
 */
#include "training/records/Servidor.h"
#include "training/records/ServidorLocal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <cmath>

#include <signal.h>

using namespace std::chrono_literals;
using Caso = Servidor::Estado::Caso;

namespace {

// The whole text expected when the project has an artefactos folder: it points to the log and
// quotes none of the output.
const QString textoNoArranco = QStringLiteral("El servidor no arrancó (artefactos/servidor-consola.log)");

// Alive means not gone and not a zombie waiting to be reaped.
bool vivo(qint64 pid)
{
    // The entry under /proc disappears once a process has ended and been reaped, so failing to
    // open it means gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray linea = stat.readAll();
    // The second field is the program's name in parentheses, which may itself hold spaces and
    // parentheses, so only the last ')' marks its end. The state letter is two places further: in
    // "42 (sh) S 1" the parenthesis is at index 6 and the S at index 8.
    const qsizetype cierre = linea.lastIndexOf(')');
    return cierre >= 0 && cierre + 2 < linea.size() && linea.at(cierre + 2) != 'Z' && linea.at(cierre + 2) != 'X';
}

// A file that is missing or cannot be read gives empty text, so callers that poll treat "not
// written yet" and "empty" alike.
QString leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The test server's own process ids, as it writes them in the project folder at each start.
QList<qint64> servidores(const QString& carpeta)
{
    // One pid per line in the order of the starts: the size tells how many servers were launched,
    // and the last is the newest.
    QList<qint64> pids;
    for (const QString& linea : leer(carpeta + QStringLiteral("/arranques.txt")).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        pids << linea.toLongLong();
    return pids;
}

// The console's records of the servers it started in `carpeta`, still on disk.
QStringList registrosDe(const QString& carpeta)
{
    QStringList lista;
    // Links are resolved to match the form the records use; a temporary directory reached through
    // a link would not compare equal otherwise. The folder must exist, because canonicalFilePath
    // is empty for a missing one.
    const QString canonica = QFileInfo(carpeta).canonicalFilePath();
    // A record that disappears between the listing and the reading, or that does not parse, yields
    // empty text for its folder and is passed over.
    for (const QFileInfo& archivo : QDir(carpetaRegistros()).entryInfoList({QStringLiteral("*.json")}, QDir::Files))
        if (QJsonDocument::fromJson(leer(archivo.filePath()).toUtf8())[QLatin1String("carpeta")].toString() == canonica)
            lista << archivo.fileName();
    return lista;
}

// The 22nd field of /proc/<pid>/stat: when the process started.
qint64 inicioDe(qint64 pid)
{
    const QString linea = leer(QStringLiteral("/proc/%1/stat").arg(pid));
    // What follows the last ')' and its space begins at field 3, so field 22 has index 22 - 3 =
    // 19. A process that is gone gives empty text, and value() and toLongLong() turn that into 0.
    return linea.mid(linea.lastIndexOf(u')') + 2).split(u' ').value(19).toLongLong();
}

// Starts the app that is killed later on `carpeta` (with `modo`, when given), and waits for the pid
// of the server it started; 0 when it printed none.
qint64 arrancarApp(QProcess& app, const QString& carpeta, const QString& modo = {})
{
    app.start(QStringLiteral(APP_QUE_MUERE), modo.isEmpty() ? QStringList{carpeta} : QStringList{carpeta, modo});
    QByteArray salida;
    // Waits for a whole line, since a pid read before its newline could be cut short. Gives up
    // after 200 waits of at most 50 ms, about ten seconds.
    for (int i = 0; i < 200 && !salida.contains('\n'); ++i) {
        app.waitForReadyRead(50);
        salida += app.readAllStandardOutput();
    }
    bool ok = false;
    // Anything but a single number, no output included, clears ok and becomes 0, which callers
    // check before they signal the pid.
    const qint64 pid = salida.trimmed().toLongLong(&ok);
    return ok ? pid : 0;
}

// A project folder whose ".venv/bin/uvicorn" runs the test server with the given options; with
// `conExec` false, the script stays as the server's parent instead of becoming it.
QString crearProyecto(const QTemporaryDir& raiz, const QStringList& opciones, bool conArtefactos = true,
                      const QString& interprete = QStringLiteral("/bin/sh"), bool conExec = true)
{
    const QString carpeta = raiz.filePath(QStringLiteral("proyecto"));
    QDir().mkpath(carpeta + QStringLiteral("/.venv/bin"));
    if (conArtefactos)
        QDir().mkpath(carpeta + QStringLiteral("/artefactos"));
    QStringList citadas;
    // Single quotes make the shell pass each option on as one word, without expanding it. An
    // option must therefore hold no single quote of its own.
    for (const QString& o : opciones)
        citadas << QLatin1Char('\'') + o + QLatin1Char('\'');
    QFile guion(carpeta + QStringLiteral("/.venv/bin/uvicorn"));
    if (!guion.open(QIODevice::WriteOnly))
        return {};
    // With --retraso-ms 300 the script's second line reads: exec '<test server>' '--retraso-ms'
    // '300' "$@". The "$@" passes on the arguments the controller adds, after the options of the
    // test. With exec the server takes over the script's pid; without it the server gets another
    // pid and the script waits for it.
    guion.write(QStringLiteral("#!%1\n%4'%2' %3 \"$@\"\n")
                    .arg(interprete, QStringLiteral(SERVIDOR_DE_PRUEBA), citadas.join(QLatin1Char(' ')),
                         conExec ? QStringLiteral("exec ") : QString())
                    .toUtf8());
    // Closed before anyone runs it: that writes the buffered text out, and Linux refuses to
    // execute a file that is still open for writing.
    guion.close();
    // A new file has no execute permission, and the controller would then report that it found no
    // program, as sinPrograma checks.
    guion.setPermissions(guion.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return carpeta;
}

// The test server started by the test itself, as if it had been left running by someone else.
struct ServidorAjeno {
    QProcess proceso;
    explicit ServidorAjeno(const QStringList& opciones)
    {
        // Joins both output streams, so escuchando() finds its word in whichever one the server
        // uses.
        proceso.setProcessChannelMode(QProcess::MergedChannels);
        // Takes the port the controller probes, so the object has to be built after initTestCase
        // has fixed it.
        proceso.start(QStringLiteral(SERVIDOR_DE_PRUEBA),
                      opciones + QStringList {QStringLiteral("--port"), QString::number(Servidor::puerto())});
    }
    // Waits until the server reports that it is listening; a controller started earlier could
    // probe the port, meet nobody and go on to launch. Returns false after 100 waits of at most 50
    // ms, about five seconds. Output is gathered across reads because the word may arrive in
    // pieces.
    bool escuchando()
    {
        QByteArray salida;
        for (int i = 0; i < 100 && !salida.contains("escuchando"); ++i) {
            proceso.waitForReadyRead(50);
            salida += proceso.readAll();
        }
        return salida.contains("escuchando");
    }
    // Waits for the end, not just asks for it, so the port is free when the next test starts.
    ~ServidorAjeno()
    {
        proceso.terminate();
        proceso.waitForFinished();
    }
};

// QCoro::waitFor never returns when the task throws, so the failure is caught inside a task of our own.
struct Desenlace {
    // Holds the answer only when falla has no value; after a failure it stays an empty object.
    QJsonObject respuesta;
    std::optional<Servidor::Falla> falla;
};
// Takes the request by value, so the coroutine owns it for as long as the task runs, and then
// moves it on to decidir. Only a Falla is caught; an exception of another type would still leave
// waitFor waiting.
QCoro::Task<Desenlace> decidirAtrapando(QJsonObject pedido)
{
    Desenlace d;
    try {
        QJsonObject respuesta = co_await Servidor::decidir(std::move(pedido));
        d.respuesta = respuesta;
    } catch (const Servidor::Falla& falla) {
        d.falla = falla;
    }
    co_return d;
}

} // namespace

class PruebaServidor : public QObject {
    Q_OBJECT

    // Deletes the controller and waits until the server it launched is gone, so the port is free again.
    void apagar(std::unique_ptr<Servidor>& servidor)
    {
        // Read before reset(), which destroys the process object along with the controller. It is
        // 0 when the controller launched nothing, and then there is nobody to wait for.
        const qint64 pid = servidor->proceso() ? servidor->proceso()->processId() : 0;
        servidor.reset();
        if (pid)
            QTRY_VERIFY(!vivo(pid));
    }

private slots:
    // Fixes the port for the whole run, before any server or controller exists.
    void initTestCase()
    {
        // Each test executable takes its own free port, so they can run side by side.
        QTcpServer libre;
        // Port 0 asks the system for a free port. The socket is closed again before the number is
        // handed on, because the test servers have to listen there themselves.
        QVERIFY(libre.listen(QHostAddress::LocalHost, 0));
        const quint16 puerto = libre.serverPort();
        libre.close();
        // The variable is set in this process, where Servidor::puerto() reads it, as the next
        // comparison confirms.
        qputenv("TAVRO_SERVIDOR_PUERTO", QByteArray::number(puerto));
        QCOMPARE(Servidor::puerto(), puerto);
        QCOMPARE(Servidor::base(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(puerto)));
        // Shortens the pause between probes. agotaLosSondeos goes through 180 of them, which at 5
        // ms is about 0.9 seconds of waiting.
        Servidor::fijarPausaSondeo(5ms);
    }

    // lanzaYEsperaHastaQueResponde sets this variable and launched servers inherit the
    // environment, so without this the tests that expect "(ninguno)" would see its value.
    void init() { qunsetenv("TAVRO_CHECKPOINT"); }

    // Each row sets how a server already on the port answers its health request. To be adopted it
    // has to answer with a JSON object; the model's name inside is optional, and "Tavro" is shown
    // when it is missing or is not text.
    void adoptaElQueYaResponde_data()
    {
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<bool>("adoptado");
        QTest::addColumn<QString>("modelo");
        QTest::newRow("con modelo") << QStringList {"--modelo", "decisor-7"} << true << "decisor-7";
        QTest::newRow("sin modelo") << QStringList {"--sin-modelo"} << true << "Tavro";
        QTest::newRow("modelo que no es texto") << QStringList {"--salud", R"({"model": 3})"} << true << "Tavro";
        QTest::newRow("salud que no es objeto") << QStringList {"--salud", "[1, 2]"} << false << "";
        QTest::newRow("salud que no es JSON") << QStringList {"--salud", "ok"} << false << "";
        // A success status is not enough by itself: 204 is turned down just as 500 is.
        QTest::newRow("salud con 204") << QStringList {"--salud-estado", "204"} << false << "";
        QTest::newRow("salud con 500") << QStringList {"--salud-estado", "500"} << false << "";
    }
    void adoptaElQueYaResponde()
    {
        QFETCH(QStringList, opciones);
        QFETCH(bool, adoptado);
        QFETCH(QString, modelo);
        ServidorAjeno ajeno(opciones);
        QVERIFY(ajeno.escuchando());

        QTemporaryDir raiz;  // no server program in it
        Servidor servidor;
        QCoro::waitFor(servidor.arrancar(QUrl::fromLocalFile(raiz.path())));
        // An adopted server is not the controller's child, so there is no process to show in
        // either outcome.
        QVERIFY(!servidor.proceso());
        // The folder has no program to launch, so a rejected server always ends in "No encuentro".
        // That text is how the test tells a rejection from an adoption.
        if (adoptado)
            QCOMPARE(servidor.estado(), Servidor::Estado::listo(modelo));
        else
            QCOMPARE(servidor.estado(),
                     Servidor::Estado::error(QStringLiteral("No encuentro ") + raiz.path()
                                             + QStringLiteral("/.venv/bin/uvicorn")));
    }

    // Three things that must not count as a program at .venv/bin/uvicorn, all reported with the
    // same message.
    void sinPrograma_data()
    {
        QTest::addColumn<QString>("programa");  // what stands at .venv/bin/uvicorn
        QTest::newRow("nada") << "";
        QTest::newRow("archivo sin permiso de ejecución") << "archivo";
        QTest::newRow("carpeta") << "carpeta";
    }
    void sinPrograma()
    {
        QFETCH(QString, programa);
        QTemporaryDir raiz;
        const QString ruta = raiz.filePath(QStringLiteral(".venv/bin/uvicorn"));
        if (programa == u"archivo") {
            QDir().mkpath(raiz.filePath(QStringLiteral(".venv/bin")));
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
        } else if (programa == u"carpeta") {
            // Folders normally carry the execute bit, so looking at permissions alone would take
            // this one for a program.
            QDir().mkpath(ruta);
        }
        Servidor servidor;
        QSignalSpy cambios(&servidor, &Servidor::cambio);
        QCoro::waitFor(servidor.arrancar(QUrl::fromLocalFile(raiz.path())));
        QCOMPARE(servidor.estado(), Servidor::Estado::error(QStringLiteral("No encuentro ") + ruta));
        // A single change: the state goes straight to the error, and "arrancando" is never shown
        // for something that cannot be launched.
        QCOMPARE(cambios.count(), 1);
        QVERIFY(!servidor.proceso());
    }

    // Gives the checkpoint passed to arrancar, the one in this process's environment, and the one
    // the child reports. The argument wins over the environment, and without an argument the
    // inherited value stays.
    void lanzaYEsperaHastaQueResponde_data()
    {
        QTest::addColumn<std::optional<QString>>("checkpoint");
        QTest::addColumn<QString>("heredado");
        QTest::addColumn<QString>("visto");
        // Tilde, space and accent must reach the child exactly as given, with no expansion or
        // splitting on the way.
        QTest::newRow("con checkpoint") << std::optional(QStringLiteral("~/corridas/paso 40/último.pt"))
                                        << "del entorno" << "~/corridas/paso 40/último.pt";
        QTest::newRow("sin checkpoint, el del entorno") << std::optional<QString>() << "del entorno"
                                                        << "del entorno";
        QTest::newRow("sin checkpoint ni entorno") << std::optional<QString>() << "" << "(ninguno)";
    }
    void lanzaYEsperaHastaQueResponde()
    {
        QFETCH(std::optional<QString>, checkpoint);
        QFETCH(QString, heredado);
        QFETCH(QString, visto);
        if (!heredado.isEmpty())
            qputenv("TAVRO_CHECKPOINT", heredado.toUtf8());

        QTemporaryDir raiz;
        // The delay of 300 ms against pauses of 5 ms makes many probes come too early, so the
        // controller has to stay in "arrancando" for a while.
        const QString carpeta = crearProyecto(raiz, {QStringLiteral("--retraso-ms"), QStringLiteral("300"),
                                                     QStringLiteral("--modelo"), QStringLiteral("propio")});
        const QString log = carpeta + QStringLiteral("/artefactos/servidor-consola.log");
        // Leftover text from an earlier run; the check on "restos" below shows that the launch
        // starts the log afresh.
        QFile viejo(log);
        QVERIFY(viejo.open(QIODevice::WriteOnly));
        viejo.write("restos de la vez anterior\n");
        viejo.close();

        auto servidor = std::make_unique<Servidor>();
        QList<Servidor::Estado> vistos;
        // Drops a repeated signal for an unchanged state, so vistos is the sequence of distinct
        // states and can be compared as a whole.
        connect(servidor.get(), &Servidor::cambio, this, [&] {
            if (vistos.isEmpty() || vistos.last() != servidor->estado())
                vistos << servidor->estado();
        });
        QCoro::waitFor(servidor->arrancar(QUrl::fromLocalFile(carpeta), checkpoint));

        QCOMPARE(vistos, (QList {Servidor::Estado::arrancando(), Servidor::Estado::listo(QStringLiteral("propio"))}));
        QVERIFY(servidor->proceso());
        QCOMPARE(servidor->proceso()->state(), QProcess::Running);
        const QString salida = leer(log);
        QVERIFY2(!salida.contains(QStringLiteral("restos")), qPrintable(salida));
        // The child writes its working directory and its checkpoint variable when it starts, so
        // the log shows what it really received, not what the controller meant to pass.
        QVERIFY2(salida.contains(QStringLiteral("cwd=") + carpeta + QLatin1Char('\n')), qPrintable(salida));
        QVERIFY2(salida.contains(QStringLiteral("TAVRO_CHECKPOINT=") + visto + QLatin1Char('\n')), qPrintable(salida));
        // The probes met nothing for a while, then the server.
        QVERIFY(salida.contains(QStringLiteral("GET /health")));

        // Started again while it answers: adopted, nothing launched.
        QCoro::waitFor(servidor->arrancar(QUrl::fromLocalFile(carpeta), checkpoint));
        QCOMPARE(servidor->estado(), Servidor::Estado::listo(QStringLiteral("propio")));
        // The test server adds a line at each start, so one line after two calls means a single
        // launch.
        QCOMPARE(leer(carpeta + QStringLiteral("/arranques.txt")).count(QLatin1Char('\n')), 1);
        apagar(servidor);
    }

    void sinCarpetaDeArtefactosArrancaIgual()
    {
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, {}, false);
        auto servidor = std::make_unique<Servidor>();
        QCoro::waitFor(servidor->arrancar(QUrl::fromLocalFile(carpeta)));
        QCOMPARE(servidor->estado(), Servidor::Estado::listo(QStringLiteral("decisor-prueba")));
        // The controller does not create the folder for the sake of a log; it starts the server
        // without one. noArranca checks where the output shows up in that case.
        QVERIFY(!QFile::exists(carpeta + QStringLiteral("/artefactos")));
        apagar(servidor);
    }

    // The error names the log only when there is one; without it, the child's last lines say why.
    void noArranca_data()
    {
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<bool>("conArtefactos");
        QTest::addColumn<QString>("texto");
        // %1 is the project folder, which noArranca fills in once the temporary directory exists.
        const QString sinLog = QStringLiteral("El servidor no arrancó. Lo último que escribió:\ncwd=%1\n"
                                              "TAVRO_CHECKPOINT=(ninguno)");
        QTest::newRow("sale enseguida") << QStringList {"--salir", "3"} << true << textoNoArranco;
        QTest::newRow("no puede escuchar") << QStringList {"--port", "ocupado"} << true << textoNoArranco;
        QTest::newRow("sale enseguida, sin carpeta de artefactos") << QStringList {"--salir", "3"} << false << sinLog;
        // Qt's own warning comes between, in words of its own.
        QTest::newRow("no puede escuchar, sin carpeta de artefactos")
            << QStringList {"--port", "ocupado"} << false << sinLog + QStringLiteral("\n…\nno puedo escuchar en ocupado");
    }
    void noArranca()
    {
        QFETCH(QStringList, opciones);
        QFETCH(bool, conArtefactos);
        QFETCH(QString, texto);
        // A port this test holds: the child cannot listen there, whoever runs the tests.
        QTcpServer ocupado;
        QVERIFY(ocupado.listen(QHostAddress::LocalHost, 0));
        // "ocupado" stands for the port held above. It is replaced in the options and in the
        // expected message alike, so both name the same number.
        opciones.replaceInStrings(QStringLiteral("ocupado"), QString::number(ocupado.serverPort()));
        texto.replace(QStringLiteral("ocupado"), QString::number(ocupado.serverPort()));
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, opciones, conArtefactos);
        // Only the rows without a log quote the folder; calling arg() on a text with no place
        // marker would print a warning.
        if (texto.contains(u"%1"))
            texto = texto.arg(carpeta);
        Servidor servidor;
        QCoro::waitFor(servidor.arrancar(QUrl::fromLocalFile(carpeta)));
        QCOMPARE(servidor.estado().caso(), Caso::error);
        // A text with "\n…\n" splits in two, and whatever lies between its beginning and its end
        // is accepted. Any other text is one part that the message must both start and end with.
        const QStringList partes = texto.split(QStringLiteral("\n…\n"));
        QVERIFY2(servidor.estado().texto().startsWith(partes.first()) && servidor.estado().texto().endsWith(partes.last()),
                 qPrintable(servidor.estado().texto()));
        QVERIFY(!servidor.proceso());
        // The child writes its pid before it fails. Checking that it is not zero proves the child
        // did run; with 0 the wait below would pass without testing anything.
        const qint64 pid = leer(carpeta + QStringLiteral("/arranques.txt")).trimmed().toLongLong();
        QVERIFY(pid);
        QTRY_VERIFY(!vivo(pid));
    }

    // A child that runs but never answers gets 180 probes after the launch (one more came before it), then
    // is ended.
    void agotaLosSondeos()
    {
        // A server inside this process holds the port and answers 503 to each probe, so the probes
        // can be counted while none succeeds. The child is told not to listen, so the two do not
        // compete for the port. The handler runs in this thread, while waitFor turns the event
        // loop.
        QHttpServer ocupado;
        int sondeos = 0;
        ocupado.route(QStringLiteral("/health"), [&sondeos] {
            ++sondeos;
            return QHttpServerResponse(QHttpServerResponse::StatusCode::ServiceUnavailable);
        });
        QVERIFY(ocupado.listen(QHostAddress::LocalHost, Servidor::puerto()));

        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, {QStringLiteral("--sin-escuchar")});
        Servidor servidor;
        QCoro::waitFor(servidor.arrancar(QUrl::fromLocalFile(carpeta)));
        QCOMPARE(servidor.estado(), Servidor::Estado::error(textoNoArranco));
        QVERIFY(!servidor.proceso());
        // One probe looks for a server to adopt and 180 wait for the child, 181 in all.
        QCOMPARE(sondeos, 1 + 180);
        const qint64 pid = leer(carpeta + QStringLiteral("/arranques.txt")).trimmed().toLongLong();
        QVERIFY(pid);
        QTRY_VERIFY(!vivo(pid));
    }

    void lanzamientoRechazado()
    {
        QTemporaryDir raiz;
        // The script exists and may be executed, so the check for a program passes; it is the
        // system that refuses to run it, as its interpreter is missing. That calls for a third
        // message, different from both "no arrancó" and "No encuentro".
        const QString carpeta = crearProyecto(raiz, {}, true, QStringLiteral("/no/existe/interprete"));
        Servidor servidor;
        QCoro::waitFor(servidor.arrancar(QUrl::fromLocalFile(carpeta)));
        QCOMPARE(servidor.estado().caso(), Caso::error);
        QVERIFY(!servidor.estado().texto().isEmpty());
        QVERIFY(servidor.estado().texto() != textoNoArranco);
        QVERIFY(!servidor.estado().texto().startsWith(QStringLiteral("No encuentro")));
        QVERIFY(!servidor.proceso());
    }

    // Two starts that overlap must launch one child: the second returns at once, whether it comes during the
    // first one's initial probe or once the first is waiting for its child.
    void arranquesQueSeSolapan_data()
    {
        QTest::addColumn<bool>("esperarArrancando");
        QTest::newRow("durante el primer sondeo") << false;
        QTest::newRow("mientras arranca") << true;
    }
    void arranquesQueSeSolapan()
    {
        QFETCH(bool, esperarArrancando);
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, {QStringLiteral("--retraso-ms"), QStringLiteral("300")});
        auto servidor = std::make_unique<Servidor>();
        // A QCoro task runs at once up to its first wait, so the first start is already under way
        // here. The event loop has not turned since, and in the first row the initial probe is
        // still unanswered.
        QCoro::Task<> primero = servidor->arrancar(QUrl::fromLocalFile(carpeta));
        if (esperarArrancando)
            QTRY_COMPARE(servidor->estado(), Servidor::Estado::arrancando());
        // Kept to show that the second call changes nothing, whichever state the first one has
        // reached.
        const Servidor::Estado antes = servidor->estado();
        QCoro::Task<> segundo = servidor->arrancar(QUrl::fromLocalFile(carpeta));
        // Ready straight after the call means that the second start ended without waiting for
        // anything.
        QVERIFY(segundo.isReady());
        QCOMPARE(servidor->estado(), antes);
        QCoro::waitFor(primero);
        QCOMPARE(servidor->estado(), Servidor::Estado::listo(QStringLiteral("decisor-prueba")));
        // Give a second child, had one been launched, time to show itself.
        QTest::qWait(200);
        QCOMPARE(leer(carpeta + QStringLiteral("/arranques.txt")).count(QLatin1Char('\n')), 1);
        apagar(servidor);
    }

    void relevaAlQueDejoDeResponder()
    {
        QTemporaryDir raiz;
        // Each child answers its first probe only.
        const QString carpeta = crearProyecto(raiz, {QStringLiteral("--salud-hasta"), QStringLiteral("1")});
        auto servidor = std::make_unique<Servidor>();
        // The child's only good answer is spent here on becoming "listo". The next start asks the
        // same child again, gets none, and has to replace it although folder and checkpoint are
        // unchanged.
        QCoro::waitFor(servidor->arrancar(QUrl::fromLocalFile(carpeta)));
        QCOMPARE(servidor->estado().caso(), Caso::listo);
        // Noted now because proceso() gives a different child after the second start.
        const qint64 primero = servidor->proceso()->processId();

        QCoro::waitFor(servidor->arrancar(QUrl::fromLocalFile(carpeta)));
        QCOMPARE(servidor->estado().caso(), Caso::listo);
        QVERIFY(servidor->proceso());
        QVERIFY(servidor->proceso()->processId() != primero);
        QTRY_VERIFY(!vivo(primero));
        apagar(servidor);
    }

    // Its own child serves one folder and one checkpoint: a start for another ends it and launches the
    // right one, showing "arrancando" meanwhile; a start asked during another runs once that one ends.
    void otroModeloLoRelanza_data()
    {
        QTest::addColumn<QString>("cambio");
        QTest::newRow("otra carpeta") << "carpeta";
        QTest::newRow("otro checkpoint") << "checkpoint";
        QTest::newRow("otra carpeta pedida mientras arranca") << "durante";
    }
    void otroModeloLoRelanza()
    {
        QFETCH(QString, cambio);
        QTemporaryDir raizA;
        QTemporaryDir raizB;
        // The delay of 200 ms gives the "durante" row time to catch the first start while it is
        // still waiting for its child.
        const QString a = crearProyecto(raizA, {QStringLiteral("--modelo"), QStringLiteral("modelo-a"),
                                                QStringLiteral("--retraso-ms"), QStringLiteral("200")});
        // In the checkpoint row both requests use the same folder, so only "paso-1" against
        // "paso-2" tells them apart, and the model's name stays "modelo-a".
        const QString b = cambio == u"checkpoint"
            ? a
            : crearProyecto(raizB, {QStringLiteral("--modelo"), QStringLiteral("modelo-b")});
        const QString esperado = cambio == u"checkpoint" ? QStringLiteral("modelo-a") : QStringLiteral("modelo-b");
        auto servidor = std::make_unique<Servidor>();
        QCoro::Task<> primero = servidor->arrancar(QUrl::fromLocalFile(a), QStringLiteral("paso-1"));
        if (cambio == u"durante") {
            QTRY_COMPARE(servidor->estado(), Servidor::Estado::arrancando());
        } else {
            QCoro::waitFor(primero);
            QCOMPARE(servidor->estado(), Servidor::Estado::listo(QStringLiteral("modelo-a")));
        }
        // In the "durante" row the state may change before the child has written its pid, so the
        // file is polled. Only one child has been launched so far, which is why the whole text
        // reads as one number.
        QTRY_VERIFY(!leer(a + QStringLiteral("/arranques.txt")).isEmpty());
        const qint64 viejo = leer(a + QStringLiteral("/arranques.txt")).trimmed().toLongLong();
        QVERIFY(viejo);

        QCoro::Task<> segundo = servidor->arrancar(QUrl::fromLocalFile(b), QStringLiteral("paso-2"));
        // The old model never counts as ready for the new request.
        QCOMPARE(servidor->estado(), Servidor::Estado::arrancando());
        QCoro::waitFor(segundo);
        // The first start is a coroutine working on this controller, so it is also waited for
        // before apagar deletes the controller.
        if (cambio == u"durante")
            QCoro::waitFor(primero);
        QCOMPARE(servidor->estado(), Servidor::Estado::listo(esperado));
        QTRY_VERIFY(!vivo(viejo));
        QVERIFY(servidor->proceso());
        // In the checkpoint row this is the same file the first child wrote to; finding "paso-2"
        // in it shows that the replacement got the new value.
        const QString salida = leer(b + QStringLiteral("/artefactos/servidor-consola.log"));
        QVERIFY2(salida.contains(QStringLiteral("cwd=") + b + u'\n'), qPrintable(salida));
        QVERIFY2(salida.contains(QStringLiteral("TAVRO_CHECKPOINT=paso-2\n")), qPrintable(salida));

        // The same request again adopts the child that serves it.
        const qint64 nuevo = servidor->proceso()->processId();
        // The slash at the end must not make it another folder: b and b/ are the same request, and
        // the pid stays the same.
        QCoro::waitFor(servidor->arrancar(QUrl::fromLocalFile(b + u'/'), QStringLiteral("paso-2")));
        QCOMPARE(servidor->estado(), Servidor::Estado::listo(esperado));
        QCOMPARE(servidor->proceso()->processId(), nuevo);
        apagar(servidor);
    }

    // A child that dies after it answered leaves an error, with where to read why, and a new start
    // launches it again.
    void muereTrasResponder_data()
    {
        QTest::addColumn<bool>("conArtefactos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("con log") << true << "El servidor se cerró (artefactos/servidor-consola.log)";
        // %1 is the folder and %2 the port. The text is compared whole, so it holds exactly one
        // health request: probes sent before the child listened were refused and left no line.
        QTest::newRow("sin carpeta de artefactos") << false << "El servidor se cerró. Lo último que escribió:\n"
                                                               "cwd=%1\nTAVRO_CHECKPOINT=(ninguno)\nescuchando en %2\n"
                                                               "GET /health";
    }
    void muereTrasResponder()
    {
        QFETCH(bool, conArtefactos);
        QFETCH(QString, texto);
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, {}, conArtefactos);
        auto servidor = std::make_unique<Servidor>();
        QCoro::waitFor(servidor->arrancar(QUrl::fromLocalFile(carpeta)));
        QCOMPARE(servidor->estado(), Servidor::Estado::listo(QStringLiteral("decisor-prueba")));
        // Noted while the child is alive; proceso() is null once its end has been noticed, and the
        // pid is needed again to tell the new child from this one.
        const qint64 pid = servidor->proceso()->processId();
        ::kill(pid_t(pid), SIGKILL);
        // The child's end is learnt through the event loop, some time after the signal, so the
        // state is polled.
        QTRY_COMPARE(servidor->estado().caso(), Caso::error);
        // arg() fills the lowest number left, so the folder goes to %1 first and the port to %2
        // after it.
        if (!conArtefactos)
            texto = texto.arg(carpeta).arg(Servidor::puerto());
        QCOMPARE(servidor->estado(), Servidor::Estado::error(texto));
        QVERIFY(!servidor->proceso());

        QCoro::waitFor(servidor->arrancar(QUrl::fromLocalFile(carpeta)));
        QCOMPARE(servidor->estado(), Servidor::Estado::listo(QStringLiteral("decisor-prueba")));
        QVERIFY(servidor->proceso());
        // Another pid shows that the server was launched again and not merely found.
        QVERIFY(servidor->proceso()->processId() != pid);
        apagar(servidor);
    }

    // Also a server started by a wrapper script that does not exec: the server is the script's
    // child, and goes too.
    void salirDeLaAppLoTermina_data()
    {
        QTest::addColumn<bool>("conExec");
        QTest::newRow("el guion se vuelve el servidor") << true;
        QTest::newRow("el guion no hace exec") << false;
    }
    void salirDeLaAppLoTermina()
    {
        QFETCH(bool, conExec);
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, {}, true, QStringLiteral("/bin/sh"), conExec);
        Servidor servidor;
        QCoro::waitFor(servidor.arrancar(QUrl::fromLocalFile(carpeta)));
        QVERIFY(servidor.proceso());
        const qint64 pid = servidor.proceso()->processId();
        // The pids written by the servers themselves, while proceso() knows the pid of the script
        // it launched. The two are the same only if the script replaced itself with exec.
        const QList<qint64> suyos = servidores(carpeta);
        QCOMPARE(suyos.size(), 1);
        QCOMPARE(suyos.first() == pid, conExec);
        // aboutToQuit cannot be emitted from outside the application object, so it is invoked by
        // name. The direct connection runs its handlers before the call returns, and the
        // application itself goes on, which lets the test look at what they did.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        QVERIFY(!servidor.proceso());
        // Quitting takes the process away but is not reported as a failure: the state stays as it
        // was and no error is shown.
        QCOMPARE(servidor.estado(), Servidor::Estado::listo(QStringLiteral("decisor-prueba")));
        // Both pids are awaited. Without exec they are two processes, and ending only the script
        // would leave the server on the port.
        QTRY_VERIFY(!vivo(pid));
        QTRY_VERIFY(!vivo(suyos.first()));
        // The next start finds no server to adopt: it starts its own.
        QCoro::waitFor(servidor.arrancar(QUrl::fromLocalFile(carpeta)));
        // A second line in the pid list means a new launch; had the old server survived, it would
        // have been adopted and the count would still be 1.
        QCOMPARE(servidores(carpeta).size(), 2);
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        QTRY_VERIFY(!vivo(servidores(carpeta).last()));
    }

    // The app is killed with SIGKILL, which lets it run no code of its own, so the server's end
    // cannot depend on anything the app does while quitting.
    void muereConLaApp()
    {
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, {});
        QProcess app;
        const qint64 pid = arrancarApp(app, carpeta);
        QVERIFY(pid);
        QVERIFY(vivo(pid));
        ::kill(pid_t(app.processId()), SIGKILL);
        QVERIFY(app.waitForFinished());
        QTRY_VERIFY(!vivo(pid));
    }

    // A server that ignores SIGTERM is still gone soon after the console quits, whether it was
    // serving or being replaced for another checkpoint at that moment.
    void salirNoDejaAlQueNoObedece_data()
    {
        // "modo" is handed to the helper app and selects the moment at which it quits; "conExec"
        // decides whether the server is the launched process or a child of it.
        QTest::addColumn<QString>("modo");
        QTest::addColumn<bool>("conExec");
        QTest::newRow("sirviendo") << "--salir" << true;
        QTest::newRow("durante un relevo") << "--salir-al-relevar" << true;
        QTest::newRow("sirviendo, tras un guion sin exec") << "--salir" << false;
        QTest::newRow("durante un relevo, tras un guion sin exec") << "--salir-al-relevar" << false;
    }
    void salirNoDejaAlQueNoObedece()
    {
        QFETCH(QString, modo);
        QFETCH(bool, conExec);
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, {}, true, QStringLiteral("/bin/sh"), conExec);
        // The script ignores SIGTERM, and so does the server it becomes.
        QFile guion(carpeta + QStringLiteral("/.venv/bin/uvicorn"));
        QVERIFY(guion.open(QIODevice::ReadOnly));
        QByteArray texto = guion.readAll();
        guion.close();
        // Puts the trap after each newline, so it comes right after "#!/bin/sh" and before the
        // server's line. A signal ignored by the shell stays ignored through exec and in its
        // children, so the server inherits this with or without exec.
        texto.replace("\n", "\ntrap '' TERM\n");
        QVERIFY(guion.open(QIODevice::WriteOnly | QIODevice::Truncate));
        guion.write(texto);
        guion.close();

        QProcess app;
        // Standard output is kept for the pid that arrancarApp reads, while errors go straight to
        // the test's own output.
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 pid = arrancarApp(app, carpeta, modo);
        QVERIFY(pid);
        // These servers would survive a plain terminate, so if a check fails they are killed here
        // and do not keep the port from later tests. The pid list is read when the scope ends, so
        // it includes any server launched in the meantime.
        const auto matar = qScopeGuard([pid, carpeta] {
            ::kill(pid_t(pid), SIGKILL);
            for (const qint64 servidor : servidores(carpeta))
                ::kill(pid_t(servidor), SIGKILL);
        });
        QVERIFY(app.waitForFinished(20000));
        // The app has to quit by itself; a crash would also end the wait above, and would test
        // something else.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QTRY_VERIFY_WITH_TIMEOUT(!vivo(pid), 3000);
        for (const qint64 servidor : servidores(carpeta))
            QTRY_VERIFY_WITH_TIMEOUT(!vivo(servidor), 3000);
    }

    // A process group whose leader is not a server this console started (its pid reused once a
    // server's group had ended, say) is never taken for one, nor signalled.
    void grupoAjenoNoSeToca()
    {
        QProcess sh;
        // Prints the pid of a background sleep and returns. A background job of this shell leads
        // no process group, so setsid needs no fork and $! is the pid of the sleep itself. Its
        // output is redirected so that it does not keep the shell's pipe open.
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("setsid sleep 60 >/dev/null 2>&1 & echo $!")});
        QVERIFY(sh.waitForFinished(10000));
        bool ok = false;
        const qint64 ajeno = sh.readAllStandardOutput().trimmed().toLongLong(&ok);
        QVERIFY(ok);
        const auto matar = qScopeGuard([ajeno] { ::kill(pid_t(ajeno), SIGKILL); });
        // It leads a group of its own: setsid has run once its session is its own.
        QTRY_COMPARE(::getpgid(pid_t(ajeno)), pid_t(ajeno));
        QVERIFY(!servidorVivo(ajeno));
        // SIGSTOP shows whether a signal arrives without ending the process: a stopped one would
        // have the letter T as its state.
        senalarServidor(ajeno, SIGSTOP);
        QFile estado(QStringLiteral("/proc/%1/stat").arg(ajeno));
        QVERIFY(estado.open(QIODevice::ReadOnly));
        const QByteArray linea = estado.readAll();
        QVERIFY(linea.mid(linea.lastIndexOf(')') + 2, 1) != QByteArray("T"));
    }

    // A console killed outright (crash, OOM, kill -9) may leave its server running: the kernel ends
    // only the process it started, and a wrapper that does not exec has the server as its child.
    // The next console, opening another project, ends that leftover before it probes, and serves the
    // new project from a child of its own.
    void sobranteDeUnaAppMuerta_data()
    {
        QTest::addColumn<bool>("conExec");
        QTest::newRow("el guion se vuelve el servidor") << true;
        QTest::newRow("el guion no hace exec") << false;
    }
    void sobranteDeUnaAppMuerta()
    {
        QFETCH(bool, conExec);
        QTemporaryDir raizA;
        QTemporaryDir raizB;
        const QString a = crearProyecto(raizA, {QStringLiteral("--modelo"), QStringLiteral("modelo-a")}, true,
                                        QStringLiteral("/bin/sh"), conExec);
        const QString b = crearProyecto(raizB, {QStringLiteral("--modelo"), QStringLiteral("modelo-b")});
        QProcess app;
        const qint64 lanzado = arrancarApp(app, a);
        QVERIFY(lanzado);
        // Covers the script and the servers in a, whichever of them is still running if a check
        // fails before the new console has ended them.
        const auto matar = qScopeGuard([lanzado, a] {
            ::kill(pid_t(lanzado), SIGKILL);
            for (const qint64 pid : servidores(a))
                ::kill(pid_t(pid), SIGKILL);
        });
        // The record has to be on disk before the app is killed, because it is all the next
        // console has to find the leftover by.
        QVERIFY(!registrosDe(a).isEmpty());
        ::kill(pid_t(app.processId()), SIGKILL);
        QVERIFY(app.waitForFinished());

        auto servidor = std::make_unique<Servidor>();
        QCoro::waitFor(servidor->arrancar(QUrl::fromLocalFile(b)));
        // Both projects use the same port. Had the probe come before the leftover was ended, the
        // state would read "modelo-a".
        QCOMPARE(servidor->estado(), Servidor::Estado::listo(QStringLiteral("modelo-b")));
        QVERIFY(servidor->proceso());
        // Checked without waiting: the leftover must already be gone when arrancar has finished.
        QVERIFY(!vivo(lanzado));
        for (const qint64 pid : servidores(a))
            QVERIFY(!vivo(pid));
        // The record goes with the server it describes, while the new child has one of its own
        // from its launch.
        QVERIFY(registrosDe(a).isEmpty());
        QVERIFY(!registrosDe(b).isEmpty());
        apagar(servidor);
        // The record may go a little later than the process, so this waits even though apagar has
        // already seen the server end.
        QTRY_VERIFY_WITH_TIMEOUT(registrosDe(b).isEmpty(), 10000);
    }

    // A record left by a console that is gone names a process group; only processes checked as that
    // server's own (its folder, its arguments, this boot, a console no longer running) are ended.
    void registroDeOtroProceso_data()
    {
        // The first four columns say which parts of the record hold true, the last two what should
        // follow. Each row after the first breaks one condition, and one is enough to spare the
        // process. The record itself is dropped whenever its console is gone, even if nothing was
        // ended, and stays only while that console runs.
        QTest::addColumn<bool>("carpetaSuya");
        QTest::addColumn<bool>("ordenSuya");
        QTest::addColumn<bool>("esteArranque");
        QTest::addColumn<bool>("consolaViva");
        QTest::addColumn<bool>("terminado");
        QTest::addColumn<bool>("registroQueda");
        QTest::newRow("todo suyo: se termina") << true << true << true << false << true << false;
        QTest::newRow("en otra carpeta") << false << true << true << false << false << false;
        QTest::newRow("con otra orden") << true << false << true << false << false << false;
        QTest::newRow("de antes de reiniciar") << true << true << false << false << false << false;
        QTest::newRow("su consola sigue viva") << true << true << true << true << false << true;
    }
    void registroDeOtroProceso()
    {
        QFETCH(bool, carpetaSuya);
        QFETCH(bool, ordenSuya);
        QFETCH(bool, esteArranque);
        QFETCH(bool, consolaViva);
        QFETCH(bool, terminado);
        QFETCH(bool, registroQueda);
        QTemporaryDir suya;
        QTemporaryDir otra;
        const QStringList argumentos {QStringLiteral("tavro.servidor:app"), QStringLiteral("--port"),
                                      QString::number(Servidor::puerto())};
        // A group of its own, as a server's; the shell (not its sleep) carries the arguments.
        const QString orden = ordenSuya ? QStringLiteral("setsid sh -c 'sleep 60; :' ") + argumentos.join(u' ')
                                        : QStringLiteral("setsid sleep 60");
        QProcess sh;
        // The group inherits this working directory. The record below names suya in every row, so
        // starting in otra is what makes the folder disagree.
        sh.setWorkingDirectory(carpetaSuya ? suya.path() : otra.path());
        sh.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), orden + QStringLiteral(" >/dev/null 2>&1 & echo $!")});
        QVERIFY(sh.waitForFinished(10000));
        bool ok = false;
        const qint64 grupo = sh.readAllStandardOutput().trimmed().toLongLong(&ok);
        QVERIFY(ok);
        // A negative pid signals the whole group, so the sleep goes along with the shell that
        // started it.
        const auto matar = qScopeGuard([grupo] { ::kill(-pid_t(grupo), SIGKILL); });
        // The group exists only once setsid has run, which may be a moment after the pid was
        // printed. Until then the record would name a group that is not there.
        QTRY_COMPARE(::getpgid(pid_t(grupo)), pid_t(grupo));

        // The console that wrote it: this process, or one that had this pid before (another start time).
        const QString arranque = leer(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed();
        // "arranque" is the id of the running system's boot, which "otro" cannot equal.
        // "inicioConsola" tells a live console from an earlier process with the same pid: this
        // process's real start time means alive, and 1 means another process.
        const QJsonObject registro {
            {QStringLiteral("grupo"), grupo},
            {QStringLiteral("programa"), suya.filePath(QStringLiteral(".venv/bin/uvicorn"))},
            {QStringLiteral("argumentos"), QJsonArray::fromStringList(argumentos)},
            {QStringLiteral("carpeta"), QFileInfo(suya.path()).canonicalFilePath()},
            {QStringLiteral("arranque"), esteArranque ? arranque : QStringLiteral("otro")},
            {QStringLiteral("consola"), QCoreApplication::applicationPid()},
            {QStringLiteral("inicioConsola"), consolaViva ? inicioDe(QCoreApplication::applicationPid()) : 1},
        };
        QVERIFY(QDir().mkpath(carpetaRegistros()));
        QFile archivo(QDir(carpetaRegistros()).filePath(QStringLiteral("escrito-a-mano.json")));
        // Removes the record even when a check fails, and in the row where it is meant to stay;
        // otherwise a later start would come across it.
        const auto borrar = qScopeGuard([&archivo] { archivo.remove(); });
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.write(QJsonDocument(registro).toJson());
        archivo.close();

        QTemporaryDir vacia;  // no server program in it
        Servidor servidor;
        // With no program in the folder the start ends in an error and launches nothing, so any
        // change to the group or to the record comes from the handling of leftovers.
        QCoro::waitFor(servidor.arrancar(QUrl::fromLocalFile(vacia.path())));
        QCOMPARE(servidor.estado().caso(), Caso::error);
        QCOMPARE(vivo(grupo), !terminado);
        QCOMPARE(archivo.exists(), registroQueda);
    }

    void decidir_data()
    {
        QTest::addColumn<QJsonObject>("prueba");  // empty: an ordinary request
        QTest::addColumn<QString>("dominio");  // empty: success
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("descripcion");

        // Builds the part of the request that tells the test server what to answer. An undefined
        // body leaves the key out, and a list marks a body given in base64, needed for bytes that
        // are not valid text: ff fe 41 travels as "//5B".
        auto prueba = [](int estado, const QJsonValue& cuerpo) {
            QJsonObject p {{"estado", estado}};
            if (!cuerpo.isUndefined())
                p.insert(cuerpo.isArray() ? "cuerpo64" : "cuerpo", cuerpo.isArray() ? cuerpo[0] : cuerpo);
            return p;
        };
        QTest::newRow("200") << QJsonObject() << "" << 0 << "";
        // A 200 with JSON that is not an object still counts as a success and gives an empty
        // object.
        QTest::newRow("200 que no es objeto") << prueba(200, "[1]") << "" << 0 << "";
        // Success means 200 exactly. Another 2xx is a failure that carries its status as the code
        // and its body as the description.
        QTest::newRow("201") << prueba(201, R"({"answers": {}})") << "Tavro" << 201 << R"({"answers": {}})";
        // When the body is an object with "detail", that value becomes the description: text as it
        // is, anything else as compact JSON, as the next row shows.
        QTest::newRow("422 con detalle") << prueba(422, R"({"detail": "falta state"})") << "Tavro" << 422
                                         << "falta state";
        QTest::newRow("422 con detalle en lista")
            << prueba(422, R"({"detail": [{"loc": ["body"], "msg": "x"}]})") << "Tavro" << 422
            << R"([{"loc":["body"],"msg":"x"}])";
        QTest::newRow("422 sin cuerpo") << prueba(422, QJsonValue::Undefined) << "Tavro" << 422 << "";
        QTest::newRow("500 en texto") << prueba(500, "Internal Server Error") << "Tavro" << 500
                                      << "Internal Server Error";
        // A body that cannot be read as UTF-8 is replaced by the fixed word "error".
        QTest::newRow("500 que no es UTF-8")
            << prueba(500, QJsonArray {QString::fromLatin1(QByteArray("\xff\xfe\x41").toBase64())}) << "Tavro"
            << 500 << "error";
    }
    void decidir()
    {
        QFETCH(QJsonObject, prueba);
        QFETCH(QString, dominio);
        QFETCH(int, codigo);
        QFETCH(QString, descripcion);
        ServidorAjeno ajeno({});
        QVERIFY(ajeno.escuchando());

        QJsonObject pedido {
            {"state", "Hay una pieza vacía al final"},
            {"questions", QJsonObject {{"q", QJsonObject {{"type", "binary"}, {"ask", "¿Quitarla?"}}}}},
        };
        if (!prueba.isEmpty())
            pedido.insert("prueba", prueba);
        // Goes through decidirAtrapando because waitFor would not return if decidir threw here.
        const Desenlace d = QCoro::waitFor(decidirAtrapando(pedido));
        if (dominio.isEmpty()) {
            QVERIFY2(!d.falla, d.falla ? d.falla->what() : "");
            if (prueba.isEmpty()) {
                // The server sends the request back under "recibido", so this shows that accents
                // and nested objects arrive unchanged.
                QCOMPARE(d.respuesta.value("recibido").toObject(), pedido);
                QCOMPARE(d.respuesta.value("answers")["q"]["answer"], QJsonValue(true));
            } else {
                // Only the row with a 200 that is not an object comes here: a success with nothing
                // to hand over.
                QCOMPARE(d.respuesta, QJsonObject());
            }
        } else {
            QVERIFY(d.falla);
            QCOMPARE(d.falla->dominio(), dominio);
            QCOMPARE(d.falla->codigo(), codigo);
            QCOMPARE(d.falla->descripcion(), descripcion);
        }
    }

    // Nobody listens on the port between tests, so the connection is refused. A failure of the
    // network keeps the domain and code of QNetworkReply, while an answer with a bad status has
    // the domain "Tavro".
    void decidirSinServidor()
    {
        const Desenlace d = QCoro::waitFor(decidirAtrapando({{"state", "x"}}));
        QVERIFY(d.falla);
        QCOMPARE(d.falla->dominio(), QStringLiteral("QNetworkReply"));
        QCOMPARE(d.falla->codigo(), int(QNetworkReply::ConnectionRefusedError));
    }

    void decidirNoEnviaLoQueNoSeEscribe()
    {
        // The server is running, so a request that was sent would reach it. JSON has no way to
        // write NaN, and Qt would put null in its place; the domain "JSON" shows that the request
        // is refused instead of being sent altered.
        ServidorAjeno ajeno({});
        QVERIFY(ajeno.escuchando());
        const Desenlace d = QCoro::waitFor(decidirAtrapando({{"state", "x"}, {"questions", QJsonArray {std::nan("")}}}));
        QVERIFY(d.falla);
        QCOMPARE(d.falla->dominio(), QStringLiteral("JSON"));
    }
};
// The QCoreApplication made here runs the event loop that the coroutines, processes and sockets
// need, and it is the object that salirDeLaAppLoTermina asks for aboutToQuit.
QTEST_GUILESS_MAIN(PruebaServidor)
#include "PruebaServidor.moc"
