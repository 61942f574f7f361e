#include "platform/Apariencia.h"
#include "platform/Preferencias.h"

#include <QSignalSpy>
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
