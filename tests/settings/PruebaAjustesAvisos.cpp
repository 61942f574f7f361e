#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Interruptor.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "settings/AjusteConectadas.h"
#include "settings/AjusteNotificaciones.h"
#include "settings/AjustePagos.h"
#include "settings/Dato.h"
#include "settings/FilaAjuste.h"
#include "settings/VistaAjustes.h"
#include "settings/base/FilaInterruptor.h"
#include "settings/base/MensajeCambio.h"
#include "settings/base/TextoAjuste.h"
#include "support/RevisarCaptura.h"
#include "support/Esperar.h"
#include "support/ServicioFalso.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollArea>
#include <QtTest>

namespace {

using Notificaciones = AjusteNotificaciones;

// Builds one notice in the shape of the service's reply. The creation time is the same for all of
// them, so tests can tell notices apart by id, kind and read flag only.
QJsonObject aviso(qint64 id, const QString& tipo, bool leida)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("tipo"), tipo},
                       {QStringLiteral("creada"), QStringLiteral("2025-03-05T22:20:30Z")}, {QStringLiteral("leida"), leida}};
}

// Passed to the screen as its permission reader, so the result does not depend on the machine
// running the tests. With this one the permission reads "Encendidas" after a load.
QCoro::Task<int> autorizadas()
{
    co_return Notificaciones::autorizado;
}

// The same kind of reader for a permission not yet asked for, which the screen words as "Sin
// pedir".
QCoro::Task<int> sinPedir()
{
    co_return Notificaciones::sinDeterminar;
}

// The switches' states in table order, as "1011".
QString interruptores(const Notificaciones& pantalla)
{
    // Positions follow tipos(): nuevo_dispositivo, soporte, compartir, equipos. So "1101" means
    // that only compartir is off. Reordering that table changes the meaning of the expected
    // strings in the tests below.
    QString estados;
    for (const auto& t : Notificaciones::tipos())
        estados += pantalla.interruptor(t.id)->activo() ? QLatin1Char('1') : QLatin1Char('0');
    return estados;
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs each test with the slot of the
// same name ending in _data, which supplies its rows.
class PruebaAjustesAvisos : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;

private slots:
    // Runs once, before any screen is built. The service has this object as parent, so Qt deletes
    // it along with the test.
    void initTestCase()
    {
        registrarFuentes();
        servicio = new ServicioFalso(this);
    }
    // Qt Test calls this before each data row as well as before each plain test. Checks such as
    // "exactly one GET" count from zero, so requests and replies left by an earlier row would
    // break them. The session and the expiry callback are static state in API and would otherwise
    // outlive the test that set them.
    void init()
    {
        servicio->limpiar();
        API::ponerSesionWeb(servicio->abrirSesionWeb());
        API::ponerAlExpirar({});
    }

    // A notification centre's status, as the "Dónde" card words it.
    void textoPermiso_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("texto");
        QTest::newRow("sin pedir") << 0 << "Sin pedir";
        QTest::newRow("denegado") << 1 << "Apagadas";
        QTest::newRow("autorizado") << 2 << "Encendidas";
        QTest::newRow("provisional") << 3 << "Encendidas";
        // Provisional permission counts as on, while 4 and a number outside the known ones fall
        // back to "Sin pedir" and not to "Apagadas".
        QTest::newRow("efímero") << 4 << "Sin pedir";
        QTest::newRow("desconocido") << 9 << "Sin pedir";
    }
    void textoPermiso()
    {
        QFETCH(int, estado);
        QFETCH(QString, texto);
        QCOMPARE(Notificaciones::textoPermiso(estado), texto);
    }

    void tituloAviso_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("dispositivo") << "nuevo_dispositivo" << "Cuando alguien entre desde un dispositivo nuevo";
        QTest::newRow("soporte, el resto igual") << "soporte" << "Cuando cambie Tavro Support";
        QTest::newRow("equipos") << "equipos" << "Cuando pase algo en mis equipos";
        QTest::newRow("desconocido") << "facturas" << "Aviso";
        // Kinds are matched with case. "Aviso" is the fallback title, which avisos() later uses to
        // detect a kind that should have been dropped.
        QTest::newRow("mayúsculas no valen") << "Soporte" << "Aviso";
    }
    void tituloAviso()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, titulo);
        QCOMPARE(Notificaciones::tituloAviso(tipo), titulo);
    }

    // The preferences reply, read by hand: a usable "tipos" replaces the switches, anything else
    // leaves them as they were (all on for a fresh screen, or "0111" after a first good load).
    void preferencias_data()
    {
        // "fresca" is expected when the body is the first one a screen loads, "trasOtra" when the
        // same screen has already loaded nuevo_dispositivo as off, that is "0111".
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("fresca");
        QTest::addColumn<QString>("trasOtra");
        // A good reply replaces the earlier state and is not merged into it: after "0111", turning
        // soporte off gives "1011" and not "0011", because a kind left out of the reply is on.
        QTest::newRow("uno apagado") << QByteArray(R"({"tipos":{"soporte":false}})") << "1011" << "1011";
        QTest::newRow("ids con guion bajo, tal cual") << QByteArray(R"({"tipos":{"nuevo_dispositivo":false,"equipos":true}})") << "0111"
                                                      << "0111";
        // An empty object is still a usable reply and turns everything back on, even after "0111".
        // A missing "tipos", in the next row, changes nothing.
        QTest::newRow("tipos vacío: todo encendido") << QByteArray(R"({"tipos":{}})") << "1111" << "1111";
        QTest::newRow("sin tipos") << QByteArray(R"({"otra":1})") << "1111" << "0111";
        // One value that is not a boolean rejects the whole reply: soporte stays on although its
        // own false was well formed.
        QTest::newRow("un valor de texto") << QByteArray(R"({"tipos":{"soporte":false,"equipos":"no"}})") << "1111" << "0111";
        QTest::newRow("tipos lista") << QByteArray(R"({"tipos":[false]})") << "1111" << "0111";
        QTest::newRow("cuerpo vacío") << QByteArray() << "1111" << "0111";
        QTest::newRow("no es JSON") << QByteArray("tipos") << "1111" << "0111";
    }
    void preferencias()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, fresca);
        QFETCH(QString, trasOtra);
        servicio->ponerNotificacionesWeb(cuerpo);
        Notificaciones pantalla({}, autorizadas);
        esperar(pantalla.cargar());
        QCOMPARE(interruptores(pantalla), fresca);

        // A second screen takes a good reply first, so that a body which must be ignored can be
        // told from one that resets the switches to on.
        Notificaciones otra({}, autorizadas);
        servicio->ponerNotificacionesWeb(R"({"tipos":{"nuevo_dispositivo":false}})");
        esperar(otra.cargar());
        servicio->ponerNotificacionesWeb(cuerpo);
        esperar(otra.cargar());
        QCOMPARE(interruptores(otra), trasOtra);
        // The permission does not come from the service, so it is shown even in the rows where the
        // preferences body is unusable.
        QCOMPARE(otra.permiso(), std::optional<QString>(QStringLiteral("Encendidas")));
    }

    // The notices list: known kinds only, four rows at most, the button enabled while any is unread.
    void avisos_data()
    {
        QTest::addColumn<QJsonArray>("respuesta");
        QTest::addColumn<int>("filas");
        QTest::addColumn<bool>("boton");
        QTest::addColumn<bool>("activo");

        QJsonArray seis;
        // Only the sixth notice is unread, and just four rows are shown. The button must still be
        // enabled, so the unread check has to cover the whole list and not the visible rows.
        for (int i = 1; i <= 6; ++i)
            seis.append(aviso(i, QStringLiteral("soporte"), i != 6));
        QTest::newRow("seis, el sexto sin leer") << seis << 4 << true << true;
        QJsonArray leidos;
        for (int i = 1; i <= 6; ++i)
            leidos.append(aviso(i, QStringLiteral("compartir"), true));
        QTest::newRow("seis leídos") << leidos << 4 << true << false;
        // The unread notice is of an unknown kind. It gets no row and must not enable the button
        // either, or the user would be asked to mark something the list does not show.
        QTest::newRow("tipo desconocido no cuenta")
            << QJsonArray{aviso(1, QStringLiteral("equipos"), true), aviso(2, QStringLiteral("facturas"), false)} << 1 << true << false;
        QTest::newRow("solo desconocidos") << QJsonArray{aviso(2, QStringLiteral("facturas"), false)} << 0 << false << false;
        // A notice without "leida" makes the whole reply unusable: the well-formed one before it
        // is dropped too, giving zero rows instead of one.
        QJsonObject sinLeida = aviso(2, QStringLiteral("soporte"), false);
        sinLeida.remove(QStringLiteral("leida"));
        QTest::newRow("uno sin leida: nada") << QJsonArray{aviso(1, QStringLiteral("soporte"), false), sinLeida} << 0 << false << false;
        QTest::newRow("vacío") << QJsonArray{} << 0 << false << false;
    }
    void avisos()
    {
        QFETCH(QJsonArray, respuesta);
        QFETCH(int, filas);
        QFETCH(bool, boton);
        QFETCH(bool, activo);
        servicio->ponerAvisosWeb(respuesta);
        Notificaciones pantalla({}, sinPedir);
        esperar(pantalla.cargar());
        QCOMPARE(pantalla.filasAvisos().size(), filas);
        // The screen is never shown here, so isVisible() would be false for all its children.
        // isVisibleTo() tells whether the widget would appear if the screen did. The button and
        // the empty text take turns: exactly one of them is visible.
        QCOMPARE(pantalla.botonMarcar()->isVisibleTo(&pantalla), boton);
        QCOMPARE(pantalla.textoVacio()->isVisibleTo(&pantalla), !boton);
        QCOMPARE(pantalla.botonMarcar()->isEnabled(), activo);
        QCOMPARE(pantalla.datoPermiso()->valor(), QStringLiteral("Sin pedir"));
        // Goes through the notices kept, not just the rows shown, so an unknown kind beyond the
        // fourth place would be caught as well.
        for (const auto& a : pantalla.avisos())
            QVERIFY(Notificaciones::tituloAviso(a.tipo) != QStringLiteral("Aviso"));
    }

    // A failed notices request empties the list; the permission is still read.
    void avisosFallidos()
    {
        servicio->ponerAvisosWeb(QJsonArray{aviso(1, QStringLiteral("soporte"), false)});
        Notificaciones pantalla({}, autorizadas);
        // Until the first load ends the permission is a dash, which keeps "not read yet" apart
        // from "Sin pedir".
        QCOMPARE(pantalla.datoPermiso()->valor(), QStringLiteral("—"));
        esperar(pantalla.cargar());
        QCOMPARE(pantalla.filasAvisos().size(), 1);
        // The first load filled one row, so the empty list after this failure shows that old
        // notices are cleared and not kept.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account/notices"), ServicioFalso::json(QJsonObject{}, 500));
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account/notifications"), ServicioFalso::json(QJsonObject{}, 500));
        esperar(pantalla.cargar());
        QVERIFY(pantalla.avisos().isEmpty());
        QVERIFY(pantalla.filasAvisos().isEmpty());
        QCOMPARE(pantalla.datoPermiso()->valor(), QStringLiteral("Encendidas"));
        // A failed load is not a failed change: cambio() reports only what the user tried to
        // alter.
        QVERIFY(!pantalla.cambio()->falla());
    }

    // A switch sends its kind alone, says nothing on success; refused, it says so and shows again
    // what the service keeps.
    void cambiarTipo_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<bool>("falla");
        QTest::addColumn<QString>("estados");
        QTest::newRow("bien") << 204 << false << "1101";
        // The refused switch goes back on, since the service still has compartir on. The 204 row
        // leaves it off, in third position.
        QTest::newRow("falla") << 500 << true << "1111";
    }
    void cambiarTipo()
    {
        QFETCH(int, estado);
        QFETCH(bool, falla);
        QFETCH(QString, estados);
        Notificaciones pantalla({}, autorizadas);
        esperar(pantalla.cargar());
        servicio->responder(QStringLiteral("PATCH"), QStringLiteral("/api/account/notifications"),
                            estado < 300 ? ServicioFalso::vacia(estado)
                                         : ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No se pudo.")}}, estado));
        auto* fila = pantalla.interruptor(QStringLiteral("compartir"));
        // The row's signal is raised by hand, without a click, so the new switch state has to come
        // from what is connected to that signal.
        emit fila->cambiado(false);
        // Waits for the request before waiting for the change to end. Otherwise the second wait
        // could pass before the change had begun.
        QTRY_VERIFY(!servicio->peticiones(QStringLiteral("PATCH"), QStringLiteral("/api/account/notifications")).isEmpty());
        QTRY_VERIFY(!pantalla.cambio()->ocupado());
        const auto peticiones = servicio->peticiones(QStringLiteral("PATCH"), QStringLiteral("/api/account/notifications"));
        QCOMPARE(peticiones.size(), 1);
        QCOMPARE(peticiones.first().json(),
                 (QJsonObject{{QStringLiteral("tipos"), QJsonObject{{QStringLiteral("compartir"), false}}}}));
        QCOMPARE(interruptores(pantalla), estados);
        // Index 2 is compartir. A kind absent from prefs() counts as on, the same rule the replies
        // follow.
        QCOMPARE(pantalla.prefs().value(QStringLiteral("compartir"), true), !!(estados.at(2) == u'1'));
        QCOMPARE(pantalla.cambio()->falla().has_value(), falla);
        auto* mensaje = pantalla.findChild<MensajeCambio*>();
        QVERIFY(mensaje);
        if (falla) {
            QVERIFY(mensaje->aviso());
            QCOMPARE(mensaje->aviso()->texto(), QStringLiteral("No se pudo."));
        } else {
            QVERIFY(!mensaje->aviso());
        }
        // Nothing is reloaded after a switch.
        QCOMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/account/notifications")).size(), 1);
    }

    // Switches clicked one after another, the first refused once, replies in order or not: every
    // switch ends showing what the service keeps, and a refusal is said until the next change.
    void rechazoNoQuedaEscondido_data()
    {
        QTest::addColumn<QStringList>("clics");
        QTest::addColumn<int>("primera");       // both replies held, this one answered first; -1: none held
        QTest::addColumn<int>("rechazado");     // which click is refused
        QTest::addColumn<QString>("entretanto"); // shown while both replies are held
        QTest::addColumn<QString>("estados");
        QTest::addColumn<bool>("dicho");
        // With no replies held, each click is finished before the next. The second change succeeds
        // and so clears the refusal of the first: compartir is back on and soporte is off.
        QTest::newRow("rechazado, luego otro") << QStringList{"compartir", "soporte"} << -1 << 0 << "" << "1011" << false;
        // Here soporte is answered first, and the refusal of compartir arrives last. "1001" shows
        // both moves while they wait, then only compartir returns to on, and the refusal stays on
        // screen.
        QTest::newRow("rechazado, luego otro que responde antes")
            << QStringList{"compartir", "soporte"} << 1 << 0 << "1001" << "1011" << true;
        // The refusal puts compartir back on, so the second click is again a move to off, and this
        // one is taken. Were the switch left off after the refusal, the second click would turn it
        // on.
        QTest::newRow("rechazado, luego el mismo") << QStringList{"compartir", "compartir"} << -1 << 0 << "" << "1101" << false;
        // The first is taken but answers after the second's refusal: the switch shows what the first left.
        QTest::newRow("el mismo: tomado tarde, el siguiente rechazado")
            << QStringList{"compartir", "compartir"} << 1 << 1 << "1111" << "1101" << true;
        // Both held, answered in the order sent: the refusal comes once the next move is on its
        // way, and that move's success leaves nothing refused to say.
        QTest::newRow("el mismo: rechazado tarde, el siguiente tomado")
            << QStringList{"compartir", "compartir"} << 0 << 0 << "1111" << "1111" << false;
        // The second click, back to on, is taken first. The refusal of the earlier move to off
        // then concerns a state the user has already left, so the switch stays on and no message
        // remains.
        QTest::newRow("el mismo: tomado antes que el rechazo anterior")
            << QStringList{"compartir", "compartir"} << 1 << 0 << "1111" << "1111" << false;
    }
    void rechazoNoQuedaEscondido()
    {
        QFETCH(QStringList, clics);
        QFETCH(int, primera);
        const bool desordenadas = primera >= 0;
        QFETCH(int, rechazado);
        QFETCH(QString, entretanto);
        QFETCH(QString, estados);
        QFETCH(bool, dicho);
        const QString ruta = QStringLiteral("/api/account/notifications");
        Notificaciones pantalla({}, autorizadas);
        pantalla.resize(900, 760);
        pantalla.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pantalla));
        // No load is called here: showing the screen starts it. Both waits let it end before the
        // clicks, so that the load and the changes do not overlap in this test.
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("GET"), ruta).size(), 1);
        QTRY_COMPARE(pantalla.datoPermiso()->valor(), QStringLiteral("Encendidas"));
        if (desordenadas)
            servicio->retenerRespuestas(QStringLiteral("PATCH"), ruta);
        for (qsizetype i = 0; i < clics.size(); ++i) {
            // The one-time refusal is set just before its click, and the loop waits for each
            // request to arrive before going on. That ties the refusal to the chosen click and
            // fixes the order of the held replies.
            if (i == rechazado)
                servicio->rechazarUnaVez(QStringLiteral("PATCH"), ruta,
                                         ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No se pudo.")}}, 500));
            QTest::mouseClick(pantalla.interruptor(clics.at(i))->interruptor(), Qt::LeftButton);
            QTRY_COMPARE(servicio->peticiones(QStringLiteral("PATCH"), ruta).size(), i + 1);
            if (!desordenadas)
                QTRY_VERIFY(!pantalla.cambio()->ocupado());
        }
        if (desordenadas) {
            QCOMPARE(interruptores(pantalla), entretanto);
            // One reply at a time, each waited for: the second of two replies sent together may
            // reach the console first.
            servicio->soltarRespuesta(primera);
            // One reply is still held at this point, so ocupado() being false does not mean that
            // no request is outstanding.
            QTRY_VERIFY(!pantalla.cambio()->ocupado());
            // Counts the change signals that carry a refusal. The connection is made before the
            // last reply is let go, so a refusal that is cleared at once is still seen. guardia
            // ends the connection when the block closes, before the counter captured by reference
            // goes away.
            int fallasDichas = 0;
            QObject guardia;
            connect(pantalla.cambio(), &Cambio::cambio, &guardia, [&] { fallasDichas += pantalla.cambio()->falla().has_value(); });
            // The index is a place among the replies still held. Whichever was released first, the
            // one left is now at 0.
            servicio->soltarRespuesta(0);
            // A refusal answered last is waited for even when it leaves nothing to see.
            if (rechazado != primera)
                QTRY_VERIFY(fallasDichas > 0);
        }
        // Waits, because a last reply that is a success has not been waited for in the block
        // above.
        QTRY_COMPARE(interruptores(pantalla), estados);
        QTRY_COMPARE(pantalla.cambio()->falla().has_value(), dicho);
        QVERIFY(!pantalla.cambio()->ocupado());
        // The service's view: a kind it leaves out is on.
        const QJsonObject tipos = QJsonDocument::fromJson(servicio->notificacionesWeb()).object().value(QStringLiteral("tipos")).toObject();
        QString delServicio;
        for (const auto& t : Notificaciones::tipos())
            delServicio += tipos.value(t.id).toBool(true) ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(interruptores(pantalla), delServicio);
        auto* mensaje = pantalla.findChild<MensajeCambio*>();
        QVERIFY(mensaje);
        // The inner notice exists only while there is something to say, so the pointer itself is
        // the check, and its text may be read only when dicho is true.
        QCOMPARE(mensaje->aviso() != nullptr, dicho);
        if (dicho)
            QCOMPARE(mensaje->aviso()->texto(), QStringLiteral("No se pudo."));
        QCOMPARE(pantalla.cambio()->falla().has_value(), dicho);
    }

    // A load that was on its way when the user flipped a switch does not flip it back.
    void cargaTardiaNoPisaInterruptor()
    {
        servicio->ponerNotificacionesWeb(R"({"tipos": {"compartir": true, "equipos": true}})");
        Notificaciones pantalla({}, autorizadas);
        // Bodies are held only until the GET has arrived. The hold is then lifted for later
        // requests, so the PATCH is answered in full while the load remains pending.
        servicio->retenerCuerpos(0);
        auto carga = pantalla.cargar();
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/account/notifications")).size(), 1);
        servicio->retenerCuerpos(std::nullopt);
        emit pantalla.interruptor(QStringLiteral("compartir"))->cambiado(false);
        // This wait covers the PATCH only if the change is already marked busy when the signal
        // returns.
        QTRY_VERIFY(!pantalla.cambio()->ocupado());
        // The PATCH carries compartir alone, and the service keeps equipos as it was.
        QCOMPARE(QJsonDocument::fromJson(servicio->notificacionesWeb()).object().value(QStringLiteral("tipos")).toObject(),
                 (QJsonObject{{QStringLiteral("compartir"), false}, {QStringLiteral("equipos"), true}}));
        servicio->soltarCuerpos();
        // The task can only be moved, not copied. Waiting for it makes sure the late reply has
        // been handled before the switches are read.
        esperar(std::move(carga));
        // If the late load overwrote the user's change, the third position would be on again and
        // this would read "1111".
        QCOMPARE(interruptores(pantalla), QStringLiteral("1101"));
        // A later load shows the service's view, which is the user's.
        esperar(pantalla.cargar());
        QCOMPARE(interruptores(pantalla), QStringLiteral("1101"));
    }

    // "Marcar todo como leído": "Guardado." and a reload on success; the list stays on failure.
    void marcarTodo_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<bool>("activoDespues");
        QTest::newRow("bien") << 204 << "Guardado." << false;
        QTest::newRow("falla") << 500 << "No se pudo." << true;
    }
    void marcarTodo()
    {
        QFETCH(int, estado);
        QFETCH(QString, mensaje);
        QFETCH(bool, activoDespues);
        servicio->ponerAvisosWeb(QJsonArray{aviso(1, QStringLiteral("soporte"), false), aviso(2, QStringLiteral("equipos"), true)});
        // Only the failure is scripted. On success the fake's own handling must mark the notices
        // as read, since the reload is what disables the button.
        if (estado >= 300)
            servicio->responder(QStringLiteral("POST"), QStringLiteral("/api/account/notices/read"),
                                ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No se pudo.")}}, estado));
        Notificaciones pantalla({}, autorizadas);
        esperar(pantalla.cargar());
        QVERIFY(pantalla.botonMarcar()->isEnabled());
        esperar(pantalla.marcarTodo());
        const auto post = servicio->peticiones(QStringLiteral("POST"), QStringLiteral("/api/account/notices/read"));
        QCOMPARE(post.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(post.first().cuerpo).object(), QJsonObject());
        // object() also gives an empty object for a body that is missing or is not JSON. This
        // check is what proves that "{}" was really sent.
        QVERIFY(QJsonDocument::fromJson(post.first().cuerpo).isObject());
        auto* salida = pantalla.findChild<MensajeCambio*>()->aviso();
        QVERIFY(salida);
        QCOMPARE(salida->texto(), mensaje);
        QCOMPARE(pantalla.botonMarcar()->isEnabled(), activoDespues);
        // One GET belongs to the first load. Success adds a second one to both addresses, because
        // the reload covers the whole screen, while a refusal adds none.
        QCOMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/account/notices")).size(), activoDespues ? 1 : 2);
        QCOMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/account/notifications")).size(), activoDespues ? 1 : 2);
    }

    // The cards side by side only from 660 wide.
    void ancho_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("ancha");
        QTest::newRow("ancha") << 900 << true;
        QTest::newRow("estrecha") << 520 << false;
    }
    void ancho()
    {
        QFETCH(int, ancho);
        QFETCH(bool, ancha);
        Notificaciones pantalla({}, autorizadas);
        pantalla.resize(ancho, 900);
        pantalla.show();
        // Waits, since the arrangement follows from resize and show events that may be handled
        // later.
        QTRY_COMPARE(pantalla.ancha(), ancha);
    }

    // The coming-soon screens: the providers in order, the wallet's values, nothing tappable.
    void conectadas()
    {
        AjusteConectadas pantalla({});
        QCOMPARE(AjusteConectadas::proveedores(), (QStringList{"Google", "GitHub", "Apple"}));
        QCOMPARE(pantalla.filas().size(), 3);
        for (qsizetype i = 0; i < 3; ++i) {
            const auto& d = pantalla.filas().at(i)->datos();
            QCOMPARE(d.titulo, AjusteConectadas::proveedores().at(i));
            // The description is built from the title, for example "Entra a Tavro con tu cuenta de
            // Google."
            QCOMPARE(*d.desc, QStringLiteral("Entra a Tavro con tu cuenta de ") + d.titulo + QStringLiteral("."));
            QCOMPARE(d.valor, std::optional<QString>(QStringLiteral("Pronto")));
            QVERIFY(!pantalla.filas().at(i)->muestraFlecha());
        }
        QVERIFY(pantalla.findChildren<BotonBase*>().size() == 1); // only the back button
    }
    void pagos_data()
    {
        QTest::addColumn<int>("fila");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<std::optional<QString>>("valor");
        QTest::newRow("métodos") << 0 << "Métodos de pago" << std::optional<QString>(QStringLiteral("Pronto"));
        QTest::newRow("saldo") << 1 << "Saldo" << std::optional<QString>(QStringLiteral("0 créditos"));
        // No value is different from an empty one: the row then hides its value label, which
        // muestraValor() checks below.
        QTest::newRow("facturas, sin valor") << 2 << "Facturas" << std::optional<QString>();
    }
    void pagos()
    {
        QFETCH(int, fila);
        QFETCH(QString, titulo);
        QFETCH(std::optional<QString>, valor);
        AjustePagos pantalla({});
        QCOMPARE(pantalla.filas().size(), 3);
        FilaAjuste* f = pantalla.filas().at(fila);
        QCOMPARE(f->datos().titulo, titulo);
        QCOMPARE(f->datos().valor, valor);
        QCOMPARE(f->muestraValor(), valor.has_value());
        QVERIFY(!f->muestraFlecha());
        // The single button is the one for going back, as in conectadas(), so none of the three
        // rows contains a button.
        QCOMPARE(pantalla.findChildren<BotonBase*>().size(), 1);
    }

    // The builder's screens, and the notifications wide and narrow: every text in view shown whole, in light and dark.
    void capturas()
    {
        servicio->ponerNotificacionesWeb(R"({"tipos":{"soporte":false}})");
        QJsonArray seis;
        const QStringList tipos{"nuevo_dispositivo", "equipos", "compartir", "soporte", "equipos", "soporte"};
        // Even positions are unread and odd ones read, so the four visible rows show both looks,
        // and between them all four known kinds.
        for (int i = 0; i < 6; ++i)
            seis.append(aviso(i + 1, tipos.at(i), i % 2 == 1));
        servicio->ponerAvisosWeb(seis);

        VistaAjustes hoja(nullptr, nullptr, {}, [] {});
        hoja.resize(900, 1000);
        hoja.show();
        const QList<QPair<Ajuste::Caso, QString>> pantallas{
            {Ajuste::Caso::notificaciones, QStringLiteral("notificaciones")},
            {Ajuste::Caso::conectadas, QStringLiteral("conectadas")},
            {Ajuste::Caso::pagos, QStringLiteral("pagos")},
        };
        // Each screen is pushed onto the same sheet, captured and taken off again, so the next one
        // starts from the same base.
        for (const auto& [caso, nombre] : pantallas) {
            hoja.empujar(Ajuste::de(caso));
            // A fixed pause, because nothing here tells when the pushed screen has finished
            // loading and moving into place.
            QTest::qWait(1400);
            verificarCaptura(&hoja, QStringLiteral("ajuste-") + nombre, textosEnVista<TextoAjuste>(&hoja));
            hoja.atrasAjustes();
        }

        Notificaciones estrecha({}, autorizadas);
        // 520 is below the 660 limit, so the cards are stacked, and the extra height gives them
        // room.
        estrecha.resize(520, 1300);
        estrecha.show();
        esperar(estrecha.cargar());
        QTest::qWait(1400);
        verificarCaptura(&estrecha, QStringLiteral("ajuste-notificaciones-estrecha"), textosEnVista<TextoAjuste>(&estrecha));
    }
};

// Widgets need a QApplication, which this macro creates before running the tests. The moc output
// is included below it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(PruebaAjustesAvisos)
#include "PruebaAjustesAvisos.moc"
