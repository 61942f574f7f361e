/*
 * Checks the format panel: the final size it announces, the marks on its frame rate chips,
 * backgrounds and fit buttons, and the way "Libre" leads to the crop tool. Settings go into the
 * session as one AjustesVideo before the panel is made, and presses are checked both in the
 * session and in the panel's marks. The crop test uses a whole Inspector, because there one press
 * has to replace the format panel with the geometry panel.
 */
#include "BancoPanel.h"
#include "support/Capturas.h"
#include "design/Rotulo.h"
#include "video/inspector/FilaOpcion.h"
#include "video/inspector/Inspector.h"
#include "video/inspector/PanelFormato.h"
#include "video/inspector/PanelGeometria.h"

#include <QTest>

// Needed so that the format can be a column of the size table.
Q_DECLARE_METATYPE(AjustesVideo::Formato)

class PruebaPanelFormato : public QObject {
    Q_OBJECT

private slots:
    // The final size follows the format, the source and the longest side; sides are even.
    void tamanoFinal_data()
    {
        QTest::addColumn<QSizeF>("fuente");
        QTest::addColumn<AjustesVideo::Formato>("formato");
        QTest::addColumn<double>("ladoMaximo"); // 0: none
        QTest::addColumn<QString>("texto");
        using F = AjustesVideo::Formato;
        // Without a limit, the source's longest side becomes the result's longest side, whichever
        // way the source lies. Here 1920 turns into the height, and 1920 × 9 / 16 gives the width
        // of 1080.
        QTest::newRow("vertical de 1920 × 1080") << QSizeF(1920, 1080) << F::vertical << 0.0
                                                 << "Tamaño final: 1080 × 1920";
        QTest::newRow("original de 1920 × 1080") << QSizeF(1920, 1080) << F::original << 0.0
                                                 << "Tamaño final: 1920 × 1080";
        QTest::newRow("horizontal de 1080 × 1920") << QSizeF(1080, 1920) << F::horizontal << 0.0
                                                   << "Tamaño final: 1920 × 1080";
        QTest::newRow("cuadrado de 1080 × 1920") << QSizeF(1080, 1920) << F::cuadrado << 0.0
                                                 << "Tamaño final: 1920 × 1920";
        // The limit applies to the longest side and the other shrinks with it: 1280 / 1920 is two
        // thirds, and 1080 × 2 / 3 is 720.
        QTest::newRow("con lado máximo") << QSizeF(1920, 1080) << F::original << 1280.0 << "Tamaño final: 1280 × 720";
        // 1001 is odd and goes up to 1002, not down to 1000.
        QTest::newRow("lado impar") << QSizeF(1001, 1001) << F::cuadrado << 0.0 << "Tamaño final: 1002 × 1002";
    }
    void tamanoFinal()
    {
        QFETCH(QSizeF, fuente);
        QFETCH(AjustesVideo::Formato, formato);
        QFETCH(double, ladoMaximo);
        QFETCH(QString, texto);
        BancoPanel b;
        b.sesion->ponerTamanoOriginal(fuente);
        AjustesVideo a;
        // A 0 in the table leaves the field as AjustesVideo sets it, so that the default is what
        // gets tested as "no limit".
        if (ladoMaximo > 0)
            a.ladoMaximo = ladoMaximo;
        b.sesion->ponerAjustes(a);
        auto* panel = b.poner(new PanelFormato(*b.sesion));
        // Chosen through its row, as the user does.
        pulsar(panel->filasFormato().at(int(formato)));
        QCOMPARE(panel->tamano()->texto(), texto);
        QCOMPARE(b.sesion->ajustes().formato, formato);
        // Rows are found by the numeric value of the format, so their order must match the enum.
        // The loop checks every row, which proves that the mark has moved and not just been added.
        for (int i = 0; i < panel->filasFormato().size(); ++i)
            QCOMPARE(panel->filasFormato().at(i)->marcada(), i == int(formato));
    }

    // The chips and the fit buttons mark what is in force; a rate set elsewhere marks none.
    void marcas_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("chip");
        QTest::newRow("24") << 24 << 0;
        QTest::newRow("30") << 30 << 1;
        QTest::newRow("60") << 60 << 2;
        // 25 is a valid setting without a chip. The index must be -1, and the panel must not mark
        // a near value such as 24.
        QTest::newRow("25 de un pedido") << 25 << -1;
    }
    void marcas()
    {
        QFETCH(int, fps);
        QFETCH(int, chip);
        BancoPanel b;
        AjustesVideo a;
        a.fps = fps;
        a.encaje = AjustesVideo::Encaje::llenar;
        a.fondo = AjustesVideo::Fondo::azul;
        b.sesion->ponerAjustes(a);
        auto* panel = b.poner(new PanelFormato(*b.sesion));
        QCOMPARE(panel->cuadros()->elegida(), chip);
        QCOMPARE(panel->fondos()->elegida(), 2);
        // The fit buttons show their state through their type: primary for the one in force, tonal
        // for the other. Index 0 is "encajar" and 1 is "llenar", so pressing the first must make
        // it primary.
        QCOMPARE(tipoDe(panel->encajes().at(0)), BotonTavro::Tipo::tonal);
        QCOMPARE(tipoDe(panel->encajes().at(1)), BotonTavro::Tipo::primario);
        QCOMPARE(panel->cuadros()->botones().at(0)->etiqueta().texto.value(), QStringLiteral("24 fps"));
        pulsar(panel->encajes().at(0));
        QCOMPARE(b.sesion->ajustes().encaje, AjustesVideo::Encaje::encajar);
        QCOMPARE(tipoDe(panel->encajes().at(0)), BotonTavro::Tipo::primario);
    }

    // "Libre" opens the geometry tool in its crop mode, the draft taken from the selected piece.
    void libre()
    {
        BancoPanel b;
        auto piezas = b.sesion->piezas();
        piezas[1].geometria.recorte = Geometria::Rect{0.1, 0.2, 0.3, 0.4};
        b.sesion->ponerPiezas(piezas);
        b.elegirPieza(1);
        auto& inspector = *b.poner(new Inspector(*b.sesion, {}));
        // Setting the tool makes the inspector put up the format panel. qobject_cast gives null
        // for a panel of another class, which the check below would catch.
        b.sesion->ponerHerramienta(Herramienta::formato);
        auto* panel = qobject_cast<PanelFormato*>(inspector.panel());
        QVERIFY(panel);
        QVERIFY(!panel->libre()->marcada());
        pulsar(panel->libre());
        QCOMPARE(b.sesion->herramienta(), Herramienta::geometria);
        // The rectangle in the draft is the one stored in piece 1, so the crop starts from what
        // the piece already has. Opening it changes nothing yet, hence the empty history further
        // down.
        QVERIFY(b.sesion->recortando());
        QCOMPARE(b.sesion->borradorRecorte(), (Geometria::Rect{0.1, 0.2, 0.3, 0.4}));
        // The panel is asked for again, because the press replaced it; the earlier `panel` pointer
        // should not be used from here on.
        auto* geometria = qobject_cast<PanelGeometria*>(inspector.panel());
        QVERIFY(geometria);
        QVERIFY(geometria->recortando());
        QVERIFY(b.sesion->historial().isEmpty());
        // Waits until the outgoing panel is gone; otherwise the capture could show both.
        QTRY_VERIFY(!inspector.findChild<QWidget*>(QStringLiteral("saliente")));
        capturarAmbos(b.ventana.get(), QStringLiteral("inspector-geometria-recorte"));
    }

    // The session has a horizontal source with a vertical format, so the capture shows a size that
    // differs from the original.
    void capturas()
    {
        BancoPanel b;
        b.ventana->resize(330, 860);
        b.sesion->ponerTamanoOriginal(QSizeF(1920, 1080));
        AjustesVideo a;
        a.formato = AjustesVideo::Formato::vertical;
        b.sesion->ponerAjustes(a);
        b.poner(new PanelFormato(*b.sesion));
        capturarAmbos(b.ventana.get(), QStringLiteral("formato"));
    }
};

QTEST_MAIN(PruebaPanelFormato)
#include "PruebaPanelFormato.moc"
