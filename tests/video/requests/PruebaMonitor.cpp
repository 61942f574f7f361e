/*
 * Runs the request monitor's window and its parts through Qt Test: text helpers, the request list
 * and its detail, the rules panel, and the files behind them. Most tests build an Entorno, put
 * requests in its log with pedir(), open a VistaMonitor or Reglas over it, act with clicks and
 * keys, then compare the widgets with the log, the rules and the bytes on disk. The log of an
 * Entorno sits in its own temporary folder, but the rules file has one path for the whole process,
 * so the video folder is emptied before rules are loaded. The editor test is different: it uses
 * the process-wide log and rules, so it compares counts with a starting value. Two tests also take
 * pictures of the window.
 */
#include "SesionDePrueba.h"
#include "creations/MostrarEnCarpeta.h"
#include "design/BotonTavro.h"
#include "design/Deslizador.h"
#include "design/Fuentes.h"
#include "design/PestanasGota.h"
#include "support/Capturas.h"
#include "support/RevisarCaptura.h"
#include "support/RelojVirtual.h"
#include "video/requests/CarpetaVideo.h"
#include "video/requests/ConfirmarRestablecer.h"
#include "video/requests/Detalle.h"
#include "video/requests/FilaPedido.h"
#include "video/requests/FlowLayout.h"
#include "video/requests/FlowPalabras.h"
#include "video/requests/LineaPlana.h"
#include "video/requests/Pedidos.h"
#include "video/requests/Reglas.h"
#include "video/requests/ReglasVideo.h"
#include "video/requests/TextoMonitor.h"
#include "video/requests/VistaMonitor.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QSaveFile>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QTest>
#include <QTimeZone>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

using Veredicto = Bitacora::Registro::Veredicto;
using Tipo = Bitacora::Traza::Tipo;
using Operacion = EdicionVideo::Operacion;
using OptVeredicto = std::optional<Veredicto>;
using OptTexto = std::optional<QString>;
// QTest::addColumn and QFETCH carry values through Qt's metatype system, so these optional types
// must be declared before a data table can use them as columns.
Q_DECLARE_METATYPE(OptVeredicto)
Q_DECLARE_METATYPE(OptTexto)
Q_DECLARE_METATYPE(std::optional<qreal>)

namespace {

// A log in a folder of its own, on a clock that moves only when told.
struct Entorno {
    // Member order matters here: members are destroyed in reverse, so the rules and the log go
    // first, while the clock and the folder they were built with still exist.
    QTemporaryDir carpeta;
    RelojVirtual reloj;
    std::unique_ptr<Bitacora> bitacora;
    std::unique_ptr<ReglasVideo> reglas;

    // The video folder must be gone before ReglasVideo is built, or words and thresholds saved by
    // an earlier row would be loaded as this row's starting rules. The folder is shared, so
    // building a second Entorno also wipes the rules file of one that is still alive.
    Entorno()
    {
        QDir(carpetaVideo()).removeRecursively();
        bitacora = std::make_unique<Bitacora>(carpeta.filePath(QStringLiteral("registro.jsonl")), reloj);
        reglas = std::make_unique<ReglasVideo>(reloj);
    }

    // Adds a request the way the app does, through empezar(), then applies the optional change
    // through cambiarRegistro(), so a window already open sees both steps. The video name and the
    // length of 42 are fixed, since the tests using them look at the request itself.
    QUuid pedir(const QString& pedido, std::function<void(Bitacora::Registro&)> cambio = {})
    {
        // The virtual clock does not move by itself. Five seconds per request keep the dates
        // apart, so newest and oldest stay well defined.
        reloj.avanzar(std::chrono::seconds(5));
        const QUuid id = bitacora->empezar(pedido, QStringLiteral("playa.mov"), 42);
        if (cambio)
            bitacora->cambiarRegistro(id, cambio);
        return id;
    }

    // The id must belong to a record of this log: the search result is dereferenced without a
    // check. Tests call this again after an action to read the record as it is now.
    const Bitacora::Registro& registro(const QUuid& id) const { return *bitacora->buscarRegistro(id); }
};

// A file that cannot be opened gives the marker "(ausente)" and not an empty array, so comparing
// the bytes before and after an action tells a missing file from an empty one.
QByteArray leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
}

// Clicks the centre of the widget after checking that it exists and is enabled, because a click
// sent to a disabled button would do nothing and the test would fail later with a less useful
// message. A QVERIFY that fails here marks the test as failed and returns from this helper, not
// from its caller.
void pulsar(QWidget* w)
{
    QVERIFY(w);
    QVERIFY(w->isEnabled());
    QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(), w->size()).center());
}

// A button without a label text reads as an empty string, so it can be compared directly with the
// expected text.
QString texto(const BotonTavro* b)
{
    return b->etiqueta().texto.value_or(QString());
}

// The primary style is how a chosen verdict or operation looks pressed, so the tests read the
// choice from the style and not from a checked state.
bool primario(const BotonTavro* b)
{
    return b->estilo().tipo == BotonTavro::Tipo::primario;
}

// A window with every kind of row: each verdict, one that asked, one still running, a long one.
void llenarMuestra(Entorno& e)
{
    // Requests are added from oldest to newest, so the last one added here is the first row of the
    // list.
    e.pedir(QStringLiteral("quita el final"), [](Bitacora::Registro& r) {
        // A trace holds an id, its kind, its text and a time in milliseconds. The fractions
        // exercise the rounding of the detail: 0.4 shows as 0 ms, 2.5 as 3 ms and 1234.5 as 1235
        // ms.
        r.trazas = {{QUuid::createUuid(), Tipo::regla, QStringLiteral("Palabras de «Quitar» → quitar"), 0.4},
                    {QUuid::createUuid(), Tipo::lectura, QStringLiteral("«el final» → 0:40–0:42"), 2.5},
                    {QUuid::createUuid(), Tipo::resultado, QStringLiteral("Listo: quité 0:40–0:42."), 1234.5}};
        r.resultado = QStringLiteral("Listo: quité 0:40–0:42.");
        r.veredicto = Veredicto::bien;
    });
    // No verdict is set on this one, so its question trace is what gives the row its help icon.
    e.pedir(QStringLiteral("pon música de fondo"), [](Bitacora::Registro& r) {
        r.trazas = {{QUuid::createUuid(), Tipo::tavro, QStringLiteral("Tavro: musica (0.31) → preguntar"), 640},
                    {QUuid::createUuid(), Tipo::pregunta, QStringLiteral("¿Qué canción pongo?"), 641},
                    {QUuid::createUuid(), Tipo::eleccion, QStringLiteral("Una de la biblioteca"), 5200}};
        r.resultado = QStringLiteral("Puse «Verano» de fondo.");
    });
    e.pedir(QStringLiteral("hazlo bonito"), [](Bitacora::Registro& r) {
        // An error as the only trace, with a wrong verdict, a correction and a note, so that the
        // correction block has something in all its parts.
        r.trazas = {{QUuid::createUuid(), Tipo::error, QStringLiteral("No pude preguntarle a Tavro: sin conexión"), 20000}};
        r.resultado = QStringLiteral("No entendí qué cambiar.");
        r.veredicto = Veredicto::mal;
        r.correcto = QStringLiteral("efecto");
        r.nota = QStringLiteral("Quería un filtro cálido");
    });
    // No change is passed: the record has no traces, result or verdict, which is the state of a
    // request still being worked on.
    e.pedir(QStringLiteral("acelera la parte del medio"));
    e.pedir(QStringLiteral("córtale el principio, luego pon un título que diga hola a todos y súbele la música al "
                           "final cuando aparece el perro en la playa"),
            [](Bitacora::Registro& r) {
                r.trazas = {{QUuid::createUuid(), Tipo::lectura, QStringLiteral("«el principio» → 0:00–0:03"), 3}};
                r.resultado = QStringLiteral("Listo: quité 0:00–0:03 y puse el título «hola a todos».");
            });
    // The obvious verdict together with an operation is what makes the word row appear. capturas()
    // finds this request by its exact text, so both places must change together.
    e.pedir(QStringLiteral("corta el silencio"), [](Bitacora::Registro& r) {
        r.trazas = {{QUuid::createUuid(), Tipo::tavro, QStringLiteral("Tavro: silencios (0.52) → quitar las pausas"), 820},
                    {QUuid::createUuid(), Tipo::resultado, QStringLiteral("Quité 3 pausas."), 1900}};
        r.resultado = QStringLiteral("Quité 3 pausas.");
        r.veredicto = Veredicto::obvio;
        r.correcto = QStringLiteral("silencios");
    });
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills a
// table, and the slot of the same name then runs once per row, so an Entorno created inside a test
// is new for that row.
class PruebaMonitor : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test. The fonts have to be there before widgets are measured,
    // because label widths and the pictures depend on them.
    void initTestCase() { registrarFuentes(); }

    void flow_data();
    void flow();
    void sugerirPalabra_data();
    void sugerirPalabra();
    void textoMs_data();
    void textoMs();
    void lineaDatos_data();
    void lineaDatos();
    void cuentas_data();
    void cuentas();
    void iconoDeFila_data();
    void iconoDeFila();
    void listaYDetalle_data();
    void listaYDetalle();
    void veredictos_data();
    void veredictos();
    void filaPalabra_data();
    void filaPalabra();
    void nota_data();
    void nota();
    void deslizador_data();
    void deslizador();
    void umbral_data();
    void umbral();
    void nombreEscribeUnaVezPorTecla();
    void palabrasDeReglas_data();
    void palabrasDeReglas();
    void restablecer_data();
    void restablecer();
    void archivoEditadoRedibuja();
    void fallaDeEscritura();
    void rutasExistentes_data();
    void rutasExistentes();
    void pedidoDelEditor();
    void botonesDeOperacion_data();
    void botonesDeOperacion();
    void capturas();
};

// Expected positions for a gap of 6 between items and between lines. An empty width means that
// none was proposed.
void PruebaMonitor::flow_data()
{
    QTest::addColumn<QList<QSizeF>>("items");
    QTest::addColumn<std::optional<qreal>>("ancho");
    QTest::addColumn<QList<QPointF>>("posiciones");
    QTest::addColumn<QSizeF>("tamano");

    // 60 + 6 + 30 = 96 fits in 100, but adding 6 + 50 gives 152, so the third item goes down to y
    // = 28 + 6 = 34. The height is 34 + 28 = 62.
    QTest::newRow("tres en 100") << QList<QSizeF>{{60, 28}, {30, 28}, {50, 28}} << std::optional<qreal>(100)
                                 << QList<QPointF>{{0, 0}, {66, 0}, {0, 34}} << QSizeF(100, 62);
    // With nothing to place the height is 0, but the width is still the one proposed.
    QTest::newRow("sin items") << QList<QSizeF>{} << std::optional<qreal>(100) << QList<QPointF>{} << QSizeF(100, 0);
    // Without a width the layout uses 600: 300 + 6 + 290 = 596 fits and a further 6 + 20 does not.
    // The next line starts below the tallest item of the first, at 20 + 6 = 26, which makes the
    // height 36.
    QTest::newRow("sin ancho: 600") << QList<QSizeF>{{300, 20}, {290, 10}, {20, 10}} << std::optional<qreal>()
                                    << QList<QPointF>{{0, 0}, {306, 0}, {0, 26}} << QSizeF(600, 36);
    // 47 + 6 + 47 is exactly 100, so the limit itself still fits. The line is as tall as its
    // tallest item, 12.
    QTest::newRow("justo cabe") << QList<QSizeF>{{47, 10}, {47, 12}} << std::optional<qreal>(100)
                                << QList<QPointF>{{0, 0}, {53, 0}} << QSizeF(100, 12);
    // Too wide: alone on its row, overflowing; the next one starts another.
    QTest::newRow("demasiado ancho primero") << QList<QSizeF>{{150, 10}, {20, 10}} << std::optional<qreal>(100)
                                             << QList<QPointF>{{0, 0}, {0, 16}} << QSizeF(100, 26);
    // The wide item leaves the first line for y = 10 + 6 = 16, and the one after it starts at 16 +
    // 30 + 6 = 52. The reported width stays at 100 even though one item sticks out.
    QTest::newRow("demasiado ancho después") << QList<QSizeF>{{20, 10}, {150, 30}, {20, 10}}
                                             << std::optional<qreal>(100)
                                             << QList<QPointF>{{0, 0}, {0, 16}, {0, 52}} << QSizeF(100, 62);
}

void PruebaMonitor::flow()
{
    QFETCH(QList<QSizeF>, items);
    QFETCH(std::optional<qreal>, ancho);
    QFETCH(QList<QPointF>, posiciones);
    QFETCH(QSizeF, tamano);

    // colocar() is the pure calculation, tested first with no widgets, so a failure here is in the
    // arithmetic and not in the layout that uses it.
    const FlowLayout::Colocacion c = FlowLayout::colocar(items, ancho, 6);
    QCOMPARE(c.posiciones, posiciones);
    QCOMPARE(c.tamano, tamano);

    // In bounds that do not start at the origin every item moves with them.
    const QPointF origen(13, 7);
    const FlowLayout::Colocacion movida = FlowLayout::colocar(items, ancho, 6, origen);
    for (qsizetype k = 0; k < posiciones.size(); ++k)
        QCOMPARE(movida.posiciones.at(k), posiciones.at(k) + origen);
    // The origin moves the items but is not part of the size.
    QCOMPARE(movida.tamano, tamano);

    // The layout places real widgets the same way.
    QWidget caja;
    auto* flujo = new FlowLayout(6, &caja);
    QList<QWidget*> hijos;
    for (const QSizeF& t : items) {
        auto* w = new QWidget;
        w->setFixedSize(t.toSize());
        flujo->addWidget(w);
        hijos.append(w);
    }
    // Calling setGeometry() directly places the children without showing a window. The 500 of
    // height is more than the rows need: placing depends on the width, and heightForWidth() must
    // then give the calculated height.
    if (ancho) {
        flujo->setGeometry(QRect(0, 0, int(*ancho), 500));
        for (qsizetype k = 0; k < hijos.size(); ++k)
            QCOMPARE(QPointF(hijos.at(k)->pos()), posiciones.at(k));
        QCOMPARE(flujo->heightForWidth(int(*ancho)), int(tamano.height()));
    } else {
        // With no width proposed, the size hint is the layout's answer, so it must match the 600
        // wide case.
        QCOMPARE(QSizeF(flujo->sizeHint()), tamano);
    }
}

// The suggestion is the first word that is worth adding to a rule, in lower case. An empty result
// means that no word was left to suggest.
void PruebaMonitor::sugerirPalabra_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("palabra");
    QTest::newRow("salta las vacías") << "Quita el final, por favor" << "quita";
    QTest::newRow("signos cortan") << "¡Pon música!" << "pon";
    // "Del", "vídeo" and "la" are all passed over, which leaves "mitad". When only such words are
    // present, as in the next row, nothing is suggested.
    QTest::newRow("vídeo y artículos") << "Del vídeo, la mitad" << "mitad";
    QTest::newRow("nada que sugerir") << "El vídeo" << "";
    // A digit separates words as a punctuation mark does, so the 3 is not a word and "veces" comes
    // first.
    QTest::newRow("cifras cortan") << "3 veces más rápido" << "veces";
    // An accented letter must not split a word, and lower case applies to it as well: "Añádele"
    // gives "añádele".
    QTest::newRow("acentos son letras") << "Añádele música" << "añádele";
    QTest::newRow("vacío") << "" << "";
}

void PruebaMonitor::sugerirPalabra()
{
    QFETCH(QString, pedido);
    QFETCH(QString, palabra);
    QCOMPARE(Detalle::sugerirPalabra(pedido), palabra);
}

void PruebaMonitor::textoMs_data()
{
    QTest::addColumn<double>("ms");
    QTest::addColumn<QString>("texto");
    // Halves go away from zero in both directions: 1234.5 gives 1235, and further down -2.5 gives
    // -3 and not -2.
    QTest::newRow("media sube") << 1234.5 << "1235 ms";
    QTest::newRow("menos de media") << 0.4 << "0 ms";
    QTest::newRow("media negativa se aleja del cero") << -2.5 << "-3 ms";
    // No thousands separator is expected, whatever the system's locale would use.
    QTest::newRow("sin miles") << 20000.0 << "20000 ms";
    // A value that does not fit in a 64-bit integer stops at its limit, 2^63 - 1 above and -2^63
    // below, because converting such a double directly is undefined in C++.
    QTest::newRow("más allá de 64 bits") << 1e30 << "9223372036854775807 ms";
    QTest::newRow("más allá por abajo") << -1e30 << "-9223372036854775808 ms";
}

void PruebaMonitor::textoMs()
{
    QFETCH(double, ms);
    QFETCH(QString, texto);
    QCOMPARE(Detalle::textoMs(ms), texto);

    // And as the line shows it.
    Entorno e;
    const QUuid id = e.pedir(QStringLiteral("quita"), [ms](Bitacora::Registro& r) {
        r.trazas = {{QUuid::createUuid(), Tipo::lectura, QStringLiteral("a → b"), ms}};
    });
    // The detail is built alone, with no window around it. One trace in the record must give
    // exactly one time in the list.
    Detalle d(*e.bitacora, *e.reglas, e.registro(id));
    QCOMPARE(d.tiemposTrazas(), QStringList{texto});
}

void PruebaMonitor::lineaDatos_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<QString>("linea");
    // The date in the user's own words and order, never a weekday; a locale-less system reads as Spanish.
    QTest::newRow("España") << "es_ES" << "paseo.mov · 1:05 · 7 de mar de 2025, 15:04";
    QTest::newRow("México") << "es_MX" << "paseo.mov · 1:05 · 7 de mar de 2025, 15:04";
    QTest::newRow("Estados Unidos") << "en_US" << "paseo.mov · 1:05 · Mar 7, 2025, 3:04 PM";
    QTest::newRow("Alemania") << "de_DE" << "paseo.mov · 1:05 · 7. März 2025, 15:04";
    // The C locale is replaced by Spanish words, here with a 12-hour clock. The space inside "P.
    // M." is a non-breaking one (U+00A0), so typing an ordinary space in the expected text would
    // make the comparison fail.
    QTest::newRow("sin idioma") << "C" << QStringLiteral("paseo.mov · 1:05 · 7 de mar de 2025, 3:04 P.\u00A0M.");
}

void PruebaMonitor::lineaDatos()
{
    QFETCH(QString, idioma);
    QFETCH(QString, linea);
    Bitacora::Registro r;
    r.video = QStringLiteral("paseo.mov");
    // 65 seconds must read as 1:05, with the seconds padded to two digits.
    r.duracion = 65;
    // The date is made in the system's own time zone, so the expected hour is right on a machine
    // in any zone. The 9 seconds are there to show that the line leaves them out.
    r.fecha = QDateTime(QDate(2025, 3, 7), QTime(15, 4, 9), QTimeZone::systemTimeZone());
    QCOMPARE(Detalle::lineaDatos(r, QLocale(idioma)), linea);
}

void PruebaMonitor::cuentas_data()
{
    QTest::addColumn<QList<OptVeredicto>>("veredictos");
    QTest::addColumn<QString>("texto");
    QTest::newRow("vacío") << QList<OptVeredicto>{} << "0 pedidos · 0 bien · 0 obvios · 0 mal";
    // Records without a verdict add to the total only: three requests, of which one is good, give
    // "3 pedidos · 1 bien" and zeros for the rest.
    QTest::newRow("sin veredicto solo en el total")
        << QList<OptVeredicto>{std::nullopt, Veredicto::bien, std::nullopt}
        << "3 pedidos · 1 bien · 0 obvios · 0 mal";
    QTest::newRow("cada veredicto")
        << QList<OptVeredicto>{Veredicto::mal, Veredicto::obvio, Veredicto::obvio, Veredicto::bien}
        << "4 pedidos · 1 bien · 2 obvios · 1 mal";
}

void PruebaMonitor::cuentas()
{
    QFETCH(QList<OptVeredicto>, veredictos);
    QFETCH(QString, texto);
    Entorno e;
    // The window is created before the requests, so the label is right only if it follows the log
    // as records are added and changed.
    VistaMonitor vista(*e.bitacora, *e.reglas);
    for (const OptVeredicto& v : veredictos)
        e.pedir(QStringLiteral("pedido"), [v](Bitacora::Registro& r) { r.veredicto = v; });
    QCOMPARE(vista.cuentas()->text(), texto);
    // The static text is calculated from the log alone and must agree with what the label shows.
    QCOMPARE(VistaMonitor::textoCuentas(*e.bitacora), texto);
}

void PruebaMonitor::iconoDeFila_data()
{
    QTest::addColumn<OptVeredicto>("veredicto");
    QTest::addColumn<bool>("pregunto");
    QTest::addColumn<QString>("icono");
    QTest::addColumn<qreal>("tamano");
    QTest::addColumn<QString>("ayuda");
    // A verdict wins over a question: this record did ask, yet it gets the checkmark and no help
    // text.
    QTest::newRow("bien") << OptVeredicto(Veredicto::bien) << true << "checkmark" << 15.0 << "";
    QTest::newRow("obvio") << OptVeredicto(Veredicto::obvio) << false << "sparkles" << 15.0 << "";
    QTest::newRow("mal") << OptVeredicto(Veredicto::mal) << false << "close" << 15.0 << "";
    // The question shows only while there is no verdict. It has its own size, 14 against 15, and
    // is the one case with a tooltip.
    QTest::newRow("preguntó") << OptVeredicto() << true << "help" << 14.0 << "Preguntó";
    QTest::newRow("nada") << OptVeredicto() << false << "" << 0.0 << "";
}

void PruebaMonitor::iconoDeFila()
{
    QFETCH(OptVeredicto, veredicto);
    QFETCH(bool, pregunto);
    QFETCH(QString, icono);
    QFETCH(qreal, tamano);
    QFETCH(QString, ayuda);
    Bitacora::Registro r;
    r.veredicto = veredicto;
    // A trace of another kind always comes first, so the question has to be found among the traces
    // and not just read from the first one.
    r.trazas = {{QUuid::createUuid(), Tipo::lectura, QStringLiteral("x"), 1}};
    if (pregunto)
        r.trazas.append({QUuid::createUuid(), Tipo::pregunta, QStringLiteral("¿?"), 2});
    const auto i = FilaPedido::iconoDe(r);
    QCOMPARE(i.has_value(), !icono.isEmpty());
    // When no icon is expected the remaining columns mean nothing, and reading the empty optional
    // would be undefined.
    if (!i)
        return;
    QCOMPARE(i->nombre, icono);
    QCOMPARE(i->tamano, tamano);
    QCOMPARE(i->ayuda, ayuda);
}

// Clicks a row (by its request, or none), then a request comes from the editor.
void PruebaMonitor::listaYDetalle_data()
{
    QTest::addColumn<QString>("clic");
    QTest::addColumn<QString>("detalleAntes");
    QTest::addColumn<QString>("detalleDespues");
    // Until a row is clicked, the detail moves on to whichever request is newest.
    QTest::newRow("sin clic sigue al más nuevo") << "" << "tercero" << "nuevo";
    QTest::newRow("clic en uno viejo lo retiene") << "primero" << "primero" << "primero";
    // Clicking the newest row counts as a choice too: the same request was already on show, but
    // now it stays when another one arrives.
    QTest::newRow("clic en el más nuevo lo retiene") << "tercero" << "tercero" << "tercero";
}

void PruebaMonitor::listaYDetalle()
{
    QFETCH(QString, clic);
    QFETCH(QString, detalleAntes);
    QFETCH(QString, detalleDespues);
    Entorno e;
    VistaMonitor vista(*e.bitacora, *e.reglas);
    vista.resize(1180, 760);
    vista.show();
    // An empty log has no rows and no detail object at all, and the empty-state text and mark take
    // their place.
    QCOMPARE(vista.pedidos()->filas().size(), 0);
    QVERIFY(!vista.pedidos()->detalle());
    QVERIFY(vista.pedidos()->textoVacio()->isVisible());
    QVERIFY(vista.pedidos()->marcaVacia()->isVisible());

    for (const char* p : {"primero", "segundo", "tercero"})
        e.pedir(QString::fromLatin1(p));
    // Rows are asked for again on each call, since the list changes when requests arrive. The log
    // grows at its end while the list shows the newest on top, hence the reversed order expected
    // below.
    const auto pedidos = [&] {
        QStringList l;
        for (FilaPedido* f : vista.pedidos()->filas())
            l.append(f->registro().pedido);
        return l;
    };
    // Collects the rows marked as chosen. A detail on show does not mean a chosen row: with no
    // click this list stays empty.
    const auto elegidas = [&] {
        QStringList l;
        for (FilaPedido* f : vista.pedidos()->filas())
            if (f->elegido())
                l.append(f->registro().pedido);
        return l;
    };
    QCOMPARE(pedidos(), (QStringList{"tercero", "segundo", "primero"}));
    QVERIFY(!vista.pedidos()->marcaVacia()->isVisible());

    // For the row with no click the text is empty and matches no request, so the pointer stays
    // null and nothing is pressed.
    FilaPedido* fila = nullptr;
    for (FilaPedido* f : vista.pedidos()->filas())
        if (f->registro().pedido == clic)
            fila = f;
    if (fila) {
        pulsar(fila);
        pulsar(fila);  // the same row again changes nothing
        QCOMPARE(elegidas(), QStringList{clic});
    } else {
        QCOMPARE(elegidas(), QStringList{});
    }
    QCOMPARE(vista.pedidos()->detalle()->registro().pedido, detalleAntes);
    // The QPointer turns null by itself when the widget is destroyed, which lets the test ask
    // later whether the same detail survived. With no click the detail goes from "tercero" to
    // "nuevo" and the old widget must be gone; with a click on "primero" it must still be there.
    QPointer<Detalle> antes = vista.pedidos()->detalle();

    e.pedir(QStringLiteral("nuevo"));
    QCOMPARE(pedidos(), (QStringList{"nuevo", "tercero", "segundo", "primero"}));
    QCOMPARE(vista.pedidos()->detalle()->registro().pedido, detalleDespues);
    // The same record keeps its view (and what was typed in it).
    QCOMPARE(!antes.isNull(), detalleAntes == detalleDespues);

    // The chosen request survives a trip to the rules.
    vista.ponerPestana(QStringLiteral("reglas"));
    // On the rules tab the requests page reads as null, so pointers to its rows or detail must not
    // be kept across a change of tab.
    QVERIFY(!vista.pedidos());
    QVERIFY(vista.reglas());
    vista.ponerPestana(QStringLiteral("pedidos"));
    QCOMPARE(vista.pedidos()->detalle()->registro().pedido, detalleDespues);
}

void PruebaMonitor::veredictos_data()
{
    QTest::addColumn<OptVeredicto>("antes");
    QTest::addColumn<OptTexto>("correctoAntes");
    QTest::addColumn<Veredicto>("pulsado");
    QTest::addColumn<OptVeredicto>("despues");
    QTest::addColumn<OptTexto>("correctoDespues");
    QTest::addColumn<QString>("pregunta");  // empty: no correction block

    // The rules of the table: pressing the verdict already set removes it, a good verdict drops
    // the corrected operation whether set or removed, and the other two leave the operation as it
    // was.
    const OptTexto quitar = QStringLiteral("quitar");
    QTest::newRow("bien sobre obvio borra la operación")
        << OptVeredicto(Veredicto::obvio) << quitar << Veredicto::bien << OptVeredicto(Veredicto::bien) << OptTexto() << "";
    QTest::newRow("bien otra vez lo quita y borra la operación")
        << OptVeredicto(Veredicto::bien) << quitar << Veredicto::bien << OptVeredicto() << OptTexto() << "";
    QTest::newRow("de obvio a mal conserva la operación")
        << OptVeredicto(Veredicto::obvio) << quitar << Veredicto::mal << OptVeredicto(Veredicto::mal) << quitar
        << "¿Qué era lo correcto?";
    // The operation stays in the record although its block is hidden, so setting the verdict again
    // finds the earlier choice.
    QTest::newRow("obvio otra vez lo quita y conserva la operación")
        << OptVeredicto(Veredicto::obvio) << quitar << Veredicto::obvio << OptVeredicto() << quitar << "";
    QTest::newRow("obvio sin veredicto")
        << OptVeredicto() << OptTexto() << Veredicto::obvio << OptVeredicto(Veredicto::obvio) << OptTexto()
        << "¿Qué era, sin tener que preguntar?";
}

void PruebaMonitor::veredictos()
{
    QFETCH(OptVeredicto, antes);
    QFETCH(OptTexto, correctoAntes);
    QFETCH(Veredicto, pulsado);
    QFETCH(OptVeredicto, despues);
    QFETCH(OptTexto, correctoDespues);
    QFETCH(QString, pregunta);
    Entorno e;
    const QUuid id = e.pedir(QStringLiteral("quita el final"), [&](Bitacora::Registro& r) {
        r.veredicto = antes;
        r.correcto = correctoAntes;
    });
    VistaMonitor vista(*e.bitacora, *e.reglas);
    vista.resize(1180, 760);
    vista.show();
    Detalle* d = vista.pedidos()->detalle();

    // The log is read straight after the click, with no wait, so the change must be in the record
    // before the click returns.
    pulsar(d->botonVeredicto(pulsado));
    QCOMPARE(e.registro(id).veredicto, despues);
    QCOMPARE(e.registro(id).correcto, correctoDespues);
    // The log's pending writes have to reach the file before it is read. The next check shows that
    // the record is still there after this call.
    e.bitacora->vaciar();
    // With no verdict expected, the search is for the request's own key. It proves that the file
    // was written, so that the missing verdict in the next line cannot come from an empty or
    // absent file.
    QVERIFY(leer(e.bitacora->ruta()).contains(despues ? "\"veredicto\"" : "\"pedido\""));
    QCOMPARE(leer(e.bitacora->ruta()).contains("\"veredicto\""), despues.has_value());

    // Only the verdict set looks pressed; the row and the counts follow.
    for (Veredicto v : {Veredicto::bien, Veredicto::obvio, Veredicto::mal})
        QCOMPARE(primario(d->botonVeredicto(v)), despues == v);
    // isVisible() is true only if all the parents are shown as well, which is why the window is
    // shown at the start of the test.
    QCOMPARE(d->bloqueCorreccion()->isVisible(), !pregunta.isEmpty());
    if (!pregunta.isEmpty())
        QCOMPARE(d->pregunta()->text(), pregunta);
    const auto icono = FilaPedido::iconoDe(vista.pedidos()->filas().first()->registro());
    QCOMPARE(icono.has_value(), despues.has_value());
    // The bool is formatted as a number. With a single record the count of good verdicts is 1 or
    // 0, which is just what the comparison gives.
    QCOMPARE(vista.cuentas()->text().startsWith(QStringLiteral("1 pedidos · %1 bien").arg(despues == Veredicto::bien)), true);
    // An empty optional is equal to no raw value, so when the operation was removed no button may
    // look pressed.
    for (Operacion o : todosLosCasos<Operacion>())
        QCOMPARE(primario(d->botonOperacion(o)), correctoDespues == valorCrudo(o));
}

// An obvious request: choose an operation, type a word, add it.
void PruebaMonitor::filaPalabra_data()
{
    QTest::addColumn<OptVeredicto>("veredicto");
    QTest::addColumn<QString>("operacion");  // pressed; empty: none
    QTest::addColumn<QString>("escrita");    // typed over the suggestion
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("habilitado");
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<QString>("enRegla");     // the rule holds it after the press; empty: no press
    QTest::addColumn<QString>("guardada");    // the record's word after the press
    QTest::addColumn<QString>("etiquetaDespues");

    QTest::newRow("sin operación no se ve") << OptVeredicto(Veredicto::obvio) << "" << "corta" << false << false << ""
                                           << "" << "" << "";
    // The row needs both an operation and the obvious verdict. With a wrong verdict the operation
    // can be chosen, but no word is offered.
    QTest::newRow("nunca con mal") << OptVeredicto(Veredicto::mal) << "dividir" << "corta" << false << false << ""
                                   << "" << "" << "";
    // Spaces alone leave the row in view with its button disabled, so a blank word cannot get into
    // the rules.
    QTest::newRow("solo espacios") << OptVeredicto(Veredicto::obvio) << "dividir" << "   " << true << false
                                   << "Añadir a Dividir" << "" << "" << "";
    // " Corta " goes into the rule trimmed and in lower case, while the record keeps the spaces
    // around it. The label is compared with the spaces too, so it still offers to add the word.
    QTest::newRow("con espacios alrededor") << OptVeredicto(Veredicto::obvio) << "dividir" << " Corta " << true << true
                                            << "Añadir a Dividir" << "corta" << " corta " << "Añadir a Dividir";
    QTest::newRow("sin espacios queda como ya está") << OptVeredicto(Veredicto::obvio) << "dividir" << "Corta" << true
                                                     << true << "Añadir a Dividir" << "corta" << "corta"
                                                     << "Ya está en Dividir";
    // Upper case does not hide a match: the word is found among those the operation already has,
    // so the button says so and is disabled.
    QTest::newRow("ya estaba") << OptVeredicto(Veredicto::obvio) << "dividir" << "PARTELO" << true << false
                               << "Ya está en Dividir" << "" << "" << "";
}

void PruebaMonitor::filaPalabra()
{
    QFETCH(OptVeredicto, veredicto);
    QFETCH(QString, operacion);
    QFETCH(QString, escrita);
    QFETCH(bool, visible);
    QFETCH(bool, habilitado);
    QFETCH(QString, etiqueta);
    QFETCH(QString, enRegla);
    QFETCH(QString, guardada);
    QFETCH(QString, etiquetaDespues);
    Entorno e;
    // "Por", "favor" and the comma come first in this request, so the field must open with "corta"
    // as the suggested word.
    const QUuid id = e.pedir(QStringLiteral("Por favor, corta el vídeo en dos"),
                             [veredicto](Bitacora::Registro& r) { r.veredicto = veredicto; });
    VistaMonitor vista(*e.bitacora, *e.reglas);
    vista.resize(1180, 760);
    vista.show();
    Detalle* d = vista.pedidos()->detalle();
    QVERIFY(!d->filaPalabra()->isVisible());
    // Filled once from the request.
    QCOMPARE(d->campoPalabra()->text(), QStringLiteral("corta"));

    // The raw value has to name an existing operation, because the result of the lookup is
    // dereferenced directly.
    if (!operacion.isEmpty())
        pulsar(d->botonOperacion(*desdeValorCrudo<Operacion>(operacion)));
    d->campoPalabra()->setText(escrita);
    QCOMPARE(d->filaPalabra()->isVisible(), visible);
    if (!visible)
        return;
    QCOMPARE(d->botonAgregar()->isEnabled(), habilitado);
    QCOMPARE(texto(d->botonAgregar()), etiqueta);
    // Rows with nothing to add end here, with the state of the button already checked.
    if (enRegla.isEmpty())
        return;

    pulsar(d->botonAgregar());
    const auto regla = e.reglas->buscarOperacion(operacion);
    QVERIFY(regla->palabras.contains(enRegla));
    // Adding must not leave the word twice in the list.
    QCOMPARE(regla->palabras.count(enRegla), 1);
    QVERIFY(!e.reglas->buscarOperacion(QStringLiteral("quitar"))->palabras.contains(enRegla));
    QCOMPARE(e.registro(id).palabra, OptTexto(guardada));
    // The quotes are part of the search, so a longer word that merely contains this one would not
    // count.
    QVERIFY(leer(ReglasVideo::rutaArchivo()).contains(("\"" + enRegla + "\"").toUtf8()));
    // The field keeps its text.
    QCOMPARE(d->campoPalabra()->text(), escrita);
    QCOMPARE(texto(d->botonAgregar()), etiquetaDespues);
    QCOMPARE(d->botonAgregar()->isEnabled(), etiquetaDespues.startsWith(QStringLiteral("Añadir")));
}

void PruebaMonitor::nota_data()
{
    QTest::addColumn<OptTexto>("antes");
    QTest::addColumn<QString>("escrita");
    QTest::addColumn<OptTexto>("despues");
    QTest::newRow("se guarda") << OptTexto() << "Leyó bien el final" << OptTexto(QStringLiteral("Leyó bien el final"));
    // Only a truly empty text removes the note. The next row shows that two spaces are kept as
    // they are.
    QTest::newRow("vacía la quita") << OptTexto(QStringLiteral("vieja")) << "" << OptTexto();
    QTest::newRow("espacios se guardan tal cual") << OptTexto() << "  " << OptTexto(QStringLiteral("  "));
}

void PruebaMonitor::nota()
{
    QFETCH(OptTexto, antes);
    QFETCH(QString, escrita);
    QFETCH(OptTexto, despues);
    Entorno e;
    const QUuid id = e.pedir(QStringLiteral("quita el final"), [antes](Bitacora::Registro& r) { r.nota = antes; });
    VistaMonitor vista(*e.bitacora, *e.reglas);
    vista.resize(1180, 760);
    vista.show();
    QLineEdit* campo = vista.pedidos()->detalle()->campoNota();
    QCOMPARE(campo->text(), antes.value_or(QString()));

    // The focus goes in first because the key that stores the note is sent to this field as if a
    // user had typed it.
    campo->setFocus();
    campo->setText(escrita);
    // Typing alone stores nothing.
    QCOMPARE(e.registro(id).nota, antes);
    QTest::keyClick(campo, Qt::Key_Return);
    QCOMPARE(e.registro(id).nota, despues);
}

// A press at x on a slider 218 wide (a 200-point run between the knob's half-widths).
void PruebaMonitor::deslizador_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("tecla");  // pressed after the click; 0: none
    QTest::addColumn<double>("valor");
    // A width of 218 less a run of 200 leaves a knob of 18, so the run starts at 9. A press at 109
    // is (109 - 9) / 200 = 0.5 of the way, and 0.05 + 0.5 × 0.90 = 0.5.
    QTest::newRow("medio") << 109 << 0 << 0.5;
    // x = 2 is before the run starts at 9, so the value stops at the minimum. In the next row 217
    // gives 208 / 200, past the end, and stops at the maximum.
    QTest::newRow("antes del recorrido") << 2 << 0 << 0.05;
    QTest::newRow("pasado el final") << 217 << 0 << 0.95;
    // An arrow key moves one hundredth of the range: 0.90 / 100 = 0.009, so 0.5 becomes 0.509. At
    // the minimum, as in the row below, the down arrow changes nothing.
    QTest::newRow("flecha a la derecha") << 109 << int(Qt::Key_Right) << 0.509;
    QTest::newRow("flecha abajo en el borde") << 2 << int(Qt::Key_Down) << 0.05;
}

void PruebaMonitor::deslizador()
{
    QFETCH(int, x);
    QFETCH(int, tecla);
    QFETCH(double, valor);
    Deslizador d(0.05, 0.95, 0.3);
    d.resize(218, 24);
    d.show();
    QSignalSpy movido(&d, &Deslizador::movido);
    QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(x, 12));
    if (tecla)
        QTest::keyClick(&d, Qt::Key(tecla));
    QVERIFY(!movido.isEmpty());
    // The last signal must carry the same value the slider holds. The small tolerance covers the
    // rounding of doubles.
    QVERIFY(qAbs(movido.last().at(0).toDouble() - valor) < 1e-9);
    QVERIFY(qAbs(d.valor() - valor) < 1e-9);
}

void PruebaMonitor::umbral_data()
{
    QTest::addColumn<bool>("operacion");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("guardado");
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<int>("escrituras");
    // The threshold is kept in hundredths: 0.4567 becomes 0.46, with one write.
    QTest::newRow("centésimas") << true << 0.4567 << 0.46 << "0.46" << 1;
    QTest::newRow("la parte") << false << 0.5 << 0.5 << "0.50" << 1;
    // 0.125 is exact in binary, so this is a real half: it must go up to 0.13 and not to the even
    // 0.12.
    QTest::newRow("media se aleja del cero") << false << 0.125 << 0.13 << "0.13" << 1;
    // 0.4549 rounds to 0.45, which is already the stored value, so there must be no signal and no
    // write. Dragging within the same hundredth therefore does not touch the file.
    QTest::newRow("redondea a lo guardado") << true << 0.4549 << 0.45 << "0.45" << 0;
}

void PruebaMonitor::umbral()
{
    QFETCH(bool, operacion);
    QFETCH(double, x);
    QFETCH(double, guardado);
    QFETCH(QString, mostrado);
    QFETCH(int, escrituras);
    Entorno e;
    Reglas reglas(*e.reglas);
    QSignalSpy cambios(e.reglas.get(), &ReglasVideo::datosCambio);
    // Taken before the change. If the file does not exist yet this is the marker from leer(),
    // which still works for the comparison below.
    const QByteArray antes = leer(ReglasVideo::rutaArchivo());

    // Where the pointer lands for that value.
    Deslizador* d = reglas.deslizador(operacion);
    d->resize(860, 24);
    // The centre of the knob travels the width less one knob, starting half a knob in. For a value
    // halfway between the limits this gives exactly half of 860, which is 430.
    const qreal recorrido = d->width() - d->bola().width();
    const qreal px = d->bola().width() / 2 + (x - d->minimo()) / (d->maximo() - d->minimo()) * recorrido;
    QCOMPARE(Reglas::redondearUmbral(d->valorEn(px)), guardado);
    // The signal is sent by hand with the unrounded value. A simulated click lands on whole pixels
    // and could not give exactly 0.4549.
    emit d->movido(x);

    const ReglasVideo::Datos& datos = e.reglas->datos();
    QCOMPARE(operacion ? datos.seguroOperacion : datos.seguroParte, guardado);
    // Moving one threshold must leave the other at its factory value, 0.45 for the operation and
    // 0.35 for the part.
    QCOMPARE(operacion ? datos.seguroParte : datos.seguroOperacion, operacion ? 0.35 : 0.45);
    QCOMPARE(reglas.valorUmbral(operacion)->text(), mostrado);
    QCOMPARE(int(cambios.size()), escrituras);
    const QByteArray despues = leer(ReglasVideo::rutaArchivo());
    QCOMPARE(despues == antes, escrituras == 0);
    // JSON numbers have no trailing zero: the label shows "0.50" but the file holds 0.5, so a
    // final zero is cut from the expected text. "0.46" is searched for as it is.
    if (escrituras)
        QVERIFY(despues.contains(QStringLiteral("\"%1\" : %2").arg(operacion ? "seguroOperacion" : "seguroParte", mostrado.endsWith('0') ? mostrado.chopped(1) : mostrado).toUtf8()));
}

void PruebaMonitor::nombreEscribeUnaVezPorTecla()
{
    Entorno e;
    Reglas reglas(*e.reglas);
    reglas.resize(900, 700);
    reglas.show();
    LineaPlana* nombre = reglas.campoNombre(Operacion::dividir);
    QVERIFY(nombre);
    QCOMPARE(nombre->text(), QStringLiteral("Dividir"));
    // The spy is made after the panel is built, so it counts only the changes that the keys cause.
    QSignalSpy cambios(e.reglas.get(), &ReglasVideo::datosCambio);

    nombre->setFocus();
    // The cursor goes to the end without selecting, so the letters are added to "Dividir" and do
    // not replace it. Two keys mean two changes, and the cursor ends at 7 + 2 = 9.
    nombre->end(false);
    QTest::keyClicks(nombre, QStringLiteral("lo"));
    QCOMPARE(int(cambios.size()), 2);
    QCOMPARE(e.reglas->buscarOperacion(QStringLiteral("dividir"))->nombre, QStringLiteral("Dividirlo"));
    QVERIFY(leer(ReglasVideo::rutaArchivo()).contains("\"nombre\" : \"Dividirlo\""));
    // The redraw leaves the cursor where it was.
    QCOMPARE(nombre->cursorPosition(), 9);

    // A key that changes nothing writes nothing.
    QTest::keyClick(nombre, Qt::Key_Right);
    QCOMPARE(int(cambios.size()), 2);

    // Deleting the selection is a single edit, so the count goes from 2 to 3. An empty name is
    // accepted and stored as it is.
    nombre->selectAll();
    QTest::keyClick(nombre, Qt::Key_Backspace);
    QCOMPARE(int(cambios.size()), 3);
    QCOMPARE(e.reglas->buscarOperacion(QStringLiteral("dividir"))->nombre, QString());

    // The text meant for Tavro is a second field of the same operation and follows the same rule
    // of one write per change.
    LineaPlana* lee = reglas.campoParaTavro(Operacion::dividir);
    lee->setFocus();
    lee->end(false);
    QTest::keyClicks(lee, QStringLiteral("!"));
    QCOMPARE(int(cambios.size()), 4);
    QCOMPARE(e.reglas->buscarOperacion(QStringLiteral("dividir"))->paraTavro,
             QStringLiteral("dividir, partir en dos, separar en partes!"));
}

// A word typed in an operation's field and submitted, or a chip's close pressed.
void PruebaMonitor::palabrasDeReglas_data()
{
    QTest::addColumn<QString>("operacion");
    QTest::addColumn<QString>("escrita");   // submitted with Return; empty with `quitada` set: none
    QTest::addColumn<QString>("quitada");   // chip whose close is pressed
    QTest::addColumn<QStringList>("palabrasDespues");
    QTest::addColumn<QStringList>("quitarDespues");

    // The factory words of the two operations under test, in order. The lists are compared whole,
    // so editing the factory rules means editing them here.
    const QStringList quitar{"quita", "quítale", "quitale", "borra", "elimina", "saca"};
    const QStringList acelerar{"aceler", "más rápid", "mas rapid"};
    QTest::newRow("vacía no cambia nada") << "acelerar" << "" << "" << acelerar << quitar;
    // The word is trimmed, put in lower case and added at the end of the list.
    QTest::newRow("se limpia y se añade") << "acelerar" << "Corta " << "" << (acelerar + QStringList{"corta"}) << quitar;
    // A word belongs to one operation at a time: adding "borra" to this one takes it out of the
    // other, whose remaining words keep their order.
    QTest::newRow("pasa de otra operación") << "acelerar" << "borra" << "" << (acelerar + QStringList{"borra"})
                                            << QStringList{"quita", "quítale", "quitale", "elimina", "saca"};
    QTest::newRow("quitar un chip") << "acelerar" << "" << "más rápid" << QStringList{"aceler", "mas rapid"} << quitar;
}

void PruebaMonitor::palabrasDeReglas()
{
    QFETCH(QString, operacion);
    QFETCH(QString, escrita);
    QFETCH(QString, quitada);
    QFETCH(QStringList, palabrasDespues);
    QFETCH(QStringList, quitarDespues);
    Entorno e;
    Reglas reglas(*e.reglas);
    reglas.resize(900, 700);
    reglas.show();
    const Operacion o = *desdeValorCrudo<Operacion>(operacion);
    FlowPalabras* flujo = reglas.palabras(o);

    // With no chip to remove, the word is typed and sent with Return. The field must be empty
    // afterwards, even when nothing was typed.
    if (quitada.isEmpty()) {
        LineaPlana* nueva = flujo->campoNueva();
        nueva->setFocus();
        QTest::keyClicks(nueva, escrita);
        QTest::keyClick(nueva, Qt::Key_Return);
        QCOMPARE(nueva->text(), QString());
    } else {
        pulsar(flujo->botonQuitar(quitada));
    }
    QCOMPARE(e.reglas->buscarOperacion(operacion)->palabras, palabrasDespues);
    QCOMPARE(e.reglas->buscarOperacion(QStringLiteral("quitar"))->palabras, quitarDespues);
    // Both panels show the rules as they are now.
    QCOMPARE(reglas.palabras(o)->palabras(), palabrasDespues);
    // The panels are asked for again here and not through the earlier pointer, so the check reads
    // what is on show after the change.
    QCOMPARE(reglas.palabras(Operacion::quitar)->palabras(), quitarDespues);
    // Words shown as chips must also have a close button, including one that has just been added.
    for (const QString& p : palabrasDespues)
        QVERIFY(reglas.palabras(o)->botonQuitar(p));
}

void PruebaMonitor::restablecer_data()
{
    QTest::addColumn<bool>("confirmar");
    QTest::newRow("cancelar conserva") << false;
    QTest::newRow("confirmar vuelve a fábrica") << true;
}

void PruebaMonitor::restablecer()
{
    QFETCH(bool, confirmar);
    Entorno e;
    // A copy, so nothing changes until ponerDatos(). Both thresholds, a name and a word are made
    // different from the factory, so that a reset that misses one of them is noticed.
    ReglasVideo::Datos propias = e.reglas->datos();
    propias.seguroOperacion = 0.8;
    propias.seguroParte = 0.1;
    propias.operaciones[QStringLiteral("quitar")].nombre = QStringLiteral("Fuera");
    e.reglas->ponerDatos(propias);
    e.reglas->guardar();
    e.reglas->agregarPalabra(QStringLiteral("corta"), QStringLiteral("quitar"));
    // The snapshot comes after the last edit, since it is what cancelling has to leave untouched.
    const ReglasVideo::Datos antes = e.reglas->datos();

    VistaMonitor vista(*e.bitacora, *e.reglas);
    vista.resize(1180, 760);
    vista.show();
    vista.ponerPestana(QStringLiteral("reglas"));
    Reglas* reglas = vista.reglas();
    QVERIFY(!reglas->confirmacion());
    pulsar(reglas->botonRestablecer());
    ConfirmarRestablecer* dialogo = reglas->confirmacion();
    QVERIFY(dialogo);
    QVERIFY(dialogo->isVisible());
    // Opening the dialog changes no rules. Only its confirm button may do that.
    QVERIFY(e.reglas->datos() == antes);

    pulsar(confirmar ? dialogo->botonVolver() : dialogo->botonCancelar());
    // The dialog may go away a little after the click, so this keeps the event loop running until
    // it does. The local pointer to it must not be used after this point.
    QTRY_VERIFY(!reglas->confirmacion());
    if (!confirmar) {
        QVERIFY(e.reglas->datos() == antes);
        QCOMPARE(reglas->campoNombre(Operacion::quitar)->text(), QStringLiteral("Fuera"));
        return;
    }
    QVERIFY(e.reglas->datos() == ReglasVideo::Datos::fabrica());
    QCOMPARE(e.reglas->datos().seguroOperacion, 0.45);
    QCOMPARE(e.reglas->datos().seguroParte, 0.35);
    QCOMPARE(reglas->valorUmbral(true)->text(), QStringLiteral("0.45"));
    QCOMPARE(reglas->valorUmbral(false)->text(), QStringLiteral("0.35"));
    QCOMPARE(reglas->campoNombre(Operacion::quitar)->text(), QStringLiteral("Quitar"));
    QVERIFY(!reglas->palabras(Operacion::quitar)->palabras().contains(QStringLiteral("corta")));
    // The file must match the factory encoding byte for byte, which also proves that the added
    // word is gone from disk and not only from the panel.
    QCOMPARE(leer(ReglasVideo::rutaArchivo()), ReglasVideo::Datos::fabrica().codificar());
}

void PruebaMonitor::archivoEditadoRedibuja()
{
    Entorno e;
    Reglas reglas(*e.reglas);
    reglas.resize(900, 700);
    reglas.show();
    ReglasVideo::Datos mano = e.reglas->datos();
    mano.seguroParte = 0.99;  // out of the slider's range: the text tells the truth
    mano.operaciones[QStringLiteral("texto")].nombre = QStringLiteral("Letrero");
    mano.operaciones[QStringLiteral("texto")].palabras.append(QStringLiteral("pon que"));
    // An operation missing from the file must lose its panel, so the lookup of its name field at
    // the end gives null.
    mano.operaciones.remove(QStringLiteral("dibujar"));
    {
        // QSaveFile writes to a temporary file and puts it in place on commit(). The rules are
        // thus never read half written, but the watcher has to notice a file that was replaced and
        // not edited in place.
        QSaveFile archivo(ReglasVideo::rutaArchivo());
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.write(mano.codificar());
        QVERIFY(archivo.commit());
    }
    // Waits for the file watcher's event, not for a time.
    QTRY_COMPARE(reglas.campoNombre(Operacion::texto)->text(), QStringLiteral("Letrero"));
    // No more waiting is needed: once the new name is on show, the rest of the same file must have
    // been applied with it.
    QVERIFY(reglas.palabras(Operacion::texto)->palabras().contains(QStringLiteral("pon que")));
    QCOMPARE(reglas.valorUmbral(false)->text(), QStringLiteral("0.99"));
    QVERIFY(!reglas.campoNombre(Operacion::dibujar));
}

void PruebaMonitor::fallaDeEscritura()
{
    Entorno e;
    VistaMonitor vista(*e.bitacora, *e.reglas);
    vista.resize(1180, 760);
    vista.show();
    QVERIFY(!vista.falla()->isVisible());

    // A folder where reglas.json goes: the save fails and says so until one works.
    QFile::remove(ReglasVideo::rutaArchivo());
    // With a folder at that path the rules cannot be written as a file there, which gives a write
    // error that does not depend on permissions.
    QVERIFY(QDir().mkpath(ReglasVideo::rutaArchivo()));
    e.reglas->agregarPalabra(QStringLiteral("corta"), QStringLiteral("quitar"));
    // The message must be there as soon as the call returns, with no event loop in between.
    QVERIFY(vista.falla()->isVisible());
    QVERIFY(vista.falla()->text().contains(QStringLiteral("reglas.json")));
    capturarAmbos(&vista, QStringLiteral("monitor-falla"));

    QVERIFY(QDir(ReglasVideo::rutaArchivo()).removeRecursively());
    // A different word is added so that there is something new to save. That save works, and it is
    // what takes the message away.
    e.reglas->agregarPalabra(QStringLiteral("recorta"), QStringLiteral("quitar"));
    QVERIFY(!vista.falla()->isVisible());
}

void PruebaMonitor::rutasExistentes_data()
{
    QTest::addColumn<bool>("reglas");
    QTest::addColumn<bool>("registro");
    QTest::newRow("las dos") << true << true;
    QTest::newRow("solo reglas") << true << false;
    QTest::newRow("ninguna") << false << false;
}

void PruebaMonitor::rutasExistentes()
{
    QFETCH(bool, reglas);
    QFETCH(bool, registro);
    QDir(carpetaVideo()).removeRecursively();
    // The folder was removed on the line before, yet files are created in it below, so it has to
    // be made again while the paths are being asked for.
    const QStringList rutas = VistaMonitor::rutasArchivos();
    QCOMPARE(rutas, (QStringList{carpetaVideo() + "/reglas.json", carpetaVideo() + "/registro.jsonl"}));
    QStringList esperadas;
    // Index 0 is the rules file and index 1 the log, the order in which the paths are returned.
    // The result must keep that order and leave out what does not exist.
    for (int k : {0, 1}) {
        if ((k == 0 && reglas) || (k == 1 && registro)) {
            QFile f(rutas.at(k));
            QVERIFY(f.open(QIODevice::WriteOnly));
            esperadas.append(rutas.at(k));
        }
    }
    // The leading :: is needed: inside the class the plain name would find this test slot and not
    // the free function.
    QCOMPARE(::rutasExistentes(rutas), esperadas);
}

// The request road of an editing session writes into the shared log the window shows.
void PruebaMonitor::pedidoDelEditor()
{
    QDir(carpetaVideo()).removeRecursively();
    // The shared log and rules live as long as the process, so the window may open with requests
    // already in it.
    VistaMonitor vista(Bitacora::compartida(), ReglasVideo::compartida());
    vista.resize(1180, 760);
    vista.show();
    EscenaSesion e({30}, QStringLiteral("0-30"));
    // The session is left with no steps or records, a local video and a ready state before the
    // request is sent, so that it starts from a known point.
    e.sesion->ponerPasos({});
    e.sesion->ponerRegistros({});
    e.sesion->ponerUrl(QUrl::fromLocalFile(QStringLiteral("/videos/playa.mp4")));
    e.sesion->ponerEstado(EdicionVideo::Estado::listo());
    // Rows are counted from here, because the shared log is not known to be empty.
    const qsizetype antes = vista.pedidos()->filas().size();

    e.sesion->pedir(QStringLiteral("deshaz eso"), {});
    // At the top at once, and shown, since no row was clicked.
    QCOMPARE(vista.pedidos()->filas().size(), antes + 1);
    // The first row of the list is the last record of the log, which is why the checks further
    // down pair first() with last().
    QCOMPARE(vista.pedidos()->filas().first()->registro().pedido, QStringLiteral("deshaz eso"));
    QCOMPARE(vista.pedidos()->detalle()->registro().pedido, QStringLiteral("deshaz eso"));
    QCOMPARE(vista.cuentas()->text(), VistaMonitor::textoCuentas(Bitacora::compartida()));

    // Its end reaches the row and the detail as it comes.
    QTRY_VERIFY(Bitacora::compartida().registros().last().terminado);
    // Read only after the record is marked as finished: a request gets its result later than its
    // row.
    QVERIFY(vista.pedidos()->filas().first()->registro().resultado.has_value());
    QCOMPARE(vista.pedidos()->detalle()->registro(), Bitacora::compartida().registros().last());
    QVERIFY(!vista.pedidos()->detalle()->tiemposTrazas().isEmpty());
}

void PruebaMonitor::botonesDeOperacion_data()
{
    QTest::addColumn<QSize>("ventana");
    QTest::addColumn<Veredicto>("veredicto");

    // The sizes cover the starting window, the smallest one and a wide one, since the width
    // decides how many buttons fit on a line and the height whether the detail has to scroll.
    QTest::newRow("obvio, tamaño inicial") << QSize(1180, 760) << Veredicto::obvio;
    QTest::newRow("mal, tamaño inicial") << QSize(1180, 760) << Veredicto::mal;
    QTest::newRow("obvio, ventana mínima") << QSize(960, 600) << Veredicto::obvio;
    QTest::newRow("mal, ventana ancha") << QSize(1600, 900) << Veredicto::mal;
}

// The eighteen operations of a correction: every one shown with its whole name, in their order,
// inside the detail, in light and dark, whatever the window's size.
void PruebaMonitor::botonesDeOperacion()
{
    QFETCH(QSize, ventana);
    QFETCH(Veredicto, veredicto);
    Entorno e;
    llenarMuestra(e);
    // Added after the sample rows, so it is the newest request and the detail shows it without a
    // click.
    e.pedir(QStringLiteral("corta el silencio y deja lo demás como estaba, por favor"), [&](Bitacora::Registro& r) {
        r.trazas = {{QUuid::createUuid(), Tipo::tavro, QStringLiteral("Tavro: silencios (0.52) → quitar las pausas"), 820},
                    {QUuid::createUuid(), Tipo::resultado, QStringLiteral("Quité 3 pausas."), 1900}};
        r.resultado = QStringLiteral("Quité 3 pausas.");
        r.veredicto = veredicto;
        r.correcto = QStringLiteral("ajustar");
    });
    VistaMonitor vista(*e.bitacora, *e.reglas);
    vista.resize(ventana);
    vista.show();
    // Positions and visible regions mean something only once the window is on screen and its
    // pending layout events have been handled.
    QVERIFY(QTest::qWaitForWindowExposed(&vista));
    QApplication::processEvents();
    Detalle* d = vista.pedidos()->detalle();
    QVERIFY(d->bloqueCorreccion()->isVisible());
    QCOMPARE(d->filaPalabra()->isVisible(), veredicto == Veredicto::obvio);

    // As a user would, the wheel over the detail brings its end into view when it does not fit.
    QWidget* hoja = d->desplazamiento()->viewport();
    // An angle of -120 is one wheel notch downwards. Forty are more than the content should need,
    // and those sent at the end of the scroll do nothing.
    for (int i = 0; i < 40; ++i) {
        const QPointF centro = QRectF(hoja->rect()).center();
        QWheelEvent rueda(centro, hoja->mapToGlobal(centro), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(hoja, &rueda);
    }
    QApplication::processEvents();

    QList<QWidget*> botones;
    // A starting point above and to the left of any real position, so the first button passes the
    // order check.
    QPoint anterior(-1, -1);
    // The visible part of the detail, in window coordinates. It is taken after scrolling, and the
    // buttons are mapped to the same coordinates so that the two can be compared.
    const QRect detalle(hoja->mapTo(&vista, QPoint()), hoja->size());
    for (Operacion o : todosLosCasos<Operacion>()) {
        BotonTavro* b = d->botonOperacion(o);
        QVERIFY(b);
        const QString nombre = Detalle::nombreOperacion(*e.reglas, o);
        QCOMPARE(texto(b), nombre);
        // The record was stored with "ajustar" as its operation, so that button and no other must
        // look chosen.
        QCOMPARE(primario(b), o == Operacion::ajustar);
        // The whole name has room: the button is as wide as its label asks.
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(nombre));
        const QRect r(b->mapTo(&vista, QPoint()), b->size());
        QVERIFY2(detalle.contains(r), qPrintable(nombre));
        // visibleRegion() leaves out what a parent clips or a sibling covers, so a button is whole
        // on screen only if the bounds of that region equal its own rectangle.
        QVERIFY2(b->visibleRegion().boundingRect() == b->rect(), qPrintable(nombre));
        // In the declared order, as one reads: along a line, then on the next one.
        QVERIFY2(r.top() > anterior.y() || (r.top() == anterior.y() && r.left() > anterior.x()), qPrintable(nombre));
        anterior = r.topLeft();
        botones.append(b);
    }
    // Nothing of the block below is covered by a line of buttons.
    const QRect ultima(d->botonOperacion(Operacion::dibujar)->mapTo(&vista, QPoint()),
                       d->botonOperacion(Operacion::dibujar)->size());
    QVERIFY(d->campoNota()->mapTo(&vista, QPoint()).y() >= ultima.bottom());
    // The word row exists on screen only for the obvious verdict. Its button joins the list, so
    // that the picture check covers it as well.
    if (veredicto == Veredicto::obvio) {
        QVERIFY(d->filaPalabra()->mapTo(&vista, QPoint()).y() >= ultima.bottom());
        QVERIFY(detalle.contains(QRect(d->botonAgregar()->mapTo(&vista, QPoint()), d->botonAgregar()->size())));
        botones.append(d->botonAgregar());
    }
    QVERIFY(detalle.contains(QRect(d->campoNota()->mapTo(&vista, QPoint()), d->campoNota()->size())));
    botones.append(d->pregunta());
    // The size and the verdict are part of the name, so the rows of the table do not overwrite
    // each other's pictures.
    verificarCaptura(&vista, QStringLiteral("monitor-operaciones-%1x%2-%3")
                                 .arg(ventana.width()).arg(ventana.height()).arg(valorCrudo(veredicto)),
                     botones);
}

void PruebaMonitor::capturas()
{
    Entorno e;
    llenarMuestra(e);
    VistaMonitor vista(*e.bitacora, *e.reglas);
    vista.resize(1180, 760);
    vista.show();
    QApplication::processEvents();
    capturarAmbos(&vista, QStringLiteral("monitor-pedidos"));
    // The obvious one, chosen, with its word row.
    for (FilaPedido* f : vista.pedidos()->filas())
        if (f->registro().pedido == u"corta el silencio")
            pulsar(f);
    // Makes sure the click found its row before the picture is taken. Without it, a changed sample
    // text would give a picture of the wrong request.
    QVERIFY(vista.pedidos()->detalle()->filaPalabra()->isVisible());
    capturarAmbos(&vista, QStringLiteral("monitor-obvio"));
    vista.ponerPestana(QStringLiteral("reglas"));
    QTest::qWait(800);  // the tab's drop lands before the picture
    capturarAmbos(&vista, QStringLiteral("monitor-reglas"));
    pulsar(vista.reglas()->botonRestablecer());
    QApplication::processEvents();
    // The dialog itself is captured here, and not the window below it.
    capturarAmbos(vista.reglas()->confirmacion(), QStringLiteral("monitor-restablecer"));

    // This second Entorno clears the shared video folder, so it comes last, after the pictures of
    // the first window are done.
    Entorno vacio;
    VistaMonitor sinPedidos(*vacio.bitacora, *vacio.reglas);
    sinPedidos.resize(1180, 760);
    sinPedidos.show();
    QTest::qWait(1500);  // the mark's caption fades in
    capturarAmbos(&sinPedidos, QStringLiteral("monitor-vacio"));
}

// Creates the main function with a QApplication, which the widgets need. The .moc file has to be
// included because the class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_MAIN(PruebaMonitor)
#include "PruebaMonitor.moc"
