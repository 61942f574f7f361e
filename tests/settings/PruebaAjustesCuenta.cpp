/*
 * Drives the account screens of the settings against a fake service: a test fills the fields,
 * presses the buttons, then compares the requests the service recorded with what the screens and
 * the shared account data show. DatosCuenta holds the account that several screens read, so a
 * reply to one screen is expected to reach the others through it. Qt Test runs init() before each
 * test and each data row, which puts the service, the keychain and the web session of API back to
 * a known start. Changes run asynchronously, so tests either await a screen's own method with
 * esperar() or press a button and poll with the QTRY macros. What must hold before the reply is
 * checked right after the press, before events run again.
 */
#include "design/Aparecer.h"
#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "service/Acceso.h"
#include "service/Avisos.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "settings/AjusteAcceso.h"
#include "settings/AjusteAvatar.h"
#include "settings/AjusteClave.h"
#include "settings/AjusteCorreo.h"
#include "settings/AjusteCuenta.h"
#include "settings/AjusteDispositivos.h"
#include "settings/AjusteEliminar.h"
#include "settings/AjustePersonal.h"
#include "settings/CampoAjuste.h"
#include "settings/ConfirmarEliminar.h"
#include "settings/DatosCuenta.h"
#include "settings/EstiloFila.h"
#include "settings/Recortar.h"
#include "settings/RaizAjustes.h"
#include "settings/VistaAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/Fechas.h"
#include "settings/base/MensajeCambio.h"
#include "settings/base/TextoAjuste.h"
#include "support/RevisarCaptura.h"
#include "support/Esperar.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The account as the service would send it. Tests that load it count on the defaults: "forma-2" is
// the shape marked at first, and a null organisation means no chip and an empty field.
QJsonObject cuentaJson(const QJsonValue& avatar = QStringLiteral("forma-2"), bool admin = false,
                       const QJsonValue& organizacion = QJsonValue::Null)
{
    return QJsonObject{{QStringLiteral("id"), 7},
                       {QStringLiteral("usuario"), QStringLiteral("ana")},
                       {QStringLiteral("correo"), QStringLiteral("ana@tavro.ai")},
                       {QStringLiteral("nombre"), QStringLiteral("Ana Ruiz")},
                       {QStringLiteral("organizacion"), organizacion},
                       {QStringLiteral("admin"), admin},
                       {QStringLiteral("creada"), QStringLiteral("2025-03-05T10:20:30Z")},
                       {QStringLiteral("soporte"), false},
                       {QStringLiteral("region"), QStringLiteral("us")},
                       {QStringLiteral("avatar"), avatar}};
}

CuentaWeb cuentaDe(const QJsonObject& o)
{
    return CuentaWeb::fromJson(o);
}

// One entry of the session list. The dates are fixed, so entries differ only in id, agent, address
// and in whether they are the session of this console.
QJsonObject sesion(qint64 id, const QString& agente, bool actual, const QJsonValue& ip = QJsonValue::Null)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("creada"), QStringLiteral("2025-06-01T08:00:00Z")},
                       {QStringLiteral("usada"), QStringLiteral("2025-06-02T09:30:00Z")},
                       {QStringLiteral("agente"), agente},
                       {QStringLiteral("ip"), ip},
                       {QStringLiteral("actual"), actual}};
}

const QString kConsola = QStringLiteral("Tavro (Mac; macos)");
// These agents name more than one browser or system, which makes them useful: this one also holds
// "Chrome" and "Safari", and the iPhone one also holds "Safari" and "Mac OS X". The right title
// comes out only if the more specific word is tested first.
const QString kEdge = QStringLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 "
    "Edg/120.0.0.0");
const QString kCriOS = QStringLiteral("Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 "
                                      "(KHTML, like Gecko) CriOS/120.0.6099.119 Mobile/15E148 Safari/604.1");
const QString kFirefox = QStringLiteral("Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0");

// Clicks the centre of a widget as a user would. A failed check returns from this helper only, and
// the calling test goes on with its next line, so tests that need the widget afterwards check it
// themselves.
void pulsar(QWidget* w)
{
    QVERIFY(w);
    // A disabled widget ignores the mouse, so without this check a press that did nothing would
    // show up only later, as a missing request or a wait that runs out.
    QVERIFY(w->isEnabled());
    QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(), w->size()).center());
}

// Gives the screen the size it has inside the settings sheet, so that layout and click positions
// match real use. Showing it also matters: some screens load or fill their fields at that moment.
void mostrar(QWidget* w)
{
    w->resize(VistaAjustes::ancho, VistaAjustes::alto);
    w->show();
}

// Shown and still: a picture taken while a block enters would catch it half drawn.
void asentar(QWidget* w)
{
    mostrar(w);
    // The list is taken once, after showing, and each wait runs the event loop so that the
    // animations can advance. Blocks created later, for instance when a reply arrives, are not
    // waited for.
    for (const Aparecer* a : w->findChildren<Aparecer*>())
        QTRY_VERIFY(!a->activo());
}

// Counts the recorded requests of one method and path. The cast gives QCOMPARE the same type on
// both sides when the expected count is a plain int.
int cuantas(ServicioFalso* s, const QString& metodo, const QString& ruta)
{
    return static_cast<int>(s->peticiones(metodo, ruta).size());
}

} // namespace

// The fake service is shared by the whole run: initTestCase() creates it once and init() empties
// it. Slots ending in _data build the rows for the slot of the same name, which runs once for each
// row.
class PruebaAjustesCuenta : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;

    // A console signed in on the fake service, with its own web session.
    std::unique_ptr<Vigia> entrar()
    {
        auto vigia = std::make_unique<Vigia>();
        // The address and password must be those that init() registers, or the sign-in is refused.
        // Tests pass the raw pointer of the result to screens, so it is declared before them and
        // outlives them.
        vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        return vigia;
    }

private slots:
    void initTestCase()
    {
        // Runs once before the first test, so the fonts are there before a widget measures or
        // draws text.
        registrarFuentes();
        servicio = new ServicioFalso(this);
    }
    void init()
    {
        // Clearing comes first, because the account, the password and the web session set below
        // would otherwise be wiped with the rest.
        servicio->limpiar();
        servicio->ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        servicio->ponerCuentaWeb(cuentaJson());
        // A new keychain for each test, so that a key stored by an earlier sign-in is not found by
        // the next test.
        Llavero::usar(std::make_unique<LlaveroMemoria>());
        // The web session belongs to API and not to a screen. Tests that delete the account or
        // leave the device end without one, so it is opened afresh here.
        API::ponerSesionWeb(servicio->abrirSesionWeb());
        // Drops a handler left by an earlier test, which could otherwise run when a session
        // expires in this one.
        API::ponerAlExpirar({});
    }

    // Spaces and tabs go; line breaks, non-breaking spaces and inner spaces stay.
    void recortar_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("espacios y tabuladores") << QStringLiteral(" \t Ana Ruiz\t ") << QStringLiteral("Ana Ruiz");
        // Trimming stops at the first character that is neither space nor tab: in " ana\n " the
        // outer spaces go and the line break stays, giving "ana\n". QString::trimmed() would
        // remove the break and the hard space of the next row too, so it cannot stand in for this
        // function.
        QTest::newRow("salto de línea") << QStringLiteral(" ana\n ") << QStringLiteral("ana\n");
        QTest::newRow("espacio duro") << QStringLiteral("\u00a0ana ") << QStringLiteral("\u00a0ana");
        // Nothing is left of a text of blanks. A null QString compares equal to an empty one, so
        // the row accepts either.
        QTest::newRow("solo blancos") << QStringLiteral(" \t ") << QString();
    }
    void recortar()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(recortarBlancos(texto), esperado);
    }

    // The local checks of a new password: the length in graphemes first, then the repetition.
    // Nothing is sent and the change is not marked busy by either.
    void revisarClave_data()
    {
        QTest::addColumn<QString>("nueva");
        QTest::addColumn<QString>("repetir");
        // An empty message marks a row whose password is accepted; the test then follows the path
        // that sends the change.
        QTest::addColumn<QString>("mensaje");
        const QString largo = QStringLiteral("La nueva necesita al menos 10 caracteres.");
        const QString distintas = QStringLiteral("Las nuevas no coinciden.");
        // Both rules are broken here, and the message about length is expected. This row fixes the
        // order of the two checks.
        QTest::newRow("9, repetición distinta") << QStringLiteral("123456789") << QStringLiteral("otra cosa") << largo;
        QTest::newRow("10, repetición distinta") << QStringLiteral("1234567890") << QStringLiteral("1234567891") << distintas;
        QTest::newRow("10, repetición vacía") << QStringLiteral("1234567890") << QString() << distintas;
        // Nine emoji are eighteen UTF-16 units and still nine characters.
        QTest::newRow("9 emoji") << QString(QStringLiteral("😀")).repeated(9) << QString(QStringLiteral("😀")).repeated(9)
                                 << largo;
        // Ten letters with combining accents are twenty units and ten characters.
        QTest::newRow("10 con acentos combinados") << QStringLiteral("e\u0301").repeated(10)
                                                   << QStringLiteral("e\u0301").repeated(10) << QString();
        // The first text has eleven characters, so the length passes and only the final space
        // differs. Trimming before the comparison would wrongly accept the pair.
        QTest::newRow("diferencia en un espacio final") << QStringLiteral("contraseña1") << QStringLiteral("contraseña1 ")
                                                        << distintas;
    }
    void revisarClave()
    {
        QFETCH(QString, nueva);
        QFETCH(QString, repetir);
        QFETCH(QString, mensaje);
        // The rule is first checked alone: no value means accepted. The rest of the test checks
        // that the button applies the same rule.
        QCOMPARE(AjusteClave::revisar(nueva, repetir), mensaje.isEmpty() ? std::nullopt : std::optional<QString>(mensaje));

        AjusteClave pantalla({});
        mostrar(&pantalla);
        // The button stays disabled while the current password is empty, so it is filled even for
        // the rows that never reach the service.
        pantalla.campoActual()->setTexto(QStringLiteral("secreta"));
        pantalla.campoNueva()->setTexto(nueva);
        pantalla.campoRepetir()->setTexto(repetir);
        // Created after the fields are filled, so it counts only the signals that the press itself
        // causes.
        QSignalSpy cambios(pantalla.cambio(), &Cambio::cambio);
        pulsar(pantalla.botonCambiar());
        if (mensaje.isEmpty()) {
            // The accepted rows need a reply from the service, hence the wait; the refused ones
            // below are decided during the click and are read at once.
            QTRY_VERIFY(pantalla.cambio()->hecho());
            QCOMPARE(cuantas(servicio, QStringLiteral("POST"), QStringLiteral("/api/account/password")), 1);
            return;
        }
        QCOMPARE(pantalla.cambio()->falla(), std::optional<QString>(mensaje));
        QVERIFY(!pantalla.cambio()->ocupado());
        // One signal for the whole press: the failure is set in a single step, with no busy state
        // announced before it.
        QCOMPARE(cambios.count(), 1);
        // A request queued by the press would go out here, so the zero that follows shows that
        // none was sent and not merely that it was counted too early.
        QCoreApplication::processEvents();
        QCOMPARE(cuantas(servicio, QStringLiteral("POST"), QStringLiteral("/api/account/password")), 0);
        auto* mensajeCambio = pantalla.findChild<MensajeCambio*>();
        // The failure must also reach the user: the message widget listens to the change and shows
        // the same text.
        QVERIFY(mensajeCambio && mensajeCambio->aviso());
        QCOMPARE(mensajeCambio->aviso()->texto(), mensaje);
    }

    // What each screen sends: names, user names, organisation and address trimmed of spaces and
    // tabs; an emptied organisation sent as ""; passwords exactly as typed.
    void cuerpos_data()
    {
        QTest::addColumn<QString>("pantalla");
        // The texts follow the order in which cuerpos() lists the fields of that screen, and a row
        // needs at least one text for each field.
        QTest::addColumn<QStringList>("campos");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QJsonObject>("cuerpo");
        // The empty organisation has to be in the body as "", since a key left out would not tell
        // the service to clear it.
        QTest::newRow("perfil recortado, organización vacía")
            << QStringLiteral("personal") << QStringList{QStringLiteral(" \tAna Ruiz\t "), QStringLiteral("  ana "), QString()}
            << QStringLiteral("/api/account")
            << QJsonObject{{QStringLiteral("nombre"), QStringLiteral("Ana Ruiz")},
                           {QStringLiteral("usuario"), QStringLiteral("ana")},
                           {QStringLiteral("organizacion"), QString()}};
        QTest::newRow("perfil con organización")
            << QStringLiteral("personal")
            << QStringList{QStringLiteral("Ana"), QStringLiteral("ana.r"), QStringLiteral(" Tavro Labs\t")}
            << QStringLiteral("/api/account")
            << QJsonObject{{QStringLiteral("nombre"), QStringLiteral("Ana")},
                           {QStringLiteral("usuario"), QStringLiteral("ana.r")},
                           {QStringLiteral("organizacion"), QStringLiteral("Tavro Labs")}};
        QTest::newRow("correo recortado, clave tal cual")
            << QStringLiteral("correo") << QStringList{QStringLiteral(" nueva@tavro.ai\t"), QStringLiteral(" secreta ")}
            << QStringLiteral("/api/account/email")
            << QJsonObject{{QStringLiteral("correo"), QStringLiteral("nueva@tavro.ai")},
                           {QStringLiteral("clave"), QStringLiteral(" secreta ")}};
        // The new password has thirteen characters with its spaces, so it passes the local check
        // and gets sent. The repetition is compared on the screen only and has no place in the
        // body.
        QTest::newRow("contraseñas tal cual")
            << QStringLiteral("clave")
            << QStringList{QStringLiteral(" secreta"), QStringLiteral(" nueva clave "), QStringLiteral(" nueva clave ")}
            << QStringLiteral("/api/account/password")
            << QJsonObject{{QStringLiteral("actual"), QStringLiteral(" secreta")},
                           {QStringLiteral("nueva"), QStringLiteral(" nueva clave ")}};
        QTest::newRow("eliminar, clave tal cual")
            << QStringLiteral("eliminar") << QStringList{QStringLiteral("\tsecreta ")} << QStringLiteral("/api/account/delete")
            << QJsonObject{{QStringLiteral("clave"), QStringLiteral("\tsecreta ")}};
    }
    void cuerpos()
    {
        QFETCH(QString, pantalla);
        QFETCH(QStringList, campos);
        QFETCH(QString, ruta);
        QFETCH(QJsonObject, cuerpo);
        // Left without an account, so nothing from the service fills the fields and the body can
        // come only from the texts of the row.
        DatosCuenta datos;
        std::unique_ptr<PantallaAjuste> vista;
        QList<CampoAjuste*> lista;
        BotonTavro* boton = nullptr;
        Cambio* cambio = nullptr;
        // Each branch keeps the concrete type just long enough to reach its fields, button and
        // change, then hands ownership to the base pointer. The pointers collected here are valid
        // only while that screen lives.
        if (pantalla == QLatin1String("personal")) {
            auto* p = new AjustePersonal(&datos, {});
            lista = {p->campoNombre(), p->campoUsuario(), p->campoOrganizacion()};
            boton = p->botonGuardar();
            cambio = p->cambio();
            vista.reset(p);
        } else if (pantalla == QLatin1String("correo")) {
            auto* p = new AjusteCorreo(&datos, {});
            lista = {p->campoNuevo(), p->campoClave()};
            boton = p->botonCambiar();
            cambio = p->cambio();
            vista.reset(p);
        } else if (pantalla == QLatin1String("clave")) {
            auto* p = new AjusteClave({});
            lista = {p->campoActual(), p->campoNueva(), p->campoRepetir()};
            boton = p->botonCambiar();
            cambio = p->cambio();
            vista.reset(p);
        } else {
            // Takes any name the other branches did not match. There is no Vigia here, since the
            // test looks at the request and not at the sign-out.
            auto* p = new AjusteEliminar(nullptr, {});
            lista = {p->campoClave()};
            boton = p->botonEliminar();
            cambio = p->cambio();
            vista.reset(p);
        }
        mostrar(vista.get());
        // The fields are written after showing, because the personal screen takes its texts from
        // the account when it is shown.
        for (qsizetype i = 0; i < lista.size(); ++i)
            lista.at(i)->setTexto(campos.at(i));
        pulsar(boton);
        // Deleting takes two presses: the first only opens the dialog, with no request counted
        // yet, and the dialog's own button sends it.
        if (auto* eliminar = qobject_cast<AjusteEliminar*>(vista.get())) {
            QVERIFY(eliminar->dialogo());
            QCOMPARE(cuantas(servicio, QStringLiteral("POST"), ruta), 0);
            pulsar(eliminar->dialogo()->botonEliminar());
        }
        // Waits for an end of either kind. Passwords such as " secreta " differ from the
        // registered one and may be refused; what counts here is only what was sent.
        QTRY_VERIFY(!cambio->ocupado());
        // The profile is a partial update of the account and goes as PATCH; the other three
        // screens post to paths of their own.
        const auto peticiones = servicio->peticiones(pantalla == QLatin1String("personal") ? QStringLiteral("PATCH")
                                                                                        : QStringLiteral("POST"),
                                                     ruta);
        QCOMPARE(peticiones.size(), 1);
        // The objects are compared whole, so an extra key fails the test just as a missing one
        // does. The size is checked first because first() needs a list that is not empty.
        QCOMPARE(peticiones.first().json(), cuerpo);
    }

    // Which buttons may be pressed: the name must hold more than spaces and tabs; the address and
    // passwords count as typed; the repetition plays no part; nothing while a change runs.
    void habilitar_data()
    {
        QTest::addColumn<QString>("pantalla");
        QTest::addColumn<QStringList>("campos");
        QTest::addColumn<bool>("activo");
        QTest::newRow("nombre de espacios") << QStringLiteral("personal") << QStringList{QStringLiteral(" \t "), QStringLiteral("ana"), QString()} << false;
        // An empty user name does not block saving; only the name is looked at.
        QTest::newRow("nombre") << QStringLiteral("personal") << QStringList{QStringLiteral("A"), QString(), QString()} << true;
        // Two spaces count as an address for the button, unlike the name two rows above, which is
        // trimmed before it is judged.
        QTest::newRow("correo de espacios") << QStringLiteral("correo") << QStringList{QStringLiteral("  "), QStringLiteral("x")} << true;
        QTest::newRow("correo sin clave") << QStringLiteral("correo") << QStringList{QStringLiteral("a@b.c"), QString()} << false;
        QTest::newRow("clave sin actual") << QStringLiteral("clave") << QStringList{QString(), QStringLiteral("1234567890"), QStringLiteral("1234567890")} << false;
        QTest::newRow("clave sin nueva") << QStringLiteral("clave") << QStringList{QStringLiteral("a"), QString(), QStringLiteral("1234567890")} << false;
        // The button is enabled although the passwords do not match and the new one is too short:
        // those errors are told after the press and do not disable it.
        QTest::newRow("clave sin repetición") << QStringLiteral("clave") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()} << true;
        QTest::newRow("eliminar sin clave") << QStringLiteral("eliminar") << QStringList{QString()} << false;
        QTest::newRow("eliminar con un espacio") << QStringLiteral("eliminar") << QStringList{QStringLiteral(" ")} << true;
    }
    void habilitar()
    {
        QFETCH(QString, pantalla);
        QFETCH(QStringList, campos);
        QFETCH(bool, activo);
        // With no account to read from, showing the screen later leaves the texts of the row in
        // place.
        DatosCuenta datos;
        std::unique_ptr<PantallaAjuste> vista;
        QList<CampoAjuste*> lista;
        BotonTavro* boton = nullptr;
        if (pantalla == QLatin1String("personal")) {
            auto* p = new AjustePersonal(&datos, {});
            lista = {p->campoNombre(), p->campoUsuario(), p->campoOrganizacion()};
            boton = p->botonGuardar();
            vista.reset(p);
        } else if (pantalla == QLatin1String("correo")) {
            auto* p = new AjusteCorreo(&datos, {});
            lista = {p->campoNuevo(), p->campoClave()};
            boton = p->botonCambiar();
            vista.reset(p);
        } else if (pantalla == QLatin1String("clave")) {
            auto* p = new AjusteClave({});
            lista = {p->campoActual(), p->campoNueva(), p->campoRepetir()};
            boton = p->botonCambiar();
            vista.reset(p);
        } else {
            auto* p = new AjusteEliminar(nullptr, {});
            lista = {p->campoClave()};
            boton = p->botonEliminar();
            vista.reset(p);
        }
        for (qsizetype i = 0; i < lista.size(); ++i)
            lista.at(i)->setTexto(campos.at(i));
        // Checked before the screen is shown: the state of the button follows the texts alone.
        QCOMPARE(boton->isEnabled(), activo);
        // A disabled button cannot be pressed, and the delete button opens a dialog and sends
        // nothing by itself, so neither has a busy state to look at here.
        if (!activo || pantalla == QLatin1String("eliminar"))
            return;
        // Busy from the tap until the reply: the button waits.
        if (pantalla == QLatin1String("clave")) {
            // The row has "b" and an empty repetition, which the local check would refuse without
            // ever being busy. Ten equal letters in both fields let the request go out.
            lista.at(1)->setTexto(QStringLiteral("b").repeated(10));
            lista.at(2)->setTexto(QStringLiteral("b").repeated(10));
        }
        mostrar(vista.get());
        pulsar(boton);
        // Read with no event loop in between, so the change must be marked busy within the click
        // itself.
        QVERIFY(!boton->isEnabled());
        // The passwords of these rows, "a" and "x", are not the registered one, so the service
        // refuses and the fields keep their text. An accepted change would empty them and leave
        // the button disabled.
        QTRY_VERIFY(boton->isEnabled() == activo);
    }

    // The identity header's chips: none at all, the organisation, "Administración", or both in
    // that order; and the lines under the name.
    void chips_data()
    {
        QTest::addColumn<bool>("admin");
        // A JSON value and not a string, because a null organisation is what the service sends
        // when there is none.
        QTest::addColumn<QJsonValue>("organizacion");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("ninguno") << false << QJsonValue(QJsonValue::Null) << QStringList();
        QTest::newRow("organización") << false << QJsonValue(QStringLiteral("Tavro Labs")) << QStringList{QStringLiteral("Tavro Labs")};
        QTest::newRow("administración") << true << QJsonValue(QJsonValue::Null) << QStringList{QStringLiteral("Administración")};
        QTest::newRow("las dos") << true << QJsonValue(QStringLiteral("Tavro Labs"))
                                 << QStringList{QStringLiteral("Administración"), QStringLiteral("Tavro Labs")};
    }
    void chips()
    {
        QFETCH(bool, admin);
        QFETCH(QJsonValue, organizacion);
        QFETCH(QStringList, chips);
        const CuentaWeb cuenta = cuentaDe(cuentaJson(QStringLiteral("forma-1"), admin, organizacion));
        // The same list is asked twice: from the function that derives it, and from a screen built
        // on data that already holds the account.
        QCOMPARE(AjusteCuenta::chipsDe(cuenta), chips);
        DatosCuenta datos;
        datos.setCuenta(cuenta);
        AjusteCuenta pantalla(&datos, nullptr, {}, {});
        QCOMPARE(pantalla.chips(), chips);
        QCOMPARE(AjusteCuenta::lineaUsuario(cuenta), QStringLiteral("@ana · ana@tavro.ai"));
        // The date goes through the program's own formatter, so this checks the words around it
        // and does not depend on how the date is written.
        QCOMPARE(AjusteCuenta::lineaDesde(cuenta), QStringLiteral("Desde el ") + formatearFecha(cuenta.creada));
    }

    // Before the account: only the spinner, then the failure; nothing to sign out or delete with.
    void cuentaSinCargar()
    {
        // No load is started: the test puts the failure and then the account into the data by
        // hand, and the screen has to follow both changes.
        DatosCuenta datos;
        AjusteCuenta pantalla(&datos, nullptr, {}, {});
        QVERIFY(pantalla.cargando());
        QVERIFY(!pantalla.cargando()->falla());
        QVERIFY(!pantalla.fila(QStringLiteral("Salir")));
        QVERIFY(!pantalla.fila(QStringLiteral("Eliminar TAVRO ID")));
        datos.setFalla(QStringLiteral("Sin conexión."));
        // The failure shows in the loading block that was already there; the rows still do not
        // appear.
        QCOMPARE(pantalla.cargando()->falla(), std::optional<QString>(QStringLiteral("Sin conexión.")));

        // "5/3/2025" is not an ISO date. The account is still accepted, and only the line with the
        // date falls back to a dash.
        QJsonObject sinFecha = cuentaJson();
        sinFecha.insert(QStringLiteral("creada"), QStringLiteral("5/3/2025"));
        datos.setCuenta(cuentaDe(sinFecha));
        // An account that arrives after a failure replaces the loading block with the rows.
        QVERIFY(!pantalla.cargando());
        QVERIFY(pantalla.fila(QStringLiteral("Salir")));
        QCOMPARE(AjusteCuenta::lineaDesde(*datos.cuenta()), QStringLiteral("Desde el —"));
    }

    // The rows of the TAVRO ID screen push their screens; "Salir" signs this console out at once.
    void filasDeLaCuenta()
    {
        // A real sign-in is needed because "Salir" acts on it; the other rows only report where to
        // go.
        auto vigia = entrar();
        QVERIFY(vigia->dentro());
        DatosCuenta datos;
        datos.setCuenta(cuentaDe(cuentaJson()));
        QList<Ajuste> empujados;
        // The screen does not navigate by itself: it hands the destination to this callback, which
        // here only collects it. The list is declared first so that it outlives the screen that
        // refers to it.
        AjusteCuenta pantalla(&datos, vigia.get(), [&](const Ajuste& a) { empujados << a; }, {});
        mostrar(&pantalla);
        using C = Ajuste::Caso;
        pulsar(pantalla.fila(QStringLiteral("Cambiar tu avatar")));
        pulsar(pantalla.fila(QStringLiteral("Tu avatar")));
        pulsar(pantalla.fila(QStringLiteral("Datos personales")));
        pulsar(pantalla.fila(QStringLiteral("Inicio de sesión y seguridad")));
        pulsar(pantalla.fila(QStringLiteral("Eliminar TAVRO ID")));
        // Two rows lead to the avatar, so it comes twice. The full list is compared, which also
        // fixes that one press pushes one screen.
        QCOMPARE(empujados, (QList<Ajuste>{Ajuste::de(C::avatar), Ajuste::de(C::avatar), Ajuste::de(C::personal),
                                           Ajuste::de(C::acceso), Ajuste::de(C::eliminar)}));
        // Signing out is expected within the click, with no confirmation and no wait, and pushes
        // nothing: the count stays at five.
        pulsar(pantalla.fila(QStringLiteral("Salir")));
        QVERIFY(!vigia->dentro());
        QCOMPARE(empujados.size(), 5);
    }

    // The mark moves when the reply arrives; the root and the TAVRO ID screen follow; a tap on
    // the marked shape sends again.
    void avatar()
    {
        DatosCuenta datos;
        // Brings the account of init(), whose avatar is "forma-2"; that is why shape 2 is marked
        // at the start.
        esperar(datos.cargar());
        // Three views over the same data. Only the first sends the change; the card of the root
        // must follow it through the shared account.
        AjusteAvatar pantalla(&datos, {});
        AjusteCuenta cuenta(&datos, nullptr, {}, {});
        RaizAjustes raiz(nullptr, &datos, nullptr, {}, {});
        mostrar(&pantalla);
        QVERIFY(pantalla.marcada(2));
        pulsar(pantalla.celda(5));
        // The state between the tap and the reply: the random button waits, but the shapes stay
        // enabled, which is what makes the quick taps of avatarToquesSeguidos() possible.
        QVERIFY(pantalla.cambio()->ocupado());
        QVERIFY(!pantalla.botonAzar()->isEnabled());
        QVERIFY(pantalla.celda(4)->isEnabled());
        QVERIFY(pantalla.marcada(2));
        QVERIFY(!pantalla.marcada(5));
        QTRY_VERIFY(!pantalla.cambio()->ocupado());
        QCOMPARE(pantalla.cambio()->hecho(), std::optional<QString>(QStringLiteral("Avatar cambiado.")));
        // Only the avatar travels, so a change of shape cannot overwrite a name or an organisation
        // edited elsewhere.
        QCOMPARE(servicio->ultima(QStringLiteral("PATCH"), QStringLiteral("/api/account"))->json(),
                 (QJsonObject{{QStringLiteral("avatar"), QStringLiteral("forma-5")}}));
        QVERIFY(pantalla.marcada(5));
        QVERIFY(!pantalla.marcada(2));
        QCOMPARE(raiz.avatarTarjeta(), std::optional<QString>(QStringLiteral("forma-5")));
        QCOMPARE(datos.cuenta()->avatar, std::optional<QString>(QStringLiteral("forma-5")));

        // Shape 5 is already marked, and still the count goes from one request to two: the screen
        // does not skip a tap because nothing would change.
        QVERIFY(esperar(pantalla.cambiarAvatar(QStringLiteral("forma-5"))));
        QCOMPARE(cuantas(servicio, QStringLiteral("PATCH"), QStringLiteral("/api/account")), 2);

        // A refusal leaves the account and the mark.
        servicio->responder(QStringLiteral("PATCH"), QStringLiteral("/api/account"),
                            ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Ahora no.")}}, 500));
        // The canned reply carries its text in "detail", and that text is what the screen shows as
        // the failure.
        QVERIFY(!esperar(pantalla.cambiarAvatar(QStringLiteral("forma-1"))));
        QCOMPARE(pantalla.cambio()->falla(), std::optional<QString>(QStringLiteral("Ahora no.")));
        QVERIFY(pantalla.marcada(5));
    }

    // Quick taps: each waits for the one before, only the last is sent after a wait, and an
    // earlier reply never moves the mark; the service ends with the last shape too.
    void avatarToquesSeguidos_data()
    {
        QTest::addColumn<QList<int>>("toques");
        QTest::addColumn<QList<int>>("enviadas");
        // With two taps nothing is skipped. With three, 3 is on its way, 5 waits and is replaced
        // by 1 before it can leave, so only 3 and 1 are sent.
        QTest::newRow("dos") << QList<int>{3, 5} << QList<int>{3, 5};
        QTest::newRow("tres") << QList<int>{3, 5, 1} << QList<int>{3, 1};
    }
    void avatarToquesSeguidos()
    {
        QFETCH(QList<int>, toques);
        QFETCH(QList<int>, enviadas);
        DatosCuenta datos;
        esperar(datos.cargar());
        AjusteAvatar pantalla(&datos, {});
        mostrar(&pantalla);
        // Replies are held before the first tap, so that shape 3 stays unanswered while the other
        // taps arrive.
        servicio->retenerCuerpos(0);
        pulsar(pantalla.celda(toques.first()));
        // The request must have reached the service before the hold is lifted, or its reply might
        // not be held at all. Later replies then pass freely, while this one waits for
        // soltarCuerpos().
        QTRY_COMPARE(cuantas(servicio, QStringLiteral("PATCH"), QStringLiteral("/api/account")), 1);
        servicio->retenerCuerpos(std::nullopt);
        for (int n : toques.mid(1))
            pulsar(pantalla.celda(n));
        // A whole exchange with the service: a tap that did not wait would have been sent by now.
        esperar(API::pedirWeb(QStringLiteral("/api/account/sessions"), QStringLiteral("GET")));
        QCOMPARE(cuantas(servicio, QStringLiteral("PATCH"), QStringLiteral("/api/account")), 1);
        // Still the shape from the start: neither the tap on its way nor the waiting ones have
        // moved the mark.
        QVERIFY(pantalla.marcada(2));
        servicio->soltarCuerpos();
        // The change has to stay busy from the first reply through the waiting tap. If it became
        // idle between them, this wait could end before the last request was sent.
        QTRY_VERIFY(!pantalla.cambio()->ocupado());
        QList<int> enviadasDe;
        // The prefix "forma-" has six characters, so "forma-5" gives "5" and then the number 5.
        for (const auto& p : servicio->peticiones(QStringLiteral("PATCH"), QStringLiteral("/api/account")))
            enviadasDe << p.json().value(QStringLiteral("avatar")).toString().mid(6).toInt();
        QCOMPARE(enviadasDe, enviadas);
        const int ultimo = toques.last();
        QCOMPARE(servicio->cuentaWeb().value(QStringLiteral("avatar")).toString(), AjusteAvatar::idForma(ultimo));
        // Goes over the whole range to show that the last shape is marked and that no earlier one
        // kept its mark.
        for (int n = 1; n <= AjusteAvatar::numeroFormas; ++n)
            QCOMPARE(pantalla.marcada(n), n == ultimo);
        QCOMPARE(datos.cuenta()->avatar, std::optional<QString>(AjusteAvatar::idForma(ultimo)));
        QCOMPARE(pantalla.cambio()->hecho(), std::optional<QString>(QStringLiteral("Avatar cambiado.")));
    }

    // A reload of the account asked before a saved profile does not put the old data back.
    void recargaTrasGuardarPerfil()
    {
        DatosCuenta datos;
        esperar(datos.cargar());
        AjustePersonal pantalla(&datos, {});
        mostrar(&pantalla);
        // Holds the reply to the reload only. The order matters: hold, ask, wait until the service
        // has the request, lift the hold, and only then save.
        servicio->retenerCuerpos(0);
        auto recarga = datos.cargar();
        // Two, because the load at the start of the test was the first.
        QTRY_COMPARE(cuantas(servicio, QStringLiteral("GET"), QStringLiteral("/api/account")), 2);
        servicio->retenerCuerpos(std::nullopt);
        pantalla.campoNombre()->setTexto(QStringLiteral("Ana María"));
        pulsar(pantalla.botonGuardar());
        QTRY_COMPARE(pantalla.cambio()->hecho(), std::optional<QString>(QStringLiteral("Guardado.")));
        // The save finishes while the older reload is still waiting, so the two answers arrive in
        // the opposite order to their requests.
        QCOMPARE(datos.cuenta()->nombre, QStringLiteral("Ana María"));
        servicio->soltarCuerpos();
        // The held answer is now delivered and the reload ends. Its account was asked for before
        // the save and must not replace the newer name.
        esperar(std::move(recarga));
        QCOMPARE(datos.cuenta()->nombre, QStringLiteral("Ana María"));
        QCOMPARE(pantalla.campoNombre()->texto(), QStringLiteral("Ana María"));
        // The load also brings the number of open sessions, and that part is kept even though its
        // account is not used.
        QVERIFY(datos.sesionesAbiertas().has_value());
        // A load asked after the save shows the service's view again.
        esperar(datos.cargar());
        QCOMPARE(datos.cuenta()->nombre, QStringLiteral("Ana María"));
    }

    // Without an account no shape is marked, and a tap fills the account from the reply.
    void avatarSinCuenta()
    {
        DatosCuenta datos;
        AjusteAvatar pantalla(&datos, {});
        for (int n = 1; n <= AjusteAvatar::numeroFormas; ++n)
            QVERIFY(!pantalla.marcada(n));
        // The reply to the change holds the whole account, which is how data that was empty ends
        // with one and the mark appears without a separate load.
        QVERIFY(esperar(pantalla.cambiarAvatar(QStringLiteral("forma-3"))));
        QVERIFY(datos.cuenta());
        QVERIFY(pantalla.marcada(3));
    }

    // "Al azar" draws every shape, the current one included, and nothing else.
    void alAzar()
    {
        // A fixed seed makes the draws the same on each run, so the test cannot fail now and then
        // by bad luck.
        QRandomGenerator generador(7);
        QSet<QString> vistas;
        for (int i = 0; i < 600; ++i)
            vistas.insert(AjusteAvatar::formaAlAzar(generador));
        QSet<QString> todas;
        for (int n = 1; n <= AjusteAvatar::numeroFormas; ++n)
            todas.insert(AjusteAvatar::idForma(n));
        // Comparing the sets checks both sides: a shape never drawn would be missing, and a number
        // out of range would be an extra name.
        QCOMPARE(vistas, todas);
    }

    // The fields fill from the account when shown; a save replaces the account and keeps the
    // text as typed; a refused user name keeps the account and the field.
    void personal()
    {
        DatosCuenta datos;
        esperar(datos.cargar());
        AjustePersonal pantalla(&datos, {});
        mostrar(&pantalla);
        QCOMPARE(pantalla.campoNombre()->texto(), QStringLiteral("Ana Ruiz"));
        QCOMPARE(pantalla.campoUsuario()->texto(), QStringLiteral("ana"));
        // The organisation is null in the account and shows as an empty field.
        QCOMPARE(pantalla.campoOrganizacion()->texto(), QString());
        pantalla.campoNombre()->setTexto(QStringLiteral(" Ana María "));
        // Calls the method behind the button, so the result can be awaited as a bool: true for
        // saved, false for refused.
        QVERIFY(esperar(pantalla.guardarPerfil()));
        QCOMPARE(pantalla.cambio()->hecho(), std::optional<QString>(QStringLiteral("Guardado.")));
        QCOMPARE(datos.cuenta()->nombre, QStringLiteral("Ana María"));
        // The account holds the trimmed name the service returned, while the field keeps its outer
        // spaces: a new account must not refill a field the user has written in.
        QCOMPARE(pantalla.campoNombre()->texto(), QStringLiteral(" Ana María "));

        servicio->responder(QStringLiteral("PATCH"), QStringLiteral("/api/account"),
                            ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Ese usuario ya existe.")}}, 409));
        pantalla.campoUsuario()->setTexto(QStringLiteral("luis"));
        QVERIFY(!esperar(pantalla.guardarPerfil()));
        QCOMPARE(pantalla.cambio()->falla(), std::optional<QString>(QStringLiteral("Ese usuario ya existe.")));
        // The failed save leaves the data as it was, and the rejected text stays so that the user
        // can correct it.
        QCOMPARE(datos.cuenta()->usuario, QStringLiteral("ana"));
        QCOMPARE(pantalla.campoUsuario()->texto(), QStringLiteral("luis"));
    }

    // "Ahora:" follows the new address; the fields empty after success and stay after a refusal.
    void correo()
    {
        DatosCuenta datos;
        // Both screens are built before there is an account, so the lines checked after the load
        // can appear only because they follow the data.
        AjusteCorreo pantalla(&datos, {});
        AjusteAcceso acceso(&datos, {}, {});
        QVERIFY(!pantalla.lineaAhora());
        QCOMPARE(acceso.valorCorreo(), std::optional<QString>());
        esperar(datos.cargar());
        QVERIFY(pantalla.lineaAhora());
        QCOMPARE(pantalla.correoAhora(), QStringLiteral("ana@tavro.ai"));

        pantalla.campoNuevo()->setTexto(QStringLiteral("otra@tavro.ai"));
        pantalla.campoClave()->setTexto(QStringLiteral("mala"));
        // The service compares the password with the one registered in init(); "mala" is refused
        // with its own message.
        QVERIFY(!esperar(pantalla.cambiarCorreo()));
        QCOMPARE(pantalla.cambio()->falla(), std::optional<QString>(QStringLiteral("La contraseña no es correcta.")));
        QCOMPARE(pantalla.campoClave()->texto(), QStringLiteral("mala"));
        QCOMPARE(datos.cuenta()->correo, QStringLiteral("ana@tavro.ai"));

        // Only the password is corrected. The new address is still in its field from the refused
        // attempt, which the next call depends on.
        pantalla.campoClave()->setTexto(QStringLiteral("secreta"));
        QVERIFY(esperar(pantalla.cambiarCorreo()));
        QCOMPARE(pantalla.cambio()->hecho(), std::optional<QString>(QStringLiteral("Correo cambiado.")));
        QCOMPARE(pantalla.correoAhora(), QStringLiteral("otra@tavro.ai"));
        // The sign-in screen did not take part in the change; it learns of the new address through
        // the shared data.
        QCOMPARE(acceso.valorCorreo(), std::optional<QString>(QStringLiteral("otra@tavro.ai")));
        QCOMPARE(pantalla.campoNuevo()->texto(), QString());
        QCOMPARE(pantalla.campoClave()->texto(), QString());
    }

    // A refused password change keeps the fields and shows the service's message; an accepted
    // one empties them.
    void clave()
    {
        AjusteClave pantalla({});
        // The new password is long enough and repeated correctly, so the refusal can come only
        // from the service and not from the local check.
        pantalla.campoActual()->setTexto(QStringLiteral("mala"));
        pantalla.campoNueva()->setTexto(QStringLiteral("nueva-clave-1"));
        pantalla.campoRepetir()->setTexto(QStringLiteral("nueva-clave-1"));
        QVERIFY(!esperar(pantalla.cambiarClave()));
        QCOMPARE(pantalla.cambio()->falla(), std::optional<QString>(QStringLiteral("La contraseña no es correcta.")));
        QCOMPARE(pantalla.campoActual()->texto(), QStringLiteral("mala"));
        pantalla.campoActual()->setTexto(QStringLiteral("secreta"));
        QVERIFY(esperar(pantalla.cambiarClave()));
        QCOMPARE(pantalla.cambio()->hecho(),
                 std::optional<QString>(QStringLiteral("Contraseña cambiada. Cerramos tus otras sesiones.")));
        // A success must clear the failure of the attempt before, or the screen would hold both
        // messages.
        QVERIFY(!pantalla.cambio()->falla());
        for (CampoAjuste* c : {pantalla.campoActual(), pantalla.campoNueva(), pantalla.campoRepetir()})
            QCOMPARE(c->texto(), QString());
    }

    // Cancelar sends nothing; a refusal keeps the console signed in; an acceptance signs it out.
    void eliminar()
    {
        auto vigia = entrar();
        AjusteEliminar pantalla(vigia.get(), {});
        mostrar(&pantalla);
        // A wrong password on purpose: the first confirmed attempt has to be refused, so that the
        // test can see the console stay signed in.
        pantalla.campoClave()->setTexto(QStringLiteral("mala"));
        pulsar(pantalla.botonEliminar());
        QVERIFY(pantalla.confirmando());
        pulsar(pantalla.dialogo()->botonCancelar());
        QVERIFY(!pantalla.confirmando());
        QCOMPARE(cuantas(servicio, QStringLiteral("POST"), QStringLiteral("/api/account/delete")), 0);
        // Cancelling keeps the typed password, and the next press uses it again.
        QCOMPARE(pantalla.campoClave()->texto(), QStringLiteral("mala"));

        pulsar(pantalla.botonEliminar());
        pulsar(pantalla.dialogo()->botonEliminar());
        QTRY_VERIFY(pantalla.cambio()->falla());
        QCOMPARE(*pantalla.cambio()->falla(), QStringLiteral("La contraseña no es correcta."));
        QVERIFY(vigia->dentro());

        // The account goes with its keys: nothing is said of a key to revoke.
        RelojVirtual relojAvisos;
        Avisos::compartido().usarReloj(&relojAvisos);
        // Copied now because signing out takes the key away from the Vigia, and it is needed
        // afterwards to ask the service whether it still works.
        const QString llave = *vigia->llave();
        pantalla.campoClave()->setTexto(QStringLiteral("secreta"));
        pulsar(pantalla.botonEliminar());
        pulsar(pantalla.dialogo()->botonEliminar());
        QTRY_VERIFY(!vigia->dentro());
        QCOMPARE(pantalla.cambio()->hecho(), std::optional<QString>(QStringLiteral("Eliminada.")));
        // Unlike the address and password screens, this one does not empty its field after
        // success.
        QCOMPARE(pantalla.campoClave()->texto(), QStringLiteral("secreta"));
        // The web session ends a little after the console leaves, so it needs a wait of its own.
        QTRY_VERIFY(!API::sesionWeb());
        QVERIFY(!servicio->llaveVale(llave));
        QCOMPARE(Avisos::compartido().reciente(), std::nullopt);
        // No key may be left in the list of those still to be revoked.
        QVERIFY(vigia->porAnular().isEmpty());
        // The clock is a local of this test. The shared notices must let go of it before it is
        // destroyed.
        Avisos::compartido().usarReloj(nullptr);
    }

    // The title and icon read from a user agent, tests in their order, case-sensitive, the
    // console's own a prefix test.
    void describir_data()
    {
        QTest::addColumn<std::optional<QString>>("agente");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("icono");
        using O = std::optional<QString>;
        QTest::newRow("sin agente") << O() << QStringLiteral("Navegador desconocido") << QStringLiteral("laptop");
        QTest::newRow("esta consola") << O(kConsola) << QStringLiteral("Tavro en Mac") << QStringLiteral("laptop");
        // Begins with "Tavro" but lacks the form of the console's own agent, so the name is
        // recognised and no device is added.
        QTest::newRow("CFNetwork") << O(QStringLiteral("Tavro%20Console/3 CFNetwork/1490 Darwin/23.2.0"))
                                   << QStringLiteral("Tavro") << QStringLiteral("laptop");
        // "Tavro" is there but not at the start, so it does not count and nothing else is
        // recognised.
        QTest::newRow("Tavro en medio") << O(QStringLiteral("MiApp Tavro/1.0")) << QStringLiteral("Navegador desconocido")
                                        << QStringLiteral("laptop");
        QTest::newRow("mayúsculas cuentan") << O(QStringLiteral("tavro (mac; macos)")) << QStringLiteral("Navegador desconocido")
                                            << QStringLiteral("laptop");
        QTest::newRow("Edge en Windows") << O(kEdge) << QStringLiteral("Edge en Windows") << QStringLiteral("laptop");
        // The system is decided in the same careful order: "iPhone" must win over the "Mac OS X"
        // that the text also contains, and "CriOS" over "Safari".
        QTest::newRow("Chrome en iPhone") << O(kCriOS) << QStringLiteral("Chrome en iPhone") << QStringLiteral("phone-portrait");
        QTest::newRow("Safari en iPad")
            << O(QStringLiteral("Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                                "Version/17.0 Mobile/15E148 Safari/604.1"))
            << QStringLiteral("Safari en iPad") << QStringLiteral("tablet-portrait");
        // Contains "Linux" and "Safari" as well, so Android has to be tested before Linux and
        // Chrome before Safari.
        QTest::newRow("Chrome en Android")
            << O(QStringLiteral("Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
                                "Chrome/120.0.0.0 Mobile Safari/537.36"))
            << QStringLiteral("Chrome en Android") << QStringLiteral("phone-portrait");
        QTest::newRow("Firefox en Linux") << O(kFirefox) << QStringLiteral("Firefox en Linux") << QStringLiteral("laptop");
        QTest::newRow("Safari en Mac")
            << O(QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                                "Version/17.0 Safari/605.1.15"))
            << QStringLiteral("Safari en Mac") << QStringLiteral("laptop");
        // When only one half is recognised, the title is that half alone, without "en"; the next
        // row shows the same for a browser with no system.
        QTest::newRow("solo Linux") << O(QStringLiteral("curl/8.0 (Linux)")) << QStringLiteral("Linux") << QStringLiteral("laptop");
        QTest::newRow("solo navegador") << O(QStringLiteral("Firefox/121.0")) << QStringLiteral("Firefox") << QStringLiteral("laptop");
    }
    void describir()
    {
        QFETCH(std::optional<QString>, agente);
        QFETCH(QString, titulo);
        QFETCH(QString, icono);
        QCOMPARE(describirAgente(agente), (AgenteDescrito{titulo, icono}));
    }

    // The detail line: "Este dispositivo", the last activity and the address, those present.
    void detalle_data()
    {
        QTest::addColumn<bool>("actual");
        QTest::addColumn<std::optional<QString>>("usada");
        QTest::addColumn<std::optional<QString>>("ip");
        QTest::addColumn<QString>("linea");
        using O = std::optional<QString>;
        const QString usada = QStringLiteral("2025-06-02T09:30:00Z");
        QTest::newRow("actual, nada más") << true << O() << O() << QStringLiteral("Este dispositivo");
        // With no part present the line is empty, with no separator left over.
        QTest::newRow("otra, nada") << false << O() << O() << QString();
        QTest::newRow("otra, solo IP") << false << O() << O(QStringLiteral("10.0.0.1")) << QStringLiteral("IP 10.0.0.1");
        // With the three parts present, they are joined by " · " in a fixed order: device,
        // activity, address.
        QTest::newRow("actual, todo") << true << O(usada) << O(QStringLiteral("1.2.3.4"))
                                      << QStringLiteral("Este dispositivo · Última actividad: ") + formatearFechaHora(usada) +
                                             QStringLiteral(" · IP 1.2.3.4");
        // A date that is there but cannot be read still shows its label, with a dash. That differs
        // from a missing date, which drops the whole part.
        QTest::newRow("fecha ilegible") << false << O(QStringLiteral("ayer")) << O() << QStringLiteral("Última actividad: —");
    }
    void detalle()
    {
        QFETCH(bool, actual);
        QFETCH(std::optional<QString>, usada);
        QFETCH(std::optional<QString>, ip);
        QFETCH(QString, linea);
        // Built by hand and not from JSON. The id and the creation date are filled in but do not
        // appear in the expected line.
        AjusteDispositivos::Sesion s;
        s.id = 1;
        s.creada = QStringLiteral("2025-06-01T08:00:00Z");
        s.actual = actual;
        s.usada = usada;
        s.ip = ip;
        QCOMPARE(AjusteDispositivos::detalle(s), linea);
    }

    // The list, the count that the sheet shares, closing one, the others, and this console's own.
    void dispositivos()
    {
        auto vigia = entrar();
        servicio->ponerSesionesWeb(QJsonArray{sesion(1, kConsola, true, QStringLiteral("10.0.0.2")), sesion(2, kEdge, false),
                                              sesion(3, kCriOS, false), sesion(4, kFirefox, false)});
        DatosCuenta datos;
        // Watches from before the first load, so that load's signal is counted too.
        QSignalSpy cuentas(&datos, &DatosCuenta::sesionesCambio);
        AjusteDispositivos pantalla(&datos, vigia.get(), {});
        QVERIFY(pantalla.cargando());
        // Showing the screen is what starts the load; the test does not call cargarSesiones()
        // until later.
        mostrar(&pantalla);
        QTRY_VERIFY(pantalla.sesiones());
        QCOMPARE(pantalla.sesiones()->size(), 4);
        QCOMPARE(datos.sesionesAbiertas(), std::optional<int>(4));
        // The button counts the sessions it would close: four open less this console's own make
        // three.
        QCOMPARE(pantalla.botonOtras()->etiqueta().texto, std::optional<QString>(QStringLiteral("Cerrar los demás (3)")));
        QCOMPARE(pantalla.botonCerrar(1)->etiqueta().icono, std::optional<QString>(QStringLiteral("log-out")));
        QCOMPARE(pantalla.botonCerrar(1)->accessibleName(), QStringLiteral("Salir de este dispositivo"));
        QCOMPARE(pantalla.botonCerrar(2)->accessibleName(), QStringLiteral("Cerrar esta sesión"));

        // The same count again tells nobody.
        esperar(pantalla.cargarSesiones());
        // The one signal is that of the first load, when the count became four.
        QCOMPARE(cuentas.count(), 1);

        // While one closing runs, the button for the others waits, but the remaining rows can
        // still be closed.
        pulsar(pantalla.botonCerrar(3));
        QVERIFY(!pantalla.botonOtras()->isEnabled());
        QVERIFY(pantalla.botonCerrar(2)->isEnabled());
        QTRY_COMPARE(pantalla.sesiones()->size(), 3);
        QCOMPARE(pantalla.cambio()->hecho(), std::optional<QString>(QStringLiteral("Sesión cerrada.")));
        QCOMPARE(datos.sesionesAbiertas(), std::optional<int>(3));
        // Three sessions are left, one of them this console's, so two others remain.
        QCOMPARE(pantalla.botonOtras()->etiqueta().texto, std::optional<QString>(QStringLiteral("Cerrar los demás (2)")));

        pulsar(pantalla.botonOtras());
        QTRY_COMPARE(pantalla.sesiones()->size(), 1);
        QCOMPARE(pantalla.cambio()->hecho(), std::optional<QString>(QStringLiteral("Cerramos las demás sesiones.")));
        // With only its own session left there is nothing more to close, and the button is
        // removed, not just disabled.
        QVERIFY(!pantalla.botonOtras());
        QVERIFY(vigia->dentro());

        // Leaving from this device revokes the key, with the session it closes, and says nothing.
        RelojVirtual relojAvisos;
        Avisos::compartido().usarReloj(&relojAvisos);
        const QString llave = *vigia->llave();
        pulsar(pantalla.botonCerrar(1));
        QTRY_VERIFY(!vigia->dentro());
        // The console is already out, so the screen reports neither success nor failure.
        QVERIFY(!pantalla.cambio()->hecho());
        QVERIFY(!pantalla.cambio()->falla());
        QTRY_VERIFY(!API::sesionWeb());
        QVERIFY(!servicio->llaveVale(llave));
        QCOMPARE(Avisos::compartido().reciente(), std::nullopt);
        QVERIFY(vigia->porAnular().isEmpty());
        Avisos::compartido().usarReloj(nullptr);
    }

    // The key's revocation refused once: the session stays open on the service, the console
    // signed in, and the failure is said; pressed again, it leaves with the key revoked.
    void salirDeEsteDispositivoSinAnular()
    {
        auto vigia = entrar();
        servicio->ponerSesionesWeb(QJsonArray{sesion(1, kConsola, true)});
        DatosCuenta datos;
        AjusteDispositivos pantalla(&datos, vigia.get(), {});
        mostrar(&pantalla);
        QTRY_VERIFY(pantalla.sesiones());
        // The key and the session are copied while signed in, since both are needed after the
        // Vigia has dropped them.
        const QString llave = *vigia->llave();
        const QString sesionWeb = *vigia->sesion();
        // Makes just the next key deletion fail, so the second press below goes through without
        // further preparation.
        servicio->fallarBorradoDeLlaves(1);
        pulsar(pantalla.botonCerrar(1));
        QTRY_COMPARE(pantalla.cambio()->falla(),
                     std::optional<QString>(QStringLiteral("No se pudo cerrar tu sesión en Tavro: inténtalo de nuevo.")));
        // Nothing may be half done: the key still works, the session is alive and the row is still
        // listed, so pressing again is a full retry.
        QVERIFY(vigia->dentro());
        QVERIFY(servicio->llaveVale(llave));
        QVERIFY(servicio->sesionesVivas().contains(sesionWeb));
        QCOMPARE(pantalla.sesiones()->size(), 1);

        pulsar(pantalla.botonCerrar(1));
        QTRY_VERIFY(!vigia->dentro());
        QTRY_VERIFY(!API::sesionWeb());
        QVERIFY(!servicio->llaveVale(llave));
        QVERIFY(!servicio->sesionesVivas().contains(sesionWeb));
    }

    // A failed first load shows in place of the list; a failed reload keeps the list.
    void dispositivosFallan()
    {
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account/sessions"),
                            ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No disponible.")}}, 503));
        DatosCuenta datos;
        // Never shown in this test, so the lists load only when asked for and the requests can be
        // counted.
        AjusteDispositivos pantalla(&datos, nullptr, {});
        esperar(pantalla.cargarSesiones());
        QVERIFY(!pantalla.sesiones());
        QCOMPARE(pantalla.cargando()->falla(), std::optional<QString>(QStringLiteral("No disponible.")));
        QVERIFY(!datos.sesionesAbiertas());

        // Removes the canned 503, but the sessions and the web session go with it, which is why
        // both are set again before the next load.
        servicio->limpiar();
        servicio->ponerSesionesWeb(QJsonArray{sesion(1, kConsola, true)});
        API::ponerSesionWeb(servicio->abrirSesionWeb());
        esperar(pantalla.cargarSesiones());
        QCOMPARE(pantalla.sesiones()->size(), 1);
        QVERIFY(!pantalla.botonOtras());

        // Valid JSON whose entry lacks the fields a session needs: the whole reply counts as
        // unreadable. With a list already on the screen, the failure goes to the change message
        // and not to the loading block.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account/sessions"), ServicioFalso::texto("[{}]"));
        esperar(pantalla.cargarSesiones());
        QCOMPARE(pantalla.sesiones()->size(), 1);
        QCOMPARE(pantalla.cambio()->falla(), std::optional<QString>(QStringLiteral("La respuesta del servicio no se pudo leer.")));

        // A refused closing shows the refusal and reloads nothing.
        servicio->responder(QStringLiteral("DELETE"), QStringLiteral("/api/account/sessions/*"),
                            ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Ahora no.")}}, 500));
        // Counted just before the closing, so the comparison does not depend on how many loads
        // came earlier.
        const int cargas = cuantas(servicio, QStringLiteral("GET"), QStringLiteral("/api/account/sessions"));
        QVERIFY(!esperar(pantalla.cerrarUna(pantalla.sesiones()->first())));
        QCOMPARE(pantalla.cambio()->falla(), std::optional<QString>(QStringLiteral("Ahora no.")));
        QCOMPARE(cuantas(servicio, QStringLiteral("GET"), QStringLiteral("/api/account/sessions")), cargas);
    }

    // The road of one change: account card, sign-in, password, the change; Escape goes back one
    // screen at a time.
    void camino()
    {
        QWidget ventana;
        ventana.resize(1000, 800);
        ventana.show();
        // The sheet loads the account itself through its own data; no sign-in object is passed.
        // Being a child of the window and deleted on close, it must not be touched after close().
        auto* hoja = new VistaAjustes(nullptr, nullptr, {}, [] {}, &ventana);
        hoja->setAttribute(Qt::WA_DeleteOnClose);
        hoja->open();
        QApplication::setActiveWindow(hoja);
        // Waits until the sheet has the focus of the window system, so that the keys sent later go
        // to an active window.
        QVERIFY(QTest::qWaitForWindowActive(hoja));
        QTRY_VERIFY(hoja->datos()->cuenta());
        pulsar(hoja->raiz()->fila(QStringLiteral("TAVRO ID")));
        // The cast gives null if the row led to another screen, and the check after it stops the
        // test before that pointer is used.
        auto* cuenta = qobject_cast<AjusteCuenta*>(hoja->pantallaActual());
        QVERIFY(cuenta);
        pulsar(cuenta->fila(QStringLiteral("Inicio de sesión y seguridad")));
        auto* acceso = qobject_cast<AjusteAcceso*>(hoja->pantallaActual());
        QVERIFY(acceso);
        pulsar(acceso->fila(QStringLiteral("Contraseña")));
        auto* clave = qobject_cast<AjusteClave*>(hoja->pantallaActual());
        QVERIFY(clave);
        clave->campoActual()->setTexto(QStringLiteral("secreta"));
        clave->campoNueva()->setTexto(QStringLiteral("una clave nueva"));
        // The repetition is still empty. The button works all the same, and the refusal is local,
        // so the fields keep their text for the second press.
        pulsar(clave->botonCambiar());
        QCOMPARE(clave->cambio()->falla(), std::optional<QString>(QStringLiteral("Las nuevas no coinciden.")));
        clave->campoRepetir()->setTexto(QStringLiteral("una clave nueva"));
        pulsar(clave->botonCambiar());
        QTRY_COMPARE(clave->cambio()->hecho(),
                     std::optional<QString>(QStringLiteral("Contraseña cambiada. Cerramos tus otras sesiones.")));
        // Asks the service with the session still in use, which shows both that the new password
        // took effect and that this session was not closed with the others.
        QCOMPARE(servicio->claveWeb(*API::sesionWeb()), QStringLiteral("una clave nueva"));

        // The route holds three screens here: account, sign-in and password. The current screen is
        // asked for again before each key, because the one before has left the top.
        QTest::keyClick(hoja->pantallaActual(), Qt::Key_Escape);
        QCOMPARE(hoja->ruta().size(), 2);
        QTest::keyClick(hoja->pantallaActual(), Qt::Key_Escape);
        QCOMPARE(hoja->ruta().size(), 1);
        QTest::keyClick(hoja->pantallaActual(), Qt::Key_Escape);
        QVERIFY(hoja->ruta().isEmpty());
        // The third Escape ends at the root with an empty route, and the sheet stays open.
        QVERIFY(hoja->isVisible());
        hoja->close();
    }

    // Each account screen shows every text in view whole, with ink, in light and in dark.
    void capturas()
    {
        // Administrator and organisation together, so that the header is drawn with both chips and
        // is at its fullest.
        servicio->ponerCuentaWeb(cuentaJson(QStringLiteral("forma-4"), true, QStringLiteral("Tavro Labs")));
        servicio->ponerSesionesWeb(QJsonArray{sesion(1, kConsola, true, QStringLiteral("10.0.0.2")), sesion(2, kEdge, false, QStringLiteral("83.44.12.9")),
                                              sesion(3, kCriOS, false)});
        DatosCuenta datos;
        esperar(datos.cargar());

        AjusteCuenta cuenta(&datos, nullptr, {}, {});
        asentar(&cuenta);
        verificarCaptura(&cuenta, QStringLiteral("ajuste-cuenta"), textosEnVista<TextoAjuste>(&cuenta));

        AjusteAvatar avatar(&datos, {});
        asentar(&avatar);
        verificarCaptura(&avatar, QStringLiteral("ajuste-avatar"), textosEnVista<TextoAjuste>(&avatar));

        AjusteClave clave({});
        asentar(&clave);
        // Five characters, below the minimum of ten, so the change fails locally and the picture
        // includes the failure message.
        clave.campoActual()->setTexto(QStringLiteral("secreta"));
        clave.campoNueva()->setTexto(QStringLiteral("corta"));
        esperar(clave.cambiarClave());
        verificarCaptura(&clave, QStringLiteral("ajuste-clave"), textosEnVista<TextoAjuste>(&clave));

        AjustePersonal personal(&datos, {});
        asentar(&personal);
        verificarCaptura(&personal, QStringLiteral("ajuste-personal"), textosEnVista<TextoAjuste>(&personal));

        AjusteCorreo correo(&datos, {});
        asentar(&correo);
        verificarCaptura(&correo, QStringLiteral("ajuste-correo"), textosEnVista<TextoAjuste>(&correo));

        AjusteAcceso acceso(&datos, {}, {});
        asentar(&acceso);
        verificarCaptura(&acceso, QStringLiteral("ajuste-acceso"), textosEnVista<TextoAjuste>(&acceso));

        AjusteEliminar eliminar(nullptr, {});
        asentar(&eliminar);
        // Without a password the delete button is disabled and the dialog pictured below could not
        // be opened.
        eliminar.campoClave()->setTexto(QStringLiteral("secreta"));
        verificarCaptura(&eliminar, QStringLiteral("ajuste-eliminar"), textosEnVista<TextoAjuste>(&eliminar));
        pulsar(eliminar.botonEliminar());
        QVERIFY(eliminar.dialogo());
        // Fits the dialog to its content before the picture, so that its texts are not measured
        // against an unfinished size.
        eliminar.dialogo()->adjustSize();
        verificarCaptura(eliminar.dialogo(), QStringLiteral("ajuste-eliminar-dialogo"), textosEnVista<TextoAjuste>(eliminar.dialogo()));
        // Closes the dialog without confirming, so no deletion is sent while the next screen is
        // pictured.
        eliminar.dialogo()->reject();

        AjusteDispositivos dispositivos(&datos, nullptr, {});
        asentar(&dispositivos);
        // The list arrives after the entrance animations may have ended; without this wait the
        // picture could show the loading block.
        QTRY_VERIFY(dispositivos.sesiones());
        verificarCaptura(&dispositivos, QStringLiteral("ajuste-dispositivos"), textosEnVista<TextoAjuste>(&dispositivos));
    }
};

// Creates the application object that widgets need and runs the test slots. The moc file is
// included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(PruebaAjustesCuenta)
#include "PruebaAjustesCuenta.moc"
