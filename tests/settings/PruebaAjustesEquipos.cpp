/*
 * Runs the team settings screens and their pure helper functions against a fake web service: the
 * team list, the new-team form, and the page of one team. A typical test loads the fake with teams
 * built by the JSON helpers, creates a screen alone or pushes it on a VistaAjustes sheet, waits
 * for its task, then compares the widgets, the sheet's path and the requests the fake recorded.
 * Slots ending in _data feed rows to the slot of the same name. The fake lives for the whole run,
 * while its contents and the session are set again before each row.
 */
#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/Chip.h"
#include "design/Fuentes.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "settings/AjusteEquipo.h"
#include "settings/AjusteEquipos.h"
#include "settings/AjusteNuevoEquipo.h"
#include "settings/CampoAjuste.h"
#include "settings/ConfirmarEliminar.h"
#include "settings/DatosCuenta.h"
#include "settings/EstiloFila.h"
#include "settings/FilaAjuste.h"
#include "settings/VistaAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/MensajeCambio.h"
#include "settings/base/TextoAjuste.h"
#include "support/RevisarCaptura.h"
#include "support/Esperar.h"
#include "support/ServicioFalso.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QtTest>

namespace {

using Miembro = AjusteEquipo::Equipo::Miembro;

// The state defaults to "activo", so a call names it only when the person is still invited.
QJsonObject persona(const QString& usuario, const QString& nombre, const QString& rol, const QString& estado = QStringLiteral("activo"))
{
    return QJsonObject{{QStringLiteral("usuario"), usuario}, {QStringLiteral("nombre"), nombre}, {QStringLiteral("rol"), rol},
                       {QStringLiteral("estado"), estado}};
}

// Writes all six keys, which a list entry needs to load; cargaFallida() builds its entry by hand
// to leave some out. The creation date is fixed because pagina() expects the text "Creado el 5 de
// marzo de 2025." from it.
QJsonObject equipo(qint64 id, const QString& nombre, const QString& rol, const QString& estado, const QJsonArray& miembros = {})
{
    return QJsonObject{{QStringLiteral("id"), id},         {QStringLiteral("nombre"), nombre},
                       {QStringLiteral("rol"), rol},       {QStringLiteral("estado"), estado},
                       {QStringLiteral("creada"), QStringLiteral("2025-03-05T10:20:30Z")},
                       {QStringLiteral("miembros"), miembros}};
}

// The user name "ana" ties the account to the tests: the personal row must read "@ana", and the
// member lists use the same name for the current user.
QJsonObject cuentaWeb()
{
    return QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("usuario"), QStringLiteral("ana")},
                       {QStringLiteral("correo"), QStringLiteral("ana@tavro.ai")}, {QStringLiteral("nombre"), QStringLiteral("Ana")},
                       {QStringLiteral("admin"), false}, {QStringLiteral("creada"), QStringLiteral("2025-03-05T10:20:30Z")},
                       {QStringLiteral("soporte"), false}, {QStringLiteral("region"), QStringLiteral("pr")}};
}

// On a null widget QVERIFY records the failure and returns from this helper only; the calling test
// carries on with its next line.
void pulsar(QWidget* w)
{
    QVERIFY(w);
    // The point must be in the widget's own coordinates, so the rectangle starts at (0, 0) instead
    // of coming from geometry(), which is relative to the parent. A 100 by 40 button is clicked at
    // (49, 19).
    QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(), w->size()).center());
}

} // namespace

class PruebaAjustesEquipos : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;

private slots:
    // Qt Test calls this once, before the first test, so the fonts are registered before any
    // screen is built.
    void initTestCase()
    {
        registrarFuentes();
        // The test object is the parent and deletes the fake at the end; tests share the pointer
        // and must not delete it.
        servicio = new ServicioFalso(this);
    }
    // Runs before every test and again before every data row, so teams, canned replies and
    // recorded requests from one row don't reach the next. That is what lets tests count requests
    // exactly.
    void init()
    {
        servicio->limpiar();
        // The session and the expiry handler are set through static calls on API, outside any
        // screen, so they outlive the screens of a test and have to be set anew here.
        API::ponerSesionWeb(servicio->abrirSesionWeb());
        API::ponerAlExpirar({});
        servicio->ponerCuentaWeb(cuentaWeb());
    }

    void roles_data()
    {
        QTest::addColumn<QString>("rol");
        QTest::addColumn<QString>("etiqueta");
        QTest::addColumn<QString>("invitacion");
        QTest::newRow("dueño") << "dueno" << "Dueño" << "Te invitaron como dueño.";
        QTest::newRow("admin") << "admin" << "Admin" << "Te invitaron como admin.";
        QTest::newRow("miembro") << "miembro" << "Miembro" << "Te invitaron como miembro.";
        // An unknown role is shown as the service sent it. The invitation uses a lower-case word
        // for known roles ("Dueño" becomes "dueño") but must keep the capital of "Editora", so
        // lower-casing the label for all roles would break this row.
        QTest::newRow("desconocido, tal cual") << "Editora" << "Editora" << "Te invitaron como Editora.";
    }
    void roles()
    {
        QFETCH(QString, rol);
        QFETCH(QString, etiqueta);
        QFETCH(QString, invitacion);
        QCOMPARE(nombreRol(rol), etiqueta);
        QCOMPARE(AjusteEquipos::textoInvitacion(rol), invitacion);
    }

    void personas_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("texto");
        // Only 1 takes the singular; zero is plural like 12.
        QTest::newRow("0") << qint64(0) << "0 personas";
        QTest::newRow("1") << qint64(1) << "1 persona";
        QTest::newRow("12") << qint64(12) << "12 personas";
    }
    void personas()
    {
        QFETCH(qint64, n);
        QFETCH(QString, texto);
        QCOMPARE(AjusteEquipos::textoPersonas(n), texto);
    }

    // Invitations and teams go to their own groups; with no team, the empty text.
    void grupos_data()
    {
        QTest::addColumn<QJsonArray>("lista");
        QTest::addColumn<QList<qint64>>("invitaciones");
        QTest::addColumn<int>("equipos");
        QTest::addColumn<bool>("vacio");
        QTest::newRow("vacía") << QJsonArray{} << QList<qint64>{} << 0 << true;
        // Two invitations and no team still show the empty text, because that text depends on the
        // team group alone.
        QTest::newRow("solo invitaciones") << QJsonArray{equipo(1, "Uno", "miembro", "invitado"), equipo(2, "Dos", "admin", "invitado")}
                                           << QList<qint64>{1, 2} << 0 << true;
        // Only the state "invitado" makes an entry an invitation. Team 3 has the state "pendiente"
        // and still counts as a team, so the rows are teams 1 and 3 and the only invitation is 2.
        QTest::newRow("mezcla") << QJsonArray{equipo(1, "Uno", "miembro", "activo"), equipo(2, "Dos", "admin", "invitado"),
                                              equipo(3, "Tres", "dueno", "pendiente")}
                                << QList<qint64>{2} << 2 << false;
    }
    void grupos()
    {
        QFETCH(QJsonArray, lista);
        QFETCH(QList<qint64>, invitaciones);
        QFETCH(int, equipos);
        QFETCH(bool, vacio);
        servicio->ponerEquiposWeb(lista);
        AjusteEquipos pantalla(nullptr, {}, {});
        // With no account data passed in, the personal row has no value, rather than an empty
        // name.
        QVERIFY(!pantalla.filaPersonal()->datos().valor);
        esperar(pantalla.cargarEquipos());
        // The list is unset until a load succeeds, so this check has to come before the
        // dereference below.
        QVERIFY(pantalla.equipos());
        QList<qint64> ids;
        // Collecting the ids in a list checks order as well as content: invitations keep the order
        // of the service's reply. Each one must have its own two buttons.
        for (const auto& e : AjusteEquipos::invitaciones(*pantalla.equipos())) {
            ids.append(e.id);
            QCOMPARE(pantalla.botonesInvitacion(e.id).size(), 2);
        }
        QCOMPARE(ids, invitaciones);
        QCOMPARE(pantalla.filasEquipos().size(), equipos);
        QCOMPARE(pantalla.vacio() != nullptr, vacio);
        QVERIFY(pantalla.botonNuevo());
    }

    // A list entry missing a key fails the whole load; the personal row follows the account.
    void cargaFallida()
    {
        QJsonObject malo = equipo(1, "Uno", "miembro", "activo");
        // The canned reply replaces the fake's own list. Its single entry lacks "creada" and
        // "miembros".
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/teams"),
                            ServicioFalso::json(QJsonArray{QJsonObject{{"id", 1}, {"nombre", "Uno"}, {"rol", "miembro"}, {"estado", "activo"}}}));
        DatosCuenta datos;
        AjusteEquipos pantalla(&datos, {}, {});
        // The failed load still ends normally for the waiter: the error is kept in cargando() and
        // the list stays unset.
        esperar(pantalla.cargarEquipos());
        QVERIFY(!pantalla.equipos());
        QVERIFY(pantalla.cargando()->falla());
        // The account is loaded after the screen exists and after its list failed, so the row has
        // to react to the change in datos and can't depend on the teams.
        esperar(datos.cargar());
        QCOMPARE(pantalla.filaPersonal()->datos().valor, std::optional<QString>(QStringLiteral("@ana")));
    }

    // Accepting or declining posts to its path, says so, and reloads.
    void responder_data()
    {
        QTest::addColumn<bool>("aceptar");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<int>("equipos");
        // Accepting turns the invitation into one team row; declining leaves no row. Both remove
        // the invitation's buttons.
        QTest::newRow("aceptar") << true << "/api/teams/4/accept" << "Ya eres parte del equipo." << 1;
        QTest::newRow("rechazar") << false << "/api/teams/4/decline" << "Rechazaste la invitación." << 0;
    }
    void responder()
    {
        QFETCH(bool, aceptar);
        QFETCH(QString, ruta);
        QFETCH(QString, mensaje);
        QFETCH(int, equipos);
        servicio->ponerEquiposWeb(QJsonArray{equipo(4, "Cuatro", "miembro", "invitado", QJsonArray{persona("leo", "Leo", "dueno")})});
        AjusteEquipos pantalla(nullptr, {}, {});
        // Shown because the buttons are pressed with simulated mouse clicks.
        pantalla.show();
        esperar(pantalla.cargarEquipos());
        const auto botones = pantalla.botonesInvitacion(4);
        QCOMPARE(botones.size(), 2);
        // The order of the buttons is part of what is tested: accept comes first, decline second.
        pulsar(botones.at(aceptar ? 0 : 1));
        // The click starts work that the test has no task to wait for, so it polls. The load
        // awaited above is one of the three reads, and the last is the reload that follows the
        // answer; by then the POST has been sent and can be counted.
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/teams")).size(), 3);
        QCOMPARE(servicio->peticiones(QStringLiteral("POST"), ruta).size(), 1);
        // The path alone carries the answer, so the request has no body.
        QCOMPARE(servicio->peticiones(QStringLiteral("POST"), ruta).first().cuerpo, QByteArray());
        // The service has the third read; the screen shows it once its reply is in.
        QTRY_COMPARE(pantalla.filasEquipos().size(), equipos);
        QTRY_VERIFY(pantalla.botonesInvitacion(4).isEmpty());
        QCOMPARE(pantalla.findChild<MensajeCambio*>()->aviso()->texto(), mensaje);
    }

    void limpiarNombre_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("limpio");
        QTest::newRow("espacios y tabuladores") << " \tDiseño \t" << "Diseño";
        QTest::newRow("interior intacto") << "  Dos  palabras " << "Dos  palabras";
        // Only spaces and tabs are cut from the ends. QString::trimmed() would also remove the
        // line breaks and fail this row.
        QTest::newRow("saltos de línea quedan") << "\nRojo\n" << "\nRojo\n";
        QTest::newRow("solo blancos") << " \t " << "";
    }
    void limpiarNombre()
    {
        QFETCH(QString, texto);
        QFETCH(QString, limpio);
        QCOMPARE(AjusteNuevoEquipo::limpiarNombre(texto), limpio);
        AjusteNuevoEquipo pantalla({}, {}, {});
        pantalla.campo()->linea()->setText(texto);
        // The button follows the cleaned name, not the typed text: " \t " has three characters but
        // cleans to nothing, so it stays disabled.
        QCOMPARE(pantalla.botonCrear()->isEnabled(), !limpio.isEmpty());
    }

    void limpiarUsuario_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("limpio");
        QTest::newRow("arroba") << "@bea" << "bea";
        // Spaces and at signs are stripped from both ends in any mix, until another character is
        // met: "  @ bea@ " loses "  @ " in front and "@ " behind. Removing one leading "@" and
        // then trimming would leave "bea@".
        QTest::newRow("arroba y espacios") << "  @ bea@ " << "bea";
        // An at sign between other characters stays, so "@bea@soto" loses only the first one.
        QTest::newRow("interior intacto") << "@bea@soto" << "bea@soto";
        QTest::newRow("solo arroba") << "@" << "";
        QTest::newRow("arroba y espacios solos") << "@   " << "";
    }
    void limpiarUsuario()
    {
        QFETCH(QString, texto);
        QFETCH(QString, limpio);
        QCOMPARE(AjusteEquipo::limpiarUsuario(texto), limpio);
    }

    // The creation reply: only an integer "id" opens the page; a non-JSON body fails.
    void leerId_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<bool>("falla");
        QTest::newRow("id") << QByteArray(R"({"id":12})") << std::optional<qint64>(12) << false;
        // An empty body is not valid JSON either, yet it counts as a reply without an id and not
        // as a failure.
        QTest::newRow("vacío") << QByteArray() << std::optional<qint64>() << false;
        QTest::newRow("lista") << QByteArray("[12]") << std::optional<qint64>() << false;
        QTest::newRow("id de texto") << QByteArray(R"({"id":"12"})") << std::optional<qint64>() << false;
        // No rounding or conversion takes place: 12.5 does not become 12, and the text "12" does
        // not become a number.
        QTest::newRow("id fraccionario") << QByteArray(R"({"id":12.5})") << std::optional<qint64>() << false;
        QTest::newRow("no es JSON") << QByteArray("creado") << std::optional<qint64>() << true;
    }
    void leerId()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(std::optional<qint64>, id);
        QFETCH(bool, falla);
        bool fallo = false;
        std::optional<qint64> leido;
        // The exception is turned into a flag so that both comparisons run for every row; when
        // leerId() throws, leido keeps its initial empty value.
        try {
            leido = AjusteNuevoEquipo::leerId(cuerpo);
        } catch (const std::exception&) {
            fallo = true;
        }
        QCOMPARE(fallo, falla);
        QCOMPARE(leido, id);
    }

    // The new-team screen gives way to the page only while it is on top; the page goes back only
    // while it is on top.
    void rutas_data()
    {
        QTest::addColumn<QList<Ajuste>>("ruta");
        QTest::addColumn<std::optional<QList<Ajuste>>>("tras");
        QTest::addColumn<bool>("vuelve");
        const Ajuste equipos = Ajuste::de(Ajuste::Caso::equipos);
        const Ajuste nuevo = Ajuste::de(Ajuste::Caso::nuevoEquipo);
        // With the form on top, only the last entry is exchanged: {equipos, nuevo} becomes
        // {equipos, team 9}, so the teams list stays below.
        QTest::newRow("arriba") << QList<Ajuste>{equipos, nuevo} << std::optional<QList<Ajuste>>(QList<Ajuste>{equipos, Ajuste::deEquipo(9)})
                                << false;
        QTest::newRow("ya volvió") << QList<Ajuste>{equipos} << std::optional<QList<Ajuste>>() << false;
        QTest::newRow("vacía") << QList<Ajuste>{} << std::optional<QList<Ajuste>>() << false;
        QTest::newRow("página arriba") << QList<Ajuste>{equipos, Ajuste::deEquipo(9)} << std::optional<QList<Ajuste>>() << true;
        // Team 9 is in the path but under team 3, so going back now would close the wrong page.
        QTest::newRow("otra página arriba") << QList<Ajuste>{equipos, Ajuste::deEquipo(9), Ajuste::deEquipo(3)}
                                            << std::optional<QList<Ajuste>>() << false;
    }
    void rutas()
    {
        QFETCH(QList<Ajuste>, ruta);
        QFETCH(std::optional<QList<Ajuste>>, tras);
        QFETCH(bool, vuelve);
        // Both functions get team 9, as the created team in the first and as the page asking to go
        // back in the second.
        QCOMPARE(AjusteNuevoEquipo::rutaTrasCrear(ruta, 9), tras);
        QCOMPARE(AjusteEquipo::debeVolver(ruta, 9), vuelve);
    }

    // In the sheet: a new team opens its page in place of the form, and back leads to the teams.
    void crearEnHoja()
    {
        VistaAjustes hoja(nullptr, nullptr, {}, [] {});
        hoja.show();
        hoja.empujar(Ajuste::de(Ajuste::Caso::equipos));
        hoja.empujar(Ajuste::de(Ajuste::Caso::nuevoEquipo));
        auto* nuevo = qobject_cast<AjusteNuevoEquipo*>(hoja.pantallaActual());
        QVERIFY(nuevo);
        nuevo->campo()->linea()->setText(QStringLiteral("  Estudio "));
        esperar(nuevo->crear());
        // The two leading spaces and the trailing one must be gone from the body. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(servicio->peticiones(QStringLiteral("POST"), QStringLiteral("/api/teams")).first().json(),
                 (QJsonObject{{QStringLiteral("nombre"), QStringLiteral("Estudio")}}));
        // The id 500 comes from the fake's reply to the creation.
        QCOMPARE(hoja.ruta(), (QList<Ajuste>{Ajuste::de(Ajuste::Caso::equipos), Ajuste::deEquipo(500)}));
        // The form has been replaced, so the current screen is asked for again instead of going on
        // with the earlier pointer.
        auto* pagina = qobject_cast<AjusteEquipo*>(hoja.pantallaActual());
        QVERIFY(pagina);
        // The page loads its team by itself once opened, and the title can be compared only after
        // that load is in.
        QTRY_VERIFY(pagina->equipo());
        QCOMPARE(pagina->titulo(), QStringLiteral("Estudio"));
        hoja.atrasAjustes();
        QVERIFY(qobject_cast<AjusteEquipos*>(hoja.pantallaActual()));
    }

    // A creation with no id, or one that fails, leaves the form where it was.
    void crearSinId_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<bool>("falla");
        QTest::newRow("vacío") << QByteArray() << false;
        // Valid JSON without an id is no failure: the form shows no error, but there is no page to
        // open either.
        QTest::newRow("sin id") << QByteArray(R"({"ok":true})") << false;
        QTest::newRow("no es JSON") << QByteArray("hecho") << true;
    }
    void crearSinId()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(bool, falla);
        // The status is 200 in every row, so the body alone decides the outcome.
        servicio->responder(QStringLiteral("POST"), QStringLiteral("/api/teams"), ServicioFalso::texto(cuerpo, 200, "application/json"));
        VistaAjustes hoja(nullptr, nullptr, {}, [] {});
        hoja.empujar(Ajuste::de(Ajuste::Caso::nuevoEquipo));
        auto* nuevo = qobject_cast<AjusteNuevoEquipo*>(hoja.pantallaActual());
        nuevo->campo()->linea()->setText(QStringLiteral("Estudio"));
        esperar(nuevo->crear());
        QCOMPARE(hoja.ruta(), QList<Ajuste>{Ajuste::de(Ajuste::Caso::nuevoEquipo)});
        QCOMPARE(nuevo->cambio()->falla().has_value(), falla);
        // Success isn't reported even when no error is, since no id came back; the typed name also
        // stays in the field.
        QVERIFY(!nuevo->cambio()->hecho());
        QCOMPARE(nuevo->campo()->texto(), QStringLiteral("Estudio"));
    }

    // What each role sees on the team page, and what confirming sends.
    void pagina_data()
    {
        QTest::addColumn<QString>("rol");
        QTest::addColumn<bool>("invita");
        QTest::addColumn<QString>("boton");
        QTest::addColumn<QString>("pregunta");
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<QString>("ruta");
        // Only the owner deletes the team; every other role, known or not, leaves it through a
        // POST. Inviting is a separate right that the owner and the admin have, so an unknown role
        // is treated like a plain member.
        QTest::newRow("dueño") << "dueno" << true << "Eliminar el equipo" << "Se borra para todas las personas." << "DELETE" << "/api/teams/9";
        QTest::newRow("admin") << "admin" << true << "Salir del equipo" << "Dejarás de ver este equipo." << "POST" << "/api/teams/9/leave";
        QTest::newRow("miembro") << "miembro" << false << "Salir del equipo" << "Dejarás de ver este equipo." << "POST"
                                 << "/api/teams/9/leave";
        QTest::newRow("otro rol") << "editora" << false << "Salir del equipo" << "Dejarás de ver este equipo." << "POST"
                                  << "/api/teams/9/leave";
    }
    void pagina()
    {
        QFETCH(QString, rol);
        QFETCH(bool, invita);
        QFETCH(QString, boton);
        QFETCH(QString, pregunta);
        QFETCH(QString, metodo);
        QFETCH(QString, ruta);
        // The three members cover different cases: the current user with the row's role, an active
        // person with an unknown role, and a person whose invitation is pending.
        servicio->ponerEquiposWeb(QJsonArray{equipo(9, "Estudio", rol, "activo",
                                                    QJsonArray{persona("ana", "Ana", rol), persona("leo", "Leo", "editora"),
                                                               persona("bea", "Bea", "admin", "invitado")})});
        VistaAjustes hoja(nullptr, nullptr, {}, [] {});
        hoja.show();
        esperar(hoja.datos()->cargar());
        // The teams list is pushed first so that there is a screen to go back to once the team is
        // deleted or left.
        hoja.empujar(Ajuste::de(Ajuste::Caso::equipos));
        hoja.empujar(Ajuste::deEquipo(9));
        auto* pagina = qobject_cast<AjusteEquipo*>(hoja.pantallaActual());
        QVERIFY(pagina);
        esperar(pagina->cargarEquipo());
        QCOMPARE(pagina->descripcion(), std::optional<QString>(QStringLiteral("Creado el 5 de marzo de 2025.")));
        QCOMPARE(pagina->campoInvitar() != nullptr, invita);
        QCOMPARE(*pagina->botonDejar()->etiqueta().texto, boton);
        QCOMPARE(pagina->filas().size(), 3);
        const auto& miembros = pagina->equipo()->miembros;
        // The mark "(tú)" depends on the user name matching the account. With no account name
        // known, the same member is plain "Ana".
        QCOMPARE(AjusteEquipo::nombreFila(miembros.at(0), QStringLiteral("ana")), QStringLiteral("Ana (tú)"));
        QCOMPARE(AjusteEquipo::nombreFila(miembros.at(0), std::nullopt), QStringLiteral("Ana"));
        QCOMPARE(AjusteEquipo::chip(miembros.at(1)), std::make_pair(QStringLiteral("editora"), false));
        // A pending invitation takes precedence over the role: Bea is an admin, but her chip tells
        // of the invitation, and the second value of the pair is true.
        QCOMPARE(AjusteEquipo::chip(miembros.at(2)), std::make_pair(QStringLiteral("Invitación pendiente"), true));

        // The first click only opens the dialog; the request belongs to the dialog's confirm
        // button.
        pulsar(pagina->botonDejar());
        QVERIFY(pagina->dialogo());
        QCOMPARE(pagina->dialogo()->pregunta(), pregunta);
        pulsar(pagina->dialogo()->botonEliminar());
        // The sheet goes back after the request, so waiting for the path first makes the count
        // below reliable.
        QTRY_COMPARE(hoja.ruta(), QList<Ajuste>{Ajuste::de(Ajuste::Caso::equipos)});
        QCOMPARE(servicio->peticiones(metodo, ruta).size(), 1);
        QTRY_VERIFY(qobject_cast<AjusteEquipos*>(hoja.pantallaActual()));
    }

    // Invitar: trimmed name, message, cleared field and a reload showing the pending person.
    void invitar()
    {
        servicio->ponerEquiposWeb(QJsonArray{equipo(9, "Estudio", "admin", "activo", QJsonArray{persona("ana", "Ana", "admin")})});
        AjusteEquipo pagina(9, nullptr, {}, {});
        esperar(pagina.cargarEquipo());
        QVERIFY(!pagina.botonInvitar()->isEnabled());
        // "@ " cleans to an empty user name, so the button stays disabled although the field has
        // text.
        pagina.campoInvitar()->linea()->setText(QStringLiteral("@ "));
        QVERIFY(!pagina.botonInvitar()->isEnabled());
        pagina.campoInvitar()->linea()->setText(QStringLiteral(" @bea "));
        QVERIFY(pagina.botonInvitar()->isEnabled());
        esperar(pagina.invitar());
        // The person is invited under the cleaned name "bea" and with the role "miembro", although
        // the one inviting is an admin.
        QCOMPARE(servicio->peticiones(QStringLiteral("POST"), QStringLiteral("/api/teams/9/invite")).first().json(),
                 (QJsonObject{{QStringLiteral("usuario"), QStringLiteral("bea")}, {QStringLiteral("rol"), QStringLiteral("miembro")}}));
        QCOMPARE(pagina.findChild<MensajeCambio*>()->aviso()->texto(), QStringLiteral("Invitamos a @bea."));
        // The task includes the reload: the list has grown from one member to two by the time it
        // ends, so no polling is needed here.
        QCOMPARE(pagina.equipo()->miembros.size(), 2);
        QCOMPARE(pagina.campoInvitar()->texto(), QString());
    }

    // Going back while the leave request runs: the sheet does not go back a second time.
    void volverSoloSiArriba()
    {
        servicio->ponerEquiposWeb(QJsonArray{equipo(9, "Estudio", "miembro", "activo", QJsonArray{persona("ana", "Ana", "miembro")})});
        VistaAjustes hoja(nullptr, nullptr, {}, [] {});
        hoja.empujar(Ajuste::de(Ajuste::Caso::equipos));
        hoja.empujar(Ajuste::deEquipo(9));
        auto* pagina = qobject_cast<AjusteEquipo*>(hoja.pantallaActual());
        esperar(pagina->cargarEquipo());
        // The task is kept without waiting, so that the step back below happens while it is
        // unfinished.
        auto tarea = pagina->confirmar();
        hoja.atrasAjustes();
        esperar(std::move(tarea));
        QCOMPARE(servicio->peticiones(QStringLiteral("POST"), QStringLiteral("/api/teams/9/leave")).size(), 1);
        // A second step back would have removed the teams list too. The leave request itself is
        // still sent once.
        QCOMPARE(hoja.ruta(), QList<Ajuste>{Ajuste::de(Ajuste::Caso::equipos)});
    }

    void capturas()
    {
        // The set gives the pictures one invitation, one team owned by the current user with a
        // pending person, and one where the user is a plain member.
        servicio->ponerEquiposWeb(QJsonArray{
            equipo(3, "Laboratorio", "admin", "invitado"),
            equipo(9, "Estudio Norte", "dueno", "activo",
                   QJsonArray{persona("ana", "Ana Ruiz", "dueno"), persona("leo", "Leo Marín", "admin"),
                              persona("bea", "Bea Soto", "miembro", "invitado")}),
            equipo(11, "Clientes", "miembro", "activo", QJsonArray{persona("tomas", "Tomás", "dueno"), persona("ana", "Ana Ruiz", "miembro")})});
        VistaAjustes hoja(nullptr, nullptr, {}, [] {});
        hoja.show();
        esperar(hoja.datos()->cargar());
        const QList<QPair<Ajuste, QString>> pantallas{
            {Ajuste::de(Ajuste::Caso::equipos), QStringLiteral("equipos")},
            {Ajuste::deEquipo(9), QStringLiteral("equipo-dueno")},
            {Ajuste::deEquipo(11), QStringLiteral("equipo-miembro")},
            {Ajuste::de(Ajuste::Caso::nuevoEquipo), QStringLiteral("nuevo-equipo")},
        };
        // Each screen is pushed on the sheet's root and taken off again, so no picture depends on
        // the screen before it.
        for (const auto& [ajuste, nombre] : pantallas) {
            hoja.empujar(ajuste);
            // A fixed wait gives the new screen time to load and settle, since the loop has no
            // task to wait for.
            QTest::qWait(1400);
            // The visible texts are collected at the same moment as the picture, and the name
            // becomes, for example, "ajuste-equipo-dueno".
            verificarCaptura(&hoja, QStringLiteral("ajuste-") + nombre, textosEnVista<TextoAjuste>(&hoja));
            hoja.atrasAjustes();
        }
    }
};

// Supplies main() with the application object the widgets need. The class is declared in a source
// file, so the generated .moc has to be included after it.
QTEST_MAIN(PruebaAjustesEquipos)
#include "PruebaAjustesEquipos.moc"
