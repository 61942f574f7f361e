/*
 * Drives the video editor's view and its helpers through Qt Test with a scripted player, a virtual
 * clock and a temporary gallery. Tests change the session, the player or the view, or send real Qt
 * events, then read back what the view shows, what the session holds and what the callbacks
 * recorded. Decisions that need no window, such as what a drop or a key does, are checked on
 * static functions from data tables. The animation clock, the forced appearance and the file
 * chooser are shared by the whole process, so tests that replace them put them back. Focus and key
 * tests need an active window first.
 */
#include "app/base/FondoVentana.h"
#include "platform/Apariencia.h"
#include "creations/Galeria.h"
#include "design/Animacion.h"
#include "design/Fuentes.h"
#include "support/RevisarCaptura.h"
#include "design/Tokens.h"
#include "support/Capturas.h"
#include "support/CerrarPestana.h"
#include "support/CortesEscritos.h"
#include "support/FotoPrueba.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"
#include "design/CajaPedido.h"
#include "design/MarcaGrabada.h"
#include "video/editor/BarraHerramientas.h"
#include "video/editor/ComandosDeshacer.h"
#include "video/editor/ControlesReproductor.h"
#include "design/Aviso.h"
#include "design/ElegirArchivos.h"
#include "video/editor/FilaPaso.h"
#include "video/editor/PanelTavro.h"
#include "video/editor/Visor.h"
#include "video/player/ReproductorComposicion.h"
#include "video/player/SuperficieVideo.h"
#include "video/editor/ImagenArchivo.h"
#include "video/editor/TecladoReproductor.h"
#include "video/editor/VistaVideo.h"
#include "video/requests/ReproductorFalso.h"
#include "EditorConMenu.h"

#include <QDragEnterEvent>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using Caso = EdicionVideo::Estado::Caso;
using Contenido = VistaVideo::Contenido;
using Accion = VistaVideo::Accion;
using Decision = TecladoReproductor::Decision;

// Qt Test keeps column values in its tables by meta type, so these declarations let the data slots
// store the enums and QFETCH read them back.
Q_DECLARE_METATYPE(Caso)
Q_DECLARE_METATYPE(Contenido)
Q_DECLARE_METATYPE(Decision)

namespace {

// Gives a session state for a case. The loading and error texts are not filler: contenidoPorEstado
// compares them word for word with what the view shows, so a change here must be made there too.
EdicionVideo::Estado estadoDe(Caso caso)
{
    switch (caso) {
    case Caso::cargando: return EdicionVideo::Estado::cargando(QStringLiteral("Abriendo el vídeo…"));
    case Caso::error: return EdicionVideo::Estado::error(QStringLiteral("No pude abrir el archivo."));
    case Caso::vacio: return EdicionVideo::Estado::vacio();
    case Caso::listo: return EdicionVideo::Estado::listo();
    }
    // Reached only by a value outside the four cases. The switch has no default, which lets the
    // compiler warn when an enumerator is added and not handled here.
    return {};
}

// Builds a URL and creates nothing. initTestCase writes a.png and b.png at these paths, while
// names such as clip.mp4 serve tests that look at the URL alone.
QUrl archivo(const QString& nombre)
{
    return QUrl::fromLocalFile(QStringLiteral("/tmp/medios/") + nombre);
}

// An editor over a scripted player, a virtual clock and a gallery of its own.
struct Escena {
    // Members are destroyed in reverse order, so the view goes first, then the window, then the
    // gallery and the clock, and this folder is removed last. Moving a declaration changes that
    // order.
    QTemporaryDir carpeta;
    RelojVirtual reloj;
    std::unique_ptr<Galeria> galeria = std::make_unique<Galeria>(carpeta.path());
    // A raw pointer that the constructor passes to the view. Escena itself never deletes it; tests
    // use it to place the playhead and to read the rate and time that the editor asked for.
    ReproductorFalso* reproductor = new ReproductorFalso;
    // Stands for being the front tab. The view reads it through a callback, so tests that change
    // it call revisarActiva() afterwards to make the view ask again.
    bool activa = true;
    // Records the calls of alCrear in order. An entry of nullopt means that the view told its
    // owner to forget the creation, which creacionBorrada counts.
    QList<std::optional<QUuid>> creados;
    QList<std::optional<QString>> nombres;
    // The editor sits in a window as in a tab, not as a window of its own.
    std::unique_ptr<QWidget> ventana = std::make_unique<FondoVentana>();
    // The window is this widget's Qt parent, yet this pointer owns it. Being declared after
    // ventana, it is destroyed first and leaves the parent's list of children, so the window does
    // not delete it a second time.
    std::unique_ptr<VistaVideo> vista;

    // Takes the caller's entry, for example with paraImagen or creacion set, but replaces its
    // activa, alCrear and alNombrar. The three lambdas capture this, so an Escena has to stay at
    // the address where it was built while the view lives.
    explicit Escena(VistaVideo::Entrada e = {})
    {
        e.activa = [this] { return activa; };
        e.alCrear = [this](std::optional<QUuid> id) { creados.append(id); };
        e.alNombrar = [this](std::optional<QString> n) { nombres.append(n); };
        vista = std::make_unique<VistaVideo>(std::move(e), VistaVideo::Opciones{&reloj, galeria.get(), reproductor},
                                             ventana.get());
        // The window and the view are sized separately, and a test that wants another size has to
        // resize both, as the narrow capture does.
        ventana->resize(1300, 860);
        vista->resize(1300, 860);
    }
    void mostrar()
    {
        ventana->show();
        vista->show();
    }
    // Waits until the window system has really made the window active. Tests on player keys and
    // menus depend on that, since showing a window does not give it the keyboard at once.
    void activar()
    {
        mostrar();
        ventana->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ventana.get()));
    }
    EdicionVideo& sesion() { return *vista->edicion(); }

    // A ready video of one 10-second source with pieces "0-4 4-10", shown.
    void listo(bool conCreacion = true)
    {
        // Sources and duration go in before the pieces that cut them up, and the ready state comes
        // last, so the switch to the editor finds a filled session.
        sesion().ponerFuentes(crearFuentes({10}));
        sesion().ponerDuracion(10);
        sesion().ponerPiezas(leerPiezas(QStringLiteral("0-4 4-10")));
        // The ID ties the session to a folder of the gallery: soltarImagenesEnListo looks for the
        // copied picture under the folder that the gallery gives for this ID.
        if (conCreacion)
            sesion().ponerCreacionID(QUuid::createUuid());
        sesion().ponerNombre(QStringLiteral("playa"));
        sesion().ponerVisible(true);
        sesion().ponerEstado(EdicionVideo::Estado::listo());
    }
};

// The caller owns the result. A drag event only points at its data and does not delete it, so the
// tests free it after the last use of the event.
QMimeData* datosDe(const QList<QUrl>& urls)
{
    auto* d = new QMimeData;
    d->setUrls(urls);
    return d;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a partner ending in _data runs once
// per row of it. The tests build their own scenes, so session state does not pass between them;
// reloj_, which feeds the shared animation clock, does, and it only moves forward.
class PruebaVistaVideo : public QObject {
    Q_OBJECT

    double reloj_ = 1000;

private slots:
    // Qt Test calls this once before the other slots. The pictures have to exist by then because
    // soltarImagenesEnListo drops them and reads them back.
    void initTestCase()
    {
        registrarFuentes();
        // Dropped pictures are read before they go in.
        for (const char* nombre : {"a.png", "b.png"})
            QVERIFY(escribirFotoPrueba(archivo(QString::fromLatin1(nombre)).toLocalFile()));
        // Animations run on a clock the captures move by hand.
        Reloj::compartido().fijarFuente([this] { return reloj_; });
    }
    // The source set in initTestCase is a lambda that captures this object, so it is taken away
    // before the object is destroyed.
    void cleanupTestCase() { Reloj::compartido().fijarFuente({}); }

    // The views the user meets, light and dark, with every entrance finished.
    void capturas()
    {
        // In each appearance the window shows its own background colour in a corner, and the
        // part that state is about leaves ink over it.
        const auto conTinta = [](QWidget* ventana, QWidget* parte) {
            // Returns the check itself, so one rule serves captures of different widgets. Both
            // pointers are captured by value and must still be alive when mirarAmbos runs it.
            return [ventana, parte](const QImage& foto, bool) {
                // Samples near the bottom left corner, at (2, 857) for a window 860 high, where
                // the background is expected to show through.
                const QColor fondo = colorEn(foto, QPointF(2, ventana->height() - 3));
                // The expected colour is read when the check runs, not when it is built, so the
                // comparison uses the appearance in force at that moment. A difference of up to
                // the tolerance of 30 passes.
                QVERIFY2(!colorDistinto(fondo, fondoVentana().actual(), 30), qPrintable(fondo.name()));
                // The picture is of the whole window, so the part's rectangle is first moved into
                // window coordinates. Its own rect() would point at the window's top left corner
                // instead.
                const QRectF zona(parte->mapTo(ventana, QPoint()), parte->size());
                QVERIFY2(tintaSobre(foto, zona, fondo, 30) > 500, qPrintable(parte->metaObject()->className()));
            };
        };
        // Moves the animation clock by 40 × 0.25 = 10 with a beat after each step. Small steps
        // matter: an animation that starts on one beat still gets later beats to finish, which a
        // single jump would not give it.
        const auto acabar = [this] {
            for (int i = 0; i < 40; ++i) {
                reloj_ += 0.25;
                Reloj::compartido().latir();
            }
        };
        {
            // Each scene has a block of its own, so its window is destroyed before the next one
            // opens and cannot cover it or take its focus.
            Escena e;
            e.mostrar();
            acabar();
            mirarAmbos(e.ventana.get(), QStringLiteral("editor-vacio-video"), conTinta(e.ventana.get(), e.vista.get()));
        }
        {
            VistaVideo::Entrada entrada;
            entrada.paraImagen = true;
            Escena e(entrada);
            e.mostrar();
            acabar();
            QCOMPARE(e.vista->textoMarca(), QStringLiteral("Arrastra una imagen aquí"));
            mirarAmbos(e.ventana.get(), QStringLiteral("editor-vacio-foto"), conTinta(e.ventana.get(), e.vista.get()));
            QMimeData* datos = datosDe({archivo(QStringLiteral("foto.png"))});
            // Enters the drag without a matching leave, so the view is still in its hover state
            // when the pictures are taken. The data is deleted only after that.
            QDragEnterEvent entra(QPoint(100, 100), Qt::CopyAction, datos, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(e.vista.get(), &entra);
            acabar();
            mirarAmbos(e.ventana.get(), QStringLiteral("editor-vacio-encima"), conTinta(e.ventana.get(), e.vista.get()));
            delete datos;
        }
        {
            Escena e;
            e.sesion().ponerEstado(EdicionVideo::Estado::error(
                QStringLiteral("No pude abrir «viaje.mov»: el archivo no tiene vídeo ni sonido que pueda leer.")));
            e.mostrar();
            acabar();
            mirarAmbos(e.ventana.get(), QStringLiteral("editor-error"), conTinta(e.ventana.get(), e.vista.get()));
        }
        {
            Escena e;
            // Loading shows its own mark only while the session has not been visible; with true
            // here the editor layout would be captured instead, as the rows of contenidoPorEstado
            // show.
            e.sesion().ponerVisible(false);
            e.sesion().ponerEstado(EdicionVideo::Estado::cargando(QStringLiteral("Abriendo el vídeo…")));
            e.mostrar();
            acabar();
            mirarAmbos(e.ventana.get(), QStringLiteral("editor-cargando"), conTinta(e.ventana.get(), e.vista.get()));
        }
        {
            Escena e;
            e.listo();
            // The busy text is set on top of a ready session, so the capture shows the editor at
            // work and not the loading screen.
            e.sesion().ponerTrabajando(QStringLiteral("Escuchando el vídeo…"));
            e.mostrar();
            acabar();
            mirarAmbos(e.ventana.get(), QStringLiteral("editor-video"), conTinta(e.ventana.get(), e.vista->visor()));
        }
        {
            Escena e;
            e.sesion().ponerEsImagen(true);
            e.listo();
            e.sesion().ponerHerramienta(Herramienta::luz);
            e.mostrar();
            acabar();
            mirarAmbos(e.ventana.get(), QStringLiteral("editor-foto"), conTinta(e.ventana.get(), e.vista->visor()));
        }
        {
            Escena e;
            e.listo();
            // Both sizes shrink before anything is shown, so the first layout is already the
            // narrow one. The ink is then looked for in the toolbar rather than in the viewer.
            e.ventana->resize(900, 700);
            e.vista->resize(900, 700);
            e.mostrar();
            acabar();
            mirarAmbos(e.ventana.get(), QStringLiteral("editor-estrecho"), conTinta(e.ventana.get(), e.vista->barra()));
        }
    }

    // In these rows visible changes the answer only for cargando: a first load shows the loading
    // mark, while a load on an edit already on screen keeps the editor. An error takes the place
    // of the editor either way.
    void contenidoPorEstado_data()
    {
        QTest::addColumn<Caso>("caso");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<Contenido>("esperado");
        QTest::newRow("cargando sin mostrar") << Caso::cargando << false << Contenido::carga;
        QTest::newRow("cargando ya mostrado") << Caso::cargando << true << Contenido::editor;
        QTest::newRow("error") << Caso::error << false << Contenido::error;
        QTest::newRow("error mostrado") << Caso::error << true << Contenido::error;
        QTest::newRow("vacío") << Caso::vacio << false << Contenido::vacio;
        QTest::newRow("listo") << Caso::listo << true << Contenido::editor;
        QTest::newRow("listo sin visible") << Caso::listo << false << Contenido::editor;
    }
    void contenidoPorEstado()
    {
        QFETCH(Caso, caso);
        QFETCH(bool, visible);
        QFETCH(Contenido, esperado);
        // The rule is checked twice: here as a plain function of state and visibility, and below
        // through a live view, which also has to be notified of both changes.
        QCOMPARE(VistaVideo::calcularContenido(estadoDe(caso), visible), esperado);
        // The view follows the session's signals to the same answer.
        Escena e;
        e.sesion().ponerVisible(visible);
        e.sesion().ponerEstado(estadoDe(caso));
        QCOMPARE(e.vista->contenido(), esperado);
        if (esperado == Contenido::carga)
            QCOMPARE(e.vista->textoMarca(), QStringLiteral("Abriendo el vídeo…"));
        if (esperado == Contenido::error)
            QCOMPARE(e.vista->textoError(), QStringLiteral("No pude abrir el archivo."));
    }

    // With no ready edit, a picture or a video opens as the subject. On a ready one the kind of
    // file decides: video goes in as a clip, a picture as an overlay, sound as music. Sound alone
    // cannot start an edit.
    void soltarDecide_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<Caso>("caso");
        QTest::addColumn<int>("accion");  // -1: not handled
        QTest::addColumn<QUrl>("url");
        const QUrl foto = archivo(QStringLiteral("foto.png"));
        const QUrl otra = archivo(QStringLiteral("otra.jpg"));
        const QUrl video = archivo(QStringLiteral("clip.mp4"));
        const QUrl sonido = archivo(QStringLiteral("cancion.m4a"));
        const QUrl raro = archivo(QStringLiteral("notas.xyz"));
        QTest::newRow("imagen en vacío abre") << QList<QUrl>{foto} << Caso::vacio << int(Accion::abrir) << foto;
        QTest::newRow("imagen mientras carga abre") << QList<QUrl>{foto} << Caso::cargando << int(Accion::abrir) << foto;
        QTest::newRow("vídeo tras un error abre") << QList<QUrl>{video} << Caso::error << int(Accion::abrir) << video;
        QTest::newRow("vídeo en listo va al final") << QList<QUrl>{video} << Caso::listo << int(Accion::agregarClip) << video;
        QTest::newRow("imagen en listo se superpone") << QList<QUrl>{foto} << Caso::listo << int(Accion::agregarImagen) << foto;
        // The first URL that fits the state wins and the rest are left out, so otra.jpg has no
        // effect here.
        QTest::newRow("varias imágenes: solo la primera") << QList<QUrl>{foto, otra} << Caso::listo << int(Accion::agregarImagen) << foto;
        QTest::newRow("sonido en listo es música") << QList<QUrl>{sonido} << Caso::listo << int(Accion::agregarMusica) << sonido;
        QTest::newRow("sonido en vacío no") << QList<QUrl>{sonido} << Caso::vacio << -1 << QUrl();
        // The sound comes first in the list but has no use on an empty session, so the search goes
        // on and reaches the video. Stopping at the first known type would refuse this drop.
        QTest::newRow("sonido en vacío cede al vídeo") << QList<QUrl>{sonido, video} << Caso::vacio << int(Accion::abrir) << video;
        QTest::newRow("tipo desconocido se salta") << QList<QUrl>{raro, foto} << Caso::vacio << int(Accion::abrir) << foto;
        QTest::newRow("solo desconocidos") << QList<QUrl>{raro} << Caso::listo << -1 << QUrl();
        // The name ends in .mp4 like the video that opens in other rows, so the refusal comes from
        // the URL not being a local file.
        QTest::newRow("una dirección web no") << QList<QUrl>{QUrl(QStringLiteral("https://ejemplo.com/a.mp4"))} << Caso::vacio << -1 << QUrl();
    }
    void soltarDecide()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(Caso, caso);
        QFETCH(int, accion);
        QFETCH(QUrl, url);
        const auto d = VistaVideo::decidirSoltar(urls, caso);
        // The action travels as an int so that -1 can stand for an empty answer. This relies on
        // the enumerators being zero or more.
        QCOMPARE(d.has_value(), accion >= 0);
        if (d) {
            QCOMPARE(int(d->accion), accion);
            QCOMPARE(d->url, url);
        }
    }

    // Several images on a ready session: one overlay, for the first, and the images panel.
    void soltarImagenesEnListo()
    {
        Escena e;
        e.listo();
        e.reproductor->ponerTiempo(2);
        // The drop counts as handled although b.png goes unused; the single overlay on the next
        // line shows that it was left out.
        QVERIFY(e.vista->soltar({archivo(QStringLiteral("a.png")), archivo(QStringLiteral("b.png"))}));
        QCOMPARE(e.sesion().superpuestos().size(), 1);
        // Kept with the creation under its own name: clearing the folder it came from loses nothing.
        const QString guardada = e.sesion().superpuestos().first().tipo.url.toLocalFile();
        QCOMPARE(QFileInfo(guardada).fileName(), QStringLiteral("a.png"));
        // The slash is added so that a sibling folder whose name merely begins with the same
        // characters does not pass as the creation's folder.
        QVERIFY2(guardada.startsWith(e.galeria->carpeta(*e.sesion().creacionID()) + QStringLiteral("/")), qPrintable(guardada));
        QVERIFY(!QImage(guardada).isNull());
        // An equal size shows that the kept copy was not scaled down on its way in.
        QCOMPARE(QImage(guardada).size(), QImage(archivo(QStringLiteral("a.png")).toLocalFile()).size());
        QCOMPARE(e.sesion().herramienta(), Herramienta::imagenes);
        // Named after the picture's file.
        QCOMPARE(e.sesion().nombres().last(), QStringLiteral("Añadir a"));
    }

    // An audio file on an empty session: nothing happens and the drop is refused.
    void soltarSonidoEnVacio()
    {
        Escena e;
        e.mostrar();
        QVERIFY(!e.vista->soltar({archivo(QStringLiteral("cancion.m4a"))}));
        QCOMPARE(e.sesion().estado().caso, Caso::vacio);
        QVERIFY(e.sesion().pasos().isEmpty());
    }

    // "Suéltalo" while files hover, back when they leave.
    void encimaCambiaElTexto()
    {
        Escena e;
        e.mostrar();
        QCOMPARE(e.vista->textoMarca(), QStringLiteral("Arrastra un vídeo o una imagen aquí"));
        QMimeData* datos = datosDe({archivo(QStringLiteral("clip.mp4"))});
        QDragEnterEvent entra(QPoint(100, 100), Qt::CopyAction, datos, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.vista.get(), &entra);
        // Qt sends the later move and drop events only to a widget that accepted the enter event,
        // so without this the text could change and the drop still never arrive.
        QVERIFY(entra.isAccepted());
        QVERIFY(e.vista->encima());
        QCOMPARE(e.vista->textoMarca(), QStringLiteral("Suéltalo"));
        capturarAmbos(e.vista.get(), QStringLiteral("editor-soltar-encima"));
        QDragLeaveEvent sale;
        QApplication::sendEvent(e.vista.get(), &sale);
        QVERIFY(!e.vista->encima());
        QCOMPARE(e.vista->textoMarca(), QStringLiteral("Arrastra un vídeo o una imagen aquí"));
        delete datos;
    }

    // The edit is written 1.5 s after the last change of its hash, once per burst; a tab closed
    // (or an app quitting) sooner writes it at once.
    void guardadoAutomatico_data()
    {
        // Times are in milliseconds from the start, and have to be multiples of 100 up to 5000
        // because the test compares them with a loop counter that moves in such steps.
        QTest::addColumn<QList<int>>("cambiosMs");  // when each change is made, from the start
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("cerrarMs");  // -1: the view stays
        QTest::addColumn<QList<int>>("guardadosMs");
        QTest::newRow("un cambio") << QList<int>{0} << true << -1 << QList<int>{1500};
        // Each change restarts the wait, so the changes at 0 and 400 save nothing by themselves
        // and the one at 900 gives 900 + 1500 = 2400.
        QTest::newRow("tres en un segundo, una vez") << QList<int>{0, 400, 900} << true << -1 << QList<int>{2400};
        // The first wait ends at 1500, before the change at 2000, so the second burst gets its own
        // save at 2000 + 1500 = 3500.
        QTest::newRow("dos ráfagas") << QList<int>{0, 2000} << true << -1 << QList<int>{1500, 3500};
        QTest::newRow("sin mostrar, nada") << QList<int>{0} << false << -1 << QList<int>{};
        QTest::newRow("cerrar antes guarda ya") << QList<int>{0} << true << 600 << QList<int>{600};
        // The save at 1500 leaves nothing pending, so closing at 2000 must not add a second entry.
        QTest::newRow("cerrar sin pendiente no") << QList<int>{0} << true << 2000 << QList<int>{1500};
    }
    void guardadoAutomatico()
    {
        QFETCH(QList<int>, cambiosMs);
        QFETCH(bool, visible);
        QFETCH(int, cerrarMs);
        QFETCH(QList<int>, guardadosMs);
        Escena e;
        e.listo();
        e.sesion().ponerVisible(visible);
        e.reloj.avanzar(5s);  // whatever opening scheduled is done
        QList<int> guardados;
        // Taken after the settling advance, so recorded times count from zero like those in the
        // table. The signal is connected afterwards too, which keeps saves caused by the setup out
        // of the list.
        const qint64 inicio = e.reloj.monotono().count();
        // The gallery's change signal stands in for a write. The clock is read inside the handler,
        // so the list holds the virtual moment of each save.
        QObject::connect(e.galeria.get(), &Galeria::creacionesCambio, e.galeria.get(),
                         [&] { guardados.append(int(e.reloj.monotono().count() - inicio)); });
        int cambio = 0;
        // Within a step the change comes first, then the closing, then the clock. A change at 0 is
        // therefore waiting before time moves, and its save falls due during the advance from 1400
        // to 1500.
        for (int ms = 0; ms <= 5000; ms += 100) {
            if (cambio < cambiosMs.size() && cambiosMs[cambio] == ms) {
                // The end of the first piece moves to 3.9, then 3.8, then 3.7. The values have to
                // differ, because the wait starts from a change of the edit's hash and repeating a
                // cut would not alter it.
                e.sesion().recortarPieza(e.sesion().piezas().first().id, std::nullopt, 3.9 - 0.1 * cambio);
                ++cambio;
            }
            if (ms == cerrarMs) {
                // Closing as a tab does is what writes the pending edit, so it happens before the
                // view is destroyed. With the view gone, the loop stops.
                QVERIFY(cerrarComoPestana(e.vista.get()));
                e.vista.reset();
            }
            if (!e.vista)
                break;
            e.reloj.avanzar(100ms);
        }
        QCOMPARE(guardados, guardadosMs);
    }

    // The undo state follows the front tab only, and the request box only while it holds text.
    void estadoDeshacer()
    {
        Escena e;
        e.listo();
        e.reproductor->ponerTiempo(2);
        // The playhead is at 2, inside the piece 0-4, so there is something to divide and one step
        // enters the undo history.
        e.sesion().dividirEnCursor();
        auto d = e.vista->deshacerVideo();
        QVERIFY(d);
        QVERIFY(d->puedeDeshacer);
        QVERIFY(!d->puedeRehacer);
        QCOMPARE(d->nombreDeshacer, QStringLiteral("Dividir"));
        QCOMPARE(ComandosDeshacer::calcular(d).deshacer.titulo, QStringLiteral("Deshacer Dividir"));
        d->deshacer();
        // The value returned earlier is a snapshot. It is fetched again after undoing, since the
        // old copy would still say that undo is possible.
        d = e.vista->deshacerVideo();
        QVERIFY(!d->puedeDeshacer);
        QCOMPARE(d->nombreRehacer, QStringLiteral("Dividir"));
        QCOMPARE(ComandosDeshacer::calcular(d).rehacer.titulo, QStringLiteral("Rehacer Dividir"));
        QVERIFY(!ComandosDeshacer::calcular(d).deshacer.activo);

        // The flag alone is not enough: with an empty box Ctrl+Z should still reach the video. The
        // next lines add text, which turns escribiendo on, and then drop the flag, which turns it
        // off with the text still there.
        e.vista->ponerEscribiendo(true);
        QVERIFY(!e.vista->deshacerVideo()->escribiendo);
        e.vista->ponerPedido(QStringLiteral("quita el final"));
        QVERIFY(e.vista->deshacerVideo()->escribiendo);
        e.vista->ponerEscribiendo(false);
        QVERIFY(!e.vista->deshacerVideo()->escribiendo);

        e.activa = false;
        e.vista->revisarActiva();
        QVERIFY(!e.vista->deshacerVideo());
    }

    // Sending takes the box's text and files, empties the box, and hands both to the session.
    void enviarVaciaLaCaja()
    {
        Escena e;
        e.listo();
        // The spy is in place before the text is set, so it counts two changes: one when the
        // request is put in and one when sending empties it.
        QSignalSpy pedido(e.vista.get(), &VistaVideo::pedidoCambio);
        e.vista->ponerPedido(QStringLiteral("  quita los primeros 2 segundos "));
        e.vista->ponerAdjuntos({archivo(QStringLiteral("logo.png"))});
        e.vista->enviar();
        QCOMPARE(e.vista->pedido(), QString());
        QVERIFY(e.vista->adjuntos().isEmpty());
        QCOMPARE(pedido.size(), 2);
        QCOMPARE(e.sesion().pasos().size(), 1);
        // The request was typed with spaces at both ends and is stored trimmed.
        QCOMPARE(e.sesion().pasos().first().pedido, QStringLiteral("quita los primeros 2 segundos"));
        QCOMPARE(e.sesion().pasos().first().adjuntos, QList<QUrl>{archivo(QStringLiteral("logo.png"))});
    }

    void titulosDelMenu_data()
    {
        QTest::addColumn<bool>("hay");
        QTest::addColumn<bool>("escribiendo");
        QTest::addColumn<bool>("puedeDeshacer");
        QTest::addColumn<bool>("puedeRehacer");
        QTest::addColumn<QString>("nombreDeshacer");
        QTest::addColumn<QString>("nombreRehacer");
        QTest::addColumn<QString>("deshacer");
        QTest::addColumn<bool>("deshacerActivo");
        QTest::addColumn<QString>("rehacer");
        QTest::addColumn<bool>("rehacerActivo");
        QTest::addColumn<bool>("alVideo");
        // With no editor in front, and in the next row while a request is being typed, the titles
        // stay plain and enabled and alVideo is false. The commands then belong to the text, and
        // the video's step names and history do not count.
        QTest::newRow("sin editor delante") << false << false << false << false << "" << "" << "Deshacer" << true << "Rehacer" << true << false;
        QTest::newRow("escribiendo un pedido") << true << true << true << true << "Quitar" << "Dividir" << "Deshacer" << true << "Rehacer" << true << false;
        QTest::newRow("con nombres") << true << false << true << true << "Quitar" << "Dividir" << "Deshacer Quitar" << true << "Rehacer Dividir" << true << true;
        // A name is ignored when there is nothing to undo: Quitar is given, yet the title is plain
        // and disabled.
        QTest::newRow("historia vacía") << true << false << false << false << "Quitar" << "" << "Deshacer" << false << "Rehacer" << false << true;
        QTest::newRow("sin nombre") << true << false << true << false << "" << "" << "Deshacer" << true << "Rehacer" << false << true;
    }
    void titulosDelMenu()
    {
        QFETCH(bool, hay);
        QFETCH(bool, escribiendo);
        QFETCH(bool, puedeDeshacer);
        QFETCH(bool, puedeRehacer);
        QFETCH(QString, nombreDeshacer);
        QFETCH(QString, nombreRehacer);
        // Left empty unless hay is set, which is how calcular() learns that no editor is in front.
        // When it is filled, its last two members stay empty because only titles and flags are
        // computed.
        std::optional<DeshacerVideo> d;
        if (hay)
            d = DeshacerVideo{escribiendo, puedeDeshacer, puedeRehacer, nombreDeshacer, nombreRehacer, {}, {}};
        const auto e = ComandosDeshacer::calcular(d);
        QTEST(e.deshacer.titulo, "deshacer");
        QTEST(e.deshacer.activo, "deshacerActivo");
        QTEST(e.rehacer.titulo, "rehacer");
        QTEST(e.rehacer.activo, "rehacerActivo");
        QTEST(e.alVideo, "alVideo");
    }

    // The menu item of a window follows the front editor of that window.
    void menuSigueAlEditor()
    {
        QMenu menu;
        // The menu is declared first, so it outlives the commands built on it.
        ComandosDeshacer comandos(&menu);
        Escena e;
        e.listo();
        e.activar();
        e.reproductor->ponerTiempo(2);
        e.sesion().dividirEnCursor();
        // Runs pending events before the text is read, so an update that waits for the event loop
        // has arrived by then.
        QCoreApplication::processEvents();
        QCOMPARE(comandos.accionDeshacer()->text(), QStringLiteral("Deshacer Dividir"));
        comandos.accionDeshacer()->trigger();
        QVERIFY(e.sesion().historial().isEmpty());
        QCOMPARE(comandos.accionRehacer()->text(), QStringLiteral("Rehacer Dividir"));
        QVERIFY(!comandos.accionDeshacer()->isEnabled());
        e.activa = false;
        e.vista->revisarActiva();
        QCoreApplication::processEvents();
        QCOMPARE(comandos.accionDeshacer()->text(), QStringLiteral("Deshacer"));
        // Enabled although no video can be undone: this is the state of the row "sin editor
        // delante", in which the command serves text fields.
        QVERIFY(comandos.accionDeshacer()->isEnabled());
    }

    // A cut typed in the request box, undone and redone with Ctrl+Z and Ctrl+Shift+Z on the window,
    // before the adjustment is asked for or while its question waits: the cut is back, so «un poco
    // más» adjusts it, through the option the user clicks.
    void ajusteTrasDeshacerConTeclas()
    {
        ServicioFalso servicio;
        servicio.responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
            // The two options come back almost level, 0.4 against 0.35, with a confidence of 0.3.
            // The test needs an unclear answer, since it goes on to expect a question instead of
            // an adjustment made straight away.
            const QJsonObject q{{QStringLiteral("probabilities"),
                                 QJsonObject{{QStringLiteral("mas"), 0.4}, {QStringLiteral("menos"), 0.35}}},
                                {QStringLiteral("confidence"), 0.3}};
            return ServicioFalso::texto(
                QJsonDocument(QJsonObject{{QStringLiteral("answers"), QJsonObject{{QStringLiteral("q"), q}}}})
                    .toJson(QJsonDocument::Compact),
                200, "application/json");
        });
        // Runs the same story twice in fresh editors: undo and redo happen before the adjustment
        // is requested, then while its question is waiting.
        for (const bool antesDePreguntar : {true, false}) {
            EditorConMenu m;
            m.abrir();
            m.sesion().ponerLlave(QStringLiteral("tv_llave"));
            const auto escribir = [&m](const QString& pedido) {
                m.panel->caja()->setFocus();
                QTest::keyClicks(m.panel->caja(), pedido);
                QTest::keyClick(m.panel->caja(), Qt::Key_Return);
                // Checks the last step's text as well as its type. On the second request the first
                // one's step is already finished, so a test of the type alone could pass before
                // the new step exists.
                QTRY_VERIFY_WITH_TIMEOUT(!m.sesion().pasos().isEmpty() && m.sesion().pasos().last().pedido == pedido
                                             && m.sesion().pasos().last().tipo != EdicionVideo::Paso::Tipo::pensando,
                                         20000);
            };
            // Goes through the keyboard, with focus in the empty box. Waiting for 0-10 in between
            // proves that the undo took place; without it the final 0-1 3-10 would also match if
            // neither key had done anything.
            const auto deshacerYRehacer = [&m] {
                m.panel->caja()->setFocus();
                QTest::keyClick(m.teclado(), Qt::Key_Z, Qt::ControlModifier);
                QTRY_COMPARE(escribirPiezas(m.sesion().piezas()), QStringLiteral("0-10"));
                QTest::keyClick(m.teclado(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                QTRY_COMPARE(escribirPiezas(m.sesion().piezas()), QStringLiteral("0-1 3-10"));
            };
            escribir(QStringLiteral("quita del 0:01 al 0:03"));
            QCOMPARE(escribirPiezas(m.sesion().piezas()), QStringLiteral("0-1 3-10"));
            if (antesDePreguntar)
                deshacerYRehacer();
            // Typed without the accent, as a hurried user does.
            escribir(QStringLiteral("un poco mas"));
            QCOMPARE(m.sesion().pasos().last().texto, QStringLiteral("¿Cómo lo ajusto?"));
            if (!antesDePreguntar)
                deshacerYRehacer();
            // The step can be in the session before the panel has drawn its row, so the option is
            // waited for before it is clicked.
            QTRY_VERIFY(!m.panel->filas().isEmpty() && !m.panel->filas().last()->opciones().isEmpty());
            BotonTavro* mas = m.panel->filas().last()->opciones().first();
            QTest::mouseClick(mas, Qt::LeftButton, {}, mas->rect().center());
            QTRY_VERIFY_WITH_TIMEOUT(m.sesion().pasos().last().tipo == EdicionVideo::Paso::Tipo::hecho, 20000);
            QVERIFY2(m.sesion().pasos().last().texto.startsWith(QStringLiteral("Un poco más: quité ")),
                     qPrintable(m.sesion().pasos().last().texto));
            // The adjustment leaves a single entry in the history, so the cut and its adjustment
            // are undone together.
            QCOMPARE(m.sesion().historial().size(), 1);
        }
    }

    // Ctrl+Z and Ctrl+Shift+Z typed into the window: with the request box focused but empty they
    // undo and redo the video's change; with text in the box they undo the typing, not the video.
    void deshacerConTeclas_data()
    {
        QTest::addColumn<QString>("escrito");
        QTest::newRow("caja vacía: el vídeo") << QString();
        QTest::newRow("caja con texto: lo escrito") << QStringLiteral("quita");
    }
    void deshacerConTeclas()
    {
        QFETCH(QString, escrito);
        EditorConMenu m;
        m.abrir();
        m.reproductor->ponerTiempo(2);
        m.sesion().dividirEnCursor();
        QCOMPARE(m.sesion().historial().size(), 1);
        m.panel->caja()->setFocus();
        QTRY_VERIFY(m.panel->caja()->hasFocus());
        if (!escrito.isEmpty()) {
            // Letters are sent to the window one by one, as a user's keys would be, and not to the
            // box directly. The conversion limits the data rows to Latin-1 characters.
            for (QChar letra : escrito)
                QTest::keyClick(m.teclado(), letra.toLatin1());
            QCOMPARE(m.panel->caja()->toPlainText(), escrito);
        }
        QTest::keyClick(m.teclado(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        if (escrito.isEmpty()) {
            QVERIFY(m.sesion().historial().isEmpty());
            QCOMPARE(m.vista->deshacerVideo()->nombreRehacer, QStringLiteral("Dividir"));
            QTest::keyClick(m.teclado(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QCoreApplication::processEvents();
            QCOMPARE(m.sesion().historial().size(), 1);
            QCOMPARE(m.vista->deshacerVideo()->nombreDeshacer, QStringLiteral("Dividir"));
        } else {
            // Asks only that the text changed, because how much typing one undo removes is up to
            // the text box.
            QVERIFY(m.panel->caja()->toPlainText() != escrito);
            QCOMPARE(m.sesion().historial().size(), 1);
            // Had the key reached the video, the division would now be waiting to be redone.
            QVERIFY(!m.vista->deshacerVideo()->puedeRehacer);
        }
        QVERIFY(m.panel->caja()->hasFocus());
    }

    // Return is the send button's key for the whole window: with the focus away from the box it
    // sends what was typed, and with nothing typed it sends nothing.
    void enviarConReturn_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<int>("pasos");
        QTest::newRow("con texto") << QStringLiteral("Silencia el final") << 1;
        QTest::newRow("sin nada") << QString() << 0;
    }
    void enviarConReturn()
    {
        QFETCH(QString, pedido);
        QFETCH(int, pasos);
        EditorConMenu m;
        m.abrir();
        m.vista->ponerPedido(pedido);
        // Takes the focus off the box, so Return has to be handled by the window. Otherwise the
        // box's own handling of the key could hide a missing shortcut.
        if (QWidget* foco = QApplication::focusWidget())
            foco->clearFocus();
        QTest::keyClick(m.teclado(), Qt::Key_Return);
        QCOMPARE(m.sesion().pasos().size(), pasos);
        QCOMPARE(m.vista->pedido(), QString());
    }

    // Controls hidden behind the error notice, the loading mark or the drop zone release the
    // player keys: space plays nothing unseen; back in the editor it plays again.
    void teclasConControlesOcultos_data()
    {
        QTest::addColumn<Caso>("caso");
        QTest::newRow("error") << Caso::error;
        QTest::newRow("cargando") << Caso::cargando;
        QTest::newRow("vacío") << Caso::vacio;
    }
    void teclasConControlesOcultos()
    {
        QFETCH(Caso, caso);
        Escena e;
        e.listo();
        e.activar();
        QCOMPARE(edicionTeclado(), &e.sesion());
        // A load keeps the editor on screen once the session is visible, so the controls would
        // stay up. The other two cases hide them without this.
        if (caso == Caso::cargando)
            e.sesion().ponerVisible(false);
        e.sesion().ponerEstado(estadoDe(caso));
        QVERIFY(!e.vista->visor()->controles()->isVisible());
        QCOMPARE(edicionTeclado(), nullptr);
        // No button may take the space instead.
        if (QWidget* foco = QApplication::focusWidget())
            foco->clearFocus();
        // Sent to the native window, from where Qt picks the receiver, so the key passes through
        // the same filters as a real one.
        QTest::keyClick(e.ventana->windowHandle(), Qt::Key_Space);
        QCOMPARE(e.reproductor->rate, 0.0);

        // Set again because the loading case turned it off. The rest checks that the keys return
        // with the controls, not merely that they were released.
        e.sesion().ponerVisible(true);
        e.sesion().ponerEstado(EdicionVideo::Estado::listo());
        QVERIFY(e.vista->visor()->controles()->isVisible());
        QCOMPARE(edicionTeclado(), &e.sesion());
        if (QWidget* foco = QApplication::focusWidget())
            foco->clearFocus();
        QTest::keyClick(e.ventana->windowHandle(), Qt::Key_Space);
        QCOMPARE(e.reproductor->rate, 1.0);
    }

    // An edit left without pieces shows "No hay vídeo." in the frame instead of the last picture;
    // a piece brings the picture back.
    void edicionVaciaEnElVisor()
    {
        Escena e;
        e.listo();
        e.mostrar();
        QVERIFY(QTest::qWaitForWindowExposed(e.ventana.get()));
        Visor* visor = e.vista->visor();
        QVERIFY(!visor->vacio());
        QVERIFY(!visor->marcaVacia()->isVisible());
        QVERIFY(visor->superficie()->isVisible());

        // Only the pieces go; the session stays ready, so the editor layout remains and it is the
        // viewer that has to change what it shows.
        e.sesion().ponerPiezas({});
        QVERIFY(visor->vacio());
        QVERIFY(visor->marcaVacia()->isVisible());
        QVERIFY(!visor->superficie()->isVisible());
        QCOMPARE(visor->marcaVacia()->texto(), QStringLiteral("No hay vídeo."));
        // The mark fills the whole frame in the frame's own coordinates, so no strip of the last
        // picture can be left around it.
        QCOMPARE(visor->marcaVacia()->geometry(), visor->marco()->rect());
        // Drawn in the frame, in both appearances: the mark leaves ink over the frame's own fill.
        for (bool oscuro : {false, true}) {
            Apariencia::actual().forzar(oscuro);
            QCoreApplication::processEvents();
            const QImage foto = visor->marco()->grab().toImage();
            // Takes the fill from the top centre, four pixels down, away from the middle half of
            // the picture where the mark's ink is counted.
            const QColor fondo = foto.pixelColor(foto.width() / 2, 4);
            int tinta = 0;
            for (int y = foto.height() / 4; y < foto.height() * 3 / 4; ++y)
                for (int x = foto.width() / 4; x < foto.width() * 3 / 4; ++x) {
                    const QColor c = foto.pixelColor(x, y);
                    // Adds at most one per pixel: the comparison is evaluated after the sum of the
                    // three differences, and its result is what is added. A pixel 10 away in each
                    // channel gives 30 and counts; one 8 away in each gives 24 and does not.
                    tinta += std::abs(c.red() - fondo.red()) + std::abs(c.green() - fondo.green())
                                   + std::abs(c.blue() - fondo.blue()) > 24;
                }
            QVERIFY2(tinta > 200, qPrintable(QString::number(tinta)));
        }
        // Hands the appearance back to the system. The forced value is shared by the process, so
        // later tests would otherwise inherit the dark one.
        Apariencia::actual().forzar(std::nullopt);

        e.sesion().ponerPiezas(leerPiezas(QStringLiteral("0-4")));
        QVERIFY(!visor->vacio());
        QVERIFY(!visor->marcaVacia()->isVisible());
        QVERIFY(visor->superficie()->isVisible());
    }

    // A tab reopened with a deleted creation and no file forgets it once and shows the drop zone.
    void creacionBorrada()
    {
        VistaVideo::Entrada entrada;
        // A fresh ID that this gallery has never stored, which is what a tab finds when its
        // creation was deleted.
        entrada.creacion = QUuid::createUuid();
        Escena e(entrada);
        e.mostrar();
        // Hiding and showing makes the view go through its show handling again. The list below
        // must still hold one entry, so the creation is not reported as forgotten a second time.
        e.vista->hide();
        e.vista->show();
        QCOMPARE(e.creados, (QList<std::optional<QUuid>>{std::nullopt}));
        QCOMPARE(e.vista->contenido(), Contenido::vacio);
    }

    void tituloDeLaPestana_data()
    {
        QTest::addColumn<bool>("esImagen");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("foto") << true << QStringLiteral("Imagen · Atardecer");
        QTest::newRow("vídeo") << false << QStringLiteral("Vídeo · Atardecer");
    }
    void tituloDeLaPestana()
    {
        QFETCH(bool, esImagen);
        QFETCH(QString, titulo);
        Escena e;
        // The kind is set before the name because the title is built from both. The list at the
        // end has exactly two entries, so setting the kind alone reports no title.
        e.sesion().ponerEsImagen(esImagen);
        e.sesion().ponerNombre(QStringLiteral("Atardecer"));
        e.sesion().ponerNombre(std::nullopt);
        QCOMPARE(e.nombres, (QList<std::optional<QString>>{titulo, std::nullopt}));
    }

    // Delete removes the selection through the session's own calls; the last piece stays.
    void borrarSeleccion()
    {
        Escena e;
        e.listo();
        const QUuid primera = e.sesion().piezas().first().id;
        e.sesion().ponerSeleccion(Seleccion{Seleccion::Caso::pieza, primera});
        // Two pieces are left by listo(), so this removal goes through and leaves one. The second
        // attempt selects that last piece and must change nothing.
        e.vista->borrarSeleccion();
        QCOMPARE(e.sesion().piezas().size(), 1);
        QCOMPARE(e.sesion().nombres().last(), QStringLiteral("Quitar"));
        e.sesion().ponerSeleccion(Seleccion{Seleccion::Caso::pieza, e.sesion().piezas().first().id});
        e.vista->borrarSeleccion();
        QCOMPARE(e.sesion().piezas().size(), 1);
        // Outside the editor layout the command does nothing.
        e.sesion().ponerEstado(EdicionVideo::Estado::vacio());
        // The overlay is added to a session that is no longer in the editor layout, and its ID is
        // used to check that the command left it in place.
        const QUuid id = e.sesion().agregarSuperpuesto(Superpuesto::Tipo::deImagen(archivo(QStringLiteral("a.png"))), 0, 1);
        e.vista->borrarSeleccion();
        QVERIFY(EdicionVideo::buscarPorId(id, e.sesion().superpuestos()));
    }

    void decisionDeTeclas_data()
    {
        QTest::addColumn<bool>("sesion");
        QTest::addColumn<bool>("ventanaActiva");
        QTest::addColumn<bool>("texto");
        QTest::addColumn<int>("modificadores");
        QTest::addColumn<bool>("mayus");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<Decision>("esperada");
        const int nada = int(Qt::NoModifier);
        QTest::newRow("espacio") << true << true << false << nada << false << int(Qt::Key_Space) << Decision::reproducirPausar;
        QTest::newRow("izquierda") << true << true << false << nada << false << int(Qt::Key_Left) << Decision::atras;
        // Qt can mark arrow keys with KeypadModifier, as it does on macOS, so this modifier must
        // not block the key the way Shift, Control, Alt and Meta do.
        QTest::newRow("derecha con teclado numérico") << true << true << false << int(Qt::KeypadModifier) << false << int(Qt::Key_Right) << Decision::adelante;
        QTest::newRow("otra tecla") << true << true << false << nada << false << int(Qt::Key_A) << Decision::pasar;
        QTest::newRow("sin sesión") << false << true << false << nada << false << int(Qt::Key_Space) << Decision::pasar;
        QTest::newRow("otra ventana") << true << false << false << nada << false << int(Qt::Key_Space) << Decision::pasar;
        QTest::newRow("escribiendo") << true << true << true << nada << false << int(Qt::Key_Space) << Decision::pasar;
        QTest::newRow("mayúsculas") << true << true << false << int(Qt::ShiftModifier) << false << int(Qt::Key_Right) << Decision::pasar;
        QTest::newRow("control") << true << true << false << int(Qt::ControlModifier) << false << int(Qt::Key_Left) << Decision::pasar;
        QTest::newRow("alt") << true << true << false << int(Qt::AltModifier) << false << int(Qt::Key_Space) << Decision::pasar;
        QTest::newRow("meta") << true << true << false << int(Qt::MetaModifier) << false << int(Qt::Key_Space) << Decision::pasar;
        // Caps Lock comes in as a flag of its own, since Qt's modifiers do not include it. Here it
        // is the one difference from the first row, and it is enough to let the key pass.
        QTest::newRow("bloqueo de mayúsculas") << true << true << false << nada << true << int(Qt::Key_Space) << Decision::pasar;
    }
    void decisionDeTeclas()
    {
        QFETCH(bool, sesion);
        QFETCH(bool, ventanaActiva);
        QFETCH(bool, texto);
        QFETCH(int, modificadores);
        QFETCH(bool, mayus);
        QFETCH(int, tecla);
        TecladoReproductor::Contexto c;
        c.haySesion = sesion;
        // True in each row; what varies is whether that window is the active one.
        c.hayVentana = true;
        c.ventanaActiva = ventanaActiva;
        c.editaTexto = texto;
        c.modificadores = Qt::KeyboardModifiers(modificadores);
        c.bloqMayus = mayus;
        c.tecla = tecla;
        QTEST(TecladoReproductor::decidir(c), "esperada");
    }

    void efectoDeTeclas_data()
    {
        QTest::addColumn<double>("desdeFinal");  // seconds before the end of a 10 s edit
        QTest::addColumn<bool>("andando");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<double>("tiempo");
        QTest::addColumn<double>("tasa");
        // At 9.95 of 10 seconds the edit counts as finished, so space starts it over from 0. At
        // 9.8, in the next row, it plays on from where it is, so the limit lies between those two
        // distances.
        QTest::newRow("espacio 0.05 antes del final vuelve a 0") << 0.05 << false << int(Qt::Key_Space) << 0.0 << 1.0;
        QTest::newRow("espacio 0.2 antes sigue") << 0.2 << false << int(Qt::Key_Space) << 9.8 << 1.0;
        QTest::newRow("espacio pausa") << 5.0 << true << int(Qt::Key_Space) << 5.0 << 0.0;
        // From 9.6 a jump of one second would reach 10.6, so it stops at the end, 10. The last row
        // is the same at the other edge: 0.3 - 1 is below zero and becomes 0, with the rate kept.
        QTest::newRow("derecha 0.4 antes va al final") << 0.4 << false << int(Qt::Key_Right) << 10.0 << 0.0;
        QTest::newRow("izquierda en 0.3 va a 0") << 9.7 << true << int(Qt::Key_Left) << 0.0 << 1.0;
    }
    void efectoDeTeclas()
    {
        QFETCH(double, desdeFinal);
        QFETCH(bool, andando);
        QFETCH(int, tecla);
        Escena e;
        e.listo();
        // Turns the distance from the end into a position, 10 - 0.05 = 9.95 for the first row. The
        // 10 has to match the duration set by listo().
        e.reproductor->ponerTiempo(10 - desdeFinal);
        e.reproductor->ponerTasa(andando ? 1 : 0);
        if (tecla == Qt::Key_Space)
            TecladoReproductor::reproducirOPausar(e.sesion());
        else
            TecladoReproductor::saltar(e.sesion(), tecla == Qt::Key_Left ? -1 : 1);
        QTEST(e.reproductor->tiempo, "tiempo");
        QTEST(e.reproductor->rate, "tasa");
    }

    // The filter acts on the front editor's player only, and never while a text field has the keyboard.
    void filtroDeTeclas()
    {
        Escena e;
        e.listo();
        // A child of the window, which deletes it. It is created before the window is shown and so
        // appears together with it.
        auto* campo = new QLineEdit(e.ventana.get());
        campo->setGeometry(0, 0, 200, 30);
        e.activar();
        // Keys go where Qt delivers them: the focused widget, else the window.
        const auto destino = [&] { return QApplication::focusWidget() ? QApplication::focusWidget() : e.ventana.get(); };
        QCOMPARE(edicionTeclado(), &e.sesion());
        QTest::keyClick(destino(), Qt::Key_Space);
        QCOMPARE(e.reproductor->rate, 1.0);
        QTest::keyClick(destino(), Qt::Key_Right);
        // The playhead started at 0 and the scripted player does not move by itself, so the value
        // is exactly the one-second jump although the rate is 1.
        QCOMPARE(e.reproductor->tiempo, 1.0);
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_Space);
        // The space landed in the field as text, and the unchanged rate on the next line shows
        // that the player did not take it as well.
        QCOMPARE(campo->text(), QStringLiteral(" "));
        QCOMPARE(e.reproductor->rate, 1.0);
        // Another tab in front: the keys are released.
        e.activa = false;
        e.vista->revisarActiva();
        QCOMPARE(edicionTeclado(), nullptr);
        campo->clearFocus();
        QTest::keyClick(destino(), Qt::Key_Space);
        QCOMPARE(e.reproductor->rate, 1.0);
    }

    // A picture is read once and kept; a missing one is tried again later.
    // A file that is no picture, picked again and again in the open dialog, says why each time and
    // leaves nothing in the creations folder: not even a folder the gallery never lists.
    void fotoRotaNoDejaCarpeta_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("texto llamado jpg") << "foto.jpg" << QByteArray("hola, no soy una foto");
        QTest::newRow("png vacío") << "vacía 🎉.png" << QByteArray();
        // The length is given because the data contains zero bytes, at which a plain C string
        // would end. The literal is split after \x18 because the f that follows is also a
        // hexadecimal digit and would be read as part of the escape.
        QTest::newRow("heic sin imagen") << "IMG_0001.HEIC" << QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24);
    }
    void fotoRotaNoDejaCarpeta()
    {
        QFETCH(QString, nombre);
        QFETCH(QByteArray, bytes);
        // The bad file lives in a folder apart from the gallery's, so the check that the gallery
        // folder is empty is not disturbed by it.
        QTemporaryDir descargas;
        QFile archivo(descargas.filePath(nombre));
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.write(bytes);
        archivo.close();
        VistaVideo::Entrada entrada;
        entrada.paraImagen = true;
        Escena e(std::move(entrada));
        e.mostrar();
        // Replaces the file dialog with a function that answers at once. It captures archivo by
        // reference, so it is removed further down, before that variable goes out of scope.
        ponerElector([&archivo](const PedidoArchivos&) { return QStringList{archivo.fileName()}; });
        for (int vez = 0; vez < 2; ++vez) {
            e.vista->abrirDialogo();
            QTRY_COMPARE_WITH_TIMEOUT(e.vista->contenido(), Contenido::error, 30000);
            QVERIFY(!e.vista->textoError().isEmpty());
            // File work is waited for before the folder is listed; a folder created or removed
            // late would otherwise make the result depend on timing.
            e.galeria->esperarArchivos();
            // Hidden entries are included, so a leftover temporary file or folder would be caught
            // as well.
            QCOMPARE(QDir(e.carpeta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
            QVERIFY(e.galeria->creaciones().isEmpty());
        }
        ponerElector({});
        // The picked file itself stays where it was.
        QVERIFY(QFileInfo::exists(archivo.fileName()));
    }

    // A photo whose download stopped halfway opens with what it holds, and the request panel says
    // the file is incomplete, as it does for a cut video; also once reopened from the gallery.
    void fotoIncompleta_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<double>("parte");  // of the file's bytes that arrived
        QTest::addColumn<QByteArray>("cola");  // what the camera wrote after the picture
        // A motion photo: the clip after the picture holds bytes that look like a scan's start.
        const QByteArray video = QByteArray("\0\0\0\x18" "ftypmp42") + QByteArray(300, '\x11') + QByteArray("\xff\xda\x00\x0c") + QByteArray(200, '\x22');
        // The expected notice follows from parte alone: below 1 the file is cut and the notice
        // shows. Bytes added after a whole picture, as in the last row, must not bring it up.
        QTest::newRow("jpeg a medias") << "IMG_2041.jpg" << 0.5 << QByteArray();
        QTest::newRow("jpeg entero") << "IMG_2041.jpg" << 1.0 << QByteArray();
        QTest::newRow("foto con movimiento") << "PXL_20261231_🎆.MP.jpg" << 1.0 << video;
    }
    void fotoIncompleta()
    {
        QFETCH(QString, nombre);
        QFETCH(double, parte);
        QFETCH(QByteArray, cola);
        QTemporaryDir descargas;
        const QString ruta = descargas.filePath(nombre);
        QImage imagen(320, 240, QImage::Format_RGB32);
        // Noise, so that the file's first half is about the picture's first half.
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x)
                imagen.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * y) % 256));
        QVERIFY(imagen.save(ruta));
        QFile archivo(ruta);
        // Opened for reading and writing because opening for writing alone would empty the file
        // before it could be cut.
        QVERIFY(archivo.open(QIODevice::ReadWrite));
        QVERIFY(archivo.resize(qint64(archivo.size() * parte)));
        // Moves to the end left by the resize, so the tail is added after the remaining bytes and
        // does not overwrite the start of the picture.
        QVERIFY(archivo.seek(archivo.size()));
        QCOMPARE(archivo.write(cola), cola.size());
        archivo.close();
        const QString aviso = QStringLiteral("El archivo está incompleto: falta parte de la imagen.");
        VistaVideo::Entrada entrada;
        entrada.paraImagen = true;
        auto e = std::make_unique<Escena>(std::move(entrada));
        auto* panel = new PanelTavro(*e->vista);
        e->vista->ponerInspector(panel);
        e->mostrar();
        ponerElector([&ruta](const PedidoArchivos&) { return QStringList{ruta}; });
        e->vista->abrirDialogo();
        // Removed before the wait, so the test relies on the chooser being asked during
        // abrirDialogo() and not later, while the file loads.
        ponerElector({});
        QTRY_COMPARE_WITH_TIMEOUT(e->sesion().estado().caso, EdicionVideo::Estado::Caso::listo, 60000);
        QCOMPARE(panel->avisoArchivo()->isVisible(), parte < 1);
        if (parte < 1)
            QCOMPARE(panel->avisoArchivo()->texto(), aviso);

        // Reopened from the gallery, in a new tab.
        const QUuid id = *e->sesion().creacionID();
        QVERIFY(cerrarComoPestana(e->vista.get()));
        e->vista.reset();
        // Copies into the gallery have to be finished before a new view opens the same creation
        // from there.
        e->galeria->esperarArchivos();
        VistaVideo::Entrada otra;
        otra.creacion = id;
        otra.activa = [] { return true; };
        // Shares the clock, gallery and window of the first view but gets a new player, since the
        // earlier one was handed to the view that is gone. Escena's constructor takes no part
        // here, so activa is supplied by hand above.
        auto vista = std::make_unique<VistaVideo>(std::move(otra), VistaVideo::Opciones{&e->reloj, e->galeria.get(), new ReproductorFalso},
                                                  e->ventana.get());
        auto* otroPanel = new PanelTavro(*vista);
        vista->ponerInspector(otroPanel);
        vista->resize(1300, 860);
        vista->show();
        QTRY_COMPARE_WITH_TIMEOUT(vista->edicion()->estado().caso, EdicionVideo::Estado::Caso::listo, 60000);
        // The new view knows only the creation's ID, so the notice has to come from what the
        // gallery kept and not from the first session.
        QCOMPARE(otroPanel->avisoArchivo()->isVisible(), parte < 1);
    }

    void cacheDeImagenes()
    {
        QTemporaryDir carpeta;
        const QString ruta = carpeta.filePath(QStringLiteral("logo.png"));
        const QUrl url = QUrl::fromLocalFile(ruta);
        // Asked before the file exists. The failure must not be remembered, because the same URL
        // has to give the picture once it is saved below.
        QVERIFY(!obtenerImagenArchivo(url));
        QImage imagen(8, 6, QImage::Format_ARGB32);
        imagen.fill(Qt::red);
        QVERIFY(imagen.save(ruta));
        const auto a = obtenerImagenArchivo(url);
        QVERIFY(a);
        QCOMPARE(a->size(), QSize(8, 6));
        const auto b = obtenerImagenArchivo(url);
        // Two images loaded separately have different cache keys, so equal keys show that the
        // second call returned the image already held.
        QCOMPARE(b->cacheKey(), a->cacheKey());
        QVERIFY(!obtenerImagenArchivo(QUrl(QStringLiteral("https://ejemplo.com/logo.png"))));
    }
};

// Supplies main() with the application object and runs the slots above. The moc include that
// follows is needed because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(PruebaVistaVideo)
#include "PruebaVistaVideo.moc"
