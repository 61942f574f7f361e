/*
 * Qt Test cases that drive an EdicionVideo session through hand edits and compare what is left
 * with short text forms of the expected state. The cases cover trimming, splitting, speed,
 * transitions, music, erasing strokes, cropping and colour. A test builds an Escena from source
 * lengths and a piece list, sets the playhead, makes session calls, then reads back the pieces or
 * overlays, the names of the undo steps and the log of rebuild requests. Time is a virtual clock
 * that the test advances by hand, so step grouping and delayed rebuilds come out exact. Rows that
 * change pieces or music also pass through comprobar, which undoes and redoes the steps they
 * recorded.
 */
#include "SesionDePrueba.h"
#include "support/RelojVirtual.h"
#include "video/model/ColorTramo.h"
#include "video/model/Musica.h"
#include "video/model/Superpuesto.h"
#include "video/requests/EdicionVideo.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <functional>
#include <optional>

using namespace std::chrono_literals;
using Pieza = EdicionVideo::Pieza;
using Accion = std::function<void(EdicionVideo&)>;
using Tiempos = QList<std::optional<double>>;

// QTest keeps each data cell by its metatype, so the column types Qt does not know are declared
// here. The macro has to stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(Accion)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(Musica)
Q_DECLARE_METATYPE(Geometria::Rect)
Q_DECLARE_METATYPE(Trazo::Pincel)

namespace {

// A session whose playhead is the plain field `cabezal`: a test moves it by assigning the field.
struct Escena : EscenaSesion {
    double cabezal = 0;

    Escena(const QList<double>& fuentes, const QString& piezas) : EscenaSesion(fuentes, piezas)
    {
        // The session reads the field through this lambda whenever it asks for the position, so a
        // later assignment is seen without another call. The lambda holds `this`, so an Escena
        // must stay where it was built and not be copied or moved.
        sesion->ponerReproductor([this] { return cabezal; });
    }

    // Ids are looked up by current position, so an index means another piece once pieces have been
    // split or removed.
    QUuid pieza(int i) const { return sesion->piezas().at(i).id; }

    // Runs `accion` and checks the whole edit it leaves, then undo and redo.
    void comprobar(const Accion& accion, const QString& despues, const QStringList& nombres)
    {
        // The state before the action is kept whole, overlays and music included, so that undo is
        // also checked for parts the action was not meant to touch.
        const QString antes = piezas();
        const auto superpuestos = sesion->superpuestos();
        const auto musica = sesion->musica();
        accion(*sesion);
        vaciarCola();
        // A failed QCOMPARE returns from this helper only, not from the test. A caller with more
        // to do has to ask QTest::currentTestFailed(), as piezas() does.
        QCOMPARE(piezas(), despues);
        QCOMPARE(sesion->nombres(), nombres);
        // With no step expected there is nothing to undo, and an undo here would fail its QVERIFY.
        if (nombres.isEmpty())
            return;
        const QString hecho = piezas();
        const auto superpuestosHechos = sesion->superpuestos();
        const auto musicaHecha = sesion->musica();
        // One undo for each expected name must lead exactly back to the start. A step that
        // restored only part of its change would show up in the comparisons below.
        for (qsizetype i = 0; i < nombres.size(); ++i)
            QVERIFY(sesion->deshacer());
        vaciarCola();
        QCOMPARE(piezas(), antes);
        QCOMPARE(sesion->superpuestos(), superpuestos);
        QCOMPARE(sesion->musica(), musica);
        // The result of redo is not looked at here; the comparison with the saved state below is
        // what proves it.
        for (qsizetype i = 0; i < nombres.size(); ++i)
            sesion->rehacer();
        vaciarCola();
        QCOMPARE(piezas(), hecho);
        QCOMPARE(sesion->superpuestos(), superpuestosHechos);
        QCOMPARE(sesion->musica(), musicaHecha);
        // Undo and redo rebuild on their own; the caller counts the call's rebuilds.
        reconstrucciones->clear();
    }
};

// The piece is found by index when the action runs, not when the row is built, because piezas()
// runs one action on two separate sessions. An empty optional leaves that edge where it is.
Accion recortarPieza(int i, std::optional<double> inicio, std::optional<double> fin)
{
    return [=](EdicionVideo& s) { s.recortarPieza(s.piezas().at(i).id, inicio, fin); };
}

// Builds a stroke overlay shown from `inicio` to `fin`, with points given as fractions of the
// frame. The last number is the same for all strokes, so the different erasing distances in
// borrador_data come from the brush alone.
Superpuesto conTrazo(Trazo::Pincel pincel, QList<Trazo::Punto> puntos, double inicio, double fin)
{
    Superpuesto s;
    s.tipo = Superpuesto::Tipo::deTrazo(Trazo{pincel, std::move(puntos), {}, 0.012});
    s.inicio = inicio;
    s.fin = fin;
    return s;
}

// Sets only the times. Offset and volume keep their defaults, which the expected texts show as
// "desde 0 vol 0.6", and the row that sets the same volume again depends on that 0.6.
Musica cancion(double inicio, double duracion, double largo)
{
    Musica m;
    m.inicio = inicio;
    m.duracion = duracion;
    m.largoCancion = largo;
    return m;
}

// Ten significant digits hide binary rounding: 20 - 19.8 is not exactly 0.2 as a double, but
// prints as 0.2.
QString escribirMusica(const Musica& m)
{
    return QStringLiteral("%1+%2 desde %3 vol %4")
        .arg(QString::number(m.inicio, 'g', 10), QString::number(m.duracion, 'g', 10),
             QString::number(m.desde, 'g', 10), QString::number(m.volumen, 'g', 10));
}

} // namespace

class PruebaEdicionesAMano : public QObject {
    Q_OBJECT
private slots:
    // Pieces are written as start-end in source seconds, with sources laid end to end. After the
    // range, "x2" is the speed, "m" a muted piece and "~" a transition; "*" appears on the second
    // half of a split.
    void piezas_data()
    {
        QTest::addColumn<QList<double>>("fuentes");
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<double>("cabezal");
        QTest::addColumn<Accion>("accion");
        QTest::addColumn<QString>("despues");
        QTest::addColumn<QStringList>("nombres");
        QTest::addColumn<Tiempos>("reconstrucciones");

        const QList<double> una{10};
        const QStringList recorte{QStringLiteral("Recortar")};
        // Expected rebuild requests: none, or one that names no time. Rows with a number expect a
        // request for that time.
        const Tiempos ninguna;
        const Tiempos luego{std::nullopt};

        // The start cannot go before the source, so -5 becomes 0.
        QTest::newRow("inicio antes del principio de la fuente")
            << una << "2-8" << 0.0 << recortarPieza(0, -5, {}) << "0-8" << recorte << luego;
        // A trimmed piece keeps at least 0.2 s: a start of 9 is past the end at 8, so it stops at
        // 8 - 0.2 = 7.8.
        QTest::newRow("inicio más allá del final deja 0,2 s")
            << una << "2-8" << 0.0 << recortarPieza(0, 9, {}) << "7.8-8" << recorte << luego;
        // The piece before it uses the source up to 5, so a start of 3 stops there and no footage
        // is shown twice.
        QTest::newRow("inicio se para en la pieza anterior")
            << una << "0-5 6-10m" << 0.0 << recortarPieza(1, 3, {}) << "0-5 5-10m" << recorte << luego;
        QTest::newRow("fin se para en la pieza siguiente")
            << una << "0-4 6-10m" << 0.0 << recortarPieza(0, {}, 8) << "0-6 6-10m" << recorte << luego;
        // The piece before this one comes later in the source, so it is no barrier; only the
        // source start stops -1, at 0.
        QTest::newRow("fuera de orden solo manda la fuente")
            << una << "7-9 2-6" << 0.0 << recortarPieza(1, -1, {}) << "7-9 0-6" << recorte << luego;
        // With two 10 s sources the second covers 10 to 20. Both edges stay inside the source the
        // piece came from: 5 becomes 10 and 25 becomes 20.
        QTest::newRow("los dos bordes dentro de la segunda fuente")
            << QList<double>{10, 10} << "12-18" << 0.0 << recortarPieza(0, 5, 25) << "10-20" << recorte << luego;
        QTest::newRow("sin cambio no hay paso") << una << "2-8" << 0.0 << recortarPieza(0, 2, 8) << "2-8" << QStringList{}
                                                << ninguna;
        // These pieces last 0.15 s, less than the 0.2 s minimum. Stretching this one to the
        // minimum would put its end at 5.2, over the next piece, which starts at 5.15, so the
        // neighbour wins and nothing is recorded.
        QTest::newRow("mitad corta: el fin no pisa la siguiente")
            << una << "5-5.15 5.15-5.3" << 0.0 << recortarPieza(0, {}, 5.15) << "5-5.15 5.15-5.3" << QStringList{}
            << ninguna;
        // The same from the other side: 5.3 - 0.2 = 5.1 would run into the previous piece, so the
        // start stays at 5.15.
        QTest::newRow("mitad corta: el inicio no pisa la anterior")
            << una << "5-5.15 5.15-5.3" << 0.0 << recortarPieza(1, 5.2, {}) << "5-5.15 5.15-5.3" << QStringList{}
            << ninguna;
        // The minimum length would need an end at 10.1, past the 10 s source, so the piece stays
        // 0.1 s long.
        QTest::newRow("mitad corta en el borde de la fuente")
            << una << "9.9-10" << 0.0 << recortarPieza(0, {}, 10) << "9.9-10" << QStringList{} << ninguna;
        QTest::newRow("velocidad") << una << "0-5 6-10" << 0.0
                                   << Accion([](EdicionVideo& s) {
                                          s.cambiarVelocidadPieza(s.piezas().at(1).id, QStringLiteral("Velocidad"), 2);
                                      })
                                   << "0-5 6-10x2" << QStringList{"Velocidad"} << luego;
        QTest::newRow("misma velocidad: nada") << una << "0-5 6-10" << 0.0
                                               << Accion([](EdicionVideo& s) {
                                                      s.cambiarVelocidadPieza(s.piezas().at(1).id,
                                                                              QStringLiteral("Velocidad"), 1);
                                                  })
                                               << "0-5 6-10" << QStringList{} << ninguna;
        // Two edits in a row give two undo steps but a single rebuild, because the clock does not
        // move between them.
        QTest::newRow("silenciar y quitar la transición")
            << una << "0-5 5-10~" << 0.0 << Accion([](EdicionVideo& s) {
                   s.silenciarPieza(s.piezas().at(1).id, QStringLiteral("Silenciar"), true);
                   s.quitarTransicionPieza(s.piezas().at(1).id, QStringLiteral("Quitar transición"));
               })
            << "0-5 5-10m" << QStringList{"Silenciar", "Quitar transición"} << luego;
        // A video keeps at least one piece, so removing the last one changes nothing and records
        // no step.
        QTest::newRow("quitar la única pieza: nada")
            << una << "0-10" << 0.0 << Accion([](EdicionVideo& s) { s.quitarPieza(s.piezas().at(0).id); }) << "0-10"
            << QStringList{} << ninguna;
        QTest::newRow("quitar una de dos") << una << "0-4 6-10" << 0.0
                                           << Accion([](EdicionVideo& s) { s.quitarPieza(s.piezas().at(1).id); })
                                           << "0-4" << QStringList{"Quitar"} << Tiempos{4.0};
        QTest::newRow("dividir 0,05 s después del inicio: nada")
            << una << "2-10" << 0.05 << Accion(&EdicionVideo::dividirEnCursor) << "2-10" << QStringList{} << ninguna;
        // The playhead is on screen: 0,5 s into a video that starts 2 s into its source.
        QTest::newRow("dividir 0,5 s después del inicio")
            << una << "2-10" << 0.5 << Accion(&EdicionVideo::dividirEnCursor) << "2-2.5 2.5-10*"
            << QStringList{"Dividir"} << Tiempos{2.5};
        // The margin counts from the edge of the piece, not just from the start of the source: 0.2
        // s on screen is 2.2 in the source, far from its beginning, and is still too close to cut.
        QTest::newRow("dividir 0,2 s después del inicio del vídeo: nada")
            << una << "2-10" << 0.2 << Accion(&EdicionVideo::dividirEnCursor) << "2-10" << QStringList{} << ninguna;
        QTest::newRow("dividir en los primeros 0,3 s de la fuente: nada")
            << una << "0-10" << 0.2 << Accion(&EdicionVideo::dividirEnCursor) << "0-10" << QStringList{} << ninguna;
        // Comparisons with NaN are false, so a check that only rejects positions that are too
        // small would let this playhead through.
        QTest::newRow("dividir con el cabezal sin número: nada")
            << una << "0-10" << qQNaN() << Accion(&EdicionVideo::dividirEnCursor) << "0-10" << QStringList{}
            << ninguna;
        // The first piece fills 2 s of screen, so a playhead at 3 is 1 s into the second. At
        // double speed that covers 2 s of source, and the cut falls at 4 + 2 = 6. The rebuild asks
        // for that source time, not for the 3.0 on screen.
        QTest::newRow("dividir en una pieza acelerada")
            << una << "0-2 4-10x2" << 3.0 << Accion(&EdicionVideo::dividirEnCursor) << "0-2 4-6x2 6-10x2*"
            << QStringList{"Dividir"} << Tiempos{6.0};
    }

    void piezas()
    {
        QFETCH(QList<double>, fuentes);
        QFETCH(QString, piezas);
        QFETCH(double, cabezal);
        QFETCH(Accion, accion);
        QFETCH(QString, despues);
        QFETCH(QStringList, nombres);
        QFETCH(Tiempos, reconstrucciones);

        Escena e(fuentes, piezas);
        e.cabezal = cabezal;
        e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, e.pieza(e.sesion->piezas().size() - 1)});
        e.comprobar(accion, despues, nombres);
        // comprobar can only return from itself when a comparison fails, so the test stops here
        // rather than go on with a second scene.
        if (QTest::currentTestFailed())
            return;
        // Once more from the start, to see the rebuilds of the call alone.
        Escena f(fuentes, piezas);
        f.cabezal = cabezal;
        accion(*f.sesion);
        vaciarCola();
        // Delayed rebuilds fire 250 ms after the last change, the limit that reguladorEnRafaga
        // pins to the millisecond.
        f.reloj.avanzar(250ms);
        QCOMPARE(escribirTiempos(*f.reconstrucciones), escribirTiempos(reconstrucciones));
        if (despues != piezas && nombres.contains(QStringLiteral("Quitar")))
            QCOMPARE(f.sesion->seleccion(), std::nullopt);
    }

    // A script is a list of orders: R trims the start of piece 1, V and an index sets that piece's
    // speed, D sets the length of the transitions, and a bare number moves the clock that many
    // milliseconds. Speed changes on one piece join into a single step after 1.5 s but not after
    // 2.5 s, and changes on two pieces stay apart even 100 ms from each other.
    void agrupar_data()
    {
        QTest::addColumn<QString>("guion");
        QTest::addColumn<QStringList>("nombres");

        QTest::newRow("dos arrastres de un borde") << "R 1000 R" << QStringList{"Recortar"};
        QTest::newRow("el mismo regulador en una pieza") << "V0 1500 V0" << QStringList{"Velocidad"};
        QTest::newRow("el mismo regulador en dos piezas") << "V0 100 V1" << QStringList{"Velocidad", "Velocidad"};
        QTest::newRow("tarde") << "V0 2500 V0" << QStringList{"Velocidad", "Velocidad"};
        QTest::newRow("transiciones de todos los cortes") << "D 500 D" << QStringList{"Duración de las transiciones"};
    }

    void agrupar()
    {
        QFETCH(QString, guion);
        QFETCH(QStringList, nombres);

        Escena e({10}, QStringLiteral("0-4 5-10m"));
        double valor = 1;
        for (const QString& orden : guion.split(u' ')) {
            // Waits raise the value too, so two speed orders never ask for the same speed: "V0
            // 1500 V0" asks for 1.25 and then 1.75.
            valor += 0.25;
            if (orden == u"R")
                e.sesion->recortarPieza(e.pieza(1), 5 - valor, std::nullopt);
            else if (orden.startsWith(u'V'))
                e.sesion->cambiarVelocidadPieza(e.pieza(orden.mid(1).toInt()), QStringLiteral("Velocidad"), valor);
            else if (orden == u"D")
                e.sesion->cambiarDuracionTransiciones(1);
            else
                e.reloj.avanzar(std::chrono::milliseconds(orden.toInt()));
        }
        QCOMPARE(e.sesion->nombres(), nombres);
    }

    void transicionesYTransparencia()
    {
        Escena e({10}, QStringLiteral("0-3 3-6 6-10"));
        e.sesion->cambiarDuracionTransiciones(1.0);
        QList<double> duraciones;
        for (const Pieza& p : e.sesion->piezas())
            duraciones.append(p.duracionTransicion);
        // The first piece has no cut before it, so it keeps 0.6 while the other two take the new
        // length.
        QCOMPARE(duraciones, (QList<double>{0.6, 1.0, 1.0}));

        e.sesion->cambiarTransparenciaPieza(e.pieza(0), QStringLiteral("Transparencia"), 0.3);
        // Transparency is stored as its complement: 1 - 0.3 = 0.7.
        QCOMPARE(e.sesion->piezas().at(0).opacidad, 0.7);
        e.sesion->cambiarVolumenPieza(e.pieza(2), QStringLiteral("Volumen"), 0.4);
        e.sesion->cambiarDuracionTransicionPieza(e.pieza(2), QStringLiteral("Duración de la transición"), 0.3);
        e.sesion->cambiarTransicionPieza(e.pieza(2), QStringLiteral("Transición"), Transicion::negro);
        QCOMPARE(e.sesion->piezas().at(2).volumen, 0.4);
        QCOMPARE(e.sesion->piezas().at(2).duracionTransicion, 0.3);
        QCOMPARE(e.sesion->piezas().at(2).transicion, Transicion::negro);
        // One step for the transitions of the whole video and one for each of the four piece
        // edits. The clock has not moved, so different settings stay separate steps even on the
        // same piece.
        QCOMPARE(e.sesion->nombres().size(), 5);

        // A single piece has no cuts, so there is no transition to change and no step to record.
        Escena sola({10}, QStringLiteral("0-10"));
        sola.sesion->cambiarDuracionTransiciones(1.0);
        QVERIFY(sola.sesion->nombres().isEmpty());
    }

    void musica_data()
    {
        QTest::addColumn<Musica>("cancion");
        QTest::addColumn<double>("cabezal");
        QTest::addColumn<Accion>("accion");
        QTest::addColumn<QString>("despues");
        QTest::addColumn<bool>("cambia");

        // Both lambdas take `inicio` by value, because the action runs long after this helper has
        // returned.
        const auto mover = [](double inicio) {
            return Accion([inicio](EdicionVideo& s) {
                s.editarMusica(s.musica().at(0).id, [inicio](Musica& m) { m.inicio = inicio; });
            });
        };
        const Musica treinta = cancion(0, 20, 30);
        // The video lasts 20 s, so a 20 s stretch of song moved to 15 is cut to the 5 s that
        // remain.
        QTest::newRow("mover a 15 s") << treinta << 0.0 << mover(15) << "15+5 desde 0 vol 0.6" << true;
        // At 19.9 only 0.1 s would fit, under the 0.2 s minimum, so the start is pulled back to
        // 19.8.
        QTest::newRow("mover a 19,9 s") << treinta << 0.0 << mover(19.9) << "19.8+0.2 desde 0 vol 0.6" << true;
        // The offset stops 0.2 s before the end of the 30 s file, at 29.8, and the stretch shrinks
        // to what is left of the song.
        QTest::newRow("desde casi al final del archivo")
            << treinta << 0.0
            << Accion([](EdicionVideo& s) { s.cambiarDesdeMusica(s.musica().at(0).id, 29.95); })
            << "0+0.2 desde 29.8 vol 0.6" << true;
        // Here 0.1 - 0.2 is negative, so the offset is held at 0, and the minimum length holds
        // even though the file is shorter.
        QTest::newRow("archivo más corto que 0,2 s")
            << cancion(0, 0.1, 0.1) << 0.0
            << Accion([](EdicionVideo& s) { s.cambiarDesdeMusica(s.musica().at(0).id, 0.05); })
            << "0+0.2 desde 0 vol 0.6" << true;
        QTest::newRow("que empiece aquí") << treinta << 7.5
                                          << Accion([](EdicionVideo& s) { s.moverMusicaAlCursor(s.musica().at(0).id); })
                                          << "7.5+12.5 desde 0 vol 0.6" << true;
        QTest::newRow("mismo volumen: nada")
            << treinta << 0.0
            << Accion([](EdicionVideo& s) { s.cambiarVolumenMusica(s.musica().at(0).id, 0.6); })
            << "0+20 desde 0 vol 0.6" << false;
        // An id that matches no song must leave the list alone and record nothing.
        QTest::newRow("id desconocido")
            << treinta << 0.0 << Accion([](EdicionVideo& s) { s.cambiarVolumenMusica(QUuid::createUuid(), 0.2); })
            << "0+20 desde 0 vol 0.6" << false;
    }

    void musica()
    {
        QFETCH(Musica, cancion);
        QFETCH(double, cabezal);
        QFETCH(Accion, accion);
        QFETCH(QString, despues);
        QFETCH(bool, cambia);

        Escena e({20}, QStringLiteral("0-20"));
        e.cabezal = cabezal;
        e.sesion->ponerMusica({cancion});
        e.comprobar(accion, QStringLiteral("0-20"), cambia ? QStringList{"Música"} : QStringList{});
        QCOMPARE(escribirMusica(e.sesion->musica().at(0)), despues);
        // comprobar emptied the log, so what is counted here is the delayed rebuild that was still
        // waiting on the clock.
        e.reloj.avanzar(250ms);
        QCOMPARE(e.reconstrucciones->size(), cambia ? 1 : 0);
    }

    void musicaAgrupada()
    {
        Escena e({20}, QStringLiteral("0-20"));
        e.sesion->ponerMusica({cancion(0, 10, 30), cancion(5, 10, 30)});
        const QUuid a = e.sesion->musica().at(0).id;
        const QUuid b = e.sesion->musica().at(1).id;
        // Three changes 500 ms apart to one song make one step. The change to the other song comes
        // just as soon after but gets a step of its own.
        for (double v : {0.5, 0.4, 0.3}) {
            e.sesion->cambiarVolumenMusica(a, v);
            e.reloj.avanzar(500ms);
        }
        e.sesion->cambiarVolumenMusica(b, 0.2);
        QCOMPARE(e.sesion->nombres(), (QStringList{"Música", "Música"}));

        e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::musica, a});
        // Drops what the volume changes asked for, so the log checked at the end holds only the
        // two removals.
        e.reconstrucciones->clear();
        e.sesion->quitarMusica(b);
        QCOMPARE(e.sesion->seleccion(), (Seleccion{Seleccion::Caso::musica, a}));
        e.sesion->quitarMusica(a);
        QCOMPARE(e.sesion->seleccion(), std::nullopt);
        QVERIFY(e.sesion->musica().isEmpty());
        // Skips the two volume steps. Removals are not joined, so each song can be brought back by
        // itself.
        QCOMPARE(e.sesion->nombres().mid(2), (QStringList{"Quitar música", "Quitar música"}));
        vaciarCola();
        // The clock is not advanced after the removals, so their rebuilds do not wait out the 250
        // ms, and neither swallows the other.
        QCOMPARE(escribirTiempos(*e.reconstrucciones), QStringLiteral("actual actual"));
    }

    // On this frame the eraser reaches between 9.3 and 9.5 points from a `linea` stroke and
    // between 14.1 and 14.3 from a `marcador`. The stroke is on screen from 1 to 3 s: at 3.5 even
    // a direct hit misses, while 3.005 still counts, so there is a small tolerance at the end.
    void borrador_data()
    {
        QTest::addColumn<Trazo::Pincel>("pincel");
        QTest::addColumn<double>("distancia");  // points above the line, on a 600 × 400 frame
        QTest::addColumn<double>("cabezal");
        QTest::addColumn<bool>("borra");

        QTest::newRow("lápiz a 9,3 puntos") << Trazo::Pincel::linea << 9.3 << 2.0 << true;
        QTest::newRow("lápiz a 9,5 puntos") << Trazo::Pincel::linea << 9.5 << 2.0 << false;
        QTest::newRow("marcador a 14,1 puntos") << Trazo::Pincel::marcador << 14.1 << 2.0 << true;
        QTest::newRow("marcador a 14,3 puntos") << Trazo::Pincel::marcador << 14.3 << 2.0 << false;
        QTest::newRow("trazo que acabó hace medio segundo") << Trazo::Pincel::linea << 0.0 << 3.5 << false;
        QTest::newRow("justo al acabar") << Trazo::Pincel::linea << 0.0 << 3.005 << true;
    }

    void borrador()
    {
        QFETCH(Trazo::Pincel, pincel);
        QFETCH(double, distancia);
        QFETCH(double, cabezal);
        QFETCH(bool, borra);

        Escena e({10}, QStringLiteral("0-10"));
        e.cabezal = cabezal;
        e.sesion->ponerSuperpuestos({conTrazo(pincel, {{0.1, 0.5}, {0.9, 0.5}}, 1, 3)});
        // The eraser is straight above the middle of a horizontal line, so its distance is
        // `distancia` points: 9.3 / 400 = 0.02325 of the height. The line's two points are 240
        // points away to either side, so a hit proves that the distance is measured to the segment
        // and not to its points.
        e.sesion->borrarConBorrador(0.5, 0.5 - distancia / 400, 600, 400);
        QCOMPARE(e.sesion->superpuestos().isEmpty(), borra);
        QCOMPARE(e.sesion->nombres(), borra ? QStringList{"Borrar trazos"} : QStringList{});
        e.reloj.avanzar(250ms);
        // Erasing a plain stroke asks for no rebuild, even after the delay; a `difuminar` stroke
        // does, as the next test shows.
        QVERIFY(e.reconstrucciones->isEmpty());
    }

    void borradorDeZonasYBarrido()
    {
        Escena e({10}, QStringLiteral("0-10"));
        Superpuesto texto;
        texto.inicio = 0;
        texto.fin = 5;
        const auto zona = conTrazo(Trazo::Pincel::difuminar, {{0.2, 0.2}, {0.8, 0.8}}, 0, 5);
        const auto raya = conTrazo(Trazo::Pincel::linea, {{0.5, 0.1}, {0.5, 0.9}}, 0, 5);
        e.sesion->ponerSuperpuestos({zona, texto, raya});
        // The playhead is inside the 0 to 5 s of the three overlays, so `texto` survives because
        // it is not a stroke, not because it is off screen.
        e.cabezal = 1;

        // A point well inside the zone, also on the line: both go in one step, and the zone rebuilds.
        e.comprobar([](EdicionVideo& s) { s.borrarConBorrador(0.5, 0.5, 600, 400); }, QStringLiteral("0-10"),
                    QStringList{"Borrar trazos"});
        QCOMPARE(e.sesion->superpuestos(), QList<Superpuesto>{texto});
        e.reloj.avanzar(250ms);
        QCOMPARE(e.reconstrucciones->size(), 1);
    }

    void borrarUltimoTrazo()
    {
        Escena e({10}, QStringLiteral("0-10"));
        Superpuesto texto;
        const auto zona = conTrazo(Trazo::Pincel::difuminar, {{0.2, 0.2}, {0.8, 0.8}}, 0, 5);
        const auto raya = conTrazo(Trazo::Pincel::lapiz, {{0.5, 0.1}, {0.5, 0.9}}, 0, 5);
        // `texto` goes last on purpose: the search for the last stroke has to pass over it.
        e.sesion->ponerSuperpuestos({zona, raya, texto});

        e.sesion->borrarUltimoTrazo();
        QCOMPARE(e.sesion->superpuestos(), (QList<Superpuesto>{zona, texto}));
        QVERIFY(!e.sesion->reconstruccionPendiente());
        e.sesion->borrarUltimoTrazo();
        QCOMPARE(e.sesion->superpuestos(), QList<Superpuesto>{texto});
        // Removing the zone leaves a rebuild waiting, unlike the plain stroke just before it.
        QVERIFY(e.sesion->reconstruccionPendiente());
        // No strokes are left, so this call must add no third step.
        e.sesion->borrarUltimoTrazo();
        QCOMPARE(e.sesion->nombres(), (QStringList{"Borrar trazo", "Borrar trazo"}));
    }

    void comparar()
    {
        Escena e({10}, QStringLiteral("0-10"));
        e.sesion->compararConOriginal(true);
        e.sesion->compararConOriginal(true);
        e.sesion->compararConOriginal(false);
        QVERIFY(!e.sesion->comparando());
        vaciarCola();
        // The repeated `true` changes nothing, so only turning the comparison on and turning it
        // off ask for a rebuild. Comparing is a way of viewing, so it leaves no undo step.
        QCOMPARE(e.reconstrucciones->size(), 2);
        QVERIFY(e.sesion->nombres().isEmpty());
    }

    void proporcion_data()
    {
        QTest::addColumn<std::optional<double>>("proporcion");
        QTest::addColumn<double>("cuadro");
        QTest::addColumn<QString>("borrador");

        // The crop is the largest centred one of that ratio, in fractions of the frame. Its width
        // is 0.5625 / 1.7778 = 0.3164 at full height, and the rest is split in two: (1 - 0.3164) /
        // 2 = 0.3418.
        QTest::newRow("9:16 en 16:9") << std::optional(0.5625) << 16.0 / 9 << "0.3418 0 0.3164 1";
        // A ratio wider than the frame keeps the full width and loses height: 1.7778 / 2 = 0.8889,
        // with 0.05556 above and below.
        QTest::newRow("2:1 en 16:9") << std::optional(2.0) << 16.0 / 9 << "0 0.05556 1 0.8889";
        QTest::newRow("libre deja el borrador") << std::optional<double>() << 16.0 / 9 << "0.1 0.1 0.5 0.5";
        // A frame ratio of 0 gives nothing to compute a crop from, so the draft stays, though the
        // chosen ratio is still remembered.
        QTest::newRow("cuadro sin proporción") << std::optional(1.0) << 0.0 << "0.1 0.1 0.5 0.5";
    }

    void proporcion()
    {
        QFETCH(std::optional<double>, proporcion);
        QFETCH(double, cuadro);
        QFETCH(QString, borrador);

        Escena e({10}, QStringLiteral("0-10"));
        e.sesion->ponerBorradorRecorte({0.1, 0.1, 0.5, 0.5});
        e.sesion->elegirProporcionRecorte(proporcion, cuadro);
        const auto& b = e.sesion->borradorRecorte();
        QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(b.x, 0, 'g', 4).arg(b.y, 0, 'g', 4).arg(b.w, 0, 'g', 4).arg(b.h, 0, 'g', 4),
                 borrador);
        QCOMPARE(e.sesion->proporcionRecorte(), proporcion);
        // Choosing a ratio only moves the draft; the video is not rebuilt for it.
        QVERIFY(!e.sesion->reconstruccionPendiente());
    }

    // `recortes` lists the crop height of each piece, "-" for none. A draft within a few
    // thousandths of the whole frame counts as no crop and removes the existing ones, while 0.99
    // of the height is a real crop. Applying reaches both pieces, whichever is selected.
    void recortar_data()
    {
        QTest::addColumn<int>("elegido");  // -1: an overlay selected
        QTest::addColumn<Geometria::Rect>("borrador");
        QTest::addColumn<bool>("aplicar");
        QTest::addColumn<QString>("recortes");

        const Geometria::Rect casiEntero{0.002, 0.001, 0.996, 0.998};
        const Geometria::Rect bajo{0, 0, 1, 0.99};
        QTest::newRow("casi entero quita los recortes") << 1 << casiEntero << true << "- -";
        QTest::newRow("0,99 de alto es un recorte") << 1 << bajo << true << "0.99 0.99";
        QTest::newRow("sin aplicar") << 1 << bajo << false << "0.5 -";
        QTest::newRow("con un superpuesto elegido") << -1 << bajo << true << "0.99 0.99";
    }

    void recortar()
    {
        QFETCH(int, elegido);
        QFETCH(Geometria::Rect, borrador);
        QFETCH(bool, aplicar);
        QFETCH(QString, recortes);

        Escena e({10}, QStringLiteral("0-5 5-10"));
        auto piezas = e.sesion->piezas();
        piezas[0].geometria.recorte = Geometria::Rect{0.1, 0.1, 0.8, 0.5};
        e.sesion->ponerPiezas(piezas);
        // The random id belongs to no overlay; what counts is that the selection is not a piece.
        e.sesion->ponerSeleccion(elegido < 0 ? Seleccion{Seleccion::Caso::superpuesto, QUuid::createUuid()}
                                             : Seleccion{Seleccion::Caso::pieza, e.pieza(elegido)});

        e.sesion->empezarRecorte();
        QVERIFY(e.sesion->recortando());
        // The selected piece has no crop: the whole frame; with no piece selected, the first one's.
        QCOMPARE(e.sesion->borradorRecorte(), elegido < 0 ? *piezas[0].geometria.recorte : Geometria::Rect{});
        QVERIFY(e.sesion->reconstruccionPendiente());
        e.sesion->elegirProporcionRecorte(1.0, 1.0);
        // The draft set last is used as given: its 0.99 height survives although a 1:1 ratio was
        // chosen just before.
        e.sesion->ponerBorradorRecorte(borrador);
        e.sesion->terminarRecorte(aplicar);

        QVERIFY(!e.sesion->recortando());
        QStringList alturas;
        for (const Pieza& p : e.sesion->piezas())
            alturas.append(p.geometria.recorte ? QString::number(p.geometria.recorte->h) : QStringLiteral("-"));
        QCOMPARE(alturas.join(u' '), recortes);
        QCOMPARE(e.sesion->nombres(), aplicar ? QStringList{"Recortar"} : QStringList{});
        e.reloj.avanzar(250ms);
        // Entering and leaving the crop happen with no time between them, so they share one
        // rebuild, also when the draft is dropped.
        QCOMPARE(e.reconstrucciones->size(), 1);
    }

    void ajustesDeColor_data()
    {
        QTest::addColumn<bool>("pieza");  // a piece selected, else an overlay
        QTest::addColumn<Accion>("accion");
        QTest::addColumn<QString>("saturaciones");

        const auto mover = [](double factor) {
            // The arguments after the field are the step, the lower and upper limits and the
            // factor, so a factor of -1 moves down by 0.1 within 0 to 2.
            return Accion([factor](EdicionVideo& s) {
                s.moverAjusteColor(QStringLiteral("Saturación"), true, &ColorTramo::saturacion, 0.1, 0, 2, factor);
            });
        };
        // The step is added to each piece's own value and limited there: 1.95 stops at 2, while
        // 0.05 and 1 become 0.15 and 1.1. The difference between the pieces is kept until one
        // meets a limit.
        QTest::newRow("más, cada una en su límite") << false << mover(1) << "2 0.15 1.1";
        QTest::newRow("menos, cada una en su límite") << false << mover(-1) << "1.85 0 0.9";
        QTest::newRow("solo la elegida") << true << mover(1) << "1.95 0.15 1.1";
        // Setting a value, unlike moving it, has no range: 3 is stored although the slider above
        // stops at 2.
        QTest::newRow("fijar sin límites") << false
                                           << Accion([](EdicionVideo& s) {
                                                  s.fijarAjusteColor(QStringLiteral("Saturación"), true,
                                                                     &ColorTramo::saturacion, 3);
                                              })
                                           << "3 3 3";
    }

    void ajustesDeColor()
    {
        QFETCH(bool, pieza);
        QFETCH(Accion, accion);
        QFETCH(QString, saturaciones);

        Escena e({10}, QStringLiteral("0-3 3-6 6-10"));
        auto piezas = e.sesion->piezas();
        const QList<double> antes{1.95, 0.05, 1};
        for (int i = 0; i < 3; ++i)
            piezas[i].color.saturacion = antes[i];
        e.sesion->ponerPiezas(piezas);
        e.sesion->ponerSeleccion(pieza ? Seleccion{Seleccion::Caso::pieza, e.pieza(1)}
                                       : Seleccion{Seleccion::Caso::superpuesto, QUuid::createUuid()});
        if (pieza) {
            // Only the selected piece, the middle one, moves.
            accion(*e.sesion);
            QCOMPARE(e.sesion->piezas().at(1).color.saturacion, 0.15);
            QCOMPARE(e.sesion->piezas().at(0).color.saturacion, 1.95);
            return;
        }
        accion(*e.sesion);
        QStringList valores;
        for (const Pieza& p : e.sesion->piezas())
            valores.append(QString::number(p.color.saturacion, 'g', 6));
        QCOMPARE(valores.join(u' '), saturaciones);
        // The three pieces change together in a single undo step.
        QCOMPARE(e.sesion->nombres(), QStringList{"Saturación"});
    }

    void reguladorEnRafaga()
    {
        Escena e({10}, QStringLiteral("0-10"));
        // Each call comes 100 ms after the one before and starts the 250 ms wait again, so the
        // whole burst ends in one rebuild and one undo step.
        for (int i = 0; i < 10; ++i) {
            e.sesion->fijarAjusteColor(QStringLiteral("Brillo"), false, &ColorTramo::brillo, 0.01 * i);
            e.reloj.avanzar(100ms);
        }
        // The same value again still records under the slider's name.
        e.reloj.avanzar(3s);
        e.sesion->fijarAjusteColor(QStringLiteral("Brillo"), false, &ColorTramo::brillo, 0.09);
        QCOMPARE(e.sesion->nombres(), (QStringList{"Brillo", "Brillo"}));
        QCOMPARE(e.reconstrucciones->size(), 1);
        // Fixes the delay exactly: nothing at 249 ms, the rebuild at 250.
        e.reloj.avanzar(249ms);
        QCOMPARE(e.reconstrucciones->size(), 1);
        e.reloj.avanzar(1ms);
        QCOMPARE(e.reconstrucciones->size(), 2);

        // A closed session's pending rebuild does nothing.
        e.sesion->fijarAjusteColor(QStringLiteral("Brillo"), false, &ColorTramo::brillo, 0.2);
        // The session goes away with a rebuild still waiting on the clock. The log is held outside
        // it, so it can be read afterwards to show that nothing was added.
        e.sesion.reset();
        e.reloj.avanzar(1s);
        QCOMPARE(e.reconstrucciones->size(), 2);
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(PruebaEdicionesAMano)
#include "PruebaEdicionesAMano.moc"
