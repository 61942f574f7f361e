/*
 * Checks the client side of a training run against a local fake service: how its URL is built, how
 * its JSON is decoded, and how its event stream is delivered, ended and abandoned. A stream case
 * first registers what the service will answer, then builds a FlujoCorrida, hooks an Oyente to it
 * and lets the event loop run until the end signal. The Oyente then holds what arrived, and
 * falla() the reason for the end. One fake service is kept for the whole class and cleared before
 * each case, so a case has to register its own answers.
 */
#include "service/API.h"
#include "service/FlujoCorrida.h"
#include "service/Registros.h"
#include "support/Esperar.h"
#include "support/ServicioFalso.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Collects what one stream delivers.
struct Oyente {
    // Both slots capture this, so the listener has to stay where it was built: a copy would
    // receive nothing. The stream is sender and context at once, so the connections go when it is
    // destroyed.
    explicit Oyente(API::FlujoCorrida& flujo)
    {
        QObject::connect(&flujo, &API::FlujoCorrida::llego, &flujo, [this](const API::Detalle& d) { nombres << d.nombre; });
        QObject::connect(&flujo, &API::FlujoCorrida::termino, &flujo, [this] { terminado = true; });
    }
    QStringList nombres;
    bool terminado = false;
};

// The smallest body that decodes as a detail: a name is enough.
QJsonObject evento(const QString& nombre) { return QJsonObject{{"name", nombre}}; }

} // namespace

class PruebaFlujoCorrida : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;

private slots:
    void initTestCase() { servicio = new ServicioFalso(this); }
    // QTest calls this before every test function and every data row. nombresQueSonPasosDeRuta
    // depends on it, since it expects to find no recorded request at all.
    void init() { servicio->limpiar(); }

    void url_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("dueno");
        QTest::addColumn<QByteArray>("camino");
        QTest::addColumn<QByteArray>("consulta");
        // A null owner stands for no owner: url() turns it into nullopt and expects no query.
        QTest::newRow("con blanco, sin dueño") << "mi ajuste" << QString() << QByteArray("/v1/training/mi%20ajuste/stream") << QByteArray();
        QTest::newRow("con dueño") << "ajuste" << "ana" << QByteArray("/v1/training/ajuste/stream") << QByteArray("owner=ana");
        // The slashes become %2F, so the whole name stays one path segment and its dots do not act
        // as steps up.
        QTest::newRow("barra en el nombre") << "../../v1/me" << QString() << QByteArray("/v1/training/..%2F..%2Fv1%2Fme/stream") << QByteArray();
        // Left raw, the & would start a second parameter called x. Escaped, the owner travels as
        // one value, with ñ as its two UTF-8 bytes C3 B1.
        QTest::newRow("dueño con símbolos") << "a?b" << "ana&x=1+ñ" << QByteArray("/v1/training/a%3Fb/stream")
                                           << QByteArray("owner=ana%26x%3D1%2B%C3%B1");
    }

    void url()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, dueno);
        QFETCH(QByteArray, camino);
        QFETCH(QByteArray, consulta);
        const QUrl url = API::urlDeCorrida(nombre, dueno.isNull() ? std::nullopt : std::optional<QString>(dueno), QStringLiteral("/stream"));
        QCOMPARE(url.path(QUrl::FullyEncoded).toUtf8(), camino);
        QCOMPARE(url.query(QUrl::FullyEncoded).toUtf8(), consulta);
        // A URL ending in a bare ? also has an empty query string, so the comparison above would
        // accept it; hasQuery() tells the two apart.
        QCOMPARE(url.hasQuery(), !consulta.isEmpty());
        // What reaches the service is the same path.
        QCOMPARE(url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded).toUtf8(), camino);
    }

    // The summary reads name|version|updated|owner|phase/type|log, with - for an absent value. It
    // is the single word ninguno when nothing could be decoded, which is what a missing or
    // non-text name leads to.
    void detalle_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("resumen");
        // The log holds a, a blank line and b, and comes out as b,a: blank lines are dropped and
        // the last line goes first.
        QTest::newRow("solo nombre y log") << QByteArray(R"({"name":"x","log":"a\n\nb\n"})") << "x|0|-|-|-|b,a";
        QTest::newRow("nombre numérico") << QByteArray(R"({"name":3})") << "ninguno";
        QTest::newRow("no es JSON") << QByteArray("hola") << "ninguno";
        QTest::newRow("lista") << QByteArray(R"([{"name":"x"}])") << "ninguno";
        QTest::newRow("fecha Z") << QByteArray(R"({"name":"x","updated":"2025-03-01T10:20:30Z"})") << "x|0|2025-03-01T10:20:30Z|-|-|";
        // A date in a form that is not accepted costs only the date; the rest of the detail still
        // decodes.
        QTest::newRow("fecha con fracción") << QByteArray(R"({"name":"x","updated":"2025-03-01T10:20:30.500Z"})") << "x|0|-|-|-|";
        // Offsets are converted to UTC: 10:20:30 at +01:00 becomes 09:20:30Z.
        QTest::newRow("fecha con desfase") << QByteArray(R"({"name":"x","updated":"2025-03-01T10:20:30+01:00"})") << "x|0|2025-03-01T09:20:30Z|-|-|";
        QTest::newRow("fecha sin zona") << QByteArray(R"({"name":"x","updated":"2025-03-01T10:20:30"})") << "x|0|-|-|-|";
        QTest::newRow("versión") << QByteArray(R"({"name":"x","version":7})") << "x|7|-|-|-|";
        // A fraction is not cut down to 7: it counts as no version, which reads as 0.
        QTest::newRow("versión fraccionaria") << QByteArray(R"({"name":"x","version":7.5})") << "x|0|-|-|-|";
        // An empty owner object is still an owner and shows as (), while a missing one shows as -.
        QTest::newRow("dueño vacío") << QByteArray(R"({"name":"x","owner":{}})") << "x|0|-|()|-|";
        // The numeric name inside the owner is tolerated and does not cost the username next to
        // it.
        QTest::newRow("dueño") << QByteArray(R"({"name":"x","owner":{"username":"ana","name":5}})") << "x|0|-|(ana)|-|";
        // The outer kind wins over the type inside progress, so lenguaje beats decision. The phase
        // sent as training is reported under the id entrenando.
        QTest::newRow("kind lenguaje con progreso")
            << QByteArray(R"({"name":"x","kind":"lenguaje","progress":{"fase":"training","tipo":"decision"}})") << "x|0|-|-|entrenando/lenguaje|";
        QTest::newRow("kind sin progreso") << QByteArray(R"({"name":"x","kind":"lenguaje"})") << "x|0|-|-|-|";
        // Without a phase there is no progress, whatever else the object carries.
        QTest::newRow("progreso sin fase") << QByteArray(R"({"name":"x","progress":{"paso":3}})") << "x|0|-|-|-|";
    }

    void detalle()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, resumen);
        const auto d = API::Detalle::initDesdeDatos(json);
        QString visto = QStringLiteral("ninguno");
        if (d) {
            visto = QStringList{d->nombre, QString::number(d->version),
                                d->actualizado ? d->actualizado->toString(Qt::ISODate) : QStringLiteral("-"),
                                d->dueno ? QStringLiteral("(%1)").arg(d->dueno->username.value_or(QString())) : QStringLiteral("-"),
                                d->progreso ? d->progreso->fase.id() + QLatin1Char('/')
                                                  + (d->progreso->tipo == TipoModelo::lenguaje ? QStringLiteral("lenguaje") : QStringLiteral("decision"))
                                            : QStringLiteral("-"),
                                d->log.join(QLatin1Char(','))}
                        .join(QLatin1Char('|'));
        }
        QCOMPARE(visto, resumen);
    }

    void registros()
    {
        // A name alone is refused. With admin added the account is read, and a null username
        // counts as an absent one.
        QVERIFY_THROWS_EXCEPTION(API::ErrorLectura, API::Yo::fromJson(QJsonObject{{"name", "Ana"}}));
        const API::Yo yo = API::Yo::fromJson(QJsonObject{{"name", "Ana"}, {"admin", true}, {"username", QJsonValue::Null}});
        QVERIFY(!yo.username && yo.admin);
        // Other cases here accept u as updated, so it is the step sent as text that fails. One bad
        // run makes the whole list fail.
        QVERIFY_THROWS_EXCEPTION(API::ErrorLectura, API::Lista::fromJson(QJsonObject{{"runs", QJsonArray{QJsonObject{
                                                        {"name", "a"}, {"updated", "u"}, {"live", true}, {"step", "3"}}}}}));
        // A missing runs array is an error, not an empty list.
        QVERIFY_THROWS_EXCEPTION(API::ErrorLectura, API::Lista::fromJson(QJsonObject{}));

        // The word ayer is accepted, so this record does not demand a real date in updated.
        API::Corrida corrida = API::Corrida::fromJson(QJsonObject{{"name", "ajuste"}, {"updated", "ayer"}, {"live", false},
                                                                  {"owner", QJsonObject{{"username", "ana"}}}});
        QCOMPARE(corrida.id(), QStringLiteral("ana/ajuste"));
        // An owner without a username and no owner at all give the same id: the prefix is empty
        // but the slash stays.
        corrida.owner->username.reset();
        QCOMPARE(corrida.id(), QStringLiteral("/ajuste"));
        corrida.owner.reset();
        QCOMPARE(corrida.id(), QStringLiteral("/ajuste"));
    }

    void lecturasDelServicio()
    {
        servicio->ponerCuenta(QStringLiteral("ana"), QStringLiteral("c"));
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/v1/training"),
                            ServicioFalso::json(QJsonObject{{"runs", QJsonArray{QJsonObject{{"name", "b"}, {"updated", "u"}, {"live", true}},
                                                                                QJsonObject{{"name", "a"}, {"updated", "u"}, {"live", false}}}}}));
        const auto corridas = esperar(API::leerCorridas(QStringLiteral("tv_1")));
        QCOMPARE(corridas.size(), 2);
        // Runs keep the order in which the service sent them: b stays ahead of a.
        QCOMPARE(corridas.at(0).name, QStringLiteral("b"));
        QCOMPARE(servicio->ultima(QStringLiteral("GET"), QStringLiteral("/v1/training"))->llave(), QStringLiteral("tv_1"));
        // This body has no admin, so the decoding error has to come out through the awaited call.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/v1/me"), ServicioFalso::json(QJsonObject{{"name", "Ana"}}));
        QVERIFY_THROWS_EXCEPTION(API::ErrorLectura, esperar(API::leerYo(QStringLiteral("tv_1"))));
    }

    void entregaEnOrdenYSaltaLoInservible()
    {
        servicio->transmitir(QStringLiteral("/v1/training/*/stream"), [](const auto&, auto emision) {
            // Comment, event, id and retry lines carry no detail and are skipped, whether they end
            // in CRLF or LF.
            emision->enviar(": comentario\r\nevent: detalle\nid: 3\nretry: 10\n");
            emision->evento(QJsonObject{{"name", "uno"}});
            // Each data line is an event by itself, with no blank line needed after it. The second
            // one has no name, so it is skipped without ending the stream.
            emision->enviar("data: {\"name\":\"dos\"}\r\ndata: {\"sin\":\"nombre\"}\n");
            // Without the blank after the colon the line is not taken as data, which is why pegado
            // is missing from the expected names.
            emision->enviar("data:{\"name\":\"pegado\"}\n");
            // Bytes that are not valid UTF-8 and control characters are passed over like any other
            // unusable line.
            emision->enviar("data: \xff\xfe basura\n\x01\x02\n");
            // One line split across two chunks.
            emision->enviar("data: {\"na");
            emision->enviar("me\":\"tres\"}\n");
            // The last line has no line ending. An orderly end of the stream still delivers it,
            // unlike the cut in corteAMitad.
            emision->enviar("data: {\"name\":\"cuatro\"}");
            emision->terminar();
        });
        API::FlujoCorrida flujo(QStringLiteral("mi ajuste"), QStringLiteral("ana"), QStringLiteral("tv_9"));
        Oyente oyente(flujo);
        QTRY_VERIFY(oyente.terminado);
        QCOMPARE(oyente.nombres, (QStringList{"uno", "dos", "tres", "cuatro"}));
        // Skipped lines leave no trace here: an orderly end means an empty falla().
        QVERIFY(!flujo.falla());

        const auto p = servicio->ultima(QStringLiteral("GET"), QStringLiteral("/v1/training/*/stream"));
        QCOMPARE(p->rutaCodificada, QByteArray("/v1/training/mi%20ajuste/stream"));
        QCOMPARE(p->consulta.queryItemValue(QStringLiteral("owner")), QStringLiteral("ana"));
        QCOMPARE(p->cabecera("authorization"), QByteArray("Bearer tv_9"));
        QCOMPARE(p->cabecera("accept"), QByteArray("text/event-stream"));
        // The bearer key is the request's only credential; no cookie goes with it.
        QVERIFY(!p->tiene("x-tavro"));
        QVERIFY(!p->tiene("cookie"));
        QVERIFY(p->cabecera("user-agent") != "Tavro (Mac; macos)");
    }

    void estadoDistintoDe200_data()
    {
        QTest::addColumn<int>("estado");
        QTest::newRow("204") << 204;
        QTest::newRow("401") << 401;
        QTest::newRow("500") << 500;
    }

    void estadoDistintoDe200()
    {
        QFETCH(int, estado);
        // The body is a well-formed event on purpose: an empty list of names then shows that a
        // body under another status is not read as a stream. Even 204, a success in HTTP, counts
        // as an error.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/v1/training/*/stream"),
                            ServicioFalso::texto("data: {\"name\":\"x\"}\n", estado, "text/event-stream"));
        API::FlujoCorrida flujo(QStringLiteral("x"), std::nullopt, QStringLiteral("k"));
        Oyente oyente(flujo);
        QTRY_VERIFY(oyente.terminado);
        QVERIFY(oyente.nombres.isEmpty());
        try {
            // Rethrowing is how the stored exception gives up its type and fields; the catch order
            // separates the service's error from anything else.
            std::rethrow_exception(flujo.falla());
        } catch (const API::Falla& f) {
            QCOMPARE(f.mensaje, QStringLiteral("Error %1").arg(estado));
            // The status stays with it: a 401 tells the key was refused.
            QCOMPARE(f.estado, estado);
        } catch (...) {
            QFAIL("not the service's error");
        }
        QVERIFY(!servicio->ultima(QStringLiteral("GET"), QStringLiteral("/v1/training/*/stream"))->consulta.hasQueryItem(QStringLiteral("owner")));
    }

    // A redirect on the same origin is followed, and the stream it leads to is read.
    void redireccionSeSigue()
    {
        ServicioFalso::Respuesta mover = ServicioFalso::vacia(302);
        mover.cabeceras.append(qMakePair(QByteArray("Location"), QByteArray("/v1/training/nuevo/stream")));
        // Both answers are tied to exact paths. A wildcard here would also match the redirect's
        // target.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/v1/training/viejo/stream"), mover);
        servicio->transmitir(QStringLiteral("/v1/training/nuevo/stream"), [](const auto&, auto emision) {
            emision->evento(evento(QStringLiteral("uno")));
            emision->terminar();
        });
        API::FlujoCorrida flujo(QStringLiteral("viejo"), std::nullopt, QStringLiteral("k"));
        Oyente oyente(flujo);
        QTRY_VERIFY(oyente.terminado);
        QCOMPARE(oyente.nombres, QStringList{QStringLiteral("uno")});
        QVERIFY(!flujo.falla());
    }

    void corteAMitad()
    {
        servicio->transmitir(QStringLiteral("/v1/training/*/stream"), [](const auto&, auto emision) {
            emision->evento(evento(QStringLiteral("uno")));
            emision->enviar("data: {\"name\":\"in");
            // The pause leaves the client time to read the complete event before the connection is
            // cut. The half line sent after it must never be delivered.
            QTimer::singleShot(50, emision.get(), [emision] { emision->cortar(); });
        });
        API::FlujoCorrida flujo(QStringLiteral("x"), std::nullopt, QStringLiteral("k"));
        Oyente oyente(flujo);
        QTRY_VERIFY(oyente.terminado);
        QCOMPARE(oyente.nombres, QStringList{QStringLiteral("uno")});
        QVERIFY_THROWS_EXCEPTION(API::ErrorRed, std::rethrow_exception(flujo.falla()));
    }

    void nombresQueSonPasosDeRuta()
    {
        // Dots are not percent-encoded, so /v1/training/../stream would resolve to /v1/stream. A
        // name that is itself a path step therefore yields an empty URL.
        QVERIFY(API::urlDeCorrida(QStringLiteral(".."), std::nullopt, QStringLiteral("/stream")).isEmpty());
        API::FlujoCorrida flujo(QStringLiteral(".."), std::nullopt, QStringLiteral("k"));
        Oyente oyente(flujo);
        // The listener is attached after the constructor has returned and still sees the end, so
        // the stream must report this failure later, from the event loop.
        QTRY_VERIFY(oyente.terminado);
        QVERIFY_THROWS_EXCEPTION(API::Falla, std::rethrow_exception(flujo.falla()));
        QVERIFY(servicio->peticiones().isEmpty());
    }

    void silencioVenceYComentariosMantienen()
    {
        // Comments every 100 ms keep a stream with a 400 ms limit alive for a second.
        servicio->transmitir(QStringLiteral("/v1/training/vivo/stream"), [](const auto&, auto emision) {
            auto* latido = new QTimer(emision.get());
            // The timer is a child of the emission and stops with it, so the raw pointer does not
            // outlive its target.
            QObject::connect(latido, &QTimer::timeout, emision.get(), [e = emision.get()] { e->enviar(": latido\n"); });
            latido->start(100);
            // One second is two and a half times the limit, so the stream survives only if each
            // comment restarts the wait: the limit measures silence, not total length.
            QTimer::singleShot(1000, emision.get(), [emision] {
                emision->evento(evento(QStringLiteral("vivo")));
                emision->terminar();
            });
        });
        API::FlujoCorrida vivo(QStringLiteral("vivo"), std::nullopt, QStringLiteral("k"), nullptr, std::chrono::milliseconds(400));
        Oyente oyenteVivo(vivo);
        QTRY_VERIFY_WITH_TIMEOUT(oyenteVivo.terminado, 5000);
        QVERIFY(!vivo.falla());
        QCOMPARE(oyenteVivo.nombres, QStringList{QStringLiteral("vivo")});

        // One event and then nothing, with the connection left open: only the limit can end this
        // stream. The event that came before is still delivered.
        servicio->transmitir(QStringLiteral("/v1/training/mudo/stream"), [](const auto&, auto emision) {
            emision->evento(evento(QStringLiteral("mudo")));
        });
        API::FlujoCorrida mudo(QStringLiteral("mudo"), std::nullopt, QStringLiteral("k"), nullptr, std::chrono::milliseconds(400));
        Oyente oyenteMudo(mudo);
        QTRY_VERIFY_WITH_TIMEOUT(oyenteMudo.terminado, 5000);
        QCOMPARE(oyenteMudo.nombres, QStringList{QStringLiteral("mudo")});
        try {
            std::rethrow_exception(mudo.falla());
        } catch (const API::ErrorRed& e) {
            // A time-out is a network error with a mark of its own, which tells it from a cut
            // connection.
            QVERIFY(e.porTiempo());
        } catch (...) {
            QFAIL("not a time-out");
        }
    }

    void receptorQueSeVaCierraLaConexion()
    {
        servicio->transmitir(QStringLiteral("/v1/training/*/stream"), [](const auto&, auto emision) {
            emision->evento(evento(QStringLiteral("uno")));
        });
        auto flujo = std::make_unique<API::FlujoCorrida>(QStringLiteral("x"), std::nullopt, QStringLiteral("k"));
        // The listener outlives the stream in this case, which is harmless because its connections
        // go with the sender.
        Oyente oyente(*flujo);
        QTRY_COMPARE(oyente.nombres, QStringList{QStringLiteral("uno")});
        QCOMPARE(servicio->emisiones().size(), 1);
        const auto emision = servicio->emisiones().first();
        // Checked while the stream is alive, so that the closing seen below can be put down to its
        // destruction.
        QVERIFY(emision->abierta());
        flujo.reset();
        QTRY_VERIFY(!emision->abierta());
        // Events sent after that reach no one and break nothing.
        emision->evento(evento(QStringLiteral("tarde")));
        QTest::qWait(50);
    }

    void receptorQueSeVaDentroDeUnEvento()
    {
        servicio->transmitir(QStringLiteral("/v1/training/*/stream"), [](const auto&, auto emision) {
            // Both lines go out in one write, so the second is likely to be already waiting when
            // the first is delivered.
            emision->enviar("data: {\"name\":\"uno\"}\ndata: {\"name\":\"dos\"}\n");
        });
        auto* flujo = new API::FlujoCorrida(QStringLiteral("x"), std::nullopt, QStringLiteral("k"));
        int recibidos = 0;
        // The slot deletes the sender in the middle of its own signal. After emitting, the stream
        // must find out that it is gone before it touches its members or delivers dos; a count of
        // one shows that it did.
        connect(flujo, &API::FlujoCorrida::llego, this, [&, flujo] {
            ++recibidos;
            delete flujo;
        });
        // The emptiness check has to come first, because first() needs a non-empty list and the
        // request may not have arrived yet.
        QTRY_VERIFY(!servicio->emisiones().isEmpty() && !servicio->emisiones().first()->abierta());
        QCOMPARE(recibidos, 1);
    }
};

QTEST_MAIN(PruebaFlujoCorrida)
#include "PruebaFlujoCorrida.moc"
