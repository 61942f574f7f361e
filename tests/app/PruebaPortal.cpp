#include "app/Bienvenida.h"
#include "app/Emerger.h"
#include "app/PortalTavro.h"
#include "app/RelojVirtual.h"
#include "app/VentanaPestanas.h"
#include "design/Animacion.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "support/Capturas.h"
#include "training/cards/ListaOpciones.h"

#include <QGraphicsOpacityEffect>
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
        RelojVirtual tareas;
        auto* m = new Pestanero(QStringLiteral("inicio"), &tareas);
        m->agregar(Pestanero::Pestana::crear(QStringLiteral("otra")));
        VentanaPestanas v(m, contenido, false);
        v.resize(1100, 700);
        v.show();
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
