/*
 * Exercises the transitions side panel, which offers a chip for all cuts, a chip per cut, a row
 * per kind of transition and a duration slider. A transition is stored on the piece after its cut,
 * so selecting a cut means selecting that piece's id with the transition kind. Tests write pieces
 * and cuts in a short text notation, load them into a scene's session, and then change the
 * selection or press the panel's controls. They compare what the panel shows, the resulting pieces
 * and the undo step names, which also tells edits apart from mere selection.
 */
#include "EscenaPaneles.h"
#include "support/Capturas.h"
#include "design/BotonTavro.h"
#include "design/Deslizador.h"
#include "design/Rotulo.h"
#include "video/inspector/ControlesInspector.h"
#include "video/inspector/FilaEleccion.h"
#include "video/inspector/Inspector.h"
#include "video/inspector/PanelTransiciones.h"

#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

void clic(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The marked row's title, "-" when none is marked.
QString marcada(PanelTransiciones* p)
{
    // Returns at the first marked row, so "-" stands for cuts that don't share one kind.
    for (FilaEleccion* f : p->filas())
        if (f->actual())
            return f->titulo();
    return QStringLiteral("-");
}

QStringList etiquetas(PanelTransiciones* p)
{
    QStringList l;
    // A chip drawn in the primary style is the active scope and gets a "*", so one string list
    // checks labels, order and scope together. A chip without text would give an empty label.
    for (BotonTavro* b : p->chips())
        l.append(b->etiqueta().texto.value_or(QString()) + (b->estilo().tipo == BotonTavro::Tipo::primario ? "*" : ""));
    return l;
}

// "~" dissolve, "!" black, "" none for each cut.
void ponerTransiciones(EscenaPaneles& e, const QStringList& cortes)
{
    // Works on a copy and hands it back in one call. That call leaves no undo step, which lets
    // editar() and duracion() expect just the step made by the panel.
    auto piezas = e.sesion->piezas();
    for (int i = 0; i < cortes.size(); ++i) {
        // Cut i lies between pieces i and i + 1 and is stored on the later one, so the session
        // needs at least one piece more than there are entries in cortes.
        auto& p = piezas[i + 1];
        // ">" gives a slide; a string outside these three, such as "", leaves a plain cut.
        p.transicion = cortes[i] == u"~"   ? std::optional(Transicion::disolver)
                     : cortes[i] == u"!"   ? std::optional(Transicion::negro)
                     : cortes[i] == u">" ? std::optional(Transicion::deslizar)
                                           : std::nullopt;
        // Durations differ per cut (0.5, 1.5, 2.5 s), so the value on the slider reveals which cut
        // it was read from.
        p.duracionTransicion = 0.5 + i;
    }
    e.sesion->ponerPiezas(piezas);
}

} // namespace

class PruebaPanelTransiciones : public QObject {
    Q_OBJECT
private slots:
    void sinCortes_data()
    {
        QTest::addColumn<QString>("piezas");
        // Neither row has a cut: no pieces at all, then a single piece with nothing after it.
        QTest::newRow("ninguna") << "";
        QTest::newRow("una") << "0-10";
    }
    void sinCortes()
    {
        QFETCH(QString, piezas);
        EscenaPaneles e(piezas);
        auto* p = e.mostrar(new PanelTransiciones(*e.sesion));
        QVERIFY(p->aviso()->isVisible());
        QVERIFY(p->aviso()->texto().startsWith(QStringLiteral("Las transiciones van entre dos tramos.")));
        // The rows still exist without cuts, so first() is valid; they are just hidden behind the
        // notice.
        QVERIFY(!p->filas().first()->isVisible());
    }

    // What the rows, chips and slider show for the cuts and the selection. A transition overlaps
    // the pieces on the edited timeline, so a cut after one comes earlier.
    void estado_data()
    {
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<QStringList>("cortes");
        QTest::addColumn<int>("elegido"); // piece whose cut is selected, -1 none, 99 a lost id
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("fila");
        QTest::addColumn<QString>("duracion"); // "-" hidden
        // The first piece lasts 10 s and a plain cut overlaps nothing, so the chip says 0:10. With
        // no transition there is no duration to set, hence the hidden slider.
        QTest::newRow("dos tramos, corte directo") << "0-10 20-30" << QStringList{""} << -1
                                                   << QStringList{"Todos los cortes*", "1 · 0:10"} << "Corte directo"
                                                   << "-";
        // The first cut falls at 10 - 0.5 = 9.5, shown as 0:09. The second falls at 9.5 + 10 - 1.5
        // = 18, shown as 0:18. For all cuts the slider shows the first duration, 0.5 s, although
        // the second is 1.5 s.
        QTest::newRow("todos disueltos") << "0-10 20-30 40-45" << QStringList{"~", "~"} << -1
                                         << QStringList{"Todos los cortes*", "1 · 0:09", "2 · 0:18"} << "Disolver"
                                         << "0.5 s";
        // A fade to black doesn't overlap the pieces, so the second cut stays at 9.5 + 10 = 19.5,
        // shown as 0:19. The kinds differ, so no row is marked and the slider is hidden.
        QTest::newRow("mezclados") << "0-10 20-30 40-45" << QStringList{"~", "!"} << -1
                                   << QStringList{"Todos los cortes*", "1 · 0:09", "2 · 0:19"} << "-" << "-";
        QTest::newRow("un corte elegido") << "0-10 20-30 40-45" << QStringList{"~", "!"} << 2
                                          << QStringList{"Todos los cortes", "1 · 0:09", "2 · 0:19*"}
                                          << "Fundido a negro" << "1.5 s";
        // The selected id matches no piece, so the panel falls back to all cuts instead of showing
        // an empty scope. The times also show that a slide overlaps like a dissolve.
        QTest::newRow("corte perdido") << "0-10 20-30 40-45" << QStringList{">", ">"} << 99
                                       << QStringList{"Todos los cortes*", "1 · 0:09", "2 · 0:18"} << "Deslizar"
                                       << "0.5 s";
        // Ten seconds of source at double speed take five on the edited timeline, so the cut is at
        // 0:05.
        QTest::newRow("a velocidad doble") << "0-10x2 20-30" << QStringList{""} << -1
                                           << QStringList{"Todos los cortes*", "1 · 0:05"} << "Corte directo" << "-";
    }
    void estado()
    {
        QFETCH(QString, piezas);
        QFETCH(QStringList, cortes);
        QFETCH(int, elegido);
        QFETCH(QStringList, chips);
        QFETCH(QString, fila);
        QFETCH(QString, duracion);
        EscenaPaneles e(piezas);
        ponerTransiciones(e, cortes);
        auto* p = e.mostrar(new PanelTransiciones(*e.sesion));
        // The selection changes after the panel is shown, so the panel has to follow the session.
        // A fresh random id stands for a cut that is gone.
        if (elegido == 99)
            e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::transicion, QUuid::createUuid()});
        else if (elegido >= 0)
            e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::transicion, e.sesion->piezas().at(elegido).id});
        QVERIFY(!p->aviso()->isVisible());
        QCOMPARE(etiquetas(p), chips);
        QCOMPARE(marcada(p), fila);
        QCOMPARE(p->duracion()->isVisible() ? p->duracion()->textoValor() : QStringLiteral("-"), duracion);
        // mid(4) skips the cut number, the dot and the two spaces, so "1 · 0:10" leaves "0:10".
        // Removing "*" keeps the check valid if that chip is the active one.
        QCOMPARE(p->chips().at(1)->toolTip(), QStringLiteral("El corte de las ") + chips.at(1).mid(4).remove(u'*'));
    }

    // The calls each scope makes and their undo steps.
    void editar_data()
    {
        QTest::addColumn<int>("elegido");
        QTest::addColumn<int>("fila");
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<QStringList>("nombres");
        // Rows 0, 1 and 2 are the plain cut, the dissolve and the fade to black. The cuts start as
        // a dissolve and a slide, so this row has to replace the slide as well.
        QTest::newRow("disolver en todos") << -1 << 1 << "0-10 20-30~ 40-45~" << QStringList{"Transiciones"};
        QTest::newRow("quitar en todos") << -1 << 0 << "0-10 20-30 40-45" << QStringList{"Quitar transiciones"};
        QTest::newRow("negro en uno") << 1 << 2 << "0-10 20-30! 40-45~" << QStringList{"Transición"};
    }
    void editar()
    {
        QFETCH(int, elegido);
        QFETCH(int, fila);
        QFETCH(QString, piezas);
        QFETCH(QStringList, nombres);
        EscenaPaneles e(QStringLiteral("0-10 20-30 40-45"));
        ponerTransiciones(e, {"~", ">"});
        auto* p = e.mostrar(new PanelTransiciones(*e.sesion));
        // Chip 0 is the scope of all cuts, so chip n is cut n. With -1 nothing is pressed and the
        // panel stays on its initial scope, all cuts.
        if (elegido >= 0)
            clic(p->chips().at(elegido));
        clic(p->filas().at(fila));
        QCOMPARE(escribirPiezas(e.sesion->piezas()), piezas);
        QCOMPARE(e.sesion->nombres(), nombres);
        QCOMPARE(marcada(p), p->filas().at(fila)->titulo());
        // Row 0 removes the transition and with it the duration, so the slider must disappear.
        QCOMPARE(p->duracion()->isVisible(), fila != 0);
    }

    // The slider stays within 0.2 and 2.0 s; every cut or the chosen one; one step per drag.
    void duracion_data()
    {
        QTest::addColumn<int>("elegido");
        QTest::addColumn<double>("fraccion");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QList<double>>("duraciones");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("todos al mínimo") << -1 << 0.0 << "0.2 s" << QList<double>{0.2, 0.2}
                                         << "Duración de las transiciones";
        // Chip 2 edits the second cut, which goes from 1.5 to 2.0, while the first keeps its 0.5.
        QTest::newRow("uno al máximo") << 2 << 1.0 << "2.0 s" << QList<double>{0.5, 2.0} << "Duración de la transición";
    }
    void duracion()
    {
        QFETCH(int, elegido);
        QFETCH(double, fraccion);
        QFETCH(QString, texto);
        QFETCH(QList<double>, duraciones);
        QFETCH(QString, nombre);
        EscenaPaneles e(QStringLiteral("0-10 20-30 40-45"));
        ponerTransiciones(e, {"~", "~"});
        auto* p = e.mostrar(new PanelTransiciones(*e.sesion));
        if (elegido >= 0)
            clic(p->chips().at(elegido));
        Deslizador* d = p->duracion()->deslizador();
        // The last pixel inside the widget is width - 1, so fraction 1.0 still lands on the
        // slider.
        const int x = qRound((d->width() - 1) * fraccion);
        // Pressing in the middle and then moving gives two positions in one drag. Half a second
        // passes between them, yet the history must end with a single step.
        QTest::mousePress(d, Qt::LeftButton, {}, QPoint(d->width() / 2, d->height() / 2));
        e.reloj.avanzar(500ms);
        QTest::mouseMove(d, QPoint(x, d->height() / 2));
        QTest::mouseRelease(d, Qt::LeftButton, {}, QPoint(x, d->height() / 2));
        QCOMPARE(p->duracion()->textoValor(), texto);
        QCOMPARE(e.sesion->piezas().at(1).duracionTransicion, duraciones.at(0));
        QCOMPARE(e.sesion->piezas().at(2).duracionTransicion, duraciones.at(1));
        QCOMPARE(e.sesion->nombres(), QStringList{nombre});
    }

    // "Todos los cortes" empties the selection; a cut chip selects the piece after it.
    void chipsEligen()
    {
        EscenaPaneles e(QStringLiteral("0-10 20-30 40-45"));
        auto* p = e.mostrar(new PanelTransiciones(*e.sesion));
        clic(p->chips().at(2));
        QCOMPARE(e.sesion->seleccion(), (Seleccion{Seleccion::Caso::transicion, e.sesion->piezas().at(2).id}));
        clic(p->chips().at(0));
        // All cuts is the absence of a selection, not a selection of its own.
        QCOMPARE(e.sesion->seleccion(), std::nullopt);
        // A piece selected elsewhere (a trim on the timeline) means every cut again.
        e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, e.sesion->piezas().at(1).id});
        QCOMPARE(etiquetas(p).first(), QStringLiteral("Todos los cortes*"));
        // Choosing a scope changes the selection but not the video, so it must leave nothing to
        // undo.
        QVERIFY(e.sesion->nombres().isEmpty());
    }

    void capturas()
    {
        {
            // The inner block destroys this scene and its window before the next one is built.
            EscenaPaneles uno;
            capturarAmbos(uno.mostrarInspector(Herramienta::transiciones, 300), QStringLiteral("panel-transiciones-sin-cortes"));
        }
        EscenaPaneles e(QStringLiteral("0-10 20-30 40-45 50-58"));
        // Three cuts with two kinds and a plain one give the mixed state; the selection below then
        // narrows the panel to the first cut.
        ponerTransiciones(e, {"~", "!", ""});
        Inspector* inspector = e.mostrarInspector(Herramienta::transiciones, 760);
        capturarAmbos(inspector, QStringLiteral("panel-transiciones-mezcladas"));
        e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::transicion, e.sesion->piezas().at(1).id});
        QApplication::processEvents();
        capturarAmbos(inspector, QStringLiteral("panel-transiciones-un-corte"));
    }
};

// The class with Q_OBJECT lives in this .cpp, so its moc output is included right after main() is
// generated.
QTEST_MAIN(PruebaPanelTransiciones)
#include "PruebaPanelTransiciones.moc"
