#include "design/Animacion.h"
#include "platform/Preferencias.h"
#include "support/Pintadas.h"

#include <QDialog>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// Time is stepped by hand through the clock's injectable source.
class PruebaAnimacion : public QObject {
    Q_OBJECT
    double t_ = 1000;

    void ir(double segundos)
    {
        t_ += segundos;
        Reloj::compartido().latir();
    }

private slots:
    void initTestCase()
    {
        Reloj::compartido().fijarFuente([this] { return t_; });
    }
    void init() { Preferencias::compartidas().borrarTodo(); }

    void curvas_data()
    {
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("y1");
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("y2");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("esperado");
        QTest::newRow("lineal") << 0.0 << 0.0 << 1.0 << 1.0 << 0.3 << 0.3;
        QTest::newRow("inicio") << 0.22 << 1.0 << 0.36 << 1.0 << 0.0 << 0.0;
        QTest::newRow("fin") << 0.22 << 1.0 << 0.36 << 1.0 << 1.0 << 1.0;
        QTest::newRow("entrada y salida simetrica") << 0.42 << 0.0 << 0.58 << 1.0 << 0.5 << 0.5;
        QTest::newRow("salida va adelantada") << 0.0 << 0.0 << 0.58 << 1.0 << 0.5 << 0.684;
    }
    void curvas()
    {
        QFETCH(double, x1);
        QFETCH(double, y1);
        QFETCH(double, x2);
        QFETCH(double, y2);
        QFETCH(double, t);
        QFETCH(double, esperado);
        QVERIFY(std::abs(CurvaTiempo::bezier(x1, y1, x2, y2).evaluar(t) - esperado) < 0.005);
    }

    void curvaConRebasePasaDeUno()
    {
        const CurvaTiempo gota = CurvaTiempo::bezier(0.3, 1.35, 0.4, 1.0);
        double maximo = 0;
        for (int i = 0; i <= 100; ++i)
            maximo = std::max(maximo, gota.evaluar(i / 100.0));
        QVERIFY(maximo > 1.02);
        QCOMPARE(gota.evaluar(1.0), 1.0);
    }

    void valorSuaveSigueElReloj()
    {
        ValorSuave v(0);
        int avisos = 0;
        v.alCambiar([&] { ++avisos; });
        v.ir(10, 1.0, CurvaTiempo::lineal());
        QVERIFY(v.corriendo());
        QCOMPARE(v.valor(), 0.0);
        ir(0.25);
        QVERIFY(std::abs(v.valor() - 2.5) < 1e-6);
        ir(1.0);
        QCOMPARE(v.valor(), 10.0);
        QVERIFY(!v.corriendo());
        QVERIFY(avisos >= 2);
    }

    void valorSuaveEsperaSuRetraso()
    {
        ValorSuave v(0);
        v.ir(1, 0.5, CurvaTiempo::lineal(), true, 0.2);
        ir(0.1);
        QCOMPARE(v.valor(), 0.0);
        ir(0.35);
        QVERIFY(std::abs(v.valor() - 0.5) < 1e-6);
    }

    void sinAnimarSaltaAlFinal()
    {
        ValorSuave v(0);
        v.ir(1, 0.5, CurvaTiempo::salida(), false);
        QVERIFY(!v.corriendo());
        QCOMPARE(v.valor(), 1.0);
        Resorte r(0);
        r.ir(3, 0.5, 0.8, false);
        QCOMPARE(r.valor(), 3.0);
    }

    void resorteSinRebote()
    {
        Resorte r(0);
        r.ir(1, 0.6, 1.0);
        double maximo = 0, previo = 0;
        bool subeSiempre = true;
        for (int i = 0; i < 120; ++i) {
            ir(1.0 / 60);
            const double v = r.valor();
            maximo = std::max(maximo, v);
            subeSiempre = subeSiempre && v >= previo - 1e-9;
            previo = v;
        }
        QVERIFY(subeSiempre);
        QVERIFY(maximo <= 1.0 + 1e-6);
        QCOMPARE(r.valor(), 1.0);
        QVERIFY(!r.corriendo());
    }

    void resorteBlandoRebasa()
    {
        Resorte r(0);
        r.ir(1, 0.4, 0.5);
        double maximo = 0;
        for (int i = 0; i < 240 && r.corriendo(); ++i) {
            ir(1.0 / 60);
            maximo = std::max(maximo, r.valor());
        }
        QVERIFY(maximo > 1.1);
        QVERIFY(!r.corriendo());
        QCOMPARE(r.valor(), 1.0);
    }

    void primeraAparicion()
    {
        QVERIFY(marcarPrimeraAparicion(QStringLiteral("ajustes")));
        t_ += 1;
        QVERIFY(marcarPrimeraAparicion(QStringLiteral("ajustes")));
        t_ += 1.49;
        QVERIFY(marcarPrimeraAparicion(QStringLiteral("ajustes")));
        t_ += 0.02;
        QVERIFY(!marcarPrimeraAparicion(QStringLiteral("ajustes")));
        t_ += 3;
        QVERIFY(!marcarPrimeraAparicion(QStringLiteral("ajustes")));
        QVERIFY(marcarPrimeraAparicion(QStringLiteral("modelos")));
    }

    void efectoPorCuadroDescansaYSeDetiene()
    {
        QWidget w;
        bool quieta = false;
        EfectoPorCuadro efecto(&w, [&] { return quieta; });
        QVERIFY(!efecto.corriendo()); // hidden: no frames
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(efecto.corriendo());
        const double hasta = t_ + 0.05;
        efecto.setDescanso([hasta](double ahora) { return ahora < hasta ? hasta : ahora; });
        QVERIFY(!efecto.corriendo()); // resting
        t_ += 0.1;
        QTRY_VERIFY(efecto.corriendo()); // woken after the pause
        quieta = true;
        ir(0.016);
        QVERIFY(!efecto.corriendo()); // a still frame under reduce-motion
        quieta = false;
        efecto.revisar();
        QVERIFY(efecto.corriendo());
        w.hide();
        ir(0.016);
        QVERIFY(!efecto.corriendo());
    }

    // A view under a modal sheet that hides all of it, or in a minimised window, draws no frames;
    // a view the sheet leaves in sight goes on, and the hidden one comes back with its window.
    void efectoPorCuadroTapadoNoPinta()
    {
        QWidget ventana;
        ventana.resize(800, 600);
        auto* enMedio = new QWidget(&ventana);
        enMedio->setGeometry(380, 280, 40, 40);
        auto* enEsquina = new QWidget(&ventana);
        enEsquina->setGeometry(10, 10, 40, 40);
        EfectoPorCuadro medio(enMedio, [] { return false; });
        EfectoPorCuadro esquina(enEsquina, [] { return false; });
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QTRY_VERIFY(medio.corriendo() && esquina.corriendo());

        QDialog hoja(&ventana);
        hoja.resize(400, 300);
        hoja.move(ventana.mapToGlobal(QPoint(200, 150)));
        hoja.open();
        QVERIFY(QTest::qWaitForWindowExposed(&hoja));
        QTRY_VERIFY(!medio.corriendo());
        QVERIFY(esquina.corriendo());
        QCoreApplication::processEvents(); // the still frame, once
        Pintadas pintadasMedio(enMedio), pintadasEsquina(enEsquina);
        for (int i = 0; i < 10; ++i) {
            ir(1.0 / 60);
            QCoreApplication::processEvents();
        }
        QCOMPARE(pintadasMedio.veces(), 0);
        QVERIFY(pintadasEsquina.veces() > 0);

        hoja.reject();
        QTRY_VERIFY(medio.corriendo());

        ventana.showMinimized();
        QTRY_VERIFY(!medio.corriendo() && !esquina.corriendo());
        ventana.showNormal();
        QTRY_VERIFY(medio.corriendo() && esquina.corriendo());
    }

    // A slow effect asks for fewer frames: beside one at full pace it draws on every other tick,
    // and alone it slows the clock's timer to its own pace; once no effect is seen the timer stops.
    void efectoLentoPideMenosCuadros()
    {
        // Near this time the slow beat's sums and the ticks' round apart by a hair.
        t_ = std::max(t_, 5000.0);
        QWidget ventana;
        ventana.resize(200, 100);
        auto* lento = new QWidget(&ventana);
        lento->setGeometry(10, 10, 20, 20);
        auto* rapido = new QWidget(&ventana);
        rapido->setGeometry(100, 10, 20, 20);
        EfectoPorCuadro efectoLento(lento, [] { return false; });
        efectoLento.setIntervalo(1.0 / 30);
        EfectoPorCuadro efectoRapido(rapido, [] { return false; });
        int cuadrosLento = 0, cuadrosRapido = 0;
        efectoLento.alCambiar([&] { ++cuadrosLento; });
        efectoRapido.alCambiar([&] { ++cuadrosRapido; });
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QTRY_VERIFY(efectoLento.corriendo() && efectoRapido.corriendo());
        ir(1.0 / 60);
        QCOMPARE(Reloj::compartido().intervaloMs(), 16);
        std::optional<bool> antesDibujo;
        for (int i = 0; i < 12; ++i) {
            const int lento0 = cuadrosLento, rapido0 = cuadrosRapido;
            ir(1.0 / 60);
            QCOMPARE(cuadrosRapido - rapido0, 1);
            const bool dibujo = cuadrosLento > lento0;
            if (antesDibujo)
                QCOMPARE(dibujo, !*antesDibujo); // every other tick
            antesDibujo = dibujo;
            // The timer firing again before time moves (a test holding the time, a slow frame) draws nothing.
            Reloj::compartido().latir();
            QCOMPARE(cuadrosLento - lento0, int(dibujo));
        }

        rapido->hide();
        QTRY_VERIFY(!efectoRapido.corriendo());
        ir(1.0 / 30);
        QCOMPARE(Reloj::compartido().intervaloMs(), 33);
        for (int i = 0; i < 6; ++i) {
            const int antes = cuadrosLento;
            ir(1.0 / 30);
            QCOMPARE(cuadrosLento - antes, 1); // a tick at its pace is on time, whatever the jitter
        }

        lento->hide();
        ir(1.0 / 30);
        QVERIFY(!efectoLento.corriendo());
        QCOMPARE(Reloj::compartido().intervaloMs(), 0);
    }

    // Effects at different paces at once, ticked as the timer ticks: each keeps its own pace,
    // the slowest too (a 20 a second breath beside a 30 a second sweep), and one at full pace
    // draws on every tick.
    void pacesDistintosALaVez_data()
    {
        QTest::addColumn<QList<double>>("paces");
        QTest::newRow("30 y 20") << QList<double>{1.0 / 30, 1.0 / 20};
        QTest::newRow("60 y 20") << QList<double>{0.0, 1.0 / 20};
        QTest::newRow("60, 30 y 20") << QList<double>{0.0, 1.0 / 30, 1.0 / 20};
    }
    void pacesDistintosALaVez()
    {
        QFETCH(QList<double>, paces);
        QWidget ventana;
        ventana.resize(40 * paces.size(), 30);
        std::vector<std::unique_ptr<EfectoPorCuadro>> efectos;
        QList<int> cuadros(paces.size(), 0);
        for (int i = 0; i < paces.size(); ++i) {
            auto* w = new QWidget(&ventana);
            w->setGeometry(40 * i, 5, 20, 20);
            efectos.push_back(std::make_unique<EfectoPorCuadro>(w, [] { return false; }));
            efectos.back()->setIntervalo(paces[i]);
            efectos.back()->alCambiar([&cuadros, i] { ++cuadros[i]; });
        }
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QTRY_VERIFY(std::all_of(efectos.begin(), efectos.end(), [](const auto& e) { return e->corriendo(); }));
        ir(0.016); // their paces are known after a first frame
        std::fill(cuadros.begin(), cuadros.end(), 0);
        double paso = 0;
        int latidos = 0;
        while (paso < 3.0) {
            const double ms = Reloj::compartido().intervaloMs();
            QVERIFY(ms > 0);
            paso += ms / 1000;
            ++latidos;
            ir(ms / 1000);
        }
        for (int i = 0; i < paces.size(); ++i) {
            if (paces[i] == 0) {
                QCOMPARE(cuadros[i], latidos);
                continue;
            }
            const double porSegundo = cuadros[i] / paso;
            QVERIFY2(std::abs(porSegundo - 1 / paces[i]) <= 1,
                     qPrintable(QStringLiteral("a %1 por segundo dibuja %2").arg(1 / paces[i]).arg(porSegundo)));
        }
    }

    // An effect at a slower pace that comes back (its view shown again after a while hidden)
    // draws the moment it comes back, not the frame it was hidden on.
    void vueltoAMostrarPintaAhora()
    {
        class Lienzo : public QWidget {
        public:
            using QWidget::QWidget;
            EfectoPorCuadro* efecto = nullptr;
            double pintado = -1;
            void paintEvent(QPaintEvent*) override { pintado = efecto->tiempo(); }
        };
        QWidget ventana;
        ventana.resize(60, 60);
        auto* lienzo = new Lienzo(&ventana);
        lienzo->setGeometry(10, 10, 20, 20);
        EfectoPorCuadro efecto(lienzo, [] { return false; });
        efecto.setIntervalo(1.0 / 30);
        lienzo->efecto = &efecto;
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QTRY_VERIFY(efecto.corriendo());
        for (int i = 0; i < 5; ++i)
            ir(1.0 / 30);
        lienzo->hide();
        ir(1.0 / 30);
        QTRY_VERIFY(!efecto.corriendo());
        t_ += 5;
        lienzo->show();
        QTRY_VERIFY(efecto.corriendo());
        lienzo->grab();
        QCOMPARE(lienzo->pintado, t_);
        QCOMPARE(efecto.tiempo(), t_);
    }

    // Reduce-motion turned on and off again from another window's settings (no sheet over this
    // one, nothing shown or hidden here): the still frame gives way to the frames again.
    void menosMovimientoYDeVuelta()
    {
        QWidget ventana;
        ventana.resize(60, 60);
        auto* w = new QWidget(&ventana);
        w->setGeometry(10, 10, 20, 20);
        EfectoPorCuadro efecto(w, [] { return quieto(); });
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QTRY_VERIFY(efecto.corriendo());
        Preferencias::compartidas().poner(QStringLiteral("menosMovimiento"), true);
        ir(1.0 / 60);
        QTRY_VERIFY(!efecto.corriendo());
        Preferencias::compartidas().poner(QStringLiteral("menosMovimiento"), false);
        QTRY_VERIFY(efecto.corriendo());
        int cuadros = 0;
        efecto.alCambiar([&] { ++cuadros; });
        ir(1.0 / 60);
        QCOMPARE(cuadros, 1);
    }

    void quietoLeeMenosMovimiento()
    {
        QVERIFY(!quieto());
        Preferencias::compartidas().poner(QStringLiteral("menosMovimiento"), true);
        QVERIFY(quieto());
        QVERIFY(!sinMovimientoSistema()); // the controls' own rule ignores the setting
    }
};

QTEST_MAIN(PruebaAnimacion)
#include "PruebaAnimacion.moc"
