/*
 * Runs ServidorIxa, the controller that finds or launches a local model server and chats with it,
 * against a fake server program. Cases build a project folder in a temporary directory, run the
 * arrancar coroutine to its end, then compare the states reported with the files the fake leaves
 * behind: arranques.txt for launches, senales.txt for signals, pedidos.jsonl for chat requests and
 * the console log for arguments. The controller, the fakes and the refused-connection case share
 * one port, so each case must see its server gone before the next begins. The port and the probe
 * pause are static settings made once in initTestCase.
 */
#include "chat/ServidorIxa.h"

#include "ProyectoIxa.h"
#include "support/Esperar.h"

#include <QCoreApplication>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using Estado = ServidorIxa::Estado;

Q_DECLARE_METATYPE(ServidorIxa::Estado)

namespace {

// Expected both for a child that exits at launch and for one that never answers.
const QString textoNoArranco = QStringLiteral("El modelo no arrancó (artefactos/servidor-consola.log)");
const QString textoSinCheckpoint = QStringLiteral("El entrenamiento no dice dónde quedó el modelo (checkpoint)");

// The fake model server started by the test itself, as if someone else had left it running.
struct ServidorAjeno {
    // Declared before the process, so it is destroyed after it: the folder is removed once the
    // server that works in it has ended.
    QTemporaryDir carpeta;
    QProcess proceso;
    explicit ServidorAjeno(const QStringList& opciones)
    {
        // The fake's pedidos.jsonl lands in this folder, where conversar looks for it. Both
        // settings must come before start(), which is when the child takes them.
        proceso.setWorkingDirectory(carpeta.path());
        proceso.setProcessChannelMode(QProcess::MergedChannels);
        proceso.start(QStringLiteral(SERVIDOR_IXA_DE_PRUEBA),
                      opciones + QStringList{QStringLiteral("--port"), QString::number(ServidorIxa::puerto())});
    }
    // Waits up to 100 times 50 ms, about five seconds, for the fake to announce itself. Output is
    // gathered across reads because the word may arrive in pieces, and false means it never came.
    bool escuchando()
    {
        QByteArray salida;
        for (int i = 0; i < 100 && !salida.contains("escuchando"); ++i) {
            proceso.waitForReadyRead(50);
            salida += proceso.readAll();
        }
        return salida.contains("escuchando");
    }
    ~ServidorAjeno()
    {
        // Waiting for the end here frees the port for the next data row, which may start a server
        // of its own.
        proceso.terminate();
        proceso.waitForFinished();
    }
};

// The states a controller went through, repeats left out.
struct Vistos {
    QList<Estado> estados;
    // The connection keeps this object's address, so it must stay where it was built while the
    // controller can still emit. The start state is not recorded, only what cambio announces.
    Vistos(ServidorIxa& s, QObject* contexto)
    {
        QObject::connect(&s, &ServidorIxa::cambio, contexto, [this, &s] {
            // Only neighbours are merged: arrancando, arrancando, listo gives two entries, while
            // listo, arrancando, listo would keep three.
            if (estados.isEmpty() || estados.last() != s.estado())
                estados << s.estado();
        });
    }
};

// Reads the whole file as one number. Two launches would leave "12\n13", which does not parse and
// gives 0, so a pid other than 0 also shows that there was a single launch.
qint64 pidLanzado(const QString& carpeta)
{
    return leerArchivo(carpeta + QStringLiteral("/arranques.txt")).trimmed().toLongLong();
}

} // namespace

class PruebaServidorIxa : public QObject {
    Q_OBJECT

    // Stops the controller and waits until the server it launched is gone, so the port is free again.
    void apagar(ServidorIxa& servidor)
    {
        // Read before detener(), after which proceso() is null and the pid can no longer be asked
        // for. An adopted server has no process here, so there is nothing to wait for.
        const qint64 pid = servidor.proceso() ? servidor.proceso()->processId() : 0;
        servidor.detener();
        if (pid)
            QTRY_VERIFY(!procesoVivo(pid));
    }

private slots:
    void initTestCase()
    {
        // Each test executable takes its own free port, so they can run side by side.
        QTcpServer libre;
        // Port 0 makes the system choose a free one. The listener has to close before the tests
        // begin, or no server could bind that port.
        QVERIFY(libre.listen(QHostAddress::LocalHost, 0));
        const quint16 puerto = libre.serverPort();
        libre.close();
        // Set before the first use of puerto() in these tests; the comparison below confirms the
        // controller took it.
        qputenv("TAVRO_SERVIDOR_IXA_PUERTO", QByteArray::number(puerto));
        QCOMPARE(ServidorIxa::puerto(), puerto);
        // With 5 ms pauses, 180 probes spend at least 900 ms waiting: enough for the fake that
        // starts after 300 ms, and short enough for the cases that use up every probe.
        ServidorIxa::fijarPausaSondeo(5ms);
    }

    void arrancar_data()
    {
        QTest::addColumn<QString>("programa");  // "fake", "ninguno" or "ajeno" (someone else's server answers)
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<std::optional<QString>>("checkpoint");
        // States announced through cambio, in order, without the one the controller begins in.
        QTest::addColumn<QList<Estado>>("estados");
        // Whether the controller still holds a child at the end. An adopted server is ready
        // without one, and a failed launch leaves none.
        QTest::addColumn<bool>("conProceso");
        // How many lines arranques.txt must have, one for each launch.
        QTest::addColumn<int>("lanzados");

        // The blank in the path checks that the checkpoint reaches the server as a single
        // argument.
        const auto ck = std::optional<QString>(QStringLiteral("corridas/paso 40"));
        // No arrancando here: the first probe is answered, so the controller goes straight to
        // listo and launches nothing.
        QTest::newRow("adopta el que ya responde") << "ajeno" << QStringList{} << ck
                                                   << QList{Estado::listo()} << false << 0;
        // A missing checkpoint stops the start before any launch. An empty one, in the row
        // "checkpoint vacío", is a value like any other and is passed on as an empty --model.
        QTest::newRow("sin checkpoint") << "fake" << QStringList{} << std::optional<QString>()
                                        << QList{Estado::error(textoSinCheckpoint)} << false << 0;
        // The %1 stands for the program's path, filled in by arrancar once the temporary folder
        // exists.
        QTest::newRow("sin programa") << "ninguno" << QStringList{} << ck
                                      << QList{Estado::error(QStringLiteral("No encuentro %1"))} << false << 0;
        QTest::newRow("lento en arrancar") << "fake" << QStringList{"--retraso-ms", "300"} << ck
                                           << QList{Estado::arrancando(), Estado::listo()} << true << 1;
        QTest::newRow("checkpoint vacío") << "fake" << QStringList{} << std::optional<QString>(QString())
                                          << QList{Estado::arrancando(), Estado::listo()} << true << 1;
        QTest::newRow("sale al lanzar") << "fake" << QStringList{"--salir", "3"} << ck
                                        << QList{Estado::arrancando(), Estado::error(textoNoArranco)} << false << 1;
        QTest::newRow("nunca responde") << "fake" << QStringList{"--sin-escuchar"} << ck
                                        << QList{Estado::arrancando(), Estado::error(textoNoArranco)} << false << 1;
    }
    void arrancar()
    {
        QFETCH(QString, programa);
        QFETCH(QStringList, opciones);
        QFETCH(std::optional<QString>, checkpoint);
        QFETCH(QList<Estado>, estados);
        QFETCH(bool, conProceso);
        QFETCH(int, lanzados);

        std::unique_ptr<ServidorAjeno> ajeno;
        // The other server must be listening before arrancar is called, since the first probe
        // decides between adopting and launching.
        if (programa == u"ajeno") {
            ajeno = std::make_unique<ServidorAjeno>(QStringList{});
            QVERIFY(ajeno->escuchando());
        }
        QTemporaryDir raiz;
        // For "ninguno" the folder stays bare, so there is no .venv/bin/mlx_lm.server to find.
        const QString carpeta = programa == u"ninguno" ? raiz.path() : crearProyectoIxa(raiz, opciones);
        const QString log = carpeta + QStringLiteral("/artefactos/servidor-consola.log");
        QDir().mkpath(carpeta + QStringLiteral("/artefactos"));
        QFile viejo(log);
        QVERIFY(viejo.open(QIODevice::WriteOnly));
        // A marker from an earlier run: it must survive when nothing is launched and be gone after
        // a launch.
        viejo.write("restos de la vez anterior\n");
        viejo.close();
        // Changes the fetched copy, not the table row.
        for (Estado& e : estados)
            if (e.caso() == Estado::Caso::error && e.texto().contains(u"%1"))
                e = Estado::error(e.texto().arg(carpeta + QStringLiteral("/.venv/bin/mlx_lm.server")));

        ServidorIxa servidor;
        Vistos vistos(servidor, this);
        esperar(servidor.arrancar(QUrl::fromLocalFile(carpeta), checkpoint));

        QCOMPARE(vistos.estados, estados);
        QCOMPARE(bool(servidor.proceso()), conProceso);
        // Each pid ends with a newline, so the empty last part is dropped: "4711\n" counts as one
        // launch, and an empty text as none.
        const QStringList pids = leerArchivo(carpeta + QStringLiteral("/arranques.txt")).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(pids.size(), lanzados);
        const QString salida = leerArchivo(log);
        // The output file is emptied by a launch only.
        QCOMPARE(salida.contains(QStringLiteral("restos")), lanzados == 0);
        if (lanzados) {
            // The fake's own options come first; the controller's four arguments end the line.
            const QString args = QStringLiteral("|--model|%1|--port|%2\n")
                                     .arg(checkpoint.value_or(QString()))
                                     .arg(ServidorIxa::puerto());
            // The log joins arguments with bars after "args=". With options the line reads
            // args=--retraso-ms|300|--model|…, so the leading bar is matched; without them --model
            // follows the equals sign directly and that bar has to go. The closing newline proves
            // the port comes last.
            const QString sinOpciones = QStringLiteral("args=") + args.mid(1);
            QVERIFY2(salida.contains(opciones.isEmpty() ? sinOpciones : args), qPrintable(salida));
        }
        // Either way the child must be dead before the next row: stopped here if the controller
        // still holds it, or already ended by the failed start, in which case its pid comes from
        // the file.
        if (servidor.proceso())
            apagar(servidor);
        else if (lanzados)
            QTRY_VERIFY(!procesoVivo(pids.first().toLongLong()));
    }

    // A child that runs but never answers gets 180 probes after its launch (one came before it), then ends.
    void agotaLosSondeos()
    {
        // Holds the port itself and answers 503, which does not count as a running server, so the
        // controller launches its child and keeps probing. The child never listens, so the two do
        // not compete for the port.
        QHttpServer ocupado;
        int sondeos = 0;
        ocupado.route(QStringLiteral("/v1/models"), [&sondeos] {
            ++sondeos;
            return QHttpServerResponse(QHttpServerResponse::StatusCode::ServiceUnavailable);
        });
        QVERIFY(ocupado.listen(QHostAddress::LocalHost, ServidorIxa::puerto()));
        QTemporaryDir raiz;
        const QString carpeta = crearProyectoIxa(raiz, {QStringLiteral("--sin-escuchar")});
        ServidorIxa servidor;
        esperar(servidor.arrancar(QUrl::fromLocalFile(carpeta), QStringLiteral("m")));
        QCOMPARE(servidor.estado(), Estado::error(textoNoArranco));
        QCOMPARE(sondeos, 1 + 180);
        const qint64 pid = pidLanzado(carpeta);
        QVERIFY(pid);
        QTRY_VERIFY(!procesoVivo(pid));
        // The whole file is compared, so a second signal would fail the test as surely as none.
        QTRY_COMPARE(leerArchivo(carpeta + QStringLiteral("/senales.txt")), QStringLiteral("SIGTERM\n"));
    }

    // A second start while one is under way (a new checkpoint, say) returns at once; the first goes on
    // with its own pauses and its server, loaded with the first checkpoint, stays in use.
    void arranqueDuranteUnArranque()
    {
        QTemporaryDir raiz;
        const QString carpeta = crearProyectoIxa(raiz, {QStringLiteral("--retraso-ms"), QStringLiteral("300")});
        ServidorIxa servidor;
        // A QCoro task runs at once up to its first suspension, so this start is already waiting
        // on its first probe when the next call is made.
        QCoro::Task<> primero = servidor.arrancar(QUrl::fromLocalFile(carpeta), QStringLiteral("primero"));
        QCoro::Task<> durantePrimerSondeo = servidor.arrancar(QUrl::fromLocalFile(carpeta), QStringLiteral("otro"));
        // Two moments are tried: before the child is launched, here, and after arrancando has been
        // announced, below.
        QVERIFY(durantePrimerSondeo.isReady());
        QTRY_COMPARE(servidor.estado(), Estado::arrancando());
        QCoro::Task<> segundo = servidor.arrancar(QUrl::fromLocalFile(carpeta), QStringLiteral("segundo"));
        QVERIFY(segundo.isReady());
        QCOMPARE(servidor.estado(), Estado::arrancando());
        esperar(std::move(primero));
        QCOMPARE(servidor.estado(), Estado::listo());
        // Give a second child, had one been launched, time to show itself.
        QTest::qWait(200);
        QCOMPARE(leerArchivo(carpeta + QStringLiteral("/arranques.txt")).count(u'\n'), 1);
        QVERIFY(leerArchivo(carpeta + QStringLiteral("/artefactos/servidor-consola.log"))
                    .contains(QStringLiteral("--model|primero|")));
        apagar(servidor);
    }

    // The chat going away stops the server; the start under way ends quietly and nothing reports a failure.
    void detenerDuranteUnArranque_data()
    {
        QTest::addColumn<bool>("lanzado");
        QTest::newRow("durante el primer sondeo") << false;
        QTest::newRow("mientras arranca") << true;
    }
    void detenerDuranteUnArranque()
    {
        QFETCH(bool, lanzado);
        QTemporaryDir raiz;
        const QString carpeta = crearProyectoIxa(raiz, {QStringLiteral("--retraso-ms"), QStringLiteral("1000")});
        // Pauses long enough that the probes outlast the fake's slow start.
        ServidorIxa::fijarPausaSondeo(50ms);
        // The pause is shared by the whole executable. The guard puts it back even when a failed
        // check returns early.
        const auto restaurar = qScopeGuard([] { ServidorIxa::fijarPausaSondeo(5ms); });
        ServidorIxa servidor;
        Vistos vistos(servidor, this);
        // Without a launch to wait for, the stop below falls within the first probe.
        QCoro::Task<> arranque = servidor.arrancar(QUrl::fromLocalFile(carpeta), QStringLiteral("m"));
        // Launched, and far enough along to note the signal it gets.
        if (lanzado)
            QTRY_VERIFY(QFile::exists(carpeta + QStringLiteral("/arranques.txt")));
        servidor.detener();
        QCOMPARE(servidor.estado(), Estado::apagado());
        QVERIFY(!servidor.proceso());
        // The suspended start resumes after the stop and must not replace apagado with listo or an
        // error.
        esperar(std::move(arranque));
        QCOMPARE(servidor.estado(), Estado::apagado());
        // The final state alone would hide a failure that was announced and then overwritten, so
        // the recorded list is searched.
        QVERIFY2(!vistos.estados.contains(Estado::error(textoNoArranco)), "a stop reported as a failure");
        if (lanzado) {
            QTRY_COMPARE(leerArchivo(carpeta + QStringLiteral("/senales.txt")), QStringLiteral("SIGTERM\n"));
            QTRY_VERIFY(!procesoVivo(pidLanzado(carpeta)));
        } else {
            // Stopped during the first probe, the start must not go on to launch a child.
            QVERIFY(!QFile::exists(carpeta + QStringLiteral("/arranques.txt")));
        }
        // A new start after the stop is not blocked by the one that was stopped.
        esperar(servidor.arrancar(QUrl::fromLocalFile(carpeta), QStringLiteral("m")));
        QCOMPARE(servidor.estado(), Estado::listo());
        apagar(servidor);
    }

    void salirDeLaAppLoTermina()
    {
        QTemporaryDir raiz;
        const QString carpeta = crearProyectoIxa(raiz, {});
        ServidorIxa servidor;
        esperar(servidor.arrancar(QUrl::fromLocalFile(carpeta), QStringLiteral("m")));
        QVERIFY(servidor.proceso());
        const qint64 pid = servidor.proceso()->processId();
        // aboutToQuit is a private signal, so it is emitted by name through the meta-object. This
        // runs the controller's reaction to the app closing without ending the test's own event
        // loop.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        QVERIFY(!servidor.proceso());
        QCOMPARE(servidor.estado(), Estado::apagado());
        QTRY_VERIFY(!procesoVivo(pid));
        // Compared without retrying, as the process is already dead and can write no more.
        QCOMPARE(leerArchivo(carpeta + QStringLiteral("/senales.txt")), QStringLiteral("SIGTERM\n"));
    }

    void conversar_data()
    {
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<QString>("dominio");  // empty: success
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("texto");  // the reply, or the failure's description

        // Longer than the 200 characters a failure's description keeps.
        const QString largo(300, u'x');
        // The fake sends "  Respuesta 2 \n", as the 503 row shows, so this also checks that the
        // reply is trimmed.
        QTest::newRow("respuesta") << QStringList{} << "" << 0 << "Respuesta 2";
        // Blank content is a successful, empty reply, not a failure.
        QTest::newRow("solo blancos") << QStringList{"--chat-cuerpo", R"({"choices":[{"message":{"content":" \n "}}]})"}
                                      << "" << 0 << "";
        // A 200 whose body lacks a usable text is still a failure: it carries code 200 and the
        // body as its description.
        QTest::newRow("200 sin choices") << QStringList{"--chat-cuerpo", R"({"id":"x"})"} << "Ixa" << 200
                                         << R"({"id":"x"})";
        QTest::newRow("choices vacía") << QStringList{"--chat-cuerpo", R"({"choices":[]})"} << "Ixa" << 200
                                       << R"({"choices":[]})";
        QTest::newRow("contenido que no es texto")
            << QStringList{"--chat-cuerpo", R"({"choices":[{"message":{"content":3}}]})"} << "Ixa" << 200
            << R"({"choices":[{"message":{"content":3}}]})";
        QTest::newRow("500 largo") << QStringList{"--chat-estado", "500", "--chat-cuerpo", largo} << "Ixa" << 500
                                   << largo.left(200);
        // The status outweighs the body: a well-formed reply under 503 is a failure, described by
        // the raw, untrimmed JSON.
        QTest::newRow("buena respuesta con 503")
            << QStringList{"--chat-estado", "503"} << "Ixa" << 503
            << R"({"choices":[{"message":{"content":"  Respuesta 2 \n","role":"assistant"}}]})";
        QTest::newRow("404 vacío") << QStringList{"--chat-estado", "404", "--chat-cuerpo", ""} << "Ixa" << 404 << "";
        // The byte 0xff cannot occur in UTF-8, so the body has no text to show and a fixed
        // description takes its place, unlike the empty 404 body, which stays empty. Base64
        // carries these bytes through the command line.
        QTest::newRow("no es UTF-8") << QStringList{"--chat-estado", "500", "--chat-cuerpo64",
                                                    QString::fromLatin1(QByteArray("\xff\xfe\x41").toBase64())}
                                     << "Ixa" << 500 << "Sin respuesta";
    }
    void conversar()
    {
        QFETCH(QStringList, opciones);
        QFETCH(QString, dominio);
        QFETCH(int, codigo);
        QFETCH(QString, texto);
        ServidorAjeno ajeno(opciones);
        QVERIFY(ajeno.escuchando());

        const QJsonArray mensajes{QJsonObject{{"role", "system"}, {"content", "Eres Ixa."}},
                                  QJsonObject{{"role", "user"}, {"content", "¿Quién eres?"}}};
        if (dominio.isEmpty()) {
            QCOMPARE(esperar(ServidorIxa::conversar(mensajes)), texto);
        } else {
            const auto falla = fallaDe<ServidorIxa::Falla>(ServidorIxa::conversar(mensajes));
            QCOMPARE(falla.dominio(), dominio);
            QCOMPARE(falla.codigo(), codigo);
            QCOMPARE(falla.descripcion(), texto);
        }
        // The server and its folder are new for each row, so the file holds one request. A second
        // line would make the parse fail and give an empty object, which the comparison catches.
        // Key order does not matter to it.
        const QJsonObject enviado = QJsonDocument::fromJson(
            leerArchivo(ajeno.carpeta.filePath(QStringLiteral("pedidos.jsonl"))).toUtf8()).object();
        QCOMPARE(enviado, (QJsonObject{{"messages", mensajes}, {"max_tokens", 400}, {"temperature", 0.4}}));
    }

    // Relies on the earlier cases having freed the port. With nobody listening, the network error
    // keeps its own domain and code instead of becoming an "Ixa" failure.
    void conversarSinServidor()
    {
        const auto falla = fallaDe<ServidorIxa::Falla>(ServidorIxa::conversar({}));
        QCOMPARE(falla.dominio(), QStringLiteral("QNetworkReply"));
        QCOMPARE(falla.codigo(), int(QNetworkReply::ConnectionRefusedError));
    }
};

QTEST_GUILESS_MAIN(PruebaServidorIxa)
#include "PruebaServidorIxa.moc"
