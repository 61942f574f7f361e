/*
 * Exercises the drawn controls through the sizes and values they report, on a clock the test moves
 * by hand. initTestCase runs first: it registers the fonts and makes the shared clock read t_, so
 * time stands still until a test adds seconds to t_. That member is shared by the slots and only
 * grows, so what counts is the time added between two readings. Labels are measured against widths
 * computed in the same run rather than stored ones. The last slot lays the controls out in one
 * window and captures it.
 */
#include "Lienzo.h"
#include "design/Aviso.h"
#include "design/BloqueCodigo.h"
#include "design/Campo.h"
#include "design/Chip.h"
#include "design/EtiquetaBoton.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/ProgresoLineal.h"
#include "support/Capturas.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

class PruebaControles : public QObject {
    Q_OBJECT
    double t_ = 100;

private slots:
    void initTestCase()
    {
        registrarFuentes();
        // The lambda reads t_ at the moment it is asked, so adding to t_ is enough to advance
        // time, with no waiting and no new call here.
        Reloj::compartido().fijarFuente([this] { return t_; });
    }

    void etiquetaBoton()
    {
        const QFont f = lexend(16, QFont::DemiBold);
        const qreal texto = QFontMetricsF(f).horizontalAdvance(QStringLiteral("Enviar"));
        QCOMPARE(EtiquetaBoton{}.medir(f), QSizeF(0, 0));
        QVERIFY(EtiquetaBoton{}.vacia());
        QCOMPARE(EtiquetaBoton({}, QStringLiteral("Enviar"), 22).medir(f).width(), texto);
        // The gap of 10 exists only between two parts: with just the text the width is the bare
        // advance, and with just the icon it is 22.
        QCOMPARE(EtiquetaBoton(QStringLiteral("send"), QStringLiteral("Enviar"), 22).medir(f).width(), 22 + 10 + texto);
        QCOMPARE(EtiquetaBoton(QStringLiteral("send"), {}, 22).medir(f), QSizeF(22, 22));
    }

    void progresoAcotado_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("mostrado");
        QTest::newRow("negativo") << -0.2 << 0.0;
        QTest::newRow("medio") << 0.68 << 0.68;
        QTest::newRow("pasado") << 1.7 << 1.0;
    }
    void progresoAcotado()
    {
        QFETCH(double, valor);
        QFETCH(double, mostrado);
        ProgresoLineal nuevo(valor, azulMarca(), 6);
        // No time has passed since construction, so the starting value must be shown at once,
        // already clamped to 0…1: 1.7 reads 1.0 and -0.2 reads 0.0.
        QCOMPARE(nuevo.mostrado(), mostrado);
        QCOMPARE(nuevo.height(), 6);
        ProgresoLineal cambia(0.3, azulMarca(), 6);
        cambia.setValor(valor);
        // A later change is animated, so it needs clock time before it can be read. Five seconds
        // must bring it within 1e-6 of the clamped target; 0.3 sent to 1.7 ends at 1.0.
        t_ += 5;
        QVERIFY(std::abs(cambia.mostrado() - mostrado) < 1e-6);
    }

    void progresoSubeSinRebasar()
    {
        ProgresoLineal p(0, azulMarca(), 10);
        p.setValor(1);
        double previo = 0;
        // Thirty frames of 1/60 s make half a second. At each frame the bar may neither step back
        // nor pass 1, and by the end it must be beyond halfway.
        for (int i = 0; i < 30; ++i) {
            t_ += 1.0 / 60;
            QVERIFY(p.mostrado() >= previo);
            QVERIFY(p.mostrado() <= 1.0);
            previo = p.mostrado();
        }
        QVERIFY(previo > 0.5);
    }

    void campoSinEtiquetaNiAlto()
    {
        auto* linea = new QLineEdit;
        Campo c(std::nullopt, linea);
        c.resize(300, c.sizeHint().height());
        QCOMPARE(c.caja().top(), Campo::halo);
        QCOMPARE(c.caja().height(), 44.0); // a one-line field is shorter than the minimum
        QCOMPARE(linea->geometry().top(), int(Campo::halo + 10)); // and sits at the top
        QCOMPARE(linea->font().family(), QStringLiteral("Lexend"));
    }

    void campoConAltoFijo()
    {
        auto* editor = new QTextEdit;
        Campo c(QStringLiteral("Pregunta"), editor);
        c.setAlto(120);
        c.resize(300, c.sizeHint().height());
        QCOMPARE(c.caja().height(), 120.0);
        QVERIFY(c.caja().top() > Campo::halo + 8); // caption above
        // 120 less 20 leaves 100: the 10 of padding seen above a one-line field, taken twice.
        QCOMPARE(editor->geometry().height(), 100); // fills below the top padding

        auto* linea = new QLineEdit;
        Campo d(std::nullopt, linea);
        d.setAlto(120);
        d.resize(300, d.sizeHint().height());
        const QRect g = linea->geometry();
        // QRect::center works in whole pixels and counts the last pixel as inside, so it can
        // differ from the exact centre of the box; one pixel of slack absorbs that.
        QVERIFY(std::abs(g.center().y() - d.caja().center().y()) <= 1); // a fixed content is centred
    }

    void campoEnfocadoSeAnima()
    {
        Campo c(QStringLiteral("Enfocado"), new QLineEdit);
        QCOMPARE(c.foco(), 0.0);
        c.setEnfocado(true);
        // The fade is still under way after 0.075 s and must be complete at 0.175 s.
        t_ += 0.075;
        QVERIFY(c.foco() > 0.3 && c.foco() < 1.0);
        t_ += 0.1;
        QCOMPARE(c.foco(), 1.0);
        c.setEnfocado(false);
        t_ += 0.2;
        // QCOMPARE's tolerance on doubles is relative, so against 0.0 nothing but an exact zero
        // passes: the fade must land on its end, not merely come near it.
        QCOMPARE(c.foco(), 0.0);
    }

    void chipYAviso()
    {
        Chip chip(QStringLiteral("Abierto"));
        QCOMPARE(chip.sizeHint().height(), 26);
        const qreal texto = QFontMetricsF(lexend(13, QFont::Bold)).horizontalAdvance(QStringLiteral("Abierto"));
        QCOMPARE(chip.sizeHint().width(), qCeil(texto + 20));

        Aviso aviso(QStringLiteral("El entrenamiento se detuvo sin terminar."), Aviso::Tipo::aviso, QStringLiteral("alert-circle"));
        // What is kept here is a height, the one needed at a width of 400; it serves below as the
        // base that a width of 150 must exceed.
        const int ancho = aviso.heightForWidth(400);
        QVERIFY(ancho >= 24 + 15);
        QVERIFY(aviso.heightForWidth(150) > ancho); // wraps when narrow
    }

    void capturas()
    {
        // The window lives on the stack and its layout reparents the widgets added to it, so they
        // are destroyed with it and need no delete.
        Lienzo hoja;
        auto* col = new QVBoxLayout(&hoja);
        col->setContentsMargins(24, 24, 24, 24);
        col->setSpacing(18);
        auto* linea = new QLineEdit;
        linea->setPlaceholderText(QStringLiteral("¿Qué quieres saber?"));
        col->addWidget(new Campo(QStringLiteral("Pregunta"), linea));
        auto* enfocado = new Campo(QStringLiteral("Enfocado"), new QLineEdit(QStringLiteral("¿Está abierta el domingo?")));
        enfocado->setEnfocado(true);
        col->addWidget(enfocado);
        auto* alto = new Campo(std::nullopt, new QTextEdit);
        alto->setAlto(90);
        col->addWidget(alto);
        col->addWidget(new Aviso(QStringLiteral("El entrenamiento se detuvo sin terminar."), Aviso::Tipo::aviso, QStringLiteral("alert-circle")));
        col->addWidget(new Aviso(QStringLiteral("Borrador: todavía no está calibrado."), Aviso::Tipo::nota));
        auto* chips = new QHBoxLayout;
        chips->addWidget(new Chip(QStringLiteral("Abierto")));
        chips->addWidget(new Chip(QStringLiteral("Se abstiene"), true));
        chips->addWidget(new Ion(QStringLiteral("alert-circle"), 20, azulMarca()));
        chips->addStretch();
        col->addLayout(chips);
        col->addWidget(new ProgresoLineal(0.68, azulMarca(), 10));
        auto* codigo = new BloqueCodigo(QStringLiteral("época 2 · paso 5100/7464 · pérdida 0.9136\nfuente artefactos/lados.jsonl: train 1800"));
        codigo->setFixedHeight(80);
        col->addWidget(codigo);
        col->addStretch();
        hoja.resize(400, 640);
        hoja.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hoja));
        // Lets the focus fade started by setEnfocado finish before the capture; otherwise the
        // picture would show a halfway state.
        t_ += 1;
        capturarAmbos(&hoja, QStringLiteral("controles"));
    }
};

QTEST_MAIN(PruebaControles)
#include "PruebaControles.moc"
