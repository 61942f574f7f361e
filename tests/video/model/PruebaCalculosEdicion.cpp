/*
 * Checks the pure calculations of the video model, with no window or session: overlay animation,
 * output size, stroke paths, labels, enum conversions, rotation and colour. The small builders
 * below make an overlay or a stroke from only the fields a calculation reads. Tables hold the
 * inputs and the numbers expected for animation, size and arrows; the other tests state theirs in
 * place. Times are in seconds, while stroke points and thickness are fractions that construirRuta
 * scales to the size it is given.
 */
#include "video/model/AjustesVideo.h"
#include "video/model/ColorTexto.h"
#include "video/model/EdicionVideoTipos.h"
#include "video/model/Herramienta.h"
#include "video/model/Superpuesto.h"
#include "video/model/Trazo.h"

#include <QTest>

#include <cmath>

namespace {

// The kind and position keep their defaults, since the animation rows vary only time, animations
// and opacity.
Superpuesto superpuesto(double inicio, double fin, Superpuesto::Animacion entrada, Superpuesto::Animacion salida, double opacidad = 1)
{
    Superpuesto s;
    s.inicio = inicio;
    s.fin = fin;
    s.entrada = entrada;
    s.salida = salida;
    s.opacidad = opacidad;
    return s;
}

// Points are fractions of the canvas, so {0.5, 0.5} is its centre at any size. The thickness
// matters only to the tests that pass one.
Trazo trazo(Trazo::Pincel pincel, QList<Trazo::Punto> puntos, double grosor = 0.01)
{
    Trazo t;
    t.pincel = pincel;
    t.puntos = std::move(puntos);
    t.grosor = grosor;
    return t;
}

} // namespace

class PruebaCalculosEdicion : public QObject {
    Q_OBJECT
private slots:
    void animacion_data()
    {
        QTest::addColumn<Superpuesto>("s");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("opacidad");
        QTest::addColumn<double>("desplazamiento");
        QTest::addColumn<double>("escala");

        const auto aparecer = superpuesto(2, 5, Superpuesto::Animacion::aparecer, Superpuesto::Animacion::aparecer);
        // Outside its time an overlay has opacity 0, but its offset and scale rest at 0 and 1.
        QTest::newRow("antes del inicio") << aparecer << 1.9 << 0.0 << 0.0 << 1.0;
        QTest::newRow("en el inicio") << aparecer << 2.0 << 0.0 << 0.0 << 1.0;
        // An entrance takes 0.45 s, so one that starts at 2 is complete at 2.45. The exit mirrors
        // it and reaches opacity 0 at 5.
        QTest::newRow("fin de la entrada") << aparecer << 2.45 << 1.0 << 0.0 << 1.0;
        QTest::newRow("en medio") << aparecer << 3.5 << 1.0 << 0.0 << 1.0;
        QTest::newRow("en el fin") << aparecer << 5.0 << 0.0 << 0.0 << 1.0;
        QTest::newRow("después del fin") << aparecer << 5.1 << 0.0 << 0.0 << 1.0;
        // An overlay of 0.6 s has no room for two full phases of 0.45 s. With phases of 0.2 s, t =
        // 0.3 falls between the entrance and the exit, so the overlay's own opacity of 0.8 shows
        // unchanged.
        QTest::newRow("corto: fases de 0.2 s") << superpuesto(0, 0.6, Superpuesto::Animacion::aparecer, Superpuesto::Animacion::aparecer, 0.8)
                                               << 0.3 << 0.8 << 0.0 << 1.0;
        const auto deslizar = superpuesto(0, 10, Superpuesto::Animacion::deslizar, Superpuesto::Animacion::ninguna);
        QTest::newRow("deslizar al empezar") << deslizar << 0.0 << 0.0 << 0.08 << 1.0;
        // t = 0.225 is half of 0.45, so p = 0.5. The movement slows down towards its end: opacity
        // is 1 - 0.5³ = 0.875, and the offset left is 0.08 × 0.125 = 0.01.
        QTest::newRow("deslizar a la mitad") << deslizar << 0.225 << 0.875 << 0.01 << 1.0;
        const auto saltar = superpuesto(0, 10, Superpuesto::Animacion::saltar, Superpuesto::Animacion::ninguna);
        // 0.315 / 0.45 = 0.7, the point where the jump overshoots to scale 1.1 before settling at
        // 1.
        QTest::newRow("saltar en p 0.7") << saltar << 0.315 << 1.0 << 0.0 << 1.1;
        // 0.1575 / 0.45 = 0.35, halfway to that peak, where scale and opacity are both expected at
        // 0.7.
        QTest::newRow("saltar en p 0.35") << saltar << 0.1575 << 0.7 << 0.0 << 0.7;
        // Growing starts from scale 0.6 and not from 0; the overlay is unseen at that moment
        // because its opacity is 0.
        QTest::newRow("crecer al empezar") << superpuesto(0, 10, Superpuesto::Animacion::crecer, Superpuesto::Animacion::ninguna) << 0.0 << 0.0
                                           << 0.0 << 0.6;
        // Away from both phases the result is the overlay's own opacity, not 1.
        QTest::newRow("media opacidad a la vista") << superpuesto(0, 10, Superpuesto::Animacion::aparecer, Superpuesto::Animacion::aparecer, 0.5)
                                                   << 5.0 << 0.5 << 0.0 << 1.0;
        // The exit ends with the same offset of 0.08 that the entrance starts from, with the same
        // sign.
        QTest::newRow("salida deslizar al final") << superpuesto(0, 10, Superpuesto::Animacion::ninguna, Superpuesto::Animacion::deslizar) << 10.0
                                                  << 0.0 << 0.08 << 1.0;
        // An exit is measured back from the end: 0.315 s before 10 gives q = 0.7 and the same
        // overshoot as the entrance at p = 0.7.
        QTest::newRow("salida saltar en q 0.7") << superpuesto(0, 10, Superpuesto::Animacion::ninguna, Superpuesto::Animacion::saltar)
                                                << 10 - 0.315 << 1.0 << 0.0 << 1.1;
        // Without an entrance the overlay is fully visible at its very first instant, where the
        // animated rows give 0.
        QTest::newRow("sin animación") << superpuesto(0, 10, Superpuesto::Animacion::ninguna, Superpuesto::Animacion::ninguna) << 0.0 << 1.0
                                       << 0.0 << 1.0;
    }

    void animacion()
    {
        QFETCH(Superpuesto, s);
        QFETCH(double, t);
        QFETCH(double, opacidad);
        QFETCH(double, desplazamiento);
        QFETCH(double, escala);
        const Superpuesto::Animado a = s.calcularAnimacion(t);
        // An absolute tolerance, because many expected values are 0 and a relative one would
        // reject any rounding error there. The message prints the value obtained.
        QVERIFY2(std::fabs(a.opacidad - opacidad) < 1e-9, qPrintable(QString::number(a.opacidad)));
        QVERIFY2(std::fabs(a.desplazamiento - desplazamiento) < 1e-9, qPrintable(QString::number(a.desplazamiento)));
        QVERIFY2(std::fabs(a.escala - escala) < 1e-9, qPrintable(QString::number(a.escala)));
    }

    void tamano_data()
    {
        // The format travels through the table as an int, and tamano() casts it back to the enum.
        QTest::addColumn<int>("formato");
        QTest::addColumn<double>("ladoMaximo");  // 0: no limit
        QTest::addColumn<QSizeF>("fuente");
        QTest::addColumn<QSize>("salida");
        using F = AjustesVideo::Formato;
        const QSizeF hd(1920, 1080);
        QTest::newRow("original") << int(F::original) << 0.0 << hd << QSize(1920, 1080);
        // The longer side of the source is kept and the format's proportion sets the other: square
        // gives 1920 × 1920, and 4:5 two rows below gives 1920 × 4 / 5 = 1536.
        QTest::newRow("cuadrado") << int(F::cuadrado) << 0.0 << hd << QSize(1920, 1920);
        QTest::newRow("vertical") << int(F::vertical) << 0.0 << hd << QSize(1080, 1920);
        QTest::newRow("retrato") << int(F::retrato) << 0.0 << hd << QSize(1536, 1920);
        QTest::newRow("horizontal") << int(F::horizontal) << 0.0 << hd << QSize(1920, 1080);
        // The limit applies to the longer side: 1920 drops to 1280, and 1280 × 9 / 16 = 720.
        QTest::newRow("horizontal con tope") << int(F::horizontal) << 1280.0 << hd << QSize(1280, 720);
        // Both sides of the result must be even, so 1001 becomes 1002.
        QTest::newRow("impar sube a par") << int(F::original) << 0.0 << QSizeF(1001, 1001) << QSize(1002, 1002);
        // With no height there is no proportion to compute, so the width serves for both sides.
        QTest::newRow("sin alto es cuadrado") << int(F::original) << 0.0 << QSizeF(100, 0) << QSize(100, 100);
        QTest::newRow("retrato original") << int(F::original) << 0.0 << QSizeF(1080, 1350) << QSize(1080, 1350);
        // The source is taller than wide, so 1350 becomes the width. 1350 × 9 / 16 = 759.375,
        // which ends as the even number 760.
        QTest::newRow("retrato a horizontal") << int(F::horizontal) << 0.0 << QSizeF(1080, 1350) << QSize(1350, 760);
    }

    void tamano()
    {
        QFETCH(int, formato);
        QFETCH(double, ladoMaximo);
        QFETCH(QSizeF, fuente);
        QFETCH(QSize, salida);
        AjustesVideo a;
        a.formato = static_cast<AjustesVideo::Formato>(formato);
        // 0 only marks a row without a limit, so the field then keeps its default instead of
        // receiving 0.
        if (ladoMaximo > 0)
            a.ladoMaximo = ladoMaximo;
        QCOMPARE(a.calcularTamano(fuente.width(), fuente.height()), salida);
    }

    void rutaSinPuntosVacia()
    {
        // Runs over all brushes, so a new one is covered too. With no points there is no first or
        // last one to read, and the path must come out empty.
        for (const Trazo::Pincel p : todosLosCasos<Trazo::Pincel>())
            QVERIFY(trazo(p, {}).construirRuta(100, 100).isEmpty());
    }

    void rutaLapiz()
    {
        const QPainterPath uno = trazo(Trazo::Pincel::lapiz, {{0.5, 0.5}}).construirRuta(200, 100);
        // QPainterPath ignores a line to the point it is already at, so a single tap would leave
        // nothing to stroke. The path goes out by 0.1 and back, which leaves a dot.
        QCOMPARE(uno.elementCount(), 3);
        QCOMPARE(QPointF(uno.elementAt(0)), QPointF(100, 50));
        QVERIFY(uno.elementAt(0).isMoveTo());
        QCOMPARE(QPointF(uno.elementAt(1)), QPointF(100.1, 50));
        QCOMPARE(QPointF(uno.elementAt(2)), QPointF(100, 50));

        // Two points: one curve ending at their midpoint, then a line to the second.
        const QPainterPath dos = trazo(Trazo::Pincel::marcador, {{0, 0}, {1, 1}}).construirRuta(100, 100);
        QCOMPARE(dos.elementCount(), 5);  // move, a curve (stored as cubic: 3 elements), line
        QVERIFY(dos.elementAt(1).isCurveTo());
        // Element 3 is the end of the curve; elements 1 and 2 are its control points.
        QCOMPARE(QPointF(dos.elementAt(3)), QPointF(50, 50));
        QVERIFY(dos.elementAt(4).isLineTo());
        QCOMPARE(QPointF(dos.elementAt(4)), QPointF(100, 100));
    }

    void rutaFlecha_data()
    {
        QTest::addColumn<double>("grosor");
        QTest::addColumn<double>("largo");
        // On this 1000 × 500 canvas the barb is 2000 times the thickness: 0.012 gives 24. In the
        // next row 0.002 would give 4 and is raised to the minimum of 12.
        QTest::newRow("grosor 0.012") << 0.012 << 24.0;
        QTest::newRow("mínimo 12") << 0.002 << 12.0;
    }

    void rutaFlecha()
    {
        QFETCH(double, grosor);
        QFETCH(double, largo);
        const QPainterPath r = trazo(Trazo::Pincel::flecha, {{0, 0.5}, {1, 0.5}}, grosor).construirRuta(1000, 500);
        // Two elements make the shaft and two more make each barb, so the barbs' far ends are
        // elements 3 and 5.
        QCOMPARE(r.elementCount(), 6);
        const QPointF punta(1000, 250);
        for (int i : {3, 5}) {
            const QPointF barba = QPointF(r.elementAt(i)) - punta;
            QVERIFY(std::fabs(std::hypot(barba.x(), barba.y()) - largo) < 1e-9);
            QVERIFY(barba.x() < 0);  // pointing back from the tip
            // Negating x measures the angle from the shaft as it runs back from the tip. The outer
            // fabs accepts a barb on either side, each 0.18 π away, about 32 degrees.
            QVERIFY(std::fabs(std::fabs(std::atan2(barba.y(), -barba.x())) - 0.18 * M_PI) < 1e-9);
        }
    }

    void rutaFiguras()
    {
        const QRectF caja(20, 10, 60, 40);
        for (const auto p : {Trazo::Pincel::rectangulo, Trazo::Pincel::difuminar}) {
            // The corners may come in any order, as when dragging up and to the left. On 100 × 100
            // they span x from 20 to 80 and y from 10 to 50, which is the 60 × 40 box.
            QCOMPARE(trazo(p, {{0.8, 0.5}, {0.2, 0.1}}).construirRuta(100, 100).boundingRect(), caja);
            QCOMPARE(trazo(p, {{0.2, 0.1}, {0.8, 0.5}}).construirRuta(100, 100).boundingRect(), caja);
        }
        QCOMPARE(trazo(Trazo::Pincel::elipse, {{0.2, 0.1}, {0.8, 0.5}}).construirRuta(100, 100).boundingRect(), caja);
        const QPainterPath linea = trazo(Trazo::Pincel::linea, {{0, 0}, {0.5, 0.5}, {1, 0}}).construirRuta(10, 10);
        // A straight line uses only its first and last points; the middle one, which would be at
        // (5, 5), leaves no trace.
        QCOMPARE(linea.elementCount(), 2);
        QCOMPARE(QPointF(linea.elementAt(1)), QPointF(10, 0));
        // One point makes an empty rectangle at that point.
        const QPainterPath zona = trazo(Trazo::Pincel::difuminar, {{0.3, 0.4}}).construirRuta(100, 100);
        // Only the initial move remains, and it is enough to keep the place: the bounding box is
        // empty but sits at (30, 40), not at the origin.
        QCOMPARE(zona.elementCount(), 1);
        QCOMPARE(QPointF(zona.elementAt(0)), QPointF(30, 40));
        QCOMPARE(zona.boundingRect(), QRectF(30, 40, 0, 0));
    }

    void etiquetas()
    {
        Superpuesto s;
        s.tipo = Superpuesto::Tipo::deTexto({});
        QCOMPARE(s.obtenerEtiqueta(), QStringLiteral("Texto"));
        s.tipo = Superpuesto::Tipo::deEstampa({});
        QCOMPARE(s.obtenerEtiqueta(), QString());
        // A stroke is labelled by its brush and needs no points for that.
        s.tipo = Superpuesto::Tipo::deTrazo(trazo(Trazo::Pincel::elipse, {}));
        QCOMPARE(s.obtenerEtiqueta(), QStringLiteral("Círculo"));

        QCOMPARE(obtenerGrupo(Herramienta::recorte), Herramienta::efectos);
        QCOMPARE(obtenerGrupo(Herramienta::efectos), Herramienta::efectos);
        QCOMPARE(obtenerGrupo(Herramienta::audio), Herramienta::audio);
        // Counts the tools that are their own group, as the comparison adds 1 or 0. A new tool
        // that heads its own group changes this total, while one placed under another tool does
        // not.
        int propias = 0;
        for (const Herramienta h : todosLosCasos<Herramienta>())
            propias += obtenerGrupo(h) == h;
        QCOMPARE(propias, 9);
        QCOMPARE(obtenerIcono(Herramienta::tavro), QStringLiteral("sparkles"));
        QCOMPARE(obtenerNombre(Herramienta::ajustes), QStringLiteral("Velocidad y transparencia"));

        QCOMPARE(obtenerNombre(ColorTramo::Filtro::blancoNegro), QStringLiteral("Blanco y negro"));
        QCOMPARE(obtenerDescripcion(ColorTramo::Filtro::hdr), QStringLiteral("Todo el detalle, de las luces a las sombras"));
        QCOMPARE(obtenerNombre(AjustesVideo::Formato::retrato), QStringLiteral("Retrato 4:5"));
        // The original format has no proportion of its own, so the result is empty and the
        // negation checks that.
        QVERIFY(!obtenerProporcion(AjustesVideo::Formato::original));
        QCOMPARE(obtenerNombre(Transicion::negro), QStringLiteral("Fundido a negro"));
        QCOMPARE(obtenerNombre(Recorte::Modo::persona), QStringLiteral("Automático"));
        QCOMPARE(obtenerNombre(ColorTexto::azul), QStringLiteral("Azul Tavro"));
        // QColor keeps 16 bits per channel, so alpha comes back very close to 0.85 but not equal.
        // QCOMPARE's tolerance for floats absorbs the difference, and both sides must be float.
        QCOMPARE(obtenerColorFondo(ColorTexto::negro).alphaF(), 0.85f);
        QCOMPARE(obtenerColorFondo(ColorTexto::amarillo), QColor::fromRgbF(0, 0, 0, 0.55f));
        // Blurring counts as a shape, in line with rutaFiguras(), where it gives the same box as a
        // rectangle. The eraser does not.
        QVERIFY(esFigura(Trazo::Pincel::difuminar));
        QVERIFY(!esFigura(Trazo::Pincel::borrador));

        // Raw values are matched with their exact case: "crecer" is found and "Crecer" gives an
        // empty result instead of some default animation.
        QCOMPARE(desdeValorCrudo<Superpuesto::Animacion>(QStringLiteral("crecer")), Superpuesto::Animacion::crecer);
        QVERIFY(!desdeValorCrudo<Superpuesto::Animacion>(QStringLiteral("Crecer")));
        // The valid numbers run from 0 to 7, so 8 and -1 test just beyond both ends and must give
        // nothing.
        QCOMPARE(colorHSLDesdeEntero(7), ColorHSL::magenta);
        QVERIFY(!colorHSLDesdeEntero(8));
        QVERIFY(!colorHSLDesdeEntero(-1));
    }

    void giroYColor()
    {
        Geometria g;
        // giro stays between 0 and 3 and wraps both ways. Turning left from 0 is the delicate
        // case, since -1 % 4 is -1 in C++ and not 3.
        g.giro = 3;
        g.girarDerecha();
        QCOMPARE(g.giro, 0);
        g.girarIzquierda();
        QCOMPARE(g.giro, 3);

        // With saturation 0 the hue of 0.4 has no effect, so the three channels must be equal.
        const ColorRGB gris = ColorRGB::desdeColor(QColor::fromHsvF(0.4f, 0, 0.5f));
        QCOMPARE(gris.r, gris.g);
        QCOMPARE(gris.g, gris.b);
        // An invalid QColor would read as black from its channels, yet the conversion must give
        // white.
        QCOMPARE(ColorRGB::desdeColor(QColor()), (ColorRGB{1, 1, 1}));
    }
};

// Supplies main(), and the .moc include after it brings in the meta-object code for the class
// above.
QTEST_MAIN(PruebaCalculosEdicion)
#include "PruebaCalculosEdicion.moc"
