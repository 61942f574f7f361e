/*
 * Checks the side panel that changes with the editing tool, and the small controls its panels use,
 * without opening a clip or a gallery. The tests that need a session build a bare EdicionVideo,
 * change its tool, selection or pieces through its setters, and then read the widgets, which must
 * have followed. Where an Inspector is built, it gets a function that makes a plain label in place
 * of the request panel and counts its calls, so a test can tell when that panel is made anew.
 * Buttons are pressed by emitting their signal; only the slider gets real mouse events.
 */
#include "support/Capturas.h"
#include "support/CortesEscritos.h"
#include "design/BotonTavro.h"
#include "design/Deslizador.h"
#include "design/Flujo.h"
#include "design/Rotulo.h"
#include "video/inspector/Alcance.h"
#include "video/inspector/ControlesInspector.h"
#include "video/inspector/Inspector.h"
#include "video/requests/EdicionVideo.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

// QTest keeps table cells as QVariant, so the enum has to be a known metatype before addColumn and
// QFETCH can use it.
Q_DECLARE_METATYPE(Herramienta)

namespace {

// Chips show which one is chosen through their style: primario for the chosen one, tonal for the
// rest.
BotonTavro::Tipo tipoDe(BotonTavro* b)
{
    return b->estilo().tipo;
}

} // namespace

// QTest runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row with a new session.
class PruebaInspector : public QObject {
    Q_OBJECT

private slots:
    // The header and the placement of each tool's panel.
    void cabeceraYColocacion_data()
    {
        QTest::addColumn<Herramienta>("herramienta");
        QTest::addColumn<bool>("volver");
        // True when the panel sits inside a scroll area; when false, desplazable() must be null.
        QTest::addColumn<bool>("desplazada");
        using H = Herramienta;
        QTest::newRow("tavro") << H::tavro << false << false;
        QTest::newRow("texto") << H::texto << false << false;
        QTest::newRow("estampas") << H::estampas << false << false;
        QTest::newRow("imagenes") << H::imagenes << false << false;
        QTest::newRow("dibujo") << H::dibujo << false << true;
        QTest::newRow("transiciones") << H::transiciones << false << true;
        QTest::newRow("efectos") << H::efectos << false << true;
        QTest::newRow("audio") << H::audio << false << false;
        QTest::newRow("formato") << H::formato << false << true;
        // These nine share one expectation: a back button and a scrolled panel. A tool added to
        // this group needs its name here.
        for (H h : {H::filtros, H::luz, H::color, H::selectivo, H::detalle, H::acabado, H::geometria, H::recorte,
                    H::ajustes})
            QTest::newRow(qPrintable(obtenerNombre(h))) << h << true << true;
    }
    void cabeceraYColocacion()
    {
        QFETCH(Herramienta, herramienta);
        QFETCH(bool, volver);
        QFETCH(bool, desplazada);
        EdicionVideo sesion;
        int pedidos = 0;
        Inspector inspector(sesion, [&] {
            ++pedidos;
            return new QLabel(QStringLiteral("pedido"));
        });
        inspector.resize(330, 600);
        // isVisible() is false while the window is hidden, so without this the rows that expect a
        // back button would fail.
        inspector.show();
        QCOMPARE(pedidos, 1); // the session opens on "Tavro"
        // In the "tavro" row this sets the tool the session already has, and the header must still
        // be right.
        sesion.ponerHerramienta(herramienta);
        QCOMPARE(inspector.botonVolver()->isVisible(), volver);
        QCOMPARE(inspector.desplazable() != nullptr, desplazada);
        QCOMPARE(inspector.findChild<Rotulo*>() != nullptr, true);
        if (desplazada) {
            // panel() gives the content itself, not the scroll area around it.
            QCOMPARE(inspector.desplazable()->widget(), inspector.panel());
            QCOMPARE(inspector.desplazable()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
    }

    // The back button returns to the effects list; each look tool gets a fresh panel, also
    // between tools that share a panel type.
    void volverYPanelNuevo()
    {
        EdicionVideo sesion;
        int pedidos = 0;
        Inspector inspector(sesion, [&] {
            ++pedidos;
            return new QLabel(QStringLiteral("pedido"));
        });
        inspector.resize(330, 600);
        inspector.show();
        sesion.ponerHerramienta(Herramienta::luz);
        // A QPointer turns null when its widget is destroyed, so the wait below can see the old
        // panel go without touching freed memory.
        QPointer<QWidget> luz = inspector.panel();
        sesion.ponerHerramienta(Herramienta::color);
        QVERIFY(inspector.panel() != luz.data());
        QTRY_VERIFY(luz.isNull());
        emit inspector.botonVolver()->pulsado();
        // Back does not retrace the tools used: the one before color was luz, yet it lands on
        // efectos.
        QCOMPARE(sesion.herramienta(), Herramienta::efectos);
        QVERIFY(!inspector.botonVolver()->isVisible());
        // Back on "Tavro" the request panel is made again; the window keeps its text.
        sesion.ponerHerramienta(Herramienta::tavro);
        // One call when the inspector was built and one now; the visits to luz, color and efectos
        // made none.
        QCOMPARE(pedidos, 2);
        // Pictures are taken only once no child with this name is left.
        auto sinSaliente = [&] { return !inspector.findChild<QWidget*>(QStringLiteral("saliente")); };
        QTRY_VERIFY(sinSaliente());
        capturarAmbos(&inspector, QStringLiteral("inspector-tavro"));
        sesion.ponerHerramienta(Herramienta::luz);
        QTRY_VERIFY(sinSaliente());
        capturarAmbos(&inspector, QStringLiteral("inspector-luz"));
    }

    // What a look edit reaches and which piece a panel shows, per kind of selection.
    void alcance_data()
    {
        QTest::addColumn<QString>("seleccion"); // "", "pieza", "pieza perdida", "superpuesto"
        // The user's choice between this stretch and the whole video, as given to the functions
        // under test.
        QTest::addColumn<bool>("soloEste");
        QTest::addColumn<int>("mostrada");      // index of the shown piece, -1 none
        QTest::addColumn<bool>("soloTramo");
        QTest::addColumn<bool>("chips");
        // The choice is "only this one", yet the edit is not limited to a stretch, because that
        // needs a selected piece. The first piece is shown.
        QTest::newRow("sin selección") << "" << true << 0 << false << false;
        QTest::newRow("pieza, todo") << "pieza" << false << 1 << false << true;
        QTest::newRow("pieza, este tramo") << "pieza" << true << 1 << true << true;
        // The selected id matches no piece, so none is shown, but the scope and the chips still
        // follow the kind of selection.
        QTest::newRow("pieza que ya no está") << "pieza perdida" << true << -1 << true << true;
        QTest::newRow("superpuesto") << "superpuesto" << true << 0 << false << false;
    }
    void alcance()
    {
        QFETCH(QString, seleccion);
        QFETCH(bool, soloEste);
        QFETCH(int, mostrada);
        QFETCH(bool, soloTramo);
        QFETCH(bool, chips);
        EdicionVideo sesion;
        sesion.ponerFuentes(crearFuentes({60}));
        sesion.ponerDuracion(60);
        // Two pieces, so that selecting index 1 can be told apart from falling back to index 0.
        sesion.ponerPiezas(leerPiezas(QStringLiteral("0-20 30-60")));
        QWidget fondo;
        QList<bool> avisos;
        // Made before the selection is set, so its visibility has to follow the later change.
        auto* donde = new DondeEfecto(sesion, soloEste, [&](bool v) { avisos.append(v); }, &fondo);
        fondo.show();
        if (seleccion == u"pieza")
            sesion.ponerSeleccion(Seleccion{Seleccion::Caso::pieza, sesion.piezas()[1].id});
        else if (seleccion == u"pieza perdida")
            sesion.ponerSeleccion(Seleccion{Seleccion::Caso::pieza, QUuid::createUuid()});
        else if (seleccion == u"superpuesto")
            sesion.ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, QUuid::createUuid()});
        const auto pieza = piezaMostrada(sesion);
        QCOMPARE(pieza ? int(sesion.piezas().indexOf(*pieza)) : -1, mostrada);
        QCOMPARE(aplicaSoloAlTramo(sesion, soloEste), soloTramo);
        QCOMPARE(donde->isVisible(), chips);
        QCOMPARE(tipoDe(donde->tramo()), soloEste ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal);
        emit donde->tramo()->pulsado();
        emit donde->todo()->pulsado();
        QCOMPARE(avisos, soloEste ? QList<bool>({false}) : QList<bool>({true, false}));
    }

    // A new session has no pieces, so there is no first one to fall back to and the result must be
    // empty.
    void sinPiezasNadaSeMuestra()
    {
        EdicionVideo sesion;
        QVERIFY(!piezaMostrada(sesion));
    }

    // The formatting calls run while the table is filled; the test itself only compares strings.
    void formatos_data()
    {
        QTest::addColumn<QString>("obtenido");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("1×") << rotularVelocidad(1) << QStringLiteral("1×");
        QTest::newRow("0.5×") << rotularVelocidad(0.5) << QStringLiteral("0.5×");
        QTest::newRow("35 %") << formatearPorciento(0.35) << QStringLiteral("35 %");
        // Halves round away from zero: 0.125 is 12.5 and gives 13, and -12.5 gives -13. Rounding
        // halves to even would give 12.
        QTest::newRow("mitad arriba") << formatearPorciento(0.125) << QStringLiteral("13 %");
        QTest::newRow("mitad abajo") << formatearPorciento(-0.125) << QStringLiteral("-13 %");
        QTest::newRow("EV") << formatearConFormato("%+.1f EV", 0.5) << QStringLiteral("+0.5 EV");
        QTest::newRow("segundos") << formatearConFormato("%.1f s", 2) << QStringLiteral("2.0 s");
    }
    void formatos()
    {
        QFETCH(QString, obtenido);
        QFETCH(QString, esperado);
        QCOMPARE(obtenido, esperado);
    }

    // The chosen chip is primary; one not among the options marks none; a press passes its value
    // every time, also for the chosen one.
    void chips()
    {
        QList<double> elegidas;
        // Made without a parent, so the unique_ptr is what deletes it.
        std::unique_ptr<Chips> c(crearChips<double>({0.5, 1, 2}, 1, rotularVelocidad,
                                                    [&](const double& v) { elegidas.append(v); }));
        QCOMPARE(c->botones().size(), 3);
        QCOMPARE(c->botones()[0]->etiqueta().texto.value(), QStringLiteral("0.5×"));
        QCOMPARE(tipoDe(c->botones()[1]), BotonTavro::Tipo::primario);
        QCOMPARE(tipoDe(c->botones()[0]), BotonTavro::Tipo::tonal);
        emit c->botones()[1]->pulsado();
        emit c->botones()[2]->pulsado();
        QCOMPARE(elegidas, (QList<double>{1, 2}));
        std::unique_ptr<Chips> fuera(crearChips<double>({0.5, 1}, 3, rotularVelocidad, [](const double&) {}));
        for (BotonTavro* b : fuera->botones())
            QCOMPARE(tipoDe(b), BotonTavro::Tipo::tonal);
        // With no options the row must take no height in the panel.
        std::unique_ptr<Chips> vacias(crearChips<double>({}, 1, rotularVelocidad, [](const double&) {}));
        QCOMPARE(vacias->sizeHint().height(), 0);
    }

    // Rows wrap at 300 when nothing proposes a width.
    void flowChipsSinAncho()
    {
        QWidget w;
        auto* flujo = new FlowChips(&w);
        for (int i = 0; i < 4; ++i) {
            auto* b = new QWidget;
            b->setFixedSize(100, 20);
            flujo->addWidget(b);
        }
        // The height is two rows of 20 with 6 between them: 20 + 6 + 20 = 46. The width is the
        // full 300 limit.
        QCOMPARE(flujo->sizeHint(), QSize(300, 46));
    }

    // A drag reaches `cambiar` with every value and the value text follows; a value set from the
    // model moves the knob without calling back.
    void deslizador()
    {
        QList<double> valores;
        FilaDeslizador fila(QStringLiteral("Exposición"), 0, -2, 2,
                            [](double v) { return formatearConFormato("%+.1f EV", v); },
                            [&](double v) { valores.append(v); });
        fila.resize(280, fila.sizeHint().height());
        fila.show();
        QCOMPARE(fila.textoValor(), QStringLiteral("+0.0 EV"));
        Deslizador* d = fila.deslizador();
        // Press and release at the same point near the right end, halfway down.
        QTest::mousePress(d, Qt::LeftButton, {}, QPoint(d->width() - 1, d->height() / 2));
        QTest::mouseRelease(d, Qt::LeftButton, {}, QPoint(d->width() - 1, d->height() / 2));
        QVERIFY(!valores.isEmpty());
        // Compared with the value received, not with a fixed "+2.0 EV", so the test does not
        // depend on which value that pixel gives.
        QCOMPARE(fila.textoValor(), formatearConFormato("%+.1f EV", valores.last()));
        fila.ponerValor(-1);
        QCOMPARE(fila.textoValor(), QStringLiteral("-1.0 EV"));
        // Still the single value from the press: neither the release nor ponerValor called back. A
        // callback from ponerValor would send the model's own change back to it as an edit.
        QCOMPARE(valores.size(), 1);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(PruebaInspector)
#include "PruebaInspector.moc"
