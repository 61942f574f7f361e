/*
 * Runs requests about the shape of the frame, the background and transitions through a video
 * session, and checks the reply, the written reading, the edit, the tool opened, the undo names
 * and the preview rebuilds. Many tests build an Escena, execute one operation on step 1 or answer
 * its question through alElegir, and then compare the pieces written out as text. Others go the
 * whole way, from a request handed to the session or typed into the editor's box. Rebuilds are
 * timed by a virtual clock or by the event queue, so a test has to advance the one or drain the
 * other before counting them.
 */
#include "SesionDePrueba.h"
#include "ReproductorFalso.h"
#include "creations/Galeria.h"
#include "design/BotonTavro.h"
#include "design/CajaPedido.h"
#include "design/ElegirArchivos.h"
#include "design/Panel.h"
#include "support/Esperar.h"
#include "support/FotoPrueba.h"
#include "support/MediosPrueba.h"
#include "support/ServicioFalso.h"
#include "video/editor/FilaPaso.h"
#include "video/editor/PanelTavro.h"
#include "video/editor/VistaVideo.h"
#include "video/model/Casos.h"
#include "video/model/Geometria.h"
#include "video/model/Herramienta.h"
#include "video/analysis/Mirada.h"
#include "video/model/Recorte.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/ReglasVideo.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using Operacion = EdicionVideo::Operacion;
using Tipo = EdicionVideo::Paso::Tipo;
using Pieza = EdicionVideo::Pieza;
using Miniatura = EdicionVideo::Miniatura;
using HacerMiniaturas = std::function<QList<Miniatura>()>;

// Lets the rows carry these types. For thumbnails a row stores a function, and the test calls it
// to build the images for that row.
Q_DECLARE_METATYPE(Tipo)
Q_DECLARE_METATYPE(HacerMiniaturas)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Twelve significant digits are enough to print 0.2890625 in full, and few enough that a sum such
// as 0.1 + 0.2 reads as 0.3.
QString numero(double v)
{
    return QString::number(v, 'g', 12);
}

// "modo clave(r,g,b) detrás" of each piece, "-" for a piece without a removal.
QString escribirQuitados(const QList<Pieza>& piezas)
{
    QStringList r;
    for (const Pieza& p : piezas) {
        if (!p.recorte) {
            r.append(QStringLiteral("-"));
            continue;
        }
        // The key colour is printed in both modes, so a row that keeps the person still shows the
        // default key 0,0.78,0.25 that the mode does not depend on.
        const Recorte& q = *p.recorte;
        QString detras = q.detras.obtenerNombre();
        if (q.detras.caso == Recorte::Detras::Caso::color)
            // Colours behind pass through 16-bit components: three places say which one it is.
            detras += QStringLiteral("(%1,%2,%3)").arg(QString::number(q.detras.color.r, 'g', 3),
                                                       QString::number(q.detras.color.g, 'g', 3),
                                                       QString::number(q.detras.color.b, 'g', 3));
        // The values are filled in by a single arg call: a chain of calls would look for
        // placeholders again inside a file name already inserted.
        r.append(QStringLiteral("%1 clave(%2,%3,%4) %5")
                     .arg(valorCrudo(q.modo), numero(q.clave.r), numero(q.clave.g), numero(q.clave.b), detras));
    }
    return r.join(QStringLiteral(" | "));
}

// Writes a crop as "x y w h" in fractions of the frame, or "-" for a piece that has none, with the
// pieces in list order.
QString escribirRecortes(const QList<Pieza>& piezas)
{
    QStringList r;
    for (const Pieza& p : piezas) {
        const auto& c = p.geometria.recorte;
        r.append(c ? QStringLiteral("%1 %2 %3 %4").arg(numero(c->x), numero(c->y), numero(c->w), numero(c->h))
                   : QStringLiteral("-"));
    }
    return r.join(QStringLiteral(" | "));
}

// The order is format, fit, background and frame rate, the same order in which the rows spell
// their expected settings.
QString escribirAjustes(const AjustesVideo& a)
{
    return valorCrudo(a.formato) + u' ' + valorCrudo(a.encaje) + u' ' + valorCrudo(a.fondo) + u' '
         + QString::number(a.fps);
}

// A screen seen at the left, right and top eighths, the subject (red) everywhere else.
QImage pantalla(int ancho, int alto, QColor borde)
{
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    // The eighths are integer divisions. At 16×16 the border is two pixels: columns 0, 1, 14 and
    // 15 and rows 0 and 1. Below eight pixels an eighth is 0 and the picture stays wholly red,
    // which one row of estimar_data makes use of.
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x)
            if (x < ancho / 8 || x >= ancho - ancho / 8 || y < alto / 8)
                imagen.setPixelColor(x, y, borde);
    return imagen;
}

// One thumbnail a second, each a flat grey of t × 10 (so the time used can be read back).
QList<Miniatura> grises(int segundos)
{
    QList<Miniatura> lista;
    // A channel ends at 255, so the grey tells the second only up to 25; the rows ask for 20
    // thumbnails, whose last grey is 190.
    for (int t = 0; t < segundos; ++t) {
        QImage imagen(16, 16, QImage::Format_RGB32);
        imagen.fill(QColor(t * 10, t * 10, t * 10));
        lista.append({double(t), imagen});
    }
    return lista;
}

// Looks the record up in the shared log and writes each trace as its kind, a space and its text.
// An unknown record gives an empty list, so a test expecting a trace fails on the comparison
// instead of crashing.
QStringList trazasDe(const QUuid& registro)
{
    QStringList lineas;
    if (const auto* r = Bitacora::compartida().buscarRegistro(registro))
        for (const auto& t : r->trazas)
            lineas.append(valorCrudo(t.tipo) + u' ' + t.texto);
    return lineas;
}

QStringList etiquetas(const EdicionVideo::Paso& paso)
{
    QStringList r;
    for (const auto& o : paso.opciones)
        r.append(o.etiqueta);
    return r;
}

// These lists are compared whole with the labels of a question, so a changed word, order or count
// shows up. The typed test further down also counts on there being five choices behind, with
// "Nada" as the last.
const QStringList formas{"Original", "Vertical 9:16", "Horizontal 16:9", "Cuadrado 1:1", "Retrato 4:5"};
const QStringList detras{"Una imagen…", "Un vídeo…", "El fondo desenfocado", "Blanco", "Nada"};
const QString preguntaForma = QStringLiteral("¿Qué forma le doy?");
const QString preguntaDetras = QStringLiteral("¿Qué pongo detrás?");

// A 1920×1080 video of three pieces, or a 4:3 photo (1600×1200, thumbnail 160×120) of one.
struct Escena : EscenaSesion {
    // The base is built first, from a 20 s source and the pieces in text form; the size and the
    // photo flag follow. Only the photo gets a thumbnail here, so a video scene has none until the
    // test sets them, and a green removal then falls back on the default green.
    explicit Escena(bool foto)
        : EscenaSesion({20}, foto ? QStringLiteral("0-4") : QStringLiteral("0-4 6-12 15-20"))
    {
        sesion->ponerEsImagen(foto);
        sesion->ponerTamanoOriginal(foto ? QSizeF(1600, 1200) : QSizeF(1920, 1080));
        if (foto) {
            QImage miniatura(160, 120, QImage::Format_RGB32);
            miniatura.fill(Qt::gray);
            sesion->ponerMiniaturas({{0, miniatura}});
        }
    }

    void ejecutar(Operacion operacion, const QString& texto)
    {
        // Waits for the operation to finish, so the checks that follow see its final step. Step 1
        // is also the number under which tests store attachments and ask questions.
        esperar(sesion->ejecutar(operacion, texto, 1));
    }
    QStringList trazas() const { return trazasDe(registro); }
    // Works on a copy of the list and puts it back in one go. Setting pieces this way adds no undo
    // name: responderFormato crops first and still expects nothing but the names of its own edits.
    void recortarTodo(Geometria::Rect rect)
    {
        QList<Pieza> lista = sesion->piezas();
        for (Pieza& p : lista)
            p.geometria.recorte = rect;
        sesion->ponerPiezas(lista);
    }
};

} // namespace

class PruebaFormatoFondo : public QObject {
    Q_OBJECT
private slots:
    // Runs after every row. The picker set in responderDetras holds references to that test's
    // local variables, so it must be dropped before another test can open a picker.
    void cleanup() { ponerElector({}); }

    void formato_data();
    void formato();
    void fondo_data();
    void fondo();
    void fondoAdjuntoSeConserva();
    void estimar_data();
    void estimar();
    void estimarOtroEspacio();
    void responderDetras_data();
    void responderDetras();
    void detrasParaLasPiezasPedidas_data();
    void detrasParaLasPiezasPedidas();
    void responderFormato_data();
    void responderFormato();
    void transiciones_data();
    void transiciones();
    void pedir_data();
    void pedir();
    void fondoAzulEscrito_data();
    void fondoAzulEscrito();
    void sinPersonas_data();
    void sinPersonas();
};

void PruebaFormatoFondo::formato_data()
{
    // The flag recortada puts the same crop on the pieces beforehand, and giro turns the first
    // piece by that many quarter turns.
    QTest::addColumn<bool>("foto");
    QTest::addColumn<bool>("recortada");
    QTest::addColumn<int>("giro");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("ajustes");
    QTest::addColumn<QString>("recortes");
    QTest::addColumn<Herramienta>("herramienta");
    QTest::addColumn<QString>("traza");  // the reading written, empty for none
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("texto");

    const QString intacto = QStringLiteral("- | - | -");
    const QString ver = QStringLiteral(". Puedes ajustar el recorte en Geometría.");
    // The new frame keeps the long side of the source: 1920×1080 becomes 1080×1920 here and
    // 1920×1920 when square. For the 1600×1200 photo further down it is 1600 × 9/16 = 900, so
    // 900×1600.
    QTest::newRow("9:16 sin barras a 60 fps")
        << false << false << 0 << "Hazlo 9:16 sin barras a 60 fps" << "vertical llenar negro 60" << intacto
        << Herramienta::formato << "Formato: Vertical 9:16 · Llenar, recortando · fondo Negro · 60 fps" << Tipo::hecho
        << "Ahora el vídeo es Vertical 9:16 (1080×1920), llenando el cuadro.";
    QTest::newRow("cuadrado con barras blancas a 25 cuadros")
        << false << false << 0 << "cuadrado, entero, fondo blanco a 25 cuadros" << "cuadrado encajar blanco 25"
        << intacto << Herramienta::formato << "Formato: Cuadrado 1:1 · Entero, con barras · fondo Blanco · 25 fps"
        << Tipo::hecho << "Ahora el vídeo es Cuadrado 1:1 (1920×1920), entero, con barras.";
    // A frame rate alone names no shape, so the shape is asked for. 30 is also the rate the
    // session starts with, which is why the settings read as untouched.
    QTest::newRow("solo 30 fps: pregunta la forma")
        << false << false << 0 << "a 30 fps" << "original encajar negro 30" << intacto << Herramienta::tavro << ""
        << Tipo::pregunta << preguntaForma;
    // A photo is cropped instead of getting a new frame. At full height, 1200 × 9/16 = 675 of its
    // 1600 pixels remain, a width of 0.421875; centred, the left edge falls at (1 − 0.421875) / 2
    // = 0.2890625.
    QTest::newRow("foto vertical: recorte centrado")
        << true << false << 0 << "hazla vertical" << "original encajar negro 30" << "0.2890625 0 0.421875 1"
        << Herramienta::geometria << "Recorte a Vertical 9:16" << Tipo::hecho
        << "Recorté la imagen a vertical 9:16" + ver;
    // The side named moves the crop and leaves its size: x goes from 0.2890625 to 0.
    QTest::newRow("foto vertical desde la izquierda")
        << true << false << 0 << "Vertical desde la IZQUIERDA" << "original encajar negro 30" << "0 0 0.421875 1"
        << Herramienta::geometria << "Recorte a Vertical 9:16, desde la izquierda" << Tipo::hecho
        << "Recorté la imagen a vertical 9:16, desde la izquierda" + ver;
    // A square needs 1200 of the 1600 pixels across, 0.75 of the width, and takes the full height.
    // There is nothing to move up or down, so "from above" appears in the reply but the crop stays
    // centred at x = 0.125.
    QTest::newRow("foto cuadrada desde arriba")
        << true << false << 0 << "recórtala cuadrada desde arriba" << "original encajar negro 30" << "0.125 0 0.75 1"
        << Herramienta::geometria << "Recorte a Cuadrado 1:1, desde arriba" << Tipo::hecho
        << "Recorté la imagen a cuadrado 1:1, desde arriba" + ver;
    // The crop is measured on the turned photo, 1200 wide and 1600 high. Now the height is what
    // gets cut, to 1200 / 1600 = 0.75, with 0.125 left out above and below.
    QTest::newRow("foto girada un cuarto: cuadrada corta el alto")
        << true << false << 1 << "cuadrada" << "original encajar negro 30" << "0 0.125 1 0.75" << Herramienta::geometria
        << "Recorte a Cuadrado 1:1" << Tipo::hecho << "Recorté la imagen a cuadrado 1:1" + ver;
    // Asking for bars means the whole picture must stay in view, so here the frame settings change
    // and the photo is left uncropped.
    QTest::newRow("foto vertical con barras cambia el cuadro")
        << true << false << 0 << "vertical con barras" << "vertical encajar negro 30" << "-" << Herramienta::formato
        << "Formato: Vertical 9:16 · Entero, con barras · fondo Negro · 30 fps" << Tipo::hecho
        << "Ahora la imagen es Vertical 9:16 (900×1600), entero, con barras.";
    QTest::newRow("foto: quita el recorte")
        << true << true << 0 << "quita el recorte" << "original encajar negro 30" << "-" << Herramienta::tavro << ""
        << Tipo::hecho << "La imagen vuelve a su forma, sin recorte.";
    // With no crop to take away the same words have nothing to do, and the question about the
    // shape is asked instead.
    QTest::newRow("foto sin recorte: quita el recorte pregunta")
        << true << false << 0 << "quita el recorte" << "original encajar negro 30" << "-" << Herramienta::tavro << ""
        << Tipo::pregunta << preguntaForma;
}

void PruebaFormatoFondo::formato()
{
    QFETCH(bool, foto);
    QFETCH(bool, recortada);
    QFETCH(int, giro);
    QFETCH(QString, pedido);
    QFETCH(QString, ajustes);
    QFETCH(QString, recortes);
    QFETCH(Herramienta, herramienta);
    QFETCH(QString, traza);
    QFETCH(Tipo, tipo);
    QFETCH(QString, texto);

    Escena e(foto);
    if (recortada)
        e.recortarTodo({0.1, 0.1, 0.5, 0.5});
    QList<Pieza> lista = e.sesion->piezas();
    lista.front().geometria.giro = giro;
    e.sesion->ponerPiezas(lista);
    // The state to compare after undo is taken once the crop and the turn are in place, since
    // those belong to the setup and not to the request.
    const QList<Pieza> antes = e.sesion->piezas();
    const AjustesVideo ajustesAntes = e.sesion->ajustes();
    e.ejecutar(Operacion::formato, pedido);

    QCOMPARE(e.paso().tipo, tipo);
    QCOMPARE(e.paso().texto, texto);
    QCOMPARE(escribirAjustes(e.sesion->ajustes()), ajustes);
    QCOMPARE(escribirRecortes(e.sesion->piezas()), recortes);
    QCOMPARE(e.sesion->herramienta(), herramienta);
    // Keeps only the traces of the reading, as the record may hold other kinds. The comparison is
    // with a whole list, so a second reading would fail too.
    const QStringList lecturas = e.trazas().filter(QRegularExpression(QStringLiteral("^lectura ")));
    QCOMPARE(lecturas, traza.isEmpty() ? QStringList{} : QStringList{QStringLiteral("lectura ") + traza});
    // A question must leave no mark: the pieces and settings were compared above, and here neither
    // an undo name nor a rebuild may exist.
    if (tipo == Tipo::pregunta) {
        QCOMPARE(etiquetas(e.paso()), formas);
        QVERIFY(e.sesion->nombres().isEmpty());
        QVERIFY(e.reconstrucciones->isEmpty());
        return;
    }
    QCOMPARE(e.paso().icono, std::optional<QString>(QStringLiteral("crop")));
    QCOMPARE(e.sesion->nombres(), QStringList{QStringLiteral("Formato")});
    // The preview was rebuilt before the reply, where the player was.
    QCOMPARE(escribirTiempos(*e.reconstrucciones), QStringLiteral("actual"));
    // One undo has to bring back both the pieces and the settings, whichever of the two the
    // request changed.
    QVERIFY(e.sesion->deshacer());
    vaciarCola();
    QCOMPARE(e.sesion->piezas(), antes);
    QCOMPARE(e.sesion->ajustes(), ajustesAntes);
}

namespace {

// Attachments that are real files in `carpeta`, by name: a small picture, or a short video, as
// their extension says; what goes behind is read whole before it goes in.
QList<QUrl> adjuntosReales(const QTemporaryDir& carpeta, const QStringList& nombres)
{
    // The URLs point into the temporary folder, which is deleted with its QTemporaryDir, so the
    // caller must keep that object alive for as long as the session may read the files.
    QList<QUrl> urls;
    for (const QString& nombre : nombres) {
        const QString ruta = carpeta.filePath(nombre);
        const bool video = nombre.endsWith(u".mov") || nombre.endsWith(u".mp4");
        // A file already there is reused, because QFile::copy refuses to overwrite. A failed write
        // ends the whole run, as a missing attachment would otherwise look like a fault in the
        // request.
        if (!QFileInfo::exists(ruta)
            && !(video ? QFile::copy(medioPrueba(MedioPrueba::Variante::dosSegundos), ruta) : escribirFotoPrueba(ruta)))
            qFatal("no se pudo escribir %s", qPrintable(ruta));
        urls.append(QUrl::fromLocalFile(ruta));
    }
    return urls;
}

} // namespace

void PruebaFormatoFondo::fondo_data()
{
    QTest::addColumn<int>("quitadas");  // how many pieces, from the second on, already have a removal
    QTest::addColumn<HacerMiniaturas>("miniaturas");
    QTest::addColumn<QStringList>("adjuntos");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("quitados");  // every piece's removal afterwards
    QTest::addColumn<QString>("traza");
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("nombres");

    // With no thumbnails there are no edges to measure. The other set has one 16×16 picture with a
    // pure green border, which is where the key 0,255,0 comes from.
    const HacerMiniaturas ninguna = [] { return QList<Miniatura>{}; };
    const HacerMiniaturas verdes = [] { return QList<Miniatura>{{0, pantalla(16, 16, Qt::green)}}; };
    const QStringList nada;
    const QString sinQuitar = QStringLiteral("- | - | -");
    // The default key 0,0.78,0.25 appears in the traces as 0,198,63: each component times 255 with
    // the fraction dropped, 198.9 and 63.75.
    const QString verde = QStringLiteral("color clave(0,0.78,0.25) ");
    const QString persona = QStringLiteral("persona clave(0,0.78,0.25) ");
    const auto tres = [](const QString& uno) { return uno + QStringLiteral(" | ") + uno + QStringLiteral(" | ") + uno; };
    const QStringList quitar{QStringLiteral("Quitar fondo")};

    // A removal that does not say what goes behind changes no piece yet: the reading is written
    // with the measured colour and the question is asked.
    QTest::newRow("fondo verde con el color de los bordes")
        << 0 << verdes << nada << "quita el fondo verde" << sinQuitar
        << "Quitar fondo: Pantalla verde · color 0,255,0 · detrás: Nada" << Tipo::pregunta << preguntaDetras << nada;
    QTest::newRow("fondo verde sin miniaturas: el verde de siempre")
        << 0 << ninguna << nada << "quita el fondo verde" << sinQuitar
        << "Quitar fondo: Pantalla verde · color 0,198,63 · detrás: Nada" << Tipo::pregunta << preguntaDetras << nada;
    // A colour named as the background to remove becomes the key. It is blue although the edges of
    // the thumbnail are green, so the measurement is not used here.
    QTest::newRow("fondo azul se quita, no se pone detrás")
        << 0 << verdes << nada << "quita el fondo azul" << sinQuitar
        << "Quitar fondo: Pantalla verde · color 0,71,229 · detrás: Nada" << Tipo::pregunta << preguntaDetras << nada;
    // The blue put behind, 0.27,0.37,0.85, is not the blue used as a key, which the previous row
    // traces as 0,71,229. A mix-up between the two would therefore show in the comparison.
    const QString azul = QStringLiteral("Un color(0.27,0.37,0.85)");
    // Only the first "fondo" is to be removed; the blue one is to be put in. The mode therefore
    // stays on the person, and blue ends up behind.
    QTest::newRow("quitar y poner un fondo azul: azul detrás de la persona")
        << 0 << verdes << nada << "quita el fondo y pon un fondo azul" << tres(persona + azul)
        << "Quitar fondo: Automático · detrás: Un color" << Tipo::hecho
        << "Quité el fondo (automático) y puse un color detrás." << quitar;
    // One piece already keeps its person, so "a blue background" means what goes behind it. The
    // other two pieces take the same mode, and the blur the first had is replaced by the colour.
    QTest::newRow("ya quitado: un fondo azul va detrás, sin cambiar de modo")
        << 1 << verdes << nada << "ponle un fondo azul" << tres(persona + azul)
        << "Quitar fondo: Automático · detrás: Un color" << Tipo::hecho
        << "Quité el fondo (automático) y puse un color detrás." << quitar;
    QTest::newRow("pantalla verde y un fondo azul puesto")
        << 0 << verdes << nada << "quita la pantalla verde y pon un fondo azul"
        << tres(QStringLiteral("color clave(0,1,0) ") + azul)
        << "Quitar fondo: Pantalla verde · color 0,255,0 · detrás: Un color" << Tipo::hecho
        << "Quité el fondo (pantalla verde) y puse un color detrás." << quitar;
    QTest::newRow("desenfoca el fondo")
        << 0 << ninguna << nada << "desenfoca el fondo" << tres(persona + "Desenfocado")
        << "Quitar fondo: Automático · detrás: Desenfocado" << Tipo::hecho
        << "Quité el fondo (automático) y lo desenfoqué detrás." << quitar;
    QTest::newRow("rojo detrás")
        << 0 << ninguna << nada << "quita el fondo y pon detrás algo rojo"
        << tres(persona + "Un color(0.9,0.22,0.2)")
        << "Quitar fondo: Automático · detrás: Un color" << Tipo::hecho
        << "Quité el fondo (automático) y puse un color detrás." << quitar;
    // "Verde" stands before "rojo" in the sentence, yet red is chosen: as in the colour search,
    // the order of the list decides.
    QTest::newRow("pantalla verde y rojo detrás: el rojo va primero en la lista")
        << 0 << ninguna << nada << "quita la pantalla verde y ponle detrás verde o rojo"
        << tres(verde + "Un color(0.9,0.22,0.2)")
        << "Quitar fondo: Pantalla verde · color 0,198,63 · detrás: Un color" << Tipo::hecho
        << "Quité el fondo (pantalla verde) y puse un color detrás." << quitar;
    // Two files are attached and a colour is named as well; the first file wins over both the
    // second file and the colour. Its name is shown without the extension.
    QTest::newRow("una imagen adjunta gana a los colores")
        << 0 << ninguna << QStringList{"fondo-playa.jpg", "olas.mov"} << "quita el fondo verde y pon detrás rojo"
        << tres(verde + "fondo-playa") << "Quitar fondo: Pantalla verde · color 0,198,63 · detrás: fondo-playa"
        << Tipo::hecho << "Quité el fondo (pantalla verde) y puse «fondo-playa» detrás." << quitar;
    QTest::newRow("un vídeo adjunto")
        << 0 << ninguna << QStringList{"olas.mov"} << "cambia el fondo" << tres(persona + "olas")
        << "Quitar fondo: Automático · detrás: olas" << Tipo::hecho << "Quité el fondo (automático) y puse el vídeo «olas» detrás."
        << quitar;
    // Restoring has its own undo name and writes no reading. When no piece has a removal, as in
    // the next row, the step ends as "nada" and leaves nothing to undo.
    QTest::newRow("fondo original en una de tres")
        << 1 << ninguna << nada << "deja el fondo como estaba" << sinQuitar << "" << Tipo::hecho
        << "Devolví el fondo como se grabó." << QStringList{"Fondo original"};
    QTest::newRow("fondo original sin nada quitado")
        << 0 << ninguna << nada << "pon el fondo original" << sinQuitar << "" << Tipo::nada
        << "El fondo ya está como se grabó." << nada;
    // The piece that already has one lends its mode and what goes behind.
    QTest::newRow("con una quitada: su modo y lo de detrás")
        << 1 << ninguna << nada << "desenfoca el fondo" << tres(persona + "Desenfocado")
        << "Quitar fondo: Automático · detrás: Desenfocado" << Tipo::hecho
        << "Quité el fondo (automático) y lo desenfoqué detrás." << quitar;
}

void PruebaFormatoFondo::fondo()
{
    QFETCH(int, quitadas);
    QFETCH(HacerMiniaturas, miniaturas);
    QFETCH(QStringList, adjuntos);
    QFETCH(QString, pedido);
    QFETCH(QString, quitados);
    QFETCH(QString, traza);
    QFETCH(Tipo, tipo);
    QFETCH(QString, texto);
    QFETCH(QStringList, nombres);

    Escena e(false);
    e.sesion->ponerMiniaturas(miniaturas());
    QList<Pieza> lista = e.sesion->piezas();
    // Starts at index 1, so the first piece stays untouched and the lending piece is not the one
    // at the front. With three pieces, quitadas can be 2 at most.
    for (int i = 1; i <= quitadas; ++i) {
        Recorte r;
        r.modo = Recorte::Modo::persona;
        r.detras = Recorte::Detras::desenfocado();
        lista[i].recorte = r;
    }
    e.sesion->ponerPiezas(lista);
    QTemporaryDir carpeta;
    // Attachments are stored by step number, and 1 is the step that ejecutar runs.
    e.sesion->ponerAdjuntosDe({{1, adjuntosReales(carpeta, adjuntos)}});
    // A selected piece does not narrow a removal.
    e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, lista.at(0).id});
    e.ejecutar(Operacion::fondo, pedido);

    QCOMPARE(e.paso().tipo, tipo);
    QCOMPARE(e.paso().texto, texto);
    QCOMPARE(escribirQuitados(e.sesion->piezas()), quitados);
    QCOMPARE(e.sesion->nombres(), nombres);
    const QStringList lecturas = e.trazas().filter(QRegularExpression(QStringLiteral("^lectura ")));
    QCOMPARE(lecturas, traza.isEmpty() ? QStringList{} : QStringList{QStringLiteral("lectura ") + traza});
    // The removals were compared above, so what is left to check is that the five choices are
    // offered in order.
    if (tipo == Tipo::pregunta) {
        QCOMPARE(etiquetas(e.paso()), detras);
        return;
    }
    QCOMPARE(e.paso().icono, std::optional<QString>(QStringLiteral("person")));
    // The removal tool opens only when something was removed; restoring the background or finding
    // nothing to do leaves the tool as it was.
    QCOMPARE(e.sesion->herramienta(), nombres == QStringList{"Quitar fondo"} ? Herramienta::recorte : Herramienta::tavro);
    if (nombres.isEmpty())
        return;
    // One rebuild, a quarter of a second later; one undo brings every piece back.
    QVERIFY(e.reconstrucciones->isEmpty());
    // The session runs on the virtual clock, so this advance takes no real time. Three pieces
    // changed, and still a single rebuild may come out.
    e.reloj.avanzar(250ms);
    QCOMPARE(e.reconstrucciones->size(), 1);
    QVERIFY(e.sesion->deshacer());
    vaciarCola();
    QCOMPARE(e.sesion->piezas(), lista);
}

// A picture attached to «quita el fondo» is kept with the creation: the downloads cleared, it is
// still behind the person.
void PruebaFormatoFondo::fondoAdjuntoSeConserva()
{
    QTemporaryDir carpeta;
    Galeria galeria(carpeta.filePath(QStringLiteral("Creaciones")));
    // The delay is far longer than the test takes, so it cannot run out while the files are being
    // checked.
    galeria.ponerDemoraSubida(std::chrono::hours(1));
    const QString descargas = carpeta.filePath(QStringLiteral("Descargas"));
    QVERIFY(QDir().mkpath(descargas));
    // The emoji, the space and the accent are there to show that the copy keeps the file name
    // exactly.
    const QString playa = descargas + QStringLiteral("/playa 🏖️ café.jpg");
    QImage imagen(32, 24, QImage::Format_RGB32);
    imagen.fill(QColor(20, 40, 220));
    QVERIFY(imagen.save(playa, "JPG"));
    Escena e(false);
    e.sesion->ponerGaleria(&galeria);
    const QUuid id = QUuid::createUuid();
    // The copy goes into the folder of this creation, so the session needs both the gallery and
    // the id before the request runs.
    e.sesion->ponerCreacionID(id);
    e.sesion->ponerAdjuntosDe({{1, {QUrl::fromLocalFile(playa)}}});
    e.ejecutar(Operacion::fondo, QStringLiteral("quita el fondo y pon esta imagen detrás"));
    QCOMPARE(e.paso().tipo, Tipo::hecho);
    const std::optional<Recorte>& recorte = e.sesion->piezas().first().recorte;
    QVERIFY(recorte && recorte->detras.caso == Recorte::Detras::Caso::imagen);
    const QString guardada = recorte->detras.url.toLocalFile();
    QVERIFY2(guardada.startsWith(galeria.carpeta(id) + QStringLiteral("/imagenes/")), qPrintable(guardada));
    QCOMPARE(QFileInfo(guardada).fileName(), QFileInfo(playa).fileName());
    // With the original gone, an empty list of missing files shows that the session depends on its
    // own copy and not on the download.
    QVERIFY(QDir(descargas).removeRecursively());
    QVERIFY(e.sesion->buscarFaltantes().isEmpty());
}

void PruebaFormatoFondo::estimar_data()
{
    QTest::addColumn<HacerMiniaturas>("miniaturas");
    QTest::addColumn<double>("inicio");  // of the piece asked about
    QTest::addColumn<QString>("color");  // "r g b", or "-" for none

    QTest::newRow("bordes verdes, centro rojo") << HacerMiniaturas([] {
        return QList<Miniatura>{{0, pantalla(16, 16, Qt::green)}};
    }) << 0.0 << "0 1 0";
    // Only row 0 is blue and everything under it is red, so a pure blue answer means that neither
    // the sides nor the body of the picture were mixed in.
    QTest::newRow("siete de ancho: solo las filas de arriba") << HacerMiniaturas([] {
        QImage imagen(7, 16, QImage::Format_RGB32);
        imagen.fill(Qt::red);
        for (int x = 0; x < 7; ++x)
            imagen.setPixelColor(x, 0, Qt::blue);
        return QList<Miniatura>{{0, imagen}};
    }) << 0.0 << "0 0 1";
    // At seven by seven there is no eighth to measure in either direction, so the answer is no
    // colour, the same as for a missing or an empty thumbnail.
    QTest::newRow("siete por siete: nada que medir") << HacerMiniaturas([] {
        return QList<Miniatura>{{0, pantalla(7, 7, Qt::green)}};
    }) << 0.0 << "-";
    QTest::newRow("sin miniaturas") << HacerMiniaturas([] { return QList<Miniatura>{}; }) << 0.0 << "-";
    QTest::newRow("una imagen vacía") << HacerMiniaturas([] { return QList<Miniatura>{{0, QImage()}}; }) << 0.0 << "-";
    // The thumbnail used can be read from its grey: second 12 is painted 120, and 120 / 255 =
    // 0.470588.
    QTest::newRow("pieza en 12,3: la miniatura del segundo 12") << HacerMiniaturas([] { return grises(20); }) << 12.3
                                                              << "0.470588 0.470588 0.470588";
    QTest::newRow("pieza en 0: la primera") << HacerMiniaturas([] { return grises(20); }) << 0.0 << "0 0 0";
    // At 12.92 the thumbnail of second 13 is used, though it lies slightly ahead: 130 / 255 =
    // 0.509804.
    QTest::newRow("pieza en 12,92: la del segundo 13") << HacerMiniaturas([] { return grises(20); }) << 12.92
                                                     << "0.509804 0.509804 0.509804";
}

void PruebaFormatoFondo::estimar()
{
    QFETCH(HacerMiniaturas, miniaturas);
    QFETCH(double, inicio);
    QFETCH(QString, color);

    Escena e(false);
    e.sesion->ponerMiniaturas(miniaturas());
    // This piece is not in the session's list; the estimate needs just its times to choose a
    // thumbnail.
    Pieza pieza;
    pieza.inicio = inicio;
    pieza.fin = inicio + 1;
    const auto escribir = [](const std::optional<ColorRGB>& c) {
        // Pixels are read as single-precision components.
        const auto n = [](double v) { return QString::number(v, 'g', 6); };
        return c ? n(c->r) + u' ' + n(c->g) + u' ' + n(c->b) : QStringLiteral("-");
    };
    QCOMPARE(escribir(e.sesion->estimarColorFondo(pieza)), color);
    // The check without an argument fits only rows that start at 0, because the scene's first
    // piece does.
    if (inicio == 0) {
        // Without a piece, the first piece of the cut list (which starts at 0).
        QCOMPARE(escribir(e.sesion->estimarColorFondo()), color);
    }
}

void PruebaFormatoFondo::estimarOtroEspacio()
{
    // A thumbnail in another colour space is measured in sRGB.
    QImage imagen(16, 16, QImage::Format_RGB32);
    const QColor p3 = QColor::fromRgbF(0.7f, 0.5f, 0.3f);
    imagen.fill(p3);
    // Setting the colour space labels the pixels without converting them, so the stored values
    // stay 0.7, 0.5, 0.3 and take on a different meaning.
    imagen.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    // The expected colour is worked out from the stored pixel and not from p3, so the rounding to
    // eight bits is present on both sides.
    const QColor esperado = QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb).map(
        QColor(imagen.pixel(0, 0)));

    Escena e(false);
    e.sesion->ponerMiniaturas({{0, imagen}});
    const auto c = e.sesion->estimarColorFondo();
    QVERIFY(c);
    QVERIFY(std::abs(c->r - esperado.redF()) < 0.01);
    QVERIFY(std::abs(c->g - esperado.greenF()) < 0.01);
    QVERIFY(std::abs(c->b - esperado.blueF()) < 0.01);
    // Guards against passing by accident: a red still near 0.7 would mean that the pixels were
    // read without conversion.
    QVERIFY(std::abs(c->r - 0.7) > 0.02);

    // Without pieces there is no start time to take a thumbnail from, so no colour comes back.
    e.sesion->ponerPiezas({});
    QVERIFY(!e.sesion->estimarColorFondo());
}

void PruebaFormatoFondo::responderDetras_data()
{
    QTest::addColumn<QString>("clave");
    // Three cases share this column: a file name is picked, an empty string means that the picker
    // was closed, and no value means that the answer must not open a picker at all.
    QTest::addColumn<std::optional<QString>>("elegido");  // the picker's answer; none: not asked
    QTest::addColumn<QString>("quitados");
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("texto");

    // The removal handed over is a default Recorte, which means colour mode with the default
    // green. The rows therefore expect that key whatever goes behind.
    const QString base = QStringLiteral("color clave(0,0.78,0.25) ");
    const auto tres = [](const QString& uno) { return uno + QStringLiteral(" | ") + uno + QStringLiteral(" | ") + uno; };
    QTest::newRow("una imagen") << "imagen" << std::optional<QString>("fondo-playa.jpg")
                                << tres(base + "fondo-playa") << Tipo::hecho
                                << "Quité el fondo (pantalla verde) y puse «fondo-playa» detrás.";
    QTest::newRow("un vídeo") << "video" << std::optional<QString>("olas.mp4") << tres(base + "olas")
                              << Tipo::hecho << "Quité el fondo (pantalla verde) y puse el vídeo «olas» detrás.";
    QTest::newRow("el elector se cierra") << "video" << std::optional<QString>("") << "- | - | -" << Tipo::nada
                                          << "No elegiste nada para poner detrás.";
    QTest::newRow("desenfocado") << "desenfocado" << std::optional<QString>() << tres(base + "Desenfocado")
                                 << Tipo::hecho << "Quité el fondo (pantalla verde) y lo desenfoqué detrás.";
    QTest::newRow("blanco") << "blanco" << std::optional<QString>() << tres(base + "Un color(0.97,0.97,0.97)")
                            << Tipo::hecho << "Quité el fondo (pantalla verde) y puse un color detrás.";
    QTest::newRow("nada") << "nada" << std::optional<QString>() << tres(base + "Nada") << Tipo::hecho
                          << "Quité el fondo (pantalla verde).";
}

void PruebaFormatoFondo::responderDetras()
{
    QFETCH(QString, clave);
    QFETCH(std::optional<QString>, elegido);
    QFETCH(QString, quitados);
    QFETCH(Tipo, tipo);
    QFETCH(QString, texto);

    QList<PedidoArchivos> pedidos;
    // A real file: what goes behind is read whole before it goes in.
    QTemporaryDir carpeta;
    const QString archivo = elegido && !elegido->isEmpty() ? adjuntosReales(carpeta, {*elegido}).first().toLocalFile() : QString();
    // Stands in for the file dialog. It notes what was asked for, so that the title, the file kind
    // and the single choice can be checked, and then returns the prepared file, or an empty list
    // as if the dialog had been closed.
    ponerElector([&](const PedidoArchivos& p) {
        pedidos.append(p);
        return archivo.isEmpty() ? QStringList{} : QStringList{archivo};
    });
    Escena e(false);
    const QList<Pieza> antes = e.sesion->piezas();
    // The second piece is selected, yet the rows expect the removal on all three: the selection
    // does not narrow the answer.
    e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, antes.at(1).id});
    // Asks the question by hand, with one option whose key and label are the same. This reaches
    // the answering code without reading a request first; the function passed in applies the
    // finished removal.
    e.sesion->preguntarEnPaso(1, preguntaDetras, {{clave, clave}},
                              e.sesion->responderDetras(Recorte{}, 1, Operacion::fondo,
                                                        [](EdicionVideo& s, const Recorte& r) {
                                                            s.aplicarQuitarFondo(r, 1, Operacion::fondo);
                                                        }));
    // Calls the stored handler directly, as choosing the option would, and then lets the queued
    // work run.
    e.paso().alElegir(clave);
    vaciarCola();

    QCOMPARE(e.paso().tipo, tipo);
    QCOMPARE(e.paso().texto, texto);
    QCOMPARE(e.paso().icono, std::optional<QString>(QStringLiteral("person")));
    QCOMPARE(escribirQuitados(e.sesion->piezas()), quitados);
    QCOMPARE(pedidos.size(), elegido ? 1 : 0);
    if (elegido) {
        const bool imagen = clave == u"imagen";
        QCOMPARE(pedidos.front().mensaje, imagen ? QStringLiteral("Elige la imagen para poner detrás")
                                                 : QStringLiteral("Elige el vídeo para poner detrás"));
        QCOMPARE(pedidos.front().tipos, QList<TipoArchivo>{imagen ? TipoArchivo::imagen : TipoArchivo::video});
        QVERIFY(!pedidos.front().varios);
    }
    // Closing the picker counts as an answer: the step ends with a reply, and neither the pieces
    // nor the undo names change.
    if (tipo == Tipo::nada) {
        QCOMPARE(e.sesion->piezas(), antes);
        QVERIFY(e.sesion->nombres().isEmpty());
        return;
    }
    QCOMPARE(e.sesion->nombres(), QStringList{QStringLiteral("Quitar fondo")});
    QCOMPARE(e.sesion->herramienta(), Herramienta::recorte);
    // The files are used where they lie.
    if (elegido)
        QCOMPARE(e.sesion->piezas().at(0).recorte->detras.url, QUrl::fromLocalFile(archivo));
}

// The answer to what goes behind changes the pieces there were when it was asked, whatever was
// added or selected meanwhile; with none of them left nothing changes and the step says so.
void PruebaFormatoFondo::detrasParaLasPiezasPedidas_data()
{
    QTest::addColumn<bool>("quitarLasPedidas");
    QTest::addColumn<QList<bool>>("conRecorte");
    QTest::addColumn<Tipo>("tipo");
    QTest::newRow("una parte nueva elegida") << false << QList<bool>{true, true, true, false} << Tipo::hecho;
    QTest::newRow("las pedidas ya no están") << true << QList<bool>{false} << Tipo::nada;
}

void PruebaFormatoFondo::detrasParaLasPiezasPedidas()
{
    QFETCH(bool, quitarLasPedidas);
    QFETCH(QList<bool>, conRecorte);
    QFETCH(Tipo, tipo);
    Escena e(false);
    e.ejecutar(Operacion::fondo, QStringLiteral("quita el fondo"));
    QCOMPARE(e.paso().tipo, Tipo::pregunta);

    // Put back in place of the old list, this is either the three pieces plus a new one, or the
    // new one alone.
    QList<Pieza> lista = quitarLasPedidas ? QList<Pieza>{} : e.sesion->piezas();
    Pieza nueva = lista.isEmpty() ? e.sesion->piezas().constLast() : lista.constLast();
    // The new piece is a copy of the last, so in the first row it shows the same footage, 15 to 20
    // s. Its fresh id is what tells it apart from the piece that was asked about, and it must stay
    // without a removal.
    nueva.id = QUuid::createUuid();
    // Footage the question did not ask about: what it asked about is all gone.
    if (quitarLasPedidas) {
        // Moves the copy past the end of the old pieces and keeps its length: 15 to 20 s becomes
        // 20 to 25 s.
        const double largo = nueva.fin - nueva.inicio;
        nueva.inicio = e.sesion->piezas().constLast().fin;
        nueva.fin = nueva.inicio + largo;
    }
    lista.append(nueva);
    e.sesion->ponerPiezas(lista);
    // Selecting the new piece makes the test fail if the answer follows the current selection
    // instead of the pieces it was asked for.
    e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, nueva.id});
    e.paso().alElegir(QStringLiteral("desenfocado"));
    vaciarCola();

    QList<bool> con;
    for (const Pieza& p : e.sesion->piezas())
        con.append(p.recorte.has_value());
    QCOMPARE(con, conRecorte);
    QCOMPARE(e.paso().tipo, tipo);
    if (tipo == Tipo::nada)
        QCOMPARE(e.paso().texto, QStringLiteral("Las partes a las que iba a quitar el fondo ya no están."));
}

void PruebaFormatoFondo::responderFormato_data()
{
    QTest::addColumn<bool>("foto");
    QTest::addColumn<QString>("formatoAntes");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QStringList>("nombres");
    QTest::addColumn<QString>("recortes");
    QTest::addColumn<int>("reconstrucciones");
    QTest::addColumn<QString>("texto");  // empty: nothing happens

    const QString recortado = QStringLiteral("0.1 0.1 0.5 0.5 | 0.1 0.1 0.5 0.5 | 0.1 0.1 0.5 0.5");
    QTest::newRow("cuadrado") << false << "original" << "cuadrado" << QStringList{"Formato"} << recortado << 1
                              << "Ahora el vídeo es Cuadrado 1:1.";
    // Choosing the format already set still replies and opens the tool, but it adds no undo step
    // and causes no rebuild.
    QTest::newRow("el mismo formato") << false << "vertical" << "vertical" << QStringList{} << recortado << 0
                                      << "Ahora el vídeo es Vertical 9:16.";
    // For a video "original" is only a frame format, so the crops stay. For a photo, in the rows
    // below, it also takes the crop away, as an undo step of its own.
    QTest::newRow("original en un vídeo guarda el recorte") << false << "cuadrado" << "original"
                                                            << QStringList{"Formato"} << recortado << 1
                                                            << "Ahora el vídeo es Original.";
    QTest::newRow("foto original ya original") << true << "original" << "original" << QStringList{"Sin recorte"} << "-"
                                               << 1 << "Ahora la imagen es Original.";
    // Two edits, the format and the crop, must still lead to a single rebuild.
    QTest::newRow("foto de cuadrado a original") << true << "cuadrado" << "original"
                                                 << QStringList{"Formato", "Sin recorte"} << "-" << 1
                                                 << "Ahora la imagen es Original.";
    QTest::newRow("clave desconocida") << false << "original" << "panoramico" << QStringList{} << recortado << 0 << "";
}

void PruebaFormatoFondo::responderFormato()
{
    QFETCH(bool, foto);
    QFETCH(QString, formatoAntes);
    QFETCH(QString, clave);
    QFETCH(QStringList, nombres);
    QFETCH(QString, recortes);
    QFETCH(int, reconstrucciones);
    QFETCH(QString, texto);

    Escena e(foto);
    e.recortarTodo({0.1, 0.1, 0.5, 0.5});
    AjustesVideo a;
    // The value is used without a check, so formatoAntes has to be a valid format in every row;
    // the clave column may hold an unknown one.
    a.formato = *desdeValorCrudo<AjustesVideo::Formato>(formatoAntes);
    e.sesion->ponerAjustes(a);
    const QList<Pieza> antes = e.sesion->piezas();
    e.sesion->preguntarEnPaso(1, preguntaForma, {{clave, clave}}, e.sesion->responderFormato(1, Operacion::formato));
    e.paso().alElegir(clave);
    vaciarCola();

    QCOMPARE(e.sesion->nombres(), nombres);
    QCOMPARE(escribirRecortes(e.sesion->piezas()), recortes);
    // The rebuild is due a quarter of a second after the change. Counting earlier would give 0
    // even in the rows that expect 1.
    e.reloj.avanzar(250ms);
    QCOMPARE(e.reconstrucciones->size(), reconstrucciones);
    // An unknown key is ignored entirely: the step is still thinking, and neither the settings nor
    // the tool move.
    if (texto.isEmpty()) {
        QCOMPARE(e.paso().tipo, Tipo::pensando);
        QCOMPARE(e.sesion->ajustes(), a);
        QCOMPARE(e.sesion->herramienta(), Herramienta::tavro);
        return;
    }
    QCOMPARE(e.paso().tipo, Tipo::hecho);
    QCOMPARE(e.paso().texto, texto);
    QCOMPARE(e.paso().icono, std::optional<QString>(QStringLiteral("crop")));
    QCOMPARE(valorCrudo(e.sesion->ajustes().formato), clave);
    QCOMPARE(e.sesion->herramienta(), Herramienta::formato);
    // Each step undone in turn: first the crops, then the format.
    for (qsizetype i = nombres.size(); i > 0; --i)
        QVERIFY(e.sesion->deshacer());
    vaciarCola();
    QCOMPARE(e.sesion->piezas(), antes);
    QCOMPARE(e.sesion->ajustes(), a);
}

void PruebaFormatoFondo::transiciones_data()
{
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<std::optional<Transicion>>("transicion");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QStringList>("nombres");

    // In this notation a mark after a piece stands for its transition. The first piece keeps the
    // "~" it had, because a new transition is given only from the second piece on; the other two
    // change to black.
    QTest::newRow("negro en tres") << "0-4~ 6-12 15-20~" << std::optional(Transicion::negro) << "0-4~ 6-12! 15-20!"
                                   << QStringList{"Transiciones"};
    QTest::newRow("quitar en tres") << "0-4 6-12~ 15-20!" << std::optional<Transicion>() << "0-4 6-12 15-20"
                                    << QStringList{"Quitar transiciones"};
    // A single piece has no join, so nothing changes and no undo step is added.
    QTest::newRow("una sola pieza") << "0-4" << std::optional(Transicion::disolver) << "0-4" << QStringList{};
}

void PruebaFormatoFondo::transiciones()
{
    QFETCH(QString, piezas);
    QFETCH(std::optional<Transicion>, transicion);
    QFETCH(QString, esperado);
    QFETCH(QStringList, nombres);

    EscenaSesion e({20}, piezas);
    QList<Pieza> lista = e.sesion->piezas();
    // The durations are given one known value, to check that setting or removing a transition
    // leaves them alone.
    for (Pieza& p : lista)
        p.duracionTransicion = 0.8;
    e.sesion->ponerPiezas(lista);
    e.sesion->ponerTransiciones(transicion);
    QCOMPARE(e.piezas(), esperado);
    QCOMPARE(e.sesion->nombres(), nombres);
    for (const Pieza& p : e.sesion->piezas())
        QCOMPARE(p.duracionTransicion, 0.8);
    if (!nombres.isEmpty()) {
        // One undo brings every transition back at once.
        QVERIFY(e.sesion->deshacer());
        QCOMPARE(e.piezas(), piezas);
        // Redo must give the same result as the edit itself. It also leaves the session in the
        // edited state for the rebuild check below.
        e.sesion->rehacer();
        QCOMPARE(e.piezas(), esperado);
    }
    // The rebuild follows in a turn of its own.
    QVERIFY(e.reconstrucciones->isEmpty());
    vaciarCola();
    QCOMPARE(e.reconstrucciones->isEmpty(), nombres.isEmpty());
}

void PruebaFormatoFondo::pedir_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QStringList>("adjuntos");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("traza");
    QTest::addColumn<QString>("cambio");  // the edit, as the row writes it
    QTest::addColumn<QString>("operacion");

    QTest::newRow("formato") << "Hazlo vertical sin barras a 60 fps" << QStringList{}
                             << "Ahora el vídeo es Vertical 9:16 (1080×1920), llenando el cuadro."
                             << "Formato: Vertical 9:16 · Llenar, recortando · fondo Negro · 60 fps"
                             << "vertical llenar negro 60" << "formato";
    // No thumbnails are set in this scene, so the key is the default green, 0,198,63 in the trace,
    // with the attached picture behind.
    QTest::newRow("fondo") << "Quita el fondo verde y pon detrás esta foto" << QStringList{"playa.png"}
                           << "Quité el fondo (pantalla verde) y puse «playa» detrás."
                           << "Quitar fondo: Pantalla verde · color 0,198,63 · detrás: playa"
                           << "color clave(0,0.78,0.25) playa" << "fondo";
    QTest::newRow("efecto") << "Más brillo y menos saturación" << QStringList{} << "Subí el brillo y bajé la saturación."
                            << "Efecto: Subí el brillo · Bajé la saturación (en todo el vídeo)" << "0.15 0.7"
                            << "efecto";
}

// The whole road: the request is read, routed to its case, and ends with the reply, trace and edit.
void PruebaFormatoFondo::pedir()
{
    QFETCH(QString, pedido);
    QFETCH(QStringList, adjuntos);
    QFETCH(QString, texto);
    QFETCH(QString, traza);
    QFETCH(QString, cambio);
    QFETCH(QString, operacion);

    // The rules are shared by the whole process. Loading the built-in set keeps the routing
    // independent of whatever was loaded earlier.
    ReglasVideo::compartida().ponerDatos(ReglasVideo::Datos::fabrica());
    Escena e(false);
    // A single piece is enough to read the edit back. The steps and records that the scene came
    // with are cleared, so the request becomes the first step and index 0 below refers to it.
    e.sesion->ponerPiezas(leerPiezas(QStringLiteral("0-20")));
    e.sesion->ponerPasos({});
    e.sesion->ponerRegistros({});
    e.sesion->ponerUrl(QUrl::fromLocalFile(QStringLiteral("/videos/playa.mp4")));
    e.sesion->ponerEstado(EdicionVideo::Estado::listo());
    e.sesion->ponerVisible(true);
    QTemporaryDir carpeta;
    e.sesion->pedir(pedido, adjuntosReales(carpeta, adjuntos));

    // The step is created as thinking and changes once the request has been read, routed and
    // carried out, so the test polls it for up to 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(e.sesion->pasos().at(0).tipo != Tipo::pensando, 20000);
    const EdicionVideo::Paso& paso = e.sesion->pasos().at(0);
    QCOMPARE(paso.tipo, Tipo::hecho);
    QCOMPARE(paso.texto, texto);
    QCOMPARE(e.sesion->operacionDe().value(0), operacion);
    // Other traces may be in the record on this longer path, so it is enough that the reading is
    // among them; on failure the whole list is printed.
    QVERIFY2(trazasDe(e.sesion->registros().value(0)).contains(QStringLiteral("lectura ") + traza),
             qPrintable(trazasDe(e.sesion->registros().value(0)).join(QStringLiteral(" | "))));
    const Pieza& p = e.sesion->piezas().at(0);
    // Picks what to write out by the operation: the settings for a format, the removal for a
    // background, and otherwise brightness and saturation, as in "0.15 0.7".
    const QString hecho = operacion == u"formato" ? escribirAjustes(e.sesion->ajustes())
                        : operacion == u"fondo"   ? escribirQuitados({p})
                                                  : numero(p.color.brillo) + u' ' + numero(p.color.saturacion);
    QCOMPARE(hecho, cambio);
}

void PruebaFormatoFondo::fondoAzulEscrito_data()
{
    QTest::addColumn<QStringList>("antes");   // requests typed first, each answered "Nada" when asked
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<bool>("preguntaTavro");  // no keyword: the service names the operation

    QTest::newRow("quitar y poner azul") << QStringList{} << "quita el fondo y pon un fondo azul" << false;
    // On its own, "pon un fondo azul" has no keyword that settles the operation, so the service is
    // asked. The next row says the same after "quitale el fondo", which is enough to decide
    // without it.
    QTest::newRow("azul tras quitarlo") << QStringList{"quita el fondo"} << "pon un fondo azul" << true;
    QTest::newRow("azul tras quitarlo, en una frase") << QStringList{"quita el fondo"} << "quitale el fondo y ponle un fondo azul"
                                                      << false;
}

// Typed into the editor's request box and sent with Return: blue goes behind the person at once.
void PruebaFormatoFondo::fondoAzulEscrito()
{
    QFETCH(QStringList, antes);
    QFETCH(QString, pedido);
    QFETCH(bool, preguntaTavro);

    ServicioFalso servicio;
    // The fake service gives the same answer to each request: background at 0.92 against effect at
    // 0.05, so the choice is clear.
    servicio.responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
        const QJsonObject q{{QStringLiteral("probabilities"), QJsonObject{{QStringLiteral("fondo"), 0.92},
                                                                          {QStringLiteral("efecto"), 0.05}}},
                            {QStringLiteral("confidence"), 0.95}};
        return ServicioFalso::json(QJsonObject{{QStringLiteral("answers"), QJsonObject{{QStringLiteral("q"), q}}}});
    });
    ReglasVideo::compartida().ponerDatos(ReglasVideo::Datos::fabrica());
    QTemporaryDir carpeta;
    RelojVirtual reloj;
    Galeria galeria(carpeta.path());
    VistaVideo::Entrada entrada;
    entrada.activa = [] { return true; };
    entrada.llave = [] { return std::optional<QString>(QStringLiteral("tv_llave")); };
    // The window must be declared before the view. The view is a local object and also a child of
    // the window, so it has to be destroyed first; in the other order the window would try to
    // delete it. The clock and the gallery come earlier for the same reason: the view holds
    // pointers to them.
    QWidget ventana;
    ventana.resize(1300, 860);
    VistaVideo vista(std::move(entrada), VistaVideo::Opciones{&reloj, &galeria, new ReproductorFalso}, &ventana);
    vista.resize(1300, 860);
    EdicionVideo& sesion = *vista.edicion();
    sesion.ponerFuentes(crearFuentes({20}));
    sesion.ponerDuracion(20);
    // Two pieces, which is why the removals below are written twice.
    sesion.ponerPiezas(leerPiezas(QStringLiteral("0-8 8-20")));
    sesion.ponerUrl(QUrl::fromLocalFile(QStringLiteral("/videos/playa.mp4")));
    sesion.ponerEstado(EdicionVideo::Estado::listo());
    auto* tarjeta = new Panel(16);
    auto* panel = new PanelTavro(vista);
    tarjeta->disposicion()->addWidget(panel);
    vista.ponerInspector(tarjeta);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    // Types into the box key by key and sends with Return, so the request goes in through the same
    // events as a user's.
    const auto escribir = [&](const QString& texto) {
        panel->caja()->setFocus();
        QTest::keyClicks(panel->caja(), texto);
        QTest::keyClick(panel->caja(), Qt::Key_Return);
    };
    for (const QString& primero : std::as_const(antes)) {
        escribir(primero);
        // An empty list is ruled out first, because last() on it is not allowed.
        QTRY_VERIFY_WITH_TIMEOUT(!sesion.pasos().isEmpty() && sesion.pasos().last().tipo == Tipo::pregunta, 20000);
        QCOMPARE(sesion.pasos().last().texto, preguntaDetras);
        FilaPaso* fila = panel->filas().last();
        // The row may get its buttons after the step has changed, so their number is waited for
        // before the last one is used.
        QTRY_COMPARE(fila->opciones().size(), 5);
        BotonTavro* nada = fila->opciones().last();
        QCOMPARE(nada->etiqueta().texto, std::optional<QString>(QStringLiteral("Nada")));
        QTest::mouseClick(nada, Qt::LeftButton, {}, nada->rect().center());
        QTRY_COMPARE(sesion.pasos().last().tipo, Tipo::hecho);
        // Choosing "Nada" still removes the background: both pieces keep their person, with
        // nothing behind. The request under test starts from this state.
        QCOMPARE(escribirQuitados(sesion.piezas()), QStringLiteral("persona clave(0,0.78,0.25) Nada | persona clave(0,0.78,0.25) Nada"));
    }
    const qsizetype pasos = sesion.pasos().size();
    escribir(pedido);
    // Waits for the new step to appear first. Otherwise last() could still be the earlier step,
    // which is already done, and the next wait would end at once.
    QTRY_COMPARE(sesion.pasos().size(), pasos + 1);
    QTRY_VERIFY_WITH_TIMEOUT(sesion.pasos().last().tipo != Tipo::pensando, 20000);

    const EdicionVideo::Paso& paso = sesion.pasos().last();
    QCOMPARE(paso.pedido, pedido);
    QCOMPARE(paso.texto, QStringLiteral("Quité el fondo (automático) y puse un color detrás."));
    QCOMPARE(paso.tipo, Tipo::hecho);
    QVERIFY(paso.opciones.isEmpty());
    // The person stays cut out, as a person: blue goes behind, nothing blue is keyed out.
    const QString azul = QStringLiteral("persona clave(0,0.78,0.25) Un color(0.27,0.37,0.85)");
    QCOMPARE(escribirQuitados(sesion.piezas()), azul + QStringLiteral(" | ") + azul);
    // Checks how the operation was found: a request must have reached the service exactly when the
    // words did not settle it.
    QCOMPARE(servicio.ultima(QStringLiteral("POST"), QStringLiteral("/v1/decide")).has_value(), preguntaTavro);
}

// The editor tests open real widgets, so this one needs the full application object. The
// definitions below it belong to slots already declared in the class.
QTEST_MAIN(PruebaFormatoFondo)
#include "PruebaFormatoFondo.moc"

// Keeping only the person leaves the frame whole where nobody is: the reply says which parts the
// frame analysis saw nobody in. Pieces 0–4, 6–12 and 15–20 s (a photo: 0–4 s).
void PruebaFormatoFondo::sinPersonas_data()
{
    QTest::addColumn<bool>("foto");
    QTest::addColumn<QString>("gente");  // each half second of the source: 'x' someone seen, '.' nobody; empty: not looked at yet
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("texto");

    const QString hecho = QStringLiteral("Quité el fondo (automático) y lo desenfoqué detrás.");
    // Forty samples, half a second apart, cover the 20 s source.
    const QString todo(40, u'x');
    const QString nada(40, u'.');
    QTest::newRow("gente en todas") << false << todo << "desenfoca el fondo" << hecho;
    QTest::newRow("nadie en ninguna") << false << nada << "desenfoca el fondo"
                                      << hecho + " No veo a ninguna persona en estas partes, así que se verán enteras.";
    // Someone until 12 s only: the last piece is empty.
    QTest::newRow("nadie en la ultima") << false << QString(24, u'x') + QString(16, u'.') << "desenfoca el fondo"
                                        << hecho + " En una de las partes no veo a ninguna persona: esa se verá entera.";
    // Someone only between 4 and 6 s, where no piece is.
    QTest::newRow("solo entre partes") << false << QString(8, u'.') + QString(4, u'x') + QString(28, u'.')
                                       << "desenfoca el fondo"
                                       << hecho + " No veo a ninguna persona en estas partes, así que se verán enteras.";
    // With no analysis yet, nothing is known about people, so the reply must not claim that nobody
    // is there.
    QTest::newRow("sin mirar todavia") << false << QString() << "desenfoca el fondo" << hecho;
    QTest::newRow("foto sin nadie") << true << QString(8, u'.') << "desenfoca el fondo"
                                    << hecho + " No veo a ninguna persona en esta parte, así que se verá entera.";
    // A green screen removes its colour, people or not.
    QTest::newRow("pantalla verde") << false << nada << "quita la pantalla verde y ponle detrás rojo"
                                    << "Quité el fondo (pantalla verde) y puse un color detrás.";
}

void PruebaFormatoFondo::sinPersonas()
{
    QFETCH(bool, foto);
    QFETCH(QString, gente);
    QFETCH(QString, pedido);
    QFETCH(QString, texto);

    Escena e(foto);
    QList<Mirada> miradas;
    for (qsizetype i = 0; i < gente.size(); ++i) {
        Mirada m;
        // Index i stands for i × 0.5 s, so character 24 is the frame at 12 s. The two people set
        // for an 'x' are simply more than none.
        m.t = i * 0.5;
        m.personas = gente[i] == u'x' ? 2 : 0;
        miradas.append(m);
    }
    // The analysis has to be in the session before the request runs, since the reply is written
    // from it.
    e.sesion->ponerMiradas(miradas);
    e.ejecutar(Operacion::fondo, pedido);
    QCOMPARE(e.paso().tipo, Tipo::hecho);
    QCOMPARE(e.paso().texto, texto);
}
