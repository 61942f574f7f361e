/*
 * Drives the drawing panel with real mouse events and checks the brush state that it keeps in the
 * session: kind, colour and thickness. Those three are settings for the next stroke, so changing
 * them must leave the recorded step names alone; removing a stroke is an edit and does add one.
 * EscenaPaneles provides the session and shows the panel, and strokes are put straight into the
 * session with agregarTrazo(). Strokes share one list with the other overlays, so the tests also
 * check that the panel tells them apart.
 */
#include "EscenaPaneles.h"
#include "support/Capturas.h"
#include "design/BotonTavro.h"
#include "design/Deslizador.h"
#include "design/SelectorColor.h"
#include "video/inspector/ControlesInspector.h"
#include "video/inspector/FilaEleccion.h"
#include "video/inspector/Inspector.h"
#include "video/inspector/MuestraColor.h"
#include "video/inspector/PanelDibujo.h"

#include <QColorDialog>
#include <QTest>

using Pincel = Trazo::Pincel;

// Lets the enum be stored as a test data column and fetched again in pinceles().
Q_DECLARE_METATYPE(Trazo::Pincel)

namespace {

void clic(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Joins the titles of all marked rows with commas. Comparing with a single title therefore also
// proves that no second row is marked: two marks would give "Lápiz,Marcador", and none an empty
// string.
QString marcada(PanelDibujo* p)
{
    QStringList l;
    for (FilaEleccion* f : p->filas())
        if (f->actual())
            l.append(f->titulo());
    return l.join(u',');
}

// Only the brush varies; points, colour and thickness are fixed. The blue and the 0.02 differ from
// a new session's red and 12 (0.012 on the slider's scale), so a stroke does not look like one
// made with the initial settings.
Trazo trazo(Pincel pincel)
{
    Trazo t;
    t.pincel = pincel;
    t.puntos = {{0.1, 0.1}, {0.4, 0.5}};
    t.color = {0, 0, 1};
    t.grosor = 0.02;
    return t;
}

} // namespace

class PruebaPanelDibujo : public QObject {
    Q_OBJECT
private slots:
    // A new session draws with the pencil, in the red swatch's colour, 12 thick.
    void sesionNueva()
    {
        EscenaPaneles e;
        auto* p = e.mostrar(new PanelDibujo(*e.sesion));
        QCOMPARE(p->filas().size(), 8);
        QCOMPARE(marcada(p), QStringLiteral("Lápiz"));
        QVERIFY(p->muestras()->muestra(ColorTexto::rojo)->elegida());
        QCOMPARE(p->grosor()->textoValor(), QStringLiteral("12"));
        QVERIFY(p->filasColor()->isVisible());
    }

    // Blur and eraser have no colour or thickness; the others keep what was set. No undo step.
    void pinceles_data()
    {
        QTest::addColumn<int>("fila");
        QTest::addColumn<Trazo::Pincel>("pincel");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("color");
        // These names must stay in the order of PanelDibujo::pinceles(), since one index serves
        // both lists and the panel's rows. Indexes 6 and 7, blur and eraser, are the two without
        // colour, hence i < 6.
        const QStringList nombres{"Lápiz", "Marcador", "Línea", "Flecha", "Rectángulo", "Círculo", "Difuminar zona",
                                  "Borrador"};
        for (int i = 0; i < 8; ++i)
            QTest::newRow(qPrintable(nombres[i])) << i << PanelDibujo::pinceles().at(i) << nombres[i] << (i < 6);
    }
    void pinceles()
    {
        QFETCH(int, fila);
        QFETCH(Trazo::Pincel, pincel);
        QFETCH(QString, nombre);
        QFETCH(bool, color);
        EscenaPaneles e;
        auto* p = e.mostrar(new PanelDibujo(*e.sesion));
        // The colour is set before the brush, so the checks at the end can tell whether passing
        // through a brush without colour loses it.
        clic(p->muestras()->muestra(ColorTexto::azul));
        clic(p->filas().at(fila));
        QCOMPARE(e.sesion->pincel(), pincel);
        QCOMPARE(marcada(p), nombre);
        QCOMPARE(p->filasColor()->isVisible(), color);
        // Back to the marker, which has a colour. For blur and eraser this proves that the hidden
        // rows return and that blue is still in force and still marked.
        clic(p->filas().at(1));
        QVERIFY(p->filasColor()->isVisible());
        QCOMPARE(e.sesion->colorPincel(), EdicionVideo::convertirColorTexto(ColorTexto::azul));
        QVERIFY(p->muestras()->muestra(ColorTexto::azul)->elegida());
        QVERIFY(e.sesion->nombres().isEmpty());
    }

    // The thickness stops at 2 and at 50 in its shown value.
    void grosor_data()
    {
        QTest::addColumn<double>("fraccion");
        QTest::addColumn<double>("grosor");
        QTest::addColumn<QString>("texto");
        // The stored thickness is a thousandth of the shown number: 0.002 reads as 2 and 0.05 as
        // 50.
        QTest::newRow("mínimo") << 0.0 << 0.002 << "2";
        QTest::newRow("máximo") << 1.0 << 0.05 << "50";
    }
    void grosor()
    {
        QFETCH(double, fraccion);
        QFETCH(double, grosor);
        QFETCH(QString, texto);
        EscenaPaneles e;
        auto* p = e.mostrar(new PanelDibujo(*e.sesion));
        Deslizador* d = p->grosor()->deslizador();
        // The last pixel inside the slider is width - 1, so a fraction of 1 still hits the widget:
        // with a width of 200 the click falls on x = 199, not on 200.
        const QPoint punto(qRound((d->width() - 1) * fraccion), d->height() / 2);
        QTest::mousePress(d, Qt::LeftButton, {}, punto);
        QTest::mouseRelease(d, Qt::LeftButton, {}, punto);
        QCOMPARE(e.sesion->grosorPincel(), grosor);
        QCOMPARE(p->grosor()->textoValor(), texto);
        QVERIFY(e.sesion->nombres().isEmpty());
    }

    // A colour from the colour panel goes to the brush only: no swatch marked, strokes untouched.
    void otroColor()
    {
        EscenaPaneles e;
        e.sesion->agregarTrazo(trazo(Pincel::lapiz));
        // Copies taken after the stroke was added and before the panel exists. Adding it may
        // itself record a name, so the test compares with this state and not with an empty list.
        const auto trazos = e.sesion->superpuestos();
        const auto nombres = e.sesion->nombres();
        auto* p = e.mostrar(new PanelDibujo(*e.sesion));
        clic(p->muestras()->otro());
        // The colour dialog is shared, so the test reaches the one that the click opened, changes
        // its colour as a user would and then hides it, to keep it from staying open for later
        // tests.
        SelectorColor::compartido().dialogo()->setCurrentColor(QColor(12, 130, 200));
        SelectorColor::compartido().dialogo()->hide();
        QCOMPARE(e.sesion->colorPincel(), ColorRGB::desdeColor(QColor(12, 130, 200)));
        for (MuestraColor* m : p->muestras()->muestras())
            QVERIFY(!m->elegida());
        QVERIFY(!p->muestras()->otro()->propio());
        QCOMPARE(e.sesion->superpuestos(), trazos);
        QCOMPARE(e.sesion->nombres(), nombres);
    }

    // "Quitar el último trazo": off without strokes, then strokes go from the last back.
    void quitarUltimo()
    {
        EscenaPaneles e;
        auto* p = e.mostrar(new PanelDibujo(*e.sesion));
        QVERIFY(!p->quitar()->isEnabled());
        // A text is an overlay but not a stroke, so it must not enable the button.
        e.agregar(Superpuesto::Tipo::deTexto(QStringLiteral("Hola")));
        QVERIFY(!p->quitar()->isEnabled());
        e.sesion->agregarTrazo(trazo(Pincel::flecha));
        QVERIFY(p->quitar()->isEnabled());
        e.sesion->agregarTrazo(trazo(Pincel::difuminar));
        // Empties the history so that the names checked below come from the two removals alone.
        e.sesion->vaciarHistorial();
        clic(p->quitar());
        // The list held text, arrow and blur. The first click takes the blur and leaves the arrow
        // last; the second takes the arrow, and the text remains with the button off again.
        QCOMPARE(e.sesion->superpuestos().size(), 2);
        QCOMPARE(e.sesion->superpuestos().last().tipo.trazo.pincel, Pincel::flecha);
        clic(p->quitar());
        QCOMPARE(e.sesion->superpuestos().size(), 1);
        QCOMPARE(e.sesion->nombres(), (QStringList{"Borrar trazo", "Borrar trazo"}));
        QVERIFY(!p->quitar()->isEnabled());
    }

    void capturas()
    {
        EscenaPaneles e;
        e.sesion->agregarTrazo(trazo(Pincel::lapiz));
        Inspector* inspector = e.mostrarInspector(Herramienta::dibujo, 900);
        capturarAmbos(inspector, QStringLiteral("panel-dibujo"));
        // The brush changes through the session, not through a row, so the panel has to follow it.
        // Pending events are then handled so that the capture shows the new state.
        e.sesion->ponerPincel(Pincel::difuminar);
        QApplication::processEvents();
        capturarAmbos(inspector, QStringLiteral("panel-dibujo-difuminar"));
    }
};

QTEST_MAIN(PruebaPanelDibujo)
#include "PruebaPanelDibujo.moc"
