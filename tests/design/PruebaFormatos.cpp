/*
 * Checks the arithmetic and wording behind the training screens without painting them: text for
 * times and percentages, the phase a run is in, the fraction done, and the sizes of ring, tabs,
 * chart and columns. Most tests call free or static functions on tables of input and expected
 * output, so a row can be added without touching the test body. Those on progress build a Progreso
 * with the progreso helper and fill in further fields as needed. The line selection test is the
 * exception, as it needs a shown widget and real events. The default locale is shared state, fixed
 * once at the start.
 */
#include "design/Avance.h"
#include "design/Curva.h"
#include "design/Familias.h"
#include "design/Formatos.h"
#include "design/LineasAjustadas.h"
#include "design/PestanasGota.h"
#include "design/Puntos.h"
#include "design/Resumen.h"
#include "design/Tokens.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QMouseEvent>
#include <QTest>

// Test columns are stored by metatype, so these types have to be known to it before addColumn and
// QFETCH can carry them.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(Disposicion)

namespace {

// Sets just the phase and the step counts; other fields keep the defaults of Progreso, and a test
// that needs them assigns them afterwards.
Progreso progreso(const Fase& fase, qint64 paso = 0, qint64 total = 0)
{
    Progreso p;
    p.fase = fase;
    p.paso = paso;
    p.total = total;
    return p;
}

// Built on use: the phase constants live in another library's statics.
QList<Fase> tres()
{
    return {Fase::cargando, Fase::entrenando, Fase::listo};
}

} // namespace

class PruebaFormatos : public QObject {
    Q_OBJECT
private slots:
    // The expected texts use a comma for thousands and a point for decimals; fixing the locale
    // keeps them independent of the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void lapso_data()
    {
        QTest::addColumn<std::optional<qint64>>("segundos");
        QTest::addColumn<QString>("esperado");
        // A missing value and a negative one share the dash, while zero is a real time and reads 0
        // s.
        QTest::newRow("sin valor") << std::optional<qint64>() << "—";
        QTest::newRow("negativo") << std::optional<qint64>(-1) << "—";
        QTest::newRow("cero") << std::optional<qint64>(0) << "0 s";
        QTest::newRow("59") << std::optional<qint64>(59) << "59 s";
        // The form changes at 60 and at 3600 seconds. 125 is 2 × 60 + 5, with the seconds padded
        // to two digits; 3725 is 3600 + 125 and reads 1 h 2 min, its last 5 seconds dropped. Hours
        // are the largest unit, so a day stays 24 h.
        QTest::newRow("60") << std::optional<qint64>(60) << "1:00";
        QTest::newRow("125") << std::optional<qint64>(125) << "2:05";
        QTest::newRow("3599") << std::optional<qint64>(3599) << "59:59";
        QTest::newRow("3600") << std::optional<qint64>(3600) << "1 h 0 min";
        QTest::newRow("3725") << std::optional<qint64>(3725) << "1 h 2 min";
        QTest::newRow("un dia") << std::optional<qint64>(86400) << "24 h 0 min";
    }
    void lapso()
    {
        QFETCH(std::optional<qint64>, segundos);
        QFETCH(QString, esperado);
        QCOMPARE(formatearLapso(segundos), esperado);
    }

    void porcentaje_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<std::optional<double>>("valor");
        QTest::addColumn<int>("decimales");
        QTest::addColumn<QString>("esperado");
        // The input is a fraction, so 0.123 becomes 12% and 12.5 becomes 1,250%: there is no upper
        // limit here. Separators and the space before the sign follow the locale, and that space
        // is a non-breaking one, so a plain space would not match.
        QTest::newRow("sin valor") << "en_US" << std::optional<double>() << 2 << "—";
        QTest::newRow("cero decimales") << "en_US" << std::optional<double>(0.123) << 0 << "12%";
        QTest::newRow("un decimal") << "en_US" << std::optional<double>(1.0) << 1 << "100.0%";
        QTest::newRow("medio") << "en_US" << std::optional<double>(0.5) << 1 << "50.0%";
        QTest::newRow("miles") << "en_US" << std::optional<double>(12.5) << 0 << "1,250%";
        QTest::newRow("español") << "es_PR" << std::optional<double>(0.5) << 1 << "50.0\u00A0%";
        QTest::newRow("español de España") << "es_ES" << std::optional<double>(0.1234) << 1 << "12,3\u00A0%";
    }
    void porcentaje()
    {
        QFETCH(QString, idioma);
        QFETCH(std::optional<double>, valor);
        QFETCH(int, decimales);
        QFETCH(QString, esperado);
        QLocale::setDefault(QLocale(idioma));
        QCOMPARE(formatearPorcentaje(valor, decimales), esperado);
        // Back to the locale set in initTestCase, since later tests expect texts such as 5,100 /
        // 7,464.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void lineasQueCaben()
    {
        // The counts agree with 16 pixels a line: 15 holds none and 160 holds ten. A negative
        // height gives 0, not a negative count.
        QCOMPARE(LineasAjustadas::cuantasCaben(15), 0);
        QCOMPARE(LineasAjustadas::cuantasCaben(160), 10);
        QCOMPARE(LineasAjustadas::cuantasCaben(-5), 0);
        QCOMPARE(LineasAjustadas::opacidadLinea(0), 1.0);
        QVERIFY(std::abs(LineasAjustadas::opacidadLinea(9) - 0.46) < 1e-9);
        QCOMPARE(LineasAjustadas::opacidadLinea(30), 0.35);
    }

    void lineasSeSeleccionanYCopian()
    {
        LineasAjustadas l({QStringLiteral("  uno\t"), QStringLiteral("dos"), QStringLiteral("tres"), QStringLiteral("cuatro")}, tintaPrincipal());
        // Three lines take 48 of the 50 pixels, so the fourth is not shown and must stay out of
        // the selection even when the drag ends at the bottom.
        l.resize(300, 50); // three lines fit
        l.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l));
        QVERIFY(l.textoSeleccionado().isEmpty());
        QTest::mousePress(&l, Qt::LeftButton, {}, QPoint(10, 8));
        // Built by hand so that it carries the left button as held down, which makes the move a
        // drag. sendEvent delivers it at once, before the release that follows.
        QMouseEvent mover(QEvent::MouseMove, QPointF(10, 45), l.mapToGlobal(QPointF(10, 45)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&l, &mover);
        QTest::mouseRelease(&l, Qt::LeftButton, {}, QPoint(10, 45));
        QCOMPARE(l.textoSeleccionado(), QStringLiteral("uno\ndos\ntres")); // trimmed, only what shows
        QTest::keyClick(&l, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("uno\ndos\ntres"));
        // A selection refers to the old lines, so replacing them has to clear it; otherwise a copy
        // could take text the user never marked.
        l.setLineas({QStringLiteral("otra")});
        QVERIFY(l.textoSeleccionado().isEmpty());
    }

    void indiceFase_data()
    {
        QTest::addColumn<QString>("fase");
        QTest::addColumn<int>("paso");
        QTest::addColumn<int>("total");
        QTest::addColumn<QStringList>("fases");
        QTest::addColumn<int>("esperado");
        const QStringList tres{"cargando", "entrenando", "listo"};
        // An error is not a phase of the list, so the place where it happened is worked out from
        // the steps: none taken points to loading, and 5 of 10 to training.
        QTest::newRow("error al cargar") << "error" << 0 << 0 << tres << 0;
        QTest::newRow("error entrenando") << "error" << 5 << 10 << tres << 1;
        QTest::newRow("error al final sin calibrar") << "error" << 10 << 10 << tres << 1;
        // With the steps complete, the failure belongs to calibration if the list has it. Without
        // it, as in the row above, training is the last match.
        QTest::newRow("error al final con calibrar") << "error" << 10 << 10 << QStringList{"cargando", "entrenando", "calibrando"} << 2;
        // 0 is also the answer for an empty list, so it does not prove that an element exists
        // there.
        QTest::newRow("lista vacia") << "error" << 5 << 10 << QStringList{} << 0;
        QTest::newRow("evaluando listada") << "evaluando" << 9 << 10 << QStringList{"cargando", "entrenando", "evaluando"} << 2;
        // A phase missing from the list is placed by its steps, just as an error is: 3 of 10 falls
        // on training.
        QTest::newRow("fase ausente") << "probando" << 3 << 10 << tres << 1;
        QTest::newRow("nada encaja") << "error" << 3 << 10 << QStringList{"cargando", "listo"} << 0;
    }
    void indiceFase()
    {
        QFETCH(QString, fase);
        QFETCH(int, paso);
        QFETCH(int, total);
        QFETCH(QStringList, fases);
        QFETCH(int, esperado);
        QList<Fase> lista;
        for (const QString& f : fases)
            lista.append(Fase(f));
        QCOMPARE(buscarIndiceFase(progreso(Fase(fase), paso, total), lista), esperado);
    }

    void estadosDePuntos()
    {
        using E = Puntos::Estado;
        // Gathers the states of the three dots in order, so each check below compares a full row
        // at once.
        auto estados = [](const Fase& actual, std::optional<int> fallida) {
            QList<E> r;
            for (int i = 0; i < 3; ++i)
                r.append(Puntos::estadoDe(i, tres(), actual, fallida));
            return r;
        };
        // Dots before the current phase are done and those after it pending. The final phase
        // counts as done rather than current, a given failed index marks its own dot, and an
        // unknown phase leaves the row pending.
        QCOMPARE(estados(Fase::entrenando, std::nullopt), (QList<E>{E::hecho, E::actual, E::pendiente}));
        QCOMPARE(estados(Fase::listo, std::nullopt), (QList<E>{E::hecho, E::hecho, E::hecho}));
        QCOMPARE(estados(Fase::error, 1), (QList<E>{E::hecho, E::fallido, E::pendiente}));
        QCOMPARE(estados(Fase(QStringLiteral("otra")), std::nullopt), (QList<E>{E::pendiente, E::pendiente, E::pendiente}));
    }

    void fraccion_data()
    {
        QTest::addColumn<QString>("fase");
        QTest::addColumn<int>("paso");
        QTest::addColumn<int>("total");
        QTest::addColumn<std::optional<qint64>>("hechos");
        QTest::addColumn<std::optional<qint64>>("de");
        QTest::addColumn<double>("esperado");
        const std::optional<qint64> nada;
        // A total of 0 means unknown and gives 0 instead of a division by zero.
        QTest::newRow("sin total") << "entrenando" << 5 << 0 << nada << nada << 0.0;
        QTest::newRow("mitad") << "entrenando" << 5 << 10 << nada << nada << 0.5;
        // Training is cut at 1, so 12 of 10 reads full. Calibration is not: 30 of 20 stays at 1.5.
        QTest::newRow("pasado se corta") << "entrenando" << 12 << 10 << nada << nada << 1.0;
        QTest::newRow("calibrando pasado") << "calibrando" << 0 << 0 << std::optional<qint64>(30) << std::optional<qint64>(20) << 1.5;
        // Calibration counts with hechos and de, and a missing de acts as 1, so 3 gives 3.0.
        // Without hechos the result is 0, even if the steps say 4 of 10.
        QTest::newRow("calibrando sin de") << "calibrando" << 0 << 0 << std::optional<qint64>(3) << nada << 3.0;
        QTest::newRow("calibrando de uno") << "calibrando" << 0 << 0 << std::optional<qint64>(3) << std::optional<qint64>(1) << 3.0;
        QTest::newRow("calibrando sin hechos") << "calibrando" << 4 << 10 << nada << std::optional<qint64>(20) << 0.0;
    }
    void fraccion()
    {
        QFETCH(QString, fase);
        QFETCH(int, paso);
        QFETCH(int, total);
        QFETCH(std::optional<qint64>, hechos);
        QFETCH(std::optional<qint64>, de);
        QFETCH(double, esperado);
        Progreso p = progreso(Fase(fase), paso, total);
        p.hechos = hechos;
        p.de = de;
        QCOMPARE(calcularFraccion(p), esperado);
    }

    void textosDelAnillo()
    {
        QCOMPARE(Avance::textoPorcentaje(0), QStringLiteral("0.00%"));
        // Values above 1 are written as they are, which fits the uncut fraction of calibration.
        QCOMPARE(Avance::textoPorcentaje(1.5), QStringLiteral("150.00%"));
        Progreso p = progreso(Fase::entrenando, 5100, 7464);
        QCOMPARE(Avance::textoCuenta(p).value_or(QString()), QStringLiteral("5,100 / 7,464"));
        // A total of 1 says nothing useful as a count, so no text is given.
        p.total = 1;
        QVERIFY(!Avance::textoCuenta(p));
        // In this phase the count comes from hechos and de; the total of 1 left from the previous
        // check no longer hides it.
        p.fase = Fase::calibrando;
        p.hechos = 3;
        p.de = 20;
        QCOMPARE(Avance::textoCuenta(p).value_or(QString()), QStringLiteral("3 / 20"));

        Progreso c = progreso(Fase::entrenando, 1, 10);
        c.segundos = 125;
        c.restante = 60;
        c.epoca = 3;
        QCOMPARE(Avance::celdas(c, true).size(), 3);
        QCOMPARE(Avance::celdas(c, true).at(2).valor, QStringLiteral("3/3"));
        QCOMPARE(Avance::celdas(c, false).size(), 2); // no time left once the process is gone
        // The same data, with the process still alive, yields one cell fewer than it does in
        // training.
        c.fase = Fase::calibrando;
        QCOMPARE(Avance::celdas(c, true).size(), 2);
    }

    void medidasDelAnillo_data()
    {
        QTest::addColumn<double>("ancho");
        QTest::addColumn<double>("alto");
        QTest::addColumn<double>("diametro");
        QTest::addColumn<double>("grosor");
        QTest::addColumn<double>("espacio");
        // The diameter is the smaller of the width less 24 and 62 % of the height: here 376
        // against 620. The thickness is 7.5 % of it, 28.2, and the spacing 5 % of the height, 50.
        QTest::newRow("alto y estrecho") << 400.0 << 1000.0 << 376.0 << 28.2 << 50.0;
        QTest::newRow("ancho") << 1200.0 << 500.0 << 310.0 << 23.25 << 25.0;
        // Both lower limits apply: 7.5 % of 62 is 4.65, raised to 12, and 5 % of 100 is 5, raised
        // to 14.
        QTest::newRow("minimos") << 200.0 << 100.0 << 62.0 << 12.0 << 14.0;
        // A window narrower than its margins: no negative ring.
        QTest::newRow("estrechisimo") << 10.0 << 500.0 << 0.0 << 12.0 << 25.0;
    }
    void medidasDelAnillo()
    {
        QFETCH(double, ancho);
        QFETCH(double, alto);
        const Avance::Medidas m = Avance::medir(ancho, alto);
        QFETCH(double, diametro);
        QFETCH(double, grosor);
        QFETCH(double, espacio);
        QCOMPARE(m.ancho, diametro);
        QCOMPARE(m.grosor, grosor);
        QCOMPARE(m.espacio, espacio);
    }

    void anchoDePestana_data()
    {
        QTest::addColumn<double>("ancho");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("esperado");
        // 12 is taken off before sharing out: (312 - 12) / 3 = 100. No tabs count as one, which
        // avoids dividing by zero, and a width of 8 gives 0 rather than a negative size.
        QTest::newRow("tres") << 312.0 << 3 << 100.0;
        QTest::newRow("ninguna") << 112.0 << 0 << 100.0;
        QTest::newRow("una") << 112.0 << 1 << 100.0;
        QTest::newRow("estrecha no da negativo") << 8.0 << 3 << 0.0;
    }
    void anchoDePestana()
    {
        QFETCH(double, ancho);
        QFETCH(int, n);
        QFETCH(double, esperado);
        QCOMPARE(PestanasGota::calcularAnchoPestana(ancho, n), esperado);
    }

    void suavizar_data()
    {
        QTest::addColumn<QList<double>>("entrada");
        QTest::addColumn<QList<double>>("esperado");
        QTest::newRow("vacia") << QList<double>{} << QList<double>{};
        QTest::newRow("uno") << QList<double>{5} << QList<double>{5};
        // Each point becomes the mean of itself and its neighbours, and at the ends the window
        // shrinks to what exists: (1 + 2) / 2 = 1.5 first and (2 + 3) / 2 = 2.5 last.
        QTest::newRow("tres") << QList<double>{1, 2, 3} << QList<double>{1.5, 2, 2.5};
        QTest::newRow("escalon") << QList<double>{0, 0, 3, 0} << QList<double>{0, 1, 1, 1.5};
    }
    void suavizar()
    {
        QFETCH(QList<double>, entrada);
        QFETCH(QList<double>, esperado);
        const QList<double> r = suavizarCurva(entrada);
        // The sizes must agree before the loop, which indexes both lists with the same counter.
        QCOMPARE(r.size(), esperado.size());
        for (qsizetype i = 0; i < r.size(); ++i)
            QVERIFY2(std::abs(r[i] - esperado[i]) < 1e-12, qPrintable(QString::number(i)));
    }

    void suavizarConVentanaMayor()
    {
        QList<double> x;
        // Squares are used because a straight line would give the same middle value with any
        // centred window. Here x8…x12 average 102, while three points would give about 100.67.
        for (int i = 0; i < 80; ++i)
            x.append(i * i);
        const QList<double> r = suavizarCurva(x);
        QCOMPARE(r.size(), 80);
        QCOMPARE(r[0], (0.0 + 1 + 4) / 3);                  // h = 2 at the start: x0…x2
        QCOMPARE(r[10], (64.0 + 81 + 100 + 121 + 144) / 5); // x8…x12
        QCOMPARE(r[79], (77.0 * 77 + 78 * 78 + 79 * 79) / 3);
    }

    void tope_data()
    {
        QTest::addColumn<QList<double>>("entrada");
        QTest::addColumn<double>("esperado");
        QList<double> cien, conPico;
        for (int i = 100; i >= 1; --i)
            cien.append(i);
        conPico.append(500);
        for (int i = 1; i < 100; ++i)
            conPico.append(2);
        // The top is a high value of the data plus 10 %: 2 × 1.1 = 2.2.
        QTest::newRow("dos") << QList<double>{1, 2} << 2.2;
        // Given from high to low, so the function has to sort. Of a hundred values it takes the
        // 99th, 99 × 1.1 = 108.9, leaving the very highest out.
        QTest::newRow("cien desordenados") << cien << 108.9;
        // With no positive value to scale by, the top falls back to 1, which keeps later divisions
        // by it defined.
        QTest::newRow("ceros") << QList<double>{0, 0} << 1.0;
        // 0.02 × 1.1 would be 0.022; the top does not go below 0.05.
        QTest::newRow("pequeños") << QList<double>{0.01, 0.02} << 0.05;
        // One 500 among 99 twos is the value left out, so a single spike does not flatten the rest
        // of the curve.
        QTest::newRow("pico cortado") << conPico << 2.2;
        QTest::newRow("negativos") << QList<double>{-3, -1} << 1.0;
    }
    void tope()
    {
        QFETCH(QList<double>, entrada);
        QFETCH(double, esperado);
        QVERIFY(std::abs(calcularTope(entrada) - esperado) < 1e-9);
    }

    void marcasDelEje()
    {
        // The step adapts to the top, 0.5 for 2.2 and 25 for 108.9, and the last mark stays at or
        // below it. A top of 0 gives no marks.
        QCOMPARE(marcasEje(2.2), (QList<double>{0, 0.5, 1, 1.5, 2}));
        QCOMPARE(marcasEje(108.9), (QList<double>{0, 25, 50, 75, 100}));
        QVERIFY(marcasEje(0).isEmpty());
    }

    void disposicion_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("ancho");
        QTest::addColumn<double>("alto");
        QTest::addColumn<Disposicion>("esperado");
        // The expected fields are columns, rows, row height and column width. Ten rows could have
        // 400 / 10 = 40 each, but the height is capped at 26.
        QTest::newRow("10 en 800x400") << 10 << 800.0 << 400.0 << Disposicion{1, 10, 26, 800};
        // One column would leave rows of 10, so two are used: 400 / 20 = 20 high, and (800 - 26) /
        // 2 = 387 wide with a gap of 26. At a width of 400 the same forty stay in one column.
        QTest::newRow("40 en 800x400") << 40 << 800.0 << 400.0 << Disposicion{2, 20, 20, 387};
        QTest::newRow("40 en 400x400") << 40 << 400.0 << 400.0 << Disposicion{1, 40, 10, 400};
        // Rows are rounded up, 7 / 3 giving 3, so the last column may be partly empty. Two gaps
        // take 52 of the width.
        QTest::newRow("7 en 3 columnas") << 7 << 800.0 << 40.0 << Disposicion{3, 3, 40.0 / 3, (800.0 - 52) / 3};
        // Four columns are the limit even though the rows shrink to 100 / 25 = 4.
        QTest::newRow("cuatro como tope") << 100 << 1200.0 << 100.0 << Disposicion{4, 25, 4, (1200.0 - 78) / 4};
        QTest::newRow("uno") << 1 << 300.0 << 10.0 << Disposicion{1, 1, 10, 300};
        // With no items there are no rows, and the height takes its cap instead of a division by
        // zero.
        QTest::newRow("ninguno") << 0 << 300.0 << 100.0 << Disposicion{1, 0, 26, 300};
    }
    void disposicion()
    {
        QFETCH(int, n);
        QFETCH(double, ancho);
        QFETCH(double, alto);
        QFETCH(Disposicion, esperado);
        const Disposicion d = calcularDisposicion(n, ancho, alto);
        QCOMPARE(d.columnas, esperado.columnas);
        QCOMPARE(d.filas, esperado.filas);
        // Heights and widths can be thirds, hence the tolerance; columns and rows are whole
        // numbers and must match exactly.
        QVERIFY(std::abs(d.alto - esperado.alto) < 1e-9);
        QVERIFY(std::abs(d.anchoColumna - esperado.anchoColumna) < 1e-9);
    }

    void resumen()
    {
        QCOMPARE(Resumen::filasQueCaben(150, 22), 0);
        QCOMPARE(Resumen::filasQueCaben(400, 22), 9);
        // The scarcer side decides: a height of 200 gives 22 despite the width of 1000, and a
        // width of 100 gives 24 despite the height.
        QCOMPARE(Resumen::letra(1000, 200), 22.0);
        QCOMPARE(Resumen::letra(100, 1000), 24.0);
        QCOMPARE(Resumen::letra(1000, 1000), 64.0);
        QCOMPARE(Resumen::nombreTipo(QStringLiteral("binary")), QStringLiteral("sí o no"));
        QCOMPARE(Resumen::nombreTipo(QStringLiteral("choice")), QStringLiteral("elegir"));
        QCOMPARE(Resumen::nombreTipo(QStringLiteral("scale")), QStringLiteral("escala"));
        // A code without a translation comes back unchanged, so an unknown type still has a name
        // to show.
        QCOMPARE(Resumen::nombreTipo(QStringLiteral("es")), QStringLiteral("es"));

        Progreso p = progreso(Fase::listo);
        // The same code goes in as a language and as a type, to show that only the types are
        // translated. Languages come first in the resulting list.
        p.idiomas = {{QStringLiteral("binary"), 0.9, 3}};
        p.tipos = {{QStringLiteral("binary"), 0.8, 5}};
        const QList<Grupo> g = Resumen::grupos(p);
        QCOMPARE(g.at(0).nombre, QStringLiteral("binary")); // a language keeps its name
        QCOMPARE(g.at(1).nombre, QStringLiteral("sí o no"));

        // Without measures there is no pair to show, so the result is empty and has to be checked
        // before it is read.
        QVERIFY(!Resumen::calibracion(p));
        p.despues = Medida{0.8, 0.05, {}, {}};
        p.despuesSinCalibrar = Medida{0.8, 0.12, {}, {}};
        // The first number prefers antes; while that is missing, the uncalibrated measure stands
        // in, here 0.12. Once antes is set it wins with 0.2, and the second number still comes
        // from despues.
        QCOMPARE(Resumen::calibracion(p)->first, 0.12);
        p.antes = Medida{0.6, 0.2, {}, {}};
        QCOMPARE(Resumen::calibracion(p)->first, 0.2);
        QCOMPARE(Resumen::calibracion(p)->second, 0.05);
    }
};

QTEST_MAIN(PruebaFormatos)
#include "PruebaFormatos.moc"
