/*
 * Drives an editing session through small scenes and checks how a finished edit is adjusted, how
 * the video is divided, and what becomes of a choice that arrives too late. The data functions
 * write expectations as short text; the test functions build a scene, act on it and compare
 * pieces, reply, history and preview rebuilds. The session queues its work, so a scene has to wait
 * for its task or empty the queue before its state means anything. Several tests finish by undoing
 * and redoing the result through one shared helper.
 */
#include "SesionDePrueba.h"
#include "support/CortesEscritos.h"
#include "support/Esperar.h"
#include "support/RelojVirtual.h"
#include "video/model/Casos.h"
#include "video/model/Superpuesto.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

using Operacion = EdicionVideo::Operacion;
using Tipo = EdicionVideo::Paso::Tipo;
using Tramos = QList<std::pair<double, double>>;

namespace {

// What happens between the first edit and the adjustment.
enum class Intermedio { nada, texto, agrupado, vaciado, dividido, otroAjuste };
// What gets in the way of a pending choice.
enum class Estorbo { pasoAntes, pasoDespues, sesionAntes, sesionDespues, claveDesconocida };
// Makes a choice handler of a session.
using Fabrica = std::function<std::function<void(const QString&)>(EdicionVideo&)>;

} // namespace

// These declarations need global scope and complete types, which is why the unnamed namespace
// closes above and opens again below. They let the enums and the handler maker travel through
// QVariant, as addColumn and QFETCH require.
Q_DECLARE_METATYPE(Operacion)
Q_DECLARE_METATYPE(Intermedio)
Q_DECLARE_METATYPE(Estorbo)
Q_DECLARE_METATYPE(Fabrica)

namespace {

// Maps an operation's raw key to the name its history step carries. The resolver installed in
// initTestCase() reads it, and ajustes() reads it again for the expected names, so both sides
// change together.
const QHash<QString, QString> nombresDeFabrica{
    {QStringLiteral("quitar"), QStringLiteral("Quitar")},
    {QStringLiteral("dejar"), QStringLiteral("Dejar solo eso")},
    {QStringLiteral("silenciar"), QStringLiteral("Silenciar")},
    {QStringLiteral("acelerar"), QStringLiteral("Acelerar")},
};

// Shared tail of the division replies. It begins with a space because the rows join it straight
// after the number of parts.
const QString finDivision = QStringLiteral(" partes. Al exportar, cada una sale en su archivo.");

// Its helpers run one request to the end, so a test can compare results on the next line. They all
// act for step 1, the index that the tests also use to look up or replace a step.
struct Escena : EscenaSesion {
    using EscenaSesion::EscenaSesion;

    void editar(Operacion operacion, double desde, double hasta)
    {
        // Waiting for the task here means the cut, its history step and its rebuild are in place
        // when the method returns.
        auto tarea = sesion->aplicarATramo(operacion, 1, std::nullopt, desde, hasta);
        esperar(std::move(tarea));
    }
    void ajustar(const QString& clave)
    {
        // Reads the last range afresh on each call, so adjustments add up: "mas" twice on 10-20
        // gives 9.5-20.5 and then 9-21. Without a last edit a default Ultimo is passed on, instead
        // of reading an empty optional.
        const auto u = sesion->ultimo().value_or(EdicionVideo::Ultimo{});
        sesion->elegirAjuste(u.operacion, 1, u.inicio, u.fin)(clave);
        // Calling the handler just queues the work, so the queue must be emptied before the new
        // pieces can be read.
        vaciarCola();
    }
    void dividir(const QList<double>& tiempos, bool reemplazar)
    {
        // The times are seconds of the edited video, not of the source. With `reemplazar` the
        // earlier division marks are dropped instead of added to.
        auto tarea = sesion->dividirEn(tiempos, 1, reemplazar);
        esperar(std::move(tarea));
    }
};

// Undo brings back `antes` and `nombresAntes`, redo brings back `despues` and `nombresDespues`.
void verificarDeshacer(Escena& e, const QString& antes, const QStringList& nombresAntes, const QString& despues,
                       const QStringList& nombresDespues)
{
    // A failed check returns from this helper alone, not from the calling test, so callers make it
    // their last step. It expects the edit under test to be the newest one in the history.
    QVERIFY(e.sesion->deshacer());
    vaciarCola();
    QCOMPARE(e.piezas(), antes);
    QCOMPARE(e.sesion->nombres(), nombresAntes);
    // Once undone, the edit can no longer be adjusted, even though it can still be redone.
    QCOMPARE(e.sesion->ultimoVigente(), std::nullopt);
    e.sesion->rehacer();
    vaciarCola();
    QCOMPARE(e.piezas(), despues);
    QCOMPARE(e.sesion->nombres(), nombresDespues);
}

} // namespace

class PruebaAjustes : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test function. The lookup asks contains() first
    // because value() on a missing key would return an empty string, which is a different answer
    // from nullopt.
    void initTestCase()
    {
        usarNombresDeReglas([](const QString& crudo) -> std::optional<QString> {
            if (!nombresDeFabrica.contains(crudo))
                return std::nullopt;
            return nombresDeFabrica.value(crudo);
        });
    }
    // Runs after the last test and puts an empty value in place of the lambda from initTestCase().
    void cleanupTestCase() { usarNombresDeReglas({}); }

    void tabla_data();
    void tabla();
    void ajustes_data();
    void ajustes();
    void sinCorteVigente_data();
    void sinCorteVigente();
    void sinDuracion_data();
    void sinDuracion();
    void dividir_data();
    void dividir();
    void elegirCorte_data();
    void elegirCorte();
    void eleccionVieja_data();
    void eleccionVieja();
};

// The base range is 10-20, set in tabla(). "mas" and "menos" move both ends by half a second,
// outwards or inwards, while "antes" and "despues" shift the start by a whole second and leave the
// end at 20.
void PruebaAjustes::tabla_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<QString>("tramo");

    QTest::newRow("mas") << "mas" << "Un poco más" << "9.5-20.5";
    QTest::newRow("menos") << "menos" << "Un poco menos" << "10.5-19.5";
    QTest::newRow("antes") << "antes" << "Que empiece antes" << "9-20";
    QTest::newRow("despues") << "despues" << "Que empiece después" << "11-20";
}

void PruebaAjustes::tabla()
{
    QFETCH(QString, clave);
    QFETCH(QString, etiqueta);
    QFETCH(QString, tramo);

    // Goes from key to enum and back, because the key is what a choice handler receives.
    const auto ajuste = desdeValorCrudo<EdicionVideo::Ajuste>(clave);
    QVERIFY(ajuste);
    QCOMPARE(valorCrudo(*ajuste), clave);
    QCOMPARE(EdicionVideo::etiquetaDe(*ajuste), etiqueta);
    // The inner braces wrap the single range in a list, the form escribirTramos() takes.
    QCOMPARE(escribirTramos({EdicionVideo::calcularAjuste(*ajuste, 10, 20)}), tramo);
}

// Pieces are written as start-end in source seconds; a trailing "m" means muted and "x2" double
// speed. Replies cut times down to whole seconds, so 9.5-20.5 is reported as 0:09–0:20, while the
// last column keeps the exact range.
void PruebaAjustes::ajustes_data()
{
    QTest::addColumn<Operacion>("operacion");
    QTest::addColumn<double>("desde");
    QTest::addColumn<double>("hasta");
    QTest::addColumn<QStringList>("claves");  // adjustments one after another
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("ultimo");

    QTest::newRow("quitar mas") << Operacion::quitar << 10.0 << 20.0 << QStringList{"mas"} << "0-9.5 20.5-30"
                                << "Un poco más: quité 0:09–0:20." << "quitar 9.5-20.5";
    QTest::newRow("quitar menos") << Operacion::quitar << 10.0 << 20.0 << QStringList{"menos"} << "0-10.5 19.5-30"
                                  << "Un poco menos: quité 0:10–0:19." << "quitar 10.5-19.5";
    QTest::newRow("quitar antes") << Operacion::quitar << 10.0 << 20.0 << QStringList{"antes"} << "0-9 20-30"
                                  << "Que empiece antes: quité 0:09–0:20." << "quitar 9-20";
    QTest::newRow("quitar despues") << Operacion::quitar << 10.0 << 20.0 << QStringList{"despues"} << "0-11 20-30"
                                    << "Que empiece después: quité 0:11–0:20." << "quitar 11-20";
    // Widening 0.2-5 would start at -0.3; the start stops at 0 and the end still moves to 5.5.
    QTest::newRow("mas desde el principio") << Operacion::quitar << 0.2 << 5.0 << QStringList{"mas"} << "5.5-30"
                                            << "Un poco más: quité 0:00–0:05." << "quitar 0-5.5";
    // The same limit at the other end: 25-30 would widen to 24.5-30.5, and the end is held at the
    // 30 seconds the source lasts.
    QTest::newRow("mas hasta el final") << Operacion::quitar << 25.0 << 30.0 << QStringList{"mas"} << "0-24.5"
                                        << "Un poco más: quité 0:24–0:30." << "quitar 24.5-30";
    QTest::newRow("dos veces mas") << Operacion::quitar << 10.0 << 20.0 << QStringList{"mas", "mas"} << "0-9 21-30"
                                   << "Un poco más: quité 0:09–0:21." << "quitar 9-21";
    // Muting keeps the whole length, so the range becomes a piece between two untouched ones. The
    // borders of the first attempt, at 10 and 20, must leave no trace.
    QTest::newRow("silenciar mas") << Operacion::silenciar << 10.0 << 20.0 << QStringList{"mas"}
                                   << "0-9.5 9.5-20.5m 20.5-30" << "Un poco más: silencié 0:09–0:20."
                                   << "silenciar 9.5-20.5";
    QTest::newRow("acelerar menos") << Operacion::acelerar << 10.0 << 20.0 << QStringList{"menos"}
                                    << "0-10.5 10.5-19.5x2 19.5-30" << "Un poco menos: aceleré 0:10–0:19 al doble."
                                    << "acelerar 10.5-19.5";
    // Keeping is the reverse of removing: an earlier start enlarges what stays, from 10-25 to
    // 9-25.
    QTest::newRow("dejar antes") << Operacion::dejar << 10.0 << 25.0 << QStringList{"antes"} << "9-25"
                                 << "Que empiece antes: dejé solo 0:09–0:25." << "dejar 9-25";
}

void PruebaAjustes::ajustes()
{
    QFETCH(Operacion, operacion);
    QFETCH(double, desde);
    QFETCH(double, hasta);
    QFETCH(QStringList, claves);
    QFETCH(QString, esperado);
    QFETCH(QString, respuesta);
    QFETCH(QString, ultimo);

    const QString antes = QStringLiteral("0-30");
    Escena e({30}, antes);
    e.editar(operacion, desde, hasta);
    for (const QString& clave : std::as_const(claves))
        e.ajustar(clave);

    QCOMPARE(e.paso().tipo, Tipo::hecho);
    QCOMPARE(e.paso().texto, respuesta);
    // A successful adjustment shows the icon of the operation it repeats, not the one for
    // adjusting.
    QCOMPARE(e.paso().icono, std::optional(darIcono(operacion)));
    QCOMPARE(e.piezas(), esperado);
    // The last edit now holds the adjusted range, which is where a further adjustment would begin.
    QCOMPARE(escribirUltimo(e.sesion->ultimoVigente()), ultimo);
    // The first attempt leaves no step of its own and cannot be redone.
    const QStringList nombres{nombresDeFabrica.value(valorCrudo(operacion))};
    QCOMPARE(e.sesion->nombres(), nombres);
    QCOMPARE(e.sesion->historial().size(), 1);
    QVERIFY(e.sesion->rehechos().isEmpty());
    // One rebuild for the first edit and one for each adjustment, so two keys make 3. Taking back
    // the first attempt must not add a rebuild of its own.
    QCOMPARE(e.reconstrucciones->size(), 1 + claves.size());
    // A single undo must reach the uncut 0-30, not the first attempt.
    verificarDeshacer(e, antes, {}, esperado, nombres);
}

// The last row puts nothing after the cut and is the one where the adjustment must go through. It
// shows that the refusals above it come from the missing or covered cut and not from the request
// itself.
void PruebaAjustes::sinCorteVigente_data()
{
    QTest::addColumn<Intermedio>("intermedio");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QStringList>("nombres");
    QTest::addColumn<QString>("respuesta");

    const QString cortado = QStringLiteral("0-10 20-30");
    const QString todavia = QStringLiteral("Todavía no hay un corte que ajustar.");
    QTest::newRow("un texto despues") << Intermedio::texto << cortado << QStringList{"Quitar", "Texto"} << todavia;
    QTest::newRow("un paso agrupado despues") << Intermedio::agrupado << cortado << QStringList{"Quitar", "Mover"}
                                              << todavia;
    // The division time counts in the cut video: second 15 is the 10 seconds of the first piece
    // plus 5 of the next, so it falls at source second 25. The asterisk marks a piece that starts
    // a division.
    QTest::newRow("una division despues") << Intermedio::dividido << "0-10 20-25 25-30*"
                                          << QStringList{"Quitar", "Dividir"} << todavia;
    QTest::newRow("sin corte que ajustar") << Intermedio::nada << "0-30" << QStringList{} << todavia;
    // The history was emptied, as when a new source opens.
    QTest::newRow("historial vaciado") << Intermedio::vaciado << cortado << QStringList{} << todavia;
    QTest::newRow("sin nada despues") << Intermedio::otroAjuste << "0-9.5 20.5-30" << QStringList{"Quitar"}
                                      << "Un poco más: quité 0:09–0:20.";
}

// Only the newest step may be taken back: any later step leaves nothing to adjust.
void PruebaAjustes::sinCorteVigente()
{
    QFETCH(Intermedio, intermedio);
    QFETCH(QString, esperado);
    QFETCH(QStringList, nombres);
    QFETCH(QString, respuesta);

    Escena e({30}, "0-30");
    if (intermedio != Intermedio::nada)
        e.editar(Operacion::quitar, 10, 20);
    // Taken before the later step, because the choice below must carry the range as it stood when
    // it was offered.
    const auto ultimo = e.sesion->ultimo();
    // Declared outside the switch, since C++ does not let a later case label jump past an
    // initialised variable in the same scope.
    Superpuesto texto;
    texto.fin = 5;
    switch (intermedio) {
    case Intermedio::texto:
        // The step is remembered before the overlay is placed, so the history keeps the state
        // without it; the undo further down expects the overlay to be gone.
        e.sesion->recordar(QStringLiteral("Texto"));
        e.sesion->ponerSuperpuestos({texto});
        break;
    // Adds a step and changes no piece: a later step stands in the way even when the video is the
    // same.
    case Intermedio::agrupado: e.sesion->recordarAgrupando(QStringLiteral("Mover"), QStringLiteral("x")); break;
    // The cut stays in the pieces, but with no step left to take back it cannot be adjusted.
    case Intermedio::vaciado: e.sesion->vaciarHistorial(); break;
    case Intermedio::dividido: e.dividir({15}, false); break;
    case Intermedio::nada:
    case Intermedio::otroAjuste: break;
    }
    const bool vigente = intermedio == Intermedio::otroAjuste;
    QCOMPARE(e.sesion->ultimoVigente().has_value(), vigente);
    const QString antes = e.piezas();
    const auto superpuestos = e.sesion->superpuestos();
    // Counted after the intermediate step, because a division already causes a rebuild of its own.
    const qsizetype reconstrucciones = e.reconstrucciones->size();
    // The choice comes with the cut it was asked about, even when that cut is no longer current.
    const auto u = ultimo.value_or(EdicionVideo::Ultimo{Operacion::quitar, 10, 20});
    e.sesion->elegirAjuste(u.operacion, 1, u.inicio, u.fin)(QStringLiteral("mas"));
    vaciarCola();

    QCOMPARE(e.paso().texto, respuesta);
    QCOMPARE(e.sesion->nombres(), nombres);
    QCOMPARE(e.sesion->superpuestos(), superpuestos);
    if (vigente) {
        QCOMPARE(e.paso().tipo, Tipo::hecho);
        QCOMPARE(e.piezas(), esperado);
        verificarDeshacer(e, QStringLiteral("0-30"), {}, esperado, nombres);
        return;
    }
    QCOMPARE(e.paso().tipo, Tipo::nada);
    // A refusal for lack of a current cut shows the adjusting icon; a refused range, as in
    // sinDuracion(), shows the icon of the cut.
    QCOMPARE(e.paso().icono, std::optional(darIcono(Operacion::ajustar)));
    QCOMPARE(e.piezas(), antes);
    QCOMPARE(e.reconstrucciones->size(), reconstrucciones);
    // With no names there is nothing to undo, which is the case without an edit and with the
    // emptied history.
    if (nombres.isEmpty())
        return;
    // Undo takes back the later step, not the cut; redo brings it again.
    QVERIFY(e.sesion->deshacer());
    vaciarCola();
    QCOMPARE(e.piezas(), QStringLiteral("0-10 20-30"));
    QVERIFY(e.sesion->superpuestos().isEmpty());
    // mid(0, 1) keeps the first name, the cut, since undo removes just the newest step.
    QCOMPARE(e.sesion->nombres(), nombres.mid(0, 1));
    e.sesion->rehacer();
    vaciarCola();
    QCOMPARE(e.piezas(), esperado);
    QCOMPARE(e.sesion->superpuestos(), superpuestos);
    QCOMPARE(e.sesion->nombres(), nombres);
}

// No row leaves a positive length: "menos" turns 10-11 into 10.5-10.5 and 10-10.5 into the
// reversed 10.5-10, and "despues" turns 10-11 into 11-11.
void PruebaAjustes::sinDuracion_data()
{
    QTest::addColumn<double>("desde");
    QTest::addColumn<double>("hasta");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("cortado");

    QTest::newRow("menos en un segundo") << 10.0 << 11.0 << "menos" << "0-10 11-30";
    QTest::newRow("menos en medio segundo") << 10.0 << 10.5 << "menos" << "0-10 10.5-30";
    QTest::newRow("despues en un segundo") << 10.0 << 11.0 << "despues" << "0-10 11-30";
}

// A refused adjustment keeps the user's cut and its undo step.
void PruebaAjustes::sinDuracion()
{
    QFETCH(double, desde);
    QFETCH(double, hasta);
    QFETCH(QString, clave);
    QFETCH(QString, cortado);

    Escena e({30}, "0-30");
    e.editar(Operacion::quitar, desde, hasta);
    // Kept for comparison: after the refusal the same range must still be there for another
    // adjustment to start from.
    const auto ultimo = e.sesion->ultimoVigente();
    QVERIFY(ultimo);
    e.ajustar(clave);

    QCOMPARE(e.paso().tipo, Tipo::nada);
    QCOMPARE(e.paso().texto, QStringLiteral("Esa parte no tiene duración."));
    QCOMPARE(e.paso().icono, std::optional(darIcono(Operacion::quitar)));
    QCOMPARE(e.piezas(), cortado);
    QCOMPARE(e.sesion->ultimoVigente(), ultimo);
    QCOMPARE(e.sesion->nombres(), QStringList{QStringLiteral("Quitar")});
    // The refusal causes no rebuild; the one counted belongs to the cut.
    QCOMPARE(e.reconstrucciones->size(), 1);
    verificarDeshacer(e, QStringLiteral("0-30"), {}, cortado, {QStringLiteral("Quitar")});
}

// `tiempos` and `marcas` are in seconds of the edited video, while `piezas`, `esperado` and
// `primero` are in source seconds. A mark is a span of zero length such as 10-10, one for each
// time kept.
void PruebaAjustes::dividir_data()
{
    QTest::addColumn<QList<double>>("fuentes");
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<QList<double>>("tiempos");
    QTest::addColumn<bool>("reemplazar");
    QTest::addColumn<QString>("esperado");  // empty: nothing changes
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("marcas");
    QTest::addColumn<double>("primero");  // where the preview is rebuilt: the first time kept

    const QList<double> treinta{30};
    const QString nada = QStringLiteral("Ahí no hay nada que dividir.");
    QTest::newRow("en dos puntos") << treinta << "0-30" << QList<double>{10, 20} << false << "0-10 10-20* 20-30*"
                                   << "Dividí el vídeo en 0:10, 0:20: ahora son 3" + finDivision << "10-10 20-20"
                                   << 10.0;
    // Times keep the order in which they were asked: reply, marks and preview begin with 20,
    // although the pieces come out sorted.
    QTest::newRow("en su orden") << treinta << "0-30" << QList<double>{20, 10} << false << "0-10 10-20* 20-30*"
                                 << "Dividí el vídeo en 0:20, 0:10: ahora son 3" + finDivision << "20-20 10-10" << 20.0;
    // Points this near the start or the end would split off slivers of 0.2 or 0.3 seconds, so all
    // four are dropped and nothing is left to divide.
    QTest::newRow("junto a los extremos") << treinta << "0-30" << QList<double>{0.2, 0.3, 29.7, 29.8} << false << ""
                                          << nada << "" << 0.0;
    // Times are read on screen: after the cut the video lasts 20 s.
    QTest::newRow("pasado el final") << treinta << "0-10 20-30" << QList<double>{25} << false << "" << nada << ""
                                     << 0.0;
    // The edited video lasts 20 seconds, so 25 is dropped. The 15 that stays lies 5 seconds into
    // the second piece, hence source second 25 for both the split and the preview.
    QTest::newRow("lo que pasa el final se descarta") << treinta << "0-10 20-30" << QList<double>{15, 25} << false
                                                      << "0-10 20-25 25-30*"
                                                      << "Dividí el vídeo en 0:15: ahora son 2" + finDivision
                                                      << "15-15" << 25.0;
    // The first piece lasts 5 seconds, so edited second 15 is 10 seconds into the piece that
    // starts at 10: source second 20.
    QTest::newRow("en el tiempo editado") << treinta << "0-5 10-30" << QList<double>{15} << false << "0-5 10-20 20-30*"
                                          << "Dividí el vídeo en 0:15: ahora son 2" + finDivision << "15-15" << 20.0;
    // A point 0.02 seconds past a border marks that border instead of making a piece of 20-20.02.
    // Mark and preview still keep the time asked for, 10.02 edited and 20.02 in the source.
    QTest::newRow("en un borde") << treinta << "0-10 20-30" << QList<double>{10.02} << false << "0-10 20-30*"
                                 << "Dividí el vídeo en 0:10: ahora son 2" + finDivision << "10.02-10.02" << 20.02;
    // An edited time on a cut maps to the end of the earlier piece: the piece after the cut starts the division.
    QTest::newRow("al final de una pieza") << treinta << "0-10 20-30" << QList<double>{10} << false << "0-10 20-30*"
                                           << "Dividí el vídeo en 0:10: ahora son 2" + finDivision << "10-10" << 10.0;
    // Replacing removes the mark at 25, so 20-25 and 25-30 become one piece again and the border
    // at 10 is the sole division left.
    QTest::newRow("al final de una pieza, reemplazando") << treinta << "0-10 20-25 25-30*" << QList<double>{10} << true
                                                         << "0-10 20-30*"
                                                         << "Dividí el vídeo en 0:10: ahora son 2" + finDivision
                                                         << "10-10" << 10.0;
    // A point that marks nothing keeps the earlier divisions, even when asked to replace them.
    QTest::newRow("al final de lo que queda, reemplazando")
        << treinta << "0-10 10-20* 20-25*" << QList<double>{25} << true << "" << nada << "" << 0.0;
    // Both points already start a marked piece, so nothing changes and the reply counts the parts
    // that exist.
    QTest::newRow("donde ya estaba dividido") << treinta << "0-10 10-20* 20-30*" << QList<double>{10, 20} << false << ""
                                              << "El vídeo ya estaba dividido ahí: son 3 partes." << "" << 0.0;
    // Replacing the marks with the same set is no change either, so it must not leave an undo
    // step.
    QTest::newRow("las mismas divisiones otra vez") << treinta << "0-10 10-20* 20-30*" << QList<double>{10, 20} << true
                                                    << "" << "El vídeo ya estaba dividido ahí: son 3 partes." << ""
                                                    << 0.0;
    // Just before the border the point still goes to it, with no sliver of 9.99-10. The reply says
    // 0:09 because the time is cut down, not rounded.
    QTest::newRow("junto a un borde") << treinta << "0-10 20-30" << QList<double>{9.99} << false << "0-10 20-30*"
                                      << "Dividí el vídeo en 0:09: ahora son 2" + finDivision << "9.99-9.99" << 9.99;
    // Splits 10-20 at 15 and keeps both earlier marks; the reply gives the total of 4 parts, not
    // the number added.
    QTest::newRow("se suma a las de antes") << treinta << "0-10 10-20* 20-30*" << QList<double>{15} << false
                                            << "0-10 10-15* 15-20* 20-30*"
                                            << "Dividí el vídeo en 0:15: ahora son 4" + finDivision << "15-15" << 15.0;
    // Without their marks the old divisions join again at the rebuild.
    QTest::newRow("reemplaza las de antes") << treinta << "0-10 10-20* 20-30*" << QList<double>{15} << true
                                            << "0-15 15-30*"
                                            << "Dividí el vídeo en 0:15: ahora son 2" + finDivision << "15-15" << 15.0;
    // Seconds run on across the sources, so the second one starts at 20, where a border between
    // pieces already exists. The pieces stay as they are and the mark alone is new.
    QTest::newRow("entre dos fuentes") << QList<double>{20, 20} << "0-20 20-40" << QList<double>{20} << false
                                       << "0-20 20-40*" << "Dividí el vídeo en 0:20: ahora son 2" + finDivision
                                       << "20-20" << 20.0;
}

void PruebaAjustes::dividir()
{
    QFETCH(QList<double>, fuentes);
    QFETCH(QString, piezas);
    QFETCH(QList<double>, tiempos);
    QFETCH(bool, reemplazar);
    QFETCH(QString, esperado);
    QFETCH(QString, respuesta);
    QFETCH(QString, marcas);
    QFETCH(double, primero);

    Escena e(fuentes, piezas);
    e.dividir(tiempos, reemplazar);

    QCOMPARE(e.paso().texto, respuesta);
    QCOMPARE(e.paso().icono, std::optional(QStringLiteral("cut")));
    QCOMPARE(escribirTramos(e.sesion->marcas()), marcas);
    // An empty expectation means a refused request: the pieces are as before, with no history
    // step, recorded operation or rebuild.
    if (esperado.isEmpty()) {
        QCOMPARE(e.paso().tipo, Tipo::nada);
        QCOMPARE(e.piezas(), piezas);
        QVERIFY(e.sesion->historial().isEmpty());
        QVERIFY(e.sesion->operacionDe().isEmpty());
        QVERIFY(e.reconstrucciones->isEmpty());
        return;
    }
    QCOMPARE(e.paso().tipo, Tipo::hecho);
    QCOMPARE(e.piezas(), esperado);
    QCOMPARE(e.sesion->operacionDe().value(1), QStringLiteral("dividir"));
    // Comparing the whole list as text also checks that there was a single rebuild. Twelve digits
    // print 20.02 without rounding noise.
    QCOMPARE(escribirTiempos(*e.reconstrucciones), QString::number(primero, 'g', 12));
    QCOMPARE(e.sesion->nombres(), QStringList{QStringLiteral("Dividir")});
    verificarDeshacer(e, piezas, {}, esperado, {QStringLiteral("Dividir")});
}

// Half of the 40 seconds is 20. "p1" is the spoken part set in the test, and the split goes to its
// start at 12.4, reported as 0:12. "p9" matches no part, so the choice falls back to the half.
void PruebaAjustes::elegirCorte_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QString>("respuesta");

    QTest::newRow("mitad") << "mitad" << "0-20 20-40*" << "Dividí el vídeo en 0:20: ahora son 2" + finDivision;
    QTest::newRow("parte hablada") << "p1" << "0-12.4 12.4-40*" << "Dividí el vídeo en 0:12: ahora son 2" + finDivision;
    QTest::newRow("parte desconocida") << "p9" << "0-20 20-40*" << "Dividí el vídeo en 0:20: ahora son 2" + finDivision;
}

void PruebaAjustes::elegirCorte()
{
    QFETCH(QString, clave);
    QFETCH(QString, esperado);
    QFETCH(QString, respuesta);

    Escena e({40}, "0-40");
    e.sesion->ponerPartes({{QStringLiteral("p1"), 12.4, 15, QStringLiteral("hola"), false}});
    e.sesion->elegirCorte(1)(clave);
    // Nothing runs inside the handler itself.
    QCOMPARE(e.piezas(), QStringLiteral("0-40"));
    vaciarCola();

    QCOMPARE(e.paso().tipo, Tipo::hecho);
    QCOMPARE(e.paso().texto, respuesta);
    QCOMPARE(e.piezas(), esperado);
    verificarDeshacer(e, QStringLiteral("0-40"), {}, esperado, {QStringLiteral("Dividir")});
}

// Crosses two handlers with four obstacles, which makes eight rows, and adds one for an unknown
// key.
void PruebaAjustes::eleccionVieja_data()
{
    QTest::addColumn<Fabrica>("fabrica");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<Estorbo>("estorbo");

    // Both lambdas are stored as Fabrica, so the tuples below share one type, as a braced list in
    // a range-for needs, and the rows hold the type the column declares.
    const Fabrica ajuste = [](EdicionVideo& s) { return s.elegirAjuste(Operacion::quitar, 1, 10, 20); };
    const Fabrica corte = [](EdicionVideo& s) { return s.elegirCorte(1); };
    for (const auto& [nombre, fabrica, clave] :
         {std::tuple{"ajuste", ajuste, "mas"}, std::tuple{"corte", corte, "mitad"}}) {
        for (const auto& [estorbo, cual] : {std::pair{Estorbo::pasoAntes, "paso cambiado antes"},
                                            std::pair{Estorbo::pasoDespues, "paso cambiado despues"},
                                            std::pair{Estorbo::sesionAntes, "sesion cerrada antes"},
                                            std::pair{Estorbo::sesionDespues, "sesion cerrada despues"}})
            QTest::addRow("%s, %s", nombre, cual) << fabrica << QString::fromUtf8(clave) << estorbo;
    }
    // Has no counterpart for the division, where an unknown key is no obstacle: it splits at the
    // half, as elegirCorte() shows.
    QTest::newRow("ajuste, clave desconocida") << ajuste << "mucho" << Estorbo::claveDesconocida;
}

// A choice whose step or session is gone, or whose key means nothing, changes nothing.
void PruebaAjustes::eleccionVieja()
{
    QFETCH(Fabrica, fabrica);
    QFETCH(QString, clave);
    QFETCH(Estorbo, estorbo);

    Escena e({30}, "0-30");
    e.editar(Operacion::quitar, 10, 20);
    const QString cortado = e.piezas();
    // Made while step and session are still in order; whatever changes afterwards the handler has
    // to notice by itself.
    const auto manejador = fabrica(*e.sesion);
    // Puts a fresh step in place of step 1, as if something else had been asked. The list is a
    // copy, so the session sees nothing until ponerPasos() hands it back.
    const auto reemplazar = [&e] {
        QList<EdicionVideo::Paso> pasos = e.sesion->pasos();
        pasos[1] = EdicionVideo::Paso{};
        pasos[1].pedido = QStringLiteral("otro");
        e.sesion->ponerPasos(pasos);
    };
    // Turns null when the session is destroyed, so the check below shows that neither the handler
    // nor queued work kept it alive.
    QPointer<EdicionVideo> vigilada(e.sesion.get());
    // The obstacle comes either before the handler is called or between the call and the emptying
    // of the queue. The second case matters because the work runs later: a check made at the call
    // alone would miss it.
    if (estorbo == Estorbo::pasoAntes)
        reemplazar();
    if (estorbo == Estorbo::sesionAntes)
        e.sesion.reset();
    manejador(clave);
    if (estorbo == Estorbo::pasoDespues)
        reemplazar();
    if (estorbo == Estorbo::sesionDespues)
        e.sesion.reset();
    vaciarCola();

    // With the session gone, the record of rebuilds can still be read, and it must hold just the
    // one from the cut.
    if (!e.sesion) {
        QVERIFY(vigilada.isNull());
        QCOMPARE(e.reconstrucciones->size(), 1);
        return;
    }
    QCOMPARE(e.piezas(), cortado);
    QCOMPARE(e.sesion->nombres(), QStringList{QStringLiteral("Quitar")});
    QCOMPARE(e.reconstrucciones->size(), 1);
    // An unknown key leaves the step showing the finished cut; in the other cases it is the fresh
    // Paso, whose default type is `pensando`.
    QCOMPARE(e.paso().tipo, estorbo == Estorbo::claveDesconocida ? Tipo::hecho : Tipo::pensando);
    QVERIFY(e.sesion->ultimoVigente());
    verificarDeshacer(e, QStringLiteral("0-30"), {}, cortado, {QStringLiteral("Quitar")});
}

// Runs on QCoreApplication, without a GUI. The generated .moc is included because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(PruebaAjustes)
#include "PruebaAjustes.moc"
