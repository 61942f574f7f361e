/*
 * Checks how the model library is read from the service and changed on it: list decoding, equality
 * of models, progress reading, the path made from a model name, and activation. The decoding tests
 * hand bytes straight to the API functions, while the later ones go through one ServicioFalso
 * shared by the class, cleared and signed in to again before each test. Most rows start from one
 * complete model entry and alter a key or two, so a failing row points at that key. A body that
 * can't be read is expected as ErrorLectura, a refused request as Falla with the sentence for the
 * user.
 */
#include "models/Biblioteca.h"
#include "service/API.h"
#include "service/WebTipada.h"
#include "support/Esperar.h"
#include "support/ServicioFalso.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Anything that is not an array is written as an object, so null or a number would come out as {}.
QByteArray bytes(const QJsonValue& v)
{
    return v.isArray() ? QJsonDocument(v.toArray()).toJson() : QJsonDocument(v.toObject()).toJson();
}

// Changes go in before removals, so a key named in both ends up absent. The "inUse" row relies on
// the two together: it adds the camel-case key and drops "in_use", leaving one spelling.
QJsonObject completo(QJsonObject cambios = {}, const QStringList& quitar = {})
{
    QJsonObject m{{"name", "modelo-2-1"}, {"bytes", 2048}, {"created", "2025-03-05T10:20:30Z"},
                  {"summary", QJsonObject{{"exactitud", 0.91}}}, {"in_use", false}, {"accounts", 3}};
    for (auto it = cambios.begin(); it != cambios.end(); ++it)
        m.insert(it.key(), it.value());
    for (const QString& k : quitar)
        m.remove(k);
    return m;
}

// There is no top-level "in_use" or "base" here, which is why the decoding test expects both of
// the library's own optionals empty.
QJsonObject biblioteca(const QJsonArray& modelos, bool admin = false)
{
    return QJsonObject{{"models", modelos}, {"admin", admin}};
}

// The 0.9 under "reporte", "test_calibrado", "total" is the value the progress test expects back
// as despues->exactitud.
const QByteArray kProgreso = R"({"progress": {"t": 1765700000, "fase": "listo", "paso": 10, "total": 10,
    "reporte": {"test_calibrado": {"total": {"exactitud": 0.9}}}}})";

} // namespace

class PruebaBiblioteca : public QObject {
    Q_OBJECT

    ServicioFalso* servicio = nullptr;

private slots:
    void initTestCase()
    {
        servicio = new ServicioFalso(this);
    }

    // Qt Test runs this before each data row too, so the replies and recorded requests of one row
    // don't reach the next.
    void init()
    {
        servicio->limpiar();
        API::ponerSesionWeb(servicio->abrirSesionWeb());
    }

    // The list reply, decoded whole after the snake-case conversion.
    void decodificar_data()
    {
        QTest::addColumn<QJsonObject>("respuesta");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<int>("modelos");
        QTest::addColumn<bool>("enUso");

        QTest::newRow("vacía") << biblioteca({}) << true << 0 << false;
        // This row and the next differ only in the spelling of the key; both must set the model's
        // inUse, so the conversion leaves camel-case keys usable.
        QTest::newRow("in_use") << biblioteca({completo({{"in_use", true}})}) << true << 1 << true;
        QTest::newRow("inUse") << biblioteca({completo({{"inUse", true}}, {"in_use"})}) << true << 1 << true;
        // One bad entry fails the whole list: the first model is complete, yet no list of one
        // comes back. An empty summary, in the next row, is enough.
        QTest::newRow("sin summary") << biblioteca({completo(), completo({}, {"summary"})}) << false << 0 << false;
        QTest::newRow("summary vacío") << biblioteca({completo({{"summary", QJsonObject()}})}) << true << 1 << false;
        // Null stands for "not given" in owner and version, but the "in_use null" row shows that a
        // plain bool does not accept it.
        QTest::newRow("owner null") << biblioteca({completo({{"owner", QJsonValue::Null}, {"version", QJsonValue::Null}})}) << true << 1
                                    << false;
        // Whole-number fields refuse a fraction instead of cutting 12.5 to 12; the same holds for
        // segundos inside the summary.
        QTest::newRow("bytes con fracción") << biblioteca({completo({{"bytes", 12.5}})}) << false << 0 << false;
        QTest::newRow("segundos con fracción") << biblioteca({completo({{"summary", QJsonObject{{"segundos", 12.5}}}})}) << false << 0
                                               << false;
        QTest::newRow("version número") << biblioteca({completo({{"version", 3}})}) << false << 0 << false;
        QTest::newRow("sin admin") << QJsonObject{{"models", QJsonArray()}} << false << 0 << false;
        QTest::newRow("in_use null") << biblioteca({completo({{"in_use", QJsonValue::Null}})}) << false << 0 << false;
    }

    void decodificar()
    {
        QFETCH(QJsonObject, respuesta);
        QFETCH(bool, valida);
        QFETCH(int, modelos);
        QFETCH(bool, enUso);
        // Both outcomes share this body: an invalid row that decodes stops at the first check, and
        // a valid row that throws fails in the catch. The counts given in invalid rows are
        // therefore never compared.
        try {
            const auto b = API::decodificarWeb<API::Biblioteca>(bytes(respuesta));
            QVERIFY(valida);
            QCOMPARE(b.models.size(), modelos);
            QVERIFY(!b.inUse && !b.base);
            // The empty library has no first model to index.
            if (modelos) {
                QCOMPARE(b.models[0].inUse, enUso);
                QVERIFY(!b.models[0].owner);
                QCOMPARE(b.models[0].accounts, 3);
            }
        } catch (const API::ErrorLectura&) {
            QVERIFY(!valida);
        }
    }

    // accounts takes part in equality: 3 against 4 differs, and putting 3 back makes the two
    // equal. Equal models must also hash alike, or QHash and QSet would miss them.
    void igualdad()
    {
        const auto a = API::Modelo::fromJson(API::convertirClaves(completo()));
        auto b = API::Modelo::fromJson(API::convertirClaves(completo({{"accounts", 4}})));
        QVERIFY(a != b);
        b.accounts = 3;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
    }

    // The detail reply's "progress", read by hand.
    void progreso_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<int>("resultado"); // 0 none, 1 progress, -1 failure

        // Nothing to show is not a failure: an empty body, and an array or object without a
        // readable "progress", give no value. Text that is not JSON, and JSON that is a bare
        // string or number, throw.
        QTest::newRow("vacío") << QByteArray() << 0;
        QTest::newRow("lista") << QByteArray("[]") << 0;
        QTest::newRow("progress null") << QByteArray(R"({"progress": null})") << 0;
        QTest::newRow("progress texto") << QByteArray(R"({"progress": "listo"})") << 0;
        QTest::newRow("sin progress") << QByteArray(R"({"name": "m"})") << 0;
        QTest::newRow("progress") << kProgreso << 1;
        QTest::newRow("progreso ilegible") << QByteArray(R"({"progress": {"paso": 1}})") << 0;
        QTest::newRow("HTML") << QByteArray("<html><body>Error</body></html>") << -1;
        QTest::newRow("texto suelto") << QByteArray("\"hola\"") << -1;
        QTest::newRow("número suelto") << QByteArray("42") << -1;
    }

    void progreso()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(int, resultado);
        try {
            const auto p = API::leerProgresoModelo(cuerpo);
            // This gives 0 or 1, so a row expecting -1 also fails here if its body is read without
            // throwing.
            QCOMPARE(p.has_value() ? 1 : 0, resultado);
            if (p)
                QCOMPARE(p->despues->exactitud, 0.9);
        } catch (const API::ErrorLectura&) {
            QCOMPARE(resultado, -1);
        }
    }

    // Names go into the path as one encoded segment: nothing moves the request elsewhere.
    void nombreCodificado_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QByteArray>("ruta");

        QTest::newRow("espacio") << QStringLiteral("mi modelo") << QByteArray("/api/models/mi%20modelo");
        // The slashes become %2F while the dots stay. Inside one longer segment the dots no longer
        // mean the parent folder.
        QTest::newRow("barra y puntos") << QStringLiteral("../../api/account") << QByteArray("/api/models/..%2F..%2Fapi%2Faccount");
        QTest::newRow("consulta") << QStringLiteral("m?x=1#y") << QByteArray("/api/models/m%3Fx%3D1%23y");
        // The letter ñ is two bytes in UTF-8, C3 and B1, and each is escaped.
        QTest::newRow("acento") << QString::fromUtf8("señal") << QByteArray("/api/models/se%C3%B1al");
    }

    void nombreCodificado()
    {
        QFETCH(QString, nombre);
        QFETCH(QByteArray, ruta);
        servicio->ponerDetalleModelo(nombre, ServicioFalso::texto(kProgreso, 200, "application/json"));
        const auto p = esperar(API::pedirProgresoModelo(nombre));
        QVERIFY(p.has_value());
        QCOMPARE(servicio->peticiones().last().rutaCodificada, ruta);
    }

    // Encoding can't help these: dots are not escaped, and a segment that is just "." or ".."
    // still means this folder or its parent, while an empty name leaves no segment at all.
    void nombreRechazado_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::newRow("vacío") << QString();
        QTest::newRow("punto") << QStringLiteral(".");
        QTest::newRow("dos puntos") << QStringLiteral("..");
    }

    void nombreRechazado()
    {
        QFETCH(QString, nombre);
        const auto antes = servicio->peticiones().size();
        try {
            esperar(API::pedirProgresoModelo(nombre));
            QFAIL("la ruta se aceptó");
        } catch (const API::Falla& f) {
            QCOMPARE(f.mensaje, QString::fromUtf8("Ruta no válida"));
        }
        // The refusal comes before anything is sent, so the service has seen no further request.
        QCOMPARE(servicio->peticiones().size(), antes);
    }

    // The same reading rules through a real request. A 200 status does not save an HTML page from
    // being a read failure, null and an empty body give no value, and a name the service doesn't
    // know arrives as its 404 sentence.
    void progresoDelServicio()
    {
        servicio->ponerDetalleModelo(QStringLiteral("pagina"), ServicioFalso::texto("<html>no</html>", 200, "text/html"));
        QVERIFY_THROWS_EXCEPTION(API::ErrorLectura, esperar(API::pedirProgresoModelo(QStringLiteral("pagina"))));
        servicio->ponerDetalleModelo(QStringLiteral("nulo"), ServicioFalso::json(QJsonObject{{"progress", QJsonValue::Null}}));
        QVERIFY(!esperar(API::pedirProgresoModelo(QStringLiteral("nulo"))));
        servicio->ponerDetalleModelo(QStringLiteral("vacio"), ServicioFalso::vacia(200));
        QVERIFY(!esperar(API::pedirProgresoModelo(QStringLiteral("vacio"))));
        try {
            esperar(API::pedirProgresoModelo(QStringLiteral("ninguno")));
            QFAIL("un 404 pasó");
        } catch (const API::Falla& f) {
            QCOMPARE(f.mensaje, QStringLiteral("No existe ese modelo."));
        }
    }

    void activar()
    {
        servicio->ponerModelosWeb(biblioteca({completo(), completo({{"name", "otro"}, {"in_use", true}})}, true));
        esperar(API::activarModelo(QStringLiteral("modelo-2-1")));
        QCOMPARE(servicio->ultima("PUT", "/api/models/active")->json(), API::cuerpoActivar(QStringLiteral("modelo-2-1")));
        QCOMPARE(API::cuerpoActivar(QStringLiteral("x")), (QJsonObject{{"nombre", "x"}}));
        // Choosing no model sends an explicit null; the key is not left out.
        QCOMPARE(API::cuerpoActivar(std::nullopt), (QJsonObject{{"nombre", QJsonValue::Null}}));
        const auto b = esperar(API::pedirBiblioteca());
        // The fake service applies the PUT to its list, so the next read shows the mark moved from
        // "otro" to the first model.
        QVERIFY(b.models[0].inUse);
        QVERIFY(!b.models[1].inUse);
        QCOMPARE(b.inUse.value_or(QString()), QStringLiteral("modelo-2-1"));

        // A refusal reaches the caller with the service's sentence.
        servicio->ponerModelosWeb(biblioteca({completo()}, false));
        try {
            esperar(API::activarModelo(QStringLiteral("modelo-2-1")));
            QFAIL("se activó sin ser administrador");
        } catch (const API::Falla& f) {
            QCOMPARE(f.estado, 403);
            QCOMPARE(f.mensaje, QStringLiteral("Solo un administrador puede elegir el modelo."));
        }
    }
};

QTEST_GUILESS_MAIN(PruebaBiblioteca)
#include "PruebaBiblioteca.moc"
