#include "platform/Red.h"
#include "service/API.h"
#include "service/Acceso.h"
#include "service/Avisos.h"
#include "service/FlujoCorrida.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "support/Esperar.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString sinRed =
    QStringLiteral("No se pudo cargar la red de la consola (falta libtavro_red.so junto al programa).");

QString mensajeDe(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return API::describir(e);
    }
    return QStringLiteral("(sin error)");
}

} // namespace

// A console whose network module is missing: built without it, in a folder of its own. Every
// call says so, nothing retries, and a local service address is still taken for what it is.
class PruebaSinRed : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("null receiver|TAVRO_SERVICIO"))); }

    void initTestCase()
    {
        servicio = new ServicioFalso(this);
        servicio->ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        Llavero::usar(std::make_unique<LlaveroMemoria>());
    }

    void cadaLlamadaDiceLaCausa()
    {
        QCOMPARE(Red::sinModulo(), std::optional(sinRed));
        // The fake service's address is plain http to this computer: accepted.
        QCOMPARE(API::baseAPI(), servicio->url());
        QCOMPARE(mensajeDe(errorDe(API::buscarCuenta(QStringLiteral("ana@tavro.ai")))), sinRed);
        QCOMPARE(mensajeDe(errorDe(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt))), sinRed);
        QCOMPARE(mensajeDe(errorDe(API::leerYo(QStringLiteral("tv_x")))), sinRed);

        API::FlujoCorrida flujo(QStringLiteral("mi ajuste"), QStringLiteral("ana"), QStringLiteral("tv_x"));
        QSignalSpy fin(&flujo, &API::FlujoCorrida::termino);
        QVERIFY(fin.wait());
        QCOMPARE(mensajeDe(flujo.falla()), sinRed);
    }

    void elSeguimientoNoReintenta()
    {
        RelojVirtual reloj;
        Avisos::compartido().usarReloj(&reloj);
        Vigia vigia(nullptr, &reloj);
        QTRY_VERIFY(!vigia.restaurando());
        vigia.iniciarSesion(API::Credenciales{QStringLiteral("tv_x"), 7, QStringLiteral("s"), QString()});
        vigia.elegir(API::Eleccion{QStringLiteral("mi ajuste"), QStringLiteral("ana")});
        QTRY_COMPARE(Avisos::compartido().reciente(), std::optional(sinRed));
        QCOMPARE(vigia.conexion(), Vigia::Conexion::sinConexion);
        // No reconnection is waiting: the 1 s back-off never starts.
        QVERIFY(!reloj.hayPasoEn(1000));
        QVERIFY(servicio->peticiones().isEmpty());
        Avisos::compartido().usarReloj(nullptr);
    }
};

QTEST_MAIN(PruebaSinRed)
#include "PruebaSinRed.moc"
