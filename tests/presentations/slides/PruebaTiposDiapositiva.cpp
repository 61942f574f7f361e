/*
 * Builds one slide of each tested kind in memory, lays it out with `VistaDiapositiva::maquetar`
 * and checks the resulting elements: their number, boxes, visibility, entrance delays and the step
 * they enter with. Tables supply the cases, and smaller parts such as a badge, a card or a count
 * are also asked directly for what they would show. The elements come in a fixed order, the
 * heading first and then the slide's own, so the tests find them by index. Positions are in a
 * stage of 1920 × 1080 with 140 free at each side, and times are in seconds. The last tests go on
 * to paint the stage, one to compare pixels over time and one to save pictures.
 */
#include "design/Fuentes.h"
#include "presentations/document/Paquete.h"
#include "presentations/slides/Cierre.h"
#include "presentations/slides/Cifras.h"
#include "presentations/slides/Comparacion.h"
#include "presentations/slides/Escenario.h"
#include "presentations/slides/Linea.h"
#include "presentations/slides/Lista.h"
#include "presentations/slides/Pregunta.h"
#include "presentations/slides/Vistas.h"
#include "support/RevisarCaptura.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <memory>
#include <optional>
#include <set>

using namespace Diapositivas;

// The tables below have columns of these types, and QTest passes its cells through QMetaType,
// which has to know them before the class uses them.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QStringList>)
Q_DECLARE_METATYPE(FirmaMarca)

namespace {

// Without a second argument the slide still gets a title, so its heading always takes up one
// element, which is what `delEncabezado` counts on. A slide that must lack a title has to be built
// by hand.
Diapositiva diapositiva(Tipo tipo, const QString& titulo = QStringLiteral("Título"))
{
    Diapositiva d;
    d.tipo = tipo;
    d.titulo = titulo;
    return d;
}

// Sample figure for the pictures. Its detail line is long on purpose for the layout, and the
// prefix, suffix and decimals stay unset until a case fills them in.
Cifra cifra(double numero, const QString& etiqueta)
{
    Cifra c;
    c.numero = numero;
    c.etiqueta = etiqueta;
    c.detalle = QStringLiteral("Comparado con el mismo trimestre del año pasado");
    return c;
}

// The texts count from 1 and no item has an icon, so the badges take their default symbol unless a
// test sets one. Zero gives an empty list, not an absent one.
QList<Item> items(int n)
{
    QList<Item> r;
    for (int i = 0; i < n; ++i)
        r.append(Item{QStringLiteral("Punto %1").arg(i + 1), QStringLiteral("Una explicación breve del punto."), std::nullopt});
    return r;
}

// The elements a heading with only a title leaves before the slide's own.
constexpr int delEncabezado = 1;

// `paso` is the number of clicks already made. With `estatico` true the figures are shown at their
// final values; with false they depend on `ahora`.
QImage pintar(const std::shared_ptr<const Paquete>& paquete, qint64 paso, bool estatico, double ahora)
{
    return pintarEscenarioPrueba(paquete, paso, estatico, ahora);
}

} // namespace

// Each table slot feeds the slot of the same name without `_data`, which runs once per row. The
// slots run in the order they are declared.
class PruebaTiposDiapositiva : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this once before the tests. The fonts have to be registered by then because the
    // layouts below are compared in positions that depend on measured text.
    void initTestCase() { registrarFuentes(); }

    // The figures' grid: columns, rows and sizes by how many figures there are.
    void rejillaDeCifras_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<int>>("filas");
        QTest::addColumn<qreal>("tamanoNumero");
        QTest::addColumn<qreal>("tamanoEtiqueta");
        // The large sizes hold below three figures, so no figure at all counts as large too and
        // gives no rows.
        QTest::newRow("ninguna") << 0 << QList<int>{} << 150.0 << 40.0;
        QTest::newRow("una") << 1 << QList<int>{1} << 150.0 << 40.0;
        QTest::newRow("dos: una fila, grandes") << 2 << QList<int>{2} << 150.0 << 40.0;
        QTest::newRow("tres") << 3 << QList<int>{3} << 100.0 << 34.0;
        // Four is the exception to rows of three: it makes two rows of two, not three and one.
        // Five and seven go back to filling rows of three.
        QTest::newRow("cuatro: dos filas de dos") << 4 << QList<int>{2, 2} << 100.0 << 34.0;
        QTest::newRow("cinco") << 5 << QList<int>{3, 2} << 100.0 << 34.0;
        QTest::newRow("siete: 3, 3 y 1") << 7 << QList<int>{3, 3, 1} << 100.0 << 34.0;
    }

    void rejillaDeCifras()
    {
        QFETCH(int, n);
        QFETCH(QList<int>, filas);
        QFETCH(qreal, tamanoNumero);
        QFETCH(qreal, tamanoEtiqueta);
        QCOMPARE(Cifras::filas(n), filas);
        Diapositiva d = diapositiva(Tipo::cifras);
        // The list is optional, so it is set to an empty one first; appending through `->` needs a
        // value to be there, also when `n` is 0.
        d.cifras = QList<Cifra>();
        for (int i = 0; i < n; ++i)
            d.cifras->append(Cifra{10.0 * (i + 1), {}, {}, {}, {}, QStringLiteral("Cifra %1").arg(i + 1), {}});
        const Maqueta m = VistaDiapositiva{d, 0}.maquetar(Entorno{});
        QCOMPARE(m.elementos.size(), delEncabezado + n);
        // Rows by the figures' tops; the first of each row at the left margin; 80 between columns.
        QList<int> porFila;
        // Starts above the stage, so the first figure always opens a row. From then on a new top
        // means a new row, and it has to be lower than the last one; figures in one row must share
        // exactly the same top.
        qreal y = -1;
        for (int j = 0; j < n; ++j) {
            const Elemento& el = m.elementos.at(delEncabezado + j);
            if (el.caja.top() != y) {
                QVERIFY(el.caja.top() > y);
                y = el.caja.top();
                porFila.append(0);
                QCOMPARE(el.caja.left(), 140.0);
            } else {
                const QRectF& antes = m.elementos.at(delEncabezado + j - 1).caja;
                // The gap is measured from the right edge of the figure before, so it holds
                // whatever width the columns come to.
                QVERIFY(qFuzzyCompare(el.caja.left() - antes.right(), 80.0));
            }
            ++porFila.last();
            // 1780 is the stage width of 1920 less the margin of 140; the extra 0.01 allows for
            // rounding when the widths are added up.
            QVERIFY(el.caja.right() <= 1780.01);
            QVERIFY(el.caja.top() > m.elementos.first().caja.bottom() + 70);
            // Each enters 0.18 s after the one before, the first at 0.3 s.
            QVERIFY(qFuzzyCompare(el.entrada->retraso, 0.3 + 0.18 * j));
            QVERIFY(el.reloj);
        }
        QCOMPARE(porFila, filas);
        // The second member chooses the sizes: true gives 150 and 40, false gives 100 and 34. The
        // third is the delay, which plays no part in them.
        const Cifras::UnaCifra una{Cifra{}, n < 3, 0};
        QCOMPARE(una.tamanoNumero(), tamanoNumero);
        QCOMPARE(una.tamanoEtiqueta(), tamanoEtiqueta);
        // The grid stands in the middle of the height left under the heading (70 between the
        // heading and the first space, and between the grid and the second).
        if (n > 0 && n < 7) {
            // The space above, less the fixed 70, must equal the space below down to 970. With a
            // heading ending at 200 and a grid 400 high, 300 is left over: the grid runs from 420
            // to 820, with 420 − 200 − 70 = 150 above and 970 − 820 = 150 below.
            const qreal arriba = m.elementos.at(delEncabezado).caja.top() - m.elementos.first().caja.bottom();
            qreal abajo = 0;
            // The lowest bottom of all is taken, since the figures in a row share their top but
            // need not be equally tall.
            for (int j = 0; j < n; ++j)
                abajo = std::max(abajo, m.elementos.at(delEncabezado + j).caja.bottom());
            QVERIFY2(std::abs(arriba - 70 - (970 - abajo)) < 0.5, qPrintable(QStringLiteral("%1 %2").arg(arriba).arg(970 - abajo)));
        }
    }

    // What the number line of one figure shows, counting or not.
    void numeroDeCifra_data()
    {
        // `alInicio` is the text when the count begins and `alFinal` when it is over. The test
        // puts $ before each value and M after it, so both appear in all rows.
        QTest::addColumn<std::optional<double>>("numero");
        QTest::addColumn<std::optional<QString>>("textoValor");
        QTest::addColumn<std::optional<qint64>>("decimales");
        QTest::addColumn<bool>("cuenta");
        QTest::addColumn<QString>("alInicio");
        QTest::addColumn<QString>("alFinal");
        const std::optional<double> sinNumero;
        const std::optional<QString> sinTexto;
        const std::optional<qint64> sinDecimales;
        // Without a set number of decimals the value decides: 12.5 has a fraction and takes one
        // decimal, 40 takes none. The starting zero is written with the same decimals as the final
        // value, 0.0 here.
        QTest::newRow("12.5 sin decimales: uno") << std::optional(12.5) << sinTexto << sinDecimales << true << "$0.0 M" << "$12.5 M";
        QTest::newRow("40: ninguno") << std::optional(40.0) << sinTexto << sinDecimales << true << "$0 M" << "$40 M";
        QTest::newRow("decimales 2: siempre dos")
            << std::optional(40.0) << sinTexto << std::optional<qint64>(2) << true << "$0.00 M" << "$40.00 M";
        QTest::newRow("grupos de miles") << std::optional(1234567.0) << sinTexto << sinDecimales << true << "$0 M" << "$1,234,567 M";
        // Text cannot be counted up, so there is no count and the same line stands from the
        // beginning. The same goes for a figure with neither number nor text, which leaves only
        // the prefix and the suffix.
        QTest::newRow("texto: fijo desde el inicio")
            << sinNumero << std::optional(QStringLiteral("Q3")) << sinDecimales << false << "$Q3 M" << "$Q3 M";
        QTest::newRow("sin valor: prefijo y sufijo") << sinNumero << sinTexto << sinDecimales << false << "$ M" << "$ M";
    }

    void numeroDeCifra()
    {
        QFETCH(std::optional<double>, numero);
        QFETCH(std::optional<QString>, textoValor);
        QFETCH(std::optional<qint64>, decimales);
        QFETCH(bool, cuenta);
        QFETCH(QString, alInicio);
        QFETCH(QString, alFinal);
        Cifra c;
        c.numero = numero;
        c.textoValor = textoValor;
        c.decimales = decimales;
        c.prefijo = QStringLiteral("$");
        c.sufijo = QStringLiteral(" M");
        // 0.48 is the delay the grid gives to its second figure, 0.3 + 0.18, so the check also
        // shows that the count waits for its figure's entrance.
        const Cifras::UnaCifra una{c, true, 0.48};
        const auto k = una.cuenta();
        QCOMPARE(k.has_value(), cuenta);
        // Without a count the fixed text is the whole result, and the checks further down would
        // read an empty optional.
        if (!k) {
            QCOMPARE(una.textoFijo(), alInicio);
            return;
        }
        // The count starts with the entrance and lasts 1.6 s.
        QCOMPARE(k->retraso, 0.48);
        QCOMPARE(k->numero(0.48, false).texto(), alInicio);
        // At 1.0 the count has run for 0.52 of its 1.6 seconds and must still be short of the
        // target. At 0.48 + 1.6 = 2.08 it has to show the exact final text.
        QVERIFY(k->numero(1.0, false).valor < *numero);
        QCOMPARE(k->numero(0.48 + 1.6, false).texto(), alFinal);
        // The second argument asks for the static view, which shows the final text at any time,
        // even at 0, before the count would have begun.
        QCOMPARE(k->numero(0, true).texto(), alFinal);
    }

    // A list's sizes and which rows show at each step.
    void filasDeLista_data()
    {
        // `revelar` has three states, and an absent one behaves like true: rows come in one per
        // click. `paso` is the number of clicks and `visibles` how many rows they should have
        // brought in.
        QTest::addColumn<int>("n");
        QTest::addColumn<std::optional<bool>>("revelar");
        QTest::addColumn<int>("paso");
        QTest::addColumn<int>("visibles");
        QTest::addColumn<bool>("compacta");
        const std::optional<bool> ausente;
        // The list starts with no row showing, so row i needs i + 1 clicks. A comparison differs:
        // its first card is there from step 0.
        QTest::newRow("cinco, paso 0: solo el título") << 5 << ausente << 0 << 0 << false;
        QTest::newRow("cinco, paso 2") << 5 << ausente << 2 << 2 << false;
        QTest::newRow("revelar true, paso 5") << 5 << std::optional(true) << 5 << 5 << false;
        QTest::newRow("revelar false: todas") << 5 << std::optional(false) << 0 << 5 << false;
        // Five rows still have the roomy sizes and six are already compact. The choice depends on
        // the number of rows, not on how many are showing.
        QTest::newRow("seis: compacta") << 6 << ausente << 3 << 3 << true;
        QTest::newRow("ocho, sin revelar") << 8 << std::optional(false) << 0 << 8 << true;
    }

    void filasDeLista()
    {
        QFETCH(int, n);
        QFETCH(std::optional<bool>, revelar);
        QFETCH(int, paso);
        QFETCH(int, visibles);
        QFETCH(bool, compacta);
        Diapositiva d = diapositiva(Tipo::lista);
        d.items = items(n);
        d.revelar = revelar;
        const Maqueta m = VistaDiapositiva{d, paso}.maquetar(Entorno{});
        // Rows not yet revealed have their element too, only marked as not visible. That is why a
        // click never moves the rows already on the stage.
        QCOMPARE(m.elementos.size(), delEncabezado + n);
        QCOMPARE(Lista::compacta(n), compacta);
        int vistas = 0;
        const qreal espacio = compacta ? 26 : 40;
        // Holds the bottom of whatever stands above the next row. The first row adds its own extra
        // gap to the regular one: 24 + 40 = 64 under the heading, or 10 + 26 = 36 when compact.
        qreal y = m.elementos.first().caja.bottom() + (compacta ? 10 : 24);
        for (int i = 0; i < n; ++i) {
            const Elemento& el = m.elementos.at(delEncabezado + i);
            QVERIFY(el.entrada);
            vistas += el.entrada->visible;
            QCOMPARE(el.entrada->desde, QSizeF(-50, 0));
            // A revealed row starts with its click, so it has no delay of its own. Rows that
            // arrive with the slide follow one another: the third one enters at 0.3 + 0.12 × 2 =
            // 0.54.
            const double retraso = revelar.value_or(true) ? 0.0 : 0.3 + 0.12 * i;
            // qFuzzyCompare works relative to the size of its values and is of no use against 0,
            // which is the expected delay of revealed rows. Adding 1 to both sides avoids that;
            // the other tests that may expect 0 do the same.
            QVERIFY(qFuzzyCompare(1 + el.entrada->retraso, 1 + retraso));
            QVERIFY2(std::abs(el.caja.top() - (y + espacio)) < 0.01, qPrintable(QString::number(el.caja.top())));
            // A row is never lower than its badge, 62 or 76, however little text it has.
            QVERIFY(el.caja.height() >= (compacta ? 62 : 76));
            y = el.caja.bottom();
        }
        QCOMPARE(vistas, visibles);
        // The members are given by position: item, index, numbered, compact. Only the last one
        // matters for these sizes.
        const Lista::Fila fila{Item{}, 0, false, compacta};
        QCOMPARE(fila.insignia().tamano, compacta ? 62.0 : 76.0);
        QCOMPARE(fila.tamanoTitulo(), compacta ? 38.0 : 46.0);
        QCOMPARE(fila.tamanoTexto(), compacta ? 26.0 : 30.0);
    }

    void insigniaDeFila_data()
    {
        QTest::addColumn<bool>("numerada");
        QTest::addColumn<std::optional<QString>>("icono");
        QTest::addColumn<int>("indice");
        QTest::addColumn<std::optional<QString>>("texto");
        QTest::addColumn<std::optional<QString>>("simbolo");
        const std::optional<QString> nada;
        // The number wins over the icon. The index counts from 0 and the badge from 1, so index 2
        // shows 3.
        QTest::newRow("numerada ignora el icono") << true << std::optional(QStringLiteral("star")) << 2 << std::optional(QStringLiteral("3")) << nada;
        QTest::newRow("numerada, décima") << true << nada << 9 << std::optional(QStringLiteral("10")) << nada;
        QTest::newRow("sin icono: marca de visto") << false << nada << 0 << nada << std::optional(QStringLiteral("checkmark"));
        QTest::newRow("con icono") << false << std::optional(QStringLiteral("star")) << 0 << nada << std::optional(QStringLiteral("star"));
    }

    void insigniaDeFila()
    {
        QFETCH(bool, numerada);
        QFETCH(std::optional<QString>, icono);
        QFETCH(int, indice);
        QFETCH(std::optional<QString>, texto);
        QFETCH(std::optional<QString>, simbolo);
        const IconoTavro i = Lista::Fila{Item{QStringLiteral("x"), std::nullopt, icono}, indice, numerada, false}.insignia();
        // In each row exactly one of text and symbol is present, so comparing both also checks
        // that the badge does not carry the two at once.
        QCOMPARE(i.texto, texto);
        QCOMPARE(i.icono, simbolo);
        QCOMPARE(i.tipo, IconoTavro::Tipo::primario);
    }

    // A comparison's cards: which show at each step, when they enter, and their shared height.
    void tarjetasDeComparacion_data()
    {
        // `retrasos` has one entry per card, shown or not, since a hidden card already knows the
        // delay it will enter with.
        QTest::addColumn<std::optional<bool>>("revelar");
        QTest::addColumn<int>("paso");
        QTest::addColumn<QList<bool>>("visibles");
        QTest::addColumn<QList<double>>("retrasos");
        const std::optional<bool> ausente;
        // The first card comes with the slide, 0.35 after it. The others start with their own
        // click and so have no delay.
        QTest::newRow("paso 0: la primera") << ausente << 0 << QList<bool>{true, false, false} << QList<double>{0.35, 0, 0};
        QTest::newRow("paso 1") << std::optional(true) << 1 << QList<bool>{true, true, false} << QList<double>{0.35, 0, 0};
        QTest::newRow("paso 2: todas") << ausente << 2 << QList<bool>{true, true, true} << QList<double>{0.35, 0, 0};
        QTest::newRow("sin revelar: 0.2 s entre una y otra")
            << std::optional(false) << 0 << QList<bool>{true, true, true} << QList<double>{0.3, 0.5, 0.7};
    }

    void tarjetasDeComparacion()
    {
        QFETCH(std::optional<bool>, revelar);
        QFETCH(int, paso);
        QFETCH(QList<bool>, visibles);
        QFETCH(QList<double>, retrasos);
        Diapositiva d = diapositiva(Tipo::comparacion);
        d.revelar = revelar;
        // The second card has the most items and sets the height for the row; the third is empty,
        // to show that it is stretched to that same height.
        d.columnas = QList<Columna>{Columna{QStringLiteral("Antes"), items(2), std::nullopt, std::nullopt},
                                    Columna{QStringLiteral("Con Tavro"), items(4), true, QStringLiteral("sparkles")},
                                    Columna{QStringLiteral("Vacía"), {}, std::nullopt, std::nullopt}};
        const Maqueta m = VistaDiapositiva{d, paso}.maquetar(Entorno{});
        QCOMPARE(m.elementos.size(), delEncabezado + 3);
        // Three columns share 1640 less two gaps of 40, which gives 520 each, so the cards start
        // at 140, 700 and 1260.
        const qreal ancho = (1640 - 2 * 40) / 3.0;
        // The height the fullest card asks for by itself, at the width it gets in the row. All
        // three boxes are compared with it.
        const qreal alto = Comparacion::Tarjeta{d.columnas->at(1)}.alto(ancho, Entorno{});
        for (int a = 0; a < 3; ++a) {
            const Elemento& el = m.elementos.at(delEncabezado + a);
            QCOMPARE(el.entrada->visible, visibles[a]);
            QVERIFY(qFuzzyCompare(1 + el.entrada->retraso, 1 + retrasos[a]));
            QCOMPARE(el.entrada->desde, QSizeF(60, 0));
            // Side by side, sharing the width, 50 under the heading, all as tall as the tallest.
            QVERIFY(qFuzzyCompare(el.caja.left(), 140 + a * (ancho + 40)));
            QVERIFY(qFuzzyCompare(el.caja.width(), ancho));
            QVERIFY(qFuzzyCompare(el.caja.top(), m.elementos.first().caja.bottom() + 50));
            QVERIFY(qFuzzyCompare(el.caja.height(), alto));
        }
        // The empty card asks for its head only.
        QVERIFY(Comparacion::Tarjeta{d.columnas->at(2)}.alto(ancho, Entorno{}) < alto);
    }

    // Whether the column stands out decides both the symbol and the badge type, and an absent flag
    // counts as false. An icon of the item's own replaces the symbol only: the type still follows
    // the column, as the last row shows.
    void marcasDeTarjeta_data()
    {
        QTest::addColumn<std::optional<bool>>("destacada");
        QTest::addColumn<std::optional<QString>>("icono");
        QTest::addColumn<QString>("simbolo");
        QTest::addColumn<IconoTavro::Tipo>("tipo");
        const std::optional<QString> nada;
        QTest::newRow("destacada: visto, inverso") << std::optional(true) << nada << "checkmark" << IconoTavro::Tipo::inverso;
        QTest::newRow("otra: cruz, tonal") << std::optional<bool>() << nada << "close" << IconoTavro::Tipo::tonal;
        QTest::newRow("destacada false: cruz") << std::optional(false) << nada << "close" << IconoTavro::Tipo::tonal;
        QTest::newRow("icono propio") << std::optional(true) << std::optional(QStringLiteral("star")) << "star"
                                      << IconoTavro::Tipo::inverso;
    }

    void marcasDeTarjeta()
    {
        QFETCH(std::optional<bool>, destacada);
        QFETCH(std::optional<QString>, icono);
        QFETCH(QString, simbolo);
        QFETCH(IconoTavro::Tipo, tipo);
        // The column has no items of its own, since the card is asked about an item passed in
        // separately.
        const Comparacion::Tarjeta t{Columna{QStringLiteral("A"), {}, destacada, std::nullopt}};
        const IconoTavro i = t.icono(Item{QStringLiteral("x"), std::nullopt, icono});
        QCOMPARE(i.icono, std::optional(simbolo));
        QCOMPARE(i.tipo, tipo);
        QCOMPARE(i.tamano, 44.0);
    }

    // The timeline: the accent line's width and the milestones shown at each step.
    void progresoDeLinea_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<std::optional<bool>>("revelar");
        QTest::addColumn<int>("paso");
        QTest::addColumn<qreal>("fraccion");
        QTest::addColumn<int>("visibles");
        const std::optional<bool> ausente;
        // The line ends at the centre of the current milestone's slot, (paso + 0.5) / n of the
        // width. With four milestones step 0 gives 1/8, or 205 of 1640, and step 3 gives 7/8, or
        // 1435.
        QTest::newRow("cuatro, paso 0: 1/8") << 4 << ausente << 0 << 1.0 / 8 << 1;
        QTest::newRow("cuatro, paso 3: 7/8") << 4 << ausente << 3 << 7.0 / 8 << 4;
        // A step beyond the last milestone is held at the last one, so the line stays within its
        // track.
        QTest::newRow("cuatro, paso 9: no pasa del último") << 4 << std::optional(true) << 9 << 7.0 / 8 << 4;
        QTest::newRow("sin revelar: hasta el último") << 4 << std::optional(false) << 0 << 7.0 / 8 << 4;
        QTest::newRow("uno: la mitad") << 1 << ausente << 0 << 0.5 << 1;
        QTest::newRow("ninguno: la mitad") << 0 << ausente << 0 << 0.5 << 0;
        // Without reveal the line goes to the last index, n − 1, which is −1 when there are no
        // milestones. The width must then be 0 and not negative.
        QTest::newRow("ninguno sin revelar: paso −1 da 0") << 0 << std::optional(false) << 0 << 0.0 << 0;
    }

    void progresoDeLinea()
    {
        QFETCH(int, n);
        QFETCH(std::optional<bool>, revelar);
        QFETCH(int, paso);
        QFETCH(qreal, fraccion);
        QFETCH(int, visibles);
        Diapositiva d = diapositiva(Tipo::linea);
        d.revelar = revelar;
        d.hitos = QList<Hito>();
        for (int i = 0; i < n; ++i)
            d.hitos->append(Hito{QStringLiteral("%1").arg(2020 + i), QStringLiteral("Hito %1").arg(i + 1), std::nullopt, std::nullopt,
                                 std::nullopt});
        const Linea linea{d, paso};
        // `mostrado` turns the step and the reveal setting into the index the line runs to, and
        // the width is worked out from it. Both sides add 1 because the expected width may be 0.
        QVERIFY(qFuzzyCompare(1 + Linea::anchoProgreso(n, linea.mostrado(), 1640), 1 + fraccion * 1640));
        // Track, accent line, then one column per milestone, each a slot wide, side by side.
        const Maqueta m = VistaDiapositiva{d, paso}.maquetar(Entorno{});
        // The track and the accent line are there even with no milestones, so the columns begin
        // two places after the heading.
        QCOMPARE(m.elementos.size(), delEncabezado + 2 + n);
        const QRectF pista = m.elementos.at(delEncabezado).caja;
        QCOMPARE(pista.width(), 1640.0);
        QCOMPARE(pista.height(), 6.0);
        int vistos = 0;
        for (int i = 0; i < n; ++i) {
            const Elemento& el = m.elementos.at(delEncabezado + 2 + i);
            vistos += el.entrada->visible;
            // Unlike in a list, the delays do not depend on `revelar`: the first milestone has 0.5
            // and the rest 0.15 in either mode.
            QCOMPARE(el.entrada->retraso, i == 0 ? 0.5 : 0.15);
            QCOMPARE(el.entrada->desde, QSizeF(0, 30));
            // Four milestones get 410 each and start at 140, 550, 960 and 1370. The division by
            // `n` is only reached when there is at least one.
            QVERIFY(qFuzzyCompare(el.caja.left(), 140 + i * 1640.0 / n));
            QVERIFY(qFuzzyCompare(el.caja.width(), 1640.0 / n));
            // The columns hang from the track: its centre has to lie 150 below the top of each of
            // them, so moving one means moving the other.
            QVERIFY(qFuzzyCompare(pista.center().y(), el.caja.top() + 150));
        }
        QCOMPARE(vistos, visibles);
    }

    void insigniaDeHito_data()
    {
        QTest::addColumn<std::optional<bool>>("destacado");
        QTest::addColumn<std::optional<QString>>("icono");
        QTest::addColumn<QString>("simbolo");
        QTest::addColumn<qreal>("tamano");
        QTest::addColumn<IconoTavro::Tipo>("tipo");
        const std::optional<QString> nada;
        // Standing out changes three things together: the symbol, the size and the type. An icon
        // of the milestone's own changes only the symbol, so the `flag` row keeps 68 and the tonal
        // type.
        QTest::newRow("destacado: estrellas, 84") << std::optional(true) << nada << "sparkles" << 84.0 << IconoTavro::Tipo::primario;
        QTest::newRow("otro: reloj, 68") << std::optional<bool>() << nada << "time" << 68.0 << IconoTavro::Tipo::tonal;
        QTest::newRow("icono propio") << std::optional(false) << std::optional(QStringLiteral("flag")) << "flag" << 68.0
                                      << IconoTavro::Tipo::tonal;
    }

    void insigniaDeHito()
    {
        QFETCH(std::optional<bool>, destacado);
        QFETCH(std::optional<QString>, icono);
        QFETCH(QString, simbolo);
        QFETCH(qreal, tamano);
        QFETCH(IconoTavro::Tipo, tipo);
        // The members are given by position, with the highlight fourth and the icon fifth. The
        // year and the title are fillers that the badge does not depend on here.
        const IconoTavro i = Linea::insignia(Hito{QStringLiteral("2024"), QStringLiteral("x"), std::nullopt, destacado, icono});
        QCOMPARE(i.icono, std::optional(simbolo));
        QCOMPARE(i.tamano, tamano);
        QCOMPARE(i.tipo, tipo);
    }

    // The closing slide's mark, by the package's brand pictures.
    void marcaDeCierre_data()
    {
        QTest::addColumn<bool>("conPaquete");
        QTest::addColumn<bool>("isotipo");
        QTest::addColumn<bool>("logotipo");
        QTest::addColumn<bool>("imagotipo");
        QTest::addColumn<FirmaMarca>("esperada");
        // In these rows the symbol comes first if the brand has a picture of it, then the combined
        // mark, then the wordmark. With no pictures, or no package at all, the choice falls back
        // to the symbol.
        QTest::newRow("sin paquete: el símbolo") << false << false << false << false << FirmaMarca::isotipo;
        QTest::newRow("solo logotipo") << true << false << true << false << FirmaMarca::logotipo;
        QTest::newRow("logotipo e imagotipo: el combinado") << true << false << true << true << FirmaMarca::imagotipo;
        QTest::newRow("con isotipo: el símbolo") << true << true << true << true << FirmaMarca::isotipo;
        QTest::newRow("ninguna: el símbolo") << true << false << false << false << FirmaMarca::isotipo;
    }

    void marcaDeCierre()
    {
        QFETCH(bool, conPaquete);
        QFETCH(bool, isotipo);
        QFETCH(bool, logotipo);
        QFETCH(bool, imagotipo);
        QFETCH(FirmaMarca, esperada);
        Paquete p;
        if (isotipo)
            p.show.marca.isotipo = QStringLiteral("a.png");
        if (logotipo)
            p.show.marca.logotipo = QStringLiteral("b.png");
        if (imagotipo)
            p.show.marca.imagotipo = QStringLiteral("c.png");
        Entorno e;
        // `Entorno` only gets a pointer here, so `p` has to outlive `e`; both last until the end
        // of the test. A null pointer stands for a slide shown without a package.
        e.paquete = conPaquete ? &p : nullptr;
        QCOMPARE(Cierre{diapositiva(Tipo::cierre)}.marcaElegida(e), esperada);
        Diapositiva d = diapositiva(Tipo::cierre);
        // A mark set on the slide itself goes before anything the package offers, and it is
        // checked against each combination of pictures. `ninguna` is such a choice, not the lack
        // of one.
        d.marca = FirmaMarca::ninguna;
        QCOMPARE(Cierre{d}.marcaElegida(e), FirmaMarca::ninguna);
    }

    // The links: a centred row of chips 0.12 s apart from 1.1 s; none without links.
    void enlacesDeCierre_data()
    {
        QTest::addColumn<std::optional<QStringList>>("enlaces");
        QTest::newRow("sin enlaces") << std::optional<QStringList>();
        // A list that is there but empty must give the same slide as an absent one: no chips and
        // no space kept for them.
        QTest::newRow("lista vacía") << std::optional(QStringList());
        QTest::newRow("tres") << std::optional(QStringList{QStringLiteral("tavro.ai"), QStringLiteral("@tavro"), QStringLiteral("hola@tavro.ai")});
    }

    void enlacesDeCierre()
    {
        QFETCH(std::optional<QStringList>, enlaces);
        Diapositiva d = diapositiva(Tipo::cierre, QStringLiteral("Gracias"));
        d.subtitulo = QStringLiteral("¿Preguntas?");
        d.enlaces = enlaces;
        const Maqueta m = VistaDiapositiva{d, 0}.maquetar(Entorno{});
        const int n = int(enlaces.value_or(QStringList()).size());
        // Three elements come before the chips: the mark, the title, which is written in, and the
        // subtitle, which enters. The mark is there although no package is given.
        QCOMPARE(m.elementos.size(), 3 + n);
        // The column stands in the middle of the stage.
        const qreal arriba = m.elementos.first().caja.top();
        // With links the last element is a chip, so the row of chips counts as part of the column
        // that is centred; without them the column ends at the subtitle.
        const qreal abajo = m.elementos.last().caja.bottom();
        QVERIFY2(std::abs((arriba + abajo) / 2 - 540) < 0.5, qPrintable(QStringLiteral("%1 %2").arg(arriba).arg(abajo)));
        QCOMPARE(m.elementos.at(1).escritura->retraso, 0.3);
        QCOMPARE(m.elementos.at(2).entrada->retraso, 0.8);
        // Index 3 exists only when there are links.
        if (n == 0)
            return;
        const QRectF primera = m.elementos.at(3).caja;
        const QRectF ultima = m.elementos.last().caja;
        // The row is centred as a whole on the middle of the stage, 1920 / 2 = 960, measured from
        // the left edge of its first chip to the right edge of its last.
        QVERIFY(std::abs((primera.left() + ultima.right()) / 2 - 960) < 0.5);
        QVERIFY(qFuzzyCompare(primera.top() - m.elementos.at(2).caja.bottom(), 44.0 + 20));
        for (int i = 0; i < n; ++i) {
            const Elemento& el = m.elementos.at(3 + i);
            // The chips follow the subtitle, which enters at 0.8: with three links they come in at
            // 1.1, 1.22 and 1.34.
            QVERIFY(qFuzzyCompare(el.entrada->retraso, 1.1 + 0.12 * i));
            if (i > 0)
                QVERIFY(qFuzzyCompare(el.caja.left() - m.elementos.at(2 + i).caja.right(), 24.0));
        }
    }

    // The question's grid of options and the marked answer.
    void opcionesDePregunta_data()
    {
        // `respuesta` is an index from 0, and `marcada` is the option that should be marked, with
        // −1 for none.
        QTest::addColumn<int>("n");
        QTest::addColumn<std::optional<qint64>>("respuesta");
        QTest::addColumn<int>("paso");
        QTest::addColumn<QList<int>>("filas");
        QTest::addColumn<int>("marcada");
        const std::optional<qint64> sin;
        QTest::newRow("dos: dos columnas") << 2 << sin << 0 << QList<int>{2} << -1;
        QTest::newRow("tres: tres columnas") << 3 << sin << 0 << QList<int>{3} << -1;
        // Three options share one row, but four and five go back to two columns, so the number of
        // columns does not simply grow with the options.
        QTest::newRow("cuatro: dos y dos") << 4 << sin << 0 << QList<int>{2, 2} << -1;
        QTest::newRow("cinco: 2, 2 y 1") << 5 << sin << 0 << QList<int>{2, 2, 1} << -1;
        QTest::newRow("respuesta 1, paso 0: nada marcado") << 3 << std::optional<qint64>(1) << 0 << QList<int>{3} << -1;
        // The answer is marked from the first click on. At step 0 it stays hidden, and an index
        // beyond the options marks nothing at any step.
        QTest::newRow("respuesta 1, paso 1: la B") << 3 << std::optional<qint64>(1) << 1 << QList<int>{3} << 1;
        QTest::newRow("respuesta fuera: nada") << 3 << std::optional<qint64>(7) << 1 << QList<int>{3} << -1;
    }

    void opcionesDePregunta()
    {
        QFETCH(int, n);
        QFETCH(std::optional<qint64>, respuesta);
        QFETCH(int, paso);
        QFETCH(QList<int>, filas);
        QFETCH(int, marcada);
        Diapositiva d = diapositiva(Tipo::pregunta);
        d.pregunta = QStringLiteral("¿Cuál es la capital de Puerto Rico?");
        d.opciones = QStringList();
        for (int i = 0; i < n; ++i)
            d.opciones->append(QStringLiteral("Opción %1").arg(i + 1));
        d.respuesta = respuesta;
        const Pregunta pregunta{d, paso};
        QCOMPARE(pregunta.texto(), *d.pregunta);
        const Maqueta m = VistaDiapositiva{d, paso}.maquetar(Entorno{});
        // The slide has a title as well, but the question takes the heading's place, so there is
        // one element before the options and not two.
        QCOMPARE(m.elementos.size(), 1 + n);
        QList<int> porFila;
        qreal y = -1;
        const int cols = Pregunta::columnas(n);
        // Two columns give (1640 − 30) / 2 = 805 each, with the second starting at 975. Three give
        // (1640 − 60) / 3 ≈ 526.7.
        const qreal ancho = (1640 - 30 * (cols - 1)) / qreal(cols);
        for (int i = 0; i < n; ++i) {
            const Elemento& el = m.elementos.at(1 + i);
            // Rows are told apart by the centres of the options, with 1 to spare for rounding, and
            // not by their tops as in the figures' grid.
            if (el.caja.center().y() > y + 1) {
                y = el.caja.center().y();
                porFila.append(0);
            }
            ++porFila.last();
            QVERIFY(qFuzzyCompare(el.caja.width(), ancho));
            QVERIFY(qFuzzyCompare(el.caja.left(), 140 + (i % cols) * (ancho + 30)));
            QVERIFY(qFuzzyCompare(el.entrada->retraso, 0.7 + 0.12 * i));
            // Asked for every option, not only the expected one, so a second mark would fail too.
            // With −1 no index matches and all must be unmarked.
            QCOMPARE(pregunta.marcada(i), i == marcada);
        }
        QCOMPARE(porFila, filas);
        QVERIFY(m.elementos.at(1).caja.top() >= m.elementos.first().caja.bottom() + 60 - 0.01);
    }

    void letrasDeOpciones_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<QString>("letra");
        QTest::newRow("primera") << 0 << "A";
        QTest::newRow("segunda") << 1 << "B";
        QTest::newRow("vigésimo sexta") << 25 << "Z";
        // The letter is the character that many places after A, with no wrap to AA: 26 places on,
        // right after Z, comes [.
        QTest::newRow("vigésimo séptima: el carácter tras la Z") << 26 << "[";
    }

    void letrasDeOpciones()
    {
        QFETCH(int, i);
        QFETCH(QString, letra);
        QCOMPARE(Pregunta::letra(i), letra);
    }

    // Without options the question alone, large, centred in the middle of the stage.
    void preguntaSinOpciones_data()
    {
        QTest::addColumn<std::optional<QString>>("pregunta");
        QTest::addColumn<std::optional<QString>>("titulo");
        QTest::addColumn<QString>("texto");
        const std::optional<QString> nada;
        // When both are given the question wins, and the title only stands in for a missing one.
        QTest::newRow("pregunta") << std::optional(QStringLiteral("¿Listos?")) << std::optional(QStringLiteral("T")) << "¿Listos?";
        QTest::newRow("sin pregunta: el título") << nada << std::optional(QStringLiteral("T")) << "T";
        QTest::newRow("sin ninguna: vacía") << nada << nada << "";
    }

    void preguntaSinOpciones()
    {
        QFETCH(std::optional<QString>, pregunta);
        QFETCH(std::optional<QString>, titulo);
        QFETCH(QString, texto);
        // Built by hand because `diapositiva` would set a title, and the last row needs a slide
        // with neither title nor question.
        Diapositiva d;
        d.tipo = Tipo::pregunta;
        d.pregunta = pregunta;
        d.titulo = titulo;
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the comma in `{d, 0}` would split the macro's arguments.
        QCOMPARE((Pregunta{d, 0}.texto()), texto);
        const Maqueta m = VistaDiapositiva{d, 0}.maquetar(Entorno{});
        // Even with nothing to say the slide keeps its one element. Its height is still checked
        // against the middle of the stage, but the horizontal centre only when there is text.
        QCOMPARE(m.elementos.size(), 1);
        const Elemento& el = m.elementos.first();
        QVERIFY(el.escritura);
        QCOMPARE(el.escritura->retraso, 0.1);
        QVERIFY(std::abs(el.caja.center().y() - 540) < 0.5);
        if (!texto.isEmpty())
            QVERIFY(std::abs(el.caja.center().x() - 960) < 0.5);
    }

    // What a click brings in enters from when the click comes, not from when the slide came.
    void entradaPorPaso_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<std::optional<bool>>("revelar");
        // For each element after the heading, the step whose arrival its entrance is timed from; 0
        // means the arrival of the slide itself.
        QTest::addColumn<QList<qint64>>("pasos");
        // Row 0 waits for click 1 because a list opens with its title alone, while the first card
        // of a comparison and the first milestone come with the slide and so begin at 0.
        QTest::newRow("lista: fila i con el clic i + 1") << int(Tipo::lista) << std::optional<bool>() << QList<qint64>{1, 2, 3};
        QTest::newRow("lista sin revelar") << int(Tipo::lista) << std::optional(false) << QList<qint64>{0, 0, 0};
        QTest::newRow("comparación: tarjeta a con el clic a") << int(Tipo::comparacion) << std::optional<bool>() << QList<qint64>{0, 1, 2};
        // The accent line keeps the slide's clock: a click carries it on from where it stands.
        QTest::newRow("línea: la pista, su avance y cada hito") << int(Tipo::linea) << std::optional<bool>()
                                                               << QList<qint64>{0, 0, 0, 1, 2};
    }

    void entradaPorPaso()
    {
        QFETCH(int, tipo);
        QFETCH(std::optional<bool>, revelar);
        QFETCH(QList<qint64>, pasos);
        Diapositiva d = diapositiva(Tipo(tipo));
        d.revelar = revelar;
        // All three lists are filled whatever the type, so one body serves each row of the table;
        // the type decides which of them is laid out.
        d.items = items(3);
        d.columnas = QList<Columna>{Columna{QStringLiteral("A"), items(1), {}, {}}, Columna{QStringLiteral("B"), items(1), {}, {}},
                                    Columna{QStringLiteral("C"), items(1), {}, {}}};
        d.hitos = QList<Hito>{Hito{QStringLiteral("1"), QStringLiteral("a"), {}, {}, {}}, Hito{QStringLiteral("2"), QStringLiteral("b"), {}, {}, {}},
                              Hito{QStringLiteral("3"), QStringLiteral("c"), {}, {}, {}}};
        const Maqueta m = VistaDiapositiva{d, 2}.maquetar(Entorno{});
        QList<qint64> r;
        // Skips the heading, which is not part of the expected steps. For the timeline this leaves
        // the track and the accent line ahead of the milestones, hence five values.
        for (int i = delEncabezado; i < m.elementos.size(); ++i)
            r.append(m.elementos.at(i).paso);
        QCOMPARE(r, pasos);
    }

    // A row that comes with step 1 is still hidden the moment the click comes, and in place a
    // little later; the rows before it stay in place.
    void filaEntraConSuClic()
    {
        Diapositiva d = diapositiva(Tipo::lista);
        d.items = items(2);
        auto paquete = std::make_shared<Paquete>();
        paquete->show.diapositivas = {d};
        EstadoEscenario es;
        es.paquete = paquete;
        es.paso = 2;
        // Holds the moment each step arrived, indexed by step: steps 0 and 1 came at 0 and step 2
        // at 100. The first row belongs to step 1 and the second to step 2, so at 100 only the
        // second is starting its entrance.
        es.llegadas = {0, 0, 100};
        const Maqueta m = VistaDiapositiva{d, 2}.maquetar(Entorno{});
        const QRect primera = m.elementos.at(delEncabezado).caja.toAlignedRect();
        const QRect segunda = m.elementos.at(delEncabezado + 1).caja.toAlignedRect();
        // Counts the sampled pixels in a box that differ from the background, looking at every
        // third one in both directions. Zero means that nothing shows at any of the samples.
        auto tinta = [&](double ahora, const QRect& r) {
            // The image has the stage's own size, so the boxes of the layout can be used as pixel
            // positions without scaling.
            QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&img);
            pintarEscenario(p, QSizeF(img.size()), es, ahora, nullptr, true);
            // The painter is closed before the image is read, so that everything drawn is in the
            // pixels by then.
            p.end();
            // The corner lies outside both row boxes and stands for the background, so the check
            // does not depend on which colour the theme gives it.
            const QColor fondo = img.pixelColor(5, 5);
            int distintos = 0;
            for (int y = r.top(); y <= r.bottom(); y += 3)
                for (int x = r.left(); x <= r.right(); x += 3)
                    distintos += img.pixelColor(x, y) != fondo;
            return distintos;
        };
        // At 100 the second row's click has just come and nothing of it may show, while the first
        // has been in place since long before. Two seconds later the second must be visible.
        QCOMPARE(tinta(100, segunda), 0);
        QVERIFY(tinta(100, primera) > 0);
        QVERIFY(tinta(102, segunda) > 0);
    }

    // PNGs to look at, in the light and dark looks.
    void capturas()
    {
        // Each case has the name used in its file, the slide and the step to paint it at. The
        // first one is used again at the end of the test, so it has to remain a slide with figures
        // that count.
        QList<std::pair<QString, std::pair<Diapositiva, qint64>>> casos;
        {
            Diapositiva d = diapositiva(Tipo::cifras, QStringLiteral("El trimestre en cifras"));
            d.subtitulo = QStringLiteral("Resultados de octubre a diciembre");
            Cifra a = cifra(12.5, QStringLiteral("Ingresos"));
            a.prefijo = QStringLiteral("$");
            a.sufijo = QStringLiteral("M");
            d.cifras = QList<Cifra>{a, cifra(48200, QStringLiteral("Usuarios activos"))};
            casos.append({QStringLiteral("cifras-2"), {d, 0}});
            QList<Cifra> siete;
            // The half steps alternate whole and fractional values, 1000, 2000.5, 3001, so the
            // picture has numbers with and without a decimal side by side.
            for (int i = 0; i < 7; ++i)
                siete.append(cifra(1000 * (i + 1) + 0.5 * i, QStringLiteral("Cifra %1").arg(i + 1)));
            // The last figure swaps its number for text; the number is removed so that only one
            // kind of value is set.
            siete[6].numero.reset();
            siete[6].textoValor = QStringLiteral("Q3");
            d.cifras = siete;
            d.subtitulo.reset();
            casos.append({QStringLiteral("cifras-7"), {d, 0}});
        }
        {
            Diapositiva d = diapositiva(Tipo::lista, QStringLiteral("Tres pasos para empezar"));
            d.items = items(4);
            (*d.items)[1].icono = QStringLiteral("star");
            // All four rows are showing, since row i comes with click i + 1. The compact case
            // below needs step 7 for its seven rows in the same way.
            casos.append({QStringLiteral("lista"), {d, 4}});
            d.numerada = true;
            d.items = items(7);
            casos.append({QStringLiteral("lista-numerada-compacta"), {d, 7}});
        }
        {
            Diapositiva d = diapositiva(Tipo::comparacion, QStringLiteral("Antes y después"));
            QList<Item> conTavro = items(3);
            conTavro[2].icono = QStringLiteral("flash");
            d.columnas = QList<Columna>{Columna{QStringLiteral("Antes"), items(3), std::nullopt, QStringLiteral("time")},
                                        Columna{QStringLiteral("Con Tavro"), conTavro, true, QStringLiteral("sparkles")},
                                        Columna{QStringLiteral("Otros"), items(1), std::nullopt, std::nullopt}};
            casos.append({QStringLiteral("comparacion"), {d, 2}});
        }
        {
            Diapositiva d = diapositiva(Tipo::linea, QStringLiteral("Cómo llegamos aquí"));
            d.hitos = QList<Hito>{
                Hito{QStringLiteral("2019"), QStringLiteral("La idea"), QStringLiteral("Un prototipo en un fin de semana"), std::nullopt,
                     std::nullopt},
                Hito{QStringLiteral("2021"), QStringLiteral("Primeros clientes"), QStringLiteral("Tres estudios en San Juan"), true,
                     std::nullopt},
                Hito{QStringLiteral("2023"), QStringLiteral("Tavro Console"), std::nullopt, std::nullopt, QStringLiteral("desktop")},
                Hito{QStringLiteral("2026"), QStringLiteral("Presentaciones"), QStringLiteral("Que se escriben solas"), std::nullopt,
                     std::nullopt}};
            // At step 1 two of the four milestones are showing, and the accent line reaches the
            // centre of the second, 3/8 of the track.
            casos.append({QStringLiteral("linea-paso-1"), {d, 1}});
        }
        {
            Diapositiva d = diapositiva(Tipo::cierre, QStringLiteral("Gracias"));
            d.subtitulo = QStringLiteral("¿Preguntas?");
            d.enlaces = QStringList{QStringLiteral("tavro.ai"), QStringLiteral("@tavro"), QStringLiteral("hola@tavro.ai")};
            casos.append({QStringLiteral("cierre"), {d, 0}});
        }
        {
            Diapositiva d = diapositiva(Tipo::pregunta);
            d.pregunta = QStringLiteral("¿Qué parte de la presentación escribe Tavro por ti?");
            d.resaltar = QStringList{QStringLiteral("Tavro")};
            d.opciones = QStringList{QStringLiteral("Solo los títulos"), QStringLiteral("Todo, a partir de una idea"),
                                     QStringLiteral("Las notas del presentador"), QStringLiteral("Nada")};
            // Index 1 is the second option. It is painted at step 1, because at step 0 no answer
            // is marked yet.
            d.respuesta = 1;
            casos.append({QStringLiteral("pregunta-respuesta"), {d, 1}});
        }
        QDir().mkpath(QStringLiteral(TAVRO_CAPTURAS));
        for (const QString& tema : {QStringLiteral("claro"), QStringLiteral("oscuro")}) {
            for (const auto& [nombre, caso] : casos) {
                auto p = std::make_shared<Paquete>();
                p->show.marca.tema = tema;
                p->show.diapositivas = {caso.first};
                // Static and at a late time, so the picture shows the slide complete, with no
                // entrance or count under way.
                const QImage img = pintar(p, caso.second, true, 100);
                const QString falla = revisarCaptura(img, p);
                // The picture is checked before it is saved, and a failure leaves the test at
                // once: the failing picture is not written and the cases after it are not painted.
                // The message names the case and the look.
                QVERIFY2(falla.isEmpty(), qPrintable(nombre + u'-' + tema + QStringLiteral(": ") + falla));
                QVERIFY(img.save(QStringLiteral(TAVRO_CAPTURAS "/tipo-%1-%2.png").arg(nombre, tema)));
            }
        }
        // Half-way through the count: the figures are there, not yet at their final digits.
        auto p = std::make_shared<Paquete>();
        p->show.diapositivas = {casos.first().second.first};
        // At 1.0 both figures are still counting: the first runs from 0.3 to 1.9 and the second
        // from 0.48 to 2.08.
        const QImage contando = pintar(p, 0, false, 1.0);
        const QImage contadas = pintar(p, 0, true, 100);
        QVERIFY(tintaTotal(contando, p) > 0);
        // The two pictures show the same slide and package, so a difference can only come from the
        // animation not being over. The check before it rules out that the first one is merely
        // blank.
        QVERIFY(contando != contadas);
        QVERIFY(contando.save(QStringLiteral(TAVRO_CAPTURAS "/tipo-cifras-2-contando.png")));
    }
};

// Supplies `main` for this one class, so another test class needs an executable of its own. The
// moc output comes last because it needs the complete class defined above.
QTEST_MAIN(PruebaTiposDiapositiva)
#include "PruebaTiposDiapositiva.moc"
