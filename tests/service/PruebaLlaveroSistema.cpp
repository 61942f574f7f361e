#include "service/Avisos.h"
#include "service/Entrar.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "support/Esperar.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QtTest>

// The desktop's secret store for real, each case on a private session bus of its own (see this
// folder's CMakeLists.txt): one with an unlocked keyring, one with no secret service, one whose
// secret service never answers. Without a bus there is nothing to test, and the run says skipped.
class PruebaLlaveroSistema : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
    }

    void guardaLeeYBorra()
    {
        LlaveroSistema llavero;
        QVERIFY(esperar(llavero.borrar(QStringLiteral("prueba"))));
        const LecturaLlavero nada = esperar(llavero.leer(QStringLiteral("prueba")));
        QVERIFY(!nada.valor && !nada.fallo);
        QVERIFY(esperar(llavero.guardar(QStringLiteral("uno"), QStringLiteral("prueba"))));
        QVERIFY(esperar(llavero.guardar(QStringLiteral("dos ñ"), QStringLiteral("prueba"))));
        QCOMPARE(esperar(llavero.leer(QStringLiteral("prueba"))).valor, std::optional<QString>(QStringLiteral("dos ñ")));
        // Another account is another item.
        QVERIFY(!esperar(llavero.leer(QStringLiteral("otra"))).valor);
        QVERIFY(esperar(llavero.borrar(QStringLiteral("prueba"))));
        QVERIFY(!esperar(llavero.leer(QStringLiteral("prueba"))).valor);
        // Deleting what is not there is done too.
        QVERIFY(esperar(llavero.borrar(QStringLiteral("prueba"))));
    }

    void nadaEnClaroEnDisco()
    {
        LlaveroSistema llavero;
        QVERIFY(esperar(llavero.guardar(QStringLiteral("secreto-que-no-se-ve"), QStringLiteral("llave"))));
        // QtKeychain's plain-text fallback would write an ini file under the config folder.
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDirIterator it(config, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains("secreto-que-no-se-ve"), qPrintable(f.fileName()));
        }
        QVERIFY(esperar(llavero.borrar(QStringLiteral("llave"))));
    }

    // On a bus with no secret service, and on one whose service never answers: the console
    // starts signed out within seconds and says why, the sign-in works and holds for the run,
    // and the user is told it was not kept.
    void llaveroQueFalla()
    {
        ServicioFalso servicio;
        servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        RelojVirtual reloj;
        Avisos::compartido().usarReloj(&reloj);

        QElapsedTimer cronometro;
        cronometro.start();
        Vigia vigia(nullptr, &reloj);
        QTRY_VERIFY_WITH_TIMEOUT(!vigia.restaurando(), 5000);
        QVERIFY2(cronometro.elapsed() < 5000, qPrintable(QString::number(cronometro.elapsed())));
        QVERIFY(!vigia.dentro());
        QCOMPARE(Avisos::compartido().reciente(),
                 std::optional<QString>(QStringLiteral("No se pudo leer tu sesión del llavero del escritorio: tendrás que volver a entrar.")));

        Entrar entrar(&vigia, [] {});
        entrar.resize(1000, 800);
        entrar.show();
        QApplication::setActiveWindow(&entrar);
        QVERIFY(QTest::qWaitForWindowExposed(&entrar));
        QTest::keyClicks(entrar.campoIdentificador(), QStringLiteral("ana@tavro.ai"));
        QTest::keyClick(entrar.campoIdentificador(), Qt::Key_Return);
        QTRY_COMPARE(entrar.paso(), Entrar::Paso::clave);
        QTest::keyClicks(entrar.campoClave(), QStringLiteral("secreta"));
        cronometro.restart();
        QTest::keyClick(entrar.campoClave(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(vigia.dentro(), 5000);
        QVERIFY2(cronometro.elapsed() < 5000, qPrintable(QString::number(cronometro.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(Avisos::compartido().reciente(),
                                  std::optional<QString>(QStringLiteral("No se pudo guardar tu sesión en el llavero del escritorio: "
                                                                        "la próxima vez tendrás que volver a entrar.")),
                                  5000);
        QVERIFY(vigia.dentro());

        // Nothing was kept, and the store still says so at once rather than after another wait.
        cronometro.restart();
        const LecturaLlavero llave = esperar(LlaveroSistema().leer(QStringLiteral("llave")));
        QVERIFY(llave.fallo && !llave.valor);
        QVERIFY(!esperar(LlaveroSistema().guardar(QStringLiteral("x"), QStringLiteral("llave"))));
        QVERIFY(!esperar(LlaveroSistema().borrar(QStringLiteral("llave"))));
        QVERIFY2(cronometro.elapsed() < 5000, qPrintable(QString::number(cronometro.elapsed())));
        Avisos::compartido().usarReloj(nullptr);
    }
};

QTEST_MAIN(PruebaLlaveroSistema)
#include "PruebaLlaveroSistema.moc"
