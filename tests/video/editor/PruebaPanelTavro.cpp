/*
 * Drives the request panel as a live widget with clicks, keys, drops and session changes, then
 * checks what it draws and what it hands back. Most tests build an Escena, where the panel talks
 * to a bare session and to plain fields in Ventana; after changing those fields by hand a test
 * calls revisarPedido or revisarAdjuntos so the panel reads them again. Tests that need real
 * sending or file opening build a VistaVideo instead. Steps enter through ponerPasos as a whole
 * list, and rows are updated in place. Animations follow a hand-moved clock, installed in
 * initTestCase, so a test calls acabarAnimaciones before checking anything that moves.
 */
#include "creations/Galeria.h"
#include "design/Animacion.h"
#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/CajaPedido.h"
#include "design/Campo.h"
#include "design/ElegirArchivos.h"
#include "design/Fuentes.h"
#include "design/Panel.h"
#include "design/Sugerencia.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"
#include "support/RevisarCaptura.h"
#include "support/Capturas.h"
#include "support/CortesEscritos.h"
#include "support/MediosPrueba.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"
#include "support/VozFalsa.h"
#include "video/analysis/MotorVision.h"
#include "video/editor/AvisoVoz.h"
#include "video/editor/FilaPaso.h"
#include "video/editor/ImagenArchivo.h"
#include "video/editor/PanelTavro.h"
#include "video/editor/VistaVideo.h"
#include "video/requests/ReproductorFalso.h"
#include "video/speech/MotorWhisper.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMap>
#include <QImage>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <functional>
#include <memory>

using Paso = EdicionVideo::Paso;
using Tipo = EdicionVideo::Paso::Tipo;

// filas_data puts this type in a column and QFETCH takes it out again, both through QVariant,
// which needs the type declared. The macro specialises a Qt template, so it has to stay at global
// scope, ahead of the unnamed namespace and of its first use.
Q_DECLARE_METATYPE(Tipo)

namespace {

// Media files on disk: real pictures, and empty files whose name gives their type.
struct Archivos {
    // The folder and all it holds are deleted with this object. Tests declare their Archivos
    // before the panel or row that shows the files, so the widgets are destroyed first and the
    // paths stay good for as long as they are on screen.
    QTemporaryDir carpeta;

    Archivos()
    {
        QImage foto(120, 80, QImage::Format_RGB32);
        foto.fill(QColor(0x3a, 0x8f, 0xd0));
        foto.save(ruta(QStringLiteral("playa.jpg")));
        QImage otra(60, 90, QImage::Format_RGB32);
        otra.fill(QColor(0xe0, 0x90, 0x30));
        otra.save(ruta(QStringLiteral("atardecer.png")));
        // One byte each: enough to exist on disk, and nothing a decoder could recognise, so the
        // type a test expects for them can only come from the extension. The last one has an
        // extension the panel does not take, to tell "exists" apart from "is media".
        for (const char* nombre : {"notas.txt", "cancion.mp3", "toma.mov", "raro.xyz"}) {
            QFile f(ruta(QString::fromLatin1(nombre)));
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
    }
    // Joins the name to the folder without looking at the disk. A name that was never written,
    // such as "falta.mp4", still gives a well-formed path, which is how the drop test gets the
    // address of an absent file.
    QString ruta(const QString& nombre) const { return carpeta.filePath(nombre); }
    QUrl url(const QString& nombre) const { return QUrl::fromLocalFile(ruta(nombre)); }
};

// The window's side of the bindings, kept in plain fields, with every call counted.
struct Ventana {
    QString pedido;
    QList<QUrl> adjuntos;
    // What the panel reported about typing, in order. Tests clear it just before the action under
    // test and then look for a true, so focus changes caused by showing the window or by setting
    // up the text do not count.
    QList<bool> focos;
    int envios = 0;

    // Each function captures this, so the Ventana must stay at the same address and outlive the
    // panel that holds them. The getters read the fields at the moment of the call, but a change
    // to a field tells the panel nothing by itself: a revisar call has to follow.
    PanelTavro::Enlaces enlaces()
    {
        PanelTavro::Enlaces e;
        e.pedido = [this] { return pedido; };
        e.ponerPedido = [this](const QString& t) { pedido = t; };
        e.adjuntos = [this] { return adjuntos; };
        e.ponerAdjuntos = [this](const QList<QUrl>& a) { adjuntos = a; };
        e.ponerEscribiendo = [this](bool f) { focos.append(f); };
        e.enviar = [this] { ++envios; };
        return e;
    }
};

// A panel in the inspector's card, 330 points wide as the editor gives it.
struct Escena {
    // The order of these members matters. They are destroyed from last to first, so the host
    // window goes first, with the card and panel inside it, while the session and the Ventana they
    // refer to still exist.
    EdicionVideo sesion;
    Ventana ventana;
    // A window of its own holds the card, as the editor's slot does: no layout sizes the window.
    std::unique_ptr<QWidget> anfitrion = std::make_unique<QWidget>();
    // Owned by the host window through Qt's parent link; this pointer only gives access. It uses
    // anfitrion in its initialiser, so it has to be declared after it.
    Panel* tarjeta = new Panel(16, anfitrion.get());
    PanelTavro* panel = nullptr;

    explicit Escena(bool esImagen = false, int alto = 720)
    {
        // The kind is set before the panel is built, so the panel starts on a session that already
        // knows whether it holds a photo or a video. The panel is made without a parent and gets
        // one when the card's layout takes it.
        sesion.ponerEsImagen(esImagen);
        panel = new PanelTavro(sesion, ventana.enlaces());
        tarjeta->disposicion()->addWidget(panel);
        // Host and card are sized separately because no layout ties them. A test that wants
        // another width has to change both, as respuestasEnteras does; a test that needs scrolling
        // passes a smaller height.
        anfitrion->resize(330, alto);
        tarjeta->setGeometry(0, 0, 330, alto);
    }
    // The session's one source, five seconds long, with or without a sound track.
    void ponerSonido(bool conSonido)
    {
        // The source is described by hand and its file is not opened here. The argument changes
        // tieneAudio alone, which is what separates a video with something to hear from a silent
        // one in the voice notice tests.
        MedioVideo medio;
        medio.ruta = QStringLiteral("/tmp/toma.mov");
        medio.tieneVideo = true;
        medio.tieneAudio = conSonido;
        medio.duracion = 5;
        sesion.ponerFuentes({{medio, 0, 5}});
    }
    void mostrar()
    {
        // A widget counts as visible only when all its ancestors are shown, so tests about
        // visibility come through here first. Without it a check that something is hidden would
        // pass for the wrong reason.
        anfitrion->show();
        // On failure this macro leaves this helper, not the test that called it: the test is
        // marked as failed and carries on with its next line.
        QVERIFY(QTest::qWaitForWindowExposed(anfitrion.get()));
        QCoreApplication::processEvents();
    }
};

Paso crearPaso(const QString& pedido, Tipo tipo, const QString& texto = {}, std::optional<QString> icono = std::nullopt,
               QList<Paso::Opcion> opciones = {}, QList<QUrl> adjuntos = {})
{
    // To change a step later, tests alter the same object or a copy of it and hand the list to the
    // session again; a second call here would make another step, not a new state of the first. An
    // icon left as nullopt means the step brings none, which differs from an empty name.
    Paso p;
    p.pedido = pedido;
    p.tipo = tipo;
    p.texto = texto;
    p.icono = std::move(icono);
    p.opciones = std::move(opciones);
    p.adjuntos = std::move(adjuntos);
    return p;
}

// A window holding `hijo` over its whole area, with no layout to size the window.
std::unique_ptr<QWidget> alojar(QWidget* hijo, QSize tam)
{
    // The returned window owns the child, so the caller's raw pointer to the child is good only
    // while the returned pointer lives. Giving the child its parent before the window is shown
    // lets the window's show() reveal it too.
    auto ventana = std::make_unique<QWidget>();
    hijo->setParent(ventana.get());
    ventana->resize(tam);
    hijo->setGeometry(QRect(QPoint(), tam));
    return ventana;
}

QMimeData* datosDe(const QList<QUrl>& urls)
{
    // The caller owns the result. Qt's drag and drop events keep only a plain pointer to it, so
    // the tests hold it in a unique_ptr that outlives each event built on it.
    auto* d = new QMimeData;
    d->setUrls(urls);
    return d;
}

// The colour of the most opaque pixel a widget draws on a transparent picture.
QColor colorPintado(QWidget* w)
{
    // Renders with DrawChildren alone, leaving out the window background, so what is not
    // transparent was painted by the widget or its children. The most opaque pixel is wanted
    // because smoothed edges are only partly covered: an edge pixel of alpha 90 loses to an inner
    // one of alpha 255. Ties keep the first found, and a widget that paints nothing gives a
    // transparent colour.
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    QColor mejor(Qt::transparent);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() > mejor.alpha())
                mejor = c;
        }
    return mejor;
}

// Each channel may differ by up to 8, which absorbs rounding from smoothing: 100 against 108
// matches, 100 against 109 does not. Alpha is not compared.
bool parecidos(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

int imagenesEn(const QTextDocument& doc)
{
    // Adds each fragment's length instead of counting fragments, because neighbouring characters
    // with the same format share one fragment: two equal pictures in a row would be one fragment
    // of length 2. For "a→b→c" the pictures are apart, so two fragments of length 1 give 2.
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                n += it.fragment().length();
    return n;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row, with init() before
// each run. The clock value lives in the object, so it keeps growing from one test to the next and
// never goes back.
class PruebaPanelTavro : public QObject {
    Q_OBJECT

    double reloj_ = 1000;

    // Lets every spring and fade of the shared clock finish.
    void acabarAnimaciones()
    {
        // Entrances start on a later turn of the loop: let them start before time moves.
        QCoreApplication::processEvents();
        // Forty ticks of 0.1 move the clock by 4 in total. Events are processed after each tick,
        // so a layout or a follow-up animation that one tick sets off still gets the remaining
        // ticks; a single jump of 4 would leave such late starters at their beginning.
        for (int i = 0; i < 40; ++i) {
            reloj_ += 0.1;
            Reloj::compartido().latir();
            QCoreApplication::processEvents();
        }
    }

private slots:
    void initTestCase()
    {
        // Done before any widget exists, because the line counts and heights checked below depend
        // on the metrics of the fonts in use.
        registrarFuentes();
        // From here on the shared clock reads reloj_, so animations move only when
        // acabarAnimaciones changes it. The function captures this, which is why cleanupTestCase
        // has to take it out again.
        Reloj::compartido().fijarFuente([this] { return reloj_; });
    }
    void cleanupTestCase()
    {
        // The clock is shared by the whole process, while the function installed in it points into
        // this object. It is replaced by an empty one before the object goes away, and the file
        // chooser is emptied for the same reason.
        Reloj::compartido().fijarFuente({});
        ponerElector({});
    }
    // Runs before each test and each data row, so no picture kept from an earlier temporary folder
    // is carried into the next.
    void init() { vaciarImagenesArchivo(); }

    // A save refused because the creation was saved from elsewhere is told above the request field.
    void guardadoRechazadoSeDice()
    {
        QTemporaryDir carpeta;
        Galeria galeria(carpeta.path());
        // An hour is longer than the test can last, so the work this delay holds back does not
        // begin while the test looks at the store.
        galeria.ponerDemoraSubida(std::chrono::hours(1));
        Creacion c = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo::video, QStringLiteral("Vacaciones"));
        c.archivos = {{carpeta.filePath(QStringLiteral("toma.mov")), 0, 5}};
        c.edicion = Creacion::Edicion{};
        galeria.guardar(c);
        Escena e;
        e.sesion.ponerGaleria(&galeria);
        // The session opens the creation with an empty edit. That is the state it believes to be
        // stored, and the later save is judged against it.
        e.sesion.abrirCreacion(c);
        e.ponerSonido(true);
        e.mostrar();
        QVERIFY(!e.panel->avisoGuardado()->isVisible());

        // Another console on this computer saves its own edit first (straight into the store: no
        // editor of this process wrote it).
        c.edicion->piezas = leerPiezas(QStringLiteral("0-3"));
        galeria.guardar(c);
        // By now the store holds "0-3", written after the session opened the creation. The session
        // changes its own copy to "1-5" and tries to save it. The comparison that follows expects
        // "0-3" still stored: the later save is refused, not merged and not written over the
        // other.
        e.sesion.ponerPiezas(leerPiezas(QStringLiteral("1-5")));
        e.sesion.guardar();
        QCOMPARE(galeria.buscarCreacion(c.id)->edicion->piezas, c.edicion->piezas);
        QTRY_VERIFY(e.panel->avisoGuardado()->isVisible());
        QVERIFY(e.panel->avisoGuardado()->texto().startsWith(QStringLiteral("\"Vacaciones\" cambió en otra consola de este equipo")));
        // Three conditions on the notice: it lies wholly inside the panel, it is at least as tall
        // as its text needs at that width, so no line is cut, and it ends above the request field.
        const QRect lugar = e.panel->avisoGuardado()->geometry();
        QVERIFY(e.panel->rect().contains(lugar) && lugar.height() >= e.panel->avisoGuardado()->heightForWidth(lugar.width()));
        QVERIFY(lugar.bottom() < e.panel->campo()->geometry().top());
        capturarAmbos(e.anfitrion.get(), QStringLiteral("panel-tavro-guardado-rechazado"));
        // Waits for the gallery's pending file work while the temporary folder still exists.
        galeria.esperarArchivos();
    }

    // While the session has no steps the panel shows the examples of its kind, in order.
    void introduccion_data()
    {
        QTest::addColumn<bool>("esImagen");
        QTest::addColumn<QStringList>("esperados");
        // The lists are compared whole, so a missing, extra or reordered example fails the row as
        // much as a changed wording does.
        QTest::newRow("vídeo: cuatro") << false
                                       << QStringList{"Quita donde me equivoqué", "Silencia el final", "Divídelo en 3 partes",
                                                      "Pon un texto que diga «Hola» al principio"};
        QTest::newRow("foto: cinco") << true
                                     << QStringList{"Ponle un filtro retro", "Sube las sombras y más nitidez",
                                                    "Quita el fondo y desenfócalo", "Hazla cuadrada",
                                                    "Pon un texto que diga «Hola» arriba"};
    }
    void introduccion()
    {
        QFETCH(bool, esImagen);
        QFETCH(QStringList, esperados);
        Escena e(esImagen);
        e.mostrar();
        QVERIFY(e.panel->introduccion()->isVisible());
        QStringList vistos;
        for (Sugerencia* s : e.panel->ejemplos()) {
            QVERIFY(s->isVisible());
            vistos.append(s->texto());
        }
        QCOMPARE(vistos, esperados);
        // For a screen reader the example is read as a quotation, so its accessible name is the
        // visible text between «». The visible text itself has no such marks around it.
        QCOMPARE(e.panel->ejemplos().first()->accessibleName(), QStringLiteral("«") + esperados.first() + QStringLiteral("»"));
        capturarAmbos(e.anfitrion.get(), esImagen ? QStringLiteral("panel-tavro-introduccion-foto")
                                                : QStringLiteral("panel-tavro-introduccion-video"));

        // The first step ends the introduction.
        e.sesion.ponerPasos({crearPaso(QStringLiteral("hola"), Tipo::pensando)});
        // No events are processed between setting the steps and this check, so the panel has to
        // swap the introduction for the row within the call itself. A step still in the thinking
        // state is already enough.
        QVERIFY(!e.panel->introduccion()->isVisible());
        QCOMPARE(e.panel->filas().size(), 1);
    }

    // An example fills the field, replacing what was typed, and focuses it; nothing is sent.
    void ejemplo_data()
    {
        QTest::addColumn<bool>("esImagen");
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<QString>("esperado");
        // Positions count from zero in the lists of introduccion_data: 3 is the photo's fourth
        // example, "Hazla cuadrada", and 1 is the video's second, "Silencia el final". Reordering
        // the examples means updating these numbers as well.
        QTest::newRow("foto, sobre texto escrito") << true << 3 << "algo que ya estaba" << "Hazla cuadrada";
        QTest::newRow("vídeo, campo vacío") << false << 1 << "" << "Silencia el final";
    }
    void ejemplo()
    {
        QFETCH(bool, esImagen);
        QFETCH(int, indice);
        QFETCH(QString, escrito);
        QFETCH(QString, esperado);
        Escena e(esImagen);
        e.mostrar();
        e.tarjeta->activateWindow();
        // A widget reports keyboard focus only inside the active window, so without this wait the
        // hasFocus() check at the end could not succeed.
        QVERIFY(QTest::qWaitForWindowActive(e.anfitrion.get()));
        e.panel->caja()->setPlainText(escrito);
        QCOMPARE(e.ventana.pedido, escrito);
        e.ventana.focos.clear();

        Sugerencia* boton = e.panel->ejemplos().at(indice);
        QTest::mouseClick(boton, Qt::LeftButton, {}, QPoint(10, boton->height() / 2));

        QCOMPARE(e.ventana.pedido, esperado);
        QCOMPARE(e.panel->caja()->toPlainText(), esperado);
        QVERIFY(e.ventana.focos.contains(true));
        QTRY_VERIFY(e.panel->caja()->hasFocus());
        QVERIFY(e.panel->campo()->enfocado());
        // Filling the field is kept apart from sending: the send count stays at 0 and the session
        // has no step, yet the button is enabled because the field now holds text that could be
        // sent.
        QCOMPARE(e.ventana.envios, 0);
        QVERIFY(e.sesion.pasos().isEmpty());
        QVERIFY(e.panel->botonEnviar()->isEnabled());
    }

    // Drops keep local media files in drop order, never twice; a drop with none is refused.
    void soltar_data()
    {
        // The last column is the complete list after the drop, with the files that were attached
        // before it, not just the ones it added.
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QStringList>("soltados");
        QTest::addColumn<bool>("aceptado");
        QTest::addColumn<QStringList>("despues");
        QTest::newRow("dos fotos y un texto") << QStringList{} << QStringList{"playa.jpg", "notas.txt", "atardecer.png"} << true
                                              << QStringList{"playa.jpg", "atardecer.png"};
        QTest::newRow("solo un texto") << QStringList{} << QStringList{"notas.txt"} << false << QStringList{};
        // A repeated file leaves the list alone but still counts as accepted, and so still brings
        // the focus to the field. Refusal is kept for drops without a single usable file.
        QTest::newRow("ya adjunto: sin segunda ficha") << QStringList{"playa.jpg"} << QStringList{"playa.jpg"} << true
                                                       << QStringList{"playa.jpg"};
        QTest::newRow("canción y vídeo tras una foto") << QStringList{"playa.jpg"} << QStringList{"cancion.mp3", "toma.mov"} << true
                                                       << QStringList{"playa.jpg", "cancion.mp3", "toma.mov"};
        QTest::newRow("extensión desconocida") << QStringList{} << QStringList{"raro.xyz"} << false << QStringList{};
        // Web addresses and files that are not there are not local media, whatever their name says.
        QTest::newRow("enlace web a un vídeo") << QStringList{} << QStringList{"https://ejemplo.com/clip.mp4"} << false
                                               << QStringList{};
        QTest::newRow("archivo que no existe") << QStringList{} << QStringList{"falta.mp4"} << false << QStringList{};
        // One usable file is enough: the web address is left out, the photo stays and the drop is
        // accepted.
        QTest::newRow("enlace web junto a una foto") << QStringList{} << QStringList{"https://ejemplo.com/a.jpg", "playa.jpg"}
                                                     << true << QStringList{"playa.jpg"};
    }
    void soltar()
    {
        QFETCH(QStringList, antes);
        QFETCH(QStringList, soltados);
        QFETCH(bool, aceptado);
        QFETCH(QStringList, despues);
        Archivos a;
        // Names that begin with "https:" become web addresses as they are; any other name is
        // placed in the temporary folder, whether or not a file was written there.
        const auto urlDe = [&a](const QString& n) { return n.startsWith(u"https:") ? QUrl(n) : a.url(n); };
        Escena e;
        for (const QString& n : antes)
            e.ventana.adjuntos.append(urlDe(n));
        // The attachments were written straight into the field, so the panel has to be told to
        // read them before the drop; otherwise its chips would not match the list it starts from.
        e.panel->revisarAdjuntos();
        e.mostrar();
        e.ventana.focos.clear();

        QList<QUrl> urls;
        for (const QString& n : soltados)
            urls.append(urlDe(n));
        std::unique_ptr<QMimeData> datos(datosDe(urls));
        const QPoint punto(100, 100);
        QDragEnterEvent entra(punto, Qt::CopyAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.panel, &entra);
        // Entering is accepted in every row, even those whose drop is refused later. For a lone
        // text file the panel goes into its hovering state here, and the refusal shows only in the
        // drop event's own accepted flag below.
        QVERIFY(entra.isAccepted());
        QVERIFY(e.panel->soltando());
        QDropEvent suelta(QPointF(punto), Qt::CopyAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.panel, &suelta);
        // The hovering state ends with the drop whatever its outcome, so a refused drop must not
        // leave the outline on.
        QVERIFY(!e.panel->soltando());
        QCOMPARE(suelta.isAccepted(), aceptado);

        QList<QUrl> esperados;
        for (const QString& n : despues)
            esperados.append(urlDe(n));
        QCOMPARE(e.ventana.adjuntos, esperados);
        QCOMPARE(e.panel->chips().size(), esperados.size());
        // The chips row follows the resulting list and not the outcome of the drop: a refused drop
        // over existing attachments would leave it visible.
        QCOMPARE(e.panel->filaChips()->isVisible(), !esperados.isEmpty());
        QCOMPARE(e.ventana.focos.contains(true), aceptado);
    }

    // The open dialog: its new files go after the attached ones in its order; cancel changes nothing.
    void elegirArchivos_data()
    {
        QTest::addColumn<QStringList>("elegidos");
        QTest::addColumn<QStringList>("despues");
        QTest::addColumn<bool>("foco");
        // Starts from playa.jpg attached. Choosing toma.mov, playa.jpg and cancion.mp3 gives
        // playa.jpg, toma.mov, cancion.mp3: the attached one keeps its place, its repeat is
        // skipped and the others follow in the dialog's order.
        QTest::newRow("tres, uno ya adjunto") << QStringList{"toma.mov", "playa.jpg", "cancion.mp3"}
                                              << QStringList{"playa.jpg", "toma.mov", "cancion.mp3"} << true;
        QTest::newRow("todos ya adjuntos: foco igual") << QStringList{"playa.jpg"} << QStringList{"playa.jpg"} << true;
        // An empty answer from the chooser stands for cancel. It is the one case without focus;
        // choosing only files that are already attached changes nothing in the list but does give
        // it.
        QTest::newRow("cancelado") << QStringList{} << QStringList{"playa.jpg"} << false;
    }
    void elegirArchivos()
    {
        QFETCH(QStringList, elegidos);
        QFETCH(QStringList, despues);
        QFETCH(bool, foco);
        Archivos a;
        Escena e;
        e.ventana.adjuntos = {a.url(QStringLiteral("playa.jpg"))};
        e.panel->revisarAdjuntos();
        e.mostrar();
        e.ventana.focos.clear();
        PedidoArchivos pedido;
        // Takes the place of the dialog: it records what the panel asked for and answers at once
        // with the row's paths. It captures the test's locals by reference, so it may only stay
        // installed while they live.
        ponerElector([&](const PedidoArchivos& p) {
            pedido = p;
            QStringList rutas;
            for (const QString& n : elegidos)
                rutas.append(a.ruta(n));
            return rutas;
        });
        QTest::mouseClick(e.panel->botonAdjuntar(), Qt::LeftButton);
        // Removed straight after the click and before the first check, since a failing check
        // leaves the test at once and the function would then point to locals that are gone.
        ponerElector({});

        QVERIFY(pedido.varios);
        // Several files may be picked in one go, and the kinds are compared in order as well as in
        // content.
        QCOMPARE(pedido.tipos, (QList<TipoArchivo>{TipoArchivo::imagen, TipoArchivo::audio, TipoArchivo::video}));
        QList<QUrl> esperados;
        for (const QString& n : despues)
            esperados.append(a.url(n));
        QCOMPARE(e.ventana.adjuntos, esperados);
        QCOMPARE(e.panel->chips().size(), esperados.size());
        QCOMPARE(e.ventana.focos.contains(true), foco);
    }

    // The open dialog the attach button shows names its files' types in Spanish, whatever the
    // desktop's language (English on a C locale): folders, pictures, videos, sounds.
    void tiposDelDialogo()
    {
        Archivos a;
        QVERIFY(QDir(a.carpeta.path()).mkdir(QStringLiteral("Vacaciones")));
        const QList<std::pair<QString, QString>> esperados{{"Vacaciones", "Carpeta"}, {"playa.jpg", "Imagen JPG"},
                                                           {"atardecer.png", "Imagen PNG"}, {"toma.mov", "Vídeo MOV"},
                                                           {"cancion.mp3", "Sonido MP3"}};
        // The descriptions are checked here on their own, then again below as the dialog shows
        // them. If only the second check fails, the wording is right and the dialog is not using
        // it.
        for (const auto& [nombre, tipo] : esperados)
            QCOMPARE(describirTipoArchivo(QFileInfo(a.ruta(nombre))), tipo);

        Escena e;
        e.mostrar();
        ponerElector({});
        QMap<QString, QString> vistos;
        // Looks for the open dialog, trying again every 20 ms until the active modal widget is a
        // file dialog. It is a std::function declared up front because it passes itself to the
        // timer, and a lambda held in auto could not name itself in its own initialiser.
        std::function<void()> mirar = [&] {
            auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialogo) {
                QTimer::singleShot(20, mirar);
                return;
            }
            dialogo->setDirectory(a.carpeta.path());
            // Every kind of file, as the dialog lists them once "Todos" is chosen.
            dialogo->setNameFilter(QStringLiteral("*"));
            auto* modelo = dialogo->findChild<QFileSystemModel*>();
            const QModelIndex raiz = modelo ? modelo->index(a.carpeta.path()) : QModelIndex();
            // QFileSystemModel reads folders in the background, so its rows arrive over time. Up
            // to 250 waits of 20 ms, about 5 s, let them come in while events keep running. If the
            // model is missing or the rows do not come, the loop ends and the comparisons after
            // the dialog report it.
            for (int i = 0; i < 250 && modelo && modelo->rowCount(raiz) < int(esperados.size()); ++i)
                QTest::qWait(20);
            // In QFileSystemModel column 0 is the name and column 2 the type. They are copied out
            // here because the model is not looked at again after the dialog closes.
            for (int fila = 0; modelo && fila < modelo->rowCount(raiz); ++fila)
                vistos.insert(modelo->index(fila, 0, raiz).data().toString(), modelo->index(fila, 2, raiz).data().toString());
            // Closed whatever was seen: a dialog left open would hold the test for good.
            dialogo->reject();
        };
        // Scheduled before the click, because the dialog is modal and the click does not return
        // until it closes. The timer fires inside the dialog's own event loop, which is the only
        // place where something can still close it.
        QTimer::singleShot(0, mirar);
        QTest::mouseClick(e.panel->botonAdjuntar(), Qt::LeftButton);
        for (const auto& [nombre, tipo] : esperados)
            QCOMPARE(vistos.value(nombre), tipo);
        QVERIFY(e.ventana.adjuntos.isEmpty());
    }

    // The send button: text besides spaces and tabs, or one file.
    void reglaEnviar_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<int>("adjuntos");
        QTest::addColumn<bool>("activo");
        QTest::newRow("vacío, sin archivos") << "" << 0 << false;
        QTest::newRow("solo espacios") << "   " << 0 << false;
        // The non-breaking space counts as a blank here, just like the plain space and the tab.
        QTest::newRow("tabuladores y espacio duro") << QString::fromUtf8("\t \u00a0 ") << 0 << false;
        // A line break is not one of the blanks: "\n" alone can be sent, while "   " cannot. A
        // plain trim of all white space would fail this row.
        QTest::newRow("un salto de línea cuenta") << "\n" << 0 << true;
        QTest::newRow("texto entre espacios") << "  hola  " << 0 << true;
        QTest::newRow("un archivo basta") << "" << 1 << true;
        QTest::newRow("espacios y un archivo") << "  " << 1 << true;
    }
    void reglaEnviar()
    {
        QFETCH(QString, pedido);
        QFETCH(int, adjuntos);
        QFETCH(bool, activo);
        Archivos a;
        QList<QUrl> lista;
        if (adjuntos)
            lista.append(a.url(QStringLiteral("playa.jpg")));
        // The rule is checked twice, first as a function of text and files, then through the
        // button of a panel that reads the same values from its window. The fields are set by
        // hand, so both revisar calls are needed before the button can be trusted to match.
        QCOMPARE(PanelTavro::puedeEnviar(pedido, lista), activo);
        Escena e;
        e.ventana.pedido = pedido;
        e.ventana.adjuntos = lista;
        e.panel->revisarPedido();
        e.panel->revisarAdjuntos();
        QCOMPARE(e.panel->botonEnviar()->isEnabled(), activo);
    }

    // The field grows with its lines, wrapped or broken, from one to three.
    void cajaCrece_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("lineas");
        // The prompt is longer than the 330-point column's field: it wraps as text would.
        QTest::newRow("vacío: el aviso en dos") << "" << 2;
        QTest::newRow("corto") << "Silencia el final" << 1;
        QTest::newRow("un salto") << "uno\ndos" << 2;
        QTest::newRow("largo, ajustado a dos") << "Sube el volumen de la música un poco" << 2;
        // Five lines of text stop at the limit of three; the rest has to be reached by scrolling
        // inside the box.
        QTest::newRow("cinco saltos: tres") << "a\nb\nc\nd\ne" << 3;
    }
    void cajaCrece()
    {
        QFETCH(QString, texto);
        QFETCH(int, lineas);
        Escena e;
        e.mostrar();
        e.ventana.pedido = texto;
        e.panel->revisarPedido();
        QCoreApplication::processEvents();
        // The height is the lines times the font's line spacing, rounded up once after
        // multiplying, plus 4. With a spacing of 17.5, two lines give 35 + 4 = 39 and three give
        // 53 + 4 = 57. Rounding each line first would give 54 + 4 = 58 and no longer match.
        const int alto = qCeil(lineas * QFontMetricsF(e.panel->caja()->font()).lineSpacing()) + 4;
        QTRY_COMPARE(e.panel->caja()->height(), alto);
        // The field's box holds it whole, inside the panel.
        QVERIFY(e.panel->campo()->geometry().bottom() <= e.panel->height());
        QVERIFY(e.panel->campo()->caja().height() >= alto);
    }

    // Return sends whatever the field holds; the window empties the box and the session gets it.
    void enviarPorLaVentana()
    {
        Archivos a;
        QTemporaryDir carpeta;
        RelojVirtual reloj;
        Galeria galeria(carpeta.path());
        auto* reproductor = new ReproductorFalso;
        VistaVideo::Entrada entrada;
        entrada.activa = [] { return true; };
        VistaVideo vista(std::move(entrada), VistaVideo::Opciones{&reloj, &galeria, reproductor});
        EdicionVideo& sesion = *vista.edicion();
        // Puts the session by hand in the state of an opened video of length 12: its source, its
        // length, one piece covering it all and, last, the ready state. Requests can then be
        // answered without opening any file.
        sesion.ponerFuentes(crearFuentes({12}));
        sesion.ponerDuracion(12);
        sesion.ponerPiezas(leerPiezas(QStringLiteral("0-12")));
        sesion.ponerEstado(EdicionVideo::Estado::listo());

        QWidget marco;
        marco.resize(330, 700);
        // The panel has both a Qt parent and a unique_ptr. That works because the pointer is
        // declared after marco: the panel is deleted first and takes itself off its parent's list,
        // so the parent does not delete it again.
        auto panel = std::make_unique<PanelTavro>(vista, &marco);
        panel->resize(330, 700);
        marco.show();
        QVERIFY(QTest::qWaitForWindowExposed(&marco));
        panel->caja()->setPlainText(QStringLiteral("Silencia el final"));
        QCOMPARE(vista.pedido(), QStringLiteral("Silencia el final"));
        QVERIFY(panel->recibirArchivos({a.url(QStringLiteral("cancion.mp3"))}));
        QCOMPARE(vista.adjuntos().size(), 1);

        // Another tool and back: a new panel shows the same text and chips.
        panel.reset();
        // Text and attachments live in the view, not in the panel, so a new panel has to show them
        // without being told. It needs its own show(), since children added to a window that is
        // already visible stay hidden until asked.
        panel = std::make_unique<PanelTavro>(vista, &marco);
        panel->resize(330, 700);
        panel->show();
        QCoreApplication::processEvents();
        QCOMPARE(panel->caja()->toPlainText(), QStringLiteral("Silencia el final"));
        QCOMPARE(panel->chips().size(), 1);

        // One key does the whole hand-over: the view's text and attachments are emptied, the
        // panel's box and chips follow, and the session gets a single step that carries both. The
        // step keeps its own list of files, which emptying the view must not touch.
        QTest::keyClick(panel->caja(), Qt::Key_Return);
        QCOMPARE(vista.pedido(), QString());
        QVERIFY(vista.adjuntos().isEmpty());
        QCOMPARE(panel->caja()->toPlainText(), QString());
        QVERIFY(panel->chips().isEmpty());
        QVERIFY(!panel->filaChips()->isVisible());
        QVERIFY(!panel->botonEnviar()->isEnabled());
        QCOMPARE(sesion.pasos().size(), 1);
        QCOMPARE(sesion.pasos().first().pedido, QStringLiteral("Silencia el final"));
        QCOMPARE(sesion.pasos().first().adjuntos, QList<QUrl>{a.url(QStringLiteral("cancion.mp3"))});
        QCOMPARE(panel->filas().size(), 1);
        QVERIFY(!panel->introduccion()->isVisible());

        // The session answers in place: the same row turns from thinking into the reply.
        FilaPaso* fila = panel->filas().first();
        QTRY_VERIFY(sesion.pasos().first().tipo != Tipo::pensando);
        // The pointer was taken while the step was still thinking. Comparing it now shows that the
        // row was updated and not replaced, which also keeps it valid for the checks below.
        QCOMPARE(panel->filas().first(), fila);
        QVERIFY(fila->girando() == nullptr);
        QCOMPARE(fila->respuesta()->texto(), sesion.pasos().first().texto);
        QVERIFY(!fila->respuesta()->texto().isEmpty());
    }

    // The answer of each kind of step: indicator or icon, text and their colours.
    void filas_data()
    {
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("conIcono");
        QTest::addColumn<bool>("girando");
        QTest::addColumn<QString>("textoVisto");
        QTest::addColumn<int>("opciones");
        // The step is given a text and an icon, and the row must show neither: while thinking it
        // has the spinner and its fixed phrase. In the other rows the text seen is the step's own.
        QTest::newRow("pensando: ni icono ni texto propio") << Tipo::pensando << "lo que sea" << false << true
                                                            << "Tavro está pensando…" << 0;
        QTest::newRow("hecho") << Tipo::hecho << "Silencié el final." << true << false << "Silencié el final." << 0;
        QTest::newRow("nada") << Tipo::nada << "No encontré nada que quitar." << true << false
                              << "No encontré nada que quitar." << 0;
        QTest::newRow("pregunta con tres opciones") << Tipo::pregunta << "¿Qué parte?" << true << false << "¿Qué parte?" << 3;
    }
    void filas()
    {
        QFETCH(Tipo, tipo);
        QFETCH(QString, texto);
        QFETCH(bool, conIcono);
        QFETCH(bool, girando);
        QFETCH(QString, textoVisto);
        QFETCH(int, opciones);
        const QList<Paso::Opcion> tres{{"p1", "0:00 · Hola"}, {"p2", "0:04 · Pausa"}, {"p3", "0:09 · Adiós"}};
        // The same icon name goes to all kinds of step, so its absence in the thinking row is the
        // row's decision and not a lack of data.
        const Paso paso = crearPaso(QStringLiteral("Quita la parte"), tipo, texto, QStringLiteral("checkmark-circle"),
                                    tipo == Tipo::pregunta ? tres : QList<Paso::Opcion>{});
        auto* fila = new FilaPaso(paso);
        auto marco = alojar(fila, QSize(300, 400));
        marco->show();
        QVERIFY(QTest::qWaitForWindowExposed(marco.get()));

        QVERIFY(fila->filaArchivos() == nullptr);
        QCOMPARE(fila->girando() != nullptr, girando);
        QCOMPARE(fila->icono() != nullptr, conIcono);
        QCOMPARE(fila->respuesta()->texto(), textoVisto);
        QCOMPARE(fila->opciones().size(), opciones);
        for (int i = 0; i < opciones; ++i) {
            QCOMPARE(fila->opciones().at(i)->etiqueta().texto, tres.at(i).etiqueta);
            // Full width, one under the other in order.
            QCOMPARE(fila->opciones().at(i)->width(), fila->width());
            if (i)
                QVERIFY(fila->opciones().at(i)->y() > fila->opciones().at(i - 1)->y());
        }
        for (bool oscuro : {false, true}) {
            // The expected colours are read after forcing the appearance, because actual() gives
            // the tone for the one in force. Events run first so the row can take on its new
            // colours.
            Apariencia::actual().forzar(oscuro);
            QCoreApplication::processEvents();
            const QColor texto = fila->respuesta()->color();
            // Thinking uses the faintest ink, "nothing found" the middle one, and done and
            // question the main one.
            QColor esperadoTexto = tipo == Tipo::pensando ? tintaTerciaria().actual()
                                 : tipo == Tipo::nada     ? tintaSecundaria().actual()
                                                          : tintaPrincipal().actual();
            QCOMPARE(texto, esperadoTexto);
            if (conIcono) {
                // When nothing was found, the icon goes one tone fainter than its text: tertiary
                // ink beside secondary. The remaining kinds use the brand blue.
                const QColor esperado = tipo == Tipo::nada ? tintaTerciaria().actual() : azulMarca().actual();
                QVERIFY2(parecidos(colorPintado(fila->icono()), esperado), qPrintable(colorPintado(fila->icono()).name()));
            }
            // The bubble sits at the trailing edge.
            QCOMPARE(fila->burbuja()->mapTo(fila, QPoint(fila->burbuja()->width(), 0)).x(), fila->width());
        }
        // The forced appearance belongs to the whole application, so it is handed back for the
        // tests that follow.
        Apariencia::actual().forzar(std::nullopt);
    }

    // The longest replies, questions and options are shown whole at every width the panel can
    // take, in light and dark: each row is as tall as its text laid out at its width, and every
    // line of that text lies inside the row. Steps arrive as a user sends them: thinking first,
    // then turned into their reply, in a conversation longer than the panel.
    void respuestasEnteras_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("alVolver");
        // Two ways of arriving times three widths give six rows. The widths run from 240 to 520,
        // with the editor's own 330 between them.
        for (bool alVolver : {false, true}) {
            const char* como = alVolver ? "al volver al panel" : "llegando";
            QTest::addRow("la más estrecha, %s", como) << 240 << alVolver;
            QTest::addRow("la del editor, %s", como) << 330 << alVolver;
            QTest::addRow("ancha, %s", como) << 520 << alVolver;
        }
    }
    void respuestasEnteras()
    {
        QFETCH(int, ancho);
        QFETCH(bool, alVolver);
        Escena e(false, 480);
        // Escena builds everything 330 wide, so host and card are both resized to the row's width
        // before anything is shown.
        e.anfitrion->resize(ancho, 480);
        e.tarjeta->setGeometry(0, 0, ancho, 480);
        struct Respuesta {
            Tipo tipo;
            QString texto;
            QString icono;
            QList<Paso::Opcion> opciones;
        };
        const QList<Respuesta> respuestas{
            {Tipo::hecho, QStringLiteral("Quité el tramo donde sale «persona»: 0:04–0:05."), QStringLiteral("cut"), {}},
            {Tipo::nada, QStringLiteral("No pude preguntarle a Tavro: No encontrado."), QStringLiteral("alert-circle"), {}},
            {Tipo::pregunta, QStringLiteral("Eso quita 3:20 de 3:45: casi todo el vídeo. ¿Lo hago igual?"), QStringLiteral("help"),
             {{"si", "Sí, hazlo"}, {"no", "No"}}},
            {Tipo::hecho, QStringLiteral("Puse fundido a negro en los 3 cortes. Marqué 0:04 → 0:06, 0:12 → 0:14 y 0:20 → 0:22."),
             QStringLiteral("checkmark-circle"), {}},
            {Tipo::pregunta, QStringLiteral("¿Qué parte quito?"), QStringLiteral("help"),
             {{"p1", "0:00 · «hola a todos y bienvenidos a este paseo por la playa de la Malvarrosa»"}, {"p2", "0:09 · Pausa"}}},
        };
        // Either the steps come while the panel shows, or the panel is made anew (as the inspector
        // does when its tool comes back) over a conversation that already holds them.
        if (!alVolver)
            e.mostrar();
        QList<Paso> pasos;
        for (const Respuesta& r : respuestas) {
            // Each round adds a thinking step, hands the list over and lets the animations end,
            // then turns that same element into its reply and hands the list over again. Changing
            // the element in place keeps it the same step, so a row measured for a short phrase
            // has to grow for a long one. The second round also gets files, whose paths need not
            // exist: only their names matter here.
            pasos.append(crearPaso(QStringLiteral("Haz lo que toca con este vídeo, por favor"), Tipo::pensando));
            // Sent files with long names make a row wider than the panel would hold.
            if (pasos.size() == 2)
                pasos.last().adjuntos = {QUrl::fromLocalFile(QStringLiteral("/musica/musica de fondo para el verano en la playa.mp3")),
                                         QUrl::fromLocalFile(QStringLiteral("/musica/aplausos del publico al final.mp3"))};
            e.sesion.ponerPasos(pasos);
            acabarAnimaciones();
            pasos.last().tipo = r.tipo;
            pasos.last().texto = r.texto;
            pasos.last().icono = r.icono;
            pasos.last().opciones = r.opciones;
            e.sesion.ponerPasos(pasos);
            acabarAnimaciones();
        }
        // In this variant the panel takes in all the steps while it is still hidden and is shown
        // only now, so the row heights have to come out right from a first showing and not from
        // earlier passes on screen.
        if (alVolver) {
            e.mostrar();
            acabarAnimaciones();
        }
        const QList<FilaPaso*> filas = e.panel->filas();
        QCOMPARE(filas.size(), respuestas.size());
        // Guards the premise of the test: the conversation really is longer than its view. If
        // everything fitted, the scrolling layout would not be put to work.
        QVERIFY(e.panel->conversacion()->verticalScrollBar()->maximum() > 0);
        for (bool oscuro : {false, true}) {
            Apariencia::actual().forzar(oscuro);
            QCoreApplication::processEvents();
            for (qsizetype i = 0; i < filas.size(); ++i) {
                FilaPaso* fila = filas.at(i);
                TextoFila* texto = fila->respuesta();
                QCOMPARE(texto->texto(), respuestas.at(i).texto);
                // Nothing of the row reaches past the right edge of the conversation's view.
                QWidget* visible = e.panel->conversacion()->viewport();
                QList<QWidget*> piezas{fila, texto, fila->burbuja()};
                piezas += fila->entradasArchivos();
                for (QWidget* pieza : std::as_const(piezas))
                    QVERIFY2(pieza->mapTo(visible, QPoint(pieza->width(), 0)).x() <= visible->width(),
                             qPrintable(QStringLiteral("«%1»: %2").arg(texto->texto(), pieza->metaObject()->className())));
                // Laid out at the row's own width, the whole text fits in the row's height.
                QTextDocument copia;
                copia.setDocumentMargin(0);
                copia.setDefaultFont(texto->documento().defaultFont());
                copia.setPlainText(texto->documento().toPlainText());
                copia.setTextWidth(texto->width());
                const int necesita = qCeil(copia.size().height());
                QVERIFY2(texto->height() >= necesita,
                         qPrintable(QStringLiteral("«%1»: %2 de alto, necesita %3 a %4 de ancho")
                                        .arg(texto->texto()).arg(texto->height()).arg(necesita).arg(texto->width())));
                QVERIFY2(texto->height() >= texto->heightForWidth(texto->width()), qPrintable(texto->texto()));
                // The row holds the text and its options, one under the other, none cut.
                QWidget* abajo = fila->opciones().isEmpty() ? static_cast<QWidget*>(texto) : fila->opciones().last();
                QVERIFY(abajo->mapTo(fila, QPoint(0, abajo->height())).y() <= fila->height());
                for (BotonTavro* opcion : fila->opciones()) {
                    const QString etiqueta = opcion->etiqueta().texto.value_or(QString());
                    QVERIFY2(opcion->height() >= opcion->heightForWidth(opcion->width()), qPrintable(etiqueta));
                    // A label wider than its button wraps onto more lines, never cut short.
                    const int unaLinea = qCeil(BotonTavro::medidas(opcion->estilo()).alto);
                    if (opcion->sizeHint().width() > opcion->width())
                        QVERIFY2(opcion->height() > unaLinea, qPrintable(etiqueta));
                    else
                        QCOMPARE(opcion->height(), unaLinea);
                }
            }
        }
        Apariencia::actual().forzar(std::nullopt);
    }

    // An option's tap hands its value, not its label, to the step's handler, once.
    void opcion_data()
    {
        QTest::addColumn<bool>("conManejador");
        QTest::newRow("con manejador") << true;
        QTest::newRow("sin manejador: nada") << false;
    }
    void opcion()
    {
        QFETCH(bool, conManejador);
        EdicionVideo sesion;
        QStringList elegidos;
        Paso paso = crearPaso(QStringLiteral("Quita una parte"), Tipo::pregunta, QStringLiteral("¿Cuál?"), QStringLiteral("help"),
                              {{"p1", "Primera"}, {"p2", "Segunda"}, {"p3", "Tercera"}});
        if (conManejador) {
            // As the session does: the choice closes the step, so the row changes under the tap.
            paso.alElegir = [&sesion, &elegidos](const QString& valor) {
                // Receives "p2", the option's value. The rest of the function works on a copy of
                // the session's step and puts it back, so the row drops its buttons while one of
                // them is still handling its click.
                elegidos.append(valor);
                Paso cerrado = sesion.pasos().first();
                cerrado.tipo = Tipo::hecho;
                cerrado.texto = QStringLiteral("Listo.");
                cerrado.opciones.clear();
                cerrado.alElegir = nullptr;
                sesion.ponerPasos({cerrado});
            };
        }
        // The session gets a copy of the step, so the handler has to be in place before this line.
        // The copy keeps the id, which is why paso.id still finds the row below.
        sesion.ponerPasos({paso});
        Ventana v;
        auto* panel = new PanelTavro(sesion, v.enlaces());
        auto marco = alojar(panel, QSize(330, 600));
        marco->show();
        QVERIFY(QTest::qWaitForWindowExposed(marco.get()));
        FilaPaso* fila = panel->filaDe(paso.id);
        QVERIFY(fila);
        QCOMPARE(fila->opciones().size(), 3);
        BotonTavro* segunda = fila->opciones().at(1);
        QTest::mouseClick(segunda, Qt::LeftButton, {}, segunda->rect().center());
        QCoreApplication::processEvents();
        if (conManejador) {
            QCOMPARE(elegidos, QStringList{"p2"});
            // Same row, updated in place: the buttons are gone.
            QCOMPARE(panel->filaDe(paso.id), fila);
            QVERIFY(fila->opciones().isEmpty());
            QCOMPARE(fila->respuesta()->texto(), QStringLiteral("Listo."));
        } else {
            // Without a handler the tap is not an answer: the question stays open and its three
            // buttons remain.
            QVERIFY(elegidos.isEmpty());
            QCOMPARE(fila->opciones().size(), 3);
        }
    }

    // Files sent with a request: pictures as tiles, others as named chips, at the trailing edge.
    void archivosDeFila_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("imagen");
        QTest::addColumn<QString>("icono");
        QTest::addColumn<QString>("rotulo");
        // The icon is asked for the photo as well, though a photo is shown as a tile; anything
        // that is not a video gets the notes. The label is the file name without its extension,
        // and it is left blank for the photo because only chips are checked for one.
        QTest::newRow("foto") << "playa.jpg" << true << "musical-notes" << "";
        QTest::newRow("canción") << "cancion.mp3" << false << "musical-notes" << "cancion";
        QTest::newRow("vídeo") << "toma.mov" << false << "film" << "toma";
        QTest::newRow("extensión desconocida") << "raro.xyz" << false << "musical-notes" << "raro";
    }
    void archivosDeFila()
    {
        QFETCH(QString, nombre);
        QFETCH(bool, imagen);
        QFETCH(QString, icono);
        QFETCH(QString, rotulo);
        Archivos a;
        const QUrl url = a.url(nombre);
        QCOMPARE(FilaPaso::clasificarArchivo(url), imagen ? FilaPaso::Archivo::imagen : FilaPaso::Archivo::chip);
        QCOMPARE(FilaPaso::iconoArchivo(url), icono);

        // The second file is the same song in all rows, so there is always a known chip at the end
        // of the line and the file under test comes first.
        auto* fila = new FilaPaso(crearPaso(QStringLiteral("Ponlo"), Tipo::hecho, QStringLiteral("Hecho."), std::nullopt, {},
                                            {url, a.url(QStringLiteral("cancion.mp3"))}));
        auto marco = alojar(fila, QSize(300, 300));
        marco->show();
        QVERIFY(QTest::qWaitForWindowExposed(marco.get()));
        QVERIFY(fila->filaArchivos());
        QCOMPARE(fila->entradasArchivos().size(), 2);
        QWidget* primera = fila->entradasArchivos().first();
        if (imagen)
            QCOMPARE(primera->size(), QSize(64, 64));
        else {
            QCOMPARE(primera->height(), 32);
            QCOMPARE(primera->accessibleName(), rotulo);
        }
        // Side by side, the last one ending at the trailing edge.
        QWidget* ultima = fila->entradasArchivos().last();
        QVERIFY(primera->geometry().right() < ultima->geometry().left());
        QCOMPARE(ultima->mapTo(fila, QPoint(ultima->width(), 0)).x(), fila->width());
    }

    // The reply is plain text: markup shows as typed, and each "→" becomes the arrow icon.
    void textoRespuesta_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("flechas");
        QTest::addColumn<QString>("plano");
        QTest::newRow("sin flechas") << "Silencié el final." << 0 << "Silencié el final.";
        // The three bytes are U+FFFC in UTF-8, the character Qt uses in plain text where an inline
        // picture stands. The arrow is therefore replaced by one object and the spaces around it
        // stay.
        QTest::newRow("una flecha") << "0:10 → 0:12" << 1 << "0:10 \xEF\xBF\xBC 0:12";
        // The literal is split because a hexadecimal escape takes in as many hex digits as follow
        // it: the letters b and c are such digits and would become part of the escape. The pieces
        // are joined again when compiled.
        QTest::newRow("dos flechas") << "a→b→c" << 2 << "a\xEF\xBF\xBC" "b\xEF\xBF\xBC" "c";
        QTest::newRow("marcas tal cual") << "<b>negrita</b> &amp;" << 0 << "<b>negrita</b> &amp;";
    }
    void textoRespuesta()
    {
        QFETCH(QString, texto);
        QFETCH(int, flechas);
        QFETCH(QString, plano);
        // The row is neither shown nor given a parent: its document is complete as soon as it is
        // built, so no events need to run.
        FilaPaso fila(crearPaso(QStringLiteral("hola"), Tipo::hecho, texto));
        QCOMPARE(imagenesEn(fila.respuesta()->documento()), flechas);
        QCOMPARE(fila.respuesta()->documento().toPlainText(), plano);
        // The request too is shown as typed.
        FilaPaso otra(crearPaso(texto, Tipo::pensando));
        QCOMPARE(otra.burbuja()->accessibleName(), texto);
    }

    // The conversation opens on its end and follows a new step, not a step that changes.
    void desplazamiento()
    {
        Escena e(false, 420);
        QList<Paso> pasos;
        // Eight steps in a panel 420 tall overflow the view, which is what makes scrolling
        // observable.
        for (int i = 0; i < 8; ++i)
            pasos.append(crearPaso(QStringLiteral("Pedido número %1 con algo de texto").arg(i), Tipo::hecho,
                                   QStringLiteral("Respuesta %1.").arg(i), QStringLiteral("checkmark-circle")));
        e.sesion.ponerPasos(pasos);
        e.mostrar();
        QScrollBar* barra = e.panel->conversacion()->verticalScrollBar();
        // Waits for the overflow first. Before the layout runs both value and maximum are 0, and
        // the next comparison would hold without having shown anything.
        QTRY_VERIFY(barra->maximum() > 0);
        QTRY_COMPARE(barra->value(), barra->maximum());

        // A step that changes in place does not scroll.
        barra->setValue(0);
        pasos[7].texto = QStringLiteral("Una respuesta bastante más larga que antes, que ocupa varias líneas en el panel.");
        e.sesion.ponerPasos(pasos);
        QCoreApplication::processEvents();
        acabarAnimaciones();
        QCOMPARE(barra->value(), 0);

        // A new one scrolls until the last row's bottom meets the view's.
        pasos.append(crearPaso(QStringLiteral("Otro más"), Tipo::pensando));
        e.sesion.ponerPasos(pasos);
        // The bar travels with the animation clock, which stands still until acabarAnimaciones. So
        // the destination is checked first, once the new row has been laid out, and the bar's
        // position only after the clock has moved.
        QTRY_COMPARE(e.panel->destinoDesplazamiento(), barra->maximum());
        acabarAnimaciones();
        QCOMPARE(barra->value(), barra->maximum());
        FilaPaso* ultima = e.panel->filas().last();
        const QPoint fondo = ultima->mapTo(e.panel->conversacion()->viewport(), QPoint(0, ultima->height()));
        QCOMPARE(fondo.y(), e.panel->conversacion()->viewport()->height());
    }

    // Removing the last chip hides the chips row.
    void quitarUltimaFicha()
    {
        Archivos a;
        Escena e;
        e.ventana.adjuntos = {a.url(QStringLiteral("playa.jpg")), a.url(QStringLiteral("cancion.mp3"))};
        e.panel->revisarAdjuntos();
        e.mostrar();
        capturarAmbos(e.anfitrion.get(), QStringLiteral("panel-tavro-fichas"));
        for (int quedan : {1, 0}) {
            // The chip is looked up again on each pass, since the one just removed must not be
            // used. Its remove button is taken to be the first child widget found inside it, so a
            // chip that gained another child before it would need a different search here.
            QWidget* chip = e.panel->chips().first();
            auto* quitar = chip->findChild<QWidget*>();
            QVERIFY(quitar);
            QTest::mouseClick(quitar, Qt::LeftButton, {}, quitar->rect().center());
            QCOMPARE(e.ventana.adjuntos.size(), quedan);
            QCOMPARE(e.panel->chips().size(), quedan);
        }
        QCOMPARE(e.ventana.adjuntos, QList<QUrl>{});
        QVERIFY(!e.panel->filaChips()->isVisible());
        QVERIFY(!e.panel->botonEnviar()->isEnabled());
    }

    // Without a speech model a video with sound shows why words are missing; a photo or a video
    // without sound never does.
    void avisoVoz_data()
    {
        QTest::addColumn<bool>("esImagen");
        QTest::addColumn<bool>("conSonido");
        QTest::addColumn<bool>("sinModelo");
        QTest::addColumn<bool>("visible");
        // The notice needs all three: a video, a sound track and no model. Each of the other rows
        // takes away just one of them.
        QTest::newRow("vídeo sin modelo") << false << true << true << true;
        QTest::newRow("vídeo con modelo") << false << true << false << false;
        QTest::newRow("vídeo sin sonido") << false << false << true << false;
        QTest::newRow("foto sin modelo") << true << true << true << false;
    }
    void avisoVoz()
    {
        QFETCH(bool, esImagen);
        QFETCH(bool, conSonido);
        QFETCH(bool, sinModelo);
        QFETCH(bool, visible);
        // An engine whose notice the test sets: a text stands for a missing model, nullopt for
        // nothing to say. It is filled in before the session receives it, and the session receives
        // it before its source, so the question is put to this engine.
        struct Motor : MotorVozFalso {
            std::optional<QString> texto;
            std::optional<QString> aviso() override { return texto; }
        };
        auto motor = std::make_shared<Motor>();
        if (sinModelo)
            motor->texto = QStringLiteral("Para entender lo que se dice en el vídeo hace falta un modelo de voz.");
        Escena e(esImagen);
        e.sesion.ponerMotorVoz(motor);
        e.sesion.ponerUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/toma.mov")));
        e.ponerSonido(conSonido);
        e.mostrar();
        if (visible) {
            QTRY_VERIFY(e.panel->avisoVoz()->isVisible());
            QCOMPARE(e.panel->avisoVoz()->texto(), *motor->texto);
            // Above the request field.
            QVERIFY(e.panel->avisoVoz()->geometry().bottom() < e.panel->campo()->geometry().top());
            capturarAmbos(e.anfitrion.get(), QStringLiteral("panel-tavro-aviso-voz"));
        } else {
            // Absence cannot be waited for, so the work that might bring up the notice is finished
            // first: the thread pool runs dry, then the events it posted are delivered. Only then
            // does a hidden notice mean something.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            QVERIFY(!e.panel->avisoVoz()->isVisible());
        }
    }

    // On a fresh install the notice offers the speech model with its size; nothing is fetched
    // before the click. The download shows its percentage and can be cancelled; once the model
    // lands the notice goes.
    void descargaDelModelo()
    {
        ServicioFalso servicio;
        const QByteArray modelo(200'000, 'm');
        servicio.responder(QStringLiteral("GET"), QStringLiteral("/modelos/ggml-base.bin"),
                           [&modelo](const ServicioFalso::Peticion& p) { return ServicioFalso::archivo(p, modelo); });
        qputenv("TAVRO_MODELO_VOZ_URL", servicio.url().toString().toUtf8() + "/modelos/ggml-base.bin");
        qputenv("TAVRO_MODELO_VOZ_SHA1", QCryptographicHash::hash(modelo, QCryptographicHash::Sha1).toHex());
        // Starts without any model on disk, finished or partial; a leftover would hide the notice
        // or change where the download begins.
        QDir(MotorWhisper::carpetaModelos()).removeRecursively();
        // The 148 MB is part of the wording and does not come from the service, whose body is far
        // smaller.
        const QString oferta = QStringLiteral("Para entender lo que se dice en el vídeo hace falta un modelo de voz. "
                                              "Tavro puede descargar el modelo «base» de Whisper (148 MB); también puedes poner "
                                              "el tuyo en la carpeta %1.")
                                   .arg(MotorWhisper::carpetaModelos());

        Escena e;  // the session's own engine: whisper, with no model
        e.sesion.ponerUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/toma.mov")));
        e.ponerSonido(true);
        e.mostrar();
        AvisoVoz* aviso = e.panel->avisoVoz();
        QTRY_VERIFY(aviso->isVisible());
        QCOMPARE(aviso->texto(), oferta);
        QVERIFY(aviso->boton()->isVisible());
        QCOMPARE(aviso->boton()->etiqueta().texto, QStringLiteral("Descargar (148 MB)"));
        QVERIFY(aviso->geometry().bottom() < e.panel->campo()->geometry().top());
        // Lets background work finish and deliver its results before counting, so that zero
        // requests means none was made and not that one is still on its way.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(servicio.peticiones().size(), 0);

        // The service stops each body after 100,000 of the 200,000 bytes, so the download stands
        // still at 50 % for as long as the test needs to read the figure and cancel.
        servicio.retenerCuerpos(100'000);
        QTest::mouseClick(aviso->boton(), Qt::LeftButton, {}, aviso->boton()->rect().center());
        QTRY_COMPARE(aviso->texto(), QStringLiteral("Descargando el modelo de voz… 50 %"));
        QCOMPARE(aviso->boton()->etiqueta().texto, QStringLiteral("Cancelar"));
        QTest::mouseClick(aviso->boton(), Qt::LeftButton, {}, aviso->boton()->rect().center());
        QTRY_COMPARE(aviso->texto(), QStringLiteral("Descarga del modelo de voz cancelada. Si la reanudas, seguirá donde quedó."));
        QCOMPARE(aviso->boton()->etiqueta().texto, QStringLiteral("Descargar (148 MB)"));
        // The half that was fetched must not pass for a model, or the engine would try to load a
        // truncated file.
        QCOMPARE(MotorWhisper::buscarModelo(), std::nullopt);

        servicio.retenerCuerpos(std::nullopt);
        QTest::mouseClick(aviso->boton(), Qt::LeftButton, {}, aviso->boton()->rect().center());
        QTRY_VERIFY(!aviso->isVisible());
        QCOMPARE(MotorWhisper::buscarModelo(), MotorWhisper::carpetaModelos() + QStringLiteral("/ggml-base.bin"));
        // The second download continues the first: bytes 0 to 99,999 are already on disk and HTTP
        // ranges count from zero, so it asks from 100000 on. A fresh start would send no such
        // header.
        QCOMPARE(servicio.ultima(QStringLiteral("GET"), QStringLiteral("/modelos/ggml-base.bin"))->cabecera("range"),
                 QByteArray("bytes=100000-"));
        // This folder is not one of the test's temporary ones, so it is emptied by hand; otherwise
        // later tests would find a model installed.
        QDir(MotorWhisper::carpetaModelos()).removeRecursively();
    }

    // The views to look at, light and dark.
    void capturas()
    {
        Archivos a;
        Escena e(false, 860);
        Paso conFoto = crearPaso(QStringLiteral("Pon esta foto y esta canción"), Tipo::hecho,
                                 QStringLiteral("Puse la imagen 0:00 → 0:03 y la canción de fondo."),
                                 QStringLiteral("checkmark-circle"), {},
                                 {a.url(QStringLiteral("playa.jpg")), a.url(QStringLiteral("cancion.mp3"))});
        Paso nada = crearPaso(QStringLiteral("Quita las pausas"), Tipo::nada, QStringLiteral("No encontré pausas que quitar."),
                              QStringLiteral("information-circle"));
        Paso pregunta = crearPaso(QStringLiteral("Quita esa parte"), Tipo::pregunta, QStringLiteral("¿Qué parte quito?"),
                                  QStringLiteral("help"), {{"p1", "0:00 · «Hola a todos»"}, {"p2", "0:05 · Pausa"}, {"p3", "0:09 · «Y eso es todo»"}});
        Paso pensando = crearPaso(QStringLiteral("Silencia el final"), Tipo::pensando);
        // One step of each kind, so a single picture covers a reply with files, an empty result,
        // an open question and the thinking state.
        e.sesion.ponerPasos({conFoto, nada, pregunta, pensando});
        e.ventana.pedido = QStringLiteral("Sube el volumen de la música");
        e.ventana.adjuntos = {a.url(QStringLiteral("atardecer.png")), a.url(QStringLiteral("toma.mov"))};
        e.panel->revisarPedido();
        e.panel->revisarAdjuntos();
        e.mostrar();
        acabarAnimaciones();
        // Each row's bubble in the brand blue, its reply in ink over the card, its text whole.
        mirarAmbos(e.anfitrion.get(), QStringLiteral("panel-tavro-conversacion"), [&](const QImage& foto, bool) {
            QWidget* raiz = e.anfitrion.get();
            // The card's own colour is sampled near the top middle of the panel and serves as the
            // ground against which text and chips are told apart, in whichever appearance is being
            // drawn.
            const QColor tarjeta = colorEn(foto, e.panel->mapTo(raiz, QPoint(e.panel->width() / 2, 6)));
            for (FilaPaso* fila : e.panel->filas()) {
                QWidget* burbuja = fila->burbuja();
                // Taken 4 points in from the bubble's left edge at half its height, in the margin
                // beside the words, so the sample is the fill and not a letter.
                const QPoint dentro = burbuja->mapTo(raiz, QPoint(4, burbuja->height() / 2));
                QVERIFY2(!colorDistinto(colorEn(foto, dentro), azulMarca().actual(), 24), qPrintable(fila->paso().pedido));
                TextoFila* texto = fila->respuesta();
                const QRectF zona(texto->mapTo(raiz, QPoint()), texto->size());
                QVERIFY2(tintaSobre(foto, zona, tarjeta) > 40, qPrintable(texto->texto()));
                QVERIFY(texto->height() >= texto->heightForWidth(texto->width()));
            }
            // The two chips of the files to send show their tiles.
            for (QWidget* chip : e.panel->chips())
                QVERIFY(tintaSobre(foto, QRectF(chip->mapTo(raiz, QPoint()), chip->size()), tarjeta) > 200);
        });

        // The outline while files hover the panel.
        std::unique_ptr<QMimeData> datos(datosDe({a.url(QStringLiteral("playa.jpg"))}));
        // No drop follows, so the panel stays in its hovering state for the pictures; the leave
        // event at the end is what takes it out.
        QDragEnterEvent entra(QPoint(50, 50), Qt::CopyAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.panel, &entra);
        QVERIFY(e.panel->soltando());
        // The dashed outline in the brand blue along the panel's edge, with gaps between dashes.
        mirarAmbos(e.anfitrion.get(), QStringLiteral("panel-tavro-soltando"), [&](const QImage& foto, bool) {
            const QPoint izquierda = e.panel->mapTo(e.anfitrion.get(), QPoint(0, 0));
            const QColor azul = azulMarca().actual();
            int azules = 0;
            int otros = 0;
            // Walks down a line one point inside the left edge, skipping 40 points at each end to
            // stay clear of the corners. Each pixel counts as blue or as other. Asking for more
            // than 100 blue and more than 60 others rejects both a missing outline and an unbroken
            // one.
            for (int y = 40; y < e.panel->height() - 40; ++y) {
                const QColor c = colorEn(foto, izquierda + QPoint(1, y));
                (std::abs(c.hue() - azul.hue()) <= 12 && c.saturation() > 60 ? azules : otros)++;
            }
            QVERIFY2(azules > 100 && otros > 60, qPrintable(QStringLiteral("%1 azules, %2 huecos").arg(azules).arg(otros)));
        });
        QDragLeaveEvent sale;
        QApplication::sendEvent(e.panel, &sale);
        QVERIFY(!e.panel->soltando());
    }

    // A file that holds less than it should says so in the panel when it opens: a recording cut
    // short whose sound was stored ahead of its picture plays 3 s longer, but its picture stops at
    // 3.5 s. The rest of the editor works on it as on any file; a whole file says nothing. Added
    // as a clip, such a file is named.
    void archivoIncompleto_data()
    {
        QTest::addColumn<bool>("cortado");
        QTest::addColumn<QString>("aviso");
        // The picture stops at 3.5 s and the notice reads 0:03: the time is cut down to whole
        // seconds, not rounded up to 0:04.
        QTest::newRow("imagen cortada antes que el sonido")
            << true << QStringLiteral("El archivo está incompleto: la imagen termina en 0:03.");
        QTest::newRow("entero") << false << QString();
    }
    void archivoIncompleto()
    {
        QFETCH(bool, cortado);
        QFETCH(QString, aviso);
        // Sees nothing in any frame, so the results do not hang on what a vision engine might find
        // in the test pictures.
        struct MotorNadie : MotorVision {
            Observaciones observar(const QImage&) override { return {}; }
        };
        QTemporaryDir carpeta;
        const QString& entero = medioPrueba(MedioPrueba::Variante::sonidoAdelantado);
        // Only the cut variant writes a new file, toma.mp4 in the temporary folder; the whole one
        // is used where it is. An empty path means the cut could not be made.
        const QString ruta = cortado ? MedioPrueba::cortadoEnImagen(entero, carpeta.filePath(QStringLiteral("toma.mp4")), 3.5)
                                     : entero;
        QVERIFY(!ruta.isEmpty());
        RelojVirtual reloj;
        Galeria galeria(carpeta.filePath(QStringLiteral("creaciones")));
        galeria.ponerDemoraSubida(std::chrono::hours(1));
        VistaVideo::Entrada entrada;
        entrada.activa = [] { return true; };
        QWidget ventana;
        ventana.resize(1300, 860);
        auto* reproductor = new ReproductorFalso;
        // The view has the window as its parent though both are on the stack. This holds because
        // the view is declared later and so destroyed first, leaving the window with nothing of it
        // to delete.
        VistaVideo vista(std::move(entrada), VistaVideo::Opciones{&reloj, &galeria, reproductor}, &ventana);
        vista.resize(1300, 860);
        EdicionVideo& sesion = *vista.edicion();
        auto voz = std::make_shared<MotorVozFalso>();
        voz->instalados = {QStringLiteral("es-US")};
        sesion.ponerMotorVoz(voz);
        sesion.ponerIdiomasPreferidos([] { return QStringList{QStringLiteral("es-US")}; });
        sesion.ponerMotorVision(std::make_shared<MotorNadie>());
        auto* tarjeta = new Panel(16);
        auto* panel = new PanelTavro(vista);
        tarjeta->disposicion()->addWidget(panel);
        vista.ponerInspector(tarjeta);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));

        QVERIFY(vista.soltar({QUrl::fromLocalFile(ruta)}));
        // Real media is opened and analysed here, so the limit is two minutes; the wait ends as
        // soon as the session is ready.
        QTRY_VERIFY_WITH_TIMEOUT(sesion.estado().caso == EdicionVideo::Estado::Caso::listo, 120000);
        QCoreApplication::processEvents();
        QCOMPARE(panel->avisoArchivo()->isVisible(), cortado);
        if (cortado) {
            QCOMPARE(panel->avisoArchivo()->texto(), aviso);
            QVERIFY(panel->avisoArchivo()->geometry().bottom() < panel->campo()->geometry().top());
        }
        // The sound plays to its end: the opening keeps it, and the preview holds all of it.
        const double d = sesion.duracion();
        // The length has to follow the sound. Taken from the picture, the cut file would last
        // about 3.5 and fail the lower bound of 6.3; the whole file stays within 0.1 of 8.
        QVERIFY2(cortado ? d > 6.3 && d < 7.5 : d > 7.9 && d < 8.1, qPrintable(QString::number(d)));
        QVERIFY(!reproductor->reemplazos.isEmpty());
        QCOMPARE(reproductor->duracion(), d);
        QVERIFY(!sesion.miniaturas().isEmpty());

        // A request typed in the panel works on it as on any file.
        panel->caja()->setPlainText(QStringLiteral("Quita del 0:01 al 0:02"));
        QTest::keyClick(panel->caja(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!sesion.pasos().isEmpty() && sesion.pasos().first().tipo != Tipo::pensando, 20000);
        QCOMPARE(sesion.pasos().first().tipo, Tipo::hecho);
        // Removing 0:01 to 0:02 splits the single piece in two: the first ends at 1.0 and the
        // second starts at 2.0. The notice speaks of the file and not of the edit, so it has to
        // survive the change.
        QCOMPARE(sesion.piezas().size(), 2);
        QCOMPARE(sesion.piezas().first().fin, 1.0);
        QCOMPARE(sesion.piezas().last().inicio, 2.0);
        QCOMPARE(panel->avisoArchivo()->isVisible(), cortado);
        if (cortado) {
            acabarAnimaciones();
            // The notice's words in ink over the card, in both appearances.
            mirarAmbos(&ventana, QStringLiteral("panel-tavro-archivo-incompleto"), [&](const QImage& foto, bool) {
                Aviso* nota = panel->avisoArchivo();
                const QColor tarjetaColor = colorEn(foto, panel->mapTo(&ventana, QPoint(panel->width() / 2, 6)));
                QVERIFY(tintaSobre(foto, QRectF(nota->mapTo(&ventana, QPoint()), nota->size()), tarjetaColor) > 200);
            });
        }

        // With a second file in the edit, the notice names the incomplete one, on its own clock.
        const QString cortadoAparte = carpeta.filePath(QStringLiteral("toma.mp4"));
        // With the cut file already open, toma.mp4 exists and the first half of the condition is
        // enough. Otherwise this is where it gets written, before it is dropped as the second
        // clip.
        QVERIFY(cortado || !MedioPrueba::cortadoEnImagen(entero, cortadoAparte, 3.5).isEmpty());
        // Each row adds the file it did not start with, so both end with one whole and one cut
        // source, in opposite orders.
        QVERIFY(vista.soltar({QUrl::fromLocalFile(cortado ? entero : cortadoAparte)}));
        QTRY_COMPARE_WITH_TIMEOUT(sesion.fuentes().size(), 2, 120000);
        QVERIFY(panel->avisoArchivo()->isVisible());
        // With two sources the wording changes and gives the file's name. The time is still 0:03
        // even when the cut file was added second, so it counts from the start of that file and
        // not from its place in the edit.
        QCOMPARE(panel->avisoArchivo()->texto(), QStringLiteral("El archivo «toma.mp4» está incompleto: su imagen termina en 0:03."));
        // Waits for the session's and then the gallery's work to finish before the locals they
        // use, the folder among them, are destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(!sesion.trabajando(), 120000);
        galeria.esperarArchivos();
    }

    // In the editor, through the session's request road: a request sent with Return and its reply,
    // then a question whose tapped option closes it, beside the player.
    void conversacionEnEditor()
    {
        QTemporaryDir carpeta;
        RelojVirtual reloj;
        Galeria galeria(carpeta.path());
        VistaVideo::Entrada entrada;
        entrada.activa = [] { return true; };
        QWidget ventana;
        ventana.resize(1300, 860);
        VistaVideo vista(std::move(entrada), VistaVideo::Opciones{&reloj, &galeria, new ReproductorFalso}, &ventana);
        vista.resize(1300, 860);
        EdicionVideo& sesion = *vista.edicion();
        sesion.ponerFuentes(crearFuentes({30}));
        sesion.ponerDuracion(30);
        sesion.ponerPiezas(leerPiezas(QStringLiteral("0-30")));
        // Three parts that cover 0 to 30 without gaps, the middle one with no words. They stand in
        // for an analysed video, so the requests below have something to work on.
        sesion.ponerPartes({{"p1", 0, 4, "hola a todos", false}, {"p2", 4, 6, {}, true}, {"p3", 6, 30, "esto es la playa", false}});
        sesion.ponerEstado(EdicionVideo::Estado::listo());
        auto* tarjeta = new Panel(16);
        auto* panel = new PanelTavro(vista);
        tarjeta->disposicion()->addWidget(panel);
        vista.ponerInspector(tarjeta);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));

        panel->caja()->setPlainText(QStringLiteral("Silencia el final"));
        QTest::keyClick(panel->caja(), Qt::Key_Return);
        // The first request must be answered before the second is typed, so that the two steps do
        // not overlap and the last one is known to be the question.
        QTRY_VERIFY(!sesion.pasos().isEmpty() && sesion.pasos().first().tipo != Tipo::pensando);

        panel->caja()->setPlainText(QStringLiteral("recorta a la mitad"));
        QTest::keyClick(panel->caja(), Qt::Key_Return);
        QTRY_COMPARE(sesion.pasos().size(), 2);
        // The new step is first seen thinking, hence the wait for its kind. The row is looked up
        // only afterwards, and its buttons are waited for separately.
        QTRY_COMPARE(sesion.pasos().last().tipo, Tipo::pregunta);
        FilaPaso* pregunta = panel->filas().last();
        QTRY_COMPARE(pregunta->opciones().size(), 2);
        acabarAnimaciones();
        capturarAmbos(&ventana, QStringLiteral("panel-tavro-en-editor-pregunta"));

        BotonTavro* primera = pregunta->opciones().first();
        QTest::mouseClick(primera, Qt::LeftButton, {}, primera->rect().center());
        // The session's step loses its options first and the row then follows, so each is waited
        // for in turn. The row itself must remain the same one, now showing the outcome.
        QTRY_VERIFY(sesion.pasos().last().opciones.isEmpty());
        QTRY_VERIFY(pregunta->opciones().isEmpty());
        QCOMPARE(panel->filas().last(), pregunta);
        acabarAnimaciones();
        capturarAmbos(&ventana, QStringLiteral("panel-tavro-en-editor-respondida"));
    }
};

// Provides main() with a QApplication and runs the slots above. The class has Q_OBJECT and is
// defined in a source file, not a header, so its generated code has to be included here, after the
// definition.
QTEST_MAIN(PruebaPanelTavro)
#include "PruebaPanelTavro.moc"
