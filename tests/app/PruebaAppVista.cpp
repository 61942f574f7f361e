/*
 * Launches the console with its two environment variables set before the application object
 * exists, and checks which tabs its windows open with. The first window must ignore the two tabs
 * seeded in the separate suite, yet save its own list there. The window, the seeding and the
 * checks share that suite, so the seed has to be written before the first window opens.
 */
#include "app/TavroConsoleApp.h"
#include "platform/Preferencias.h"

#include <QMainWindow>
#include <QTest>

// A launch with TAVRO_VISTA (even empty) and TAVRO_CREACIONES present.
class PruebaAppVista : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("TAVRO_VISTA", "");
        qputenv("TAVRO_CREACIONES", QDir::tempPath().toUtf8());
    }

    void primeraVentanaSinRestaurar()
    {
        Preferencias& suite = Preferencias::suite(QStringLiteral("com.tavro.console.pruebas"));
        QCOMPARE(&Pestanero::defaultsPestanas(), &suite);
        suite.poner(QStringLiteral("pestanasGuardadas"), QByteArray(R"([{"lugar":"ixa"},{"lugar":"uso"}])"));
        TavroConsoleApp app;
        auto* primera = qobject_cast<QMainWindow*>(app.abrirVentana(QStringLiteral("principal")));
        QVERIFY(QTest::qWaitForWindowActive(primera));
        Pestanero* m = qobject_cast<VentanaPestanas*>(primera->centralWidget())->pestanero();
        QCOMPARE(m->pestanas().size(), 1);
        QVERIFY(!m->pestanas().first()->inicial());

        // It still saves, into the separate suite only.
        m->agregar(Pestanero::Pestana::crear(QStringLiteral("inicio")));
        QVERIFY(suite.valor(QStringLiteral("pestanasGuardadas")).toByteArray().startsWith(R"([{"lugar":"corrida"})"));
        QVERIFY(!Preferencias::compartidas().contiene(QStringLiteral("pestanasGuardadas")));

        auto* segunda = qobject_cast<QMainWindow*>(app.abrirVentana(QStringLiteral("principal")));
        Pestanero* m2 = qobject_cast<VentanaPestanas*>(segunda->centralWidget())->pestanero();
        // By now the suite's list starts with "corrida", so a first tab at "inicio" shows that
        // this window did not restore it either.
        QCOMPARE(m2->pestanas().first()->inicial(), std::optional(QStringLiteral("inicio")));
        primera->close();
        segunda->close();
    }
};

QTEST_MAIN(PruebaAppVista)
#include "PruebaAppVista.moc"
