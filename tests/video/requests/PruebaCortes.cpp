/*
 * Checks how an EdicionVideo session splits, removes, mutes and speeds up its pieces, and how it
 * converts between source time and edited time. The tables use a short notation that leerPiezas
 * turns into pieces and escribirPiezas turns back: "0-10x2m" is source seconds 0 to 10 at double
 * speed and muted, "*" marks a division, "~" a dissolve and "!" a black transition. A row loads a
 * new session, calls one operation and compares the written result. The cut and range tables also
 * compare the number of piezasCambio signals.
 */
#include "support/CortesEscritos.h"
#include "support/RelojVirtual.h"
#include "video/model/Transicion.h"
#include "video/render/ConstruirComposicion.h"
#include "video/requests/EdicionVideo.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QUuid>

#include <limits>
#include <utility>

using Pieza = EdicionVideo::Pieza;
using Tramos = QList<std::pair<double, double>>;

namespace {

constexpr double infinito = std::numeric_limits<double>::infinity();
constexpr double noNumero = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Qt Test runs the private slots as tests and feeds each one the rows of the slot with the same
// name plus "_data", so both names have to change together.
class PruebaCortes : public QObject {
    Q_OBJECT
private slots:
    void cortar_data();
    void cortar();
    void cortarConservaCampos();
    void cortarDosVecesNoCambia();
    void rangos_data();
    void rangos();
    void aTiempoEditado_data();
    void aTiempoEditado();
    void aTiempoFuente_data();
    void aTiempoFuente();
    void divisiones_data();
    void divisiones();
    void marcarTramos_data();
    void marcarTramos();
};

void PruebaCortes::cortar_data()
{
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<QList<double>>("fuentes");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<QString>("esperado");

    const QList<double> una{10};
    QTest::newRow("dos cortes") << "0-10" << una << 3.0 << 7.0 << "0-3 3-7 7-10";
    QTest::newRow("orden inverso") << "0-10" << una << 7.0 << 3.0 << "0-3 3-7 7-10";
    QTest::newRow("mismo tiempo") << "0-10" << una << 5.0 << 5.0 << "0-5 5-10";
    QTest::newRow("margen del inicio") << "0-10" << una << 0.005 << 0.005 << "0-10";
    QTest::newRow("justo en el margen del inicio") << "0-10" << una << 0.01 << 0.01 << "0-10";
    QTest::newRow("pasado el margen del inicio") << "0-10" << una << 0.02 << 0.02 << "0-0.02 0.02-10";
    QTest::newRow("margen del fin") << "0-10" << una << 9.995 << 9.995 << "0-10";
    QTest::newRow("justo en el margen del fin") << "0-10" << una << 9.99 << 9.99 << "0-10";
    QTest::newRow("en los extremos") << "0-10" << una << 0.0 << 10.0 << "0-10";
    QTest::newRow("fuera de la pieza") << "0-10" << una << -5.0 << 15.0 << "0-10";
    QTest::newRow("no finitos") << "0-10" << una << noNumero << infinito << "0-10";
    // Each time is judged on its own, so the NaN is dropped and the cut at 4 still happens.
    QTest::newRow("un corte finito") << "0-10" << una << noNumero << 4.0 << "0-4 4-10";
    QTest::newRow("hueco entre piezas") << "0-3 7-10" << una << 5.0 << 5.0 << "0-3 7-10";
    QTest::newRow("corta las dos piezas") << "0-3 7-10" << una << 1.0 << 8.0 << "0-1 1-3 7-8 8-10";
    QTest::newRow("conserva velocidad y sonido") << "0-10x2m" << una << 4.0 << 4.0 << "0-4x2m 4-10x2m";
    // Times are source times looked up in each piece, not positions in the list: 5 falls in the
    // second piece and 105 in the first.
    QTest::newRow("clip primero") << "100-110 0-10" << QList<double>{110} << 5.0 << 105.0
                                  << "100-105 105-110 0-5 5-10";
    // Sources of 8 and 5 s meet at 8, and a cut also splits any piece that crosses such a joint.
    // So one cut at 3 gives three parts, and even a cut at 20, outside the piece, still splits at
    // 8.
    QTest::newRow("limite de fuentes") << "0-13" << QList<double>{8, 5} << 3.0 << 3.0 << "0-3 3-8 8-13";
    QTest::newRow("corte en el limite") << "0-13" << QList<double>{8, 5} << 8.0 << 8.0 << "0-8 8-13";
    QTest::newRow("corte fuera parte igual en el limite") << "0-13" << QList<double>{8, 5} << 20.0 << 20.0
                                                          << "0-8 8-13";
    // Three sources of 4 s have joints at 4 and 8, which together with the cut at 6 make four
    // parts.
    QTest::newRow("tres fuentes") << "0-12" << QList<double>{4, 4, 4} << 6.0 << 6.0 << "0-4 4-6 6-8 8-12";
    QTest::newRow("pieza ya partida en el limite") << "0-8 8-13" << QList<double>{8, 5} << 10.0 << 10.0
                                                   << "0-8 8-10 10-13";
    QTest::newRow("sin piezas") << "" << una << 3.0 << 7.0 << "";
    // More splits than are made in place.
    const QString diez = QStringLiteral("0-10 ").repeated(10).trimmed();
    const QString diezPartidas = QStringLiteral("0-5 5-10 ").repeated(10).trimmed();
    QTest::newRow("diez piezas repetidas") << diez << una << 5.0 << 5.0 << diezPartidas;
    QTest::newRow("muchos cortes en dos fuentes") << "0-13 100-113" << QList<double>{8, 5} << 2.0 << 105.0
                                                  << "0-2 2-8 8-13 100-105 105-113";
}

// Both sides are compared as text, so the order of the pieces, speed and mute are covered by one
// comparison.
void PruebaCortes::cortar()
{
    QFETCH(QString, piezas);
    QFETCH(QList<double>, fuentes);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(QString, esperado);

    EdicionVideo s;
    s.ponerFuentes(crearFuentes(fuentes));
    s.ponerPiezas(leerPiezas(piezas));
    const QList<Pieza> antes = s.piezas();  // as an undo step holds it
    QSignalSpy avisos(&s, &EdicionVideo::piezasCambio);
    s.cortarEn(a, b);
    QCOMPARE(escribirPiezas(s.piezas()), esperado);
    // QList shares its data between copies, so a split that wrote into the shared buffer would
    // show up here as a changed earlier copy.
    QCOMPARE(escribirPiezas(antes), escribirPiezas(leerPiezas(piezas)));
    // However many splits a call makes, it signals once, and a call that changes nothing stays
    // silent.
    QCOMPARE(avisos.size(), esperado == escribirPiezas(antes) ? 0 : 1);

    // Ids stay unique, whatever was split.
    QSet<QUuid> ids;
    for (const Pieza& p : s.piezas())
        ids.insert(p.id);
    QCOMPARE(ids.size(), s.piezas().size());
}

// Only the first part keeps the id, the division mark and the transition, since the cut points
// inside the old piece are plain joins. Opacity, volume and transition duration are copied to all
// the parts.
void PruebaCortes::cortarConservaCampos()
{
    EdicionVideo s;
    s.ponerFuentes(crearFuentes({10}));
    Pieza p = leerPiezas(QStringLiteral("0-10*~")).first();
    p.opacidad = 0.5;
    p.volumen = 0.3;
    p.duracionTransicion = 1.2;
    s.ponerPiezas({p});
    s.cortarEn(3, 7);

    QCOMPARE(escribirPiezas(s.piezas()), QStringLiteral("0-3*~ 3-7 7-10"));
    QCOMPARE(s.piezas()[0].id, p.id);
    QVERIFY(s.piezas()[1].id != p.id);
    QVERIFY(s.piezas()[2].id != p.id);
    QVERIFY(s.piezas()[1].id != s.piezas()[2].id);
    for (const Pieza& parte : s.piezas()) {
        QCOMPARE(parte.opacidad, 0.5);
        QCOMPARE(parte.volumen, 0.3);
        QCOMPARE(parte.duracionTransicion, 1.2);
    }
}

// Repeating a cut must not make new ids. The first call leaves 0-3, 3-8, 8-10 and 10-13; then
// 3.005 is within the margin after 3 and 9.995 within the margin before 10, so neither splits
// anything.
void PruebaCortes::cortarDosVecesNoCambia()
{
    EdicionVideo s;
    s.ponerFuentes(crearFuentes({8, 5}));
    s.ponerPiezas(leerPiezas(QStringLiteral("0-13")));
    s.cortarEn(3, 10);
    const QList<Pieza> antes = s.piezas();
    s.cortarEn(3, 10);
    s.cortarEn(3.005, 9.995);
    QCOMPARE(s.piezas(), antes);  // ids included
}

// A range operation first cuts at both ends and then acts on the parts inside. The 0.01 s margin
// counts from the edges of a piece, so 2.995 is an ordinary cut in "0-10".
void PruebaCortes::rangos_data()
{
    QTest::addColumn<QString>("operacion");
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<QList<double>>("fuentes");
    QTest::addColumn<double>("desde");
    QTest::addColumn<double>("hasta");
    QTest::addColumn<QString>("esperado");

    const QList<double> una{10};
    QTest::newRow("quitar el medio") << "quitar" << "0-10" << una << 3.0 << 7.0 << "0-3 7-10";
    QTest::newRow("quitar cerca del margen") << "quitar" << "0-10" << una << 2.995 << 7.0 << "0-2.995 7-10";
    // No cut is made at 0.005, so the part to remove runs from 0 to 7 and no sliver of 0.005 s is
    // left behind.
    QTest::newRow("quitar dentro del margen del inicio") << "quitar" << "0-10" << una << 0.005 << 7.0 << "7-10";
    QTest::newRow("quitar dentro del margen del fin") << "quitar" << "0-10" << una << 3.0 << 9.995 << "0-3";
    QTest::newRow("quitar sin metraje") << "quitar" << "0-3 7-10" << una << 4.0 << 6.0 << "0-3 7-10";
    QTest::newRow("quitar sobre el hueco") << "quitar" << "0-3 7-10" << una << 2.0 << 8.0 << "0-2 8-10";
    QTest::newRow("quitar todo") << "quitar" << "0-3 7-10" << una << 0.0 << 10.0 << "";
    QTest::newRow("quitar parte en el limite de fuentes") << "quitar" << "0-13" << QList<double>{8, 5} << 6.0
                                                          << 7.0 << "0-6 7-8 8-13";
    QTest::newRow("quitar con clip primero") << "quitar" << "100-110 0-10" << QList<double>{110} << 2.0 << 4.0
                                             << "100-110 0-2 4-10";
    // The division mark and the dissolve sit on the first part, 0-3, and go away with it; the
    // remaining 3-10 has neither.
    QTest::newRow("quitar pasa la division") << "quitar" << "0-10*~" << una << 0.0 << 3.0 << "3-10";
    QTest::newRow("silenciar el medio") << "silenciar" << "0-10" << una << 3.0 << 7.0 << "0-3 3-7m 7-10";
    QTest::newRow("silenciar sin metraje") << "silenciar" << "0-3 7-10" << una << 4.0 << 6.0 << "0-3 7-10";
    QTest::newRow("silenciar dentro del margen") << "silenciar" << "0-10" << una << 0.005 << 9.995 << "0-10m";
    QTest::newRow("acelerar el medio") << "acelerar" << "0-10" << una << 3.0 << 7.0 << "0-3 3-7x2 7-10";
    // The speed is set to 2, not multiplied: a piece at 0.5 becomes 2 and not 1.
    QTest::newRow("acelerar es absoluto") << "acelerar" << "0-10x0.5" << una << 3.0 << 7.0
                                          << "0-3x0.5 3-7x2 7-10x0.5";
    QTest::newRow("silenciar lo ya mudo") << "silenciar" << "0-3m 7-10" << una << 0.0 << 3.0 << "0-3m 7-10";
    QTest::newRow("acelerar lo ya rapido") << "acelerar" << "0-3x2 7-10" << una << 0.0 << 3.0 << "0-3x2 7-10";
    QTest::newRow("acelerar mantiene el silencio") << "acelerar" << "0-10m" << una << 0.0 << 5.0 << "0-5x2m 5-10m";
}

void PruebaCortes::rangos()
{
    QFETCH(QString, operacion);
    QFETCH(QString, piezas);
    QFETCH(QList<double>, fuentes);
    QFETCH(double, desde);
    QFETCH(double, hasta);
    QFETCH(QString, esperado);

    EdicionVideo s;
    s.ponerFuentes(crearFuentes(fuentes));
    s.ponerPiezas(leerPiezas(piezas));
    const QList<Pieza> antes = s.piezas();
    QSignalSpy avisos(&s, &EdicionVideo::piezasCambio);
    // Any text other than the first two runs acelerarRango, so a misspelled operation in a row
    // would not be reported as such.
    if (operacion == u"quitar")
        s.quitarRango(desde, hasta);
    else if (operacion == u"silenciar")
        s.silenciarRango(desde, hasta);
    else
        s.acelerarRango(desde, hasta);
    QCOMPARE(escribirPiezas(s.piezas()), esperado);
    // The row text is compared without being parsed first, so pieces in this table must be written
    // exactly as escribirPiezas prints them.
    QCOMPARE(escribirPiezas(antes), piezas);
    QCOMPARE(avisos.size(), esperado == piezas ? 0 : 1);
}

// The edited time is the play time of the pieces before the one holding t, plus the offset inside
// it divided by its speed. For "0-4x2 4-8" at 6 that is 2 + 2 = 4. A time in a gap maps to the
// start of the next footage, and one past the end to the total duration.
void PruebaCortes::aTiempoEditado_data()
{
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("esperado");

    QTest::newRow("hueco: inicio de la siguiente") << "0-3 7-10" << 5.0 << 3.0;
    QTest::newRow("dentro de la segunda") << "0-3 7-10" << 8.0 << 4.0;
    QTest::newRow("pasado el final") << "0-3 7-10" << 12.0 << 6.0;
    QTest::newRow("fin de la primera") << "0-3 7-10" << 3.0 << 3.0;
    QTest::newRow("inicio") << "0-3 7-10" << 0.0 << 0.0;
    QTest::newRow("antes de la primera") << "2-3 7-10" << 1.0 << 0.0;
    QTest::newRow("velocidad 2") << "0-4x2" << 2.0 << 1.0;
    QTest::newRow("despues de una rapida") << "0-4x2 4-8" << 6.0 << 4.0;
    // A clip placed first plays before footage that lies earlier on the source.
    QTest::newRow("clip primero") << "100-110 0-10" << 5.0 << 15.0;
    // Source second 5 lies in the gap between 3 and 7, so the result is the start of 7-10: 10 s of
    // clip plus 3 s.
    QTest::newRow("clip primero, hueco") << "100-110 0-3 7-10" << 5.0 << 13.0;
    QTest::newRow("clip en medio") << "0-3 100-110 7-10" << 8.0 << 14.0;
    QTest::newRow("clip al final, hueco") << "0-3 7-10 100-110" << 5.0 << 3.0;
    QTest::newRow("dentro del clip primero") << "100-110 0-10" << 105.0 << 5.0;
    // The dissolve written "~" overlaps the pieces by 0.6 s here: 4 + 2 - 0.6 = 5.4. A black
    // transition has no overlap, so the next row stays at 6.
    QTest::newRow("disolver adelanta") << "0-4 4-8~" << 6.0 << 5.4;
    QTest::newRow("negro no adelanta") << "0-4 4-8!" << 6.0 << 6.0;
    QTest::newRow("sin piezas") << "" << 5.0 << 0.0;
}

void PruebaCortes::aTiempoEditado()
{
    QFETCH(QString, piezas);
    QFETCH(double, t);
    QFETCH(double, esperado);

    EdicionVideo s;
    s.ponerPiezas(leerPiezas(piezas));
    QCOMPARE(s.pasarATiempoEditado(t), esperado);
}

// The reverse conversion clamps to the footage: negative times give the start of the first piece,
// and times past the end give the end of the last one.
void PruebaCortes::aTiempoFuente_data()
{
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("esperado");

    QTest::newRow("en la segunda") << "0-3 7-10" << 4.0 << 8.0;
    QTest::newRow("pasado el final") << "0-3 7-10" << 20.0 << 10.0;
    // At the join, edited second 3 belongs to the end of the first piece, so the result is 3 and
    // not 7.
    QTest::newRow("fin de la primera") << "0-3 7-10" << 3.0 << 3.0;
    QTest::newRow("negativo") << "2-3 7-10" << -1.0 << 2.0;
    QTest::newRow("velocidad 2") << "0-4x2" << 1.0 << 2.0;
    QTest::newRow("clip primero") << "100-110 0-10" << 0.0 << 100.0;
    QTest::newRow("despues del clip primero") << "100-110 0-10" << 12.0 << 2.0;
    QTest::newRow("disolver") << "0-4 4-8~" << 5.4 << 6.0;
    QTest::newRow("no numero") << "0-3 7-10" << noNumero << 0.0;
    // Infinity is treated like NaN and gives 0; it is not clamped to the end as 20 is.
    QTest::newRow("infinito") << "0-3 7-10" << infinito << 0.0;
    QTest::newRow("sin piezas") << "" << 5.0 << 0.0;
}

void PruebaCortes::aTiempoFuente()
{
    QFETCH(QString, piezas);
    QFETCH(double, t);
    QFETCH(double, esperado);

    EdicionVideo s;
    s.ponerPiezas(leerPiezas(piezas));
    QCOMPARE(s.pasarATiempoFuente(t), esperado);
}

// A piece with "*" opens a new group. On the first piece it has no effect, because there is
// nothing before it to close off, so no empty group appears.
void PruebaCortes::divisiones_data()
{
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<QString>("esperado");  // groups split by "|"

    QTest::newRow("sin piezas") << "" << "";
    QTest::newRow("una") << "0-1" << "0-1";
    QTest::newRow("primera con corte") << "0-1* 1-2" << "0-1* 1-2";
    QTest::newRow("cuatro") << "0-1 1-2* 2-3 3-4*" << "0-1|1-2* 2-3|3-4*";
    QTest::newRow("todas con corte") << "0-1* 1-2*" << "0-1*|1-2*";
}

void PruebaCortes::divisiones()
{
    QFETCH(QString, piezas);
    QFETCH(QString, esperado);

    EdicionVideo s;
    s.ponerPiezas(leerPiezas(piezas));
    QStringList grupos;
    for (const QList<Pieza>& grupo : s.agruparDivisiones()) {
        QVERIFY(!grupo.isEmpty());
        grupos.append(escribirPiezas(grupo));
    }
    QCOMPARE(grupos.join(u'|'), esperado);
}

// Ranges in source time are stored in edited time. With pieces 0-3 and 7-10, the range 5-8 starts
// in the gap and becomes 3-4.
void PruebaCortes::marcarTramos_data()
{
    QTest::addColumn<Tramos>("tramos");
    QTest::addColumn<Tramos>("esperado");

    QTest::newRow("dos tramos") << Tramos{{1, 2}, {5, 8}} << Tramos{{1, 2}, {3, 4}};
    // Second 8 maps to 4 and second 1 to 1; the end is raised to the start, which leaves an empty
    // range at 4.
    QTest::newRow("fin antes del inicio") << Tramos{{8, 1}} << Tramos{{4, 4}};
    QTest::newRow("vacio") << Tramos{} << Tramos{};
}

void PruebaCortes::marcarTramos()
{
    QFETCH(Tramos, tramos);
    QFETCH(Tramos, esperado);

    RelojVirtual reloj;
    EdicionVideo s(nullptr, &reloj);
    s.ponerPiezas(leerPiezas(QStringLiteral("0-3 7-10")));
    // An earlier mark shows that the call replaces the list instead of adding to it, also when the
    // new list is empty.
    s.ponerMarcas({{0, 1}});
    s.marcarTramosFuente(tramos);
    QCOMPARE(s.marcas(), esperado);
    QCOMPARE(s.marcadoEn(), std::optional<QDateTime>(reloj.ahora()));
}

// The .moc include is needed because the Q_OBJECT class is declared in a .cpp file, so its
// generated code has to be compiled along with it.
QTEST_MAIN(PruebaCortes)
#include "PruebaCortes.moc"
