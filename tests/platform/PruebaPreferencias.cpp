#include "platform/Apariencia.h"
#include "platform/Preferencias.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class PruebaPreferencias : public QObject {
    Q_OBJECT
private slots:
    void init() { Preferencias::compartidas().borrarTodo(); }

    void avisaSoloCuandoCambia()
    {
        auto& p = Preferencias::compartidas();
        QSignalSpy espia(&p, &Preferencias::cambio);
        p.poner(QStringLiteral("masContraste"), true);
        p.poner(QStringLiteral("masContraste"), true);
        QCOMPARE(espia.count(), 1);
        QCOMPARE(espia.first().first().toString(), QStringLiteral("masContraste"));
        QVERIFY(p.booleano(QStringLiteral("masContraste")));
        p.quitar(QStringLiteral("masContraste"));
        QCOMPARE(espia.count(), 2);
        QVERIFY(!p.booleano(QStringLiteral("masContraste")));
        QVERIFY(p.booleano(QStringLiteral("ausente"), true));
    }

    // A settings folder that cannot be made (its parent is a file): the values hold for the run
    // and the failure is said once, naming where, however many writes follow.
    void carpetaQueNoSePuedeHacer()
    {
        QTemporaryDir dir;
        QFile archivo(dir.filePath(QStringLiteral("archivo")));
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.close();
        const QString config = dir.filePath(QStringLiteral("archivo/config"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        auto& p = Preferencias::suite(QStringLiteral("com.tavro.console.bloqueada"));
        QSignalSpy dicho(&p, &Preferencias::noSeGuardaron);
        p.poner(QStringLiteral("pestanaDelante"), 2);
        p.poner(QStringLiteral("proyectos"), QStringList{QStringLiteral("/a")});
        p.quitar(QStringLiteral("pestanaDelante"));
        QCOMPARE(dicho.count(), 1);
        const QString texto = QStringLiteral("No se pueden escribir tus ajustes en %1: se perderán al cerrar la consola.")
                                  .arg(config + QStringLiteral("/com.tavro.console.bloqueada"));
        QCOMPARE(dicho.first().first().toString(), texto);
        QCOMPARE(p.fallo(), std::optional(texto));
        QCOMPARE(p.lista(QStringLiteral("proyectos")), QStringList{QStringLiteral("/a")});
        // The app's own settings, written where they can be, say nothing.
        QVERIFY(!Preferencias::compartidas().fallo());
    }

    void aspectoElige_data()
    {
        QTest::addColumn<QString>("aspecto");
        QTest::addColumn<bool>("oscuro");
        // No desktop portal in tests: "auto" and unknown values follow a light desktop.
        QTest::newRow("claro") << "claro" << false;
        QTest::newRow("oscuro") << "oscuro" << true;
        QTest::newRow("auto") << "auto" << false;
        QTest::newRow("otro") << "violeta" << false;
    }
    void aspectoElige()
    {
        QFETCH(QString, aspecto);
        QFETCH(bool, oscuro);
        Preferencias::compartidas().poner(QStringLiteral("aspecto"), aspecto);
        QCOMPARE(Apariencia::actual().oscuro(), oscuro);
    }

    void forzarGanaAlAspecto()
    {
        auto& a = Apariencia::actual();
        Preferencias::compartidas().poner(QStringLiteral("aspecto"), QStringLiteral("claro"));
        QSignalSpy espia(&a, &Apariencia::cambio);
        a.forzar(true);
        QVERIFY(a.oscuro());
        QCOMPARE(espia.count(), 1);
        a.forzar(std::nullopt);
        QVERIFY(!a.oscuro());
    }
};

QTEST_MAIN(PruebaPreferencias)
#include "PruebaPreferencias.moc"
