/*
 * Checks how free-text Spanish requests such as "más brillo" become colour, filter and geometry
 * edits on a session of three pieces. Each data row builds its own scene, runs the request through
 * the session and compares the result as short strings like "brillo=0.15 giro=3", which one helper
 * writes and another parses to set the starting look. One test covers requests that are
 * understood, through to the delayed rebuild and the undo; the other covers requests that end in a
 * question, and what answering it does. Selection has to be set before the request, because it
 * decides which pieces change.
 */
#include "SesionDePrueba.h"
#include "support/Esperar.h"
#include "video/model/Casos.h"
#include "video/model/ColorTramo.h"
#include "video/model/Geometria.h"
#include "video/model/Herramienta.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <cmath>
#include <optional>

using namespace std::chrono_literals;
using Operacion = EdicionVideo::Operacion;
using Tipo = EdicionVideo::Paso::Tipo;
using Pieza = EdicionVideo::Pieza;

namespace {

// The grade settings by the names the rows use.
const QList<std::pair<const char*, double ColorTramo::*>> campos{
    {"brillo", &ColorTramo::brillo},       {"contraste", &ColorTramo::contraste},   {"saturacion", &ColorTramo::saturacion},
    {"calidez", &ColorTramo::calidez},     {"vineta", &ColorTramo::vineta},         {"exposicion", &ColorTramo::exposicion},
    {"luces", &ColorTramo::luces},         {"sombras", &ColorTramo::sombras},       {"vibracion", &ColorTramo::vibracion},
    {"nitidez", &ColorTramo::nitidez},     {"claridad", &ColorTramo::claridad},     {"ruido", &ColorTramo::ruido},
    {"grano", &ColorTramo::grano},         {"resplandor", &ColorTramo::resplandor}, {"drama", &ColorTramo::drama},
    {"desvanecido", &ColorTramo::desvanecido},
};

QString numero(double v)
{
    return QString::number(v, 'g', 6);
}

// What differs from the neutral look, as "brillo=0.15 giro=3"; "·" for a neutral piece.
QString escribirAspecto(const Pieza& p)
{
    // A default-constructed grade is the reference, so the neutral value of each setting is never
    // written here; saturation, for instance, rests at 1 and not at 0.
    const ColorTramo neutro;
    QStringList r;
    if (p.color.filtro != neutro.filtro)
        r.append(QStringLiteral("filtro=") + valorCrudo(p.color.filtro));
    if (p.color.intensidad != neutro.intensidad)
        r.append(QStringLiteral("intensidad=") + numero(p.color.intensidad));
    // The settings come out in the order of the table above, whatever order they were changed in,
    // and the rows must spell their expected look in that order. The tolerance lets a setting that
    // went up and back down count as neutral despite floating-point residue.
    for (const auto& [nombre, campo] : campos)
        if (std::abs(p.color.*campo - neutro.*campo) > 1e-9)
            r.append(QString::fromUtf8(nombre) + u'=' + numero(p.color.*campo));
    // Geometry follows the colour settings, so a mixed look reads "contraste=1.15 vineta=0.6
    // giro=1".
    const Geometria& g = p.geometria;
    if (g.giro != 0)
        r.append(QStringLiteral("giro=%1").arg(g.giro));
    if (g.espejoH)
        r.append(QStringLiteral("espejoH"));
    if (g.espejoV)
        r.append(QStringLiteral("espejoV"));
    if (g.zoom != 1)
        r.append(QStringLiteral("zoom=") + numero(g.zoom));
    return r.isEmpty() ? QStringLiteral("·") : r.join(u' ');
}

// Sets "brillo=0.5 zoom=2" on a piece.
void ponerAspecto(Pieza& p, const QString& texto)
{
    // An empty text yields no parts and leaves the piece as it was. Only zoom and the names in the
    // settings table are understood: a filter, turn or mirror written here would be silently
    // ignored, and a value that doesn't parse becomes 0.
    for (const QString& par : texto.split(u' ', Qt::SkipEmptyParts)) {
        const QString nombre = par.section(u'=', 0, 0);
        const double valor = par.section(u'=', 1, 1).toDouble();
        if (nombre == u"zoom") {
            p.geometria.zoom = valor;
            continue;
        }
        for (const auto& [n, campo] : campos)
            if (nombre == QString::fromUtf8(n))
                p.color.*campo = valor;
    }
}

// The three ranges give three pieces, which is why the tests can use indexes 1 and 2 and expect
// lists of three looks.
struct Escena : EscenaSesion {
    Escena() : EscenaSesion({20}, QStringLiteral("0-4 6-12 15-20")) {}

    QStringList aspectos() const
    {
        QStringList r;
        for (const Pieza& p : sesion->piezas())
            r.append(escribirAspecto(p));
        return r;
    }
    // Collects the texts of the reading traces logged for this scene's record, in log order. A
    // record that can't be found gives an empty list, the same as a record without readings.
    QStringList lecturas() const
    {
        QStringList r;
        // The explicit this-> is needed: the new local has the same name as the member and already
        // hides it inside its own initialiser.
        if (const auto* registro = Bitacora::compartida().buscarRegistro(this->registro))
            for (const auto& t : registro->trazas)
                if (t.tipo == Bitacora::Traza::Tipo::lectura)
                    r.append(t.texto);
        return r;
    }
};

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the _data suffix first to get
// its rows, so the names must stay paired. Declaring a Q_OBJECT class in a source file is also why
// the generated moc file is included at the end.
class PruebaEfectos : public QObject {
    Q_OBJECT
private slots:
    void efecto_data();
    void efecto();
    void sinPalabras_data();
    void sinPalabras();
};

// Values are streamed in the order the columns are declared, and their types must match both the
// columns and the QFETCH calls in the test.
void PruebaEfectos::efecto_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<bool>("elegida");   // the second piece is selected
    QTest::addColumn<QString>("antes");  // the look every piece starts with
    QTest::addColumn<QString>("despues");  // the look of each target piece afterwards
    // One name for each undo step, in step order; the test also uses the length of this list as
    // the number of undos to perform.
    QTest::addColumn<QStringList>("nombres");
    QTest::addColumn<Herramienta>("herramienta");
    QTest::addColumn<QString>("respuesta");

    // A braced list can't be an operand of <<, so this builds the QStringList that the column type
    // requires.
    const auto n = [](std::initializer_list<const char*> l) {
        QStringList r;
        for (const char* s : l)
            r.append(QString::fromUtf8(s));
        return r;
    };
    QTest::newRow("blanco y negro") << "Ponlo en blanco y negro" << false << "" << "filtro=blancoNegro" << n({"Filtro"})
                                    << Herramienta::filtros << "Puse el filtro Blanco y negro.";
    QTest::newRow("blanco y negro en el tramo elegido")
        << "Ponlo en blanco y negro" << true << "" << "filtro=blancoNegro" << n({"Filtro"}) << Herramienta::filtros
        << "Puse el filtro Blanco y negro en este tramo.";
    // Removing the filter clears the manual settings too: brightness 0.3 and grain 0.5 both return
    // to neutral, in a single undo step.
    QTest::newRow("sin filtro lo deja neutro") << "quítale el filtro" << false << "brillo=0.3 grano=0.5" << "·"
                                               << n({"Sin filtro"}) << Herramienta::color
                                               << "Quité los filtros y el color.";
    // Brightness moves by 0.15 from 0, and saturation by 0.3 from its neutral 1, giving 0.7.
    QTest::newRow("más brillo y menos saturación")
        << "más brillo y menos saturación" << false << "" << "brillo=0.15 saturacion=0.7"
        << n({"Brillo", "Saturación"}) << Herramienta::color << "Subí el brillo y bajé la saturación.";
    // Brightness still comes first in the names and in the reply although the request mentions
    // saturation first.
    QTest::newRow("más saturación y menos brillo: el orden de los pasos")
        << "más saturación y menos brillo" << false << "" << "brillo=-0.15 saturacion=1.3"
        << n({"Brillo", "Saturación"}) << Herramienta::color << "Bajé el brillo y subí la saturación.";
    QTest::newRow("menos contraste y más nitidez")
        << "menos contraste y más nitidez" << false << "" << "contraste=0.85 nitidez=0.35"
        << n({"Contraste", "la nitidez"}) << Herramienta::color << "Bajé el contraste y subí la nitidez.";
    QTest::newRow("menos brillo") << "menos brillo" << false << "" << "brillo=-0.15" << n({"Brillo"})
                                  << Herramienta::color << "Bajé el brillo.";
    QTest::newRow("más oscuro oscurece") << "más oscuro" << false << "" << "brillo=-0.15" << n({"Brillo"})
                                         << Herramienta::color << "Bajé el brillo.";
    // A setting already at its limit keeps its value but still counts as a named step, so the list
    // holds "Brillo" and one undo must succeed.
    QTest::newRow("brillo ya al máximo") << "sube el brillo" << false << "brillo=0.5" << "brillo=0.5" << n({"Brillo"})
                                         << Herramienta::color << "El brillo ya estaba al máximo.";
    QTest::newRow("solo el elegido ya al máximo") << "sube el brillo" << true << "brillo=0.5" << "brillo=0.5"
                                                  << n({"Brillo"}) << Herramienta::color
                                                  << "El brillo ya estaba al máximo en este tramo.";
    QTest::newRow("desaturado") << "desatúralo" << false << "" << "saturacion=0.7" << n({"Saturación"})
                                << Herramienta::color << "Bajé la saturación.";
    QTest::newRow("más calor") << "dale más calor" << false << "" << "calidez=0.35" << n({"Calidez"})
                               << Herramienta::color << "Lo hice más cálido.";
    // Asking for cold picks a filter, while "menos calor" further down lowers the warmth setting
    // instead.
    QTest::newRow("más frío es el filtro") << "más frío" << false << "" << "filtro=frio" << n({"Filtro"})
                                           << Herramienta::filtros << "Puse el filtro Frío.";
    QTest::newRow("sube las sombras") << "sube las sombras" << false << "" << "sombras=0.3" << n({"las sombras"})
                                      << Herramienta::color << "Subí las sombras.";
    // "Sin" lowers grain by one step of 0.35, from 0.5 to 0.15, so the reply says it was lowered
    // and not removed.
    QTest::newRow("sin grano") << "sin grano" << false << "grano=0.5" << "grano=0.15" << n({"el grano"})
                               << Herramienta::color << "Bajé el grano.";
    QTest::newRow("quita el grano que no hay") << "quita el grano" << false << "" << "·" << n({"el grano"})
                                               << Herramienta::color << "El grano ya estaba al mínimo.";
    // The setting holds the strength of the noise reduction, so removing noise raises it from 0 to
    // 0.4.
    QTest::newRow("quita el ruido") << "quita el ruido" << false << "" << "ruido=0.4" << n({"la reducción de ruido"})
                                    << Herramienta::color << "Reduje el ruido.";
    QTest::newRow("menos ruido") << "menos ruido" << false << "ruido=0.4" << "·" << n({"la reducción de ruido"})
                                 << Herramienta::color << "Reduje menos el ruido.";
    QTest::newRow("bordes oscuros") << "bordes oscuros" << false << "" << "brillo=-0.15 vineta=0.6"
                                    << n({"Brillo", "Viñeta"}) << Herramienta::color
                                    << "Bajé el brillo y puse una viñeta.";
    QTest::newRow("filtro drama") << "filtro drama" << false << "" << "filtro=drama" << n({"Filtro"})
                                  << Herramienta::filtros << "Puse el filtro Drama.";
    QTest::newRow("más drama") << "más drama" << false << "" << "drama=0.35" << n({"el drama"}) << Herramienta::color
                               << "Subí el drama.";
    // A left turn from the neutral position is stored as 3, where a right turn is stored as 1.
    QTest::newRow("gíralo a la izquierda") << "gíralo a la izquierda" << false << "" << "giro=3" << n({"Girar"})
                                           << Herramienta::geometria << "Lo giré a la izquierda.";
    // Turning upside down is done with the vertical mirror and leaves the turn at 0.
    QTest::newRow("voltéalo de cabeza") << "voltéalo de cabeza" << false << "" << "espejoV" << n({"Espejo"})
                                        << Herramienta::geometria << "Lo volteé de arriba a abajo.";
    QTest::newRow("en espejo") << "ponlo en espejo" << false << "" << "espejoH" << n({"Espejo"})
                               << Herramienta::geometria << "Lo puse en espejo.";
    // Zoom moves in steps of 0.25 here, from 2 down to 1.75.
    QTest::newRow("menos zoom aleja") << "menos zoom" << false << "zoom=2" << "zoom=1.75" << n({"Acercar"})
                                      << Herramienta::geometria << "Lo alejé.";
    QTest::newRow("acercar al tope") << "acércalo con zoom" << false << "zoom=4" << "zoom=4" << n({"Acercar"})
                                     << Herramienta::geometria << "El zoom ya estaba al máximo.";
    // When a request touches both colour and geometry, the colour panel is the one shown.
    QTest::newRow("la calidez abre el panel de color") << "menos calor y gíralo" << false << "" << "calidez=-0.35 giro=1"
                                                       << n({"Calidez", "Girar"}) << Herramienta::color
                                                       << "Lo hice más frío y lo giré a la derecha.";
    QTest::newRow("una viñeta") << "una viñeta" << false << "" << "vineta=0.6" << n({"Viñeta"}) << Herramienta::color
                                << "Puse una viñeta.";
    QTest::newRow("sin viñeta") << "sin viñeta" << false << "vineta=0.6" << "·" << n({"Viñeta"}) << Herramienta::color
                                << "Quité la viñeta.";
    // Three orders differ here: the request starts with the vignette, the steps go contrast, turn,
    // vignette, and the look text puts the turn last because geometry is written after colour.
    QTest::newRow("las frases siguen los pasos, no el pedido")
        << "ponle una viñeta, gíralo y más contraste" << false << "" << "contraste=1.15 vineta=0.6 giro=1"
        << n({"Contraste", "Girar", "Viñeta"}) << Herramienta::color
        << "Subí el contraste y lo giré a la derecha y puse una viñeta.";
}

// Each request on the fixture: the edit of the target pieces, the undo steps, the panel shown,
// the reading, the reply, and one rebuild for the whole burst; undoing every step gives back
// the look it started with.
void PruebaEfectos::efecto()
{
    QFETCH(QString, pedido);
    QFETCH(bool, elegida);
    QFETCH(QString, antes);
    QFETCH(QString, despues);
    QFETCH(QStringList, nombres);
    QFETCH(Herramienta, herramienta);
    QFETCH(QString, respuesta);

    Escena e;
    // The looks are set on a copy of the list, which has to be handed back to the session before
    // anything is selected or requested.
    QList<Pieza> lista = e.sesion->piezas();
    for (Pieza& p : lista)
        ponerAspecto(p, antes);
    e.sesion->ponerPiezas(lista);
    if (elegida)
        e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, lista.at(1).id});
    // Taken after the starting look is in place, this snapshot serves both as the base of the
    // expected result and as the state the undos must return to.
    const QStringList aspectosAntes = e.aspectos();
    esperar(e.sesion->ejecutar(Operacion::efecto, pedido, 1));

    QCOMPARE(e.paso().tipo, Tipo::hecho);
    QCOMPARE(e.paso().texto, respuesta);
    QCOMPARE(e.paso().icono, std::optional<QString>(QStringLiteral("color-palette")));
    // Without a selection each piece is expected to take the new look; with one, only index 1 does
    // and its neighbours must keep theirs.
    QStringList esperados = aspectosAntes;
    for (qsizetype i = 0; i < esperados.size(); ++i)
        if (!elegida || i == 1)
            esperados[i] = despues;
    QCOMPARE(e.aspectos(), esperados);
    QCOMPARE(e.sesion->nombres(), nombres);
    QCOMPARE(e.sesion->herramienta(), herramienta);
    // The reading lists the phrases one by one; the reply joins the same phrases.
    QCOMPARE(e.lecturas().size(), 1);
    // Rebuilds the reply from the reading, so the two can't drift apart.
    QString lectura = e.lecturas().front();
    const QString alcance = elegida ? QStringLiteral(" (en el tramo elegido)") : QStringLiteral(" (en todo el vídeo)");
    QVERIFY2(lectura.startsWith(QStringLiteral("Efecto: ")) && lectura.endsWith(alcance), qPrintable(lectura));
    // Relies on the prefix and suffix just verified: "Efecto: " is eight characters long, and the
    // scope is cut from the end, leaving only phrases separated by " · ".
    const QStringList frases = lectura.mid(8).chopped(alcance.size()).split(QStringLiteral(" · "));
    QString unidas = frases.front();
    // Later phrases lose their capital: "Bajé el brillo" and "Subí la saturación" join as "Bajé el
    // brillo y subí la saturación". The scope is then added once, after the last phrase.
    for (qsizetype i = 1; i < frases.size(); ++i)
        unidas += QStringLiteral(" y ") + frases.at(i).left(1).toLower() + frases.at(i).mid(1);
    QCOMPARE(unidas + (elegida ? QStringLiteral(" en este tramo.") : QStringLiteral(".")), respuesta);

    // However many settings moved, the preview is rebuilt once, a quarter of a second later.
    QVERIFY(e.reconstrucciones->isEmpty());
    // The scene's clock is moved by hand, so both sides of the 250 ms limit are checked: nothing
    // at 249 ms, exactly one rebuild a millisecond later.
    e.reloj.avanzar(249ms);
    QVERIFY(e.reconstrucciones->isEmpty());
    e.reloj.avanzar(1ms);
    QCOMPARE(e.reconstrucciones->size(), 1);

    // Each step is undone separately and each undo must report success; a request that changed two
    // settings therefore needs two.
    for (qsizetype i = 0; i < nombres.size(); ++i)
        QVERIFY(e.sesion->deshacer());
    QCOMPARE(e.aspectos(), aspectosAntes);
}

// The first row names a setting without saying which way to move it, which counts as not
// understood. Changing the selection before answering is meaningful only when a piece was selected
// at first, so the last row sets both flags.
void PruebaEfectos::sinPalabras_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<bool>("elegida");
    QTest::addColumn<bool>("otra");  // another piece chosen before the answer

    QTest::newRow("calidez sin dirección") << "la calidez" << false << false;
    QTest::newRow("nada que se entienda, con un tramo elegido") << "hazlo bonito" << true << false;
    QTest::newRow("otro tramo elegido antes de responder") << "hazlo bonito" << true << true;
}

// Nothing recognised asks for a filter; the answer puts it where the request would have.
void PruebaEfectos::sinPalabras()
{
    QFETCH(QString, pedido);
    QFETCH(bool, elegida);
    QFETCH(bool, otra);

    Escena e;
    if (elegida)
        e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, e.sesion->piezas().at(1).id});
    esperar(e.sesion->ejecutar(Operacion::efecto, pedido, 1));

    QCOMPARE(e.paso().tipo, Tipo::pregunta);
    QCOMPARE(e.paso().texto, QStringLiteral("¿Qué filtro le pongo?"));
    QStringList valores, etiquetas;
    // The order of the options matters as well as their content. The raw value, not the label, is
    // what gets passed back when answering.
    for (const auto& o : e.paso().opciones) {
        valores.append(o.valor);
        etiquetas.append(o.etiqueta);
    }
    QCOMPARE(valores, (QStringList{"vivo", "calido", "frio", "cine", "retro", "instantanea"}));
    QCOMPARE(etiquetas, (QStringList{"Vivo", "Cálido", "Frío", "Cine", "Retro", "Instantánea"}));
    // Asking must leave no mark on the session: no undo step, no rebuild waiting and no reading
    // logged.
    QVERIFY(e.sesion->nombres().isEmpty());
    QVERIFY(!e.sesion->reconstruccionPendiente());
    QVERIFY(e.lecturas().isEmpty());

    if (otra) {
        // The answer was about the piece chosen when asked: the filter never goes to another.
        e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, e.sesion->piezas().at(2).id});
        // Answers the question through its own callback, then drains the queue so that the
        // resulting step is in place before it is read.
        e.paso().alElegir(QStringLiteral("retro"));
        vaciarCola();
        QCOMPARE(e.paso().tipo, Tipo::nada);
        QCOMPARE(e.paso().texto, QStringLiteral("Ese tramo ya no es el elegido: no puse ningún filtro."));
        QCOMPARE(e.aspectos(), (QStringList{"·", "·", "·"}));
        QVERIFY(e.sesion->nombres().isEmpty());
        // The question has been used up by the refused answer, so the successful path below can't
        // run on this scene.
        return;
    }
    e.paso().alElegir(QStringLiteral("retro"));
    vaciarCola();
    QCOMPARE(e.paso().tipo, Tipo::hecho);
    // The reply is the same whether one piece or all three changed, unlike a direct request on a
    // selected piece, which adds "en este tramo". Only the looks compared next show where the
    // filter went.
    QCOMPARE(e.paso().texto, QStringLiteral("Puse el filtro Retro."));
    QCOMPARE(e.aspectos(), elegida ? (QStringList{"·", "filtro=retro", "·"})
                                   : (QStringList{"filtro=retro", "filtro=retro", "filtro=retro"}));
}

// Supplies a main with a core application and its event loop but no GUI, so the tests run without
// a display.
QTEST_GUILESS_MAIN(PruebaEfectos)
#include "PruebaEfectos.moc"
