/*
 * Drives the presentation editor with clicks, keys and typed text against in-process fakes, and
 * compares what the editor shows with what the fake cloud holds. The fakes, the virtual clock and
 * the account are built once and shared by the rows; init clears the fakes, and cleanup waits for
 * pending saves so that one row cannot write into the next. Tests order the replies by holding
 * answers at the service and releasing them, and bring on the watcher's turns by advancing the
 * virtual clock. Most waiting goes through QTRY macros, which keep the event loop running so the
 * fakes can answer.
 */
#include "app/VentanaPestanas.h"
#include "design/BotonTavro.h"
#include "design/Animacion.h"
#include "design/Aviso.h"
#include "design/Confirmacion.h"
#include "design/ElegirArchivos.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "platform/Apariencia.h"
#include "platform/CierrePestana.h"
#include "presentations/document/MiCuenta.h"
#include "presentations/editor/EsperaGuardados.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/editor/ChatPresentacion.h"
#include "presentations/editor/ColumnaLienzo.h"
#include "presentations/editor/CamposTexto.h"
#include "presentations/editor/EditorJSON.h"
#include "presentations/editor/EstadoGuardado.h"
#include "presentations/editor/CampoImagen.h"
#include "presentations/editor/InspectorPresentacion.h"
#include "presentations/editor/PanelTavroPresentacion.h"
#include "presentations/editor/Presentador.h"
#include "presentations/editor/TiraDiapositivas.h"
#include "presentations/editor/VistaPresentacion.h"
#include "presentations/slides/Escenario.h"
#include "service/API.h"
#include "service/Avisos.h"
#include "support/Capturas.h"
#include "support/DiscoLleno.h"
#include "support/Esperar.h"
#include "support/EstudioFalso.h"
#include "support/PresentacionFalsa.h"
#include "support/RelojVirtual.h"
#include "support/RevisarCaptura.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Text that does not parse gives an empty object and no error, so a typo in one of the literals
// below shows up later as a presentation without slides.
QJsonObject objeto(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

// The join slide, a cover, a three-point list that reveals point by point, and a closing.
const QByteArray ventas = R"({"titulo": "Ventas", "diapositivas": [
    {"tipo": "unirse", "titulo": "Únete"},
    {"tipo": "portada", "titulo": "Ventas 2025", "subtitulo": "Lo que aprendimos"},
    {"tipo": "lista", "titulo": "Tres ideas", "items": ["Vender más", "Gastar menos", "Dormir bien"]},
    {"tipo": "cierre", "titulo": "Gracias"}]})";

// A trip with a picture slide, titles with emoji and accents.
const QByteArray viaje = R"({"titulo": "Viaje", "diapositivas": [
    {"tipo": "unirse", "titulo": "Únete"},
    {"tipo": "portada", "titulo": "Viaje 🏖️ 2025"},
    {"tipo": "imagen", "titulo": "La playa de Cádiz"},
    {"tipo": "cierre", "titulo": "Gracias 🇪🇸"}]})";

// Typed key by key, accents and emoji included (keyClicks takes only ASCII).
void teclear(QWidget* w, const QString& texto)
{
    // An empty separator cuts the text into single UTF-16 units with an empty string at both ends,
    // which SkipEmptyParts drops. An accented letter is one key event; an emoji outside the basic
    // plane goes as two, one for each half.
    for (const QString& letra : texto.split(QString(), Qt::SkipEmptyParts))
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, letra, Qt::NoModifier);
}

// The star stands for the presentation's id. The same pattern has to be used to hold an answer, to
// count the held ones and to release them.
const QString rutaRecursos = QStringLiteral("/v1/estudio/*/recursos");
const QString rutaMejora = QStringLiteral("/v1/ixa/presentation/*/improve");

} // namespace

class PruebaVistaPresentacion : public QObject {
    Q_OBJECT
private:
    // Members are destroyed in reverse order, and that order matters here: ixa_ was given estudio_
    // and servicio_, estudio_ was given servicio_, and cuenta_ was given the address of reloj_ and
    // a path inside carpeta_. Moving one of them above what it was given would leave it with
    // something already destroyed at the end.
    std::unique_ptr<ServicioFalso> servicio_;
    std::unique_ptr<EstudioFalso> estudio_;
    std::unique_ptr<PresentacionFalsa> ixa_;
    QTemporaryDir carpeta_;
    RelojVirtual reloj_;
    std::unique_ptr<MiCuenta> cuenta_;
    // Titles the views have reported through alNombrar, in order of arrival and with repeats kept,
    // so a test can tell a missing report from an extra one.
    QStringList nombres_;
    // What a view hears when it asks whether its tab is in front. Setting it to false puts the tab
    // behind without needing a real tab window.
    bool activa_ = true;
    // Work begun minus work ended. Zero after an operation means that each start was matched by an
    // end or that quitarPortal cleared them.
    int trabajos_ = 0;

    // Puts a presentation straight into the fake studio and returns the id the studio gave it. The
    // item's titulo and the "titulo" inside the content are separate: dosPresentaciones stores an
    // item called "Compras" whose content still says "Ventas".
    qint64 agregar(const QByteArray& contenido, const QString& titulo = QStringLiteral("Ventas"), qint64 version = 1)
    {
        EstudioFalso::Item item;
        item.tipo = QStringLiteral("presentacion");
        item.titulo = titulo;
        item.contenido = objeto(contenido);
        item.version = version;
        return estudio_->agregar(item);
    }

    // Creates and shows a view, then waits until it has either a document or a failure. Tests that
    // expect success must still check obra(), because a failed opening also ends the wait.
    std::unique_ptr<VistaPresentacion> abrir(qint64 id, std::optional<QString> llave = QStringLiteral("llave-ana"))
    {
        auto vista = crear(id, std::move(llave));
        vista->resize(1400, 860);
        vista->show();
        // QTRY_VERIFY leaves the enclosing function with a plain return, which would not compile
        // in a function that returns a pointer. The lambda takes that return, so after a timeout
        // the failure is recorded and the view is still handed back.
        [&] { QTRY_VERIFY(vista->obra() || vista->falla()); }();
        return vista;
    }

    // Builds a view without showing it or waiting, for callers that put it inside a window of
    // their own. The links write into this object's members, so the view must not outlive the test
    // object, while the key is copied into its link. Views share one account, as two tabs of the
    // application would.
    std::unique_ptr<VistaPresentacion> crear(qint64 id, std::optional<QString> llave = QStringLiteral("llave-ana"))
    {
        VistaPresentacion::Enlaces e;
        e.alNombrar = [this](const QString& t) { nombres_ << t; };
        e.activa = [this] { return activa_; };
        e.empezarTrabajo = [this](bool) { ++trabajos_; };
        e.terminarTrabajo = [this] { --trabajos_; };
        // Clears the count outright instead of taking one away, so several pieces of work still
        // open end together.
        e.quitarPortal = [this] { trabajos_ = 0; };
        e.llave = [llave] { return llave; };
        return std::make_unique<VistaPresentacion>(id, std::move(e), cuenta_.get());
    }

    // The order is previous, next, up, down, duplicate, delete. The expected lists in
    // reglasBotones_data rely on it.
    static QList<bool> habilitados(const ColumnaLienzo& c)
    {
        return {c.anterior()->isEnabled(), c.siguiente()->isEnabled(), c.subir()->isEnabled(), c.bajar()->isEnabled(),
                c.duplicar()->isEnabled(), c.borrar()->isEnabled()};
    }

private slots:
    void initTestCase()
    {
        // The fonts are registered before any view exists, so that the widgets measured and
        // captured later find them.
        registrarFuentes();
        servicio_ = std::make_unique<ServicioFalso>();
        estudio_ = std::make_unique<EstudioFalso>(*servicio_);
        ixa_ = std::make_unique<PresentacionFalsa>(*servicio_, estudio_.get());
        // The account and its folder last for the whole run and init does not reset them, unlike
        // the three fakes.
        cuenta_ = std::make_unique<MiCuenta>(&reloj_, carpeta_.filePath(QStringLiteral("Presentaciones")));
    }

    // A document saves when its editor goes: the next row waits for that save, or it would land
    // on the next row's presentation (ids start again with every row).
    void cleanup() { QTRY_VERIFY_WITH_TIMEOUT(!EsperaGuardados::compartida().hayPendientes(nullptr), 15000); }

    // Runs before each row, after the cleanup of the row before has seen its saves end. The
    // virtual clock is not turned back, so tests advance it by an amount and compare request
    // counts with a number taken just before, not with a fixed total.
    void init()
    {
        servicio_->limpiar();
        estudio_->limpiar();
        ixa_->limpiar();
        nombres_.clear();
        activa_ = true;
        trabajos_ = 0;
    }

    void abrirFalla_data()
    {
        QTest::addColumn<bool>("conLlave");
        QTest::addColumn<QString>("texto");
        QTest::newRow("sin llave") << false << QStringLiteral("Entra con tu TAVRO ID para abrir tus presentaciones.");
        QTest::newRow("con llave") << true << QStringLiteral("No pude abrir la presentación. Revisa tu conexión.");
    }
    void abrirFalla()
    {
        QFETCH(bool, conLlave);
        // init has emptied the studio, so id 77 leads nowhere until the retry below adds it. The
        // row without a key uses an existing presentation, which shows that the missing key alone
        // is enough to fail.
        QFETCH(QString, texto);
        // With a key the presentation does not exist yet; without one the studio refuses.
        const qint64 id = conLlave ? 77 : agregar(ventas);
        auto vista = abrir(id, conLlave ? std::optional<QString>(QStringLiteral("llave-ana")) : std::nullopt);
        QCOMPARE(vista->falla(), std::optional<QString>(texto));
        QVERIFY(!vista->obra());
        QVERIFY(vista->vistaFalla()->isVisible());
        // A failed opening must also close the work it began, and must not give the tab a name.
        QCOMPARE(trabajos_, 0);
        QVERIFY(nombres_.isEmpty());
        if (conLlave) {
            capturarAmbos(vista.get(), QStringLiteral("presentacion-falla"));
            // Retry once it exists: the failure clears and the editor comes.
            EstudioFalso::Item item;
            item.id = 77;
            item.tipo = QStringLiteral("presentacion");
            item.contenido = objeto(ventas);
            estudio_->agregar(item);
            vista->reintentar()->pulsado();
            // Checked without waiting: the failure goes as soon as the retry is pressed, before
            // the answer arrives. The document is waited for on the next line.
            QVERIFY(!vista->falla());
            QTRY_VERIFY(vista->obra());
            QVERIFY(vista->editor()->isVisible());
            QVERIFY(!vista->vistaFalla()->isVisible());
        }
    }

    void abrirElige_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<int>("seleccion");
        QTest::addColumn<QString>("nombre");
        // With slides after the join slide the editor opens on index 1, the first one that can be
        // edited as usual; with the join slide alone it stays on 0. A missing title is still
        // reported, as an empty name.
        QTest::newRow("varias") << ventas << 1 << QStringLiteral("Ventas");
        QTest::newRow("solo la sala sin título") << QByteArray(R"({"diapositivas": [{"tipo": "unirse"}]})") << 0 << QString();
    }
    void abrirElige()
    {
        QFETCH(QByteArray, contenido);
        QFETCH(int, seleccion);
        QFETCH(QString, nombre);
        auto vista = abrir(agregar(contenido));
        QVERIFY(vista->obra());
        QCOMPARE(vista->obra()->seleccion(), seleccion);
        QCOMPARE(nombres_, QStringList{nombre});
        QVERIFY(!vista->deshacer()->isEnabled());
        QVERIFY(!vista->rehacer()->isEnabled());
        QCOMPARE(trabajos_, 0);
        // The stage's identity is the selected index and the number of replays joined by a dash,
        // so a fresh opening of the first row gives "1-0".
        QCOMPARE(vista->columna()->identidadEscenario(), QStringLiteral("%1-0").arg(seleccion));
        // A later empty title does not rename the tab; a new one does.
        vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Plan")));
        // Passing no value removes the field. The list of names stays at two entries, the opening
        // one and "Plan", because the removal reports nothing.
        vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), std::nullopt);
        QCOMPARE(nombres_, (QStringList{nombre, QStringLiteral("Plan")}));
        // Two edits are on the undo side at this point. Undoing one of them is what fills the redo
        // side.
        QVERIFY(vista->deshacer()->isEnabled());
        QVERIFY(!vista->rehacer()->isEnabled());
        vista->deshacer()->pulsado();
        QVERIFY(vista->rehacer()->isEnabled());
    }

    void herramientas_data()
    {
        QTest::addColumn<int>("herramienta");
        QTest::addColumn<int>("modo");
        using H = HerramientaPresentacion;
        using M = ObraEditable::Modo;
        QTest::newRow("tavro") << int(H::tavro) << int(M::diapositiva);
        QTest::newRow("marca") << int(H::marca) << int(M::marca);
        QTest::newRow("sala") << int(H::sala) << int(M::sala);
        QTest::newRow("publico") << int(H::publico) << int(M::publico);
        QTest::newRow("notas") << int(H::notas) << int(M::notas);
        QTest::newRow("json") << int(H::json) << int(M::json);
    }
    void herramientas()
    {
        QFETCH(int, herramienta);
        QFETCH(int, modo);
        auto vista = abrir(agregar(ventas));
        // Starting from the notes mode makes the tavro row meaningful: choosing that tool has to
        // bring the document back to the slide mode, and not just leave the mode alone.
        vista->obra()->ponerModo(ObraEditable::Modo::notas);
        vista->elegirHerramienta(HerramientaPresentacion(herramienta));
        QCOMPARE(int(vista->obra()->modo()), modo);
        QCOMPARE(vista->herramienta(), HerramientaPresentacion(herramienta));
        QCOMPARE(vista->panelTavro()->isVisible(), herramienta == int(HerramientaPresentacion::tavro));
    }

    // Text typed into the JSON tool and not applied stays while its tab goes behind another and
    // comes back; choosing the tool again takes the document's text.
    void jsonConOtraPestana()
    {
        auto* modelo = new Pestanero(std::nullopt);
        modelo->agregar(Pestanero::Pestana::crear(QStringLiteral("inicio")));
        const qint64 id = agregar(ventas);
        // The QPointer turns null if the window destroys the view, so the factory below would
        // build a new one, and the QVERIFY after the tab change would notice a view that was never
        // made.
        QPointer<VistaPresentacion> vista;
        // The first call makes the presentation and later calls make plain widgets, so one tab
        // holds the editor and the other is just something to go behind. release() hands the view
        // to the window, and vista only watches it.
        VentanaPestanas ventana(modelo, [&](Pestanero*, const Pestanero::PestanaPtr&) -> QWidget* {
            if (vista)
                return new QWidget;
            vista = crear(id).release();
            return vista;
        }, false);
        ventana.resize(1400, 860);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        const auto pestanas = modelo->pestanas();
        QCOMPARE(pestanas.size(), 2);
        // Brings the first tab to the front before vista is checked, so its page has been asked
        // for by then.
        modelo->ponerDelante(pestanas[0]->id());
        QVERIFY(vista);
        QTRY_VERIFY(vista->obra());
        vista->elegirHerramienta(HerramientaPresentacion::json);
        auto* json = vista->findChild<EditorJSON*>();
        QVERIFY(json);
        QPlainTextEdit* area = json->area()->editor();
        QTRY_VERIFY(area->isVisible());
        // Kept as the reference for the whole test: the refused text must leave the document equal
        // to it, and choosing the tool again must put it back in the box.
        const QString documento = vista->obra()->exportarTextoJSON();
        QCOMPARE(area->toPlainText(), documento);

        area->setFocus();
        QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
        // The closing brace is missing on purpose, so the text cannot be parsed and "Aplicar" has
        // to refuse it. A valid text with no slides would test something else.
        const QString escrito = QStringLiteral("{\"diapositivas\": []");
        QTest::keyClicks(area, escrito);
        QCOMPARE(area->toPlainText(), escrito);
        modelo->ponerDelante(pestanas[1]->id());
        // The box must really be hidden and shown again; without this the text could stay simply
        // because nothing happened to the page.
        QVERIFY(!area->isVisible());
        modelo->ponerDelante(pestanas[0]->id());
        QVERIFY(area->isVisible());
        QCOMPARE(area->toPlainText(), escrito);
        QCOMPARE(json->texto(), escrito);
        // Still the typed text that "Aplicar" hands over, and the document refuses it whole.
        json->aplicar();
        // The refusal is whole: an error is set and the exported document is the same as before
        // the attempt, character by character.
        QVERIFY(json->error());
        QCOMPARE(vista->obra()->exportarTextoJSON(), documento);

        // Untouched text follows the document when its tab comes back.
        vista->elegirHerramienta(HerramientaPresentacion::tavro);
        vista->elegirHerramienta(HerramientaPresentacion::json);
        // json and area are the same pointers as before the two tool changes, so this relies on
        // the editor keeping its widgets when another tool is chosen.
        QCOMPARE(area->toPlainText(), documento);
        // The title changes while the tab is behind. The box was not typed in since it was
        // refilled, so on coming back it must show the new title, whereas the typed text above had
        // to survive the same trip.
        modelo->ponerDelante(pestanas[1]->id());
        vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Otro título")));
        modelo->ponerDelante(pestanas[0]->id());
        QVERIFY(area->toPlainText().contains(QStringLiteral("Otro título")));
        QCOMPARE(area->toPlainText(), vista->obra()->exportarTextoJSON());
    }

    // "Aplicar" after the presentation changed under the typed text (a slide added, an undo): it
    // asks first, naming the change; cancelled, nothing moves; confirmed, the text is taken.
    void jsonTrasUnCambio_data()
    {
        QTest::addColumn<bool>("deshacer");
        QTest::newRow("una diapositiva añadida") << false;
        QTest::newRow("un cambio deshecho") << true;
    }
    void jsonTrasUnCambio()
    {
        QFETCH(bool, deshacer);
        auto vista = abrir(agregar(ventas));
        // The edit comes before the JSON tool opens, so the box starts from a text with "Plan" in
        // it. The later undo then changes the document under that text.
        if (deshacer)
            vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Plan")));
        vista->elegirHerramienta(HerramientaPresentacion::json);
        auto* json = vista->findChild<EditorJSON*>();
        QVERIFY(json);
        QPlainTextEdit* area = json->area()->editor();
        QTRY_VERIFY(area->isVisible());
        // The cover's title edited in the text, not applied.
        QTextCursor c = area->document()->find(QStringLiteral("Ventas 2025"));
        QVERIFY(!c.isNull());
        // find() returns a cursor with the match selected. Giving it to the box means the first
        // typed key replaces "Ventas 2025", and the rest of "Ventas 2026" follows.
        area->setTextCursor(c);
        area->setFocus();
        QTest::keyClicks(area, QStringLiteral("Ventas 2026"));
        QVERIFY(json->texto().contains(QStringLiteral("Ventas 2026")));
        if (deshacer) {
            QTest::mouseClick(vista->deshacer(), Qt::LeftButton);
            QVERIFY(!vista->obra()->exportarTextoJSON().contains(QStringLiteral("Plan")));
        } else {
            vista->obra()->anadirDiapositiva(QStringLiteral("frase"));
        }
        // The document after the change underneath and before "Aplicar". The question, the cancel
        // and the final undo must each leave the document equal to it.
        const QString cambiado = vista->obra()->exportarTextoJSON();
        BotonTavro* aplicar = nullptr;
        // The button is found by its label, so renaming "Aplicar" in the editor makes the QVERIFY
        // below fail.
        for (auto* b : json->findChildren<BotonTavro*>())
            if (b->etiqueta().texto == QStringLiteral("Aplicar"))
                aplicar = b;
        QVERIFY(aplicar);

        QTest::mouseClick(aplicar, Qt::LeftButton);
        // A QPointer, because the question is destroyed after it is answered. The waits for
        // !pregunta below end when that has happened, and it is filled again for the second
        // question.
        QPointer<Confirmacion> pregunta = json->pregunta();
        QVERIFY(pregunta);
        QTRY_VERIFY(pregunta->isVisible());
        // The sentence is looked for in the labels joined with spaces, so it does not matter which
        // label holds it. On a failure the labels are printed one per line.
        QStringList dice;
        for (auto* r : pregunta->findChildren<Rotulo*>())
            dice << r->texto();
        QVERIFY2(dice.join(u' ').contains(QStringLiteral("La presentación cambió mientras editabas el texto")),
                 qPrintable(dice.join(u'\n')));
        verificarTextos(pregunta, QStringLiteral("json-pregunta"), lecturasEnVista(pregunta));
        // Asking must not have applied anything yet.
        QCOMPARE(vista->obra()->exportarTextoJSON(), cambiado);
        QTest::mouseClick(pregunta->botonCancelar(), Qt::LeftButton);
        QTRY_VERIFY(!pregunta);
        QCOMPARE(vista->obra()->exportarTextoJSON(), cambiado);
        // Cancelling keeps the typed text in the box too, so the user can go on from it or apply
        // it again.
        QVERIFY(json->texto().contains(QStringLiteral("Ventas 2026")));

        // Asked again and confirmed: the typed text is the presentation, one undo away.
        QTest::mouseClick(aplicar, Qt::LeftButton);
        pregunta = json->pregunta();
        QVERIFY(pregunta);
        QTest::mouseClick(pregunta->botonAccion(), Qt::LeftButton);
        QTRY_VERIFY(!pregunta);
        QVERIFY(!json->error());
        QVERIFY(vista->obra()->exportarTextoJSON().contains(QStringLiteral("Ventas 2026")));
        // One undo returns to the state with the change underneath. Applying the text is therefore
        // a single step in the history, and it does not swallow the slide added or the undo made
        // before it.
        QTest::mouseClick(vista->deshacer(), Qt::LeftButton);
        QCOMPARE(vista->obra()->exportarTextoJSON(), cambiado);
        // Applied with nothing changed underneath: no question.
        vista->elegirHerramienta(HerramientaPresentacion::tavro);
        vista->elegirHerramienta(HerramientaPresentacion::json);
        QTest::mouseClick(aplicar, Qt::LeftButton);
        QVERIFY(!json->pregunta());
    }

    // "Aplicar" with nothing typed has nothing to apply: the change made meanwhile stays, with no
    // question, and the box shows the presentation as it is now.
    void jsonSinEscribir_data()
    {
        QTest::addColumn<bool>("deshacer");
        QTest::newRow("una diapositiva añadida") << false;
        QTest::newRow("un cambio deshecho") << true;
    }
    void jsonSinEscribir()
    {
        QFETCH(bool, deshacer);
        auto vista = abrir(agregar(ventas));
        if (deshacer)
            vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Plan")));
        vista->elegirHerramienta(HerramientaPresentacion::json);
        auto* json = vista->findChild<EditorJSON*>();
        QVERIFY(json);
        QPlainTextEdit* area = json->area()->editor();
        QTRY_VERIFY(area->isVisible());
        // Counted before the change, so the check at the end can tell the added slide from the
        // ones already there: 4 and then 5 in the first row, 4 and 4 in the second.
        const int antes = int(vista->obra()->listarDiapositivas().size());
        if (deshacer)
            QTest::mouseClick(vista->deshacer(), Qt::LeftButton);
        else
            vista->obra()->anadirDiapositiva(QStringLiteral("frase"));
        const QString cambiado = vista->obra()->exportarTextoJSON();
        // Makes sure the box is out of date before the click. If it already followed the document,
        // pressing "Aplicar" would prove nothing about stale text.
        QVERIFY(cambiado != area->toPlainText());
        BotonTavro* aplicar = nullptr;
        for (auto* b : json->findChildren<BotonTavro*>())
            if (b->etiqueta().texto == QStringLiteral("Aplicar"))
                aplicar = b;
        QVERIFY(aplicar);
        QTest::mouseClick(aplicar, Qt::LeftButton);
        // Differs from jsonTrasUnCambio just in that nobody typed. The old text in the box must
        // not be taken for an edit, since applying it would remove the new slide or bring "Plan"
        // back.
        QVERIFY(!json->pregunta());
        QVERIFY(!json->error());
        QCOMPARE(vista->obra()->exportarTextoJSON(), cambiado);
        QCOMPARE(int(vista->obra()->listarDiapositivas().size()), antes + (deshacer ? 0 : 1));
        // The button also refreshes the box, so the user does not go on typing over the old text.
        QCOMPARE(area->toPlainText(), cambiado);
        if (deshacer)
            QVERIFY(!vista->obra()->exportarTextoJSON().contains(QStringLiteral("Plan")));
    }

    void variantes_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<int>("variante");
        // The selector has three layouts and the width of the view decides between them; a wider
        // window gives a lower number. The widths are picked values, not the limits themselves.
        QTest::newRow("ancha") << 1700 << 1;
        QTest::newRow("media") << 1160 << 2;
        QTest::newRow("estrecha") << 960 << 3;
    }
    void variantes()
    {
        QFETCH(int, ancho);
        QFETCH(int, variante);
        auto vista = abrir(agregar(ventas));
        vista->resize(ancho, 860);
        // Lets the pending layout and resize events run, since the selector's layout is read right
        // after.
        QApplication::processEvents();
        QCOMPARE(vista->selector()->variante(), variante);
        capturarAmbos(vista.get(), QStringLiteral("presentacion-editor-%1").arg(ancho));
    }

    void reglasBotones_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<int>("seleccion");
        // anterior, siguiente, subir, bajar, duplicar, borrar
        QTest::addColumn<QList<bool>>("esperado");
        QTest::addColumn<QString>("info");
        // The join slide holds index 0, so with two slides the other one has nowhere to move to.
        // It cannot be deleted either, but it can be duplicated.
        const QByteArray dos = R"({"diapositivas": [{"tipo": "unirse"}, {"tipo": "lista", "titulo": "b"}]})";
        QTest::newRow("solo la sala") << QByteArray(R"({"diapositivas": [{"tipo": "unirse"}]})") << 0
                                      << QList<bool>{false, false, false, false, false, false} << QStringLiteral("Únete (QR) · 1 / 1");
        QTest::newRow("dos, la 1") << dos << 1 << QList<bool>{true, false, false, false, true, false} << QStringLiteral("Lista · 2 / 2");
        // Slide 1 cannot go up although there is a slide above it, because that place belongs to
        // the join slide.
        QTest::newRow("la 1 de varias") << ventas << 1 << QList<bool>{true, true, false, true, true, true} << QStringLiteral("Portada · 2 / 4");
        QTest::newRow("la última") << ventas << 3 << QList<bool>{true, false, true, false, true, true} << QStringLiteral("Cierre · 4 / 4");
        // A selection past the end lands on the last slide: 9 among four slides becomes index 3,
        // shown as "4 / 4", with the same buttons as the row above.
        QTest::newRow("pasada del final") << ventas << 9 << QList<bool>{true, false, true, false, true, true} << QStringLiteral("Cierre · 4 / 4");
        // The join slide can be passed over with "next", but it cannot be moved, duplicated or
        // deleted.
        QTest::newRow("la sala de varias") << ventas << 0 << QList<bool>{false, true, false, false, false, false}
                                           << QStringLiteral("Únete (QR) · 1 / 4");
    }
    void reglasBotones()
    {
        QFETCH(QByteArray, contenido);
        QFETCH(int, seleccion);
        QFETCH(QList<bool>, esperado);
        QFETCH(QString, info);
        auto vista = abrir(agregar(contenido));
        vista->obra()->ponerSeleccion(seleccion);
        QCOMPARE(habilitados(*vista->columna()), esperado);
        QCOMPARE(vista->columna()->textoInfo(), info);
        // The slide-menu buttons leave the join slide where it is even when pressed.
        const auto antes = vista->obra()->listarDiapositivas();
        // Calls the action directly, without the disabled button in between, so the rule has to be
        // kept by the action too. For a selection of 0 or 1 the list must stay the same; in the
        // rows with the last slide the move is allowed and is not compared.
        vista->columna()->subirDiapositiva();
        if (seleccion <= 1)
            QCOMPARE(vista->obra()->listarDiapositivas(), antes);
    }

    // The stage stays still while the user only moves between slides, and plays when asked. The
    // identity shows why: going to the next slide changes its first number and leaves the replays
    // at 0, while the click and the play button raise the second to 2.
    void lienzoQuieto()
    {
        auto vista = abrir(agregar(ventas));
        ColumnaLienzo* c = vista->columna();
        QVERIFY(c->escenario()->estado().estatico);
        c->irSiguiente();
        QCOMPARE(c->identidadEscenario(), QStringLiteral("2-0"));
        QVERIFY(c->escenario()->estado().estatico);
        // A click on the canvas and the play button each replay once; the stage moves then.
        QTest::mouseClick(c->lienzo()->childAt(c->lienzo()->rect().center()), Qt::LeftButton);
        QCOMPARE(vista->obra()->repeticion(), 1);
        c->ver()->pulsado();
        QCOMPARE(vista->obra()->repeticion(), 2);
        // Slide 2 after two replays. The first part did not move, so neither the click on the
        // canvas nor the button changed the slide.
        QCOMPARE(c->identidadEscenario(), QStringLiteral("2-2"));
        QVERIFY(!c->escenario()->estado().estatico);
    }

    void tira_data()
    {
        QTest::addColumn<int>("desde");
        QTest::addColumn<int>("hasta");
        QTest::addColumn<QStringList>("tipos");
        QTest::addColumn<int>("seleccion");
        // Dropping on the join slide means the nearest place allowed. From unirse, portada, lista,
        // cierre, taking index 3 to 0 puts "cierre" at 1 and the selection goes with it.
        QTest::newRow("a la sala va a la 1") << 3 << 0 << QStringList{"unirse", "cierre", "portada", "lista"} << 1;
        QTest::newRow("la sala no se mueve") << 0 << 2 << QStringList{"unirse", "portada", "lista", "cierre"} << 1;
        QTest::newRow("sobre sí misma") << 2 << 2 << QStringList{"unirse", "portada", "lista", "cierre"} << 1;
        // The target is the final index: "portada" leaves 1, the two after it move up, and it ends
        // at 3, where the selection follows it.
        QTest::newRow("adelante") << 1 << 3 << QStringList{"unirse", "lista", "cierre", "portada"} << 3;
        // -1 means no drag is started, so the drop arrives alone and must change nothing.
        QTest::newRow("sin arrastre") << -1 << 2 << QStringList{"unirse", "portada", "lista", "cierre"} << 1;
    }
    void tira()
    {
        QFETCH(int, desde);
        QFETCH(int, hasta);
        QFETCH(QStringList, tipos);
        QFETCH(int, seleccion);
        auto vista = abrir(agregar(ventas));
        TiraDiapositivas* t = vista->tira();
        if (desde >= 0)
            t->empezarArrastre(desde);
        t->soltarEn(hasta);
        // The drag ends with the drop even when the move was refused, so the next drop cannot
        // reuse it.
        QVERIFY(!t->arrastrada());
        QStringList leidos;
        for (const auto& d : vista->obra()->listarDiapositivas())
            leidos << d.value(QStringLiteral("tipo")).texto();
        QCOMPARE(leidos, tipos);
        // Opening selected slide 1, so the rows that change nothing expect to find 1 again.
        QCOMPARE(vista->obra()->seleccion(), seleccion);
        // A click selects.
        QTest::mouseClick(t->fila(), Qt::LeftButton, {}, t->marcoItem(2).center());
        QCOMPARE(vista->obra()->seleccion(), 2);
        // The strip's own highlight has to agree with the document, not only the document with the
        // click.
        QCOMPARE(t->seleccionMostrada(), 2);
    }

    void teclas_data()
    {
        QTest::addColumn<int>("modificadores");
        QTest::addColumn<bool>("activa");
        QTest::addColumn<QString>("foco"); // "editable", "solo lectura" or none
        QTest::addColumn<QString>("esperado"); // "deshecho", "rehecho" or "nada"
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("ctrl+z") << ctrl << true << "" << "deshecho";
        QTest::newRow("ctrl+mayús+z") << (ctrl | int(Qt::ShiftModifier)) << true << "" << "rehecho";
        // An extra Alt or Meta makes it a different shortcut, so it must not be taken for an undo.
        QTest::newRow("ctrl+alt+z") << (ctrl | int(Qt::AltModifier)) << true << "" << "nada";
        QTest::newRow("ctrl+meta+z") << (ctrl | int(Qt::MetaModifier)) << true << "" << "nada";
        QTest::newRow("solo z") << 0 << true << "" << "nada";
        QTest::newRow("pestaña detrás") << ctrl << false << "" << "nada";
        // An editable field keeps Ctrl+Z for its own text, so the presentation must not move. A
        // read-only field has nothing of its own to undo, and there the key does reach the
        // presentation.
        QTest::newRow("campo editable") << ctrl << true << "editable" << "nada";
        QTest::newRow("texto de solo lectura") << ctrl << true << "solo lectura" << "deshecho";
    }
    void teclas()
    {
        QFETCH(int, modificadores);
        QFETCH(bool, activa);
        QFETCH(QString, foco);
        QFETCH(QString, esperado);
        auto vista = abrir(agregar(ventas));
        ObraEditable* obra = vista->obra();
        // Two edits and one undo leave "Uno" in the middle, with a step on each side. The title
        // alone then tells the result: "Ventas" after an undo, "Dos" after a redo, and "Uno" if
        // the key did nothing.
        obra->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Uno")));
        obra->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Dos")));
        obra->deshacer();
        QCOMPARE(obra->leerTitulo(), QStringLiteral("Uno"));
        auto* campo = new QLineEdit(vista.get());
        campo->setReadOnly(foco == u"solo lectura");
        campo->show();
        vista->activateWindow();
        // The extra field is visible in all rows but takes the focus only when the row names one.
        // Otherwise the view itself has it, so the key meets no text box.
        if (!foco.isEmpty())
            campo->setFocus();
        else
            vista->setFocus();
        activa_ = activa;
        // The key goes to the widget with the focus, as real typing would, and falls back to the
        // view when no widget holds it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : vista.get(), Qt::Key_Z,
                        Qt::KeyboardModifiers(modificadores));
        const QString titulo = obra->leerTitulo();
        QCOMPARE(titulo, esperado == u"deshecho" ? QStringLiteral("Ventas") : esperado == u"rehecho" ? QStringLiteral("Dos") : QStringLiteral("Uno"));
    }

    void presentador()
    {
        auto vista = abrir(agregar(ventas));
        vista->obra()->ponerSeleccion(2);
        esperar(vista->presentar());
        QCOMPARE(vista->presentando(), std::optional<int>(2));
        Presentador* p = vista->presentador();
        QVERIFY(p);
        QCOMPARE(p->indice(), 2);
        // While presenting, Ctrl+Z is left alone.
        vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Otro")));
        QTest::keyClick(p, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(vista->obra()->leerTitulo(), QStringLiteral("Otro"));
        // Three points appear one by one, then the next slide.
        QList<std::pair<int, qint64>> pasos;
        // Right and Space take turns, so both are shown to advance. The list slide has three
        // points, which gives steps 1, 2 and 3 on slide 2, and the fourth key moves to slide 3 at
        // step 0.
        for (int k = 0; k < 4; ++k) {
            QTest::keyClick(p, k % 2 ? Qt::Key_Space : Qt::Key_Right);
            pasos << std::pair<int, qint64>{p->indice(), p->paso()};
        }
        QCOMPARE(pasos, (QList<std::pair<int, qint64>>{{2, 1}, {2, 2}, {2, 3}, {3, 0}}));
        // The frame once the entrance has played.
        const double luego = Reloj::compartido().ahora() + 5;
        Reloj::compartido().fijarFuente([luego] { return luego; });
        Reloj::compartido().latir();
        capturarAmbos(p, QStringLiteral("presentacion-presentador"));
        // Takes the fixed time away again. The clock is shared, so leaving it in place would stop
        // the time for the tests that follow.
        Reloj::compartido().fijarFuente({});
        // Back returns to the list fully shown; an unknown key passes.
        QTest::keyClick(p, Qt::Key_Left);
        // Going back lands on the last step of the list, 3, and not on 0, so the audience does not
        // see the points appear a second time.
        QCOMPARE(p->indice(), 2);
        QCOMPARE(p->paso(), 3);
        // The show has passed these points already, but from step 3 of slide 2 the move is now
        // backwards.
        QVERIFY(!p->adelante());
        // An unknown key is reported as not handled, which lets it go on to whoever else may want
        // it.
        QVERIFY(!p->atenderTecla(Qt::Key_A));
        // Past the last step of the last slide the show ends.
        QTest::keyClick(p, Qt::Key_Down);
        QTest::keyClick(p, Qt::Key_Return);
        // From step 3 of the list, Down goes to the closing slide, which has no steps of its own,
        // so Return has nothing more to show and the show ends.
        QCOMPARE(vista->presentando(), std::optional<int>());
    }

    // Presenting toggles only full screen: a maximised window comes back maximised, by Escape or
    // past the end.
    void presentadorMaximizado_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("pasado el final") << false;
    }
    void presentadorMaximizado()
    {
        QFETCH(bool, escape);
        auto vista = abrir(agregar(ventas));
        vista->showMaximized();
        QVERIFY(vista->isMaximized());
        // The last slide is chosen so that a single Right passes the end; the other row leaves by
        // Escape from the same place.
        vista->obra()->ponerSeleccion(3);
        esperar(vista->presentar());
        QVERIFY(vista->presentador());
        QVERIFY(vista->isFullScreen());
        QTest::keyClick(vista->presentador(), escape ? Qt::Key_Escape : Qt::Key_Right);
        QCOMPARE(vista->presentando(), std::optional<int>());
        // The two states are checked apart, because a window can leave full screen and come back
        // in its normal size, which would lose the maximised state.
        QVERIFY(!vista->isFullScreen());
        QVERIFY(vista->isMaximized());
    }

    void presentadorAlInicio()
    {
        Paquete paquete;
        auto vista = abrir(agregar(ventas));
        bool cerrado = false;
        // Built directly, with a callback that only sets a flag. The presenter therefore stays
        // alive after it asks to close, and its state can still be read.
        auto* p = new Presentador(vista->obra()->paquete(), 0, [&] { cerrado = true; }, vista.get());
        // Back on the first step of the first slide does nothing; Escape leaves.
        p->atras();
        QCOMPARE(p->indice(), 0);
        QCOMPARE(p->paso(), 0);
        QVERIFY(!cerrado);
        QVERIFY(p->atenderTecla(Qt::Key_Escape));
        QVERIFY(cerrado);
        // Deleted here although vista is its parent. Qt takes a deleted child out of its parent's
        // list, so the view does not delete it a second time.
        delete p;
    }

    void asistenteLocal()
    {
        auto vista = abrir(agregar(ventas));
        PanelTavroPresentacion* panel = vista->panelTavro();
        capturarAmbos(vista->lateral(), QStringLiteral("presentacion-asistente-pista"));
        QVERIFY(!panel->botonEnviar()->isEnabled());
        // Spaces and tabs alone keep the send button off. Line breaks turn it on, but enviar()
        // then neither sends them nor clears the box, so the rule in enviar() is the stricter one.
        panel->ponerPedido(QStringLiteral("  \t "));
        QVERIFY(!panel->botonEnviar()->isEnabled());
        panel->ponerPedido(QStringLiteral("\n\n"));
        QVERIFY(panel->botonEnviar()->isEnabled());
        panel->enviar();
        QCOMPARE(panel->pedido(), QStringLiteral("\n\n"));
        QVERIFY(vista->chat()->pasos().isEmpty());
        // A suggestion just fills the box. The user still has to send it, which is why no step has
        // appeared yet.
        panel->elegirSugerencia(1);
        QCOMPARE(panel->pedido(), QStringLiteral("Añade una diapositiva de cifras"));
        QVERIFY(vista->chat()->pasos().isEmpty());
        panel->enviar();
        QCOMPARE(vista->chat()->pasos().size(), 1);
        QCOMPARE(vista->chat()->pasos().at(0).respuesta,
                 std::optional<QString>(QStringLiteral("Añadí una diapositiva: Cifras. Complétala en Diapositiva.")));
        QVERIFY(!panel->pista()->isVisible());
        // The request was understood on this computer: a slide was added and an answer given
        // without any call to the service.
        QVERIFY(servicio_->peticiones(QStringLiteral("POST"), QStringLiteral("/v1/ixa/presentation/*/improve")).isEmpty());
        // The join slide opens the room: asked to delete it, the assistant says why not and keeps it.
        const auto cuantas = vista->obra()->paquete().show.diapositivas.size();
        panel->ponerPedido(QStringLiteral("borra esta diapositiva"));
        // Opening and the added slide left the selection elsewhere, and "esta diapositiva" means
        // the selected one, so the join slide has to be chosen before sending.
        vista->obra()->ponerSeleccion(0);
        panel->enviar();
        QCOMPARE(vista->chat()->pasos().size(), 2);
        QCOMPARE(vista->chat()->pasos().at(1).respuesta,
                 std::optional<QString>(QStringLiteral("Esa no se puede borrar: la primera abre la sala.")));
        // The refusal has to be real: the count of slides is the same and the first is still the
        // join slide, whatever the answer says.
        QCOMPARE(vista->obra()->paquete().show.diapositivas.size(), cuantas);
        QCOMPARE(vista->obra()->paquete().show.diapositivas.at(0).tipo, Tipo::unirse);
        capturarAmbos(vista->lateral(), QStringLiteral("presentacion-asistente-pasos"));
    }

    void asistenteRemoto()
    {
        const qint64 id = agregar(ventas);
        auto vista = abrir(id);
        // Tells the fake to add two slides and remove one in its rewrite. The four slides of the
        // presentation become 4 + 2 - 1 = 5, which is what the answer and the editor must show.
        ixa_->ponerMejora(2, 1);
        // An edit not yet saved goes up before the request.
        vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Antes de Ixa")));
        PanelTavroPresentacion* panel = vista->panelTavro();
        panel->ponerPedido(QStringLiteral("Hazla más corta"));
        panel->enviar();
        // These checks come right after sending, with no wait, so the editor has to be locked
        // before control returns to the event loop. A later lock would leave time for an edit that
        // the rewrite would then overwrite.
        QVERIFY(vista->chat()->pensando());
        QVERIFY(vista->ocupada());
        QVERIFY(!vista->columna()->isEnabled());
        QVERIFY(!vista->tira()->isEnabled());
        QVERIFY(!vista->deshacer()->isEnabled());
        QVERIFY(!panel->botonEnviar()->isEnabled());
        // No working overlay covers the assistant: its waiting row shows, its box takes text.
        QCOMPARE(trabajos_, 0);
        QVERIFY(panel->isEnabled());
        QVERIFY(panel->caja()->isEnabled());
        // Return does nothing while it waits; the text stays.
        panel->ponerPedido(QStringLiteral("tema oscuro"));
        panel->enviar();
        // The box is cleared only when a request is taken. This one was refused because another is
        // under way, so the text must still be there to send later.
        QCOMPARE(panel->pedido(), QStringLiteral("tema oscuro"));
        capturarAmbos(vista->lateral(), QStringLiteral("presentacion-asistente-esperando"));
        QTRY_VERIFY(!vista->chat()->pensando());
        const auto paso = vista->chat()->pasos().last();
        QCOMPARE(paso.respuesta, std::optional<QString>(QStringLiteral("Listo: 2 diapositivas nuevas y 1 quitada.")));
        QCOMPARE(paso.icono, QStringLiteral("sparkles"));
        QVERIFY(!paso.nada);
        // The second request never reached the service, not even in a queue: only the first is on
        // the list.
        QCOMPARE(ixa_->mejoras(), QStringList{QStringLiteral("Hazla más corta")});
        // The service saw the saved title, and the editor shows what the service wrote.
        QCOMPARE(estudio_->item(id)->contenido.value(QStringLiteral("titulo")).toString(), QStringLiteral("Antes de Ixa"));
        QCOMPARE(vista->obra()->listarDiapositivas().size(), 5);
        QCOMPARE(vista->obra()->leerTitulo(), QStringLiteral("Antes de Ixa"));
        // The rewrite replays the slide once, so the user sees what changed. In asistenteFalla,
        // where nothing changes, the count stays at 0.
        QCOMPARE(vista->obra()->repeticion(), 1);
        // The rewrite is one more undo step, on top of the title's.
        QCOMPARE(vista->obra()->atras().size(), 2);
        QVERIFY(!vista->ocupada());
        QVERIFY(vista->columna()->isEnabled());
    }

    void asistenteFalla_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("respuesta");
        QTest::addColumn<QString>("icono");
        const QString viejo = QStringLiteral("Ixa todavía no puede cambiar presentaciones desde aquí (falta actualizar el servidor). "
                                             "Prueba «añade una diapositiva de lista» o «tema oscuro».");
        // 404 and 405 share one sentence, because both are read as a service that does not know
        // this request yet, and it offers requests the editor can answer by itself. A 500 gets the
        // general one.
        QTest::newRow("404") << 404 << viejo << QStringLiteral("information-circle");
        QTest::newRow("405") << 405 << viejo << QStringLiteral("information-circle");
        QTest::newRow("500") << 500 << QStringLiteral("Ixa no pudo con eso.") << QStringLiteral("alert-circle");
    }
    void asistenteFalla()
    {
        QFETCH(int, estado);
        QFETCH(QString, respuesta);
        QFETCH(QString, icono);
        auto vista = abrir(agregar(ventas));
        ixa_->ponerEstadoMejora(estado);
        vista->panelTavro()->ponerPedido(QStringLiteral("Hazla más corta"));
        vista->panelTavro()->enviar();
        QTRY_VERIFY(!vista->chat()->pensando());
        const auto paso = vista->chat()->pasos().last();
        QCOMPARE(paso.respuesta, std::optional<QString>(respuesta));
        QCOMPARE(paso.icono, icono);
        // nada marks a step that changed nothing. It has to agree with the document, which keeps
        // its four slides and is not replayed.
        QVERIFY(paso.nada);
        QCOMPARE(vista->obra()->repeticion(), 0);
        QCOMPARE(vista->obra()->listarDiapositivas().size(), 4);
        QVERIFY(!vista->ocupada());
    }

    // The sentence is put together from its parts: a zero count drops its part, one takes the
    // singular, and two zeros give a sentence of their own. For 0 and 4 the result is just "Listo:
    // 4 quitadas.".
    void textosMejora_data()
    {
        QTest::addColumn<qint64>("anadidas");
        QTest::addColumn<qint64>("quitadas");
        QTest::addColumn<QString>("texto");
        QTest::newRow("ninguna") << qint64(0) << qint64(0) << QStringLiteral("Listo: Ixa reescribió la presentación.");
        QTest::newRow("una y una") << qint64(1) << qint64(1) << QStringLiteral("Listo: 1 diapositiva nueva y 1 quitada.");
        QTest::newRow("solo quitadas") << qint64(0) << qint64(4) << QStringLiteral("Listo: 4 quitadas.");
        QTest::newRow("tres y dos") << qint64(3) << qint64(2) << QStringLiteral("Listo: 3 diapositivas nuevas y 2 quitadas.");
        // Negative counts are treated like zero, so -1 and -5 give the same sentence as no change
        // in number.
        QTest::newRow("negativas") << qint64(-1) << qint64(-5) << QStringLiteral("Listo: Ixa reescribió la presentación.");
        // The number is written plainly, with no thousands separator, whatever the locale.
        QTest::newRow("miles sin separador") << qint64(1200) << qint64(0) << QStringLiteral("Listo: 1200 diapositivas nuevas.");
    }
    void textosMejora()
    {
        QFETCH(qint64, anadidas);
        QFETCH(qint64, quitadas);
        QFETCH(QString, texto);
        QCOMPARE(ChatPresentacion::textoMejora(anadidas, quitadas), texto);
    }

    void cerrarEsperaAlGuardado()
    {
        const qint64 id = agregar(ventas);
        auto vista = abrir(id);
        vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Al cerrar")));
        // The window stays until the edit has reached the cloud, then closes by itself.
        QVERIFY(!vista->close());
        // close() returns false because the window refused the event for now. Nothing calls
        // close() again, so when it disappears on the next line it has done so by itself after the
        // save.
        QVERIFY(vista->isVisible());
        QTRY_VERIFY(!vista->isVisible());
        QCOMPARE(estudio_->item(id)->contenido.value(QStringLiteral("titulo")).toString(), QStringLiteral("Al cerrar"));
        QCOMPARE(trabajos_, 0);
    }

    // Two tabs: the store follows the one opened last, and the other keeps its own version.
    void dosPresentaciones()
    {
        const qint64 idA = agregar(ventas, QStringLiteral("Ventas"), 5);
        const qint64 idB = agregar(ventas, QStringLiteral("Compras"), 9);
        auto a = abrir(idA);
        auto b = abrir(idB);
        QVERIFY(a->obra() && b->obra());
        // Different starting versions, 5 and 9, make a mix-up visible: if one view saved with the
        // version of the other, neither could end at 6 and 10.
        QCOMPARE(a->obra()->version(), 5);
        QCOMPARE(b->obra()->version(), 9);
        const auto titulo = [this](qint64 id) { return estudio_->item(id)->contenido.value(QStringLiteral("titulo")).toString(); };
        a->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Editada en A")));
        b->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Editada en B")));
        // No one asks for a save here, so this waits for the editor's own delayed one.
        QTRY_COMPARE(titulo(idA), QStringLiteral("Editada en A"));
        QTRY_COMPARE(titulo(idB), QStringLiteral("Editada en B"));
        // The studio's copy changes before its answer reaches the editor. Waiting for the badge
        // makes sure the answer has arrived before the versions are read below.
        QTRY_COMPARE(a->estado()->texto(), QStringLiteral("Guardado"));
        QTRY_COMPARE(b->estado()->texto(), QStringLiteral("Guardado"));
        QCOMPARE(a->obra()->version(), 6);
        QCOMPARE(b->obra()->version(), 10);
        QCOMPARE(estudio_->item(idA)->version, 6);
        // A second edit in A still saves after B's save moved the store's version.
        a->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Otra vez A")));
        QTRY_COMPARE(titulo(idA), QStringLiteral("Otra vez A"));
        QTRY_COMPARE(a->estado()->texto(), QStringLiteral("Guardado"));
        // Three versions for A: 5 on opening, 6 after the first save and 7 now, with B's save to
        // 10 in between.
        QCOMPARE(a->obra()->version(), 7);
        QCOMPARE(a->obra()->leerTitulo(), QStringLiteral("Otra vez A"));
    }

    // Another device saves v6 while this computer's disk is full. Whichever way the new version
    // comes (the watcher, «Recargar» after a conflict, the assistant's rewrite, opening it again),
    // the editor never pairs v6 with the old slides: the next save meets the conflict, the other
    // device's slide stays in the cloud, and one sentence says why.
    void otroEquipoConDiscoLleno_data()
    {
        QTest::addColumn<QString>("camino");
        QTest::newRow("vigía") << "vigia";
        QTest::newRow("recargar") << "recargar";
        QTest::newRow("asistente") << "asistente";
        QTest::newRow("reabrir") << "reabrir";
    }
    void otroEquipoConDiscoLleno()
    {
        QFETCH(QString, camino);
        const qint64 id = agregar(ventas, QStringLiteral("Ventas"), 5);
        auto vista = abrir(id);
        QVERIFY(vista->obra());
        // Writes version 6 into the studio directly, under the same id, as if another computer had
        // saved. The editor is not told, so it still holds version 5 until one of the four ways
        // brings the news.
        const auto otroEquipo = [&] {
            EstudioFalso::Item item = *estudio_->item(id);
            QJsonArray diapositivas = item.contenido.value(QStringLiteral("diapositivas")).toArray();
            diapositivas.append(QJsonObject{{QStringLiteral("tipo"), QStringLiteral("cierre")}, {QStringLiteral("titulo"), QStringLiteral("De la tableta")}});
            item.contenido.insert(QStringLiteral("diapositivas"), diapositivas);
            item.version = 6;
            estudio_->agregar(item);
        };
        const auto enNube = [&] { return QJsonDocument(estudio_->item(id)->contenido).toJson(); };
        // Counts reads of this item by its exact path. Tests take the number just before an action
        // and wait for the difference, which shows that the action reached the service and not
        // only that time went by.
        const auto lecturas = [&] { return servicio_->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/estudio/%1").arg(id)).size(); };
        const QString sinSitio = QStringLiteral("No se pudo poner al día la presentación en este equipo: el disco no aceptó la "
                                                "versión nueva; quizá está lleno.");

        // The old view must go and its saves must end before the other device writes. Otherwise a
        // late save from the view could land on top of version 6.
        if (camino == QLatin1String("reabrir")) {
            vista.reset();
            QTRY_VERIFY_WITH_TIMEOUT(!EsperaGuardados::compartida().hayPendientes(nullptr), 15000);
            otroEquipo();
            // The disk counts as full for as long as this object lives, so its scope sets which
            // steps meet the refusal. Here it has to cover the whole opening.
            const DiscoLleno disco(200);
            vista = abrir(id);
            QVERIFY(!vista->obra());
            QCOMPARE(vista->falla(), std::optional<QString>(QStringLiteral(
                                         "No pude abrir la presentación: el disco de este equipo no aceptó el archivo; quizá está lleno.")));
            return;
        }
        otroEquipo();
        if (camino == QLatin1String("asistente")) {
            // The rewrite succeeds at the service, but this computer cannot store it. The answer
            // therefore explains the disk and is marked as having changed nothing, and the editor
            // stays on version 5 with its old slides.
            ixa_->ponerMejora(2, 1);
            const DiscoLleno disco(200);
            vista->panelTavro()->ponerPedido(QStringLiteral("Hazla más corta"));
            vista->panelTavro()->enviar();
            QTRY_VERIFY(!vista->chat()->pensando());
            const auto paso = vista->chat()->pasos().last();
            QCOMPARE(paso.respuesta, std::optional<QString>(sinSitio));
            QVERIFY(paso.nada);
            QCOMPARE(vista->obra()->version(), 5);
            QCOMPARE(vista->obra()->repeticion(), 0);
            return;
        }
        if (camino == QLatin1String("vigia")) {
            // Taken before the clock moves. One turn of the watcher makes two reads when it finds
            // a newer version, so n + 2 means it got as far as the download and did not stop at
            // the check.
            const int n = lecturas();
            const DiscoLleno disco(200);
            reloj_.avanzar(std::chrono::seconds(4));
            QTRY_COMPARE(lecturas(), n + 2);
            QTRY_COMPARE(Avisos::compartido().reciente(), std::optional<QString>(sinSitio));
        }
        // The user edits what they see: the save carries the version of those slides.
        QCOMPARE(vista->obra()->version(), 5);
        vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Mi título")));
        esperar(vista->obra()->guardarYa());
        // The save carries version 5 and the cloud is at 6, so it is refused as a conflict. Had
        // the editor taken the number 6 without its slides, this save would have gone through and
        // erased the slide from the other device.
        QCOMPARE(vista->obra()->estado().caso, ObraEditable::Estado::Caso::conflicto);
        QVERIFY(enNube().contains("De la tableta"));
        if (camino != QLatin1String("recargar"))
            return;

        // «Recargar» with no room: nothing this computer could not take replaces the editor.
        EstadoGuardado* e = vista->estado();
        {
            // The inner block ends the full disk before the second click, so both clicks on the
            // same button can be compared: the first must change nothing and the second must bring
            // version 6.
            const DiscoLleno disco(200);
            const int n = lecturas();
            QTest::mouseClick(e->recargar(), Qt::LeftButton);
            // «Recargar» makes one read, not two, because it downloads without first asking which
            // version the cloud has.
            QTRY_COMPARE(lecturas(), n + 1);
            QTRY_COMPARE(Avisos::compartido().reciente(), std::optional<QString>(sinSitio));
        }
        QCOMPARE(vista->obra()->estado().caso, ObraEditable::Estado::Caso::conflicto);
        QCOMPARE(vista->obra()->leerTitulo(), QStringLiteral("Mi título"));
        // The version stays at 5 together with the old slides, so a save tried at this point would
        // meet the conflict again and not overwrite the cloud.
        QCOMPARE(vista->obra()->version(), 5);
        // With room it brings the other device's slides.
        QTest::mouseClick(e->recargar(), Qt::LeftButton);
        QTRY_COMPARE(e->texto(), QStringLiteral("Guardado"));
        QCOMPARE(vista->obra()->version(), 6);
        QCOMPARE(vista->obra()->listarDiapositivas().last().value(QStringLiteral("titulo")).texto(), QStringLiteral("De la tableta"));
    }

    // «Recargar» after a conflict whose download the service refuses once: the editor keeps what
    // the user sees and the conflict, the failure is said; the next click brings the other device's.
    void recargarRechazadoUnaVez()
    {
        const qint64 id = agregar(ventas, QStringLiteral("Ventas"), 5);
        auto vista = abrir(id);
        QVERIFY(vista->obra());
        EstudioFalso::Item item = *estudio_->item(id);
        QJsonArray diapositivas = item.contenido.value(QStringLiteral("diapositivas")).toArray();
        diapositivas.append(QJsonObject{{QStringLiteral("tipo"), QStringLiteral("cierre")}, {QStringLiteral("titulo"), QStringLiteral("De la tableta")}});
        item.contenido.insert(QStringLiteral("diapositivas"), diapositivas);
        item.version = 6;
        estudio_->agregar(item);
        // An edit on version 5 while the cloud is at 6 leads to the conflict that makes «Recargar»
        // appear.
        vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Mi título")));
        esperar(vista->obra()->guardarYa());
        QCOMPARE(vista->obra()->estado().caso, ObraEditable::Estado::Caso::conflicto);

        EstadoGuardado* e = vista->estado();
        const auto lecturas = [&] { return servicio_->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/estudio/%1").arg(id)).size(); };
        // Makes the fake's reads come without a version, which the editor has to treat as a failed
        // download. It stays on until it is turned off below, so the first click meets it and the
        // second does not.
        estudio_->leerSinVersion = true;
        const int n = lecturas();
        QTest::mouseClick(e->recargar(), Qt::LeftButton);
        QTRY_COMPARE(lecturas(), n + 1);
        QTRY_COMPARE(Avisos::compartido().reciente(),
                     std::optional<QString>(QStringLiteral("No pude traer la presentación de la nube de Tavro. Revisa tu conexión.")));
        // Three things must survive the failed reload together: the conflict, the user's title and
        // the version that title was edited on. Losing the conflict would hide that the cloud
        // holds something else.
        QCOMPARE(vista->obra()->estado().caso, ObraEditable::Estado::Caso::conflicto);
        QCOMPARE(vista->obra()->leerTitulo(), QStringLiteral("Mi título"));
        QCOMPARE(vista->obra()->version(), 5);

        estudio_->leerSinVersion = false;
        QTest::mouseClick(e->recargar(), Qt::LeftButton);
        QTRY_COMPARE(e->texto(), QStringLiteral("Guardado"));
        QCOMPARE(vista->obra()->version(), 6);
        // The reload replaces the user's title with the cloud copy, so the last slide is now the
        // one from the other device.
        QCOMPARE(vista->obra()->listarDiapositivas().last().value(QStringLiteral("titulo")).texto(), QStringLiteral("De la tableta"));
    }

    // The disk that refused the other device's version is freed: the next turn of the watcher
    // brings it into the editor.
    void vigiaTrasLiberarDisco()
    {
        const qint64 id = agregar(ventas, QStringLiteral("Ventas"), 5);
        auto vista = abrir(id);
        QVERIFY(vista->obra());
        EstudioFalso::Item item = *estudio_->item(id);
        item.contenido.insert(QStringLiteral("titulo"), QStringLiteral("De la tableta"));
        item.version = 6;
        estudio_->agregar(item);
        const auto lecturas = [&] { return servicio_->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/estudio/%1").arg(id)).size(); };
        {
            // The full disk ends with this block. The two reads and the notice have to be waited
            // for inside it, or the download could find the disk free again and the refusal would
            // not be tested.
            const int n = lecturas();
            const DiscoLleno disco(200);
            reloj_.avanzar(std::chrono::seconds(4));
            QTRY_COMPARE(lecturas(), n + 2);
            QTRY_VERIFY(Avisos::compartido().reciente());
        }
        QCOMPARE(vista->obra()->version(), 5);
        // Same step of the clock, with nothing else changed at the service. The refused version
        // must not have been noted as already seen, or this turn would find no news and the editor
        // would stay on 5.
        reloj_.avanzar(std::chrono::seconds(4));
        QTRY_COMPARE(vista->obra()->version(), 6);
        QTRY_COMPARE(vista->obra()->leerTitulo(), QStringLiteral("De la tableta"));
        // The version came from outside and the user had edited nothing, so the editor ends in the
        // saved state with nothing of its own to send.
        QCOMPARE(vista->obra()->estado().caso, ObraEditable::Estado::Caso::guardado);
    }

    // A phone photo on its way while Ixa rewrites the tone: the picture ends on the picture slide,
    // in the editor and in the cloud, whichever reply comes first.
    void imagenYAsistente_data()
    {
        QTest::addColumn<bool>("subidaAntes");
        QTest::newRow("la subida llega antes") << true;
        QTest::newRow("la reescritura llega antes") << false;
    }
    void imagenYAsistente()
    {
        QFETCH(bool, subidaAntes);
        const qint64 id = agregar(viaje, QStringLiteral("Viaje"));
        auto vista = abrir(id);
        ObraEditable* obra = vista->obra();
        ixa_->ponerMejora(1, 0);
        // The fake also rewrites titles, adding " (formal)". The picture slide therefore changes
        // its title while the upload is on its way, and the picture must still find it.
        ixa_->ponerReescritura(true);
        QImage png(8, 8, QImage::Format_RGB32);
        png.fill(Qt::blue);
        const QString archivo = carpeta_.filePath(QStringLiteral("foto del móvil.png"));
        QVERIFY(png.save(archivo));
        // Replaces the file dialog with a function that returns the prepared path at once.
        // Otherwise the upload button would open a dialog and the test would wait for a person.
        ponerElector([archivo](const PedidoArchivos&) { return QStringList{archivo}; });
        QTest::mouseClick(vista->tira()->fila(), Qt::LeftButton, {}, vista->tira()->marcoItem(2).center());
        QCOMPARE(obra->seleccion(), 2);

        auto* inspector = vista->findChild<InspectorPresentacion*>();
        QVERIFY(inspector);
        CampoImagen* campo = nullptr;
        // The inspector lists the fields of the selected slide, so the click on the strip has to
        // come first: index 2 is the picture slide, the one with an "imagen" field.
        for (CampoDe* c : inspector->campos())
            if (c->campo().clave == u"imagen")
                campo = qobject_cast<CampoImagen*>(c->control());
        QVERIFY(campo);
        // Both answers are held before anything is sent, so the order of arrival depends on the
        // row and not on timing.
        servicio_->retenerRespuestas(QStringLiteral("POST"), rutaRecursos);
        servicio_->retenerRespuestas(QStringLiteral("POST"), rutaMejora);
        QTest::mouseClick(campo->botonSubir(), Qt::LeftButton);
        QTRY_COMPARE(servicio_->respuestasRetenidas(QStringLiteral("POST"), rutaRecursos), 1);

        PanelTavroPresentacion* panel = vista->panelTavro();
        teclear(panel->caja(), QStringLiteral("Reescribe el tono para un público formal"));
        QTest::keyClick(panel->caja(), Qt::Key_Return);
        QVERIFY(vista->chat()->pensando());
        if (subidaAntes) {
            QVERIFY(servicio_->soltarRespuesta(QStringLiteral("POST"), rutaRecursos));
        } else {
            // Whatever reached the service goes first, and its reload ends before the picture comes.
            if (servicio_->soltarRespuesta(QStringLiteral("POST"), rutaMejora))
                QTRY_VERIFY(!vista->chat()->pensando());
            // In this row the picture comes last, after any rewrite that had reached the service
            // was released and its reload ended.
            QVERIFY(servicio_->soltarRespuesta(QStringLiteral("POST"), rutaRecursos));
        }
        // Releases a rewrite if one is waiting and says whether the assistant has finished.
        // QTRY_VERIFY repeats it, which matters because the request may reach the service only
        // after the upload is through; a single release could come too early and do nothing.
        const auto soltarMejora = [&] {
            servicio_->soltarRespuesta(QStringLiteral("POST"), rutaMejora);
            return !vista->chat()->pensando();
        };
        QTRY_VERIFY(soltarMejora());
        // Both conditions are needed: the state can read as saved just before a new save is
        // scheduled, and the cloud is compared next.
        QTRY_VERIFY(!obra->hayGuardadoPendiente() && obra->estado().caso == ObraEditable::Estado::Caso::guardado);

        // Returns the titles of the slides whose picture is a path in the studio. Comparing the
        // whole list shows two things at once: the picture is on the right slide, and no other
        // slide has it.
        const auto conImagen = [](const QJsonArray& diapositivas) {
            QStringList donde;
            for (const QJsonValue& d : diapositivas)
                if (d.toObject().value(QStringLiteral("imagen")).toString().startsWith(QStringLiteral("estudio/")))
                    donde << d.toObject().value(QStringLiteral("titulo")).toString();
            return donde;
        };
        const QStringList esperado{QStringLiteral("La playa de Cádiz (formal)")};
        // The document keeps its own value type, so the list is turned into JSON first. The same
        // helper can then read the editor and the cloud.
        QCOMPARE(conImagen(Valor::deLista(obra->contenido().value(QStringLiteral("diapositivas")).lista()).convertirEnJSON().toArray()),
                 esperado);
        QCOMPARE(conImagen(estudio_->item(id)->contenido.value(QStringLiteral("diapositivas")).toArray()), esperado);
        QCOMPARE(vista->chat()->pasos().last().respuesta, std::optional<QString>(QStringLiteral("Listo: 1 diapositiva nueva.")));
        QVERIFY(!vista->chat()->pasos().last().nada);
        QVERIFY(!inspector->avisoImagen());
        // Takes the test's chooser away, so later tests do not receive this file.
        ponerElector({});
    }

    // The watcher's check starts while a save is on its way and its download waits for a picture
    // the package is missing; the user's next save lands first. The editor keeps that save.
    void vigiaTrasGuardadoPropio()
    {
        const qint64 id = agregar(ventas, QStringLiteral("Ventas"), 5);
        // A picture the package is missing, which the watcher's download will try to fetch again.
        // That gives the test a request it can hold to stop the download halfway.
        estudio_->agregarRecursoRoto(id, QStringLiteral("recursos/foto.jpg"));
        auto vista = abrir(id);
        ObraEditable* obra = vista->obra();
        QVERIFY(obra);
        const QString guardar = QStringLiteral("/v1/estudio/*");
        const QString medios = QStringLiteral("/media/*/*");
        // Holding keeps back the answer, not the work: the studio stores the save at once. After
        // the next wait it is at version 6 while the editor still believes it is at 5, and that
        // gap is where the watcher's check starts.
        servicio_->retenerRespuestas(QStringLiteral("PUT"), guardar);
        obra->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Uno 🚀")));
        QTRY_COMPARE(servicio_->respuestasRetenidas(QStringLiteral("PUT"), guardar), 1);
        QCOMPARE(estudio_->item(id)->version, 6);

        servicio_->retenerRespuestas(QStringLiteral("GET"), medios);
        const auto lecturas = [&] { return servicio_->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/estudio/%1").arg(id)).size(); };
        const int n = lecturas();
        reloj_.avanzar(std::chrono::seconds(4));
        QTRY_COMPARE(servicio_->respuestasRetenidas(QStringLiteral("GET"), medios), 1);
        // The check and the read of the item are done, and the download now waits for the picture
        // with version 6 in its hands.
        QCOMPARE(lecturas(), n + 2);

        // Holding is turned off before the release, so the save that follows is answered as usual.
        // With the order reversed, another save arriving in between would be held as well.
        servicio_->dejarDeRetener(QStringLiteral("PUT"), guardar);
        QVERIFY(servicio_->soltarRespuesta(QStringLiteral("PUT"), guardar));
        QTRY_COMPARE(obra->version(), 6);
        obra->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Dos 🎯")));
        // The user's second save lands while the download is still waiting, so what the watcher
        // carries is now older than what the editor has.
        QTRY_COMPARE(obra->version(), 7);
        QTRY_COMPARE(obra->estado().caso, ObraEditable::Estado::Caso::guardado);

        // The download lands; the watcher's next sleep begins once that check has ended.
        servicio_->dejarDeRetener(QStringLiteral("GET"), medios);
        // No sleeper is due in four seconds, so the watcher is still inside its check. When one
        // appears after the release, the check has ended and its result has been used or dropped.
        QVERIFY(!reloj_.hayPasoEn(4000));
        QVERIFY(servicio_->soltarRespuesta(QStringLiteral("GET"), medios));
        QTRY_VERIFY(reloj_.hayPasoEn(4000));
        // Runs whatever the end of the check left in the queue, so a late replacement of the
        // document would be seen by the comparisons below.
        QCoreApplication::processEvents();
        QCOMPARE(obra->leerTitulo(), QStringLiteral("Dos 🎯"));
        QCOMPARE(obra->version(), 7);
        // The editor, the account and the file on disk must all hold the user's version. If just
        // one of them had taken version 6, the next save or opening would bring the old title
        // back.
        QCOMPARE(cuenta_->abierta()->version, 7);
        QFile show(obra->json());
        QVERIFY(show.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(show.readAll()).object().value(QStringLiteral("titulo")).toString(), QStringLiteral("Dos 🎯"));

        // The next edit is an ordinary save, not a conflict.
        obra->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Tres")));
        // Version 8 right after 7 shows that the save was sent with the right number.
        QTRY_COMPARE(obra->version(), 8);
        QCOMPARE(obra->estado().caso, ObraEditable::Estado::Caso::guardado);
        QCOMPARE(estudio_->item(id)->contenido.value(QStringLiteral("titulo")).toString(), QStringLiteral("Tres"));
    }

    // A save the service refuses: closing the window, and then quitting, try once more and ask;
    // staying keeps the edit, leaving goes.
    void cerrarTrasGuardadoFallido_data()
    {
        QTest::addColumn<bool>("salirDeLaApp");
        QTest::newRow("cerrar la ventana") << false;
        QTest::newRow("salir de la aplicación") << true;
    }
    void cerrarTrasGuardadoFallido()
    {
        QFETCH(bool, salirDeLaApp);
        const qint64 id = agregar(ventas);
        auto vista = abrir(id);
        ObraEditable* obra = vista->obra();
        // The fake refuses saves with this status until it is reset, so the first attempt and the
        // further try on closing both fail.
        estudio_->estadoGuardar = 503;
        obra->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Sin nube ☁️")));
        QTRY_COMPARE(obra->estado().caso, ObraEditable::Estado::Caso::error);
        const auto guardados = [&] { return servicio_->peticiones(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/%1").arg(id)).size(); };
        // Counted after the error state, so the refused first save is already in it and n + 1
        // means exactly one more try.
        const int n = guardados();

        auto salio = std::make_shared<bool>(false);
        // Replaces the action that ends the application with one that sets a flag, since really
        // quitting would end the test run. The flag is shared, so it stays valid for as long as
        // the function is kept.
        EsperaGuardados::compartida().ponerSalir([salio] { *salio = true; });
        // Puts the real quit back on leaving the function, also when a failed check returns early.
        // The waiting object is shared with the other tests.
        const auto alFinal = qScopeGuard([] { EsperaGuardados::compartida().ponerSalir([] { QCoreApplication::quit(); }); });
        const auto pedirSalida = [&] {
            if (salirDeLaApp) {
                // sendEvent delivers the quit at once, as the platform would on a request to quit.
                // In the other row close() must return false each time, because the window always
                // has something to wait for or ask first.
                QEvent salida(QEvent::Quit);
                QCoreApplication::sendEvent(qApp, &salida);
            } else {
                QVERIFY(!vista->close());
            }
        };
        pedirSalida();
        // One more try, refused again: the question comes and the window stays.
        QTRY_VERIFY(EsperaGuardados::compartida().pregunta());
        QCOMPARE(guardados(), n + 1);
        Confirmacion* pregunta = EsperaGuardados::compartida().pregunta();
        QTRY_VERIFY(pregunta->isVisible());
        // The button names what will happen, so the user knows the edit is lost by pressing it.
        QCOMPARE(pregunta->botonAccion()->etiqueta().texto, std::optional<QString>(QStringLiteral("Salir sin guardar")));
        if (!salirDeLaApp)
            capturarAmbos(pregunta, QStringLiteral("presentacion-salir-sin-guardar"));
        QTest::mouseClick(pregunta->botonCancelar(), Qt::LeftButton);
        QTRY_VERIFY(!EsperaGuardados::compartida().pregunta());
        QVERIFY(vista->isVisible());
        // Staying cancels the whole exit: the window is still there, the quit was not carried out
        // and the edit is kept for the next try.
        QVERIFY(!*salio);
        QCOMPARE(obra->leerTitulo(), QStringLiteral("Sin nube ☁️"));

        // The service is back: the next try saves and the close or quit goes on without asking.
        estudio_->estadoGuardar.reset();
        pedirSalida();
        if (salirDeLaApp)
            QTRY_VERIFY(*salio);
        else
            QTRY_VERIFY(!vista->isVisible());
        QVERIFY(!EsperaGuardados::compartida().pregunta());
        QCOMPARE(estudio_->item(id)->contenido.value(QStringLiteral("titulo")).toString(), QStringLiteral("Sin nube ☁️"));

        // Refused once more and left: gone without saving, as the user chose.
        vista->show();
        // Closing hid the window but the test still owns the view, so it can be shown again and
        // used for the last part.
        QVERIFY(QTest::qWaitForWindowExposed(vista.get()));
        *salio = false;
        estudio_->estadoGuardar = 503;
        obra->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Perdido")));
        QTRY_COMPARE(obra->estado().caso, ObraEditable::Estado::Caso::error);
        pedirSalida();
        QTRY_VERIFY(EsperaGuardados::compartida().pregunta());
        QVERIFY(vista->isVisible());
        // Leaving without saving must go on at once, even though the service still refuses.
        QTest::mouseClick(EsperaGuardados::compartida().pregunta()->botonAccion(), Qt::LeftButton);
        if (salirDeLaApp)
            QTRY_VERIFY(*salio);
        else
            QTRY_VERIFY(!vista->isVisible());
        // "Perdido" never reached the cloud, so the title of the last good save is still there.
        QCOMPARE(estudio_->item(id)->contenido.value(QStringLiteral("titulo")).toString(), QStringLiteral("Sin nube ☁️"));
        estudio_->estadoGuardar.reset();
    }

    // A phone photo still on its way when the user closes the tab or the window: the close waits
    // for it, and the picture is in the cloud when the editor goes.
    void cerrarConImagenSubiendo_data()
    {
        QTest::addColumn<bool>("pestana");
        QTest::newRow("cerrar la ventana") << false;
        QTest::newRow("cerrar la pestaña") << true;
    }
    void cerrarConImagenSubiendo()
    {
        QFETCH(bool, pestana);
        const qint64 id = agregar(viaje, QStringLiteral("Viaje"));
        auto vista = abrir(id);
        QImage png(8, 8, QImage::Format_RGB32);
        png.fill(Qt::green);
        const QString archivo = carpeta_.filePath(QStringLiteral("atardecer 🌅.png"));
        QVERIFY(png.save(archivo));
        ponerElector([archivo](const PedidoArchivos&) { return QStringList{archivo}; });
        // Removes the chooser on any way out, also when one of the checks below returns early.
        const auto alFinal = qScopeGuard([] { ponerElector({}); });
        QTest::mouseClick(vista->tira()->fila(), Qt::LeftButton, {}, vista->tira()->marcoItem(2).center());
        CampoImagen* campo = nullptr;
        for (CampoDe* c : vista->findChild<InspectorPresentacion*>()->campos())
            if (c->campo().clave == u"imagen")
                campo = qobject_cast<CampoImagen*>(c->control());
        QVERIFY(campo);
        servicio_->retenerRespuestas(QStringLiteral("POST"), rutaRecursos);
        QTest::mouseClick(campo->botonSubir(), Qt::LeftButton);
        // The picture has to be on its way before the close is asked for, or there would be
        // nothing to wait for.
        QTRY_COMPARE(servicio_->respuestasRetenidas(QStringLiteral("POST"), rutaRecursos), 1);

        // The close is held while the picture comes; a close that went through takes the editor.
        bool seguido = false;
        bool cerrado = false;
        if (pestana) {
            // A tab asks through an event that carries a function to go on with. An accepted event
            // means the tab may close now; a refused one means the view will call the function
            // later, when nothing is pending.
            CierrePestana cierre([&seguido] { seguido = true; });
            QCoreApplication::sendEvent(vista.get(), &cierre);
            cerrado = cierre.isAccepted();
        } else {
            cerrado = vista->close();
        }
        // If the close did go through, the view is destroyed as the application would do, before
        // the check below reports it.
        if (cerrado)
            vista.reset();
        QVERIFY(!cerrado);
        servicio_->dejarDeRetener(QStringLiteral("POST"), rutaRecursos);
        QVERIFY(servicio_->soltarRespuesta(QStringLiteral("POST"), rutaRecursos));
        // Each way of closing ends in its own sign: the tab's function is called, while the window
        // hides itself.
        if (pestana)
            QTRY_VERIFY(seguido);
        else
            QTRY_VERIFY(!vista->isVisible());
        QVERIFY(!EsperaGuardados::compartida().pregunta());
        const QJsonArray nube = estudio_->item(id)->contenido.value(QStringLiteral("diapositivas")).toArray();
        // Index 2 is the picture slide. A path that starts with "estudio/" shows that the finished
        // upload was written into the slide and that this was saved too, before the editor went.
        QVERIFY(nube[2].toObject().value(QStringLiteral("imagen")).toString().startsWith(QStringLiteral("estudio/")));
    }

    // The user retitles slide 1 and it saves; a phone then saves its own change and the watcher
    // brings it. Ctrl+Z and Ctrl+Shift+Z to the window take back and bring again only the user's
    // title; where the phone touched what the user's step did, the history stops and says so.
    void deshacerTrasOtroEquipo_data()
    {
        QTest::addColumn<QString>("movil");       // what the phone changes
        QTest::addColumn<bool>("deshechoAntes");  // the user undid the title before the phone saved
        QTest::addColumn<bool>("sigue");          // the user's step can still be taken back
        QTest::newRow("otra diapositiva") << "tercera" << false << true;
        QTest::newRow("otra diapositiva, rehacer") << "tercera" << true << true;
        // The phone changed the same title as the user's step. Undoing would erase the phone's
        // text, so the step can no longer be taken back.
        QTest::newRow("el mismo título") << "segunda" << false << false;
        QTest::newRow("el mismo título, rehacer") << "segunda" << true << false;
        // The user's step touched just a title, but with a slide added the list is no longer the
        // one the step was made on, so the history stops here as well.
        QTest::newRow("una diapositiva más") << "nueva" << false << false;
        QTest::newRow("tema del móvil") << "tema" << false << true;
        // Asked in words instead of the keys.
        QTest::newRow("otra diapositiva, pidiendo") << "tercera-pedido" << false << true;
        QTest::newRow("el mismo título, pidiendo") << "segunda-pedido" << false << false;
    }
    void deshacerTrasOtroEquipo()
    {
        QFETCH(QString, movil);
        QFETCH(bool, deshechoAntes);
        QFETCH(bool, sigue);
        // The suffix chooses how the undo is asked for and is then removed: "tercera-pedido"
        // becomes "tercera" with pidiendo true, so the phone's part is the same as in the row with
        // the keys.
        const bool pidiendo = movil.endsWith(u"-pedido");
        movil.remove(QStringLiteral("-pedido"));
        const qint64 id = agregar(ventas, QStringLiteral("Ventas"), 2);
        auto vista = abrir(id);
        ObraEditable* obra = vista->obra();
        QVERIFY(obra);
        const auto enNube = [&] { return estudio_->item(id)->contenido; };
        const auto tituloEnNube = [&](int i) {
            return enNube().value(QStringLiteral("diapositivas")).toArray().at(i).toObject().value(QStringLiteral("titulo")).toString();
        };
        // Undoes or redoes like the user of the row. In the rows asked in words only the undo goes
        // through the assistant; a redo, which has Shift, uses the keys there too.
        const auto tecla = [&](Qt::KeyboardModifiers mods) {
            if (pidiendo && !(mods & Qt::ShiftModifier)) {
                PanelTavroPresentacion* panel = vista->panelTavro();
                teclear(panel->caja(), QStringLiteral("deshaz el último cambio"));
                QTest::keyClick(panel->caja(), Qt::Key_Return);
                QTRY_VERIFY(!vista->chat()->pensando());
                return;
            }
            vista->activateWindow();
            vista->setFocus();
            QTest::keyClick(vista.get(), Qt::Key_Z, mods);
        };
        const QString mio = QStringLiteral("Ventas 2026 🚀");
        obra->cambiarCampoDiapositiva(1, QStringLiteral("titulo"), Valor::deTexto(mio));
        // Saved before the phone writes, so the phone builds on it. The version goes from 2 to 3
        // here, and to 4 in the rows that undo the title and save again.
        esperar(obra->guardarYa());
        if (deshechoAntes) {
            tecla(Qt::ControlModifier);
            esperar(obra->guardarYa());
            QCOMPARE(tituloEnNube(1), QStringLiteral("Ventas 2025"));
        }
        const qint64 antes = obra->version();

        // The phone saves on top of what the cloud holds.
        EstudioFalso::Item item = *estudio_->item(id);
        QJsonArray diapositivas = item.contenido.value(QStringLiteral("diapositivas")).toArray();
        // at() returns a copy of the slide, so the changed object has to be put back into the
        // list. The list itself goes back into the item after the branches.
        const auto retitular = [&](int i, const QString& t) {
            QJsonObject d = diapositivas.at(i).toObject();
            d.insert(QStringLiteral("titulo"), t);
            diapositivas.replace(i, d);
        };
        if (movil == u"tercera")
            retitular(2, QStringLiteral("Cifras del móvil 📱"));
        else if (movil == u"segunda")
            retitular(1, QStringLiteral("Portada del móvil 📱"));
        else if (movil == u"nueva")
            diapositivas.append(QJsonObject{{QStringLiteral("tipo"), QStringLiteral("cierre")}, {QStringLiteral("titulo"), QStringLiteral("Del móvil 📱")}});
        else
            item.contenido.insert(QStringLiteral("marca"), QJsonObject{{QStringLiteral("tema"), QStringLiteral("oscuro")}});
        item.contenido.insert(QStringLiteral("diapositivas"), diapositivas);
        // One more than the editor's version, so the watcher sees it as new and the next save of
        // the editor builds on it without a conflict.
        item.version = antes + 1;
        estudio_->agregar(item);
        const QJsonObject delMovil = item.contenido;
        reloj_.avanzar(std::chrono::seconds(4));
        QTRY_COMPARE(obra->version(), antes + 1);
        QCOMPARE(obra->estado().caso, ObraEditable::Estado::Caso::guardado);
        // The tree after the phone's change has come in. The checks below compare with it whole,
        // so a step that also moved something of the phone's would be noticed.
        const Valor::Objeto visto = obra->contenido();

        // The user's step, taken back (or brought again) on the tree as it is now.
        tecla(deshechoAntes ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        // In the rows already undone, the key brings the user's title back; in the others it
        // returns to the title the presentation had on opening.
        const QString esperado = deshechoAntes ? mio : QStringLiteral("Ventas 2025");
        if (!sigue && pidiendo) {
            // Asked in words, the refusal comes as the assistant's answer. Asked with the keys,
            // the same sentence comes as a notice, with its own wording for a redo.
            QVERIFY(arbolesIguales(obra->contenido(), visto));
            QCOMPARE(vista->chat()->pasos().last().respuesta,
                     std::optional<QString>(QStringLiteral("No puedo deshacer más: la presentación cambió en otro lugar.")));
            return;
        }
        if (!sigue) {
            QVERIFY(arbolesIguales(obra->contenido(), visto));
            QTRY_COMPARE(Avisos::compartido().reciente(),
                         std::optional<QString>(deshechoAntes ? QStringLiteral("No puedo rehacer: la presentación cambió en otro lugar.")
                                                              : QStringLiteral("No puedo deshacer más: la presentación cambió en otro lugar.")));
            // A refused step must leave nothing to save: after asking for a save the cloud still
            // holds exactly what the phone wrote, at the same version.
            esperar(obra->guardarYa());
            QCOMPARE(enNube(), delMovil);
            QCOMPARE(estudio_->item(id)->version, antes + 1);
            return;
        }
        // Everything else is what the phone saved.
        const auto conTitulo = [&](const QString& t) {
            // Works on a copy of visto and changes only the title of slide 1. Lists and objects
            // are values here, so each inner part has to be put back into the one around it.
            Valor::Objeto a = visto;
            Valor::Lista l = a.value(QStringLiteral("diapositivas")).lista();
            Valor::Objeto d = l.at(1).objeto();
            d.insert(QStringLiteral("titulo"), Valor::deTexto(t));
            l[1] = Valor::deObjeto(d);
            a.insert(QStringLiteral("diapositivas"), Valor::deLista(l));
            return a;
        };
        QVERIFY(arbolesIguales(obra->contenido(), conTitulo(esperado)));
        esperar(obra->guardarYa());
        QCOMPARE(obra->estado().caso, ObraEditable::Estado::Caso::guardado);
        // The undo is saved as a new version on top of the phone's: with the phone at 4, this one
        // is 5 and the step back the other way is 6.
        QCOMPARE(estudio_->item(id)->version, antes + 2);
        QCOMPARE(tituloEnNube(1), esperado);
        // Checks that the phone's change is still in the cloud. Only the rows "tercera" and "tema"
        // get this far, so two cases are enough.
        const auto movilEnNube = [&] {
            if (movil == u"tercera")
                QCOMPARE(tituloEnNube(2), QStringLiteral("Cifras del móvil 📱"));
            else
                QCOMPARE(enNube().value(QStringLiteral("marca")).toObject().value(QStringLiteral("tema")).toString(), QStringLiteral("oscuro"));
        };
        movilEnNube();

        // And the other way again: only the title moves.
        tecla(deshechoAntes ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        const QString otra = deshechoAntes ? QStringLiteral("Ventas 2025") : mio;
        QVERIFY(arbolesIguales(obra->contenido(), conTitulo(otra)));
        esperar(obra->guardarYa());
        QCOMPARE(estudio_->item(id)->version, antes + 3);
        QCOMPARE(tituloEnNube(1), otra);
        movilEnNube();
    }

    // Ixa makes the presentation shorter; Ctrl+Z brings the removed slide back, the edits before
    // it stay one more undo away, and the next save sends the slide to the cloud.
    void deshacerAsistente()
    {
        const qint64 id = agregar(ventas);
        auto vista = abrir(id);
        ObraEditable* obra = vista->obra();
        // No slides added and one removed: four become three. The check after the undo finds
        // "Gracias" last again, so that is the slide the fake took out.
        ixa_->ponerMejora(0, 1);
        // Not saved when the request is sent, so there are two steps afterwards: this title and,
        // on top of it, the rewrite.
        obra->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Ventas 📈")));
        PanelTavroPresentacion* panel = vista->panelTavro();
        teclear(panel->caja(), QStringLiteral("Hazla más corta"));
        QTest::keyClick(panel->caja(), Qt::Key_Return);
        QTRY_VERIFY(!vista->chat()->pensando());
        QCOMPARE(vista->chat()->pasos().last().respuesta, std::optional<QString>(QStringLiteral("Listo: 1 quitada.")));
        QCOMPARE(obra->listarDiapositivas().size(), 3);
        QCOMPARE(obra->estado().caso, ObraEditable::Estado::Caso::guardado);
        QVERIFY(vista->deshacer()->isEnabled());

        vista->activateWindow();
        vista->setFocus();
        QTest::keyClick(vista.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(obra->listarDiapositivas().size(), 4);
        QCOMPARE(obra->listarDiapositivas().last().value(QStringLiteral("titulo")).texto(), QStringLiteral("Gracias"));
        // The first undo takes back the rewrite alone, so the title edited before it must still be
        // there.
        QCOMPARE(obra->leerTitulo(), QStringLiteral("Ventas 📈"));
        QTRY_COMPARE(obra->estado().caso, ObraEditable::Estado::Caso::guardado);
        // The undo is itself saved, so the slide returns to the cloud and not only to this editor.
        QCOMPARE(estudio_->item(id)->contenido.value(QStringLiteral("diapositivas")).toArray().size(), 4);
        // The edit before the request is still there to undo.
        QTest::keyClick(vista.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(obra->leerTitulo(), QStringLiteral("Ventas"));
    }

    // The phone saves a theme while Ixa's answer is on its way: the rewrite that comes back holds
    // both, and Ctrl+Z cannot take back one without the other. It keeps both and says why.
    void deshacerAsistenteConMovil()
    {
        const qint64 id = agregar(ventas);
        auto vista = abrir(id);
        ObraEditable* obra = vista->obra();
        ixa_->ponerMejora(0, 1);
        servicio_->retenerRespuestas(QStringLiteral("POST"), rutaMejora);
        PanelTavroPresentacion* panel = vista->panelTavro();
        teclear(panel->caja(), QStringLiteral("Hazla más corta"));
        QTest::keyClick(panel->caja(), Qt::Key_Return);
        // The answer is held after the service has done its work, so the item copied next already
        // contains the rewrite.
        QTRY_COMPARE(servicio_->respuestasRetenidas(QStringLiteral("POST"), rutaMejora), 1);
        EstudioFalso::Item item = *estudio_->item(id);
        item.contenido.insert(QStringLiteral("marca"), QJsonObject{{QStringLiteral("tema"), QStringLiteral("oscuro")}});
        // The phone's theme goes on top of the rewritten item, one version later. When the answer
        // is released, the editor downloads a version that holds both changes.
        item.version += 1;
        estudio_->agregar(item);
        servicio_->dejarDeRetener(QStringLiteral("POST"), rutaMejora);
        QVERIFY(servicio_->soltarRespuesta(QStringLiteral("POST"), rutaMejora));
        QTRY_VERIFY(!vista->chat()->pensando());
        QCOMPARE(obra->listarDiapositivas().size(), 3);
        QCOMPARE(obra->leerMarca().value(QStringLiteral("tema")).texto(), QStringLiteral("oscuro"));
        vista->activateWindow();
        vista->setFocus();
        QTest::keyClick(vista.get(), Qt::Key_Z, Qt::ControlModifier);
        // Nothing can tell the two changes apart in what was downloaded, so the undo must do
        // nothing: the slide stays out and the theme stays in.
        QCOMPARE(obra->listarDiapositivas().size(), 3);
        QCOMPARE(obra->leerMarca().value(QStringLiteral("tema")).texto(), QStringLiteral("oscuro"));
        QTRY_COMPARE(Avisos::compartido().reciente(),
                     std::optional<QString>(QStringLiteral("No puedo deshacer más: la presentación cambió en otro lugar.")));
    }

    // The watcher's 4-second check comes while Ixa's answer is on its way and sees the version the
    // service wrote: the rewrite still enters as one undoable edit, the edit before it one more.
    void deshacerAsistenteConVigia()
    {
        const qint64 id = agregar(ventas);
        auto vista = abrir(id);
        ObraEditable* obra = vista->obra();
        ixa_->ponerMejora(0, 1);
        obra->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Ventas 📈")));
        servicio_->retenerRespuestas(QStringLiteral("POST"), rutaMejora);
        PanelTavroPresentacion* panel = vista->panelTavro();
        teclear(panel->caja(), QStringLiteral("Hazla más corta"));
        QTest::keyClick(panel->caja(), Qt::Key_Return);
        QTRY_COMPARE(servicio_->respuestasRetenidas(QStringLiteral("POST"), rutaMejora), 1);
        const auto lecturas = [&] { return servicio_->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/estudio/%1").arg(id)).size(); };
        const int n = lecturas();
        reloj_.avanzar(std::chrono::seconds(4));
        // The watcher reads twice, so it did see the version written by the rewrite and went on to
        // fetch it while the assistant was still waiting.
        QTRY_COMPARE(lecturas(), n + 2);
        // Waits until the watcher sleeps again, so its check is over before the answer is
        // released. Otherwise it would not be known which of the two brought the rewrite in.
        QTRY_VERIFY(reloj_.hayPasoEn(4000));
        QCoreApplication::processEvents();

        servicio_->dejarDeRetener(QStringLiteral("POST"), rutaMejora);
        QVERIFY(servicio_->soltarRespuesta(QStringLiteral("POST"), rutaMejora));
        QTRY_VERIFY(!vista->chat()->pensando());
        QCOMPARE(vista->chat()->pasos().last().respuesta, std::optional<QString>(QStringLiteral("Listo: 1 quitada.")));
        // The rewrite is there once, whichever of the two fetched it, and the title edited before
        // the request has not been lost.
        QCOMPARE(obra->listarDiapositivas().size(), 3);
        QCOMPARE(obra->leerTitulo(), QStringLiteral("Ventas 📈"));

        vista->activateWindow();
        vista->setFocus();
        QTest::keyClick(vista.get(), Qt::Key_Z, Qt::ControlModifier);
        // If the watcher had brought the rewrite in as a change from elsewhere, this undo would be
        // refused. Getting four slides back shows that it counts as an edit of the user's.
        QCOMPARE(obra->listarDiapositivas().size(), 4);
        QCOMPARE(obra->leerTitulo(), QStringLiteral("Ventas 📈"));
        QTRY_COMPARE(obra->estado().caso, ObraEditable::Estado::Caso::guardado);
        QCOMPARE(estudio_->item(id)->contenido.value(QStringLiteral("diapositivas")).toArray().size(), 4);
        QTest::keyClick(vista.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(obra->leerTitulo(), QStringLiteral("Ventas"));
    }

    // One slide an older writer left that this version cannot read: the presentation opens, the
    // notice names that slide, and mending it in the JSON text clears the notice.
    void diapositivaIlegible_data()
    {
        QTest::addColumn<QByteArray>("rara");
        QTest::newRow("tipo desconocido") << QByteArray(R"({"tipo": "holograma", "titulo": "Del escritor viejo 🛸"})");
        // The type is known here but a value is wrong: "4" is written as text where the chart
        // needs a number.
        QTest::newRow("número escrito como texto")
            << QByteArray(R"({"tipo": "grafica", "titulo": "Ventas", "datos": [{"etiqueta": "Ene", "valor": "4"}]})");
    }
    void diapositivaIlegible()
    {
        QFETCH(QByteArray, rara);
        // The odd slide goes in third place, between the cover and the closing, so there are
        // readable slides on both sides of it.
        const QByteArray contenido = R"({"titulo": "Viejo", "diapositivas": [
            {"tipo": "unirse", "titulo": "Únete"},
            {"tipo": "portada", "titulo": "Hola"},
            )" + rara + R"(,
            {"tipo": "cierre", "titulo": "Gracias"}]})";
        auto vista = abrir(agregar(contenido, QStringLiteral("Viejo")));
        QVERIFY(!vista->falla());
        QVERIFY(vista->obra());
        QVERIFY(vista->editor()->isVisible());
        // The unreadable slide still counts among the four, so it is kept in the document and a
        // later save does not drop it.
        QCOMPARE(vista->obra()->listarDiapositivas().size(), 4);
        QVERIFY(vista->obra()->aviso());
        // The notice counts from one: the slide at index 2 is named "[3]".
        QVERIFY2(vista->obra()->aviso()->contains(QStringLiteral("diapositiva [3]")), qPrintable(*vista->obra()->aviso()));
        QTRY_VERIFY(vista->columna()->aviso()->isVisible());
        QCOMPARE(vista->columna()->aviso()->texto(), *vista->obra()->aviso());
        QCOMPARE(nombres_, QStringList{QStringLiteral("Viejo")});
        // The capture's name does not include the row, so one row takes it and the other does not
        // write over it.
        if (QTest::currentDataTag() == QByteArray("tipo desconocido"))
            capturarAmbos(vista.get(), QStringLiteral("presentacion-diapositiva-ilegible"));

        // The call gives back something only when it refuses the text, so an empty result means it
        // was applied. The new text leaves the odd slide out, which clears the notice and leaves
        // three slides.
        QVERIFY(!vista->obra()->aplicarTextoJSON(QStringLiteral(R"({"titulo": "Viejo", "diapositivas": [
            {"tipo": "unirse", "titulo": "Únete"}, {"tipo": "portada", "titulo": "Hola"}, {"tipo": "cierre", "titulo": "Gracias"}]})")));
        QVERIFY(!vista->obra()->aviso());
        QCOMPARE(vista->obra()->paquete().show.diapositivas.size(), 3);
    }

    void insignia()
    {
        const qint64 id = agregar(ventas);
        auto vista = abrir(id);
        EstadoGuardado* e = vista->estado();
        QStringList vistos;
        // Notes the badge's text and takes a capture, so the five states can be compared in order
        // at the end.
        auto mirar = [&](const QString& nombre) {
            vistos << e->texto();
            capturarAmbos(vista->editor(), nombre);
        };
        mirar(QStringLiteral("presentacion-guardado"));
        vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Uno")));
        mirar(QStringLiteral("presentacion-sin-guardar"));
        // The save is started but not waited for, so the badge can be read while it is under way.
        // It is waited for after the capture, before the next status is set.
        auto guardar = vista->obra()->guardarYa();
        mirar(QStringLiteral("presentacion-guardando"));
        esperar(std::move(guardar));
        estudio_->estadoGuardar = 500;
        vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Dos")));
        esperar(vista->obra()->guardarYa());
        mirar(QStringLiteral("presentacion-error"));
        // The fake answers 409 by itself, without another device having saved. That status alone
        // has to turn the badge into a conflict and show the reload button.
        estudio_->estadoGuardar = 409;
        vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Tres")));
        esperar(vista->obra()->guardarYa());
        QVERIFY(!e->recargar()->isHidden());
        mirar(QStringLiteral("presentacion-conflicto"));
        QCOMPARE(vistos.mid(0, 3), (QStringList{QStringLiteral("Guardado"), QStringLiteral("Sin guardar"), QStringLiteral("Guardando…")}));
        // The text of the error is left open here and must only not be empty, while the other four
        // are compared word for word.
        QVERIFY(!vistos.at(3).isEmpty());
        QCOMPARE(vistos.at(4), QStringLiteral("Cambió en otro lugar"));
        // "Recargar" takes the cloud copy and ends the conflict.
        estudio_->estadoGuardar.reset();
        e->recargar()->pulsado();
        QTRY_COMPARE(e->texto(), QStringLiteral("Guardado"));
        QVERIFY(e->recargar()->isHidden());
        // "Dos" and "Tres" were refused, so the cloud still holds "Uno", and the reload gives up
        // the user's two later titles for it.
        QCOMPARE(vista->obra()->leerTitulo(), QStringLiteral("Uno"));
    }
};

QTEST_MAIN(PruebaVistaPresentacion)
#include "PruebaVistaPresentacion.moc"
