/*
 * Exercises PanelGeometria on a BancoPanel bench: a case prepares the session, builds the panel,
 * presses its controls and then compares the session's pieces with what the panel shows. The
 * geometry, crop and video size that a case starts from are set before the panel exists, so the
 * panel has to pick them up when it is built. Selections made afterwards check that it also
 * follows later changes. Cropping works on a draft held by the session, which reaches the pieces
 * only when the mode is ended by accepting it.
 */
#include "BancoPanel.h"
#include "support/Capturas.h"
#include "video/inspector/Alcance.h"
#include "video/inspector/PanelGeometria.h"

#include <QTest>

// Data columns travel through QVariant, so both types must be known to the metatype system before
// addColumn and QFETCH name them. The macro has to stand outside any namespace, hence its place
// above the helpers.
Q_DECLARE_METATYPE(Geometria::Rect)
Q_DECLARE_METATYPE(std::optional<Geometria::Rect>)

namespace {

// Left, top, width and height are fractions of the picture, so rect(0, 0, 1, 1) is all of it.
Geometria::Rect rect(double x, double y, double w, double h)
{
    return Geometria::Rect{x, y, w, h};
}

// Takes the marked state from the button type, where primario means marked. The names come in the
// panel's own chip order, so an expected list must be written in that order too.
QStringList marcadas(PanelGeometria* panel)
{
    QStringList nombres;
    for (BotonTavro* chip : panel->chipsForma())
        if (tipoDe(chip) == BotonTavro::Tipo::primario)
            nombres.append(chip->etiqueta().texto.value());
    return nombres;
}

} // namespace

// QTest runs each private slot as a test and calls the slot with the same name plus _data first to
// get its rows. Each test body builds its own bench, so no row sees the edits of another.
class PruebaPanelGeometria : public QObject {
    Q_OBJECT

private slots:
    // Turns wrap around; mirrors invert and mark their button.
    void girosYEspejos_data()
    {
        QTest::addColumn<QString>("boton");
        QTest::addColumn<int>("giroAntes");
        QTest::addColumn<int>("giro");
        QTest::addColumn<bool>("espejoH");
        QTest::addColumn<bool>("espejoV");
        // The two turns start at the ends of the range 0 to 3, where plain arithmetic would leave
        // it: one step left of 0 must give 3, not -1, and one step right of 3 must give 0, not 4.
        QTest::newRow("izquierda desde 0") << "izquierda" << 0 << 3 << false << false;
        QTest::newRow("derecha desde 3") << "derecha" << 3 << 0 << false << false;
        // The mirror rows start from a turn other than 0, so a mirror that disturbed the turn
        // would show.
        QTest::newRow("espejo horizontal") << "espejoH" << 1 << 1 << true << false;
        QTest::newRow("espejo vertical") << "espejoV" << 2 << 2 << false << true;
    }
    void girosYEspejos()
    {
        QFETCH(QString, boton);
        QFETCH(int, giroAntes);
        QFETCH(int, giro);
        QFETCH(bool, espejoH);
        QFETCH(bool, espejoV);
        BancoPanel b;
        // Nothing is selected here, so the starting turn goes to every piece.
        b.sesion->editarGeometria(QStringLiteral("preparar"), false, [&](Geometria& g) { g.giro = giroAntes; });
        auto* panel = b.poner(new PanelGeometria(*b.sesion));
        // The rows can only carry names, because the buttons do not exist until the panel is
        // built. A name missing from this table would yield a null button, so a new row needs its
        // entry here.
        QHash<QString, BotonTavro*> botones{{QStringLiteral("izquierda"), panel->girarIzquierda()},
                                            {QStringLiteral("derecha"), panel->girarDerecha()},
                                            {QStringLiteral("espejoH"), panel->espejoH()},
                                            {QStringLiteral("espejoV"), panel->espejoV()}};
        pulsar(botones.value(boton));
        // Every piece turns from its own value.
        for (const auto& p : b.sesion->piezas()) {
            QCOMPARE(p.geometria.giro, giro);
            QCOMPARE(p.geometria.espejoH, espejoH);
            QCOMPARE(p.geometria.espejoV, espejoV);
        }
        // The type is read after the press: a mirror in use is primario, one not in use is tonal.
        QCOMPARE(tipoDe(panel->espejoH()), espejoH ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal);
        QCOMPARE(tipoDe(panel->espejoV()), espejoV ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal);
        QCOMPARE(panel->girarIzquierda()->toolTip(), QStringLiteral("Girar a la izquierda"));
    }

    // The position sliders write the value × 100, halves away from zero, without a sign for 0.
    void textoMover_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        // 0.125 is exact in binary, so 0.125 × 100 is a true tie at 12.5 and must go up to 13. The
        // next row has to go down to -13, which tells rounding away from zero apart from rounding
        // upwards.
        QTest::newRow("0.125") << 0.125 << "13";
        QTest::newRow("-0.125") << -0.125 << "-13";
        QTest::newRow("0") << 0.0 << "0";
        // -0.004 × 100 is -0.4, which rounds to a negative zero; without care it would be written
        // as "-0".
        QTest::newRow("casi cero negativo") << -0.004 << "0";
        QTest::newRow("1") << 1.0 << "100";
    }
    void textoMover()
    {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        BancoPanel b;
        b.sesion->editarGeometria(QStringLiteral("preparar"), false, [&](Geometria& g) { g.x = valor; });
        auto* panel = b.poner(new PanelGeometria(*b.sesion));
        // The slider and the static function are both checked, so the text on screen cannot drift
        // from the function's.
        QCOMPARE(panel->moverX()->textoValor(), texto);
        QCOMPARE(PanelGeometria::textoMover(valor), texto);
    }

    // Where a slider's change goes and what the panel shows, per selection and scope.
    void alcance_data()
    {
        QTest::addColumn<QString>("seleccion"); // "", "pieza", "pieza y luego superpuesto"
        QTest::addColumn<bool>("esteTramo");
        QTest::addColumn<bool>("chips");
        QTest::addColumn<QList<double>>("enderezar"); // per piece after the change
        QTest::newRow("sin selección") << "" << false << false << QList<double>{12, 12, 12};
        // The chips choose between the whole video and the selected piece, so they show only with
        // a piece selected. Until "Este tramo" is pressed, a change still goes to all three
        // pieces.
        QTest::newRow("pieza, todo el vídeo") << "pieza" << false << true << QList<double>{12, 12, 12};
        // Only the second piece goes from 5 to 12; its neighbours keep their 0.
        QTest::newRow("pieza, este tramo") << "pieza" << true << true << QList<double>{0, 12, 0};
        // The narrow scope was chosen for a piece, and an overlay is not one. The chips must go
        // and the change must reach all pieces again, even though "Este tramo" was pressed before.
        QTest::newRow("este tramo y luego un superpuesto")
            << "pieza y luego superpuesto" << true << false << QList<double>{12, 12, 12};
    }
    void alcance()
    {
        QFETCH(QString, seleccion);
        QFETCH(bool, esteTramo);
        QFETCH(bool, chips);
        QFETCH(QList<double>, enderezar);
        BancoPanel b;
        // The second piece leans already: the panel shows it once selected.
        auto piezas = b.sesion->piezas();
        // The list is a copy, so the edit counts only once ponerPiezas hands it back.
        piezas[1].geometria.enderezar = 5;
        b.sesion->ponerPiezas(piezas);
        auto* panel = b.poner(new PanelGeometria(*b.sesion));
        // With nothing selected the panel shows 0, not the 5 of the second piece.
        QCOMPARE(panel->enderezar()->valor(), 0.0);
        if (!seleccion.isEmpty()) {
            b.elegirPieza(1);
            QCOMPARE(panel->enderezar()->valor(), 5.0);
        }
        // This must come while the piece is still selected, because the chips are not on show for
        // an overlay.
        if (esteTramo)
            pulsar(panel->donde()->tramo());
        // The id is freshly made and belongs to no overlay in the session; the kind of selection
        // is enough for this case.
        if (seleccion.endsWith(u"superpuesto"))
            b.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, QUuid::createUuid()});
        QCOMPARE(panel->donde()->isVisible(), chips);
        mover(panel->enderezar(), 12);
        QList<double> obtenido;
        for (const auto& p : b.sesion->piezas())
            obtenido.append(p.geometria.enderezar);
        QCOMPARE(obtenido, enderezar);
        // The angle is written with its sign and one decimal, so 12 reads "+12.0°".
        QCOMPARE(panel->enderezar()->textoValor(), QStringLiteral("+12.0°"));
    }

    // "Restablecer" is off on an untouched geometry and on for any difference, the crop alone
    // included; it puts the default back on every piece.
    void restablecer_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<bool>("activo");
        QTest::newRow("intacta") << "" << false;
        QTest::newRow("solo el recorte") << "recorte" << true;
        QTest::newRow("acercada") << "zoom" << true;
        QTest::newRow("espejada") << "espejoV" << true;
    }
    void restablecer()
    {
        QFETCH(QString, campo);
        QFETCH(bool, activo);
        BancoPanel b;
        // For the untouched row the edit runs but alters nothing: having been edited is not a
        // difference, only the values count.
        b.sesion->editarGeometria(QStringLiteral("preparar"), false, [&](Geometria& g) {
            if (campo == u"recorte")
                g.recorte = rect(0.1, 0.1, 0.5, 0.5);
            else if (campo == u"zoom")
                g.zoom = 1.5;
            else if (campo == u"espejoV")
                g.espejoV = true;
        });
        auto* panel = b.poner(new PanelGeometria(*b.sesion));
        QCOMPARE(panel->restablecer()->isEnabled(), activo);
        // The button's label tells whether a crop is already in place.
        QCOMPARE(panel->botonRecortar()->etiqueta().texto.value(),
                 campo == u"recorte" ? QStringLiteral("Cambiar el recorte") : QStringLiteral("Recortar a mano"));
        // In the untouched row the button is disabled and the pieces are at their defaults
        // already, so the checks below hold without the press having any effect.
        pulsar(panel->restablecer());
        // Whole geometries are compared, so a field that the reset forgot would fail here.
        for (const auto& p : b.sesion->piezas())
            QCOMPARE(p.geometria, Geometria{});
        QVERIFY(!panel->restablecer()->isEnabled());
    }

    // The shape chips: ratios compare exactly, so the video's own shape marks "Original" too;
    // "Libre" keeps the draft.
    void formas_data()
    {
        QTest::addColumn<QSizeF>("tamanoVideo");
        QTest::addColumn<QStringList>("pulsadas");
        QTest::addColumn<QStringList>("marcadas");
        QTest::addColumn<Geometria::Rect>("borrador");
        const QSizeF ancho(1920, 1080);
        const QSizeF alto(1080, 1920);
        QTest::newRow("al entrar") << ancho << QStringList{} << QStringList{"Libre"} << rect(0, 0, 1, 1);
        // 1920 × 1080 is 16:9, so pressing either chip marks both. The draft stays whole, since
        // the shape already fits.
        QTest::newRow("Original en 16:9") << ancho << QStringList{"Original"} << QStringList{"Original", "16:9"}
                                          << rect(0, 0, 1, 1);
        QTest::newRow("16:9 en 16:9") << ancho << QStringList{"16:9"} << QStringList{"Original", "16:9"}
                                      << rect(0, 0, 1, 1);
        QTest::newRow("9:16 en vertical") << alto << QStringList{"9:16"} << QStringList{"Original", "9:16"}
                                          << rect(0, 0, 1, 1);
        // A square in 1920 × 1080 takes the full height and 1080 / 1920 = 0.5625 of the width.
        // Centred, it starts at (1 - 0.5625) / 2 = 0.21875. Both numbers are exact in binary.
        QTest::newRow("1:1 en 16:9") << ancho << QStringList{"1:1"} << QStringList{"1:1"}
                                     << rect(0.21875, 0, 0.5625, 1);
        QTest::newRow("Libre tras 1:1") << ancho << QStringList{"1:1", "Libre"} << QStringList{"Libre"}
                                        << rect(0.21875, 0, 0.5625, 1);
    }
    void formas()
    {
        QFETCH(QSizeF, tamanoVideo);
        QFETCH(QStringList, pulsadas);
        QFETCH(QStringList, marcadas);
        QFETCH(Geometria::Rect, borrador);
        BancoPanel b;
        // The size comes before any chip is pressed, because the drafts for "Original" and the
        // fixed ratios depend on the video's own shape.
        b.sesion->ponerTamanoVideo(tamanoVideo);
        auto* panel = b.poner(new PanelGeometria(*b.sesion));
        pulsar(panel->botonRecortar());
        QVERIFY(panel->recortando());
        QCOMPARE(panel->chipsForma().size(), 7);
        // Chips are found by their text and pressed in the order of the row. A name that no chip
        // carries would press nothing, and the marks or the draft below would then differ.
        for (const QString& nombre : pulsadas)
            for (BotonTavro* chip : panel->chipsForma())
                if (chip->etiqueta().texto == nombre)
                    pulsar(chip);
        // The :: picks the helper, since QFETCH has just declared a local variable with the same
        // name.
        QCOMPARE(::marcadas(panel), marcadas);
        QCOMPARE(b.sesion->borradorRecorte(), borrador);
        // Trying shapes touches only the draft, so no undo step may appear while the crop mode is
        // open.
        QVERIFY(b.sesion->historial().isEmpty());
    }

    // How the crop mode ends: what every piece keeps, whatever the scope.
    void terminar_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<Geometria::Rect>("borrador");
        QTest::addColumn<std::optional<Geometria::Rect>>("recorte");
        QTest::addColumn<QStringList>("nombres");
        const auto antes = std::optional(rect(0.1, 0.1, 0.5, 0.5));
        const QStringList recortar{"Recortar"};
        // A draft this close to the whole picture counts as no crop: 0.996 in both directions
        // leaves the piece without one.
        QTest::newRow("Listo casi entero") << "Listo" << rect(0.002, 0.002, 0.996, 0.996)
                                           << std::optional<Geometria::Rect>() << recortar;
        // The width is the same 0.996, but the height is only 0.99, so the crop is kept exactly as
        // drawn. One short side is enough.
        QTest::newRow("Listo menos alto") << "Listo" << rect(0.002, 0.005, 0.996, 0.99)
                                          << std::optional(rect(0.002, 0.005, 0.996, 0.99)) << recortar;
        // The draft is ignored here. Removing the crop is still an edit and is recorded under the
        // same name as "Listo".
        QTest::newRow("Sin recorte") << "Sin recorte" << rect(0.2, 0.2, 0.3, 0.3) << std::optional<Geometria::Rect>()
                                     << recortar;
        // Leaving without accepting keeps the earlier crop and records no step; Escape must match
        // the button in both.
        QTest::newRow("Cancelar") << "Cancelar" << rect(0.2, 0.2, 0.3, 0.3) << antes << QStringList{};
        QTest::newRow("Escape") << "Escape" << rect(0.2, 0.2, 0.3, 0.3) << antes << QStringList{};
    }
    void terminar()
    {
        QFETCH(QString, accion);
        QFETCH(Geometria::Rect, borrador);
        QFETCH(std::optional<Geometria::Rect>, recorte);
        QFETCH(QStringList, nombres);
        BancoPanel b;
        auto piezas = b.sesion->piezas();
        for (auto& p : piezas)
            p.geometria.recorte = rect(0.1, 0.1, 0.5, 0.5);
        b.sesion->ponerPiezas(piezas);
        auto* panel = b.poner(new PanelGeometria(*b.sesion));
        // "Este tramo" on a selected piece: a crop still goes to every piece.
        b.elegirPieza(1);
        pulsar(panel->donde()->tramo());
        pulsar(panel->botonRecortar());
        // The draft opens with the crop the pieces already have, not with the whole picture.
        QCOMPARE(b.sesion->borradorRecorte(), rect(0.1, 0.1, 0.5, 0.5));
        b.sesion->ponerBorradorRecorte(borrador);
        if (accion == u"Listo")
            pulsar(panel->listo());
        else if (accion == u"Sin recorte")
            pulsar(panel->sinRecorte());
        else if (accion == u"Cancelar")
            pulsar(panel->cancelar());
        else {
            // Qt delivers shortcuts only in an active window, so the test waits for activation
            // before it sends the key.
            b.ventana->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(b.ventana.get()));
            QTest::keyClick(panel->cancelar(), Qt::Key_Escape);
        }
        QVERIFY(!b.sesion->recortando());
        QVERIFY(!panel->recortando());
        // The button of the main face is there again, so the panel has changed back and not just
        // the session.
        QVERIFY(panel->botonRecortar());
        for (const auto& p : b.sesion->piezas())
            QCOMPARE(p.geometria.recorte, recorte);
        QCOMPARE(b.sesion->nombres(), nombres);
        // Leaving the mode must leave a rebuild pending, even where the pieces end as they began.
        QVERIFY(b.sesion->reconstruccionPendiente());
    }

    // Escape belongs to the crop face: on the main face it changes nothing.
    void escapeSoloAlRecortar()
    {
        // No edits are made beforehand, so a pending rebuild at the end could only come from the
        // Escape key.
        BancoPanel b;
        auto* panel = b.poner(new PanelGeometria(*b.sesion));
        b.ventana->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(b.ventana.get()));
        QTest::keyClick(panel->restablecer(), Qt::Key_Escape);
        QVERIFY(!b.sesion->recortando());
        QVERIFY(!b.sesion->reconstruccionPendiente());
    }

    // Makes pictures of both faces and checks nothing itself.
    void capturas()
    {
        BancoPanel b;
        b.ventana->resize(330, 760);
        b.sesion->ponerTamanoVideo(QSizeF(1920, 1080));
        // Values away from their defaults make the sliders and the mirror button show a state
        // worth seeing.
        b.sesion->editarGeometria(QStringLiteral("preparar"), false, [](Geometria& g) {
            g.enderezar = 4.5;
            g.zoom = 1.25;
            g.x = 0.125;
            g.espejoH = true;
        });
        b.elegirPieza(1);
        auto* panel = b.poner(new PanelGeometria(*b.sesion));
        capturarAmbos(b.ventana.get(), QStringLiteral("geometria-principal"));
        pulsar(panel->botonRecortar());
        pulsar(panel->chipsForma().at(4));
        // Widgets given to deleteLater live until this event is handled. Sending it now keeps
        // leftovers of the previous face out of the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        capturarAmbos(b.ventana.get(), QStringLiteral("geometria-recorte"));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for Q_OBJECT
// to link.
QTEST_MAIN(PruebaPanelGeometria)
#include "PruebaPanelGeometria.moc"
