/*
 * Tests the component catalogue and the single views it draws on, by simulated input, by expected
 * geometry and by captures of whole sheets. The shared clock reads t_, and ir() is the step that
 * moves it and lets the animations catch up, so a test can stop a movement at a chosen moment.
 * Checks on geometry come after enough time has passed for the part to settle, or before it when
 * the movement itself is under test. The capture tests build sheets from fixed data and a fixed
 * time, so that runs can be compared.
 */
#include "Lienzo.h"
#include "app/base/FondoVentana.h"
#include "design/AlarmaRoja.h"
#include "design/Avance.h"
#include "design/AvatarTavro.h"
#include "design/BotonFila.h"
#include "design/Catalogo.h"
#include "design/Curva.h"
#include "design/Familias.h"
#include "design/FilaBarra.h"
#include "design/Fuentes.h"
#include "design/Interruptor.h"
#include "design/LineasAjustadas.h"
#include "design/LogoTavro.h"
#include "design/MarcaGrabada.h"
#include "design/Panel.h"
#include "design/PestanasGota.h"
#include "design/Puntos.h"
#include "design/Resumen.h"
#include "platform/Apariencia.h"
#include "platform/Preferencias.h"
#include "support/Capturas.h"

#include <QGridLayout>
#include <cmath>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class PruebaCatalogo : public QObject {
    Q_OBJECT
    double t_ = 20000;

    // Advances the time first and beats second, so that whatever follows the clock sees the new
    // moment. In the other order the beat would report the old time.
    void ir(double s)
    {
        t_ += s;
        Reloj::compartido().latir();
    }

    // Finds the click point for tab k: the strip has a margin of 6 and then tabs of equal width.
    // With tabs of 100, tab 1 has its centre at 6 + 100 × 1.5 = 156.
    static QPoint centroPestana(PestanasGota* g, int k)
    {
        const QRectF f = g->franja();
        return QPointF(f.left() + 6 + g->anchoPestana() * (k + 0.5), f.center().y()).toPoint();
    }

private slots:
    void initTestCase()
    {
        registrarFuentes();
        Reloj::compartido().fijarFuente([this] { return t_; });
        // Clears stored settings before the first test, so that the initial states checked below
        // do not depend on an earlier run.
        Preferencias::compartidas().borrarTodo();
    }

    // A failed dot is a red the white cross reads on, in light and in dark (contrast of 3:1 at least).
    void cruzLegibleEnRojo()
    {
        // Relative luminance as WCAG defines it: each sRGB channel is made linear and then
        // weighted, green the most.
        auto luminancia = [](const QColor& c) {
            auto lineal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * lineal(c.redF()) + 0.7152 * lineal(c.greenF()) + 0.0722 * lineal(c.blueF());
        };
        const QList<Fase> fases{Fase::cargando, Fase::entrenando, Fase::listo};
        // The 1 is the index of the failed phase, the same dot that is sampled below.
        Puntos puntos(fases, Fase::error, 1, false);
        puntos.resize(puntos.sizeHint());
        puntos.show();
        QVERIFY(QTest::qWaitForWindowExposed(&puntos));
        for (bool oscuro : {false, true}) {
            Apariencia::actual().forzar(oscuro);
            const QImage imagen = puntos.grab().toImage();
            const QRectF punto = puntos.punto(1);
            const qreal dpr = imagen.devicePixelRatio();
            // Samples 3 in from the left edge at mid height, to land on the fill and miss the
            // cross in the middle. The point is scaled because the image is in device pixels.
            const QColor rojo = imagen.pixelColor(QPointF(punto.left() + 3, punto.center().y()).toPoint() * dpr);
            // White has luminance 1, so the upper term is 1 + 0.05. A contrast of 3 therefore
            // allows the red a luminance of at most 0.30.
            const double contraste = 1.05 / (luminancia(rojo) + 0.05);
            QVERIFY2(contraste >= 3, qPrintable(QStringLiteral("%1: %2").arg(rojo.name()).arg(contraste)));
            // A dark background would also pass the contrast check, so this makes sure the sampled
            // pixel is really red.
            QVERIFY(rojo.red() > 200 && rojo.green() < 120);
        }
        // The forced appearance is shared by the whole program; it is released so that later tests
        // do not inherit it.
        Apariencia::actual().forzar(std::nullopt);
    }

    void estadoInicialYPestanasUnidas()
    {
        Catalogo c;
        c.resize(1200, 800);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QCOMPARE(c.pestana(), 1);
        QVERIFY(c.si());
        QVERIFY(!c.no());
        QVERIFY(c.texto().isEmpty());
        QCOMPARE(c.campoTexto()->placeholderText(), QStringLiteral("¿Qué quieres saber?"));
        // The two strips share one selection, so each is checked after a click on the other kind.
        PestanasGota* texto = c.pestanas().at(0);
        PestanasGota* iconos = c.pestanas().at(1);
        QCOMPARE(texto->indiceActual(), 1);
        QCOMPARE(iconos->indiceActual(), 1);

        // "Probar" in the second strip also selects "Sí o no" in the first.
        QTest::mouseClick(iconos, Qt::LeftButton, {}, centroPestana(iconos, 2));
        QCOMPARE(c.pestana(), 2);
        QCOMPARE(texto->indiceActual(), 2);
        QCOMPARE(iconos->aterrizajes(), 1);
        QCOMPARE(texto->aterrizajes(), 0); // moved by its caller: slides without landing

        // The second switch is the one behind no(); the first must keep its value.
        QTest::mouseClick(c.interruptores().at(1), Qt::LeftButton);
        QVERIFY(c.no());
        QVERIFY(c.si());
        QTest::keyClicks(c.campoTexto(), QStringLiteral("hola"));
        QCOMPARE(c.texto(), QStringLiteral("hola"));
    }

    void pestanasGota()
    {
        // The selection "zzz" matches neither id, and the strip is 48 high.
        PestanasGota g({{QStringLiteral("a"), QStringLiteral("Uno")}, {QStringLiteral("b"), QStringLiteral("Dos")}},
                       QStringLiteral("zzz"), QStringList{QStringLiteral("time")}, 48, true);
        g.resize(212, 48);
        QSignalSpy elegida(&g, &PestanasGota::elegida);
        QCOMPARE(g.indiceActual(), 0); // unknown selection: the first tab
        // The two margins of 6 come off the width and the rest is shared: (212 - 12) / 2 = 100.
        QCOMPARE(g.anchoPestana(), 100.0);
        QTest::mouseClick(&g, Qt::LeftButton, {}, centroPestana(&g, 0));
        QCOMPARE(elegida.count(), 0); // already "current": nothing
        QTest::mouseClick(&g, Qt::LeftButton, {}, centroPestana(&g, 1));
        QCOMPARE(elegida.count(), 1);
        QCOMPARE(elegida.first().first().toString(), QStringLiteral("b"));
        QCOMPARE(g.aterrizajes(), 1);
        // A second click on the tab already chosen must not emit again.
        QTest::mouseClick(&g, Qt::LeftButton, {}, centroPestana(&g, 1));
        QCOMPARE(elegida.count(), 1);
        // The drop arrives squashed and slides with overshoot, then settles under the tab.
        QVERIFY(g.gota().width() > 100);
        ir(0.6);
        // At rest the drop fills the second tab: left 6 + 100, height 48 less two margins of 6.
        QCOMPARE(g.gota(), QRectF(106, 6, 100, 36));

        // Without tabs the drop is as wide as a single tab would be, 112 - 12 = 100, so an empty
        // list must not lead to a division by zero.
        PestanasGota vacia({}, 0, std::nullopt, 48, true);
        vacia.resize(112, 48);
        QCOMPARE(vacia.gota().left(), 6.0);
        QCOMPARE(vacia.gota().width(), 100.0);
        vacia.resize(4, 48); // narrower than the margins
        // 4 - 12 is negative and has to be held at 0, or the drop would get a negative width.
        QCOMPARE(vacia.anchoPestana(), 0.0);
        QVERIFY(vacia.gota().width() >= 0);
    }

    // The raised strip takes exactly its height in a layout; its shadow lies under it, outside.
    void pestanasGotaElevadas()
    {
        QWidget hoja;
        auto* col = new QVBoxLayout(&hoja);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        // The last argument is false here, which gives the raised strip; the tests above pass
        // true.
        auto* g = new PestanasGota({{0, QStringLiteral("Uno")}, {1, QStringLiteral("Dos")}}, 0, std::nullopt, 48, false);
        auto* debajo = new QWidget;
        debajo->setFixedHeight(20);
        col->addWidget(g);
        col->addWidget(debajo);
        col->addStretch();
        hoja.resize(300, 200);
        hoja.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hoja));
        QCOMPARE(g->height(), 48);
        QCOMPARE(g->franja(), QRectF(0, 0, 300, 48));
        // The next widget starts right at 48, so the shadow takes no room in the layout.
        QCOMPARE(debajo->y(), 48);
        // The shadow reaches below the strip and takes no clicks.
        QWidget* sombra = hoja.childAt(150, 60);
        QVERIFY(!sombra || sombra == debajo);
        const QImage imagen = hoja.grab().toImage();
        // The pixel just below the strip must be darker than one far down, where the shadow no
        // longer reaches.
        QVERIFY(imagen.pixelColor(150, 62).lightness() < imagen.pixelColor(150, 190).lightness());
    }

    void interruptor()
    {
        Interruptor i(false);
        QCOMPARE(i.sizeHint(), QSize(90, 46)); // 84 + 6 with "SÍ"/"NO"
        // Off, the knob sits 5 inside a track that begins at 3.
        QCOMPARE(i.posicionBola().left(), 3.0 + 5);
        QSignalSpy cambiado(&i, &Interruptor::cambiado);
        i.resize(i.sizeHint());
        QTest::mousePress(&i, Qt::LeftButton);
        QVERIFY(!i.activo()); // the value changes on release
        QTest::mouseRelease(&i, Qt::LeftButton);
        QVERIFY(i.activo());
        QCOMPARE(cambiado.count(), 1);
        ir(0.6);
        // On, it sits 5 from the right end: the track is 84 wide and the knob 34, which gives 48.
        QCOMPARE(i.posicionBola().left(), 3.0 + 84 - 34 - 5);
        i.setActivo(false); // from elsewhere: the knob jumps
        QCOMPARE(i.posicionBola().left(), 3.0 + 5);
        // Setting the value from code emits nothing, so the count stays at the one click made by
        // the user.
        QCOMPARE(cambiado.count(), 1);

        // Longer words need a wider track than the short default labels.
        Interruptor largo(true, QStringLiteral("Encendido"), QStringLiteral("No"));
        QVERIFY(largo.sizeHint().width() > 90);
    }

    void botonFila()
    {
        auto* etiqueta = new QLabel(QStringLiteral("Corrida"));
        BotonFila b(etiqueta, true, 60.0, 20, 7);
        b.resize(300, b.sizeHint().height());
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QCOMPARE(b.height(), 60);
        QCOMPARE(etiqueta->height(), 51); // 60 − 9
        // The face is 3 in from each side, 300 - 6 = 294, and its height is 60 less three times 3.
        QCOMPARE(b.cara(), QRectF(3, 3, 294, 51));
        QSignalSpy pulsado(&b, &BotonFila::pulsado);
        QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(150, 30));
        // A tenth of a second is enough for the press to end; the face is then 3 lower and the
        // same size.
        ir(0.1);
        QCOMPARE(b.cara(), QRectF(3, 6, 294, 51));
        QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(150, 30));
        QCOMPARE(pulsado.count(), 1);
    }

    void capturas()
    {
        Catalogo c;
        c.resize(1240, 860);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        // Lets two seconds pass so that opening movements are over before the capture.
        ir(2);
        capturarAmbos(&c, QStringLiteral("catalogo"));
    }

    void capturasDeVistas()
    {
        Lienzo hoja;
        auto* rejilla = new QGridLayout(&hoja);
        rejilla->setContentsMargins(24, 24, 24, 24);
        rejilla->setSpacing(24);

        // A run caught midway: 5100 of 7464 steps is about 68 %, 3725 seconds are 1 h 2 min 5 s,
        // and 1500 seconds are 25 min.
        Progreso p;
        p.fase = Fase::entrenando;
        p.paso = 5100;
        p.total = 7464;
        p.segundos = 3725;
        p.restante = 1500;
        p.epoca = 2;
        p.epocas = 3;
        auto* avance = new Avance(p, false, true, 380);
        avance->setMinimumSize(320, 380);
        // The progress view takes two rows of the first column, beside the dots and the curve.
        rejilla->addWidget(avance, 0, 0, 2, 1);

        auto* puntos = new QVBoxLayout;
        const QList<Fase> fases{Fase::cargando, Fase::evaluando, Fase::entrenando, Fase::calibrando, Fase::listo};
        // The same phases appear four times: under way, finished, failed at index 2, and under way
        // again with the last flag set.
        puntos->addWidget(new Puntos(fases, Fase::entrenando, std::nullopt, false));
        puntos->addWidget(new Puntos(fases, Fase::listo, std::nullopt, false));
        puntos->addWidget(new Puntos(fases, Fase::error, 2, false));
        puntos->addWidget(new Puntos(fases, Fase::entrenando, std::nullopt, true));
        auto* avatares = new QHBoxLayout;
        // Counts from 1 because the ids run from forma-1 to forma-6.
        for (int i = 1; i <= 6; ++i)
            avatares->addWidget(new AvatarTavro(QStringLiteral("forma-%1").arg(i), 48));
        puntos->addLayout(avatares);
        auto* logo = new LogoTavro(22);
        puntos->addWidget(logo);
        rejilla->addLayout(puntos, 0, 1);

        // A made-up loss curve: it decays from about 2.8 towards 0.3 with a small ripple, and
        // point 3 gets 9 added. That outlier, about 11.4, shows how the curve copes with a lone
        // peak.
        QList<double> perdidas;
        for (int i = 0; i < 120; ++i)
            perdidas.append(2.5 * std::exp(-i / 30.0) + 0.3 + 0.15 * std::sin(i * 1.7) + (i == 3 ? 9 : 0));
        auto* curva = new Curva(perdidas, azulMarca(), 11, 3);
        curva->setMinimumSize(360, 180);
        rejilla->addWidget(curva, 1, 1);

        // A finished run with results before and after, so the summary has both to compare, plus
        // groups by language and by type.
        Progreso fin;
        fin.fase = Fase::listo;
        fin.antes = Medida{0.612, 0.21, {}, {}};
        fin.despues = Medida{0.784, 0.043, {}, {}};
        fin.idiomas = {{QStringLiteral("es"), 0.81, 200}, {QStringLiteral("en"), 0.66, 120}};
        fin.tipos = {{QStringLiteral("binary"), 0.45, 80}, {QStringLiteral("choice"), 0.9, 60}};
        auto* resumen = new Resumen(fin, 420);
        resumen->setMinimumSize(300, 420);
        rejilla->addWidget(resumen, 0, 2, 2, 1);

        QList<Grupo> familias;
        // Fourteen families with values rising from 0.40 to 0.92 and counts from 10 to 23, so that
        // neighbours differ visibly.
        for (int i = 0; i < 14; ++i)
            familias.append({QStringLiteral("familia_%1").arg(i), 0.4 + 0.04 * i, 10 + i});
        auto* fam = new Familias(familias);
        fam->setMinimumSize(560, 150);
        rejilla->addWidget(fam, 2, 0, 1, 2);

        auto* panel = new Panel(16);
        panel->disposicion()->addWidget(new LineasAjustadas(
            {QStringLiteral("  paso 5100 · pérdida 0.91"), QStringLiteral("paso 5000 · pérdida 0.93"), QStringLiteral("paso 4900 · pérdida 0.95"),
             QStringLiteral("paso 4800 · pérdida 0.97"), QStringLiteral("paso 4700 · pérdida 0.99")},
            tintaPrincipal()));
        panel->setMinimumSize(300, 150);
        rejilla->addWidget(panel, 2, 2);

        auto* marca = new MarcaGrabada(QStringLiteral("Esperando entrenamiento"), 132, 14);
        marca->setMinimumSize(400, 260);
        rejilla->addWidget(marca, 3, 0, 1, 2);
        auto* alarma = new AlarmaRoja(false);
        alarma->setMinimumSize(300, 260);
        rejilla->addWidget(alarma, 3, 2);

        hoja.resize(1300, 1100);
        hoja.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hoja));
        ir(5.2); // mid-sweep of the engraved mark, letters in place
        capturarAmbos(&hoja, QStringLiteral("vistas"));
    }

    void fondoConError()
    {
        FondoVentana f;
        f.resize(400, 300);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto* alarma = f.findChild<AlarmaRoja*>();
        // Stops here if there is no alarm, before the pointer is used.
        QVERIFY(alarma);
        QVERIFY(!alarma->isVisible()); // no error: no alarm frames
        f.setError(true);
        // After 0.4 s the fade is still under way; by 0.4 + 0.5 = 0.9 s it is complete.
        ir(0.4);
        QVERIFY(alarma->isVisible());
        QVERIFY(alarma->opacidad() > 0 && alarma->opacidad() < 1);
        // The alarm must cover the whole window, not just its content.
        QCOMPARE(alarma->geometry(), f.rect());
        ir(0.5);
        QCOMPARE(alarma->opacidad(), 1.0);
        capturarAmbos(&f, QStringLiteral("fondo-error"));
        f.setError(false);
        ir(0.9);
        // Once faded out, the alarm is hidden and not left as a transparent widget.
        QVERIFY(!alarma->isVisible());
    }

    void capturaDeMarca()
    {
        // The mark alone, with the same text and sizes as on the sheet of views but at an earlier
        // moment of its animation.
        Lienzo hoja;
        auto* capa = new QVBoxLayout(&hoja);
        capa->addWidget(new MarcaGrabada(QStringLiteral("Esperando entrenamiento"), 132, 14));
        hoja.resize(360, 300);
        hoja.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hoja));
        ir(3.5); // letters in place, before the first sweep
        capturarAmbos(&hoja, QStringLiteral("marca"));
    }
};

// Supplies main() and runs the slots in the order they are declared. The .moc include below is
// needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(PruebaCatalogo)
#include "PruebaCatalogo.moc"
