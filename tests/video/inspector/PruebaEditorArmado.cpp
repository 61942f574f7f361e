#include "creations/Galeria.h"
#include "design/Animacion.h"
#include "design/BotonTavro.h"
#include "design/CajaPedido.h"
#include "design/Fuentes.h"
#include "service/Avisos.h"
#include "support/Capturas.h"
#include "support/CerrarPestana.h"
#include "support/CortesEscritos.h"
#include "support/DiscoLleno.h"
#include "support/MediosPrueba.h"
#include "support/RelojVirtual.h"
#include "video/editor/BarraHerramientas.h"
#include "video/editor/CapaEncima.h"
#include "video/editor/ControlesReproductor.h"
#include "video/editor/FilaPaso.h"
#include "video/editor/LineaTiempo.h"
#include "video/editor/PanelTavro.h"
#include "video/editor/Visor.h"
#include "video/editor/VistaVideo.h"
#include "design/Aviso.h"
#include "video/inspector/ArmarEditor.h"
#include "video/inspector/Inspector.h"
#include "video/player/ReproductorVideo.h"
#include "video/requests/EdicionVideo.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

Q_DECLARE_METATYPE(Herramienta)

namespace {

VistaVideo::Entrada siempreActiva()
{
    VistaVideo::Entrada entrada;
    entrada.activa = [] { return true; };
    return entrada;
}

// The whole editor in a window that is always the active one, with its own clock and gallery.
struct EditorActivo {
    QTemporaryDir carpeta;
    RelojVirtual reloj;
    Galeria galeria{carpeta.filePath(QStringLiteral("creaciones"))};
    VistaVideo vista{siempreActiva(), VistaVideo::Opciones{&reloj, &galeria, nullptr}};
    EditorActivo() { armarEditor(vista); }
};

} // namespace

// The editor as the console puts it together, on a real clip: side panel, canvas and timeline
// in place, and the side panel following the tool.
class PruebaEditorArmado : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registrarFuentes(); }

    void editorCompleto()
    {
        QTemporaryDir carpeta;
        RelojVirtual reloj;
        Galeria galeria(carpeta.filePath(QStringLiteral("creaciones")));
        VistaVideo vista(VistaVideo::Entrada{}, VistaVideo::Opciones{&reloj, &galeria, nullptr});
        armarEditor(vista);
        vista.resize(1400, 900);
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));
        EdicionVideo& sesion = *vista.edicion();
        sesion.abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)));
        QTRY_VERIFY_WITH_TIMEOUT(sesion.estado().caso == EdicionVideo::Estado::Caso::listo, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!sesion.reproductor()->cuadroActual().isNull(), 30000);

        auto* inspector = vista.findChild<Inspector*>();
        QVERIFY(inspector);
        QVERIFY(vista.findChild<CapaEncima*>());
        QVERIFY(vista.findChild<LineaTiempo*>());
        QVERIFY(qobject_cast<PanelTavro*>(inspector->panel()));
        capturarAmbos(&vista, QStringLiteral("editor-tavro"));

        sesion.ponerHerramienta(Herramienta::luz);
        QVERIFY(!qobject_cast<PanelTavro*>(inspector->panel()));
        QVERIFY(inspector->botonVolver()->isVisible());
        QTRY_VERIFY(!inspector->findChild<QWidget*>(QStringLiteral("saliente")));
        capturarAmbos(&vista, QStringLiteral("editor-luz"));
    }

    // Two consoles on one creations folder. This one's gallery was read before the other saved a
    // cut of «Vacaciones»: the editor opens the cut. With any tool open, the other console saves
    // again and this one's next change is refused: it is said on screen, naming another console,
    // and the work is kept as a copy, by the button or on closing the tab.
    void guardadoRechazadoConCadaHerramienta_data()
    {
        QTest::addColumn<Herramienta>("herramienta");
        QTest::addColumn<bool>("cerrar");
        // The disk takes no more when the tab closes: the copy is not said to be saved.
        QTest::addColumn<bool>("lleno");
        for (const Herramienta h : {Herramienta::tavro, Herramienta::texto, Herramienta::audio, Herramienta::ajustes}) {
            const QByteArray nombre = valorCrudo(h).toUtf8();
            QTest::newRow(nombre + ", botón") << h << false << false;
            QTest::newRow(nombre + ", cerrar la pestaña") << h << true << false;
        }
        QTest::newRow("ajustes, cerrar la pestaña con el disco lleno") << Herramienta::ajustes << true << true;
    }
    void guardadoRechazadoConCadaHerramienta()
    {
        using namespace std::chrono_literals;
        QFETCH(Herramienta, herramienta);
        QFETCH(bool, cerrar);
        QFETCH(bool, lleno);
        QTemporaryDir carpeta;
        const QString raiz = carpeta.filePath(QStringLiteral("creaciones"));
        Creacion c = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo::video, QStringLiteral("Vacaciones"));
        c.archivos = {{medioPrueba(MedioPrueba::Variante::sencillo), 0, 8}};
        c.edicion = Creacion::Edicion{leerPiezas(QStringLiteral("0-8")), {}, {}, {}};
        {
            Galeria antes(raiz);
            antes.ponerDemoraSubida(std::chrono::hours(1));
            antes.guardar(c);
            antes.esperarArchivos();
        }
        Galeria galeria(raiz);
        galeria.ponerDemoraSubida(std::chrono::hours(1));
        galeria.cargar();
        QVERIFY(galeria.buscarCreacion(c.id));
        // The other console cuts 0:03–0:05.
        Galeria otra(raiz);
        otra.ponerDemoraSubida(std::chrono::hours(1));
        otra.cargar();
        c.edicion->piezas = leerPiezas(QStringLiteral("0-3 5-8"));
        otra.guardar(c);
        otra.esperarArchivos();

        RelojVirtual reloj;
        VistaVideo::Entrada entrada = siempreActiva();
        entrada.creacion = c.id;
        QList<std::optional<QUuid>> creadas;
        entrada.alCrear = [&creadas](std::optional<QUuid> id) { creadas.append(id); };
        auto vista = std::make_unique<VistaVideo>(std::move(entrada), VistaVideo::Opciones{&reloj, &galeria, nullptr});
        armarEditor(*vista);
        vista->resize(1400, 900);
        vista->show();
        QVERIFY(QTest::qWaitForWindowExposed(vista.get()));
        EdicionVideo& sesion = *vista->edicion();
        QTRY_VERIFY_WITH_TIMEOUT(sesion.estado().caso == EdicionVideo::Estado::Caso::listo, 60000);
        QCOMPARE(sesion.piezas(), c.edicion->piezas);
        sesion.ponerHerramienta(herramienta);
        for (int i = 0; i < 100 && reloj.proximo(); ++i)
            reloj.avanzar(100ms);
        QVERIFY(!sesion.avisoGuardado());

        // The other console saves again; then a change here.
        c.edicion->piezas = leerPiezas(QStringLiteral("0-3 6-8"));
        otra.guardar(c);
        otra.esperarArchivos();
        sesion.ponerPiezas(leerPiezas(QStringLiteral("1-3 5-8")));
        reloj.avanzar(2s);
        QCOMPARE(otra.leerDelDisco(c.id)->edicion->piezas, c.edicion->piezas);
        const QString dicho = QStringLiteral("\"Vacaciones\" cambió en otra consola de este equipo: no guardé lo de aquí "
                                             "para no borrar lo de allí. Puedes guardar lo de aquí como una copia.");
        QCOMPARE(sesion.avisoGuardado(), std::optional(dicho));
        auto* panel = vista->findChild<PanelTavro*>();
        QWidget* boton = nullptr;
        if (herramienta == Herramienta::tavro) {
            QVERIFY(panel);
            QTRY_VERIFY(panel->avisoGuardado()->isVisible());
            QCOMPARE(panel->avisoGuardado()->texto(), dicho);
            QVERIFY(!vista->avisoGuardado()->isVisible());
            boton = panel->guardarCopia();
        } else {
            QTRY_VERIFY(vista->avisoGuardado()->isVisible());
            QCOMPARE(vista->avisoGuardado()->findChild<Aviso*>()->texto(), dicho);
            boton = vista->avisoGuardado()->findChild<BotonTavro*>(QStringLiteral("guardarCopia"));
        }
        QVERIFY(boton && boton->isVisible());
        QVERIFY(vista->rect().contains(QRect(boton->mapTo(vista.get(), QPoint()), boton->size())));
        QTRY_VERIFY(!vista->findChild<QWidget*>(QStringLiteral("saliente")));
        if (!cerrar) {
            // Another tool opened with the notice up: the notice follows to where it is said now.
            const Herramienta otra = herramienta == Herramienta::tavro ? Herramienta::audio : Herramienta::tavro;
            sesion.ponerHerramienta(otra);
            QTRY_VERIFY(!vista->findChild<QWidget*>(QStringLiteral("saliente")));
            if (otra == Herramienta::tavro) {
                panel = vista->findChild<PanelTavro*>();
                QVERIFY(panel && panel->avisoGuardado()->isVisible() && panel->guardarCopia()->isVisible());
                QVERIFY(!vista->avisoGuardado()->isVisible());
            } else {
                QVERIFY(vista->avisoGuardado()->isVisible());
            }
            sesion.ponerHerramienta(herramienta);
            QTRY_VERIFY(!vista->findChild<QWidget*>(QStringLiteral("saliente")));
            if (herramienta == Herramienta::tavro) {
                panel = vista->findChild<PanelTavro*>();
                QVERIFY(panel);
                boton = panel->guardarCopia();
            }
            QVERIFY(boton->isVisible());
        }
        if (!cerrar)
            capturarAmbos(vista.get(), QStringLiteral("editor-guardado-rechazado-") + valorCrudo(herramienta));

        QList<EdicionVideo::Pieza> aqui = sesion.piezas();
        if (cerrar) {
            Avisos::compartido().usarReloj(&reloj);
            if (lleno) {
                {
                    DiscoLleno disco(0);
                    // The first close stays and says why; the second lets the work go to memory.
                    QVERIFY(!cerrarComoPestana(vista.get()));
                    const std::optional<QString> primero = Avisos::compartido().reciente();
                    QVERIFY(primero);
                    QVERIFY2(primero->startsWith(QStringLiteral("No pude guardar en este equipo lo que hiciste en \"Vacaciones\": ")),
                             qPrintable(*primero));
                    QVERIFY2(primero->endsWith(QStringLiteral(" Sigue abierta: haz sitio y ciérrala de nuevo. Si la cierras otra "
                                                              "vez así, queda en la galería como \"Vacaciones (copia)\" solo "
                                                              "mientras la consola siga abierta.")),
                             qPrintable(*primero));
                    Avisos::compartido().usarReloj(&reloj);
                    QVERIFY(cerrarComoPestana(vista.get()));
                    vista.reset();
                    galeria.esperarArchivos();
                }
                // Listed from memory, with why it is not on the disk.
                std::optional<Creacion> copia;
                for (const Creacion& k : galeria.creaciones())
                    if (k.nombre == QStringLiteral("Vacaciones (copia)"))
                        copia = k;
                QVERIFY(copia);
                QVERIFY(galeria.sinGuardar().contains(copia->id));
                QVERIFY(!galeria.leerDelDisco(copia->id));
                // No window of the console is on screen here: the notice waits for the next one.
                QCoreApplication::processEvents();
                Avisos::decirGuardados();
                const std::optional<QString> dicho = Avisos::compartido().reciente();
                QVERIFY(dicho);
                QVERIFY2(dicho->startsWith(QStringLiteral("No pude guardar en este equipo lo que hiciste en \"Vacaciones (copia)\": ")),
                         qPrintable(*dicho));
                QVERIFY2(dicho->endsWith(QStringLiteral(" Queda en la galería solo mientras la consola siga abierta.")),
                         qPrintable(*dicho));
                Avisos::compartido().usarReloj(nullptr);
                return;
            }
            QVERIFY(cerrarComoPestana(vista.get()));
            vista.reset();
            QCoreApplication::processEvents();
            Avisos::decirGuardados();
            QCOMPARE(Avisos::compartido().reciente(),
                     std::optional<QString>(QStringLiteral("\"Vacaciones\" había cambiado en otra consola de este equipo: "
                                                           "guardé lo que hiciste aquí como \"Vacaciones (copia)\" en la galería.")));
            Avisos::compartido().usarReloj(nullptr);
        } else {
            QTest::mouseClick(boton, Qt::LeftButton);
            QVERIFY(!sesion.avisoGuardado());
            QTRY_VERIFY(!boton->isVisible());
            QVERIFY(!vista->avisoGuardado()->isVisible());
            QCOMPARE(creadas.size(), 2);
            QCOMPARE(creadas.last(), sesion.creacionID());
            QCOMPARE(sesion.nombre(), std::optional(QStringLiteral("Vacaciones (copia)")));
            // The next change goes into the copy.
            sesion.ponerPiezas(leerPiezas(QStringLiteral("1-3 5-7")));
            aqui = sesion.piezas();
            reloj.avanzar(2s);
            QVERIFY(!sesion.avisoGuardado());
        }
        galeria.esperarArchivos();
        // The other console's work stands; this one's is in the copy.
        QCOMPARE(galeria.leerDelDisco(c.id)->edicion->piezas, c.edicion->piezas);
        std::optional<Creacion> copia;
        for (const Creacion& k : galeria.creaciones())
            if (k.nombre == QStringLiteral("Vacaciones (copia)"))
                copia = k;
        QVERIFY(copia);
        QCOMPARE(galeria.leerDelDisco(copia->id)->edicion->piezas, aqui);
        QCOMPARE(copia->archivos, c.archivos);
    }

    // Two consoles on one creations folder: the other one (a process of its own) deletes
    // «Vacaciones» while it is open here, and the user trims it. Nothing brings it back: not this
    // save, not the upload after it; it is said, and the work here is kept as a copy by the
    // button or on closing the tab.
    void borradaEnOtraConsola_data()
    {
        QTest::addColumn<bool>("cerrar");
        QTest::newRow("botón") << false;
        QTest::newRow("cerrar la pestaña") << true;
    }
    void borradaEnOtraConsola()
    {
        using namespace std::chrono_literals;
        QFETCH(bool, cerrar);
        QTemporaryDir carpeta;
        const QString raiz = carpeta.filePath(QStringLiteral("creaciones"));
        Creacion c = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo::video, QStringLiteral("Vacaciones"));
        c.archivos = {{medioPrueba(MedioPrueba::Variante::sencillo), 0, 8}};
        c.edicion = Creacion::Edicion{leerPiezas(QStringLiteral("0-8")), {}, {}, {}};
        Galeria galeria(raiz);
        galeria.ponerDemoraSubida(0ms);
        galeria.guardar(c);
        galeria.esperarArchivos();

        RelojVirtual reloj;
        VistaVideo::Entrada entrada = siempreActiva();
        entrada.creacion = c.id;
        auto vista = std::make_unique<VistaVideo>(std::move(entrada), VistaVideo::Opciones{&reloj, &galeria, nullptr});
        armarEditor(*vista);
        vista->resize(1400, 900);
        vista->show();
        QVERIFY(QTest::qWaitForWindowExposed(vista.get()));
        EdicionVideo& sesion = *vista->edicion();
        QTRY_VERIFY_WITH_TIMEOUT(sesion.estado().caso == EdicionVideo::Estado::Caso::listo, 60000);
        for (int i = 0; i < 100 && reloj.proximo(); ++i)
            reloj.avanzar(100ms);

        QProcess otra;
        otra.start(QStringLiteral(BORRA_CREACION), {raiz, c.id.toString()});
        QVERIFY(otra.waitForFinished(60000));
        QCOMPARE(otra.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(galeria.carpeta(c.id)));

        sesion.ponerPiezas(leerPiezas(QStringLiteral("1-3 5-8")));
        reloj.avanzar(2s);
        galeria.esperarArchivos();
        QVERIFY(!QFileInfo::exists(galeria.carpeta(c.id)));
        QVERIFY(!galeria.buscarCreacion(c.id));
        const QString dicho = QStringLiteral("\"Vacaciones\" se borró en otra consola de este equipo: no la guardé de nuevo. "
                                             "Puedes guardar lo de aquí como una copia.");
        QCOMPARE(sesion.avisoGuardado(), std::optional(dicho));
        auto* panel = vista->findChild<PanelTavro*>();
        QVERIFY(panel);
        QTRY_VERIFY(panel->avisoGuardado()->isVisible());
        QCOMPARE(panel->avisoGuardado()->texto(), dicho);
        QVERIFY(panel->guardarCopia()->isVisible());
        // A second change says nothing more and writes nothing.
        sesion.ponerPiezas(leerPiezas(QStringLiteral("1-3 5-7")));
        const QList<EdicionVideo::Pieza> ultima = sesion.piezas();
        reloj.avanzar(2s);
        QCOMPARE(sesion.avisoGuardado(), std::optional(dicho));
        QVERIFY(!QFileInfo::exists(galeria.carpeta(c.id)));

        if (cerrar) {
            Avisos::compartido().usarReloj(&reloj);
            QVERIFY(cerrarComoPestana(vista.get()));
            vista.reset();
            QCoreApplication::processEvents();
            Avisos::decirGuardados();
            QCOMPARE(Avisos::compartido().reciente(),
                     std::optional<QString>(QStringLiteral("\"Vacaciones\" se borró en otra consola de este equipo: guardé lo "
                                                           "que hiciste aquí como \"Vacaciones (copia)\" en la galería.")));
            Avisos::compartido().usarReloj(nullptr);
        } else {
            QTest::mouseClick(panel->guardarCopia(), Qt::LeftButton);
            QVERIFY(!sesion.avisoGuardado());
            QCOMPARE(sesion.nombre(), std::optional(QStringLiteral("Vacaciones (copia)")));
        }
        galeria.esperarArchivos();
        QVERIFY(!QFileInfo::exists(galeria.carpeta(c.id)));
        Galeria leida(raiz);
        leida.cargar();
        QCOMPARE(leida.creaciones().size(), 1);
        QCOMPARE(leida.creaciones().first().nombre, QStringLiteral("Vacaciones (copia)"));
        QCOMPARE(leida.creaciones().first().edicion->piezas, ultima);
    }

    // A real clip paused in the editor as the console puts it together: once the opening is done
    // nothing of the editor waits on its clock; the arrow key still moves the picture, the time
    // and the playhead.
    void enPausaNadaEspera()
    {
        using namespace std::chrono_literals;
        EditorActivo editor;
        VistaVideo& vista = editor.vista;
        RelojVirtual& reloj = editor.reloj;
        vista.resize(1400, 900);
        vista.show();
        vista.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&vista));
        EdicionVideo& sesion = *vista.edicion();
        sesion.abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)));
        QTRY_VERIFY_WITH_TIMEOUT(sesion.estado().caso == EdicionVideo::Estado::Caso::listo, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!sesion.reproductor()->cuadroActual().isNull(), 30000);
        auto* linea = vista.findChild<LineaTiempo*>();
        ControlesReproductor* controles = vista.visor()->controles();
        QVERIFY(linea && controles && linea->isVisible() && controles->isVisible());
        // What the opening left on the clock runs out, and nothing comes back.
        for (int i = 0; i < 100 && reloj.proximo(); ++i)
            reloj.avanzar(100ms);
        QVERIFY(!reloj.proximo());
        reloj.avanzar(5s);
        QVERIFY(!reloj.proximo());
        QCOMPARE(sesion.reproductor()->tasa(), 0.0);
        // No per-frame effect runs: the overlays stand still and the spinners and marks are hidden.
        const QList<EfectoPorCuadro*> efectos = vista.findChildren<EfectoPorCuadro*>();
        QVERIFY(!efectos.isEmpty());
        QTRY_VERIFY(std::none_of(efectos.cbegin(), efectos.cend(), [](const EfectoPorCuadro* e) { return e->corriendo(); }));

        if (QApplication::focusWidget())
            QApplication::focusWidget()->clearFocus();
        QTest::keyClick(&vista, Qt::Key_Right);
        QTRY_COMPARE(controles->ahora(), 1.0);
        QCOMPARE(linea->ahora(), 1.0);
        QCOMPARE(sesion.reproductor()->tasa(), 0.0);
        QVERIFY(!reloj.proximo());
    }

    // Requests typed and sent through the window on a real clip, each answered while the row it
    // opened is still coming in, then the window made smaller and larger again: every reply,
    // question and option of the side panel has the height its text needs at its width.
    void respuestasEnteras()
    {
        EditorActivo editor;
        VistaVideo& vista = editor.vista;
        vista.resize(1440, 860);
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));
        EdicionVideo& sesion = *vista.edicion();
        sesion.abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)));
        QTRY_VERIFY_WITH_TIMEOUT(sesion.estado().caso == EdicionVideo::Estado::Caso::listo, 60000);
        auto* inspector = vista.findChild<Inspector*>();
        QVERIFY(inspector);
        // A title opens the text panel; the toolbar's first tool brings the conversation back, made anew.
        const auto volverAlPanel = [&]() -> PanelTavro* {
            if (!qobject_cast<PanelTavro*>(inspector->panel())) {
                BotonTavro* tavro = vista.findChild<BarraHerramientas*>()->botonesHerramienta().value(0);
                if (tavro)
                    QTest::mouseClick(tavro, Qt::LeftButton, {}, tavro->rect().center());
            }
            return qobject_cast<PanelTavro*>(inspector->panel());
        };

        // Songs dropped on the panel go with the request that follows them, as chips of their names.
        QStringList canciones;
        for (const char* nombre : {"musica de fondo para el verano en la playa.mp3", "aplausos del publico al final.mp3"}) {
            canciones << editor.carpeta.filePath(QString::fromLatin1(nombre));
            QFile::copy(medioPrueba(MedioPrueba::Variante::soloSonido), canciones.last());
        }
        const QStringList pedidos{
            QStringLiteral("quita del segundo 1 al 7"),
            QStringLiteral("quita del segundo 2 al 3"),
            QStringLiteral("pon estas canciones de fondo"),
            QStringLiteral("acelera del segundo 4 al 6"),
            QStringLiteral("pon un titulo que diga hola a todos"),
        };
        for (const QString& pedido : pedidos) {
            PanelTavro* panel = volverAlPanel();
            QVERIFY(panel);
            if (pedido.contains(u"canciones"))
                QVERIFY(panel->recibirArchivos({QUrl::fromLocalFile(canciones.at(0)), QUrl::fromLocalFile(canciones.at(1))}));
            panel->caja()->setFocus();
            QTest::keyClicks(panel->caja(), pedido);
            QTest::keyClick(panel->caja(), Qt::Key_Return);
            QTRY_VERIFY2_WITH_TIMEOUT(!sesion.pasos().isEmpty() && sesion.pasos().last().pedido == pedido
                                          && sesion.pasos().last().tipo != EdicionVideo::Paso::Tipo::pensando,
                                      qPrintable(sesion.pasos().isEmpty() ? QString() : sesion.pasos().last().pedido + u'|' + sesion.pasos().last().texto),
                                      20000);
        }
        PanelTavro* panel = volverAlPanel();
        QVERIFY(panel);
        QStringList vistos;
        for (const EdicionVideo::Paso& paso : sesion.pasos())
            vistos << paso.pedido + QStringLiteral(" → ") + paso.texto;
        QVERIFY2(panel->filas().size() == pedidos.size(), qPrintable(vistos.join(u'\n')));

        const auto revisar = [&](const QString& cuando) {
            QCoreApplication::processEvents();
            bool envuelve = false;
            QWidget* visible = panel->conversacion()->viewport();
            // The view itself ends inside the side panel's frame.
            QWidget* marco = vista.marcoInspector();
            QVERIFY2(visible->mapTo(&vista, QPoint(visible->width(), 0)).x() <= marco->mapTo(&vista, QPoint(marco->width(), 0)).x(),
                     qPrintable(cuando));
            for (FilaPaso* fila : panel->filas()) {
                TextoFila* texto = fila->respuesta();
                const QString quien = QStringLiteral("%1: «%2», %3 × %4").arg(cuando, texto->texto()).arg(texto->width()).arg(texto->height());
                // Nothing of the row reaches past the right edge of the conversation's view.
                QList<QWidget*> piezas{fila, texto, fila->burbuja()};
                piezas += fila->entradasArchivos();
                for (BotonTavro* opcion : fila->opciones())
                    piezas << opcion;
                for (QWidget* pieza : std::as_const(piezas)) {
                    const int derecha = pieza->mapTo(visible, QPoint(pieza->width(), 0)).x();
                    QVERIFY2(derecha <= visible->width(),
                             qPrintable(quien + QStringLiteral(": %1 llega a %2 de %3").arg(pieza->metaObject()->className()).arg(derecha).arg(visible->width())));
                }
                QVERIFY2(texto->height() >= texto->heightForWidth(texto->width()),
                         qPrintable(quien + QStringLiteral(", necesita %1").arg(texto->heightForWidth(texto->width()))));
                QVERIFY2(fila->height() >= fila->heightForWidth(fila->width()), qPrintable(quien));
                QWidget* abajo = fila->opciones().isEmpty() ? static_cast<QWidget*>(texto) : fila->opciones().last();
                QVERIFY2(abajo->mapTo(fila, QPoint(0, abajo->height())).y() <= fila->height(), qPrintable(quien));
                for (BotonTavro* opcion : fila->opciones())
                    QVERIFY2(opcion->height() >= opcion->heightForWidth(opcion->width()), qPrintable(quien));
                envuelve = envuelve || texto->heightForWidth(texto->width()) > QFontMetrics(texto->documento().defaultFont()).height() * 3 / 2;
            }
            // The replies are long enough to need more than one line at the panel's width.
            QVERIFY2(envuelve, qPrintable(cuando));
        };
        revisar(QStringLiteral("al llegar"));
        if (QTest::currentTestFailed())
            return;
        vista.resize(1024, 640);
        QCoreApplication::processEvents();
        revisar(QStringLiteral("más pequeña"));
        if (QTest::currentTestFailed())
            return;
        vista.resize(1600, 1000);
        QCoreApplication::processEvents();
        revisar(QStringLiteral("más grande"));
    }
};

QTEST_MAIN(PruebaEditorArmado)
#include "PruebaEditorArmado.moc"
