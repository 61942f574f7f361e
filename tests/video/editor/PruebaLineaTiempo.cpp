/*
 * Exercises the editor's timeline in two layers. The first calls the static layout functions with
 * table rows and compares their numbers, so no widget is shown. The second builds an Escena, a
 * session with a scripted player and a virtual clock around a real LineaTiempo, sends it mouse and
 * drop events, and reads back the pieces, songs, overlays, selection, tool and undo names held by
 * the session. Time moves there through the virtual clock or the scripted player, except where a
 * test waits for a dropped file to be read. The last test renders two whole timelines and examines
 * their pixels.
 */
#include "design/Deslizador.h"
#include "design/ElegirArchivos.h"
#include "design/Fuentes.h"
#include "support/RevisarCaptura.h"
#include "support/Capturas.h"
#include "support/CortesEscritos.h"
#include "support/MediosPrueba.h"
#include "support/Pintadas.h"
#include "support/RelojVirtual.h"
#include "support/VozFalsa.h"
#include "video/analysis/MotorVision.h"
#include "video/editor/BarraEncima.h"
#include "video/editor/BarraMusica.h"
#include "video/editor/BotonPista.h"
#include "video/editor/ClipVideo.h"
#include "video/editor/LineaTiempo.h"
#include "video/editor/PanelTavro.h"
#include "design/Aviso.h"
#include "design/CajaPedido.h"
#include "video/editor/PistasLinea.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/MotoresYSonidos.h"
#include "video/requests/ReproductorFalso.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>

using Pieza = EdicionVideo::Pieza;
using Tipo = PistasLinea::Tipo;
using Agarre = PistasLinea::Agarre;
using Caso = Superpuesto::Tipo::Caso;

// QTest stores table columns as QVariant, so a type used in addColumn and QFETCH must be a
// registered metatype. Agarre and Tipo are not registered here; their columns travel as int and
// are cast back in the test.
Q_DECLARE_METATYPE(Herramienta)
Q_DECLARE_METATYPE(std::optional<Seleccion::Caso>)

namespace {

// Turns a list into one string so that a whole layout is compared, and printed on failure, in a
// single QCOMPARE. Six significant digits hide floating-point noise: 10.48576 becomes "10.4858"
// and 337.0 becomes "337". An empty list gives an empty string, which is what the rows without
// pieces expect.
QString numeros(const QList<double>& valores)
{
    QStringList partes;
    for (double v : valores)
        partes.append(QString::number(v, 'g', 6));
    return partes.join(u' ');
}

// Builds an overlay of the wanted kind with just enough content to exist. Tests look overlays up
// by id, so they rely on two calls giving different ids, even with equal arguments.
Superpuesto crearSuperpuesto(Caso caso, double inicio, double fin)
{
    Superpuesto s;
    switch (caso) {
    case Caso::texto: s.tipo = Superpuesto::Tipo::deTexto(QStringLiteral("Hola")); break;
    case Caso::estampa: s.tipo = Superpuesto::Tipo::deEstampa(QStringLiteral("🎉")); break;
    case Caso::imagen: s.tipo = Superpuesto::Tipo::deImagen(QUrl::fromLocalFile(QStringLiteral("/tmp/foto.png"))); break;
    case Caso::trazo: s.tipo = Superpuesto::Tipo::deTrazo(Trazo()); break;
    }
    s.inicio = inicio;
    s.fin = fin;
    return s;
}

// The four numbers are the start on the timeline, the seconds played, the offset into the file
// where playing begins, and the length of the whole file. The stretching tests need desde +
// duracion to stay within largo, since that is the limit they push against.
Musica crearCancion(double inicio, double duracion, double desde, double largo)
{
    Musica m;
    m.url = QUrl::fromLocalFile(QStringLiteral("/tmp/Verano azul.m4a"));
    m.inicio = inicio;
    m.duracion = duracion;
    m.desde = desde;
    m.largoCancion = largo;
    // Ten levels for each second of the whole file, not of the part played: a 10 s song gets 100
    // values. They swing between -50 and -10 dB, so the bar has both loud and quiet stretches.
    for (int i = 0; i < int(largo * 10); ++i)
        m.niveles.append(float(-30 + 20 * std::sin(i * 0.4)));
    return m;
}

// A session with its scripted player and a shown timeline 1020 points wide.
struct Escena {
    // Members are destroyed in reverse order, so the declaration order matters: the window goes
    // first and takes the timeline with it, then the session, then the player and the clock that
    // both were given as plain pointers. Moving the clock or the player below the session would
    // leave pointers to dead objects during teardown.
    RelojVirtual reloj;
    ReproductorFalso reproductor;
    std::unique_ptr<EdicionVideo> sesion;
    // A plain window without a layout, so the timeline's size hints stay inside it.
    std::unique_ptr<QWidget> ventana = std::make_unique<QWidget>();
    // Owned by the window through Qt's parent link, so it must not be deleted here.
    LineaTiempo* linea = nullptr;

    // Sets up the session completely before the timeline is created, so the timeline starts from
    // the finished edit and the player already in place. The session's duration is the sum of the
    // sources, while the pieces may use less of it: {30} with "2-10 12-20" has 30 s of source but
    // a shorter edit.
    Escena(const QList<double>& fuentes, const QString& piezas, QSize tamano = QSize(1020, 330))
    {
        sesion = std::make_unique<EdicionVideo>(nullptr, &reloj);
        sesion->ponerFuentes(crearFuentes(fuentes));
        double total = 0;
        for (double d : fuentes)
            total += d;
        sesion->ponerDuracion(total);
        sesion->ponerPiezas(leerPiezas(piezas));
        sesion->ponerReproductor(&reproductor);
        linea = new LineaTiempo(sesion.get(), 200, ventana.get(), &reloj);
        linea->setGeometry(QRect(QPoint(), tamano));
        ventana->resize(tamano);
        ventana->show();
    }

    PistasLinea* pistas() const { return linea->pistas(); }
    LineaTiempo::Medidas medidas() const { return linea->medidas(); }
    // Lays the clips out again at each call and returns a copy. A clip taken before a drag
    // therefore keeps the old piece and the old position, which the trimming tests use as their
    // starting point. The index must exist.
    ClipVideo clip(int i) const
    {
        return PistasLinea::ubicarClips(sesion->piezas(), medidas(), linea->ahora()).at(i);
    }
    BarraMusica cancion(int j) const { return pistas()->ubicarBarrasMusica().at(j); }
    BarraEncima encima(int i) const { return pistas()->ubicarBarrasEncima().at(i); }
    // Finds a button by its exact visible name and returns null when there is none, so the caller
    // has to check before clicking.
    BotonPista* boton(const QString& nombre) const
    {
        for (BotonPista* b : linea->botones())
            if (b->nombre() == nombre)
                return b;
        return nullptr;
    }

    // A press, moves by the given horizontal translations, and a release at the last one.
    void arrastrar(QPointF desde, const QList<int>& pasos) const
    {
        const QPoint inicio = desde.toPoint();
        QTest::mousePress(pistas(), Qt::LeftButton, {}, inicio);
        // Each step is an offset from the press point, not from the previous move. With {-20, -50,
        // -10, 0} the pointer wanders left and is released exactly where it was pressed. An empty
        // list releases at the press point too, which makes it a plain click.
        int ultimo = 0;
        for (int dx : pasos) {
            QTest::mouseMove(pistas(), inicio + QPoint(dx, 0));
            ultimo = dx;
        }
        QTest::mouseRelease(pistas(), Qt::LeftButton, {}, inicio + QPoint(ultimo, 0));
    }
    void tocar(QPointF punto) const { QTest::mouseClick(pistas(), Qt::LeftButton, {}, punto.toPoint()); }
};

// Delivers one drag event straight to the widget, without a real drag in progress. Any type other
// than DragEnter and DragLeave is sent as a drop, and a leave event carries no data, so the urls
// are ignored for it.
void soltarSobre(QWidget* w, QEvent::Type tipo, const QList<QUrl>& urls)
{
    // The drag events only point at this object. It can live on the stack because sendEvent
    // returns after the widget has handled the event.
    QMimeData datos;
    datos.setUrls(urls);
    if (tipo == QEvent::DragEnter) {
        QDragEnterEvent e(QPoint(10, 10), Qt::CopyAction, &datos, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w, &e);
    } else if (tipo == QEvent::DragLeave) {
        QDragLeaveEvent e;
        QCoreApplication::sendEvent(w, &e);
    } else {
        QDropEvent e(QPointF(10, 10), Qt::CopyAction, &datos, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w, &e);
    }
}

} // namespace

// QTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row; new tests need both
// declarations here, and the rows must stream their values in the order of the addColumn calls.
class PruebaLineaTiempo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void medidas_data();
    void medidas();
    void regla_data();
    void regla();
    void formatearTiempo_data();
    void formatearTiempo();
    void carriles_data();
    void carriles();
    void carrilesPorOrden();
    void clipsYRombos_data();
    void clipsYRombos();
    void etiquetaCabezal_data();
    void etiquetaCabezal();
    void seguimiento_data();
    void seguimiento();
    void brillos_data();
    void brillos();
    void miniaturas_data();
    void miniaturas();
    void sonidoClip_data();
    void sonidoClip();
    void lineasDeSonido_data();
    void lineasDeSonido();
    void sonidoCancion_data();
    void sonidoCancion();
    void textoVelocidad_data();
    void textoVelocidad();
    void limitesCancion_data();
    void limitesCancion();
    void limitesEncima_data();
    void limitesEncima();

    void recortar_data();
    void recortar();
    void recortarUnPasoYVuelta();
    void arrastrarCancion_data();
    void arrastrarCancion();
    void arrastrarEncima_data();
    void arrastrarEncima();
    void toques_data();
    void toques();
    void buscarYRegla();
    void seguirAlReproducir();
    void sondeoYBrillo();
    void reposo_data();
    void reposo();
    void sigueAlReproductorNuevo();
    void zoomBotones();
    void agregados_data();
    void agregados();
    void soltarEnOrden();
    void soltarIlegible_data();
    void soltarIlegible();
    void soltarRechazado_data();
    void soltarRechazado();
    void soltandoCambiaLaCaja();
    void alturaExtra();
    void capturas();

private:
    // Only joins the name to the temporary folder. It does not check that the file exists.
    QString archivo(const QString& nombre) const { return tmp_.filePath(nombre); }
    // Lives as long as the test object, so the files written once in initTestCase serve the later
    // tests, and the folder is removed when the object is destroyed.
    QTemporaryDir tmp_;
};

// Runs once before the tests and their tables. It copies the sample media under short names the
// tests ask for: dos.mp4 and ocho.mp4 are expected to last about 2 and 8 seconds in soltarEnOrden,
// and sonido.m4a is the file that is added as a song.
void PruebaLineaTiempo::initTestCase()
{
    registrarFuentes();
    QVERIFY(tmp_.isValid());
    QVERIFY(QFile::copy(medioPrueba(MedioPrueba::Variante::dosSegundos), archivo(QStringLiteral("dos.mp4"))));
    QVERIFY(QFile::copy(medioPrueba(MedioPrueba::Variante::sencillo), archivo(QStringLiteral("ocho.mp4"))));
    QVERIFY(QFile::copy(medioPrueba(MedioPrueba::Variante::soloSonido), archivo(QStringLiteral("sonido.m4a"))));
    QImage foto(40, 30, QImage::Format_RGB32);
    foto.fill(Qt::darkCyan);
    for (const char* nombre : {"a.png", "b.png", "c.png"})
        QVERIFY(foto.save(archivo(QString::fromLatin1(nombre))));
    // Names that promise media and hold text.
    for (const char* nombre : {"logo.png", "roto.mp4", "rota.mp3"}) {
        QFile falso(archivo(QString::fromLatin1(nombre)));
        QVERIFY(falso.open(QIODevice::WriteOnly));
        falso.write("esto no es lo que dice su nombre\n");
    }
}

void PruebaLineaTiempo::cleanup()
{
    // Runs after each test and each table row, also when a check failed. The picker installed by
    // agregados captures that function's locals by reference, so it must be removed before
    // anything else can open it.
    ponerElector({});
}

// ---- Layout arithmetic -----------------------------------------------------------------------

void PruebaLineaTiempo::medidas_data()
{
    QTest::addColumn<double>("V");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("duracion");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("T");

    // The expected widths follow V × zoom − 120: 800 × 1 gives 680 and 800 × 2 gives 1480. At 100
    // points wide that would be −20, so the track is held at 10. With no pieces T is held at 0.1
    // s, which keeps the division by T defined: 0.05 s then falls in the middle, at 340.
    QTest::newRow("zoom 1, 800") << 800.0 << 1.0 << 60.0 << 30.0 << 680.0 << 340.0 << 60.0;
    QTest::newRow("zoom 2") << 800.0 << 2.0 << 60.0 << 30.0 << 1480.0 << 740.0 << 60.0;
    QTest::newRow("zoom 12") << 800.0 << 12.0 << 60.0 << 60.0 << 9480.0 << 9480.0 << 60.0;
    QTest::newRow("pasado el final") << 800.0 << 1.0 << 60.0 << 90.0 << 680.0 << 680.0 << 60.0;
    QTest::newRow("antes de cero") << 800.0 << 1.0 << 60.0 << -5.0 << 680.0 << 0.0 << 60.0;
    QTest::newRow("muy estrecho") << 100.0 << 1.0 << 60.0 << 30.0 << 10.0 << 5.0 << 60.0;
    QTest::newRow("sin piezas") << 800.0 << 1.0 << 0.0 << 0.05 << 680.0 << 340.0 << 0.1;
}

// Checks both directions of the time scale. Going from time to x is clamped to the track, so 90 s
// of 60 lands on 680 and −5 s on 0. Dragging needs the other direction unclamped, as each gesture
// applies its own limits.
void PruebaLineaTiempo::medidas()
{
    QFETCH(double, V);
    QFETCH(double, zoom);
    QFETCH(double, duracion);
    QFETCH(double, t);
    QFETCH(double, W);
    QFETCH(double, x);
    QFETCH(double, T);
    const LineaTiempo::Medidas m = LineaTiempo::medir(V, 200, zoom, duracion, 0, 0);
    QCOMPARE(m.W, W);
    QCOMPARE(m.T, T);
    QCOMPARE(m.x(t), x);
    // The inverse is not clamped: a point past the end gives a time past the end.
    QCOMPARE(m.tiempoEn(2 * m.W), 2 * T);
}

void PruebaLineaTiempo::regla_data()
{
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("T");
    QTest::addColumn<double>("paso");
    QTest::addColumn<QString>("etiquetas");

    // The step is the smallest one that leaves marks at least 60 points apart. Here a second takes
    // 11.3 points, so 5 s would give 56.7 and 10 s gives 113.
    QTest::newRow("un minuto") << 680.0 << 60.0 << 10.0 << "0:00 0:10 0:20 0:30 0:40 0:50 1:00";
    QTest::newRow("dos segundos") << 680.0 << 2.0 << 0.5 << "0:00.0 0:00.5 0:01.0 0:01.5 0:02.0";
    // 300 s is the expected step although its marks are 56.7 points apart, so the 60-point spacing
    // gives way on a very long edit. Minutes go on past 59 instead of turning into hours.
    QTest::newRow("una hora") << 680.0 << 3600.0 << 300.0
                              << "0:00 5:00 10:00 15:00 20:00 25:00 30:00 35:00 40:00 45:00 50:00 55:00 60:00";
    QTest::newRow("sin piezas") << 680.0 << 0.1 << 0.5 << "0:00.0";
    // The spacing limit is inclusive: 600 points over 10 s puts one-second marks exactly 60 points
    // apart, and that step is accepted.
    QTest::newRow("justo sesenta puntos") << 600.0 << 10.0 << 1.0 << "0:00 0:01 0:02 0:03 0:04 0:05 0:06 0:07 0:08 0:09 0:10";
    // Marks stop at the last multiple of the step inside the edit. After 1:00 the next would be
    // 1:10, past the 65 s end, so the end itself gets no mark.
    QTest::newRow("ultima marca antes del final") << 680.0 << 65.0 << 10.0 << "0:00 0:10 0:20 0:30 0:40 0:50 1:00";
}

// Compares the step, the mark positions and their labels together. The label needs the step as
// well as the time, because steps under a second show tenths, as in 0:00.5, and longer ones do
// not.
void PruebaLineaTiempo::regla()
{
    QFETCH(double, W);
    QFETCH(double, T);
    QFETCH(double, paso);
    QFETCH(QString, etiquetas);
    QCOMPARE(LineaTiempo::calcularPasoRegla(W, T), paso);
    QStringList textos;
    for (double t : LineaTiempo::calcularMarcasRegla(W, T))
        textos.append(LineaTiempo::etiquetarMarca(t, paso));
    QCOMPARE(textos.join(u' '), etiquetas);
}

void PruebaLineaTiempo::formatearTiempo_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("texto");
    QTest::newRow("cero") << 0.0 << "0:00.0";
    QTest::newRow("minuto y algo") << 65.3 << "1:05.3";
    // Rounding to tenths has to come before the split into minutes and seconds. Splitting first
    // would leave 0 minutes and 59.96 seconds, which would print as 0:60.0.
    QTest::newRow("casi un minuto") << 59.96 << "1:00.0";
    QTest::newRow("negativo") << -3.0 << "0:00.0";
    // A player without a valid time can report NaN, and it reads as zero just as a negative time
    // does.
    QTest::newRow("no finito") << std::nan("") << "0:00.0";
    QTest::newRow("diez minutos") << 600.0 << "10:00.0";
}

void PruebaLineaTiempo::formatearTiempo()
{
    QFETCH(double, t);
    QFETCH(QString, texto);
    QCOMPARE(LineaTiempo::formatearTiempo(t), texto);
}

void PruebaLineaTiempo::carriles_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    QTest::addColumn<double>("P");
    QTest::addColumn<double>("O");
    QTest::addColumn<double>("altoMusica");
    QTest::addColumn<double>("M");
    QTest::addColumn<int>("extra");
    QTest::addColumn<double>("yVideo");
    QTest::addColumn<double>("yMusica");

    // With no overlays and no songs both areas keep a minimum height of 44 points. The other
    // tracks hang from these: the video starts 34 points below the overlay area's height, and the
    // music 78 below the video.
    QTest::newRow("vacia") << 0 << 0 << 24.0 << 44.0 << 44.0 << 44.0 << 0 << 78.0 << 156.0;
    QTest::newRow("uno y una") << 1 << 1 << 24.0 << 44.0 << 44.0 << 44.0 << 0 << 78.0 << 156.0;
    // The lane height P is 116 / n held between 16 and 24. Four overlays would get 29, so they
    // take 24 and fill 96 points. Two songs need 30 points each, 60 in all. The extra height is
    // the growth over the two minimums: (96 − 44) + (60 − 44) = 68.
    QTest::newRow("cuatro y dos") << 4 << 2 << 24.0 << 96.0 << 26.0 << 60.0 << 68 << 130.0 << 208.0;
    // From five overlays on, the lanes shrink to share 116 points: 116 / 5 = 23.2. Seven still fit
    // in the same height at about 16.6, so the video track does not move between five and seven.
    QTest::newRow("cinco") << 5 << 0 << 23.2 << 116.0 << 44.0 << 44.0 << 72 << 150.0 << 228.0;
    QTest::newRow("siete") << 7 << 0 << 116.0 / 7 << 116.0 << 44.0 << 44.0 << 72 << 150.0 << 228.0;
    // Ten lanes would be 11.6 points high, under the minimum of 16, so the area grows again to
    // 160. Extra height: (160 − 44) + (60 − 44) = 132.
    QTest::newRow("diez y dos") << 10 << 2 << 16.0 << 160.0 << 26.0 << 60.0 << 132 << 194.0 << 272.0;
    // Twenty lanes take 320 points, 276 more than the minimum, but the extra height asked for
    // stops at 240. The rest has to be reached by scrolling.
    QTest::newRow("veinte, tope") << 20 << 0 << 16.0 << 320.0 << 44.0 << 44.0 << 240 << 354.0 << 432.0;
    QTest::newRow("diez y tres, tope") << 10 << 4 << 16.0 << 160.0 << 26.0 << 120.0 << 192 << 194.0 << 272.0;
}

// Calls medir with a visible height of 200 and compares the track heights with the extra height
// computed apart from it, so the two calculations cannot drift from each other unnoticed. For
// twenty overlays the content is 432 + 44 = 476 points high, while an empty edit fits its 200
// exactly.
void PruebaLineaTiempo::carriles()
{
    QFETCH(int, n);
    QFETCH(int, k);
    QFETCH(double, P);
    QFETCH(double, O);
    QFETCH(double, altoMusica);
    QFETCH(double, M);
    QFETCH(int, extra);
    QFETCH(double, yVideo);
    QFETCH(double, yMusica);
    const LineaTiempo::Medidas m = LineaTiempo::medir(800, 200, 1, 60, n, k);
    QCOMPARE(m.P, P);
    QCOMPARE(m.O, O);
    QCOMPARE(LineaTiempo::calcularAltoBarraMusica(k), altoMusica);
    QCOMPARE(m.M, M);
    QCOMPARE(LineaTiempo::calcularAlturaExtra(n, k), extra);
    QCOMPARE(m.yVideo, yVideo);
    QCOMPARE(m.yMusica, yMusica);
    // The content grows past the visible height when the lanes need it.
    QCOMPARE(m.altoContenido(), std::max(200.0, yMusica + M));
}

void PruebaLineaTiempo::carrilesPorOrden()
{
    // Overlaps or not, each overlay has its own lane, in list order.
    QList<Superpuesto> lista{crearSuperpuesto(Caso::texto, 0, 3), crearSuperpuesto(Caso::texto, 0, 3),
                             crearSuperpuesto(Caso::estampa, 50, 53)};
    QHash<QUuid, int> carriles = LineaTiempo::asignarCarriles(lista);
    QCOMPARE(carriles.value(lista[0].id), 0);
    QCOMPARE(carriles.value(lista[1].id), 1);
    QCOMPARE(carriles.value(lista[2].id), 2);
    // Removing an overlay moves the later ones up a lane, since the lane is the place in the list
    // and is not kept by the overlay. The map must be computed again after any change to the list.
    lista.removeFirst();
    carriles = LineaTiempo::asignarCarriles(lista);
    QCOMPARE(carriles.value(lista[0].id), 0);
    QCOMPARE(carriles.value(lista[1].id), 1);
}

void PruebaLineaTiempo::clipsYRombos_data()
{
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<double>("duracionTransicion");
    QTest::addColumn<QString>("clips");   // x and width of each clip
    QTest::addColumn<QString>("rombos");  // centre x of each marker
    QTest::addColumn<QStringList>("ayudas");

    // 680 points for the edited length.
    QTest::newRow("corte directo") << "0-5 5-10" << 0.6 << "1.5 337 341.5 337" << "340"
                                   << QStringList{"Corte directo: toca para poner una transición"};
    QTest::newRow("disolver de un segundo") << "0-5 5-10~" << 1.0 << "1.5 337 341.5 337" << "340"
                                            << QStringList{"Disolver"};
    QTest::newRow("fundido a negro") << "0-5 5-10!" << 1.0 << "1.5 337 341.5 337" << "340"
                                     << QStringList{"Fundido a negro"};
    // Each clip is drawn 1.5 points in from both ends of its time span, so a single piece covers
    // 680 − 3 = 677 points. Two halves of 340 give 337 each, the second starting at 341.5, with a
    // gap of 3 between them where the marker is centred.
    QTest::newRow("una pieza") << "0-10" << 0.6 << "1.5 677" << "" << QStringList{};
    QTest::newRow("sin piezas") << "" << 0.6 << "" << "" << QStringList{};
}

// Compares the clips and the junction markers for the same pieces. The three rows with two equal
// pieces expect the same geometry whatever the transition is; what changes is the help text. One
// piece has no junction and so no marker.
void PruebaLineaTiempo::clipsYRombos()
{
    QFETCH(QString, piezas);
    QFETCH(double, duracionTransicion);
    QFETCH(QString, clips);
    QFETCH(QString, rombos);
    QFETCH(QStringList, ayudas);

    QList<Pieza> lista = leerPiezas(piezas);
    for (Pieza& p : lista)
        p.duracionTransicion = duracionTransicion;
    // The edited length is the furthest end among the placed pieces rather than the sum of their
    // lengths, so it stays right when a transition changes where a piece is placed. Without pieces
    // it stays 0 and medir applies its minimum.
    double total = 0;
    for (const auto& u : ComposicionVideo::ubicarPiezas(lista))
        total = std::max(total, u.inicio + u.largo);
    const LineaTiempo::Medidas m = LineaTiempo::medir(800, 200, 1, total, 0, 0);
    QList<double> valores;
    for (const ClipVideo& c : PistasLinea::ubicarClips(lista, m, 0)) {
        valores << c.x << c.ancho;
        QCOMPARE(c.y, m.yVideo);
    }
    QCOMPARE(numeros(valores), clips);
    valores.clear();
    QStringList textos;
    for (const PistasLinea::Rombo& r : PistasLinea::ubicarRombos(lista, m)) {
        valores << r.centro.x();
        QCOMPARE(r.centro.y(), m.yVideo + 35);
        textos << r.ayuda();
    }
    QCOMPARE(numeros(valores), rombos);
    QCOMPARE(textos, ayudas);
}

void PruebaLineaTiempo::etiquetaCabezal_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("esperado");
    QTest::newRow("al principio") << 0.0 << 0.0;
    QTest::newRow("cerca del principio") << 20.0 << 0.0;
    QTest::newRow("en medio") << 300.0 << 274.0;
    // The label sits 26 points left of the playhead and is kept inside the track. For x = 670 that
    // would be 644, but the last place where it fits is 680 − 56 = 624. At x = 20 it would be −6
    // and becomes 0.
    QTest::newRow("cerca del final") << 670.0 << 624.0;
    QTest::newRow("al final") << 680.0 << 624.0;
}

void PruebaLineaTiempo::etiquetaCabezal()
{
    QFETCH(double, x);
    QFETCH(double, esperado);
    QCOMPARE(LineaTiempo::situarEtiquetaCabezal(680, x), esperado);
}

void PruebaLineaTiempo::seguimiento_data()
{
    QTest::addColumn<double>("ahora");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("tasa");
    QTest::addColumn<double>("desplazado");
    QTest::addColumn<double>("destino");  // −1: no scroll

    // V = 800, T = 60: W = 1480 at zoom 2.
    const double enX = 60.0 / 1480;
    // enX is the number of seconds in one point, so 761 × enX is the time whose playhead stands at
    // x = 761. Without zoom there is nothing to follow, even with the player running.
    QTest::newRow("sin zoom") << 50.0 << 1.0 << 1.0 << 0.0 << -1.0;
    QTest::newRow("en pausa") << 761 * enX << 2.0 << 0.0 << 0.0 << -1.0;
    QTest::newRow("aun a la vista") << 759 * enX << 2.0 << 1.0 << 0.0 << -1.0;
    // The view moves once the playhead comes within 40 points of the right edge, which is 760
    // here. It is then put a fifth of the way in: 761 − 0.2 × 800 = 601. The row before, at 759,
    // must not scroll.
    QTest::newRow("pasa el borde") << 761 * enX << 2.0 << 1.0 << 0.0 << 601.0;
    // A playhead left of the visible part is brought back too. 100 − 160 would be negative, so the
    // scroll stops at 0; in the next row 900 − 160 gives 740.
    QTest::newRow("detras de lo visible") << 100 * enX << 2.0 << 1.0 << 500.0 << 0.0;
    QTest::newRow("detras, lejos") << 900 * enX << 2.0 << 1.0 << 1000.0 << 740.0;
}

// The function returns an empty optional when the view must stay, which differs from a target of
// 0: that one means scrolling to the start. The result is rounded to thousandths because the time
// went from points to seconds and back.
void PruebaLineaTiempo::seguimiento()
{
    QFETCH(double, ahora);
    QFETCH(double, zoom);
    QFETCH(double, tasa);
    QFETCH(double, desplazado);
    QFETCH(double, destino);
    const LineaTiempo::Medidas m = LineaTiempo::medir(800, 200, zoom, 60, 0, 0);
    const auto d = LineaTiempo::calcularSeguimiento(ahora, zoom, tasa, m.W, 60, 800, desplazado);
    if (destino < 0) {
        QVERIFY(!d);
    } else {
        QVERIFY(d);
        QCOMPARE(std::round(*d * 1000) / 1000, destino);
    }
}

void PruebaLineaTiempo::brillos_data()
{
    QTest::addColumn<double>("inicio");
    QTest::addColumn<double>("fin");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("tramo") << 10.0 << 20.0 << QRectF(113.3333, 18, 113.3333, 182);
    // A stretch shorter than 0.05 s is treated as a cut at its start: 30 s is x = 340, and the
    // glow takes 3 points on each side, from 337 to 343.
    QTest::newRow("muy corto") << 30.0 << 30.01 << QRectF(337, 18, 6, 182);
    // From 0.05 s on it is a real stretch and starts at its own x. Its natural width, 0.57 points,
    // is raised to 6 so that it can still be seen.
    QTest::newRow("justo 0.05") << 30.0 << 30.05 << QRectF(340, 18, 6, 182);
}

// A glow reaches from below the ruler, at y = 18, to the bottom of the visible height: 200 − 18 =
// 182. Positions are rounded to thousandths because a third of a point has no exact double.
void PruebaLineaTiempo::brillos()
{
    QFETCH(double, inicio);
    QFETCH(double, fin);
    QFETCH(QRectF, rect);
    const LineaTiempo::Medidas m = LineaTiempo::medir(800, 200, 1, 60, 0, 0);
    const QRectF r = PistasLinea::ubicarBrillos({{inicio, fin}}, m).first();
    QCOMPARE(std::round(r.x() * 1000) / 1000, std::round(rect.x() * 1000) / 1000);
    QCOMPARE(r.y(), rect.y());
    QCOMPARE(std::round(r.width() * 1000) / 1000, std::round(rect.width() * 1000) / 1000);
    QCOMPARE(r.height(), rect.height());
}

void PruebaLineaTiempo::miniaturas_data()
{
    QTest::addColumn<QList<double>>("tiempos");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("indice");
    const QList<double> cada{2, 3, 4, 5};
    // The chosen thumbnail is the last one taken at or before the time, so 3.99 still shows the
    // one from 3. Before the first there is nothing earlier and the first is used. An empty list
    // gives −1, which callers must test before indexing.
    QTest::newRow("antes de la primera") << cada << 0.5 << 0;
    QTest::newRow("justo en una") << cada << 3.0 << 1;
    QTest::newRow("entre dos") << cada << 3.99 << 1;
    QTest::newRow("despues de la ultima") << cada << 90.0 << 3;
    QTest::newRow("una sola") << QList<double>{7} << 1.0 << 0;
    QTest::newRow("ninguna") << QList<double>{} << 1.0 << -1;
}

void PruebaLineaTiempo::miniaturas()
{
    QFETCH(QList<double>, tiempos);
    QFETCH(double, t);
    QFETCH(int, indice);
    QList<EdicionVideo::Miniatura> lista;
    for (double x : tiempos)
        lista.append({x, QImage()});
    QCOMPARE(ClipVideo::buscarMiniatura(lista, t), indice);
    // Tiles: 16:9 when the frame has no height, never under 12 points.
    QCOMPARE(ClipVideo::anchoMosaico(QSizeF(100, 0), 36), 64.0);
    // A 9 × 16 frame at 10 points high would be 5.6 wide, so the minimum of 12 applies. The check
    // before it has a frame without height, where the usual division would be by zero: 36 × 16 / 9
    // = 64.
    QCOMPARE(ClipVideo::anchoMosaico(QSizeF(9, 16), 10), 12.0);
}

void PruebaLineaTiempo::sonidoClip_data()
{
    QTest::addColumn<double>("db");
    QTest::addColumn<bool>("mudo");
    QTest::addColumn<double>("volumen");
    QTest::addColumn<double>("mitad");
    // m = 10: full level at volume 1 gives 9.5.
    QTest::newRow("lleno") << 0.0 << false << 1.0 << 9.5;
    // Levels run from −60 dB, drawn at the minimum, up to 0 dB. −30 is halfway, so it gives 9.5 /
    // 2 = 4.75.
    QTest::newRow("medio") << -30.0 << false << 1.0 << 4.75;
    QTest::newRow("silencio") << -60.0 << false << 1.0 << 0.5;
    QTest::newRow("bajo -60") << -90.0 << false << 1.0 << 0.5;
    QTest::newRow("mudo") << 0.0 << true << 1.0 << 0.5;
    // Volume scales the line but counts only up to 1.6, so 3 gives 15.2 and not 28.5. Silence and
    // a muted piece never go below 0.5, which leaves a one-point line rather than nothing.
    QTest::newRow("volumen tope") << 0.0 << false << 3.0 << 1.6 * 9.5;
}

// Checks the height formula alone and then through the list of lines of a real piece. The strip is
// 20 points high, so its middle is 10, the value calcularMitad gets as its last argument, and each
// line reaches the same distance up and down from there.
void PruebaLineaTiempo::sonidoClip()
{
    QFETCH(double, db);
    QFETCH(bool, mudo);
    QFETCH(double, volumen);
    QFETCH(double, mitad);
    QCOMPARE(ClipVideo::calcularMitad(db, mudo, volumen, 10), mitad);
    // Levels past either end use the first and last level: one line per 2 points.
    Pieza p;
    p.inicio = 0;
    p.fin = 10;
    p.mudo = mudo;
    p.volumen = volumen;
    const QList<QRectF> lineas = ClipVideo::medirSonido({float(db)}, p, 20, 20);
    QCOMPARE(lineas.size(), 10);
    for (const QRectF& r : lineas) {
        QCOMPARE(r.height(), 2 * mitad);
        QCOMPARE(r.center().y(), 10.0);
    }
    // Lines are centred on even points from 0, so 20 points hold ten of them and the last is at
    // 18, not 20.
    QCOMPARE(lineas.last().center().x(), 18.0);
    // Only the part in sight, on the same even points.
    const QList<QRectF> parte = ClipVideo::medirSonido({float(db)}, p, 20, 20, 7, 11);
    // A request for 7 to 11 is widened to the even points around it, 6 to 12. Lines counted from 7
    // instead would shift sideways as the view scrolls.
    QCOMPARE(parte.first().center().x(), 6.0);
    QCOMPARE(parte.last().center().x(), 12.0);
    QVERIFY(ClipVideo::trazarSonido({}, p, 20, 20).isEmpty());
}

// At the same level every clip shows separate loudness lines, wherever it starts: after a cut
// the second clip starts at another fraction of a pixel, where unaligned lines grew to two
// pixels every two and merged into a solid band.
void PruebaLineaTiempo::lineasDeSonido_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("dpr");
    for (double dpr : {1.0, 2.0})
        for (double x : {0.0, 0.5, 100.3, 211.0, 347.75})
            QTest::addRow("x %g, escala %g", x, dpr) << x << dpr;
}

// Paints a clip with one constant level and counts the bright runs along a single pixel row. With
// the level constant, any missing gap comes from where the lines fall on the pixels and not from
// the sound. The starts are fractional on purpose, at normal and double pixel density.
void PruebaLineaTiempo::lineasDeSonido()
{
    QFETCH(double, x);
    QFETCH(double, dpr);
    RelojVirtual reloj;
    EdicionVideo sesion(nullptr, &reloj);
    sesion.ponerNiveles(QList<float>(100, -12.f));
    ClipVideo clip;
    clip.p = leerPiezas(QStringLiteral("0-10")).first();
    clip.x = x;
    clip.ancho = 120;
    const QSize tam(500, int(ClipVideo::alto));
    QImage imagen(tam * dpr, QImage::Format_ARGB32_Premultiplied);
    imagen.setDevicePixelRatio(dpr);
    imagen.fill(Qt::black);
    {
        QPainter pintor(&imagen);
        clip.pintar(pintor, sesion, false, QRectF(QPointF(), QSizeF(tam)));
    }
    // The middle row of the strip, away from the rounded ends.
    const int fila = int((ClipVideo::altoMiniaturas + ClipVideo::altoSonido / 2) * dpr);
    const int desde = int(std::ceil((x + 12) * dpr));
    const int hasta = int(std::floor((x + clip.ancho - 12) * dpr));
    int menor = 255;
    int mayor = 0;
    for (int c = desde; c < hasta; ++c) {
        menor = std::min(menor, qGreen(imagen.pixel(c, fila)));
        mayor = std::max(mayor, qGreen(imagen.pixel(c, fila)));
    }
    QVERIFY2(mayor - menor > 40, qPrintable(QStringLiteral("verde de %1 a %2: una banda sin huecos").arg(menor).arg(mayor)));
    // The threshold is halfway between the darkest and brightest green found in the row, so the
    // count does not depend on the clip's exact colours. The check above ensures first that the
    // two are more than 40 apart; on a flat band the halfway point would mean nothing.
    const int umbral = (menor + mayor) / 2;
    int tramos = 0;
    bool antes = false;
    for (int c = desde; c < hasta; ++c) {
        const bool linea = qGreen(imagen.pixel(c, fila)) > umbral;
        // Counts the step from gap to line, so a line two pixels wide at double density is still
        // one run.
        tramos += linea && !antes;
        antes = linea;
    }
    // One line is expected every 2 points. For x = 0 at density 1 the columns from 12 to 108
    // should hold 48; one fewer is accepted, because a line may be cut at either end.
    const int esperadas = int((hasta - desde) / (2 * dpr));
    QVERIFY2(tramos >= esperadas - 1, qPrintable(QStringLiteral("%1 líneas de %2").arg(tramos).arg(esperadas)));
}

void PruebaLineaTiempo::sonidoCancion_data()
{
    QTest::addColumn<double>("volumen");
    QTest::addColumn<double>("l");
    QTest::addColumn<double>("mitad");
    // c = 10, full level, no fades unless the row says so.
    QTest::newRow("volumen 0.6") << 0.6 << 5.0 << 9.0;
    // The drawn height grows with the volume, 15 points per unit here, and stops at 0.9: 0.6 gives
    // 9, 0.9 gives 13.5, and 2 gives 13.5 as well. At volume 0 a half-point minimum remains.
    QTest::newRow("volumen 0.9") << 0.9 << 5.0 << 13.5;
    QTest::newRow("volumen 2") << 2.0 << 5.0 << 13.5;
    QTest::newRow("volumen 0") << 0.0 << 5.0 << 0.5;
    QTest::newRow("a media entrada") << 0.6 << 0.5 << 4.5;
    // Nine seconds into a 10 s song with a 2 s fade-out there is 1 s left, half the fade, so the
    // full 9 is halved to 4.5. The fade-in row is halved the same way at 0.5 s of 1.
    QTest::newRow("a media salida") << 0.6 << 9.0 << 4.5;
}

void PruebaLineaTiempo::sonidoCancion()
{
    QFETCH(double, volumen);
    QFETCH(double, l);
    QFETCH(double, mitad);
    Musica m = crearCancion(0, 10, 0, 10);
    m.volumen = volumen;
    // The fades are switched on by the start of the row's name instead of by a column. Renaming
    // those two rows would turn their fades off and make them expect the wrong height.
    const bool conFundidos = QByteArray(QTest::currentDataTag()).startsWith("a media");
    m.entrada = conFundidos ? 1 : 0;
    m.salida = conFundidos ? 2 : 0;
    QCOMPARE(BarraMusica::calcularMitad(0, m, l, 10), mitad);
}

void PruebaLineaTiempo::textoVelocidad_data()
{
    QTest::addColumn<double>("velocidad");
    QTest::addColumn<QString>("texto");
    QTest::newRow("normal") << 1.0 << "";
    QTest::newRow("doble") << 2.0 << "2×";
    QTest::newRow("mitad") << 0.5 << "0.5×";
}

// Normal speed has no text at all, so a clip shows a badge only when its speed was changed. Whole
// numbers are written without decimals.
void PruebaLineaTiempo::textoVelocidad()
{
    QFETCH(double, velocidad);
    QFETCH(QString, texto);
    QCOMPARE(ClipVideo::textoVelocidad(velocidad), texto);
}

void PruebaLineaTiempo::limitesCancion_data()
{
    QTest::addColumn<int>("agarre");
    QTest::addColumn<QList<double>>("cancion");  // inicio, duracion, desde, largoCancion
    QTest::addColumn<double>("d");
    QTest::addColumn<QList<double>>("esperado");  // inicio, duracion, desde

    const QList<double> comun{5, 6, 2, 10};
    QTest::newRow("mover dentro") << int(Agarre::cuerpo) << comun << 3.0 << QList<double>{8, 6, 2};
    // A moved song may run past the end of the edit, but its start has to stay 0.3 s inside it, so
    // on a 20 s timeline the start stops at 19.7. Its length and offset do not change.
    QTest::newRow("mover pasado el final") << int(Agarre::cuerpo) << comun << 50.0 << QList<double>{19.7, 6, 2};
    QTest::newRow("mover antes de cero") << int(Agarre::cuerpo) << comun << -50.0 << QList<double>{0, 6, 2};
    // Pulling the start left uncovers earlier sound. Only 2 s lie before the offset, so a pull of
    // 4 stops at 2: the start goes from 5 to 3, the length from 6 to 8 and the offset to 0. The
    // end stays at 11.
    QTest::newRow("inicio a la izquierda, tope del archivo") << int(Agarre::inicio) << comun << -4.0
                                                             << QList<double>{3, 8, 0};
    QTest::newRow("inicio a la izquierda, tope de la linea")
        << int(Agarre::inicio) << QList<double>{1, 6, 4, 10} << -4.0 << QList<double>{0, 7, 3};
    // Pushing the start right must leave 0.3 s of song, so a push of 9 is held to 5.7. Start and
    // offset grow by that amount, which keeps the sound that remains at the same moment of the
    // edit.
    QTest::newRow("inicio a la derecha") << int(Agarre::inicio) << comun << 9.0 << QList<double>{10.7, 0.3, 7.7};
    QTest::newRow("fin, tope de la linea") << int(Agarre::fin) << QList<double>{15, 3, 0, 30} << 9.0
                                           << QList<double>{15, 5, 0};
    // The end is limited by the file: 10 s long and entered at 2, it has 8 s to give, although the
    // timeline still has room. The row before has a longer file and is stopped by the timeline's
    // end instead.
    QTest::newRow("fin, tope del archivo") << int(Agarre::fin) << comun << 9.0 << QList<double>{5, 8, 2};
    QTest::newRow("fin a la izquierda") << int(Agarre::fin) << comun << -9.0 << QList<double>{5, 0.3, 2};
    // A song shorter than the minimum: the lower limit wins over the crossed upper one.
    QTest::newRow("cancion de 0.2, a la derecha") << int(Agarre::inicio) << QList<double>{3, 0.2, 1, 10} << 2.0
                                                  << QList<double>{2.9, 0.3, 0.9};
    // Here the upper limit is 0.2 − 0.3 = −0.1 and the lower one is 0, since the song already
    // starts at 0. The lower one wins, so the song stays as it is rather than starting before
    // zero.
    QTest::newRow("cancion de 0.2, al principio") << int(Agarre::inicio) << QList<double>{0, 0.2, 1, 10} << 2.0
                                                  << QList<double>{0, 0.2, 1};
    QTest::newRow("cancion de 0.2, a la izquierda") << int(Agarre::inicio) << QList<double>{3, 0.2, 1, 10} << -5.0
                                                    << QList<double>{2, 1.2, 0};
}

// Calls the limit functions directly, with the drag in seconds. They take the song as it was at
// the press and return a changed copy, so the same starting song can be used again for each
// pointer position.
void PruebaLineaTiempo::limitesCancion()
{
    QFETCH(int, agarre);
    QFETCH(QList<double>, cancion);
    QFETCH(double, d);
    QFETCH(QList<double>, esperado);
    const Musica m = crearCancion(cancion[0], cancion[1], cancion[2], cancion[3]);
    const double total = 20;
    Musica r;
    switch (Agarre(agarre)) {
    case Agarre::cuerpo: r = BarraMusica::mover(m, d, total); break;
    case Agarre::inicio: r = BarraMusica::estirarInicio(m, d); break;
    case Agarre::fin: r = BarraMusica::estirarFin(m, d, total); break;
    }
    QCOMPARE(numeros({r.inicio, r.duracion, r.desde}), numeros(esperado));
    // Moving back to the start gives the stored song back.
    if (Agarre(agarre) == Agarre::cuerpo)
        QCOMPARE(BarraMusica::mover(m, 0, total).inicio, m.inicio);
}

void PruebaLineaTiempo::limitesEncima_data()
{
    QTest::addColumn<int>("agarre");
    QTest::addColumn<double>("inicio");
    QTest::addColumn<double>("fin");
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("corrimientoInicio");
    QTest::addColumn<double>("corrimientoFin");

    // Timeline of 10 s.
    QTest::newRow("mover") << int(Agarre::cuerpo) << 2.0 << 5.0 << 1.0 << 1.0 << 1.0;
    // The pair holds shifts to add to the start and the end, not new times. An overlay, unlike a
    // song, stays whole inside the edit: from 2–5 on a 10 s timeline it can move 5 at most.
    QTest::newRow("mover pasado el final") << int(Agarre::cuerpo) << 2.0 << 5.0 << 9.0 << 5.0 << 5.0;
    QTest::newRow("mover antes de cero") << int(Agarre::cuerpo) << 2.0 << 5.0 << -9.0 << -2.0 << -2.0;
    // An overlay keeps at least 0.2 s. Pushing the start of 2–5 by 9 is held to 3 − 0.2 = 2.8, and
    // the end does not move.
    QTest::newRow("inicio hasta 0.2 del fin") << int(Agarre::inicio) << 2.0 << 5.0 << 9.0 << 2.8 << 0.0;
    QTest::newRow("inicio hasta cero") << int(Agarre::inicio) << 2.0 << 5.0 << -9.0 << -2.0 << 0.0;
    QTest::newRow("fin hasta el final") << int(Agarre::fin) << 2.0 << 5.0 << 9.0 << 0.0 << 5.0;
    QTest::newRow("fin hasta 0.2 del inicio") << int(Agarre::fin) << 2.0 << 5.0 << -9.0 << 0.0 << -2.8;
    // Longer than a video that got shorter: the lower limit wins, the start goes to 0.
    QTest::newRow("mas largo que la linea") << int(Agarre::cuerpo) << 2.0 << 20.0 << 3.0 << -2.0 << -2.0;
    // The upper limit is 10 − 20 = −10 and the lower is −2, so they are crossed. Whichever way the
    // pointer goes the result is −2, which puts the start at 0.
    QTest::newRow("mas largo que la linea, atras") << int(Agarre::cuerpo) << 2.0 << 20.0 << -1.0 << -2.0 << -2.0;
}

void PruebaLineaTiempo::limitesEncima()
{
    QFETCH(int, agarre);
    QFETCH(double, inicio);
    QFETCH(double, fin);
    QFETCH(double, d);
    QFETCH(double, corrimientoInicio);
    QFETCH(double, corrimientoFin);
    const Superpuesto s = crearSuperpuesto(Caso::texto, inicio, fin);
    std::pair<double, double> r;
    switch (Agarre(agarre)) {
    case Agarre::cuerpo: r = BarraEncima::desplazar(s, d, 10); break;
    case Agarre::inicio: r = BarraEncima::estirarInicio(s, d); break;
    case Agarre::fin: r = BarraEncima::estirarFin(s, d, 10); break;
    }
    QCOMPARE(numeros({r.first, r.second}), numeros({corrimientoInicio, corrimientoFin}));
    // A short overlay is still drawn 10 points wide.
    BarraEncima b;
    // 0.2 s of an hour on 680 points is 0.04 points wide. Without the minimum the bar could be
    // neither seen nor grabbed.
    b.s = crearSuperpuesto(Caso::texto, 1, 1.2);
    b.total = 3600;
    b.ancho = 680;
    QCOMPARE(b.rect().width(), 10.0);
}

// ---- Through the pointer ---------------------------------------------------------------------

void PruebaLineaTiempo::recortar_data()
{
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<int>("agarre");
    QTest::addColumn<int>("dx");

    QTest::newRow("inicio a velocidad 1") << "2-10 12-20" << int(Agarre::inicio) << 40;
    QTest::newRow("inicio a velocidad 2") << "2-10x2 12-20" << int(Agarre::inicio) << 40;
    QTest::newRow("fin a velocidad 2") << "2-10x2 12-20" << int(Agarre::fin) << -40;
    QTest::newRow("fin a velocidad 0.5") << "2-10x0.5 12-20" << int(Agarre::fin) << -40;
}

// Trims through real mouse events and checks that only the dragged end of the piece moves. The
// tool is set to the text beforehand so that the last check can tell whether trimming switched it.
void PruebaLineaTiempo::recortar()
{
    QFETCH(QString, piezas);
    QFETCH(int, agarre);
    QFETCH(int, dx);
    Escena e({30}, piezas);
    e.sesion->ponerHerramienta(Herramienta::texto);
    // The clip and the measures are taken before the drag on purpose. Trimming changes the edit's
    // length and with it the scale, so points must be converted with the scale in force at the
    // press.
    const ClipVideo c = e.clip(0);
    const LineaTiempo::Medidas m = e.medidas();
    const QRectF asa = Agarre(agarre) == Agarre::inicio ? c.asaInicio() : c.asaFin();
    // The junction marker covers the middle of the edges: take the handle near its top.
    e.arrastrar(QPointF(asa.center().x(), asa.top() + 8), {dx});
    // Timeline seconds become source seconds at the piece's speed.
    const double d = dx / m.W * m.T * c.p.velocidad;
    // At speed 2 one second of timeline holds two of source, so the same 40 points trim twice as
    // much source as the same stretch of time would at speed 1; at 0.5 they trim half.
    const Pieza p = e.sesion->piezas().first();
    if (Agarre(agarre) == Agarre::inicio) {
        QCOMPARE(p.inicio, c.p.inicio + d);
        QCOMPARE(p.fin, c.p.fin);
    } else {
        QCOMPARE(p.inicio, c.p.inicio);
        QCOMPARE(p.fin, c.p.fin + d);
    }
    QCOMPARE(e.sesion->nombres(), QStringList{QStringLiteral("Recortar")});
    // Trimming selects the piece and leaves the tool.
    QCOMPARE(e.sesion->seleccion(), (Seleccion{Seleccion::Caso::pieza, p.id}));
    QCOMPARE(e.sesion->herramienta(), Herramienta::texto);
}

void PruebaLineaTiempo::recortarUnPasoYVuelta()
{
    Escena e({30}, QStringLiteral("2-10 12-20"));
    const QList<Pieza> antes = e.sesion->piezas();
    // Several moves make one step; ending where it began gives the piece back.
    e.arrastrar(e.clip(1).asaFin().center(), {-20, -50, -10, 0});
    QCOMPARE(e.sesion->piezas(), antes);
    // A trim that ends where it began still leaves its one step in the history, because the piece
    // is edited while the pointer moves. Songs and overlays differ: going back to the start leaves
    // no step for them.
    QCOMPARE(e.sesion->nombres().size(), 1);
    // A move under one point is no drag at all.
    e.arrastrar(e.clip(0).asaInicio().center(), {0});
    QCOMPARE(e.sesion->nombres().size(), 1);
}

void PruebaLineaTiempo::arrastrarCancion_data()
{
    QTest::addColumn<int>("agarre");
    QTest::addColumn<QList<int>>("pasos");
    QTest::addColumn<int>("pasosDeshacer");

    QTest::newRow("mover") << int(Agarre::cuerpo) << QList<int>{30, 60} << 1;
    // The last offset is 0, so the song ends where it was and neither the change signal nor an
    // undo step is expected.
    QTest::newRow("mover y volver") << int(Agarre::cuerpo) << QList<int>{30, 60, 0} << 0;
    QTest::newRow("inicio") << int(Agarre::inicio) << QList<int>{-10, -30} << 1;
    QTest::newRow("fin") << int(Agarre::fin) << QList<int>{-20, -40} << 1;
    QTest::newRow("fin y volver") << int(Agarre::fin) << QList<int>{-20, 0} << 0;
}

// The expected song is computed with the same static functions that limitesCancion checks against
// fixed numbers. This test therefore covers what lies between: grabbing the right part, converting
// points to seconds, and storing the result once on release.
void PruebaLineaTiempo::arrastrarCancion()
{
    QFETCH(int, agarre);
    QFETCH(QList<int>, pasos);
    QFETCH(int, pasosDeshacer);
    Escena e({20}, QStringLiteral("0-20"));
    e.sesion->ponerMusica({crearCancion(5, 6, 2, 10)});
    const Musica antes = e.sesion->musica().first();
    const LineaTiempo::Medidas m = e.medidas();
    const BarraMusica b = e.cancion(0);
    // The handles are taken from the laid-out bar rather than from fixed coordinates, so the press
    // still lands on them if the bar's layout changes.
    const QPointF punto = Agarre(agarre) == Agarre::inicio ? b.asaInicio().center()
                        : Agarre(agarre) == Agarre::fin    ? b.asaFin().center()
                                                           : b.rect().center();
    QSignalSpy cambios(e.sesion.get(), &EdicionVideo::musicaCambio);
    e.arrastrar(punto, pasos);
    // The edit changes once, at the end, from the working copy.
    QCOMPARE(cambios.size(), pasosDeshacer);
    QCOMPARE(e.sesion->nombres().size(), pasosDeshacer);
    // Only the last offset counts, since a drag is measured from the press. For {30, 60} the song
    // moves by the time of 60 points, not 90.
    const double d = pasos.last() / m.W * m.T;
    Musica esperada = antes;
    switch (Agarre(agarre)) {
    case Agarre::cuerpo: esperada = BarraMusica::mover(antes, d, m.T); break;
    case Agarre::inicio: esperada = BarraMusica::estirarInicio(antes, d); break;
    case Agarre::fin: esperada = BarraMusica::estirarFin(antes, d, m.T); break;
    }
    const Musica despues = e.sesion->musica().first();
    QCOMPARE(numeros({despues.inicio, despues.duracion, despues.desde}),
             numeros({esperada.inicio, esperada.duracion, esperada.desde}));
    if (pasosDeshacer)
        QCOMPARE(e.sesion->nombres().first(), QStringLiteral("Música"));
    QCOMPARE(e.sesion->seleccion(), (Seleccion{Seleccion::Caso::musica, antes.id}));
    QCOMPARE(e.sesion->herramienta(), Herramienta::audio);
}

void PruebaLineaTiempo::arrastrarEncima_data()
{
    QTest::addColumn<int>("agarre");
    QTest::addColumn<QList<int>>("pasos");
    QTest::addColumn<int>("pasosDeshacer");

    QTest::newRow("mover") << int(Agarre::cuerpo) << QList<int>{25, 50} << 1;
    // 900 points are far more than the 13 s left after an overlay at 4–7 on a 20 s edit. The whole
    // bar stops with its end at 20, which is checked apart below.
    QTest::newRow("mover pasado el final") << int(Agarre::cuerpo) << QList<int>{400, 900} << 1;
    QTest::newRow("mover y volver") << int(Agarre::cuerpo) << QList<int>{25, 0} << 0;
    QTest::newRow("inicio") << int(Agarre::inicio) << QList<int>{-30} << 1;
    QTest::newRow("fin") << int(Agarre::fin) << QList<int>{60} << 1;
}

// The drag is turned into shifts by BarraEncima, and those are added to the original start and
// end. Afterwards the overlay is selected and the tool that edits its kind is open, stickers here.
void PruebaLineaTiempo::arrastrarEncima()
{
    QFETCH(int, agarre);
    QFETCH(QList<int>, pasos);
    QFETCH(int, pasosDeshacer);
    Escena e({20}, QStringLiteral("0-20"));
    e.sesion->ponerSuperpuestos({crearSuperpuesto(Caso::estampa, 4, 7)});
    const Superpuesto antes = e.sesion->superpuestos().first();
    const LineaTiempo::Medidas m = e.medidas();
    const BarraEncima b = e.encima(0);
    const QPointF punto = Agarre(agarre) == Agarre::inicio ? b.asaInicio().center()
                        : Agarre(agarre) == Agarre::fin    ? b.asaFin().center()
                                                           : b.rect().center();
    e.arrastrar(punto, pasos);
    QCOMPARE(e.sesion->nombres().size(), pasosDeshacer);
    const double d = pasos.last() / m.W * m.T;
    std::pair<double, double> esperado;
    switch (Agarre(agarre)) {
    case Agarre::cuerpo: esperado = BarraEncima::desplazar(antes, d, m.T); break;
    case Agarre::inicio: esperado = BarraEncima::estirarInicio(antes, d); break;
    case Agarre::fin: esperado = BarraEncima::estirarFin(antes, d, m.T); break;
    }
    const Superpuesto despues = e.sesion->superpuestos().first();
    QCOMPARE(numeros({despues.inicio, despues.fin}),
             numeros({antes.inicio + esperado.first, antes.fin + esperado.second}));
    if (QByteArray(QTest::currentDataTag()) == "mover pasado el final")
        QCOMPARE(despues.fin, 20.0);
    QCOMPARE(e.sesion->seleccion(), (Seleccion{Seleccion::Caso::superpuesto, antes.id}));
    QCOMPARE(e.sesion->herramienta(), Herramienta::estampas);
}

void PruebaLineaTiempo::toques_data()
{
    QTest::addColumn<int>("objeto");  // what is tapped
    QTest::addColumn<int>("indice");
    QTest::addColumn<Herramienta>("antes");
    QTest::addColumn<std::optional<Seleccion::Caso>>("seleccion");
    QTest::addColumn<Herramienta>("despues");

    using S = Seleccion::Caso;
    // Tapping a clip leaves the tool alone when it works on pieces, such as audio or light. The
    // text tool does not, so it gives way to the effects.
    QTest::newRow("clip con el texto") << int(Tipo::clip) << 0 << Herramienta::texto << std::optional(S::pieza)
                                       << Herramienta::efectos;
    QTest::newRow("clip con el audio") << int(Tipo::clip) << 1 << Herramienta::audio << std::optional(S::pieza)
                                       << Herramienta::audio;
    QTest::newRow("clip con la luz") << int(Tipo::clip) << 0 << Herramienta::luz << std::optional(S::pieza)
                                     << Herramienta::luz;
    QTest::newRow("cancion") << int(Tipo::cancion) << 0 << Herramienta::texto << std::optional(S::musica)
                             << Herramienta::audio;
    QTest::newRow("texto") << int(Tipo::superpuesto) << 0 << Herramienta::efectos << std::optional(S::superpuesto)
                           << Herramienta::texto;
    QTest::newRow("estampa con el texto") << int(Tipo::superpuesto) << 1 << Herramienta::texto
                                          << std::optional(S::superpuesto) << Herramienta::estampas;
    QTest::newRow("imagen") << int(Tipo::superpuesto) << 2 << Herramienta::texto << std::optional(S::superpuesto)
                            << Herramienta::imagenes;
    QTest::newRow("dibujo") << int(Tipo::superpuesto) << 3 << Herramienta::texto << std::optional(S::superpuesto)
                            << Herramienta::dibujo;
    QTest::newRow("rombo") << int(Tipo::rombo) << 0 << Herramienta::efectos << std::optional(S::transicion)
                           << Herramienta::transiciones;
    QTest::newRow("fondo") << int(Tipo::fondo) << 0 << Herramienta::efectos << std::optional<S>() << Herramienta::efectos;
}

// Taps one object of each kind and checks what it selects and which tool is open afterwards. A tap
// must never add an undo step, as nothing in the edit changes.
void PruebaLineaTiempo::toques()
{
    QFETCH(int, objeto);
    QFETCH(int, indice);
    QFETCH(Herramienta, antes);
    QFETCH(std::optional<Seleccion::Caso>, seleccion);
    QFETCH(Herramienta, despues);

    Escena e({20}, QStringLiteral("0-10 10-20"));
    e.sesion->ponerSuperpuestos({crearSuperpuesto(Caso::texto, 0, 3), crearSuperpuesto(Caso::estampa, 4, 7),
                                 crearSuperpuesto(Caso::imagen, 8, 11), crearSuperpuesto(Caso::trazo, 12, 15)});
    e.sesion->ponerMusica({crearCancion(2, 6, 0, 10)});
    e.sesion->ponerHerramienta(antes);
    const QUuid elegida = e.sesion->piezas().first().id;
    // A piece is selected beforehand so that the background row proves the tap clears the
    // selection, and did not just find it empty.
    e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, elegida});
    QPointF punto;
    QUuid id;
    switch (Tipo(objeto)) {
    case Tipo::clip:
        punto = e.clip(indice).rect().center();
        id = e.sesion->piezas().at(indice).id;
        break;
    case Tipo::cancion:
        punto = e.cancion(indice).rect().center();
        id = e.sesion->musica().at(indice).id;
        break;
    case Tipo::superpuesto:
        punto = e.encima(indice).rect().center();
        id = e.sesion->superpuestos().at(indice).id;
        break;
    case Tipo::rombo: {
        const auto rombos = PistasLinea::ubicarRombos(e.sesion->piezas(), e.medidas());
        punto = rombos.at(indice).centro;
        id = rombos.at(indice).id;
        break;
    }
    default: {
        // Empty track space right of the music box, on the music row.
        const LineaTiempo::Medidas m = e.medidas();
        punto = QPointF(m.x(15), m.yMusica + 60);
        // The point is held inside the widget: a click below its bottom edge would not be aimed at
        // the track at all. Second 15 is clear of the song, which covers 2 to 8.
        punto.setY(std::min(punto.y(), double(e.pistas()->height() - 2)));
        break;
    }
    }
    // Asks the hit test first what lies under the point. If the layout changes and the point falls
    // on something else, the failure shows here and not as a puzzling selection later.
    QCOMPARE(int(e.pistas()->objetoEn(punto).tipo), objeto);
    e.tocar(punto);
    if (seleccion)
        QCOMPARE(e.sesion->seleccion(), (Seleccion{*seleccion, id}));
    else
        QVERIFY(!e.sesion->seleccion());
    QCOMPARE(e.sesion->herramienta(), despues);
    QVERIFY(e.sesion->nombres().isEmpty());
    // A tap on empty space moves the player there.
    if (Tipo(objeto) == Tipo::fondo)
        QCOMPARE(std::round(e.reproductor.tiempo * 100) / 100, std::round(e.medidas().tiempoEn(punto.x()) * 100) / 100);
}

// Presses at y = 8, on the ruler, where a drag moves the player instead of an object. Times are
// compared in whole seconds because the x is cut to a whole pixel.
void PruebaLineaTiempo::buscarYRegla()
{
    Escena e({20}, QStringLiteral("0-20"));
    const QUuid elegida = e.sesion->piezas().first().id;
    e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, elegida});
    const LineaTiempo::Medidas m = e.medidas();
    // Scrubbing the ruler seeks at every move and keeps the selection.
    QTest::mousePress(e.pistas(), Qt::LeftButton, {}, QPoint(int(m.x(5)), 8));
    QCOMPARE(std::round(e.reproductor.tiempo), 5.0);
    QTest::mouseMove(e.pistas(), QPoint(int(m.x(10)), 8));
    QCOMPARE(std::round(e.reproductor.tiempo), 10.0);
    // Past the end of the track the seek stops at the end of the edit.
    QTest::mouseMove(e.pistas(), QPoint(int(m.W + 60), 8));
    QCOMPARE(e.reproductor.tiempo, 20.0);
    QTest::mouseRelease(e.pistas(), Qt::LeftButton, {}, QPoint(int(m.W + 60), 8));
    QCOMPARE(e.sesion->seleccion(), (Seleccion{Seleccion::Caso::pieza, elegida}));
}

// Calls sondear directly, so each reading of the player happens exactly when the test asks for it
// and the scroll bar can be checked right after.
void PruebaLineaTiempo::seguirAlReproducir()
{
    Escena e({60}, QStringLiteral("0-60"));
    QVERIFY(!e.linea->indicador()->isVisible());
    e.linea->ponerZoom(2);
    QVERIFY(e.linea->indicador()->isVisible());
    QScrollBar* barra = e.linea->desplazable()->horizontalScrollBar();
    const LineaTiempo::Medidas m = e.medidas();
    const double cerca = (m.V - 30) / m.W * m.T;  // within 40 points of the right edge
    // Paused: never scrolls by itself.
    e.reproductor.ponerTiempo(cerca);
    e.linea->sondear();
    QCOMPARE(barra->value(), 0);
    // Playing: the playhead goes to a fifth of the visible width.
    e.reproductor.ponerTasa(1);
    e.reproductor.ponerTiempo(cerca + 0.1);
    e.linea->sondear();
    // The playhead must end 0.2 × V from the left edge of the view, the same rule that the
    // seguimiento table checks in numbers. The scroll bar holds integers, hence the rounding.
    QCOMPARE(barra->value(), int(std::lround(m.x(cerca + 0.1) - 0.2 * m.V)));
    // At zoom 1 playing never scrolls.
    e.linea->ponerZoom(1);
    QCOMPARE(barra->value(), 0);
    e.reproductor.ponerTiempo(59);
    e.linea->sondear();
    QCOMPARE(barra->value(), 0);
}

// Follows one timeline through a shown frame, a time that is not a number, a fading glow, and
// being hidden and shown again. The clock is virtual, so the waits take no real time.
void PruebaLineaTiempo::sondeoYBrillo()
{
    Escena e({20}, QStringLiteral("0-20"));
    // A frame shown moves the playhead; a time that is not finite reads as 0.
    e.reproductor.ponerTiempo(4);
    e.reloj.avanzar(std::chrono::milliseconds(33));
    QCOMPARE(e.linea->ahora(), 4.0);
    e.reproductor.ponerTiempo(std::nan(""));
    e.reloj.avanzar(std::chrono::milliseconds(33));
    QCOMPARE(e.linea->ahora(), 0.0);
    e.sesion->marcarTramos({{2, 4}});
    e.reloj.avanzar(std::chrono::milliseconds(33));
    QVERIFY(e.linea->brillo() > 0.98);
    e.reloj.avanzar(std::chrono::milliseconds(1485));
    // 33 + 1485 ms have passed since the change was marked. The values fit an even fade over three
    // seconds: 1 − 1518 / 3000 = 0.494, within the margin around 0.5. After another 1500 ms it is
    // over.
    QVERIFY(std::abs(e.linea->brillo() - 0.5) < 0.02);
    e.reloj.avanzar(std::chrono::milliseconds(1500));
    QCOMPARE(e.linea->brillo(), 0.0);
    // Hidden, it stops reading.
    e.ventana->hide();
    e.reproductor.ponerTiempo(9);
    e.reloj.avanzar(std::chrono::milliseconds(100));
    QCOMPARE(e.linea->ahora(), 0.0);
    QVERIFY(!e.reloj.proximo());
    e.ventana->show();
    // Being shown again reads the player at once, without a tick of the clock. The 9 s set while
    // hidden would otherwise appear late.
    QCOMPARE(e.linea->ahora(), 9.0);
}

// At rest nothing is read or drawn: paused, with no glow left, the timeline keeps no timer and
// draws nothing while time passes; a seek while paused still moves the playhead.
void PruebaLineaTiempo::reposo_data()
{
    QTest::addColumn<QString>("antes");
    QTest::newRow("en pausa") << QString();
    QTest::newRow("tras reproducir y pausar") << QStringLiteral("pausa");
    QTest::newRow("parado al final") << QStringLiteral("final");
    QTest::newRow("con el brillo apagado") << QStringLiteral("brillo");
}

// Reaches the resting state by each of the four routes and then makes the same checks. A timer
// left running by any route shows up as a pending entry in the clock.
void PruebaLineaTiempo::reposo()
{
    using namespace std::chrono_literals;
    QFETCH(QString, antes);
    Escena e({20}, QStringLiteral("0-20"));
    if (antes == u"pausa" || antes == u"final") {
        // Playing, the playhead follows the player's clock between frames.
        e.reproductor.ponerTasa(1);
        // Writes the time straight into the field, without the notice that ponerTiempo gives of a
        // frame shown. The timeline can then learn of it only by reading the player on its own
        // timer while playing.
        e.reproductor.tiempo = 3;
        e.reloj.avanzar(100ms);
        QCOMPARE(e.linea->ahora(), 3.0);
        if (antes == u"final")
            e.reproductor.ponerTiempo(20);
        e.reproductor.ponerTasa(0);
    } else if (antes == u"brillo") {
        // The glow fades to its end, read on the way.
        e.sesion->marcarTramos({{2, 4}});
        e.reloj.avanzar(1500ms);
        QVERIFY(std::abs(e.linea->brillo() - 0.5) < 0.02);
        e.reloj.avanzar(1533ms);
        QCOMPARE(e.linea->brillo(), 0.0);
    }
    // A tick already on its way is the last.
    e.reloj.avanzar(33ms);
    QVERIFY(!e.reloj.proximo());
    Pintadas pintadas(e.ventana.get());
    QCoreApplication::processEvents();
    // Pending events are handled first and the record is emptied after them, so paints left over
    // from showing the window or from the glow are not counted against the five quiet seconds.
    pintadas.borrar();
    e.reloj.avanzar(5s);
    QCoreApplication::processEvents();
    QCOMPARE(pintadas.veces(), 0);
    // A click on the ruler seeks; the frame shown moves the playhead at once.
    const LineaTiempo::Medidas m = e.medidas();
    e.tocar(QPointF(m.x(12), 8));
    QCOMPARE(std::round(e.linea->ahora()), 12.0);
    QCoreApplication::processEvents();
    const QPoint cabezal = e.pistas()->mapTo(e.ventana.get(), QPointF(m.x(e.linea->ahora()), 20).toPoint());
    // Checks that the playhead's new place was really repainted. A paused timeline could otherwise
    // hold the right time and still show the old picture.
    QVERIFY(pintadas.zona().contains(cabezal));
    // A seek while paused is drawn without starting the timer again.
    QVERIFY(!e.reloj.proximo());
}

// The session hands in another player: the timeline reads that one at once and from then on.
void PruebaLineaTiempo::sigueAlReproductorNuevo()
{
    using namespace std::chrono_literals;
    Escena e({20}, QStringLiteral("0-20"));
    ReproductorFalso otro;
    otro.tiempo = 6;
    e.sesion->ponerReproductor(&otro);
    QCOMPARE(e.linea->ahora(), 6.0);
    // The old player still exists and still announces its frames. The timeline must have let go of
    // it, so its time of 2 s has no effect.
    e.reproductor.ponerTiempo(2);
    QCOMPARE(e.linea->ahora(), 6.0);
    otro.ponerTiempo(8);
    QCOMPARE(e.linea->ahora(), 8.0);
    otro.ponerTasa(1);
    // With the new player running, its clock is read between frames just as the first one's was.
    // Once it is paused, one last tick passes and no timer is left.
    otro.tiempo = 9;
    e.reloj.avanzar(100ms);
    QCOMPARE(e.linea->ahora(), 9.0);
    otro.ponerTasa(0);
    e.reloj.avanzar(33ms);
    QVERIFY(!e.reloj.proximo());
}

void PruebaLineaTiempo::zoomBotones()
{
    Escena e({20}, QStringLiteral("0-20"));
    QVERIFY(!e.linea->botonAlejar()->isEnabled());
    QList<double> pasos;
    for (int i = 0; i < 7; ++i) {
        e.linea->acercar();
        pasos.append(e.linea->zoom());
    }
    // Each press multiplies the zoom by 1.6 and stops at 12: after 10.4858 the next would be 16.8.
    // Pressing again at the limit changes nothing, and the button is then disabled.
    QCOMPARE(numeros(pasos), QStringLiteral("1.6 2.56 4.096 6.5536 10.4858 12 12"));
    QVERIFY(!e.linea->botonAcercar()->isEnabled());
    QVERIFY(e.linea->botonAlejar()->isEnabled());
    e.linea->ponerZoom(7.5);
    e.linea->acercar();
    QCOMPARE(e.linea->zoom(), 12.0);
    // The slider sets the zoom directly, and the content follows at once.
    emit e.linea->deslizador()->movido(3);
    QCOMPARE(e.linea->zoom(), 3.0);
    QCOMPARE(e.linea->zoomVisto(), 3.0);
    // The content is as wide as the track plus the 120 points that medir takes off. Reading the
    // width right after the slider moved shows that the new size is already applied, with no event
    // loop in between.
    QCOMPARE(e.pistas()->width(), int(std::ceil(e.medidas().W + 120)));
}

void PruebaLineaTiempo::agregados_data()
{
    QTest::addColumn<QString>("boton");
    QTest::addColumn<int>("veces");
    QTest::addColumn<QStringList>("elegidos");
    QTest::addColumn<QString>("superpuestos");
    QTest::addColumn<int>("pasos");
    QTest::addColumn<Herramienta>("herramienta");

    const QStringList fotos{archivo(QStringLiteral("a.png")), archivo(QStringLiteral("b.png")), archivo(QStringLiteral("c.png"))};
    // A new overlay starts at the playhead and lasts 3 s, so at 5 it covers 5–8. Two clicks make
    // two overlays at the same place and two undo steps.
    QTest::newRow("texto dos veces") << "Texto" << 2 << QStringList{} << "Título@5-8 Título@5-8" << 2 << Herramienta::texto;
    // The sticker button adds nothing by itself. It opens the tool where a sticker is chosen, so
    // there is no undo step.
    QTest::newRow("estampa") << "Estampa" << 1 << QStringList{} << "" << 0 << Herramienta::estampas;
    // One trip to the picker with three files adds three overlays, each with its own undo step,
    // and the last of them ends up selected.
    QTest::newRow("tres imagenes") << "Imagen" << 1 << fotos << "a@5-8 b@5-8 c@5-8" << 3 << Herramienta::imagenes;
    QTest::newRow("imagen cancelada") << "Imagen" << 1 << QStringList{} << "" << 0 << Herramienta::tavro;
    // A file that is not a picture adds nothing and says so.
    QTest::newRow("imagen que no es imagen") << "Imagen" << 1 << QStringList{archivo(QStringLiteral("logo.png"))} << "" << 0
                                             << Herramienta::tavro;
    QTest::newRow("clip cancelado") << "Clip" << 1 << QStringList{} << "" << 0 << Herramienta::tavro;
    QTest::newRow("musica cancelada") << "Música" << 1 << QStringList{} << "" << 0 << Herramienta::tavro;
    QTest::newRow("dividir") << "Dividir" << 1 << QStringList{} << "" << 1 << Herramienta::tavro;
}

// Clicks a track button and compares the overlays, the undo steps, the tool and the notice with
// the row. A cancelled picker is simulated by returning an empty list, and must leave the edit and
// the starting tool as they were.
void PruebaLineaTiempo::agregados()
{
    QFETCH(QString, boton);
    QFETCH(int, veces);
    QFETCH(QStringList, elegidos);
    QFETCH(QString, superpuestos);
    QFETCH(int, pasos);
    QFETCH(Herramienta, herramienta);

    Escena e({20}, QStringLiteral("0-20"));
    e.reproductor.ponerTiempo(5);
    QList<PedidoArchivos> pedidos;
    // Replaces the system's file dialog, which would block the test waiting for a person. It keeps
    // each request so that the message and the multiple choice can be checked, and answers with
    // the files of the row.
    ponerElector([&](const PedidoArchivos& p) {
        pedidos.append(p);
        return elegidos;
    });
    BotonPista* b = e.boton(boton);
    QVERIFY(b);
    for (int i = 0; i < veces; ++i)
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    QStringList texto;
    for (const Superpuesto& s : e.sesion->superpuestos())
        texto.append(QStringLiteral("%1@%2-%3").arg(s.obtenerEtiqueta()).arg(s.inicio).arg(s.fin));
    QCOMPARE(texto.join(u' '), superpuestos);
    QCOMPARE(e.sesion->nombres().size(), pasos);
    QCOMPARE(e.sesion->herramienta(), herramienta);
    if (!e.sesion->superpuestos().isEmpty())
        QCOMPARE(e.sesion->seleccion(), (Seleccion{Seleccion::Caso::superpuesto, e.sesion->superpuestos().last().id}));
    if (boton == u"Imagen" || boton == u"Clip") {
        QCOMPARE(pedidos.size(), 1);
        QVERIFY(pedidos.first().varios);
    }
    if (boton == u"Clip")
        QCOMPARE(pedidos.first().mensaje, QStringLiteral("Elige los vídeos para añadir al final"));
    if (boton == u"Dividir")
        QCOMPARE(e.sesion->piezas().size(), 2);
    const bool noEsImagen = elegidos.size() == 1 && elegidos.first().endsWith(u"logo.png");
    QCOMPARE(e.sesion->avisoAgregar(),
             noEsImagen ? std::optional<QString>(QStringLiteral("No pude leer «logo.png»: no parece una imagen.")) : std::nullopt);
}

// A clip or a song that cannot be read, dropped on the timeline, is told in the request panel.
void PruebaLineaTiempo::soltarIlegible_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("clip") << "roto.mp4" << "No pude leer «roto.mp4»: no parece un vídeo.";
    QTest::newRow("canción") << "rota.mp3" << "No pude leer «rota.mp3»: no parece una canción.";
}

// The file's name decides whether the drop is accepted, so soltar returns true even for these.
// That the content cannot be read is found out afterwards, which is why the notice is awaited and
// not checked at once.
void PruebaLineaTiempo::soltarIlegible()
{
    QFETCH(QString, nombre);
    QFETCH(QString, aviso);
    Escena e({20}, QStringLiteral("0-20"));
    // Declared after the scene so that it is destroyed first, together with the panel it owns. The
    // panel holds a reference to the session and must not outlive it.
    QWidget anfitrion;
    PanelTavro& panel = *new PanelTavro(*e.sesion, PanelTavro::Enlaces{}, &anfitrion);
    // The panel itself has not been shown yet, so isVisible would be false in any case.
    // isVisibleTo tells whether the notice would be seen once the panel is.
    QVERIFY(!panel.avisoAgregar()->isVisibleTo(&panel));
    QVERIFY(e.linea->soltar({QUrl::fromLocalFile(archivo(nombre))}));
    QTRY_COMPARE_WITH_TIMEOUT(e.sesion->avisoAgregar(), std::optional<QString>(aviso), 20000);
    QVERIFY(panel.avisoAgregar()->isVisibleTo(&panel));
    QCOMPARE(panel.avisoAgregar()->texto(), aviso);
    if (nombre == u"roto.mp4") {
        panel.setGeometry(0, 0, 360, 640);
        anfitrion.resize(360, 640);
        anfitrion.show();
        // The notice sits whole above the request box, over the panel's width.
        const QRect lugar = panel.avisoAgregar()->geometry();
        QVERIFY(panel.rect().contains(lugar) && lugar.height() >= panel.avisoAgregar()->heightForWidth(lugar.width()));
        QVERIFY(lugar.bottom() <= panel.caja()->mapTo(&panel, QPoint(0, 0)).y());
        capturarAmbos(&panel, QStringLiteral("panel-tavro-archivo-ilegible"));
    }
    // The failed file must leave no trace in the edit: no piece, no song.
    QCOMPARE(escribirPiezas(e.sesion->piezas()), QStringLiteral("0-20"));
    QVERIFY(e.sesion->musica().isEmpty());
    // What is added next clears it.
    QVERIFY(e.linea->soltar({QUrl::fromLocalFile(archivo(QStringLiteral("sonido.m4a")))}));
    QTRY_COMPARE_WITH_TIMEOUT(e.sesion->musica().size(), qsizetype(1), 20000);
    QVERIFY(!panel.avisoAgregar()->isVisibleTo(&panel));
}

// Drops files in mixed order and checks the order in which they are added. The web address and the
// picture are left out without spoiling the rest, since a drop is accepted if it holds something
// usable.
void PruebaLineaTiempo::soltarEnOrden()
{
    Escena e({20}, QStringLiteral("0-20"));
    auto voz = std::make_shared<MotorVozFalso>();
    voz->instalados = {QStringLiteral("es-US")};
    // The language list is fixed to the one the voice engine reports as installed, so the result
    // does not depend on the language of the machine running the test.
    e.sesion->ponerMotorVoz(voz);
    e.sesion->ponerIdiomasPreferidos([] { return QStringList{QStringLiteral("es-US")}; });
    e.sesion->ponerMotorVision(std::make_shared<MotorCiego>());
    e.reproductor.ponerTiempo(3);
    e.linea->sondear();
    // Two videos and a song, the song dropped between them: clips first in the drop's order, then the song.
    QVERIFY(e.linea->soltar({QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))),
                             QUrl::fromLocalFile(archivo(QStringLiteral("sonido.m4a"))),
                             QUrl::fromLocalFile(archivo(QStringLiteral("dos.mp4"))),
                             QUrl(QStringLiteral("https://ejemplo.com/c.mp4")),
                             QUrl::fromLocalFile(QStringLiteral("/tmp/foto.png"))}));
    // The song is added last, after both clips, so waiting for it means that the clips are in too.
    // There are then three sources: the first one of 20 s, then 8 and 2 in the drop's order. The
    // song starts at the playhead, 3 s.
    QTRY_COMPARE_WITH_TIMEOUT(e.sesion->musica().size(), qsizetype(1), 60000);
    QCOMPARE(e.sesion->fuentes().size(), 3);
    QCOMPARE(std::round(e.sesion->fuentes().at(1).duracion), 8.0);
    QCOMPARE(std::round(e.sesion->fuentes().at(2).duracion), 2.0);
    QCOMPARE(e.sesion->musica().first().inicio, 3.0);
    QCOMPARE(e.sesion->nombres().size(), 3);
    QVERIFY(e.sesion->superpuestos().isEmpty());
}

void PruebaLineaTiempo::soltarRechazado_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::newRow("solo fotos") << QList<QUrl>{QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/b.jpg")};
    QTest::newRow("sin extension") << QList<QUrl>{QUrl::fromLocalFile("/tmp/video")};
    QTest::newRow("de la web") << QList<QUrl>{QUrl(QStringLiteral("https://ejemplo.com/a.mp4"))};
    QTest::newRow("documento") << QList<QUrl>{QUrl::fromLocalFile("/tmp/notas.pdf")};
}

// These drops hold nothing the timeline takes: pictures only, a name without extension, a web
// address, a document. soltar answers false at once, without reading the files, so the paths need
// not exist.
void PruebaLineaTiempo::soltarRechazado()
{
    QFETCH(QList<QUrl>, urls);
    Escena e({20}, QStringLiteral("0-20"));
    const QList<Pieza> antes = e.sesion->piezas();
    QVERIFY(!e.linea->soltar(urls));
    QCOMPARE(e.sesion->piezas(), antes);
    QVERIFY(e.sesion->nombres().isEmpty());
}

// The dragging state has to end on leave as well as on a drop. Otherwise the timeline would keep
// its drop look after the files moved away.
void PruebaLineaTiempo::soltandoCambiaLaCaja()
{
    Escena e({20}, QStringLiteral("0-20"));
    soltarSobre(e.linea, QEvent::DragEnter, {QUrl::fromLocalFile(archivo(QStringLiteral("dos.mp4")))});
    QVERIFY(e.linea->soltando());
    soltarSobre(e.linea, QEvent::DragLeave, {});
    QVERIFY(!e.linea->soltando());
}

void PruebaLineaTiempo::alturaExtra()
{
    Escena e({20}, QStringLiteral("0-20"));
    QSignalSpy alturas(e.linea, &LineaTiempo::alturaExtraCambio);
    QList<Superpuesto> lista;
    for (int i = 0; i < 10; ++i)
        lista.append(crearSuperpuesto(Caso::texto, i, i + 2));
    e.sesion->ponerSuperpuestos(lista);
    e.sesion->ponerMusica({crearCancion(0, 5, 0, 10), crearCancion(5, 5, 0, 10), crearCancion(10, 5, 0, 10)});
    QCOMPARE(alturas.size(), 2);
    // Ten lanes of 16 points and three songs of 30: (160 − 44) + (90 − 44) = 162. The overlays and
    // the songs each change the height once, hence the two signals, and the last one carries the
    // final value.
    QCOMPARE(alturas.last().first().toInt(), 162);
    QCOMPARE(LineaTiempo::calcularAlturaExtra(*e.sesion), 162);
    // Past what the height holds, the lanes scroll and the label column follows.
    const LineaTiempo::Medidas m = e.medidas();
    QCOMPARE(e.pistas()->height(), int(std::ceil(m.altoContenido())));
    QVERIFY(m.altoNecesario > m.H);
    QScrollBar* vertical = e.linea->desplazable()->verticalScrollBar();
    QTRY_VERIFY(vertical->maximum() > 0);
    vertical->setValue(vertical->maximum());
    const int bajado = vertical->value();
    QVERIFY(bajado > 0);
    // One scroll area holds the tracks and the other the labels. Both must stand at the same
    // offset, or a label would sit beside another track.
    QCOMPARE(e.linea->findChildren<QScrollArea*>().size(), 2);
    for (QScrollArea* area : e.linea->findChildren<QScrollArea*>())
        QCOMPARE(area->verticalScrollBar()->value(), bajado);
}

// Draws the timeline as it would be seen and checks properties of the picture, such as colour
// differences and counts of lines, rather than comparing it with a stored image.
void PruebaLineaTiempo::capturas()
{
    // The empty timeline, with its empty music box, and with files dragged over it.
    {
        Escena e({60}, QStringLiteral("0-60"), QSize(1180, 258));
        QImage sinSoltar;
        // The one clip is drawn over the track, in light and dark.
        mirarAmbos(e.linea, QStringLiteral("linea-vacia"), [&](const QImage& foto, bool oscuro) {
            const ClipVideo c = e.clip(0);
            const QRectF caja(e.pistas()->mapTo(e.linea, c.rect().topLeft().toPoint()), c.rect().size());
            // Takes the track's colour 3 points above the clip, from the same picture, so the
            // check works in light and dark. More than half of the clip's inside must then differ
            // from it.
            const QColor pista = colorEn(foto, caja.topLeft() + QPointF(caja.width() / 2, -3));
            QVERIFY(tintaSobre(foto, caja.adjusted(4, 4, -4, -4), pista, 24) > caja.width() * caja.height() / 2);
            // Only the light picture is kept, and only the light one is compared later; against
            // the dark one nearly everything would differ and the check would prove nothing.
            if (!oscuro)
                sinSoltar = foto;
        });
        soltarSobre(e.linea, QEvent::DragEnter, {QUrl::fromLocalFile(archivo(QStringLiteral("dos.mp4")))});
        // Files held over it change what the timeline shows.
        mirarAmbos(e.linea, QStringLiteral("linea-soltando"), [&](const QImage& foto, bool oscuro) {
            if (!oscuro)
                QVERIFY(pixelesDistintos(foto, sinSoltar, QRectF(QPointF(), QSizeF(e.linea->size())), 24) > 200);
        });
    }
    // A busy one, zoomed in, with a glow and the playhead's label.
    Escena e({60}, QStringLiteral("0-12 12-20~ 24-31x2m 31-40* 40-52! 52-60"), QSize(1180, 258 + 120));
    // One thumbnail per second, each with a hue 23 degrees on from the last, so neighbouring tiles
    // can be told apart.
    QList<EdicionVideo::Miniatura> miniaturas;
    for (int t = 0; t < 60; ++t) {
        QImage imagen(160, 90, QImage::Format_RGB32);
        imagen.fill(QColor::fromHsv((t * 23) % 360, 120, 200));
        miniaturas.append({double(t), imagen});
    }
    e.sesion->ponerMiniaturas(miniaturas);
    QList<float> niveles;
    for (int i = 0; i < 600; ++i)
        niveles.append(float(-28 + 18 * std::sin(i * 0.21) * std::cos(i * 0.05)));
    e.sesion->ponerNiveles(niveles);
    QList<Pieza> piezas = e.sesion->piezas();
    piezas[2].opacidad = 0.6;
    e.sesion->ponerPiezas(piezas);
    e.sesion->ponerSuperpuestos({crearSuperpuesto(Caso::texto, 1, 6), crearSuperpuesto(Caso::estampa, 4, 9),
                                 crearSuperpuesto(Caso::imagen, 10, 16)});
    e.sesion->ponerMusica({crearCancion(2, 18, 0, 30), crearCancion(14, 20, 3, 30)});
    e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, piezas[1].id});
    e.sesion->marcarTramos({{8, 11}});
    e.linea->ponerZoom(2.5);
    e.reproductor.ponerTiempo(9.4);
    // Lets the glow fade part of the way, so that the picture has it without its full strength.
    e.reloj.avanzar(std::chrono::milliseconds(700));
    // Every clip in sight shows its loudness as separate lines, not a band, in light and dark.
    mirarAmbos(e.linea, QStringLiteral("linea-ocupada"), [&](const QImage& foto, bool) {
        const QRect vista = e.linea->rect();
        int vistos = 0;
        for (const ClipVideo& c : PistasLinea::ubicarClips(e.sesion->piezas(), e.medidas(), e.linea->ahora())) {
            const QPointF origen = e.pistas()->mapTo(e.linea, QPoint(0, 0));
            const double y = origen.y() + c.y + ClipVideo::altoMiniaturas + ClipVideo::altoSonido / 2;
            // Keeps to the part of the clip that can be seen, away from its rounded ends, from the
            // label column on the left and from the right edge.
            const double desde = std::max<double>(origen.x() + c.x + 12, 210);
            const double hasta = std::min<double>(origen.x() + c.x + c.ancho - 12, vista.right() - 4);
            // A clip with under 40 points in sight has too few lines to judge, and a muted one
            // draws its lines at the minimum height, so both are passed over.
            if (hasta - desde < 40 || c.p.mudo)
                continue;
            // A column's greenest pixel around the middle: quiet lines are short.
            const auto verde = [&](double x) {
                int g = 0;
                for (double dy = -3; dy <= 3; ++dy)
                    g = std::max(g, colorEn(foto, {x, y + dy}).green());
                return g;
            };
            // Line, gap, line: the green steps up and down all along; a band stays flat (the
            // glow of the last change tints a part of the strip, so no single threshold serves).
            int tramos = 0;
            // Lines come every 2 points, so about half as many rises as points would be ideal. One
            // for every 4 points is asked for, which leaves room for quiet lines and for those
            // that fall between two pixels.
            for (double x = desde + 1; x < hasta; ++x)
                tramos += verde(x) - verde(x - 1) > 20;
            QVERIFY2(tramos >= (hasta - desde) / 4, qPrintable(QStringLiteral("tramo %1: %2 líneas").arg(c.p.inicio).arg(tramos)));
            ++vistos;
        }
        // Makes sure that the loop judged at least two clips. Without this the check would also
        // pass if all of them had been skipped.
        QVERIFY(vistos >= 2);
    });
}

QTEST_MAIN(PruebaLineaTiempo)
#include "PruebaLineaTiempo.moc"
