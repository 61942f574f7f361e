/*
 * Checks the request core against a fake HTTP service: what goes out on the wire, how replies turn
 * into bytes, decoded records or exceptions, and what is stopped before it is sent. A test usually
 * sets a reply on the fake service, runs a call to its end with esperar or lanzado, then looks at
 * the result and at the request the service recorded. Refusals from the service arrive as
 * API::Falla and transport trouble as API::ErrorRed, and several tests exist to keep the two
 * apart. The web session, the shared key and the expiry callback belong to the API, not to the
 * test object, so what one test sets lasts into the next unless it is reset.
 */
#include "service/API.h"
#include "service/Cambio.h"
#include "service/WebTipada.h"
#include "support/Esperar.h"
#include "support/ServicioFalso.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QtTest>

#include <cmath>

#include <QCoro/QCoroTask>

namespace {

template<class T>
std::exception_ptr lanzado(QCoro::Task<T> tarea)
{
    // Task can be moved but not copied, so ownership passes on here. The tests read a null result
    // as a task that ended without throwing.
    return errorDe(std::move(tarea));
}

// Picks the service's refusal out of a caught exception. A null pointer and an exception of
// another type both give nullopt, so a test that must tell "no error" from "some other error"
// checks the pointer too, as errorDeTransporteNoEsFalla does.
std::optional<API::Falla> fallaDe(std::exception_ptr error)
{
    // An exception_ptr can't be inspected directly; rethrowing it is the way to reach its type.
    // The null check comes first because rethrowing a null pointer is undefined.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const API::Falla& f) {
        return f;
    } catch (...) {
    }
    return std::nullopt;
}

// A small record of the storage screen's shape, for the snake-case reads.
struct Almacen {
    qint64 totalBytes = 0;
    QStringList categorias;
    // Expects camel-case names, so the snake-case keys of a reply must be converted before it gets
    // here: total_bytes is found as totalBytes.
    static Almacen fromJson(const QJsonValue& v)
    {
        const QJsonObject o = v.toObject();
        // toObject() turns a non-object into an empty object instead of failing, hence the
        // isObject() test. A missing key reads as undefined, which is neither a number nor an
        // array, so it is refused as well.
        if (!v.isObject() || !o.value(QLatin1String("totalBytes")).isDouble() || !o.value(QLatin1String("categorias")).isArray())
            throw API::ErrorLectura();
        Almacen a;
        // toInteger() gives 0 for a number that is not whole: 10 stays 10, but 10.5 would pass the
        // check above and be read as 0.
        a.totalBytes = o.value(QLatin1String("totalBytes")).toInteger();
        for (const QJsonValue& c : o.value(QLatin1String("categorias")).toArray())
            a.categorias << c.toString();
        return a;
    }
};

} // namespace

class PruebaAPI : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;

private slots:
    // One service serves the whole run, and its QObject parent deletes it. The bases the API uses
    // must point at its address, which basesApuntanAlServicioDePrueba checks.
    void initTestCase() { servicio = new ServicioFalso(this); }
    // Qt Test runs this before each test function, and again before each row of a data-driven one.
    void init()
    {
        // Tests that assert that peticiones() is empty count on starting without requests from
        // earlier tests.
        servicio->limpiar();
        API::ponerSesionWeb(std::nullopt);
        // The callbacks set by the tests hold references to local counters, so a leftover one must
        // be dropped before a later 401 could call it with its counter gone. The shared key is not
        // reset here: a test that sets it clears it itself.
        API::ponerAlExpirar({});
    }

    void basesApuntanAlServicioDePrueba()
    {
        QCOMPARE(API::baseAPI(), servicio->url());
        QCOMPARE(API::baseWeb(), servicio->url());
        // The route is given without a leading slash, and the join must yield exactly one: v1/me
        // becomes /v1/me.
        QCOMPARE(API::unirRuta(API::baseAPI(), QStringLiteral("v1/me")).path(), QStringLiteral("/v1/me"));
    }

    void cabecerasLlaveYCookie()
    {
        // The key and the session travel in the same call here, so both headers can be checked on
        // one request.
        servicio->responder(QStringLiteral("PATCH"), QStringLiteral("/api/account"), ServicioFalso::json(QJsonObject{{"ok", true}}));
        const QByteArray cuerpo = esperar(API::pedirAPI(
            API::unirRuta(API::baseWeb(), QStringLiteral("api/account")), QStringLiteral("PATCH"), QStringLiteral("tv_1"),
            QJsonObject{{"nombre", "Ana"}, {"edad", 3}}, QStringLiteral("ses-9"), API::sesionSinCookies()));
        // pedirAPI hands back the raw body, so the comparison is byte by byte, with no spaces in
        // the JSON.
        QCOMPARE(cuerpo, QByteArray(R"({"ok":true})"));
        const auto p = servicio->ultima(QStringLiteral("PATCH"), QStringLiteral("/api/account"));
        QVERIFY(p);
        QCOMPARE(p->cabecera("accept-language"), QByteArray("es"));
        QCOMPARE(p->cabecera("x-tavro"), QByteArray("1"));
        QCOMPARE(p->cabecera("user-agent"), QByteArray("Tavro (Mac; macos)"));
        QCOMPARE(p->cabecera("authorization"), QByteArray("Bearer tv_1"));
        QCOMPARE(p->cabecera("cookie"), QByteArray("tavro_sesion=ses-9"));
        QCOMPARE(p->cabecera("content-type"), QByteArray("application/json"));
        QVERIFY(!p->tiene("accept"));
        // Compared as objects, not text, because the order of the keys does not matter.
        QCOMPARE(p->json(), (QJsonObject{{"nombre", "Ana"}, {"edad", 3}}));
    }

    void sinCredencialesNoHayCabeceras()
    {
        // A 204 is a success with nothing to read: the call must return an empty array instead of
        // throwing.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/nada"), ServicioFalso::vacia(204));
        const QByteArray cuerpo = esperar(API::pedirAPI(API::unirRuta(API::baseAPI(), QStringLiteral("nada")),
                                                               QStringLiteral("GET"), std::nullopt, std::nullopt,
                                                               std::nullopt, API::clienteCompartido()));
        QVERIFY(cuerpo.isEmpty());
        const auto p = servicio->ultima(QStringLiteral("GET"), QStringLiteral("/nada"));
        QVERIFY(!p->tiene("authorization"));
        QVERIFY(!p->tiene("cookie"));
        // No body was passed, so there is no type to declare; compare the PATCH above, which sends
        // JSON.
        QVERIFY(!p->tiene("content-type"));
    }

    void fallas_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QString>("tipo");
        // The message and the type are looked up separately. Here the text in detail wins over
        // error.message, yet the type still comes from error.type.
        QTest::newRow("detail texto y error con tipo")
            << 400 << QByteArray(R"({"detail":"Falta el nombre.","error":{"message":"otro","type":"validacion"}})")
            << "Falta el nombre." << "validacion";
        QTest::newRow("error.message") << 403 << QByteArray(R"({"error":{"message":"Sin permiso.","type":"permiso"}})")
                                       << "Sin permiso." << "permiso";
        // With a list in detail, the msg of the first entry is shown and the rest are left out.
        QTest::newRow("detail lista con msg") << 422 << QByteArray(R"({"detail":[{"msg":"Correo no válido."},{"msg":"b"}]})")
                                              << "Correo no válido." << "-";
        QTest::newRow("detail lista vacía") << 422 << QByteArray(R"({"detail":[]})") << "Error 422" << "-";
        // One entry that is not an object discards the whole list, so even the good "a" before it
        // is not used and the message falls back to the status.
        QTest::newRow("detail lista con no-objeto") << 422 << QByteArray(R"({"detail":[{"msg":"a"},3]})") << "Error 422" << "-";
        // A message that is not text is ignored without losing the type beside it: the result is
        // "Error 409" with type choque.
        QTest::newRow("message numérico") << 409 << QByteArray(R"({"error":{"message":5,"type":"choque"}})") << "Error 409" << "choque";
        QTest::newRow("HTML") << 500 << QByteArray("<html><body>Oops</body></html>") << "Error 500" << "-";
        QTest::newRow("vacío") << 502 << QByteArray() << "Error 502" << "-";
        // The detail sits inside a top-level array, and it is looked for in a top-level object, so
        // it is not found.
        QTest::newRow("lista arriba") << 400 << QByteArray(R"([{"detail":"x"}])") << "Error 400" << "-";
        // A 304 has no Location to follow, so it ends as a failure like a 4xx or 5xx.
        QTest::newRow("3xx sin destino") << 304 << QByteArray() << "Error 304" << "-";
    }

    void fallas()
    {
        QFETCH(int, estado);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, mensaje);
        QFETCH(QString, tipo);
        // The HTML row is also served as application/json, so its fallback message has to come
        // from the body not parsing, not from the content type.
        servicio->responder(QStringLiteral("POST"), QStringLiteral("/falla"), ServicioFalso::texto(cuerpo, estado, "application/json"));
        const auto falla = fallaDe(lanzado(API::pedirAPI(API::unirRuta(API::baseAPI(), QStringLiteral("falla")),
                                                         QStringLiteral("POST"), QStringLiteral("k"), QJsonObject{},
                                                         std::nullopt, API::clienteCompartido())));
        QVERIFY(falla);
        QCOMPARE(falla->mensaje, mensaje);
        QCOMPARE(falla->estado, estado);
        // The "-" in the rows stands for a type that is absent, which is different from an empty
        // one.
        QCOMPARE(falla->tipo.value_or(QStringLiteral("-")), tipo);
        // what() must carry the same sentence in UTF-8; accented rows such as "Correo no válido."
        // would show a wrong encoding.
        QCOMPARE(QString::fromUtf8(falla->what()), mensaje);
    }

    void alResponderVeElRechazoAntesDeLaFalla()
    {
        servicio->responder(QStringLiteral("POST"), QStringLiteral("/api/auth/signin"),
                            ServicioFalso::json(QJsonObject{{"detail", "No."}}, 401));
        int visto = 0;
        // The last argument is called with the reply even when its status is a refusal. If it were
        // skipped for errors, visto would stay at 0 while the exception still arrived.
        const auto falla = fallaDe(lanzado(API::pedirAPI(
            API::unirRuta(API::baseWeb(), QStringLiteral("api/auth/signin")), QStringLiteral("POST"), std::nullopt,
            QJsonObject{}, std::nullopt, API::sesionSinCookies(), [&](const API::RespuestaHttp& r) { visto = r.estado; })));
        QCOMPARE(visto, 401);
        QVERIFY(falla && falla->estado == 401);
    }

    void webSinSesionY401Expira()
    {
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account/info"),
                            ServicioFalso::json(QJsonObject{{"detail", "Tu sesión terminó."}, {"error", QJsonObject{{"type", "sesion"}}}}, 401));
        int expiraciones = 0;
        API::ponerAlExpirar([&] { ++expiraciones; });
        const auto falla = fallaDe(lanzado(API::pedirWeb(QStringLiteral("/api/account/info"), QStringLiteral("GET"))));
        // Exactly one call, though there was no session to lose: the 401 alone sets it off, and
        // the exception still reaches the caller with the service's own message and type.
        QCOMPARE(expiraciones, 1);
        QVERIFY(falla);
        QCOMPARE(falla->estado, 401);
        QCOMPARE(falla->mensaje, QStringLiteral("Tu sesión terminó."));
        QCOMPARE(falla->tipo, std::optional<QString>(QStringLiteral("sesion")));
        const auto p = servicio->ultima(QStringLiteral("GET"), QStringLiteral("/api/account/info"));
        QVERIFY(!p->tiene("cookie"));
        QVERIFY(!p->tiene("authorization"));
    }

    void webConSesionYOtrosErroresNoExpiran()
    {
        API::ponerSesionWeb(QStringLiteral("ses-1"));
        // A shared key is set on purpose, to show below that a web call sends the session cookie
        // and leaves the key out.
        API::ponerLlaveCompartida(QStringLiteral("tv_x"));
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/usage"), ServicioFalso::json(QJsonObject{{"detail", "Mal."}}, 403));
        int expiraciones = 0;
        API::ponerAlExpirar([&] { ++expiraciones; });
        // The query is part of the route given to pedirWeb, but the service matches on the path
        // alone, so the reply set for /api/usage answers it and days=30 is found in consulta.
        const auto falla = fallaDe(lanzado(API::pedirWeb(QStringLiteral("/api/usage?days=30"), QStringLiteral("GET"))));
        QVERIFY(falla && falla->estado == 403);
        QCOMPARE(expiraciones, 0);
        const auto p = servicio->ultima(QStringLiteral("GET"), QStringLiteral("/api/usage"));
        QCOMPARE(p->cabecera("cookie"), QByteArray("tavro_sesion=ses-1"));
        QCOMPARE(p->consulta.queryItemValue(QStringLiteral("days")), QStringLiteral("30"));
        QVERIFY(!p->tiene("authorization"));
        // init() does not clear the key, so it would otherwise stay set for the tests that follow.
        API::ponerLlaveCompartida(std::nullopt);
    }

    // The test seam never sends the key in the clear to another computer.
    void baseDePrueba_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("aceptada");
        QTest::newRow("https a cualquier host") << "https://pruebas.example" << true;
        QTest::newRow("http a 127.0.0.1") << "http://127.0.0.1:41234" << true;
        QTest::newRow("http a 127.8.9.1") << "http://127.8.9.1:8000" << true;
        QTest::newRow("http a ::1") << "http://[::1]:8000" << true;
        QTest::newRow("http a localhost") << "http://localhost:8000" << true;
        QTest::newRow("http a otro host") << "http://tavro-falso:8000" << false;
        // A private network address is still another computer, so it is refused over http.
        QTest::newRow("http a una red privada") << "http://192.168.1.4" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
        QTest::newRow("sin host") << "http:///v1" << false;
        QTest::newRow("texto") << "tavro" << false;
    }

    void baseDePrueba()
    {
        QFETCH(QString, url);
        QFETCH(bool, aceptada);
        QCOMPARE(API::sePuedeProbarCon(QUrl(url)), aceptada);
    }

    void rutaFueraDelSitioSeRechaza_data()
    {
        QTest::addColumn<QString>("ruta");
        // Each row is a way for a route to leave the site: a full URL, "//host", which keeps the
        // scheme but changes the host, another port on the same address, another scheme, and a
        // bracket left open that makes the URL invalid.
        QTest::newRow("absoluta") << "https://otro.example/api/account";
        QTest::newRow("sin esquema") << "//otro.example/api/account";
        QTest::newRow("otro puerto") << "http://127.0.0.1:1/api/account";
        QTest::newRow("otro esquema") << "ftp://127.0.0.1/api";
        QTest::newRow("no es URL") << "http://[::1";
    }

    void rutaFueraDelSitioSeRechaza()
    {
        QFETCH(QString, ruta);
        // With a session in place there is a cookie to lose, so a route let through would carry it
        // elsewhere.
        API::ponerSesionWeb(QStringLiteral("ses-1"));
        const auto falla = fallaDe(lanzado(API::pedirWeb(ruta, QStringLiteral("GET"))));
        QVERIFY(falla);
        QCOMPARE(falla->mensaje, QStringLiteral("Ruta no válida"));
        // Status 0 marks a failure raised before there was any HTTP reply.
        QCOMPARE(falla->estado, 0);
        QVERIFY(servicio->peticiones().isEmpty());
    }

    void redireccionAOtroOrigenNoSeSigue()
    {
        // "localhost" is another origin than "127.0.0.1" though it reaches the same fake service.
        QUrl destino = servicio->url();
        // The copied URL keeps the service's port, so a redirect that was followed would be
        // recorded there and seen below, not lost in a failed connection.
        destino.setHost(QStringLiteral("localhost"));
        destino.setPath(QStringLiteral("/robado"));
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/v1/me"),
                            ServicioFalso::Respuesta{302, {}, {{"Location", destino.toEncoded()}}, {}});
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/robado"), ServicioFalso::vacia(200));
        const std::exception_ptr error = lanzado(API::pedirAPI(API::unirRuta(API::baseAPI(), QStringLiteral("v1/me")),
                                                               QStringLiteral("GET"), QStringLiteral("tv_secreta"),
                                                               std::nullopt, std::nullopt, API::clienteCompartido()));
        // The redirect must end in an error as well; an empty record for /robado alone would not
        // show that the caller was told.
        QVERIFY(error);
        QVERIFY(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/robado")).isEmpty());
    }

    void ningunClienteGuardaCookies()
    {
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/galleta"),
                            ServicioFalso::Respuesta{200, "{}", {{"Set-Cookie", "tavro_sesion=intrusa; Path=/"}}, {}});
        // Two rounds per client: the first receives Set-Cookie, and the second would send it back
        // if the client had kept it. No session is passed to pedirAPI, so a cookie header could
        // come from nowhere else.
        for (QNetworkAccessManager* cliente : {API::clienteCompartido(), API::sesionSinCookies()}) {
            for (int i = 0; i < 2; ++i)
                esperar(API::pedirAPI(API::unirRuta(API::baseAPI(), QStringLiteral("galleta")), QStringLiteral("GET"),
                                             std::nullopt, std::nullopt, std::nullopt, cliente));
        }
        for (const auto& p : servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/galleta")))
            QVERIFY(!p.tiene("cookie"));
    }

    void errorDeTransporteNoEsFalla()
    {
        // A port that was free a moment ago: nothing answers there.
        quint16 puerto = 0;
        {
            QTcpServer libre;
            // Port 0 lets the system choose a free one. The inner scope matters: closing the
            // server at its end is what leaves the port with no listener.
            QVERIFY(libre.listen(QHostAddress::LocalHost, 0));
            puerto = libre.serverPort();
        }
        const QUrl cerrado(QStringLiteral("http://127.0.0.1:%1/v1/me").arg(puerto));
        const std::exception_ptr error = lanzado(API::pedirAPI(cerrado, QStringLiteral("GET"), std::nullopt, std::nullopt,
                                                               std::nullopt, API::clienteCompartido()));
        QVERIFY(error);
        // The pointer was checked just before, so an empty fallaDe here means an error that is not
        // the service's, and not a lack of error.
        QVERIFY2(!fallaDe(error), qPrintable(API::describir(error)));
        QVERIFY(!API::describir(error).isEmpty());
    }

    // A reply cut off after its status line is the transport failure it is, never a success.
    void cuerpoCortadoEsFallaDeRed_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<qsizetype>("enviados");
        // The full body is 51 bytes long, so all these cuts fall inside it; 9 bytes, for instance,
        // end right after the key, at {"detail".
        QTest::newRow("200 sin cuerpo") << 200 << qsizetype(0);
        QTest::newRow("200 a medias") << 200 << qsizetype(9);
        QTest::newRow("201 a medias") << 201 << qsizetype(20);
        // An error status makes no difference: with its body cut short, a 404 must be reported as
        // a network error and not as the service's refusal.
        QTest::newRow("404 a medias") << 404 << qsizetype(5);
    }

    void cuerpoCortadoEsFallaDeRed()
    {
        QFETCH(int, estado);
        QFETCH(qsizetype, enviados);
        auto respuesta = ServicioFalso::json(QJsonObject{{"detail", "Un cuerpo bastante largo para cortarlo"}}, estado);
        respuesta.cortarTras = enviados;
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/cortada"), respuesta);
        const std::exception_ptr error = lanzado(API::pedirAPI(API::unirRuta(API::baseAPI(), QStringLiteral("cortada")),
                                                               QStringLiteral("GET"), std::nullopt, std::nullopt,
                                                               std::nullopt, API::clienteCompartido()));
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const API::ErrorRed& e) {
            QVERIFY(!e.mensaje.isEmpty());
        } catch (const std::exception& e) {
            QFAIL(qPrintable(QStringLiteral("no es un error de red: ") + QString::fromUtf8(e.what())));
        }
    }

    // A body JSON cannot hold stops the call before anything is sent.
    void cuerpoNoFinitoNoSeEnvia_data()
    {
        QTest::addColumn<QJsonObject>("cuerpo");
        // The bad number appears at the top level, inside a list and inside a nested object, so a
        // check of the outer values alone would not pass. Qt writes non-finite numbers as null, so
        // without the check the service would get a changed value.
        QTest::newRow("NaN") << QJsonObject{{"x", std::nan("")}};
        QTest::newRow("infinito en una lista") << QJsonObject{{"x", QJsonArray{1, INFINITY}}};
        QTest::newRow("menos infinito anidado") << QJsonObject{{"a", QJsonObject{{"b", -INFINITY}}}};
    }

    void cuerpoNoFinitoNoSeEnvia()
    {
        QFETCH(QJsonObject, cuerpo);
        // The route has a good answer ready, so a request that slipped out would succeed and the
        // missing Falla would fail the test.
        servicio->responder(QStringLiteral("POST"), QStringLiteral("/nada"), ServicioFalso::vacia(204));
        const auto falla = fallaDe(lanzado(API::pedirAPI(API::unirRuta(API::baseAPI(), QStringLiteral("nada")),
                                                         QStringLiteral("POST"), std::nullopt, cuerpo, std::nullopt,
                                                         API::clienteCompartido())));
        QVERIFY(falla);
        QCOMPARE(falla->estado, 0);
        QVERIFY(servicio->peticiones().isEmpty());
    }

    void respuestaQueNoLlegaVenceATiempo()
    {
        // The stream route answers 200 and then stays silent: the request core's idle time-out ends it.
        servicio->transmitir(QStringLiteral("/lento"), [](const auto&, auto) {});
        QElapsedTimer reloj;
        reloj.start();
        const std::exception_ptr error = lanzado(API::pedirAPI(API::unirRuta(API::baseAPI(), QStringLiteral("lento")),
                                                               QStringLiteral("GET"), std::nullopt, std::nullopt,
                                                               std::nullopt, API::clienteCompartido()));
        QVERIFY(!fallaDe(error));
        try {
            std::rethrow_exception(error);
        } catch (const API::ErrorRed& e) {
            // Other transport errors are ErrorRed too; porTiempo() tells the time-out from, say, a
            // refused connection.
            QVERIFY(e.porTiempo());
        } catch (...) {
            QFAIL("not a transport error");
        }
        // The lower bound shows that the call really waited instead of giving up early. It also
        // makes this test take at least 19 seconds.
        QVERIFY(reloj.elapsed() >= 19000);
    }

    void serpienteACamello_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("campo");
        // Underscores between words are dropped; the first word goes to lower case and the later
        // ones get a capital, so TOTAL_BYTES splits into TOTAL and BYTES and gives totalBytes.
        // Underscores at either end are kept, and a run of them inside counts as one:
        // total__bytes__ gives totalBytes__.
        QTest::newRow("simple") << "total_bytes" << "totalBytes";
        QTest::newRow("in_use") << "in_use" << "inUse";
        // Without an inner underscore the key is returned as it is, not lowered, or compartidoPor
        // would lose its capital.
        QTest::newRow("ya camello") << "compartidoPor" << "compartidoPor";
        QTest::newRow("guion inicial") << "_total_bytes" << "_totalBytes";
        QTest::newRow("mayúsculas") << "TOTAL_BYTES" << "totalBytes";
        QTest::newRow("guiones finales") << "total__bytes__" << "totalBytes__";
        QTest::newRow("solo guiones") << "__" << "__";
        QTest::newRow("sin guion interior") << "_x_" << "_x_";
    }

    void serpienteACamello()
    {
        QFETCH(QString, clave);
        QFETCH(QString, campo);
        QCOMPARE(API::convertirDesdeSerpiente(clave), campo);
    }

    void lecturaTipada()
    {
        API::ponerSesionWeb(QStringLiteral("ses-1"));
        // This route gets several replies in turn during the test, so each responder call has to
        // take the place of the one before.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account/storage"),
                            ServicioFalso::json(QJsonObject{{"total_bytes", 10}, {"categorias", QJsonArray{}}}));
        const Almacen almacen = esperar(API::pedirWebDecodificado<Almacen>(QStringLiteral("/api/account/storage"), QStringLiteral("GET")));
        QCOMPARE(almacen.totalBytes, 10);
        QVERIFY(almacen.categorias.isEmpty());

        // The keys are converted inside every element of an array too, and the elements may spell
        // them differently.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/regions"),
                            ServicioFalso::json(QJsonArray{QJsonObject{{"TOTAL_BYTES", 1}, {"categorias", QJsonArray{"a"}}},
                                                           QJsonObject{{"total_bytes", 2}, {"categorias", QJsonArray{}}}}));
        const auto lista = esperar(API::pedirWebDecodificado<QList<Almacen>>(QStringLiteral("/api/regions"), QStringLiteral("GET")));
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista.at(0).categorias, QStringList{QStringLiteral("a")});

        // A leading underscore keeps the key from matching the field.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account/storage"),
                            ServicioFalso::json(QJsonObject{{"_total_bytes", 10}, {"categorias", QJsonArray{}}}));
        // _total_bytes becomes _totalBytes, so fromJson finds no totalBytes and throws
        // ErrorLectura, which must not pass for a refusal by the service.
        QVERIFY(!fallaDe(lanzado(API::pedirWebDecodificado<Almacen>(QStringLiteral("/api/account/storage"), QStringLiteral("GET")))));

        // An empty 204 is the decoder's error, not the service's.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account/storage"), ServicioFalso::vacia(204));
        const std::exception_ptr vacio = lanzado(API::pedirWebDecodificado<Almacen>(QStringLiteral("/api/account/storage"), QStringLiteral("GET")));
        // Both halves are needed, since fallaDe also gives nullopt for a null pointer.
        QVERIFY(vacio && !fallaDe(vacio));

        // A 401 forgets the session first and still reaches the caller.
        int expiraciones = 0;
        API::ponerAlExpirar([&] { ++expiraciones; });
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account/storage"), ServicioFalso::json(QJsonObject{}, 401));
        // The body {} would not decode as an Almacen either; getting a Falla with 401 shows that
        // the status is judged before the decoding.
        const auto falla = fallaDe(lanzado(API::pedirWebDecodificado<Almacen>(QStringLiteral("/api/account/storage"), QStringLiteral("GET"))));
        QVERIFY(falla && falla->estado == 401);
        QCOMPARE(expiraciones, 1);
    }

    void cambio()
    {
        Cambio cambio;
        int avisos = 0;
        connect(&cambio, &Cambio::cambio, this, [&] { ++avisos; });

        // Empty sentence: success leaves both outcomes absent.
        QVERIFY(esperar(cambio.realizar(QString(), []() -> QCoro::Task<> { co_return; })));
        // With no sentence to show, hecho() must be absent and not an empty string. The task
        // returns true all the same, so the result, not hecho(), tells whether the change worked.
        QVERIFY(!cambio.hecho() && !cambio.falla() && !cambio.ocupado());

        QVERIFY(esperar(cambio.realizar(QStringLiteral("Cerramos las demás sesiones."), []() -> QCoro::Task<> { co_return; })));
        QCOMPARE(cambio.hecho(), std::optional<QString>(QStringLiteral("Cerramos las demás sesiones.")));

        // No reply was set for this DELETE, so it is refused. realizar does not let the exception
        // out: it returns false, keeps the message in falla() and leaves hecho() empty despite the
        // sentence given.
        QVERIFY(!esperar(cambio.realizar(QStringLiteral("Listo."), []() -> QCoro::Task<> {
            co_await API::pedirWeb(QStringLiteral("/api/account/sessions"), QStringLiteral("DELETE"));
        })));
        QCOMPARE(cambio.falla(), std::optional<QString>(QStringLiteral("No encontrado.")));
        QVERIFY(!cambio.hecho());
        QVERIFY(!cambio.ocupado());

        // A second change clears the old error as soon as it starts.
        bool vistoLimpio = false;
        // This has to follow the failed change, which leaves an error to clear. The state is read
        // from inside the action, where the change is already busy and both earlier outcomes must
        // be gone.
        auto tarea = cambio.realizar(QStringLiteral("Hecho."), [&]() -> QCoro::Task<> {
            vistoLimpio = cambio.ocupado() && !cambio.falla() && !cambio.hecho();
            // No reply is set here for this route, so the success expected below relies on the
            // fake service answering it by itself.
            co_await API::pedirWeb(QStringLiteral("/api/auth/signout"), QStringLiteral("POST"));
        });
        QVERIFY(esperar(std::move(tarea)));
        QVERIFY(vistoLimpio);
        QCOMPARE(cambio.hecho(), std::optional<QString>(QStringLiteral("Hecho.")));
        // Asks just for some notice, not a number of them, so the count of signals per change is
        // left open.
        QVERIFY(avisos > 0);
    }
};

// Creates the application object whose event loop the network calls need, then runs the private
// slots as tests. The .moc include after it is required because a Q_OBJECT class is defined in a
// .cpp.
QTEST_MAIN(PruebaAPI)
#include "PruebaAPI.moc"
