/*
 * Tests the calls to the cloud studio one by one: listing, creating, updating, fetching, deleting,
 * and moving resources up and down. Requests go to a local fake server. EstudioFalso answers them
 * with stored items, unless a test puts its own reply on a route with responder(). The tests then
 * check the value or failure the call gives and the request the server logged. The access key and
 * the preferences are shared by the process, so init() sets the key again and the preference test
 * removes what it stored.
 */
#include "creations/Nube.h"
#include "platform/Preferencias.h"
#include "service/API.h"
#include "support/EstudioFalso.h"
#include "support/Esperar.h"
#include "video/model/ErrorJson.h"

#include <QCoroTask>
#include <QTest>

using Respuesta = ServicioFalso::Respuesta;

class PruebaNube : public QObject {
    Q_OBJECT
private:
    // The studio is built on this server, so the server is declared first and destroyed last.
    std::unique_ptr<ServicioFalso> servicio_;
    std::unique_ptr<EstudioFalso> estudio_;

    // Runs a task that is expected to fail and hands back its API::Falla. It is a template because
    // the calls under test return tasks of different types. The task is moved in, so it can't be
    // awaited again afterwards.
    template <class T>
    static API::Falla falla(QCoro::Task<T> tarea) { return fallaDe<API::Falla>(std::move(tarea)); }

private slots:
    void initTestCase()
    {
        servicio_ = std::make_unique<ServicioFalso>();
        estudio_ = std::make_unique<EstudioFalso>(*servicio_);
    }

    // Puts both fakes and the key back to a known state. Some tests replace routes or remove the
    // key, and without this the next one would inherit that.
    void init()
    {
        servicio_->limpiar();
        estudio_->limpiar();
        API::ponerLlaveCompartida(QStringLiteral("llave-de-prueba"));
    }

    void listarSinLlaveNoPregunta()
    {
        API::ponerLlaveCompartida(std::nullopt);
        QVERIFY(esperar(Nube::listar(QStringLiteral("todo"))).isEmpty());
        // An empty list alone could also come from an empty studio; the empty log shows that no
        // request was sent.
        QVERIFY(servicio_->peticiones().isEmpty());
    }

    void listar()
    {
        EstudioFalso::Item a;
        a.tipo = QStringLiteral("presentacion");
        a.titulo = QStringLiteral("Charla");
        a.miniatura = QStringLiteral("estudio/1/portada.jpg");
        estudio_->agregar(a);
        EstudioFalso::Item b;
        b.tipo = QStringLiteral("video");
        b.titulo = QStringLiteral("Playa");
        b.version = 4;
        estudio_->agregar(b);

        const auto lista = esperar(Nube::listar(QStringLiteral("todo")));
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista[0].titulo, QStringLiteral("Charla"));
        QCOMPARE(lista[0].miniatura, QStringLiteral("estudio/1/portada.jpg"));
        QCOMPARE(lista[1].version, 4);
        // The second item was added without a thumbnail, and that comes out as an absent optional,
        // not as an empty path.
        QVERIFY(!lista[1].miniatura);
        const auto p = servicio_->ultima(QStringLiteral("GET"), QStringLiteral("/v1/estudio"));
        QCOMPARE(p->consulta.query(), QStringLiteral("tipo=todo"));
        QCOMPARE(p->cabecera("authorization"), QByteArray("Bearer llave-de-prueba"));
        QCOMPARE(p->cabecera("x-tavro"), QByteArray("1"));
    }

    // One bad field in one item is enough to fail the whole listing: the call throws and gives no
    // partial list. A valid JSON object in place of the array fails with the same error type as
    // text that isn't JSON.
    void listaIlegible_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("sin título") << QByteArray(R"([{"id":1,"tipo":"video","version":1,"actualizada":"x"}])");
        QTest::newRow("miniatura numérica") << QByteArray(R"([{"id":1,"tipo":"video","titulo":"a","version":1,"actualizada":"x","miniatura":3}])");
        QTest::newRow("objeto en vez de lista") << QByteArray(R"({"items":[]})");
        QTest::newRow("no es JSON") << QByteArray("<html>");
    }

    void listaIlegible()
    {
        QFETCH(QByteArray, cuerpo);
        servicio_->responder(QStringLiteral("GET"), QStringLiteral("/v1/estudio"), ServicioFalso::texto(cuerpo));
        QVERIFY_THROWS_EXCEPTION(ErrorJson, esperar(Nube::listar(QStringLiteral("todo"))));
    }

    void listaConOpcionalesNulos()
    {
        // An optional field may be null, and a key the reader doesn't know is passed over. Compare
        // the numeric thumbnail in the table above, which is an error.
        servicio_->responder(QStringLiteral("GET"), QStringLiteral("/v1/estudio"),
                             ServicioFalso::texto(R"([{"id":1,"tipo":"presentacion","titulo":"a","version":2,"actualizada":"x","miniatura":null,"diapositivas":12,"portada":{"titulo":"Hola"},"otra":true}])"));
        const auto lista = esperar(Nube::listar(QStringLiteral("presentacion")));
        QCOMPARE(lista.first().diapositivas, 12);
        QCOMPARE(lista.first().portada->titulo, QStringLiteral("Hola"));
    }

    void crear()
    {
        // 250 letters against a limit of 200: the title is cut before it is sent, and the call
        // succeeds.
        const QString largo(250, QLatin1Char('x'));
        const auto creado = esperar(Nube::crear(QStringLiteral("video"), largo, std::nullopt));
        QCOMPARE(creado.id, 1);
        QCOMPARE(creado.version, 1);
        const QJsonObject cuerpo = servicio_->ultima(QStringLiteral("POST"), QStringLiteral("/v1/estudio"))->json();
        QCOMPARE(cuerpo.value(QStringLiteral("titulo")).toString(), QString(200, QLatin1Char('x')));
        // With nullopt for the content the key is left out of the body altogether, rather than
        // sent as null or as an empty object.
        QVERIFY(!cuerpo.contains(QStringLiteral("contenido")));

        // A reply that holds just the id is accepted, and the version then counts as 1, the first
        // one.
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/estudio"),
                             ServicioFalso::json(QJsonObject{{QStringLiteral("id"), 7}}));
        QCOMPARE(esperar(Nube::crear(QStringLiteral("imagen"), QStringLiteral("a"), QJsonObject{})).version, 1);
    }

    // Unlike the version, the id has no fallback: an id sent as text, a missing id and a reply
    // that is not an object are each a failure, though the service answered without an error
    // status.
    void crearSinId_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("id como texto") << QByteArray(R"({"id":"7"})");
        QTest::newRow("sin id") << QByteArray(R"({"version":3})");
        QTest::newRow("lista") << QByteArray("[]");
    }

    void crearSinId()
    {
        QFETCH(QByteArray, cuerpo);
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/estudio"), ServicioFalso::texto(cuerpo));
        const API::Falla f = falla(Nube::crear(QStringLiteral("video"), QStringLiteral("a"), std::nullopt));
        QCOMPARE(f.mensaje, QStringLiteral("Sin id"));
        // State 0 tells this failure apart from a refusal by the service, which carries its HTTP
        // status.
        QCOMPARE(f.estado, 0);
        QVERIFY(!f.tipo);
    }

    // The update is sent with version 4. When the reply gives no version, the result is the one
    // sent plus one, so 5; when the reply gives 9, that wins.
    void actualizar_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<qint64>("version");
        QTest::newRow("objeto vacío") << 200 << QByteArray("{}") << qint64(5);
        QTest::newRow("con versión") << 200 << QByteArray(R"({"version":9})") << qint64(9);
        QTest::newRow("lista") << 200 << QByteArray("[]") << qint64(5);
        // The service accepted the update: a reply without a body is no failure.
        QTest::newRow("204 sin cuerpo") << 204 << QByteArray() << qint64(5);
        QTest::newRow("200 con texto") << 200 << QByteArray("ok") << qint64(5);
    }

    void actualizar()
    {
        QFETCH(int, estado);
        QFETCH(QByteArray, cuerpo);
        QFETCH(qint64, version);
        servicio_->responder(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/*"),
                             Respuesta{estado, cuerpo, {}, {}});
        const QJsonObject contenido{{QStringLiteral("titulo"), QStringLiteral("Hola")}};
        QCOMPARE(esperar(Nube::actualizar(3, contenido, 4)), version);
        const auto p = servicio_->ultima(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/3"));
        QCOMPARE(p->json(), (QJsonObject{{QStringLiteral("contenido"), contenido}, {QStringLiteral("version"), 4}}));
    }

    void conflictoSeReintentaUnaVez()
    {
        // Counts the updates so that the handler refuses the first one with 409 and accepts those
        // after it.
        int puts = 0;
        servicio_->responder(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/*"), [&](const ServicioFalso::Peticion&) {
            return ++puts == 1 ? ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Vieja")}}, 409)
                               : ServicioFalso::json(QJsonObject{});
        });
        servicio_->responder(QStringLiteral("GET"), QStringLiteral("/v1/estudio/*"),
                             ServicioFalso::json(QJsonObject{{QStringLiteral("version"), 12}}));
        const QJsonObject contenido{{QStringLiteral("titulo"), QStringLiteral("Mío")}};
        // The path of the numbers: the update with version 4 gets 409, the item is read and has
        // version 12, the update is sent again with 12, and a reply without a version gives 12 + 1
        // = 13.
        QCOMPARE(esperar(Nube::actualizar(3, contenido, 4)), 13);
        const auto segundo = servicio_->ultima(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/3"))->json();
        QCOMPARE(segundo.value(QStringLiteral("version")).toInteger(), 12);
        // The retry takes just the version from the item it read. The content is the caller's own,
        // so it overwrites what the cloud held.
        QCOMPARE(segundo.value(QStringLiteral("contenido")).toObject(), contenido);
    }

    void conflictoDosVecesFalla()
    {
        servicio_->responder(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/*"),
                             ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Vieja")}}, 409));
        servicio_->responder(QStringLiteral("GET"), QStringLiteral("/v1/estudio/*"),
                             ServicioFalso::json(QJsonObject{{QStringLiteral("version"), 12}}));
        const API::Falla f = falla(Nube::actualizar(3, {}, 4));
        QCOMPARE(f.estado, 409);
        QCOMPARE(f.mensaje, QStringLiteral("Vieja"));
        // Two updates and one read: after the second 409 the call gives up and passes on the
        // service's own message, so a permanent conflict can't loop.
        QCOMPARE(servicio_->peticiones(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/3")).size(), 2);
        QCOMPARE(servicio_->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/estudio/3")).size(), 1);

        // Another refusal is not retried.
        servicio_->limpiar();
        servicio_->responder(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/*"),
                             ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Roto")}}, 500));
        QCOMPARE(falla(Nube::actualizar(3, {}, 4)).estado, 500);
        // The log was cleared before this call, so the count of 1 covers it alone: no read and no
        // second update follow a 500.
        QCOMPARE(servicio_->peticiones().size(), 1);
    }

    void traerYBorrar()
    {
        EstudioFalso::Item item;
        item.tipo = QStringLiteral("video");
        item.contenido = QJsonObject{{QStringLiteral("titulo"), QStringLiteral("Playa")}};
        const qint64 id = estudio_->agregar(item);
        // The item comes back as the raw JSON object, with the content nested under its own key.
        QCOMPARE(esperar(Nube::traer(id)).value(QStringLiteral("contenido")).toObject(), item.contenido);
        esperar(Nube::borrar(id));
        QVERIFY(!estudio_->item(id));
        // Reading a deleted item is a failure with the service's 404, not an empty object.
        QCOMPARE(falla(Nube::traer(id)).estado, 404);

        // A reply that is valid JSON but not an object gives an empty object here, where the
        // listing would throw. Callers have to expect missing fields.
        servicio_->responder(QStringLiteral("GET"), QStringLiteral("/v1/estudio/*"), ServicioFalso::texto("[1,2]"));
        QVERIFY(esperar(Nube::traer(5)).isEmpty());
    }

    void subirRecurso()
    {
        EstudioFalso::Item item;
        item.tipo = QStringLiteral("imagen");
        const qint64 id = estudio_->agregar(item);
        // The body is the raw bytes, and the type and the file name travel in headers. The name
        // keeps its capitals all the way into the stored path.
        const auto r = esperar(Nube::subirRecurso(id, "bytes", QStringLiteral("image/png"), QStringLiteral("Foto.PNG")));
        QCOMPARE(r.ruta, QStringLiteral("estudio/%1/Foto.PNG").arg(id));
        QCOMPARE(estudio_->bytes(r.url), QByteArray("bytes"));
        const auto p = servicio_->ultima(QStringLiteral("POST"), QStringLiteral("/v1/estudio/*/recursos"));
        QCOMPARE(p->cabecera("content-type"), QByteArray("image/png"));
        QCOMPARE(p->cabecera("x-nombre"), QByteArray("Foto.PNG"));
        QCOMPARE(p->cabecera("authorization"), QByteArray("Bearer llave-de-prueba"));
        // The listing sends this header and the upload does not, while the key goes with both.
        QVERIFY(!p->tiene("x-tavro"));
    }

    void subirRecursoRechazado_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("413") << 413 << QByteArray(R"({"detail":"Muy grande"})");
        // A success status is not enough: without a url in the reply the upload counts as failed,
        // and the failure then carries state 200.
        QTest::newRow("200 sin url") << 200 << QByteArray(R"({"ruta":"a"})");
    }

    void subirRecursoRechazado()
    {
        QFETCH(int, estado);
        QFETCH(QByteArray, cuerpo);
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/estudio/*/recursos"), Respuesta{estado, cuerpo, {}, {}});
        const API::Falla f = falla(Nube::subirRecurso(1, "x", QStringLiteral("image/png"), QStringLiteral("a.png")));
        // The message is fixed. The "Muy grande" that the service sent with the 413 does not reach
        // the caller.
        QCOMPARE(f.mensaje, QStringLiteral("No se pudo subir"));
        QCOMPARE(f.estado, estado);
    }

    void descargar()
    {
        servicio_->responder(QStringLiteral("GET"), QStringLiteral("/media/a.png"), ServicioFalso::texto("PNG"));
        // A path with a leading slash, one without it and a full address on the same server lead
        // to the same resource, which the count of 3 below confirms.
        QCOMPARE(esperar(Nube::descargar(QStringLiteral("/media/a.png"))), QByteArray("PNG"));
        QCOMPARE(esperar(Nube::descargar(QStringLiteral("media/a.png"))), QByteArray("PNG"));
        QCOMPARE(esperar(Nube::descargar(servicio_->url().toString() + QStringLiteral("/media/a.png"))),
                 QByteArray("PNG"));
        const auto p = servicio_->ultima(QStringLiteral("GET"), QStringLiteral("/media/a.png"));
        // The resource is fetched without the key, even though one is set.
        QVERIFY(!p->tiene("authorization"));
        QCOMPARE(servicio_->peticiones(QStringLiteral("GET"), QStringLiteral("/media/a.png")).size(), 3);

        // An error page is not the resource.
        const API::Falla f = falla(Nube::descargar(QStringLiteral("/media/no-existe.png")));
        QCOMPARE(f.estado, 404);
        QCOMPARE(f.mensaje, QStringLiteral("No se pudo descargar"));
        // An address that can't be used gives the same failure type as a refused download, so a
        // caller handles one type for both.
        QVERIFY_THROWS_EXCEPTION(API::Falla, esperar(Nube::descargar(QStringLiteral("http//:mal"))));
    }

    void enlaceYPreferencia()
    {
        QVERIFY(Nube::crearEnlaceEditor(42).toString().endsWith(QStringLiteral("/show/editor/?id=42")));
        auto& p = Preferencias::compartidas();
        p.quitar(QStringLiteral("guardarImagenesNube"));
        // With nothing stored the answer is yes. A stored value that is no boolean also counts as
        // yes, so just an explicit false turns the saving off.
        QVERIFY(Nube::guardarImagenes());
        p.poner(QStringLiteral("guardarImagenesNube"), false);
        QVERIFY(!Nube::guardarImagenes());
        p.poner(QStringLiteral("guardarImagenesNube"), QStringLiteral("quizá"));
        QVERIFY(Nube::guardarImagenes());
        // The preferences are one shared object, so the entry is removed for whatever runs next.
        p.quitar(QStringLiteral("guardarImagenesNube"));
    }
};

QTEST_MAIN(PruebaNube)
#include "PruebaNube.moc"
