/*
 * Tests the video analysis from its pure steps up to whole files. Sample times, looks, hand boxes
 * and the confirming of people are checked on values written in tables; analizarVideo(),
 * mirarVideo() and leerMiniaturas() are then run on real files. MotorContado stands in for the
 * vision engine where the frames handed over matter, and MotorVisionOpenCV is used where the
 * detection itself does. Results are mostly turned into short strings, of times or of one mark a
 * sample, so one comparison covers values, order and count. The street, window and photo files are
 * found through the environment variable TAVRO_FUENTES.
 */
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "video/analysis/CuadrosFuente.h"
#include "video/analysis/Medio.h"
#include "video/analysis/MirarVideo.h"
#include "video/analysis/MotorVision.h"
#include "video/analysis/MotorVisionOpenCV.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

using Observaciones = MotorVision::Observaciones;
using Mano = MotorVision::Mano;

// Needed for these types to be columns of the test tables; the aliases above give the macros short
// names.
Q_DECLARE_METATYPE(Observaciones)
Q_DECLARE_METATYPE(Mano)
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

// Joins the times with spaces so that a table can hold them as one readable string.
QString escribirTiempos(const QList<double>& tiempos)
{
    QStringList partes;
    for (double t : tiempos)
        partes.append(QString::number(t, 'g', 12));
    return partes.join(u' ');
}

// Sees one person in every frame and remembers the frames' sizes and threads; fails on the
// frames whose call number is listed.
class MotorContado : public MotorVision {
public:
    // Call numbers start at 0 and follow the order in which calls arrive, not the time of the
    // frame. Fill it before the analysis starts, since writing to it from a test takes no lock.
    QSet<int> fallan;

    Observaciones observar(const QImage& cuadro) override
    {
        // The analysis may call from several threads at once, so the whole body runs under the
        // lock that guards the counters and sets.
        QMutexLocker bloqueo(&cerrojo);
        // Counted before the failure is decided, so a call that throws uses up its number and
        // still leaves its size and thread recorded.
        const int n = llamadas++;
        tamanos.insert(QStringLiteral("%1x%2").arg(cuadro.width()).arg(cuadro.height()));
        hilos.insert(QThread::currentThread());
        if (fallan.contains(n))
            throw std::runtime_error("falla");
        Observaciones o;
        o.humanos = 1;
        o.clasificaciones = {{QStringLiteral("sky"), 0.5f}};
        return o;
    }

    // Guards the members below during an analysis. The tests read them without it, once the
    // analysis has returned.
    QMutex cerrojo;
    int llamadas = 0;
    QSet<QString> tamanos;
    QSet<QThread*> hilos;
};

QString fixtureGente(const QString& nombre)
{
    // With the variable unset this gives a path starting at /video/gente/, not an error.
    return qEnvironmentVariable("TAVRO_FUENTES") + QStringLiteral("/video/gente/") + nombre;
}

// Frame k of the street clip at second k, at its own size (768 × 576) and as the analysis hands
// it over (fitted in 1024 × 1024).
QImage cuadroDeLaCalle(int k, QSize caja)
{
    const MedioVideo medio = MedioVideo::sondear(fixtureGente(QStringLiteral("calle.mp4")));
    QImage cuadro;
    // The callback writes into a local by reference, so it must not be called after this function
    // returns. If no frame is delivered the image stays null, which personasEnLaCalle() checks
    // before using it.
    leerCuadrosDerechos(medio, {double(k)}, caja, 0.5, [&cuadro](int, QImage imagen) { cuadro = std::move(imagen); });
    return cuadro;
}

} // namespace

// Qt Test runs each slot here once per row of the slot with the same name ending in _data, or once
// when there is none. Each test function has to be declared among these private slots to be run.
class PruebaMirarVideo : public QObject {
    Q_OBJECT
private slots:
    void tiempos_data();
    void tiempos();
    void tiemposAcotados();
    void mirada_data();
    void mirada();
    void mano_data();
    void mano();
    void analizar_data();
    void analizar();
    void fallaDelMotorDejaRegistroVacio();
    void opencvSinNadieNiPerros();
    void opencvTiposQueVe_data();
    void opencvTiposQueVe();
    void personasEnLaCalle_data();
    void personasEnLaCalle();
    void lugaresSinNadie_data();
    void lugaresSinNadie();
    void filmaciones_data();
    void filmaciones();
    void confirmar_data();
    void confirmar();
    void miniaturas_data();
    void miniaturas();
};

// Times start at 0, advance by the step and stay below the length: 2 s every 0.5 s gives 0, 0.5, 1
// and 1.5, without 2. A length or step that cannot be used still gives one look, at 0.
void PruebaMirarVideo::tiempos_data()
{
    QTest::addColumn<double>("duracion");
    QTest::addColumn<double>("paso");
    QTest::addColumn<QString>("esperado");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("duracion cero") << 0.0 << 0.5 << "0";
    QTest::newRow("duracion de 0,01") << 0.01 << 0.5 << "0";
    QTest::newRow("dos segundos exactos") << 2.0 << 0.5 << "0 0.5 1 1.5";
    QTest::newRow("foto de 4 s a 2 s") << 4.0 << 2.0 << "0 2";
    // The length is no multiple of the step: 0.3 is still below 0.35 and counts, while 0.4 does
    // not.
    QTest::newRow("paso que no es exacto") << 0.35 << 0.1 << "0 0.1 0.2 0.3";
    // A step of zero would never advance, and a negative one would go backwards; both must come
    // down to a single look.
    QTest::newRow("paso cero") << 10.0 << 0.0 << "0";
    QTest::newRow("paso negativo") << 10.0 << -1.0 << "0";
    QTest::newRow("paso no numero") << 10.0 << nan << "0";
    QTest::newRow("duracion no numero") << nan << 0.5 << "0";
    QTest::newRow("duracion infinita") << std::numeric_limits<double>::infinity() << 0.5 << "0";
}

// A header claiming 2147483647 s must not ask for billions of looks: the step widens instead.
void PruebaMirarVideo::tiemposAcotados()
{
    // At half a second this length would ask for about 4295 million looks.
    const QList<double> tiempos = tiemposDeMuestra(2147483647.0, 0.5);
    QCOMPARE(tiempos.size(), qsizetype(maximoMiradas));
    QCOMPARE(tiempos.first(), 0.0);
    QVERIFY(tiempos.last() < 2147483647.0);
    // The last look must fall in the final thousandth of the length. This tells a widened step
    // from a list that keeps the half second and is merely cut off at the maximum.
    QVERIFY(tiempos.last() > 2147483647.0 * 0.999);
    // Two hours still get one look every half second.
    QCOMPARE(tiemposDeMuestra(7200, 0.5).size(), qsizetype(14400));
}

void PruebaMirarVideo::tiempos()
{
    QFETCH(double, duracion);
    QFETCH(double, paso);
    QFETCH(QString, esperado);
    QCOMPARE(escribirTiempos(tiemposDeMuestra(duracion, paso)), esperado);
}

void PruebaMirarVideo::mirada_data()
{
    QTest::addColumn<Observaciones>("vistas");
    QTest::addColumn<QString>("etiquetas");
    QTest::addColumn<QString>("animales");
    QTest::addColumn<int>("personas");
    QTest::addColumn<int>("manos");

    Observaciones vacias;
    QTest::newRow("nada") << vacias << "" << "" << 0 << 0;

    // Both limits are strict: a label at 0.1 is dropped and one at 0.11 stays, while an animal
    // label needs more than 0.3, so Dog at 0.3 goes and Cat at 0.31 stays.
    Observaciones umbrales;
    umbrales.clasificaciones = {{QStringLiteral("grass"), 0.1f}, {QStringLiteral("sky"), 0.11f}};
    umbrales.animales = {{QRectF(0.1, 0.1, 0.2, 0.2), {{QStringLiteral("Dog"), 0.3f}, {QStringLiteral("Cat"), 0.31f}}}};
    QTest::newRow("umbrales estrictos") << umbrales << "sky" << "Cat:1" << 0 << 0;

    Observaciones dos;
    // Each label above the limit counts the animal's box under its own name. The first animal adds
    // to Cat and Dog and the second to Cat, giving two boxes for Cat and one for Dog.
    dos.animales = {{QRectF(0.1, 0.1, 0.2, 0.2), {{QStringLiteral("Cat"), 0.9f}, {QStringLiteral("Dog"), 0.5f}}},
                    {QRectF(0.5, 0.5, 0.2, 0.2), {{QStringLiteral("Cat"), 0.8f}}}};
    QTest::newRow("dos etiquetas de un animal") << dos << "" << "Cat:2 Dog:1" << 0 << 0;

    Observaciones repetida;
    // The later value replaces the earlier one even though it is lower: sky must end at 0.2, which
    // mirada() checks apart from the table.
    repetida.clasificaciones = {{QStringLiteral("sky"), 0.4f}, {QStringLiteral("sky"), 0.2f}};
    QTest::newRow("la ultima etiqueta igual gana") << repetida << "sky" << "" << 0 << 0;

    Observaciones gente;
    gente.humanos = 3;
    // Of three hands only the first counts: the second has no readable points, and the third has a
    // single joint at 0.05, too doubtful to give a box.
    gente.manos = {Mano(QList<MotorVision::Articulacion>{{QPointF(0.5, 0.5), 0.9f}}), std::nullopt,
                   Mano(QList<MotorVision::Articulacion>{{QPointF(0.2, 0.2), 0.05f}})};
    QTest::newRow("personas sin umbral y una mano") << gente << "" << "" << 3 << 1;
}

void PruebaMirarVideo::mirada()
{
    QFETCH(Observaciones, vistas);
    QFETCH(QString, etiquetas);
    QFETCH(QString, animales);
    QFETCH(int, personas);
    QFETCH(int, manos);
    const Mirada m = construirMirada(2.5, vistas);
    QCOMPARE(m.t, 2.5);
    // Sorted because the order of a container's keys is not part of what is being tested.
    QStringList e = m.etiquetas.keys();
    e.sort();
    QCOMPARE(e.join(u' '), etiquetas);
    QStringList a;
    // Writes each animal as its name and number of boxes, such as "Cat:2". A name listed twice in
    // animales would appear twice and fail the comparison.
    for (const QString& id : m.animales)
        a.append(id + u':' + QString::number(m.cajasAnimales.value(id).size()));
    a.sort();
    QCOMPARE(a.join(u' '), animales);
    // The list of names and the keys of the boxes must hold the same animals, with none in one and
    // missing from the other.
    QCOMPARE(QSet<QString>(m.animales), QSet<QString>(m.cajasAnimales.keyBegin(), m.cajasAnimales.keyEnd()));
    QCOMPARE(m.personas, personas);
    QCOMPARE(m.manos.size(), manos);
    // Only the row with the repeated label passes this condition; the row of limits also ends with
    // "sky" but its two labels differ.
    if (etiquetas == QLatin1String("sky") && vistas.clasificaciones.size() == 2
        && vistas.clasificaciones.first().identificador == vistas.clasificaciones.last().identificador)
        QCOMPARE(m.etiquetas.value(QStringLiteral("sky")), 0.2f);
}

void PruebaMirarVideo::mano_data()
{
    QTest::addColumn<Mano>("mano");
    QTest::addColumn<std::optional<QRectF>>("caja");

    using A = MotorVision::Articulacion;
    QTest::newRow("sin puntos legibles") << Mano() << std::optional<QRectF>();
    QTest::newRow("sin articulaciones") << Mano(QList<A>{}) << std::optional<QRectF>();
    // The limit on confidence is strict here as well: a joint at exactly 0.1 does not count, and a
    // hand without any that count has no box.
    QTest::newRow("solo confianza 0,1") << Mano(QList<A>{{QPointF(0.3, 0.3), 0.1f}}) << std::optional<QRectF>();
    // The joint at 0.01 is ignored. The one left has no extent of its own, so the box starts at
    // that point and takes a least size of 0.01 on each side.
    QTest::newRow("una articulacion") << Mano(QList<A>{{QPointF(0.3, 0.4), 0.5f}, {QPointF(0.9, 0.9), 0.01f}})
                                      << std::optional<QRectF>(QRectF(0.3, 0.4, 0.01, 0.01));
    // The box spans the extremes of the joints: x from 0.2 to 0.4 and y from 0.5 to 0.9, hence a
    // width of 0.2 and a height of 0.4.
    QTest::newRow("varias") << Mano(QList<A>{{QPointF(0.2, 0.6), 0.5f}, {QPointF(0.4, 0.5), 0.6f}, {QPointF(0.3, 0.9), 0.7f}})
                            << std::optional<QRectF>(QRectF(0.2, 0.5, 0.2, 0.4));
}

void PruebaMirarVideo::mano()
{
    QFETCH(Mano, mano);
    QFETCH(std::optional<QRectF>, caja);
    const std::optional<QRectF> hallada = encuadrarMano(mano);
    // Checked first, so that below a box in caja also means there is one in hallada to
    // dereference.
    QCOMPARE(hallada.has_value(), caja.has_value());
    if (caja) {
        // Widths and heights come from subtractions such as 0.9 - 0.5, which are not exact in
        // binary, so they are compared with a small margin.
        QVERIFY(std::abs(hallada->x() - caja->x()) < 1e-9 && std::abs(hallada->y() - caja->y()) < 1e-9);
        QVERIFY(std::abs(hallada->width() - caja->width()) < 1e-9 && std::abs(hallada->height() - caja->height()) < 1e-9);
    }
}

void PruebaMirarVideo::analizar_data()
{
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<double>("duracion");
    QTest::addColumn<double>("paso");
    QTest::addColumn<int>("hilos");
    QTest::addColumn<QString>("tiempos");
    QTest::addColumn<QSize>("tamano");

    using V = MedioPrueba::Variante;
    // Frames are scaled down to fit 1024 × 1024, never up: a small video is looked at as it is.
    QTest::newRow("ocho segundos cada medio") << medioPrueba(V::sencillo) << 8.0 << 0.5 << 3
                                              << "0 0.5 1 1.5 2 2.5 3 3.5 4 4.5 5 5.5 6 6.5 7 7.5" << QSize(320, 240);
    QTest::newRow("un solo lector") << medioPrueba(V::sencillo) << 8.0 << 2.0 << 1 << "0 2 4 6" << QSize(320, 240);
    // The engine must receive the frame already turned upright, 240 wide and 320 high, not as it
    // is stored.
    QTest::newRow("girado sale derecho") << medioPrueba(V::girado) << 5.0 << 2.5 << 2 << "0 2.5" << QSize(240, 320);
    QTest::newRow("comienzo tardio") << medioPrueba(V::inicioTardio) << 6.0 << 3.0 << 2 << "0 3" << QSize(320, 240);
    // The width is the side that meets the limit: at 16:9, 1024 wide gives 1024 × 9 / 16 = 576
    // high.
    QTest::newRow("alta definicion reducida") << medioPrueba(V::altaDefinicion) << 8.0 << 4.0 << 2 << "0 4"
                                              << QSize(1024, 576);
    // A file without a picture and a missing one both give an empty list instead of an exception.
    // The empty size tells analizar() to skip the check of sizes.
    QTest::newRow("sin video") << medioPrueba(V::soloSonido) << 4.0 << 1.0 << 2 << "" << QSize();
    QTest::newRow("no existe") << QStringLiteral("/no/existe.mp4") << 4.0 << 1.0 << 2 << "" << QSize();
}

void PruebaMirarVideo::analizar()
{
    QFETCH(QString, archivo);
    QFETCH(double, duracion);
    QFETCH(double, paso);
    QFETCH(int, hilos);
    QFETCH(QString, tiempos);
    QFETCH(QSize, tamano);
    MotorContado motor;
    const QList<Mirada> miradas = analizarVideo(archivo, duracion, paso, motor, hilos);
    QList<double> t;
    for (const Mirada& m : miradas) {
        t.append(m.t);
        // The engine sees one person in each frame it answers for, so any other number means a
        // look that did not come from it.
        QCOMPARE(m.personas, 1);
    }
    // Looks must come back in order of time even though several readers produce them.
    QCOMPARE(escribirTiempos(t), tiempos);
    if (!tamano.isEmpty())
        QCOMPARE(motor.tamanos, QSet<QString>{QStringLiteral("%1x%2").arg(tamano.width()).arg(tamano.height())});
    // Frames are never analysed on the calling thread alone when several readers are asked for.
    if (hilos > 1 && miradas.size() > 1)
        QVERIFY(motor.hilos.size() > 1);
}

// An engine that throws on one frame must cost only that look: the list keeps its length, and the
// failed look stays in its place with nothing in it.
void PruebaMirarVideo::fallaDelMotorDejaRegistroVacio()
{
    auto motor = std::make_shared<MotorContado>();
    // Makes the second call fail, out of three: 3 s every second gives looks at 0, 1 and 2.
    motor->fallan = {1};
    const QList<Mirada> miradas =
        esperar(mirarVideo(medioPrueba(MedioPrueba::Variante::sencillo), 3.0, 1.0, motor));
    QCOMPARE(miradas.size(), 3);
    int vacias = 0;
    // Counts the empty looks without asking which one it is, because the call number need not
    // match the place in the list.
    for (const Mirada& m : miradas)
        vacias += m.personas == 0 && m.etiquetas.isEmpty();
    QCOMPARE(vacias, 1);
    QCOMPARE(miradas.at(0).t, 0.0);
    QCOMPARE(miradas.at(2).t, 2.0);
}

void PruebaMirarVideo::opencvSinNadieNiPerros()
{
    // A test pattern shows no one: no person on any of its frames, no labels, no hands, and no
    // dog since the engine does not look for dogs at all.
    MotorVisionOpenCV motor;
    QVERIFY(!motor.puedeVer(MotorVision::tipoPerro));
    const QList<Mirada> miradas = analizarVideo(medioPrueba(MedioPrueba::Variante::sencillo), 8.0, 1.0, motor, 4);
    QCOMPARE(miradas.size(), 8);
    for (const Mirada& m : miradas) {
        QCOMPARE(m.personas, 0);
        QVERIFY(m.etiquetas.isEmpty());
        QVERIFY(m.manos.isEmpty());
        // Boxes are fractions of the frame, so each must lie within the unit square whatever the
        // size in pixels.
        for (const QList<QRectF>& cajas : m.cajasAnimales)
            for (const QRectF& c : cajas)
                QVERIFY(QRectF(0, 0, 1, 1).contains(c));
    }
    // A blank frame: nothing at all.
    QImage blanco(640, 480, QImage::Format_ARGB32_Premultiplied);
    blanco.fill(Qt::white);
    const MotorVision::Observaciones vistas = motor.observar(blanco);
    QCOMPARE(vistas.humanos, 0);
    QVERIFY(vistas.animales.isEmpty());
}

// People are the only thing this engine can see, and a type it has never heard of is answered with
// false, not with an error.
void PruebaMirarVideo::opencvTiposQueVe_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("ve");

    QTest::newRow("personas") << QString(MotorVision::tipoPersona) << true;
    QTest::newRow("gatos") << QString(MotorVision::tipoGato) << false;
    QTest::newRow("perros") << QString(MotorVision::tipoPerro) << false;
    QTest::newRow("escenas") << QString(MotorVision::tipoEscena) << false;
    QTest::newRow("manos") << QString(MotorVision::tipoMano) << false;
    QTest::newRow("desconocido") << QStringLiteral("unicornio") << false;
}

void PruebaMirarVideo::opencvTiposQueVe()
{
    QFETCH(QString, tipo);
    QFETCH(bool, ve);
    QCOMPARE(MotorVisionOpenCV().puedeVer(tipo), ve);
    // The default engine has to give the same answers, so changing which engine is the default may
    // require a change in the table.
    QCOMPARE(MotorVision::predeterminado()->puedeVer(tipo), ve);
    // An engine made for a test reports whatever it is scripted to.
    QVERIFY(MotorContado().puedeVer(tipo));
}

// Twenty rows: seconds 0 to 9 at each of two box sizes. Seconds 0 to 7 must show people, and 8 and
// 9 nobody.
void PruebaMirarVideo::personasEnLaCalle_data()
{
    QTest::addColumn<int>("segundo");
    QTest::addColumn<QSize>("caja");
    QTest::addColumn<bool>("gente");

    // Street footage at 768 × 576 with people 60 to 120 pixels tall, then the same street empty.
    for (const QSize caja : {QSize(768, 576), QSize(1024, 1024)})
        for (int k = 0; k < 10; ++k)
            QTest::addRow("%dx%d, segundo %d", caja.width(), caja.height(), k) << k << caja << (k < 8);
}

void PruebaMirarVideo::personasEnLaCalle()
{
    QFETCH(int, segundo);
    QFETCH(QSize, caja);
    QFETCH(bool, gente);
    const QImage cuadro = cuadroDeLaCalle(segundo, caja);
    // Without this check a missing clip would look like an empty street in the rows that expect
    // nobody.
    QVERIFY(!cuadro.isNull());
    // On one frame alone a person may be doubtful; beside the other samples they count (see filmaciones).
    const MotorVision::Observaciones vistas = MotorVisionOpenCV().observar(cuadro);
    // Sure and doubtful people are added before comparing with 0, so the empty street must give
    // neither kind.
    QCOMPARE(vistas.humanos + vistas.humanosDudosos > 0, gente);
}

void PruebaMirarVideo::lugaresSinNadie_data()
{
    QTest::addColumn<QString>("archivo");
    QTest::newRow("calle adoquinada") << QStringLiteral("leuvenA.jpg");
    QTest::newRow("edificio") << QStringLiteral("building.jpg");
    QTest::newRow("casa") << QStringLiteral("home.jpg");
    QTest::newRow("pez de cerca") << QStringLiteral("pez.jpg");
}

void PruebaMirarVideo::lugaresSinNadie()
{
    // A drawn fish filling half the frame looks a little like a person to the detector, never
    // enough to count on its own.
    QFETCH(QString, archivo);
    const QImage foto(fixtureGente(archivo));
    // A photo that did not load must fail here and not go on as a place without people.
    QVERIFY(!foto.isNull());
    MotorVisionOpenCV motor;
    // Only sure people are checked; doubtful ones are allowed, since they do not count without a
    // sure neighbour.
    QCOMPARE(motor.observar(foto).humanos, 0);
    // As a frame of the analysis would come: fitted in 1024 × 1024.
    QCOMPARE(motor.observar(foto.scaled(1024, 1024, Qt::KeepAspectRatio, Qt::SmoothTransformation)).humanos, 0);
}

void PruebaMirarVideo::filmaciones_data()
{
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<double>("duracion");
    // The number of marks must match the samples: 10 s gives 20 and 11 s gives 22. In calle.mp4
    // the people leave after second 8, hence 16 marks with someone and 4 without.
    QTest::addColumn<QString>("gente");  // one mark a sample every half second: 'x' someone, '.' nobody

    // People walking down a street, 60 to 120 pixels tall: someone in every sample.
    QTest::newRow("calle con gente") << QStringLiteral("paseo.mp4") << 10.0 << QStringLiteral("xxxxxxxxxxxxxxxxxxxx");
    // One frame a second of another stretch of it, then the street empty.
    QTest::newRow("calle a saltos") << QStringLiteral("calle.mp4") << 10.0 << QStringLiteral("xxxxxxxxxxxxxxxx....");
    // A tree through a window: the bright window's edge passes for someone now and then.
    QTest::newRow("arbol tras la ventana") << QStringLiteral("ventana.mp4") << 11.0 << QString(22, u'.');
}

void PruebaMirarVideo::filmaciones()
{
    QFETCH(QString, archivo);
    QFETCH(double, duracion);
    QFETCH(QString, gente);
    MotorVisionOpenCV motor;
    // Goes through the whole analysis, including the step that compares neighbouring samples,
    // which a call to observar() on one frame leaves out.
    const QList<Mirada> miradas = analizarVideo(fixtureGente(archivo), duracion, 0.5, motor, 2);
    QString visto;
    for (const Mirada& m : miradas)
        visto += m.personas > 0 ? u'x' : u'.';
    // Comparing the whole string also checks the number of samples, and a failure shows at which
    // half second it went wrong.
    QCOMPARE(visto, gente);
}

void PruebaMirarVideo::confirmar_data()
{
    QTest::addColumn<QList<double>>("tiempos");
    QTest::addColumn<QString>("personas");  // each sample: 's' a sure person, 'd' a doubtful one, '-' nobody
    QTest::addColumn<QString>("cuentan");   // 'x' where someone counts

    QTest::newRow("dudosa entre seguras") << QList<double>{0, 0.5, 1} << "sds" << "xxx";
    QTest::newRow("dudosa tras una segura") << QList<double>{0, 0.5, 1} << "sd-" << "xx.";
    QTest::newRow("dudosa antes de una segura") << QList<double>{0, 0.5} << "ds" << "xx";
    // However many doubtful samples stand in a row, they do not confirm one another; at least one
    // has to be sure.
    QTest::newRow("dudosas solas") << QList<double>{0, 0.5, 1, 1.5} << "dddd" << "....";
    // The second sample counts thanks to the sure one beside it. The third has only the second as
    // neighbour, and being confirmed does not make that one sure, so people do not spread along
    // the list.
    QTest::newRow("una segura no lleva mas alla de su vecina") << QList<double>{0, 0.5, 1} << "sdd" << "xx.";
    // Next in the list is not enough: 1.5 s apart is three steps of 0.5 s, too far for the sure
    // sample to confirm the doubtful one.
    QTest::newRow("un hueco no es vecino") << QList<double>{0, 1.5} << "sd" << "x.";
}

void PruebaMirarVideo::confirmar()
{
    QFETCH(QList<double>, tiempos);
    QFETCH(QString, personas);
    QFETCH(QString, cuentan);
    QList<Muestra> muestras;
    // Both strings are read with the index of tiempos, so a row needs one mark for each time.
    for (qsizetype i = 0; i < tiempos.size(); ++i) {
        Muestra m;
        m.mirada.t = tiempos[i];
        // A mark sets either the sure count or the doubtful one; '-' leaves both at 0.
        m.mirada.personas = personas[i] == u's' ? 1 : 0;
        m.dudosas = personas[i] == u'd' ? 1 : 0;
        muestras.append(m);
    }
    QString visto;
    // The second argument is the step between samples, the measure of who counts as a neighbour.
    for (const Mirada& m : confirmarPersonas(muestras, 0.5))
        visto += m.personas > 0 ? u'x' : u'.';
    QCOMPARE(visto, cuentan);
}

// One thumbnail a second, from 0 and below the length. The longer side is 160 pixels in either
// orientation: 320 × 240 becomes 160 × 120, and the rotated video 120 × 160.
void PruebaMirarVideo::miniaturas_data()
{
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<double>("duracion");
    QTest::addColumn<QString>("tiempos");
    QTest::addColumn<QSize>("tamano");

    using V = MedioPrueba::Variante;
    QTest::newRow("ocho segundos") << medioPrueba(V::sencillo) << 8.0 << "0 1 2 3 4 5 6 7" << QSize(160, 120);
    // The last second that has begun counts too: 3 is below 3.2, so there are four thumbnails.
    QTest::newRow("3,2 segundos") << medioPrueba(V::sencillo) << 3.2 << "0 1 2 3" << QSize(160, 120);
    QTest::newRow("girado derecho") << medioPrueba(V::girado) << 5.0 << "0 1 2 3 4" << QSize(120, 160);
    QTest::newRow("muy corto") << medioPrueba(V::unCuadro) << 0.05 << "0" << QSize(160, 120);
    // A length of zero still gives the first frame, unlike a file that cannot be opened, which
    // gives an empty list.
    QTest::newRow("duracion cero") << medioPrueba(V::sencillo) << 0.0 << "0" << QSize(160, 120);
    // A length far past the file's own gets no more than the file holds.
    QTest::newRow("duracion desmedida") << medioPrueba(V::sencillo) << 2147483647.0 << "0 1 2 3 4 5 6 7" << QSize(160, 120);
    QTest::newRow("ilegible") << QStringLiteral("/no/existe.mp4") << 5.0 << "" << QSize();
}

void PruebaMirarVideo::miniaturas()
{
    QFETCH(QString, archivo);
    QFETCH(double, duracion);
    QFETCH(QString, tiempos);
    QFETCH(QSize, tamano);
    const QList<std::pair<double, QImage>> miniaturas = leerMiniaturas(archivo, duracion);
    QList<double> t;
    for (const auto& [s, imagen] : miniaturas) {
        t.append(s);
        QCOMPARE(imagen.size(), tamano);
    }
    // For the unreadable file the loop checks nothing, and this comparison with an empty string is
    // what proves that no thumbnail came back.
    QCOMPARE(escribirTiempos(t), tiempos);
}

QTEST_MAIN(PruebaMirarVideo)
#include "PruebaMirarVideo.moc"
