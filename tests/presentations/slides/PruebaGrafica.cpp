/*
 * Checks chart slides at three depths: the numeric and text rules of bars and lines, the elements
 * a full layout yields, and the painted pixels. Qt Test pairs a slot named `x_data` with the slot
 * `x` and runs `x` once per row, so the column names and types of a table must match the QFETCH
 * calls that read them. Small helpers build points, slides and CSV files. The final slot paints
 * still images first and keeps their ink counts, which then bound the ink of the images caught in
 * mid-animation.
 */
#include "design/Fuentes.h"
#include "presentations/document/Paquete.h"
#include "presentations/slides/Escenario.h"
#include "presentations/slides/Grafica.h"
#include "presentations/slides/Vistas.h"
#include "support/RevisarCaptura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QHash>
#include <QTest>

#include <memory>
#include <optional>

using namespace Diapositivas;

// Lets test columns carry optional values, so a row can tell an absent setting from one that is
// present.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Labels count from 1 but `destacados` holds zero-based indexes: puntos({4, 9}, {1}) gives P1 = 4
// unmarked and P2 = 9 marked. An unlisted point gets no flag at all rather than false.
QList<Punto> puntos(const QList<double>& valores, const QList<int>& destacados = {})
{
    QList<Punto> r;
    for (qsizetype i = 0; i < valores.size(); ++i)
        r.append(Punto{QStringLiteral("P%1").arg(i + 1), valores[i], destacados.contains(int(i)) ? std::optional(true) : std::nullopt});
    return r;
}

// The points go straight into the slide, so no file is involved. Tests that need a CSV file
// overwrite `datos` afterwards.
Diapositiva grafica(const QList<Punto>& p, const std::optional<QString>& forma = std::nullopt)
{
    Diapositiva d;
    d.tipo = Tipo::grafica;
    d.titulo = QStringLiteral("Ventas del año");
    d.datos = p;
    d.forma = forma;
    return d;
}

// Truncating means a shorter text leaves no tail of the previous one. The file closes when `f`
// goes out of scope, so the bytes are on disk before the caller reads them back.
void escribir(const QString& ruta, const QByteArray& bytes)
{
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Index 0 is the slide painted, so callers must put the slide under test first in the package's
// show.
QImage pintar(const std::shared_ptr<const Paquete>& paquete, bool estatico, double ahora)
{
    return pintarEscenarioPrueba(paquete, 0, estatico, ahora);
}

} // namespace

// The class has no fields: each slot builds the slides and packages it needs, and a failing slot
// leaves nothing here for the next one.
class PruebaGrafica : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the tests, so the fonts are registered before a slide is
    // laid out or painted.
    void initTestCase() { registrarFuentes(); }

    // Which chart a `forma` gives.
    void forma_data()
    {
        // The match is exact and case-sensitive: "linea" with or without its accent gives the line
        // chart. A capital letter, another word or an absent value falls back to bars without an
        // error.
        QTest::addColumn<std::optional<QString>>("forma");
        QTest::addColumn<bool>("curva");
        QTest::newRow("linea") << std::optional(QStringLiteral("linea")) << true;
        QTest::newRow("línea") << std::optional(QString::fromUtf8("línea")) << true;
        QTest::newRow("Linea: barras") << std::optional(QStringLiteral("Linea")) << false;
        QTest::newRow("barras") << std::optional(QStringLiteral("barras")) << false;
        QTest::newRow("otra") << std::optional(QStringLiteral("pastel")) << false;
        QTest::newRow("ausente") << std::optional<QString>() << false;
    }

    void forma()
    {
        QFETCH(std::optional<QString>, forma);
        QFETCH(bool, curva);
        // The points play no part in the choice, so an empty list is enough.
        QCOMPARE(Grafica{grafica({}, forma)}.esCurva(), curva);
    }

    // The top value both charts scale to.
    void maximo_data()
    {
        // The result stays above zero in these rows, so a value can be divided by it. An empty
        // list gives 1, while a list whose largest value is zero or less gives the small floor
        // 0.0001.
        QTest::addColumn<QList<double>>("valores");
        QTest::addColumn<double>("tope");
        QTest::newRow("sin puntos") << QList<double>{} << 1.0;
        QTest::newRow("el mayor") << QList<double>{3, 12.5, 7} << 12.5;
        QTest::newRow("todos cero") << QList<double>{0, 0} << 0.0001;
        QTest::newRow("negativos") << QList<double>{-4, -1} << 0.0001;
    }

    void maximo()
    {
        QFETCH(QList<double>, valores);
        QFETCH(double, tope);
        QCOMPARE(Grafica::maximo(puntos(valores)), tope);
    }

    // Bars: spacing and text size by count, the highlighted bars, heights and the shown values.
    void barras_data()
    {
        // Gap and text size change at different counts: going from 6 to 7 points shrinks the text
        // from 28 to 22 but keeps the gap of 30, which is down to 14 at 10 points. `marcados`
        // holds zero-based indexes. With no mark the last bar is highlighted; once a point is
        // marked, the last one loses that default.
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<int>>("marcados");
        QTest::addColumn<qreal>("espacio");
        QTest::addColumn<qreal>("texto");
        QTest::addColumn<QList<bool>>("destacadas");
        QTest::newRow("6 puntos, ninguno marcado: la última")
            << 6 << QList<int>{} << 30.0 << 28.0 << QList<bool>{false, false, false, false, false, true};
        QTest::newRow("7 puntos: 30 y 22") << 7 << QList<int>{0} << 30.0 << 22.0
                                           << QList<bool>{true, false, false, false, false, false, false};
        QTest::newRow("10 puntos: 14 y 22, dos marcadas")
            << 10 << QList<int>{2, 5} << 14.0 << 22.0
            << QList<bool>{false, false, true, false, false, true, false, false, false, false};
    }

    void barras()
    {
        QFETCH(int, n);
        QFETCH(QList<int>, marcados);
        QFETCH(qreal, espacio);
        QFETCH(qreal, texto);
        QFETCH(QList<bool>, destacadas);
        QList<double> valores;
        for (int i = 0; i < n; ++i)
            valores.append(10 * (i + 1));
        // The slide passed here has no points of its own: the highlighting is worked out from the
        // separate list given as the second member.
        const Grafica::Barras b{grafica({}), puntos(valores, marcados)};
        QCOMPARE(Grafica::Barras::espacio(n), espacio);
        QCOMPARE(Grafica::Barras::tamanoTexto(n), texto);
        QCOMPARE(b.destacadas(), destacadas);

        // Laid out on the slide: one column per point, equal widths, `espacio` apart, the
        // tallest bar taking the whole room (the area's height less 140).
        Diapositiva d = grafica(b.puntos);
        // An empty package is enough, because the points sit in the slide and no path has to be
        // resolved.
        const Paquete paquete;
        Entorno e;
        e.paquete = &paquete;
        const Maqueta m = VistaDiapositiva{d, 0}.maquetar(e);
        // The columns are told apart from the heading by their `reloj`. Giving a clock to another
        // element of this slide would break the count below.
        QList<QRectF> columnas;
        for (const Elemento& el : m.elementos)
            if (el.reloj)
                columnas.append(el.caja);
        QCOMPARE(columnas.size(), n);
        // The columns share the 1050 units from x = 730 to 1780, less n - 1 gaps. Six points give
        // (1050 - 150) / 6 = 150 each, and ten give (1050 - 126) / 10 = 92.4.
        const qreal ancho = (1780 - 730 - espacio * (n - 1)) / n;
        for (int i = 0; i < n; ++i) {
            // With six points column 1 starts at 730 + 150 + 30 = 910. The left edges come from a
            // division, hence the small tolerance, while the bottoms rest on one line at 970.
            QVERIFY(qAbs(columnas[i].left() - (730 + i * (ancho + espacio))) < 0.01);
            QCOMPARE(columnas[i].bottom(), 970.0);
        }
    }

    void alturaDeBarra_data()
    {
        // Height is the value's share of the top times the room, 20 / 40 × 720 = 360, but not less
        // than 10, so zero and negative values still show a stub. The last row uses the floor that
        // `maximo` gives for all-zero data: 0 / 0.0001 is 0, which again ends at 10.
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("tope");
        QTest::addColumn<qreal>("alto");
        QTest::newRow("el mayor: toda la altura") << 40.0 << 40.0 << 720.0;
        QTest::newRow("la mitad") << 20.0 << 40.0 << 360.0;
        QTest::newRow("cero: 10") << 0.0 << 40.0 << 10.0;
        QTest::newRow("negativo: 10") << -5.0 << 40.0 << 10.0;
        QTest::newRow("todos cero") << 0.0 << 0.0001 << 10.0;
    }

    void alturaDeBarra()
    {
        QFETCH(double, valor);
        QFETCH(double, tope);
        QFETCH(qreal, alto);
        QCOMPARE(Grafica::Barras::alto(valor, 720, tope), alto);
    }

    // The value a bar counts to, and the fixed text of the same point on a line chart.
    void valores_data()
    {
        // The two charts differ when the slide sets no `decimales`: a bar keeps the value's own
        // decimal, 2.4, while the line chart rounds it to 2. An explicit count applies to both and
        // pads with zeros, as in 2.40.
        QTest::addColumn<double>("valor");
        QTest::addColumn<std::optional<qint64>>("decimales");
        QTest::addColumn<QString>("barra");
        QTest::addColumn<QString>("curva");
        const std::optional<qint64> sin;
        QTest::newRow("2.4 sin decimales") << 2.4 << sin << "$2.4 k" << "$2 k";
        QTest::newRow("1234: grupos") << 1234.0 << sin << "$1,234 k" << "$1,234 k";
        QTest::newRow("decimales 2") << 2.4 << std::optional<qint64>(2) << "$2.40 k" << "$2.40 k";
    }

    void valores()
    {
        QFETCH(double, valor);
        QFETCH(std::optional<qint64>, decimales);
        QFETCH(QString, barra);
        QFETCH(QString, curva);
        Diapositiva d = grafica({});
        // Prefix, number and unit are joined as they are: the space in "$2.4 k" comes from the
        // unit itself.
        d.prefijo = QStringLiteral("$");
        d.unidad = QStringLiteral(" k");
        d.decimales = decimales;
        // The tested value stands second, so the delay read below includes the stagger between
        // bars.
        const QList<Punto> p = puntos({1, valor});
        const Cuenta k = Grafica::Barras{d, p}.cuenta(1);
        // The static flag gives the final text even at time 0, when an animated count would not
        // have started yet.
        QCOMPARE(k.numero(0, true).texto(), barra);
        // The second bar counts from 0.47 s for 1.3 s.
        QVERIFY(qFuzzyCompare(k.retraso, 0.47));
        QCOMPARE(k.duracion, 1.3);
        const Grafica::Curva c{d, p};
        QCOMPARE(c.texto(1), curva);
    }

    // Where each point of a line chart stands in an area of 1000 × 600.
    void posicionesDeCurva_data()
    {
        // The rows follow x = i × 1000 / (n - 1) and y = 510 - 450 × value / maximum. In the row
        // of five, 2.5 out of 10 gives 510 - 112.5 = 397.5. A single point has no interval to
        // divide by and stays at x = 0.
        QTest::addColumn<QList<double>>("valores");
        QTest::addColumn<QList<QPointF>>("esperadas");
        // The drawing height is 510; values use 60 … 510.
        QTest::newRow("uno: borde izquierdo, arriba") << QList<double>{5} << QList<QPointF>{{0, 60}};
        QTest::newRow("dos: los dos bordes") << QList<double>{0, 10} << QList<QPointF>{{0, 510}, {1000, 60}};
        QTest::newRow("cinco") << QList<double>{10, 5, 0, 2.5, 10}
                               << QList<QPointF>{{0, 60}, {250, 285}, {500, 510}, {750, 397.5}, {1000, 60}};
    }

    void posicionesDeCurva()
    {
        QFETCH(QList<double>, valores);
        QFETCH(QList<QPointF>, esperadas);
        const Grafica::Curva c{grafica({}), puntos(valores)};
        QCOMPARE(c.posiciones(1000, 600), esperadas);
    }

    // The curve's cubics leave and reach each point horizontally.
    void controlesDeTrazo_data()
    {
        // Both control points of a segment sit at the middle x, the first at the height of the
        // start and the second at the height of the end. From (0, 100) to (200, 0) they are (100,
        // 100) and (100, 0). A path through n points thus has 1 + 3(n - 1) elements, 7 for three
        // points.
        QTest::addColumn<QList<QPointF>>("puntos");
        QTest::addColumn<QList<QPointF>>("elementos");
        QTest::newRow("vacío") << QList<QPointF>{} << QList<QPointF>{};
        QTest::newRow("uno") << QList<QPointF>{{3, 4}} << QList<QPointF>{{3, 4}};
        QTest::newRow("dos") << QList<QPointF>{{0, 100}, {200, 0}} << QList<QPointF>{{0, 100}, {100, 100}, {100, 0}, {200, 0}};
        QTest::newRow("tres, bajando y subiendo")
            << QList<QPointF>{{0, 0}, {100, 50}, {300, 10}}
            << QList<QPointF>{{0, 0}, {50, 0}, {50, 50}, {100, 50}, {200, 50}, {200, 10}, {300, 10}};
    }

    void controlesDeTrazo()
    {
        QFETCH(QList<QPointF>, puntos);
        QFETCH(QList<QPointF>, elementos);
        const QPainterPath c = Grafica::Trazo{puntos}.camino();
        // The count is checked first, so the loop below can't index past the expected list.
        // QPainterPath stores a cubic as three consecutive elements: two controls and the end
        // point.
        QCOMPARE(c.elementCount(), elementos.size());
        for (int i = 0; i < c.elementCount(); ++i)
            QCOMPARE(QPointF(c.elementAt(i)), elementos[i]);
    }

    // Trimmed to a fraction of its length: the end lies that far along the curve.
    void trazoRecortado_data()
    {
        // A null point in `fin` stands for an empty path. That is unambiguous, because the real
        // ends here have y = 50. Fractions above 1 are held at the full length.
        QTest::addColumn<double>("fraccion");
        QTest::addColumn<QPointF>("fin");
        // A straight curve of length 300 (both points at the same height).
        QTest::newRow("nada") << 0.0 << QPointF();
        QTest::newRow("un tercio") << 1.0 / 3 << QPointF(100, 50);
        QTest::newRow("todo") << 1.0 << QPointF(300, 50);
        QTest::newRow("más de todo") << 1.5 << QPointF(300, 50);
    }

    void trazoRecortado()
    {
        QFETCH(double, fraccion);
        QFETCH(QPointF, fin);
        const QPainterPath c = Grafica::Trazo{{{0, 50}, {300, 50}}}.recortar(fraccion);
        if (fin.isNull()) {
            QVERIFY(c.isEmpty());
            return;
        }
        // The last element of a path that ends in a cubic is the end point of that cubic, so it
        // tells where the trimmed line stops.
        const QPointF ultimo = c.elementAt(c.elementCount() - 1);
        QVERIFY2(QLineF(ultimo, fin).length() < 0.5, qPrintable(QStringLiteral("%1,%2").arg(ultimo.x()).arg(ultimo.y())));
        // A curved path keeps its share of the length too.
        const Grafica::Trazo curva{{{0, 0}, {100, 80}, {300, 10}}};
        const qreal largo = curva.camino().length();
        // A share of 1.5 is expected to give the whole length, hence the `min`. Lengths of curves
        // are computed by approximation, so half a percent of difference is allowed.
        QVERIFY(qAbs(curva.recortar(fraccion).length() - std::min(1.0, fraccion) * largo) < largo * 0.005);
    }

    // The line draws from 0.4 s over 1.8 s; each dot pops up when the line reaches it.
    void llegadaDePuntos()
    {
        const Grafica::Curva c{grafica({}), puntos({1, 2, 3, 4, 5})};
        // Drawing covers 0.4 s to 0.4 + 1.8 = 2.2 s. In static mode the line is complete at any
        // clock value, even 0.
        QCOMPARE(Grafica::Curva::fraccion(0.4, false), 0.0);
        QCOMPARE(Grafica::Curva::fraccion(2.2, false), 1.0);
        QCOMPARE(Grafica::Curva::fraccion(0, true), 1.0);
        // The first point counts as reached from time 0, before the line starts, so the loop
        // begins at index 1.
        QCOMPARE(c.llegada(0), 0.0);
        double antes = 0;
        for (int i = 1; i < 5; ++i) {
            // `llegada` has to be the inverse of `fraccion`: 0.01 s before its result the point is
            // not reached, and at the result it is. The times must also rise strictly and end
            // within the drawing.
            const double t = c.llegada(i);
            QVERIFY(t > antes && t <= 2.2);
            QVERIFY(!c.alcanzado(i, Grafica::Curva::fraccion(t - 0.01, false)));
            QVERIFY(c.alcanzado(i, Grafica::Curva::fraccion(t, false)));
            antes = t;
        }
        // The middle point is reached half-way through the ease: at 1.3 s.
        QVERIFY(qAbs(c.llegada(2) - 1.3) < 0.01);
    }

    // A CSV file's points are kept until the file changes, and the chart is laid out again then.
    void puntosDeArchivo()
    {
        QTemporaryDir dir;
        auto paquete = std::make_shared<Paquete>();
        paquete->carpeta = dir.path();
        const QString ruta = dir.filePath(QStringLiteral("datos.csv"));
        escribir(ruta, "Enero,10\nFebrero,20\n");
        const std::optional<Datos> datos = Datos(QStringLiteral("datos.csv"));
        QCOMPARE(Grafica::puntosDe(datos, paquete.get()).size(), 2);
        // Same size and time: the kept points (the file is not read again).
        const QDateTime hora = QFileInfo(ruta).lastModified();
        // Swapping 20 for 90 keeps the byte count, so after the time is put back neither size nor
        // modification time tells the two contents apart.
        escribir(ruta, "Enero,10\nFebrero,90\n");
        {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Setting the time needs an open file, and the inner block closes it before the next
            // read. Without this step the rewrite could show up as a new modification time.
            QVERIFY(f.setFileTime(hora, QFileDevice::FileModificationTime));
        }
        // The old 20 proves that the kept points were used, since the disk now says 90.
        QCOMPARE(Grafica::puntosDe(datos, paquete.get()).at(1).valor, 20.0);
        // Another size: read again.
        escribir(ruta, "Enero,10\nFebrero,20\nMarzo,30\n");
        // The third line changes the size, so the change is noticed even when both writes share
        // one timestamp.
        QCOMPARE(Grafica::puntosDe(datos, paquete.get()).size(), 3);
        // Outside a package there are no points.
        QCOMPARE(Grafica::puntosDe(datos, nullptr).size(), 0);

        Diapositiva d = grafica({});
        d.datos = datos;
        paquete->show.diapositivas = {d};
        Entorno e;
        e.paquete = paquete.get();
        CacheMaquetas cache;
        // The count is copied out instead of keeping the returned reference, because a later call
        // may replace the stored layout.
        const qsizetype antes = cache.obtener(d, 0, e).elementos.size();
        // Equal addresses show that an unchanged slide gets the same stored layout back, not an
        // equal copy.
        QCOMPARE(&cache.obtener(d, 0, e), &cache.obtener(d, 0, e));
        escribir(ruta, "Enero,10\n");
        // The slide itself did not change, only its file. Going from three points to one removes
        // two columns, one element each.
        QCOMPARE(cache.obtener(d, 0, e).elementos.size(), antes - 2);
    }

    // A chart slide without a package shows its heading and note only.
    void sinPaquete()
    {
        Diapositiva d = grafica({});
        d.datos = Datos(QStringLiteral("datos.csv"));
        d.nota = QStringLiteral("La nota");
        d.texto = QStringLiteral("El texto");
        const Maqueta m = VistaDiapositiva{d, 0}.maquetar(Entorno{});
        // The two elements are the heading and the note. `texto` is set as well, to show that it
        // adds no element here.
        QCOMPARE(m.elementos.size(), 2);
        // The note stands at the bottom of the left column.
        QCOMPARE(m.elementos.at(1).caja.bottom(), 970.0);
        QCOMPARE(m.elementos.at(1).entrada->retraso, 1.2);
    }

    // PNGs to look at: bars and a line chart from a CSV file, light and dark, and mid-drawing.
    void capturas()
    {
        QTemporaryDir dir;
        escribir(dir.filePath(QStringLiteral("ventas.csv")),
                 "Enero,12.5\nFebrero,18\nMarzo,9.5\nAbril,24,1\nMayo,31\nJunio,27.5\n");
        auto paquete = std::make_shared<Paquete>();
        paquete->carpeta = dir.path();
        Diapositiva d = grafica({});
        d.subtitulo = QStringLiteral("Primer semestre, en miles");
        d.datos = Datos(QStringLiteral("ventas.csv"));
        d.prefijo = QStringLiteral("$");
        d.unidad = QStringLiteral("k");
        d.nota = QStringLiteral("Abril fue el mes del lanzamiento: las ventas se duplicaron.");
        d.resaltar = QStringList{QStringLiteral("duplicaron")};
        // `save` does not create missing folders, so the folder has to exist before the first
        // image. The macro must be a string literal, since it is joined to the file names at
        // compile time.
        QDir().mkpath(QStringLiteral(TAVRO_CAPTURAS));
        // Ink of the still images by capture name, filled by `revisar` and read by `aMedias` as
        // the upper bound.
        QHash<QString, int> tintaQuieta;
        const auto revisar = [&](const QImage& img, const QString& nombre) {
            const QString falla = revisarCaptura(img, paquete);
            QVERIFY2(falla.isEmpty(), qPrintable(nombre + QStringLiteral(": ") + falla));
            tintaQuieta.insert(nombre, tintaTotal(img, paquete));
            QVERIFY(img.save(QStringLiteral(TAVRO_CAPTURAS "/tipo-%1.png").arg(nombre)));
        };
        for (const QString& tema : {QStringLiteral("claro"), QStringLiteral("oscuro")}) {
            paquete->show.marca.tema = tema;
            // The previous theme's pass left `forma` at "linea"; without the reset the second bar
            // capture would be a line chart. The show holds a copy of `d`, so it is assigned again
            // after each change.
            d.forma.reset();
            paquete->show.diapositivas = {d};
            revisar(pintar(paquete, true, 100), QStringLiteral("barras-") + tema);
            d.forma = QStringLiteral("linea");
            paquete->show.diapositivas = {d};
            revisar(pintar(paquete, true, 100), QStringLiteral("curva-") + tema);
        }
        // Mid-way the curve and the bars have drawn part of their ink.
        const auto aMedias = [&](const QImage& img, const QString& nombre, const QString& quieta) {
            // Some ink but less than the still image has: this fails both for an animation that
            // has not begun and for one already finished.
            const int tinta = tintaTotal(img, paquete);
            QVERIFY2(tinta > 0 && tinta < tintaQuieta.value(quieta), qPrintable(QStringLiteral("%1: %2 / %3").arg(nombre).arg(tinta).arg(tintaQuieta.value(quieta))));
            QVERIFY(img.save(QStringLiteral(TAVRO_CAPTURAS "/tipo-%1.png").arg(nombre)));
        };
        // The loop ended on the dark theme, and ink is compared with the light captures. The show
        // still holds the line chart from the last pass, so the curve needs no new assignment.
        paquete->show.marca.tema = QStringLiteral("claro");
        // 1.4 s falls inside the 0.4 to 2.2 s in which the line draws.
        aMedias(pintar(paquete, false, 1.4), QStringLiteral("curva-dibujandose"), QStringLiteral("curva-claro"));
        d.forma.reset();
        paquete->show.diapositivas = {d};
        // At 0.9 s the second bar, which counts from 0.47 to 1.77 s, is still under way.
        aMedias(pintar(paquete, false, 0.9), QStringLiteral("barras-creciendo"), QStringLiteral("barras-claro"));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for Q_OBJECT
// to link.
QTEST_MAIN(PruebaGrafica)
#include "PruebaGrafica.moc"
