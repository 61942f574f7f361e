/*
 * Drives the sign-in screen with key presses and clicks over a real Vigia session object, a fake
 * service and a virtual clock. The screen asks for the identifier, looks it up on the service,
 * asks for the password and signs in; Vigia then holds the credentials, stores them in the
 * keychain and follows the run. A Vigia starts restoring stored credentials as it is built, so
 * each test sets up the keychain before it, and the screen, which works on that Vigia, is
 * destroyed first. The longer tests silence the keychain or make the service refuse in the middle
 * of a sign-in or sign-out, then trace what becomes of the old key.
 */
#include "design/Animacion.h"
#include "design/BotonTavro.h"
#include "platform/Preferencias.h"
#include "service/API.h"
#include "service/Entrar.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "support/Capturas.h"
#include "support/Esperar.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"

#include "LlaveroGuion.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QtTest>

using namespace std::chrono_literals;

// Lets entrances and colour changes finish, then grabs the screen in light and dark.
static void mirar(QWidget* pantalla, const QString& nombre)
{
    // This wait is in real time, since the widgets' animations are not driven by the tests'
    // virtual clock.
    QTest::qWait(700);
    capturarAmbos(pantalla, nombre);
}

class PruebaEntrar : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;
    // Shared by the whole run and not set back between tests, so tests move it by spans and never
    // count on a starting time. As a member it also outlives every local Vigia that points to it.
    RelojVirtual reloj;

    // Builds a screen that is shown and has the keyboard, at a size above the compact limit. The
    // caller owns it and must drop it before the Vigia, which happens by itself when it is the
    // later local variable.
    std::unique_ptr<Entrar> pantalla(Vigia* vigia, std::function<void()> cerrar = {})
    {
        auto entrar = std::make_unique<Entrar>(vigia, std::move(cerrar));
        entrar->resize(1000, 800);
        entrar->show();
        // The focus checks need an active window; without one the fields would not get the
        // keyboard.
        QApplication::setActiveWindow(entrar.get());
        // QVERIFY returns without a value, which a function that returns a pointer cannot do, so
        // the failure is recorded by hand and the screen is still handed back.
        if (!QTest::qWaitForWindowExposed(entrar.get()))
            QTest::qFail("la pantalla no llegó a mostrarse", __FILE__, __LINE__);
        return entrar;
    }

private slots:
    void initTestCase() { servicio = new ServicioFalso(this); }

    // Runs after a failed test too, so replies held by a silent keychain do not leak into the next
    // one.
    void cleanup() { LlaveroGuion::soltarTodo(); }

    void init()
    {
        servicio->limpiar();
        servicio->ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        // The name with its @ is an account of its own in the fake, which the row "arroba inicial"
        // needs in order to reach the password step.
        servicio->ponerCuenta(QStringLiteral("@ana"), QStringLiteral("secreta"));
        Llavero::usar(std::make_unique<LlaveroMemoria>());
        // The marks of pending deletes live in the preferences, not in the keychain just replaced,
        // so they are cleared separately.
        Preferencias::compartidas().quitar(QStringLiteral("llaveroPorBorrar"));
        API::ponerSesionWeb(std::nullopt);
    }

    // Types the account and the password and presses Return on each, as the user does.
    static void escribirYEntrar(Entrar* entrar, const QString& cuenta = QStringLiteral("ana@tavro.ai"),
                                const QString& clave = QStringLiteral("secreta"))
    {
        QTest::keyClicks(entrar->campoIdentificador(), cuenta);
        QTest::keyClick(entrar->campoIdentificador(), Qt::Key_Return);
        // The lookup's answer comes later, and the password field is of use only once the step has
        // changed. If this times out, the macro leaves just this helper and the calling test goes
        // on, to fail at its own next check.
        QTRY_COMPARE(entrar->paso(), Entrar::Paso::clave);
        QTest::keyClicks(entrar->campoClave(), clave);
        QTest::keyClick(entrar->campoClave(), Qt::Key_Return);
    }

    // Both sizes depend on the height as well as the width: at 1000 wide the title falls from 60
    // to 22.5 when the height drops from 800 to 300. That compact row also goes below the 28 and
    // 24 of the narrow one.
    void medidas_data()
    {
        QTest::addColumn<double>("ancho");
        QTest::addColumn<double>("alto");
        QTest::addColumn<double>("titulo");
        QTest::addColumn<double>("campo");
        QTest::newRow("1000 × 800") << 1000.0 << 800.0 << 60.0 << 48.0;
        QTest::newRow("600 × 600") << 600.0 << 600.0 << 36.0 << 30.0;
        QTest::newRow("400 × 1000") << 400.0 << 1000.0 << 28.0 << 24.0;
        QTest::newRow("compacta baja") << 1000.0 << 300.0 << 22.5 << 19.5;
    }

    void medidas()
    {
        QFETCH(double, ancho);
        QFETCH(double, alto);
        QFETCH(double, titulo);
        QFETCH(double, campo);
        QCOMPARE(Entrar::tamanoTitulo(ancho, alto), titulo);
        QCOMPARE(Entrar::tamanoCampo(ancho, alto), campo);
        // The limit is a height, and 700 itself is no longer compact.
        QVERIFY(Entrar::compacto(699));
        QVERIFY(!Entrar::compacto(700));
    }

    void compactaUsaBotonNormal()
    {
        Vigia vigia(nullptr, &reloj);
        auto entrar = pantalla(&vigia);
        // The screen is resized while it is shown, one pixel either side of the limit, so the
        // button has to change size on a live screen and not just when it is built.
        entrar->resize(1000, 699);
        QTest::keyClicks(entrar->campoIdentificador(), QStringLiteral("a"));
        QVERIFY(entrar->botonPaso());
        QCOMPARE(entrar->botonPaso()->estilo().tamano, BotonTavro::Tamano::normal);
        entrar->resize(1000, 700);
        QCOMPARE(entrar->botonPaso()->estilo().tamano, BotonTavro::Tamano::grande);
        mirar(entrar.get(), QStringLiteral("entrar-1000x700-escrito"));
    }

    // An empty falla means that the screen moves on to the password. A "-" in the last column
    // means that the text was refused on the spot, with no lookup sent.
    void validaciones_data()
    {
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<QString>("falla");
        QTest::addColumn<QString>("buscado");
        QTest::newRow("vacío") << "" << "Escribe tu correo o tu usuario." << "-";
        QTest::newRow("solo blancos") << " \t " << "Escribe tu correo o tu usuario." << "-";
        // An address with text but no dot after the @ is refused before anything is sent.
        QTest::newRow("correo sin punto") << "ana@tavro" << "Ese correo no se ve completo." << "-";
        // With nothing after the @ the check for a complete address does not apply, so the text
        // goes to the service, which knows no such account.
        QTest::newRow("termina en arroba") << "ana.ruiz@" << "No hay una cuenta con ese correo. Créala en tavro.ai." << "ana.ruiz@";
        // The blanks are trimmed for the lookup and for the message, while the field keeps them as
        // typed.
        QTest::newRow("usuario desconocido") << "  luis " << "No hay ninguna cuenta con el usuario «luis»." << "luis";
        QTest::newRow("correo desconocido") << "luis@tavro.ai" << "No hay una cuenta con ese correo. Créala en tavro.ai." << "luis@tavro.ai";
        // A leading @ marks a username, so the missing dot does not make it an incomplete address.
        QTest::newRow("arroba inicial") << "@ana" << "" << "@ana";
    }

    void validaciones()
    {
        QFETCH(QString, escrito);
        QFETCH(QString, falla);
        QFETCH(QString, buscado);
        Vigia vigia(nullptr, &reloj);
        auto entrar = pantalla(&vigia);
        entrar->campoIdentificador()->setText(escrito);
        entrar->continuar();
        // Serves both kinds of row: one refused on the spot is idle already, and the others have
        // to wait for the lookup's answer.
        QTRY_VERIFY(!entrar->ocupado());
        QCOMPARE(entrar->falla().value_or(QString()), falla);
        const auto busqueda = servicio->ultima(QStringLiteral("POST"), QStringLiteral("/api/auth/lookup"));
        QCOMPARE(busqueda ? busqueda->json().value("identificador").toString() : QStringLiteral("-"), buscado);
        QCOMPARE(entrar->paso(), falla.isEmpty() ? Entrar::Paso::clave : Entrar::Paso::identificador);
        QCOMPARE(entrar->identificador(), escrito);
    }

    void dosReturnUnaBusqueda()
    {
        // The lookup's answer never comes while we look.
        servicio->transmitir(QStringLiteral("/api/auth/lookup"), [](const auto&, auto) {}, QStringLiteral("POST"));
        Vigia vigia(nullptr, &reloj);
        auto entrar = pantalla(&vigia);
        QTest::keyClicks(entrar->campoIdentificador(), QStringLiteral("ana@tavro.ai"));
        QTest::keyClick(entrar->campoIdentificador(), Qt::Key_Return);
        QTest::keyClick(entrar->campoIdentificador(), Qt::Key_Return);
        // The first Return sent the lookup and its answer is held back, so the screen stays busy
        // for the rest of the test.
        QVERIFY(entrar->ocupado());
        QCOMPARE(entrar->botonPaso()->etiqueta().texto, std::optional<QString>(QStringLiteral("Un momento…")));
        QVERIFY(!entrar->botonPaso()->etiqueta().icono);
        QVERIFY(!entrar->botonPaso()->isEnabled());
        mirar(entrar.get(), QStringLiteral("entrar-1-ocupado"));
        // Two presses and one request: the second Return is ignored while the first lookup is
        // open.
        QCOMPARE(servicio->peticiones(QStringLiteral("POST"), QStringLiteral("/api/auth/lookup")).size(), 1);
        QCOMPARE(entrar->paso(), Entrar::Paso::identificador);
    }

    void cerrar()
    {
        Vigia vigia(nullptr, &reloj);
        // Without a function to call there is nothing to close, so the button is not made. This
        // screen is a temporary and is gone at the end of the statement.
        QVERIFY(!pantalla(&vigia)->botonCerrar());
        int cerrado = 0;
        // The counter is captured by reference and declared before the screen, so it is still
        // there for any late call.
        auto entrar = pantalla(&vigia, [&] { ++cerrado; });
        QVERIFY(entrar->botonCerrar());
        QCOMPARE(entrar->botonCerrar()->accessibleName(), QStringLiteral("Cerrar"));
        QVERIFY(entrar->botonCerrar()->estilo().soloIcono);
        QTest::mouseClick(entrar->botonCerrar(), Qt::LeftButton, {}, entrar->botonCerrar()->cara().center().toPoint());
        QCOMPARE(cerrado, 1);
        // Escape does nothing.
        QTest::keyClick(entrar->campoIdentificador(), Qt::Key_Escape);
        QCOMPARE(cerrado, 1);
    }

    void tocarParaEscribirYClicEnBlanco()
    {
        Vigia vigia(nullptr, &reloj);
        auto entrar = pantalla(&vigia);
        // The field takes the keyboard by itself when the screen opens, so the test has to take it
        // away to bring up the hint.
        QTRY_VERIFY(entrar->foco());
        entrar->campoIdentificador()->clearFocus();
        QTRY_VERIFY(!entrar->foco());
        QVERIFY(entrar->toca());
        mirar(entrar.get(), QStringLiteral("entrar-1-sin-foco"));
        // The point is in the bottom left corner, (5, 795) on a screen 800 high, away from the
        // field; a click on empty ground must give the field the keyboard again.
        QTest::mouseClick(entrar.get(), Qt::LeftButton, {}, QPoint(5, entrar->height() - 5));
        QTRY_VERIFY(entrar->foco());
        QVERIFY(!entrar->toca());
        QVERIFY(entrar->campoIdentificador()->hasFocus());
    }

    // "Haz clic aquí para escribir" pulses only in sight: minimised, or under a sheet that hides
    // it, it draws no frames; back in sight it pulses again.
    void tocaLateSoloALaVista()
    {
        Vigia vigia(nullptr, &reloj);
        auto entrar = pantalla(&vigia);
        QTRY_VERIFY(entrar->foco());
        entrar->campoIdentificador()->clearFocus();
        QTRY_VERIFY(entrar->toca());
        // This pointer is used again after the hint has gone and come back, so the test relies on
        // the hint being hidden and not destroyed.
        auto* pulso = entrar->toca()->findChild<EfectoPorCuadro*>();
        QVERIFY(pulso);
        QTRY_VERIFY(pulso->corriendo());
        entrar->showMinimized();
        QTRY_VERIFY(!pulso->corriendo());
        entrar->showNormal();
        // Brought back, the window may give the field the keyboard, which hides the hint.
        QTRY_VERIFY(pulso->corriendo() || !entrar->toca());
        // Makes the outcome certain whichever way the window came back: without focus the hint has
        // to be there and pulsing.
        entrar->campoIdentificador()->clearFocus();
        QTRY_VERIFY(entrar->toca() && pulso->corriendo());
        QDialog hoja(entrar.get());
        // A dialog is a window of its own and is placed in screen coordinates, hence the mapping;
        // it covers the whole screen widget. Being declared after the screen, it is also destroyed
        // before its parent, which would otherwise delete a local variable.
        hoja.setGeometry(QRect(entrar->mapToGlobal(QPoint(0, 0)), entrar->size()));
        // open returns at once, where exec would block the test in the dialog's own loop.
        hoja.open();
        QTRY_VERIFY(!pulso->corriendo());
        hoja.reject();
        QTRY_VERIFY(pulso->corriendo());
    }

    // Signs in through the screen, then a new session object restores it, follows the run and signs out.
    // Signed out while the keychain has stopped answering: signing in again waits for nothing
    // the keychain holds (the old key's id is in memory), and deletes the old key.
    void entrarTrasSalirNoEsperaAlLlavero()
    {
        LlaveroGuion* llavero = usarGuion();
        Vigia vigia(nullptr, &reloj);
        vigia.ponerFijo(true);
        // Restoring ends first, so that this sign-in is not mixed up with the reading of stored
        // credentials.
        QTRY_VERIFY(!vigia.restaurando());
        auto primera = pantalla(&vigia);
        escribirYEntrar(primera.get());
        QTRY_VERIFY(vigia.dentro());
        // The key and its id are copied now because the sign-out empties them in the session
        // object.
        const QString vieja = *vigia.llave();
        const qint64 id = *vigia.llaveId();
        primera.reset();

        // From here on the keychain accepts requests and answers none, so whatever the sign-out
        // asks of it stays held.
        llavero->poner(LlaveroGuion::Modo::callado);
        vigia.cerrarSesion();
        // The service has had the sign-out.
        QTRY_VERIFY(!API::sesionWeb());
        auto entrar = pantalla(&vigia);
        escribirYEntrar(entrar.get());
        QTRY_VERIFY(vigia.dentro());
        // Shows that the keychain was still holding requests when the sign-in finished, so the
        // sign-in cannot have waited for them.
        QVERIFY(llavero->retenidas() > 0);
        QVERIFY(*vigia.llave() != vieja);
        QVERIFY(!servicio->llaveVale(vieja));
        QVERIFY(servicio->llaveVale(*vigia.llave()));
        // The sign-out deleted the old key; the sign-in had none left to delete.
        QCOMPARE(servicio->peticiones(QStringLiteral("DELETE"), QStringLiteral("/api/keys/*")).size(), 1);
        // The single delete counted above was for the old id, which the session object still had
        // in memory at sign-out.
        QVERIFY(servicio->ultima(QStringLiteral("DELETE"), QStringLiteral("/api/keys/%1").arg(id)));
        QVERIFY(!vigia.llaveId() || *vigia.llaveId() != id);

        // Once the keychain answers, it holds the new session and nothing of the old one.
        llavero->poner(LlaveroGuion::Modo::responde);
        // The sign-out's deletes were asked for before these saves. Finding the new values shows
        // that the late deletes did not take the new session away with the old.
        QTRY_COMPARE(llavero->items.value(QStringLiteral("llave")), *vigia.llave());
        QTRY_COMPARE(llavero->items.value(QStringLiteral("llaveId")), QString::number(*vigia.llaveId()));
        QCOMPARE(llavero->items.value(QStringLiteral("sesion")), *vigia.sesion());
    }

    // A key whose revocation failed at sign-out is revoked later with its own account's session
    // only: the next sign-in, of the same account or another, tries it again, and so does the
    // next start when that try fails too. The other account's session never carries it.
    void laLlaveSinAnularSeAnulaConSuCuenta_data()
    {
        // The rows combine two questions: whether the next sign-in is by the same account, and
        // whether the second attempt at revoking the key fails too.
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<bool>("fallaAlEntrar");
        QTest::newRow("la misma cuenta") << QStringLiteral("ana@tavro.ai") << QStringLiteral("secreta") << false;
        QTest::newRow("la misma cuenta, falla también al entrar")
            << QStringLiteral("ana@tavro.ai") << QStringLiteral("secreta") << true;
        QTest::newRow("otra cuenta") << QStringLiteral("bea@tavro.ai") << QStringLiteral("otra") << false;
        QTest::newRow("otra cuenta, falla también al entrar") << QStringLiteral("bea@tavro.ai") << QStringLiteral("otra") << true;
    }

    void laLlaveSinAnularSeAnulaConSuCuenta()
    {
        QFETCH(QString, cuenta);
        QFETCH(QString, clave);
        QFETCH(bool, fallaAlEntrar);
        servicio->ponerCuenta(QStringLiteral("bea@tavro.ai"), QStringLiteral("otra"), QStringLiteral("bea"),
                              QStringLiteral("Bea Gil"));
        usarGuion();
        auto vigia = std::make_unique<Vigia>(nullptr, &reloj);
        vigia->ponerFijo(true);
        QTRY_VERIFY(!vigia->restaurando());
        auto primera = pantalla(vigia.get());
        escribirYEntrar(primera.get());
        QTRY_VERIFY(vigia->dentro());
        const QString vieja = *vigia->llave();
        const qint64 id = *vigia->llaveId();
        // Kept because every later delete of the old key must carry exactly this session, even
        // while the other account is signed in.
        const QString sesionAna = *vigia->sesion();
        primera.reset();

        // Exactly one delete fails, the one made by the sign-out, so the next attempt can succeed
        // unless a row asks for another failure.
        servicio->fallarBorradoDeLlaves(1);
        vigia->cerrarSesion();
        // On this side the sign-out completes even though the service refused to delete the key.
        QTRY_VERIFY(!API::sesionWeb());
        QVERIFY(servicio->llaveVale(vieja));
        // The session that can revoke it stays open on the service.
        QVERIFY(servicio->sesionesVivas().contains(sesionAna));

        // Set before the sign-in, so that the retry it starts is the one that fails.
        if (fallaAlEntrar)
            servicio->fallarBorradoDeLlaves(1);
        auto segunda = pantalla(vigia.get());
        escribirYEntrar(segunda.get(), cuenta, clave);
        QTRY_VERIFY(vigia->dentro());
        const QString nueva = *vigia->llave();
        // One delete at the sign-out and one at the sign-in. The second is polled because vigia
        // may be signed in before the retry goes out.
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("DELETE"), QStringLiteral("/api/keys/*")).size(), 2);
        if (fallaAlEntrar) {
            // Gives a further attempt or a late answer some real time to show itself before the
            // test checks that the key is still pending.
            QTest::qWait(50);
            QVERIFY(servicio->llaveVale(vieja));
            QCOMPARE(vigia->porAnular().size(), 1);
            QCOMPARE(vigia->porAnular().first().id, id);
            // The next start tries again.
            segunda.reset();
            // The new object is built before the assignment destroys the old one, so for a moment
            // both exist.
            vigia = std::make_unique<Vigia>(nullptr, &reloj);
            vigia->ponerFijo(true);
        }
        QTRY_VERIFY(!servicio->llaveVale(vieja));
        // The old session is needed to revoke its key, so it may be closed only once the key is
        // gone.
        QTRY_VERIFY(!servicio->sesionesVivas().contains(sesionAna));
        QVERIFY(servicio->llaveVale(nueva));
        // Covers the failed attempts as well as the last one: with bea signed in, a delete sent
        // with her session would show up here.
        for (const ServicioFalso::Peticion& p : servicio->peticiones(QStringLiteral("DELETE"), QStringLiteral("/api/keys/*")))
            QCOMPARE(p.sesion(), sesionAna);
        QTRY_VERIFY(vigia->porAnular().isEmpty());
        // The pending list is also a keychain item. It has to disappear once it is empty, or the
        // next start would find the key there and try again.
        QTRY_COMPARE(esperar(leerLlavero(QStringLiteral("llavesPorAnular"))), std::nullopt);
        QCOMPARE(vigia->llave(), std::optional(nueva));
    }

    // A sign-in while the stored session is still being read waits for nothing the keychain holds.
    void entrarMientrasElLlaveroNoResponde()
    {
        LlaveroGuion* llavero = usarGuion(LlaveroGuion::Modo::callado);
        // Just an id, with neither key nor session beside it, so nothing tells which account it
        // belongs to.
        llavero->items = {{QStringLiteral("llaveId"), QStringLiteral("41")}};
        Vigia vigia(nullptr, &reloj);
        vigia.ponerFijo(true);
        QVERIFY(vigia.restaurando());
        auto entrar = pantalla(&vigia);
        escribirYEntrar(entrar.get());
        QTRY_VERIFY(vigia.dentro());
        // An id the keychain may hold never goes with this sign-in's session.
        QVERIFY(servicio->peticiones(QStringLiteral("DELETE"), QStringLiteral("/api/keys/*")).isEmpty());
        // The screen becomes free while the keychain is still silent, so it does not wait for the
        // new credentials to be stored either.
        QTRY_VERIFY(!entrar->ocupado());
        const QString llave = *vigia.llave();

        // The stored credentials that arrive afterwards do not replace the new ones.
        llavero->poner(LlaveroGuion::Modo::responde);
        // Once the keychain answers, both the early reads and the new saves complete; the stored
        // key has to be the new one.
        QTRY_COMPARE(llavero->items.value(QStringLiteral("llave")), llave);
        QCOMPARE(vigia.llave(), std::optional(llave));
        QVERIFY(!vigia.restaurando());
    }

    // The session stored by an earlier run, read only once a sign-in has gone ahead without its
    // key id, is ended on the service all the same: its key would otherwise stay valid for good.
    void laSesionGuardadaQueLlegaTardeSeAnula_data()
    {
        // Says whether the keychain answers while the sign-in request is open or only after the
        // sign-in is done.
        QTest::addColumn<bool>("durante");
        QTest::newRow("leída tras entrar") << false;
        QTest::newRow("leída mientras entra") << true;
    }

    void laSesionGuardadaQueLlegaTardeSeAnula()
    {
        QFETCH(bool, durante);
        // Signing in directly gives a key and a session that are alive on the fake, so the test
        // can later see the key being revoked.
        const API::Credenciales vieja =
            esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt));
        QVERIFY(vieja.llaveId);
        LlaveroGuion* llavero = usarGuion(LlaveroGuion::Modo::callado);
        // A complete set, as an earlier run would leave it. Having its own session is what allows
        // the old key to be revoked.
        llavero->items = {{QStringLiteral("llave"), vieja.llave},
                          {QStringLiteral("sesion"), vieja.sesion},
                          {QStringLiteral("llaveId"), QString::number(*vieja.llaveId)}};
        Vigia vigia(nullptr, &reloj);
        vigia.ponerFijo(true);
        auto entrar = pantalla(&vigia);
        QTest::keyClicks(entrar->campoIdentificador(), QStringLiteral("ana@tavro.ai"));
        QTest::keyClick(entrar->campoIdentificador(), Qt::Key_Return);
        QTRY_COMPARE(entrar->paso(), Entrar::Paso::clave);
        // Done after the lookup has been answered, so that the sign-in is the request left
        // waiting.
        if (durante)
            servicio->retenerCuerpos(0);
        QTest::keyClicks(entrar->campoClave(), QStringLiteral("secreta"));
        QTest::keyClick(entrar->campoClave(), Qt::Key_Return);
        QTRY_VERIFY(entrar->ocupado());
        // Nothing that waits on the virtual clock moves by itself, so a second is let pass once
        // the sign-in is under way.
        reloj.avanzar(1s);
        if (durante) {
            // The first is the direct sign-in above and the second is the screen's, so the request
            // is at the service before the keychain is allowed to answer.
            QTRY_COMPARE(servicio->peticiones(QStringLiteral("POST"), QStringLiteral("/api/auth/signin")).size(), 2);
            llavero->poner(LlaveroGuion::Modo::responde);
            QTRY_VERIFY(!vigia.restaurando());
            // Holding is turned off before the held bodies are let go, so that the requests that
            // follow the sign-in are not held in turn.
            servicio->retenerCuerpos(std::nullopt);
            servicio->soltarCuerpos();
        }
        QTRY_VERIFY(!entrar->ocupado());
        // Being signed in would prove nothing here, since the restored session may already be in
        // place; the test waits for a key other than the old one.
        QTRY_VERIFY(vigia.llave() && *vigia.llave() != vieja.llave);
        const QString llave = *vigia.llave();
        // In the row "leída tras entrar" this is the moment the old session is finally read; in
        // the other row the keychain is answering already.
        llavero->poner(LlaveroGuion::Modo::responde);
        QTRY_COMPARE(llavero->items.value(QStringLiteral("llave")), llave);
        QTRY_VERIFY(!servicio->llaveVale(vieja.llave));
        QVERIFY(servicio->llaveVale(llave));
        QCOMPARE(vigia.llave(), std::optional(llave));
    }

    // Goes through one whole use in order: each mistake on both steps, the sign-in, a restart that
    // restores it, a refresh with a live stream, and the sign-out. Each part starts from the state
    // the one before it left.
    void entrarDeVerdad()
    {
        // The list and the event below give the same name and owner, which is what ties the
        // stream's detail to the run in the list.
        servicio->ponerCorridas(QJsonArray{QJsonObject{{"name", "ajuste"}, {"updated", "2026-01-01T00:00:00Z"}, {"live", true},
                                                       {"owner", QJsonObject{{"username", "ana"}}}}});
        servicio->ponerEventos(QStringLiteral("ajuste"),
                               {QJsonObject{{"name", "ajuste"}, {"owner", QJsonObject{{"username", "ana"}}},
                                            {"progress", QJsonObject{{"fase", "training"}, {"paso", 3}}}}});
        // An id alone is not a session, so the Vigia built next starts signed out.
        guardarLlavero(QStringLiteral("41"), QStringLiteral("llaveId"));
        auto vigia = std::make_unique<Vigia>(nullptr, &reloj);
        QVERIFY(!vigia->dentro());
        auto entrar = pantalla(vigia.get());
        mirar(entrar.get(), QStringLiteral("entrar-1-vacio"));

        QTest::keyClicks(entrar->campoIdentificador(), QStringLiteral(" ana@tavro"));
        QTest::keyClick(entrar->campoIdentificador(), Qt::Key_Return);
        QCOMPARE(entrar->falla(), std::optional<QString>(QStringLiteral("Ese correo no se ve completo.")));
        mirar(entrar.get(), QStringLiteral("entrar-1-falla"));
        QTest::keyClicks(entrar->campoIdentificador(), QStringLiteral(".ai"));
        // Typing does not clear the message.
        QVERIFY(entrar->falla());
        mirar(entrar.get(), QStringLiteral("entrar-1-escrito"));
        QTest::mouseClick(entrar->botonPaso(), Qt::LeftButton, {}, entrar->botonPaso()->cara().center().toPoint());
        QTRY_COMPARE(entrar->paso(), Entrar::Paso::clave);
        // The message goes when the step changes, not while the user types.
        QVERIFY(!entrar->falla());
        QTRY_VERIFY(entrar->campoClave()->hasFocus());
        QTest::qWait(700);
        mirar(entrar.get(), QStringLiteral("entrar-2-vacio"));

        // An empty password, then a wrong one.
        QTest::keyClick(entrar->campoClave(), Qt::Key_Return);
        // Compared without waiting, since an empty password is refused on the spot.
        QCOMPARE(entrar->falla(), std::optional<QString>(QStringLiteral("Escribe tu contraseña.")));
        QTest::keyClicks(entrar->campoClave(), QStringLiteral("mala"));
        // Showing the password must leave the keyboard in the field, so that typing can go on.
        QTest::mouseClick(entrar->botonVer(), Qt::LeftButton);
        QVERIFY(entrar->verClave());
        QVERIFY(entrar->foco());
        QCOMPARE(entrar->campoClave()->echoMode(), QLineEdit::Normal);
        QCOMPARE(entrar->botonVer()->accessibleName(), QStringLiteral("Ocultar la contraseña"));
        mirar(entrar.get(), QStringLiteral("entrar-2-visible"));
        QTest::keyClick(entrar->campoClave(), Qt::Key_Return);
        QTRY_COMPARE(entrar->falla(), std::optional<QString>(QStringLiteral("La contraseña no es correcta.")));
        QVERIFY(!entrar->ocupado());
        // A wrong password is emptied for another try, but the step and the choice to show it stay
        // as they were.
        QVERIFY(entrar->clave().isEmpty());
        QCOMPARE(entrar->paso(), Entrar::Paso::clave);
        QVERIFY(entrar->verClave());
        mirar(entrar.get(), QStringLiteral("entrar-2-falla"));

        // Back and forth: the identifier stays, the password is emptied and hidden.
        QTest::mouseClick(entrar->botonAtras(), Qt::LeftButton);
        QCOMPARE(entrar->paso(), Entrar::Paso::identificador);
        QCOMPARE(entrar->identificador(), QStringLiteral(" ana@tavro.ai"));
        QVERIFY(!entrar->verClave() && !entrar->falla() && entrar->clave().isEmpty());
        QTRY_VERIFY(entrar->campoIdentificador()->hasFocus());
        QTest::keyClick(entrar->campoIdentificador(), Qt::Key_Return);
        QTRY_COMPARE(entrar->paso(), Entrar::Paso::clave);

        QTest::keyClicks(entrar->campoClave(), QStringLiteral("secreta"));
        QTest::keyClick(entrar->campoClave(), Qt::Key_Return);
        QTRY_VERIFY(vigia->dentro());
        QTRY_VERIFY(!entrar->ocupado());
        // The sign-in sends the identifier trimmed, although the field still holds the leading
        // space.
        QCOMPARE(servicio->ultima(QStringLiteral("POST"), QStringLiteral("/api/auth/signin"))->json().value("identificador").toString(),
                 QStringLiteral("ana@tavro.ai"));
        // An id the keychain holds without its session never goes with this sign-in's session:
        // it may be another account's key.
        QVERIFY(!servicio->ultima(QStringLiteral("DELETE"), QStringLiteral("/api/keys/41")));
        const QString llave = *vigia->llave();
        const QString sesion = *vigia->sesion();
        QCOMPARE(esperar(leerLlavero(QStringLiteral("llave"))), std::optional<QString>(llave));
        QCOMPARE(esperar(leerLlavero(QStringLiteral("sesion"))), std::optional<QString>(sesion));
        QVERIFY(esperar(Vigia::leerLlaveId()));
        // The session object finds and follows the live run by itself, with nothing chosen by the
        // user.
        QTRY_VERIFY(vigia->detalle());
        // The screen works on this Vigia, so it is destroyed first.
        entrar.reset();
        vigia.reset();

        // A new session object restores both, refreshes and follows the run.
        Vigia restaurada(nullptr, &reloj);
        // Compared without waiting: with the keychain in memory, the credentials are in place as
        // soon as the object is built.
        QCOMPARE(restaurada.llave(), std::optional<QString>(llave));
        QCOMPARE(restaurada.sesion(), std::optional<QString>(sesion));
        QCOMPARE(API::sesionWeb(), std::optional<QString>(sesion));
        // The earlier object has made requests of its own, so the test compares against this count
        // and not against a fixed number.
        const int lecturas = servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/training")).size();
        restaurada.empezarRefresco();
        QTRY_COMPARE(restaurada.corridas().size(), 1);
        QTRY_VERIFY(restaurada.detalle().has_value());
        QCOMPARE(restaurada.detalle()->progreso->paso, 3);
        QCOMPARE(restaurada.conexion(), Vigia::Conexion::enLinea);
        // The detail names the run the list gives, so the reload keeps the stream it has.
        const int flujos = servicio->emisiones().size();
        QTRY_VERIFY(reloj.hayPasoEn(30000));  // the refresh's wait has begun
        // The clock may move only once the wait is registered; time passed before that would not
        // count towards it, and the second reload would never come.
        reloj.avanzar(30s);
        // Two more reads: one from empezarRefresco and one after the 30 seconds.
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/training")).size(), lecturas + 2);
        QCOMPARE(servicio->emisiones().size(), flujos);
        // Live details keep arriving on the open stream.
        for (const auto& emision : servicio->emisiones())
            emision->evento(QJsonObject{{"name", "ajuste"}, {"owner", QJsonObject{{"username", "ana"}}},
                                        {"progress", QJsonObject{{"fase", "training"}, {"paso", 4}}}});
        // The restored detail said step 3, so reading 4 shows that the event came through the
        // stream left open by the reload.
        QTRY_COMPARE(restaurada.detalle()->progreso->paso, 4);

        restaurada.cerrarSesion();
        // Checked without waiting: the session object empties itself at once, while the service is
        // told afterwards and is therefore polled below.
        QVERIFY(!restaurada.llave() && !restaurada.sesion() && !restaurada.yo() && restaurada.corridas().isEmpty() && !restaurada.detalle());
        QVERIFY(!esperar(leerLlavero(QStringLiteral("llave"))) && !esperar(leerLlavero(QStringLiteral("sesion"))));
        QTRY_VERIFY(!API::sesionWeb());
        // The key's id goes once the service has revoked the key.
        QTRY_VERIFY(!esperar(leerLlavero(QStringLiteral("llaveId"))));
        QTRY_VERIFY(!servicio->sesionesVivas().contains(sesion));
        // Needs no polling: the key is revoked with this session, so once the session has ended
        // the key is already gone.
        QVERIFY(!servicio->llavesVivas().contains(llave));
        // Signing out must also close the stream it was following, or it would go on receiving the
        // run's events.
        QTRY_VERIFY(!servicio->emisiones().last()->abierta());
    }
};

// As the test class lives in this .cpp, its moc output is included right after the generated main.
QTEST_MAIN(PruebaEntrar)
#include "PruebaEntrar.moc"
