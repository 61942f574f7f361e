/*
 * Drives the cloud chat without any widget against a fake service, and checks what is asked of the
 * service and what the chat then holds. A fresh chat, signed-in session and keyring are made for
 * each row, while the fake service is one for the whole run and is cleared in between. Calls on
 * the chat return coroutine tasks: most tests run them to the end with esperar, while the ordering
 * tests keep the task, hold a reply or write the stream by hand, act in the meantime, and only
 * then let it finish. Results are compared as text through panel() and as ids through ids().
 */
#include "chat/ChatIxaNube.h"
#include "service/API.h"
#include "service/Acceso.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "support/Esperar.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"

#include <QJsonArray>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace {

// A null title, the default, is an untitled conversation; the date is fixed because no test
// compares it.
QJsonObject conversacion(qint64 id, const QJsonValue& titulo = QJsonValue::Null)
{
    return QJsonObject{{"id", id}, {"title", titulo}, {"updated", "2026-03-18T11:00:00Z"}};
}

// Roles alternate from the user: even positions are the user's, odd ones Ixa's. So {"hola", "qué
// tal"} is one full exchange, and a single text is a question without its reply.
QJsonArray mensajes(const QStringList& textos)
{
    QJsonArray a;
    for (qsizetype i = 0; i < textos.size(); ++i)
        a.append(QJsonObject{{"role", i % 2 ? "assistant" : "user"}, {"content", textos.at(i)}});
    return a;
}

// The pane as text: "U:" and "I:" bubbles joined by "|".
QString panel(const ChatIxaNube& chat)
{
    // A reply that has begun but has no text yet shows as a bare "I:", which is not the same as no
    // bubble at all.
    QStringList partes;
    for (const auto& m : chat.mensajes())
        partes << (m.deIxa ? QStringLiteral("I:") : QStringLiteral("U:")) + m.texto;
    return partes.join(u'|');
}

// Keeps the order of the list, so comparing ids checks the positions too.
QList<qint64> ids(const ChatIxaNube& chat)
{
    QList<qint64> r;
    for (const auto& c : chat.conversaciones())
        r << c.id;
    return r;
}

} // namespace

// Lets the flujo rows carry their pieces in a test column.
Q_DECLARE_METATYPE(QList<QByteArray>)

class PruebaChatIxaNube : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;
    // Declared in this order so that destruction goes chat, session, clock: the chat points to the
    // session and the session to the clock.
    std::unique_ptr<RelojVirtual> reloj;
    std::unique_ptr<Vigia> vigia;
    std::unique_ptr<ChatIxaNube> chat;

    // Waits for the stream number cuantas, counting from 1, and gives null if it does not come in
    // time, so callers check the pointer before using it. Creations and list loads that a test
    // streams by hand count here as well as replies.
    std::shared_ptr<ServicioFalso::Emision> esperarEmision(qsizetype cuantas)
    {
        if (!QTest::qWaitFor([&] { return servicio->emisiones().size() >= cuantas; }))
            return nullptr;
        return servicio->emisiones().at(cuantas - 1);
    }

    // A chat with conversation 7 open and its earlier exchange shown.
    void abrirSiete(const QJsonValue& titulo = "Viaje")
    {
        // Relies on cargar opening the first conversation of the list when none is open, so 7 is
        // opened without a call to abrir.
        servicio->ponerConversaciones(QJsonArray{conversacion(7, titulo)});
        servicio->ponerMensajes(7, mensajes({"hola", "qué tal"}));
        esperar(chat->cargar());
        QCOMPARE(chat->abierta(), std::optional<qint64>(7));
    }

    // With the list loaded: asks "hola" in conversation 7, lets the reply begin ("a medias") and
    // opens conversation 8 while Ixa still writes.
    void preguntarYSalir(std::optional<QCoro::Task<>>& envio, std::shared_ptr<ServicioFalso::Emision>& emision)
    {
        // Hands its results back through the parameters because the test macros return from a void
        // function. A failure in here leaves only this helper, so callers must look at
        // currentTestFailed before using emision.
        servicio->ponerMensajes(8, mensajes({"ocho", "respuesta"}));
        esperar(chat->cargar());
        // Set before the send, since the reply would otherwise be written and finished by the fake
        // itself.
        servicio->ponerIxaAMano(true);
        // The task starts running at once and stops at its first wait; keeping it lets the caller
        // finish it later.
        envio.emplace(chat->enviar("hola"));
        emision = esperarEmision(1);
        QVERIFY(emision);
        emision->enviar(ServicioFalso::piezaIxa("a medias"));
        // The move to 8 has to fall in the middle of a reply, so the partial text must have
        // reached the pane first.
        QVERIFY(QTest::qWaitFor([&] { return panel(*chat).endsWith("a medias"); }));
        esperar(chat->abrir(8));
    }

private slots:
    void initTestCase() { servicio = new ServicioFalso(this); }

    void init()
    {
        // Chat and session go before the clock is replaced below, as the old session still points
        // to the old clock.
        chat.reset();
        vigia.reset();
        servicio->limpiar();
        // The account must exist before the sign-in below, which uses the same address and
        // password.
        servicio->ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        // Put in place before signing in, so the key of one row is not found by the next.
        Llavero::usar(std::make_unique<LlaveroMemoria>());
        // No test here moves this clock.
        reloj = std::make_unique<RelojVirtual>();
        vigia = std::make_unique<Vigia>(nullptr, reloj.get());
        // Signs in through the fake service, so the session holds a key that the service gave out.
        vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        chat = std::make_unique<ChatIxaNube>(vigia.get());
    }

    // The test starts from a list showing conversation 1. A row that expects {1} therefore says
    // that the load left the old list alone.
    void cargar_data()
    {
        QTest::addColumn<bool>("conLlave");
        QTest::addColumn<int>("estado"); // of the list reply; 0: the fake's own list
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QList<qint64>>("lista");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("falla");
        const QString sinConexion = QStringLiteral("Sin conexión con Ixa ahora mismo.");
        // The first of the list is opened, not the lowest id. The asterisks come through as they
        // were written.
        QTest::newRow("abre la primera") << true << 0 << QByteArray() << QList<qint64>{5, 3} << QStringLiteral("U:hola|I:*hey*") << QString();
        QTest::newRow("lista vacía") << true << 200 << QByteArray(R"({"conversations":[]})") << QList<qint64>{} << QString() << QString();
        // Asks the user to sign in and keeps the old list, although the service would have had a
        // new one to give.
        QTest::newRow("sin llave") << false << 0 << QByteArray() << QList<qint64>{1} << QString()
                                   << QStringLiteral("Entra con tu TAVRO ID para hablar con Ixa.");
        QTest::newRow("error 500") << true << 500 << QByteArray(R"({"detail":"no"})") << QList<qint64>{1} << QString() << sinConexion;
        // The second entry has no "updated", and that spoils the whole reply: the well-formed 9 is
        // not shown either.
        QTest::newRow("una mal formada") << true << 200 << QByteArray(R"({"conversations":[{"id":9,"updated":"u"},{"id":8}]})")
                                         << QList<qint64>{1} << QString() << sinConexion;
    }
    void cargar()
    {
        QFETCH(bool, conLlave);
        QFETCH(int, estado);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QList<qint64>, lista);
        QFETCH(QString, pane);
        QFETCH(QString, falla);
        // A list shown before, and an earlier notice.
        servicio->ponerConversaciones(QJsonArray{conversacion(1)});
        chat->nuevaConversacion();
        esperar(chat->cargar());
        // Closes whatever the first load opened, so the load under test is free to open the first
        // of its list. Only a new conversation begun while a load is on its way holds that back,
        // as primeraCargaTrasTocar checks.
        chat->nuevaConversacion();
        QCOMPARE(ids(*chat), QList<qint64>{1});

        // From here the service's list differs from the one on show, so the two can be told apart
        // in the result.
        servicio->ponerConversaciones(QJsonArray{conversacion(5, "Cinco"), conversacion(3)});
        servicio->ponerMensajes(5, mensajes({"hola", "*hey*"}));
        if (estado)
            servicio->responder("GET", "/v1/ixa/conversations", ServicioFalso::texto(cuerpo, estado, "application/json"));
        if (!conLlave)
            vigia->cerrarSesion();
        esperar(chat->cargar());
        QCOMPARE(ids(*chat), lista);
        QCOMPARE(panel(*chat), pane);
        QCOMPARE(chat->falla().value_or(QString()), falla);
        // Holds in each row, signed out included: the key the API shares is the session's key or,
        // like it, none.
        QCOMPARE(API::llaveCompartida(), vigia->llave());
    }

    // Reloading the list must not move the user: 9 is now first, yet 7 stays open and no messages
    // are fetched.
    void cargarNoAbreSiHayAbierta()
    {
        abrirSiete();
        // Counted after the fetch that opened 7, so that a later difference can only come from the
        // reload.
        const auto antes = servicio->peticiones("GET", "/v1/ixa/conversations/*").size();
        servicio->ponerConversaciones(QJsonArray{conversacion(9), conversacion(7)});
        esperar(chat->cargar());
        QCOMPARE(chat->abierta(), std::optional<qint64>(7));
        QCOMPARE(servicio->peticiones("GET", "/v1/ixa/conversations/*").size(), antes);
    }

    // Opening the conversation already open, with its messages shown, asks the service for
    // nothing.
    void abrirLaAbierta()
    {
        abrirSiete();
        const auto antes = servicio->peticiones("GET", "/v1/ixa/conversations/*").size();
        esperar(chat->abrir(7));
        QCOMPARE(servicio->peticiones("GET", "/v1/ixa/conversations/*").size(), antes);
        // With its messages gone (a failed fetch), a click fetches them again.
        servicio->responder("GET", "/v1/ixa/conversations/8", ServicioFalso::vacia(500));
        esperar(chat->abrir(8));
        // The chat moves to 8 even though its messages do not arrive. The pane is empty, not left
        // with those of 7, and no notice appears.
        QCOMPARE(chat->abierta(), std::optional<qint64>(8));
        QCOMPARE(panel(*chat), QString());
        QCOMPARE(chat->falla(), std::nullopt);
    }

    // Two openings overlap and the older one answers last: its messages must not replace those of
    // the conversation chosen later.
    void abrirTardioSeDescarta()
    {
        servicio->ponerConversaciones(QJsonArray{conversacion(2), conversacion(1)});
        servicio->ponerMensajes(2, mensajes({"dos"}));
        // Conversation 1 answers only when the test says so.
        servicio->transmitir("/v1/ixa/conversations/1", [](const auto&, auto) {});
        // Left unfinished on purpose; its reply is written further down, after 2 has been opened.
        auto primera = chat->abrir(1);
        auto emision = esperarEmision(1);
        QVERIFY(emision);
        // The conversation counts as open from the start, before its messages are there.
        QCOMPARE(chat->abierta(), std::optional<qint64>(1));
        esperar(chat->abrir(2));
        QCOMPARE(panel(*chat), QStringLiteral("U:dos"));
        emision->enviar(R"({"messages":[{"role":"user","content":"uno"}]})");
        emision->terminar();
        // Finished before comparing, so the late reply has been handled and not merely sent.
        esperar(std::move(primera));
        QCOMPARE(chat->abierta(), std::optional<qint64>(2));
        QCOMPARE(panel(*chat), QStringLiteral("U:dos"));
    }

    // pide says whether a PATCH must go out, and titulo what the list shows afterwards.
    void renombrar_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<int>("estado");
        QTest::addColumn<bool>("pide");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("falla");
        const QString noSePudo = QStringLiteral("No se pudo cambiar el nombre de la conversación. Inténtalo de nuevo.");
        QTest::newRow("nombre") << QStringLiteral("Recetas") << 200 << true << QStringLiteral("Recetas") << QString();
        // The name is sent and shown with its blanks: they are looked at to reject a blank name,
        // not cut off.
        QTest::newRow("con blancos") << QStringLiteral("  Recetas\t") << 200 << true << QStringLiteral("  Recetas\t") << QString();
        // A name made of blanks ends the renaming in silence: no request, no notice, the old
        // title.
        QTest::newRow("en blanco") << QStringLiteral(" \t ") << 200 << false << QStringLiteral("Viaje") << QString();
        // An unchanged name is still sent.
        QTest::newRow("el mismo") << QStringLiteral("Viaje") << 200 << true << QStringLiteral("Viaje") << QString();
        // A name the service refused is not shown as if it had taken it.
        QTest::newRow("servicio caído") << QStringLiteral("Otra") << 500 << true << QStringLiteral("Viaje") << noSePudo;
        // A refusal for lack of permission reads the same to the user as a broken service.
        QTest::newRow("sin permiso") << QStringLiteral("Otra") << 401 << true << QStringLiteral("Viaje") << noSePudo;
    }
    void renombrar()
    {
        QFETCH(QString, nombre);
        QFETCH(int, estado);
        QFETCH(bool, pide);
        QFETCH(QString, titulo);
        QFETCH(QString, falla);
        abrirSiete();
        const QString antes = panel(*chat);
        if (estado != 200)
            servicio->responder("PATCH", "/v1/ixa/conversations/*", ServicioFalso::vacia(estado));
        // Starting a rename fills the name field with the current title and marks the row being
        // renamed.
        chat->empezarRenombrar(chat->conversaciones().first());
        QCOMPARE(chat->nombreNuevo(), QStringLiteral("Viaje"));
        QVERIFY(chat->renombrando());
        chat->ponerNombreNuevo(nombre);
        // The row marked above is passed back in; once the task ends the mark is gone, whether the
        // service agreed or not.
        esperar(chat->renombrar(*chat->renombrando()));
        QVERIFY(!chat->renombrando());
        const auto patch = servicio->ultima("PATCH", "/v1/ixa/conversations/7");
        QCOMPARE(patch.has_value(), pide);
        // Compares the whole body, so a further field in the request would fail.
        if (patch)
            QCOMPARE(patch->json(), QJsonObject({{"title", nombre}}));
        QCOMPARE(chat->conversaciones().first().title, std::optional<QString>(titulo));
        QCOMPARE(chat->falla().value_or(QString()), falla);
        // Renaming touches the list alone: messages and open conversation stay as they were, after
        // a refusal too.
        QCOMPARE(panel(*chat), antes);
        QCOMPARE(chat->abierta(), std::optional<qint64>(7));
    }

    // An untitled conversation starts with an empty name field, and cancelling sends nothing even
    // with a name typed.
    void cancelarRenombrar()
    {
        abrirSiete(QJsonValue::Null);
        chat->empezarRenombrar(chat->conversaciones().first());
        QCOMPARE(chat->nombreNuevo(), QString());
        chat->ponerNombreNuevo("x");
        chat->cancelarRenombrar();
        QVERIFY(!chat->renombrando());
        QVERIFY(servicio->peticiones("PATCH", "/v1/ixa/conversations/*").isEmpty());
    }

    // 7 is open throughout, so the rows differ in whether the open or the other conversation is
    // deleted, and in the service's answer.
    void borrar_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QList<qint64>>("lista");
        QTest::addColumn<QString>("falla");
        const QString noSePudo = QStringLiteral("No se pudo borrar la conversación. Inténtalo de nuevo.");
        const QString siete = QStringLiteral("U:hola|I:qué tal");
        // Deleting the open conversation leaves none open: 8 stays in the list but is not opened
        // in its place.
        QTest::newRow("la abierta") << qint64(7) << 204 << QString() << QList<qint64>{8} << QString();
        QTest::newRow("otra") << qint64(8) << 204 << siete << QList<qint64>{7} << QString();
        // A conversation the service refused to delete stays, and the user is told.
        QTest::newRow("otra sin servicio") << qint64(8) << 500 << siete << QList<qint64>{7, 8} << noSePudo;
        QTest::newRow("la abierta sin servicio") << qint64(7) << 500 << siete << QList<qint64>{7, 8} << noSePudo;
        QTest::newRow("sin permiso") << qint64(8) << 403 << siete << QList<qint64>{7, 8} << noSePudo;
        // One the service no longer has is gone anyway.
        QTest::newRow("ya no existe") << qint64(8) << 404 << siete << QList<qint64>{7} << QString();
    }
    void borrar()
    {
        QFETCH(qint64, id);
        QFETCH(int, estado);
        QFETCH(QString, pane);
        QFETCH(QList<qint64>, lista);
        QFETCH(QString, falla);
        servicio->ponerConversaciones(QJsonArray{conversacion(7), conversacion(8)});
        servicio->ponerMensajes(7, mensajes({"hola", "qué tal"}));
        esperar(chat->cargar());
        if (estado != 204)
            servicio->responder("DELETE", "/v1/ixa/conversations/*", ServicioFalso::vacia(estado));
        // Made from the id alone, with no title and no date, so the deletion cannot depend on
        // either.
        esperar(chat->borrar(ChatIxaNube::Conversacion{id, std::nullopt, QString()}));
        QCOMPARE(ids(*chat), lista);
        QCOMPARE(panel(*chat), pane);
        // 7 has messages, so in these rows an empty pane and no open conversation go together.
        QCOMPARE(chat->abierta().has_value(), !pane.isEmpty());
        QCOMPARE(chat->falla().value_or(QString()), falla);
        // The request must have gone out in each row, also where the list ends up unchanged.
        QVERIFY(servicio->ultima("DELETE", QStringLiteral("/v1/ixa/conversations/%1").arg(id)));
    }

    // Sends that must do nothing at all.
    void enviarNoHaceNada_data()
    {
        // One row is blank text of several kinds, the other good text without a session.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("conLlave");
        QTest::newRow("blancos") << QStringLiteral(" \t\n\r\n ") << true;
        QTest::newRow("sin llave") << QStringLiteral("hola") << false;
    }
    void enviarNoHaceNada()
    {
        QFETCH(QString, texto);
        QFETCH(bool, conLlave);
        chat->ponerEscrito(texto);
        if (!conLlave)
            vigia->cerrarSesion();
        // Taken after signing out, so requests made by that are mostly left behind; one that comes
        // later is tolerated, because the loop below looks at the path and not at the number.
        const auto antes = servicio->peticiones().size();
        esperar(chat->enviar(texto));
        // A send that does nothing must leave the text as typed, blanks included.
        QCOMPARE(chat->escrito(), texto);
        QCOMPARE(panel(*chat), QString());
        QCOMPARE(chat->falla(), std::nullopt);
        QCOMPARE(chat->abierta(), std::nullopt);
        for (const auto& p : servicio->peticiones().mid(antes))
            QVERIFY2(!p.ruta.startsWith("/v1/ixa"), qPrintable(p.ruta));
    }

    // The whole path of a first message: the conversation is created, the message sent, the reply
    // gathered from two pieces, and the list reloaded for the title.
    void primerEnvioCreaConversacion()
    {
        servicio->ponerConversaciones(QJsonArray{conversacion(3, "Vieja")});
        esperar(chat->cargar());
        chat->nuevaConversacion();
        // Turned off so that a true value seen later can only come from the send itself.
        chat->ponerFoco(false);
        servicio->ponerRespuestaIxa({"¡Ho", "la!"});
        servicio->ponerTituloTrasRespuesta(QStringLiteral("Saludo"));
        QList<QString> vistos;
        // What the pane shows when the conversation first exists: it is open, first, and empty.
        const auto conexion = connect(chat.get(), &ChatIxaNube::cambio, this, [&] {
            // Joins three facts, once, at the first change with a new conversation open: "1" if it
            // heads the list, the pane's text, and "1" if the field has the focus. The expected
            // "11" therefore has an empty pane between its two ones.
            if (chat->abierta() && *chat->abierta() != 3 && vistos.isEmpty())
                vistos << QString::number(ids(*chat).first() == *chat->abierta()) + panel(*chat) + QString::number(chat->foco());
        });
        chat->ponerEscrito(QStringLiteral("  hola\n"));
        esperar(chat->enviar(chat->escrito()));
        // The lambda refers to a local list but is tied to the test object, which lives longer, so
        // it is cut off here.
        disconnect(conexion);
        QCOMPARE(vistos, QList<QString>{QStringLiteral("11")});
        // The two pieces "¡Ho" and "la!" are one bubble, and the text typed as "  hola\n" is shown
        // trimmed.
        QCOMPARE(panel(*chat), QStringLiteral("U:hola|I:¡Hola!"));
        QCOMPARE(chat->escrito(), QString());
        QVERIFY(!chat->escribiendo());
        // The reply reload brought the service's title.
        QCOMPARE(chat->conversaciones().first().title, std::optional<QString>(QStringLiteral("Saludo")));
        const auto envio = servicio->ultima("POST", "/v1/ixa/conversations/*/messages");
        QVERIFY(envio);
        // The body holds the trimmed text and the request for a stream, and nothing else.
        QCOMPARE(envio->json(), QJsonObject({{"content", "hola"}, {"stream", true}}));
        QCOMPARE(envio->cabecera("authorization"), "Bearer " + vigia->llave()->toUtf8());
        QCOMPARE(envio->cabecera("content-type"), QByteArray("application/json"));
        // The key travels in the authorization header alone; neither a cookie nor a header of the
        // x-tavro family may go with it.
        for (const auto& [nombre, valor] : envio->cabeceras)
            QVERIFY2(!nombre.toLower().startsWith("x-tavro") && nombre.toLower() != "cookie", nombre.constData());
    }

    // When the conversation cannot be created, the message has gone nowhere, so the text stays in
    // the field to be sent again. A message refused later, as in estados, does empty it.
    void creacionFallida()
    {
        servicio->responder("POST", "/v1/ixa/conversations", ServicioFalso::vacia(500));
        chat->ponerEscrito("hola");
        esperar(chat->enviar("hola"));
        QCOMPARE(chat->falla().value_or(QString()), QStringLiteral("No pude empezar la conversación."));
        QCOMPARE(chat->escrito(), QStringLiteral("hola"));
        QCOMPARE(panel(*chat), QString());
        QVERIFY(!chat->escribiendo());
    }

    // A creation or a message refused once, then taken: the notice goes with the success.
    void envioRechazadoUnaVez_data()
    {
        // ruta chooses which of the two requests of a first send is refused, and falla is the
        // notice for that step.
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("falla");
        QTest::newRow("creación") << QStringLiteral("/v1/ixa/conversations") << QStringLiteral("No pude empezar la conversación.");
        QTest::newRow("mensaje") << QStringLiteral("/v1/ixa/conversations/*/messages") << QStringLiteral("Ixa no está disponible ahora.");
    }
    void envioRechazadoUnaVez()
    {
        QFETCH(QString, ruta);
        QFETCH(QString, falla);
        // Refuses one request and then lets the fake answer as usual, so the second send goes the
        // whole way.
        servicio->rechazarUnaVez("POST", ruta, ServicioFalso::json(QJsonObject{{"detail", "no"}}, 500));
        servicio->ponerRespuestaIxa({"ok"});
        chat->ponerEscrito("hola");
        esperar(chat->enviar("hola"));
        QCOMPARE(chat->falla().value_or(QString()), falla);
        chat->ponerEscrito("hola");
        esperar(chat->enviar("hola"));
        QCOMPARE(chat->falla(), std::nullopt);
        // Only the end is compared: where the message was the one refused, the first "U:hola" is
        // still there before it.
        QVERIFY(panel(*chat).endsWith(QStringLiteral("U:hola|I:ok")));
    }

    // A second send while the first creates its conversation is refused, and so is one during a reply.
    void envioDuranteOtro()
    {
        // Holds the creation open, so that the first send stays at its first step until the test
        // answers.
        servicio->transmitir("/v1/ixa/conversations", [](const auto&, auto) {}, "POST");
        auto primero = chat->enviar("uno");
        auto creacion = esperarEmision(1);
        QVERIFY(creacion);
        QVERIFY(chat->creando());
        chat->ponerEscrito("dos");
        // Text is written, so it is the creation on its way that forbids the send.
        QVERIFY(!chat->puedeEnviar());
        esperar(chat->enviar("dos"));
        // The second call came back without creating another conversation.
        QCOMPARE(servicio->peticiones("POST", "/v1/ixa/conversations").size(), 1);

        // Set before the creation is answered, because the first send goes on to its message as
        // soon as it has the id.
        servicio->ponerIxaAMano(true);
        creacion->enviar(R"({"id":40,"title":null,"updated":"2026-03-18T11:00:00Z"})");
        creacion->terminar();
        // The creation was stream 1, so the reply is stream 2.
        auto flujo = esperarEmision(2);
        QVERIFY(flujo);
        QVERIFY(chat->escribiendo());
        // The first send emptied the field as it went ahead; the user types again.
        chat->ponerEscrito("dos");
        QVERIFY(!chat->puedeEnviar());
        esperar(chat->enviar("dos"));
        // The refused send leaves the second text in the field.
        QCOMPARE(chat->escrito(), QStringLiteral("dos"));
        // The reply's bubble is already there, still empty, while the stream has brought no text.
        QCOMPARE(panel(*chat), QStringLiteral("U:uno|I:"));
        flujo->enviar(ServicioFalso::piezaIxa("ok"));
        flujo->terminar();
        esperar(std::move(primero));
        QCOMPARE(panel(*chat), QStringLiteral("U:uno|I:ok"));
        // Of the three calls to enviar, one message reached the service.
        QCOMPARE(servicio->peticiones("POST", "/v1/ixa/conversations/*/messages").size(), 1);
    }

    // What the stream's bytes make of the reply, written in the given pieces.
    void flujo_data()
    {
        // cortar breaks the connection off instead of ending it properly; conFalla says whether a
        // notice must follow.
        QTest::addColumn<QList<QByteArray>>("trozos");
        QTest::addColumn<bool>("cortar");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<bool>("conFalla");
        const QByteArray a = ServicioFalso::piezaIxa("Ho", "\r\n\r\n");
        const QByteArray b = ServicioFalso::piezaIxa("la", "\r\n\r\n");
        // The first write ends right after a carriage return and the second starts with its line
        // feed, so the pair is split and must still count as one line end.
        QTest::newRow("crlf partido entre escrituras") << QList<QByteArray>{a.left(a.size() - 3), a.right(3) + b} << false
                                                       << QStringLiteral("U:hola|I:Hola") << false;
        const QByteArray n = ServicioFalso::piezaIxa(QStringLiteral("ñandú 🐦"));
        // The ñ takes two bytes and the bird four. The writes end after the first byte of the one
        // and after the second byte of the other, so text decoded write by write would be broken
        // in both places.
        const qsizetype enie = n.indexOf("\xc3\xb1");
        const qsizetype ave = n.indexOf("\xf0\x9f");
        QTest::newRow("utf8 partido") << QList<QByteArray>{n.left(enie + 1), n.mid(enie + 1, ave + 2 - enie - 1), n.mid(ave + 2)}
                                      << false << QStringLiteral("U:hola|I:ñandú 🐦") << false;
        // Comment lines, event names and data that is not JSON are passed over, a missing blank
        // after "data:" is accepted, and [DONE] adds no text.
        QTest::newRow("basura, comentarios y DONE")
            << QList<QByteArray>{": ping\n", "event: delta\n", "data: no es json\n", "\n",
                                 R"(data:{"choices":[{"delta":{"content":"sí"}}]})" "\n", "data: [DONE]\n\n"}
            << false << QStringLiteral("U:hola|I:sí") << false;
        // A stream that ends well without any text leaves an empty reply and is not a failure.
        QTest::newRow("sin contenido") << QList<QByteArray>{"data: {\"choices\":[]}\n\n"} << false << QStringLiteral("U:hola|I:") << false;
        // The last line counts although no line end follows it.
        QTest::newRow("sin fin de línea") << QList<QByteArray>{ServicioFalso::piezaIxa("fin", "")} << false
                                          << QStringLiteral("U:hola|I:fin") << false;
        // What arrived before the break is kept, and the notice appears as well.
        QTest::newRow("corte tras texto") << QList<QByteArray>{ServicioFalso::piezaIxa("medio")} << true
                                          << QStringLiteral("U:hola|I:medio") << true;
        // Nothing but a comment came, so the empty bubble is taken away and the question is left
        // alone.
        QTest::newRow("corte sin texto") << QList<QByteArray>{": ping\n"} << true << QStringLiteral("U:hola") << true;
    }
    void flujo()
    {
        QFETCH(QList<QByteArray>, trozos);
        QFETCH(bool, cortar);
        QFETCH(QString, pane);
        QFETCH(bool, conFalla);
        abrirSiete();
        // Leaves conversation 7, so the send creates a new one and the pane holds this exchange
        // only.
        chat->nuevaConversacion();
        servicio->ponerIxaAMano(true);
        auto envio = chat->enviar("hola");
        auto emision = esperarEmision(1);
        QVERIFY(emision);
        // (How the reader splits lines across arrivals is tested on the reader itself.)
        for (const QByteArray& trozo : trozos)
            emision->enviar(trozo);
        cortar ? emision->cortar() : emision->terminar();
        // The send ends without throwing in either case; the failure is read from the chat
        // afterwards.
        esperar(std::move(envio));
        QCOMPARE(panel(*chat), pane);
        QCOMPARE(chat->falla().has_value(), conFalla);
        QVERIFY(!chat->escribiendo());
        QCOMPARE(chat->escrito(), QString());
    }

    // 409 and 429 have a text of their own; 500 and 401 share the general one.
    void estados_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("texto");
        QTest::newRow("409") << 409 << QStringLiteral("Esta conversación está llena: empieza una nueva.");
        QTest::newRow("429") << 429 << QStringLiteral("Se acabaron tus tokens de este mes.");
        QTest::newRow("500") << 500 << QStringLiteral("Ixa no está disponible ahora.");
        QTest::newRow("401") << 401 << QStringLiteral("Ixa no está disponible ahora.");
    }
    void estados()
    {
        QFETCH(int, estado);
        QFETCH(QString, texto);
        abrirSiete();
        servicio->responder("POST", "/v1/ixa/conversations/*/messages",
                            ServicioFalso::json(QJsonObject{{"detail", "no"}}, estado));
        chat->ponerEscrito("otra");
        esperar(chat->enviar("otra"));
        // A refused message keeps the user's bubble after the earlier exchange and leaves no empty
        // reply behind it.
        QCOMPARE(panel(*chat), QStringLiteral("U:hola|I:qué tal|U:otra"));
        QCOMPARE(chat->falla().value_or(QString()), texto);
        QCOMPARE(chat->escrito(), QString());
        QVERIFY(!chat->escribiendo());
    }

    // The list is reloaded after a reply unless the conversation already has a title and an earlier exchange.
    void recarga_data()
    {
        // previos says whether an exchange was there before this send; recarga whether the list
        // must be asked for again.
        QTest::addColumn<QJsonValue>("titulo");
        QTest::addColumn<bool>("previos");
        QTest::addColumn<bool>("recarga");
        // The title alone is not enough: after a first exchange the list is loaded anyway.
        QTest::newRow("primer intercambio") << QJsonValue("Viaje") << false << true;
        QTest::newRow("con título y previos") << QJsonValue("Viaje") << true << false;
        // An empty title counts as having none.
        QTest::newRow("título vacío") << QJsonValue("") << true << true;
        QTest::newRow("sin título") << QJsonValue(QJsonValue::Null) << true << true;
    }
    void recarga()
    {
        QFETCH(QJsonValue, titulo);
        QFETCH(bool, previos);
        QFETCH(bool, recarga);
        servicio->ponerConversaciones(QJsonArray{conversacion(7, titulo)});
        servicio->ponerMensajes(7, previos ? mensajes({"a", "b"}) : QJsonArray{});
        esperar(chat->cargar());
        servicio->ponerRespuestaIxa({"ok"});
        // Counted after the first load, so the difference is the reload that follows the reply.
        const auto antes = servicio->peticiones("GET", "/v1/ixa/conversations").size();
        esperar(chat->enviar("hola"));
        QCOMPARE(servicio->peticiones("GET", "/v1/ixa/conversations").size() - antes, recarga ? 1 : 0);
    }

    // The reply is complete, but the chat counts as writing until the list reload that follows it
    // has answered.
    void escribiendoHastaLaRecarga()
    {
        abrirSiete(QJsonValue::Null);
        servicio->ponerRespuestaIxa({"ok"});
        // Put in place after abrirSiete, whose own list load would otherwise be held as well.
        servicio->transmitir("/v1/ixa/conversations", [](const auto&, auto) {});
        auto envio = chat->enviar("hola");
        // The reply is stream 1, ended by the fake itself; the list reload is stream 2.
        auto recarga = esperarEmision(2);
        QVERIFY(recarga);
        QCOMPARE(panel(*chat), QStringLiteral("U:hola|I:qué tal|U:hola|I:ok"));
        // The text "ok" is already in the pane here, so the flag cannot be hanging on the reply.
        QVERIFY(chat->escribiendo());
        recarga->enviar(R"({"conversations":[{"id":7,"title":"Hola","updated":"2026-03-18T11:00:00Z"}]})");
        recarga->terminar();
        esperar(std::move(envio));
        QVERIFY(!chat->escribiendo());
        // The untitled conversation takes the title that came with the reload.
        QCOMPARE(chat->conversaciones().first().title, std::optional<QString>(QStringLiteral("Hola")));
    }

    // A reply still arriving after the user moved to another conversation stays out of its pane,
    // and so does its failure: that notice shows in its own conversation.
    void respuestaTrasCambiar()
    {
        servicio->ponerConversaciones(QJsonArray{conversacion(7), conversacion(8)});
        std::optional<QCoro::Task<>> envio;
        std::shared_ptr<ServicioFalso::Emision> emision;
        preguntarYSalir(envio, emision);
        // A check that failed in the helper does not stop this test, and emision could be null.
        if (QTest::currentTestFailed())
            return;
        emision->enviar(ServicioFalso::piezaIxa(" y más"));
        // The reply breaks off while another conversation is on show, which makes a failure that
        // belongs to 7.
        emision->cortar();
        esperar(std::move(*envio));
        QCOMPARE(panel(*chat), QStringLiteral("U:ocho|I:respuesta"));
        // The failure has happened by now, but 8 must not show it.
        QCOMPARE(chat->falla(), std::nullopt);
        QVERIFY(!chat->escribiendo());
        esperar(chat->abrir(7));
        // The notice was kept with its conversation and comes back when that one is opened.
        QVERIFY(chat->falla());
        QVERIFY(panel(*chat).startsWith(QStringLiteral("U:hola")));
        esperar(chat->abrir(8));
        // And it stays there: going to 8 again shows none.
        QCOMPARE(chat->falla(), std::nullopt);
    }

    // Back on the conversation that is being answered, the reply streams into view again.
    void vuelveALaQueResponde_data()
    {
        QTest::addColumn<bool>("terminaFuera"); // the reply ends before the user is back
        QTest::newRow("vuelve mientras escribe") << false;
        QTest::newRow("vuelve cuando terminó") << true;
    }
    void vuelveALaQueResponde()
    {
        QFETCH(bool, terminaFuera);
        servicio->ponerConversaciones(QJsonArray{conversacion(7, "Viaje"), conversacion(8)});
        servicio->ponerMensajes(7, mensajes({"antes", "sí"}));
        std::optional<QCoro::Task<>> envio;
        std::shared_ptr<ServicioFalso::Emision> emision;
        preguntarYSalir(envio, emision);
        if (QTest::currentTestFailed())
            return;
        // This piece arrives while 8 is on show, so it must be gathered out of sight.
        emision->enviar(ServicioFalso::piezaIxa(" y"));
        if (terminaFuera) {
            // The service keeps the whole exchange once it is written.
            servicio->ponerMensajes(7, mensajes({"antes", "sí", "hola", "a medias y más"}));
            emision->enviar(ServicioFalso::piezaIxa(" más"));
            emision->terminar();
            esperar(std::move(*envio));
            // Opened after the end, the text comes from the service, which now keeps the four
            // messages.
            esperar(chat->abrir(7));
        } else {
            // The messages are asked for while the reply is still being written.
            QVERIFY(QTest::qWaitFor([&] { return servicio->mensajes(7).size() == 3; }));
            // The service has three messages at this point, the question but no reply, so the half
            // reply seen next must come from what the chat has gathered.
            esperar(chat->abrir(7));
            QCOMPARE(panel(*chat), QStringLiteral("U:antes|I:sí|U:hola|I:a medias y"));
            // True because the conversation on show is the one being answered.
            QVERIFY(chat->escribiendoAqui());
            emision->enviar(ServicioFalso::piezaIxa(" más"));
            emision->terminar();
            esperar(std::move(*envio));
        }
        // Both ways end in the same pane, with the reply there once and whole.
        QCOMPARE(panel(*chat), QStringLiteral("U:antes|I:sí|U:hola|I:a medias y más"));
        QVERIFY(!chat->escribiendo());
        QCOMPARE(chat->falla(), std::nullopt);
        chat->ponerEscrito("otra");
        // Sending is possible again, so nothing of the earlier send is left pending.
        QVERIFY(chat->puedeEnviar());
    }

    // A slow creation puts the new conversation in the list; the pane stays where the user went,
    // and the message and its reply go to the new conversation.
    void creacionLentaNoMueveElPanel()
    {
        servicio->ponerConversaciones(QJsonArray{conversacion(7), conversacion(8)});
        servicio->ponerMensajes(7, mensajes({"siete"}));
        servicio->ponerMensajes(8, mensajes({"ocho", "respuesta"}));
        esperar(chat->cargar());
        // The load opened 7, and a send from there would not create a conversation.
        chat->nuevaConversacion();
        servicio->ponerRespuestaIxa({"ok"});
        // Set before the send, so that the creation's reply is the one held back.
        servicio->retenerCuerpos(0);
        chat->ponerEscrito("uno");
        auto envio = chat->enviar("uno");
        // The request must have reached the service before the holding is turned off, or it would
        // be answered straight away.
        QVERIFY(QTest::qWaitFor([&] { return servicio->peticiones("POST", "/v1/ixa/conversations").size() == 1; }));
        // Stops holding further replies, so the opening of 8 can finish; the creation stays held
        // until soltarCuerpos.
        servicio->retenerCuerpos(std::nullopt);
        esperar(chat->abrir(8));
        chat->ponerEscrito("para la ocho");
        servicio->soltarCuerpos();
        esperar(std::move(envio));
        QCOMPARE(chat->abierta(), std::optional<qint64>(8));
        QCOMPARE(panel(*chat), QStringLiteral("U:ocho|I:respuesta"));
        // Typed after the move, so the creation that succeeds later must not clear it.
        QCOMPARE(chat->escrito(), QStringLiteral("para la ocho"));
        QCOMPARE(ids(*chat).size(), 3);
        // The new conversation goes to the head of the list even though the pane is elsewhere.
        const qint64 nueva = ids(*chat).first();
        QVERIFY(nueva != 7 && nueva != 8);
        esperar(chat->abrir(nueva));
        QCOMPARE(panel(*chat), QStringLiteral("U:uno|I:ok"));
    }

    // The reply to 7 ends well while 8 is on show: its text stays out of that pane, but the list
    // is still reloaded once, as 7 has no title.
    void respuestaTrasCambiarRecarga()
    {
        servicio->ponerConversaciones(QJsonArray{conversacion(7), conversacion(8)});
        servicio->ponerMensajes(8, mensajes({"ocho", "respuesta"}));
        esperar(chat->cargar());
        servicio->ponerIxaAMano(true);
        auto envio = chat->enviar("hola");
        auto emision = esperarEmision(1);
        QVERIFY(emision);
        esperar(chat->abrir(8));
        emision->enviar(ServicioFalso::piezaIxa("para la siete"));
        // Counted just before the reply ends, so the difference is the reload that the ending sets
        // off.
        const auto antes = servicio->peticiones("GET", "/v1/ixa/conversations").size();
        emision->terminar();
        esperar(std::move(envio));
        QCOMPARE(panel(*chat), QStringLiteral("U:ocho|I:respuesta"));
        QCOMPARE(servicio->peticiones("GET", "/v1/ixa/conversations").size() - antes, 1);
        QCOMPARE(chat->falla(), std::nullopt);
    }

    // The first load answers after the user started a new conversation or typed on the empty
    // pane: the pane stays where the user put it, and the message goes to a new conversation.
    void primeraCargaTrasTocar_data()
    {
        // An empty toque is the control row: with nothing touched, the load opens the first
        // conversation.
        QTest::addColumn<QString>("toque");
        QTest::newRow("nueva conversación") << QStringLiteral("nueva");
        QTest::newRow("escribe en el panel vacío") << QStringLiteral("escribe");
        QTest::newRow("sin tocar abre la primera") << QString();
    }
    void primeraCargaTrasTocar()
    {
        QFETCH(QString, toque);
        servicio->ponerConversaciones(QJsonArray{conversacion(7, "Viaje"), conversacion(8)});
        servicio->ponerMensajes(7, mensajes({"hola", "qué tal"}));
        // Holds the list's reply, so that the user's action falls between the request and its
        // answer.
        servicio->retenerRespuestas("GET", "/v1/ixa/conversations");
        auto carga = chat->cargar();
        // Waits until the answer exists and is being held; acting sooner would not prove that the
        // load was on its way.
        QTRY_COMPARE(servicio->respuestasRetenidas(), 1);
        if (toque == u"nueva")
            chat->nuevaConversacion();
        // Runs in both touched rows: after a new conversation in one, on the untouched pane in the
        // other.
        if (!toque.isEmpty())
            chat->ponerEscrito("para una nueva");
        bool vioOtra = false;
        // Ends the connection when the test returns. It is declared after the flag that the lambda
        // writes to, so it goes first.
        QObject guardia;
        // Catches 7 being opened even for a moment, which the comparisons at the end would miss.
        connect(chat.get(), &ChatIxaNube::cambio, &guardia, [&] { vioOtra |= chat->abierta() == 7; });
        servicio->soltarRespuesta(0);
        esperar(std::move(carga));
        QCOMPARE(ids(*chat), (QList<qint64>{7, 8}));
        if (toque.isEmpty()) {
            QCOMPARE(chat->abierta(), std::optional<qint64>(7));
            // The control row ends here; what follows is about the message typed in the meantime.
            return;
        }
        QCOMPARE(chat->abierta(), std::nullopt);
        QCOMPARE(panel(*chat), QString());
        QCOMPARE(chat->escrito(), QStringLiteral("para una nueva"));
        QVERIFY(!vioOtra);
        servicio->ponerRespuestaIxa({"ok"});
        esperar(chat->enviar(chat->escrito()));
        const qint64 nueva = *chat->abierta();
        QVERIFY(nueva != 7 && nueva != 8);
        QCOMPARE(panel(*chat), QStringLiteral("U:para una nueva|I:ok"));
        // Still the two messages set at the start, so the text was not sent to 7.
        QCOMPARE(servicio->mensajes(7).size(), 2);
    }

    // Two renames of one conversation, their replies in either order, either refused: the row
    // shows what the service keeps, and only the latest rename's refusal is said.
    void renombresDesordenados_data()
    {
        QTest::addColumn<int>("rechazada"); // 0 none, 1 the first, 2 the second
        QTest::addColumn<bool>("segundaAntes"); // the second rename is answered first
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<bool>("falla");
        QTest::newRow("en orden") << 0 << false << QStringLiteral("Dos") << false;
        QTest::newRow("la segunda responde antes") << 0 << true << QStringLiteral("Dos") << false;
        // The second rename is refused before the first is confirmed, so the title goes back to
        // "Uno", the one the service took, and not to "Viaje".
        QTest::newRow("la segunda rechazada, responde antes") << 2 << true << QStringLiteral("Uno") << true;
        QTest::newRow("la segunda rechazada, responde después") << 2 << false << QStringLiteral("Uno") << true;
        // The first rename is refused when "Dos" is already in place; being out of date, its
        // refusal changes neither the title nor the notice.
        QTest::newRow("la primera rechazada, responde después") << 1 << true << QStringLiteral("Dos") << false;
    }
    void renombresDesordenados()
    {
        QFETCH(int, rechazada);
        QFETCH(bool, segundaAntes);
        QFETCH(QString, titulo);
        QFETCH(bool, falla);
        abrirSiete();
        servicio->retenerRespuestas("PATCH", "/v1/ixa/conversations/*");
        std::vector<QCoro::Task<>> renombres;
        for (const QString nombre : {QStringLiteral("Uno"), QStringLiteral("Dos")}) {
            // The vector's size is the number of renames begun: 0 on the first pass, so 1 refuses
            // the first, and 1 on the second pass, so 2 refuses the second.
            if (rechazada == int(renombres.size()) + 1)
                servicio->rechazarUnaVez("PATCH", "/v1/ixa/conversations/*", ServicioFalso::vacia(500));
            chat->empezarRenombrar(chat->conversaciones().first());
            chat->ponerNombreNuevo(nombre);
            renombres.push_back(chat->renombrar(*chat->renombrando()));
            // Each request must be at the service before the next starts, which fixes the order in
            // which they are taken and leaves the test free to choose the order of the answers.
            QTRY_COMPARE(servicio->respuestasRetenidas(), qsizetype(renombres.size()));
        }
        // The number is a place among the held replies. With segundaAntes, place 1 goes first and
        // then 0; otherwise 0 goes first and the one left moves up to 0, so the second call uses 0
        // either way.
        servicio->soltarRespuesta(segundaAntes ? 1 : 0);
        esperar(std::move(renombres[segundaAntes ? 1 : 0]));
        servicio->soltarRespuesta(0);
        esperar(std::move(renombres[segundaAntes ? 0 : 1]));
        // The service's own title is compared along with the chat's, so both must agree and not
        // merely look right on screen.
        QCOMPARE(servicio->conversaciones().first().toObject().value("title").toString(), titulo);
        QCOMPARE(chat->conversaciones().first().title, std::optional<QString>(titulo));
        QCOMPARE(chat->falla().has_value(), falla);
    }

    // A list load that was on its way when the service took a delete, a rename or a new
    // conversation does not undo it.
    void cargaNoDeshaceCambios_data()
    {
        // lista is what remains once the late load has answered; in the last row the new id is
        // added during the test, as it is not known beforehand.
        QTest::addColumn<QString>("cambio");
        QTest::addColumn<QList<qint64>>("lista");
        QTest::addColumn<QString>("titulo8");
        QTest::newRow("borrada") << QStringLiteral("borrar") << QList<qint64>{7} << QString();
        QTest::newRow("renombrada") << QStringLiteral("renombrar") << QList<qint64>{7, 8} << QStringLiteral("Ocho");
        QTest::newRow("creada") << QStringLiteral("crear") << QList<qint64>{7, 8} << QString();
    }
    void cargaNoDeshaceCambios()
    {
        QFETCH(QString, cambio);
        QFETCH(QList<qint64>, lista);
        QFETCH(QString, titulo8);
        servicio->ponerConversaciones(QJsonArray{conversacion(7), conversacion(8)});
        esperar(chat->cargar());
        if (cambio == u"crear")
            chat->nuevaConversacion();
        // Put in place after the first load, so that only the second one is held while the change
        // is made.
        servicio->retenerRespuestas("GET", "/v1/ixa/conversations");
        auto carga = chat->cargar();
        // The load's reply is held from before the change, so it carries a list without it.
        QTRY_COMPARE(servicio->respuestasRetenidas(), 1);
        std::optional<QCoro::Task<>> envio;
        std::shared_ptr<ServicioFalso::Emision> emision;
        if (cambio == u"borrar") {
            esperar(chat->borrar(chat->conversaciones().at(1)));
        } else if (cambio == u"renombrar") {
            chat->empezarRenombrar(chat->conversaciones().at(1));
            chat->ponerNombreNuevo("Ocho");
            esperar(chat->renombrar(*chat->renombrando()));
        } else {
            // Its reply is still being written when the load answers.
            servicio->ponerIxaAMano(true);
            envio.emplace(chat->enviar("hola"));
            emision = esperarEmision(1);
            QVERIFY(emision);
        }
        // Lets the late list through, with the change already confirmed or, for a new
        // conversation, its reply still being written.
        servicio->dejarDeRetener();
        esperar(std::move(carga));
        // The new conversation is open and must come first. If none were open a 0 would go in,
        // which the check below rejects.
        if (emision)
            lista.prepend(chat->abierta().value_or(0));
        QCOMPARE(ids(*chat), lista);
        QVERIFY(!lista.contains(0));
        // Looks for 8 instead of taking a place in the list, which moves when one is created;
        // where 8 was deleted there is nothing to compare.
        for (const auto& c : chat->conversaciones())
            if (c.id == 8)
                QCOMPARE(c.title.value_or(QString()), titulo8);
        if (emision) {
            emision->enviar(ServicioFalso::piezaIxa("ok"));
            emision->terminar();
            esperar(std::move(*envio));
        }
        // What the service keeps is the same.
        esperar(chat->cargar());
        // A fresh load gives the same ids, so the list was not held together by the chat's memory
        // alone.
        QCOMPARE(ids(*chat), lista);
    }

    // The list reload after a reply, with a delete or a rename (or both, one after the other) of
    // another conversation on its way, the replies in either order: the list ends as the service
    // keeps it.
    void recargaTrasRespuestaConCambio_data()
    {
        // cambios is carried out in order on conversation 8, while 7 is the one being answered.
        QTest::addColumn<QStringList>("cambios");
        QTest::addColumn<bool>("cambioAntes"); // the changes answer before the reload does
        QTest::addColumn<QList<qint64>>("lista");
        QTest::addColumn<QString>("titulo8");
        QTest::newRow("borrar, responde antes") << QStringList{"borrar"} << true << QList<qint64>{7} << QString();
        QTest::newRow("borrar, responde después") << QStringList{"borrar"} << false << QList<qint64>{7} << QString();
        QTest::newRow("renombrar, responde antes") << QStringList{"renombrar"} << true << QList<qint64>{7, 8} << "Ocho";
        QTest::newRow("renombrar, responde después") << QStringList{"renombrar"} << false << QList<qint64>{7, 8} << "Ocho";
        // The two requests overlap: the deletion leaves before the rename has been answered, and
        // its result must win.
        QTest::newRow("renombrar y borrar, antes") << QStringList{"renombrar", "borrar"} << true << QList<qint64>{7} << QString();
        QTest::newRow("renombrar y borrar, después") << QStringList{"renombrar", "borrar"} << false << QList<qint64>{7} << QString();
    }
    void recargaTrasRespuestaConCambio()
    {
        QFETCH(QStringList, cambios);
        QFETCH(bool, cambioAntes);
        QFETCH(QList<qint64>, lista);
        QFETCH(QString, titulo8);
        servicio->ponerConversaciones(QJsonArray{conversacion(7), conversacion(8)});
        esperar(chat->cargar());
        QCOMPARE(chat->abierta(), std::optional<qint64>(7));
        servicio->ponerIxaAMano(true);
        auto envio = chat->enviar("hola");
        auto emision = esperarEmision(1);
        QVERIFY(emision);
        emision->enviar(ServicioFalso::piezaIxa("ok"));
        std::vector<QCoro::Task<>> tareas;
        for (const QString& cambio : cambios) {
            const bool borrar = cambio == u"borrar";
            servicio->retenerRespuestas(borrar ? "DELETE" : "PATCH", "/v1/ixa/conversations/*");
            // Taken again on each pass, and as a copy, so the call does not depend on the list
            // while that changes.
            const auto ocho = chat->conversaciones().at(1);
            if (borrar) {
                tareas.push_back(chat->borrar(ocho));
            } else {
                chat->empezarRenombrar(ocho);
                chat->ponerNombreNuevo("Ocho");
                tareas.push_back(chat->renombrar(*chat->renombrando()));
            }
            // Waiting for each request puts the held replies in the order of cambios, which the
            // places used below rely on.
            QTRY_COMPARE(servicio->respuestasRetenidas(), qsizetype(tareas.size()));
        }
        // Held only now, just before the reply ends, because its ending is what asks for the list:
        // 7 has no title.
        servicio->retenerRespuestas("GET", "/v1/ixa/conversations");
        emision->terminar();
        // The changes and the reload are now all held, the reload in the last place.
        QTRY_COMPARE(servicio->respuestasRetenidas(), qsizetype(tareas.size()) + 1);
        if (cambioAntes) {
            for (auto& t : tareas) {
                // Place 0 each time, since the rest move up. With two changes, the rename goes,
                // then the deletion, and the reload is left at 0.
                servicio->soltarRespuesta(0);
                esperar(std::move(t));
            }
            servicio->soltarRespuesta(0);
            esperar(std::move(envio));
        } else {
            // The reload comes after the changes, so its place is their number: 2 when there are
            // two.
            servicio->soltarRespuesta(tareas.size());
            esperar(std::move(envio));
            for (auto& t : tareas) {
                servicio->soltarRespuesta(0);
                esperar(std::move(t));
            }
        }
        servicio->dejarDeRetener();
        QCOMPARE(ids(*chat), lista);
        for (const auto& c : chat->conversaciones())
            if (c.id == 8)
                QCOMPARE(c.title.value_or(QString()), titulo8);
        // No change was refused, so crossing each other must not leave a notice.
        QCOMPARE(chat->falla(), std::nullopt);
        QVERIFY(!chat->escribiendo());
        esperar(chat->cargar());
        // Compares with what the service gives when nothing is on its way.
        QCOMPARE(ids(*chat), lista);
    }

    // A success clears its own failure: a rename or a delete refused once, then taken.
    void exitoBorraSuFalla_data()
    {
        // The row's action is done twice on conversation 8: refused first, then accepted.
        QTest::addColumn<QString>("accion");
        QTest::newRow("renombrar") << QStringLiteral("renombrar");
        QTest::newRow("borrar") << QStringLiteral("borrar");
    }
    void exitoBorraSuFalla()
    {
        QFETCH(QString, accion);
        servicio->ponerConversaciones(QJsonArray{conversacion(7), conversacion(8)});
        servicio->ponerMensajes(7, mensajes({"hola", "qué tal"}));
        esperar(chat->cargar());
        const QString metodo = accion == u"renombrar" ? QStringLiteral("PATCH") : QStringLiteral("DELETE");
        // One refusal only; the second try gets the fake's usual answer.
        servicio->rechazarUnaVez(metodo, "/v1/ixa/conversations/*", ServicioFalso::vacia(500));
        // Does the whole action afresh each time, since a finished rename leaves no row marked.
        // Both branches give back the task for the caller to run.
        auto actuar = [&] {
            const auto c = chat->conversaciones().at(1);
            if (accion == u"borrar")
                return chat->borrar(c);
            chat->empezarRenombrar(c);
            chat->ponerNombreNuevo("Ocho");
            return chat->renombrar(*chat->renombrando());
        };
        esperar(actuar());
        QVERIFY(chat->falla());
        // After the refusal 8 is still in its place, so the second try finds it at position 1
        // again.
        QCOMPARE(ids(*chat), (QList<qint64>{7, 8}));
        esperar(actuar());
        QCOMPARE(chat->falla(), std::nullopt);
        // Two requests: the second try really reached the service and did not just clear the
        // notice.
        QCOMPARE(servicio->peticiones(metodo, "/v1/ixa/conversations/8").size(), 2);
        QCOMPARE(panel(*chat), QStringLiteral("U:hola|I:qué tal"));
    }

    // Deleting the conversation whose reply is being written ends that reply's stream: sending
    // works again at once, wherever the pane is, and nothing of the reply is said anywhere.
    void borrarCortaSuRespuesta_data()
    {
        // The deleted conversation is 7 in both rows; what changes is whether the pane shows it or
        // 8.
        QTest::addColumn<bool>("abierta"); // the pane is on the conversation deleted
        QTest::newRow("la abierta") << true;
        QTest::newRow("desde otra") << false;
    }
    void borrarCortaSuRespuesta()
    {
        QFETCH(bool, abierta);
        servicio->ponerConversaciones(QJsonArray{conversacion(7), conversacion(8)});
        servicio->ponerMensajes(7, mensajes({"siete"}));
        servicio->ponerMensajes(8, mensajes({"ocho", "respuesta"}));
        esperar(chat->cargar());
        servicio->ponerIxaAMano(true);
        auto envio = chat->enviar("hola");
        auto emision = esperarEmision(1);
        QVERIFY(emision);
        emision->enviar(ServicioFalso::piezaIxa("a medias"));
        // The deletion has to fall in the middle of the reply, so part of it must have been shown.
        QVERIFY(QTest::qWaitFor([&] { return panel(*chat).endsWith("a medias"); }));
        if (!abierta)
            esperar(chat->abrir(8));
        esperar(chat->borrar(chat->conversaciones().first()));
        QCOMPARE(ids(*chat), (QList<qint64>{8}));
        // Free as soon as the deletion ends, before the stream is known to have closed.
        QVERIFY(!chat->escribiendo());
        chat->ponerEscrito("otra");
        QVERIFY(chat->puedeEnviar());
        // Seen from the service: the chat drops the connection, as the test never ends this
        // stream.
        QTRY_VERIFY(!emision->abierta());
        // The send must come to its own end although its reply was never completed.
        esperar(std::move(envio));
        QVERIFY(!chat->escribiendo());
        // The broken stream was caused by the deletion, so unlike a break in flujo it is not told
        // as a failure.
        QCOMPARE(chat->falla(), std::nullopt);
        esperar(chat->abrir(8));
        QCOMPARE(panel(*chat), QStringLiteral("U:ocho|I:respuesta"));
        QCOMPARE(chat->falla(), std::nullopt);
    }

    // Starting a new conversation clears the pane and the notice of a failed load, and gives the
    // focus back to the field; the list keeps 7.
    void nuevaConversacion()
    {
        abrirSiete();
        servicio->responder("GET", "/v1/ixa/conversations", ServicioFalso::vacia(500));
        esperar(chat->cargar());
        QVERIFY(chat->falla());
        // Turned off so that the check on the focus below has something to prove.
        chat->ponerFoco(false);
        chat->nuevaConversacion();
        QCOMPARE(chat->abierta(), std::nullopt);
        QCOMPARE(panel(*chat), QString());
        QCOMPARE(chat->falla(), std::nullopt);
        QVERIFY(chat->foco());
        QCOMPARE(ids(*chat), QList<qint64>{7});
    }
};

// The chat tested here is used without widgets, so the tests run on a core application with no
// screen.
QTEST_GUILESS_MAIN(PruebaChatIxaNube)
#include "PruebaChatIxaNube.moc"
