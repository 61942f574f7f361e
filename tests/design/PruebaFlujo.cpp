/*
 * Checks a layout that wraps its items into rows, first as plain arithmetic and then on real
 * widgets. The table feeds sizes and an optional width to Flujo::alinear and compares positions
 * and total size; the other test lets the layout place child widgets inside a rectangle. Both use
 * a gap of 8, which counts between neighbours and between rows but not after the last one.
 */
#include "design/Flujo.h"

#include <QTest>
#include <QWidget>

#include <optional>

using Tamanos = QList<QSizeF>;
using Posiciones = QList<QPointF>;

namespace {

// A block that asks for exactly its size.
class Bloque : public QWidget {
public:
    Bloque(QSize tam, QWidget* padre) : QWidget(padre), tam_(tam) {}
    QSize sizeHint() const override { return tam_; }

private:
    QSize tam_;
};

} // namespace

class PruebaFlujo : public QObject {
    Q_OBJECT
private slots:
    void alinea_data();
    void alinea();
    void colocaEnElRectangulo();
};

void PruebaFlujo::alinea_data()
{
    QTest::addColumn<Tamanos>("tamanos");
    QTest::addColumn<std::optional<qreal>>("ancho");
    QTest::addColumn<Posiciones>("posiciones");
    QTest::addColumn<QSizeF>("total");

    const Tamanos tres{{60, 20}, {30, 10}, {50, 30}};
    // 60 + 8 + 30 = 98 fits, but another 8 + 50 would reach 156. The third drops to y = 20 + 8 =
    // 28, below the tallest of its row, and the total height is 28 + 30 = 58.
    QTest::newRow("ancho 100: dos arriba, la tercera baja")
        << tres << std::optional<qreal>(100) << Posiciones{{0, 0}, {68, 0}, {0, 28}} << QSizeF(98, 58);
    QTest::newRow("sin ancho: una sola fila")
        << tres << std::optional<qreal>() << Posiciones{{0, 0}, {68, 0}, {106, 0}} << QSizeF(156, 30);
    // Nothing fits in a width of 0, yet each row still takes one item, so the wrapping always
    // moves on.
    QTest::newRow("ancho 0: una fila por pieza")
        << tres << std::optional<qreal>(0) << Posiciones{{0, 0}, {0, 28}, {0, 46}} << QSizeF(60, 76);
    QTest::newRow("justo cabe: 60 + 8 + 32 = 100")
        << Tamanos{{60, 20}, {32, 20}} << std::optional<qreal>(100) << Posiciones{{0, 0}, {68, 0}} << QSizeF(100, 20);
    // A row with nothing in it is not broken, so no empty row appears above an oversized first
    // item; the total width grows to 150.
    QTest::newRow("primera más ancha que la fila no se mueve")
        << Tamanos{{150, 20}, {30, 20}} << std::optional<qreal>(100) << Posiciones{{0, 0}, {0, 28}} << QSizeF(150, 48);
    QTest::newRow("sin piezas") << Tamanos{} << std::optional<qreal>(100) << Posiciones{} << QSizeF(0, 0);
}

void PruebaFlujo::alinea()
{
    QFETCH(Tamanos, tamanos);
    QFETCH(std::optional<qreal>, ancho);
    QFETCH(Posiciones, posiciones);
    QFETCH(QSizeF, total);
    const Flujo::Alineacion a = Flujo::alinear(tamanos, ancho, 8);
    QCOMPARE(a.posiciones, posiciones);
    QCOMPARE(a.tamano, total);
}

void PruebaFlujo::colocaEnElRectangulo()
{
    QWidget caja;
    // Layout and blocks belong to caja, which frees them when it leaves the stack.
    auto* flujo = new Flujo(8, &caja);
    auto* a = new Bloque({60, 20}, &caja);
    auto* b = new Bloque({30, 10}, &caja);
    auto* c = new Bloque({50, 30}, &caja);
    auto* ancha = new Bloque({140, 20}, &caja);
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(c),
                       static_cast<QWidget*>(ancha)})
        flujo->addWidget(w);

    // The hint is one unwrapped row: 60 + 30 + 50 + 140 and three gaps of 8 make 304, as tall as
    // the tallest block.
    QCOMPARE(flujo->sizeHint(), QSize(304, 30));
    QCOMPARE(flujo->heightForWidth(100), 20 + 8 + 30 + 8 + 20);

    flujo->setGeometry(QRect(5, 7, 100, 200));
    QCOMPARE(a->geometry(), QRect(5, 7, 60, 20));
    // Positions start from the rectangle's corner: 5 + 60 + 8 = 73 across, and for the next row 7
    // + 20 + 8 = 35 down.
    QCOMPARE(b->geometry(), QRect(73, 7, 30, 10));
    QCOMPARE(c->geometry(), QRect(5, 35, 50, 30));
    // Wider than the rectangle: it keeps its row and is offered the rectangle's width.
    QCOMPARE(ancha->geometry(), QRect(5, 73, 100, 20));

    // A hidden item takes no place.
    b->hide();
    flujo->setGeometry(QRect(0, 0, 100, 200));
    QCOMPARE(c->geometry().topLeft(), QPoint(0, 28));
}

QTEST_MAIN(PruebaFlujo)
#include "PruebaFlujo.moc"
