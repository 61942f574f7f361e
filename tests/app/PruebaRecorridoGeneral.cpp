/*
 * Signs in to a TavroConsoleApp backed by a fake service, then walks the account sheet: General
 * and the screens under it, followed by accessibility, appearance and search. The service is
 * loaded with its answers first, and the checks compare the screens with those answers and with
 * the requests it received. Preferences changed in the sheet are checked for their immediate
 * effect and, after the app is gone, in the stored settings. Screens are reached by clicks and
 * left with Escape, so the steps depend on the sheet being at the right depth. Warnings collected
 * throughout are judged at the very end.
 */
#include "app/MenuCuenta.h"
#include "app/EntornoApp.h"
#include "app/Pestanero.h"
#include "app/TavroConsoleApp.h"
#include "app/VentanaPestanas.h"
#include "design/Animacion.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"
#include "platform/Preferencias.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "service/Entrar.h"
#include "service/Llavero.h"
#include "settings/AjusteAccesibilidad.h"
#include "settings/AjusteAspecto.h"
#include "settings/AjusteBusqueda.h"
#include "settings/AjusteCompartir.h"
#include "settings/AjusteGeneral.h"
#include "settings/AjusteInformacion.h"
#include "settings/AjusteRegion.h"
#include "settings/AjusteSoporte.h"
#include "settings/AjusteAlmacenamiento.h"
#include "settings/EstiloFila.h"
#include "settings/RaizAjustes.h"
#include "settings/VistaAjustes.h"
#include "settings/base/FilaInterruptor.h"
#include "design/BotonTavro.h"
#include "design/Interruptor.h"
#include "support/Capturas.h"
#include "support/ServicioFalso.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QTest>

// The account's General screens and this computer's preferences, walked in the whole app against
// the fake service, as a person would: every Qt warning on the way is a fault.
namespace {

QStringList& avisos()
{
    // Lives for the whole process, so warnings from before the app is built and after it is
    // destroyed land in the same list.
    static QStringList lista;
    return lista;
}

// Null until initTestCase swaps the handlers, hence the test before it is called.
QtMessageHandler anterior = nullptr;

void recogerAvisos(QtMsgType tipo, const QMessageLogContext& contexto, const QString& mensaje)
{
    const bool dePlataforma = mensaje.startsWith(QLatin1String("This plugin does not support"));
    // Fatal messages are listed too, though Qt normally ends the program after one.
    if ((tipo == QtWarningMsg || tipo == QtCriticalMsg || tipo == QtFatalMsg) && !dePlataforma)
        avisos() << mensaje;
    if (anterior)
        anterior(tipo, contexto, mensaje);
}

void mirar(QWidget* ventana, const QString& nombre)
{
    // Long enough for a pushed screen to slide in and for replies to be drawn, with the event loop
    // running meanwhile.
    QTest::qWait(700);
    capturar(ventana, QStringLiteral("recorrido-general-") + nombre);
}

// Clicks the middle of a widget as a mouse would. A row just created may not be laid out yet, and
// the centre of an empty rectangle is no useful target, so it waits for visibility and a width
// first.
void pulsar(QWidget* w)
{
    QVERIFY(w);
    QTRY_VERIFY(w->isVisible() && w->width() > 0);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Null when the screen in front is of another type, so the cast also tells whether the last click
// opened the expected screen.
template<class T>
T* pantalla(VistaAjustes* hoja)
{
    return qobject_cast<T*>(hoja->pantallaActual());
}

// One shape serves both the group's owner and its members; the date is the same for everyone.
QJsonObject persona(const QString& usuario, const QString& nombre)
{
    return QJsonObject{{QStringLiteral("usuario"), usuario}, {QStringLiteral("nombre"), nombre},
                       {QStringLiteral("desde"), QStringLiteral("2025-03-05T10:20:30Z")}};
}

} // namespace

class PruebaRecorridoGeneral : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;

private slots:
    void initTestCase()
    {
        servicio = new ServicioFalso(this);
        anterior = qInstallMessageHandler(recogerAvisos);
    }
    void cleanupTestCase() { qInstallMessageHandler(anterior); }

    void recorrido()
    {
        // The same pair is typed into the sign-in screen below, so the two must change together.
        servicio->ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        // Support on and region "pr" are what General must later show as "Encendido" and "Puerto
        // Rico".
        servicio->ponerCuentaWeb(QJsonObject{
            {QStringLiteral("id"), 1}, {QStringLiteral("usuario"), QStringLiteral("ana")},
            {QStringLiteral("correo"), QStringLiteral("ana@tavro.ai")}, {QStringLiteral("nombre"), QStringLiteral("Ana Ruiz")},
            {QStringLiteral("admin"), false}, {QStringLiteral("creada"), QStringLiteral("2025-03-05T10:20:30Z")},
            {QStringLiteral("soporte"), true}, {QStringLiteral("soporte_desde"), QStringLiteral("2025-04-01T12:00:00Z")},
            {QStringLiteral("region"), QStringLiteral("pr")}});
        // An empty object is enough, because the walk checks just the number of sessions: one
        // entry becomes "1 abierta".
        servicio->ponerSesionesWeb(QJsonArray{QJsonObject{}});
        // Region and support differ here from the account's record ("ap-sur" against "pr", false
        // against true), so a value taken from the wrong answer would show up in General's checks.
        servicio->ponerInfoWeb(QJsonObject{
            {QStringLiteral("id"), 1}, {QStringLiteral("usuario"), QStringLiteral("ana")}, {QStringLiteral("nombre"), QStringLiteral("Ana Ruiz")},
            {QStringLiteral("correo"), QStringLiteral("ana@tavro.ai")}, {QStringLiteral("admin"), false},
            {QStringLiteral("creada"), QStringLiteral("2025-03-05T10:20:30Z")}, {QStringLiteral("region"), QStringLiteral("ap-sur")},
            {QStringLiteral("soporte"), false}, {QStringLiteral("sesiones"), 1}, {QStringLiteral("miembros"), 0}});
        // The total, 123, is deliberately not tied to the categories, which add up to 3000 +
        // 9000000 + 1000 = 9004000 bytes, so the two sources can be told apart on screen.
        servicio->ponerAlmacenWeb(QJsonObject{
            {QStringLiteral("total_bytes"), 123},
            {QStringLiteral("categorias"), QJsonArray{QJsonObject{{"id", "perfil"}, {"filas", 1}, {"bytes", 3000}},
                                                      QJsonObject{{"id", "fotos"}, {"filas", 9}, {"bytes", 9000000}},
                                                      QJsonObject{{"id", "uso"}, {"filas", 12}, {"bytes", 1000}}}}});
        // An owner and one member, so the walk can both leave the group and remove somebody. The
        // slash in "bea/x" tests how the name is put into a request path.
        servicio->ponerCompartirWeb(QJsonObject{{QStringLiteral("compartidoPor"), persona(QStringLiteral("leo"), QStringLiteral("Leo"))},
                                                {QStringLiteral("miembros"), QJsonArray{persona(QStringLiteral("bea/x"), QStringLiteral("Bea"))}}});
        // One region for each case walked below: the current one, another that can be chosen, and
        // one that cannot.
        servicio->ponerRegionesWeb(QJsonArray{
            QJsonObject{{"id", "pr"}, {"disponible", true}, {"actual", true}},
            QJsonObject{{"id", "us-este"}, {"disponible", true}, {"actual", false}},
            QJsonObject{{"id", "eu"}, {"disponible", false}, {"actual", false}}});
        // The keychain, the web session, the preferences and the tab defaults are emptied before
        // the app is built, so it starts signed out and with default choices.
        Llavero::usar(std::make_unique<LlaveroMemoria>());
        API::ponerSesionWeb(std::nullopt);
        Preferencias::compartidas().borrarTodo();
        Pestanero::defaultsPestanas().borrarTodo();

        {
            // Scoped so that the app is destroyed before the stored values and the warnings are
            // checked.
            TavroConsoleApp app;
            QPointer<QWidget> ventana = app.abrirVentana(QStringLiteral("principal"));
            ventana->resize(1280, 820);
            QVERIFY(QTest::qWaitForWindowActive(ventana));
            QTRY_VERIFY(!app.entorno()->restaurando());
            Entrar* entrar = nullptr;
            QTRY_VERIFY((entrar = ventana->findChild<Entrar*>()) && entrar->isVisible());
            QTest::keyClicks(entrar->campoIdentificador(), QStringLiteral("ana@tavro.ai"));
            QTest::keyClick(entrar->campoIdentificador(), Qt::Key_Return);
            QTRY_COMPARE(entrar->paso(), Entrar::Paso::clave);
            QTRY_VERIFY(entrar->campoClave()->hasFocus());
            QTest::keyClicks(entrar->campoClave(), QStringLiteral("secreta"));
            QTest::keyClick(entrar->campoClave(), Qt::Key_Return);
            QTRY_VERIFY(app.entorno()->llave() && app.entorno()->sesion());

            MenuCuenta* cuenta = nullptr;
            // The lambda runs again on each try, since the menu may appear only some time after
            // sign-in. It picks a visible one, as the window can hold others.
            QTRY_VERIFY([&] {
                for (MenuCuenta* m : ventana->findChildren<MenuCuenta*>())
                    if (m->isVisible())
                        cuenta = m;
                return cuenta != nullptr;
            }());
            cuenta->abrir();
            // Cast from whatever sheet the menu opened; a null here would mean it is not the
            // settings sheet.
            QPointer<VistaAjustes> hoja = qobject_cast<VistaAjustes*>(cuenta->hoja());
            QVERIFY(hoja && QTest::qWaitForWindowExposed(hoja));

            // General: its rows at once, the three values once the account is in.
            pulsar(hoja->raiz()->fila(QStringLiteral("General")));
            auto* general = pantalla<AjusteGeneral>(hoja);
            QVERIFY(general);
            // Waits for the device count alone; the next two values are read straight after and
            // must already be there.
            QTRY_COMPARE(general->valor(QStringLiteral("Dispositivos")), std::optional<QString>(QStringLiteral("1 abierta")));
            QCOMPARE(general->valor(QStringLiteral("Tavro Support")), std::optional<QString>(QStringLiteral("Encendido")));
            QCOMPARE(general->valor(QStringLiteral("Región")), std::optional<QString>(QStringLiteral("Puerto Rico")));
            mirar(hoja, QStringLiteral("1-general"));

            pulsar(general->fila(QStringLiteral("Información")));
            auto* info = pantalla<AjusteInformacion>(hoja);
            // The screen exists as soon as it is pushed, but its data is empty until the reply
            // arrives.
            QTRY_VERIFY(info && info->info());
            QTRY_VERIFY(info->ancha());
            mirar(hoja, QStringLiteral("2-informacion"));
            // Goes back one level. The pointer to General is used again after each such Escape, so
            // General has to stay alive under the screens pushed over it.
            QTest::keyClick(hoja, Qt::Key_Escape);

            pulsar(general->fila(QStringLiteral("Almacenamiento")));
            auto* almacen = pantalla<AjusteAlmacenamiento>(hoja);
            QTRY_VERIFY(almacen && almacen->datos());
            mirar(hoja, QStringLiteral("3-almacenamiento"));
            QTest::keyClick(hoja, Qt::Key_Escape);

            pulsar(general->fila(QStringLiteral("Tavro Support")));
            // Read without waiting: the screen must know the state from the moment it opens.
            QVERIFY(pantalla<AjusteSoporte>(hoja)->encendido());
            mirar(hoja, QStringLiteral("4-soporte"));
            QTest::keyClick(hoja, Qt::Key_Escape);

            // Sharing: leave the group, then remove the member whose name holds a slash.
            pulsar(general->fila(QStringLiteral("Compartir")));
            auto* compartir = pantalla<AjusteCompartir>(hoja);
            QTRY_VERIFY(compartir && compartir->grupo());
            mirar(hoja, QStringLiteral("5-compartir"));
            pulsar(compartir->botonSalir());
            // The message and the group are waited for separately, as the confirmation may show
            // before the group on screen is up to date.
            QTRY_COMPARE(compartir->cambio()->hecho(), std::optional<QString>(QStringLiteral("Saliste del grupo.")));
            QTRY_VERIFY(!compartir->grupo()->compartidoPor);
            // The button is found by user name, not by the shown name "Bea".
            pulsar(compartir->botonQuitar(QStringLiteral("bea/x")));
            QTRY_COMPARE(compartir->cambio()->hecho(), std::optional<QString>(QStringLiteral("Quitado.")));
            // With the owner left and the only member removed, the group is empty and its text for
            // that case must appear.
            QTRY_VERIFY(compartir->textoNadie());
            // Compares the path as sent, before decoding. A bare slash would make "bea/x" two path
            // segments; encoded as %2F it stays one.
            QCOMPARE(servicio->ultima(QStringLiteral("DELETE"), QStringLiteral("/api/account/sharing/*"))->rutaCodificada,
                     QByteArray("/api/account/sharing/bea%2Fx"));
            mirar(hoja, QStringLiteral("5-compartir-despues"));
            QTest::keyClick(hoja, Qt::Key_Escape);

            // Region: the unavailable one does nothing; another open one moves the mark and General's value.
            pulsar(general->fila(QStringLiteral("Región")));
            auto* region = pantalla<AjusteRegion>(hoja);
            QTRY_COMPARE(region->regiones().size(), 3);
            pulsar(region->fila(QStringLiteral("eu")));
            // Something that must not happen cannot be waited for, so a fixed pause gives a
            // mistaken request time to reach the service.
            QTest::qWait(200);
            QVERIFY(servicio->peticiones(QStringLiteral("PATCH"), QStringLiteral("/api/account")).isEmpty());
            pulsar(region->fila(QStringLiteral("us-este")));
            // The row is looked up on each try and tested for null first, because the list may be
            // rebuilt once the change is answered.
            QTRY_VERIFY(region->fila(QStringLiteral("us-este")) && region->fila(QStringLiteral("us-este"))->marcada());
            // General is still underneath and must take the new region without being opened again.
            QTRY_COMPARE(general->valor(QStringLiteral("Región")), std::optional<QString>(QStringLiteral("Estados Unidos (este)")));
            mirar(hoja, QStringLiteral("6-region"));
            // Two levels deep here, so two Escapes are needed: from Región to General, then from
            // General to the root, where the route is empty.
            QTest::keyClick(hoja, Qt::Key_Escape);
            QTest::keyClick(hoja, Qt::Key_Escape);
            QVERIFY(hoja->ruta().isEmpty());

            // This computer's choices reach every window at once.
            QPointer<QWidget> otra = app.abrirVentana(QStringLiteral("principal"));
            QVERIFY(QTest::qWaitForWindowExposed(otra));
            // The second window may have taken the activation; the sheet needs it back for the
            // clicks and keys that follow.
            hoja->activateWindow();
            pulsar(hoja->raiz()->fila(QStringLiteral("Accesibilidad")));
            auto* acc = pantalla<AjusteAccesibilidad>(hoja);
            // Kept from before the switch, to show that the shared ink itself changes and not just
            // the stored preference.
            const QColor antes = tintaSecundaria().actual();
            pulsar(acc->contraste()->interruptor());
            QVERIFY(Preferencias::compartidas().booleano(QStringLiteral("masContraste")));
            QVERIFY(tintaSecundaria().actual() != antes);
            pulsar(acc->movimiento()->interruptor());
            // Checked with no wait: the animations' own query must follow the switch at once.
            QVERIFY(quieto());
            mirar(hoja, QStringLiteral("7-accesibilidad"));
            QTest::keyClick(hoja, Qt::Key_Escape);

            pulsar(hoja->raiz()->fila(QStringLiteral("Aspecto")));
            auto* aspecto = pantalla<AjusteAspecto>(hoja);
            pulsar(aspecto->fila(QStringLiteral("oscuro")));
            QVERIFY(Apariencia::actual().oscuro());
            mirar(hoja, QStringLiteral("8-aspecto-oscuro"));
            // This window was never touched, so a dark picture of it shows that the choice reached
            // it.
            capturar(otra, QStringLiteral("recorrido-general-8-otra-ventana"));
            // A value no row stands for, written behind the screen's back: the open screen must
            // drop its mark, and the dark scheme must not linger.
            Preferencias::compartidas().poner(QStringLiteral("aspecto"), QStringLiteral("sepia"));
            QVERIFY(!aspecto->marcada(QStringLiteral("auto")) && !aspecto->marcada(QStringLiteral("oscuro")));
            QVERIFY(!Apariencia::actual().oscuro());
            // Chosen again so that the stored value is a real one when it is read back after the
            // app closes.
            pulsar(aspecto->fila(QStringLiteral("oscuro")));
            QTest::keyClick(hoja, Qt::Key_Escape);

            // Puts one recent search in place, as JSON text, so there is something to erase. The
            // button must then turn itself off.
            Preferencias::compartidas().poner(QStringLiteral("busquedasRecientes"), QStringLiteral("[\"uso\"]"));
            pulsar(hoja->raiz()->fila(QStringLiteral("Búsqueda")));
            auto* busqueda = pantalla<AjusteBusqueda>(hoja);
            pulsar(busqueda->botonBorrar());
            QVERIFY(!busqueda->botonBorrar()->isEnabled());
            mirar(hoja, QStringLiteral("9-busqueda"));

            for (QWidget* w : QApplication::topLevelWidgets())
                w->close();
            // Pending deleteLater calls run here, so the closed windows are destroyed before the
            // app is.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Kept across launches: what a new start reads from the settings file.
        QSettings guardados(QStringLiteral("Tavro"), QStringLiteral("Tavro Console"));
        // Read through a separate QSettings, not through the preferences object that wrote them;
        // switches are stored as the text "true".
        QCOMPARE(guardados.value(QStringLiteral("aspecto")).toString(), QStringLiteral("oscuro"));
        QCOMPARE(guardados.value(QStringLiteral("masContraste")).toString(), QStringLiteral("true"));
        QCOMPARE(guardados.value(QStringLiteral("menosMovimiento")).toString(), QStringLiteral("true"));
        // A missing key and an empty value both read as an empty string, so either passes as
        // erased.
        QCOMPARE(guardados.value(QStringLiteral("busquedasRecientes")).toString(), QString());
        // Wiped before the last check, so the settings are left empty even when warnings make the
        // test fail.
        Preferencias::compartidas().borrarTodo();
        QVERIFY2(avisos().isEmpty(), qPrintable(avisos().join(u'\n')));
    }
};

QTEST_MAIN(PruebaRecorridoGeneral)
#include "PruebaRecorridoGeneral.moc"
