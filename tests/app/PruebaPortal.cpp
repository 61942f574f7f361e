#include "app/Bienvenida.h"
#include "app/Emerger.h"
#include "app/PortalTavro.h"
#include "app/RelojVirtual.h"
#include "app/VentanaPestanas.h"
#include "design/Animacion.h"
#include "design/BotonFila.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "support/Capturas.h"
#include "support/Pintadas.h"
#include "training/cards/BotonNoSe.h"
#include "training/cards/ListaOpciones.h"

#include <QDialog>
#include <QLabel>
#include <QTest>

namespace {

double ahora = 0;

// Fills a tab with a label, so the overlay has something to cover.
QWidget* contenido(Pestanero*, const Pestanero::PestanaPtr& p)
{
    auto* w = new QLabel(QStringLiteral("Contenido de la pestaña"));
    w->setFont(lexend(28, QFont::DemiBold));
    w->setAlignment(Qt::AlignCenter);
    w->setObjectName(p->inicial().value_or(QString()));
    return w;
}

void avanzarReloj(double segundos)
{
    ahora += segundos;
    Reloj::compartido().latir();
    QCoreApplication::processEvents();
}

// A tab window on the virtual task clock, shown on screen, with `pestanas` tabs.
struct Ventana {
    Ventana(int pestanas, QSize lado) : modelo(new Pestanero(QStringLiteral("inicio"), &tareas)), vista(modelo, contenido, false)
    {
        for (int i = 1; i < pestanas; ++i)
            modelo->agregar(Pestanero::Pestana::crear(QStringLiteral("otra")));
        vista.resize(lado);
        vista.show();
    }
    RelojVirtual tareas;
    Pestanero* modelo;
    VentanaPestanas vista;
};

// What the overlay shows: how much of it covers the window, and how far a zone (the centre when
// none) stands out from its backdrop.
std::pair<double, double> mirarPortal(PortalTavro* portal, QRect zona)
{
    QImage foto(portal->size(), QImage::Format_ARGB32_Premultiplied);
    foto.fill(Qt::transparent);
    portal->render(&foto);
    const QPoint c = foto.rect().center();
    if (zona.isNull())
        zona = QRect(c - QPoint(90, 90), QSize(180, 180));
    const QRgb fondo = foto.pixel(c.x(), 4);
    double cubre = 0, resalta = 0;
    int n = 0, nz = 0;
    for (int y = 0; y < foto.height(); y += 3)
        for (int x = 0; x < foto.width(); x += 3) {
            const QRgb px = reinterpret_cast<const QRgb*>(foto.constScanLine(y))[x];
            cubre += qAlpha(px) / 255.0;
            ++n;
            if (zona.contains(x, y)) {
                resalta += (std::abs(qRed(px) - qRed(fondo)) + std::abs(qGreen(px) - qGreen(fondo))
                            + std::abs(qBlue(px) - qBlue(fondo)))
                           / (3 * 255.0);
                ++nz;
            }
        }
    return {cubre / n, resalta / std::max(1, nz)};
}

} // namespace

class PruebaPortal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registrarFuentes();
        Reloj::compartido().fijarFuente([] { return ahora; });
    }

    void radioYApertura()
    {
        QCOMPARE(PortalTavro::radioPortal(300, 400), 250.0 + 60.0);
        QCOMPARE(PortalTavro::aperturaPortal(0), 0.0);
        QCOMPARE(PortalTavro::aperturaPortal(1), 1.0);
        QCOMPARE(PortalTavro::aperturaPortal(0.5), 0.875);
    }

    void posicionDeMancha_data()
    {
        QTest::addColumn<int>("mancha");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("k");
        // Blob 1: duration 3.4, no delay. At t = 0 it sits on P0; after one leg on P2; after two, P0 again.
        QTest::newRow("m1 inicio") << 0 << 0.0 << -58.0 << 26.0 << 0.8;
        QTest::newRow("m1 media ida") << 0 << 1.7 << 44.0 << -46.0 << 1.2;
        QTest::newRow("m1 fin de ida") << 0 << 3.4 << 18.0 << 56.0 << 0.9;
        QTest::newRow("m1 vuelta") << 0 << 6.8 << -58.0 << 26.0 << 0.8;
        // Blob 2: duration 4.1, delay −1.2: at t = 2.9 it has run 4.1 s, the end of its first leg.
        QTest::newRow("m2 desfase") << 1 << 2.9 << -12.0 << -60.0 << 1.2;
    }

    void posicionDeMancha()
    {
        QFETCH(int, mancha);
        QFETCH(double, t);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, k);
        const auto p = PortalTavro::manchas()[mancha].posicion(t);
        QVERIFY(qAbs(p[0] - x) < 1e-9);
        QVERIFY(qAbs(p[1] - y) < 1e-9);
        QVERIFY(qAbs(p[2] - k) < 1e-9);
    }

    void retrasoDeEmerger_data()
    {
        QTest::addColumn<QRectF>("marco");
        QTest::addColumn<double>("esperado");
        const QRectF ventana(0, 0, 1000, 1000);
        const double R = PortalTavro::radioPortal(1000, 1000);
        QTest::newRow("toca el centro") << QRectF(400, 400, 300, 300) << 0.0;
        QTest::newRow("a la mitad de R") << QRectF(500 + R / 2, 490, 10, 20) << (1 - std::cbrt(0.5)) * 0.4;
        QTest::newRow("mas alla de R") << QRectF(500 + R + 10, 500, 10, 10) << 0.4;
    }

    void retrasoDeEmerger()
    {
        QFETCH(QRectF, marco);
        QFETCH(double, esperado);
        QVERIFY(qAbs(Emerger::retraso(marco, QRectF(0, 0, 1000, 1000)) - esperado) < 1e-9);
    }

    void portalTrabajaYAbre()
    {
        Ventana w(2, QSize(1100, 700));
        auto& [tareas, m, v] = w;
        QVERIFY(QTest::qWaitForWindowExposed(&v));

        // Pieces: one in the front tab at the centre, one in the other tab.
        QWidget* delante = v.contenidoDe(m->delante());
        QWidget* detras = v.contenidoDe(m->pestanas().first()->id());
        auto* pieza = new QLabel(QStringLiteral("Pieza"), delante);
        pieza->setGeometry(500, 300, 100, 40);
        pieza->show();
        auto* emergerDelante = new Emerger(pieza, 0);
        auto* piezaDetras = new QLabel(QStringLiteral("Pieza"), detras);
        auto* emergerDetras = new Emerger(piezaDetras, 0);

        m->empezarTrabajo(true);
        m->ponerPortalTexto(QStringLiteral("Abriendo tu vídeo…"));
        QVERIFY(v.portal()->isVisible());
        QVERIFY(!v.portal()->testAttribute(Qt::WA_TransparentForMouseEvents)); // clicks blocked
        QVERIFY(emergerDelante->oculto());
        QCOMPARE(emergerDelante->opacidad(), 0.0);
        QVERIFY(!emergerDetras->oculto());

        avanzarReloj(1.3);
        capturarAmbos(&v, QStringLiteral("portal-trabajando"));

        tareas.avanzar(2000);
        m->terminarTrabajo();
        tareas.avanzar(0);
        QCOMPARE(m->portal(), std::optional(Pestanero::Portal::abriendo));
        QVERIFY(v.portal()->abriendo());
        QVERIFY(v.portal()->testAttribute(Qt::WA_TransparentForMouseEvents)); // clicks pass through
        QVERIFY(!emergerDelante->oculto());
        avanzarReloj(0.15);
        QVERIFY(v.portal()->progresoApertura() > 0.3 && v.portal()->progresoApertura() < 0.45);
        capturarAmbos(&v, QStringLiteral("portal-abriendo"));
        avanzarReloj(0.5);
        QCOMPARE(emergerDelante->opacidad(), 1.0); // the centre piece is back

        tareas.avanzar(700);
        QVERIFY(!m->portal());
        avanzarReloj(0.4);
        QVERIFY(!v.portal()->isVisible());
    }

    // A new job that comes while the last overlay fades out carries it on from what it shows: the
    // backdrop never drops to nothing nor the blobs to their seed, frame by frame, whether the
    // last one had opened or was ended by another tab coming to the front.
    void trabajoNuevoMientrasSale_data()
    {
        QTest::addColumn<bool>("abierto");
        QTest::newRow("tras abrirse") << true;
        QTest::newRow("tras cambiar de pestaña") << false;
    }

    void trabajoNuevoMientrasSale()
    {
        QFETCH(bool, abierto);
        Ventana w(2, QSize(900, 600));
        auto& [tareas, m, v] = w;
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        PortalTavro* portal = v.portal();
        const auto mirar = [portal] { return mirarPortal(portal, {}); };
        auto [antes, centroAntes] = std::pair(0.0, 0.0);
        double mayorSalto = 0, mayorSaltoCentro = 0;
        const auto cuadro = [&](bool medir) {
            ahora += 0.017;
            tareas.avanzar(17);
            Reloj::compartido().latir();
            const auto [cubre, centro] = mirar();
            if (medir) {
                mayorSalto = std::max(mayorSalto, std::abs(cubre - antes));
                mayorSaltoCentro = std::max(mayorSaltoCentro, std::abs(centro - centroAntes));
            }
            antes = cubre;
            centroAntes = centro;
        };

        m->empezarTrabajo(true);
        for (int i = 0; i < 90; ++i)
            cuadro(false);
        if (abierto) {
            m->terminarTrabajo();
            for (int i = 0; i < 200 && m->portal(); ++i)
                cuadro(false);
        } else {
            m->ponerDelante(m->pestanas().first()->id());
        }
        QVERIFY(!m->portal());
        for (int i = 0; i < 6; ++i)
            cuadro(true);
        QVERIFY(portal->isVisible());
        m->empezarTrabajo(true);
        for (int i = 0; i < 40; ++i)
            cuadro(true);
        QVERIFY2(mayorSalto < 0.12, qPrintable(QString::number(mayorSalto)));
        QVERIFY2(mayorSaltoCentro < 0.05, qPrintable(QString::number(mayorSaltoCentro)));
        QVERIFY(antes > 0.9); // the new overlay is whole
        QVERIFY(!portal->abriendo());
    }

    // A line of text replaced twice in quick succession: the one coming in leaves from where it
    // stands, the one already leaving goes on. Measured where only the long middle text has ink,
    // at both ends of the line: it never moves by more than a quarter of its ink in one frame.
    void textoCambiaDosVeces()
    {
        Ventana w(1, QSize(900, 600));
        auto& [tareas, m, v] = w;
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        PortalTavro* portal = v.portal();
        const QString largo = QStringLiteral("Buscando las caras y las voces del vídeo…");
        const int cx = portal->width() / 2, y = portal->height() / 2 + 150;
        const auto tinta = [&] {
            return mirarPortal(portal, QRect(cx - 200, y, 120, 44)).second
                   + mirarPortal(portal, QRect(cx + 80, y, 120, 44)).second;
        };
        double antes = 0, mayorSalto = 0;
        const auto cuadros = [&](int n) {
            for (int i = 0; i < n; ++i) {
                ahora += 0.017;
                Reloj::compartido().latir();
                const double t = tinta();
                mayorSalto = std::max(mayorSalto, std::abs(t - antes));
                antes = t;
            }
        };
        m->empezarTrabajo(true);
        m->ponerPortalTexto(largo);
        cuadros(60);
        const double llena = antes;
        QVERIFY(llena > 0.02);
        m->ponerPortalTexto(QStringLiteral("Uno"));
        cuadros(60);
        QVERIFY(antes < llena / 10);

        mayorSalto = 0;
        m->ponerPortalTexto(largo);
        cuadros(5);
        QVERIFY2(antes > llena / 5 && antes < llena * 0.8, qPrintable(QString::number(antes / llena)));
        m->ponerPortalTexto(QStringLiteral("Dos"));
        cuadros(40);
        QVERIFY(antes < llena / 10);
        QVERIFY2(mayorSalto < llena / 4, qPrintable(QString::number(mayorSalto / llena)));
        m->terminarTrabajo();
        tareas.avanzar(2000);
    }

    void bienvenida()
    {
        int listos = 0;
        Bienvenida b({QStringLiteral("Si Tavro acierta, toca su respuesta"), QStringLiteral("Si no, toca la correcta"),
                      QStringLiteral("Si no sabes, toca No sé")},
                     [&] { ++listos; });
        b.resize(1100, 760);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QCOMPARE(b.lista()->resaltada(), std::optional(API::Respuesta::nombre(QStringLiteral("Salir ya"))));
        capturarAmbos(&b, QStringLiteral("bienvenida-0"));

        b.terminarArrastre(80); // right on the first step: nothing
        QCOMPARE(b.paso(), 0);
        b.terminarArrastre(-50); // too short
        QCOMPARE(b.paso(), 0);
        QTest::mouseClick(b.boton(), Qt::LeftButton);
        QCOMPARE(b.paso(), 1);
        QCOMPARE(b.lista()->resaltada(), std::optional(API::Respuesta::nombre(QStringLiteral("Desayunar primero"))));
        avanzarReloj(1);
        capturarAmbos(&b, QStringLiteral("bienvenida-1"));

        b.terminarArrastre(-61);
        QCOMPARE(b.paso(), 2);
        QVERIFY(!b.lista()->resaltada());
        QCOMPARE(b.boton()->etiqueta().texto, std::optional(QStringLiteral("Empezar")));
        avanzarReloj(1);
        capturarAmbos(&b, QStringLiteral("bienvenida-2"));

        b.terminarArrastre(61); // back
        QCOMPARE(b.paso(), 1);
        b.avanzar();
        QTest::keyClick(&b, Qt::Key_Return); // the last step's Return finishes
        QCOMPARE(listos, 1);
        QCOMPARE(b.paso(), 2);
    }

    // The lit option swells with the pulse and is drawn whole: across the pulse, the strips at its
    // two ends show on the welcome as the option draws them itself.
    void bienvenidaOpcionEntera_data()
    {
        QTest::addColumn<QSize>("lado");
        QTest::newRow("ancha") << QSize(1100, 760);
        QTest::newRow("compacta") << QSize(720, 600);
        QTest::newRow("pequeña") << QSize(600, 480);
        QTest::newRow("estrecha") << QSize(480, 700);
    }
    void bienvenidaOpcionEntera()
    {
        QFETCH(QSize, lado);
        Bienvenida b({QStringLiteral("Si Tavro acierta, toca su respuesta"), QStringLiteral("Si no, toca la correcta"),
                      QStringLiteral("Si no sabes, toca No sé")},
                     [] {});
        b.resize(lado);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        avanzarReloj(1);
        BotonFila* lit = b.lista()->botones().first();
        QCOMPARE(lit->accessibleName().left(8), QStringLiteral("Salir ya"));
        double mayor = 1;
        for (int i = 0; i < 20; ++i) {
            avanzarReloj(0.08);
            mayor = std::max(mayor, b.lista()->escala(0));
            const QImage todo = b.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            QImage suyo(lit->size() * todo.devicePixelRatio(), QImage::Format_ARGB32);
            suyo.setDevicePixelRatio(todo.devicePixelRatio());
            suyo.fill(Qt::transparent);
            lit->render(&suyo, QPoint(), QRegion(), QWidget::DrawChildren);
            const QPoint en = lit->mapTo(&b, QPoint()) * todo.devicePixelRatio();
            int opacos = 0, distintos = 0;
            for (int x : {0, 1, 2, 3, 4, 5, suyo.width() - 6, suyo.width() - 5, suyo.width() - 4, suyo.width() - 3,
                          suyo.width() - 2, suyo.width() - 1})
                for (int y = 0; y < suyo.height(); ++y) {
                    const QRgb s = suyo.pixel(x, y);
                    if (qAlpha(s) < 255)
                        continue;
                    ++opacos;
                    const QRgb t = todo.pixel(en.x() + x, en.y() + y);
                    const bool d = std::abs(qRed(s) - qRed(t)) + std::abs(qGreen(s) - qGreen(t)) + std::abs(qBlue(s) - qBlue(t)) > 24;
                    distintos += d;
                }
            QVERIFY(opacos > 20);
            QVERIFY2(distintos <= opacos / 20, qPrintable(QStringLiteral("escala %1: %2 de %3 distintos")
                                                              .arg(b.lista()->escala(0))
                                                              .arg(distintos)
                                                              .arg(opacos)));
        }
        QVERIFY(mayor > 1.03);
        capturarAmbos(&b, QStringLiteral("bienvenida-late"));
    }

    // The pulse swells the lit option (first steps) or the «No sé» button (last step): each frame
    // repaints only where that piece has been, never the titles, the card or the main button.
    void pulsoDeBienvenidaPintaSoloLoQueLate()
    {
        Bienvenida b({QStringLiteral("Si Tavro acierta, toca su respuesta"), QStringLiteral("Si no, toca la correcta"),
                      QStringLiteral("Si no sabes, toca No sé")},
                     [] {});
        b.resize(1100, 760);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        for (int paso : {0, 1, 2}) {
            while (b.paso() < paso)
                b.avanzar();
            avanzarReloj(1); // the new title has settled
            // The step's repaint reached the dimmed options: their veils take their pictures again
            // once it is over; that is the step's work, not the pulse's.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            QWidget* late = b.botonNoSe();
            for (int i = 0; paso < 2 && i < b.lista()->botones().size(); ++i)
                if (b.lista()->opacidad(i) == 1)
                    late = b.lista()->botones().at(i);
            Pintadas pintadas(&b);
            QRegion dondeEstuvo;
            // A slow swell: drawn at 30 frames a second, never on two ticks in a row of the 60 Hz clock.
            bool seguidos = false, pintoAntes = false;
            for (int cuadro = 0, antes = 0; cuadro < 120; ++cuadro) {
                avanzarReloj(1.0 / 60);
                dondeEstuvo += QRect(late->mapTo(&b, QPoint(0, 0)), late->size()).adjusted(-1, -1, 1, 1);
                const bool pinto = pintadas.veces() > antes;
                seguidos = seguidos || (pinto && pintoAntes);
                pintoAntes = pinto;
                antes = pintadas.veces();
            }
            QVERIFY2(!seguidos, qPrintable(QStringLiteral("paso %1: pintado en dos latidos seguidos").arg(paso)));
            QVERIFY2(pintadas.veces() > 0, "el pulso no se ve");
            QVERIFY2((pintadas.zona() - dondeEstuvo).isEmpty(),
                     qPrintable(QStringLiteral("paso %1: se pinta fuera de lo que late: %2 × %3 en %4")
                                    .arg(paso)
                                    .arg((pintadas.zona() - dondeEstuvo).boundingRect().width())
                                    .arg((pintadas.zona() - dondeEstuvo).boundingRect().height())
                                    .arg((pintadas.zona() - dondeEstuvo).boundingRect().top())));
            QVERIFY2(pantallaComoRecienPintada(&b), qPrintable(QStringLiteral("paso %1").arg(paso)));
        }
    }

    // The settings sheet over the welcome hides its card, the one part that pulses, though the
    // welcome shows on either side: nothing is drawn under it; closed, the pulse goes on.
    void pulsoDeBienvenidaBajoLaHoja()
    {
        Bienvenida b({QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")}, [] {});
        b.resize(1200, 800);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.avanzar();
        b.avanzar();
        avanzarReloj(1);
        QDialog hoja(&b);
        hoja.setWindowModality(Qt::WindowModal);
        hoja.setFixedSize(940, 760);
        hoja.move(b.mapToGlobal(QPoint((b.width() - hoja.width()) / 2, (b.height() - hoja.height()) / 2)));
        hoja.open();
        QVERIFY(QTest::qWaitForWindowExposed(&hoja));
        QVERIFY(QRect(hoja.pos(), hoja.size()).contains(QRect(b.botonNoSe()->mapToGlobal(QPoint()), b.botonNoSe()->size())));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        Pintadas pintadas(&b);
        for (int i = 0; i < 30; ++i)
            avanzarReloj(1.0 / 60);
        QCOMPARE(pintadas.veces(), 0);
        QCOMPARE(Reloj::compartido().intervaloMs(), 0);
        hoja.reject();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        pintadas.borrar();
        for (int i = 0; i < 30; ++i)
            avanzarReloj(1.0 / 60);
        QVERIFY(pintadas.veces() > 0);
    }

    // Shown in a window where a button kept the focus, Return typed into the window walks the
    // welcome instead of pressing that button.
    void bienvenidaTomaLaTeclaReturn()
    {
        QWidget ventana;
        ventana.resize(1100, 760);
        int pulsados = 0;
        auto* otro = new BotonTavro({}, EtiquetaBoton{QStringLiteral("add"), std::nullopt, 16}, &ventana);
        connect(otro, &BotonBase::pulsado, &ventana, [&] { ++pulsados; });
        ventana.show();
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        otro->setFocus();
        auto* b = new Bienvenida({QStringLiteral("Uno"), QStringLiteral("Dos")}, [] {}, &ventana);
        b->resize(ventana.size());
        b->show();
        QTest::keyClick(ventana.windowHandle(), Qt::Key_Return);
        QCOMPARE(b->paso(), 1);
        QCOMPARE(pulsados, 0);
    }

    void medidasDeBienvenida_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("titulo");
        QTest::addColumn<double>("marca");
        QTest::newRow("1440x900") << 1440.0 << 900.0 << 52.0 << 26.0;
        QTest::newRow("500x650") << 500.0 << 650.0 << 30.0 << 22.0;
        QTest::newRow("400x650") << 400.0 << 650.0 << 26.0 << 22.0;
        QTest::newRow("700 alto no es compacto") << 1440.0 << 700.0 << 49.0 << 26.0;
    }

    void medidasDeBienvenida()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(double, titulo);
        QFETCH(double, marca);
        QVERIFY(qAbs(Bienvenida::tamanoTitulo(w, h) - titulo) < 1e-9);
        QCOMPARE(Bienvenida::tamanoMarca(h), marca);
        QCOMPARE(Bienvenida::rellenoArribaMarca(h), h < 700 ? 12.0 : 44.0);
        QCOMPARE(Bienvenida::rellenoAbajo(h), h < 700 ? 16.0 : 40.0);
    }
};

QTEST_MAIN(PruebaPortal)
#include "PruebaPortal.moc"
