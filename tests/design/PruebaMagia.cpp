#include "design/AlarmaRoja.h"
#include "design/Aparecer.h"
#include "design/BarraQueSube.h"
#include "design/CifraQueSube.h"
#include "design/EscribirseSolo.h"
#include "design/Fuentes.h"
#include "design/LogoTavro.h"
#include "design/MarcaGrabada.h"
#include "design/PulsoContador.h"
#include "design/TextoMagico.h"
#include "design/Tokens.h"
#include "design/Velo.h"
#include "platform/Apariencia.h"
#include "platform/Preferencias.h"
#include "support/Pintadas.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTest>

namespace {

// Lets queued repaints and a veil's retakes run their course.
void asentar()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// A plain white window of `tamano`, so that a veil's picture shows only what is painted on it.
void fondoBlanco(QWidget& raiz, QSize tamano)
{
    raiz.setAutoFillBackground(true);
    QPalette blanco;
    blanco.setColor(QPalette::Window, Qt::white);
    raiz.setPalette(blanco);
    raiz.resize(tamano);
}

// A red block that counts its paints.
class TintaContada : public QWidget {
public:
    using QWidget::QWidget;
    int pintadas = 0;
    void paintEvent(QPaintEvent*) override
    {
        ++pintadas;
        QPainter(this).fillRect(rect(), Qt::red);
    }
};

} // namespace

// Time is stepped by hand through the clock's injectable source.
class PruebaMagia : public QObject {
    Q_OBJECT
    double t_ = 10000;

    void ir(double s)
    {
        t_ += s;
        Reloj::compartido().latir();
    }

private slots:
    void initTestCase()
    {
        registrarFuentes();
        Reloj::compartido().fijarFuente([this] { return t_; });
    }
    void init() { Preferencias::compartidas().borrarTodo(); }

    void letras_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("progreso");
        QTest::addColumn<double>("esperado");
        QTest::newRow("primera al empezar") << 0 << 10 << 0.0 << 0.0;
        QTest::newRow("primera a 0.3") << 0 << 10 << 0.3 << 1.0;
        QTest::newRow("primera a 0.15") << 0 << 10 << 0.15 << 0.875;
        QTest::newRow("ultima aun no") << 9 << 10 << 0.6 << 0.0;
        QTest::newRow("ultima al final") << 9 << 10 << 1.0 << 1.0;
        QTest::newRow("sin letras") << 0 << 0 << 1.0 << 0.0;
    }
    void letras()
    {
        QFETCH(int, i);
        QFETCH(int, n);
        QFETCH(double, progreso);
        QFETCH(double, esperado);
        QVERIFY(std::abs(LetrasQueAparecen::avanceLetra(i, n, progreso) - esperado) < 1e-9);
    }

    void duracionDeEscritura()
    {
        QVERIFY(std::abs(EscribirseSolo::duracion(10) - 0.36) < 1e-9);
        QCOMPARE(EscribirseSolo::duracion(100), 0.85);
    }

    void escribirseSoloTermina()
    {
        EscribirseSolo e(QStringLiteral("Hola"), lexend(16), tintaPrincipal(), 0);
        e.show();
        QCOMPARE(e.progreso(), 0.0);
        ir(0.2);
        QVERIFY(e.progreso() > 0 && e.progreso() < 1);
        ir(0.2);
        QCOMPARE(e.progreso(), 1.0);
    }

    void cifraCuentaLaPrimeraVez()
    {
        auto formato = [](double v) { return QString::number(qRound(v)); };
        CifraQueSube c(80, formato, QStringLiteral("cifra-nueva"), lexend(16), tintaPrincipal());
        QCOMPARE(c.mostrado(), 0.0);
        c.show();
        ir(0.1);
        QCOMPARE(c.mostrado(), 0.0); // waits 0.1 s
        ir(0.45);
        QVERIFY(c.mostrado() > 0 && c.mostrado() < 80);
        ir(0.6);
        QCOMPARE(c.textoMostrado(), QStringLiteral("80"));
        c.setValor(40);
        ir(0.3);
        QVERIFY(c.mostrado() > 40 && c.mostrado() < 80);
        ir(0.31);
        QCOMPARE(c.mostrado(), 40.0);

        // A key seen more than 2.5 s ago shows the value at once.
        t_ += 3;
        CifraQueSube otra(7, formato, QStringLiteral("cifra-nueva"), lexend(16), tintaPrincipal());
        QCOMPARE(otra.mostrado(), 7.0);
        // No key: at once as well.
        CifraQueSube sinClave(5, formato, std::nullopt, lexend(16), tintaPrincipal());
        QCOMPARE(sinClave.mostrado(), 5.0);
    }

    void cifraQuieta()
    {
        Preferencias::compartidas().poner(QStringLiteral("menosMovimiento"), true);
        CifraQueSube c(80, [](double v) { return QString::number(v); }, QStringLiteral("cifra-quieta"), lexend(16), tintaPrincipal());
        c.show();
        QCOMPARE(c.mostrado(), 80.0);
        c.setValor(3);
        QCOMPARE(c.mostrado(), 3.0);
    }

    void barraSube()
    {
        BarraQueSube b(0.6, azulMarca(), 6, 20, QStringLiteral("barra-nueva"));
        QCOMPARE(b.mostrado(), 0.0);
        b.show();
        QCOMPARE(BarraQueSube::retraso(20), 0.63);
        ir(0.6);
        QCOMPARE(b.mostrado(), 0.0);
        ir(0.3);
        QVERIFY(b.mostrado() > 0);
        ir(3);
        QVERIFY(std::abs(b.mostrado() - 0.6) < 1e-6);

        Preferencias::compartidas().poner(QStringLiteral("menosMovimiento"), true);
        BarraQueSube quieta(0.6, azulMarca(), 6, 0, QStringLiteral("barra-quieta"));
        quieta.show();
        QCOMPARE(quieta.mostrado(), 0.6);
    }

    void pulso()
    {
        QCOMPARE(PulsoContador::intensidad(0), 0.0);
        QVERIFY(PulsoContador::intensidad(0.16) > 0.5);
        QCOMPARE(PulsoContador::intensidad(0.7), 0.0);
        double maximo = 0;
        for (int i = 0; i < 70; ++i)
            maximo = std::max(maximo, PulsoContador::intensidad(i / 100.0));
        QVERIFY(maximo <= 1.0);
    }

    void masUno()
    {
        QWidget padre;
        auto* contador = new QLabel(QStringLiteral("4"), &padre);
        contador->setGeometry(50, 50, 40, 20);
        padre.resize(200, 200);
        padre.show();
        PulsoContador* p = PulsoContador::aplicar(contador, 4, naranjaAviso());
        p->setValor(5);
        QCOMPARE(p->marcasEnVuelo(), 1);
        p->setValor(7); // a jump: pulse only
        p->setValor(6); // a decrease: pulse only
        QCOMPARE(p->marcasEnVuelo(), 1);
        p->setValor(7);
        p->setValor(8);
        QCOMPARE(p->marcasEnVuelo(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(p->marcasEnVuelo(), 0, 3000); // each gone a second later

        Preferencias::compartidas().poner(QStringLiteral("menosMovimiento"), true);
        p->setValor(9);
        QCOMPARE(p->marcasEnVuelo(), 0);
    }

    void aparecer()
    {
        QWidget padre;
        auto* bloque = new QLabel(QStringLiteral("Bloque"), &padre);
        padre.resize(200, 100);
        Aparecer* a = Aparecer::aplicar(bloque, std::nullopt, 20, true);
        QCOMPARE(Aparecer::retraso(20), 0.6);
        QCOMPARE(Aparecer::retraso(12), 0.6);
        padre.show();
        QCoreApplication::processEvents();
        QCOMPARE(a->avance(), 0.0);
        ir(0.5);
        QCOMPARE(a->avance(), 0.0); // still waiting its turn
        ir(0.3);
        QVERIFY(a->avance() > 0);
        ir(3);
        QCOMPARE(a->avance(), 1.0);
        QVERIFY(!a->activo()); // done: the block paints itself again

        // Without a key and not forced, nothing plays.
        auto* otro = new QLabel(QStringLiteral("Otro"), &padre);
        Aparecer* b = Aparecer::aplicar(otro, std::nullopt, 0, false);
        QCOMPARE(b->avance(), 1.0);
    }

    // Veils inside veils multiply their opacities and never make Qt paint twice on one device.
    void velosAnidados_data()
    {
        QTest::addColumn<double>("fuera");
        QTest::addColumn<double>("dentro");
        QTest::newRow("sin velos") << 1.0 << 1.0;
        QTest::newRow("solo fuera") << 0.5 << 1.0;
        QTest::newRow("solo dentro") << 1.0 << 0.5;
        QTest::newRow("los dos") << 0.5 << 0.5;
        QTest::newRow("fuera oculto") << 0.0 << 1.0;
    }

    void velosAnidados()
    {
        QFETCH(double, fuera);
        QFETCH(double, dentro);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        class Tinta : public QWidget {
        public:
            using QWidget::QWidget;
            void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
        };
        QWidget raiz;
        raiz.setAutoFillBackground(true);
        QPalette blanco;
        blanco.setColor(QPalette::Window, Qt::white);
        raiz.setPalette(blanco);
        raiz.resize(100, 100);
        auto* caja = new QWidget(&raiz);
        caja->setGeometry(10, 10, 80, 80);
        auto* tinta = new Tinta(caja);
        tinta->setGeometry(10, 10, 40, 40);
        Velo veloFuera(caja, 4);
        Velo veloDentro(tinta);
        raiz.show();
        QVERIFY(QTest::qWaitForWindowExposed(&raiz));
        veloDentro.ponerOpacidad(dentro);
        veloFuera.ponerOpacidad(fuera);

        const QColor c = raiz.grab().toImage().pixelColor(40, 40);
        QVERIFY2(std::abs(c.green() - 255 * (1 - fuera * dentro)) <= 3, qPrintable(c.name()));
        QCOMPARE(c.red(), 255);
        // The layers never take a click from the views under them.
        QCOMPARE(raiz.childAt(40, 40), tinta);

        // Lifted, the views paint themselves again.
        veloFuera.ponerOpacidad(1);
        veloDentro.ponerOpacidad(1);
        QVERIFY(!veloFuera.capa() || veloFuera.capa()->isHidden());
        QCOMPARE(raiz.grab().toImage().pixelColor(40, 40), QColor(Qt::red));
    }

    // A veil put on inside a view whose own veil is already on (a row dimmed while its screen
    // comes in) shows its view once everything has settled, whether the outer veil lifts or stays;
    // at rest nothing repaints; a picture of either view shows what it holds.
    void veloBajoOtroVelo_data()
    {
        QTest::addColumn<double>("fueraAlFinal");
        QTest::newRow("el de fuera se levanta") << 1.0;
        QTest::newRow("el de fuera se queda") << 0.5;
    }

    void veloBajoOtroVelo()
    {
        QFETCH(double, fueraAlFinal);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        using Tinta = TintaContada;
        QWidget raiz;
        fondoBlanco(raiz, QSize(100, 100));
        auto* caja = new QWidget(&raiz);
        caja->setGeometry(10, 10, 80, 80);
        Velo veloFuera(caja, 4);
        veloFuera.ponerOpacidad(0.2);
        raiz.show();
        QVERIFY(QTest::qWaitForWindowExposed(&raiz));
        asentar();

        // The row arrives while the entrance plays, dimmed by a veil of its own.
        auto* tinta = new Tinta(caja);
        tinta->setGeometry(10, 10, 40, 40);
        tinta->show();
        (new Velo(tinta))->ponerOpacidad(0.5);
        asentar();
        veloFuera.ponerOpacidad(0.6);
        asentar();
        veloFuera.ponerOpacidad(fueraAlFinal);
        asentar();

        const int pintadas = tinta->pintadas;
        asentar();
        QCOMPARE(tinta->pintadas, pintadas);

        const QColor c = raiz.grab().toImage().pixelColor(40, 40);
        QVERIFY2(std::abs(c.green() - 255 * (1 - fueraAlFinal * 0.5)) <= 3, qPrintable(c.name()));
        QCOMPARE(c.red(), 255);

        // The box's picture holds the row through its veil; the row's holds it whole.
        const QImage deCaja = Velo::retratar(caja).toImage();
        QVERIFY2(std::abs(qAlpha(deCaja.pixel(30, 30)) - 128) <= 3, qPrintable(QString::number(qAlpha(deCaja.pixel(30, 30)))));
        QCOMPARE(Velo::retratar(tinta).toImage().pixelColor(20, 20), QColor(Qt::red));
    }

    // A row dimmed by its own veil inside a box under a veil that stays on: the pointer over the row
    // shows it lit, and leaving shows it plain again; the row also shows after its scroll area
    // scrolls.
    void veloBajoOtroVeloAlPasar()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        class Fila : public QWidget {
        public:
            using QWidget::QWidget;
            bool encima = false;
        protected:
            void enterEvent(QEnterEvent*) override
            {
                encima = true;
                update();
            }
            void leaveEvent(QEvent*) override
            {
                encima = false;
                update();
            }
            void paintEvent(QPaintEvent*) override
            {
                QPainter(this).fillRect(rect(), encima ? Qt::blue : Qt::red);
            }
        };
        QWidget raiz;
        fondoBlanco(raiz, QSize(200, 200));
        auto* area = new QScrollArea(&raiz);
        area->setGeometry(0, 0, 200, 200);
        area->setFrameShape(QFrame::NoFrame);
        area->setPalette(raiz.palette());
        auto* caja = new QWidget;
        caja->setPalette(raiz.palette());
        caja->resize(180, 600);
        area->setWidget(caja);
        Velo veloFuera(caja, 4);
        veloFuera.ponerOpacidad(0.6);
        auto* fila = new Fila(caja);
        fila->setGeometry(20, 20, 60, 40);
        (new Velo(fila))->ponerOpacidad(0.5);
        raiz.show();
        QVERIFY(QTest::qWaitForWindowExposed(&raiz));
        asentar();
        const auto color = [&raiz](QPoint en) { return raiz.grab().toImage().pixelColor(en); };
        QCOMPARE(color(QPoint(50, 40)).red(), 255);

        QTest::mouseMove(&raiz, QPoint(50, 40));
        asentar();
        QVERIFY(fila->encima);
        QCOMPARE(color(QPoint(50, 40)).red(), int(std::round(255 * (1 - 0.3))));
        QVERIFY2(color(QPoint(50, 40)).blue() == 255, qPrintable(color(QPoint(50, 40)).name()));
        QTest::mouseMove(&raiz, QPoint(150, 150));
        asentar();
        QVERIFY(!fila->encima);
        QVERIFY2(color(QPoint(50, 40)).red() == 255 && color(QPoint(50, 40)).blue() < 200,
                 qPrintable(color(QPoint(50, 40)).name()));

        caja->resize(180, 600);
        area->verticalScrollBar()->setValue(15);
        asentar();
        QVERIFY2(color(QPoint(50, 15)).red() == 255 && color(QPoint(50, 15)).green() < 200,
                 qPrintable(color(QPoint(50, 15)).name()));
        QVERIFY2(color(QPoint(50, 50)).green() == 255, qPrintable(color(QPoint(50, 50)).name()));
    }

    // Rows dimmed by their own veil, added while their block comes in, settle: frame after frame on
    // the animation clock once the entrance is over, nothing paints again.
    void velosQuietosTrasLaEntrada()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        using Tinta = TintaContada;
        QWidget raiz;
        raiz.resize(200, 200);
        auto* bloque = new Tinta(&raiz);
        bloque->setGeometry(20, 20, 160, 160);
        Aparecer::aplicar(bloque, std::nullopt, 0, true);
        raiz.show();
        QVERIFY(QTest::qWaitForWindowExposed(&raiz));
        QList<Tinta*> filas;
        for (int i = 0; i < 3; ++i) {
            ir(0.1);
            QCoreApplication::processEvents();
            auto* f = new Tinta(bloque);
            f->setGeometry(10, 10 + 40 * i, 100, 30);
            f->show();
            (new Velo(f))->ponerOpacidad(0.35);
            filas << f;
        }
        for (int i = 0; i < 300; ++i) {
            ir(1.0 / 60);
            QCoreApplication::processEvents();
        }
        QList<int> antes;
        for (Tinta* f : std::as_const(filas))
            antes << f->pintadas;
        const int delBloque = bloque->pintadas;
        for (int i = 0; i < 300; ++i) {
            ir(1.0 / 60);
            QCoreApplication::processEvents();
        }
        for (int i = 0; i < filas.size(); ++i)
            QCOMPARE(filas[i]->pintadas, antes[i]);
        QCOMPARE(bloque->pintadas, delBloque);
    }

    // A small piece inside a veiled view changes frame after frame (a dot that blinks in a dimmed
    // row): the veil takes again only that piece of its picture and its layer repaints only there,
    // plain, with room around it, or inside another veil; the window shows what a fresh paint would.
    void veloRetomaSoloLoQueCambia_data()
    {
        QTest::addColumn<qreal>("margen");
        QTest::addColumn<bool>("dentroDeOtro");
        QTest::newRow("sencillo") << qreal(0) << false;
        QTest::newRow("con margen") << qreal(4) << false;
        QTest::newRow("dentro de otro velo") << qreal(0) << true;
    }

    void veloRetomaSoloLoQueCambia()
    {
        QFETCH(qreal, margen);
        QFETCH(bool, dentroDeOtro);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        class Punto : public QWidget {
        public:
            using QWidget::QWidget;
            bool encendido = false;
            void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), encendido ? Qt::blue : Qt::red); }
        };
        class Fila : public QWidget {
        public:
            using QWidget::QWidget;
            void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::green); }
        };
        QWidget raiz;
        fondoBlanco(raiz, QSize(240, 140));
        auto* caja = new QWidget(&raiz);
        caja->setGeometry(10, 10, 220, 120);
        auto* fila = new Fila(caja);
        fila->setGeometry(20, 20, 180, 80);
        auto* punto = new Punto(fila);
        punto->setGeometry(100, 30, 12, 12);
        std::unique_ptr<Velo> fuera;
        if (dentroDeOtro) {
            fuera = std::make_unique<Velo>(caja);
            fuera->ponerOpacidad(0.8);
        }
        Velo velo(fila, margen);
        velo.ponerOpacidad(0.5);
        raiz.show();
        QVERIFY(QTest::qWaitForWindowExposed(&raiz));
        asentar();

        const QRect suyo(punto->mapTo(&raiz, QPoint(0, 0)), punto->size());
        Pintadas pintadas(&raiz);
        for (int cuadro = 0; cuadro < 6; ++cuadro) {
            punto->encendido = !punto->encendido;
            punto->update();
            asentar();
            QVERIFY2(pintadas.veces() > 0, "el punto no se ve");
            const QRegion fueraDelPunto = pintadas.zona() - suyo;
            QVERIFY2(fueraDelPunto.isEmpty(), qPrintable(QStringLiteral("cuadro %1: se pinta %2 × %3 fuera del punto")
                                                             .arg(cuadro)
                                                             .arg(fueraDelPunto.boundingRect().width())
                                                             .arg(fueraDelPunto.boundingRect().height())));
            QVERIFY2(pantallaComoRecienPintada(&raiz), qPrintable(QStringLiteral("cuadro %1").arg(cuadro)));
            const QColor c = raiz.grab().toImage().pixelColor(suyo.center());
            QVERIFY2(punto->encendido ? c.blue() == 255 && c.red() < 255 : c.red() == 255 && c.blue() < 255,
                     qPrintable(c.name()));
            // What the grabs above made the veils take again is not the next frame's.
            asentar();
            pintadas.borrar();
        }
    }

    // What a user does to a view under a veil (scrolls a list in it, moves or hides a piece,
    // resizes it, switches to dark): the veil's layer shows what a fresh picture of the view would.
    void veloSigueLaVista_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::newRow("desplazar") << "desplazar";
        QTest::newRow("mover pieza") << "mover";
        QTest::newRow("ocultar pieza") << "ocultar";
        QTest::newRow("cambiar tamaño") << "tamano";
        QTest::newRow("tema oscuro") << "oscuro";
    }
    void veloSigueLaVista()
    {
        QFETCH(QString, accion);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        class Franjas : public QWidget {
        public:
            using QWidget::QWidget;
            void paintEvent(QPaintEvent*) override
            {
                QPainter p(this);
                for (int y = 0; y < height(); y += 20)
                    p.fillRect(0, y, width(), 20, QColor::fromHsv((y * 7) % 360, 200, 220));
            }
        };
        class Tinta : public QWidget {
        public:
            using QWidget::QWidget;
            void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), tintaPrincipal().actual()); }
        };
        QWidget raiz;
        raiz.resize(260, 200);
        auto* vista = new QWidget(&raiz);
        vista->setGeometry(10, 10, 220, 160);
        auto* lista = new QScrollArea(vista);
        lista->setGeometry(0, 0, 120, 160);
        lista->setFrameShape(QFrame::NoFrame);
        auto* franjas = new Franjas;
        franjas->resize(100, 1200);
        lista->setWidget(franjas);
        auto* pieza = new Tinta(vista);
        pieza->setGeometry(140, 20, 40, 40);
        Velo velo(vista);
        velo.activar(true);
        raiz.show();
        QVERIFY(QTest::qWaitForWindowExposed(&raiz));
        asentar();
        // The layer as it draws itself, against a fresh picture of the view, both over white.
        const auto igual = [&] {
            QImage capa(vista->size(), QImage::Format_ARGB32_Premultiplied);
            capa.fill(Qt::white);
            velo.capa()->render(&capa, QPoint(), QRegion(), QWidget::DrawChildren);
            QImage fresca(vista->size(), QImage::Format_ARGB32_Premultiplied);
            fresca.fill(Qt::white);
            QPainter(&fresca).drawPixmap(0, 0, Velo::retratar(vista));
            return capa == fresca;
        };
        QVERIFY(igual());
        for (int vez = 0; vez < 3; ++vez) {
            if (accion == u"desplazar")
                lista->verticalScrollBar()->setValue(lista->verticalScrollBar()->value() + 37);
            else if (accion == u"mover")
                pieza->move(pieza->pos() + QPoint(9, 31));
            else if (accion == u"ocultar")
                pieza->setVisible(!pieza->isVisible());
            else if (accion == u"tamano")
                vista->resize(vista->size() + QSize(vez % 2 ? -13 : 17, 5));
            else
                Apariencia::actual().forzar(vez % 2 == 0);
            asentar();
            QVERIFY2(igual(), qPrintable(QStringLiteral("vez %1").arg(vez)));
        }
        Apariencia::actual().forzar(std::nullopt);
    }

    void alarma()
    {
        const AlarmaRoja::Valores q = AlarmaRoja::valoresQuietos();
        QCOMPARE(q.respira, 0.7);
        QCOMPARE(q.x, 0.5);
        QCOMPARE(q.pulso, 0.6);
        QVERIFY(std::abs(AlarmaRoja::valoresEn(100.225).pulso - 1.0) < 1e-6);
        QCOMPARE(AlarmaRoja::valoresEn(100.5).pulso, 0.0);
        QCOMPARE(AlarmaRoja::valoresEn(100.99).pulso, 0.0);
        for (double t : {0.1, 1.3, 7.7, 1000.25}) {
            const auto v = AlarmaRoja::valoresEn(t);
            QVERIFY(v.x >= 0.04 - 1e-9 && v.x <= 0.96 + 1e-9);
            QVERIFY(v.respira >= 0 && v.respira <= 1);
        }
    }

    void logo()
    {
        const LogoTavro::Cuadro quieto = LogoTavro::cuadroEn(0, true, 22);
        QCOMPARE(quieto.escala, 1.0);
        QCOMPARE(quieto.letras[4].opacidad, 1.0);
        QCOMPARE(quieto.brillo, -1.0);
        const LogoTavro::Cuadro inicio = LogoTavro::cuadroEn(0, false, 22);
        QCOMPARE(inicio.escala, 0.35);
        QCOMPARE(inicio.letras[0].opacidad, 0.0);
        QVERIFY(std::abs(inicio.letras[0].caida - 9.9) < 1e-9);
        QVERIFY(LogoTavro::cuadroEn(0.4, false, 22).letras[0].opacidad > 0);
        QCOMPARE(LogoTavro::cuadroEn(0.4, false, 22).letras[4].opacidad, 0.0);
        const LogoTavro::Cuadro quieto2 = LogoTavro::cuadroEn(1.9, false, 22);
        QCOMPARE(quieto2.letras[4].caida, 0.0);
        QCOMPARE(quieto2.brillo, -1.0);
        QCOMPARE(LogoTavro::cuadroEn(1.96, false, 22).brillo, -0.6);
        QVERIFY(std::abs(LogoTavro::cuadroEn(1.96 + 0.65, false, 22).brillo - 0.2) < 1e-6);
        QCOMPARE(LogoTavro::cuadroEn(4, false, 22).brillo, 1.0);
        QCOMPARE(LogoTavro::cuadroEn(8.96, false, 22).brillo, -0.6);
    }

    // The wordmark's band away from the letters shows nothing: at those moments of a sweep the
    // mark looks as it does between sweeps, so it draws no frames then; over them it shows.
    void logoSinBandaComoEnReposo()
    {
        QWidget ventana;
        auto* logo = new LogoTavro(22, &ventana);
        logo->resize(logo->sizeHint());
        ventana.resize(logo->size());
        const double aparece = t_;
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        const auto foto = [&](double desdeQueAparecio) {
            t_ = aparece + desdeQueAparecio;
            return logo->grab().toImage();
        };
        const QImage reposo = foto(5);
        QCOMPARE(LogoTavro::cuadroEn(5, false, 22).brillo, 1.0);
        bool alguna = false;
        for (double k = 0; k < 1.35; k += 0.05) {
            const double brillo = LogoTavro::cuadroEn(8.96 + k, false, 22).brillo;
            const bool igual = foto(8.96 + k) == reposo;
            QVERIFY2(igual || LogoTavro::brilloVisible(brillo),
                     qPrintable(QStringLiteral("%1 s en el barrido, brillo %2").arg(k).arg(brillo)));
            alguna = alguna || !igual;
        }
        QVERIFY(alguna);
        t_ = aparece + 20;
    }

    void brillosYRespiro()
    {
        QCOMPARE(MarcaGrabada::posicionBrillo(0), -140.0);
        QCOMPARE(MarcaGrabada::posicionBrillo(3.9), -140.0);
        QVERIFY(std::abs(MarcaGrabada::posicionBrillo(5.2)) < 1e-6);
        QCOMPARE(TextoMagico::opacidadRespiro(10, true), 0.9);
        QCOMPARE(TextoMagico::opacidadRespiro(2, false), 0.9);
        QVERIFY(std::abs(TextoMagico::opacidadRespiro(5.8, false) - 0.55) < 1e-6);
    }

    // Once its letters have settled the caption only breathes, 20 frames a second: a frame is
    // drawn only when the breathing has reached another of the painter's opacity steps, never
    // on the two ticks of the 60 Hz clock after one, the window stays within 3 % of the breath's
    // opacity, and it always shows what a fresh paint would.
    void respiroPintaSoloSiCambia()
    {
        QWidget ventana;
        ventana.resize(420, 80);
        auto* texto = new TextoMagico(QStringLiteral("Aún no has entrenado ningún modelo"), 14, &ventana);
        texto->setGeometry(0, 20, 420, 40);
        const double aparece = t_;
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        for (int i = 0; i < 5 * 60; ++i) {
            ir(1.0 / 60);
            QCoreApplication::processEvents();
        }
        Pintadas pintadas(texto);
        QVERIFY(pantallaComoRecienPintada(&ventana));
        int mostrado = -1;
        int desdeElUltimo = 3;
        bool alguno = false;
        for (int i = 0; i < 6 * 60; ++i) { // a whole breath and more
            pintadas.borrar();
            ir(1.0 / 60);
            QCoreApplication::processEvents();
            ++desdeElUltimo;
            const int nivel = qRound(TextoMagico::opacidadRespiro(t_ - aparece, false) * 256);
            if (pintadas.veces() > 0) {
                QVERIFY2(nivel != mostrado, qPrintable(QStringLiteral("cuadro %1: el mismo paso").arg(i)));
                QVERIFY2(desdeElUltimo >= 3, qPrintable(QStringLiteral("cuadro %1: %2 latidos tras el anterior").arg(i).arg(desdeElUltimo)));
                mostrado = nivel;
                desdeElUltimo = 0;
                alguno = true;
            }
            if (mostrado >= 0)
                QVERIFY2(std::abs(nivel - mostrado) <= 8, qPrintable(QStringLiteral("cuadro %1: %2 frente a %3").arg(i).arg(mostrado).arg(nivel)));
            QVERIFY(pantallaComoRecienPintada(&ventana));
        }
        QVERIFY(alguno);
    }
};

QTEST_MAIN(PruebaMagia)
#include "PruebaMagia.moc"
