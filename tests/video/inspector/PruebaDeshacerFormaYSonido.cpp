/*
 * Presses and moves the controls of the geometry, cutout, format, adjustments and audio panels,
 * and checks the names of the undo steps they leave. A data row holds a closure that opens its
 * panel on a BancoPanel, touches controls through `pulsar` and `mover`, and moves the virtual
 * clock with `avanzar` where a pause matters. The test runs the closure on a new BancoPanel,
 * compares the names and then undoes until nothing is left. Rows that need a starting state set it
 * up through the session before the panel is built.
 */
#include "BancoPanel.h"
#include "design/SelectorColor.h"
#include "settings/base/FilaInterruptor.h"
#include "video/inspector/CirculoMuestra.h"
#include "video/inspector/FilaOpcion.h"
#include "video/inspector/PanelAjustes.h"
#include "video/inspector/PanelAudio.h"
#include "video/inspector/PanelFormato.h"
#include "video/inspector/PanelGeometria.h"
#include "video/inspector/PanelRecorte.h"

#include <QColorDialog>
#include <QTest>

#include <functional>

using Pasos = std::function<void(BancoPanel&)>;
Q_DECLARE_METATYPE(Pasos)

namespace {

// Only the start varies: the songs used below start at 0 and 5 and last 10, so they overlap from 5
// to 10.
Musica cancion(double inicio)
{
    Musica m;
    m.url = QUrl::fromLocalFile(QStringLiteral("/m/cancion.m4a"));
    m.inicio = inicio;
    m.duracion = 10;
    m.largoCancion = 60;
    return m;
}

// A drag: `veces` values `cada` seconds apart.
void arrastrar(BancoPanel& b, FilaDeslizador* fila, int veces, double cada)
{
    // Every value differs from the last, since a repeated one would record nothing. The clock also
    // moves after the final touch, so the caller's next touch already comes `cada` seconds later.
    for (int i = 0; i < veces; ++i) {
        mover(fila, fila->deslizador()->minimo() + (i + 1) * 0.01);
        b.avanzar(cada);
    }
}

// The window's layout takes the new panel as a child of the window, so the window deletes it and
// the rows never do.
PanelGeometria* geometria(BancoPanel& b)
{
    return b.poner(new PanelGeometria(*b.sesion));
}

PanelRecorte* conRecorte(BancoPanel& b)
{
    // Gives the session a cutout in persona mode before the panel opens on it. The history is
    // cleared next, so "preparar" does not show up among the names a row expects.
    b.sesion->editarRecorte(QStringLiteral("preparar"), false, [](Recorte& r) { r.modo = Recorte::Modo::persona; });
    b.sesion->vaciarHistorial();
    return b.poner(new PanelRecorte(*b.sesion));
}

PanelAudio* audio(BancoPanel& b, int elegida)
{
    b.sesion->ponerMusica({cancion(0), cancion(5)});
    // The id is read back from the session after ponerMusica, and the song is selected before the
    // panel is built, so the panel opens with that song's controls.
    b.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::musica, b.sesion->musica().at(elegida).id});
    return b.poner(new PanelAudio(*b.sesion));
}

} // namespace

class PruebaDeshacerFormaYSonido : public QObject {
    Q_OBJECT

private slots:
    // The undo steps the panels' controls leave: one per name, touches of one control (or of
    // controls sharing a key) less than 2 s apart merged, nothing for what changes nothing.
    void nombres_data()
    {
        QTest::addColumn<Pasos>("pasos");
        QTest::addColumn<QStringList>("nombres");
        // Opposite turns share the name "Girar", so left and then right still leave one step.
        QTest::newRow("dos giros seguidos") << Pasos([](BancoPanel& b) {
            auto* p = geometria(b);
            pulsar(p->girarIzquierda());
            b.avanzar(1);
            pulsar(p->girarDerecha());
        }) << QStringList{"Girar"};
        QTest::newRow("giros a 3 s") << Pasos([](BancoPanel& b) {
            auto* p = geometria(b);
            pulsar(p->girarIzquierda());
            b.avanzar(3);
            pulsar(p->girarIzquierda());
        }) << QStringList{"Girar", "Girar"};
        QTest::newRow("mover a los lados y arriba") << Pasos([](BancoPanel& b) {
            auto* p = geometria(b);
            mover(p->moverX(), 0.1);
            b.avanzar(1);
            mover(p->moverY(), 0.2);
        }) << QStringList{"Mover"};
        QTest::newRow("espejos") << Pasos([](BancoPanel& b) {
            auto* p = geometria(b);
            pulsar(p->espejoH());
            pulsar(p->espejoV());
        }) << QStringList{"Espejo"};
        // The drag lasts 10 × 0.5 = 5 s, longer than the 2 s window, yet leaves one step: the
        // window counts from the latest touch, not from the first.
        QTest::newRow("enderezar 5 s") << Pasos([](BancoPanel& b) { arrastrar(b, geometria(b)->enderezar(), 10, 0.5); })
                                       << QStringList{"Enderezar"};
        QTest::newRow("acercar y enderezar") << Pasos([](BancoPanel& b) {
            auto* p = geometria(b);
            mover(p->acercar(), 2);
            mover(p->enderezar(), 3);
        }) << QStringList{"Acercar", "Enderezar"};
        // The draft rectangle is set between opening the crop and accepting it, and the whole crop
        // counts as one step. Restablecer follows at once but has its own name.
        QTest::newRow("recortar y restablecer") << Pasos([](BancoPanel& b) {
            auto* p = geometria(b);
            pulsar(p->botonRecortar());
            b.sesion->ponerBorradorRecorte(Geometria::Rect{0.1, 0.1, 0.5, 0.5});
            pulsar(p->listo());
            pulsar(p->restablecer());
        }) << QStringList{"Recortar", "Restablecer geometría"};
        QTest::newRow("Nada y Un color") << Pasos([](BancoPanel& b) {
            auto* p = conRecorte(b);
            pulsar(p->filasDetras().at(0));
            b.avanzar(1);
            pulsar(p->filasDetras().at(1));
        }) << QStringList{"Detrás"};
        QTest::newRow("Un color y una muestra") << Pasos([](BancoPanel& b) {
            auto* p = conRecorte(b);
            pulsar(p->filasDetras().at(1));
            pulsar(p->muestrasDetras().at(3));
        }) << QStringList{"Detrás", "Color detrás"};
        QTest::newRow("colores del selector y Verde") << Pasos([](BancoPanel& b) {
            // This edit changes nothing in the cutout, so the panel opens without the persona mode
            // that conRecorte would set.
            b.sesion->editarRecorte(QStringLiteral("preparar"), false, [](Recorte&) {});
            b.sesion->vaciarHistorial();
            auto* p = b.poner(new PanelRecorte(*b.sesion));
            // The colour panel is a window of its own, which the offscreen platform cannot place.
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
            // QTest fails a test when an ignored message does not arrive, so this row needs a
            // platform that prints both warnings.
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
            pulsar(p->clave().at(2));
            for (int i = 0; i < 4; ++i) {
                // The red part goes 0, 10, 20, 30, so each call is a real colour change, as
                // dragging in the dialog would give. The changes, 0.5 s apart, fold together with
                // the final press on the first key colour.
                SelectorColor::compartido().dialogo()->setCurrentColor(QColor(10 * i, 200, 40));
                b.avanzar(0.5);
            }
            pulsar(p->clave().at(0));
            // The dialog belongs to the shared selector, not to this row's window, so it would
            // stay open for the rows that follow.
            SelectorColor::compartido().dialogo()->hide();
        }) << QStringList{"Color que se quita"};
        QTest::newRow("Ninguno y Automático") << Pasos([](BancoPanel& b) {
            auto* p = conRecorte(b);
            pulsar(p->filasComo().at(0));
            pulsar(p->filasComo().at(2));
        }) << QStringList{"Fondo original", "Automático"};
        // The presses fall at 0, 0.6 and 1.2 s, each well within 2 s of the one before.
        QTest::newRow("tres formatos en 2 s") << Pasos([](BancoPanel& b) {
            auto* p = b.poner(new PanelFormato(*b.sesion));
            for (int i : {1, 2, 3}) {
                pulsar(p->filasFormato().at(i));
                b.avanzar(0.6);
            }
        }) << QStringList{"Formato"};
        // The clock does not move here, yet the second "Formato" stays apart: a touch folds only
        // into the latest step, and "Encaje" has come between.
        QTest::newRow("formato, encaje, formato") << Pasos([](BancoPanel& b) {
            auto* p = b.poner(new PanelFormato(*b.sesion));
            pulsar(p->filasFormato().at(1));
            pulsar(p->encajes().at(1));
            pulsar(p->filasFormato().at(2));
        }) << QStringList{"Formato", "Encaje", "Formato"};
        // Presses the choices a new session already has: the first format, fit and background, and
        // the second frame rate. Changing one of those defaults breaks this row.
        QTest::newRow("lo ya elegido") << Pasos([](BancoPanel& b) {
            auto* p = b.poner(new PanelFormato(*b.sesion));
            pulsar(p->filasFormato().at(0));
            pulsar(p->encajes().at(0));
            pulsar(p->fondos()->botones().at(0));
            pulsar(p->cuadros()->botones().at(1));
        }) << QStringList{};
        QTest::newRow("fondo y cuadros") << Pasos([](BancoPanel& b) {
            auto* p = b.poner(new PanelFormato(*b.sesion));
            pulsar(p->fondos()->botones().at(2));
            pulsar(p->cuadros()->botones().at(2));
        }) << QStringList{"Fondo", "Cuadros por segundo"};
        // The last drag touch is at 4.5 s and the clock reads 5 s when the drag ends, so the touch
        // at 8 s comes 3.5 s later and starts a new step.
        QTest::newRow("transparencia 5 s y otra a los 3 s") << Pasos([](BancoPanel& b) {
            b.elegirPieza(0);
            auto* p = b.poner(new PanelAjustes(*b.sesion));
            arrastrar(b, p->transparencia(), 10, 0.5);
            b.avanzar(3);
            mover(p->transparencia(), 0.5);
        }) << QStringList{"Transparencia", "Transparencia"};
        QTest::newRow("quitar este tramo") << Pasos([](BancoPanel& b) {
            b.elegirPieza(0);
            pulsar(b.poner(new PanelAjustes(*b.sesion))->quitar());
        }) << QStringList{"Quitar"};
        QTest::newRow("volumen y entrada de una canción") << Pasos([](BancoPanel& b) {
            auto* p = audio(b, 0);
            mover(p->volumen(), 0.3);
            b.avanzar(1);
            mover(p->entrada(), 2);
        }) << QStringList{"Música"};
        // Both steps are called "Música" and no time passes, yet they stay apart because they edit
        // different songs.
        QTest::newRow("volumen de dos canciones") << Pasos([](BancoPanel& b) {
            auto* p = audio(b, 0);
            mover(p->volumen(), 0.3);
            pulsar(p->filasMusica().at(1));
            // Deferred deletions wait for an event loop, which this test does not run, so they are
            // flushed here. The volume row is then asked for again instead of reusing an earlier
            // pointer, which may be gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            mover(p->volumen(), 0.3);
        }) << QStringList{"Música", "Música"};
        // The two fades alternate, so this row shows that they fold across controls as well as
        // within one: six touches, one step.
        QTest::newRow("fundidos varias veces") << Pasos([](BancoPanel& b) {
            auto* p = audio(b, 1);
            for (int i = 0; i < 3; ++i) {
                mover(p->entrada(), 0.5 + i);
                mover(p->salida(), 0.5 + i);
                b.avanzar(0.5);
            }
        }) << QStringList{"Música"};
        QTest::newRow("que empiece aquí y quitar") << Pasos([](BancoPanel& b) {
            auto* p = audio(b, 1);
            pulsar(p->aqui());
            pulsar(p->quitarMusica());
        }) << QStringList{"Música", "Quitar música"};
        // Muting keeps its own step, while the two volume moves after it fold into one.
        QTest::newRow("silenciar y volumen del tramo") << Pasos([](BancoPanel& b) {
            b.elegirPieza(1);
            auto* p = b.poner(new PanelAudio(*b.sesion));
            emit p->silenciar()->cambiado(true);
            mover(p->volumenPieza(), 0.5);
            mover(p->volumenPieza(), 0.7);
        }) << QStringList{"Silenciar", "Volumen"};
    }
    void nombres()
    {
        QFETCH(Pasos, pasos);
        QFETCH(QStringList, nombres);
        // A new bench for each row gives it its own clock, session and window, so no step can fold
        // into one left by the row before.
        BancoPanel b;
        // The pieces as they were when the first step was recorded.
        std::optional<QList<EdicionVideo::Pieza>> antes;
        QObject::connect(b.sesion.get(), &EdicionVideo::historialCambio, b.sesion.get(), [&] {
            if (b.sesion->nombres().isEmpty())
                antes.reset();
            else if (!antes)
                antes = b.sesion->piezas();
        });
        pasos(b);
        QCOMPARE(b.sesion->nombres(), nombres);
        // Undoing every step brings the pieces back.
        while (b.sesion->deshacer()) {
        }
        if (antes)
            QCOMPARE(b.sesion->piezas(), *antes);
    }
};

QTEST_MAIN(PruebaDeshacerFormaYSonido)
#include "PruebaDeshacerFormaYSonido.moc"
