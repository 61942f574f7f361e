/*
 * Drives a TavroConsoleApp against a fake service, once per colour scheme: sign-in, welcome, tabs,
 * the places of a menu, the account sheet, then the settings and monitor windows. A message
 * handler installed for the whole run gathers warnings into one shared list, which a run empties
 * at its start and checks at its end. Steps build on one another inside a single app, so their
 * order matters: the menus need a signed-in session, and the tab counts need the welcome to have
 * been walked first. Screenshots are taken along the way, but nothing here compares them.
 */
#include "app/Bienvenida.h"
#include "app/Comandos.h"
#include "app/EntornoApp.h"
#include "app/MenuCuenta.h"
#include "app/Principal.h"
#include "app/TavroConsoleApp.h"
#include "app/VentanaPestanas.h"
#include "platform/Apariencia.h"
#include "platform/Preferencias.h"
#include "service/API.h"
#include "service/Entrar.h"
#include "service/Llavero.h"
#include "settings/RaizAjustes.h"
#include "settings/VistaAjustes.h"
#include "support/Capturas.h"
#include "support/ServicioFalso.h"

#include <QAction>
#include <QJsonObject>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>

// The whole app as a new user meets it, in light and in dark: any warning Qt or the app prints on
// the way is a fault (painting faults above all show up only as warnings).
namespace {

QStringList& avisos()
{
    // Built on first use, so the handler finds a ready list whenever a message comes.
    static QStringList lista;
    return lista;
}

// Set when the handler is swapped, and used both to pass messages on and to put things back at the
// end.
QtMessageHandler anterior = nullptr;

void recogerAvisos(QtMsgType tipo, const QMessageLogContext& contexto, const QString& mensaje)
{
    // The offscreen platform names what it cannot do (raise, size hints); a desktop can.
    const bool dePlataforma = mensaje.startsWith(QLatin1String("This plugin does not support"));
    // Debug and info messages are not faults. A text such as "This plugin does not support
    // raise()" is left out of the list but still passed on below.
    if ((tipo == QtWarningMsg || tipo == QtCriticalMsg || tipo == QtFatalMsg) && !dePlataforma)
        avisos() << mensaje;
    // Passing everything on keeps the messages in the normal test log as well.
    if (anterior)
        anterior(tipo, contexto, mensaje);
}

// A failed cast gives null and the next step tests for it, so a window without tabs yields null.
Pestanero* modeloDe(QWidget* w)
{
    auto* v = qobject_cast<QMainWindow*>(w);
    auto* p = v ? qobject_cast<VentanaPestanas*>(v->centralWidget()) : nullptr;
    return p ? p->pestanero() : nullptr;
}

// Needs a window whose central widget is a VentanaPestanas. The result is null when the front tab
// holds something other than a Principal.
Principal* delante(QWidget* ventana)
{
    Pestanero* m = modeloDe(ventana);
    auto* p = qobject_cast<VentanaPestanas*>(qobject_cast<QMainWindow*>(ventana)->centralWidget());
    return qobject_cast<Principal*>(p->contenidoDe(m->delante()));
}

// Lets entrances finish and grabs the window as it is now.
void mirar(QWidget* ventana, const QString& nombre)
{
    // qWait keeps the event loop turning, so animations and replies go on; a plain sleep would
    // freeze them.
    QTest::qWait(600);
    capturar(ventana, nombre);
}

} // namespace

class PruebaRecorrido : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;

private slots:
    void initTestCase()
    {
        // One service serves both rows, which is why recorrido empties it before use.
        servicio = new ServicioFalso(this);
        anterior = qInstallMessageHandler(recogerAvisos);
    }

    void cleanupTestCase() { qInstallMessageHandler(anterior); }

    void recorrido_data()
    {
        QTest::addColumn<bool>("oscuro");
        QTest::newRow("claro") << false;
        QTest::newRow("oscuro") << true;
    }

    void recorrido()
    {
        QFETCH(bool, oscuro);
        // Chosen before the app exists, so its first window is already built in this scheme.
        Apariencia::actual().forzar(oscuro);
        // From here to the cleared list, state that outlives an app is reset. Otherwise the dark
        // row would meet the light row's leftovers instead of a first start.
        servicio->limpiar();
        servicio->ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        Llavero::usar(std::make_unique<LlaveroMemoria>());
        API::ponerSesionWeb(std::nullopt);
        Preferencias::compartidas().borrarTodo();
        Pestanero::defaultsPestanas().borrarTodo();
        avisos().clear();

        {
            // The inner block destroys the app before the list is checked, so warnings printed
            // while it is torn down count too.
            TavroConsoleApp app;
            QPointer<QWidget> ventana = app.abrirVentana(QStringLiteral("principal"));
            ventana->resize(1280, 820);
            QVERIFY(QTest::qWaitForWindowActive(ventana));
            QTRY_VERIFY(!app.entorno()->restaurando());

            // Sign in through the screen, as typed.
            Entrar* entrar = nullptr;
            // The macro evaluates its condition again on each try, so the screen is looked up
            // afresh until it exists and shows.
            QTRY_VERIFY((entrar = ventana->findChild<Entrar*>()) && entrar->isVisible());
            mirar(ventana, QStringLiteral("recorrido-1-entrar"));
            QTest::keyClicks(entrar->campoIdentificador(), QStringLiteral("ana@tavro.ai"));
            QTest::keyClick(entrar->campoIdentificador(), Qt::Key_Return);
            QTRY_COMPARE(entrar->paso(), Entrar::Paso::clave);
            // Nothing clicks the password field: moving to this step must put the focus there by
            // itself.
            QTRY_VERIFY(entrar->campoClave()->hasFocus());
            QTest::keyClicks(entrar->campoClave(), QStringLiteral("secreta"));
            QTest::keyClick(entrar->campoClave(), Qt::Key_Return);
            QTRY_VERIFY(app.entorno()->llave() && app.entorno()->sesion());
            QTRY_VERIFY(modeloDe(ventana)->conBarra());
            mirar(ventana, QStringLiteral("recorrido-2-dentro"));

            // The welcome waits on the training place (where the first window's tab already is);
            // Return, typed into the window, walks through it and opens nothing else.
            QMenu* ir = ventana->findChild<Comandos*>()->menuIr();
            for (QAction* a : ir->actions())
                if (a->text() == QStringLiteral("Entrenar"))
                    a->trigger();
            Bienvenida* bienvenida = nullptr;
            // The front screen can change while waiting, so it is fetched again on each try.
            QTRY_VERIFY((bienvenida = qobject_cast<Bienvenida*>(delante(ventana)->pantalla())));
            mirar(ventana, QStringLiteral("recorrido-3-bienvenida"));
            for (int i = 0; i < 3; ++i) {
                // Sent to the window handle, not to a chosen widget, so the key goes wherever the
                // focus really is.
                QTest::keyClick(ventana->windowHandle(), Qt::Key_Return);
                mirar(ventana, QStringLiteral("recorrido-3-bienvenida-%1").arg(i + 1));
            }
            QTRY_VERIFY(!qobject_cast<Bienvenida*>(delante(ventana)->pantalla()));
            // Still the single tab of the start: the three Returns opened no other.
            QCOMPARE(modeloDe(ventana)->pestanas().size(), 1);

            // A new tab, then every place of the Ir menu.
            QTest::keyClick(ventana, Qt::Key_T, Qt::ControlModifier);
            QTRY_COMPARE(modeloDe(ventana)->pestanas().size(), 2);
            mirar(ventana, QStringLiteral("recorrido-4-nueva"));
            const QList<QAction*> lugares = ir->actions();
            QVERIFY(lugares.size() >= 5);
            for (int i = 0; i < lugares.size(); ++i) {
                const QString nombre = lugares[i]->text();
                lugares[i]->trigger();
                // The front tab must take the menu entry's own text as its title.
                QTRY_COMPARE(modeloDe(ventana)->pestanaDelante()->titulo(), nombre);
                mirar(ventana, QStringLiteral("recorrido-5-lugar-%1").arg(i + 1));
            }

            // The account sheet: it loads the account, pushes a screen, and Escape walks back and closes it.
            servicio->ponerCuentaWeb(QJsonObject{
                {QStringLiteral("id"), 1}, {QStringLiteral("usuario"), QStringLiteral("ana")},
                {QStringLiteral("correo"), QStringLiteral("ana@tavro.ai")}, {QStringLiteral("nombre"), QStringLiteral("Ana Ruiz")},
                {QStringLiteral("admin"), false}, {QStringLiteral("creada"), QStringLiteral("2025-03-05T10:20:30Z")},
                {QStringLiteral("soporte"), false}, {QStringLiteral("region"), QStringLiteral("us")}});
            MenuCuenta* cuenta = nullptr;
            // The window may hold several of these menus; the visible one is the one a person
            // could use.
            for (MenuCuenta* m : ventana->findChildren<MenuCuenta*>())
                if (m->isVisible())
                    cuenta = m;
            QVERIFY(cuenta);
            cuenta->abrir();
            // A QPointer, so the sheet's destruction can be seen further down.
            QPointer<VistaAjustes> hoja = qobject_cast<VistaAjustes*>(cuenta->hoja());
            QVERIFY(hoja && QTest::qWaitForWindowExposed(hoja));
            QTRY_COMPARE(hoja->raiz()->nombreTarjeta(), QStringLiteral("Ana Ruiz"));
            QVERIFY(hoja->raiz()->ancho());
            mirar(hoja, QStringLiteral("recorrido-6-cuenta"));
            QWidget* general = hoja->raiz()->fila(QStringLiteral("General"));
            QTest::mouseClick(general, Qt::LeftButton, {}, general->rect().center());
            // The route counts screens pushed over the root: 0 at the root, 1 with General open.
            // The first Escape takes it back to 0 with the sheet still open; the second closes the
            // sheet.
            QCOMPARE(hoja->ruta().size(), 1);
            mirar(hoja, QStringLiteral("recorrido-6-cuenta-general"));
            QTest::keyClick(hoja, Qt::Key_Escape);
            QVERIFY(hoja->ruta().isEmpty());
            QVERIFY(cuenta->abierta());
            QTest::keyClick(hoja, Qt::Key_Escape);
            QVERIFY(!cuenta->abierta());
            // Closing and deleting are separate moments, so the pointer is given time to become
            // null.
            QTRY_VERIFY(!hoja);

            // The settings window and the monitor window.
            QPointer<QWidget> ajustes = app.abrirAjustes();
            QVERIFY(QTest::qWaitForWindowExposed(ajustes));
            mirar(ajustes, QStringLiteral("recorrido-6-ajustes"));
            QPointer<QWidget> monitor = app.abrirVentana(QStringLiteral("monitor"));
            QVERIFY(QTest::qWaitForWindowExposed(monitor));
            mirar(monitor, QStringLiteral("recorrido-7-monitor"));

            for (QWidget* w : QApplication::topLevelWidgets())
                w->close();
            // Runs pending deleteLater calls now, while the app still lives, instead of leaving
            // them to a later turn of the event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Lifts the forced scheme, which is shared by the process and would outlast this test.
        Apariencia::actual().forzar(std::nullopt);
        QVERIFY2(avisos().isEmpty(), qPrintable(avisos().join(u'\n')));
    }
};

QTEST_MAIN(PruebaRecorrido)
#include "PruebaRecorrido.moc"
