/*
 * Checks the usage-time and account-security settings screens, from the pure functions that turn
 * figures into texts, bars and warnings up to whole widgets that load from a fake service. The
 * widget tests script the replies, build a screen, wait for its load and read back what it holds
 * and shows. The fake service and the web session are shared, so init resets both before each
 * test. Functions tested directly get a fixed instant or date, and the zone is pinned at the
 * start, because the expected texts name local days. The last test compares captures of both
 * screens.
 */
#include "design/Aviso.h"
#include "design/FilaBarra.h"
#include "design/Fuentes.h"
#include "design/Interruptor.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "settings/AjusteSeguridad.h"
#include "settings/AjusteTiempo.h"
#include "settings/EstiloFila.h"
#include "settings/VistaAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/FilaInterruptor.h"
#include "settings/base/MensajeCambio.h"
#include "settings/base/TextoAjuste.h"
#include "support/RevisarCaptura.h"
#include "support/Esperar.h"
#include "support/ServicioFalso.h"

#include <QJsonArray>
#include <QtTest>

#include <ctime>

namespace {

using Dia = AjusteTiempo::Tiempo::Dia;
using PorSeccion = AjusteTiempo::Tiempo::PorSeccion;
using FilaSeccion = AjusteTiempo::FilaSeccion;
using Seguridad = AjusteSeguridad::Datos;

// Noon UTC is 08:00 of the same day in the pinned zone, so going back whole days from here lands
// on the same calendar date in UTC and locally.
const QDateTime kAhora(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

// Gives UTC text with a final Z and no fraction, the form the password check can read. With 864000
// (10 days) it gives 2025-05-22T12:00:00Z.
QString haceSegundos(qint64 segundos)
{
    return kAhora.addSecs(-segundos).toString(Qt::ISODate);
}

// Builds a complete reply with camel-case keys. Tests that need a snake-case or broken reply start
// from this one and change single fields.
QJsonObject tiempoJson(const QJsonArray& porDia, const QJsonArray& porSeccion, qint64 hoy, double promedio, bool medir)
{
    return QJsonObject{{QStringLiteral("porDia"), porDia},   {QStringLiteral("porSeccion"), porSeccion},
                       {QStringLiteral("hoy"), hoy},         {QStringLiteral("promedio"), promedio},
                       {QStringLiteral("medir"), medir}};
}

QJsonObject seccion(const QString& clave, qint64 segundos)
{
    return QJsonObject{{QStringLiteral("seccion"), clave}, {QStringLiteral("segundos"), segundos}};
}

} // namespace

// Qt Test runs the private slots in order. A slot ending in _data fills the table for the slot of
// the same name without the suffix, which then runs once per row.
class PruebaAjustesUso : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;

private slots:
    void initTestCase()
    {
        // The chart's days are local calendar days: pin the zone.
        qputenv("TZ", "America/Puerto_Rico");
        // Makes the C library read the new TZ; without it, local conversions could keep the zone
        // the process started with. Puerto Rico has no daylight saving, so the offset is UTC−4 for
        // the March and the June dates alike.
        tzset();
        registrarFuentes();
        servicio = new ServicioFalso(this);
    }
    // Runs before each data row too, so a reply scripted for one row can't reach the next. The
    // session is opened after the clearing so that the service still knows it when the test
    // begins.
    void init()
    {
        servicio->limpiar();
        API::ponerSesionWeb(servicio->abrirSesionWeb());
        API::ponerAlExpirar({});
    }

    // Whole minutes are counted and leftover seconds dropped: 3959 s is 1 h and 359 s, which holds
    // 5 full minutes. A zero minutes part is left out after the hours, and hours don't roll over
    // into days: 90061 s is 25 h and 61 s, so "25 h 1 min".
    void duracion_data()
    {
        QTest::addColumn<qint64>("segundos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("cero") << qint64(0) << "0 min";
        QTest::newRow("segundos sueltos") << qint64(59) << "0 min";
        QTest::newRow("un minuto") << qint64(60) << "1 min";
        QTest::newRow("sin horas") << qint64(3599) << "59 min";
        QTest::newRow("una hora, sin minutos") << qint64(3600) << "1 h";
        QTest::newRow("hora y minutos") << qint64(3900) << "1 h 5 min";
        QTest::newRow("segundos fuera") << qint64(3959) << "1 h 5 min";
        QTest::newRow("más de un día") << qint64(90061) << "25 h 1 min";
    }
    void duracion()
    {
        QFETCH(qint64, segundos);
        QFETCH(QString, texto);
        QCOMPARE(AjusteTiempo::duracion(segundos), texto);
    }

    // An instant read as the local calendar day (UTC−4 here).
    void hoyLocal_data()
    {
        QTest::addColumn<QDateTime>("ahora");
        QTest::addColumn<QDate>("dia");
        // 02:00 UTC less four hours is 22:00 on the 5th; taking the UTC date would give the 6th
        // and fail this row.
        QTest::newRow("madrugada UTC, víspera local") << QDateTime(QDate(2025, 3, 6), QTime(2, 0), Qt::UTC) << QDate(2025, 3, 5);
        QTest::newRow("mediodía") << QDateTime(QDate(2025, 3, 6), QTime(16, 0), Qt::UTC) << QDate(2025, 3, 6);
    }
    void hoyLocal()
    {
        QFETCH(QDateTime, ahora);
        QFETCH(QDate, dia);
        QCOMPARE(AjusteTiempo::hoyLocal(ahora), dia);
    }

    // The seven values oldest first, and the bars they give (scale at least 60).
    void semana_data()
    {
        QTest::addColumn<QList<Dia>>("porDia");
        QTest::addColumn<QList<qint64>>("valores");
        QTest::addColumn<QList<qreal>>("altos");
        // A bar has a minimum height of 4, so an empty day still shows; the largest value reaches
        // 90 when it is 60 s or more.
        const QList<qreal> bajos{4, 4, 4, 4, 4, 4, 4};
        QTest::newRow("vacío") << QList<Dia>{} << QList<qint64>{0, 0, 0, 0, 0, 0, 0} << bajos;
        // With one value under a minute the scale stays at 60: 30 / 60 × 90 = 45.
        QTest::newRow("30 s hoy") << QList<Dia>{{"2025-03-10", 30}} << QList<qint64>{0, 0, 0, 0, 0, 0, 30}
                                 << QList<qreal>{4, 4, 4, 4, 4, 4, 45};
        QTest::newRow("una hora hace tres días") << QList<Dia>{{"2025-03-07", 3600}} << QList<qint64>{0, 0, 0, 3600, 0, 0, 0}
                                                << QList<qreal>{4, 4, 4, 90, 4, 4, 4};
        // The 3rd and the 11th lie one day outside the week of 4 to 10 March. Their 9000 s must
        // not reach the scale either, or the 60 s of the 4th would fall short of 90.
        QTest::newRow("fuera de la semana") << QList<Dia>{{"2025-03-03", 9000}, {"2025-03-11", 9000}, {"2025-03-04", 60}}
                                            << QList<qint64>{60, 0, 0, 0, 0, 0, 0} << QList<qreal>{90, 4, 4, 4, 4, 4, 4};
        // The 9th keeps its first entry, 120, neither the later 600 nor the sum 720. The scale is
        // then 240, and 120 / 240 × 90 = 45.
        QTest::newRow("el primero de un día repetido") << QList<Dia>{{"2025-03-09", 120}, {"2025-03-09", 600}, {"2025-03-10", 240}}
                                                      << QList<qint64>{0, 0, 0, 0, 0, 120, 240} << QList<qreal>{4, 4, 4, 4, 4, 45, 90};
        // 2 / 60 × 90 = 3, which is below the minimum and is raised to 4.
        QTest::newRow("poco, escala 60") << QList<Dia>{{"2025-03-10", 2}} << QList<qint64>{0, 0, 0, 0, 0, 0, 2} << bajos;
    }
    void semana()
    {
        QFETCH(QList<Dia>, porDia);
        QFETCH(QList<qint64>, valores);
        QFETCH(QList<qreal>, altos);
        const QDate hoy(2025, 3, 10);
        QCOMPARE(AjusteTiempo::diasSemana(hoy).first(), QDate(2025, 3, 4));
        QCOMPARE(AjusteTiempo::diasSemana(hoy).last(), hoy);
        const QList<qint64> leidos = AjusteTiempo::valoresSemana(porDia, hoy);
        QCOMPARE(leidos, valores);
        QList<qreal> calculados;
        // The scale comes from the seven values already picked, not from the raw list, so dropped
        // and repeated entries have no say in it.
        for (qint64 v : leidos)
            calculados.append(AjusteTiempo::altoBarra(v, AjusteTiempo::escala(leidos)));
        QCOMPARE(calculados, altos);
    }

    // 10 March 2025 is a Monday, so the week starts on a Tuesday: martes and miércoles both give
    // M, and lunes closes the string.
    void letras()
    {
        QString letras;
        for (const QDate& d : AjusteTiempo::diasSemana(QDate(2025, 3, 10)))
            letras += AjusteTiempo::letraDia(d);
        QCOMPARE(letras, QStringLiteral("MMJVSDL"));
    }

    // The first four sections, each against the largest of all; unknown keys as they are.
    void secciones_data()
    {
        QTest::addColumn<QList<PorSeccion>>("porSeccion");
        QTest::addColumn<QList<FilaSeccion>>("filas");
        QTest::newRow("vacío") << QList<PorSeccion>{} << QList<FilaSeccion>{};
        // The largest, 200, is in sixth place and gets no row, yet it sets the proportions: 100 /
        // 200 = 0.5, 50 / 200 = 0.25, 25 / 200 = 0.125. The order of the reply is kept, so these
        // are the first four and not the four largest.
        QTest::newRow("seis, el mayor sin mostrar")
            << QList<PorSeccion>{{"inicio", 100}, {"llaves", 50}, {"docs", 25}, {"otra", 0}, {"ajustes", 10}, {"cuentas", 200}}
            << QList<FilaSeccion>{{"inicio", "Inicio", 0.5}, {"llaves", "API keys", 0.25}, {"docs", "Documentación", 0.125}, {"otra", "Otras", 0}};
        QTest::newRow("clave desconocida") << QList<PorSeccion>{{"juegos", 30}, {"playground", 60}}
                                           << QList<FilaSeccion>{{"juegos", "juegos", 0.5}, {"playground", "Playground", 1}};
        // With a largest value of 0 there is nothing to divide by; the share has to come out as 0.
        QTest::newRow("todo en cero: barras vacías") << QList<PorSeccion>{{"inicio", 0}, {"cuentas", 0}}
                                                     << QList<FilaSeccion>{{"inicio", "Inicio", 0}, {"cuentas", "Cuentas", 0}};
    }
    void secciones()
    {
        QFETCH(QList<PorSeccion>, porSeccion);
        QFETCH(QList<FilaSeccion>, filas);
        QCOMPARE(AjusteTiempo::filasSecciones(porSeccion), filas);
    }

    // The reply in either key case; one bad field fails it, and a failed first load shows why.
    void cargar_data()
    {
        QTest::addColumn<QJsonObject>("respuesta");
        QTest::addColumn<bool>("lee");
        // The average is cut to whole seconds: 3659.9 reads as 3659 and shows "1 h", while
        // rounding to 3660 would show "1 h 1 min".
        const QJsonObject bien = tiempoJson({}, QJsonArray{seccion("inicio", 10)}, 3900, 3659.9, true);
        QTest::newRow("camello") << bien << true;
        // Only the two compound keys change between the styles; the single-word ones are the same
        // in both.
        QJsonObject serpiente = bien;
        serpiente.remove(QStringLiteral("porDia"));
        serpiente.remove(QStringLiteral("porSeccion"));
        serpiente.insert(QStringLiteral("por_dia"), QJsonArray{});
        serpiente.insert(QStringLiteral("por_seccion"), QJsonArray{seccion("inicio", 10)});
        QTest::newRow("serpiente") << serpiente << true;
        QJsonObject sinMedir = bien;
        sinMedir.remove(QStringLiteral("medir"));
        QTest::newRow("sin medir") << sinMedir << false;
        // A number sent as text is not converted; it counts as a bad field.
        QJsonObject hoyTexto = bien;
        hoyTexto.insert(QStringLiteral("hoy"), QStringLiteral("3900"));
        QTest::newRow("hoy de texto") << hoyTexto << false;
        // One broken entry inside the list fails the whole reply; it is not skipped to keep the
        // rest.
        QJsonObject diaMalo = bien;
        diaMalo.insert(QStringLiteral("porDia"), QJsonArray{QJsonObject{{QStringLiteral("dia"), QStringLiteral("2025-03-10")}}});
        QTest::newRow("día sin segundos") << diaMalo << false;
    }
    void cargar()
    {
        QFETCH(QJsonObject, respuesta);
        QFETCH(bool, lee);
        servicio->ponerTiempoWeb(respuesta);
        AjusteTiempo pantalla({});
        esperar(pantalla.cargar());
        QCOMPARE(pantalla.datos().has_value(), lee);
        // The screen is never shown here, so isVisible would be false in any case; isVisibleTo
        // tells whether the loading panel would appear once its screen did.
        QCOMPARE(pantalla.cargando()->isVisibleTo(&pantalla), !lee);
        QCOMPARE(pantalla.cargando()->falla().has_value(), !lee);
        if (lee) {
            QCOMPARE(pantalla.textosTiles(), (QStringList{"1 h 5 min", "1 h"}));
            QVERIFY(pantalla.tarjetaSecciones());
            QCOMPARE(pantalla.interruptor()->activo(), true);
        }
        // Checked on the failing rows as well, since the request goes out before the reply can be
        // judged.
        QCOMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/account/usage-time")).first().consulta.queryItemValue("days"),
                 QStringLiteral("7"));
    }

    // "Por sección" only with sections; a failed reload keeps the figures and says nothing.
    void recargar()
    {
        servicio->ponerTiempoWeb(tiempoJson({}, {}, 0, 0, false));
        AjusteTiempo pantalla({});
        esperar(pantalla.cargar());
        QVERIFY(!pantalla.tarjetaSecciones());
        QCOMPARE(pantalla.textosTiles(), (QStringList{"0 min", "0 min"}));
        QJsonArray seis;
        // Six sections, so that the count of four bars below proves the cut.
        for (int i = 0; i < 6; ++i)
            seis.append(seccion(QStringLiteral("s%1").arg(i), 10 * (i + 1)));
        servicio->ponerTiempoWeb(tiempoJson({}, seis, 60, 0, false));
        esperar(pantalla.cargar());
        QVERIFY(pantalla.tarjetaSecciones());
        QCOMPARE(pantalla.tarjetaSecciones()->findChildren<FilaBarra*>().size(), 4);
        // From here the same GET answers 500, so the third load fails with the figures of the
        // second still in the screen.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account/usage-time"),
                            ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Caído.")}}, 500));
        esperar(pantalla.cargar());
        // These are the second load's figures: 60 s today and an average of 0. The loading panel
        // stays hidden because there is data to show.
        QCOMPARE(pantalla.textosTiles(), (QStringList{"1 min", "0 min"}));
        QVERIFY(!pantalla.cargando()->isVisibleTo(&pantalla));
        QCOMPARE(pantalla.falla(), std::optional<QString>(QStringLiteral("Caído.")));
    }

    // The switch sends its value, follows the reply, and keeps its value on failure.
    void medir_data()
    {
        QTest::addColumn<bool>("inicial");
        QTest::addColumn<bool>("falla");
        QTest::newRow("apagar") << true << false;
        QTest::newRow("encender") << false << false;
        QTest::newRow("falla") << true << true;
    }
    void medir()
    {
        QFETCH(bool, inicial);
        QFETCH(bool, falla);
        servicio->ponerTiempoWeb(tiempoJson({}, {}, 120, 60, inicial));
        // Only the PATCH is made to fail; the GET still works, so the screen has loaded data and a
        // switch to fall back on.
        if (falla)
            servicio->responder(QStringLiteral("PATCH"), QStringLiteral("/api/account/usage-time"),
                                ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No se pudo.")}}, 500));
        AjusteTiempo pantalla({});
        esperar(pantalla.cargar());
        esperar(pantalla.cambiarMedir(!inicial));
        const auto patch = servicio->peticiones(QStringLiteral("PATCH"), QStringLiteral("/api/account/usage-time"));
        QCOMPARE(patch.size(), 1);
        // The body carries the new value alone, and the query asks for the same seven days as the
        // load.
        QCOMPARE(patch.first().json(), (QJsonObject{{QStringLiteral("medir"), !inicial}}));
        QCOMPARE(patch.first().consulta.queryItemValue("days"), QStringLiteral("7"));
        // A refused save leaves the starting value, both in the data and on the switch, and the
        // service's own text goes into the message.
        const bool ahora = falla ? inicial : !inicial;
        QCOMPARE(pantalla.datos()->medir, ahora);
        QCOMPARE(pantalla.interruptor()->activo(), ahora);
        auto* salida = pantalla.findChild<MensajeCambio*>()->aviso();
        QVERIFY(salida);
        QCOMPARE(salida->texto(), falla ? QStringLiteral("No se pudo.") : QStringLiteral("Guardado."));
    }

    // Two clicks while the first save is on its way, the second refused once, the replies in
    // either order: the switch shows what the first save left at the service.
    void medirDosVecesConRechazo_data()
    {
        QTest::addColumn<int>("primera"); // the held reply answered first
        QTest::newRow("el rechazo responde antes") << 1;
        QTest::newRow("el rechazo responde después") << 0;
    }
    void medirDosVecesConRechazo()
    {
        QFETCH(int, primera);
        const QString ruta = QStringLiteral("/api/account/usage-time");
        servicio->ponerTiempoWeb(tiempoJson({}, {}, 120, 60, true));
        AjusteTiempo pantalla({});
        pantalla.resize(900, 900);
        // Showing the screen starts a load by itself. Counting the reads beforehand lets the test
        // wait for exactly that one, so that its reply doesn't arrive between the clicks.
        const auto lecturas = servicio->peticiones(QStringLiteral("GET"), ruta).size();
        pantalla.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pantalla));
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("GET"), ruta).size(), lecturas + 1);
        QTRY_VERIFY(pantalla.datos() && pantalla.interruptor() && pantalla.interruptor()->activo());
        // The user clicks the switch once it is on screen: the rebuilt page is laid out a turn later.
        QTRY_VERIFY(pantalla.interruptor()->interruptor()->isVisible());
        // Holds only the PATCH replies, which keeps both saves pending until the test lets them go
        // one at a time.
        servicio->retenerRespuestas(QStringLiteral("PATCH"), ruta);
        QTest::mouseClick(pantalla.interruptor()->interruptor(), Qt::LeftButton);
        QTRY_COMPARE(servicio->respuestasRetenidas(), 1);
        // Set once the first save has reached the service and its reply is held, so the refusal
        // falls on the second click. The first save has then already turned measuring off there.
        servicio->rechazarUnaVez(QStringLiteral("PATCH"), ruta,
                                 ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No se pudo.")}}, 500));
        QTest::mouseClick(pantalla.interruptor()->interruptor(), Qt::LeftButton);
        QTRY_COMPARE(servicio->respuestasRetenidas(), 2);
        // One reply at a time: two sent together may arrive in either order.
        int fin = 0;
        // Context object for the connection. Declared after fin and the screen, it is destroyed
        // before them, so the lambda can't run once fin is gone.
        QObject guardia;
        // Counts the signals that find the change no longer busy, which marks the end of one save.
        connect(pantalla.cambio(), &Cambio::cambio, &guardia, [&] { fin += !pantalla.cambio()->ocupado(); });
        // Index 1 lets the refusal out first, index 0 the accepted save. One reply remains in
        // either case, and it is then at index 0.
        servicio->soltarRespuesta(primera);
        QTRY_VERIFY(fin > 0);
        servicio->soltarRespuesta(0);
        servicio->dejarDeRetener();
        // Measuring began on and the only accepted save turned it off, so both orders must end at
        // off. Restoring the value seen before the second click, or before the first, must not win
        // over it.
        QTRY_VERIFY(!pantalla.datos()->medir);
        QVERIFY(!pantalla.interruptor()->activo());
    }

    // A reload asked before the switch was saved answers the old value: the saved one stays.
    void medirTrasRecargaTardia()
    {
        servicio->ponerTiempoWeb(tiempoJson({}, {}, 120, 60, true));
        AjusteTiempo pantalla({});
        esperar(pantalla.cargar());
        // Holds the body of the reload about to start. The load above has finished, so it isn't
        // affected.
        servicio->retenerCuerpos(0);
        auto recarga = pantalla.cargar();
        // Waits until the second read has reached the service; otherwise the save could overtake
        // it and the reload would no longer be the older request.
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/account/usage-time")).size(), 2);
        // Stops holding new replies so that the save can finish, while the reload's body stays
        // held until soltarCuerpos.
        servicio->retenerCuerpos(std::nullopt);
        esperar(pantalla.cambiarMedir(false));
        QVERIFY(!pantalla.interruptor()->activo());
        servicio->soltarCuerpos();
        // The late reply must be fully processed before the checks, or they would pass without
        // having tested it.
        esperar(std::move(recarga));
        QCOMPARE(pantalla.datos()->medir, false);
        QVERIFY(!pantalla.interruptor()->activo());
    }


    // The password check against the moment of drawing, and the row's text.
    void clave_data()
    {
        QTest::addColumn<std::optional<QString>>("cambiada");
        QTest::addColumn<bool>("revisa");
        QTest::addColumn<QString>("texto");
        const qint64 dia = 86400;
        // A missing date counts as something to review, the same as an old one.
        QTest::newRow("sin registro") << std::optional<QString>() << true << "No tenemos registro de cuándo la cambiaste.";
        QTest::newRow("hace 400 días") << std::optional<QString>(haceSegundos(400 * dia)) << true
                                       << "La cambiaste el 27 de abril de 2024: hace más de un año. Cámbiala.";
        // The limit itself still passes; one second more, in the next row, asks for a review. Both
        // instants fall on 1 June 2024, so only the wording differs.
        QTest::newRow("justo un año") << std::optional<QString>(haceSegundos(AjusteSeguridad::unAno)) << false
                                      << "Cambiada el 1 de junio de 2024.";
        QTest::newRow("un año y un segundo") << std::optional<QString>(haceSegundos(AjusteSeguridad::unAno + 1)) << true
                                             << "La cambiaste el 1 de junio de 2024: hace más de un año. Cámbiala.";
        QTest::newRow("hace 10 días") << std::optional<QString>(haceSegundos(10 * dia)) << false << "Cambiada el 22 de mayo de 2025.";
        // Text that can't be read as date, time and zone without a fraction is treated like a
        // missing record, and so asks for a review.
        QTest::newRow("sin hora: ilegible") << std::optional<QString>(QStringLiteral("2025-05-22")) << true
                                            << "No tenemos registro de cuándo la cambiaste.";
        QTest::newRow("con fracción: ilegible") << std::optional<QString>(QStringLiteral("2025-05-22T12:00:00.500Z")) << true
                                                << "No tenemos registro de cuándo la cambiaste.";
    }
    void clave()
    {
        QFETCH(std::optional<QString>, cambiada);
        QFETCH(bool, revisa);
        QFETCH(QString, texto);
        Seguridad d;
        d.claveCambiada = cambiada;
        // One device stays under the device limit, so the total from revisar can only come from
        // the password: 1 or 0.
        d.dispositivos = 1;
        QCOMPARE(AjusteSeguridad::claveARevisar(d, kAhora), revisa);
        QCOMPARE(AjusteSeguridad::textoClave(d, kAhora), texto);
        const auto fila = AjusteSeguridad::filas(d, kAhora).at(0).datos;
        QCOMPARE(fila.valor, std::optional<QString>(revisa ? QStringLiteral("Revisa") : QStringLiteral("Bien")));
        QCOMPARE(fila.peligro, revisa);
        QCOMPARE(AjusteSeguridad::revisar(d, kAhora), revisa ? 1 : 0);
    }

    void dispositivos_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<bool>("revisa");
        QTest::addColumn<QString>("texto");
        QTest::newRow("ninguno") << qint64(0) << false << "0 dispositivos conectados.";
        QTest::newRow("uno") << qint64(1) << false << "1 dispositivo conectado.";
        QTest::newRow("cinco") << qint64(5) << false << "5 dispositivos conectados.";
        // Five devices still pass and six don't. Only then does the text add the advice to close
        // sessions; the singular is used for exactly one.
        QTest::newRow("seis") << qint64(6) << true << "6 dispositivos conectados. Cierra los que no reconozcas.";
    }
    void dispositivos()
    {
        QFETCH(qint64, n);
        QFETCH(bool, revisa);
        QFETCH(QString, texto);
        Seguridad d;
        // A password changed one day before kAhora is in order, which leaves the device row as the
        // one that varies.
        d.claveCambiada = haceSegundos(86400);
        d.dispositivos = n;
        QCOMPARE(AjusteSeguridad::dispositivosARevisar(d), revisa);
        const auto fila = AjusteSeguridad::filas(d, kAhora).at(1).datos;
        QCOMPARE(*fila.desc, texto);
        QCOMPARE(fila.valor, std::optional<QString>(revisa ? QStringLiteral("Revisa") : QStringLiteral("Bien")));
        QCOMPARE(fila.peligro, revisa);
    }

    void resumen_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("ico");
        QTest::addColumn<bool>("peligro");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("linea");
        // The count alone decides icon, colour, title and line, with a singular title for 1.
        QTest::newRow("0") << 0 << "shield-checkmark" << false << "Todo bien" << "No encontramos nada que revisar.";
        QTest::newRow("1") << 1 << "alert-circle" << true << "Revisa 1 cosa" << "Toca cada una para arreglarla.";
        QTest::newRow("2") << 2 << "alert-circle" << true << "Revisa 2 cosas" << "Toca cada una para arreglarla.";
    }
    void resumen()
    {
        QFETCH(int, n);
        QFETCH(QString, ico);
        QFETCH(bool, peligro);
        QFETCH(QString, titulo);
        QFETCH(QString, linea);
        const auto r = AjusteSeguridad::resumen(n);
        QCOMPARE(r.ico, ico);
        QCOMPARE(r.peligro, peligro);
        QCOMPARE(r.titulo, titulo);
        QCOMPARE(r.linea, linea);
    }

    // The information rows never count; the three links push their screens.
    void seguridad()
    {
        // No password date is sent, so that row asks for a review. Support being off and the
        // missing last access don't add to the count, which gives "Revisa 1 cosa".
        servicio->ponerSeguridadWeb(QJsonObject{{QStringLiteral("dispositivos"), 1}, {QStringLiteral("soporte"), false}});
        QList<Ajuste> empujados;
        AjusteSeguridad pantalla([&](const Ajuste& a) { empujados.append(a); }, {});
        pantalla.resize(720, 1200);
        esperar(pantalla.cargar());
        QCOMPARE(pantalla.tituloResumen(), QStringLiteral("Revisa 1 cosa"));
        const auto filas = AjusteSeguridad::filas(*pantalla.datos(), kAhora);
        QCOMPARE(*filas.at(2).datos.desc, QStringLiteral("Apagado."));
        QCOMPARE(*filas.at(3).datos.desc, QStringLiteral("Sin registro."));
        // Works on a copy, so the screen's own data stays as loaded.
        Seguridad conAcceso = *pantalla.datos();
        conAcceso.ultimoAcceso = QStringLiteral("2025-03-05T14:20:30Z");
        // 14:20 UTC is 10:20 in the pinned zone. The space inside "a. m." is a no-break space
        // (U+00A0), and an ordinary one would fail the comparison.
        QCOMPARE(*AjusteSeguridad::filas(conAcceso, kAhora).at(3).datos.desc, QStringLiteral("5 mar, 10:20 a.\u00A0m."));
        // Unreadable text shows a dash, unlike a missing value, which shows "Sin registro."
        conAcceso.ultimoAcceso = QStringLiteral("no es fecha");
        QCOMPARE(*AjusteSeguridad::filas(conAcceso, kAhora).at(3).datos.desc, QStringLiteral("—."));
        QCOMPARE(*filas.at(4).datos.valor, QStringLiteral("Pronto"));
        QCOMPARE(pantalla.botones().size(), 3);
        pantalla.show();
        // Real clicks at the centre of each button, in row order, so the list below checks both
        // the targets and their order.
        for (auto* b : pantalla.botones())
            QTest::mouseClick(b, Qt::LeftButton, {}, QRect(QPoint(), b->size()).center());
        QCOMPARE(empujados, (QList<Ajuste>{Ajuste::de(Ajuste::Caso::clave), Ajuste::de(Ajuste::Caso::dispositivos),
                                          Ajuste::de(Ajuste::Caso::soporte)}));

        // The screen isn't handed kAhora, so the date is counted from the real clock; a fixed one
        // would in time pass the one-year limit. The reply mixes both key styles, and five devices
        // is the highest number that passes.
        servicio->ponerSeguridadWeb(QJsonObject{{QStringLiteral("clave_cambiada"), QDateTime::currentDateTimeUtc().addDays(-10).toString(Qt::ISODate)},
                                                {QStringLiteral("dispositivos"), 5}, {QStringLiteral("soporte"), true},
                                                {QStringLiteral("ultimoAcceso"), QStringLiteral("2025-03-05T22:20:30Z")}});
        esperar(pantalla.cargar());
        QCOMPARE(pantalla.tituloResumen(), QStringLiteral("Todo bien"));
        // The support field is missing, so this reply fails as a whole. If its seven devices were
        // taken in, the title would ask for a review; it keeps the earlier one instead.
        servicio->ponerSeguridadWeb(QJsonObject{{QStringLiteral("dispositivos"), 7}});
        esperar(pantalla.cargar());
        QCOMPARE(pantalla.tituloResumen(), QStringLiteral("Todo bien"));
        QVERIFY(pantalla.falla());
        QVERIFY(!pantalla.cargando()->isVisibleTo(&pantalla));
    }

    // The same missing field on a first load leaves no data to fall back on, so the loading panel
    // stays and carries the failure.
    void seguridadSinSoporte()
    {
        servicio->ponerSeguridadWeb(QJsonObject{{QStringLiteral("dispositivos"), 1}});
        AjusteSeguridad pantalla({}, {});
        esperar(pantalla.cargar());
        QVERIFY(!pantalla.datos());
        QVERIFY(pantalla.cargando()->falla());
        QVERIFY(pantalla.cargando()->isVisibleTo(&pantalla));
    }

    void capturas()
    {
        // The screen works out its week from the current day, so the reply's days are built from
        // today; fixed dates would fall outside the week and leave the bars empty.
        const QDate hoy = AjusteTiempo::hoyLocal(QDateTime::currentDateTime());
        QJsonArray dias;
        const QList<int> segundos{1200, 3400, 0, 5400, 800, 2600, 4100};
        // i runs from six days ago to today, so the last value, 4100, is the same figure the reply
        // gives as today's.
        for (int i = 0; i < 7; ++i)
            dias.append(QJsonObject{{QStringLiteral("dia"), hoy.addDays(i - 6).toString(QStringLiteral("yyyy-MM-dd"))},
                                    {QStringLiteral("segundos"), segundos.at(i)}});
        // Five sections, one more than the screen lists, with one key it doesn't know among the
        // first four.
        servicio->ponerTiempoWeb(tiempoJson(dias,
                                            QJsonArray{seccion("playground", 5400), seccion("docs", 3100), seccion("llaves", 1200),
                                                       seccion("juegos", 400), seccion("otra", 90)},
                                            4100, 2500.7, true));
        VistaAjustes hoja(nullptr, nullptr, {}, [] {});
        hoja.resize(900, 1000);
        hoja.show();
        hoja.empujar(Ajuste::de(Ajuste::Caso::tiempo));
        // Nothing is awaited by name here: the load that showing the screen starts must be done
        // within this time, or the capture would catch the loading panel.
        QTest::qWait(1600);
        verificarCaptura(&hoja, QStringLiteral("ajuste-tiempo"), textosEnVista<TextoAjuste>(&hoja));
        // Goes back first, so the security screen is pushed from the list and not on top of the
        // time screen.
        hoja.atrasAjustes();

        // A password from 2023 and six devices put both countable rows under review.
        servicio->ponerSeguridadWeb(QJsonObject{{QStringLiteral("claveCambiada"), QStringLiteral("2023-02-10T09:00:00Z")},
                                                {QStringLiteral("dispositivos"), 6}, {QStringLiteral("soporte"), true},
                                                {QStringLiteral("ultimoAcceso"), QStringLiteral("2025-03-05T22:20:30Z")}});
        hoja.empujar(Ajuste::de(Ajuste::Caso::seguridad));
        QTest::qWait(1600);
        verificarCaptura(&hoja, QStringLiteral("ajuste-seguridad"), textosEnVista<TextoAjuste>(&hoja));
    }
};

QTEST_MAIN(PruebaAjustesUso)
#include "PruebaAjustesUso.moc"
