/*
 * Checks the piece settings panel and the audio panel against an editing session, in both
 * directions: what the session holds decides which controls a panel shows, and what a control does
 * must end up in the session. A BancoPanel carries the session, its pieces and the window; a test
 * fills the session, places a panel and selects something before or after that. Results are read
 * back from the pieces, the songs, the selection and nombres(), the names of the recorded steps,
 * where an empty list means that nothing was recorded. Accessors such as volumen() return null
 * while their block is absent, so the matching selection must come before their use.
 */
#include "BancoPanel.h"
#include "support/Capturas.h"
#include "support/MediosPrueba.h"
#include "design/ElegirArchivos.h"
#include "design/Rotulo.h"
#include "settings/base/FilaInterruptor.h"
#include "video/inspector/PanelAjustes.h"
#include "video/inspector/PanelAudio.h"

#include <QTest>

namespace {

// The id stays as Musica sets it, so tests read it back from the session when they need to select
// a song. The file name matters too: "/m/mar.m4a" is listed in the panel as "mar".
Musica cancion(const QString& archivo, double inicio, double duracion, double largo)
{
    Musica m;
    m.url = QUrl::fromLocalFile(archivo);
    m.inicio = inicio;
    m.duracion = duracion;
    m.largoCancion = largo;
    return m;
}

// Selects by the row's kind: "", "pieza", "pieza perdida", "musica", "superpuesto".
void elegir(BancoPanel& b, const QString& seleccion)
{
    // An empty string matches no branch and leaves the selection alone. The "pieza perdida" and
    // "superpuesto" cases use a fresh random id, so they point at something the session does not
    // hold. "musica" takes the second song, so at least two must be in the session before this
    // call.
    if (seleccion == u"pieza")
        b.elegirPieza(1);
    else if (seleccion == u"pieza perdida")
        b.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, QUuid::createUuid()});
    else if (seleccion == u"musica")
        b.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::musica, b.sesion->musica().at(1).id});
    else if (seleccion == u"superpuesto")
        b.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, QUuid::createUuid()});
}

} // namespace

class PruebaPanelAudio : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test row. The picker set in anadirMusica() captures locals of that test by
    // reference, so it has to be replaced before anything can call it once those locals are gone.
    void cleanup() { ponerElector({}); }

    // The piece panel shows its controls only for a selected piece that exists.
    void ajustesSegunSeleccion_data()
    {
        QTest::addColumn<QString>("seleccion");
        QTest::addColumn<bool>("controles");
        QTest::newRow("nada") << "" << false;
        QTest::newRow("pieza") << "pieza" << true;
        QTest::newRow("pieza perdida") << "pieza perdida" << false;
        QTest::newRow("canción") << "musica" << false;
        QTest::newRow("superpuesto") << "superpuesto" << false;
    }
    void ajustesSegunSeleccion()
    {
        QFETCH(QString, seleccion);
        QFETCH(bool, controles);
        BancoPanel b(QStringLiteral("0-10 65-72.5 80-90"));
        b.sesion->ponerMusica({cancion("/m/a.m4a", 0, 10, 60), cancion("/m/b.m4a", 5, 10, 60)});
        auto* panel = b.poner(new PanelAjustes(*b.sesion));
        elegir(b, seleccion);
        QCOMPARE(panel->velocidad() != nullptr, controles);
        // pista() is the counterpart of the controls: exactly one of the two exists in each row,
        // so a lost piece or a selected song is treated just like no selection.
        QCOMPARE(panel->pista() != nullptr, !controles);
        // Piece 1 covers 65 to 72.5 s of the source. The label must read 1:05–1:12: the half
        // second is dropped, not rounded up to 1:13.
        if (controles)
            QCOMPARE(panel->tramo()->texto(), QStringLiteral("Tramo 1:05–1:12 del original"));
    }

    // Speed chips mark the piece's speed, none for a free one; a chip sets its value.
    void velocidad_data()
    {
        QTest::addColumn<double>("antes");
        QTest::addColumn<int>("marcada");
        QTest::addColumn<int>("pulsada");
        QTest::addColumn<double>("despues");
        QTest::addColumn<QStringList>("nombres");
        // A speed of 4 has no chip, so the marked index is -1. The rows also fix the order of the
        // chips: index 1 is 1×, 2 is 1.5×, 3 is 2× and 4 is 3×.
        QTest::newRow("libre a 1×") << 4.0 << -1 << 1 << 1.0 << QStringList{"Velocidad"};
        QTest::newRow("1.5× a 3×") << 1.5 << 2 << 4 << 3.0 << QStringList{"Velocidad"};
        // Pressing the chip that is already marked must leave no step behind, hence the empty list
        // of names.
        QTest::newRow("la misma no cuenta") << 2.0 << 3 << 3 << 2.0 << QStringList{};
    }
    void velocidad()
    {
        QFETCH(double, antes);
        QFETCH(int, marcada);
        QFETCH(int, pulsada);
        QFETCH(double, despues);
        QFETCH(QStringList, nombres);
        BancoPanel b;
        // The list is copied, changed and put back whole. The expected names hold the chip's step
        // at most, so this setup must not record a step of its own.
        auto piezas = b.sesion->piezas();
        piezas[1].velocidad = antes;
        b.sesion->ponerPiezas(piezas);
        b.elegirPieza(1);
        auto* panel = b.poner(new PanelAjustes(*b.sesion));
        QCOMPARE(panel->velocidad()->elegida(), marcada);
        pulsar(panel->velocidad()->botones().at(pulsada));
        QCOMPARE(b.pieza(1).velocidad, despues);
        // Guards against a chip that writes to the whole list instead of the selected piece.
        QCOMPARE(b.pieza(0).velocidad, 1.0);
        QCOMPARE(panel->velocidad()->elegida(), PanelAjustes::velocidades().indexOf(despues));
        QCOMPARE(b.sesion->nombres(), nombres);
    }

    // Transparency stops at 90 %: a drag past the end leaves a tenth of the piece.
    void transparenciaHasta90()
    {
        BancoPanel b;
        b.elegirPieza(1);
        auto* panel = b.poner(new PanelAjustes(*b.sesion));
        auto* d = panel->transparencia()->deslizador();
        QTest::mousePress(d, Qt::LeftButton, {}, QPoint(d->width() / 2, d->height() / 2));
        // The pointer ends 40 pixels beyond the right edge, so the value would pass the limit if
        // the slider did not hold it there.
        QTest::mouseMove(d, QPoint(d->width() + 40, d->height() / 2));
        QTest::mouseRelease(d, Qt::LeftButton, {}, QPoint(d->width() + 40, d->height() / 2));
        // The piece stores opacity while the slider shows transparency, its complement: 90 %
        // transparent is an opacity of 0.1. The whole drag, from press to release, must count as a
        // single step.
        QCOMPARE(b.pieza(1).opacidad, 1 - 0.9);
        QCOMPARE(panel->transparencia()->textoValor(), QStringLiteral("90 %"));
        QCOMPARE(b.sesion->nombres(), QStringList{"Transparencia"});
    }

    // The audio panel's blocks per selection, in their order.
    void audioSegunSeleccion_data()
    {
        QTest::addColumn<QString>("seleccion");
        QTest::addColumn<bool>("pieza");
        QTest::addColumn<bool>("cancion");
        QTest::newRow("nada") << "" << false << false;
        QTest::newRow("pieza") << "pieza" << true << false;
        QTest::newRow("canción") << "musica" << false << true;
        QTest::newRow("pieza perdida") << "pieza perdida" << false << false;
    }
    void audioSegunSeleccion()
    {
        QFETCH(QString, seleccion);
        QFETCH(bool, pieza);
        QFETCH(bool, cancion);
        BancoPanel b;
        // The leading :: is needed because the bool `cancion` fetched above hides the helper
        // function of the same name.
        b.sesion->ponerMusica({::cancion("/m/lluvia.m4a", 0, 10, 60), ::cancion("/m/mar.m4a", 65, 20, 60)});
        auto* panel = b.poner(new PanelAudio(*b.sesion));
        elegir(b, seleccion);
        QCOMPARE(panel->silenciar() != nullptr, pieza);
        QCOMPARE(panel->volumen() != nullptr, cancion);
        QCOMPARE(panel->filasMusica().size(), 2);
        QCOMPARE(panel->filasMusica().at(1)->accessibleName(), QStringLiteral("mar"));
        // The piece's block sits above the songs, the song's controls below them.
        auto y = [&](QWidget* w) { return w->mapTo(panel->cuerpo(), QPoint()).y(); };
        // A new block gets its place when the layout runs, which may be after the selection
        // changed. QTRY_VERIFY keeps handling events until the positions agree or its time runs
        // out; a plain check could read old coordinates.
        if (pieza)
            QTRY_VERIFY(y(panel->silenciar()) < y(panel->anadir()));
        if (cancion) {
            QTRY_VERIFY(y(panel->filasMusica().at(1)) < y(panel->volumen()));
            // The second song's file is 60 s long, and its start point may go up to one second
            // before the end: 60 - 1 = 59.
            QCOMPARE(panel->desde()->deslizador()->maximo(), 59.0);
        }
        // Whatever was selected before, pressing a row moves the selection to that song and brings
        // its controls at once. Selecting is not an edit, so no step name may appear.
        pulsar(panel->filasMusica().at(0));
        QCOMPARE(b.sesion->seleccion(), (Seleccion{Seleccion::Caso::musica, b.sesion->musica().at(0).id}));
        QVERIFY(panel->volumen());
        QVERIFY(b.sesion->nombres().isEmpty());
    }

    // "Empieza en la canción" ends a second before the song does, never below 0.1.
    void finDesde_data()
    {
        QTest::addColumn<double>("largo");
        QTest::addColumn<double>("fin");
        QTest::newRow("larga") << 30.0 << 29.0;
        QTest::newRow("1.1 s") << 1.1 << 0.1;
        // 0.5 - 1 gives -0.5, which is raised to 0.1. In the row above, 1.1 - 1 lands on the limit
        // itself, give or take a rounding error that QCOMPARE tolerates for doubles.
        QTest::newRow("0.5 s") << 0.5 << 0.1;
    }
    void finDesde()
    {
        QFETCH(double, largo);
        QFETCH(double, fin);
        QCOMPARE(PanelAudio::finDesde(cancion("/m/x.m4a", 0, 0.4, largo)), fin);
    }

    // The piece's sound: the switch and the slider reach the selected piece alone.
    void sonidoDelTramo()
    {
        BancoPanel b;
        b.elegirPieza(2);
        auto* panel = b.poner(new PanelAudio(*b.sesion));
        // The signal is emitted by hand, without a click, so the switch does not flip by itself.
        // That activo() is true further down shows that the change came back to it through the
        // panel.
        emit panel->silenciar()->cambiado(true);
        mover(panel->volumenPieza(), 1.5);
        QVERIFY(b.pieza(2).mudo);
        QCOMPARE(b.pieza(2).volumen, 1.5);
        QVERIFY(!b.pieza(0).mudo);
        QVERIFY(panel->silenciar()->activo());
        QCOMPARE(b.sesion->nombres(), (QStringList{"Silenciar", "Volumen"}));
    }

    // "Añadir música…" asks for one sound file and lays it from the start; a closed dialog
    // adds nothing.
    void anadirMusica_data()
    {
        QTest::addColumn<bool>("elegir");
        QTest::newRow("elegida") << true;
        QTest::newRow("cancelada") << false;
    }
    void anadirMusica()
    {
        QFETCH(bool, elegir);
        BancoPanel b;
        QList<PedidoArchivos> pedidos;
        const QString archivo = medioPrueba(MedioPrueba::Variante::soloSonido);
        // Stands in for the file dialog: it notes each request and answers at once, with one file
        // or with an empty list, which is how a cancelled dialog looks to the panel. It captures
        // by reference, so `pedidos` can be read after the press.
        ponerElector([&](const PedidoArchivos& p) {
            pedidos.append(p);
            return elegir ? QStringList{archivo} : QStringList{};
        });
        auto* panel = b.poner(new PanelAudio(*b.sesion));
        pulsar(panel->anadir());
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos[0].tipos, QList<TipoArchivo>{TipoArchivo::audio});
        QVERIFY(!pedidos[0].varios);
        if (!elegir) {
            QVERIFY(b.sesion->musica().isEmpty());
            return;
        }
        // The song does not have to be there when the press returns, so the test waits for it. The
        // cancelled case above returns early because there is nothing to wait for.
        QTRY_COMPARE(b.sesion->musica().size(), 1);
        const Musica m = b.sesion->musica().first();
        QCOMPARE(m.inicio, 0.0);
        QCOMPARE(m.volumen, 0.6);
        // The new song becomes the selection, which is why its volume control appears further down
        // without another press.
        QCOMPARE(b.sesion->seleccion(), (Seleccion{Seleccion::Caso::musica, m.id}));
        QCOMPARE(b.sesion->nombres(), QStringList{"Añadir música"});
        QTRY_VERIFY(panel->volumen());
        QCOMPARE(panel->filasMusica().size(), 1);
    }

    void capturas()
    {
        BancoPanel b(QStringLiteral("0-10 65-72.5 80-90"));
        b.ventana->resize(330, 700);
        b.sesion->ponerMusica({cancion("/m/lluvia de verano.m4a", 0, 12, 60), cancion("/m/mar.m4a", 12, 8, 60)});
        auto* ajustes = b.poner(new PanelAjustes(*b.sesion));
        capturarAmbos(b.ventana.get(), QStringLiteral("ajustes-sin-pieza"));
        b.elegirPieza(1);
        // Widgets released with deleteLater() stay alive until their event is handled. Sending
        // those events now removes what the selection change replaced, so that it cannot show up
        // in the capture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        capturarAmbos(b.ventana.get(), QStringLiteral("ajustes-pieza"));
        // Both panels go into the same window, so the first is removed before the second is
        // placed. Piece 1 stays selected, which gives the audio panel its piece block in the next
        // capture.
        delete ajustes;
        auto* audio = b.poner(new PanelAudio(*b.sesion));
        capturarAmbos(b.ventana.get(), QStringLiteral("audio-pieza"));
        pulsar(audio->filasMusica().at(1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        capturarAmbos(b.ventana.get(), QStringLiteral("audio-cancion"));
    }
};

// Supplies main() and runs the private slots of the class. The .moc include below must stay after
// the class, because Q_OBJECT is used in a .cpp and the generated code needs the full declaration.
QTEST_MAIN(PruebaPanelAudio)
#include "PruebaPanelAudio.moc"
