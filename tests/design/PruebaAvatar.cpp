/*
 * Checks the geometry behind the avatar: leerTrazo parses text into a QPainterPath, and describir
 * writes the path back as text so that whole outlines compare as strings. Qt Test runs a slot with
 * a matching _data slot once per row, and QFETCH reads the columns by name. The eye, form and
 * canvas tests probe bounds and single points instead. No test leaves state for the next, so their
 * order does not matter.
 */
#include "design/AvatarTavro.h"

#include <QTest>

// QTest columns carry their values as meta types, so the optional must be declared before
// indice_data and QFETCH use it.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The path as text: "M x y", "L x y", "C x y x y x y" per element, joined by "|".
QString describir(const QPainterPath& c)
{
    QStringList r;
    for (int i = 0; i < c.elementCount(); ++i) {
        const QPainterPath::Element e = c.elementAt(i);
        // Six significant digits hide rounding noise in the coordinates; an expected text must
        // follow the same format, so 0.00001 is written 1e-05.
        auto n = [](double v) { return QString::number(v, 'g', 6); };
        switch (e.type) {
        case QPainterPath::MoveToElement:
            r << QStringLiteral("M %1 %2").arg(n(e.x), n(e.y));
            break;
        case QPainterPath::LineToElement:
            r << QStringLiteral("L %1 %2").arg(n(e.x), n(e.y));
            break;
        // QPainterPath stores a cubic as three elements: this one holds the first control point,
        // the next two hold the second control point and the end.
        case QPainterPath::CurveToElement: {
            const auto b = c.elementAt(i + 1), d = c.elementAt(i + 2);
            r << QStringLiteral("C %1 %2 %3 %4 %5 %6").arg(n(e.x), n(e.y), n(b.x), n(b.y), n(d.x), n(d.y));
            // Together with the loop's ++i this moves on by three, past the two data elements just
            // read.
            i += 2;
            break;
        }
        default:
            break;
        }
    }
    return r.join(u'|');
}

} // namespace

class PruebaAvatar : public QObject {
    Q_OBJECT
private slots:
    void lector_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("exponente") << "M1e-5 0L2 2" << "M 1e-05 0|L 2 2";
        QTest::newRow("menos separa") << "M1-2L3 4" << "M 1 -2|L 3 4";
        // A second dot starts a new number, so "0.5.5" reads as 0.5 and .5.
        QTest::newRow("punto doble") << "M0.5.5L1 1" << "M 0.5 0.5|L 1 1";
        QTest::newRow("menos punto") << "M-.5 1L1 1" << "M -0.5 1|L 1 1";
        QTest::newRow("coma y blanco") << "M10,20 30L5 5" << "M 10 20|L 5 5";
        // The tab joins 10 and 20 into one token that is not a number. It is dropped whole, and
        // the pair for L becomes 5 5.
        QTest::newRow("tabulador no separa") << "M0 0L10\t20 5 5" << "M 0 0|L 5 5";
        QTest::newRow("salto de linea mata el token") << "M0 0L10\n20 5 5" << "M 0 0|L 5 5";
        // L is left with 1, half a pair, and E draws nothing with its 5.
        QTest::newRow("E mayuscula es comando") << "M0 0L1E5" << "M 0 0";
        QTest::newRow("sin letra empieza con M") << "10 20 30 40" << "M 10 20|L 30 40";
        QTest::newRow("minusculas no dibujan") << "M0 0l5 5c1 1 2 2 3 3" << "M 0 0";
        QTest::newRow("grupo incompleto") << "M0 0L10 20 30" << "M 0 0|L 10 20";
        QTest::newRow("H y V") << "M1 2H5V7" << "M 1 2|L 5 2|L 5 7";
        // Closing adds a line back to 0 0, and the next line opens a new subpath there. H still
        // takes its y from the last point given, 5, not from the closed start.
        QTest::newRow("H tras Z usa el ultimo punto") << "M0 0L10 5Z H20" << "M 0 0|L 10 5|L 0 0|M 0 0|L 20 5";
        QTest::newRow("numeros tras Z siguen el comando") << "M0 0L1 1Z2 2" << "M 0 0|L 1 1|L 0 0|M 0 0|L 2 2";
        QTest::newRow("curva") << "M0 0C1 2 3 4 5 6" << "M 0 0|C 1 2 3 4 5 6";
        QTest::newRow("basura se descarta") << "M0 0L1# 2 3" << "M 0 0|L 2 3";
    }
    void lector()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(describir(leerTrazo(texto)), esperado);
    }

    void zMinusculaCierra()
    {
        const QPainterPath c = leerTrazo(QStringLiteral("M0 0L10 0L10 10z"));
        // One move, two lines and the line added by closing.
        QCOMPARE(c.elementCount(), 4);
        QCOMPARE(c.elementAt(3).x, 0.0); // closed back to the start
    }

    void ojo()
    {
        const QString t = trazoDeOjo(0, 0);
        QVERIFY(t.startsWith(QStringLiteral("M166.60 60.10C159.90 74.90 145.00 85.20 127.80 85.20C104.20 85.20")));
        QVERIFY(t.endsWith(QStringLiteral("169.00 68.00 166.60 60.10Z")));
        QCOMPARE(t.count(u'C'), 8);
        const QPainterPath c = leerTrazo(trazoDeOjo(100, 50));
        // The offset is added to the first point: 100 + 166.6 across and 50 + 60.1 down.
        QCOMPARE(c.elementAt(0).x, 266.6);
        QCOMPARE(c.elementAt(0).y, 110.1);
        const QRectF caja = c.boundingRect();
        QVERIFY(std::abs(caja.left() - 100) < 1e-6 && std::abs(caja.width() - 170.3) < 1e-6);
        // Both eyes: two closed subpaths.
        const QPainterPath ojos = trazoDeOjos(0);
        QVERIFY(ojos.boundingRect().left() >= 167.9 && ojos.boundingRect().right() <= 422 + 170.3 + 1e-6);
    }

    void indice_data()
    {
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<int>("esperado");
        QTest::newRow("ausente") << std::optional<QString>() << 0;
        QTest::newRow("vacio") << std::optional<QString>(QString()) << 0;
        QTest::newRow("forma-1") << std::optional<QString>("forma-1") << 0;
        QTest::newRow("forma-4") << std::optional<QString>("forma-4") << 3;
        QTest::newRow("forma-6") << std::optional<QString>("forma-6") << 5;
        // The number in the id runs from 1 to 6 and gives an index one lower; 0 and 7 fall outside
        // and give the first form, as a missing id does.
        QTest::newRow("forma-0") << std::optional<QString>("forma-0") << 0;
        QTest::newRow("forma-7") << std::optional<QString>("forma-7") << 0;
        QTest::newRow("mayusculas") << std::optional<QString>("FORMA-2") << 0;
    }
    void indice()
    {
        QFETCH(std::optional<QString>, id);
        QFETCH(int, esperado);
        QCOMPARE(indiceForma(id), esperado);
    }

    void formasEnElLienzo()
    {
        for (int i = 0; i < 6; ++i) {
            const QRectF caja = trazoDeForma(i).boundingRect();
            // The forms are drawn for a 760 square and may pass its edges by less than 30.
            QVERIFY2(caja.left() > -30 && caja.right() < 790 && caja.top() > -30 && caja.bottom() < 790, qPrintable(QString::number(i)));
            QVERIFY(!trazoDeForma(i).isEmpty());
        }
        QCOMPARE(describir(trazoDeForma(9)), describir(trazoDeForma(0)));
        // The mask passes through its given points and is symmetric about x 380.
        const QPainterPath c = trazoDeForma(4);
        QVERIFY(c.contains(QPointF(380, 600)));
        QVERIFY(!c.contains(QPointF(380, 640)));
        // Mirrored points, 370 to each side of x 380.
        QVERIFY(c.contains(QPointF(750, 390)) && c.contains(QPointF(10, 390)));
        QVERIFY(!c.contains(QPointF(380, 120)));
    }

    void lienzoCentrado()
    {
        const QPainterPath cuadro = [] {
            QPainterPath c;
            c.addRect(0, 0, 760, 760);
            return c;
        }();
        // The shorter side sets the scale, 100 / 760, and the spare width is split in two: (200 -
        // 100) / 2 = 50.
        const QRectF r = enLienzo(cuadro, QRectF(0, 0, 200, 100)).boundingRect();
        QCOMPARE(r, QRectF(50, 0, 100, 100));
    }

    void grosor()
    {
        // Scaling 7.0 down from size 100 would give 1.4 here, so the width is not purely
        // proportional at small sizes.
        QCOMPARE(AvatarTavro::grosor(20), 1.5);
        QCOMPARE(AvatarTavro::grosor(100), 7.0);
    }
};

QTEST_MAIN(PruebaAvatar)
#include "PruebaAvatar.moc"
