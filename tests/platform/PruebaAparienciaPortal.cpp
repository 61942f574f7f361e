#include "platform/Apariencia.h"
#include "platform/Preferencias.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>
#include <QThread>

// The freedesktop settings portal of a dark desktop that asks for less motion.
class PortalFalso : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QAtomicInt lecturas;
public slots:
    QDBusVariant Read(const QString& espacio, const QString& clave)
    {
        ++lecturas;
        if (espacio == u"org.freedesktop.appearance" && clave == u"color-scheme")
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u))));
        return QDBusVariant(QVariant(false));
    }
};

// The desktop's appearance is asked on a worker thread while the console starts; what it says
// still reaches the first window.
class PruebaAparienciaPortal : public QObject {
    Q_OBJECT
    QProcess bus_;
    QThread hilo_;
    PortalFalso* portal_ = nullptr;

private slots:
    void initTestCase()
    {
        // A session bus of its own, with the portal answering from its own thread (the window's
        // thread waits for the answer).
        bus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
        QVERIFY(bus_.waitForStarted());
        QTRY_VERIFY(bus_.canReadLine());
        const QString direccion = QString::fromUtf8(bus_.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", direccion.toUtf8());
        QDBusConnection conexion = QDBusConnection::connectToBus(direccion, QStringLiteral("portal"));
        QVERIFY(conexion.isConnected());
        portal_ = new PortalFalso;
        portal_->moveToThread(&hilo_);
        hilo_.start();
        QVERIFY(conexion.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal_,
                                        QDBusConnection::ExportAllSlots));
        QVERIFY(conexion.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        Preferencias::compartidas().borrarTodo();
    }

    void cleanupTestCase()
    {
        hilo_.quit();
        hilo_.wait();
        delete portal_;
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        bus_.terminate();
        bus_.waitForFinished();
    }

    void lecturaAdelantadaLlega()
    {
        Apariencia::empezarLectura();
        QTRY_COMPARE(portal_->lecturas.loadRelaxed(), 2);
        // The worker asked; the appearance takes its answer without asking again.
        QVERIFY(Apariencia::actual().oscuro());
        QVERIFY(Apariencia::actual().sistemaReduceMovimiento());
        QCOMPARE(portal_->lecturas.loadRelaxed(), 2);
        // "aspecto" still overrides the desktop.
        Preferencias::compartidas().poner(QStringLiteral("aspecto"), QStringLiteral("claro"));
        QVERIFY(!Apariencia::actual().oscuro());
    }

    // The changes are listened for from a worker thread: a change the desktop announces once that
    // has joined the bus still turns the console light.
    void cambioDelEscritorioLlega()
    {
        Preferencias::compartidas().quitar(QStringLiteral("aspecto"));
        QVERIFY(Apariencia::actual().oscuro());
        QDBusMessage senal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                        QStringLiteral("org.freedesktop.portal.Settings"),
                                                        QStringLiteral("SettingChanged"));
        senal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
              << QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u)));
        // Sent again until heard: the first may come before the worker has subscribed.
        QDBusConnection portal = QDBusConnection(QStringLiteral("portal"));
        for (int intento = 0; intento < 100 && Apariencia::actual().oscuro(); ++intento) {
            QVERIFY(portal.send(senal));
            QTest::qWait(50);
        }
        QVERIFY(!Apariencia::actual().oscuro());
    }
};

QTEST_GUILESS_MAIN(PruebaAparienciaPortal)
#include "PruebaAparienciaPortal.moc"
