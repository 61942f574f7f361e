/*
 * Tests the raised button: its measures, the place of its face, its size hints, its response to
 * mouse and keyboard, and its look in captures. Time comes from t_, which initTestCase installs as
 * the source of the shared clock, so an animation moves when a test advances t_ and not with real
 * time. A test usually builds a button with estilo and etiqueta, sizes it from its hint, sends
 * events and then reads cara() or the pulsado signal. Later tests start from whatever time earlier
 * ones left, so they reason in steps from the current moment and not in absolute times.
 */
#include "Lienzo.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "support/Capturas.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using Tipo = BotonTavro::Tipo;
using Tamano = BotonTavro::Tamano;

// Both enums travel through QTest columns in medidas_data, which needs them declared as meta
// types.
Q_DECLARE_METATYPE(BotonTavro::Tipo)
Q_DECLARE_METATYPE(BotonTavro::Tamano)

namespace {

// Fills in a style with the common case as default: a key with label, not pressed, at full scale.
// Fields not set here, such as flexible, keep the defaults of Estilo.
BotonTavro::Estilo estilo(Tipo tipo, Tamano tamano, bool soloIcono = false, bool presionado = false, qreal escala = 1)
{
    BotonTavro::Estilo e;
    e.tipo = tipo;
    e.tamano = tamano;
    e.soloIcono = soloIcono;
    e.presionado = presionado;
    e.escala = escala;
    return e;
}

// The label carries the "send" icon at size 22 unless another is given; tests that need no icon or
// no text build EtiquetaBoton directly.
EtiquetaBoton etiqueta(const QString& texto, std::optional<QString> icono = QStringLiteral("send"))
{
    return EtiquetaBoton{icono, texto, 22};
}

} // namespace

class PruebaBotones : public QObject {
    Q_OBJECT
    double t_ = 500;

private slots:
    void initTestCase()
    {
        // Fonts go in before a button is built, because size hints depend on the measured text.
        registrarFuentes();
        // The lambda reads t_ through this at each call, so a later change to t_ is seen without
        // installing the source again.
        Reloj::compartido().fijarFuente([this] { return t_; });
    }

    void medidas_data()
    {
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<Tamano>("tamano");
        QTest::addColumn<bool>("soloIcono");
        QTest::addColumn<double>("escala");
        QTest::addColumn<double>("alto");
        QTest::addColumn<double>("radio");
        QTest::addColumn<double>("relleno");
        QTest::addColumn<double>("letra");
        QTest::addColumn<double>("profundidad");
        QTest::newRow("chico") << Tipo::primario << Tamano::chico << false << 1.0 << 42.0 << 18.0 << 18.0 << 15.0 << 2.0;
        QTest::newRow("normal") << Tipo::tonal << Tamano::normal << false << 1.0 << 54.0 << 24.0 << 26.0 << 16.0 << 3.0;
        QTest::newRow("grande") << Tipo::peligro << Tamano::grande << false << 1.0 << 66.0 << 30.0 << 40.0 << 19.0 << 4.0;
        // With an icon alone the radius is half the height, 66 / 2 = 33, which makes the key
        // round, and there is no side padding.
        QTest::newRow("icono grande") << Tipo::tonal << Tamano::grande << true << 1.0 << 66.0 << 33.0 << 0.0 << 19.0 << 4.0;
        // The text type has its own padding, 14 where the raised key of this size has 40; the
        // other measures match "grande".
        QTest::newRow("texto") << Tipo::texto << Tamano::grande << false << 1.0 << 66.0 << 30.0 << 14.0 << 19.0 << 4.0;
        // The scale multiplies each measure, the text padding included: 42 × 0.9 = 37.8 and 14 ×
        // 0.9 = 12.6.
        QTest::newRow("texto escalado") << Tipo::texto << Tamano::chico << false << 0.9 << 37.8 << 16.2 << 12.6 << 13.5 << 1.8;
        QTest::newRow("escala 0.5") << Tipo::primario << Tamano::normal << false << 0.5 << 27.0 << 12.0 << 13.0 << 8.0 << 1.5;
    }
    void medidas()
    {
        QFETCH(Tipo, tipo);
        QFETCH(Tamano, tamano);
        QFETCH(bool, soloIcono);
        QFETCH(double, escala);
        const auto m = BotonTavro::medidas(estilo(tipo, tamano, soloIcono, false, escala));
        QFETCH(double, alto);
        QFETCH(double, radio);
        QFETCH(double, relleno);
        QFETCH(double, letra);
        QFETCH(double, profundidad);
        QCOMPARE(m.alto, alto);
        QCOMPARE(m.radio, radio);
        QCOMPARE(m.relleno, relleno);
        QCOMPARE(m.letra, letra);
        QCOMPARE(m.profundidad, profundidad);
    }

    void posicionDeLaCara_data()
    {
        QTest::addColumn<bool>("presionado");
        QTest::addColumn<bool>("activo");
        QTest::addColumn<double>("arriba");
        QTest::addColumn<double>("abajo");
        QTest::newRow("reposo") << false << true << 3.0 << 48.0;
        QTest::newRow("presionado") << true << true << 6.0 << 51.0;
        // A disabled key rests halfway between the raised 3 and the pressed 6.
        QTest::newRow("desactivado") << false << false << 4.5 << 49.5;
        // Being disabled wins over being pressed.
        QTest::newRow("desactivado y presionado") << true << false << 4.5 << 49.5;
    }
    void posicionDeLaCara()
    {
        QFETCH(bool, presionado);
        QFETCH(bool, activo);
        QFETCH(double, arriba);
        QFETCH(double, abajo);
        BotonTavro b(estilo(Tipo::primario, Tamano::normal, false, presionado), etiqueta("Primario"));
        b.setEnabled(activo);
        b.resize(b.sizeHint());
        // Passes any movement that setEnabled may have started, so the face is read at its final
        // place.
        t_ += 1;
        QCOMPARE(b.height(), 54);
        QCOMPARE(b.cara().top(), arriba);
        // The face is 45 high in all rows: the height of 54 less three depths of 3. Pressing moves
        // it down without changing its size.
        QCOMPARE(b.cara().bottom(), abajo);
        QCOMPARE(b.cara().left(), 3.0);
    }

    void tamanosDeLaCaja()
    {
        BotonTavro icono(estilo(Tipo::tonal, Tamano::grande, true), EtiquetaBoton{QStringLiteral("close"), {}, 24});
        QCOMPARE(icono.sizeHint(), QSize(66, 66));
        BotonTavro chico(estilo(Tipo::tonal, Tamano::chico, true), EtiquetaBoton{QStringLiteral("close"), {}, 20});
        QCOMPARE(chico.sizeHint(), QSize(42, 42));
        for (Tamano t : {Tamano::chico, Tamano::normal, Tamano::grande}) {
            BotonTavro texto(estilo(Tipo::texto, t), EtiquetaBoton{{}, QStringLiteral("Texto"), 18});
            // The text type hints 48 for all three sizes, even though medidas gives heights from
            // 42 to 66.
            QCOMPARE(texto.sizeHint().height(), 48);
        }
        // A longer label widens the raised key: label + 2 × padding + 2 × depth.
        BotonTavro corto(estilo(Tipo::primario, Tamano::normal), EtiquetaBoton{{}, QStringLiteral("Sí"), 18});
        BotonTavro largo(estilo(Tipo::primario, Tamano::normal), EtiquetaBoton{{}, QStringLiteral("Sí, borrar todo"), 18});
        QVERIFY(largo.sizeHint().width() > corto.sizeHint().width());
        // Padding of 26 and depth of 3 on both sides make 58, the least width before the text
        // itself is counted.
        QVERIFY(corto.sizeHint().width() >= 2 * 26 + 2 * 3);
    }

    void clicYTeclado()
    {
        BotonTavro b(estilo(Tipo::primario, Tamano::normal), etiqueta("Enviar"));
        b.resize(b.sizeHint());
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QSignalSpy pulsado(&b, &BotonTavro::pulsado);

        QTest::mousePress(&b, Qt::LeftButton, {}, b.rect().center());
        // apretado() tells of the held mouse button, while pareceHundido() also covers a held
        // Space key, as checked further down.
        QVERIFY(b.apretado());
        QVERIFY(b.pareceHundido());
        QTest::mouseRelease(&b, Qt::LeftButton, {}, b.rect().center());
        // The signal must have come by the release, once for the whole press.
        QCOMPARE(pulsado.count(), 1);
        QVERIFY(!b.apretado());

        // Released away from the button: no click.
        QTest::mousePress(&b, Qt::LeftButton, {}, b.rect().center());
        QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(-20, -20));
        QCOMPARE(pulsado.count(), 1);

        b.setFocus();
        QTest::keyPress(&b, Qt::Key_Space);
        // Space sinks the key while held, and by its release one more click has been counted.
        // Return counts as a click as well.
        QVERIFY(b.pareceHundido());
        QTest::keyRelease(&b, Qt::Key_Space);
        QCOMPARE(pulsado.count(), 2);
        QTest::keyClick(&b, Qt::Key_Return);
        QCOMPARE(pulsado.count(), 3);

        // Once disabled, neither mouse nor Space adds to the three clicks so far, and the key does
        // not look pressed.
        b.setEnabled(false);
        QTest::mouseClick(&b, Qt::LeftButton, {}, b.rect().center());
        QTest::keyClick(&b, Qt::Key_Space);
        QCOMPARE(pulsado.count(), 3);
        QVERIFY(!b.pareceHundido());
    }

    // Tab brings the keyboard to a button, and a ring shows where it is.
    void anilloDeFoco()
    {
        Lienzo hoja;
        auto* fila = new QHBoxLayout(&hoja);
        auto* campo = new QLineEdit(&hoja);
        auto* b = new BotonTavro(estilo(Tipo::tonal, Tamano::normal), etiqueta("Seguir"), &hoja);
        fila->addWidget(campo);
        fila->addWidget(b);
        hoja.show();
        // Keyboard focus needs an active window, not just an exposed one; without it hasFocus()
        // would be false after Tab.
        QVERIFY(QTest::qWaitForWindowActive(&hoja));
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_Tab);
        QVERIFY(b->hasFocus());
        const QImage con = b->grab().toImage();
        campo->setFocus();
        const QImage sin = b->grab().toImage();
        // The image is in device pixels, so the 2 is multiplied by the pixel ratio, while
        // con.height() is in device pixels already. At x 2 the pixel lies left of the face, which
        // starts at 3 for this size.
        const QColor anillo = con.pixelColor(2 * con.devicePixelRatio(), con.height() / 2);
        QVERIFY2(anillo.blue() > anillo.red() + 40, qPrintable(anillo.name()));
        // The same pixel without focus must differ, which shows that the blue comes from the ring
        // and not from the key.
        QVERIFY(anillo != sin.pixelColor(2 * sin.devicePixelRatio(), sin.height() / 2));
    }

    void lasEsquinasNoResponden()
    {
        // The hit area is the rounded base: a corner outside the curve does not press.
        BotonTavro b(estilo(Tipo::primario, Tamano::grande, true), EtiquetaBoton{QStringLiteral("close"), {}, 24});
        b.resize(b.sizeHint());
        QSignalSpy pulsado(&b, &BotonTavro::pulsado);
        // The curve has radius 33 around (33, 33). The point (2, 2) is about 44 away from that
        // centre, so it lies outside although it is within the widget.
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(pulsado.count(), 0);
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(33, 33));
        QCOMPARE(pulsado.count(), 1);
    }

    void hundirSeAnima()
    {
        BotonTavro b(estilo(Tipo::primario, Tamano::normal), etiqueta("Enviar"));
        b.resize(b.sizeHint());
        QTest::mousePress(&b, Qt::LeftButton, {}, b.rect().center());
        QCOMPARE(b.cara().top(), 3.0); // the press starts now
        t_ += 0.035;
        // cara() has moved before latir() is called, so it works out its place from the clock when
        // asked.
        QVERIFY(b.cara().top() > 3.0 && b.cara().top() < 6.0);
        t_ += 0.05;
        Reloj::compartido().latir();
        // By 0.035 + 0.05 = 0.085 s the face has reached the bottom.
        QCOMPARE(b.cara().top(), 6.0);
        QTest::mouseRelease(&b, Qt::LeftButton, {}, b.rect().center());
        t_ += 0.07;
        QVERIFY(b.cara().top() > 3.0 && b.cara().top() < 6.0); // the spring-back is slower
        t_ += 0.08;
        Reloj::compartido().latir();
        // The return is over by 0.07 + 0.08 = 0.15 s after the release.
        QCOMPARE(b.cara().top(), 3.0);
    }

    void encimaSigueAlPuntero()
    {
        BotonTavro b(estilo(Tipo::tonal, Tamano::normal), etiqueta("Tonal"));
        b.resize(b.sizeHint());
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QTest::mouseMove(&b, b.rect().center());
        // The hover state arrives through the event loop, so the check is retried until it holds
        // or times out.
        QTRY_VERIFY(b.encima());
        // With radius 24 the corner's centre is (24, 24), about 33 from this point, so the pointer
        // is in the widget but off the key.
        QTest::mouseMove(&b, QPoint(1, 1)); // outside the rounded corner
        QTRY_VERIFY(!b.encima());
    }

    void capturas()
    {
        Lienzo hoja;
        auto* col = new QVBoxLayout(&hoja);
        col->setContentsMargins(24, 24, 24, 24);
        col->setSpacing(18);
        for (Tamano t : {Tamano::chico, Tamano::normal, Tamano::grande}) {
            // The row has no parent until addLayout gives it to col; its buttons then become
            // children of hoja and are freed with it.
            auto* fila = new QHBoxLayout;
            fila->setSpacing(12);
            const qreal lado = t == Tamano::chico ? 18 : 22;
            fila->addWidget(new BotonTavro(estilo(Tipo::primario, t), EtiquetaBoton{QStringLiteral("send"), QStringLiteral("Primario"), lado}));
            fila->addWidget(new BotonTavro(estilo(Tipo::tonal, t), EtiquetaBoton{QStringLiteral("send"), QStringLiteral("Tonal"), lado}));
            fila->addWidget(new BotonTavro(estilo(Tipo::peligro, t), EtiquetaBoton{QStringLiteral("send"), QStringLiteral("Peligro"), lado}));
            fila->addWidget(new BotonTavro(estilo(Tipo::texto, t), EtiquetaBoton{{}, QStringLiteral("Texto"), lado}));
            fila->addStretch();
            col->addLayout(fila);
        }
        // One row shows the states side by side: two pressed, one disabled, one under the pointer
        // and one with focus.
        auto* estados = new QHBoxLayout;
        estados->setSpacing(12);
        estados->addWidget(new BotonTavro(estilo(Tipo::primario, Tamano::normal, false, true), etiqueta("Primario")));
        estados->addWidget(new BotonTavro(estilo(Tipo::tonal, Tamano::normal, false, true), etiqueta("Tonal")));
        auto* apagado = new BotonTavro(estilo(Tipo::primario, Tamano::normal), etiqueta("Desactivado"));
        apagado->setEnabled(false);
        estados->addWidget(apagado);
        auto* encima = new BotonTavro(estilo(Tipo::texto, Tamano::normal), EtiquetaBoton{{}, QStringLiteral("Encima"), 18});
        estados->addWidget(encima);
        auto* conFoco = new BotonTavro(estilo(Tipo::tonal, Tamano::normal), etiqueta("Con foco"));
        estados->addWidget(conFoco);
        estados->addStretch();
        col->addLayout(estados);
        auto* iconos = new QHBoxLayout;
        iconos->setSpacing(12);
        for (Tamano t : {Tamano::chico, Tamano::normal})
            for (Tipo k : {Tipo::primario, Tipo::tonal, Tipo::peligro})
                iconos->addWidget(new BotonTavro(estilo(k, t, true),
                                                 EtiquetaBoton{k == Tipo::peligro ? QStringLiteral("close") : QStringLiteral("sparkles"), {},
                                                               t == Tamano::chico ? 20.0 : 24.0}));
        iconos->addWidget(new BotonTavro(estilo(Tipo::primario, Tamano::normal, true, true), EtiquetaBoton{QStringLiteral("send"), {}, 24}));
        iconos->addStretch();
        col->addLayout(iconos);
        BotonTavro::Estilo flex = estilo(Tipo::tonal, Tamano::normal);
        // A flexible label may wrap. The fixed width of 260 below is too narrow for this text on
        // one line.
        flex.flexible = true;
        auto* flexible = new BotonTavro(flex, EtiquetaBoton{{}, QStringLiteral("Un texto largo que debe partirse en dos líneas dentro del botón"), 18});
        flexible->setFixedWidth(260);
        col->addWidget(flexible);
        hoja.resize(760, 470);
        hoja.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hoja));
        // Hover and focus depend on the live window, so they are set after it is exposed and just
        // before the capture.
        QTest::mouseMove(encima, encima->rect().center());
        QTRY_VERIFY(encima->encima());
        conFoco->setFocus();
        capturarAmbos(&hoja, QStringLiteral("botones"));
    }
};

QTEST_MAIN(PruebaBotones)
#include "PruebaBotones.moc"
