/*
 * Runs the sign-in, key, device and keychain functions against a fake service and checks both what
 * they return and which requests they sent. Data tables cover the reading of cookies and of odd
 * answers; the other tests sign in through API::entrar and then ask the fake which keys and
 * sessions are still alive. init gives every test a cleared fake with one account and no web
 * session. The chosen keychain, the shared preferences and the clock of the notices are
 * process-wide and init leaves them alone, so a test that changes them has to put them back.
 */
#include "platform/Preferencias.h"
#include "service/Acceso.h"
#include "service/Dispositivo.h"
#include "service/Avisos.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "support/Esperar.h"
#include "LlaveroGuion.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"

#include <QtTest>

// QFETCH reads its columns through Qt's meta-type system, so the answer type used as a column in
// respuestasDeLlave has to be known there.
Q_DECLARE_METATYPE(ServicioFalso::Respuesta)

namespace {

// Turns a stored exception into a value that can be compared. No error and an error of another
// type both give nullopt, so a test that must tell them apart also looks at the pointer, as
// busquedaQueNoEsJSON does.
std::optional<API::Falla> fallaDe(std::exception_ptr error)
{
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so a call that did not fail has
        // to skip it.
        if (error)
            std::rethrow_exception(error);
    } catch (const API::Falla& f) {
        return f;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

class PruebaAcceso : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;

private slots:
    // One fake serves the whole run, owned by the test object through Qt's parent link. Its
    // requests and scripted answers pile up until init clears them.
    void initTestCase() { servicio = new ServicioFalso(this); }
    void init()
    {
        servicio->limpiar();
        servicio->ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        // The web session lives in API rather than in the fake, so it is dropped separately;
        // otherwise one test's session could go out with the next test's requests.
        API::ponerSesionWeb(std::nullopt);
    }

    // A "-" in the second column means that no session was found. The rows fix these rules: the
    // value ends at a semicolon or a line break, the cookie's name is case-sensitive, and an empty
    // value counts as none.
    void sesionDeCookie_data()
    {
        QTest::addColumn<QList<QByteArray>>("campos");
        QTest::addColumn<QString>("sesion");
        QTest::newRow("con atributos") << QList<QByteArray>{"tavro_sesion=abc; Path=/; HttpOnly"} << "abc";
        // One header field can hold two cookies joined by a comma: the first one's attributes end
        // at the comma, and xyz is read from the second.
        QTest::newRow("tras otra cookie, con coma") << QList<QByteArray>{"otra=1; Path=/, tavro_sesion=xyz; Path=/"} << "xyz";
        QTest::newRow("campos repetidos") << QList<QByteArray>{"otra=1", "tavro_sesion=xyz"} << "xyz";
        // A line break ends the value instead of spoiling it, so abc is kept and the text after
        // the break never joins it. A tab inside the value, further down, rejects the whole value.
        QTest::newRow("unidos por salto de línea") << QList<QByteArray>{"tavro_sesion=abc\nX-Inyectada: 1"} << "abc";
        QTest::newRow("retorno de carro") << QList<QByteArray>{"tavro_sesion=abc\r\nX: 1"} << "abc";
        QTest::newRow("vacía") << QList<QByteArray>{"tavro_sesion=; Path=/"} << "-";
        QTest::newRow("comillas vacías") << QList<QByteArray>{"tavro_sesion=\"\"; Path=/"} << "-";
        // Quotes are part of the value and come back with it; only a pair with nothing between
        // them counts as empty.
        QTest::newRow("comillas con contenido") << QList<QByteArray>{"tavro_sesion=\"q1\"; Path=/"} << "\"q1\"";
        QTest::newRow("carácter de control") << QList<QByteArray>{QByteArray("tavro_sesion=a\tb; Path=/")} << "-";
        // The 15 bytes are the 13 of the name with its equals sign, the a, and the NUL itself.
        // Without a length, QByteArray would stop before the NUL and the row would test a plain a.
        QTest::newRow("nulo") << QList<QByteArray>{QByteArray("tavro_sesion=a\0b", 15)} << "-";
        QTest::newRow("otra cookie solo") << QList<QByteArray>{"sesion=abc"} << "-";
        QTest::newRow("mayúsculas no cuentan") << QList<QByteArray>{"TAVRO_SESION=abc"} << "-";
        QTest::newRow("sin campo") << QList<QByteArray>{} << "-";
    }

    void sesionDeCookie()
    {
        QFETCH(QList<QByteArray>, campos);
        QFETCH(QString, sesion);
        API::RespuestaHttp r{200, {{"Content-Type", "application/json"}}};
        // Each item becomes a header of its own after an unrelated one, so two items stand for a
        // repeated header and an empty list for an answer that sets no cookie.
        for (const QByteArray& campo : campos)
            r.cabeceras.append({"set-cookie", campo});
        QCOMPARE(API::sesionDeCookie(r).value_or(QStringLiteral("-")), sesion);
    }

    // Only a JSON true under existe means that the account exists. Valid JSON of another shape,
    // such as the string "true" or a list, gives false and no error.
    void busqueda_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<bool>("existe");
        QTest::newRow("sí") << QByteArray(R"({"existe":true})") << true;
        QTest::newRow("objeto vacío") << QByteArray("{}") << false;
        QTest::newRow("texto") << QByteArray(R"({"existe":"true"})") << false;
        QTest::newRow("lista") << QByteArray("[true]") << false;
    }

    void busqueda()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(bool, existe);
        servicio->responder(QStringLiteral("POST"), QStringLiteral("/api/auth/lookup"), ServicioFalso::texto(cuerpo, 200, "application/json"));
        QCOMPARE(esperar(API::buscarCuenta(QStringLiteral("@ana"))), existe);
        const auto p = servicio->ultima(QStringLiteral("POST"), QStringLiteral("/api/auth/lookup"));
        // The identifier travels as it was given, with its leading @.
        QCOMPARE(p->json(), (QJsonObject{{"identificador", "@ana"}}));
        // The lookup comes before any sign-in, so it must carry neither a session cookie nor a
        // key.
        QVERIFY(!p->tiene("cookie") && !p->tiene("authorization"));
    }

    void busquedaQueNoEsJSON()
    {
        servicio->responder(QStringLiteral("POST"), QStringLiteral("/api/auth/lookup"), ServicioFalso::texto("<html>"));
        const auto error = errorDe(API::buscarCuenta(QStringLiteral("ana")));
        // A body that is not JSON does throw, but not an API::Falla. Checking the pointer first
        // keeps a call that threw nothing from passing as that case.
        QVERIFY(error && !fallaDe(error));
    }

    void entrarConLlaveAnterior()
    {
        // The previous key 42 is gone already: its 404 does not stop the sign-in.
        const API::Credenciales c = esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), 42));
        QVERIFY(c.sesion.startsWith(QStringLiteral("ses-")));
        QVERIFY(servicio->llavesVivas().contains(c.llave));
        QVERIFY(c.llaveId.has_value());

        // The order matters: the delete and the new key both need the session that the sign-in
        // returns, and the old key goes before the new one is asked for.
        QStringList orden;
        for (const auto& p : servicio->peticiones())
            orden << p.metodo + QLatin1Char(' ') + p.ruta;
        // The new key then reads whose it is.
        QCOMPARE(orden, (QStringList{"POST /api/auth/signin", "DELETE /api/keys/42", "POST /api/keys", "GET /v1/me"}));
        QCOMPARE(c.usuario, QStringLiteral("ana"));
        const auto borrado = servicio->ultima(QStringLiteral("DELETE"), QStringLiteral("/api/keys/42"));
        QCOMPARE(borrado->sesion(), c.sesion);
        const auto nueva = servicio->ultima(QStringLiteral("POST"), QStringLiteral("/api/keys"));
        QCOMPARE(nueva->sesion(), c.sesion);
        QCOMPARE(nueva->json(), (QJsonObject{{"nombre", "Mac"}}));
        QCOMPARE(servicio->ultima(QStringLiteral("POST"), QStringLiteral("/api/auth/signin"))->json(),
                 (QJsonObject{{"identificador", "ana@tavro.ai"}, {"clave", "secreta"}}));

        // Signing in again deletes the key of the first sign-in.
        const API::Credenciales otra = esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), c.llaveId));
        QVERIFY(!servicio->llavesVivas().contains(c.llave));
        QVERIFY(servicio->llavesVivas().contains(otra.llave));
    }

    void entrarRechazado()
    {
        const auto falla = fallaDe(errorDe(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("mala"), 42)));
        QVERIFY(falla);
        QCOMPARE(falla->estado, 401);
        QCOMPARE(falla->mensaje, QStringLiteral("La contraseña no es correcta."));
        // Key 42 was passed, but with the password refused there is no session to delete it with.
        // A single request shows that nothing was tried after the refusal.
        QCOMPARE(servicio->peticiones().size(), 1);
    }

    void entrarSinSesion()
    {
        // The service answers 200 but its cookie is empty, so the client has to raise the failure
        // itself. Its estado is 0, not 200, because no refused HTTP status lies behind it.
        servicio->responder(QStringLiteral("POST"), QStringLiteral("/api/auth/signin"),
                            ServicioFalso::Respuesta{200, "{}", {{"Set-Cookie", "tavro_sesion=; Path=/"}}, {}});
        const auto falla = fallaDe(errorDe(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        QVERIFY(falla);
        QCOMPARE(falla->mensaje, QStringLiteral("No llegó la sesión"));
        QCOMPARE(falla->estado, 0);
        QCOMPARE(servicio->peticiones().size(), 1);
    }

    // The expected text is either the key and its id joined by a slash, with "-" for no id, or the
    // message of the failure. A missing or odd id is tolerated, while a missing key ends the
    // sign-in.
    void respuestasDeLlave_data()
    {
        QTest::addColumn<ServicioFalso::Respuesta>("respuesta");
        QTest::addColumn<QString>("resultado");
        QTest::newRow("sin id") << ServicioFalso::json(QJsonObject{{"llave", "tv_a"}}) << "tv_a/-";
        QTest::newRow("id texto") << ServicioFalso::json(QJsonObject{{"llave", "tv_a"}, {"id", "7"}}) << "tv_a/-";
        // A fractional id is dropped, not rounded: 7.5 gives "-" and never 7, which could be the
        // id of another key.
        QTest::newRow("id fraccionario") << ServicioFalso::json(QJsonObject{{"llave", "tv_a"}, {"id", 7.5}}) << "tv_a/-";
        QTest::newRow("id") << ServicioFalso::json(QJsonObject{{"llave", "tv_a"}, {"id", 7}}) << "tv_a/7";
        QTest::newRow("sin llave") << ServicioFalso::json(QJsonObject{{"id", 7}}) << "No llegó la key";
        QTest::newRow("llave numérica") << ServicioFalso::json(QJsonObject{{"llave", 5}}) << "No llegó la key";
        QTest::newRow("lista") << ServicioFalso::json(QJsonArray{}) << "No llegó la key";
        // When the service refuses with a detail text, that text becomes the message in place of
        // the general one.
        QTest::newRow("rechazada") << ServicioFalso::json(QJsonObject{{"detail", "Demasiadas keys."}}, 409) << "Demasiadas keys.";
    }

    void respuestasDeLlave()
    {
        QFETCH(ServicioFalso::Respuesta, respuesta);
        QFETCH(QString, resultado);
        servicio->responder(QStringLiteral("POST"), QStringLiteral("/api/keys"), respuesta);
        QString visto;
        // Success and failure end up in the same string, so one comparison serves every row. Only
        // API::Falla is caught; an exception of another type is not taken for a result.
        try {
            const auto c = esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt));
            visto = c.llave + QLatin1Char('/') + (c.llaveId ? QString::number(*c.llaveId) : QStringLiteral("-"));
        } catch (const API::Falla& f) {
            visto = f.mensaje;
        }
        QCOMPARE(visto, resultado);
    }

    // Whether a key is gone, and whether a web session is signed out, as the service answered.
    void cierresDicenSiSeCerro_data()
    {
        QTest::addColumn<QString>("que");
        QTest::addColumn<int>("estado");  // 0: the service's own answer
        QTest::addColumn<int>("resultado");
        // The enum is carried as an int, a type the test columns can already hold and print.
        const auto r = [](API::Anulacion a) { return int(a); };
        QTest::newRow("llave borrada") << "llave" << 0 << r(API::Anulacion::anulada);
        QTest::newRow("llave que ya no existía") << "llave" << 404 << r(API::Anulacion::anulada);
        // A 401 here says nothing about the key, which may still be valid, so it gets a result of
        // its own. For a web session, below, the same 401 means that it has already ended and
        // counts as closed.
        QTest::newRow("llave con la sesión vencida") << "llave" << 401 << r(API::Anulacion::sinSesion);
        QTest::newRow("llave con el servicio caído") << "llave" << 503 << r(API::Anulacion::fallo);
        QTest::newRow("sesión cerrada") << "sesion" << 0 << r(API::Anulacion::anulada);
        QTest::newRow("sesión ya vencida") << "sesion" << 401 << r(API::Anulacion::anulada);
        QTest::newRow("sesión con el servicio caído") << "sesion" << 503 << r(API::Anulacion::fallo);
    }
    void cierresDicenSiSeCerro()
    {
        QFETCH(QString, que);
        QFETCH(int, estado);
        QFETCH(int, resultado);
        const auto c = esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt));
        // With 0 the fake does the work itself. Otherwise the scripted refusal answers in its
        // place, once, and the key or session stays as it was.
        if (estado)
            servicio->rechazarUnaVez(que == QLatin1String("llave") ? QStringLiteral("DELETE") : QStringLiteral("POST"),
                                     que == QLatin1String("llave") ? QStringLiteral("/api/keys/*") : QStringLiteral("/api/auth/signout"),
                                     ServicioFalso::json(QJsonObject{}, estado));
        const API::Anulacion visto = que == QLatin1String("llave") ? esperar(API::anularLlave(*c.llaveId, c.sesion))
                                                                   : esperar(API::cerrarWeb(c.sesion));
        // This is what the client concludes, not what the fake holds. With 404, for example, the
        // result is anulada, yet the check below still finds the key alive because the scripted
        // answer replaced the delete.
        QCOMPARE(int(visto), resultado);
        // Only the service's own answer ends what was asked.
        if (que == QLatin1String("llave"))
            QCOMPARE(servicio->llaveVale(c.llave), estado != 0);
        else
            QCOMPARE(servicio->sesionesVivas().contains(c.sesion), estado != 0);
    }

    // A sign-in whose key is refused once leaves no web session open behind it; the next one works
    // and carries its account.
    void entradaFallidaCierraSuSesion()
    {
        servicio->rechazarUnaVez(QStringLiteral("POST"), QStringLiteral("/api/keys"), ServicioFalso::json(QJsonObject{}, 503));
        QVERIFY(fallaDe(errorDe(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt))));
        // entrar may report its failure before the sign-out that cleans up has reached the
        // service, so this is polled.
        QTRY_VERIFY(servicio->sesionesVivas().isEmpty());
        const auto c = esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt));
        // Comparing the whole set shows that the new session is there and that nothing of the
        // failed attempt came back.
        QCOMPARE(servicio->sesionesVivas(), QSet<QString>{c.sesion});
        QCOMPARE(c.usuario, QStringLiteral("ana"));
    }

    void registroDeDispositivo()
    {
        const auto c = esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt));
        esperar(API::registrarDispositivo(QStringLiteral("000aff"), c.llave));
        const auto p = servicio->ultima(QStringLiteral("POST"), QStringLiteral("/v1/devices"));
        QCOMPARE(p->json(), (QJsonObject{{"token", "000aff"}, {"app", "macos"}, {"environment", "production"}}));
        // Devices are registered with the key, not with the web session.
        QCOMPARE(p->llave(), c.llave);

        // A refused registration throws with its status, unlike the refused removal at the end of
        // this test.
        const auto falla = fallaDe(errorDe(API::registrarDispositivo(QStringLiteral("000aff"), QStringLiteral("mala"))));
        QVERIFY(falla && falla->estado == 401);

        esperar(API::borrarDispositivo(QStringLiteral("00 0a/ff"), c.llave));
        const auto borrado = servicio->ultima(QStringLiteral("DELETE"), QStringLiteral("/v1/devices/*"));
        // The token is one path segment, so its space becomes %20 and its slash %2F; a bare slash
        // would split the path and name something else.
        QCOMPARE(borrado->rutaCodificada, QByteArray("/v1/devices/00%200a%2Fff"));
        // A refused removal throws nothing.
        esperar(API::borrarDispositivo(QStringLiteral("x"), QStringLiteral("mala")));
    }

    void llaveroEnMemoria()
    {
        Llavero::usar(std::make_unique<LlaveroMemoria>());
        // An item that was never stored reads as nullopt, not as an error.
        QVERIFY(!esperar(leerLlavero(QStringLiteral("llave"))));
        guardarLlavero(QStringLiteral("uno"), QStringLiteral("llave"));
        guardarLlavero(QStringLiteral("dos"), QStringLiteral("llave"));
        // Neither save was awaited, so reading dos shows that operations take effect in the order
        // they were asked for.
        QCOMPARE(esperar(leerLlavero(QStringLiteral("llave"))), std::optional<QString>(QStringLiteral("dos")));
        borrarLlavero(QStringLiteral("llave"));
        // Deleting an item that is already gone has to be harmless.
        borrarLlavero(QStringLiteral("llave"));
        QVERIFY(!esperar(leerLlavero(QStringLiteral("llave"))));
    }

    void llaveroDelSistemaSinServicio()
    {
        // The tests run without a session bus: every operation of the secret store says it failed.
        LlaveroSistema sistema;
        QVERIFY(!esperar(sistema.guardar(QStringLiteral("x"), QStringLiteral("prueba"))));
        // fallo tells a store that could not answer from one that has no such item; valor is empty
        // in both cases.
        const LecturaLlavero lectura = esperar(sistema.leer(QStringLiteral("prueba")));
        QVERIFY(lectura.fallo && !lectura.valor);
        QVERIFY(!esperar(sistema.borrar(QStringLiteral("prueba"))));

        // A sign-in holds for this run and says it was not kept; the sign-out ends the key on the
        // service and says nothing of a keychain that kept nothing.
        Llavero::usar(std::make_unique<LlaveroSistema>());
        RelojVirtual reloj;
        Avisos::compartido().usarReloj(&reloj);
        Vigia vigia(nullptr, &reloj);
        // Restoring has to end even when the read fails, or the session would stay in that state
        // for the whole run.
        QTRY_VERIFY(!vigia.restaurando());
        QCOMPARE(Avisos::compartido().reciente(),
                 std::optional<QString>(QStringLiteral("No se pudo leer tu sesión del llavero del escritorio: tendrás que volver a entrar.")));
        vigia.iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        QVERIFY(vigia.dentro());
        // The second notice waits for the first one's time.
        reloj.avanzar(std::chrono::seconds(5));
        QTRY_COMPARE(Avisos::compartido().reciente(),
                     std::optional<QString>(QStringLiteral("No se pudo guardar tu sesión en el llavero del escritorio: la "
                                                           "próxima vez tendrás que volver a entrar.")));
        QVERIFY(vigia.dentro());
        // Lets the second notice run out, so that one found at the end of the test could only come
        // from the sign-out.
        reloj.avanzar(std::chrono::seconds(5));
        // Copied first, because cerrarSesion empties the session's own copy.
        const QString llave = *vigia.llave();
        vigia.cerrarSesion();
        QTRY_VERIFY(!API::sesionWeb());
        QVERIFY(!servicio->llaveVale(llave));
        // Awaiting one more read gives the sign-out's own deletes time to fail before the absence
        // of a notice is checked.
        esperar(leerLlavero(QStringLiteral("otra")));
        QVERIFY(!Avisos::compartido().reciente());
        // Avisos outlives this test and the clock is a local variable, so the pointer has to be
        // taken back before the clock is destroyed.
        Avisos::compartido().usarReloj(nullptr);
        // The failed deletes can leave their mark in the shared preferences, where a later test
        // would find it.
        Preferencias::compartidas().quitar(QStringLiteral("llaveroPorBorrar"));
        Llavero::usar(std::make_unique<LlaveroMemoria>());
    }

    // Another console marked its session for deletion (its keyring did not answer) after this
    // one last read the settings: a delete asked here marks its own account beside that mark,
    // and clears only its own once done.
    void marcaDeOtraConsolaSeQueda()
    {
        auto propio = std::make_unique<LlaveroGuion>();
        // Taken before the move, because Llavero owns the object afterwards. The reference holds
        // until another keychain is put in its place, which the guard below does on the way out.
        LlaveroGuion& guion = *propio;
        Llavero::usar(std::move(propio));
        // A failed check returns from the test at once, so the cleanup sits in a guard. Held
        // replies are released before the keychain they belong to is replaced.
        auto devolver = qScopeGuard([] {
            LlaveroGuion::soltarTodo();
            Llavero::usar(std::make_unique<LlaveroMemoria>());
        });
        const QString clave = QStringLiteral("llaveroPorBorrar");
        Preferencias::compartidas().quitar(clave);
        // A second object on the same file plays the other console. It writes after the shared
        // object last read, so the shared copy is out of date when the delete below is asked for.
        Preferencias otra(Preferencias::compartidas().archivo());
        otra.poner(clave, QStringList{QStringLiteral("llave")});
        // With the keychain silent the delete cannot finish, so its mark stays in place long
        // enough to be looked at.
        guion.poner(LlaveroGuion::Modo::callado);
        borrarLlavero(QStringLiteral("sesion"));
        // Reads the file again; without this, otra would compare its own earlier copy and miss
        // what the delete wrote.
        otra.alDia();
        QCOMPARE(otra.lista(clave), (QStringList{QStringLiteral("llave"), QStringLiteral("sesion")}));
        // The shared side must know the other console's mark as well, not just keep it in the
        // file.
        QVERIFY(Llavero::pendienteDeBorrar(QStringLiteral("llave")));
        Preferencias::compartidas().quitar(clave);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here.
QTEST_MAIN(PruebaAcceso)
#include "PruebaAcceso.moc"
