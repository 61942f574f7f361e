/*
 * Drives the chat screen in an exposed window when the network module cannot be loaded. Opening
 * the list and then sending a first message must each end in a notice carrying the exact text of
 * the missing module. Both steps run on one screen and one session, so the second depends on the
 * state left by the first.
 */
#include "chat/PantallaChatIxa.h"
#include "design/Animacion.h"
#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "platform/Red.h"
#include "service/API.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "support/RelojVirtual.h"
#include "support/RevisarCaptura.h"
#include "support/ServicioFalso.h"

#include <QPlainTextEdit>
#include <QTest>

#include <memory>

namespace {

const QString sinRed =
    QStringLiteral("No se pudo cargar la red de la consola (falta libtavro_red.so junto al programa).");

} // namespace

// The chat of a console whose network module is missing: it says why, not that Ixa is offline.
class PruebaChatSinRed : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;
    double t_ = 1000;

private slots:
    void initTestCase()
    {
        registrarFuentes();
        Reloj::compartido().fijarFuente([this] { return t_; });
        servicio = new ServicioFalso(this);
        Llavero::usar(std::make_unique<LlaveroMemoria>());
    }

    // The time source captures this object, so it is removed before the object goes away.
    void cleanupTestCase() { Reloj::compartido().fijarFuente({}); }

    void diceLaCausa()
    {
        RelojVirtual reloj;
        Vigia vigia(nullptr, &reloj);
        // Signing in waits until the restore of any saved session has finished.
        QTRY_VERIFY(!vigia.restaurando());
        vigia.iniciarSesion(API::Credenciales{QStringLiteral("tv_x"), 7, QStringLiteral("s"), QString()});
        PantallaChatIxa pantalla(&vigia);
        pantalla.resize(1180, 760);
        pantalla.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pantalla));
        // The list.
        QTRY_VERIFY(pantalla.aviso()->isVisible());
        QCOMPARE(pantalla.aviso()->texto(), sinRed);
        QCOMPARE(Red::sinModulo(), std::optional(sinRed));
        // The picture is taken with the notice's entrance finished.
        t_ += 5;
        Reloj::compartido().latir();
        const QStringList faltas = revisarCaptura(&pantalla, QStringLiteral("ixa-sin-red"), {pantalla.aviso()});
        QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'\n')));

        // A first message, which has to create its conversation.
        QTest::mouseClick(pantalla.botonNueva(), Qt::LeftButton);
        // The notice must be gone here, otherwise the wait after sending would be met by the
        // notice of the list.
        QVERIFY(!pantalla.aviso()->isVisible());
        QTest::keyClicks(pantalla.campo(), QStringLiteral("hola"));
        QTest::keyClick(pantalla.campo(), Qt::Key_Return);
        QTRY_VERIFY(pantalla.aviso()->isVisible());
        QCOMPARE(pantalla.aviso()->texto(), sinRed);
        // A failed send keeps the typed text and leaves the button enabled, so the user can try
        // again.
        QCOMPARE(pantalla.campo()->toPlainText(), QStringLiteral("hola"));
        QVERIFY(pantalla.botonEnviar()->isEnabled());
        // Nothing may have reached the fake service.
        QVERIFY(servicio->peticiones().isEmpty());
    }
};

QTEST_MAIN(PruebaChatSinRed)
#include "PruebaChatSinRed.moc"
