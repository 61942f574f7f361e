/*
 * Runs typed Spanish requests against an editing session and checks the texts, stickers, images
 * and drawings they add or remove. The tests are table-driven: a row gives the words and the
 * scene, and the resulting overlays are written as one line of text and compared with the row's.
 * They go from the inside out: first where a request falls in time, then how its words style a
 * text, then a whole operation run by name, and last a request that has to choose its own
 * operation. The file picker and the editing rules are process-wide, so tests install their own
 * picker and the rules are reset before each row. The last test covers a session that changes or
 * disappears while the picker is open.
 */
#include "SesionDePrueba.h"
#include "design/ElegirArchivos.h"
#include "support/Esperar.h"
#include "support/FotoPrueba.h"
#include "support/ReglasPrueba.h"
#include "support/ServicioFalso.h"
#include "video/model/Casos.h"
#include "video/model/Superpuesto.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/ReglasVideo.h"

#include <QList>
#include <QStringList>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include <limits>
#include <memory>
#include <optional>

using Operacion = EdicionVideo::Operacion;
using Tipo = EdicionVideo::Paso::Tipo;
using Parte = EdicionVideo::Parte;

// Lets both types be used as columns in addColumn and QFETCH. The macro specialises a Qt template,
// so it has to stay at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Operacion)
Q_DECLARE_METATYPE(Tipo)

namespace {

// Used as a playhead position. Every comparison with it is false, so a plain range check does not
// catch it; the row that uses it expects a start at 0.
constexpr double noNumero = std::numeric_limits<double>::quiet_NaN();

// The brush colour of the scenes: a drawing in it is told apart from one in a named colour.
const ColorRGB pincel{0.1, 0.2, 0.3};

// Six significant digits without trailing zeros: 7.0 gives "7", and a sum that lands a hair off
// 4.8 still gives "4.8". Expected strings in the rows depend on this form.
QString numero(double v)
{
    return QString::number(v, 'g', 6);
}

// A colour by its name: a palette colour, the brush's, else its components.
QString nombrarColor(const ColorRGB& color)
{
    // Checked before the palette, so the brush colour is reported as "pincel" whatever the palette
    // holds.
    if (color == pincel)
        return QStringLiteral("pincel");
    // The first palette entry that matches gives the name. A colour that matches none falls
    // through to its three components, which makes an unexpected colour readable in a failed
    // comparison.
    for (ColorTexto c : todosLosCasos<ColorTexto>())
        if (color == EdicionVideo::convertirColorTexto(c))
            return valorCrudo(c);
    return numero(color.r) + u',' + numero(color.g) + u',' + numero(color.b);
}

// "texto «Hola» 7-10 @0.5,0.8 ×0.07 blanco aparecer": an own colour by its name, "a mano" and
// "sin fondo" when they hold, the exit after a slash when it differs; a stroke gives its brush,
// ends, width and colour.
QString escribirSuperpuesto(const Superpuesto& s)
{
    QString tipo;
    // The switch has no default: a kind without a case here would leave the first word empty and
    // the line would begin with its times.
    switch (s.tipo.caso) {
    case Superpuesto::Tipo::Caso::texto: tipo = QStringLiteral("texto «") + s.tipo.texto + u'»'; break;
    case Superpuesto::Tipo::Caso::estampa: tipo = QStringLiteral("estampa ") + s.tipo.texto; break;
    case Superpuesto::Tipo::Caso::imagen: tipo = QStringLiteral("imagen ") + s.tipo.url.toLocalFile(); break;
    // The braces give the case its own scope, which the variables declared in it need because
    // another label could otherwise jump past them.
    case Superpuesto::Tipo::Caso::trazo: {
        const Trazo& t = s.tipo.trazo;
        QStringList puntos;
        for (const Trazo::Punto& p : t.puntos)
            puntos.append(numero(p.x) + u',' + numero(p.y));
        // Ends are joined with '>', as in "trazo elipse 0.3,0.35>0.7,0.65 grosor 0.012 rojo". The
        // stroke's own colour goes here, apart from the overlay's colour, which is still written
        // further on; that is why a red circle's line also says "blanco".
        tipo = QStringLiteral("trazo ") + valorCrudo(t.pincel) + u' ' + puntos.join(u'>') + QStringLiteral(" grosor ")
             + numero(t.grosor) + u' ' + nombrarColor(t.color);
        break;
    }
    }
    // An own colour replaces the palette one in the output, so a line never shows both.
    const QString color = s.colorPropio ? nombrarColor(*s.colorPropio) : valorCrudo(s.color);
    QString texto = tipo + u' ' + numero(s.inicio) + u'-' + numero(s.fin) + QStringLiteral(" @") + numero(s.x) + u','
                  + numero(s.y) + QStringLiteral(" ×") + numero(s.escala) + u' ' + color;
    if (s.aMano)
        texto += QStringLiteral(" a mano");
    if (!s.fondo)
        texto += QStringLiteral(" sin fondo");
    texto += u' ' + valorCrudo(s.entrada);
    // One word means the same animation on the way in and out: "aparecer" stands for both,
    // "crecer/aparecer" for two different ones.
    if (s.salida != s.entrada)
        texto += u'/' + valorCrudo(s.salida);
    return texto;
}

// Keeps the list order, so a comparison also checks where a new overlay was inserted. An empty
// list gives an empty string, which is what rows without overlays expect.
QString escribirSuperpuestos(const QList<Superpuesto>& lista)
{
    QStringList partes;
    for (const Superpuesto& s : lista)
        partes.append(escribirSuperpuesto(s));
    return partes.join(QStringLiteral(" | "));
}

// Sets only kind, times and height; the rest keeps the defaults of Superpuesto. In the written
// form those show as x 0.5, ×0.08, blanco and aparecer, so an overlay made here can be told from a
// requested text, which gets ×0.07.
Superpuesto crear(Superpuesto::Tipo tipo, double inicio, double fin, double y = 0.8)
{
    Superpuesto s;
    s.tipo = std::move(tipo);
    s.inicio = inicio;
    s.fin = fin;
    s.y = y;
    return s;
}

// Overlays already in the edit before a request.
QList<Superpuesto> previos(const QString& nombre)
{
    // Texts and stickers alternate, so removing one kind has to skip over the other and keep the
    // order of what is left. The strings in pedidos_data repeat these values and must change with
    // them.
    if (nombre == u"varios")
        return {crear(Superpuesto::Tipo::deTexto(QStringLiteral("Hola")), 0, 3),
                crear(Superpuesto::Tipo::deEstampa(QStringLiteral("🔥")), 5, 8),
                crear(Superpuesto::Tipo::deTexto(QStringLiteral("Chao")), 10, 13),
                crear(Superpuesto::Tipo::deEstampa(QStringLiteral("⭐")), 12, 15)};
    // An earlier subtitle of the first sentence, and one the user moved to another time.
    if (nombre == u"subtitulos")
        return {crear(Superpuesto::Tipo::deTexto(QStringLiteral("hola a todos")), 0.3, 2, 0.86),
                crear(Superpuesto::Tipo::deTexto(QStringLiteral("hola a todos")), 1, 3, 0.86)};
    // Any other name, the empty one included, means an edit without overlays.
    return {};
}

// Returns only the lines of kind lectura, in the order recorded. A record that is not found gives
// an empty list, the same as a record without such lines.
QStringList lecturasDe(const QUuid& registro)
{
    QStringList lineas;
    if (const Bitacora::Registro* r = Bitacora::compartida().buscarRegistro(registro))
        for (const Bitacora::Traza& t : r->trazas)
            if (t.tipo == Bitacora::Traza::Tipo::lectura)
                lineas << t.texto;
    return lineas;
}

// A 20 s video, or a photo, with five spoken parts: two short sentences, one near the end.
struct Escena : EscenaSesion {
    // The first argument to the base is the source length in seconds, 4 for a photo and 20 for a
    // video; piezas says which spans of it the edit keeps.
    explicit Escena(const QString& piezas = QStringLiteral("0-20"), bool foto = false)
        : EscenaSesion({foto ? 4.0 : 20.0}, piezas)
    {
        sesion->ponerEsImagen(foto);
        sesion->ponerColorPincel(pincel);
        // A photo gets no parts, so asking for subtitles on one finds nothing to write. In the
        // video, p2 has no text, so the uncut scene yields four subtitles, not five. With pieces
        // "0-5 10-20" p4 is cut out and p5 moves from 19.7 to 14.7, because five seconds before it
        // are gone.
        if (!foto)
            sesion->ponerPartes({{"p1", 0, 2, "hola a todos", false},
                                 {"p2", 2, 4, {}, true},
                                 {"p3", 4, 4.5, "sí", false},
                                 {"p4", 6, 10, "esto es la playa", false},
                                 {"p5", 19.7, 20, "adiós", false}});
    }
};

} // namespace

// QtTest creates one object and runs the slots in the order declared, so the fake service is
// shared by all the rows and has to be emptied between them.
class PruebaTextos : public QObject {
    Q_OBJECT

    std::unique_ptr<ServicioFalso> servicio_;

private slots:
    // Runs once, before the first init(), which already uses servicio_. If a picture cannot be
    // written, the QVERIFY fails and QtTest runs none of the tests.
    void initTestCase()
    {
        servicio_ = std::make_unique<ServicioFalso>();
        nombrarPasosConReglas();
        // Pictures are read before they go in: the rows' files are real ones.
        for (const char* nombre : {"a.png", "b.jpg", "logo.png"})
            QVERIFY(escribirFotoPrueba(QStringLiteral("/tmp/tavro-prueba-fotos/") + QLatin1String(nombre)));
    }
    // Replaces the process-wide hooks with empty ones. This also covers a test that returned early
    // on a failed check and left its picker installed.
    void cleanupTestCase()
    {
        usarNombresDeReglas({});
        ponerElector({});
    }
    // Runs before every data row, not just before every test, so neither canned answers nor
    // changed rules pass from one row to the next.
    void init()
    {
        servicio_->limpiar();
        ReglasVideo::compartida().ponerDatos(ReglasVideo::Datos::fabrica());
    }

    // QtTest pairs a slot with the one named the same plus _data and calls that first to fill the
    // table; renaming one means renaming both.
    void situar_data();
    void situar();
    void titulo_data();
    void titulo();
    void pedidos_data();
    void pedidos();
    void porPedir_data();
    void porPedir();
    void imagenTrasElSelector_data();
    void imagenTrasElSelector();
};

// Expected start and length are in seconds of the edited video, not of the source. When the
// request names no length, these rows expect 3 s, shortened where the video ends sooner.
void PruebaTextos::situar_data()
{
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<double>("cabezal");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<double>("inicio");
    QTest::addColumn<double>("largo");

    const QString veinte = QStringLiteral("0-20");
    // Typed times are read off the player: 0:10 is where the video on screen is at 0:10.
    QTest::newRow("rango tras quitar el principio") << "5-20" << 0.0 << "pon un texto del 0:10 al 0:12" << 10.0 << 2.0;
    // The comma is a decimal mark, so the span asked for is only 0.2 s; it is lengthened to the
    // minimum of 0.5 s and its start stays at 3.
    QTest::newRow("rango corto llega a medio segundo") << veinte << 0.0 << "pon un texto del 3 al 3,2" << 3.0 << 0.5;
    // The playhead is at 9 to show that a time named in the words wins over it.
    QTest::newRow("los primeros segundos") << veinte << 9.0 << "pon un texto los primeros 4 segundos" << 0.0 << 4.0;
    QTest::newRow("la primera mitad") << "0-30" << 9.0 << "pon un texto en la primera mitad" << 0.0 << 15.0;
    // The second piece runs from 10 to 20, so both its start and its full length of 10 are used.
    QTest::newRow("segunda division") << "0-10 10-20* 20-30*" << 0.0 << "pon un texto en la segunda parte" << 10.0
                                      << 10.0;
    // A stated duration replaces the length of the piece but not its start: 10 and 3 instead of 10
    // and 10.
    QTest::newRow("segunda division con duracion") << "0-10 10-20* 20-30*" << 0.0
                                                   << "pon un texto en la segunda parte durante 3 segundos" << 10.0
                                                   << 3.0;
    // With one division the ordinal names nothing: the playhead decides.
    QTest::newRow("una sola division") << "0-30" << 4.0 << "pon un texto en la segunda parte" << 4.0 << 3.0;
    QTest::newRow("al principio") << veinte << 9.0 << "pon un texto al principio" << 0.0 << 3.0;
    // The usual 3 s do not fit in a 2 s video, so the length drops to 2 and the start stays at 0.
    QTest::newRow("al principio de un video corto") << "0-2" << 0.0 << "pon un texto al principio" << 0.0 << 2.0;
    // Counted back from the end: 20 - 5 = 15.
    QTest::newRow("al final durante 5 segundos") << veinte << 0.0 << "pon un texto al final durante 5 segundos"
                                                 << 15.0 << 5.0;
    // The span is centred, not started, at the middle: (20 - 3) / 2 = 8.5.
    QTest::newRow("en medio") << veinte << 0.0 << "pon un texto en medio" << 8.5 << 3.0;
    QTest::newRow("siempre") << veinte << 7.0 << "pon un texto siempre" << 0.0 << 20.0;
    // The whole video is what remains after the cut, 5 + 10 = 15, not the 20 s of the source.
    QTest::newRow("todo el vídeo tras un corte") << "0-5 10-20" << 7.0 << "pon un texto en todo el vídeo" << 0.0
                                                 << 15.0;
    // Both words match, and only one can decide: the result is the usual 3 s at the start, not the
    // whole video.
    QTest::newRow("principio gana a final") << veinte << 7.0 << "pon un texto del principio al final" << 0.0 << 3.0;
    QTest::newRow("cabezal") << veinte << 7.0 << "pon un texto" << 7.0 << 3.0;
    // 19 + 3 would pass the end at 20, so the length is cut to 1. Here the start does not move,
    // unlike in the next row, where less than half a second would be left.
    QTest::newRow("cabezal cerca del final") << veinte << 19.0 << "pon un texto" << 19.0 << 1.0;
    // Playback stops at the end: the span still shows for its last half second.
    QTest::newRow("cabezal en el final") << veinte << 20.0 << "pon un texto" << 19.5 << 0.5;
    // A playhead beyond the end is treated as the end itself: 20 - 0.5 = 19.5.
    QTest::newRow("cabezal pasado el final") << veinte << 25.0 << "pon un texto" << 19.5 << 0.5;
    QTest::newRow("cabezal no numerico") << veinte << noNumero << "pon un texto" << 0.0 << 3.0;
    QTest::newRow("cabezal negativo") << veinte << -2.0 << "pon un texto" << 0.0 << 3.0;
    // With nothing in the video the half-second minimum does not apply: start and length are both
    // 0.
    QTest::newRow("video vacio") << "" << 3.0 << "pon un texto" << 0.0 << 0.0;
}

void PruebaTextos::situar()
{
    QFETCH(QString, piezas);
    QFETCH(double, cabezal);
    QFETCH(QString, pedido);
    QFETCH(double, inicio);
    QFETCH(double, largo);

    // Finds how far into the source the pieces reach. It is the largest end, so it works in
    // whatever order the pieces come, and it stays 0 when there are none.
    double total = 0;
    for (const auto& p : leerPiezas(piezas))
        total = std::max(total, p.fin);
    Escena e(piezas);
    // Replaces the 20 s source that Escena sets up, since a row such as "0-30" reaches past it.
    // The source is 30 s there, and 20 s for "0-2" or an empty edit. The duration below has to
    // agree with it.
    e.sesion->ponerFuentes(crearFuentes({std::max(total, 20.0)}));
    e.sesion->ponerDuracion(std::max(total, 20.0));
    // The session asks for the playhead through a callback, so the row's number, even one out of
    // range, reaches the code that must bring it into range.
    e.sesion->ponerReproductor([cabezal] { return cabezal; });

    const auto [a, l] = e.sesion->situarPedido(pedido);
    // QCOMPARE allows a tiny relative difference between doubles, but none around zero: where a
    // row expects 0 the result must be exactly 0.
    QCOMPARE(a, inicio);
    QCOMPARE(l, largo);
}

// The expected text begins at the '@', because titulo() adds the part that does not vary.
void PruebaTextos::titulo_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("esperado");

    // The text defaults first: low on the frame, small, with a box.
    QTest::newRow("nada") << "pon un texto que diga hola" << "@0.5,0.8 ×0.07 blanco aparecer";
    // "subtítulo" contains "título", yet it must not be styled as one: it is smaller (0.05, not
    // 0.11) and keeps its box.
    QTest::newRow("subtitulo arriba") << "pon un subtítulo arriba" << "@0.5,0.14 ×0.05 blanco aparecer";
    // "grande" changes nothing here: the result equals that of the plain title in the next row.
    QTest::newRow("titulo grande") << "un título grande" << "@0.5,0.5 ×0.11 blanco sin fondo crecer/aparecer";
    QTest::newRow("Título con mayúscula") << "Título: Mi viaje" << "@0.5,0.5 ×0.11 blanco sin fondo crecer/aparecer";
    QTest::newRow("texto abajo") << "texto abajo" << "@0.5,0.86 ×0.07 blanco aparecer";
    // Written without the accent, the word still counts as a title.
    QTest::newRow("titulo al centro") << "un titulo al centro" << "@0.5,0.5 ×0.11 blanco sin fondo crecer/aparecer";
    // The words are matched, not understood: the answer is the same as for "arriba" alone, at
    // 0.14.
    QTest::newRow("arriba gana a abajo") << "texto arriba y no abajo" << "@0.5,0.14 ×0.07 blanco aparecer";
}

void PruebaTextos::titulo()
{
    QFETCH(QString, pedido);
    QFETCH(QString, esperado);

    // The span 0-3 and the text "x" are fixed, and the comparison below includes them, so it also
    // checks that the styling leaves both alone.
    Superpuesto s = crear(Superpuesto::Tipo::deTexto(QStringLiteral("x")), 0, 3);
    // Starts from 0.07, the size a plain text has in the requests below, instead of the 0.08 left
    // by crear().
    s.escala = 0.07;
    EdicionVideo::colocarTituloSegunPalabras(s, pedido);
    QCOMPARE(escribirSuperpuesto(s), QStringLiteral("texto «x» 0-3 ") + esperado);
}

// These rows name the operation themselves, so they check what it does with the words and not how
// the words lead to it; porPedir covers that.
void PruebaTextos::pedidos_data()
{
    QTest::addColumn<Operacion>("operacion");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<bool>("foto");
    QTest::addColumn<double>("cabezal");
    QTest::addColumn<QString>("antes");        // the overlays already there
    // Matched against the overlay's label; an empty value leaves the selection as the scene made
    // it.
    QTest::addColumn<QString>("elegido");      // the label of the selected overlay
    QTest::addColumn<QStringList>("adjuntos");
    QTest::addColumn<QStringList>("elegidos"); // what the file picker answers; not asked when empty
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("superpuestos"); // all of them afterwards
    QTest::addColumn<QString>("herramienta");
    // Empty means the request must leave the range 1-4 that pedidos() marks beforehand. Marks
    // follow the speech and not the overlay: the subtitle "sí" lasts 4-4.8, but its mark is 4-4.5.
    QTest::addColumn<QString>("marcas");
    QTest::addColumn<QStringList>("lecturas");
    QTest::addColumn<QString>("deshacer");     // the undo step's name; empty: none recorded

    const QString video = QStringLiteral("0-20");
    const QStringList nada;
    // The overlays of previos("varios") in written form. The four strings below are the same ones
    // singly, so a removal row can list what must be left, in order.
    const QString varios = QStringLiteral("texto «Hola» 0-3 @0.5,0.8 ×0.08 blanco aparecer | estampa 🔥 5-8 @0.5,0.8 "
                                          "×0.08 blanco aparecer | texto «Chao» 10-13 @0.5,0.8 ×0.08 blanco aparecer | "
                                          "estampa ⭐ 12-15 @0.5,0.8 ×0.08 blanco aparecer");
    const QString hola = QStringLiteral("texto «Hola» 0-3 @0.5,0.8 ×0.08 blanco aparecer");
    const QString chao = QStringLiteral("texto «Chao» 10-13 @0.5,0.8 ×0.08 blanco aparecer");
    const QString fuego = QStringLiteral("estampa 🔥 5-8 @0.5,0.8 ×0.08 blanco aparecer");
    const QString estrella = QStringLiteral("estampa ⭐ 12-15 @0.5,0.8 ×0.08 blanco aparecer");
    const QString dibujado = QStringLiteral(" (en Dibujar puedes borrarlo o dibujar otro).");
    const QString pista = QStringLiteral("Arrastra sobre la imagen para dibujar (lápiz, marcador, formas). Si quieres "
                                         "palabras a mano, dime cuáles: «dibuja un Hola».");
    // Ends in a space and without a colour: each circle row appends its own, "rojo" or "pincel",
    // and the rest of the line.
    const QString circulo = QStringLiteral("trazo elipse 0.3,0.35>0.7,0.65 grosor 0.012 ");
    const QString sinPalabras = QStringLiteral("No escuché palabras en este vídeo, así que no hay nada que subtitular.");

    // Texts.
    QTest::newRow("título arriba")
        << Operacion::texto << "pon un título que diga Mi viaje arriba" << video << false << 7.0 << "" << "" << nada
        << nada << Tipo::hecho << "Puse «Mi viaje» de 0:07 a 0:10."
        << "texto «Mi viaje» 7-10 @0.5,0.14 ×0.11 blanco sin fondo crecer/aparecer" << "texto" << "7-10"
        << QStringList{"Texto: «Mi viaje» · 0:07–0:10"} << "Añadir texto";
    QTest::newRow("las palabras a mostrar no piden quitar")
        << Operacion::texto << "pon un texto que diga «Saca la basura»" << video << false << 7.0 << "varios" << ""
        << nada << nada << Tipo::hecho << "Puse «Saca la basura» de 0:07 a 0:10."
        << varios + " | texto «Saca la basura» 7-10 @0.5,0.8 ×0.07 blanco aparecer" << "texto" << "7-10"
        << QStringList{"Texto: «Saca la basura» · 0:07–0:10"} << "Añadir texto";
    // "al principio" is taken as the time and dropped from the text shown, while "elimina" stays
    // in it as plain words.
    QTest::newRow("lo que sigue a «escribe» no pide quitar")
        << Operacion::texto << "escribe elimina la grasa al principio" << video << false << 7.0 << "varios" << ""
        << nada << nada << Tipo::hecho << "Puse «elimina la grasa» de 0:00 a 0:03."
        << varios + " | texto «elimina la grasa» 0-3 @0.5,0.8 ×0.07 blanco aparecer" << "texto" << "0-3"
        << QStringList{"Texto: «elimina la grasa» · 0:00–0:03"} << "Añadir texto";
    // In a photo the text lasts the full 4 s and has no animation, and the reply gives no times.
    // The mark still follows the words: the last 3 s of 4 are 1-4.
    QTest::newRow("texto en una foto")
        << Operacion::texto << "pon un texto que diga Hola al final" << "0-4" << true << 0.0 << "" << "" << nada << nada
        << Tipo::hecho << "Puse «Hola»." << "texto «Hola» 0-4 @0.5,0.8 ×0.07 blanco ninguna" << "texto" << "1-4"
        << QStringList{"Texto: «Hola»"} << "Añadir texto";
    // A removal returns to the "tavro" tool, leaves the marks as they were and adds no lectura
    // line.
    QTest::newRow("quitar los textos")
        << Operacion::texto << "quita los textos" << video << false << 7.0 << "varios" << "" << nada << nada
        << Tipo::hecho << "Quité 2 textos." << fuego + " | " + estrella << "tavro" << "" << nada << "Borrar texto";
    // The selected text is the only one removed; without a selection the same kind of request
    // takes every text, as the next row shows.
    QTest::newRow("quitar el texto elegido")
        << Operacion::texto << "borra el texto que dice Chao" << video << false << 7.0 << "varios" << "Chao" << nada
        << nada << Tipo::hecho << "Quité 1 texto." << hola + " | " + fuego + " | " + estrella << "tavro" << "" << nada
        << "Borrar texto";
    // Nothing is selected and the quoted words do not narrow the request, so «Hola» goes as well
    // as «Chao».
    QTest::newRow("quitar con el texto citado")
        << Operacion::texto << "quita el texto «Chao»" << video << false << 7.0 << "varios" << "" << nada << nada
        << Tipo::hecho << "Quité 2 textos." << fuego + " | " + estrella << "tavro" << "" << nada << "Borrar texto";
    QTest::newRow("ningún texto que quitar")
        << Operacion::texto << "elimina el texto" << video << false << 7.0 << "" << "" << nada << nada << Tipo::nada
        << "No hay textos que quitar." << "" << "tavro" << "" << nada << "";

    // Stickers.
    QTest::newRow("estampa al final")
        << Operacion::estampa << "pon una estampa de fuego al final" << video << false << 7.0 << "" << "" << nada
        << nada << Tipo::hecho << "Puse 🔥 de 0:17 a 0:20." << "estampa 🔥 17-20 @0.8,0.22 ×0.12 blanco saltar/aparecer"
        << "estampas" << "17-20" << QStringList{"Estampa: 🔥 · 0:17–0:20"} << "Añadir 🔥";
    // The same half second at the end as in situar_data, 19.5-20. The reply shows whole seconds
    // rounded down, so it reads 0:19.
    QTest::newRow("estampa con el cabezal en el final")
        << Operacion::estampa << "pon una estampa de fuego" << video << false << 20.0 << "" << "" << nada << nada
        << Tipo::hecho << "Puse 🔥 de 0:19 a 0:20." << "estampa 🔥 19.5-20 @0.8,0.22 ×0.12 blanco saltar/aparecer"
        << "estampas" << "19.5-20" << QStringList{"Estampa: 🔥 · 0:19–0:20"} << "Añadir 🔥";
    QTest::newRow("estampa en una foto")
        << Operacion::estampa << "pon una estampa de fuego al final" << "0-4" << true << 0.0 << "" << "" << nada << nada
        << Tipo::hecho << "Puse 🔥." << "estampa 🔥 0-4 @0.8,0.22 ×0.12 blanco ninguna" << "estampas" << "1-4"
        << QStringList{"Estampa: 🔥"} << "Añadir 🔥";
    QTest::newRow("quitar la estampa elegida")
        << Operacion::estampa << "quita la estampa" << video << false << 7.0 << "varios" << "🔥" << nada << nada
        << Tipo::hecho << "Quité 1 estampa." << hola + " | " + chao + " | " + estrella << "tavro" << "" << nada
        << "Borrar estampa";
    // A selection limits a removal only when it is of the kind being removed; here a text is
    // selected, so both stickers go.
    QTest::newRow("con un texto elegido se quitan todas las estampas")
        << Operacion::estampa << "saca las estampas" << video << false << 7.0 << "varios" << "Hola" << nada << nada
        << Tipo::hecho << "Quité 2 estampas." << hola + " | " + chao << "tavro" << "" << nada << "Borrar estampa";

    // Subtitles: a sentence cut out is not subtitled; a short one lasts 0.8 s, but not past the end.
    QTest::newRow("subtítulos")
        << Operacion::texto << "pon subtítulos" << "0-5 10-20" << false << 7.0 << "" << "" << nada << nada
        << Tipo::hecho << "Puse 3 subtítulos con lo que se dice."
        << "texto «hola a todos» 0-2 @0.5,0.86 ×0.05 blanco aparecer | texto «sí» 4-4.8 @0.5,0.86 ×0.05 blanco "
           "aparecer | texto «adiós» 14.7-15 @0.5,0.86 ×0.05 blanco aparecer"
        << "texto" << "0-2 4-4.5 14.7-15" << QStringList{"Subtítulos: 3 frases escuchadas"} << "Subtítulos";
    // The subtitle at 0.3-2 gives way to the new one at 0-2, while the one at 1-3 stays, with its
    // old size. One sentence is quoted in the reply, where several are only counted.
    QTest::newRow("subtítulos otra vez")
        << Operacion::texto << "subtitula lo que se dice" << "0-3" << false << 0.0 << "subtitulos" << "" << nada << nada
        << Tipo::hecho << "Subtitulé lo que se dice: «hola a todos»."
        << "texto «hola a todos» 1-3 @0.5,0.86 ×0.08 blanco aparecer | texto «hola a todos» 0-2 @0.5,0.86 ×0.05 "
           "blanco aparecer"
        << "texto" << "0-2" << QStringList{"Subtítulos: 1 frase escuchada"} << "Subtítulos";
    // The only part inside 2-4 is p2, which has no text.
    QTest::newRow("nada que subtitular")
        << Operacion::texto << "pon subtítulos" << "2-4" << false << 0.0 << "" << "" << nada << nada << Tipo::nada
        << sinPalabras << "" << "tavro" << "" << nada << "";
    QTest::newRow("subtítulos en una foto")
        << Operacion::texto << "pon subtítulos" << "0-4" << true << 0.0 << "" << "" << nada << nada << Tipo::nada
        << sinPalabras << "" << "tavro" << "" << nada << "";

    // Images.
    QTest::newRow("dos imágenes adjuntas")
        << Operacion::imagen << "pon estas imágenes en la esquina" << video << false << 7.0 << "" << ""
        << QStringList{"/tmp/tavro-prueba-fotos/a.png", "/tmp/tavro-prueba-fotos/b.jpg"} << nada << Tipo::hecho << "Puse 2 imágenes de 0:07 a 0:10."
        << "imagen /tmp/tavro-prueba-fotos/a.png 7-10 @0.82,0.15 ×0.2 blanco crecer/aparecer | imagen /tmp/tavro-prueba-fotos/b.jpg 7-10 @0.82,0.15 ×0.2 "
           "blanco crecer/aparecer"
        << "imagenes" << "7-10" << QStringList{"Imagen: a.png, b.jpg · 0:07–0:10"} << "Añadir b";
    // The attached file is audio, so it does not count as an image and the picker is asked.
    // "grande" raises the size to 0.9; without it an image gets 0.35, as in the next row. The undo
    // name uses the file name without its extension.
    QTest::newRow("imagen elegida")
        << Operacion::imagen << "pon una imagen grande al principio" << video << false << 7.0 << "" << ""
        << QStringList{"/musica/tema.mp3"} << QStringList{"/tmp/tavro-prueba-fotos/logo.png"} << Tipo::hecho
        << "Puse la imagen de 0:00 a 0:03." << "imagen /tmp/tavro-prueba-fotos/logo.png 0-3 @0.5,0.5 ×0.9 blanco crecer/aparecer"
        << "imagenes" << "0-3" << QStringList{"Imagen: logo.png · 0:00–0:03"} << "Añadir logo";
    // With the playhead at 0 the mark is the usual 3 s, 0-3, although the image itself covers the
    // whole 4 s photo.
    QTest::newRow("imagen en una foto")
        << Operacion::imagen << "pon esta imagen arriba" << "0-4" << true << 0.0 << "" << ""
        << QStringList{"/tmp/tavro-prueba-fotos/logo.png"} << nada << Tipo::hecho << "Puse la imagen."
        << "imagen /tmp/tavro-prueba-fotos/logo.png 0-4 @0.5,0.2 ×0.35 blanco ninguna" << "imagenes" << "0-3"
        << QStringList{"Imagen: logo.png"} << "Añadir logo";
    // The list holds one empty string, not nothing: its size says the picker must be asked once,
    // and pedidos() strips the empty path so that the answer is no file.
    QTest::newRow("selector cerrado")
        << Operacion::imagen << "pon una imagen" << video << false << 7.0 << "" << "" << nada << QStringList{""}
        << Tipo::nada << "No elegiste ninguna imagen." << "" << "tavro" << "" << nada << "";

    // Drawings.
    QTest::newRow("círculo rojo")
        << Operacion::dibujar << "dibuja un círculo rojo" << video << false << 7.0 << "" << "" << nada << nada
        << Tipo::hecho << "Dibujé un círculo" + dibujado << circulo + "rojo 7-10 @0.5,0.5 ×0.08 blanco ninguna"
        << "dibujo" << "" << QStringList{"Dibujo: círculo"} << "Añadir Círculo";
    // "rojizo" must not be read as "rojo", so the drawing takes the brush's colour. The word
    // "circulo" is understood without its accent.
    QTest::newRow("círculo rojizo")
        << Operacion::dibujar << "dibuja un circulo rojizo" << video << false << 7.0 << "" << "" << nada << nada
        << Tipo::hecho << "Dibujé un círculo" + dibujado << circulo + "pincel 7-10 @0.5,0.5 ×0.08 blanco ninguna"
        << "dibujo" << "" << QStringList{"Dibujo: círculo"} << "Añadir Círculo";
    // The reply uses "recuadro", while the log line and the undo name call the same shape
    // "rectángulo".
    QTest::newRow("recuadro")
        << Operacion::dibujar << "dibuja un recuadro" << video << false << 7.0 << "" << "" << nada << nada
        << Tipo::hecho << "Dibujé un recuadro" + dibujado
        << "trazo rectangulo 0.3,0.35>0.7,0.65 grosor 0.012 pincel 7-10 @0.5,0.5 ×0.08 blanco ninguna" << "dibujo" << ""
        << QStringList{"Dibujo: rectángulo"} << "Añadir Rectángulo";
    QTest::newRow("marco")
        << Operacion::dibujar << "dibújale un marco azul" << video << false << 7.0 << "" << "" << nada << nada
        << Tipo::hecho << "Dibujé un recuadro" + dibujado
        << "trazo rectangulo 0.3,0.35>0.7,0.65 grosor 0.012 azul 7-10 @0.5,0.5 ×0.08 blanco ninguna"
        << "dibujo" << "" << QStringList{"Dibujo: rectángulo"} << "Añadir Rectángulo";
    // Naming a known shape gives a stroke even after "escribe a mano"; otherwise the word itself
    // would be handwritten.
    QTest::newRow("flecha se dibuja, no se escribe")
        << Operacion::dibujar << "escribe a mano flecha" << video << false << 7.0 << "" << "" << nada << nada
        << Tipo::hecho << "Dibujé una flecha" + dibujado
        << "trazo flecha 0.3,0.6>0.7,0.4 grosor 0.012 pincel 7-10 @0.5,0.5 ×0.08 blanco ninguna" << "dibujo" << ""
        << QStringList{"Dibujo: flecha"} << "Añadir Flecha";
    // Words that are no shape become a text overlay marked as handwritten, with the brush as its
    // own colour, so the tool is "texto" and the new overlay ends up selected.
    QTest::newRow("Hola a mano arriba")
        << Operacion::dibujar << "dibuja un Hola arriba" << video << false << 7.0 << "" << "" << nada << nada
        << Tipo::hecho << "Escribí «Hola» a mano." << "texto «Hola» 7-10 @0.5,0.14 ×0.11 pincel a mano sin fondo aparecer"
        << "texto" << "" << QStringList{"Dibujo a mano: «Hola»"} << "Añadir texto";
    // Colour, height and time are read from outside the quotes: red, 0.86 and the last 3 s, 17-20.
    QTest::newRow("palabras citadas en rojo abajo, al final")
        << Operacion::dibujar << "dibuja «feliz cumpleaños» en rojo abajo al final" << video << false << 7.0 << "" << ""
        << nada << nada << Tipo::hecho << "Escribí «feliz cumpleaños» a mano."
        << "texto «feliz cumpleaños» 17-20 @0.5,0.86 ×0.11 rojo a mano sin fondo aparecer" << "texto" << ""
        << QStringList{"Dibujo a mano: «feliz cumpleaños»"} << "Añadir texto";
    // With nothing to draw the request only answers with a hint, but it still opens the drawing
    // tool, unlike the other rows that change nothing.
    QTest::newRow("dibújame solo")
        << Operacion::dibujar << "dibújame" << video << false << 7.0 << "" << "" << nada << nada << Tipo::nada << pista
        << "" << "dibujo" << "" << nada << "";
    QTest::newRow("dibuja solo")
        << Operacion::dibujar << "dibuja" << video << false << 7.0 << "" << "" << nada << nada << Tipo::nada << pista
        << "" << "dibujo" << "" << nada << "";
}

void PruebaTextos::pedidos()
{
    QFETCH(Operacion, operacion);
    QFETCH(QString, pedido);
    QFETCH(QString, piezas);
    QFETCH(bool, foto);
    QFETCH(double, cabezal);
    QFETCH(QString, antes);
    QFETCH(QString, elegido);
    QFETCH(QStringList, adjuntos);
    QFETCH(QStringList, elegidos);
    QFETCH(Tipo, tipo);
    QFETCH(QString, respuesta);
    QFETCH(QString, superpuestos);
    QFETCH(QString, herramienta);
    QFETCH(QString, marcas);
    QFETCH(QStringList, lecturas);
    QFETCH(QString, deshacer);

    Escena e(piezas, foto);
    e.sesion->ponerReproductor([cabezal] { return cabezal; });
    // Kept for the end of the test, where undoing must bring back exactly these.
    const QList<Superpuesto> originales = previos(antes);
    e.sesion->ponerSuperpuestos(originales);
    for (const Superpuesto& s : originales)
        if (s.obtenerEtiqueta() == elegido)
            e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, s.id});
    QList<QUrl> urls;
    for (const QString& a : adjuntos)
        urls.append(QUrl::fromLocalFile(a));
    // Keyed by step number: the 1 is the step that ejecutar() is given below.
    e.sesion->ponerAdjuntosDe({{1, urls}});
    // A marked range before the request shows whether the request marked anything.
    e.sesion->ponerMarcas({{1, 4}});
    QList<PedidoArchivos> pedidosDeArchivos;
    // The list of calls is captured by reference and the answer by copy, so the calls can be
    // counted afterwards. This picker must be removed before the list goes out of scope.
    ponerElector([&pedidosDeArchivos, elegidos](const PedidoArchivos& p) {
        pedidosDeArchivos.append(p);
        QStringList rutas = elegidos;
        rutas.removeAll(QString());
        return rutas;
    });

    auto tarea = e.sesion->ejecutar(operacion, pedido, 1);
    // The picker is called while the task runs, so the task has to finish before the picker is
    // cleared.
    esperar(std::move(tarea));
    // Cleared before the checks, because a failed QCOMPARE returns from the test at once and would
    // leave behind a picker that refers to a dead local.
    ponerElector({});

    QCOMPARE(e.paso().tipo, tipo);
    QCOMPARE(e.paso().texto, respuesta);
    QCOMPARE(e.paso().icono, std::optional(darIcono(operacion)));
    QCOMPARE(e.sesion->operacionDe().value(1), valorCrudo(operacion));
    // Step 0 was there before the request and must keep its text: only step 1 gets the answer.
    QCOMPARE(e.sesion->pasos().at(0).texto, QStringLiteral("Listo."));
    const QString despues = escribirSuperpuestos(e.sesion->superpuestos());
    QCOMPARE(despues, superpuestos);
    QCOMPARE(valorCrudo(e.sesion->herramienta()), herramienta);
    QCOMPARE(escribirTramos(e.sesion->marcas()), marcas.isEmpty() ? QStringLiteral("1-4") : marcas);
    QCOMPARE(lecturasDe(e.registro), lecturas);
    // Adding or removing overlays must leave this list empty in every row, whatever the operation.
    QVERIFY(e.reconstrucciones->isEmpty());

    // The picker is asked only when no image came with the request, for several images.
    QCOMPARE(pedidosDeArchivos.size(), elegidos.isEmpty() ? 0 : 1);
    for (const PedidoArchivos& p : std::as_const(pedidosDeArchivos)) {
        QCOMPARE(p.mensaje, QStringLiteral("Elige la imagen para poner en el vídeo"));
        QCOMPARE(p.tipos, QList<TipoArchivo>{TipoArchivo::imagen});
        QVERIFY(p.varios);
    }

    // A new overlay is selected, except a stroke (the canvas stays ready to draw); a removal
    // leaves nothing selected.
    const auto& seleccion = e.sesion->seleccion();
    // A request that changed nothing must not leave an undo step either. It returns here because
    // there is no undo name to compare and nothing to take back.
    if (tipo == Tipo::nada) {
        QCOMPARE(e.sesion->superpuestos(), originales);
        QVERIFY(e.sesion->historial().isEmpty());
        return;
    }
    const QList<Superpuesto> ahora = e.sesion->superpuestos();
    // Exactly one more overlay is the case where the selection is certain. Rows that add several,
    // or replace one and keep the count, as "subtítulos otra vez" does (2 before, 2 after), pass
    // neither branch.
    if (ahora.size() == originales.size() + 1 && ahora.back().tipo.caso != Superpuesto::Tipo::Caso::trazo)
        QCOMPARE(seleccion, std::optional(Seleccion{Seleccion::Caso::superpuesto, ahora.back().id}));
    else if (ahora.size() < originales.size())
        QCOMPARE(seleccion, std::nullopt);

    // Undo takes the whole request back: all its images, all its subtitles, every removed overlay.
    QCOMPARE(e.sesion->obtenerNombreDeshacer(), std::optional(deshacer));
    // Undoes until nothing is left. The starting overlays were set directly on the session, so
    // emptying the history must stop at them and not at an empty list.
    while (e.sesion->deshacer())
        ;
    QCOMPARE(e.sesion->superpuestos(), originales);
}

// Each row starts with two overlays, «Hola» and 🔥, and the playhead at 7. So cuantos is 3 after
// one addition, 1 after the sticker is removed and 6 after four subtitles.
void PruebaTextos::porPedir_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QStringList>("adjuntos");
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("icono");
    QTest::addColumn<QString>("agregado");  // the newest overlay; empty: none left
    QTest::addColumn<int>("cuantos");        // overlays afterwards
    QTest::addColumn<QStringList>("trazas"); // lines the record must hold, in order

    const QStringList nada;
    QTest::newRow("título")
        << "pon un título que diga Mi viaje arriba" << nada << "Puse «Mi viaje» de 0:07 a 0:10." << "text"
        << "texto «Mi viaje» 7-10 @0.5,0.14 ×0.11 blanco sin fondo crecer/aparecer" << 3
        << QStringList{"regla Cambio: Texto, sin preguntarle a Tavro", "lectura Texto: «Mi viaje» · 0:07–0:10"};
    QTest::newRow("texto que nombra quitar")
        << "pon un texto que diga «Saca la basura»" << nada << "Puse «Saca la basura» de 0:07 a 0:10." << "text"
        << "texto «Saca la basura» 7-10 @0.5,0.8 ×0.07 blanco aparecer" << 3
        << QStringList{"regla Cambio: Texto, sin preguntarle a Tavro", "lectura Texto: «Saca la basura» · 0:07–0:10"};
    QTest::newRow("estampa al final")
        << "pon una estampa de fuego al final" << nada << "Puse 🔥 de 0:17 a 0:20." << "happy"
        << "estampa 🔥 17-20 @0.8,0.22 ×0.12 blanco saltar/aparecer" << 3
        << QStringList{"regla Cambio: Estampa, sin preguntarle a Tavro", "lectura Estampa: 🔥 · 0:17–0:20"};
    QTest::newRow("quitar las estampas")
        << "quita las estampas" << nada << "Quité 1 estampa." << "happy" << "" << 1
        << QStringList{"regla Cambio: Estampa, sin preguntarle a Tavro"};
    // The last sentence starts at 19.7, so the 0.8 s minimum for a short subtitle is cut off at
    // 20.
    QTest::newRow("subtítulos")
        << "pon subtítulos de lo que se dice" << nada << "Puse 4 subtítulos con lo que se dice." << "text"
        << "texto «adiós» 19.7-20 @0.5,0.86 ×0.05 blanco aparecer" << 6
        << QStringList{"regla Cambio: Texto, sin preguntarle a Tavro", "lectura Subtítulos: 4 frases escuchadas"};
    QTest::newRow("imagen adjunta")
        << "pon esta imagen" << QStringList{"/tmp/tavro-prueba-fotos/logo.png"} << "Puse la imagen de 0:07 a 0:10." << "image"
        << "imagen /tmp/tavro-prueba-fotos/logo.png 7-10 @0.5,0.5 ×0.35 blanco crecer/aparecer" << 3
        << QStringList{"regla Cambio: Imagen, sin preguntarle a Tavro", "lectura Imagen: logo.png · 0:07–0:10"};
    // Without any words, the attachment alone decides the operation, and the log states that rule
    // instead of the one for a recognised change.
    QTest::newRow("solo una imagen")
        << "" << QStringList{"/tmp/tavro-prueba-fotos/logo.png"} << "Puse la imagen de 0:07 a 0:10." << "image"
        << "imagen /tmp/tavro-prueba-fotos/logo.png 7-10 @0.5,0.5 ×0.35 blanco crecer/aparecer" << 3
        << QStringList{"regla Vino con un archivo adjunto y sin otro cambio → Imagen",
                       "lectura Imagen: logo.png · 0:07–0:10"};
    QTest::newRow("círculo")
        << "dibuja un círculo rojo" << nada << "Dibujé un círculo (en Dibujar puedes borrarlo o dibujar otro)." << "pencil"
        << "trazo elipse 0.3,0.35>0.7,0.65 grosor 0.012 rojo 7-10 @0.5,0.5 ×0.08 blanco ninguna"
        << 3 << QStringList{"regla Cambio: Dibujar, sin preguntarle a Tavro", "lectura Dibujo: círculo"};
    QTest::newRow("a mano")
        << "dibuja un Hola arriba" << nada << "Escribí «Hola» a mano." << "pencil"
        << "texto «Hola» 7-10 @0.5,0.14 ×0.11 pincel a mano sin fondo aparecer" << 3
        << QStringList{"regla Cambio: Dibujar, sin preguntarle a Tavro", "lectura Dibujo a mano: «Hola»"};
}

// The request box to the reply: the words choose the operation, which answers without the service.
void PruebaTextos::porPedir()
{
    QFETCH(QString, pedido);
    QFETCH(QStringList, adjuntos);
    QFETCH(QString, respuesta);
    QFETCH(QString, icono);
    QFETCH(QString, agregado);
    QFETCH(int, cuantos);
    QFETCH(QStringList, trazas);

    bool preguntado = false;
    // The decision service answers with an error and notes that it was called. The check on
    // preguntado below then tells a reply worked out from the words from one that came after
    // asking.
    servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [&](const ServicioFalso::Peticion&) {
        preguntado = true;
        return ServicioFalso::Respuesta{500, "{}", {}, std::nullopt};
    });
    Escena e;
    e.dejarLista();
    e.sesion->ponerReproductor([] { return 7.0; });
    // Only the first two, one text and one sticker, so that a removal has one to take and one to
    // leave.
    e.sesion->ponerSuperpuestos(previos(QStringLiteral("varios")).mid(0, 2));
    // No row here should open the picker. qFail is used because QFAIL ends in a bare return, which
    // a lambda returning a list cannot have. It captures nothing, so it can outlast the test if
    // the wait below times out and returns early.
    ponerElector([](const PedidoArchivos&) {
        QTest::qFail("No debía abrirse el selector de archivos", __FILE__, __LINE__);
        return QStringList{};
    });
    QList<QUrl> urls;
    for (const QString& a : adjuntos)
        urls.append(QUrl::fromLocalFile(a));

    e.sesion->pedir(pedido, urls);
    // pedir() returns before the answer is ready. The macro keeps the event loop turning until the
    // last step stops being pensando, for up to 20 s; the check for an empty list comes first
    // because back() needs an element.
    QTRY_VERIFY_WITH_TIMEOUT(!e.sesion->pasos().isEmpty() && e.sesion->pasos().back().tipo != Tipo::pensando, 20000);
    ponerElector({});

    const EdicionVideo::Paso& paso = e.sesion->pasos().back();
    QCOMPARE(paso.texto, respuesta);
    QCOMPARE(paso.icono, std::optional(icono));
    QVERIFY(!preguntado);
    const QList<Superpuesto>& lista = e.sesion->superpuestos();
    QCOMPARE(lista.size(), cuantos);
    // An empty agregado skips this check: after the sticker is removed, the text «Hola» is still
    // in the list.
    if (!agregado.isEmpty())
        QCOMPARE(escribirSuperpuesto(lista.back()), agregado);

    QStringList escritas;
    // The request is the first step of this session, hence 0. If it has no record, escritas stays
    // empty and the search below fails on the first line expected.
    if (const Bitacora::Registro* r = Bitacora::compartida().buscarRegistro(e.sesion->registros().value(0))) {
        for (const Bitacora::Traza& t : r->trazas)
            escritas.append(valorCrudo(t.tipo) + u' ' + t.texto);
        QCOMPARE(r->operacion, std::optional(e.sesion->operacionDe().value(0)));
    }
    // The expected lines must appear in this order, but others may lie between them: after a match
    // at index 2 the next search starts at 3, so one recorded line cannot serve for two expected
    // ones.
    qsizetype desde = 0;
    for (const QString& linea : std::as_const(trazas)) {
        const qsizetype i = escritas.indexOf(linea, desde);
        QVERIFY2(i >= 0, qPrintable(linea + QStringLiteral(" en ") + escritas.join(QStringLiteral(" | "))));
        desde = i + 1;
    }
}


void PruebaTextos::imagenTrasElSelector_data()
{
    QTest::addColumn<bool>("cerrada");  // the tab closed, else it opened another file
    QTest::newRow("pestaña cerrada") << true;
    QTest::newRow("otro archivo abierto") << false;
}

// The picker is modal: what happened to the session while it was open is checked after it.
void PruebaTextos::imagenTrasElSelector()
{
    QFETCH(bool, cerrada);
    Escena e;
    EdicionVideo::Paso nuevo;
    nuevo.pedido = QStringLiteral("otro pedido");
    // Runs in the middle of ejecutar(), while the operation waits for its answer, so what it does
    // to the session is what the operation finds on returning.
    ponerElector([&](const PedidoArchivos&) {
        if (cerrada) {
            // Destroys the session whose operation is still under way; the operation must notice
            // and touch nothing of it.
            e.sesion.reset();
        } else {
            // Two steps, so that index 1 still exists but belongs to another request: checking
            // that the index is in range would not be enough to tell. The cleared records leave
            // step 1 without the one it had.
            e.sesion->ponerPasos({nuevo, nuevo});
            e.sesion->ponerRegistros({});
        }
        // A real picture is returned in both cases, so a missing overlay cannot be put down to a
        // cancelled picker.
        return QStringList{QStringLiteral("/tmp/tavro-prueba-fotos/logo.png")};
    });
    // Becomes null when the session is destroyed, which shows that nothing kept it alive beyond
    // the closing of the tab.
    QPointer<EdicionVideo> sesion(e.sesion.get());
    auto tarea = e.sesion->ejecutar(Operacion::imagen, QStringLiteral("pon una imagen"), 1);
    esperar(std::move(tarea));
    ponerElector({});
    // Has to return here: e.sesion is empty in this case and the checks below go through it.
    if (cerrada) {
        QVERIFY(!sesion);
        return;
    }
    QVERIFY(e.sesion->superpuestos().isEmpty());
    QVERIFY(e.sesion->historial().isEmpty());
    // The new step at index 1 must not receive the reply meant for the old one, so its text is
    // still empty.
    QCOMPARE(e.sesion->pasos().at(1).texto, QString());
    QCOMPARE(e.sesion->pasos().at(1).pedido, QStringLiteral("otro pedido"));
}

// Starts with a core application only, so the tests need no display. The include after it brings
// in the code moc generates, which a Q_OBJECT class declared in a .cpp file needs in order to
// link.
QTEST_GUILESS_MAIN(PruebaTextos)
#include "PruebaTextos.moc"
