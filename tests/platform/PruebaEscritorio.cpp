#include "platform/Apariencia.h"
#include "platform/Preferencias.h"
#include "support/EscritorioFalso.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
constexpr int kEspera = 15000;
}

// The console follows the desktop while it runs: the desktop's settings portal, a process of its
// own on a private session bus, switches between light and dark and turns animations off and on.
class PruebaEscritorio : public QObject {
    Q_OBJECT
    std::unique_ptr<EscritorioFalso> escritorio_;

private slots:
    void initTestCase()
    {
        Preferencias::compartidas().borrarTodo();
        escritorio_ = std::make_unique<EscritorioFalso>(true, false);
        QVERIFY(escritorio_->listo());
        Apariencia::empezarLectura();
        EscritorioFalso::esperarEscucha();
        // What it says at start.
        QVERIFY(Apariencia::actual().oscuro());
        QVERIFY(Apariencia::actual().sistemaReduceMovimiento());
    }

    void cleanupTestCase() { escritorio_.reset(); }

    void sigueAlEscritorio_data()
    {
        QTest::addColumn<QString>("cambio");
        QTest::addColumn<bool>("valor");
        QTest::addColumn<QString>("aspecto");
        QTest::addColumn<bool>("oscuro");
        QTest::addColumn<bool>("sinMovimiento");
        QTest::newRow("escritorio claro") << "esquema" << false << "auto" << false << true;
        QTest::newRow("escritorio oscuro") << "esquema" << true << "auto" << true << true;
        QTest::newRow("animaciones otra vez") << "animaciones" << true << "auto" << true << false;
        QTest::newRow("escritorio claro, sin aspecto guardado") << "esquema" << false << "" << false << false;
        QTest::newRow("menos movimiento") << "animaciones" << false << "auto" << false << true;
        QTest::newRow("animaciones, aspecto oscuro guardado") << "animaciones" << true << "oscuro" << true << false;
    }

    void sigueAlEscritorio()
    {
        QFETCH(QString, cambio);
        QFETCH(bool, valor);
        QFETCH(QString, aspecto);
        QFETCH(bool, oscuro);
        QFETCH(bool, sinMovimiento);
        if (aspecto.isEmpty())
            Preferencias::compartidas().quitar(QStringLiteral("aspecto"));
        else
            Preferencias::compartidas().poner(QStringLiteral("aspecto"), aspecto);
        QSignalSpy avisos(&Apariencia::actual(), &Apariencia::cambio);
        QVERIFY(cambio == u"esquema" ? escritorio_->ponerOscuro(valor) : escritorio_->ponerAnimaciones(valor));
        // Every view repaints on the appearance's signal: it comes, and what it says holds.
        QTRY_VERIFY_WITH_TIMEOUT(avisos.count() > 0, kEspera);
        QCOMPARE(Apariencia::actual().oscuro(), oscuro);
        QCOMPARE(Apariencia::actual().sistemaReduceMovimiento(), sinMovimiento);
    }

    // A stored "aspecto" holds over the desktop; set back to "auto" it shows what the desktop
    // said meanwhile.
    void aspectoGuardadoManda()
    {
        Preferencias::compartidas().poner(QStringLiteral("aspecto"), QStringLiteral("claro"));
        QVERIFY(!Apariencia::actual().oscuro());
        QVERIFY(escritorio_->ponerOscuro(true));
        // The change is heard (the reduce-motion wish after it, announced on the same signal,
        // arrives after it), yet the console stays light.
        QVERIFY(escritorio_->ponerAnimaciones(false));
        QTRY_VERIFY_WITH_TIMEOUT(Apariencia::actual().sistemaReduceMovimiento(), kEspera);
        QVERIFY(!Apariencia::actual().oscuro());
        Preferencias::compartidas().poner(QStringLiteral("aspecto"), QStringLiteral("auto"));
        QVERIFY(Apariencia::actual().oscuro());
        QVERIFY(escritorio_->ponerAnimaciones(true));
        QTRY_VERIFY_WITH_TIMEOUT(!Apariencia::actual().sistemaReduceMovimiento(), kEspera);
    }

    // The desktop's portal ends while the console runs (it crashed, or came with an update) and the
    // desktop changes meanwhile: the new portal holds what the desktop says now, and what it then
    // announces is heard too. (At login the console may also start before the portal is up.)
    void portalQueVuelve()
    {
        Preferencias::compartidas().poner(QStringLiteral("aspecto"), QStringLiteral("auto"));
        QVERIFY(escritorio_->ponerOscuro(false));
        QTRY_VERIFY_WITH_TIMEOUT(!Apariencia::actual().oscuro(), kEspera);
        QVERIFY(!Apariencia::actual().sistemaReduceMovimiento());
        QVERIFY(escritorio_->reiniciarPortal(true, false));
        QTRY_VERIFY_WITH_TIMEOUT(Apariencia::actual().oscuro(), kEspera);
        QTRY_VERIFY_WITH_TIMEOUT(Apariencia::actual().sistemaReduceMovimiento(), kEspera);
        QVERIFY(escritorio_->ponerOscuro(false));
        QTRY_VERIFY_WITH_TIMEOUT(!Apariencia::actual().oscuro(), kEspera);
    }
};

QTEST_GUILESS_MAIN(PruebaEscritorio)
#include "PruebaEscritorio.moc"
