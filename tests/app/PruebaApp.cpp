#include "app/Ajustes.h"
#include "app/ConsolaAbierta.h"
#include "app/Comandos.h"
#include "app/EntornoApp.h"
#include "app/Principal.h"
#include "app/RegistroVentanas.h"
#include "app/TavroConsoleApp.h"
#include "app/base/CarpetaModelo.h"
#include "creations/Galeria.h"
#include "design/BotonTavro.h"
#include "design/Chip.h"
#include "design/Confirmacion.h"
#include "platform/Preferencias.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/editor/EsperaGuardados.h"
#include "presentations/editor/VistaPresentacion.h"
#include "service/API.h"
#include "support/Capturas.h"
#include "support/EstudioFalso.h"
#include "training/records/Proyecto.h"
#include "training/runs/Entreno.h"
#include "training/runs/SelectorProyecto.h"
#include "training/runs/VistaEntrenamiento.h"
#include "app/BarraPestanas.h"
#include "app/BarraSuperior.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

void escribirProgreso(const QString& ruta, const QString& fase)
{
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly))
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("fase"), fase}}).toJson());
}

} // namespace

class PruebaApp : public QObject {
    Q_OBJECT
    // The service's address is read once per process: the fake is there from the start.
    std::unique_ptr<ServicioFalso> servicio_;
    std::unique_ptr<EstudioFalso> estudio_;

private slots:
    void initTestCase()
    {
        servicio_ = std::make_unique<ServicioFalso>();
        estudio_ = std::make_unique<EstudioFalso>(*servicio_);
    }

    void init()
    {
        Preferencias::compartidas().borrarTodo();
        Pestanero::defaultsPestanas().borrarTodo();
    }

    void cleanup()
    {
        cerrarTodo();
    }

    // Runs first: the process's first window restores the saved tabs and alone saves them.
    void primeraVentanaRestaura()
    {
        QCOMPARE(TavroConsoleApp::ventanasCreadas(), 0);
        Pestanero::defaultsPestanas().poner(QStringLiteral("pestanasGuardadas"),
                                            QByteArray(R"([{"lugar":"inicio"},{"lugar":"ixa","nombre":"Charla"},{"lugar":"uso"}])"));
        Pestanero::defaultsPestanas().poner(QStringLiteral("pestanaDelante"), 1);
        TavroConsoleApp app;
        QWidget* primera = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowActive(primera));
        Pestanero* m = modeloDe(primera);
        QCOMPARE(m->pestanas().size(), 3);
        QCOMPARE(m->delante(), m->pestanas()[1]->id());
        QCOMPARE(m->pestanas()[1]->nombrePropio(), std::optional(QStringLiteral("Charla")));
        QCOMPARE(primera->windowTitle(), QStringLiteral("Charla"));
        QCOMPARE(primera->size(), QSize(1440, 900));
        QVERIFY(primera->minimumSize().width() >= 1100 && primera->minimumSize().height() >= 700);

        QWidget* segunda = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowActive(segunda));
        Pestanero* m2 = modeloDe(segunda);
        QCOMPARE(m2->pestanas().size(), 1);
        QCOMPARE(m2->pestanas().first()->inicial(), std::optional(QStringLiteral("inicio")));
        QCOMPARE(TavroConsoleApp::ventanasCreadas(), 2);

        // The second window never saves; the first does.
        const QVariant antes = Pestanero::defaultsPestanas().valor(QStringLiteral("pestanasGuardadas"));
        Comandos::nuevaPestana();
        QCOMPARE(m2->pestanas().size(), 2);
        QCOMPARE(Pestanero::defaultsPestanas().valor(QStringLiteral("pestanasGuardadas")), antes);
        primera->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(primera));
        Comandos::nuevaPestana();
        QCOMPARE(m->pestanas().size(), 4);
        QVERIFY(Pestanero::defaultsPestanas().valor(QStringLiteral("pestanasGuardadas")) != antes);
    }

    // Saved tabs that name one creation or presentation twice (saved by an earlier version, which
    // let a creation open in two tabs) come back with one editor of it.
    void guardadasDosVecesUnEditor_data()
    {
        QTest::addColumn<QByteArray>("editor");
        QTest::newRow("creación") << QByteArray(R"({"lugar":"video","creacion":"6F1C4A9E-2B7D-4C1A-9E3F-0A1B2C3D4E5F"})");
        QTest::newRow("presentación") << QByteArray(R"({"lugar":"presentacion","presentacion":41})");
    }

    void guardadasDosVecesUnEditor()
    {
        QFETCH(QByteArray, editor);
        Pestanero::defaultsPestanas().poner(QStringLiteral("pestanasGuardadas"),
                                            '[' + editor + ',' + editor + R"(,{"lugar":"uso"},{"lugar":"inicio"}])");
        Pestanero::defaultsPestanas().poner(QStringLiteral("pestanaDelante"), 2);
        TavroConsoleApp app;
        QWidget* primera = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowActive(primera));
        Pestanero* m = modeloDe(primera);
        QCOMPARE(m->pestanas().size(), 3);
        QVERIFY(m->pestanas()[0]->creacion() || m->pestanas()[0]->presentacion());
        QCOMPARE(m->pestanas()[1]->inicial(), std::optional(QStringLiteral("uso")));
        // The tab in front is still the one that was.
        QCOMPARE(m->delante(), m->pestanas()[1]->id());
    }

    // A console started signed out (the keyring gave nothing, or not yet) shows every tab at the
    // sign-in, but the tabs it keeps are still those saved: signed in again, they are back where
    // they were.
    void sinSesionGuardaLasPestanasComoEran()
    {
        const QByteArray guardadas = R"([{"lugar":"inicio"},{"lugar":"video","creacion":"6F1C4A9E-2B7D-4C1A-9E3F-0A1B2C3D4E5F"},)"
                                     R"({"lugar":"presentacion","presentacion":41},{"lugar":"ixa","nombre":"Charla"},{"lugar":"uso"}])";
        Pestanero::defaultsPestanas().poner(QStringLiteral("pestanasGuardadas"), guardadas);
        Pestanero::defaultsPestanas().poner(QStringLiteral("pestanaDelante"), 3);
        const auto lugares = [] {
            QStringList l;
            const auto cargadas = Pestanero::cargarPestanasGuardadas();
            for (const auto& g : cargadas->guardadas)
                l << g.lugar;
            return l;
        };
        const QStringList antes = lugares();
        TavroConsoleApp app;
        QWidget* primera = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowActive(primera));
        QTRY_VERIFY(!app.entorno()->restaurando());
        QVERIFY(!app.entorno()->llave());
        Pestanero* m = modeloDe(primera);
        QCOMPARE(m->pestanas().size(), 5);
        QCOMPARE(lugares(), antes);
        // Another tab brought to the front saves the tabs again.
        m->ponerDelante(m->pestanas()[0]->id());
        QCOMPARE(Pestanero::cargarPestanasGuardadas()->delante, 0);
        QCOMPARE(lugares(), antes);
        // Signed in, each tab is back at its place.
        app.entorno()->llave = [] { return std::optional(QStringLiteral("k")); };
        app.entorno()->sesion = [] { return std::optional(QStringLiteral("s")); };
        emit app.entorno()->cambio();
        QStringList ahora;
        for (const auto& p : m->pestanas())
            ahora << p->lugar();
        QCOMPARE(ahora, antes);
        const auto cargadas = Pestanero::cargarPestanasGuardadas();
        QCOMPARE(cargadas->guardadas[1].creacion, std::optional(QUuid(QStringLiteral("6F1C4A9E-2B7D-4C1A-9E3F-0A1B2C3D4E5F"))));
        QCOMPARE(cargadas->guardadas[2].presentacion, std::optional<qint64>(41));
    }

    // With a tray item closing the last window leaves the console running; the window reopened
    // then brings the saved tabs back and saves from then on.
    void ventanaReabiertaRestauraYGuarda()
    {
        TavroConsoleApp app;
        QWidget* primera = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowActive(primera));
        Comandos::nuevaPestana();
        Comandos::nuevaPestana();
        const int abiertas = modeloDe(primera)->pestanas().size();
        QCOMPARE(Pestanero::cargarPestanasGuardadas()->guardadas.size(), abiertas);
        primera->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QWidget* otra = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowActive(otra));
        Pestanero* m = modeloDe(otra);
        QCOMPARE(m->pestanas().size(), abiertas);
        Comandos::nuevaPestana();
        QCOMPARE(m->pestanas().size(), abiertas + 1);
        QCOMPARE(Pestanero::cargarPestanasGuardadas()->guardadas.size(), abiertas + 1);
    }

    // The window reopened after the saving one closed brings back its tabs, but a creation or a
    // presentation that another window opened meanwhile keeps its one editor there. A tab that had
    // left that editor for another place comes back at its place, without it. The same when the
    // window reopens while signed out (every tab at the sign-in) and the user signs in again.
    void reabiertaNoDuplicaUnEditor_data()
    {
        QTest::addColumn<bool>("presentacion");
        QTest::addColumn<bool>("dejada");
        QTest::addColumn<bool>("fuera");
        QTest::newRow("creación") << false << false << false;
        QTest::newRow("presentación") << true << false << false;
        QTest::newRow("creación dejada por Tu uso") << false << true << false;
        QTest::newRow("presentación dejada por Tu uso") << true << true << false;
        QTest::newRow("creación, reabierta sin sesión") << false << false << true;
        QTest::newRow("presentación, reabierta sin sesión") << true << false << true;
    }

    void reabiertaNoDuplicaUnEditor()
    {
        QFETCH(bool, presentacion);
        QFETCH(bool, dejada);
        QFETCH(bool, fuera);
        TavroConsoleApp app;
        const QUuid creacion = QUuid::createUuid();
        QImage foto(64, 48, QImage::Format_RGB32);
        foto.fill(Qt::darkCyan);
        Galeria::compartida().guardar(Creacion::nueva(creacion, Creacion::Tipo::imagen, QStringLiteral("Vacaciones")), foto);
        Galeria::compartida().esperarArchivos();
        const qint64 obra = 41;
        const auto abrir = [&](Principal* tab) {
            if (presentacion)
                tab->abrirPresentacion(obra, QStringLiteral("Ventas"));
            else
                tab->abrirCreacion(creacion, QStringLiteral("Vacaciones"), true);
        };
        const auto editor = [&] {
            return presentacion ? Principal::editorDe(obra) : Principal::editorDe(creacion);
        };
        const auto tabDe = [](QWidget* ventana, int i) {
            auto* pestanas = qobject_cast<VentanaPestanas*>(qobject_cast<QMainWindow*>(ventana)->centralWidget());
            return qobject_cast<Principal*>(pestanas->contenidoDe(pestanas->pestanero()->pestanas()[i]->id()));
        };

        QWidget* primera = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowActive(primera));
        QTRY_VERIFY(!app.entorno()->restaurando());
        app.entorno()->llave = [] { return std::optional(QStringLiteral("k")); };
        app.entorno()->sesion = [] { return std::optional(QStringLiteral("s")); };
        emit app.entorno()->cambio();
        Comandos::nuevaPestana();
        abrir(tabDe(primera, 1));
        QVERIFY(editor() && editor()->window() == primera);
        if (dejada) {
            modeloDe(primera)->pestanas()[1]->ir()(QStringLiteral("uso"));
            QVERIFY(!editor());
        }
        QWidget* segunda = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowActive(segunda));
        primera->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!editor());
        abrir(tabDe(segunda, 0));
        Principal* abierto = editor();
        QVERIFY(abierto && abierto->window() == segunda);
        if (fuera) {
            app.entorno()->sesion = [] { return std::optional<QString>(); };
            emit app.entorno()->cambio();
        }

        QWidget* tercera = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowActive(tercera));
        if (fuera) {
            app.entorno()->sesion = [] { return std::optional(QStringLiteral("s")); };
            emit app.entorno()->cambio();
        }
        Pestanero* m = modeloDe(tercera);
        QCOMPARE(m->pestanas().size(), dejada ? 2 : 1);
        for (const auto& p : m->pestanas())
            QVERIFY(!p->creacion() && !p->presentacion());
        QCOMPARE(m->delante(), m->pestanas().back()->id());
        if (dejada)
            QCOMPARE(m->pestanas()[1]->lugar(), QStringLiteral("uso"));
        QCOMPARE(editor(), abierto);
        // It saves what it shows.
        Comandos::nuevaPestana();
        const auto guardadas = Pestanero::cargarPestanasGuardadas()->guardadas;
        QCOMPARE(guardadas.size(), dejada ? 3 : 2);
        for (const auto& g : guardadas)
            QVERIFY(!g.creacion && !g.presentacion);
    }

    void proyectoAlEmpezar_data()
    {
        QTest::addColumn<QString>("proyecto");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sin ajustes") << "" << "" << "";
        QTest::newRow("proyecto gana") << "/tmp/tavro-a" << "/tmp/tavro-b" << "/tmp/tavro-a";
        QTest::newRow("solo el actual") << "" << "/tmp/tavro-b" << "/tmp/tavro-b";
    }

    void proyectoAlEmpezar()
    {
        QFETCH(QString, proyecto);
        QFETCH(QString, actual);
        QFETCH(QString, esperado);
        if (esperado.isEmpty())
            esperado = carpetaModeloPorDefecto();
        Preferencias& ajustes = Preferencias::compartidas();
        if (!proyecto.isEmpty())
            ajustes.poner(QStringLiteral("proyecto"), proyecto);
        if (!actual.isEmpty())
            ajustes.poner(QStringLiteral("proyectoActual"), actual);
        TavroConsoleApp app;
        QCOMPARE(app.entreno()->proyecto().id().chopped(app.entreno()->proyecto().id().endsWith(u'/') ? 1 : 0), esperado);
        QVERIFY(Proyecto::leerCarpetas().contains(esperado));
        QCOMPARE(ajustes.contiene(QStringLiteral("proyectoActual")), !actual.isEmpty());

        // A later change of "proyectoActual" switches the watched project.
        ajustes.poner(QStringLiteral("proyectoActual"), QStringLiteral("/tmp/tavro-c"));
        QCOMPARE(app.entreno()->proyecto().id().chopped(1), QStringLiteral("/tmp/tavro-c"));
    }

    // The run place shows the run view of the watched project; the project menu of the front
    // tab switches the watched run.
    void corridaYSelectorDeProyecto()
    {
        QTemporaryDir a;
        QTemporaryDir b;
        escribirProgreso(a.filePath(QStringLiteral("progreso.json")), QStringLiteral("listo"));
        escribirProgreso(b.filePath(QStringLiteral("progreso.json")), QStringLiteral("entrenando"));
        Preferencias::compartidas().poner(QStringLiteral("proyectoActual"), a.path());
        Preferencias::compartidas().poner(QStringLiteral("proyectos"), QStringList{a.path(), b.path()});
        TavroConsoleApp app;
        QWidget* ventana = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowActive(ventana));
        const auto delante = [&]() -> Principal* {
            for (Principal* p : ventana->findChildren<Principal*>())
                if (p->activa())
                    return p;
            return nullptr;
        };
        const auto vista = [&] { return delante() ? qobject_cast<VistaEntrenamiento*>(delante()->pantalla()) : nullptr; };
        QTRY_VERIFY(vista() && vista()->estado() == VistaEntrenamiento::Estado::terminado);
        SelectorProyecto* selector = delante()->barraSuperior()->selectorProyecto();
        QVERIFY(selector && selector->isVisible());
        QCOMPARE(selector->items().size(), 2);
        QVERIFY(selector->items().first().marcado);

        selector->elegir(b.path());
        QCOMPARE(app.entreno()->proyecto().id().chopped(1), b.path());
        QTRY_VERIFY(vista() && vista()->estado() == VistaEntrenamiento::Estado::enVivo);
        QCOMPARE(vista()->titulo(), QStringLiteral("Detenido"));
        QVERIFY(delante()->barraSuperior()->selectorProyecto()->items().last().marcado);
        capturarAmbos(ventana, QStringLiteral("app-corrida"));
    }

    void comandosDePestanas()
    {
        TavroConsoleApp app;
        QWidget* v = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowActive(v));
        Pestanero* m = modeloDe(v);
        const int n = m->pestanas().size();
        Comandos::nuevaPestana();
        QCOMPARE(m->pestanas().size(), n + 1);
        QCOMPARE(m->delante(), m->pestanas().last()->id());
        QCOMPARE(m->pestanas().last()->inicial(), std::optional(QStringLiteral("inicio")));
        Comandos::mostrarPestana(1);
        QCOMPARE(m->delante(), m->pestanas().first()->id());
        Comandos::mostrarPestana(-1);
        QCOMPARE(m->delante(), m->pestanas().last()->id());
        Comandos::cerrarPestana();
        QCOMPARE(m->pestanas().size(), n);

        // The monitor is a single window; Ctrl+T there opens a new main window, Ctrl+W closes it.
        QWidget* monitor = app.abrirVentana(QStringLiteral("monitor"));
        QVERIFY(QTest::qWaitForWindowActive(monitor));
        QCOMPARE(app.abrirVentana(QStringLiteral("monitor")), monitor);
        QCOMPARE(monitor->windowTitle(), QStringLiteral("Monitor de Vídeo"));
        const qint64 antes = TavroConsoleApp::ventanasCreadas();
        monitor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(monitor));
        Comandos::nuevaPestana();
        QCOMPARE(TavroConsoleApp::ventanasCreadas(), antes + 1);
        monitor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(monitor));
        Comandos::cerrarPestana();
        QVERIFY(!monitor->isVisible());

        // Closing the only tab closes its window.
        QMainWindow* w = nullptr;
        for (QWidget* x : QApplication::topLevelWidgets())
            if (x->isVisible() && x->property("tavroPrincipal").toBool())
                w = qobject_cast<QMainWindow*>(x);
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        Pestanero* mw = modeloDe(w);
        while (mw->pestanas().size() > 1)
            Comandos::cerrarPestana();
        QPointer<QWidget> guardia(w);
        Comandos::cerrarPestana();
        QVERIFY(!guardia || !guardia->isVisible());
    }

    void menuIr()
    {
        TavroConsoleApp app;
        QWidget* v = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowActive(v));
        // The stored credentials are read first (none here).
        QTRY_VERIFY(!app.entorno()->restaurando());
        QMenu* ir = v->findChild<Comandos*>()->menuIr();
        QCOMPARE(ir->actions().size(), 1);
        QCOMPARE(ir->actions().first()->text(), QStringLiteral("Entra con tu TAVRO ID"));
        QVERIFY(!ir->actions().first()->isEnabled());

        // Signed in: the front tab's places, with Ctrl+Alt+1…
        app.entorno()->llave = [] { return std::optional(QStringLiteral("k")); };
        app.entorno()->sesion = [] { return std::optional(QStringLiteral("s")); };
        emit app.entorno()->cambio();
        QStringList titulos;
        for (QAction* a : ir->actions())
            titulos << a->text();
        QCOMPARE(titulos, (QStringList{"Ixa", "Entrenar", "Tu uso", "Vídeo", "Imagen"}));
        QCOMPARE(ir->actions()[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+1")));
        QCOMPARE(ir->actions()[4]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+5")));
        ir->actions()[0]->trigger();
        Pestanero* m = modeloDe(v);
        QCOMPARE(m->pestanaDelante()->lugar(), QStringLiteral("ixa"));
        QCOMPARE(m->pestanaDelante()->titulo(), QStringLiteral("Ixa"));

        // With training, "Proyectos" joins.
        app.entorno()->comprobarEntrenamiento = [] { return true; };
        emit app.entorno()->cambio();
        QCOMPARE(ir->actions().last()->text(), QStringLiteral("Proyectos"));
        QCOMPARE(ir->actions().last()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+6")));

        // The tab bar shows for a signed-in user and hides for a signed-out one.
        QVERIFY(m->conBarra());
        app.entorno()->llave = [] { return std::nullopt; };
        emit app.entorno()->cambio();
        QVERIFY(!m->conBarra());
        QCOMPARE(m->pestanaDelante()->titulo(), QStringLiteral("Tavro Console"));
    }

    // A fresh window gives the keyboard to no button: Return there opens nothing, signed in or out.
    void returnEnVentanaNueva_data()
    {
        QTest::addColumn<bool>("dentro");
        QTest::newRow("fuera") << false;
        QTest::newRow("dentro") << true;
    }

    void returnEnVentanaNueva()
    {
        QFETCH(bool, dentro);
        TavroConsoleApp app;
        if (dentro) {
            app.entorno()->llave = [] { return std::optional(QStringLiteral("k")); };
            app.entorno()->sesion = [] { return std::optional(QStringLiteral("s")); };
        }
        QWidget* v = abrirPrincipal(app);
        QVERIFY(v);
        // Activated again once its buttons are up, as when the user comes back to it.
        QWidget otra;
        otra.show();
        QVERIFY(QTest::qWaitForWindowActive(&otra));
        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v));
        const int pestanas = modeloDe(v)->pestanas().size();
        QVERIFY(!qobject_cast<BotonBase*>(QApplication::focusWidget()));
        QTest::keyClick(v->windowHandle(), Qt::Key_Return);
        QTest::keyClick(v->windowHandle(), Qt::Key_Space);
        QCOMPARE(modeloDe(v)->pestanas().size(), pestanas);
    }

    void actualizacionesDesactivadas()
    {
        TavroConsoleApp app;
        QVERIFY(app.botonActualizaciones());
        QCOMPARE(app.botonActualizaciones()->text(), QStringLiteral("Buscar actualizaciones…"));
        QVERIFY(!app.botonActualizaciones()->isEnabled());
    }

    // A presentation whose save the cloud refused: closing its tab (Ctrl+W, the tab's close button,
    // the «Cerrar pestaña» row of the Archivo menu) tries once more and, refused again, keeps the
    // tab and asks. Staying keeps the edit; with the service back the close saves and goes; refused
    // and left, the tab goes without it, as the user chose.
    void cerrarPestanaTrasGuardadoFallido_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("Ctrl+W") << QStringLiteral("teclas");
        QTest::newRow("botón de la pestaña") << QStringLiteral("boton");
        QTest::newRow("menú Archivo") << QStringLiteral("menu");
        QTest::newRow("Ir a Tu uso") << QStringLiteral("ir");
    }
    void cerrarPestanaTrasGuardadoFallido()
    {
        QFETCH(QString, como);
        ServicioFalso& servicio = *servicio_;
        EstudioFalso& estudio = *estudio_;
        const qint64 id = agregarVentas(servicio, estudio);
        const auto tituloEnNube = [&] { return estudio.item(id)->contenido.value(QStringLiteral("titulo")).toString(); };
        const auto guardados = [&] { return servicio.peticiones(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/%1").arg(id)).size(); };
        const auto alFinal = qScopeGuard([] { API::ponerLlaveCompartida(std::nullopt); });

        TavroConsoleApp app;
        dentroSinVigia(app);
        QWidget* v = abrirPrincipal(app);
        QVERIFY(v);
        Pestanero* m = modeloDe(v);
        const int antes = m->pestanas().size();

        // Opens the presentation in a new tab and leaves an edit there the cloud refuses.
        const auto editarEnPestana = [&](const QString& titulo) -> QPointer<VistaPresentacion> {
            QTest::keyClick(v, Qt::Key_T, Qt::ControlModifier);
            [&] { QCOMPARE(m->pestanas().size(), antes + 1); }();
            return editarSinNube(tabDe(v, antes), estudio, id, titulo);
        };
        const auto cerrar = [&] { dejarPestana(v, como); };
        const auto pregunta = [] { return EsperaGuardados::compartida().pregunta(); };

        QPointer<VistaPresentacion> vista = editarEnPestana(QStringLiteral("Sin nube ☁️ 🇪🇸"));
        QVERIFY(vista);
        const int n = guardados();
        cerrar();
        // One more try, refused again: the question comes and the tab stays.
        QTRY_VERIFY(pregunta());
        QCOMPARE(guardados(), n + 1);
        QTRY_VERIFY(pregunta()->isVisible());
        QCOMPARE(m->pestanas().size(), antes + 1);
        QTest::mouseClick(pregunta()->botonCancelar(), Qt::LeftButton);
        QTRY_VERIFY(!pregunta());
        // The window is the key one again, as when the desktop gives it back after the question.
        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v));
        QCOMPARE(m->pestanas().size(), antes + 1);
        QVERIFY(vista && vista->isVisible());
        QCOMPARE(vista->obra()->leerTitulo(), QStringLiteral("Sin nube ☁️ 🇪🇸"));

        // The service is back: the next close saves and the tab goes without asking.
        const int quedan = como == u"ir" ? antes + 1 : antes;
        estudio.estadoGuardar.reset();
        cerrar();
        QTRY_VERIFY(!vista);
        QCOMPARE(m->pestanas().size(), quedan);
        QVERIFY(!pregunta());
        QCOMPARE(tituloEnNube(), QStringLiteral("Sin nube ☁️ 🇪🇸"));
        QTRY_VERIFY(!EsperaGuardados::compartida().hayPendientes(nullptr));

        // Refused and left: the tab goes, the cloud keeps what it had.
        if (como == u"ir")
            m->cerrar(m->delante());
        QTRY_COMPARE(m->pestanas().size(), antes);
        vista = editarEnPestana(QStringLiteral("Perdido"));
        cerrar();
        QTRY_VERIFY(pregunta() && pregunta()->isVisible());
        QCOMPARE(m->pestanas().size(), antes + 1);
        QTest::mouseClick(pregunta()->botonAccion(), Qt::LeftButton);
        QTRY_VERIFY(!vista);
        QCOMPARE(m->pestanas().size(), quedan);
        QTRY_VERIFY(!EsperaGuardados::compartida().hayPendientes(nullptr));
        QCOMPARE(tituloEnNube(), QStringLiteral("Sin nube ☁️ 🇪🇸"));
        estudio.estadoGuardar.reset();
    }

    // A tab with the photo editor closes at once with Ctrl+W: only a screen with work to keep holds it.
    void cerrarPestanaDelEditor()
    {
        TavroConsoleApp app;
        const QUuid creacion = QUuid::createUuid();
        QImage foto(64, 48, QImage::Format_RGB32);
        foto.fill(Qt::darkMagenta);
        Galeria::compartida().guardar(Creacion::nueva(creacion, Creacion::Tipo::imagen, QStringLiteral("Gatos 🐱")), foto);
        Galeria::compartida().esperarArchivos();
        app.entorno()->llave = [] { return std::optional(QStringLiteral("k")); };
        app.entorno()->sesion = [] { return std::optional(QStringLiteral("s")); };
        QWidget* v = abrirPrincipal(app);
        QVERIFY(v);
        Pestanero* m = modeloDe(v);
        const int antes = m->pestanas().size();
        QTest::keyClick(v, Qt::Key_T, Qt::ControlModifier);
        tabDe(v, antes)->abrirCreacion(creacion, QStringLiteral("Gatos 🐱"), true);
        QPointer<QWidget> editor = tabDe(v, antes)->pantalla();
        QVERIFY(editor);
        QVERIFY2(editor->inherits("VistaVideo"), editor->metaObject()->className());
        QCOMPARE(Principal::editorDe(creacion), tabDe(v, antes));
        QTest::keyClick(v, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(m->pestanas().size(), antes);
        QTRY_VERIFY(!editor);
        QVERIFY(!Principal::editorDe(creacion));
    }

    // The settings window takes the app's commands too: Ctrl+W closes it.
    void ajustesTomaLosComandos()
    {
        TavroConsoleApp app;
        QPointer<QWidget> ventana = app.abrirAjustes();
        QVERIFY(QTest::qWaitForWindowActive(ventana));
        QVERIFY(ventana->findChild<Ajustes*>());
        QCOMPARE(app.abrirAjustes(), ventana.data());
        capturarAmbos(ventana, QStringLiteral("ajustes-ventana"));
        QTest::keyClick(ventana, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!ventana || !ventana->isVisible());
    }

    void ajustes()
    {
        QTemporaryDir dir;
        const QString otra = dir.filePath(QStringLiteral("otro"));
        Ajustes vista;
        // No stored list: only the default folder, open.
        QCOMPARE(vista.carpetas(), QStringList{carpetaModeloPorDefecto()});
        QVERIFY(vista.fila(carpetaModeloPorDefecto())->findChild<Chip*>());
        QVERIFY(!vista.fila(carpetaModeloPorDefecto())->findChild<BotonTavro*>(QStringLiteral("quitar")));

        // Adding twice lists it once; cancelling changes nothing.
        vista.elegirCarpeta = [otra](QWidget*) { return std::optional(otra); };
        vista.agregar();
        vista.agregar();
        QCOMPARE(vista.carpetas(), (QStringList{carpetaModeloPorDefecto(), otra}));
        vista.elegirCarpeta = [](QWidget*) { return std::nullopt; };
        vista.agregar();
        QCOMPARE(vista.carpetas().size(), 2);
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));
        capturarAmbos(&vista, QStringLiteral("ajustes"));

        // Forgetting by its button.
        auto* quitar = vista.fila(otra)->findChild<BotonTavro*>(QStringLiteral("quitar"));
        QVERIFY(quitar);
        QTest::mouseClick(quitar, Qt::LeftButton);
        QCOMPARE(vista.carpetas(), QStringList{carpetaModeloPorDefecto()});

        // The switch stores at once.
        QVERIFY(!Preferencias::compartidas().contiene(QStringLiteral("guardarImagenesNube")));
        QTest::mouseClick(vista.interruptor(), Qt::LeftButton);
        QCOMPARE(Preferencias::compartidas().booleano(QStringLiteral("guardarImagenesNube"), true), false);

        // The chip follows the open project.
        vista.elegirCarpeta = [otra](QWidget*) { return std::optional(otra); };
        vista.agregar();
        Preferencias::compartidas().poner(QStringLiteral("proyectoActual"), otra);
        QTRY_VERIFY(vista.fila(otra) && vista.fila(otra)->findChild<Chip*>());
    }
};

QTEST_MAIN(PruebaApp)
#include "PruebaApp.moc"
