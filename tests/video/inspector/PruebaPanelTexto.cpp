/*
 * Exercises the text side panel through its two faces: a list of style buttons while no text is
 * being edited, and an editing face with a text field once a text overlay is selected. The tests
 * mount the panel on a scene's session, then act through the panel (clicks, typing, the colour
 * dialog) or through the session itself. Results are read back from the session's overlays and its
 * list of undo step names, so both the edit and its grouping for undo are covered. The colour
 * dialog belongs to one shared object, so the tests that open it hide it again before they end.
 */
#include "EscenaPaneles.h"
#include "support/Capturas.h"
#include "design/BotonBase.h"
#include "design/BotonTavro.h"
#include "design/Interruptor.h"
#include "design/SelectorColor.h"
#include "settings/base/FilaInterruptor.h"
#include "video/inspector/Inspector.h"
#include "video/inspector/MuestraColor.h"
#include "video/inspector/PanelDibujo.h"
#include "video/inspector/PanelTexto.h"
#include "video/inspector/PropiedadesEncima.h"
#include "video/render/DibujarSuperpuesto.h"

#include <QColorDialog>
#include <QTest>

#include <chrono>
#include <cmath>
#include <functional>

using namespace std::chrono_literals;
using Tipo = Superpuesto::Tipo;
using Anim = Superpuesto::Animacion;
using Elegir = std::function<void(EscenaPaneles&)>;

// QTest keeps column values in a QVariant, which needs the function type known to Qt's meta-type
// system. The macro has to stand at global scope, so it can't move into the anonymous namespace
// below.
Q_DECLARE_METATYPE(Elegir)

namespace {

void clic(QWidget* w)
{
    // The point is in the widget's own coordinates and the press and release go straight to that
    // widget. A null w would crash here, so callers must wait until the widget exists.
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace

class PruebaPanelTexto : public QObject {
    Q_OBJECT
private slots:
    // Face A only for a text overlay that is selected and still in the edit.
    void caras_data()
    {
        // The column holds a function because no scene exists while the rows are built. caras()
        // runs it after the panel is shown, so the panel has to react to the change and can't just
        // read the state at construction.
        QTest::addColumn<Elegir>("elegir");
        QTest::addColumn<bool>("edita");
        QTest::newRow("nada") << Elegir([](EscenaPaneles& e) { e.sesion->ponerSeleccion(std::nullopt); }) << false;
        QTest::newRow("un texto") << Elegir([](EscenaPaneles& e) { e.agregar(Tipo::deTexto("Hola")); }) << true;
        // Selected the same way as the text above but of another kind, so a selected overlay alone
        // must not open the editor.
        QTest::newRow("una estampa") << Elegir([](EscenaPaneles& e) { e.agregar(Tipo::deEstampa("🔥")); }) << false;
        QTest::newRow("una pieza") << Elegir([](EscenaPaneles& e) {
            e.agregar(Tipo::deTexto("Hola"));
            e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, e.sesion->piezas().at(0).id});
        }) << false;
        // Removes the overlays first and selects the old id afterwards, which leaves a selection
        // pointing at nothing. The panel has to look the id up and can't go by the kind of
        // selection.
        QTest::newRow("un texto borrado") << Elegir([](EscenaPaneles& e) {
            const QUuid id = e.agregar(Tipo::deTexto("Hola"));
            e.sesion->ponerSuperpuestos({});
            e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, id});
        }) << false;
    }
    void caras()
    {
        QFETCH(Elegir, elegir);
        QFETCH(bool, edita);
        EscenaPaneles e;
        auto* panel = e.mostrar(new PanelTexto(*e.sesion));
        QCOMPARE(panel->botonesEstilo().size(), 5);
        elegir(e);
        QCOMPARE(panel->editado().has_value(), edita);
        QCOMPARE(panel->campo() != nullptr, edita);
        // The faces exclude each other: the style list is empty exactly when the field exists.
        QCOMPARE(panel->botonesEstilo().isEmpty(), edita);
        if (edita)
            QCOMPARE(panel->campo()->toPlainText(), QStringLiteral("Hola"));
    }

    // A style adds its text at the playhead for 3 s, with its look, and turns the panel to it.
    void estilos_data()
    {
        QTest::addColumn<int>("estilo");
        QTest::addColumn<double>("cabezal");
        QTest::addColumn<bool>("foto");
        QTest::addColumn<QString>("esperado");
        // The expected string reads: words, start-end in seconds, (x,y), scale after the "x", box
        // or no box, colour, entry/exit animation. With the playhead at 2 the text runs from 2 to
        // 2 + 3 = 5.
        QTest::newRow("Título") << 0 << 2.0 << false << "Título 2-5 (0.5,0.5) x0.11 sin caja blanco crecer/aparecer";
        QTest::newRow("Subtítulo") << 1 << 2.0 << false
                                   << "Lo que se dice 2-5 (0.5,0.85) x0.05 caja blanco aparecer/aparecer";
        QTest::newRow("Etiqueta") << 2 << 2.0 << false << "Etiqueta 2-5 (0.25,0.12) x0.045 caja negro deslizar/aparecer";
        QTest::newRow("Llamativo") << 3 << 2.0 << false
                                   << "¡Mira esto! 2-5 (0.5,0.3) x0.09 sin caja amarillo saltar/aparecer";
        QTest::newRow("Firma") << 4 << 2.0 << false << "@tu_usuario 2-5 (0.75,0.9) x0.04 caja azul deslizar/aparecer";
        // From 9.8 in a 10 s video, 3 s would end at 12.8. The end is held at 10 and the start
        // drawn back to 9.5, so the text still lasts half a second.
        QTest::newRow("cabezal en el último medio segundo") << 1 << 9.8 << false
                                                           << "Lo que se dice 9.5-10 (0.5,0.85) x0.05 caja blanco aparecer/aparecer";
        // For a still image the playhead at 2 has no effect: the text spans 0 to 10, and the
        // style's crecer/aparecer becomes ninguna/ninguna.
        QTest::newRow("foto: toda y sin animar") << 0 << 2.0 << true
                                                << "Título 0-10 (0.5,0.5) x0.11 sin caja blanco ninguna/ninguna";
    }
    void estilos()
    {
        QFETCH(int, estilo);
        QFETCH(double, cabezal);
        QFETCH(bool, foto);
        QFETCH(QString, esperado);
        EscenaPaneles e;
        e.cabezal = cabezal;
        e.sesion->ponerEsImagen(foto);
        auto* panel = e.mostrar(new PanelTexto(*e.sesion));
        clic(panel->botonesEstilo().at(estilo));
        QCOMPARE(e.sesion->superpuestos().size(), 1);
        const Superpuesto s = e.superpuesto();
        // One string for the whole overlay, so a mismatch shows all these fields together.
        // QString::number drops trailing zeros, which is why 2.0 is expected as "2" while 0.045
        // stays as it is.
        const QString obtenido = s.tipo.texto + u' ' + QString::number(s.inicio) + u'-' + QString::number(s.fin)
                               + QStringLiteral(" (") + QString::number(s.x) + u',' + QString::number(s.y)
                               + QStringLiteral(") x") + QString::number(s.escala)
                               + (s.fondo ? QStringLiteral(" caja ") : QStringLiteral(" sin caja "))
                               + valorCrudo(s.color) + u' ' + valorCrudo(s.entrada) + u'/' + valorCrudo(s.salida);
        QCOMPARE(obtenido, esperado);
        QVERIFY(s.negrita);
        QVERIFY(!s.aMano);
        QCOMPARE(e.sesion->nombres(), QStringList{"Añadir texto"});
        QCOMPARE(panel->editado(), std::optional(s.id));
        // The editing face may need some turns of the event loop to appear, and campo() can be
        // null until then, so the check is retried and tests the pointer first.
        QTRY_VERIFY(panel->campo() && panel->campo()->isVisible());
    }

    // Every preview is drawn at one size, each keeping its colour, box and weight.
    void muestras()
    {
        const auto& lista = PanelTexto::estilos();
        for (const EstiloTexto& estilo : lista) {
            const Superpuesto m = PanelTexto::crearMuestra(estilo);
            QCOMPARE(m.escala, 0.22);
            // Applying the style to a default overlay gives its intended colour and box, which
            // shows that crearMuestra replaces the scale without disturbing them.
            Superpuesto esperado;
            estilo.configurar(esperado);
            QCOMPARE(m.color, esperado.color);
            QCOMPARE(m.fondo, esperado.fondo);
            QCOMPARE(m.tipo.texto, estilo.texto);
        }
        // In a frame 90 high the shared scale gives letters of 90 × 0.22 = 19.8, which the title
        // must reach. The signature only has to be measurable.
        const auto titulo = medirTextoSuperpuesto(PanelTexto::crearMuestra(lista.at(0)), "Título", 160, 90);
        const auto firma = medirTextoSuperpuesto(PanelTexto::crearMuestra(lista.at(4)), "@tu_usuario", 160, 90);
        QVERIFY(titulo && firma);
        // The letters' size is the shared scale's, unless the words are too wide for the frame.
        QVERIFY(std::abs(titulo->tamano - 90 * 0.22) < 0.01);
    }

    // Typing with pauses under 2 s is one "Editar texto"; a longer pause starts another. The
    // field keeps its cursor while the session answers each keystroke.
    void escribir_data()
    {
        QTest::addColumn<int>("pausa");
        QTest::addColumn<QStringList>("nombres");
        // Adding the style is the first step in both rows. After 1.5 s the second insertion joins
        // the step of the first; after 2.5 s it opens its own, giving three names.
        QTest::newRow("pausas de 1,5 s") << 1500 << QStringList{"Añadir texto", "Editar texto"};
        QTest::newRow("una pausa de 2,5 s") << 2500 << QStringList{"Añadir texto", "Editar texto", "Editar texto"};
    }
    void escribir()
    {
        QFETCH(int, pausa);
        QFETCH(QStringList, nombres);
        EscenaPaneles e;
        auto* panel = e.mostrar(new PanelTexto(*e.sesion));
        clic(panel->botonesEstilo().at(0));
        QTRY_VERIFY(panel->campo());
        CajaTexto* campo = panel->campo();
        campo->setFocus();
        campo->moveCursor(QTextCursor::End);
        campo->insertPlainText(QStringLiteral(" de"));
        // Moves the scene's clock instead of sleeping, so the pause is exact and the test doesn't
        // wait.
        e.reloj.avanzar(std::chrono::milliseconds(pausa));
        campo->insertPlainText(QStringLiteral(" año"));
        QCOMPARE(e.superpuesto().tipo.texto, QStringLiteral("Título de año"));
        // That is position 13, the end of the text. Rewriting the field with setPlainText after a
        // keystroke would put the cursor back at 0.
        QCOMPARE(campo->textCursor().position(), int(QStringLiteral("Título de año").size()));
        QCOMPARE(campo, panel->campo());
        QCOMPARE(e.sesion->nombres(), nombres);
        // Undo writes the words back into the field.
        QVERIFY(e.sesion->deshacer());
        // After the short pause one undo removes both insertions and leaves "Título"; after the
        // long one it removes " año" and leaves "Título de". Comparing with the session fits both
        // rows.
        QCOMPARE(panel->campo()->toPlainText(), e.superpuesto().tipo.texto);
    }

    // Swatches, the custom colour and the switches edit the text; a swatch clears a custom colour.
    void colores()
    {
        EscenaPaneles e;
        auto* panel = e.mostrar(new PanelTexto(*e.sesion));
        const QUuid id = e.agregar(Tipo::deTexto("Hola"));
        MuestrasColor* m = panel->muestras();
        QVERIFY(m->muestra(ColorTexto::blanco)->elegida());
        QVERIFY(!m->otro()->propio());
        QCOMPARE(m->muestra(ColorTexto::azul)->toolTip(), QStringLiteral("Azul Tavro"));

        clic(m->otro());
        QColorDialog* dialogo = SelectorColor::compartido().dialogo();
        QVERIFY(dialogo->isVisible());
        QCOMPARE(e.superpuesto().colorPropio, std::nullopt); // opening is no edit
        // Sets the current colour without accepting the dialog, so the text has to follow the
        // choice while the dialog is still open.
        dialogo->setCurrentColor(obtenerColor(ColorTexto::rojo));
        QVERIFY(e.superpuesto().colorPropio.has_value());
        // A custom colour marks no swatch, even one equal to it.
        for (MuestraColor* muestra : m->muestras())
            QVERIFY(!muestra->elegida());
        QCOMPARE(m->otro()->propio(), e.superpuesto().colorPropio);

        clic(m->muestra(ColorTexto::verde));
        QCOMPARE(e.superpuesto().color, ColorTexto::verde);
        QCOMPARE(e.superpuesto().colorPropio, std::nullopt);
        QVERIFY(m->muestra(ColorTexto::verde)->elegida());
        QVERIFY(!m->otro()->propio());

        clic(panel->aMano()->interruptor());
        clic(panel->fondo()->interruptor());
        QVERIFY(e.superpuesto().aMano);
        QVERIFY(!e.superpuesto().fondo);
        QVERIFY(panel->aMano()->activo());
        // The custom colour, the swatch and both switches share one step, as the scene's clock
        // isn't moved between them.
        QCOMPARE(e.sesion->nombres(), (QStringList{"Añadir texto", "Editar texto"}));
        QVERIFY(e.sesion->buscarSuperpuesto(id));
        SelectorColor::compartido().dialogo()->hide();
    }

    // The colour panel serves whoever opened it last, even after that panel is gone: a text's
    // colour stops changing once the drawing panel opens it.
    void coloresAlUltimo()
    {
        EscenaPaneles e;
        auto* texto = e.mostrar(new PanelTexto(*e.sesion));
        e.agregar(Tipo::deTexto("Hola"));
        clic(texto->muestras()->otro());
        auto* dibujo = new PanelDibujo(*e.sesion, e.ventana.get());
        dibujo->show();
        clic(dibujo->muestras()->otro());
        // Destroys the panel while the dialog it opened is still up. The next colour must reach
        // the session's brush without going through the deleted panel.
        delete dibujo;
        // Taken before the colour changes, so the later comparison proves that a new brush colour
        // adds no undo step.
        const auto historial = e.sesion->nombres();
        SelectorColor::compartido().dialogo()->setCurrentColor(QColor(10, 200, 30));
        QCOMPARE(e.superpuesto().colorPropio, std::nullopt);
        QCOMPARE(e.sesion->colorPincel(), ColorRGB::desdeColor(QColor(10, 200, 30)));
        QCOMPARE(e.sesion->nombres(), historial);
        // A closed tab's handler reaches nothing.
        e.sesion.reset();
        SelectorColor::compartido().dialogo()->setCurrentColor(QColor(1, 2, 3));
        SelectorColor::compartido().dialogo()->hide();
    }

    // Deleting the text from its properties goes back to the styles.
    void borrarVuelveAEstilos()
    {
        EscenaPaneles e;
        auto* panel = e.mostrar(new PanelTexto(*e.sesion));
        e.agregar(Tipo::deTexto("Hola"));
        clic(panel->propiedades()->borrar());
        QVERIFY(e.sesion->superpuestos().isEmpty());
        QCOMPARE(e.sesion->nombres().last(), QStringLiteral("Borrar texto"));
        QTRY_COMPARE(panel->botonesEstilo().size(), 5);
    }

    void capturas()
    {
        EscenaPaneles e;
        Inspector* inspector = e.mostrarInspector(Herramienta::texto, 1180);
        capturarAmbos(inspector, QStringLiteral("panel-texto-estilos"));
        const QUuid id = e.agregar(Tipo::deTexto("¡Mira esto!"));
        e.sesion->cambiarColorSuperpuesto(id, ColorTexto::amarillo);
        // Lets pending layout and repaint events run, so the capture shows the editing face with
        // the new colour.
        QApplication::processEvents();
        capturarAmbos(inspector, QStringLiteral("panel-texto-edicion"));
    }
};

// Supplies main() with an application object. The class is declared in a .cpp, so its moc output
// has to be included after it or the Q_OBJECT members would be undefined at link time.
QTEST_MAIN(PruebaPanelTexto)
#include "PruebaPanelTexto.moc"
