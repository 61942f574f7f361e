/*
 * Qt Test cases for the edits a session makes on time ranges of a video: trimming, keeping a half,
 * removing, muting or speeding up stretches, dividing, and the questions asked before a cut that
 * takes most of the video. A data function fills a table, and its test builds a fresh Escena for
 * the row, runs an edit or a choice handler on step 1, waits for it, and compares step, pieces,
 * marks, history and rebuilds as short strings. Shared checks then undo and redo the change. The
 * display names of the rules outlive a row: they are installed before the first test, and
 * nombreSinRegla has to put them back.
 */
#include "SesionDePrueba.h"
#include "support/CortesEscritos.h"
#include "support/Esperar.h"
#include "support/RelojVirtual.h"
#include "video/analysis/Mirada.h"
#include "video/model/Casos.h"
#include "video/render/ComposicionVideo.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

using Pieza = EdicionVideo::Pieza;
using Parte = EdicionVideo::Parte;
using Operacion = EdicionVideo::Operacion;
using Tipo = EdicionVideo::Paso::Tipo;
using Tramos = QList<std::pair<double, double>>;

namespace {

// What gets in the way between making a choice handler and its queued work running. The step is
// replaced or the session destroyed, either before the handler is called (Antes) or after the call
// but before the queue is drained (Despues), so both the call and the deferred work are exercised.
enum class Estorbo { ninguno, pasoAntes, pasoDespues, sesionAntes, sesionDespues };

// Makes a choice handler of a session.
using Fabrica = std::function<std::function<void(const QString&)>(EdicionVideo&)>;

} // namespace

// Test data travels through QVariant, so addColumn and QFETCH need these types known to the
// meta-type system. The macro has to stand at global scope, which is why the unnamed namespace
// closes above and opens again below.
Q_DECLARE_METATYPE(Operacion)
Q_DECLARE_METATYPE(Parte)
Q_DECLARE_METATYPE(Estorbo)
Q_DECLARE_METATYPE(Fabrica)

using Escena = EscenaSesion;

namespace {

// Raw operation name to the name shown for undo. The same table feeds initTestCase and the
// expected undo names in the tests, so the two cannot drift apart. Operations such as dividir have
// no entry here, and value() would give an empty string for them.
const QHash<QString, QString> nombresDeFabrica{
    {QStringLiteral("quitar"), QStringLiteral("Quitar")},
    {QStringLiteral("dejar"), QStringLiteral("Dejar solo eso")},
    {QStringLiteral("silenciar"), QStringLiteral("Silenciar")},
    {QStringLiteral("acelerar"), QStringLiteral("Acelerar")},
};

// The first step stays as it was whatever the edit does.
void verificarPrimerPaso(const Escena& e)
{
    // Step 0 is a finished step that sits before the one under test, so an edit writing to the
    // wrong index shows up here. The check macros return from this helper, not from the test that
    // called it.
    QCOMPARE(e.sesion->pasos().size(), 2);
    QCOMPARE(e.sesion->pasos().at(0).tipo, Tipo::hecho);
    QCOMPARE(e.sesion->pasos().at(0).texto, QStringLiteral("Listo."));
}

// After an edit that changed the cut list from `antes` to `despues` under `nombre`: undo brings
// back `antes` and forgets the last cut, redo brings back `despues`; each rebuilds once, later.
void verificarDeshacer(Escena& e, const QString& antes, const QString& despues, const QString& nombre)
{
    // The session must arrive here with the edit applied and nothing undone. It is left with the
    // edit redone, so a caller can undo once more, as preguntaDelSesenta does.
    QCOMPARE(e.sesion->obtenerNombreDeshacer(), std::optional(nombre));
    // One entry however many ranges the edit covered: removing three stretches is still a single
    // undo.
    QCOMPARE(e.sesion->historial().size(), 1);
    // Counted from here because the edit itself has already asked for a rebuild; the checks below
    // look only at what undo and redo add.
    const qsizetype rehechas = e.reconstrucciones->size();
    QVERIFY(e.sesion->deshacer());
    QCOMPARE(e.piezas(), antes);
    // Holds even when the last cut was there before the edit, as in variosTramos, which sets one
    // by hand: undo clears it instead of restoring an older value.
    QCOMPARE(e.sesion->ultimo(), std::nullopt);
    QCOMPARE(e.sesion->obtenerNombreRehacer(), std::optional(nombre));
    // The rebuild is queued, not run inside deshacer(). Without draining the queue here the count
    // would still be the old one, and the rebuild would be mixed up with that of the redo.
    vaciarCola();
    QCOMPARE(e.reconstrucciones->size(), rehechas + 1);
    e.sesion->rehacer();
    QCOMPARE(e.piezas(), despues);
    QCOMPARE(e.sesion->obtenerNombreDeshacer(), std::optional(nombre));
    vaciarCola();
    QCOMPARE(e.reconstrucciones->size(), rehechas + 2);
}

// Flattens the log of one record into lines such as "regla: Quitaría más del 60 % del vídeo →
// confirmar antes", so tests can search by text. The log is shared by the whole process; looking
// up by record id keeps rows from seeing each other's traces. An id that is not found gives an
// empty list.
QStringList trazasDe(const QUuid& registro)
{
    QStringList lineas;
    if (const Bitacora::Registro* r = Bitacora::compartida().buscarRegistro(registro))
        for (const Bitacora::Traza& t : r->trazas)
            lineas << valorCrudo(t.tipo) + QStringLiteral(": ") + t.texto;
    return lineas;
}

} // namespace

// Qt Test runs the private slots in declaration order, calling the `_data` slot first where a test
// has one. The initTestCase and cleanupTestCase slots bracket the whole run, not a single test or
// row.
class PruebaRangos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Answers nullopt for a name outside the table instead of the empty string value() would
        // return, so that "no name" stays distinct from "a name that is empty".
        usarNombresDeReglas([](const QString& crudo) -> std::optional<QString> {
            if (!nombresDeFabrica.contains(crudo))
                return std::nullopt;
            return nombresDeFabrica.value(crudo);
        });
    }
    // An empty function takes the names away again, since they live outside this object and would
    // otherwise stay installed.
    void cleanupTestCase() { usarNombresDeReglas({}); }

    void recortar_data();
    void recortar();
    void recortarRellenoNeutro();
    void mitad_data();
    void mitad();
    void mitadYaQuitada();
    void unTramo_data();
    void unTramo();
    void nombreSinRegla();
    void variosTramos_data();
    void variosTramos();
    void preguntaDelSesenta_data();
    void preguntaDelSesenta();
    void manejadores_data();
    void manejadores();
    void buscarYConservar_data();
    void buscarYConservar();
    void describir_data();
    void describir();
    void lecturas_data();
    void lecturas();
};

// Pieces are written as start-end in seconds of footage, with `*` for a division at the piece's
// start, `m` for muted and `x2` for double speed. Marks use another clock, that of the edited
// video: trimming to 5-20 leaves 15 s, marked 0-15.
void PruebaRangos::recortar_data()
{
    QTest::addColumn<QList<double>>("fuentes");
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<double>("desde");
    QTest::addColumn<double>("hasta");
    QTest::addColumn<QString>("esperado");  // empty: nothing changes
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("marcas");

    // Two sources of 30 s make 60 s of footage with a border at 30. A result that crosses it, such
    // as 20-40, is written as two pieces, 20-30 and 30-40.
    const QList<double> dos{30, 30};
    QTest::newRow("nunca cortado") << dos << "0-30 30-60" << 5.0 << 20.0 << "5-20"
                                   << "Recorté el vídeo a 0:05–0:20." << "0-15";
    QTest::newRow("sobre las dos fuentes") << dos << "0-30 30-60" << 20.0 << 40.0 << "20-30 30-40"
                                           << "Recorté el vídeo a 0:20–0:40." << "0-20";
    // The end is lowered to the length of the footage: 90 becomes 60, and the reply names 1:00
    // instead of the time asked for.
    QTest::newRow("pasado el final") << dos << "0-30 30-60" << 50.0 << 90.0 << "50-60"
                                     << "Recorté el vídeo a 0:50–1:00." << "0-10";
    // A gap with kept footage around it is respected: 10-20 stays out, so the 20 s range leaves 10
    // s and the mark is 0-10.
    QTest::newRow("hueco dentro se queda") << dos << "0-10 20-30" << 5.0 << 25.0 << "5-10 20-25"
                                           << "Recorté el vídeo a 0:05–0:25." << "0-10";
    // Here the range lies wholly inside the gap. Respecting the gap would leave no video at all,
    // so the footage comes back as one piece.
    QTest::newRow("todo quitado") << dos << "0-10 20-30" << 12.0 << 18.0 << "12-18"
                                  << "Recorté el vídeo a 0:12–0:18." << "0-6";
    // The piece that comes back touches the kept one: the rebuild plays them as one.
    QTest::newRow("vuelve el principio") << dos << "2-10" << 0.0 << 8.0 << "0-8"
                                         << "Recorté el vídeo a 0:00–0:08." << "0-8";
    QTest::newRow("vuelve el final") << dos << "0-40" << 30.0 << 50.0 << "30-50"
                                     << "Recorté el vídeo a 0:30–0:50." << "0-20";
    // The range starts in a gap, so 15-20 comes back as filler in front. The piece 20-30 keeps its
    // own start and with it its division; 40-50 is only shortened at the end and keeps its
    // division too.
    QTest::newRow("corte conservado sin mover") << dos << "0-10 20-30* 40-50*" << 15.0 << 45.0
                                                << "15-20 20-30* 40-45*" << "Recorté el vídeo a 0:15–0:45."
                                                << "0-20";
    // The start of 20-30 moves to 25, where nobody divided the video, so that division goes. The
    // piece 40-45 still starts where it did and keeps its own.
    QTest::newRow("corte perdido al mover") << dos << "0-10 20-30* 40-50*" << 25.0 << 45.0 << "25-30 40-45*"
                                            << "Recorté el vídeo a 0:25–0:45." << "0-10";
    // A division separates a piece from the one before it, so the piece that opens the video
    // carries none: 0-10 loses its `*` although its start did not move.
    QTest::newRow("primera pieza sin corte") << dos << "0-10* 20-30*" << 0.0 << 30.0 << "0-10 20-30*"
                                             << "Recorté el vídeo a 0:00–0:30." << "0-20";
    // Both ends lie 0.005 s inside the gap. The piece comes back exactly as asked, without being
    // stretched to 10 and 20 or leaving slivers beside it, and the reply rounds 19.995 down to
    // 0:19.
    QTest::newRow("margen en los extremos") << dos << "0-10 20-30" << 10.005 << 19.995 << "10.005-19.995"
                                            << "Recorté el vídeo a 0:10–0:19." << "0-9.99";
    QTest::newRow("muy corto") << dos << "0-30 30-60" << 5.0 << 5.3 << "" << "Ese rango es muy corto." << "";
    QTest::newRow("al revés") << dos << "0-30 30-60" << 20.0 << 5.0 << "" << "Ese rango es muy corto." << "";
    // The length is judged after lowering the end: 59.8 to 90 looks long, but only 59.8 to 60
    // exists, and those 0.2 s are too short.
    QTest::newRow("corto al bajar al final") << dos << "0-30 30-60" << 59.8 << 90.0 << ""
                                             << "Ese rango es muy corto." << "";
}

// Runs one trim per row. An empty `esperado` means a refusal, which must leave pieces, history,
// rebuilds, last cut and marks as they were and still close the step with a reply and the film
// icon.
void PruebaRangos::recortar()
{
    QFETCH(QList<double>, fuentes);
    QFETCH(QString, piezas);
    QFETCH(double, desde);
    QFETCH(double, hasta);
    QFETCH(QString, esperado);
    QFETCH(QString, respuesta);
    QFETCH(QString, marcas);

    Escena e(fuentes, piezas);
    auto tarea = e.sesion->recortarA(1, desde, hasta);
    esperar(std::move(tarea));

    verificarPrimerPaso(e);
    QCOMPARE(e.paso().texto, respuesta);
    QCOMPARE(e.paso().icono, std::optional(QStringLiteral("film")));
    if (esperado.isEmpty()) {
        QCOMPARE(e.paso().tipo, Tipo::nada);
        QCOMPARE(e.piezas(), piezas);
        QVERIFY(e.sesion->historial().isEmpty());
        QVERIFY(e.reconstrucciones->isEmpty());
        QVERIFY(e.sesion->operacionDe().isEmpty());
        QCOMPARE(e.sesion->ultimo(), std::nullopt);
        QVERIFY(e.sesion->marcas().isEmpty());
        return;
    }
    // Repeats the lowering of the end, because the last cut is stored with the lowered value: for
    // 50 to 90 it reads "dejar 50-60".
    const double fin = std::min(hasta, e.sesion->duracion());
    QCOMPARE(e.paso().tipo, Tipo::hecho);
    QCOMPARE(e.piezas(), esperado);
    // Twelve significant digits in `g` format keep 10.005 whole and write 5.0 as plain 5, the same
    // form the row strings use.
    QCOMPARE(escribirUltimo(e.sesion->ultimo()), QStringLiteral("dejar ") + QString::number(desde, 'g', 12) + u'-'
                                                     + QString::number(fin, 'g', 12));
    // A trim is filed under the operation `dejar`, while the undo name checked below is
    // "Recortar": the two are set apart from each other.
    QCOMPARE(e.sesion->operacionDe(), (QHash<int, QString>{{1, QStringLiteral("dejar")}}));
    QCOMPARE(escribirTiempos(*e.reconstrucciones), QString::number(desde, 'g', 12));
    QCOMPARE(escribirTramos(e.sesion->marcas()), marcas);
    verificarDeshacer(e, piezas, esperado, QStringLiteral("Recortar"));
}

// Trimming 2-10 to 0-8 has to bring back the footage 0-2. That filler must be a plain new piece,
// with no speed, mute, opacity, volume or transition copied from the neighbour it touches.
void PruebaRangos::recortarRellenoNeutro()
{
    Escena e({30, 30}, "2-10");
    // The kept piece gets a look that differs from the default in five fields. With a plain piece
    // a copied look could not be told from a neutral one, and the result would read as a single
    // 0-8.
    Pieza original = e.sesion->piezas().first();
    original.velocidad = 2;
    original.mudo = true;
    original.opacidad = 0.5;
    original.volumen = 0.3;
    original.duracionTransicion = 1;
    // Written back because `original` is a copy; changing it does not touch the session's list.
    e.sesion->ponerPiezas({original});
    auto tarea = e.sesion->recortarARango(1, 0, 8);
    esperar(std::move(tarea));

    QCOMPARE(e.sesion->piezas().size(), 2);
    const Pieza& relleno = e.sesion->piezas().at(0);
    QVERIFY(relleno.id != original.id);
    // Builds the expected filler from defaults and compares whole pieces, so other fields the
    // comparison covers are checked too. The id is taken from the result, as it is new and cannot
    // be known beforehand.
    Pieza neutra;
    neutra.id = relleno.id;
    neutra.inicio = 0;
    neutra.fin = 2;
    QCOMPARE(relleno, neutra);
    // The kept piece keeps its own id and look.
    QCOMPARE(e.sesion->piezas().at(1).id, original.id);
    QCOMPARE(e.sesion->piezas().at(1).velocidad, 2.0);
}

// `mitad` is the instant that splits the video in two. Key "1" keeps what lies before it, and any
// other key keeps what lies after, as the row with "x" shows.
void PruebaRangos::mitad_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<double>("mitad");
    QTest::addColumn<QString>("esperado");  // empty: nothing changes
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("ultimo");
    QTest::addColumn<QString>("marcas");

    QTest::newRow("primera") << "1" << 30.0 << "0-30" << "Dejé solo 0:00–0:30." << "dejar 0-30" << "0-30";
    QTest::newRow("segunda") << "2" << 30.0 << "30-60" << "Dejé solo 0:30–1:00." << "dejar 30-60" << "0-30";
    QTest::newRow("otra clave es la segunda") << "x" << 20.0 << "20-30 30-60" << "Dejé solo 0:20–1:00."
                                              << "dejar 20-60" << "0-40";
    // A split at either end leaves one half empty: at 0 the first is 0-0, at 60 the second is
    // 60-60. Keeping it is refused, and the last cut is written as "-", meaning none.
    QTest::newRow("primera sin duracion") << "1" << 0.0 << "" << "Esa parte no tiene duración." << "-" << "";
    QTest::newRow("segunda sin duracion") << "2" << 60.0 << "" << "Esa parte no tiene duración." << "-" << "";
}

// The checks on reply, icon, last cut and marks come before the branch because they hold for
// refused rows too; after it come those that need a changed video.
void PruebaRangos::mitad()
{
    QFETCH(QString, clave);
    QFETCH(double, mitad);
    QFETCH(QString, esperado);
    QFETCH(QString, respuesta);
    QFETCH(QString, ultimo);
    QFETCH(QString, marcas);

    const QString antes = QStringLiteral("0-30 30-60");
    Escena e({30, 30}, antes);
    auto tarea = e.sesion->dejarMitad(1, clave, mitad);
    esperar(std::move(tarea));

    verificarPrimerPaso(e);
    QCOMPARE(e.paso().texto, respuesta);
    QCOMPARE(e.paso().icono, std::optional(QStringLiteral("film")));
    QCOMPARE(escribirUltimo(e.sesion->ultimo()), ultimo);
    QCOMPARE(escribirTramos(e.sesion->marcas()), marcas);
    if (esperado.isEmpty()) {
        QCOMPARE(e.paso().tipo, Tipo::nada);
        QCOMPARE(e.piezas(), antes);
        QVERIFY(e.sesion->historial().isEmpty());
        QVERIFY(e.reconstrucciones->isEmpty());
        return;
    }
    QCOMPARE(e.paso().tipo, Tipo::hecho);
    QCOMPARE(e.piezas(), esperado);
    // Playback restarts at 0 even when the second half is kept, unlike recortarA, which asks for
    // the rebuild at the start of its range.
    QCOMPARE(escribirTiempos(*e.reconstrucciones), QStringLiteral("0"));
    verificarDeshacer(e, antes, esperado, QStringLiteral("Dejar solo eso"));
}

// Keeping a half that was removed after the question would leave nothing.
void PruebaRangos::mitadYaQuitada()
{
    Escena e({30, 30}, QStringLiteral("0-30 30-60"));
    // The handler is made while the whole video is still there, as when a question is on screen.
    // It has to look at the pieces again when the answer comes.
    const auto elegir = e.sesion->elegirMitad(1, 30);
    // Cuts the pieces directly, with no history entry and no rebuild of its own. The checks that
    // both are empty at the end therefore speak about the answer alone.
    e.sesion->quitarRango(0, 30);
    elegir(QStringLiteral("1"));
    vaciarCola();
    QCOMPARE(e.paso().tipo, Tipo::nada);
    QCOMPARE(e.paso().texto, QStringLiteral("Ese tramo (0:00–0:30) ya no está en el vídeo: lo quitaste antes. No cambié nada."));
    QCOMPARE(e.piezas(), QStringLiteral("30-60"));
    QVERIFY(e.sesion->historial().isEmpty());
    QVERIFY(e.reconstrucciones->isEmpty());
}

void PruebaRangos::unTramo_data()
{
    QTest::addColumn<Operacion>("operacion");
    QTest::addColumn<QString>("etiqueta");  // empty: none
    QTest::addColumn<double>("desde");
    QTest::addColumn<double>("hasta");
    QTest::addColumn<QString>("esperado");  // empty: nothing changes
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("icono");
    QTest::addColumn<QString>("reconstruye");
    QTest::addColumn<QString>("marcas");
    QTest::addColumn<QString>("nombre");

    QTest::newRow("quitar") << Operacion::quitar << "" << 10.0 << 20.0 << "0-10 20-30 30-60" << "Quité 0:10–0:20."
                            << "trash" << "8.5" << "10-10" << "Quitar";
    QTest::newRow("quitar sobre el limite") << Operacion::quitar << "" << 25.0 << 35.0 << "0-25 35-60"
                                            << "Quité 0:25–0:35." << "trash" << "23.5" << "25-25" << "Quitar";
    // Going back 1.5 s from 0.5 would give -1, so the rebuild is held at 0. The reply rounds the
    // start down to 0:00, while the pieces keep the exact 0.5.
    QTest::newRow("quitar al principio") << Operacion::quitar << "" << 0.5 << 2.0 << "0-0.5 2-30 30-60"
                                         << "Quité 0:00–0:02." << "trash" << "0" << "0.5-0.5" << "Quitar";
    QTest::newRow("dejar") << Operacion::dejar << "" << 10.0 << 40.0 << "10-30 30-40" << "Dejé solo 0:10–0:40."
                           << "film" << "0" << "0-30" << "Dejar solo eso";
    QTest::newRow("silenciar") << Operacion::silenciar << "" << 25.0 << 35.0 << "0-25 25-30m 30-35m 35-60"
                               << "Silencié 0:25–0:35." << "volume-mute" << "23.5" << "25-35" << "Silenciar";
    // The stretch is split at the source border into two pieces, both at double speed. Its 10 s of
    // footage play in 5, so the mark runs from 25 to 30 and not to 35.
    QTest::newRow("acelerar") << Operacion::acelerar << "" << 25.0 << 35.0 << "0-25 25-30x2 30-35x2 35-60"
                              << "Aceleré 0:25–0:35 al doble." << "play-forward" << "23.5" << "25-30"
                              << "Acelerar";
    // A label goes in front of the reply, and the verb then starts in lower case: "Quité" becomes
    // "quité". Pieces, marks and rebuild are the same as in the row without it.
    QTest::newRow("con etiqueta") << Operacion::quitar << "Un poco menos" << 10.0 << 20.0 << "0-10 20-30 30-60"
                                  << "Un poco menos: quité 0:10–0:20." << "trash" << "8.5" << "10-10" << "Quitar";
    QTest::newRow("acelerar con etiqueta") << Operacion::acelerar << "La tos" << 40.0 << 50.0
                                           << "0-30 30-40 40-50x2 50-60" << "La tos: aceleré 0:40–0:50 al doble."
                                           << "play-forward" << "38.5" << "40-45" << "Acelerar";
    // An empty or reversed range closes the step with a reply and the icon of its operation but
    // changes nothing. Both rows expect the same text, so length zero and negative length are one
    // case.
    QTest::newRow("sin duracion") << Operacion::quitar << "" << 20.0 << 20.0 << "" << "Esa parte no tiene duración."
                                  << "trash" << "" << "" << "";
    QTest::newRow("al revés") << Operacion::silenciar << "" << 20.0 << 10.0 << ""
                              << "Esa parte no tiene duración." << "volume-mute" << "" << "" << "";
}

void PruebaRangos::unTramo()
{
    QFETCH(Operacion, operacion);
    QFETCH(QString, etiqueta);
    QFETCH(double, desde);
    QFETCH(double, hasta);
    QFETCH(QString, esperado);
    QFETCH(QString, respuesta);
    QFETCH(QString, icono);
    QFETCH(QString, reconstruye);
    QFETCH(QString, marcas);
    QFETCH(QString, nombre);

    const QString antes = QStringLiteral("0-30 30-60");
    Escena e({30, 30}, antes);
    // An empty string in the table stands for no label. It is passed as nullopt, since the edit
    // takes an optional and an empty label is not the same as none.
    auto tarea = e.sesion->aplicarATramo(operacion, 1, etiqueta.isEmpty() ? std::nullopt : std::optional(etiqueta),
                                         desde, hasta);
    esperar(std::move(tarea));

    verificarPrimerPaso(e);
    QCOMPARE(e.paso().texto, respuesta);
    QCOMPARE(e.paso().icono, std::optional(icono));
    // Also covers the refused rows, where no rebuild may be asked for and the list is written as
    // an empty string.
    QCOMPARE(escribirTiempos(*e.reconstrucciones), reconstruye);
    QCOMPARE(escribirTramos(e.sesion->marcas()), marcas);
    if (esperado.isEmpty()) {
        QCOMPARE(e.paso().tipo, Tipo::nada);
        QCOMPARE(e.piezas(), antes);
        QVERIFY(e.sesion->historial().isEmpty());
        QCOMPARE(e.sesion->ultimo(), std::nullopt);
        return;
    }
    QCOMPARE(e.paso().tipo, Tipo::hecho);
    QCOMPARE(e.piezas(), esperado);
    QCOMPARE(escribirUltimo(e.sesion->ultimo()), valorCrudo(operacion) + u' ' + QString::number(desde, 'g', 12)
                                                     + u'-' + QString::number(hasta, 'g', 12));
    verificarDeshacer(e, antes, esperado, nombre);
}

// With no names installed, an edit goes into the history under the raw name of its operation. Both
// entry points are tried, the one for a single range and the one for several.
void PruebaRangos::nombreSinRegla()
{
    usarNombresDeReglas({});
    Escena e({30, 30}, "0-30 30-60");
    auto tarea = e.sesion->aplicarATramo(Operacion::silenciar, 1, std::nullopt, 1, 2);
    esperar(std::move(tarea));
    auto varios = e.sesion->aplicarATramos(Operacion::quitar, {{3, 4}}, 1, QStringLiteral("x"));
    esperar(std::move(varios));
    QCOMPARE(e.sesion->nombres(), (QStringList{QStringLiteral("silenciar"), QStringLiteral("quitar")}));
    // Puts the names back by calling the slot directly. Qt Test runs it once before the first
    // test, and the tests that follow compare undo names with the table.
    initTestCase();
}

// The edit asks first when it would drop more than 60 % of the video, so rows beyond that are
// marked `confirmado`. `vuelta` has no 1.5 s of run-up: removing 10-20 here goes back to 10, where
// unTramo expects 8.5.
void PruebaRangos::variosTramos_data()
{
    QTest::addColumn<QList<double>>("fuentes");
    QTest::addColumn<Operacion>("operacion");
    QTest::addColumn<Tramos>("tramos");
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<bool>("confirmado");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("marcas");
    QTest::addColumn<double>("vuelta");  // the footage the player goes back to

    const QList<double> ochenta{40, 40};
    QTest::newRow("quitar uno") << ochenta << Operacion::quitar << Tramos{{10, 20}} << "de la tos" << false
                                << "0-10 20-40 40-80" << "Quité el tramo de la tos: 0:10–0:20." << "10-10" << 10.0;
    // 24 s and 24 s make 48 of 80, exactly 60 %, and the edit goes ahead unasked: the limit itself
    // is still allowed. Nothing is left before the first cut, so the player goes to 24, the first
    // footage that remains.
    QTest::newRow("quitar justo el sesenta") << ochenta << Operacion::quitar << Tramos{{0, 24}, {40, 64}}
                                             << "de pausas" << false << "24-40 64-80"
                                             << "Quité 2 tramos de pausas: 0:00–0:24, 0:40–1:04." << "0-0 16-16" << 24.0;
    // 20, 15 and 15 s make 50 of 80, or 62.5 %, which needs the confirmation. The marks are the
    // seams in the edited video: 10 s remain before the second cut and 25 s before the third.
    QTest::newRow("quitar tres confirmado") << ochenta << Operacion::quitar << Tramos{{0, 20}, {30, 45}, {60, 75}}
                                            << "de pausas" << true << "20-30 45-60 75-80"
                                            << "Quité 3 tramos de pausas: 0:00–0:20, 0:30–0:45, 1:00–1:15."
                                            << "0-0 10-10 25-25" << 20.0;
    // Reply and marks follow the order in which the ranges were given, while the player goes to
    // the earliest one. The cut at 60 is marked at 55 because the 5 s removed at 10 shift it.
    QTest::newRow("quitar desordenados") << ochenta << Operacion::quitar << Tramos{{60, 65}, {10, 15}}
                                         << "de toses" << false << "0-10 15-40 40-60 65-80"
                                         << "Quité 2 tramos de toses: 1:00–1:05, 0:10–0:15." << "55-55 10-10" << 10.0;
    // Keeping is measured by what it drops: 15 of 40 s stay, so 25 go, again 62.5 %.
    QTest::newRow("dejar dos confirmado") << QList<double>{20, 20} << Operacion::dejar << Tramos{{5, 10}, {20, 30}}
                                          << "de risas" << true << "5-10 20-30"
                                          << "Dejé solo 2 tramos de risas: 0:05–0:10, 0:20–0:30." << "0-5 5-15" << 5.0;
    // The ranges overlap between 25 and 30 and together cover everything. That footage is neither
    // doubled nor split, so the pieces do not change, yet the edit counts as done and can be
    // undone; the marks keep the overlap.
    QTest::newRow("dejar casi todo") << ochenta << Operacion::dejar << Tramos{{0, 30}, {25, 80}} << "hablados"
                                     << false << "0-40 40-80"
                                     << "Dejé solo 2 tramos hablados: 0:00–0:30, 0:25–1:20." << "0-30 25-80" << 0.0;
    QTest::newRow("dejar con huecos a los lados") << ochenta << Operacion::dejar << Tramos{{10, 50}} << "del medio"
                                                  << false << "10-40 40-50"
                                                  << "Dejé solo el tramo del medio: 0:10–0:50." << "0-40" << 10.0;
    // Muting and speeding up take no footage away, so they do not ask however much they cover;
    // this row covers the entire video.
    QTest::newRow("silenciar todo no pregunta") << ochenta << Operacion::silenciar << Tramos{{0, 80}} << "entero"
                                                << false << "0-40m 40-80m"
                                                << "Silencié el tramo entero: 0:00–1:20." << "0-80" << 0.0;
    // The 60 s at double speed play in 30, and the untouched 60-70 then fills 30 to 40. The second
    // range starts at 40 and its 10 s take 5.
    QTest::newRow("acelerar no pregunta") << ochenta << Operacion::acelerar << Tramos{{0, 60}, {70, 80}}
                                          << "lentos" << false << "0-40x2 40-60x2 60-70 70-80x2"
                                          << "Aceleré 2 tramos lentos: 0:00–1:00, 1:10–1:20." << "0-30 40-45" << 0.0;
    QTest::newRow("minutos redondeados hacia abajo") << ochenta << Operacion::silenciar << Tramos{{9.9, 19.99}}
                                                     << "x" << false << "0-9.9 9.9-19.99m 19.99-40 40-80"
                                                     << "Silencié el tramo x: 0:09–0:19." << "9.9-19.99" << 9.9;
}

// Runs the edits that go through without a question, either because they stay within the limit or
// because step 1 was confirmed beforehand.
void PruebaRangos::variosTramos()
{
    QFETCH(QList<double>, fuentes);
    QFETCH(Operacion, operacion);
    QFETCH(Tramos, tramos);
    QFETCH(QString, etiqueta);
    QFETCH(bool, confirmado);
    QFETCH(QString, esperado);
    QFETCH(QString, respuesta);
    QFETCH(QString, marcas);
    QFETCH(double, vuelta);

    // The starting pieces follow from the sources: one row uses two of 20 s, the others two of 40.
    const QString antes = fuentes.size() == 2 && fuentes.first() == 20 ? QStringLiteral("0-20 20-40")
                                                                       : QStringLiteral("0-40 40-80");
    Escena e(fuentes, antes);
    // The confirmation is kept by step index, and 1 is the step the edit runs on.
    if (confirmado)
        e.sesion->ponerConfirmado({1});
    // The several-range edit leaves the last single cut alone.
    const EdicionVideo::Ultimo previo{Operacion::silenciar, 1, 2};
    e.sesion->ponerUltimo(previo);
    auto tarea = e.sesion->aplicarATramos(operacion, tramos, 1, etiqueta);
    esperar(std::move(tarea));

    verificarPrimerPaso(e);
    QCOMPARE(e.paso().tipo, Tipo::hecho);
    QCOMPARE(e.paso().texto, respuesta);
    QCOMPARE(e.paso().icono, std::optional(darIcono(operacion)));
    QCOMPARE(e.piezas(), esperado);
    QCOMPARE(e.sesion->ultimo(), std::optional(previo));
    QCOMPARE(escribirTiempos(*e.reconstrucciones), QString::number(vuelta, 'g', 12));
    QCOMPARE(escribirTramos(e.sesion->marcas()), marcas);
    // No trace of the rule may be written when nothing was asked, and that includes the rows
    // confirmed beforehand.
    QVERIFY(!trazasDe(e.registro).join(u'\n').contains(QStringLiteral("60 %")));
    verificarDeshacer(e, antes, esperado, nombresDeFabrica.value(valorCrudo(operacion)));
}

// Rows that cross the limit and must ask. `vuelta` matters only where the answer changes the
// video; for the others it is a filler 0.
void PruebaRangos::preguntaDelSesenta_data()
{
    QTest::addColumn<Operacion>("operacion");
    QTest::addColumn<Tramos>("tramos");
    QTest::addColumn<QString>("pregunta");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("esperado");  // empty: nothing changes
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<double>("vuelta");  // the footage the player goes back to

    const Tramos tres{{0, 20}, {30, 45}, {60, 75}};
    const QString preguntaTres = QStringLiteral("Eso quita 50 s de 1:20: casi todo el vídeo. ¿Lo hago igual?");
    QTest::newRow("quitar si") << Operacion::quitar << tres << preguntaTres << "si" << "20-30 45-60 75-80"
                               << "Quité 3 tramos de pausas: 0:00–0:20, 0:30–0:45, 1:00–1:15." << 20.0;
    QTest::newRow("quitar no") << Operacion::quitar << tres << preguntaTres << "no" << ""
                               << "No quité nada." << 0.0;
    // Only "si" goes ahead. An unknown key is treated as a refusal, so a wrong key cannot cost
    // footage.
    QTest::newRow("quitar otra clave") << Operacion::quitar << tres << preguntaTres << "quizas" << ""
                                       << "No quité nada." << 0.0;
    // Keeps 20 s and 1 s, which drops 59 of 80. The question speaks of what is lost, not of what
    // was asked to be kept.
    const Tramos poco{{10, 30}, {50, 51}};
    const QString preguntaPoco = QStringLiteral("Eso quita 59 s de 1:20: casi todo el vídeo. ¿Lo hago igual?");
    QTest::newRow("dejar si") << Operacion::dejar << poco << preguntaPoco << "si" << "10-30 50-51"
                              << "Dejé solo 2 tramos de pausas: 0:10–0:30, 0:50–0:51." << 10.0;
    QTest::newRow("dejar no") << Operacion::dejar << poco << preguntaPoco << "no" << "" << "No quité nada." << 0.0;
}

// Follows one question through its life: asked with nothing changed, answered, undone, run again
// without asking, and finally asked anew when the same cut would leave nothing.
void PruebaRangos::preguntaDelSesenta()
{
    QFETCH(Operacion, operacion);
    QFETCH(Tramos, tramos);
    QFETCH(QString, pregunta);
    QFETCH(QString, clave);
    QFETCH(QString, esperado);
    QFETCH(QString, respuesta);
    QFETCH(double, vuelta);

    const QString antes = QStringLiteral("0-40 40-80");
    Escena e({40, 40}, antes);
    auto tarea = e.sesion->aplicarATramos(operacion, tramos, 1, QStringLiteral("de pausas"));
    esperar(std::move(tarea));

    // Asked, with nothing changed.
    verificarPrimerPaso(e);
    QCOMPARE(e.paso().tipo, Tipo::pregunta);
    QCOMPARE(e.paso().texto, pregunta);
    QCOMPARE(e.paso().icono, std::optional(QStringLiteral("help")));
    QCOMPARE(e.paso().opciones, (QList<EdicionVideo::Paso::Opcion>{{QStringLiteral("si"), QStringLiteral("Sí, hazlo")},
                                                                   {QStringLiteral("no"), QStringLiteral("No")}}));
    QCOMPARE(e.piezas(), antes);
    QVERIFY(e.sesion->historial().isEmpty());
    QVERIFY(e.reconstrucciones->isEmpty());
    QVERIFY(e.sesion->confirmado().isEmpty());
    QVERIFY(e.sesion->marcas().isEmpty());
    QVERIFY(trazasDe(e.registro).contains(QStringLiteral("regla: Quitaría más del 60 % del vídeo → confirmar antes")));

    // The answer runs a turn later, never inside the button's action.
    e.paso().alElegir(clave);
    QCOMPARE(e.piezas(), antes);
    // Until the queue is drained the pieces are unchanged, as just checked; the answer takes
    // effect here.
    vaciarCola();

    verificarPrimerPaso(e);
    QCOMPARE(e.paso().texto, respuesta);
    QCOMPARE(e.paso().icono, std::optional(darIcono(operacion)));
    if (esperado.isEmpty()) {
        QCOMPARE(e.paso().tipo, Tipo::nada);
        QCOMPARE(e.piezas(), antes);
        QVERIFY(e.sesion->historial().isEmpty());
        QVERIFY(e.reconstrucciones->isEmpty());
        QVERIFY(e.sesion->confirmado().isEmpty());
        return;
    }
    QCOMPARE(e.paso().tipo, Tipo::hecho);
    QCOMPARE(e.piezas(), esperado);
    // "Sí" is remembered for step 1, while the refusals above leave the set empty. The undo below
    // does not take it away, and the second run depends on that.
    QCOMPARE(e.sesion->confirmado(), QSet<int>{1});
    QCOMPARE(escribirTiempos(*e.reconstrucciones), QString::number(vuelta, 'g', 12));
    // The trace was written when the question was put; running the confirmed edit must not add
    // another.
    QCOMPARE(trazasDe(e.registro).filter(QStringLiteral("60 %")).size(), 1);
    verificarDeshacer(e, antes, esperado, nombresDeFabrica.value(valorCrudo(operacion)));

    // The «Sí» covers what it was asked about: on the same footage the step runs again unasked…
    QVERIFY(e.sesion->deshacer());
    vaciarCola();
    QCOMPARE(e.piezas(), antes);
    auto otra = e.sesion->aplicarATramos(operacion, tramos, 1, QStringLiteral("de pausas"));
    esperar(std::move(otra));
    QCOMPARE(e.paso().tipo, Tipo::hecho);
    QCOMPARE(e.piezas(), esperado);
    QCOMPARE(trazasDe(e.registro).filter(QStringLiteral("60 %")).size(), 1);
    // The last part works only for a removal: leaving nothing but the given ranges empties the
    // video when they are removed, but would change nothing when they are kept.
    if (operacion != Operacion::quitar)
        return;

    // …but once another edit left nothing else, removing them would empty the video: asked again.
    QVERIFY(e.sesion->deshacer());
    vaciarCola();
    // Opens a history entry by hand, since quitarRango does not make one.
    e.sesion->recordar(QStringLiteral("A mano"));
    double desde = 0;
    // Removes the gaps between the ranges, which must be in order and not overlap. For 0-20, 30-45
    // and 60-75 it removes 0-0, 20-30 and 45-60, and the call after the loop takes 75-80. What
    // stays is 50 s, the figure in the question below.
    for (const auto& [a, b] : std::as_const(tramos)) {
        e.sesion->quitarRango(desde, a);
        desde = b;
    }
    e.sesion->quitarRango(desde, 80);
    const QString solos = e.piezas();
    auto vaciaria = e.sesion->aplicarATramos(operacion, tramos, 1, QStringLiteral("de pausas"));
    esperar(std::move(vaciaria));
    QCOMPARE(e.paso().tipo, Tipo::pregunta);
    QCOMPARE(e.paso().texto, QStringLiteral("Eso quita todo lo que queda del vídeo (50 s). ¿Lo hago igual?"));
    QCOMPARE(e.piezas(), solos);
}

// Each factory makes a handler from the row's own session, so the table holds recipes and not
// handlers tied to a session that is already gone. An empty reply means the step stays open.
void PruebaRangos::manejadores_data()
{
    QTest::addColumn<Fabrica>("fabrica");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<Estorbo>("estorbo");
    QTest::addColumn<QString>("esperado");  // empty: nothing changes
    QTest::addColumn<QString>("respuesta");  // empty: the step is not closed

    const Fabrica mitad = [](EdicionVideo& s) { return s.elegirMitad(1, 30); };
    // The key "a" is there twice on purpose: the first entry wins, so 10-20 is removed and 50-55
    // stays.
    const Fabrica tramo = [](EdicionVideo& s) {
        return s.elegirTramo(Operacion::quitar, 1,
                             {{QStringLiteral("a"), {10, 20}}, {QStringLiteral("b"), {40, 50}},
                              {QStringLiteral("a"), {50, 55}}});
    };
    const Fabrica parte = [](EdicionVideo& s) { return s.elegirParte(Operacion::silenciar, 1); };
    // Removes 45 of 60 s. The handler is made directly, without going through the edit that would
    // put the question.
    const Fabrica confirmar = [](EdicionVideo& s) {
        return s.confirmarQuitar(Operacion::quitar, 1, {{0, 20}, {30, 45}, {50, 60}}, QStringLiteral("de pausas"));
    };

    QTest::newRow("mitad") << mitad << "2" << Estorbo::ninguno << "30-60" << "Dejé solo 0:30–1:00.";
    QTest::newRow("tramo primero con la clave") << tramo << "a" << Estorbo::ninguno << "0-10 20-30 30-60"
                                                << "Quité 0:10–0:20.";
    QTest::newRow("tramo b") << tramo << "b" << Estorbo::ninguno << "0-30 30-40 50-60" << "Quité 0:40–0:50.";
    // A key that matches no option leaves the step open and the video untouched. This differs from
    // the confirmation, where an unknown key closes the step as a refusal.
    QTest::newRow("tramo sin esa clave") << tramo << "z" << Estorbo::ninguno << "" << "";
    QTest::newRow("parte") << parte << "p2" << Estorbo::ninguno << "0-30 30-35m 35-60" << "Silencié 0:30–0:35.";
    QTest::newRow("parte desconocida") << parte << "p9" << Estorbo::ninguno << "" << "";
    QTest::newRow("confirmar si") << confirmar << "si" << Estorbo::ninguno << "20-30 45-50"
                                  << "Quité 3 tramos de pausas: 0:00–0:20, 0:30–0:45, 0:50–1:00.";
    QTest::newRow("confirmar no") << confirmar << "no" << Estorbo::ninguno << "" << "No quité nada.";
    // Crosses five answers with four disturbances, 20 rows in which nothing may change. The
    // refusal is among them because even its reply must not be written into a step that belongs to
    // another request. The literals decay to `const char*`, which gives the tuples one common
    // type, as the braced list requires.
    for (const auto& [nombre, fabrica, clave] :
         {std::tuple{"mitad", mitad, "2"}, std::tuple{"tramo", tramo, "a"}, std::tuple{"parte", parte, "p2"},
          std::tuple{"confirmar", confirmar, "si"}, std::tuple{"confirmar no", confirmar, "no"}}) {
        for (const auto& [estorbo, cual] : {std::pair{Estorbo::pasoAntes, "paso cambiado antes"},
                                            std::pair{Estorbo::pasoDespues, "paso cambiado despues"},
                                            std::pair{Estorbo::sesionAntes, "sesion cerrada antes"},
                                            std::pair{Estorbo::sesionDespues, "sesion cerrada despues"}})
            QTest::addRow("%s, %s", nombre, cual) << fabrica << QString::fromUtf8(clave) << estorbo << "" << "";
    }
}

// Calls a handler with or without a disturbance and checks that its work is queued, that it
// touches only the step it was made for, and that it copes with a session that no longer exists.
void PruebaRangos::manejadores()
{
    QFETCH(Fabrica, fabrica);
    QFETCH(QString, clave);
    QFETCH(Estorbo, estorbo);
    QFETCH(QString, esperado);
    QFETCH(QString, respuesta);

    const QString antes = QStringLiteral("0-30 30-60");
    Escena e({30, 30}, antes);
    e.sesion->ponerPartes({{QStringLiteral("p1"), 10, 12, QStringLiteral("hola"), false},
                           {QStringLiteral("p2"), 30, 35, QStringLiteral("adiós"), false}});
    const auto manejador = fabrica(*e.sesion);
    // The replaced step has the same index, so only the id can tell the two apart.
    const QUuid idOriginal = e.paso().id;

    // A new step at the same index, as when the chat is cleared and a new request arrives.
    const auto reemplazar = [&e] {
        QList<EdicionVideo::Paso> pasos = e.sesion->pasos();
        pasos[1] = EdicionVideo::Paso{};
        pasos[1].pedido = QStringLiteral("otro");
        e.sesion->ponerPasos(pasos);
    };
    // Turns null when the session is destroyed. If the handler or its queued work kept the session
    // alive, this pointer would still be set after the queue is drained.
    QPointer<EdicionVideo> vigilada(e.sesion.get());
    if (estorbo == Estorbo::pasoAntes)
        reemplazar();
    if (estorbo == Estorbo::sesionAntes)
        e.sesion.reset();
    // In the sesionAntes rows the session is already gone at this point, so the handler must not
    // rely on the reference it was made from.
    manejador(clave);
    // Nothing runs inside the handler itself.
    if (e.sesion) {
        QCOMPARE(e.piezas(), antes);
        QVERIFY(e.sesion->historial().isEmpty());
    }
    if (estorbo == Estorbo::pasoDespues)
        reemplazar();
    if (estorbo == Estorbo::sesionDespues)
        e.sesion.reset();
    vaciarCola();

    // Reaching this point means the queued work ran without its session. The list of rebuilds
    // lives outside the session and can still be read.
    if (!e.sesion) {
        QVERIFY(vigilada.isNull());
        QVERIFY(e.reconstrucciones->isEmpty());
        return;
    }
    verificarPrimerPaso(e);
    if (estorbo != Estorbo::ninguno) {
        QVERIFY(e.paso().id != idOriginal);
        QCOMPARE(e.paso().tipo, Tipo::pensando);
        QVERIFY(e.paso().texto.isEmpty());
    }
    if (esperado.isEmpty()) {
        QCOMPARE(e.piezas(), antes);
        QVERIFY(e.sesion->historial().isEmpty());
        QVERIFY(e.reconstrucciones->isEmpty());
        QVERIFY(e.sesion->confirmado().isEmpty());
        // Separates two ways of changing nothing: a disturbed answer or unknown key leaves the
        // step thinking, while a refusal closes it with a reply.
        if (respuesta.isEmpty()) {
            QCOMPARE(e.paso().tipo, Tipo::pensando);
        } else {
            QCOMPARE(e.paso().tipo, Tipo::nada);
            QCOMPARE(e.paso().texto, respuesta);
        }
        return;
    }
    QCOMPARE(e.paso().tipo, Tipo::hecho);
    QCOMPARE(e.paso().texto, respuesta);
    QCOMPARE(e.piezas(), esperado);
    QCOMPARE(e.reconstrucciones->size(), 1);
}

// The part "frase" covers 10-20. A part counts as kept when it has words and enough of its footage
// is still in the video.
void PruebaRangos::buscarYConservar_data()
{
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("encontrada");
    QTest::addColumn<bool>("conserva");

    QTest::newRow("entera") << "0-30 30-60" << "frase" << true << true;
    QTest::newRow("primera de dos con el mismo id") << "0-30 30-60" << "doble" << true << true;
    QTest::newRow("quitada") << "0-10 20-60" << "frase" << true << false;
    // Two edges of 0.05 s remain, one in each piece. They are judged one by one: added up they
    // would exceed the 0.06 s that suffices in the next row.
    QTest::newRow("apenas un borde") << "0-10.05 19.95-60" << "frase" << true << false;
    QTest::newRow("algo mas que el borde") << "0-10.06 20-60" << "frase" << true << true;
    // Its footage is whole, but a pause has no speech to keep. The next row is the same for a part
    // that is not a pause and has no text.
    QTest::newRow("pausa nunca") << "0-30 30-60" << "pausa" << true << false;
    QTest::newRow("sin texto nunca") << "0-30 30-60" << "muda" << true << false;
    QTest::newRow("no existe") << "0-30 30-60" << "otra" << false << false;
}

// Two parts share the id "doble", and the one first in the list is found, although the other comes
// earlier in the video. For an id that does not exist the test ends early, as there is no part to
// ask about.
void PruebaRangos::buscarYConservar()
{
    QFETCH(QString, piezas);
    QFETCH(QString, id);
    QFETCH(bool, encontrada);
    QFETCH(bool, conserva);

    Escena e({30, 30}, piezas);
    e.sesion->ponerPartes({{QStringLiteral("frase"), 10, 20, QStringLiteral("hola"), false},
                           {QStringLiteral("pausa"), 20, 25, QString(), true},
                           {QStringLiteral("doble"), 40, 45, QStringLiteral("uno"), false},
                           {QStringLiteral("doble"), 2, 3, QStringLiteral("dos"), false},
                           {QStringLiteral("muda"), 30, 40, QString(), false}});
    const std::optional<Parte> parte = e.sesion->buscarParte(id);
    QCOMPARE(parte.has_value(), encontrada);
    if (!parte)
        return;
    QCOMPARE(parte->id, id);
    if (id == u"doble")
        QCOMPARE(parte->texto, QStringLiteral("uno"));
    QCOMPARE(e.sesion->conservaParte(*parte), conserva);
}

// The video lasts 60 s. A part near either end gets a prefix; the rest depends on its content: a
// pause shows its length, a part with words quotes them, and one without words gives its start and
// end.
void PruebaRangos::describir_data()
{
    QTest::addColumn<Parte>("parte");
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<QString>("primero");
    QTest::addColumn<QString>("ultimo");

    QTest::newRow("pausa al principio") << Parte{QStringLiteral("a"), 2, 4, QString(), true}
                                        << "Al principio: Pausa sin hablar (0:02)"
                                        << "lo primero que se dice («») desde el principio"
                                        << "lo último que se dice («») hasta el final";
    QTest::newRow("frase en medio") << Parte{QStringLiteral("b"), 30, 32, QStringLiteral("qué calor"), false}
                                    << "«qué calor»" << "lo primero que se dice («qué calor») desde el principio"
                                    << "lo último que se dice («qué calor») hasta el final";
    QTest::newRow("sin texto al final") << Parte{QStringLiteral("c"), 50, 55, QString(), false}
                                        << "Al final: Del 0:50 al 0:55"
                                        << "lo primero que se dice («») desde el principio"
                                        << "lo último que se dice («») hasta el final";
    // 15 % of 60 s is 9 s. A part that starts exactly there no longer counts as the beginning and
    // gets no prefix.
    QTest::newRow("justo en el quince por ciento") << Parte{QStringLiteral("d"), 9, 12, QStringLiteral("ya"), false}
                                                   << "«ya»" << "lo primero que se dice («ya») desde el principio"
                                                   << "lo último que se dice («ya») hasta el final";
    // This part reaches close to both ends, from 1 to 59. The beginning is preferred, so it does
    // not get two prefixes.
    QTest::newRow("larga: principio gana") << Parte{QStringLiteral("e"), 1, 59, QStringLiteral("todo"), false}
                                           << "Al principio: «todo»"
                                           << "lo primero que se dice («todo») desde el principio"
                                           << "lo último que se dice («todo») hasta el final";
}

// The label needs a session because it depends on where the part lies in the video. The spoken
// description is static and uses the text alone; its flag picks the last words instead of the
// first.
void PruebaRangos::describir()
{
    QFETCH(Parte, parte);
    QFETCH(QString, etiqueta);
    QFETCH(QString, primero);
    QFETCH(QString, ultimo);

    Escena e({30, 30}, "0-30 30-60");
    QCOMPARE(e.sesion->describirParte(parte), etiqueta);
    QCOMPARE(EdicionVideo::describirTramoHablado(parte, false), primero);
    QCOMPARE(EdicionVideo::describirTramoHablado(parte, true), ultimo);
}

// The executor reads a request of a stretch or of a division and hands it to the edits, on a 30 s
// video with speech and pauses, a person on screen from 0:10 to 0:20 and the player at 0:07.
void PruebaRangos::lecturas_data()
{
    QTest::addColumn<Operacion>("operacion");
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("esperado");  // empty: nothing changes

    const QString entero = QStringLiteral("0-30");
    const QString fin = QStringLiteral(" partes. Al exportar, cada una sale en su archivo.");
    const QString hueco = QStringLiteral("0-10 20-30");
    // Stretches of a request.
    QTest::newRow("rango") << Operacion::quitar << entero << "quita del 0:02 al 0:05" << Tipo::hecho
                           << "Quité 0:02–0:05." << "0-2 5-30";
    QTest::newRow("rango pasado el final") << Operacion::silenciar << entero << "silencia del 0:25 al 0:40" << Tipo::hecho
                                           << "Silencié 0:25–0:30." << "0-25 25-30m";
    QTest::newRow("equivocaciones sin voz")
        << Operacion::quitar << entero << "quita donde me equivoqué" << Tipo::nada
        << "No oí a nadie hablar en el vídeo: ni palabras repetidas, ni frases que se vuelven a empezar, ni muletillas "
           "(«eh», «em»), ni «perdón» o «digo». Si me dices dónde (por ejemplo «quita del 0:14 al 0:17»), lo hago."
        << "";
    // Looks are taken every 0.5 s and the person is in those from 10 to 19.5. The limits fall
    // halfway between a look with the person and one without: 9.5 and 10 give 9.75, 19.5 and 20
    // give 19.75.
    QTest::newRow("lo que se ve") << Operacion::quitar << entero << "quita donde sale una persona" << Tipo::hecho
                                  << "Quité el tramo donde sale «persona»: 0:09–0:19." << "0-9.75 19.75-30";
    // The complement of the row above, stretched to the ends of the video: the last look is at
    // 29.5, but the muting reaches 30.
    QTest::newRow("lo que no se ve") << Operacion::silenciar << entero << "silencia donde no sale una persona"
                                     << Tipo::hecho << "Silencié 2 tramos donde no sale «persona»: 0:00–0:09, 0:19–0:30."
                                     << "0-9.75m 9.75-19.75 19.75-30m";
    QTest::newRow("una división por orden") << Operacion::acelerar << "0-10 10-30*" << "acelera la segunda parte"
                                            << Tipo::hecho << "Aceleré 0:10–0:30 al doble." << "0-10 10-30x2*";
    QTest::newRow("el final hablado") << Operacion::quitar << entero << "quita el final" << Tipo::hecho
                                      << "Quité 0:14–0:30." << "0-14";
    QTest::newRow("el principio hablado") << Operacion::silenciar << entero << "silencia el principio" << Tipo::hecho
                                          << "Silencié 0:00–0:04." << "0-4m 4-30";
    QTest::newRow("dos porciones") << Operacion::quitar << entero << "quita la mitad"
                                   << Tipo::pregunta << "¿Cuál?" << "";
    // Nothing of the edit in the stretch, or nothing left after it.
    // Where the person is seen (0:09–0:19) was cut before.
    const QString sinPersona = QStringLiteral("0-9 20-30");
    QTest::newRow("dejar lo ya quitado")
        << Operacion::dejar << sinPersona << "deja solo donde sale una persona" << Tipo::nada
        << "Ese tramo (0:09–0:19) ya no está en el vídeo: lo quitaste antes. No cambié nada." << "";
    QTest::newRow("quitar lo ya quitado")
        << Operacion::quitar << sinPersona << "quita donde sale una persona" << Tipo::nada
        << "Ese tramo (0:09–0:19) ya no está en el vídeo: lo quitaste antes. No cambié nada." << "";
    QTest::newRow("silenciar lo ya quitado")
        << Operacion::silenciar << sinPersona << "silencia donde sale una persona" << Tipo::nada
        << "Ese tramo (0:09–0:19) ya no está en el vídeo: lo quitaste antes. No cambié nada." << "";
    QTest::newRow("quitar todo el vídeo") << Operacion::quitar << entero << "quita del 0:00 al 0:30" << Tipo::pregunta
                                          << "Eso quita todo el vídeo (30 s). ¿Lo hago igual?" << "";
    QTest::newRow("dejar muy poco") << Operacion::dejar << entero << "deja solo del 0:00 al 0:05" << Tipo::pregunta
                                    << "Eso quita 25 s de 30 s: casi todo el vídeo. ¿Lo hago igual?" << "";
    // Times in a request are read on the edited video, not on the footage. With 5-12 left, 0:00 to
    // 0:07 is footage 5 to 12, all that remains, so it asks.
    QTest::newRow("quitar lo que queda") << Operacion::quitar << "5-12" << "quita del 0:00 al 0:07" << Tipo::pregunta
                                         << "Eso quita todo lo que queda del vídeo (7 s). ¿Lo hago igual?" << "";
    // Again on the edited clock: 0:05 to 0:15 crosses the seam at 0:10 and stands for footage 5-10
    // and 20-25. The reply repeats the times of the request.
    QTest::newRow("dejar lo que queda") << Operacion::dejar << hueco << "deja solo del 0:05 al 0:15" << Tipo::hecho
                                        << "Dejé solo 0:05–0:15." << "5-10 20-25";
    // Divisions.
    QTest::newRow("en partes") << Operacion::dividir << entero << "divide en 3 partes" << Tipo::hecho
                               << "Dividí el vídeo en 0:10, 0:20: ahora son 3" + fin << "0-10 10-20* 20-30*";
    // The edited video lasts 20 s, so its middle is 0:10, right on the seam between the pieces. No
    // piece is split; the one after the seam just gets the division.
    QTest::newRow("en partes sobre un corte") << Operacion::dividir << hueco << "divide en 2 partes" << Tipo::hecho
                                              << "Dividí el vídeo en 0:10: ahora son 2" + fin << "0-10 20-30*";
    QTest::newRow("en partes que ya había")
        << Operacion::dividir << "0-10 10-20* 20-30*" << "divide en 3 partes" << Tipo::nada
        << "El vídeo ya estaba dividido ahí: son 3 partes." << "";
    QTest::newRow("a la mitad") << Operacion::dividir << entero << "divide a la mitad" << Tipo::hecho
                                << "Dividí el vídeo en 0:15: ahora son 2" + fin << "0-15 15-30*";
    QTest::newRow("en un instante") << Operacion::dividir << entero << "divide en el 0:12" << Tipo::hecho
                                    << "Dividí el vídeo en 0:12: ahora son 2" + fin << "0-12 12-30*";
    QTest::newRow("aquí") << Operacion::dividir << entero << "divide aquí" << Tipo::hecho
                          << "Dividí el vídeo en 0:07: ahora son 2" + fin << "0-7 7-30*";
    // A division falls at both limits of the appearance, where the person enters and where they
    // leave, which makes three parts.
    QTest::newRow("donde sale una persona") << Operacion::dividir << entero << "divide donde sale una persona"
                                            << Tipo::hecho << "Dividí el vídeo en 0:09, 0:19: ahora son 3" + fin
                                            << "0-9.75 9.75-19.75* 19.75-30*";
    // Pauses, undo and adjusting.
    QTest::newRow("pausas") << Operacion::silencios << entero << "quita las pausas" << Tipo::hecho
                            << "Quité 2 pausas (4 s)." << "0-4 6-12 14-30";
    // The pauses are known from the parts, 4-6 and 12-14. Those already cut are not counted again,
    // and the next row, with one still in place, reports 1 pause of 2 s.
    QTest::newRow("pausas ya quitadas") << Operacion::silencios << "0-4 6-12 14-30" << "quita las pausas" << Tipo::nada
                                        << "No encontré pausas que quitar." << "";
    QTest::newRow("la pausa que queda") << Operacion::silencios << "0-4 6-30" << "quita las pausas" << Tipo::hecho
                                        << "Quité 1 pausa (2 s)." << "0-4 6-12 14-30";
    // Only the two pauses are left, so removing them would empty the video. It asks first, with a
    // text of its own for pauses.
    QTest::newRow("pausas que son todo lo que queda")
        << Operacion::silencios << "4-6 12-14" << "quita las pausas" << Tipo::pregunta
        << "Las partes donde nadie habla son todo lo que queda del vídeo (4 s). ¿Las quito igual?" << "";
    QTest::newRow("nada que deshacer") << Operacion::deshacer << entero << "deshaz" << Tipo::nada
                                       << "No hay nada que deshacer." << "";
    QTest::newRow("nada que ajustar") << Operacion::ajustar << entero << "corta un poco más" << Tipo::nada
                                      << "Todavía no hay un corte que ajustar." << "";
}

// Sends the text of a request through ejecutar, so both the reading of its words and the edit are
// covered. The scene below gives it what requests refer to: speech, looks and a player position.
void PruebaRangos::lecturas()
{
    QFETCH(Operacion, operacion);
    QFETCH(QString, piezas);
    QFETCH(QString, pedido);
    QFETCH(Tipo, tipo);
    QFETCH(QString, respuesta);
    QFETCH(QString, esperado);

    Escena e({30}, piezas);
    e.sesion->ponerPartes({{"p1", 0, 4, "hola a todos", false},
                           {"p2", 4, 6, {}, true},
                           {"p3", 6, 12, "esto es la playa", false},
                           {"p4", 12, 14, {}, true},
                           {"p5", 14, 30, "adiós", false}});
    // Sixty looks from 0 to 29.5 s. The person is seen from 10 inclusive to 20 exclusive, which
    // puts the last look with them at 19.5.
    QList<Mirada> miradas;
    for (int i = 0; i < 60; ++i) {
        Mirada m;
        m.t = i * 0.5;
        m.personas = m.t >= 10 && m.t < 20 ? 1 : 0;
        miradas.append(m);
    }
    e.sesion->ponerMiradas(miradas);
    // A fixed position for the player: "divide aquí" splits at 7.
    e.sesion->ponerReproductor([] { return 7.0; });

    auto tarea = e.sesion->ejecutar(operacion, pedido, 1);
    esperar(std::move(tarea));

    verificarPrimerPaso(e);
    QCOMPARE(e.paso().texto, respuesta);
    QCOMPARE(e.paso().tipo, tipo);
    if (esperado.isEmpty()) {
        QCOMPARE(e.piezas(), piezas);
        QVERIFY(e.sesion->historial().isEmpty());
        QVERIFY(e.reconstrucciones->isEmpty());
        return;
    }
    QCOMPARE(e.piezas(), esperado);
    // A request is a single history entry even when it changes several stretches, so one undo must
    // bring back the starting pieces.
    QCOMPARE(e.sesion->historial().size(), 1);
    QVERIFY(e.sesion->deshacer());
    QCOMPARE(e.piezas(), piezas);
}

// Makes a main() with a QCoreApplication, so queued work can run without a display. The include
// below is needed because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(PruebaRangos)
#include "PruebaRangos.moc"
