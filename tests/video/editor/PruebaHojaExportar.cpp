/*
 * Drives the export sheet at two levels. Most tests of names, folders, rows, states and keys open
 * it over a bare session whose exporters are scripted coroutines, so a press starts an export that
 * the test itself ends with files, an error or a cancel. The others build an editor around a
 * temporary gallery, run real exports and look at the written files or their pixels. In both,
 * progress and cancelling travel through the session's export fields, and the tests poll the
 * sheet's state, because it changes after the event loop has run. The preferences, choosers and
 * URL handler are process-wide, so what one test sets must be cleared before the next one reads
 * it.
 */
#include "design/Aviso.h"
#include "design/CajaPedido.h"
#include "design/BotonTavro.h"
#include "design/ElegirCarpeta.h"
#include "design/Fuentes.h"
#include "design/Interruptor.h"
#include "design/ProgresoLineal.h"
#include "platform/Preferencias.h"
#include "platform/ProximaSenal.h"
#include "settings/base/FilaInterruptor.h"
#include "settings/base/TextoAjuste.h"
#include "support/CerrarPestana.h"
#include "support/Capturas.h"
#include "support/RevisarCaptura.h"
#include "support/CortesEscritos.h"
#include "support/MediosPrueba.h"
#include "support/RelojVirtual.h"
#include "creations/Galeria.h"
#include "video/editor/BarraHerramientas.h"
#include "video/editor/VistaVideo.h"
#include "video/requests/ReproductorFalso.h"
#include "video/analysis/Medio.h"
#include "design/ElegirArchivos.h"
#include "video/editor/HojaExportar.h"
#include "video/editor/PanelTavro.h"
#include "video/inspector/ArmarEditor.h"
#include "video/editor/FilaPaso.h"
#include "video/inspector/FilaOpcion.h"
#include "video/inspector/PanelImagenes.h"
#include "video/inspector/PanelRecorte.h"
#include "video/render/SesionExportar.h"
#include "video/requests/EdicionVideo.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>


#include <memory>
#include <optional>

using Calidad = OpcionesExportar::Calidad;
using Archivo = OpcionesExportar::Archivo;
using ArchivoImagen = OpcionesExportar::ArchivoImagen;
using Estado = HojaExportar::Estado;

namespace {

// An export the test ends by hand: it holds the session's export fields as the real one does
// until `acabar` or `fallar`, or until the session's cancel is pressed.
class Guion : public QObject {
    Q_OBJECT
public:
    // Handed back when the export ends without an error. It is not cleared when an export starts:
    // acabar overwrites it, and a failure is thrown before it is read.
    QList<QUrl> archivos;
    // Null means success. It is cleared when an export starts, so a second export on the same
    // script does not end with the first one's error.
    std::exception_ptr falla;
    // The options as they reach the exporter, which may differ from what the sheet shows: the
    // typed name "  viaje/día 2 " arrives here as "viaje-día 2". Empty until the first call, so a
    // test can wait on it to know that an export has begun.
    std::optional<OpcionesExportar> recibidas;
    // Counts starts, not endings. A photo export runs through the same coroutine as a video and so
    // also adds one, not two.
    int llamadas = 0;

    // The result is stored before the signal goes out, since the waiting coroutine reads it as
    // soon as it resumes. A signal nobody waits for is lost, so a test first waits until the sheet
    // is exporting. An empty list is a valid ending: no error, and nothing written.
    void acabar(QList<QUrl> lista)
    {
        archivos = std::move(lista);
        emit terminar();
    }
    // Ends the export by making the coroutine throw `error`. A cancel takes this same way with
    // SesionExportar::Cancelada, so the sheet has to tell it from a real failure by the type of
    // the exception.
    void fallar(std::exception_ptr error)
    {
        falla = std::move(error);
        emit terminar();
    }

signals:
    void terminar();
};

// The guarded pointers and the options are taken by value because they live on in the coroutine's
// frame while it is suspended; a reference to a caller's local would dangle by then. The function
// plays an exporter in three steps: it marks the session as exporting, waits for the script's
// signal, then clears the session and returns or throws.
QCoro::Task<QList<QUrl>> exportarGuionado(QPointer<Guion> guion, QPointer<EdicionVideo> sesion, OpcionesExportar opciones)
{
    // A QCoro task starts running at the call, so everything up to the co_await is done before the
    // caller gets its task. That is why nombreEscrito can compare the count of calls straight
    // after the key or the click, with no wait in between.
    guion->recibidas = opciones;
    ++guion->llamadas;
    guion->falla = nullptr;
    sesion->ponerExportando(true);
    sesion->ponerProgresoExportar(0);
    // The session's cancel function. It is queued so that fallar runs from the event loop, after
    // this function has returned: called directly, it could resume the coroutine from inside, and
    // the coroutine's ponerExportacion({}) would then replace the very function being executed.
    // The guarded pointer makes a cancel after the script's end of life do nothing.
    sesion->ponerExportacion([guion] {
        if (guion)
            QMetaObject::invokeMethod(
                guion, [guion] { guion->fallar(std::make_exception_ptr(SesionExportar::Cancelada())); }, Qt::QueuedConnection);
    });
    Guion* g = guion;
    auto fin = proximaSenal(g, &Guion::terminar);
    co_await fin;
    // The session can be destroyed while the coroutine waits, so its pointer is looked at again
    // after the wait. The cancel function goes before the exporting flag falls: whoever reacts to
    // the flag finds no cancel left over from this export.
    if (sesion) {
        sesion->ponerExportacion({});
        sesion->ponerExportando(false);
    }
    // Thrown only after the session's fields are back at rest, so the code that catches the error
    // finds a session that is no longer exporting and can start another export at once.
    if (guion->falla)
        std::rethrow_exception(guion->falla);
    co_return guion->archivos;
}

// A photo's exporter returns one URL where a video's returns a list. This one awaits the video
// script, so both kinds share the count, the options received and the cancel, and an exception
// passes through the co_await unchanged.
QCoro::Task<QUrl> exportarImagenGuionada(QPointer<Guion> guion, QPointer<EdicionVideo> sesion, OpcionesExportar opciones)
{
    QCoro::Task<QList<QUrl>> tarea = exportarGuionado(guion, sesion, std::move(opciones));
    const QList<QUrl> archivos = co_await std::move(tarea);
    // `value(0)` gives an empty URL when the script ended with no files, where `first()` or
    // `at(0)` would assert on an empty list.
    co_return archivos.value(0);
}

// Members are destroyed in reverse order: first the sheet, then the script, then the session. The
// sheet holds the session's address, so the session has to stay declared before it.
struct Escena {
    std::unique_ptr<EdicionVideo> sesion = std::make_unique<EdicionVideo>();
    Guion guion;
    std::unique_ptr<HojaExportar> hoja;

    // A video of `piezas` on a 120 s source, or a photo (one 4 s piece), of that size.
    explicit Escena(const QString& piezas = QStringLiteral("0-10"), QSizeF tamano = {1920, 1080}, bool imagen = false,
                    std::optional<QString> archivo = QStringLiteral("/medios/playa.mov"))
    {
        // Nothing is probed here: kind, sources, duration and size are all given by hand, so the
        // file named in `archivo` need not exist. For a photo `piezas` is not read at all;
        // resumenYPartes passes an empty string for one and still gets the 4 s piece. Without
        // `archivo` the session keeps no URL, which is the case of a sheet with no file to take a
        // name from.
        sesion->ponerEsImagen(imagen);
        sesion->ponerFuentes(crearFuentes({120}));
        sesion->ponerDuracion(120);
        sesion->ponerPiezas(leerPiezas(imagen ? QStringLiteral("0-4") : piezas));
        sesion->ponerTamanoOriginal(tamano);
        if (archivo)
            sesion->ponerUrl(QUrl::fromLocalFile(*archivo));
    }
    // Builds the sheet, swaps in the scripted exporters and only then shows it, so that no press
    // can reach a real export. `hoja` is null until this runs, and a second call would destroy the
    // first sheet. A test that cares about the sheet's starting state changes the session or the
    // preferences before calling it.
    HojaExportar& abrir()
    {
        hoja = std::make_unique<HojaExportar>(sesion.get());
        QPointer<Guion> g(&guion);
        QPointer<EdicionVideo> s(sesion.get());
        // The video exporter comes first and the photo exporter second. Both ignore the session
        // reference they are given and use the guarded pointer instead, since the coroutine has to
        // notice after its wait whether the session is still there.
        hoja->ponerExportadores({
            [g, s](EdicionVideo&, OpcionesExportar o) { return exportarGuionado(g, s, std::move(o)); },
            [g, s](EdicionVideo&, OpcionesExportar o) { return exportarImagenGuionada(g, s, std::move(o)); },
        });
        hoja->show();
        return *hoja;
    }
    void escribirNombre(const QString& nombre)
    {
        // Accented text is set directly: typing it key by key is not supported.
        hoja->campoNombre()->setText(nombre);
        // QLineEdit sends textEdited for the user's own editing and not for setText, so the signal
        // is sent by hand to make the sheet take the name as typed.
        emit hoja->campoNombre()->textEdited(nombre);
    }
};

QStringList titulos(const QList<HojaExportar::Fila>& filas)
{
    QStringList t;
    for (const HojaExportar::Fila& f : filas)
        t.append(f.rotulo->datos().titulo);
    return t;
}

// Reads the text the label was given, not the text it draws: a long detail may lose its middle on
// screen, and detalleMostrado() is what tells the drawn form.
QStringList detalles(const QList<HojaExportar::Fila>& filas)
{
    QStringList t;
    for (const HojaExportar::Fila& f : filas)
        t.append(f.rotulo->datos().detalle);
    return t;
}

// The marked rows' positions, by the button's ring and by the label's check mark.
QList<int> marcadas(const QList<HojaExportar::Fila>& filas)
{
    // Returns the positions rather than one index, so a comparison with a one-element list also
    // catches two marked rows or none.
    QList<int> m;
    for (int i = 0; i < filas.size(); ++i) {
        const bool boton = filas.at(i).boton->marcada();
        const RotuloFila::Datos& d = filas.at(i).rotulo->datos();
        // A marked row carries its sign in four places: the button's mark, the label's check mark,
        // the semi-bold title and the blue icon. They must agree row by row. The QTest macros
        // return without a value and do not fit a function that returns a list, so a disagreement
        // stops the program.
        if (boton != d.marca || boton != d.seminegrita || boton != d.iconoAzul)
            qFatal("la fila %d no está marcada igual en el botón y en el rótulo", i);
        if (boton)
            m.append(i);
    }
    return m;
}

// QVERIFY leaves only this helper. On a hidden button the failure is recorded and no click is
// sent, but the calling test goes on, so the checks after the call run against a sheet nobody
// pressed.
void pulsar(QWidget* boton)
{
    QVERIFY(boton->isVisible());
    QTest::mouseClick(boton, Qt::LeftButton, {}, QPoint(boton->width() / 2, boton->height() / 2));
}

// The file is closed when `f` goes out of scope, so its size on disk is already right when the
// caller reads it. An existing file of that name is emptied first, since WriteOnly truncates.
QString archivoEn(const QTemporaryDir& carpeta, const QString& nombre, int bytes)
{
    const QString ruta = carpeta.filePath(nombre);
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("no se pudo escribir %s", qPrintable(ruta));
    f.write(QByteArray(bytes, 'x'));
    return ruta;
}

// `archivos` and `vacio` both end without an error and differ in the list; `falla` and `cancelar`
// both end with an exception and differ in its type.
enum class Desenlace { archivos, falla, cancelar, vacio };

// Opens the file URLs the sheet asks the desktop to open.
class Abridor : public QObject {
    Q_OBJECT
public:
    QList<QUrl> abiertas;
public slots:
    // QDesktopServices finds this slot by its name in a string, so renaming it or changing its
    // QUrl parameter still compiles and breaks at run time. The handler stays installed for the
    // whole process, so a test has to unset it before its Abridor is destroyed.
    void abrir(const QUrl& url) { abiertas.append(url); }
};

// One photo tab of the console over a gallery: the whole editor (side panel, inspector, canvas,
// timeline), opened from its open dialog or from a creation of the gallery, exported from its sheet.
struct Pestana {
    // Declared before the window because the editor is given its address: the clock is destroyed
    // after the window and everything in it. Timed work that runs on this clock waits until a test
    // advances it.
    RelojVirtual reloj;
    std::unique_ptr<QWidget> ventana = std::make_unique<QWidget>();
    VistaVideo* vista = nullptr;

    // Without a creation the tab is a photo tab that waits for its open dialog; with one it loads
    // that creation and is not told to be for a photo. The same helper can therefore open the
    // video creation of copiaGuardadaConservaSusImagenes. Loading is not over when this returns:
    // esperarCarga has to be called before the session is used.
    Pestana(Galeria& galeria, std::optional<QUuid> creacion = std::nullopt)
    {
        VistaVideo::Entrada entrada;
        entrada.paraImagen = !creacion;
        entrada.creacion = creacion;
        entrada.activa = [] { return true; };
        // What the tool bar's export button leads to. It uses the real presenter with its real
        // exporters, so exports started from a Pestana do write files.
        entrada.exportar = [](EdicionVideo& edicion) { HojaExportar::presentar(edicion); };
        vista = new VistaVideo(std::move(entrada), VistaVideo::Opciones{&reloj, &galeria, new ReproductorFalso}, ventana.get());
        armarEditor(*vista);
        ventana->resize(1300, 860);
        vista->resize(1300, 860);
        ventana->show();
    }
    // Closed as its tab closes: through the editor's door, then gone.
    ~Pestana() { cerrarComoPestana(vista); }
    // Valid only as long as the tab lives. A test that closes and reopens the tab has to ask
    // again, and has to copy the creation's id out before closing.
    EdicionVideo& sesion() const { return *vista->edicion(); }
    // First waits for the load to end in some way, then asks whether it ended well. A load that
    // fails leaves `cargando` at once, so it gives false without using up the 120 s.
    bool esperarCarga() const
    {
        return QTest::qWaitFor([this] { return sesion().estado().caso != EdicionVideo::Estado::Caso::cargando; }, 120000)
            && sesion().estado().caso == EdicionVideo::Estado::Caso::listo;
    }
    // The photo picked in the tab's open dialog.
    bool abrirDesdeDialogo(const QString& ruta)
    {
        // The chooser answers in place of a dialog. It is set just before the dialog is asked for
        // and cleared right after, so that a later request for files does not silently get this
        // photo again.
        ponerElector([ruta](const PedidoArchivos&) { return QStringList{ruta}; });
        vista->abrirDialogo();
        ponerElector({});
        return esperarCarga();
    }
    // The export sheet, from the tool bar's button.
    HojaExportar* abrirHoja() const
    {
        // The sheet is looked up by its type under the editor, so one that is closed but not yet
        // deleted could be found instead of the new one; wait for the old one to go before calling
        // this again. Null means that no sheet appeared. The result of the wait is dropped on
        // purpose: a sheet that stays hidden fails at the first press on it.
        QTest::mouseClick(vista->barra()->botonExportar(), Qt::LeftButton);
        HojaExportar* hoja = vista->findChild<HojaExportar*>();
        if (hoja)
            (void)QTest::qWaitFor([hoja] { return hoja->isVisible(); });
        return hoja;
    }
    PanelTavro* panelTavro() const { return vista->findChild<PanelTavro*>(); }
    // «Quitar fondo» by colour in the inspector, then `ruta` picked under «Detrás» as a picture or
    // a video; the panel, or none when it did not show.
    PanelRecorte* ponerDetras(const QString& ruta, bool video) const
    {
        // The panel exists and shows only after its tool is chosen, so each step waits for the
        // widgets the step before brings up. Null tells the caller that one of those waits ran
        // out.
        sesion().ponerHerramienta(Herramienta::recorte);
        if (!QTest::qWaitFor([this] { return vista->findChild<PanelRecorte*>() && vista->findChild<PanelRecorte*>()->isVisible(); }))
            return nullptr;
        QPointer<PanelRecorte> recorte = vista->findChild<PanelRecorte*>();
        pulsar(recorte->filasComo().at(1));
        // The rows for what goes behind come into view after the second row of «Cómo» is pressed.
        // Waiting for row 3, the video, also covers row 2, the picture, as the list is then long
        // enough for both.
        if (!QTest::qWaitFor([&recorte] { return recorte->filasDetras().size() > 3 && recorte->filasDetras().at(3)->isVisible(); }))
            return nullptr;
        ponerElector([ruta](const PedidoArchivos&) { return QStringList{ruta}; });
        pulsar(recorte->filasDetras().at(video ? 3 : 2));
        ponerElector({});
        return recorte;
    }
};

// QImage picks the format from the file's extension, so the same helper writes PNG and JPEG. The
// parent folders are made on the way. An empty string means that the file could not be written.
QString escribirLisa(const QString& ruta, QSize tamano, QColor color)
{
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(color);
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    return imagen.save(ruta) ? ruta : QString();
}

// Lossy formats and colour conversion do not give back exact colours, so each channel may be off
// by up to 24. Against (230, 20, 20), the colour (206, 44, 20) still passes with differences of
// 24, 24 and 0, and (205, 20, 20) does not. Alpha is not compared.
bool parecido(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24 && std::abs(a.blue() - b.blue()) <= 24;
}

// A whole file of the kind its extension names: a picture of `color` with a little noise, so that
// its bytes are mostly picture (HEIC through the export's own writer), or a short MP4.
QString escribirEntero(const QString& ruta, QColor color)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    const QString tipo = QFileInfo(ruta).suffix().toLower();
    // `color` has no effect on a video. QFile::copy does not overwrite, so a file already at
    // `ruta` also gives the empty string that stands for failure.
    if (tipo == u"mp4")
        return QFile::copy(medioPrueba(MedioPrueba::Variante::dosSegundos), ruta) ? ruta : QString();
    QImage imagen(320, 240, QImage::Format_RGB32);
    quint32 semilla = 12345;
    // The top four bits of the seed give 0 to 15, so a channel moves by -8 to +7 and is held
    // within 0 and 255: 20 becomes 12 to 27, and 230 becomes 222 to 237. That stays well inside
    // the 24 that parecido allows, so the noisy picture still counts as `color`. The unsigned
    // arithmetic wraps round by definition, and the fixed start repeats the same noise from run to
    // run.
    const auto canal = [&semilla](int v) {
        semilla = semilla * 1664525u + 1013904223u;
        return std::clamp(v + int(semilla >> 28) - 8, 0, 255);
    };
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            imagen.setPixel(x, y, qRgb(canal(color.red()), canal(color.green()), canal(color.blue())));
    if (tipo == u"heic")
        return SesionExportar::escribirImagen(imagen, SesionExportar::FormatoImagen::heic, ruta);
    return imagen.save(ruta) ? ruta : QString();
}

// How a file the user may meet under its own name is damaged: the first third of a whole one (a
// download that stopped there), a whole one's size with zeros after its first third (the space a
// download reserves before it writes), or a note that is neither a picture nor a video.
enum class Dano { tercio, reservado, nota };

// Builds the damage from a real file of the same kind, so what is left begins with a true header
// of its format. An empty string means that the whole file or the damaged one could not be
// written.
QString escribirDanado(const QString& ruta, Dano dano, QColor color)
{
    QByteArray bytes = QByteArrayLiteral("Notas de la reunión: llevar el logo nuevo.\n");
    if (dano != Dano::nota) {
        // The whole file is made in a folder of its own that goes away with this block, so no
        // intact copy stays beside the damaged one. It keeps the file name because the extension
        // decides what escribirEntero writes.
        QTemporaryDir aparte;
        QFile entero(escribirEntero(aparte.filePath(QFileInfo(ruta).fileName()), color));
        if (!entero.open(QIODevice::ReadOnly))
            return {};
        bytes = entero.readAll();
        const qsizetype todo = bytes.size();
        bytes.truncate(todo / 3);
        if (dano == Dano::reservado)
            bytes.append(QByteArray(todo - bytes.size(), '\0'));
    }
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile archivo(ruta);
    return archivo.open(QIODevice::WriteOnly) && archivo.write(bytes) == bytes.size() ? ruta : QString();
}

// The mid grey a JPEG cut short is filled with.
bool hayGris(const QImage& imagen)
{
    // A pixel counts when its three channels all lie between 104 and 152. The colours the damage
    // tests work with, (0, 199, 64) and (230, 20, 20), have channels far outside that range, so a
    // picture or a background in those colours does not set this off. A new test colour near mid
    // grey would.
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            if (parecido(imagen.pixelColor(x, y), QColor(128, 128, 128)))
                return true;
    return false;
}

// A green photo in the downloads of a temporary home, a gallery, and an export folder that starts
// empty.
// The 8 s test video with `piezas`, in a session of `editor`, as the editor holds it once opened.
EdicionVideo* abrirPrueba(QWidget& editor, const QString& piezas)
{
    // Owned by `editor`, so callers keep a plain pointer and do not delete it. The parent matters
    // for more than memory: exportacionReal expects the sheet presented for this session to have
    // `editor` as its parent widget.
    auto* sesion = new EdicionVideo(&editor);
    const MedioVideo medio = MedioVideo::sondear(medioPrueba(MedioPrueba::Variante::sencillo));
    sesion->ponerFuentes({{medio, 0, medio.duracion}});
    sesion->ponerDuracion(medio.duracion);
    sesion->ponerPiezas(leerPiezas(piezas));
    sesion->ponerTamanoOriginal({320, 240});
    // Gives the sheet the name it offers, «prueba editado». The footage is the probed test file
    // set as the source above, so nothing needs to exist at this path.
    sesion->ponerUrl(QUrl::fromLocalFile(QStringLiteral("/medios/prueba.mp4")));
    return sesion;
}

// The order of the members counts. The folder comes first because the paths and the gallery are
// built from it, and it is deleted last, after the gallery has gone. In a test the Estudio has to
// be declared before the Pestana, whose closing still uses the gallery.
struct Estudio {
    QTemporaryDir carpeta;
    QString exportadas = carpeta.filePath(QStringLiteral("Exportadas"));
    QString descargas = carpeta.filePath(QStringLiteral("Descargas"));
    Galeria galeria{carpeta.filePath(QStringLiteral("Creaciones"))};
    QColor verde{0, 199, 64};
    QString foto;

    Estudio()
    {
        QDir().mkpath(exportadas);
        Preferencias::compartidas().poner(QStringLiteral("carpetaExportar"), exportadas);
        // An hour is far longer than a test takes, so whatever the gallery puts off by this delay
        // does not begin while the test runs.
        galeria.ponerDemoraSubida(std::chrono::hours(1));
        foto = escribirLisa(descargas + QStringLiteral("/estudio.png"), {160, 120}, verde);
    }
};

} // namespace

// Q_DECLARE_METATYPE specialises a Qt template and has to stand at global scope, which is why
// these lines come after the unnamed namespace is closed. They let the types travel through the
// columns of the data tables.
Q_DECLARE_METATYPE(Calidad)
Q_DECLARE_METATYPE(Archivo)
Q_DECLARE_METATYPE(AjustesVideo::Formato)
Q_DECLARE_METATYPE(Desenlace)
Q_DECLARE_METATYPE(Estado)

class PruebaHojaExportar : public QObject {
    Q_OBJECT
private slots:
    // Done once, before the first widget is built: the text widths depend on the fonts, and with
    // them the shortened details and the room that the captures check.
    void initTestCase() { registrarFuentes(); }
    // Runs before each data row as well as before each plain test. Starting an export stores its
    // folder, so without this the next sheet would open in the folder of the test before. rmpath
    // removes only empty folders: a «Videos» folder with something in it would stay and change the
    // rows of carpetaInicial that count on its absence.
    void init()
    {
        Preferencias::compartidas().quitar(QStringLiteral("carpetaExportar"));
        QDir(QDir::homePath()).rmpath(QStringLiteral("Videos"));
        ponerElectorCarpeta({});
    }

    // An empty edit is not exported: "Exportar" is off, Return through the sheet starts nothing,
    // and the notice says why; a piece brings it back.
    void edicionVacia()
    {
        Escena e{QString()};
        HojaExportar& h = e.abrir();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        QVERIFY(h.edicionVacia());
        QVERIFY(!h.botonExportar()->isEnabled());
        QVERIFY(h.aviso()->isVisibleTo(&h));
        QCOMPARE(h.aviso()->texto(), QStringLiteral("El vídeo está vacío: no queda ningún tramo que exportar."));
        QTest::keyClick(h.campoNombre(), Qt::Key_Return);
        QTest::mouseClick(h.botonExportar(), Qt::LeftButton, {}, h.botonExportar()->rect().center());
        // Gives a start that either press might have queued its chance to run. Without it the
        // count could be zero just because the event loop had not turned yet.
        QCoreApplication::processEvents();
        QCOMPARE(e.guion.llamadas, 0);
        QCOMPARE(h.estado(), Estado::opciones);

        // The sheet stays open: it has to follow the session's pieces by itself, not just read
        // them when it is built.
        e.sesion->ponerPiezas(leerPiezas(QStringLiteral("0-10")));
        QVERIFY(!h.edicionVacia());
        QVERIFY(h.botonExportar()->isEnabled());
        QVERIFY(!h.aviso()->isVisibleTo(&h));
    }

    // The name a new sheet starts with.
    void nombreInicial_data()
    {
        QTest::addColumn<bool>("imagen");
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("etiqueta");
        // The ending follows the kind: "editado" for a video and "editada" for a photo, also in
        // the rows with no file, where "Vídeo" or "Imagen" takes the place of the file's name.
        QTest::newRow("vídeo") << false << "/medios/playa.mov" << "playa editado" << "Nombre del vídeo";
        QTest::newRow("foto") << true << "/medios/retrato.heic" << "retrato editada" << "Nombre de la imagen";
        QTest::newRow("solo la última extensión") << false << "/medios/viaje.2024.mp4" << "viaje.2024 editado" << "Nombre del vídeo";
        QTest::newRow("vídeo sin archivo") << false << "" << "Vídeo editado" << "Nombre del vídeo";
        QTest::newRow("foto sin archivo") << true << "" << "Imagen editada" << "Nombre de la imagen";
    }
    void nombreInicial()
    {
        QFETCH(bool, imagen);
        QFETCH(QString, archivo);
        // The empty cell becomes nullopt, so the session gets no URL at all. Passing the empty
        // string on would instead set a URL made from an empty path.
        Escena e(QStringLiteral("0-10"), {1920, 1080}, imagen,
                 archivo.isEmpty() ? std::nullopt : std::optional<QString>(archivo));
        HojaExportar& h = e.abrir();
        QTEST(h.opciones().nombre, "nombre");
        QTEST(h.campoNombre()->text(), "nombre");
        QCOMPARE(h.campoNombre()->placeholderText(), QStringLiteral("Mi vídeo"));
        QCOMPARE(h.opciones().calidad, Calidad::original);
        QCOMPARE(h.opciones().archivo, Archivo::mp4);
        QCOMPARE(h.opciones().archivoImagen, ArchivoImagen::png);
        QVERIFY(h.opciones().porPartes);
        QCOMPARE(h.estado(), Estado::opciones);
        QCOMPARE(h.titulo(), QStringLiteral("Exportar"));
    }

    // The name as typed, what the export gets, and whether Return or the button start it.
    void nombreEscrito_data()
    {
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<bool>("porTecla");
        QTest::addColumn<bool>("empieza");
        QTest::addColumn<QString>("exportado");
        // In the rows that do not start, `exportado` is only a filler: the test returns before it
        // compares the name.
        QTest::newRow("solo espacios, Return") << "   " << true << false << "";
        QTest::newRow("espacios y tabuladores, botón") << " \t " << false << false << "";
        QTest::newRow("vacío") << "" << true << false << "";
        // Spaces at both ends go and the slash becomes a hyphen, since a slash in a file name
        // would point into another folder. Spaces inside stay, even two in a row, as the last row
        // shows.
        QTest::newRow("barra y espacios, Return") << "  viaje/día 2 " << true << true << "viaje-día 2";
        QTest::newRow("varias barras, botón") << "\ta/b/c\t" << false << true << "a-b-c";
        QTest::newRow("espacios por dentro") << "mi  vídeo" << true << true << "mi  vídeo";
    }
    void nombreEscrito()
    {
        QFETCH(QString, escrito);
        QFETCH(bool, porTecla);
        QFETCH(bool, empieza);
        Escena e;
        HojaExportar& h = e.abrir();
        e.escribirNombre(escrito);
        QCOMPARE(h.opciones().nombre, escrito);
        QCOMPARE(h.botonExportar()->isEnabled(), empieza);
        if (porTecla)
            QTest::keyClick(h.campoNombre(), Qt::Key_Return);
        else
            QTest::mouseClick(h.botonExportar(), Qt::LeftButton, {}, h.botonExportar()->rect().center());
        QCOMPARE(e.guion.llamadas, empieza ? 1 : 0);
        if (!empieza) {
            QCOMPARE(h.estado(), Estado::opciones);
            QVERIFY(h.isVisible());
            return;
        }
        QTRY_COMPARE(h.estado(), Estado::exportando);
        QTEST(e.guion.recibidas->nombre, "exportado");
        // The sheet keeps the name as typed, and shows it so while exporting.
        QCOMPARE(h.opciones().nombre, escrito);
        QCOMPARE(h.lineaExportando(), QStringLiteral("Exportando «") + escrito + QStringLiteral("»…"));
        // The script is ended so that no coroutine is left waiting when the scene is destroyed.
        // The file need not exist: the sheet lists what the exporter returns, and a missing file
        // just counts as 0 bytes.
        e.guion.acabar({QUrl::fromLocalFile(QStringLiteral("/tmp/x.mp4"))});
        QTRY_COMPARE(h.estado(), Estado::hecho);
    }

    // The folder a new sheet starts in, and how the folder row shows it.
    void carpetaInicial_data()
    {
        QTest::addColumn<QString>("guardada");  // relative to the home folder; "-" none
        QTest::addColumn<bool>("hayVideos");
        QTest::addColumn<QString>("carpeta");   // relative to the home folder
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("detalle");
        // A stored folder wins even when it is not on disk; this row creates «Videos» as well, to
        // show that the sheet does not fall back to it. An empty stored value is treated like none
        // at all.
        QTest::newRow("guardada, aunque ya no exista") << "Movies/Export" << true << "Movies/Export" << "Export" << "~/Movies/";
        QTest::newRow("guardada vacía: Vídeos") << "" << true << "Videos" << "Videos" << "~/";
        QTest::newRow("sin guardar: Vídeos") << "-" << true << "Videos" << "Videos" << "~/";
        // The home folder itself is shown under its real parent, not under «~/». The slash is
        // added only when it is missing: a home of /home/u gives "/home/", while for /root the
        // parent is already "/" and must not turn into "//".
        const QString padreCasa = QFileInfo(QDir::homePath()).path();
        QTest::newRow("sin Vídeos: la carpeta personal") << "-" << false << "" << QDir(QDir::homePath()).dirName()
                                                      << (padreCasa.endsWith(u'/') ? padreCasa : padreCasa + u'/');
    }
    void carpetaInicial()
    {
        QFETCH(QString, guardada);
        QFETCH(bool, hayVideos);
        QFETCH(QString, carpeta);
        const QDir casa = QDir::home();
        if (guardada != u"-")
            Preferencias::compartidas().poner(QStringLiteral("carpetaExportar"), guardada.isEmpty() ? guardada : casa.filePath(guardada));
        if (hayVideos)
            QVERIFY(casa.mkpath(QStringLiteral("Videos")));
        Escena e;
        HojaExportar& h = e.abrir();
        // Both sides are cleaned because the row for the home folder joins it with an empty name,
        // which can leave a slash at the end that means nothing here.
        QCOMPARE(QDir::cleanPath(h.opciones().carpeta.toLocalFile()), QDir::cleanPath(casa.filePath(carpeta)));
        const RotuloFila::Datos fila = h.filaCarpeta().rotulo->datos();
        QCOMPARE(fila.icono, QStringLiteral("folder"));
        QTEST(fila.titulo, "titulo");
        QTEST(fila.detalle, "detalle");
        QCOMPARE(fila.accion, std::optional<QString>(QStringLiteral("Cambiar")));
        QVERIFY(!fila.iconoAzul && !fila.seminegrita && !fila.marca);
    }

    // The folder row of paths outside the home folder, and a deep one that loses its middle.
    void filaCarpeta_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("detalle");
        QTest::newRow("fuera de la carpeta personal") << "/srv/datos/Export" << "Export" << "/srv/datos/";
        QTest::newRow("con barra al final") << "/srv/datos/Export/" << "Export" << "/srv/datos/";
        QTest::newRow("en la raíz") << "/Export" << "Export" << "/";
        // Guards against comparing the home path as plain text. With a home of /home/u, the folder
        // /home/u2 begins with the same letters but lies outside it, so it has to be shown in full
        // and not as a path under «~».
        QTest::newRow("un nombre que empieza como la casa") << QDir::homePath() + QStringLiteral("2/Export") << "Export"
                                                           << QDir::homePath() + QStringLiteral("2/");
    }
    void filaCarpeta()
    {
        QFETCH(QString, ruta);
        const HojaExportar::Descripcion d = HojaExportar::describirCarpeta(QUrl::fromLocalFile(ruta));
        QTEST(d.titulo, "titulo");
        QTEST(d.detalle, "detalle");
    }

    void carpetaProfundaPierdeElMedio()
    {
        Escena e;
        HojaExportar& h = e.abrir();
        const QString profunda = QDir::homePath() +
                                 QStringLiteral("/Proyectos/clientes/2026/diciembre/boda de Ana y Luis/ceremonia/"
                                                "tomas buenas/versiones/final/Export");
        h.ponerCarpeta(QUrl::fromLocalFile(profunda));
        const RotuloFila* fila = h.filaCarpeta().rotulo;
        QCOMPARE(fila->datos().titulo, QStringLiteral("Export"));
        QVERIFY(fila->datos().detalle.startsWith(QStringLiteral("~/Proyectos/")));
        // The label keeps the whole detail in its data and shortens just what it draws. The
        // ellipsis, U+2026, takes the place of the middle, so both ends stay readable: the start
        // under the home folder and the folder that holds the chosen one.
        const QString mostrado = fila->detalleMostrado();
        QVERIFY2(mostrado.size() < fila->datos().detalle.size(), qPrintable(mostrado));
        QVERIFY2(mostrado.startsWith(QStringLiteral("~/Pro")), qPrintable(mostrado));
        QVERIFY2(mostrado.endsWith(QStringLiteral("final/")), qPrintable(mostrado));
        QVERIFY(mostrado.contains(QChar(0x2026)));
    }

    // The folder chooser: it starts in the current folder; a choice replaces it, a cancel does not.
    void elegirCarpeta_data()
    {
        QTest::addColumn<std::optional<QString>>("respuesta");
        QTest::newRow("elige") << std::optional<QString>(QStringLiteral("/srv/salida"));
        QTest::newRow("cancela") << std::optional<QString>();
    }
    void elegirCarpeta()
    {
        QFETCH(std::optional<QString>, respuesta);
        std::optional<PedidoCarpeta> pedido;
        // Captures the test's locals by reference. This holds because the chooser is asked during
        // the press below, and init() replaces the function before the next test starts.
        ponerElectorCarpeta([&](const PedidoCarpeta& p) {
            pedido = p;
            return respuesta;
        });
        Escena e;
        HojaExportar& h = e.abrir();
        const QUrl antes = h.opciones().carpeta;
        pulsar(h.filaCarpeta().boton);
        QVERIFY(pedido);
        QCOMPARE(pedido->inicio, antes.toLocalFile());
        QCOMPARE(pedido->aceptar, QStringLiteral("Elegir"));
        const QUrl despues = respuesta ? QUrl::fromLocalFile(*respuesta) : antes;
        // On a cancel the expected folder is the one from before, so one comparison covers both
        // rows.
        QCOMPARE(h.opciones().carpeta, despues);
        QCOMPARE(h.filaCarpeta().rotulo->datos().titulo, QFileInfo(despues.toLocalFile()).fileName());
        // Choosing alone stores nothing: only starting an export does.
        QVERIFY(!Preferencias::compartidas().contiene(QStringLiteral("carpetaExportar")));
    }

    // The qualities (sizes, for a photo) the source allows, with their rows.
    void calidades_data()
    {
        QTest::addColumn<bool>("imagen");
        QTest::addColumn<AjustesVideo::Formato>("formato");
        QTest::addColumn<QSizeF>("tamano");
        QTest::addColumn<QStringList>("titulos");
        QTest::addColumn<QStringList>("detalles");
        using F = AjustesVideo::Formato;
        // A smaller step is offered when its long side is below the long side of the source in the
        // chosen format. The vertical format turns 1920×1080 into 1080×1920, whose long side is
        // 1920, so 1080p is left out, while 720p fits with 720×1280.
        QTest::newRow("9:16 sobre 1920×1080: sin 1080p")
            << false << F::vertical << QSizeF(1920, 1080) << QStringList{"Máxima", "720p", "Ligera"}
            << QStringList{"Como el original · 1080×1920", "HD, pesa menos · 720×1280", "Pesa poco, para mandarlo por mensaje"};
        QTest::newRow("1920×1080 tal cual: 1920 no es menos que 1920")
            << false << F::original << QSizeF(1920, 1080) << QStringList{"Máxima", "720p", "Ligera"}
            << QStringList{"Como el original · 1920×1080", "HD, pesa menos · 1280×720", "Pesa poco, para mandarlo por mensaje"};
        QTest::newRow("3840×2160: las cuatro")
            << false << F::original << QSizeF(3840, 2160) << QStringList{"Máxima", "1080p", "720p", "Ligera"}
            << QStringList{"Como el original · 3840×2160", "Full HD, para redes y pantallas · 1920×1080",
                           "HD, pesa menos · 1280×720", "Pesa poco, para mandarlo por mensaje"};
        // The lightest step also has a limit: its long side is 854, which is not less than the
        // source's 854, so not even «Ligera» is offered.
        QTest::newRow("lado largo de 854: solo la máxima")
            << false << F::original << QSizeF(854, 480) << QStringList{"Máxima"} << QStringList{"Como el original · 854×480"};
        // The long side takes 1920, 1280 or 854 and the short one follows the 4:3 shape: 1920 ×
        // 3024 / 4032 = 1440, then 960, then 640.5, which is shown as 640.
        QTest::newRow("foto 4032×3024: tamaños")
            << true << F::original << QSizeF(4032, 3024) << QStringList{"4032×3024", "1920×1440", "1280×960", "854×640"}
            << QStringList{"Como la original", "Más pequeña", "Más pequeña", "Más pequeña"};
        // The square takes the longer side of the source, so 800×600 becomes 800×800. As 800 is
        // under 854, no smaller size is left to offer.
        QTest::newRow("foto pequeña: solo su tamaño")
            << true << F::cuadrado << QSizeF(800, 600) << QStringList{"800×800"} << QStringList{"Como la original"};
    }
    // A photo larger than its still clip can hold does not pass for exported as the original.
    void fotoMayorQueElClip()
    {
        QTemporaryDir carpeta;
        // The header of a 12000 × 9000 PNG: what the size is read from.
        const QString ruta = carpeta.filePath(QStringLiteral("panorama.png"));
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200002ee0000023280802000000424be6bf0000000849444154789c"
                                    "030000000001480689d20000000049454e44ae426082"));
        // Closing puts the bytes on disk before the sheet reads the header through the session's
        // URL.
        f.close();
        // The session holds 8192×6144 while the file's header says 12000×9000. The sheet has to
        // compare the two: it offers the first as its full size and names the second as the
        // original, instead of saying «Como la original».
        Escena e(QStringLiteral("0-10"), QSizeF(8192, 6144), true, ruta);
        HojaExportar& h = e.abrir();
        QCOMPARE(titulos(h.filasCalidad()).first(), QStringLiteral("8192×6144"));
        QCOMPARE(detalles(h.filasCalidad()).first(), QStringLiteral("Reducida: la original mide 12000×9000"));
    }
    void calidades()
    {
        QFETCH(bool, imagen);
        QFETCH(AjustesVideo::Formato, formato);
        QFETCH(QSizeF, tamano);
        Escena e(QStringLiteral("0-10"), tamano, imagen);
        AjustesVideo a;
        a.formato = formato;
        e.sesion->ponerAjustes(a);
        HojaExportar& h = e.abrir();
        QTEST(titulos(h.filasCalidad()), "titulos");
        QTEST(detalles(h.filasCalidad()), "detalles");
        QCOMPARE(h.rotuloCalidad()->texto(), imagen ? QStringLiteral("Tamaño") : QStringLiteral("Calidad"));
        QCOMPARE(marcadas(h.filasCalidad()), QList<int>{0});
        for (const HojaExportar::Fila& f : h.filasCalidad())
            QCOMPARE(f.rotulo->datos().icono, QStringLiteral("options"));
        // A change of format made meanwhile is followed.
        a.formato = AjustesVideo::Formato::original;
        e.sesion->ponerAjustes(a);
        // listarCalidades works the list out anew from the current format, so equal counts show
        // that the rows were rebuilt after the change rather than left from the opening.
        QCOMPARE(h.filasCalidad().size(), h.listarCalidades().size());
    }

    // Only one row of a list is marked; clicking the marked one keeps it.
    void unaMarcada_data()
    {
        QTest::addColumn<bool>("calidad");  // the quality list, else the file types
        QTest::addColumn<QList<int>>("clics");
        QTest::addColumn<int>("marcada");
        QTest::newRow("calidad: la tercera") << true << QList<int>{2} << 2;
        QTest::newRow("calidad: otra y vuelta") << true << QList<int>{3, 1} << 1;
        QTest::newRow("calidad: la marcada otra vez") << true << QList<int>{1, 1} << 1;
        QTest::newRow("archivo: HEVC") << false << QList<int>{1} << 1;
        QTest::newRow("archivo: MOV y luego MP4") << false << QList<int>{2, 0} << 0;
        QTest::newRow("archivo: la marcada") << false << QList<int>{0} << 0;
    }
    void unaMarcada()
    {
        QFETCH(bool, calidad);
        QFETCH(QList<int>, clics);
        QFETCH(int, marcada);
        // The 3840×2160 source offers four qualities, and the data needs them: one row clicks on
        // position 3, which a 1920×1080 video does not have.
        Escena e(QStringLiteral("0-10"), {3840, 2160});
        HojaExportar& h = e.abrir();
        for (int i : clics)
            pulsar((calidad ? h.filasCalidad() : h.filasArchivo()).at(i).boton);
        // The list that was not clicked has to stay at its first row, so a click in one list must
        // not move the mark in the other.
        QCOMPARE(marcadas(h.filasCalidad()), QList<int>{calidad ? marcada : 0});
        QCOMPARE(marcadas(h.filasArchivo()), QList<int>{calidad ? 0 : marcada});
        QCOMPARE(h.opciones().calidad, h.listarCalidades().at(calidad ? marcada : 0));
        // The file rows stand in the order of Casos<Archivo>::lista, so a row's position is also
        // its place there: row 2 is compared with the value of the third entry. Reordering that
        // list reorders the rows and changes what these positions mean.
        QCOMPARE(h.opciones().archivo, Casos<Archivo>::lista.at(size_t(calidad ? 0 : marcada)).first);
    }

    // The file types; sound only hides the quality and keeps it for the way back.
    void tiposDeArchivo_data()
    {
        QTest::addColumn<int>("fila");
        QTest::addColumn<QString>("icono");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("detalle");
        QTest::addColumn<bool>("conCalidad");
        QTest::newRow("mp4") << 0 << "film" << "MP4" << "Se abre en cualquier lugar" << true;
        QTest::newRow("hevc") << 1 << "cube" << "HEVC" << "Códec moderno, colores más finos (Apple y móviles recientes)" << true;
        QTest::newRow("mov") << 2 << "videocam" << "MOV" << "Para seguir editando en otro editor de vídeo" << true;
        QTest::newRow("sonido") << 3 << "musical-notes" << "Solo el sonido" << "M4A, sin imagen" << false;
    }
    void tiposDeArchivo()
    {
        QFETCH(int, fila);
        QFETCH(bool, conCalidad);
        Escena e(QStringLiteral("0-50 50-102*"), {3840, 2160});
        HojaExportar& h = e.abrir();
        QCOMPARE(h.filasArchivo().size(), 4);
        pulsar(h.filasCalidad().at(2).boton);
        // Taken after the quality is chosen and before the file type is, to show that the header
        // does not depend on the type, not even for sound only.
        const QString resumen = h.resumirEdicion();
        pulsar(h.filasArchivo().at(fila).boton);
        const RotuloFila::Datos d = h.filasArchivo().at(fila).rotulo->datos();
        QTEST(d.icono, "icono");
        QTEST(d.titulo, "titulo");
        QTEST(d.detalle, "detalle");
        QCOMPARE(h.seccionCalidad()->isVisible(), conCalidad);
        QCOMPARE(h.resumirEdicion(), resumen);
        // Back to a picture type: the quality comes back as it was chosen.
        pulsar(h.filasArchivo().at(0).boton);
        QVERIFY(h.seccionCalidad()->isVisible());
        QCOMPARE(marcadas(h.filasCalidad()), QList<int>{2});
    }

    // A photo has its own three types, and the choice goes into `archivoImagen`, not into the
    // `archivo` that a video uses. The row for one file per part stays hidden, as a photo has no
    // parts.
    void tiposDeImagen()
    {
        Escena e(QStringLiteral("0-4"), {4032, 3024}, true);
        HojaExportar& h = e.abrir();
        QCOMPARE(titulos(h.filasArchivo()), (QStringList{"PNG", "JPEG", "HEIC"}));
        QCOMPARE(detalles(h.filasArchivo()),
                 (QStringList{"Sin pérdida, con la mejor calidad", "Pesa poco y se abre en cualquier lugar",
                              "Pesa menos aún (Apple y móviles recientes)"}));
        pulsar(h.filasArchivo().at(2).boton);
        QCOMPARE(h.opciones().archivoImagen, ArchivoImagen::heic);
        QCOMPARE(marcadas(h.filasArchivo()), QList<int>{2});
        QVERIFY(!h.filaPorPartes()->isVisible());
    }

    // The header's summary and the one-file-per-part row.
    void resumenYPartes_data()
    {
        QTest::addColumn<bool>("imagen");
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<AjustesVideo::Formato>("formato");
        QTest::addColumn<QString>("resumen");
        QTest::addColumn<bool>("conFila");
        QTest::addColumn<QString>("encendida");
        using F = AjustesVideo::Formato;
        QTest::newRow("una división") << false << "0-10 20-30" << F::original << "Original · 0:20" << false << "";
        // The star after a piece starts a new division. "0-10 20-30" above is cut but is one
        // division, so it shows neither a count nor the row; "0-5 5-10*" is two, so both appear.
        QTest::newRow("dos divisiones")
            << false << "0-5 5-10*" << F::original << "Original · 0:10 · 2 partes" << true
            << "2 archivos: «playa editado 1», «playa editado 2»…";
        // The range ends at 102 s, shown as 1:42. The row names the first two files and then an
        // ellipsis, however many there are.
        QTest::newRow("tres divisiones")
            << false << "0-40 40-80* 80-102*" << F::horizontal << "Horizontal 16:9 · 1:42 · 3 partes" << true
            << "3 archivos: «playa editado 1», «playa editado 2»…";
        QTest::newRow("sin piezas") << false << "" << F::original << "Original · 0:00" << false << "";
        // A photo shows its size in the place of the length. It is the full size in the chosen
        // format, 4032×3024 squared to 4032×4032, and choosing a smaller size in the list does not
        // change it.
        QTest::newRow("foto: su tamaño completo") << true << "" << F::cuadrado << "Cuadrado 1:1 · 4032×4032" << false << "";
    }
    void resumenYPartes()
    {
        QFETCH(bool, imagen);
        QFETCH(QString, piezas);
        QFETCH(AjustesVideo::Formato, formato);
        QFETCH(bool, conFila);
        QFETCH(QString, encendida);
        Escena e(piezas, {4032, 3024}, imagen);
        AjustesVideo a;
        a.formato = formato;
        e.sesion->ponerAjustes(a);
        HojaExportar& h = e.abrir();
        QTEST(h.resumirEdicion(), "resumen");
        QCOMPARE(h.filaPorPartes()->isVisible(), conFila);
        // A smaller size changes nothing in the header.
        pulsar(h.filasCalidad().last().boton);
        QTEST(h.resumirEdicion(), "resumen");
        if (!conFila)
            return;
        QCOMPARE(h.filaPorPartes()->desc(), std::optional<QString>(encendida));
        // The click goes to the centre of the switch inside the row, so the test does not depend
        // on whether the rest of the row can be pressed.
        QTest::mouseClick(h.filaPorPartes()->interruptor(), Qt::LeftButton, {}, h.filaPorPartes()->interruptor()->rect().center());
        QVERIFY(!h.opciones().porPartes);
        QCOMPARE(h.filaPorPartes()->desc(), std::optional<QString>(QStringLiteral("Todo en un archivo")));
        pulsar(h.botonExportar());
        QTRY_VERIFY(e.guion.recibidas);
        QVERIFY(!e.guion.recibidas->porPartes);
    }

    // How an export ends, and what the sheet shows then.
    void desenlace_data()
    {
        QTest::addColumn<bool>("imagen");
        QTest::addColumn<int>("archivo");  // file type row, video only
        QTest::addColumn<Desenlace>("desenlace");
        QTest::addColumn<int>("cuantos");
        QTest::addColumn<Estado>("estado");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("linea");
        QTest::addColumn<QString>("icono");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("un vídeo") << false << 0 << Desenlace::archivos << 1 << Estado::hecho << "Listo"
                                  << "Tu vídeo está listo." << "film" << "";
        // The icon of a finished row follows the file type chosen in the sheet, not the file's
        // extension: the test writes names ending in .x for all of them.
        QTest::newRow("tres vídeos HEVC") << false << 1 << Desenlace::archivos << 3 << Estado::hecho << "Listo"
                                          << "Tus 3 archivos están listos." << "cube" << "";
        QTest::newRow("un MOV") << false << 2 << Desenlace::archivos << 1 << Estado::hecho << "Listo"
                                << "Tu vídeo está listo." << "videocam" << "";
        QTest::newRow("solo sonido") << false << 3 << Desenlace::archivos << 1 << Estado::hecho << "Listo"
                                     << "Tu vídeo está listo." << "musical-notes" << "";
        QTest::newRow("una foto") << true << 0 << Desenlace::archivos << 1 << Estado::hecho << "Listo"
                                  << "Tu imagen está lista." << "image" << "";
        QTest::newRow("falla") << false << 0 << Desenlace::falla << 0 << Estado::opciones << "Exportar" << "" << ""
                               << "No puedo guardar archivos en esa carpeta.";
        QTest::newRow("falla de la foto") << true << 0 << Desenlace::falla << 0 << Estado::opciones << "Exportar" << ""
                                          << "" << "No puedo guardar archivos en esa carpeta.";
        QTest::newRow("cancelado") << false << 2 << Desenlace::cancelar << 0 << Estado::opciones << "Exportar" << "" << ""
                                   << "";
        // An export that wrote nothing says so; it never passes for a silent success.
        QTest::newRow("nada escrito") << false << 0 << Desenlace::vacio << 0 << Estado::opciones << "Exportar" << "" << ""
                                      << "No se escribió ningún archivo.";
    }
    void desenlace()
    {
        QFETCH(bool, imagen);
        QFETCH(int, archivo);
        QFETCH(Desenlace, desenlace);
        QFETCH(int, cuantos);
        QFETCH(QString, aviso);
        QTemporaryDir carpeta;
        // Three divisions, yet the number of files comes from the script's `cuantos`. The sheet
        // has to report what the exporter returned and not what the edit would lead it to expect.
        Escena e(QStringLiteral("0-5 5-10* 10-15*"), {1920, 1080}, imagen);
        HojaExportar& h = e.abrir();
        h.ponerCarpeta(QUrl::fromLocalFile(carpeta.path()));
        e.escribirNombre(QStringLiteral("  viaje/día 2 "));
        pulsar(h.filasArchivo().at(archivo).boton);
        QTest::keyClick(h.campoNombre(), Qt::Key_Return);
        QTRY_COMPARE(h.estado(), Estado::exportando);
        QVERIFY(h.botonCancelarExportacion()->isVisible());
        // The folder is stored as soon as the export starts.
        QCOMPARE(Preferencias::compartidas().texto(QStringLiteral("carpetaExportar")), carpeta.path());

        QList<QUrl> escritos;
        // The sizes are 1500, 3000 and 4500 bytes, so a row that showed another file's size would
        // be caught.
        for (int i = 0; i < cuantos; ++i)
            escritos.append(QUrl::fromLocalFile(archivoEn(carpeta, QStringLiteral("viaje-día 2 %1.x").arg(i + 1), 1500 * (i + 1))));
        switch (desenlace) {
        case Desenlace::archivos: e.guion.acabar(escritos); break;
        case Desenlace::vacio: e.guion.acabar({}); break;
        case Desenlace::falla:
            e.guion.fallar(std::make_exception_ptr(EdicionVideo::Falla(QStringLiteral("No puedo guardar archivos en esa carpeta."))));
            break;
        case Desenlace::cancelar: pulsar(h.botonCancelarExportacion()); break;
        }
        // Waited for in two steps because the session leaves the exporting state before the
        // coroutine hands its result to the sheet. Looking at the sheet straight after the first
        // step could still find the state it had before.
        QTRY_VERIFY(!e.sesion->exportando());
        QFETCH(Estado, estado);
        QTRY_COMPARE(h.estado(), estado);
        QTEST(h.titulo(), "titulo");
        QCOMPARE(h.hechos(), escritos);
        // No notice is expected both after success and after a cancel. The empty text in the data
        // stands for nullopt, not for a notice without words.
        QCOMPARE(h.falla(), aviso.isEmpty() ? std::nullopt : std::optional<QString>(aviso));
        QCOMPARE(h.aviso()->isVisible(), !aviso.isEmpty());
        QCOMPARE(h.aviso()->texto(), aviso);
        if (cuantos) {
            QTEST(h.tituloHecho(), "linea");
            QCOMPARE(h.filasHechos().size(), cuantos);
            for (int i = 0; i < cuantos; ++i) {
                const RotuloFila::Datos d = h.filasHechos().at(i).rotulo->datos();
                QTEST(d.icono, "icono");
                QCOMPARE(d.titulo, escritos.at(i).fileName());
                QCOMPARE(d.detalle, HojaExportar::describirTamanoArchivo(escritos.at(i)));
                QCOMPARE(d.accion, std::optional<QString>(QStringLiteral("Abrir")));
            }
            QVERIFY(h.botonMostrar()->isVisible());
            return;
        }
        // Back on the options with every choice as it was.
        QCOMPARE(h.opciones().nombre, QStringLiteral("  viaje/día 2 "));
        QCOMPARE(h.campoNombre()->text(), QStringLiteral("  viaje/día 2 "));
        QCOMPARE(marcadas(h.filasArchivo()), QList<int>{archivo});
        if (aviso.isEmpty())
            return;
        // The next press hides the notice before anything else.
        pulsar(h.botonExportar());
        QVERIFY(!h.falla());
        QVERIFY(!h.aviso()->isVisibleTo(&h));
        QTRY_COMPARE(h.estado(), Estado::exportando);
        QCOMPARE(e.guion.llamadas, 2);
        // The second export is ended as a cancel, which also shows that the notice of the first
        // failure does not come back when the options return.
        e.guion.fallar(std::make_exception_ptr(SesionExportar::Cancelada()));
        QTRY_COMPARE(h.estado(), Estado::opciones);
        QVERIFY(!h.falla());
    }

    // The percentage follows the session's progress, halves up.
    void porcentaje_data()
    {
        QTest::addColumn<double>("progreso");
        QTest::addColumn<QString>("texto");
        // 0.425 is 42.5 % and has to read 43, and 0.005 is 0.5 % and has to read 1. Rounding
        // halves to the even number would give 42 and 0, so these two rows tell the two ways
        // apart.
        QTest::newRow("0.425 sube") << 0.425 << "43 %";
        QTest::newRow("0.424 baja") << 0.424 << "42 %";
        QTest::newRow("cero") << 0.0 << "0 %";
        QTest::newRow("completo") << 1.0 << "100 %";
        QTest::newRow("0.005 sube") << 0.005 << "1 %";
    }
    void porcentaje()
    {
        QFETCH(double, progreso);
        QTEST(HojaExportar::formatearPorcentaje(progreso), "texto");
        Escena e;
        HojaExportar& h = e.abrir();
        // No exporter is called here. The test moves the session's fields by itself, which shows
        // that the sheet takes its state and its percentage from the session. When the flag falls
        // with no files returned, it goes back to the options.
        e.sesion->ponerExportando(true);
        e.sesion->ponerProgresoExportar(progreso);
        QCOMPARE(h.estado(), Estado::exportando);
        QTEST(h.textoPorcentaje()->texto(), "texto");
        QCOMPARE(h.progreso()->valor(), progreso);
        e.sesion->ponerExportando(false);
        QCOMPARE(h.estado(), Estado::opciones);
    }

    // Return and Escape in each state.
    void teclas_data()
    {
        QTest::addColumn<Estado>("estado");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<bool>("abierta");
        QTest::addColumn<int>("llamadas");
        QTest::addColumn<int>("mostradas");
        QTest::newRow("opciones, Escape cierra") << Estado::opciones << int(Qt::Key_Escape) << false << 0 << 0;
        QTest::newRow("opciones, Return exporta") << Estado::opciones << int(Qt::Key_Return) << true << 1 << 0;
        QTest::newRow("opciones, Enter exporta") << Estado::opciones << int(Qt::Key_Enter) << true << 1 << 0;
        QTest::newRow("exportando, Escape no cierra") << Estado::exportando << int(Qt::Key_Escape) << true << 1 << 0;
        QTest::newRow("exportando, Return nada") << Estado::exportando << int(Qt::Key_Return) << true << 1 << 0;
        QTest::newRow("hecho, Escape cierra") << Estado::hecho << int(Qt::Key_Escape) << false << 1 << 0;
        QTest::newRow("hecho, Return muestra") << Estado::hecho << int(Qt::Key_Return) << true << 1 << 1;
    }
    void teclas()
    {
        QFETCH(Estado, estado);
        QFETCH(int, tecla);
        QFETCH(int, mostradas);
        Escena e;
        HojaExportar& h = e.abrir();
        QList<QStringList> mostrado;
        // Records the paths in place of asking the file manager. The list stays empty unless
        // Return shows the files, which is how `mostradas` is counted.
        h.ponerMostrar([&](const QStringList& rutas) { mostrado.append(rutas); });
        const QUrl archivo = QUrl::fromLocalFile(QStringLiteral("/tmp/playa editado.mp4"));
        // The later states are reached the way a user reaches them, by pressing and then ending
        // the script. That first press is why `llamadas` is already 1 in those rows, so a Return
        // while exporting or when done must not add to it.
        if (estado != Estado::opciones) {
            pulsar(h.botonExportar());
            QTRY_COMPARE(h.estado(), Estado::exportando);
        }
        if (estado == Estado::hecho) {
            e.guion.acabar({archivo});
            QTRY_COMPARE(h.estado(), Estado::hecho);
        }
        QTest::keyClick(&h, Qt::Key(tecla));
        QTEST(h.isVisible(), "abierta");
        QTEST(e.guion.llamadas, "llamadas");
        QCOMPARE(mostrado.size(), mostradas);
        if (mostradas)
            QCOMPARE(mostrado.first(), QStringList{archivo.toLocalFile()});
        // A close attempt while exporting is refused too.
        if (estado == Estado::exportando) {
            QVERIFY(!h.close());
            QVERIFY(h.isVisible());
            // The export has to end before the scene goes, as the sheet refuses to close while it
            // runs. An empty list is enough to bring the options back.
            e.guion.acabar({});
            QTRY_COMPARE(h.estado(), Estado::opciones);
        }
    }

    // The written files: a row opens its file, the button shows them all.
    void abrirYMostrar()
    {
        QTemporaryDir carpeta;
        Escena e(QStringLiteral("0-5 5-10*"));
        HojaExportar& h = e.abrir();
        QList<QStringList> mostrado;
        h.ponerMostrar([&](const QStringList& rutas) { mostrado.append(rutas); });
        Abridor abridor;
        // Installed for the whole process and removed at the end of the test. While it is there,
        // opening a file URL only appends it to `abridor` and starts no program.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &abridor, "abrir");
        pulsar(h.botonExportar());
        QTRY_COMPARE(h.estado(), Estado::exportando);
        const QStringList rutas{archivoEn(carpeta, QStringLiteral("playa editado 1.mp4"), 10),
                                archivoEn(carpeta, QStringLiteral("playa editado 2.mp4"), 20)};
        e.guion.acabar({QUrl::fromLocalFile(rutas.at(0)), QUrl::fromLocalFile(rutas.at(1))});
        QTRY_COMPARE(h.estado(), Estado::hecho);
        pulsar(h.filasHechos().at(1).boton);
        QCOMPARE(abridor.abiertas, QList<QUrl>{QUrl::fromLocalFile(rutas.at(1))});
        pulsar(h.botonMostrar());
        // One call with both paths in the order they were written, not one call per file.
        QCOMPARE(mostrado, QList<QStringList>{rutas});
        pulsar(h.botonCerrar());
        QVERIFY(!h.isVisible());
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void tamanoDeArchivo_data()
    {
        QTest::addColumn<int>("bytes");  // -1: no such file
        QTest::addColumn<QString>("texto");
        QTest::newRow("no existe") << -1 << "0 bytes";
        // The units are decimal: 1500 bytes are 1.5 kB and 2,345,678 are 2.3 MB, with one decimal.
        // Below 1000 the plain count is shown, and a file that is not there counts as 0 bytes and
        // not as an error.
        QTest::newRow("pequeño") << 999 << "999 bytes";
        QTest::newRow("kilobytes") << 1500 << "1.5 kB";
        QTest::newRow("megabytes") << 2'345'678 << "2.3 MB";
    }
    void tamanoDeArchivo()
    {
        QFETCH(int, bytes);
        QTemporaryDir carpeta;
        const QString ruta = bytes < 0 ? carpeta.filePath(QStringLiteral("nada.mp4")) : archivoEn(carpeta, QStringLiteral("a.mp4"), bytes);
        QTEST(HojaExportar::describirTamanoArchivo(QUrl::fromLocalFile(ruta)), "texto");
    }

    // A real export from the sheet, as the editor presents it: the files land in the folder.
    void exportacionReal_data()
    {
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<int>("archivo");
        QTest::addColumn<QStringList>("nombres");
        QTest::newRow("un mp4") << "0-2" << 0 << QStringList{"prueba editado.mp4"};
        // Two pieces of 1.5 s, the second one starting a division, so two files are written,
        // numbered from 1. With a single division, as in the row above, the name takes no number.
        QTest::newRow("dos partes en sonido") << "0-1.5 3-4.5*" << 3 << QStringList{"prueba editado 1.m4a", "prueba editado 2.m4a"};
    }
    void exportacionReal()
    {
        QFETCH(QString, piezas);
        QFETCH(int, archivo);
        QFETCH(QStringList, nombres);
        QTemporaryDir carpeta;
        Preferencias::compartidas().poner(QStringLiteral("carpetaExportar"), carpeta.path());
        QWidget editor;
        EdicionVideo* sesion = abrirPrueba(editor, piezas);
        editor.show();
        // Held by a guarded pointer because the sheet deletes itself after it is closed; the last
        // line of the test waits for exactly that. The preference has to be stored before this
        // call, since the sheet reads its folder when it is made.
        QPointer<HojaExportar> h = HojaExportar::presentar(*sesion);
        QCOMPARE(h->parentWidget(), &editor);
        QVERIFY(h->isWindow());
        QCOMPARE(h->windowModality(), Qt::WindowModal);
        QCOMPARE(h->size(), QSize(HojaExportar::ancho, HojaExportar::alto));
        QCOMPARE(h->opciones().carpeta, QUrl::fromLocalFile(carpeta.path()));
        pulsar(h->filasArchivo().at(archivo).boton);
        pulsar(h->botonExportar());
        QTRY_COMPARE_WITH_TIMEOUT(h->estado(), Estado::hecho, 60000);
        QStringList escritos;
        for (const QUrl& u : h->hechos()) {
            QVERIFY(QFileInfo(u.toLocalFile()).size() > 0);
            QCOMPARE(QFileInfo(u.toLocalFile()).path(), carpeta.path());
            escritos.append(u.fileName());
        }
        QCOMPARE(escritos, nombres);
        // Lists the folder itself, so a temporary or half-written file left beside the results
        // would fail here even though the sheet does not mention it.
        QCOMPARE(QDir(carpeta.path()).entryList(QDir::Files, QDir::Name), nombres);
        // Without a session bus the file manager cannot be asked: the folder opens instead.
        Abridor abridor;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &abridor, "abrir");
        pulsar(h->botonMostrar());
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(abridor.abiertas, QList<QUrl>{QUrl::fromLocalFile(carpeta.path())});
        pulsar(h->botonCerrar());
        QTRY_VERIFY(!h);
    }

    // A video with a logo that went missing exports, once pressed again, without it, and its title
    // says so, for one file or one per part; a logo back before the second press is not named.
    void videoSinElLogo_data()
    {
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<bool>("vuelve");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("un mp4") << "0-2" << false << "Tu vídeo está listo, sin «logo.png».";
        QTest::newRow("dos partes") << "0-1.5 3-4.5*" << false << "Tus 2 archivos están listos, sin «logo.png».";
        QTest::newRow("el logo vuelve antes de exportar") << "0-2" << true << "Tu vídeo está listo.";
    }
    void videoSinElLogo()
    {
        QFETCH(QString, piezas);
        QFETCH(bool, vuelve);
        QFETCH(QString, titulo);
        QTemporaryDir carpeta;
        Preferencias::compartidas().poner(QStringLiteral("carpetaExportar"), carpeta.path());
        // Only a path so far: neither the file nor its folder exists, which is what makes the
        // first press find the logo missing.
        const QString logo = carpeta.filePath(QStringLiteral("Descargas/logo.png"));
        QWidget editor;
        EdicionVideo* sesion = abrirPrueba(editor, piezas);
        Superpuesto encima;
        encima.tipo = Superpuesto::Tipo::deImagen(QUrl::fromLocalFile(logo));
        encima.inicio = 0;
        encima.fin = 3;
        sesion->ponerSuperpuestos({encima});
        editor.show();
        QPointer<HojaExportar> h = HojaExportar::presentar(*sesion);
        pulsar(h->botonExportar());
        QCOMPARE(h->estado(), Estado::opciones);
        // The sheet's question travels in the same field as a failure. The state stays at the
        // options, and the second press is the user's agreement.
        QVERIFY(h->falla().has_value());
        if (vuelve)
            QVERIFY(!escribirLisa(logo, {40, 40}, QColor(230, 20, 20)).isEmpty());
        // The files have to be looked for again at this press. If the sheet kept the list from the
        // first one, the row where the logo is back would still name it in the title.
        pulsar(h->botonExportar());
        QTRY_COMPARE_WITH_TIMEOUT(h->estado(), Estado::hecho, 60000);
        QCOMPARE(h->tituloHecho(), titulo);
    }

    // The editor's export button opens the sheet over the editor's window, for the editor's session.
    void desdeElEditor()
    {
        QTemporaryDir carpeta;
        RelojVirtual reloj;
        Galeria galeria(carpeta.path());
        QWidget ventana;
        VistaVideo::Entrada entrada;
        entrada.exportar = [](EdicionVideo& edicion) { HojaExportar::presentar(edicion); };
        // A local with a parent: it has to be declared after `ventana` so that it is destroyed
        // first. The other way round, the window would delete a child that lives on the stack.
        VistaVideo vista(std::move(entrada), VistaVideo::Opciones{&reloj, &galeria, new ReproductorFalso}, &ventana);
        ventana.resize(1300, 860);
        vista.resize(1300, 860);
        EdicionVideo& sesion = *vista.edicion();
        sesion.ponerFuentes(crearFuentes({10}));
        sesion.ponerDuracion(10);
        sesion.ponerPiezas(leerPiezas(QStringLiteral("0-4 4-10")));
        sesion.ponerVisible(true);
        // Nothing is loaded here, so the sources, the pieces and the ready state are set by hand
        // before the export button is pressed.
        sesion.ponerEstado(EdicionVideo::Estado::listo());
        ventana.show();
        pulsar(vista.barra()->botonExportar());
        QPointer<HojaExportar> hoja = vista.findChild<HojaExportar*>();
        QVERIFY(hoja);
        QTRY_VERIFY(hoja->isVisible());
        QCOMPARE(hoja->edicion(), &sesion);
        QCOMPARE(hoja->window(), hoja.data());
        QCOMPARE(hoja->windowModality(), Qt::WindowModal);
        QTest::keyClick(hoja, Qt::Key_Escape);
        QTRY_VERIFY(!hoja);
    }

    // A photo opened from the editor's open dialog exports under its creation's name, not under
    // the creation's copy of it ("original.jpg"), also once reopened from the gallery.
    void nombreDeLaFotoAbierta_data()
    {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<bool>("reabrir");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("IMG_2041.jpg") << "IMG_2041.jpg" << false << "IMG_2041 editada";
        QTest::newRow("emoji y acentos") << "Año nuevo 🎉 niños.png" << false << "Año nuevo 🎉 niños editada";
        QTest::newRow("reabierta de la galería") << "IMG_2041.JPG" << true << "IMG_2041 editada";
        QTest::newRow("bandera y CJK, reabierta") << "🇲🇽 東京 café.jpeg" << true << "🇲🇽 東京 café editada";
    }
    void nombreDeLaFotoAbierta()
    {
        QFETCH(QString, archivo);
        QFETCH(bool, reabrir);
        QFETCH(QString, nombre);
        QTemporaryDir carpeta;
        Preferencias::compartidas().poner(QStringLiteral("carpetaExportar"), carpeta.filePath(QStringLiteral("Exportadas")));
        QVERIFY(QDir().mkpath(carpeta.filePath(QStringLiteral("Exportadas"))));
        Galeria galeria(carpeta.filePath(QStringLiteral("Creaciones")));
        const QString foto = escribirLisa(carpeta.filePath(QStringLiteral("Descargas/") + archivo), {96, 64}, QColor(90, 60, 160));
        QVERIFY(!foto.isEmpty());
        auto pestana = std::make_unique<Pestana>(galeria);
        QVERIFY(pestana->abrirDesdeDialogo(foto));
        if (reabrir) {
            // The id is copied out before the tab goes. Closing the tab saves what is pending and
            // esperarArchivos waits for the gallery's writes, so the new tab reads the finished
            // creation and not one half saved.
            const QUuid id = *pestana->sesion().creacionID();
            pestana.reset();
            galeria.esperarArchivos();
            pestana = std::make_unique<Pestana>(galeria, id);
            QVERIFY(pestana->esperarCarga());
        }
        QPointer<HojaExportar> h = pestana->abrirHoja();
        QVERIFY(h);
        QCOMPARE(h->campoNombre()->text(), nombre);
        pulsar(h->botonExportar());
        QTRY_COMPARE_WITH_TIMEOUT(h->estado(), Estado::hecho, 60000);
        QCOMPARE(h->hechos().size(), 1);
        // The extension comes from the sheet's file type, PNG unless changed, and not from the
        // photo, which may be a JPEG. The emoji and accents of the name have to reach the disk
        // unchanged.
        QCOMPARE(h->hechos().first().fileName(), nombre + QStringLiteral(".png"));
    }

    // The logo put over a photo and the picture put behind it are in its export after the user
    // cleared the folder they came from, between two sessions of the editor. Pictures that an
    // earlier console only linked are named when the creation opens, and the sheet asks before an
    // export leaves them out.
    void imagenesBorradasEntreSesiones_data()
    {
        QTest::addColumn<bool>("enlazadas");
        QTest::newRow("puestas desde el editor") << false;
        QTest::newRow("enlazadas por una versión anterior") << true;
    }
    void imagenesBorradasEntreSesiones()
    {
        QFETCH(bool, enlazadas);
        QTemporaryDir carpeta;
        const QString exportadas = carpeta.filePath(QStringLiteral("Exportadas"));
        QVERIFY(QDir().mkpath(exportadas));
        Preferencias::compartidas().poner(QStringLiteral("carpetaExportar"), exportadas);
        Galeria galeria(carpeta.filePath(QStringLiteral("Creaciones")));
        galeria.ponerDemoraSubida(std::chrono::hours(1));
        const QString descargas = carpeta.filePath(QStringLiteral("Descargas"));
        // A green screen photo: keyed out whole, what is behind shows everywhere.
        const QString foto = escribirLisa(descargas + QStringLiteral("/estudio.png"), {160, 120}, QColor(0, 199, 64));
        const QString logo = escribirLisa(descargas + QStringLiteral("/logo 🎉.png"), {40, 40}, QColor(230, 20, 20));
        const QString fondo = escribirLisa(descargas + QStringLiteral("/playa.jpg"), {64, 48}, QColor(20, 40, 220));

        auto pestana = std::make_unique<Pestana>(galeria);
        QVERIFY(pestana->abrirDesdeDialogo(foto));
        const QUuid id = *pestana->sesion().creacionID();
        // The logo dropped on the editor; the green screen and the picture behind from the inspector.
        QVERIFY(pestana->vista->soltar({QUrl::fromLocalFile(logo)}));
        QCOMPARE(pestana->sesion().superpuestos().size(), 1);
        pestana->sesion().ponerHerramienta(Herramienta::recorte);
        QPointer<PanelRecorte> recorte = pestana->vista->findChild<PanelRecorte*>();
        QVERIFY(recorte);
        QTRY_VERIFY(recorte->isVisible());
        pulsar(recorte->filasComo().at(1));
        ponerElector([fondo](const PedidoArchivos&) { return QStringList{fondo}; });
        // This row comes into view after the green screen is chosen, so the test waits for it with
        // the chooser already in place. The chooser is cleared after the press.
        QTRY_VERIFY(recorte->filasDetras().size() > 2 && recorte->filasDetras().at(2)->isVisible());
        pulsar(recorte->filasDetras().at(2));
        ponerElector({});
        QCOMPARE(pestana->sesion().piezas().first().recorte->detras.caso, Recorte::Detras::Caso::imagen);
        // Closing the tab saves what is pending.
        pestana.reset();
        galeria.esperarArchivos();
        if (enlazadas) {
            // As an earlier console saved it: the pictures referred to where they were picked.
            std::optional<Creacion> c = galeria.buscarCreacion(id);
            QVERIFY(c && c->edicion);
            // Points the saved edit back at the files in the downloads instead of the creation's
            // own copies. It is done on the gallery's data with the tab closed, because adding
            // pictures through the editor copies them and could not produce this edit.
            c->edicion->superpuestos.first().tipo.url = QUrl::fromLocalFile(logo);
            c->edicion->piezas.first().recorte->detras.url = QUrl::fromLocalFile(fondo);
            galeria.guardar(*c);
            galeria.esperarArchivos();
        }
        // The user clears the downloads.
        QVERIFY(QDir(descargas).removeRecursively());

        pestana = std::make_unique<Pestana>(galeria, id);
        QVERIFY(pestana->esperarCarga());
        pestana->sesion().ponerHerramienta(Herramienta::tavro);
        PanelTavro* panel = pestana->panelTavro();
        QVERIFY(panel);
        const QString avisoLogo = QStringLiteral("No encuentro «logo 🎉.png» en ") + descargas
                                + QStringLiteral(": la imagen que pusiste encima no saldrá al exportar.");
        const QString avisoFondo = QStringLiteral("No encuentro «playa.jpg» en ") + descargas
                                 + QStringLiteral(": la imagen que pusiste detrás no saldrá al exportar.");
        if (enlazadas) {
            QTRY_VERIFY(panel->avisoArchivo()->isVisible());
            QCOMPARE(panel->avisoArchivo()->texto(), avisoLogo + u' ' + avisoFondo);
        } else {
            // isHidden asks about the notice itself. isVisible would also be false when just the
            // panel around it was out of sight, and the check would then prove nothing.
            QVERIFY(panel->avisoArchivo()->isHidden());
        }

        QPointer<HojaExportar> h = pestana->abrirHoja();
        QVERIFY(h);
        pulsar(h->botonExportar());
        if (enlazadas) {
            // Asked first: nothing is written until "Exportar" is pressed again.
            QCOMPARE(h->estado(), Estado::opciones);
            QCOMPARE(h->falla().value_or(QString()),
                     avisoLogo + u' ' + avisoFondo + QStringLiteral(" Pulsa «Exportar» otra vez para exportar sin eso."));
            QVERIFY(h->aviso()->isVisible());
            // The folder is still empty, so the question comes before anything is written, not
            // after a file that then has to be removed.
            QVERIFY(QDir(exportadas).isEmpty());
            pulsar(h->botonExportar());
        }
        QTRY_COMPARE_WITH_TIMEOUT(h->estado(), Estado::hecho, 60000);
        QCOMPARE(h->tituloHecho(), enlazadas ? QStringLiteral("Tu imagen está lista, sin «logo 🎉.png», «playa.jpg».")
                                             : QStringLiteral("Tu imagen está lista."));
        if (enlazadas)
            verificarTextos(h, QStringLiteral("hoja-exportar-hecho-sin"), {h->rotuloHecho(), h->botonCerrar()});
        QImage hecha(h->hechos().first().toLocalFile());
        QVERIFY(!hecha.isNull());
        // The photo is one flat green that is keyed out whole, so a corner shows what lies behind:
        // the blue picture when it was kept, something else when it was left out.
        const QColor esquina = hecha.pixelColor(2, 2);
        // Red pixels are counted over the whole picture, so the test does not need to know where
        // the editor puts a dropped logo or at what size.
        int rojos = 0;
        for (int y = 0; y < hecha.height(); ++y)
            for (int x = 0; x < hecha.width(); ++x)
                rojos += parecido(hecha.pixelColor(x, y), QColor(230, 20, 20));
        if (enlazadas) {
            // Left out, as the user agreed.
            QCOMPARE(rojos, 0);
            QVERIFY2(!parecido(esquina, QColor(20, 40, 220)), qPrintable(esquina.name()));
        } else {
            QVERIFY2(parecido(esquina, QColor(20, 40, 220)), qPrintable(esquina.name()));
            QVERIFY(rojos > 0);
        }
    }

    // A logo dropped on a video whose save is then refused (another console saved it meanwhile):
    // the work kept with «Guardar una copia» keeps the logo in the copy's own folder, so deleting
    // the original in the gallery, and clearing the downloads, leaves the copy whole, also for its
    // undo steps; the copy reopened exports with nothing to ask.
    void copiaGuardadaConservaSusImagenes_data()
    {
        QTest::addColumn<bool>("cerrar");
        QTest::newRow("«Guardar una copia»") << false;
        QTest::newRow("al cerrar la pestaña") << true;
    }
    void copiaGuardadaConservaSusImagenes()
    {
        using namespace std::chrono_literals;
        QFETCH(bool, cerrar);
        QTemporaryDir carpeta;
        const QString exportadas = carpeta.filePath(QStringLiteral("Exportadas"));
        QVERIFY(QDir().mkpath(exportadas));
        Preferencias::compartidas().poner(QStringLiteral("carpetaExportar"), exportadas);
        const QString raiz = carpeta.filePath(QStringLiteral("Creaciones"));
        Galeria galeria(raiz);
        galeria.ponerDemoraSubida(std::chrono::hours(1));
        const QString descargas = carpeta.filePath(QStringLiteral("Descargas"));
        const QString logo = escribirLisa(descargas + QStringLiteral("/logo 🎉.png"), {40, 40}, QColor(230, 20, 20));
        Creacion c = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo::video, QStringLiteral("Vacaciones 🇲🇽"));
        // The creation is written straight into the gallery with its 8 s test video, so the tab
        // opens on a saved edit with nothing pending, and the first change to save is the logo.
        c.archivos = {{medioPrueba(MedioPrueba::Variante::sencillo), 0, 8}};
        c.edicion = Creacion::Edicion{leerPiezas(QStringLiteral("0-8")), {}, {}, {}};
        galeria.guardar(c);
        galeria.esperarArchivos();

        auto pestana = std::make_unique<Pestana>(galeria, c.id);
        QVERIFY(pestana->esperarCarga());
        EdicionVideo& sesion = pestana->sesion();
        sesion.ponerHerramienta(Herramienta::ajustes);
        QVERIFY(pestana->vista->soltar({QUrl::fromLocalFile(logo)}));
        QCOMPARE(sesion.superpuestos().size(), 1);
        // Advances the virtual clock in steps of 100 ms while something still waits on it, so the
        // delayed save runs. The limit of 100 steps, 10 s of virtual time, keeps a timer that sets
        // itself again from holding the test for ever.
        for (int i = 0; i < 100 && pestana->reloj.proximo(); ++i)
            pestana->reloj.avanzar(100ms);
        galeria.esperarArchivos();
        QVERIFY(!sesion.avisoGuardado());
        // Another console cuts it; the next change here is refused, and kept as a copy by the button.
        Galeria otra(raiz);
        // A second gallery over the same folder plays the other console: it loads what is on disk,
        // changes the pieces and saves, and the open tab knows nothing about it.
        otra.ponerDemoraSubida(std::chrono::hours(1));
        otra.cargar();
        std::optional<Creacion> alla = otra.buscarCreacion(c.id);
        QVERIFY(alla && alla->edicion);
        alla->edicion->piezas = leerPiezas(QStringLiteral("0-3 5-8"));
        otra.guardar(*alla);
        otra.esperarArchivos();
        sesion.ponerPiezas(leerPiezas(QStringLiteral("1-8")));
        // Lets the delayed save of the change above run. It finds that the creation was changed on
        // disk since this tab last saved it and is refused instead of writing over the other cut.
        pestana->reloj.avanzar(2s);
        QVERIFY(sesion.guardadoRechazado());
        QUuid copia;
        if (cerrar) {
            // Closing the tab keeps the refused work as a copy by itself.
            pestana.reset();
            galeria.esperarArchivos();
            // With the tab closed there is no session left to ask for the id, so the copy is found
            // by the name it was given, the original's with «(copia)» after it. A null id after
            // the loop means that no copy was made.
            for (const Creacion& hecha : galeria.creaciones())
                if (hecha.nombre == QStringLiteral("Vacaciones 🇲🇽 (copia)"))
                    copia = hecha.id;
            QVERIFY(!copia.isNull());
            galeria.borrar(c.id);
            galeria.esperarArchivos();
            QVERIFY(QDir(descargas).removeRecursively());
        } else {
            auto* boton = pestana->vista->avisoGuardado()->findChild<BotonTavro*>(QStringLiteral("guardarCopia"));
            QVERIFY(boton);
            QTRY_VERIFY(boton->isVisible());
            QTest::mouseClick(boton, Qt::LeftButton);
            // After the button is pressed, the same session goes on under the copy's id. Its later
            // saves then go to the copy, and the original can be deleted while the tab is open.
            QVERIFY(sesion.creacionID());
            copia = *sesion.creacionID();
            QVERIFY(copia != c.id);
            galeria.esperarArchivos();

            // The original deleted in the gallery and the downloads cleared, with the copy still open.
            galeria.borrar(c.id);
            galeria.esperarArchivos();
            QVERIFY(!QDir(galeria.carpeta(c.id)).exists());
            QVERIFY(QDir(descargas).removeRecursively());
            QVERIFY(sesion.buscarFaltantes().isEmpty());
            // Undone and redone, the logo comes back from the copy's folder.
            while (!sesion.superpuestos().isEmpty())
                QVERIFY(sesion.deshacer());
            // The second condition ends the loop when nothing is left to redo. Without it a logo
            // that did not come back would hang the test instead of failing the comparison below.
            while (sesion.superpuestos().isEmpty() && !sesion.rehechos().isEmpty())
                sesion.rehacer();
            QCOMPARE(sesion.superpuestos().size(), 1);
            QVERIFY(sesion.buscarFaltantes().isEmpty());
            // The slash at the end makes this a check of the folder and not of the text: another
            // folder whose name merely begins like the copy's would not pass.
            QVERIFY(QFileInfo(sesion.superpuestos().first().tipo.url.toLocalFile()).path().startsWith(galeria.carpeta(copia) + u'/'));
            pestana.reset();
            galeria.esperarArchivos();
        }

        // Reopened, the copy exports with its logo.
        pestana = std::make_unique<Pestana>(galeria, copia);
        QVERIFY(pestana->esperarCarga());
        QCOMPARE(pestana->sesion().superpuestos().size(), 1);
        QVERIFY(pestana->sesion().buscarFaltantes().isEmpty());
        QPointer<HojaExportar> h = pestana->abrirHoja();
        QVERIFY(h);
        pulsar(h->botonExportar());
        QVERIFY2(!h->falla(), qPrintable(h->falla().value_or(QString())));
        QTRY_COMPARE_WITH_TIMEOUT(h->estado(), Estado::hecho, 60000);
        QCOMPARE(h->hechos().size(), 1);
    }

    // A picture or a video that cannot be read whole (cut at a third, as a download that stopped,
    // or another kind of file under its name) is refused where the user adds it, in every way the
    // editor takes one: dropped on the editor, picked in the Images panel, picked behind a
    // cut-out, attached to a request or picked in its answer row. It is said there, nothing of it
    // goes into the edit, and the export through the sheet has nothing to ask and no grey box.
    void agregadoIlegible_data()
    {
        QTest::addColumn<QString>("como");
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<Dano>("dano");
        QTest::addColumn<QString>("aviso");
        // A picture has two messages: one for a file of the right kind that is cut short and one
        // for something that is no picture. A video has one, so an MP4 cut at a third and a note
        // named .mp4 are answered alike.
        const QString incompleto = QStringLiteral("El archivo «%1» está incompleto: falta parte de la imagen.");
        const QString noImagen = QStringLiteral("No pude leer «%1»: no parece una imagen.");
        const QString noVideo = QStringLiteral("No pude leer «%1»: no parece un vídeo.");
        QTest::newRow("png a un tercio, soltado en el editor") << "soltar" << "logo.png" << Dano::tercio << incompleto.arg("logo.png");
        QTest::newRow("bmp a un tercio, soltado en el editor") << "soltar" << "logo.bmp" << Dano::tercio << incompleto.arg("logo.bmp");
        QTest::newRow("jpeg a un tercio, soltado con el panel de Texto abierto")
            << "soltarEnTexto" << "logo.jpg" << Dano::tercio << incompleto.arg("logo.jpg");
        QTest::newRow("heic a un tercio, en el panel de Imágenes") << "imagenes" << "logo.heic" << Dano::tercio << incompleto.arg("logo.heic");
        QTest::newRow("png que no es imagen, en el panel de Imágenes") << "imagenes" << "logo.png" << Dano::nota << noImagen.arg("logo.png");
        QTest::newRow("jpeg a un tercio, detrás") << "detrasImagen" << "playa.jpg" << Dano::tercio << incompleto.arg("playa.jpg");
        QTest::newRow("heic que no es imagen, detrás") << "detrasImagen" << "playa.heic" << Dano::nota << noImagen.arg("playa.heic");
        QTest::newRow("mp4 a un tercio, detrás") << "detrasVideo" << "fondo.mp4" << Dano::tercio << noVideo.arg("fondo.mp4");
        QTest::newRow("mp4 que no es vídeo, detrás") << "detrasVideo" << "fondo.mp4" << Dano::nota << noVideo.arg("fondo.mp4");
        QTest::newRow("png a un tercio, adjunto a «pon esta imagen»") << "pedidoImagen" << "logo.png" << Dano::tercio << incompleto.arg("logo.png");
        QTest::newRow("jpeg a un tercio, adjunto a «quita el fondo»") << "pedidoFondo" << "playa.jpg" << Dano::tercio << incompleto.arg("playa.jpg");
        QTest::newRow("mp4 a un tercio, adjunto a «quita el fondo»") << "pedidoFondo" << "fondo.mp4" << Dano::tercio << noVideo.arg("fondo.mp4");
        QTest::newRow("heic a un tercio, elegido en la respuesta de «quita el fondo»")
            << "preguntaFondo" << "playa.heic" << Dano::tercio << incompleto.arg("playa.heic");
        QTest::newRow("heic reservado sin escribir, soltado en el editor")
            << "soltar" << "logo.heic" << Dano::reservado << incompleto.arg("logo.heic");
        QTest::newRow("webp a un tercio, detrás") << "detrasImagen" << "playa.webp" << Dano::tercio << incompleto.arg("playa.webp");
    }
    void agregadoIlegible()
    {
        QFETCH(QString, como);
        QFETCH(QString, archivo);
        QFETCH(Dano, dano);
        QFETCH(QString, aviso);
        Estudio estudio;
        const QString danado = escribirDanado(estudio.descargas + u'/' + archivo, dano, QColor(230, 20, 20));
        QVERIFY(!danado.isEmpty());
        const QUrl url = QUrl::fromLocalFile(danado);

        auto pestana = std::make_unique<Pestana>(estudio.galeria);
        QVERIFY(pestana->abrirDesdeDialogo(estudio.foto));
        EdicionVideo& sesion = pestana->sesion();
        // True for detrasImagen, detrasVideo, pedidoFondo and preguntaFondo, the ways that may cut
        // the green out even though the file is refused. For those the centre of the export need
        // not be green, so the last check is left out.
        const bool detras = como.startsWith(u"detras") || como.endsWith(u"Fondo");
        // What the user reads where the file was added: a notice of the panel, or the request's answer.
        QString leido;
        Aviso* avisoPanel = nullptr;
        if (como.startsWith(u"soltar")) {
            if (como == u"soltarEnTexto")
                sesion.ponerHerramienta(Herramienta::texto);
            // True means that the editor took charge of the drop, not that the file was added: the
            // refusal is said in a panel, which the checks below look for.
            QVERIFY(pestana->vista->soltar({url}));
            // Said where the user is: the request panel, or the Images panel from any other tool.
            if (como == u"soltar") {
                QCOMPARE(sesion.herramienta(), Herramienta::tavro);
                QTRY_VERIFY(pestana->panelTavro() && pestana->panelTavro()->avisoAgregar()->isVisible());
                avisoPanel = pestana->panelTavro()->avisoAgregar();
            } else {
                QCOMPARE(sesion.herramienta(), Herramienta::imagenes);
                QTRY_VERIFY(pestana->vista->findChild<PanelImagenes*>()
                            && pestana->vista->findChild<PanelImagenes*>()->avisoAgregar()->isVisible());
                avisoPanel = pestana->vista->findChild<PanelImagenes*>()->avisoAgregar();
            }
        } else if (como == u"imagenes") {
            sesion.ponerHerramienta(Herramienta::imagenes);
            QTRY_VERIFY(pestana->vista->findChild<PanelImagenes*>() && pestana->vista->findChild<PanelImagenes*>()->isVisible());
            PanelImagenes* panel = pestana->vista->findChild<PanelImagenes*>();
            QVERIFY(!panel->avisoAgregar()->isVisible());
            ponerElector([danado](const PedidoArchivos&) { return QStringList{danado}; });
            pulsar(panel->boton());
            ponerElector({});
            QVERIFY(panel->avisoAgregar()->isVisible());
            avisoPanel = panel->avisoAgregar();
        } else if (como.startsWith(u"detras")) {
            QPointer<PanelRecorte> recorte = pestana->ponerDetras(danado, como == u"detrasVideo");
            QVERIFY(recorte);
            QTRY_VERIFY(recorte->avisoAgregar() && recorte->avisoAgregar()->isVisible());
            avisoPanel = recorte->avisoAgregar();
        } else {
            sesion.ponerHerramienta(Herramienta::tavro);
            QTRY_VERIFY(pestana->panelTavro() && pestana->panelTavro()->isVisible());
            PanelTavro* panel = pestana->panelTavro();
            // In the other request rows the file is attached before the text is sent. Here the
            // request goes alone, so that the editor asks what to put behind and the file is
            // picked in the answer.
            if (como != u"preguntaFondo")
                QVERIFY(panel->recibirArchivos({url}));
            const QString pedido = como == u"pedidoImagen" ? QStringLiteral("pon esta imagen") : QStringLiteral("quita el fondo verde");
            panel->caja()->setFocus();
            QTest::keyClicks(panel->caja(), pedido);
            QTest::keyClick(panel->caja(), Qt::Key_Return);
            if (como == u"preguntaFondo") {
                QTRY_VERIFY_WITH_TIMEOUT(!sesion.pasos().isEmpty() && sesion.pasos().last().tipo == EdicionVideo::Paso::Tipo::pregunta, 20000);
                QTRY_VERIFY(!panel->filas().isEmpty() && !panel->filas().last()->opciones().isEmpty()
                            && panel->filas().last()->opciones().first()->isVisible());
                // «Una imagen…»: the picker opens once the answer is taken.
                ponerElector([danado](const PedidoArchivos&) { return QStringList{danado}; });
                pulsar(panel->filas().last()->opciones().first());
            }
            QTRY_VERIFY_WITH_TIMEOUT(!sesion.pasos().isEmpty() && sesion.pasos().last().tipo == EdicionVideo::Paso::Tipo::nada, 20000);
            // Cleared only after the answer has come, because the picker opens some time after the
            // press. The other ways ask during the press and clear the chooser right behind it.
            ponerElector({});
            QTRY_COMPARE(panel->filas().last()->respuesta()->texto(), sesion.pasos().last().texto);
            leido = sesion.pasos().last().texto;
        }
        if (avisoPanel) {
            leido = avisoPanel->texto();
            // Shown whole, in light and dark, in view where the panel has room for it.
            QTRY_VERIFY(!pestana->vista->findChild<QWidget*>(QStringLiteral("saliente")));
            // Runs the layout and painting still pending once the outgoing panel has gone, so the
            // capture shows the notice in its final place.
            QCoreApplication::processEvents();
            verificarTextos(pestana->ventana.get(), QStringLiteral("editor-agregado-ilegible-") + como, {avisoPanel});
        }
        QCOMPARE(leido, aviso);
        // Nothing of it went into the edit.
        QVERIFY(sesion.superpuestos().isEmpty());
        // A cut-out may remain from a request to remove the background; what must not be there is
        // the refused picture or video behind it.
        for (const EdicionVideo::Pieza& p : sesion.piezas())
            QVERIFY(!p.recorte || (p.recorte->detras.caso != Recorte::Detras::Caso::imagen && p.recorte->detras.caso != Recorte::Detras::Caso::video));
        QVERIFY(sesion.buscarFaltantes().isEmpty());

        QPointer<HojaExportar> h = pestana->abrirHoja();
        QVERIFY(h);
        pulsar(h->botonExportar());
        QVERIFY2(!h->falla(), qPrintable(h->falla().value_or(QString())));
        QTRY_COMPARE_WITH_TIMEOUT(h->estado(), Estado::hecho, 60000);
        const QImage hecha(h->hechos().first().toLocalFile());
        QVERIFY(!hecha.isNull());
        QVERIFY(!hayGris(hecha));
        // With nothing put behind, the centre has to be the photo's own green: a box or a part of
        // the damaged picture over it would show here.
        if (!detras)
            QVERIFY2(parecido(hecha.pixelColor(hecha.width() / 2, hecha.height() / 2), estudio.verde),
                     qPrintable(hecha.pixelColor(hecha.width() / 2, hecha.height() / 2).name()));
    }

    // A picture or a video already in the edit that no longer reads whole (an earlier console
    // referred to it where it was picked, and it was replaced by a download cut at a third or by
    // another kind of file) is named when the creation opens and asked about before the export;
    // pressed again, the export leaves it out: no grey box, nothing half drawn.
    void ilegibleAlExportar_data()
    {
        QTest::addColumn<QString>("uso");
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<Dano>("dano");
        QTest::addColumn<QString>("aviso");
        const QString encima = QStringLiteral(": la imagen que pusiste encima no saldrá al exportar.");
        // The ending of the notice tells which picture or video is meant, in front or behind. Its
        // beginning tells the damage: a cut picture is called incomplete, while a video, cut or of
        // another kind, is just one that cannot be read.
        const QString imagenDetras = QStringLiteral(": la imagen que pusiste detrás no saldrá al exportar.");
        const QString videoDetras = QStringLiteral(": el vídeo que pusiste detrás no saldrá al exportar.");
        QTest::newRow("png encima, a un tercio") << "encima" << "logo.png" << Dano::tercio
                                                 << QStringLiteral("El archivo «logo.png» está incompleto") + encima;
        QTest::newRow("jpeg encima, a un tercio") << "encima" << "logo.jpg" << Dano::tercio
                                                  << QStringLiteral("El archivo «logo.jpg» está incompleto") + encima;
        QTest::newRow("heic detrás, a un tercio") << "imagenDetras" << "playa.heic" << Dano::tercio
                                                  << QStringLiteral("El archivo «playa.heic» está incompleto") + imagenDetras;
        QTest::newRow("mp4 detrás, a un tercio") << "videoDetras" << "fondo.mp4" << Dano::tercio
                                                 << QStringLiteral("No puedo leer «fondo.mp4»") + videoDetras;
        QTest::newRow("mp4 detrás que no es vídeo") << "videoDetras" << "fondo.mp4" << Dano::nota
                                                    << QStringLiteral("No puedo leer «fondo.mp4»") + videoDetras;
        QTest::newRow("heic encima, reservado sin escribir") << "encima" << "logo.heic" << Dano::reservado
                                                             << QStringLiteral("El archivo «logo.heic» está incompleto") + encima;
    }
    void ilegibleAlExportar()
    {
        QFETCH(QString, uso);
        QFETCH(QString, archivo);
        QFETCH(Dano, dano);
        QFETCH(QString, aviso);
        Estudio estudio;
        Galeria& galeria = estudio.galeria;
        const QColor rojo(230, 20, 20);
        // The whole file goes in first because the editor refuses a damaged one when it is added.
        // It lies in «antes/» under the same name, so the damaged one can be written next to that
        // folder without replacing it.
        const QString entero = escribirEntero(estudio.descargas + QStringLiteral("/antes/") + archivo, rojo);
        QVERIFY(!entero.isEmpty());

        auto pestana = std::make_unique<Pestana>(galeria);
        QVERIFY(pestana->abrirDesdeDialogo(estudio.foto));
        const QUuid id = *pestana->sesion().creacionID();
        if (uso == u"encima") {
            QVERIFY(pestana->vista->soltar({QUrl::fromLocalFile(entero)}));
            QCOMPARE(pestana->sesion().superpuestos().size(), 1);
        } else {
            QVERIFY(pestana->ponerDetras(entero, uso == u"videoDetras"));
            QVERIFY(pestana->sesion().piezas().first().recorte->detras.url.isValid());
        }
        pestana.reset();
        galeria.esperarArchivos();
        // As an earlier console saved it: the file referred to where it was picked, since replaced.
        const QString danado = escribirDanado(estudio.descargas + u'/' + archivo, dano, rojo);
        QVERIFY(!danado.isEmpty());
        std::optional<Creacion> c = galeria.buscarCreacion(id);
        QVERIFY(c && c->edicion);
        // Only the reference in the saved edit changes. The intact picture still exists in
        // «antes/», so leaving it out of the export shows that the sheet judged the file the edit
        // now points to.
        if (uso == u"encima")
            c->edicion->superpuestos.first().tipo.url = QUrl::fromLocalFile(danado);
        else
            c->edicion->piezas.first().recorte->detras.url = QUrl::fromLocalFile(danado);
        galeria.guardar(*c);
        galeria.esperarArchivos();

        pestana = std::make_unique<Pestana>(galeria, id);
        QVERIFY(pestana->esperarCarga());
        pestana->sesion().ponerHerramienta(Herramienta::tavro);
        PanelTavro* panel = pestana->panelTavro();
        QVERIFY(panel);
        QTRY_VERIFY(panel->avisoArchivo()->isVisible());
        QCOMPARE(panel->avisoArchivo()->texto(), aviso);

        QPointer<HojaExportar> h = pestana->abrirHoja();
        QVERIFY(h);
        pulsar(h->botonExportar());
        // Asked first: nothing is written, and nothing says «lista», until "Exportar" is pressed again.
        QCOMPARE(h->estado(), Estado::opciones);
        QCOMPARE(h->falla().value_or(QString()), aviso + QStringLiteral(" Pulsa «Exportar» otra vez para exportar sin eso."));
        QVERIFY(h->aviso()->isVisible());
        QVERIFY(QDir(estudio.exportadas).isEmpty());
        pulsar(h->botonExportar());
        QTRY_COMPARE_WITH_TIMEOUT(h->estado(), Estado::hecho, 60000);
        // The title says what was left out.
        QCOMPARE(h->tituloHecho(), QStringLiteral("Tu imagen está lista, sin «") + archivo + QStringLiteral("»."));
        const QImage hecha(h->hechos().first().toLocalFile());
        QVERIFY(!hecha.isNull());
        QVERIFY(!hayGris(hecha));
        // A dropped picture would cover the centre and one put behind would show through it, so
        // this one pixel serves both uses. For a picture in front the test also asks for green;
        // with the green cut out, the other uses cannot expect it.
        const QColor medio = hecha.pixelColor(hecha.width() / 2, hecha.height() / 2);
        QVERIFY2(!parecido(medio, rojo), qPrintable(medio.name()));
        if (uso == u"encima")
            QVERIFY2(parecido(medio, estudio.verde), qPrintable(medio.name()));
    }

    // A picture whose name takes 251 to 255 bytes is kept with the creation all the same: its copy
    // is written under a part name that fits, then takes the picture's own name.
    void nombreLargoSeConserva_data()
    {
        QTest::addColumn<QString>("nombre");
        // Builds a name of exactly `bytes` bytes in UTF-8, counting 4 for ".png". For 255 with a
        // 4-byte emoji, 62 of them take 248 bytes, a 63rd would bring the total to 256, and three
        // letters "a" fill it up: 248 + 3 + 4 = 255. For 254 with "ñ", 125 letters take 250 and no
        // filler is needed.
        const auto largo = [](int bytes, const QString& letra) {
            QString nombre;
            while ((nombre + letra).toUtf8().size() + 4 <= bytes)
                nombre += letra;
            while (nombre.toUtf8().size() + 4 < bytes)
                nombre += u'a';
            return nombre + QStringLiteral(".png");
        };
        QTest::newRow("251 bytes") << largo(251, QStringLiteral("a"));
        QTest::newRow("255 bytes") << largo(255, QStringLiteral("a"));
        QTest::newRow("254 bytes con eñes") << largo(254, QStringLiteral("ñ"));
        QTest::newRow("255 bytes con emoji") << largo(255, QStringLiteral("🎉"));
    }
    void nombreLargoSeConserva()
    {
        QFETCH(QString, nombre);
        QTemporaryDir carpeta;
        Galeria galeria(carpeta.filePath(QStringLiteral("Creaciones")));
        galeria.ponerDemoraSubida(std::chrono::hours(1));
        const QString descargas = carpeta.filePath(QStringLiteral("Descargas"));
        const QString foto = escribirLisa(descargas + QStringLiteral("/estudio.png"), {160, 120}, QColor(0, 199, 64));
        const QString logo = escribirLisa(descargas + u'/' + nombre, {40, 40}, QColor(230, 20, 20));
        QVERIFY(!logo.isEmpty());
        auto pestana = std::make_unique<Pestana>(galeria);
        QVERIFY(pestana->abrirDesdeDialogo(foto));
        const QUuid id = *pestana->sesion().creacionID();
        QVERIFY(pestana->vista->soltar({QUrl::fromLocalFile(logo)}));
        QCOMPARE(pestana->sesion().superpuestos().size(), 1);
        const QString guardada = pestana->sesion().superpuestos().first().tipo.url.toLocalFile();
        // The session points to the creation's copy as soon as the drop is done, not after a later
        // save, so the original can be deleted from then on.
        QVERIFY2(guardada.startsWith(galeria.carpeta(id) + QStringLiteral("/imagenes/")), qPrintable(guardada));
        QCOMPARE(QFileInfo(guardada).fileName(), nombre);
        // The copy is the one file in the folder: the shorter name it was written under has been
        // replaced and no part file remains.
        QCOMPARE(QDir(QFileInfo(guardada).path()).entryList(QDir::Files), QStringList{nombre});
        // Kept: the downloads cleared, the export has it, with nothing to ask.
        QVERIFY(QDir(descargas).removeRecursively());
        QVERIFY(pestana->sesion().buscarFaltantes().isEmpty());
    }

    // The sheet offers the name the gallery holds when it opens: a creation renamed in the gallery
    // while its tab is open exports under its new name.
    void nombreCambiadoEnLaGaleria()
    {
        QTemporaryDir carpeta;
        Galeria galeria(carpeta.filePath(QStringLiteral("Creaciones")));
        galeria.ponerDemoraSubida(std::chrono::hours(1));
        const QString foto = escribirLisa(carpeta.filePath(QStringLiteral("Descargas/IMG_2041.jpg")), {96, 64}, QColor(90, 60, 160));
        auto pestana = std::make_unique<Pestana>(galeria);
        QVERIFY(pestana->abrirDesdeDialogo(foto));
        const QUuid id = *pestana->sesion().creacionID();
        // The creation may reach the gallery a little after the photo opens, and the renaming
        // below needs it to be there.
        QTRY_VERIFY(galeria.buscarCreacion(id));
        QPointer<HojaExportar> h = pestana->abrirHoja();
        QVERIFY(h);
        QCOMPARE(h->campoNombre()->text(), QStringLiteral("IMG_2041 editada"));
        QTest::keyClick(h, Qt::Key_Escape);
        // Waits until the closed sheet is really gone. abrirHoja looks sheets up by type and could
        // otherwise return the old one with the old name.
        QTRY_VERIFY(!h);
        galeria.renombrar(id, QStringLiteral("Retrato de Ana 🌸"));
        h = pestana->abrirHoja();
        QVERIFY(h);
        QCOMPARE(h->campoNombre()->text(), QStringLiteral("Retrato de Ana 🌸 editada"));
    }

    // Each state of the sheet, in light and dark: its pieces are shown whole, leave ink, have
    // room for their text and change with the appearance; every row in view is as tall as its
    // two lines need and shows its detail whole.
    void capturas()
    {
        QTemporaryDir carpeta;
        Preferencias::compartidas().poner(QStringLiteral("carpetaExportar"), QDir::homePath() + QStringLiteral("/Movies/Export"));
        const auto filas = [](const QList<HojaExportar::Fila>& lista) {
            QList<QWidget*> r;
            for (const HojaExportar::Fila& f : lista)
                r << f.boton;
            return r;
        };
        // Rows squeezed below their two lines, or whose detail lost its middle for want of room.
        const auto recortadas = [](HojaExportar& h, const QList<HojaExportar::Fila>& lista) {
            QStringList r;
            // Collects a line of text for each bad row instead of a yes or no, so the comparison
            // with an empty list prints which row failed and by how much.
            const QList<QWidget*> vistas = enVista<QWidget>(&h);
            for (const HojaExportar::Fila& f : lista) {
                if (!vistas.contains(f.boton))
                    continue;
                // The label's size hint is the height its two lines need; less than that means the
                // layout squeezed the row. The next check compares the drawn detail with the whole
                // one, which differ once the middle has been cut.
                if (f.rotulo->height() < f.rotulo->sizeHint().height())
                    r << QStringLiteral("%1: %2 high of %3").arg(f.rotulo->datos().titulo).arg(f.rotulo->height()).arg(f.rotulo->sizeHint().height());
                if (f.rotulo->detalleMostrado() != f.rotulo->datos().detalle)
                    r << QStringLiteral("%1: «%2» shown as «%3»").arg(f.rotulo->datos().titulo, f.rotulo->datos().detalle, f.rotulo->detalleMostrado());
            }
            return r;
        };
        // The option rows below the fold of the scrolled list are not in the picture.
        const auto enLaFoto = [](HojaExportar& h, const QList<QWidget*>& piezas) {
            QList<QWidget*> r;
            const QList<QWidget*> vistas = enVista<QWidget>(&h);
            for (QWidget* w : piezas)
                if (vistas.contains(w))
                    r << w;
            return r;
        };
        {
            Escena e(QStringLiteral("0-50 50-102*"), {3840, 2160});
            AjustesVideo a;
            a.formato = AjustesVideo::Formato::horizontal;
            e.sesion->ponerAjustes(a);
            HojaExportar& h = e.abrir();
            QVERIFY(QTest::qWaitForWindowExposed(&h));
            const QList<QWidget*> calidades = enLaFoto(h, filas(h.filasCalidad()));
            // The four qualities have to fit without scrolling. The file types below them may lie
            // outside the view, so those are only filtered and not counted.
            QCOMPARE(calidades.size(), h.filasCalidad().size());
            verificarTextos(&h, QStringLiteral("hoja-exportar-opciones"),
                            QList<QWidget*>{h.campoNombre(), h.filaCarpeta().boton, h.botonCancelar(), h.botonExportar()}
                                + calidades + enLaFoto(h, filas(h.filasArchivo())));
            QCOMPARE(recortadas(h, h.filasCalidad() + h.filasArchivo()), QStringList());
            pulsar(h.botonExportar());
            QTRY_COMPARE(h.estado(), Estado::exportando);
            e.sesion->ponerProgresoExportar(0.425);
            // The bar moves towards its value in an animation, so the capture waits until what it
            // shows is within 0.002 of 0.425. The number beside it changes at once and reads 43 %.
            QTRY_VERIFY(qAbs(h.progreso()->mostrado() - 0.425) < 0.002);
            QCOMPARE(h.textoPorcentaje()->texto(), QStringLiteral("43 %"));
            verificarCaptura(&h, QStringLiteral("hoja-exportar-exportando"),
                             {h.progreso(), h.textoPorcentaje(), h.botonCancelarExportacion()});
            e.guion.fallar(std::make_exception_ptr(EdicionVideo::Falla(QStringLiteral("No puedo guardar archivos en esa carpeta."))));
            QTRY_COMPARE(h.estado(), Estado::opciones);
            QCOMPARE(h.aviso()->texto(), QStringLiteral("No puedo guardar archivos en esa carpeta."));
            verificarCaptura(&h, QStringLiteral("hoja-exportar-falla"), {h.aviso(), h.botonExportar()});
            pulsar(h.botonExportar());
            QTRY_COMPARE(h.estado(), Estado::exportando);
            // Real files of tens of megabytes, so the rows show long sizes such as 48.2 MB and the
            // check on shortened details means something.
            e.guion.acabar({QUrl::fromLocalFile(archivoEn(carpeta, QStringLiteral("playa editado 1.mp4"), 48'213'456)),
                            QUrl::fromLocalFile(archivoEn(carpeta, QStringLiteral("playa editado 2.mp4"), 31'400'000)),
                            QUrl::fromLocalFile(archivoEn(carpeta, QStringLiteral("playa editado 3.mp4"), 12'900'000))});
            QTRY_COMPARE(h.estado(), Estado::hecho);
            QCOMPARE(h.filasHechos().size(), 3);
            verificarCaptura(&h, QStringLiteral("hoja-exportar-hecho"),
                             filas(h.filasHechos()) + QList<QWidget*>{h.botonCerrar(), h.botonMostrar()});
            QCOMPARE(recortadas(h, h.filasHechos()), QStringList());
        }
        {
            // In a block of its own, so the video's sheet is closed and destroyed before the
            // photo's sheet opens and is captured.
            Escena e(QStringLiteral("0-4"), {4032, 3024}, true, QStringLiteral("/medios/retrato.heic"));
            HojaExportar& h = e.abrir();
            QVERIFY(QTest::qWaitForWindowExposed(&h));
            const QList<QWidget*> tamanos = enLaFoto(h, filas(h.filasCalidad()));
            QVERIFY(!tamanos.isEmpty());
            verificarTextos(&h, QStringLiteral("hoja-exportar-foto"),
                            QList<QWidget*>{h.campoNombre(), h.botonExportar()} + tamanos + enLaFoto(h, filas(h.filasArchivo())));
            QCOMPARE(recortadas(h, h.filasCalidad() + h.filasArchivo()), QStringList());
        }
    }
};

// Classes with Q_OBJECT are defined in this source file, so what moc generates for them has to be
// included at its end, after their definitions.
QTEST_MAIN(PruebaHojaExportar)
#include "PruebaHojaExportar.moc"
