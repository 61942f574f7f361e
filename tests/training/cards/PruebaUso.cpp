/*
 * Tests the usage screen and its doubts card from reply decoding up to painted widgets. The first
 * half feeds hand-built JSON and numbers to static functions of UsoWeb, VistaUso and DudasWeb
 * through data tables. The second half builds real widgets against a fake service: a test sets the
 * replies, waits for the widget's signals, then checks state, requests sent and captures. The fake
 * service, the web session, the preferences, the time zone and a virtual clock are shared by the
 * whole run, so init() resets the first four before a test starts. The clock is never reset and
 * moves only when a test advances it.
 */
#include "design/Animacion.h"
#include "design/BotonTavro.h"
#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "platform/Preferencias.h"
#include "service/API.h"
#include "service/WebTipada.h"
#include "settings/base/Cargando.h"
#include "settings/base/FilaInterruptor.h"
#include "support/RevisarCaptura.h"
#include "support/Esperar.h"
#include "support/ServicioFalso.h"
#include "training/cards/DudasWeb.h"
#include "training/cards/ListaOpciones.h"
#include "training/cards/TarjetaDudas.h"
#include "training/cards/UsoWeb.h"
#include "training/cards/VistaDudas.h"
#include "training/cards/VistaUso.h"

#include "design/BotonFila.h"
#include "design/Chip.h"
#include "design/Crecer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <ctime>

namespace {

using Serie = QList<qint64>;

// A value that is not an array goes through toObject(), so a plain number or string would come out
// as "{}" rather than as itself.
QByteArray bytes(const QJsonValue& v)
{
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

// Tokens are ten times the requests, so a test can tell which field was read: a day with 5
// requests has 50 tokens, and serieDeDias expects 5.
QJsonObject dia(const QString& d, int solicitudes)
{
    return QJsonObject{{QStringLiteral("dia"), d}, {QStringLiteral("tokens"), solicitudes * 10}, {QStringLiteral("solicitudes"), solicitudes}};
}

// The id is 1 for every origin built here, so several origins in one reply share it and tests tell
// them apart by name or count.
QJsonObject origen(const QString& nombre, int solicitudes)
{
    return QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("nombre"), nombre}, {QStringLiteral("tokens"), 5},
                       {QStringLiteral("solicitudes"), solicitudes}};
}

// A whole reply, as the service writes it (snake case).
QJsonObject usoCompleto()
{
    return QJsonObject{{QStringLiteral("por_dia"), QJsonArray{dia(QStringLiteral("2026-03-09"), 4)}},
                       {QStringLiteral("por_llave"), QJsonArray{origen(QStringLiteral("App"), 3)}},
                       {QStringLiteral("solicitudes"), 4},
                       {QStringLiteral("ms_promedio"), 212.5},
                       {QStringLiteral("tokens_este_mes"), 1200},
                       {QStringLiteral("cuota_mensual"), 50000}};
}

// Takes the object by value, so the caller's copy keeps the key.
QJsonObject sin(QJsonObject o, const QString& clave)
{
    o.remove(clave);
    return o;
}

// insert() overwrites an existing key, so this both adds a field and swaps its value for a wrong
// one.
QJsonObject con(QJsonObject o, const QString& clave, const QJsonValue& v)
{
    o.insert(clave, v);
    return o;
}

// A yes-or-no doubt. The boolean under "tavro" is the model's own answer, which decides whether a
// user's reply counts as agreeing or disagreeing.
QJsonObject binaria(qint64 id, bool tavro, const QString& pregunta = QStringLiteral("¿Abrir la puerta al repartidor?"))
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("question"), QJsonObject{{QStringLiteral("ask"), pregunta}, {QStringLiteral("type"), QStringLiteral("binary")}}},
                       {QStringLiteral("tavro"), QJsonObject{{QStringLiteral("answer"), tavro}, {QStringLiteral("confidence"), 0.55}}},
                       {QStringLiteral("state"), QStringLiteral("Son las 9 de la noche y alguien toca el timbre.")}};
}

// A doubt with named options. QJsonObject keeps its keys sorted, so Jazz comes before Salsa;
// cuerpoRespuesta relies on Salsa being at place 1.
QJsonObject opciones(qint64 id, const QString& tavro)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("question"),
                        QJsonObject{{QStringLiteral("ask"), QStringLiteral("¿Qué música pongo?")},
                                    {QStringLiteral("type"), QStringLiteral("choice")},
                                    {QStringLiteral("options"), QJsonObject{{QStringLiteral("Jazz"), 1}, {QStringLiteral("Salsa"), 1}}}}},
                       {QStringLiteral("tavro"), QJsonObject{{QStringLiteral("answer"), tavro}}}};
}

// Changes the zone of the whole process. tzset() makes the C library read TZ again; without it
// local times could still follow the earlier zone. The change outlives the test, which is why
// init() goes back to UTC.
void ponerZona(const QByteArray& tz)
{
    qputenv("TZ", tz);
    tzset();
}

} // namespace

// Qt Test calls each slot once per row of the slot with the same name plus "_data", and a slot
// without one just once. The rows of a table do not depend on each other, because init() runs
// again before each of them.
class PruebaUso : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;
    // Virtual time in seconds, handed to the shared clock in initTestCase(). It only grows during
    // the run, so a test must measure from its current value and not from the starting one.
    double t_ = 900000000;

    // Lets every animation play to its end on the virtual clock.
    void avanzar(double segundos = 3)
    {
        // Delivers pending show, layout and timer events first, so that animations they start are
        // already running when the clock moves. The second call, after the loop, delivers what the
        // ticks posted.
        QApplication::processEvents();
        for (double s = 0; s < segundos; s += 0.02) {
            // Time moves before the beat, so whatever latir() drives sees the new instant. The
            // default 3 seconds make about 150 ticks of 0.02 and take no real waiting.
            t_ += 0.02;
            Reloj::compartido().latir();
        }
        QApplication::processEvents();
    }

private slots:
    // Runs once, before the first test. The service has this object as its parent and lives for
    // the whole run.
    void initTestCase()
    {
        registrarFuentes();
        servicio = new ServicioFalso(this);
        // The lambda reads t_ at each call, so adding to t_ is enough to move the shared clock.
        Reloj::compartido().fijarFuente([this] { return t_; });
        // Pins the default locale, so that text formatted through it does not change with the
        // machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Runs before each test and each data row.
    void init()
    {
        servicio->limpiar();
        // The session is opened after limpiar(), the same order used wherever a test clears the
        // service halfway through.
        API::ponerSesionWeb(servicio->abrirSesionWeb());
        API::ponerAlExpirar({});
        // Drops preferences written by an earlier row; crecer() turns "menosMovimiento" on, and
        // the next row must not inherit it.
        Preferencias::compartidas().borrarTodo();
        ponerZona("UTC");
    }

    // The third column matters only in rows that decode, since a rejected reply never reaches the
    // check on the average.
    void decodificarUso_data()
    {
        QTest::addColumn<QJsonObject>("respuesta");
        QTest::addColumn<bool>("lee");
        QTest::addColumn<bool>("conPromedio");

        QTest::newRow("completa") << usoCompleto() << true << true;
        QTest::newRow("sin ms_promedio") << sin(usoCompleto(), QStringLiteral("ms_promedio")) << true << false;
        // A null average counts as absent, while one of the wrong type, as in the next row,
        // rejects the whole reply.
        QTest::newRow("ms_promedio nulo") << con(usoCompleto(), QStringLiteral("ms_promedio"), QJsonValue::Null) << true << false;
        QTest::newRow("ms_promedio texto") << con(usoCompleto(), QStringLiteral("ms_promedio"), QStringLiteral("212")) << false << false;
        QTest::newRow("sin tokens_este_mes") << sin(usoCompleto(), QStringLiteral("tokens_este_mes")) << false << false;
        // A quota must be a whole number: 10.5 is refused, not rounded.
        QTest::newRow("cuota con decimales") << con(usoCompleto(), QStringLiteral("cuota_mensual"), 10.5) << false << false;
        QTest::newRow("un día sin solicitudes")
            << con(usoCompleto(), QStringLiteral("por_dia"), QJsonArray{QJsonObject{{QStringLiteral("dia"), QStringLiteral("2026-03-09")},
                                                                                   {QStringLiteral("tokens"), 1}}})
            << false << false;
        // The id is the one field of an origin shown here to be optional; a day without
        // "solicitudes", in the row above, is refused.
        QTest::newRow("origen sin id") << con(usoCompleto(), QStringLiteral("por_llave"),
                                              QJsonArray{sin(origen(QStringLiteral("A"), 1), QStringLiteral("id"))})
                                       << true << true;
    }
    // Success and failure are both checked against "lee": a reply that decodes must have been
    // expected to, and ErrorLectura is accepted only where it was not. Any other exception escapes
    // the catch and fails the test.
    void decodificarUso()
    {
        QFETCH(QJsonObject, respuesta);
        QFETCH(bool, lee);
        QFETCH(bool, conPromedio);
        try {
            const UsoWeb u = API::decodificarWeb<UsoWeb>(bytes(respuesta));
            QVERIFY2(lee, "se leyó una respuesta que no vale");
            QCOMPARE(u.msPromedio.has_value(), conPromedio);
            QCOMPARE(u.tokensEsteMes, 1200);
            QCOMPARE(u.cuotaMensual, 50000);
            QCOMPARE(u.porDia.value(0).dia, QStringLiteral("2026-03-09"));
            QCOMPARE(u.porLlave.size(), 1);
        } catch (const API::ErrorLectura&) {
            QVERIFY2(!lee, "no se leyó una respuesta válida");
        }
    }

    // The series covers 30 local days ending today, so the same instant and the same reply give
    // different series in different zones.
    void serieDeDias_data()
    {
        QTest::addColumn<QByteArray>("zona");
        QTest::addColumn<QDateTime>("ahora");
        QTest::addColumn<QJsonArray>("dias");
        QTest::addColumn<Serie>("ultimos"); // the last three counts, today last
        QTest::addColumn<qint64>("primero");

        // 02:00 UTC on 10 March is still 9 March at UTC−4 and already 10 March at UTC+2.
        const QDateTime ahora(QDate(2026, 3, 10), QTime(2, 0), Qt::UTC);
        // The days are out of order and straddle both edges of the window. With today on 9 March
        // the first day is 8 February (100); with today on 10 March it is 9 February (9). The 11th
        // lies in the future in both cases and must not be counted.
        const QJsonArray dias{dia(QStringLiteral("2026-03-10"), 7), dia(QStringLiteral("2026-03-09"), 5),
                              dia(QStringLiteral("2026-03-08"), 1), dia(QStringLiteral("2026-02-09"), 9),
                              dia(QStringLiteral("2026-02-08"), 100), dia(QStringLiteral("2026-03-11"), 100)};
        // POSIX zones count hours west as positive, so "<-04>4" is four hours behind UTC and
        // "<+02>-2" two hours ahead. Here the last three days are 7, 8 and 9 March: 0, 1 and 5
        // requests, and the 7 of the 10th is left out.
        QTest::newRow("UTC−4: hoy es el 9") << QByteArray("<-04>4") << ahora << dias << Serie{0, 1, 5} << qint64(100);
        QTest::newRow("UTC+2: hoy es el 10") << QByteArray("<+02>-2") << ahora << dias << Serie{1, 5, 7} << qint64(9);
        // Two entries for 10 March add up, 2 + 3 = 5, instead of the later one replacing the
        // earlier.
        QTest::newRow("día repetido se suma")
            << QByteArray("<+02>-2") << ahora
            << QJsonArray{dia(QStringLiteral("2026-03-10"), 2), dia(QStringLiteral("2026-03-10"), 3)} << Serie{0, 0, 5} << qint64(0);
        // An empty reply still gives 30 places, each of them 0.
        QTest::newRow("sin días") << QByteArray("UTC") << ahora << QJsonArray() << Serie{0, 0, 0} << qint64(0);
    }
    // The zone is set before the call because the local date of "ahora" decides which day is last.
    void serieDeDias()
    {
        QFETCH(QByteArray, zona);
        QFETCH(QDateTime, ahora);
        QFETCH(QJsonArray, dias);
        QFETCH(Serie, ultimos);
        QFETCH(qint64, primero);
        ponerZona(zona);
        QList<UsoWeb::Dia> lista;
        for (const QJsonValue& d : dias)
            lista.append(UsoWeb::Dia::fromJson(d));
        const Serie serie = VistaUso::serieDeDias(lista, ahora);
        QCOMPARE(serie.size(), 30);
        // Places 27, 28 and 29 of the 30 are the day before yesterday, yesterday and today.
        QCOMPARE(serie.mid(27), ultimos);
        QCOMPARE(serie.first(), primero);
    }

    void formatos_data()
    {
        QTest::addColumn<QString>("cual");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");

        // A half rounds up, so 212.5 reads 213. Milliseconds carry no group separator, unlike the
        // whole numbers further down.
        QTest::newRow("ms a la mitad sube") << "ms" << 212.5 << "213 ms";
        QTest::newRow("ms sin separador") << "ms" << 1234.4 << "1234 ms";
        // The column is a plain double and cannot be empty, so NaN stands for a missing average
        // and formatos() turns it into nullopt.
        QTest::newRow("ms ausente") << "ms" << qQNaN() << "—";
        // The reply may hold any double; one past 64 bits has no whole number to show.
        QTest::newRow("ms fuera de 64 bits") << "ms" << 1e19 << "—";
        QTest::newRow("tokens agrupados") << "entero" << 1234567.0 << "1,234,567";
        // Halves round away from zero on the negative side too: -2.5 gives -3, not -2.
        QTest::newRow("media se aleja del cero") << "entero" << -2.5 << "-3";
        QTest::newRow("cuota 0") << "entero" << 0.0 << "0";
        // The value is a fraction of one: 0.254 is 25.4 percent, shown without decimals as 25%.
        QTest::newRow("porcentaje entero") << "parte" << 0.254 << "25%";
    }
    void formatos()
    {
        QFETCH(QString, cual);
        QFETCH(double, valor);
        QFETCH(QString, texto);
        if (cual == u"ms")
            QCOMPARE(VistaUso::formatoMs(qIsNaN(valor) ? std::nullopt : std::optional<double>(valor)), texto);
        else if (cual == u"entero")
            QCOMPARE(VistaUso::formatoEntero(valor), texto);
        else
            QCOMPARE(VistaUso::formatoParticipacion(valor), texto);
    }

    // Each share is the origin's requests over the total, in the order given: 40 of 100 is 0.4.
    // When the total is 0 the shares are 0, so no division by zero reaches the screen as NaN.
    void participaciones_data()
    {
        QTest::addColumn<QList<int>>("solicitudes");
        QTest::addColumn<QList<double>>("partes");

        QTest::newRow("seis orígenes") << QList<int>{40, 20, 10, 10, 10, 10} << QList<double>{0.4, 0.2, 0.1, 0.1, 0.1, 0.1};
        QTest::newRow("todos en 0") << QList<int>{0, 0, 0} << QList<double>{0, 0, 0};
        QTest::newRow("ninguno") << QList<int>{} << QList<double>{};
    }
    void participaciones()
    {
        QFETCH(QList<int>, solicitudes);
        QFETCH(QList<double>, partes);
        QList<UsoWeb::Origen> origenes;
        for (int s : solicitudes)
            origenes.append(UsoWeb::Origen{std::nullopt, QStringLiteral("x"), 0, s});
        QCOMPARE(VistaUso::participaciones(origenes), partes);
    }

    // Two columns need a window both wider than it is tall and wider than 760: 760×500 fails on
    // width and 900×900 on shape. The right column is 320 of 800, two fifths, but 440 of 1200,
    // where the same share would be 480. With one column its width is 0.
    void columnas_data()
    {
        QTest::addColumn<QSize>("tam");
        QTest::addColumn<bool>("dos");
        QTest::addColumn<int>("derecha");

        QTest::newRow("800×900 una") << QSize(800, 900) << false << 0;
        QTest::newRow("800×600 dos") << QSize(800, 600) << true << 320;
        QTest::newRow("1200×800 tope") << QSize(1200, 800) << true << 440;
        QTest::newRow("760 de ancho, una") << QSize(760, 500) << false << 0;
        QTest::newRow("cuadrada, una") << QSize(900, 900) << false << 0;
    }
    void columnas()
    {
        QFETCH(QSize, tam);
        QFETCH(bool, dos);
        QFETCH(int, derecha);
        const VistaUso::Columnas c = VistaUso::calcular(tam.width(), tam.height());
        QCOMPARE(c.dos, dos);
        QCOMPARE(c.derecha, derecha);
    }

    // Reading is lenient: a field that is missing or of the wrong type takes its default, which is
    // true for "save" and 0 for the counts. Only text that is not JSON throws, as leerDudasNoJson
    // checks.
    void leerDudas_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<bool>("guardar");
        QTest::addColumn<qint64>("pendientes");
        QTest::addColumn<qint64>("respondidas");
        QTest::addColumn<QList<qint64>>("ids");

        // An empty body is a valid reply with default values, not an error.
        QTest::newRow("vacía") << QByteArray() << true << qint64(0) << qint64(0) << QList<qint64>{};
        QTest::newRow("{}") << QByteArray("{}") << true << qint64(0) << qint64(0) << QList<qint64>{};
        QTest::newRow("no objeto") << QByteArray("[1,2]") << true << qint64(0) << qint64(0) << QList<qint64>{};
        // Nothing is converted: "3" as text and 2.5 both leave their count at 0, and "no" leaves
        // saving on.
        QTest::newRow("tipos ajenos") << QByteArray(R"({"save":"no","pending":"3","answered":2.5})") << true << qint64(0) << qint64(0)
                                      << QList<qint64>{};
        QTest::newRow("completa") << bytes(QJsonObject{{QStringLiteral("save"), false},
                                                       {QStringLiteral("pending"), 3},
                                                       {QStringLiteral("answered"), 5},
                                                       {QStringLiteral("doubts"), QJsonArray{binaria(7, true), opciones(8, QStringLiteral("Jazz"))}}})
                                  << false << qint64(3) << qint64(5) << QList<qint64>{7, 8};
        // A list holding something that is not an object is dropped whole, even its good card 7,
        // while "pending" keeps its 2.
        QTest::newRow("un elemento no objeto anula la lista")
            << bytes(QJsonObject{{QStringLiteral("pending"), 2}, {QStringLiteral("doubts"), QJsonArray{binaria(7, true), 3}}}) << true
            << qint64(2) << qint64(0) << QList<qint64>{};
        // An object that lacks the fields of a card is skipped alone, so card 9 after it survives.
        QTest::newRow("una carta inválida se salta sola")
            << bytes(QJsonObject{{QStringLiteral("doubts"), QJsonArray{QJsonObject{{QStringLiteral("id"), 1}}, binaria(9, false)}}}) << true
            << qint64(0) << qint64(0) << QList<qint64>{9};
    }
    void leerDudas()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(bool, guardar);
        QFETCH(qint64, pendientes);
        QFETCH(qint64, respondidas);
        QFETCH(QList<qint64>, ids);
        const DudasWeb d = DudasWeb::leer(cuerpo);
        QCOMPARE(d.guardar, guardar);
        QCOMPARE(d.pendientes, pendientes);
        QCOMPARE(d.respondidas, respondidas);
        // Comparing the ids in order checks both which cards were kept and that they stay in the
        // order of the reply.
        QList<qint64> leidos;
        for (const auto& c : d.cartas)
            leidos << c.id;
        QCOMPARE(leidos, ids);
    }
    void leerDudasNoJson()
    {
        QVERIFY_THROWS_EXCEPTION(API::ErrorLectura, DudasWeb::leer("{no"));
    }

    // The cases have a priority: saving turned off wins over any count, then pending doubts, then
    // answered ones, and last the introductory text.
    void descripcion_data()
    {
        QTest::addColumn<QByteArray>("cuerpo"); // empty: nothing read
        QTest::addColumn<QString>("texto");
        const QString primera = QStringLiteral("Cuando Tavro dude en tus apps, la pregunta llega aquí para que le digas la respuesta.");
        // Shared by two rows, because a reply with nothing pending or answered reads the same as
        // no reply at all.
        QTest::newRow("sin leer") << QByteArray() << primera;
        QTest::newRow("{}") << QByteArray("{}") << primera;
        QTest::newRow("una") << QByteArray(R"({"pending":1})") << "Tavro dudó en 1 pregunta de tus apps. Dile cuál era la respuesta.";
        QTest::newRow("tres") << QByteArray(R"({"pending":3})")
                              << "Tavro dudó en 3 preguntas de tus apps. Dile cuáles eran las respuestas.";
        QTest::newRow("todas respondidas") << QByteArray(R"({"pending":0,"answered":5})")
                                           << "Respondiste todas. Tus respuestas entrenan al próximo Tavro.";
        QTest::newRow("apagado gana") << QByteArray(R"({"pending":3,"save":false})")
                                      << "Apagado: no guardamos lo que tus apps le preguntan a Tavro.";
    }
    void descripcion()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, texto);
        // The empty row must become nullopt here. Passing it to leer() would give a value with
        // defaults, and the state before any read would go untested.
        QCOMPARE(DudasWeb::descripcion(cuerpo.isEmpty() ? std::nullopt : std::optional(DudasWeb::leer(cuerpo))), texto);
    }

    // The body depends on how the choice compares with the model's answer. The same answer sends
    // "agree" alone, a different one sends "disagree" with the chosen answer, and no choice sends
    // "unsure". In a yes-or-no doubt place 0 is yes and place 1 is no, so place 1 against a model
    // that said true gives "disagree" with false.
    void cuerpoRespuesta_data()
    {
        QTest::addColumn<QJsonObject>("carta");
        QTest::addColumn<int>("eleccion"); // -1 "No sé", else the option's place
        QTest::addColumn<QJsonObject>("cuerpo");

        QTest::newRow("la de Tavro") << binaria(1, true) << 0 << QJsonObject{{QStringLiteral("verdict"), QStringLiteral("agree")}};
        QTest::newRow("No contra Sí") << binaria(1, true) << 1
                                      << QJsonObject{{QStringLiteral("verdict"), QStringLiteral("disagree")}, {QStringLiteral("answer"), false}};
        QTest::newRow("Sí contra No") << binaria(1, false) << 0
                                      << QJsonObject{{QStringLiteral("verdict"), QStringLiteral("disagree")}, {QStringLiteral("answer"), true}};
        // With named options the answer travels as the option's text, not as a boolean or a place.
        QTest::newRow("otra opción") << opciones(2, QStringLiteral("Jazz")) << 1
                                     << QJsonObject{{QStringLiteral("verdict"), QStringLiteral("disagree")},
                                                    {QStringLiteral("answer"), QStringLiteral("Salsa")}};
        QTest::newRow("No sé") << binaria(1, true) << -1 << QJsonObject{{QStringLiteral("verdict"), QStringLiteral("unsure")}};
    }
    void cuerpoRespuesta()
    {
        QFETCH(QJsonObject, carta);
        QFETCH(int, eleccion);
        QFETCH(QJsonObject, cuerpo);
        const auto t = API::Tarjeta::initDesdeDiccionario(carta);
        // Stops here if the card was not read, because the lines below dereference it.
        QVERIFY(t);
        // A negative choice becomes nullopt, which is how cuerpoRespuesta is told that the user
        // does not know.
        const std::optional<API::Respuesta> r = eleccion < 0 ? std::nullopt : std::optional(t->opciones.at(eleccion));
        QCOMPARE(DudasWeb::cuerpoRespuesta(*t, r), cuerpo);
    }

    // A first failed read shows its text; a good read shows the cards; a later failure keeps them.
    void vistaUsoFallaYConserva()
    {
        // The text in "detail" is what the view must show as its failure.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/usage"),
                            ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Ruta no válida")}}, 400));
        VistaUso v(QStringLiteral("uso-falla"), false);
        v.resize(800, 900);
        esperar(v.cargar());
        QVERIFY(!v.uso());
        QCOMPARE(v.falla(), std::optional<QString>(QStringLiteral("Ruta no válida")));
        QCOMPARE(v.cargando()->falla(), v.falla());

        // Starts the service again after the 400 reply; the session has to be opened anew before
        // the next load.
        servicio->limpiar();
        API::ponerSesionWeb(servicio->abrirSesionWeb());
        servicio->ponerUsoWeb(usoCompleto());
        esperar(v.cargar());
        QVERIFY(v.uso());
        QCOMPARE(v.uso()->msPromedio, std::optional<double>(212.5));
        QVERIFY(v.tarjetaTokens());

        // This reply arrives but does not decode, since the month's tokens are required. The view
        // must keep the 1200 it already had and leave the loading notice hidden.
        servicio->ponerUsoWeb(sin(usoCompleto(), QStringLiteral("tokens_este_mes")));
        esperar(v.cargar());
        QVERIFY(v.uso());
        QCOMPARE(v.uso()->tokensEsteMes, 1200);
        QVERIFY(v.cargando()->isHidden());
    }

    // A refresh adds one to the reload count, which has the doubts read again, then loads the usage.
    void refrescoRecargaDudas()
    {
        servicio->ponerUsoWeb(usoCompleto());
        servicio->ponerDudasWeb(QJsonObject{{QStringLiteral("pending"), 1}});
        VistaUso v(QStringLiteral("uso-refresco"), false);
        v.resize(800, 900);
        v.show();
        // Both spies are attached before the event loop runs again; the waits below are what run
        // it.
        QSignalSpy leidas(v.tarjetaDudas(), &TarjetaDudas::leidas);
        QSignalSpy cargado(&v, &VistaUso::cargado);
        QVERIFY(cargado.wait());
        QVERIFY(leidas.wait());
        // Counted after the first read, so the comparison below sees only what the refresh asked
        // for.
        const auto antes = servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/doubts")).size();
        servicio->ponerDudasWeb(QJsonObject{{QStringLiteral("pending"), 4}});
        esperar(v.refrescar());
        QCOMPARE(v.recarga(), 1);
        // wait() counts only signals that arrive after it starts. If the second read already came
        // in while refrescar() was being awaited, waiting again would time out.
        if (leidas.size() < 2)
            QVERIFY(leidas.wait());
        // Exactly one more request: the refresh must not read the doubts twice.
        QCOMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/doubts")).size(), antes + 1);
        QCOMPARE(v.tarjetaDudas()->dudas()->pendientes, 4);
    }

    void vistaUsoColumnas_data()
    {
        QTest::addColumn<QSize>("tam");
        QTest::addColumn<bool>("dos");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("una") << QSize(800, 900) << false << "uso-una";
        QTest::newRow("dos") << QSize(800, 600) << true << "uso-dos";
        QTest::newRow("ancha") << QSize(1200, 800) << true << "uso-ancha";
    }
    // Checks the real geometry of the cards against the layout that VistaUso::calcular gives for
    // the same size, then captures the window.
    void vistaUsoColumnas()
    {
        QFETCH(QSize, tam);
        QFETCH(bool, dos);
        QFETCH(QString, nombre);
        QJsonObject uso = usoCompleto();
        QJsonArray dias;
        const QDate hoy = QDate::currentDate();
        // Fills every second day, 15 in all, leaving gaps in the 30-day series. The counts vary
        // with (i * 7) % 23: today 0, two days ago 14, four days ago 5.
        for (int i = 0; i < 30; i += 2)
            dias.append(dia(hoy.addDays(-i).toString(QStringLiteral("yyyy-MM-dd")), (i * 7) % 23));
        uso.insert(QStringLiteral("por_dia"), dias);
        // The requests add up to 100, so each count is also its percentage.
        uso.insert(QStringLiteral("por_llave"), QJsonArray{origen(QStringLiteral("Mi app de casa"), 60), origen(QStringLiteral("Servidor"), 25),
                                                          origen(QStringLiteral("Pruebas"), 10), origen(QStringLiteral("Móvil"), 3),
                                                          origen(QStringLiteral("Viejo"), 1), origen(QStringLiteral("Otro"), 1)});
        servicio->ponerUsoWeb(uso);
        servicio->ponerDudasWeb(QJsonObject{{QStringLiteral("pending"), 3}, {QStringLiteral("answered"), 2}});

        // Paints the window background behind the view, since the capture is taken from this
        // parent and not from the view itself.
        struct Lienzo : QWidget {
            void paintEvent(QPaintEvent*) override
            {
                QPainter p(this);
                p.fillRect(rect(), fondoVentana().actual());
            }
        };
        Lienzo fondo;
        repintarConTema(&fondo);
        fondo.resize(tam);
        // The parent owns the view and deletes it when the test leaves the scope.
        auto* v = new VistaUso(nombre, false, &fondo);
        v->setGeometry(fondo.rect());
        QSignalSpy leidas(v->tarjetaDudas(), &TarjetaDudas::leidas);
        fondo.show();
        QSignalSpy cargado(v, &VistaUso::cargado);
        QVERIFY(cargado.wait());
        QVERIFY(leidas.wait());
        // Plays the entrance animations to the end, so that the capture does not depend on how far
        // they had got.
        avanzar();
        QCOMPARE(v->columnas().dos, dos);
        const QRect tokens = v->tarjetaTokens()->geometry();
        const QRect origenes = v->tarjetaOrigenes()->geometry();
        const QRect dudas = v->tarjetaDudas()->geometry();
        // In two columns the origins and doubts cards share the right column, with the origins
        // level with the tokens card. In one column the origins go below the tokens, and the
        // tokens card is at most 640 wide however wide the window is.
        if (dos) {
            QCOMPARE(origenes.width(), VistaUso::calcular(tam.width(), tam.height()).derecha);
            QCOMPARE(origenes.top(), tokens.top());
            QVERIFY(origenes.left() > tokens.right());
            QCOMPARE(dudas.left(), origenes.left());
        } else {
            QVERIFY(origenes.top() > tokens.bottom());
            QCOMPARE(origenes.left(), tokens.left());
            QVERIFY(tokens.width() <= 640);
        }
        QList<QWidget*> tarjetas;
        // Only cards that lie wholly inside the window are handed to the capture check; one cut
        // off by the lower edge would not be fully in the picture. mapTo gives the position
        // relative to the window whatever the nesting.
        for (QWidget* t : {static_cast<QWidget*>(v->tarjetaTokens()), static_cast<QWidget*>(v->tarjetaOrigenes()),
                           static_cast<QWidget*>(v->tarjetaDudas())})
            if (fondo.rect().contains(QRect(t->mapTo(&fondo, QPoint()), t->size())))
                tarjetas << t;
        QVERIFY(!tarjetas.isEmpty());
        verificarCaptura(&fondo, nombre, tarjetas);
    }

    // The chip and the answer button follow the pending count, and the switch follows "save". The
    // "apagado" row shows they are independent: 2 doubts still pending keep the chip and the
    // button while the switch is off.
    void tarjetaDudasEstados_data()
    {
        QTest::addColumn<QJsonObject>("respuesta");
        QTest::addColumn<bool>("conChip");
        QTest::addColumn<bool>("conResponder");
        QTest::addColumn<bool>("interruptor");
        QTest::addColumn<QString>("nombre");

        QTest::newRow("{}") << QJsonObject() << false << false << true << "dudas-vacia";
        QTest::newRow("tres") << QJsonObject{{QStringLiteral("pending"), 3}} << true << true << true << "dudas-tres";
        QTest::newRow("todas") << QJsonObject{{QStringLiteral("pending"), 0}, {QStringLiteral("answered"), 5}} << false << false << true
                               << "dudas-todas";
        QTest::newRow("apagado") << QJsonObject{{QStringLiteral("pending"), 2}, {QStringLiteral("save"), false}} << true << true << false
                                 << "dudas-apagado";
    }
    void tarjetaDudasEstados()
    {
        QFETCH(QJsonObject, respuesta);
        QFETCH(bool, conChip);
        QFETCH(bool, conResponder);
        QFETCH(bool, interruptor);
        QFETCH(QString, nombre);
        servicio->ponerDudasWeb(respuesta);
        QWidget caja; // the card inside a window, as on the usage screen
        caja.resize(420, 300);
        // The window owns the card and deletes it, so the reference must not outlive "caja".
        TarjetaDudas& t = *new TarjetaDudas(false, 0, &caja);
        t.resize(420, 240);
        caja.show();
        QSignalSpy leidas(&t, &TarjetaDudas::leidas);
        t.show();
        QVERIFY(leidas.wait());
        QVERIFY(t.dudas());
        // The expected text comes from the same reading and wording that leerDudas and descripcion
        // test on their own; here only the card's use of them is at stake.
        QCOMPARE(t.descripcion(), DudasWeb::descripcion(DudasWeb::leer(bytes(respuesta))));
        QCOMPARE(t.chip()->isVisible(), conChip);
        if (conChip)
            QCOMPARE(t.chip()->texto(), QString::number(respuesta.value(QLatin1String("pending")).toInt()));
        QCOMPARE(t.botonResponder()->isVisible(), conResponder);
        QVERIFY(t.interruptor()->isVisible());
        QCOMPARE(t.interruptor()->activo(), interruptor);
        // Gives the card the height its text needs at this width. heightForWidth returns -1 for a
        // widget without such a rule, and then the size hint wins.
        t.resize(420, std::max(t.heightForWidth(420), t.sizeHint().height()));
        // Only the parts visible in this row are passed to the capture check.
        QList<QWidget*> partes{t.interruptor()};
        if (conChip)
            partes << t.chip();
        if (conResponder)
            partes << t.botonResponder();
        verificarCaptura(&t, nombre, partes);
    }

    // A failed read shows the card as never read: first text, no chip, no button, no switch.
    void tarjetaDudasFalla()
    {
        // The status is 200 and the body is not JSON, so the failure comes from reading the reply
        // and not from the request.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/doubts"), ServicioFalso::texto("no es json", 200));
        QWidget caja; // the card inside a window, as on the usage screen
        caja.resize(420, 300);
        TarjetaDudas& t = *new TarjetaDudas(false, 0, &caja);
        t.resize(420, 240);
        caja.show();
        QSignalSpy leidas(&t, &TarjetaDudas::leidas);
        t.show();
        // The signal also fires when the read fails, so it means that the attempt is over, not
        // that there is data.
        QVERIFY(leidas.wait());
        QVERIFY(!t.dudas());
        QVERIFY(!t.chip()->isVisible());
        QVERIFY(!t.botonResponder()->isVisible());
        QVERIFY(!t.interruptor()->isVisible());
    }

    // The switch asks the service to keep or not, then shows what the service kept.
    void interruptorCambiaLoGuardado_data()
    {
        // When the service refuses the change it still holds "save" as true, so the switch must
        // stay on.
        QTest::addColumn<bool>("falla");
        QTest::addColumn<bool>("queda");
        QTest::newRow("el servicio acepta") << false << false;
        QTest::newRow("el servicio falla") << true << true;
    }
    void interruptorCambiaLoGuardado()
    {
        QFETCH(bool, falla);
        QFETCH(bool, queda);
        servicio->ponerDudasWeb(QJsonObject{{QStringLiteral("save"), true}});
        if (falla)
            servicio->responder(QStringLiteral("PATCH"), QStringLiteral("/api/doubts"),
                                ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No")}}, 500));
        QWidget caja; // the card inside a window, as on the usage screen
        caja.resize(420, 300);
        TarjetaDudas& t = *new TarjetaDudas(false, 0, &caja);
        t.resize(420, 240);
        caja.show();
        QSignalSpy leidas(&t, &TarjetaDudas::leidas);
        t.show();
        QVERIFY(leidas.wait());
        QVERIFY(t.interruptor()->activo());
        // Emits the signal directly instead of clicking, so the switch's own state is not touched
        // and any change seen later comes from the card.
        emit t.interruptor()->cambiado(false);
        QVERIFY(t.interruptor()->activo()); // until the read brings the new value
        // The card reads the doubts again after the PATCH, whether or not it was accepted.
        QVERIFY(leidas.wait());
        // The request calls the field "guardar", whereas the reply calls it "save".
        QCOMPARE(servicio->ultima(QStringLiteral("PATCH"), QStringLiteral("/api/doubts"))->json(),
                 (QJsonObject{{QStringLiteral("guardar"), false}}));
        QCOMPARE(t.interruptor()->activo(), queda);
    }

    // Answering through the sheet: the bodies sent, a failure kept under the card, "Listo" at the end.
    void hojaResponde()
    {
        // 60 doubts are pending but only three cards come in the reply. The sheet counts the cards
        // it has, hence "1 de 3" below.
        servicio->ponerDudasWeb(QJsonObject{{QStringLiteral("pending"), 60},
                                            {QStringLiteral("doubts"), QJsonArray{binaria(11, true), opciones(12, QStringLiteral("Jazz")),
                                                                                  binaria(13, false)}}});
        QWidget caja; // the card inside a window, as on the usage screen
        caja.resize(420, 300);
        TarjetaDudas& t = *new TarjetaDudas(false, 0, &caja);
        t.resize(420, 240);
        caja.show();
        QSignalSpy leidas(&t, &TarjetaDudas::leidas);
        t.show();
        QVERIFY(leidas.wait());
        t.abrirHoja();
        VistaDudas* h = t.hoja();
        QVERIFY(h);
        QCOMPARE(h->encabezado(), QStringLiteral("1 de 3"));
        // Lets the sheet finish its entrance before the first capture.
        avanzar();
        verificarCaptura(h, QStringLiteral("dudas-hoja-inicio"), {h->actual()});

        // "No" on a yes-or-no doubt whose model said "Sí".
        auto* lista = h->actual()->findChild<ListaOpciones*>();
        QVERIFY(lista);
        // Place 1 is "No", against a model that said true, so the body must be "disagree" with
        // false.
        QTest::mouseClick(lista->botones().at(1), Qt::LeftButton);
        // True right after the click: the event loop has not run since, so no reply can have come
        // in yet.
        QVERIFY(h->enviando());
        h->responder(API::Respuesta::si()); // ignored while the first answer travels
        QTRY_VERIFY(!h->enviando());
        // A single POST shows that the answer given while the first was travelling was dropped,
        // not queued.
        QCOMPARE(servicio->peticiones(QStringLiteral("POST"), QStringLiteral("/api/doubts/11")).size(), 1);
        QCOMPARE(servicio->ultima(QStringLiteral("POST"), QStringLiteral("/api/doubts/11"))->json(),
                 (QJsonObject{{QStringLiteral("verdict"), QStringLiteral("disagree")}, {QStringLiteral("answer"), false}}));
        QCOMPARE(h->encabezado(), QStringLiteral("2 de 3"));

        // A failed answer shows its text and keeps the card.
        servicio->responder(QStringLiteral("POST"), QStringLiteral("/api/doubts/12"),
                            ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No se pudo guardar.")}}, 500));
        h->responder(API::Respuesta::nombre(QStringLiteral("Jazz")));
        QTRY_VERIFY(!h->enviando());
        QCOMPARE(h->falla(), std::optional<QString>(QStringLiteral("No se pudo guardar.")));
        // Card 12 is still first, so the same doubt can be answered again.
        QCOMPARE(h->cartas().first().id, 12);
        avanzar();
        verificarCaptura(h, QStringLiteral("dudas-hoja-falla"), {h->actual()});

        // Replaces the failing service with one that accepts card 12. The session is opened again
        // after the clearing, as in init().
        servicio->limpiar();
        API::ponerSesionWeb(servicio->abrirSesionWeb());
        servicio->ponerDudasWeb(QJsonObject{{QStringLiteral("doubts"), QJsonArray{binaria(13, false)}}});
        servicio->responder(QStringLiteral("POST"), QStringLiteral("/api/doubts/12"), ServicioFalso::vacia());
        // The same answer as before, now accepted. It matches the model's, so the body is "agree"
        // with no answer, and the earlier failure text is gone.
        h->responder(API::Respuesta::nombre(QStringLiteral("Jazz")));
        QTRY_VERIFY(!h->enviando());
        QVERIFY(!h->falla());
        QCOMPARE(servicio->ultima(QStringLiteral("POST"), QStringLiteral("/api/doubts/12"))->json(),
                 (QJsonObject{{QStringLiteral("verdict"), QStringLiteral("agree")}}));
        // Mid-way through the slide.
        for (int i = 0; i < 6; ++i) {
            // Six ticks move the clock 0.12 s. avanzar() is not used here because it would run the
            // slide to its end.
            t_ += 0.02;
            Reloj::compartido().latir();
        }
        verificarCaptura(h, QStringLiteral("dudas-hoja-deslizando"), {h});

        // The current card is now 13. The button is looked up by its object name, and the check
        // below guards against a null pointer.
        auto* noSe = h->actual()->findChild<BotonTavro*>(QStringLiteral("noSe"));
        QVERIFY(noSe);
        emit noSe->pulsado();
        QTRY_VERIFY(!h->enviando());
        QCOMPARE(servicio->ultima(QStringLiteral("POST"), QStringLiteral("/api/doubts/13"))->json(),
                 (QJsonObject{{QStringLiteral("verdict"), QStringLiteral("unsure")}}));
        QCOMPARE(h->encabezado(), QStringLiteral("Listo"));
        // Three doubts done: 11, 12 and 13. The failed attempt at 12 does not count.
        QCOMPARE(h->hechas(), 3);
        avanzar();
        verificarCaptura(h, QStringLiteral("dudas-hoja-fin"), {h});

        // Escape closes the sheet, and the doubts are read again.
        const int antes = int(leidas.size());
        QTest::keyClick(h, Qt::Key_Escape);
        QVERIFY(leidas.wait());
        QCOMPARE(leidas.size(), antes + 1);
        QVERIFY(!t.respondiendo());
    }

    // Pending doubts but none sent: the sheet ends at once.
    void hojaSinCartas()
    {
        // Both arguments are empty, so there is no card to show and the heading is the closing one
        // from the start.
        VistaDudas h({}, {});
        QCOMPARE(h.encabezado(), QStringLiteral("Listo"));
    }

    // A bar grows from nothing while its key's entrance plays; otherwise it is whole at once.
    void crecer_data()
    {
        QTest::addColumn<bool>("menosMovimiento");
        QTest::addColumn<bool>("claveVista"); // the key was first seen 3 s before
        QTest::addColumn<double>("alEmpezar");

        QTest::newRow("clave nueva crece") << false << false << 0.0;
        QTest::newRow("menos movimiento: entera") << true << false << 1.0;
        QTest::newRow("clave ya vista: entera") << false << true << 1.0;
    }
    void crecer()
    {
        QFETCH(bool, menosMovimiento);
        QFETCH(bool, claveVista);
        QFETCH(double, alEmpezar);
        // Set before the bar is built, because its scale is checked before any tick of the clock.
        Preferencias::compartidas().poner(QStringLiteral("menosMovimiento"), menosMovimiento);
        // The row's name makes the key unique, so a key marked as seen in one row cannot count as
        // seen in another.
        const QString clave = QStringLiteral("crecer-") + QString::fromUtf8(QTest::currentDataTag());
        if (claveVista) {
            marcarPrimeraAparicion(clave);
            // Marking the key starts its entrance; 3 seconds later on the virtual clock the
            // entrance is over, and the bar must not grow again.
            t_ += 3;
        }
        QWidget w;
        w.resize(10, 100);
        auto* c = new Crecer(&w, 5, clave);
        w.show();
        // Read before the clock moves, so this is the very first scale, not one part of the way
        // through.
        QCOMPARE(c->escala(), alEmpezar);
        avanzar(2);
        // The tolerance of 0.01 allows for a curve that ends close to 1 and not exactly on it. In
        // the rows that start whole, this checks that the bar stays whole.
        QVERIFY(qAbs(c->escala() - 1) < 0.01);
    }
};

// Creates the application object that the widgets and avanzar() need, then runs the slots. The
// .moc include below is required because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(PruebaUso)
#include "PruebaUso.moc"
