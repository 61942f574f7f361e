/*
 * Drives the on-device chat against a fake model server that runs as a real child process, and
 * checks what is sent, what the state dot shows and when the process ends. A test lays out a
 * project folder, reads it into an Entreno, and gives that and a ServidorIxa to a ChatIxa or to
 * the whole finished view. Showing the chat is what starts the server and hiding or destroying it
 * is what stops it, so a test shows first, waits for a state, and hides at the end. The files the
 * fake leaves in the folder are the evidence of what it received.
 */
#include "chat/ChatIxa.h"
#include "chat/ServidorIxa.h"
#include "chat/TerminadoLenguaje.h"
#include "design/Aviso.h"
#include "design/BotonEspera.h"
#include "design/PuntoEstado.h"
#include "training/runs/Entreno.h"
#include "training/runs/VistaEntrenamiento.h"

#include "ProyectoIxa.h"
#include "support/Esperar.h"
#include "support/RevisarCaptura.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;
using Color = PuntoEstado::Color;

namespace {

// The tooltip expected once the dot is green; the punto rows compare it in full.
const QString kListo = QStringLiteral("Ixa, en este equipo");
// Sent as the first message of a request when a turnos row passes it as the system prompt.
const QString kSistema = QStringLiteral("Eres Ixa, la asistente de Tavro.");

// A finished language-model project on this computer whose model server is the fake with `opciones`.
QString crearProyecto(const QTemporaryDir& raiz, const QStringList& opciones, bool conPrograma = true)
{
    // Both branches give the same folder name, so paths agree whether or not the program exists.
    // Without the program the folder has no .venv, which is how the error state is reached.
    const QString carpeta = conPrograma ? crearProyectoIxa(raiz, opciones) : raiz.filePath(QStringLiteral("proyecto"));
    QDir().mkpath(carpeta);
    // TAVRO_FUENTES must be set to the folder that holds runs/terminado-lenguaje, or the project
    // has no progress to read.
    const QString fixture = qEnvironmentVariable("TAVRO_FUENTES") + QStringLiteral("/runs/terminado-lenguaje/");
    for (const QString& archivo : {QStringLiteral("progreso.json"), QStringLiteral("consola.json")})
        QFile::copy(fixture + archivo, carpeta + u'/' + archivo);
    return carpeta;
}

// Reads the project before returning, so a caller can use progreso() at once without running the
// event loop.
std::unique_ptr<Entreno> entrenoDe(const QString& carpeta)
{
    // The trailing slash makes the URL name a folder: without it, a relative name resolved against
    // the URL would replace the last part of the path instead of being added to it.
    auto e = std::make_unique<Entreno>(Proyecto(QUrl::fromLocalFile(carpeta + u'/')));
    e->leerAhora();
    return e;
}

// Builds messages in the shape the requests carry. QJsonObject compares by key and value, so the
// order in which the chat writes the two keys does not matter.
QJsonObject mensaje(const QString& rol, const QString& texto)
{
    return QJsonObject{{QStringLiteral("role"), rol}, {QStringLiteral("content"), texto}};
}

// The "messages" of every chat request the fake received, in order.
QList<QJsonArray> enviados(const QString& carpeta)
{
    // Stays empty when the fake has written no requests file, since leerArchivo gives an empty
    // string for a file it cannot open.
    QList<QJsonArray> lista;
    // One request per line; skipping empty parts drops the piece left after the last newline,
    // which would otherwise count as one more, empty request.
    for (const QString& linea : leerArchivo(carpeta + QStringLiteral("/pedidos.jsonl")).split(u'\n', Qt::SkipEmptyParts))
        lista << QJsonDocument::fromJson(linea.toUtf8()).object().value(QStringLiteral("messages")).toArray();
    return lista;
}

// Sends with a real Return key on the field, so the field's own handling is tested along with the
// send. The send button may be disabled at that point.
void escribirYEnviar(ChatIxa& chat, const QString& texto)
{
    // Accented text is set directly: key clicks only take plain letters.
    chat.campo()->setText(texto);
    QTest::keyClick(chat.campo(), Qt::Key_Return);
}

} // namespace

// No state is shared between rows except the port and the polling pause. In each test the folder
// is declared first, then the run, the server and the chat, so that they are destroyed in reverse
// and nothing outlives what it points to.
class PruebaChatIxa : public QObject {
    Q_OBJECT

    // Hides the chat (the server stops) and waits until the launched server is gone.
    void cerrar(ChatIxa& chat, ServidorIxa& servidor)
    {
        // Read before hiding, because stopping the server may take its process object or its id
        // away. Zero means that nothing was launched and there is nothing to wait for.
        const qint64 pid = servidor.proceso() ? servidor.proceso()->processId() : 0;
        chat.hide();
        if (pid)
            QTRY_VERIFY(!procesoVivo(pid));
    }

private slots:
    void initTestCase()
    {
        // Listening on port 0 makes the system pick a free port. The number is kept and the socket
        // closed, so that the fake can listen there instead.
        QTcpServer libre;
        QVERIFY(libre.listen(QHostAddress::LocalHost, 0));
        const quint16 puerto = libre.serverPort();
        // The port has to be released before a server is launched, or the fake could not bind it.
        libre.close();
        qputenv("TAVRO_SERVIDOR_IXA_PUERTO", QByteArray::number(puerto));
        // A short polling pause lets the tests see a state change soon after it happens.
        ServidorIxa::fijarPausaSondeo(20ms);
    }

    // Each turn carries the whole conversation after the system prompt.
    void turnos_data()
    {
        // cuerpos holds one array per expected request, so a row fixes both the number of requests
        // and their full content; falla is the notice expected at the end, empty for none.
        QTest::addColumn<std::optional<QString>>("sistema");
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QList<QJsonArray>>("cuerpos");
        QTest::addColumn<QString>("falla");

        const auto s = mensaje("system", kSistema);
        const auto u1 = mensaje("user", "¿Quién eres?");
        const auto u2 = mensaje("user", "¿Y qué haces?");
        QTest::newRow("primer turno con sistema") << std::optional(kSistema) << QStringList{} << QStringList{"¿Quién eres?"}
                                                  << QList{QJsonArray{s, u1}} << "";
        // The first text has blanks and a newline around it while the expected body has u1 without
        // them, so this row also checks the trimming. The second request repeats the first
        // exchange, including the fake's "Respuesta 2".
        QTest::newRow("segundo tras un éxito")
            << std::optional(kSistema) << QStringList{} << QStringList{"  ¿Quién eres?\n", "¿Y qué haces?"}
            << QList{QJsonArray{s, u1}, QJsonArray{s, u1, mensaje("assistant", "Respuesta 2"), u2}} << "";
        // A failed turn leaves no assistant message, so the second request has two user messages
        // in a row after the system prompt.
        QTest::newRow("segundo tras una falla")
            << std::optional(kSistema) << QStringList{"--chat-estado", "500", "--chat-cuerpo", "se acabó la memoria"}
            << QStringList{"¿Quién eres?", "¿Y qué haces?"} << QList{QJsonArray{s, u1}, QJsonArray{s, u1, u2}}
            << "se acabó la memoria";
        // With no system prompt the request starts at the user's message; an empty system message
        // would fail the comparison.
        QTest::newRow("sin sistema") << std::optional<QString>() << QStringList{} << QStringList{"¿Quién eres?"}
                                     << QList{QJsonArray{u1}} << "";
        // A 200 whose JSON has no reply in it counts as a failure, and the body itself becomes the
        // notice.
        QTest::newRow("200 sin choices")
            << std::optional<QString>() << QStringList{"--chat-cuerpo", R"({"id": 7})"} << QStringList{"¿Quién eres?"}
            << QList{QJsonArray{u1}} << R"({"id": 7})";
    }
    void turnos()
    {
        QFETCH(std::optional<QString>, sistema);
        QFETCH(QStringList, opciones);
        QFETCH(QStringList, textos);
        QFETCH(QList<QJsonArray>, cuerpos);
        QFETCH(QString, falla);

        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, opciones);
        auto entreno = entrenoDe(carpeta);
        ServidorIxa servidor;
        ChatIxa chat(entreno.get(), &servidor, sistema);
        chat.resize(420, 640);
        chat.show();
        // Requests sent before this state could fail for lack of a server, which is what
        // returnSinServidor covers.
        QTRY_COMPARE_WITH_TIMEOUT(servidor.estado(), ServidorIxa::Estado::listo(), kArranque);
        // The log shows the launch arguments joined by bars, so this one piece checks the model
        // path and that a port option follows it.
        QVERIFY(leerArchivo(carpeta + QStringLiteral("/artefactos/servidor-consola.log"))
                    .contains(QStringLiteral("--model|adaptadores/ixa-pequena|--port|")));
        for (const QString& t : textos) {
            escribirYEnviar(chat, t);
            // Checked before the event loop runs again: the chat must be busy, with its field
            // empty and its button off, as soon as the key has been handled.
            QVERIFY(chat.pensando());
            QVERIFY(chat.campo()->text().isEmpty());
            QVERIFY(!chat.botonEnviar()->isEnabled());
            // Waits for the reply or the failure before the next text, so that each request
            // carries the finished turn before it.
            QTRY_VERIFY(!chat.pensando());
        }
        // Compares whole lists, so a repeated or an extra request fails as well as a wrong one.
        QCOMPARE(enviados(carpeta), cuerpos);
        QCOMPARE(chat.falla().value_or(QString()), falla);
        QCOMPARE(chat.aviso()->isVisible(), !falla.isEmpty());
        QCOMPARE(chat.aviso()->texto(), falla);
        // The user's messages stay, whatever the replies.
        QStringList propios;
        for (const auto& m : chat.mensajes())
            if (!m.deIxa)
                propios << m.texto;
        // A row with two texts must show two messages of the user even when both replies failed.
        QCOMPARE(propios.size(), textos.size());
        cerrar(chat, servidor);
    }

    // The dot follows the server: orange while it loads, green once it answers, red with the reason.
    void punto_data()
    {
        // colores and tooltips go in pairs: entry i of one is what the dot showed together with
        // entry i of the other.
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<bool>("conPrograma");
        QTest::addColumn<QList<Color>>("colores");
        QTest::addColumn<QStringList>("tooltips");
        // The delay keeps the server loading long enough for the orange state to be seen before
        // the green one.
        QTest::newRow("arranca") << QStringList{"--retraso-ms", "300"} << true << QList{Color::naranja, Color::verde}
                                 << QStringList{"Cargando el modelo…", kListo};
        // Goes straight to red with no loading state, since there is no program to launch. The %1
        // stands for the project folder, known only once the test has made it.
        QTest::newRow("sin programa") << QStringList{} << false << QList{Color::rojo}
                                      << QStringList{"No encuentro %1/.venv/bin/mlx_lm.server"};
        // Here the program does launch, so orange comes first, and the red tooltip points at the
        // log.
        QTest::newRow("sale al lanzar") << QStringList{"--salir", "1"} << true << QList{Color::naranja, Color::rojo}
                                        << QStringList{"Cargando el modelo…",
                                                       "El modelo no arrancó (artefactos/servidor-consola.log)"};
    }
    void punto()
    {
        QFETCH(QStringList, opciones);
        QFETCH(bool, conPrograma);
        QFETCH(QList<Color>, colores);
        QFETCH(QStringList, tooltips);
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, opciones, conPrograma);
        tooltips.replaceInStrings(QStringLiteral("%1"), carpeta);
        auto entreno = entrenoDe(carpeta);
        ServidorIxa servidor;
        ChatIxa chat(entreno.get(), &servidor, std::nullopt);
        // The dot before the chat is shown: orange like the loading state, and told apart from it
        // by the tooltip alone.
        QCOMPARE(chat.punto()->color(), Color::naranja);
        QCOMPARE(chat.punto()->toolTip(), QStringLiteral("…"));
        QList<Color> vistos;
        QStringList textos;
        // Records the dot and not the server's state. Repeated signals that leave the tooltip as
        // it was are folded into one entry, so the lists hold the distinct steps. It is connected
        // after the chat was built, because it reads what the chat has drawn.
        connect(&servidor, &ServidorIxa::cambio, this, [&] {
            if (textos.isEmpty() || textos.last() != chat.punto()->toolTip()) {
                vistos << chat.punto()->color();
                textos << chat.punto()->toolTip();
            }
        });
        chat.show();
        QTRY_COMPARE(textos.size(), tooltips.size());
        // Leaves time for a state that should not come: without it, a further change right after
        // the last expected one would go unseen.
        QTest::qWait(100);
        QCOMPARE(textos, tooltips);
        QCOMPARE(vistos, colores);
        // Starters and the send button wait for the green dot.
        const bool listo = colores.last() == Color::verde;
        // With text in the field, a disabled button can be put down to the server's state and not
        // to an empty field.
        chat.campo()->setText(QStringLiteral("hola"));
        QCOMPARE(chat.botonEnviar()->isEnabled(), listo);
        for (auto* b : chat.botonesIniciales())
            QCOMPARE(b->isEnabled(), listo);
        cerrar(chat, servidor);
    }

    // habilitado and envia are separate because the button and the send judge blanks differently.
    // Spaces and tabs alone disable the button; newlines alone leave it enabled, yet the click
    // sends nothing.
    void botonEnviar_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("habilitado");
        QTest::addColumn<bool>("envia");
        QTest::newRow("texto") << "hola" << true << true;
        QTest::newRow("espacios y tabuladores") << " \t " << false << false;
        QTest::newRow("solo saltos de línea") << "\n\n" << true << false;
    }
    void botonEnviar()
    {
        QFETCH(QString, texto);
        QFETCH(bool, habilitado);
        QFETCH(bool, envia);
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, {});
        auto entreno = entrenoDe(carpeta);
        ServidorIxa servidor;
        ChatIxa chat(entreno.get(), &servidor, std::nullopt);
        chat.show();
        QTRY_COMPARE_WITH_TIMEOUT(servidor.estado(), ServidorIxa::Estado::listo(), kArranque);
        chat.ponerEscrito(texto);
        QCOMPARE(chat.botonEnviar()->isEnabled(), habilitado);
        // A disabled button ignores the click, so the row of spaces and tabs ends with no
        // messages.
        QTest::mouseClick(chat.botonEnviar(), Qt::LeftButton);
        // Counted straight after the click, when the user's message is in the list and the reply
        // has not yet come.
        QCOMPARE(chat.mensajes().size(), envia ? 1 : 0);
        QTRY_VERIFY(!chat.pensando());
        cerrar(chat, servidor);
    }

    // A starter sends its question over whatever was typed, and the starters go for good.
    void inicialSobreLoEscrito()
    {
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, {});
        auto entreno = entrenoDe(carpeta);
        ServidorIxa servidor;
        ChatIxa chat(entreno.get(), &servidor, std::nullopt);
        chat.resize(420, 640);
        chat.show();
        QTRY_COMPARE_WITH_TIMEOUT(servidor.estado(), ServidorIxa::Estado::listo(), kArranque);
        // This text must vanish without being sent: the field ends empty and the request holds the
        // starter's question alone.
        chat.campo()->setText(QStringLiteral("a medio escribir"));
        QTRY_VERIFY(chat.botonesIniciales().at(1)->isVisible());
        QTest::mouseClick(chat.botonesIniciales().at(1), Qt::LeftButton);
        QVERIFY(chat.campo()->text().isEmpty());
        QTRY_VERIFY(!chat.pensando());
        QCOMPARE(enviados(carpeta), QList{QJsonArray{mensaje("user", "Who made you?")}});
        // The question and its reply. Nothing is added for the text that was half typed.
        QCOMPARE(chat.mensajes().size(), 2);
        QCOMPARE(chat.mensajes().at(1).texto, QStringLiteral("Respuesta 1"));
        QVERIFY(chat.mensajes().at(1).deIxa);
        // Looks at a starter other than the one clicked, so the whole set has to go and not just
        // the used button.
        QVERIFY(!chat.botonesIniciales().at(0)->isVisible());
        cerrar(chat, servidor);
    }

    // Return sends even while the server is not there; the failure shows and the message stays.
    void returnSinServidor()
    {
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, {}, false);
        auto entreno = entrenoDe(carpeta);
        ServidorIxa servidor;
        ChatIxa chat(entreno.get(), &servidor, std::nullopt);
        chat.show();
        // Compares the case alone, because the error state also carries a text with the folder in
        // it.
        QTRY_COMPARE(servidor.estado().caso(), ServidorIxa::Estado::Caso::error);
        escribirYEnviar(chat, QStringLiteral("hola"));
        QTRY_VERIFY(!chat.pensando());
        QCOMPARE(chat.mensajes().size(), 1);
        QVERIFY(chat.falla() && !chat.falla()->isEmpty());
        QVERIFY(chat.aviso()->isVisible());
        // The next send clears the notice as it starts.
        escribirYEnviar(chat, QStringLiteral("otra vez"));
        // Checked before the event loop runs, so the old notice is gone before the second failure
        // can put a new one.
        QVERIFY(!chat.falla());
        QTRY_VERIFY(!chat.pensando());
    }

    // Leaving the run screen stops the server: the fake gets its SIGTERM and the state is off.
    void irseDetieneElServidor_data()
    {
        QTest::addColumn<bool>("destruir");
        QTest::newRow("se oculta") << false;
        QTest::newRow("se destruye") << true;
    }
    void irseDetieneElServidor()
    {
        QFETCH(bool, destruir);
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, {});
        auto entreno = entrenoDe(carpeta);
        ServidorIxa servidor;
        // Held by pointer so that one row can destroy the chat while the server object lives on to
        // be asked for its state.
        auto chat = std::make_unique<ChatIxa>(entreno.get(), &servidor, std::nullopt);
        chat->show();
        QTRY_COMPARE_WITH_TIMEOUT(servidor.estado(), ServidorIxa::Estado::listo(), kArranque);
        const qint64 pid = servidor.proceso()->processId();
        if (destruir)
            chat.reset();
        else
            chat->hide();
        // The state is off as soon as the chat goes, without waiting for the process, whose end is
        // awaited on the next line.
        QCOMPARE(servidor.estado(), ServidorIxa::Estado::apagado());
        QTRY_VERIFY(!procesoVivo(pid));
        // Read after the process has gone, so the file is complete. Exactly one line means one
        // SIGTERM; a second one would add to it.
        QCOMPARE(leerArchivo(carpeta + QStringLiteral("/senales.txt")), QStringLiteral("SIGTERM\n"));
    }

    // Only a run made on this computer has the chat; its panels share the width as laid down.
    void terminadoLenguaje_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("anchoEjemplos");
        // With the chat the examples get 1392 - 348 - 417 - 32 = 595 pixels, two gaps being used
        // up; without it they get 1392 - 348 - 16 = 1028, with one gap.
        QTest::newRow("en este equipo") << true << 1392 - 348 - 417 - 2 * 16;
        QTest::newRow("en la nube") << false << 1392 - 348 - 16;
    }
    void terminadoLenguaje()
    {
        QFETCH(bool, local);
        QFETCH(int, anchoEjemplos);
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, {});
        auto entreno = entrenoDe(carpeta);
        ServidorIxa servidor;
        VistaEntrenamiento vista(entreno.get());
        vista.ponerServidores(nullptr, &servidor);
        vista.resize(1440, 900);
        // Both rows use the same project and differ in the flag set on this copy, so what changes
        // on screen comes from that flag alone.
        Fuente f = Fuente::deEntreno(*entreno->progreso(), *entreno, std::nullopt);
        f.local = local;
        vista.ponerFuente(f);
        QCOMPARE(vista.estado(), VistaEntrenamiento::Estado::terminadoLenguaje);
        auto* t = vista.findChild<TerminadoLenguaje*>();
        QVERIFY(t);
        QCOMPARE(bool(t->chat()), local);
        // One pixel either way allows for rounding. The widths are measured before the view is
        // shown, so the layout must already be in place.
        QVERIFY(qAbs(t->findChild<QWidget*>(QStringLiteral("ejemplos"))->width() - anchoEjemplos) <= 1);
        if (local) {
            QVERIFY(qAbs(t->findChild<QWidget*>(QStringLiteral("chat"))->width() - 417) <= 1); // 0.30 × 1392
            // The chat made by the view takes its system prompt from the run's results, not from
            // the test.
            QCOMPARE(t->chat()->sistema(), entreno->progreso()->resultados->sistema);
        }
        vista.show();
        if (!local) {
            // Its server never starts.
            QTest::qWait(200);
            // Off after the wait and no launch file in the folder: the first line alone would miss
            // a server that had started and stopped.
            QCOMPARE(servidor.estado(), ServidorIxa::Estado::apagado());
            QVERIFY(!QFile::exists(carpeta + QStringLiteral("/arranques.txt")));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(servidor.estado(), ServidorIxa::Estado::listo(), kArranque);
            const qint64 pid = servidor.proceso()->processId();
            // Hiding the outer view must stop the server too, although nobody hides the chat
            // itself.
            vista.hide();
            QTRY_VERIFY(!procesoVivo(pid));
        }
    }

    // The finished language-model view with the chat in each state, in pictures that show its
    // state dot, its field and, after a failure, the notice.
    void capturas_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<bool>("conPrograma");
        QTest::addColumn<QStringList>("textos");
        QTest::newRow("apagado") << "chat-ixa-apagado" << QStringList{} << true << QStringList{};
        // The long delay holds the server in its loading state while the picture is taken; the end
        // of the test stops it there.
        QTest::newRow("cargando") << "chat-ixa-cargando" << QStringList{"--retraso-ms", "60000"} << true << QStringList{};
        QTest::newRow("error") << "chat-ixa-error" << QStringList{} << false << QStringList{};
        QTest::newRow("listo") << "chat-ixa-listo" << QStringList{} << true << QStringList{};
        QTest::newRow("conversación") << "chat-ixa-conversacion" << QStringList{} << true
                                      << QStringList{"¿Quién eres?", "Cuéntame en una frase larga qué sabes hacer con las decisiones de Tavro."};
        QTest::newRow("falla") << "chat-ixa-falla" << QStringList{"--chat-estado", "500", "--chat-cuerpo",
                                                                  R"({"detail": "sin memoria"})"}
                               << true << QStringList{"¿Quién eres?"};
    }
    void capturas()
    {
        QFETCH(QString, nombre);
        QFETCH(QStringList, opciones);
        QFETCH(bool, conPrograma);
        QFETCH(QStringList, textos);
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, opciones, conPrograma);
        auto entreno = entrenoDe(carpeta);
        ServidorIxa servidor;
        QWidget ventana;
        // A window never put on screen starts nothing: the chat stays off.
        if (nombre == u"chat-ixa-apagado")
            ventana.setAttribute(Qt::WA_DontShowOnScreen);
        ventana.resize(1440, 900);
        // Owned by the window. The server is declared before the window, so it outlives the view
        // that points to it.
        auto* vista = new VistaEntrenamiento(entreno.get(), &ventana);
        vista->resize(1440, 900);
        vista->ponerServidores(nullptr, &servidor);
        vista->ponerFuente(Fuente::deEntreno(*entreno->progreso(), *entreno, std::nullopt));
        ventana.show();
        auto* chat = vista->findChild<ChatIxa*>();
        QVERIFY(chat);
        if (nombre == u"chat-ixa-cargando")
            QTRY_COMPARE(servidor.estado(), ServidorIxa::Estado::arrancando());
        else if (nombre == u"chat-ixa-error")
            QTRY_COMPARE(servidor.estado().caso(), ServidorIxa::Estado::Caso::error);
        else if (nombre != u"chat-ixa-apagado")
            QTRY_COMPARE_WITH_TIMEOUT(servidor.estado(), ServidorIxa::Estado::listo(), kArranque);
        for (const QString& t : textos) {
            escribirYEnviar(*chat, t);
            QTRY_VERIFY(!chat->pensando());
        }
        // Gives the last change time to be laid out and painted before the picture.
        QTest::qWait(50);
        // The notice joins the list in the failure row alone, as the other rows show none.
        QList<QWidget*> elementos{chat->punto(), chat->campo()};
        if (nombre == u"chat-ixa-falla")
            elementos << chat->aviso();
        // Each entry describes one thing missing from the picture; an empty list is a pass.
        const QStringList faltas = revisarCaptura(&ventana, nombre, elementos);
        QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'\n')));
        // Stays 0 in the rows that launch nothing, and then there is no process to wait for.
        const qint64 pid = servidor.proceso() ? servidor.proceso()->processId() : 0;
        ventana.hide();
        if (pid)
            QTRY_VERIFY(!procesoVivo(pid));
    }
};

// The tests build and click widgets, so they need a full application object.
QTEST_MAIN(PruebaChatIxa)
#include "PruebaChatIxa.moc"
