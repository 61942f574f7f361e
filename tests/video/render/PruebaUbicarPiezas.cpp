/*
 * Checks the arithmetic that turns a list of cuts into a composed video, with no media file
 * opened. The timeline test runs as a chain: pieces become placements, placements become cut
 * times, cut times become segments, and each segment becomes ramps of opacity and position, with
 * each stage fed by the computed result of the one before. The other tests take turning, cropping,
 * fitting to the output and blurred zones separately, by following a few points through a
 * transform or comparing rectangles. Expected values sit in the data slots, which QTest runs
 * first, and the slot with the matching name checks one row at a time.
 */
#include "support/Piezas.h"
#include "video/model/EdicionVideoTipos.h"
#include "video/model/Geometria.h"
#include "video/model/Superpuesto.h"
#include "video/model/Transicion.h"
#include "video/model/Trazo.h"
#include "video/render/ComposicionVideo.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using ComposicionVideo::Ubicacion;
using ComposicionVideo::Zona;
using Pieza = EdicionVideoTipos::Pieza;
using Puntos = QList<std::pair<QPointF, QPointF>>;  // a point and where the transform must take it
using Segmentos = QList<std::pair<double, double>>;

namespace {

// Shared by seconds, pixels and opacities. It absorbs the rounding of doubles, yet stays far below
// one step of the time grid, 1/600 s or about 0.0017, so a cut that lands one step off still
// fails.
constexpr double tolerancia = 1e-6;
// Handed to calcularRampas and also used to turn the whole-width shifts of Capa into pixels, so
// both sides of the comparison use the same width.
constexpr double anchoSalida = 1920;

// What one visible piece of a segment must look like; the shifts are in output widths,
// applied after the piece's own placement.
struct Capa {
    // Index of the piece in the cut list. The defaults describe a piece that is fully opaque and
    // still, which is why {0} in a row means piece 0 shown plainly for the whole segment.
    int k = 0;
    float opacidadInicio = 1;
    float opacidadFin = 1;
    // Signed: 1 is one whole output width to the right, -1 one to the left. An incoming slide goes
    // from 1 to 0 while the outgoing one goes from 0 to -1.
    int desplazamientoInicio = 0;
    int desplazamientoFin = 0;
};


// Distinct per piece and not a pure translation, so the order of a composed shift shows.
QTransform colocacion(int k)
{
    // Qt applies the left factor first, so a point is halved and then moved: for k = 2, (100, 100)
    // goes to (70, 90). A shift of 1920 appended on the right moves the result by 1920, but put on
    // the left it would be halved to 960, and the comparison would fail.
    return QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(10 * k, 20 * k);
}

bool cerca(double a, double b)
{
    // The comparison is false when either value is NaN, so a NaN that slips into a result fails
    // the check instead of passing it.
    return std::fabs(a - b) < tolerancia;
}

bool cerca(const QPointF& a, const QPointF& b)
{
    return cerca(a.x(), b.x()) && cerca(a.y(), b.y());
}

bool cerca(const QTransform& a, const QTransform& b)
{
    // Compares the linear part and the shift, the six entries that scaling, turning, mirroring and
    // moving can change. The projective column is not looked at.
    return cerca(a.m11(), b.m11()) && cerca(a.m12(), b.m12()) && cerca(a.m21(), b.m21()) && cerca(a.m22(), b.m22())
           && cerca(a.dx(), b.dx()) && cerca(a.dy(), b.dy());
}

// Ten significant digits keep times such as 601/600 apart from their neighbours on the grid in a
// failure message.
QString texto(const QList<double>& tiempos)
{
    QStringList partes;
    for (double t : tiempos)
        partes << QString::number(t, 'g', 10);
    return partes.join(u", ");
}

// By default a failed QVERIFY2 returns from this helper alone: the test is marked as failed but
// its caller goes on. The caller must therefore check sizes again before it indexes by these
// times.
void compararTiempos(const QList<double>& obtenidos, const QList<double>& esperados)
{
    const QString mensaje = QStringLiteral("obtenidos [%1], esperados [%2]").arg(texto(obtenidos), texto(esperados));
    // The sizes have to agree before the loop, which indexes both lists with one counter.
    QVERIFY2(obtenidos.size() == esperados.size(), qPrintable(mensaje));
    for (qsizetype i = 0; i < obtenidos.size(); ++i)
        QVERIFY2(cerca(obtenidos[i], esperados[i]), qPrintable(mensaje));
}

// Describes a transform by where it takes chosen points, so a row needs no matrix. One point fixes
// only the shift; rows that must also pin down scale or direction give two.
void verificarPuntos(const QTransform& t, const Puntos& puntos)
{
    for (const auto& [desde, hasta] : puntos) {
        const QPointF obtenido = t.map(desde);
        QVERIFY2(cerca(obtenido, hasta), qPrintable(QStringLiteral("(%1, %2) va a (%3, %4), no a (%5, %6)")
                                                        .arg(desde.x()).arg(desde.y()).arg(obtenido.x()).arg(obtenido.y())
                                                        .arg(hasta.x()).arg(hasta.y())));
    }
}

// Builds an overlay that holds one stroke, visible from `inicio` to `fin`. The points are moved
// into the stroke before deTrazo receives it, so the order of these lines matters.
Superpuesto conTrazo(Trazo::Pincel pincel, QList<Trazo::Punto> puntos, double inicio, double fin)
{
    Trazo t;
    t.pincel = pincel;
    t.puntos = std::move(puntos);
    Superpuesto s;
    s.tipo = Superpuesto::Tipo::deTrazo(t);
    s.inicio = inicio;
    s.fin = fin;
    return s;
}

} // namespace

class PruebaUbicarPiezas : public QObject {
    Q_OBJECT
private slots:
    // Layout, cut times and the ramps of every segment those cuts make, for whole cut lists.
    void lineaDeTiempo_data()
    {
        // The values of each row are streamed in the order of these columns, and lineaDeTiempo()
        // fetches them by these names, so a change here has to be made in both places.
        QTest::addColumn<QList<Pieza>>("piezas");
        QTest::addColumn<QList<Ubicacion>>("ubicaciones");
        QTest::addColumn<QList<double>>("cortes");
        QTest::addColumn<QList<QList<Capa>>>("capas");  // one list per segment, in order

        const double nan = std::numeric_limits<double>::quiet_NaN();
        // With no pieces there are no cuts at all, not even one at 0, and so no segments.
        QTest::newRow("vacía") << QList<Pieza>{} << QList<Ubicacion>{} << QList<double>{} << QList<QList<Capa>>{};
        // The one second dissolve makes the pieces overlap: the second starts at 4 - 1 = 3 and
        // ends at 7. Between 3 and 4 the incoming piece comes first in the list and rises from 0
        // to 1, while the outgoing one stays at full opacity.
        QTest::newRow("disolver") << QList<Pieza>{pieza(0, 4), pieza(10, 14, Transicion::disolver)}
                                  << QList<Ubicacion>{{0, 4, 0}, {3, 4, 1}} << QList<double>{0, 3, 4, 7}
                                  << QList<QList<Capa>>{{{0}}, {{1, 0, 1}, {0}}, {{1}}};
        // Through black nothing overlaps, so the second piece starts at 4. The one second is split
        // around the cut: the first piece fades out from 3.5 to 4 and the second fades in from 4
        // to 4.5, which adds both times to the cuts.
        QTest::newRow("negro") << QList<Pieza>{pieza(0, 4), pieza(10, 14, Transicion::negro)}
                               << QList<Ubicacion>{{0, 4, 0}, {4, 4, 1}} << QList<double>{0, 3.5, 4, 4.5, 8}
                               << QList<QList<Capa>>{{{0}}, {{0, 1, 0}}, {{1, 0, 1}}, {{1}}};
        // A slide overlaps as a dissolve does, from 3 to 4, but moves the pieces instead of fading
        // them. Opacities of 0.5 and 0.75 stay constant through the push, which shows that the
        // slide leaves them alone.
        QTest::newRow("deslizar: empuje, cada una con su opacidad")
            << QList<Pieza>{pieza(0, 4, {}, 1, 1, 0.5), pieza(10, 14, Transicion::deslizar, 1, 1, 0.75)}
            << QList<Ubicacion>{{0, 4, 0}, {3, 4, 1}} << QList<double>{0, 3, 4, 7}
            << QList<QList<Capa>>{{{0, 0.5, 0.5}}, {{1, 0.75, 0.75, 1, 0}, {0, 0.5, 0.5, 0, -1}}, {{1, 0.75, 0.75}}};
        // The third transition is cut to half of the whole middle piece, not of what its own
        // transition left of it; the second is cut to half of itself.
        QTest::newRow("cortada a la mitad del vecino")
            << QList<Pieza>{pieza(0, 4), pieza(0, 2, Transicion::disolver, 5), pieza(0, 4, Transicion::disolver, 5)}
            << QList<Ubicacion>{{0, 4, 0}, {3, 2, 1}, {4, 4, 1}} << QList<double>{0, 3, 4, 5, 8}
            << QList<QList<Capa>>{{{0}}, {{1, 0, 1}, {0}}, {{2, 0, 1}, {1}}, {{2}}};
        // The first piece has nothing before it to come from, so its transition counts as 0: it
        // adds no cut and no fade.
        QTest::newRow("transición en la primera pieza") << QList<Pieza>{pieza(0, 4, Transicion::negro), pieza(0, 4)}
                                                        << QList<Ubicacion>{{0, 4, 0}, {4, 4, 0}} << QList<double>{0, 4, 8}
                                                        << QList<QList<Capa>>{{{0}}, {{1}}};
        // Six seconds of source at double speed take 6 / 2 = 3 seconds of the timeline.
        QTest::newRow("velocidad 2") << QList<Pieza>{pieza(10, 16, {}, 1, 2)} << QList<Ubicacion>{{0, 3, 0}}
                                     << QList<double>{0, 3} << QList<QList<Capa>>{{{0}}};
        // Zero, a negative speed and NaN are each read as 1, so the lengths stay 2, 1 and 1 and no
        // division gives an infinite or negative length.
        QTest::newRow("velocidad no positiva cuenta como 1")
            << QList<Pieza>{pieza(10, 12, {}, 1, 0), pieza(10, 11, {}, 1, -2), pieza(0, 1, {}, 1, nan)}
            << QList<Ubicacion>{{0, 2, 0}, {2, 1, 0}, {3, 1, 0}} << QList<double>{0, 2, 3, 4}
            << QList<QList<Capa>>{{{0}}, {{1}}, {{2}}};
        // A NaN duration becomes 0: the pieces meet in a plain cut at 4, with no overlap and no
        // ramp.
        QTest::newRow("duración de transición inválida") << QList<Pieza>{pieza(0, 4), pieza(0, 4, Transicion::disolver, nan)}
                                                         << QList<Ubicacion>{{0, 4, 0}, {4, 4, 0}} << QList<double>{0, 4, 8}
                                                         << QList<QList<Capa>>{{{0}}, {{1}}};
        // Ends off the 1/600 s grid: the cuts are rounded onto it and the ramps still find
        // both pieces and the fade.
        QTest::newRow("fuera de la rejilla")
            << QList<Pieza>{pieza(0, 4.0004), pieza(0, 4.0004, Transicion::disolver)}
            << QList<Ubicacion>{{0, 4.0004, 0}, {3.0004, 4.0004, 1}} << QList<double>{0, 3, 4, 7}
            << QList<QList<Capa>>{{{0}}, {{1, 0, 1}, {0}}, {{1}}};
        // 1.001 × 600 is 600.6, which rounds to 601 steps. The placement keeps the exact 1.001;
        // only the cut is moved onto the grid.
        QTest::newRow("redondeo a 1/600") << QList<Pieza>{pieza(0, 1.001)} << QList<Ubicacion>{{0, 1.001, 0}}
                                          << QList<double>{0, 601.0 / 600} << QList<QList<Capa>>{{{0}}};
    }

    // Follows one cut list through the whole chain. Placements come first because every later call
    // needs them, and a row fails at the first stage that goes wrong.
    void lineaDeTiempo()
    {
        QFETCH(QList<Pieza>, piezas);
        QFETCH(QList<Ubicacion>, ubicaciones);
        QFETCH(QList<double>, cortes);
        QFETCH(QList<QList<Capa>>, capas);

        // One placement per piece, in the same order; the size check that follows lets the loop
        // index both lists.
        const QList<Ubicacion> u = ComposicionVideo::ubicarPiezas(piezas);
        QCOMPARE(u.size(), ubicaciones.size());
        for (qsizetype i = 0; i < u.size(); ++i)
            QVERIFY2(cerca(u[i].inicio, ubicaciones[i].inicio) && cerca(u[i].largo, ubicaciones[i].largo)
                         && cerca(u[i].transicion, ubicaciones[i].transicion),
                     qPrintable(QStringLiteral("pieza %1: (%2, %3, %4)").arg(i).arg(u[i].inicio).arg(u[i].largo).arg(u[i].transicion)));
        // The end of the last piece is the length of the whole. Adding up the lengths would be too
        // much, since overlapping transitions share time: two 4 s pieces with a 1 s dissolve last
        // 7, not 8.
        const double duracion = ubicaciones.isEmpty() ? 0 : ubicaciones.back().inicio + ubicaciones.back().largo;
        QVERIFY(cerca(ComposicionVideo::calcularDuracion(u), duracion));

        const QList<double> obtenidos = ComposicionVideo::calcularCortes(piezas, u);
        compararTiempos(obtenidos, cortes);
        for (double t : obtenidos)
            QVERIFY2(std::fabs(t * 600 - std::round(t * 600)) < 1e-6, qPrintable(QString::number(t, 'g', 17)));

        // calcularRampas looks placements up by piece index, so there has to be one for each
        // piece, even for those a segment does not show.
        QList<QTransform> colocaciones;
        for (int k = 0; k < piezas.size(); ++k)
            colocaciones << colocacion(k);
        const Segmentos segmentos = ComposicionVideo::calcularSegmentos(obtenidos);
        // Stops the test before capas[s] could be read out of range, also when compararTiempos has
        // already found a different number of cuts.
        QCOMPARE(segmentos.size(), capas.size());
        for (qsizetype s = 0; s < segmentos.size(); ++s) {
            const auto [n, o] = segmentos[s];
            const QList<ComposicionVideo::RampaCapa> rampas = ComposicionVideo::calcularRampas(n, o, piezas, u, colocaciones, anchoSalida);
            const QString donde = QStringLiteral("segmento %1…%2").arg(n).arg(o);
            QVERIFY2(rampas.size() == capas[s].size(), qPrintable(donde));
            for (qsizetype i = 0; i < rampas.size(); ++i) {
                // Pairs by position, so the order of the layers within a segment is checked as
                // well as what they contain.
                const Capa& c = capas[s][i];
                const ComposicionVideo::RampaCapa& r = rampas[i];
                QVERIFY2(r.k == c.k, qPrintable(donde));
                QVERIFY2(cerca(r.opacidad.first, c.opacidadInicio) && cerca(r.opacidad.second, c.opacidadFin),
                         qPrintable(QStringLiteral("%1, pieza %2: opacidad %3 → %4").arg(donde).arg(r.k).arg(r.opacidad.first).arg(r.opacidad.second)));
                // The placement goes on the left and the shift on the right, so the shift is
                // measured in output pixels whatever the piece's own scale is.
                const QTransform t = colocacion(c.k);
                QVERIFY2(cerca(r.transformacion.first, t * QTransform::fromTranslate(c.desplazamientoInicio * anchoSalida, 0)),
                         qPrintable(donde + QStringLiteral(": colocación inicial")));
                QVERIFY2(cerca(r.transformacion.second, t * QTransform::fromTranslate(c.desplazamientoFin * anchoSalida, 0)),
                         qPrintable(donde + QStringLiteral(": colocación final")));
            }
        }
    }

    void segmentos_data()
    {
        QTest::addColumn<QList<double>>("cortes");
        QTest::addColumn<Segmentos>("segmentos");
        // Pairs of neighbouring cuts 0.0005 s and 0.0003 s apart are dropped, and the segment
        // after each still starts at its own cut: it is not stretched back over the small gap.
        QTest::newRow("0.0005 s no hace segmento") << QList<double>{0, 0.0005, 3, 3.0003, 4}
                                                   << Segmentos{{0.0005, 3}, {3.0003, 4}};
        // One grid step, about 0.0017 s, is the shortest distance two different rounded cuts can
        // have, so it must survive the filter that drops 0.0005.
        QTest::newRow("un paso de la rejilla sí") << QList<double>{0, 1.0 / 600} << Segmentos{{0, 1.0 / 600}};
    }

    void segmentos()
    {
        QFETCH(QList<double>, cortes);
        QFETCH(Segmentos, segmentos);
        QCOMPARE(ComposicionVideo::calcularSegmentos(cortes), segmentos);
    }

    void geometria_data()
    {
        QTest::addColumn<QTransform>("inicial");
        QTest::addColumn<Geometria>("geometria");
        QTest::addColumn<QSizeF>("tamano");
        QTest::addColumn<Puntos>("puntos");

        const QTransform identidad;
        // Starts from a neutral Geometria and lets the row change only what it tests, so the other
        // settings cannot affect the result.
        auto con = [](auto cambiar) {
            Geometria g;
            cambiar(g);
            return g;
        };
        // The bottom right corner of the 1920 × 1080 picture that geometria() uses for each row.
        // Followed together with the origin, it tells a turn from a mirror.
        const QPointF esquina(1920, 1080);
        // A quarter turn clockwise takes (x, y) to (1080 - y, x) and swaps the sides of the frame.
        QTest::newRow("giro 1") << identidad << con([](Geometria& g) { g.giro = 1; }) << QSizeF(1080, 1920)
                                << Puntos{{{0, 0}, {1080, 0}}, {esquina, {0, 1920}}};
        QTest::newRow("giro 2") << identidad << con([](Geometria& g) { g.giro = 2; }) << QSizeF(1920, 1080)
                                << Puntos{{{0, 0}, esquina}};
        // Turns wrap around every four quarters, negative ones too: -1 gives the same result as
        // three quarters clockwise.
        QTest::newRow("giro -1 es giro 3") << identidad << con([](Geometria& g) { g.giro = -1; }) << QSizeF(1080, 1920)
                                           << Puntos{{{0, 0}, {0, 1920}}, {esquina, {1080, 0}}};
        QTest::newRow("espejo horizontal") << identidad << con([](Geometria& g) { g.espejoH = true; }) << QSizeF(1920, 1080)
                                           << Puntos{{{0, 0}, {1920, 0}}, {{500, 300}, {1420, 300}}};
        QTest::newRow("espejo vertical") << identidad << con([](Geometria& g) { g.espejoV = true; }) << QSizeF(1920, 1080)
                                         << Puntos{{{0, 0}, {0, 1080}}, {{500, 300}, {500, 780}}};
        // The mirror uses the frame as turned.
        QTest::newRow("giro y espejo") << identidad << con([](Geometria& g) { g.giro = 1; g.espejoH = true; }) << QSizeF(1080, 1920)
                                       << Puntos{{{0, 0}, {0, 0}}, {{1920, 0}, {0, 1920}}};
        // The one row that does not start from the identity. (10, 10) is doubled to 20 and then
        // moved to (25, 27), which shows that a neutral geometry hands the given transform back
        // instead of starting afresh.
        const QTransform movida = QTransform::fromScale(2, 2) * QTransform::fromTranslate(5, 7);
        QTest::newRow("neutra no cambia nada") << movida << Geometria{} << QSizeF(1920, 1080)
                                               << Puntos{{{0, 0}, {5, 7}}, {{10, 10}, {25, 27}}};
        // A zoom below 1 is raised to 1, since a smaller picture would no longer cover the frame.
        QTest::newRow("zoom 0.5 es zoom 1") << identidad << con([](Geometria& g) { g.zoom = 0.5; }) << QSizeF(1920, 1080)
                                            << Puntos{{{0, 0}, {0, 0}}, {esquina, esquina}};
        // Distances from the centre are doubled: the origin lies (-960, -540) from it and ends
        // (-1920, -1080) from it, that is at (-960, -540).
        QTest::newRow("zoom 2 desde el centro") << identidad << con([](Geometria& g) { g.zoom = 2; }) << QSizeF(1920, 1080)
                                                << Puntos{{{960, 540}, {960, 540}}, {{0, 0}, {-960, -540}}};
        // A full pan to one side brings that edge of the scaled picture to the frame's edge.
        QTest::newRow("zoom 2, x 1 e y -1") << identidad << con([](Geometria& g) { g.zoom = 2; g.x = 1; g.y = -1; }) << QSizeF(1920, 1080)
                                            << Puntos{{esquina, {1920, 1080 + 1080}}, {{0, 0}, {-1920, 0}}};
        // Turned a quarter, the picture is scaled until its short side covers the frame's long one.
        QTest::newRow("enderezar 90") << identidad << con([](Geometria& g) { g.enderezar = 90; }) << QSizeF(1920, 1080)
                                      << Puntos{{{960, 540}, {960, 540}}, {{0, 540}, {960, 540 - 1920.0 * 1920 / 1080 / 2}}};
        // The corner of the crop, (0.25 × 1920, 0.5 × 1080) = (480, 540), becomes the new origin,
        // and the size is half of each side.
        QTest::newRow("recorte") << identidad << con([](Geometria& g) { g.recorte = Geometria::Rect{0.25, 0.5, 0.5, 0.5}; })
                                 << QSizeF(960, 540) << Puntos{{{480, 540}, {0, 0}}, {{1440, 1080}, {960, 540}}};
        // The fractions give 0.96 × 1.08 pixels, and both sides are raised to 2. The origin stays
        // where the crop asked for it.
        QTest::newRow("recorte de menos de 2 px") << identidad << con([](Geometria& g) { g.recorte = Geometria::Rect{0.5, 0.5, 0.0005, 0.001}; })
                                                  << QSizeF(2, 2) << Puntos{{{960, 540}, {0, 0}}};
        // The crop is in fractions of the turned frame.
        QTest::newRow("giro y recorte") << identidad << con([](Geometria& g) { g.giro = 1; g.recorte = Geometria::Rect{0, 0.5, 1, 0.5}; })
                                        << QSizeF(1080, 960) << Puntos{{{960, 1080}, {0, 0}}};
    }

    void geometria()
    {
        QFETCH(QTransform, inicial);
        QFETCH(Geometria, geometria);
        QFETCH(QSizeF, tamano);
        QFETCH(Puntos, puntos);
        const auto [t, obtenido] = ComposicionVideo::aplicarGeometria(inicial, QSizeF(1920, 1080), geometria);
        QVERIFY2(cerca(obtenido.width(), tamano.width()) && cerca(obtenido.height(), tamano.height()),
                 qPrintable(QStringLiteral("%1 × %2").arg(obtenido.width()).arg(obtenido.height())));
        verificarPuntos(t, puntos);
    }

    void colocacionEnSalida_data()
    {
        QTest::addColumn<QTransform>("preferida");
        QTest::addColumn<QSizeF>("mostrado");
        QTest::addColumn<Geometria>("geometria");
        QTest::addColumn<bool>("llenar");
        QTest::addColumn<double>("escala");
        QTest::addColumn<Puntos>("puntos");

        const QSizeF horizontal(1920, 1080);
        // The smaller ratio wins, 1080 / 1920 = 0.5625. The picture is then 607.5 high, which
        // leaves (1920 - 607.5) / 2 = 656.25 above and below.
        QTest::newRow("encajar: barras arriba y abajo") << QTransform() << horizontal << Geometria{} << false << 0.5625
                                                        << Puntos{{{0, 0}, {0, 656.25}}, {{1920, 1080}, {1080, 1263.75}}};
        // The larger ratio wins, 1920 / 1080. The picture is about 3413 wide, so the left edge
        // falls outside the output at about -1167 while the centre stays in the middle.
        QTest::newRow("llenar: lados recortados") << QTransform() << horizontal << Geometria{} << true << 1920.0 / 1080
                                                  << Puntos{{{960, 540}, {540, 960}}, {{0, 0}, {540 - 960 * 1920.0 / 1080, 0}}};
        // A phone's portrait clip: stored sideways, stood up by its own transform before anything else.
        QTest::newRow("transformación propia del clip") << QTransform(0, 1, -1, 0, 1080, 0) << QSizeF(1080, 1920) << Geometria{} << false
                                                        << 1.0 << Puntos{{{0, 0}, {1080, 0}}, {{1920, 1080}, {0, 1920}}};
        Geometria giro;
        giro.giro = 1;
        // After the turn the picture measures 1080 × 1920, exactly the output. Fitting therefore
        // needs a scale of 1 only if the size is taken after turning.
        QTest::newRow("giro 1 llena la vertical") << QTransform() << horizontal << giro << false << 1.0
                                                  << Puntos{{{0, 0}, {1080, 0}}};
    }

    void colocacionEnSalida()
    {
        QFETCH(QTransform, preferida);
        QFETCH(QSizeF, mostrado);
        QFETCH(Geometria, geometria);
        QFETCH(bool, llenar);
        QFETCH(double, escala);
        QFETCH(Puntos, puntos);
        const QTransform t = ComposicionVideo::calcularTransformacion(preferida, mostrado, geometria, llenar, QSizeF(1080, 1920));
        // The length of the first row of the matrix is the scale even when the picture is turned:
        // a quarter turn has m11 = 0 and m12 = 1, which still gives 1.
        QVERIFY2(std::fabs(std::hypot(t.m11(), t.m12()) - escala) < 1e-4, qPrintable(QString::number(std::hypot(t.m11(), t.m12()))));
        verificarPuntos(t, puntos);
    }

    void zonas_data()
    {
        QTest::addColumn<double>("inicio");
        QTest::addColumn<double>("fin");
        QTest::addColumn<QList<Geometria::Rect>>("rects");
        const Geometria::Rect a{0.1, 0.1, 0.2, 0.2};
        const Geometria::Rect b{0.5, 0.5, 0.3, 0.3};
        // Zones overlap a segment when they share any time with it, touching ends excluded.
        QTest::newRow("dentro, en orden") << 0.0 << 3.0 << QList<Geometria::Rect>{a, b};
        // The first zone ends at 2.5, just where this segment starts, and is left out; the second
        // runs from 1 to 10 and stays.
        QTest::newRow("termina donde empieza el segmento") << 2.5 << 4.0 << QList<Geometria::Rect>{b};
        QTest::newRow("empieza donde termina el segmento") << 0.0 << 1.0 << QList<Geometria::Rect>{};
    }

    void zonas()
    {
        QFETCH(double, inicio);
        QFETCH(double, fin);
        QFETCH(QList<Geometria::Rect>, rects);
        // The zone that starts later is listed first, so the first row shows that the result keeps
        // the order of the list and is not sorted by time.
        const QList<Zona> zonas{{2, 2.5, {0.1, 0.1, 0.2, 0.2}}, {1, 10, {0.5, 0.5, 0.3, 0.3}}};
        QCOMPARE(ComposicionVideo::elegirZonas(zonas, inicio, fin), rects);
    }

    // Only blur strokes with at least one point become zones; the text, the rectangle brush and
    // the stroke without points are skipped.
    void zonasDifuminadas()
    {
        Superpuesto textoEncima;
        textoEncima.tipo = Superpuesto::Tipo::deTexto(QStringLiteral("Hola"));
        const QList<Superpuesto> superpuestos{
            textoEncima,
            conTrazo(Trazo::Pincel::difuminar, {{0.6, 0.2}, {0.9, 0.9}, {0.4, 0.5}}, 1, 3),
            conTrazo(Trazo::Pincel::rectangulo, {{0, 0}, {1, 1}}, 0, 5),
            conTrazo(Trazo::Pincel::difuminar, {}, 0, 5),
            conTrazo(Trazo::Pincel::difuminar, {{0.3, 0.7}}, 4, 6),
        };
        const QList<Zona> zonas = ComposicionVideo::zonasDifuminadas(superpuestos);
        // The rectangle spans the first and last points, whichever way the stroke was drawn: from
        // (0.6, 0.2) to (0.4, 0.5) it starts at (0.4, 0.2) and measures 0.2 × 0.3. The point in
        // between, (0.9, 0.9), does not widen it. A single point gives a zone of size zero.
        const QList<Zona> esperadas{{1, 3, {0.4, 0.2, 0.2, 0.3}}, {4, 6, {0.3, 0.7, 0, 0}}};
        QCOMPARE(zonas.size(), esperadas.size());
        for (qsizetype i = 0; i < zonas.size(); ++i) {
            const Zona& z = zonas[i];
            const Zona& e = esperadas[i];
            QVERIFY(cerca(z.inicio, e.inicio) && cerca(z.fin, e.fin));
            // Compared with a tolerance because the sizes come from subtractions: 0.6 - 0.4 is not
            // exactly 0.2 in binary.
            QVERIFY2(cerca(z.rect.x, e.rect.x) && cerca(z.rect.y, e.rect.y) && cerca(z.rect.w, e.rect.w) && cerca(z.rect.h, e.rect.h),
                     qPrintable(QStringLiteral("%1, %2, %3, %4").arg(z.rect.x).arg(z.rect.y).arg(z.rect.w).arg(z.rect.h)));
        }
    }
};

// Supplies main(). The .moc file has to be included here because the class with Q_OBJECT is
// defined in this .cpp and not in a header.
QTEST_MAIN(PruebaUbicarPiezas)
#include "PruebaUbicarPiezas.moc"
