#include "app/Bienvenida.h"
#include "design/Animacion.h"
#include "design/Fuentes.h"
#include "platform/Apariencia.h"
#include "service/Entrar.h"
#include "service/Vigia.h"
#include "support/EscritorioFalso.h"
#include "support/Pintadas.h"
#include "support/RelojVirtual.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

constexpr int kEspera = 15000;
double ahora = 10000;

void avanzarReloj(double segundos)
{
    ahora += segundos;
    Reloj::compartido().latir();
    QCoreApplication::processEvents();
}

const QStringList& titulos()
{
    static const QStringList t{QStringLiteral("Si Tavro acierta, toca su respuesta"), QStringLiteral("Si no, toca la correcta"),
                               QStringLiteral("Si no sabes, toca No sé")};
    return t;
}

// A welcome on screen, walked with the Return key to `paso`, its title settled.
std::unique_ptr<Bienvenida> bienvenida(int paso)
{
    auto b = std::make_unique<Bienvenida>(titulos(), [] {});
    b->resize(1100, 760);
    b->show();
    if (!QTest::qWaitForWindowExposed(b.get()))
        return nullptr;
    while (b->paso() < paso)
        QTest::keyClick(b.get(), Qt::Key_Return);
    avanzarReloj(1);
    return b;
}

QImage foto(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The console's pulses, as the desktop and the window around them change: a pulse stopped by the
// desktop's reduce-motion wish rests in its still frame, and one under a sheet runs again once the
// sheet or the window moves it into sight. The desktop is a settings portal in a process of its
// own on a private bus; time is the animation clock's, stepped by hand.
class PruebaPulsos : public QObject {
    Q_OBJECT
    std::unique_ptr<EscritorioFalso> escritorio_;
    RelojVirtual reloj_;

private slots:
    void initTestCase()
    {
        escritorio_ = std::make_unique<EscritorioFalso>(false, true);
        QVERIFY(escritorio_->listo());
        EscritorioFalso::esperarEscucha();
        registrarFuentes();
        Reloj::compartido().fijarFuente([] { return ahora; });
    }

    void cleanupTestCase() { escritorio_.reset(); }

    void init()
    {
        if (Apariencia::actual().sistemaReduceMovimiento()) {
            QVERIFY(escritorio_->ponerAnimaciones(true));
            QTRY_VERIFY_WITH_TIMEOUT(!Apariencia::actual().sistemaReduceMovimiento(), kEspera);
        }
    }

    // Mid-pulse, the desktop asks for less motion: the welcome then shows what a welcome made
    // under that wish shows, no option or «No sé» left swollen.
    void bienvenidaQuietaComoRecienHecha_data()
    {
        QTest::addColumn<int>("paso");
        QTest::newRow("opción de Tavro") << 0;
        QTest::newRow("otra opción") << 1;
        QTest::newRow("No sé") << 2;
    }
    void bienvenidaQuietaComoRecienHecha()
    {
        QFETCH(int, paso);
        auto b = bienvenida(paso);
        QVERIFY(b);
        auto* pulso = b->findChild<EfectoPorCuadro*>();
        QVERIFY(pulso && pulso->corriendo());
        // Half way through a swell.
        for (int i = 0; i < 12; ++i)
            avanzarReloj(1.0 / 30);
        const QImage latiendo = foto(b.get());
        QVERIFY(escritorio_->ponerAnimaciones(false));
        QTRY_VERIFY_WITH_TIMEOUT(Apariencia::actual().sistemaReduceMovimiento(), kEspera);
        avanzarReloj(1.0 / 30);
        QVERIFY(!pulso->corriendo());
        auto fresca = bienvenida(paso);
        QVERIFY(fresca);
        const QImage quieta = foto(fresca.get());
        QVERIFY(latiendo != quieta);
        QVERIFY(foto(b.get()) == quieta);
    }

    // The same for the sign-in's «Haz clic aquí para escribir»: it stays at full opacity.
    void tocaQuietaComoRecienHecha()
    {
        Vigia vigia(nullptr, &reloj_);
        auto pantalla = [&vigia]() -> std::unique_ptr<Entrar> {
            auto e = std::make_unique<Entrar>(&vigia);
            e->resize(1000, 800);
            e->show();
            QApplication::setActiveWindow(e.get());
            if (!QTest::qWaitForWindowExposed(e.get()) || !QTest::qWaitFor([&] { return e->foco(); }, kEspera))
                return nullptr;
            e->campoIdentificador()->clearFocus();
            if (!QTest::qWaitFor([&] { return e->toca() != nullptr; }, kEspera))
                return nullptr;
            return e;
        };
        auto entrar = pantalla();
        QVERIFY(entrar);
        auto* pulso = entrar->toca()->findChild<EfectoPorCuadro*>();
        QVERIFY(pulso);
        QTRY_VERIFY_WITH_TIMEOUT(pulso->corriendo(), kEspera);
        // Half way down to 45 %.
        for (int i = 0; i < 14; ++i)
            avanzarReloj(1.0 / 30);
        const QImage latiendo = foto(entrar->toca());
        QVERIFY(escritorio_->ponerAnimaciones(false));
        QTRY_VERIFY_WITH_TIMEOUT(Apariencia::actual().sistemaReduceMovimiento(), kEspera);
        avanzarReloj(1.0 / 30);
        QVERIFY(!pulso->corriendo());
        auto fresca = pantalla();
        QVERIFY(fresca);
        const QImage quieta = foto(fresca->toca());
        QVERIFY(latiendo != quieta);
        QVERIFY(entrar->toca());
        QVERIFY(foto(entrar->toca()) == quieta);
    }

    // The settings sheet hides the welcome's card, the part that pulses: moved aside, made smaller,
    // or the window moved from under it, the card shows and pulses; back over it, it stops.
    void pulsoConLaHojaApartada_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::newRow("hoja movida") << "mover hoja";
        QTest::newRow("hoja más pequeña") << "achicar hoja";
        QTest::newRow("ventana movida") << "mover ventana";
    }
    void pulsoConLaHojaApartada()
    {
        QFETCH(QString, accion);
        auto b = bienvenida(2);
        QVERIFY(b);
        auto* pulso = b->findChild<EfectoPorCuadro*>();
        QVERIFY(pulso && pulso->corriendo());
        QDialog hoja(b.get());
        hoja.setWindowModality(Qt::WindowModal);
        const QSize lado(940, 700);
        hoja.resize(lado);
        const QPoint encima = b->mapToGlobal(QPoint((b->width() - lado.width()) / 2, (b->height() - lado.height()) / 2));
        hoja.move(encima);
        hoja.open();
        QVERIFY(QTest::qWaitForWindowExposed(&hoja));
        QTRY_VERIFY_WITH_TIMEOUT(!pulso->corriendo(), kEspera);
        const QPoint ventana = b->pos();
        const auto apartar = [&](bool aparte) {
            if (accion == u"mover hoja")
                hoja.move(aparte ? encima + QPoint(0, 420) : encima);
            else if (accion == u"achicar hoja")
                hoja.resize(aparte ? QSize(lado.width(), 200) : lado);
            else
                b->move(aparte ? ventana - QPoint(0, 420) : ventana);
        };
        apartar(true);
        QTRY_VERIFY_WITH_TIMEOUT(pulso->corriendo(), kEspera);
        Pintadas pintadas(b.get());
        for (int i = 0; i < 10; ++i)
            avanzarReloj(1.0 / 30);
        QVERIFY(pintadas.veces() > 0);
        apartar(false);
        QTRY_VERIFY_WITH_TIMEOUT(!pulso->corriendo(), kEspera);
        hoja.reject();
    }

    // Without a sheet, a window dragged about covers nothing of itself: a welcome at rest (motion
    // reduced) is not drawn again for it.
    void ventanaMovidaSinHojaNoRepinta()
    {
        QVERIFY(escritorio_->ponerAnimaciones(false));
        QTRY_VERIFY_WITH_TIMEOUT(Apariencia::actual().sistemaReduceMovimiento(), kEspera);
        auto b = bienvenida(2);
        QVERIFY(b);
        auto* pulso = b->findChild<EfectoPorCuadro*>();
        QVERIFY(pulso && !pulso->corriendo());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        Pintadas pintadas(b.get());
        const QPoint desde = b->pos();
        for (int i = 1; i <= 6; ++i) {
            b->move(desde + QPoint(15 * i, 10 * i));
            QCoreApplication::processEvents();
        }
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY2(pintadas.zona().isEmpty(), "la bienvenida se pintó otra vez al mover la ventana");
    }
};

QTEST_MAIN(PruebaPulsos)
#include "PruebaPulsos.moc"
