/*
 * Checks how the account data object loads from a fake service: first the account record, then the
 * list of open sessions, of which it keeps only the count. Each test scripts the replies it needs,
 * waits for the load and compares the account, the count and the failure text. A bad account reply
 * is a failure, whereas a bad sessions reply only leaves the count unknown. The service and the
 * web session are shared, so init resets them before each test and row. The last test uses the
 * setters alone and counts their signals.
 */
#include "service/API.h"
#include "settings/DatosCuenta.h"
#include "support/Esperar.h"
#include "support/ServicioFalso.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A full reply that reads without failure and must match esperada() field by field; a change in
// one needs the same change in the other.
QJsonObject cuentaCamello()
{
    return QJsonObject{{QStringLiteral("id"), 42},
                       {QStringLiteral("usuario"), QStringLiteral("ana")},
                       {QStringLiteral("correo"), QStringLiteral("ana@tavro.ai")},
                       {QStringLiteral("nombre"), QStringLiteral("Ana Ruiz")},
                       {QStringLiteral("organizacion"), QStringLiteral("Tavro")},
                       {QStringLiteral("admin"), false},
                       {QStringLiteral("creada"), QStringLiteral("2025-03-05T10:20:30Z")},
                       {QStringLiteral("soporte"), true},
                       {QStringLiteral("soporteDesde"), QStringLiteral("2025-04-01T00:00:00Z")},
                       {QStringLiteral("region"), QStringLiteral("us")},
                       {QStringLiteral("avatar"), QStringLiteral("forma-3")}};
}

// admin is not set here: the comparison with the reply's false holds only while the type's own
// default is false.
CuentaWeb esperada()
{
    CuentaWeb c;
    c.id = 42;
    c.usuario = QStringLiteral("ana");
    c.correo = QStringLiteral("ana@tavro.ai");
    c.nombre = QStringLiteral("Ana Ruiz");
    c.organizacion = QStringLiteral("Tavro");
    c.creada = QStringLiteral("2025-03-05T10:20:30Z");
    c.soporte = true;
    c.soporteDesde = QStringLiteral("2025-04-01T00:00:00Z");
    c.region = QStringLiteral("us");
    c.avatar = QStringLiteral("forma-3");
    return c;
}

} // namespace

class PruebaDatosCuenta : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;

private slots:
    void initTestCase() { servicio = new ServicioFalso(this); }
    // Clearing comes before opening the session, the same order that fallaConservaLaCuenta repeats
    // when it clears halfway through.
    void init()
    {
        servicio->limpiar();
        API::ponerSesionWeb(servicio->abrirSesionWeb());
        API::ponerAlExpirar({});
    }

    // The record, read from the reply as the service may write it.
    void leerCuenta_data()
    {
        QTest::addColumn<QJsonObject>("respuesta");
        QTest::addColumn<std::optional<CuentaWeb>>("cuenta");
        QTest::addColumn<bool>("conFalla");

        QTest::newRow("claves en camello") << cuentaCamello() << std::optional(esperada()) << false;

        QJsonObject serpiente = cuentaCamello();
        serpiente.remove(QStringLiteral("soporteDesde"));
        serpiente.insert(QStringLiteral("soporte_desde"), QStringLiteral("2025-04-01T00:00:00Z"));
        // An unknown key must be ignored, not refused.
        serpiente.insert(QStringLiteral("clave_que_sobra"), 7);
        QTest::newRow("claves en serpiente, y una de más") << serpiente << std::optional(esperada()) << false;

        // Null and absent mean the same for an optional field: two of them are sent as null and
        // one is left out, and all three must end up empty.
        QJsonObject nulos = cuentaCamello();
        nulos.insert(QStringLiteral("organizacion"), QJsonValue::Null);
        nulos.remove(QStringLiteral("soporteDesde"));
        nulos.insert(QStringLiteral("avatar"), QJsonValue::Null);
        CuentaWeb sinOpcionales = esperada();
        sinOpcionales.organizacion.reset();
        sinOpcionales.soporteDesde.reset();
        sinOpcionales.avatar.reset();
        QTest::newRow("opcionales nulos o ausentes") << nulos << std::optional(sinOpcionales) << false;

        QJsonObject sinUsuario = cuentaCamello();
        sinUsuario.remove(QStringLiteral("usuario"));
        QTest::newRow("sin usuario falla entera") << sinUsuario << std::optional<CuentaWeb>() << true;

        // The text "no" is not taken as false; a wrong type fails the record like a missing field
        // does.
        QJsonObject adminTexto = cuentaCamello();
        adminTexto.insert(QStringLiteral("admin"), QStringLiteral("no"));
        QTest::newRow("admin de otro tipo") << adminTexto << std::optional<CuentaWeb>() << true;

        QJsonObject idFraccion = cuentaCamello();
        // 4.5 must not be cut to 4: an id with a fraction is refused.
        idFraccion.insert(QStringLiteral("id"), 4.5);
        QTest::newRow("id con fracción") << idFraccion << std::optional<CuentaWeb>() << true;
    }
    void leerCuenta()
    {
        QFETCH(QJsonObject, respuesta);
        QFETCH(std::optional<CuentaWeb>, cuenta);
        QFETCH(bool, conFalla);
        servicio->ponerCuentaWeb(respuesta);
        DatosCuenta datos;
        esperar(datos.cargar());
        // On the failing rows no account may remain, not even one with the fields that could be
        // read.
        QCOMPARE(datos.cuenta(), cuenta);
        QCOMPARE(datos.falla().has_value(), conFalla);
        // A failed account load never asks for the sessions.
        QCOMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/account/sessions")).size(),
                 conFalla ? 0 : 1);
        // The request must carry the session that init set.
        QCOMPARE(servicio->ultima(QStringLiteral("GET"), QStringLiteral("/api/account"))->sesion(), *API::sesionWeb());
    }

    // How many sessions: only the length of an array counts.
    void contarSesiones_data()
    {
        QTest::addColumn<QJsonValue>("cuerpo");
        QTest::addColumn<std::optional<int>>("sesiones");
        // The elements aren't looked at, so an object, a number and a text count as 3.
        QTest::newRow("tres") << QJsonValue(QJsonArray{QJsonObject{}, 1, QStringLiteral("x")}) << std::optional<int>(3);
        // Zero is a known count and differs from the empty optional, which means the count
        // couldn't be read.
        QTest::newRow("lista vacía es cero") << QJsonValue(QJsonArray{}) << std::optional<int>(0);
        // The array inside the object isn't searched for; the body itself has to be the array.
        QTest::newRow("un objeto") << QJsonValue(QJsonObject{{QStringLiteral("sessions"), QJsonArray{1, 2}}})
                                   << std::optional<int>();
        QTest::newRow("cuerpo vacío") << QJsonValue(QString()) << std::optional<int>();
        QTest::newRow("no es JSON") << QJsonValue(QStringLiteral("[1, 2")) << std::optional<int>();
    }
    void contarSesiones()
    {
        QFETCH(QJsonValue, cuerpo);
        QFETCH(std::optional<int>, sesiones);
        servicio->ponerCuentaWeb(cuentaCamello());
        servicio->ponerSesionesWeb(cuerpo);
        DatosCuenta datos;
        // Starts from a count that no reply gives, so a load that merely left the old one in place
        // would be noticed.
        datos.setSesionesAbiertas(99);
        esperar(datos.cargar());
        QCOMPARE(datos.sesionesAbiertas(), sesiones);
        QVERIFY(!datos.falla());
    }

    // The sessions request is secondary: its 503 clears the earlier count of 2 but sets no
    // failure, and the account read just before it stays.
    void sesionesQueFallanNoDejanFalla()
    {
        servicio->ponerCuentaWeb(cuentaCamello());
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account/sessions"),
                            ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Caído.")}}, 503));
        DatosCuenta datos;
        datos.setSesionesAbiertas(2);
        esperar(datos.cargar());
        QCOMPARE(datos.sesionesAbiertas(), std::optional<int>());
        QVERIFY(!datos.falla());
        QCOMPARE(datos.cuenta(), std::optional(esperada()));
    }

    // A failure after a success keeps the account and the count; the next success clears it.
    void fallaConservaLaCuenta()
    {
        servicio->ponerCuentaWeb(cuentaCamello());
        servicio->ponerSesionesWeb(QJsonArray{1, 2});
        DatosCuenta datos;
        esperar(datos.cargar());
        QCOMPARE(datos.sesionesAbiertas(), std::optional<int>(2));

        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account"),
                            ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Vuelve a intentarlo.")}}, 500));
        // Created after the first load, so it counts only what the failed one emits, which must be
        // nothing.
        QSignalSpy cuentaSpy(&datos, &DatosCuenta::cuentaCambio);
        esperar(datos.cargar());
        QCOMPARE(datos.falla(), std::optional<QString>(QStringLiteral("Vuelve a intentarlo.")));
        QCOMPARE(datos.cuenta(), std::optional(esperada()));
        // The count survives because a failed account load stops before asking for the sessions.
        // When that second request is the one that fails, the count is cleared.
        QCOMPARE(datos.sesionesAbiertas(), std::optional<int>(2));
        QCOMPARE(cuentaSpy.size(), 0);

        // Clearing removes the scripted 500, and a session is opened again so that the next load
        // is accepted.
        servicio->limpiar();
        API::ponerSesionWeb(servicio->abrirSesionWeb());
        QJsonObject otra = cuentaCamello();
        otra.insert(QStringLiteral("nombre"), QStringLiteral("Ana R."));
        servicio->ponerCuentaWeb(otra);
        esperar(datos.cargar());
        QVERIFY(!datos.falla());
        QCOMPARE(datos.cuenta()->nombre, QStringLiteral("Ana R."));
        // No sessions were scripted after the clearing, so the count drops from 2 to 0, which
        // shows that it was read again.
        QCOMPARE(datos.sesionesAbiertas(), std::optional<int>(0));
    }

    // An expired web session lands in `falla` like any other failure.
    void sesionCaducada()
    {
        servicio->ponerCuentaWeb(cuentaCamello());
        // The fake service never opened this session, so it refuses the account request although a
        // valid record is waiting.
        API::ponerSesionWeb(QStringLiteral("ses-caducada"));
        DatosCuenta datos;
        esperar(datos.cargar());
        QVERIFY(datos.falla().has_value());
        QVERIFY(!datos.cuenta());
        QVERIFY(!datos.sesionesAbiertas());
    }

    // A value set again notifies nobody.
    void sinCambioNoAvisa()
    {
        DatosCuenta datos;
        QSignalSpy spy(&datos, &DatosCuenta::cambio);
        datos.setCuenta(esperada());
        datos.setCuenta(esperada());
        datos.setFalla(QStringLiteral("x"));
        datos.setFalla(QStringLiteral("x"));
        datos.setSesionesAbiertas(0);
        datos.setSesionesAbiertas(0);
        // Three setters are called twice each, and only the first call of each pair changes
        // anything. The first setSesionesAbiertas(0) does count, since it goes from no value to 0.
        QCOMPARE(spy.size(), 3);
    }
};

// No widgets are used here, so a core application is enough: it gives the event loop that the
// loads need, without a display.
QTEST_GUILESS_MAIN(PruebaDatosCuenta)
#include "PruebaDatosCuenta.moc"
