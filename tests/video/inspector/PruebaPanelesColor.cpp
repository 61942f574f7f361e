/*
 * Exercises the panels that change a piece's look: slider panels built from a table per tool, the
 * filter list with its previews, and the per-band selective colour panel. Most tests prepare an
 * EdicionVideo session with written cuts, build a panel on it, emit the controls' signals directly
 * and read the pieces' colour data back. The scope starts as the whole video even when a piece is
 * selected; pressing the "tramo" button narrows edits to the selected piece. Undo step names are
 * checked along with the values, because they show how changes are grouped. Filter previews live
 * in a cache shared between panels and tests, so the tests that count or rely on it empty it
 * first.
 */
#include "support/Capturas.h"
#include "support/CortesEscritos.h"
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "design/BotonFila.h"
#include "design/Fuentes.h"
#include "design/BotonTavro.h"
#include "design/Deslizador.h"
#include "design/Rotulo.h"
#include "video/inspector/AjusteColor.h"
#include "video/inspector/Alcance.h"
#include "video/inspector/ControlesInspector.h"
#include "video/inspector/Inspector.h"
#include "video/inspector/MuestraFiltro.h"
#include "video/inspector/PanelAjustesColor.h"
#include "video/inspector/PanelEfectos.h"
#include "video/inspector/PanelFiltros.h"
#include "video/inspector/PanelSelectivo.h"
#include "video/render/CadenaColor.h"
#include "video/requests/EdicionVideo.h"

#include <QPainter>
#include <QTest>

using Pieza = EdicionVideo::Pieza;
using Campo = double ColorTramo::*;

// These types are used as test columns and so must be known to QVariant. The pointer to member is
// declared through its alias Campo, which lets a row name the ColorTramo field that a slider
// should write.
Q_DECLARE_METATYPE(Herramienta)
Q_DECLARE_METATYPE(Campo)
Q_DECLARE_METATYPE(ColorHSL)

namespace {

// Gives the session one source of 60 s and then the pieces. The cuts used in these tests end at 50
// s or earlier, so they fit inside it.
void preparar(EdicionVideo& sesion, const QString& cortes)
{
    sesion.ponerFuentes(crearFuentes({60}));
    sesion.ponerDuracion(60);
    sesion.ponerPiezas(leerPiezas(cortes));
}

// The index must be valid. The selection keeps the piece's id, not its position. Selecting doesn't
// change the panel's scope by itself.
void elegirPieza(EdicionVideo& sesion, int indice)
{
    sesion.ponerSeleccion(Seleccion{Seleccion::Caso::pieza, sesion.piezas()[indice].id});
}

// Finds a row by its slider's accessible name, so tests don't depend on the order of the table.
// Returns null when there is no match, which the caller has to check before use.
FilaDeslizador* fila(const QList<FilaDeslizador*>& filas, const QString& titulo)
{
    for (FilaDeslizador* f : filas)
        if (f->deslizador()->accessibleName() == titulo)
            return f;
    return nullptr;
}

// A frame with a ramp and a patch of each primary, so every preset changes something.
QImage cuadro(int ancho = 160, int alto = 90)
{
    QImage imagen(ancho, alto, QImage::Format_ARGB32_Premultiplied);
    // Red grows from left to right and green from top to bottom over a fixed blue. Integer
    // division keeps the values in range: the last column of 160 gives 159 × 255 / 160 = 253.
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x)
            imagen.setPixel(x, y, qRgb(x * 255 / ancho, y * 255 / alto, 140));
    QPainter p(&imagen);
    // The patches start at x and y of 10 or more, so a tiny frame such as the 4 by 4 one keeps
    // just the ramp; the painter clips the rest.
    p.fillRect(QRect(10, 10, 30, 30), Qt::red);
    p.fillRect(QRect(60, 10, 30, 30), Qt::green);
    p.fillRect(QRect(110, 10, 30, 30), Qt::blue);
    return imagen;
}

QList<EdicionVideo::Miniatura> miniaturas(int cuantas)
{
    QList<EdicionVideo::Miniatura> lista;
    // One thumbnail per second, starting at 0. cuadro() is called anew for each, so they are
    // separate images to the preview cache although their pixels match.
    for (int i = 0; i < cuantas; ++i)
        lista.append({double(i), cuadro()});
    return lista;
}

} // namespace

class PruebaPanelesColor : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this once before the other tests, so the fonts are registered before a panel is
    // measured or captured.
    void initTestCase() { registrarFuentes(); }

    // The side panel makes the look tools' panels, the slider panel with its tool's table.
    void herramientaDaSuPanel_data()
    {
        QTest::addColumn<Herramienta>("herramienta");
        QTest::addColumn<QString>("clase");
        QTest::addColumn<int>("deslizadores");
        // The count is compared only for slider panels, so 0 in this row, the filter row and the
        // selective row is not checked.
        QTest::newRow("efectos") << Herramienta::efectos << "PanelEfectos" << 0;
        QTest::newRow("filtros") << Herramienta::filtros << "PanelFiltros" << 0;
        QTest::newRow("luz") << Herramienta::luz << "PanelAjustesColor" << 7;
        QTest::newRow("color") << Herramienta::color << "PanelAjustesColor" << 4;
        QTest::newRow("detalle") << Herramienta::detalle << "PanelAjustesColor" << 3;
        QTest::newRow("acabado") << Herramienta::acabado << "PanelAjustesColor" << 5;
        QTest::newRow("selectivo") << Herramienta::selectivo << "PanelSelectivo" << 0;
    }
    void herramientaDaSuPanel()
    {
        QFETCH(Herramienta, herramienta);
        QFETCH(QString, clase);
        QFETCH(int, deslizadores);
        EdicionVideo sesion;
        Inspector inspector(sesion, [] { return new QWidget; });
        // The tool changes after the inspector is built, so the inspector must replace its panel
        // when the session changes.
        sesion.ponerHerramienta(herramienta);
        QCOMPARE(QString::fromLatin1(inspector.panel()->metaObject()->className()), clase);
        if (auto* panel = qobject_cast<PanelAjustesColor*>(inspector.panel()))
            QCOMPARE(panel->deslizadores().size(), deslizadores);
    }

    void formatos_data()
    {
        QTest::addColumn<QString>("obtenido");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("EV neutro") << formatoEV(0) << "+0.0 EV";
        QTest::newRow("EV medio") << formatoEV(0.5) << "+0.5 EV";
        QTest::newRow("EV negativo") << formatoEV(-2) << "-2.0 EV";
        QTest::newRow("con signo") << formatoConSigno(0.25) << "+25";
        QTest::newRow("negativo") << formatoConSigno(-0.4) << "-40";
        QTest::newRow("cero") << formatoConSigno(0) << "+0";
        // Rounded to a whole number, -0.4 is zero and loses its minus. The plus depends on the
        // value before rounding, so this gives "0" while 0.004 below gives "+0".
        QTest::newRow("casi cero por debajo") << formatoConSigno(-0.004) << "0";
        QTest::newRow("casi cero por encima") << formatoConSigno(0.004) << "+0";
        // Half a hundredth rounds away from zero: -0.5 becomes -1.
        QTest::newRow("media centésima") << formatoConSigno(-0.005) << "-1";
        // For fields whose neutral value is 1 the text shows the distance from it: 1.5 is +50 and
        // 0 is -100.
        QTest::newRow("desde uno neutro") << formatoConSignoDesdeUno(1) << "+0";
        QTest::newRow("desde uno arriba") << formatoConSignoDesdeUno(1.5) << "+50";
        QTest::newRow("desde uno abajo") << formatoConSignoDesdeUno(0.5) << "-50";
        QTest::newRow("desde uno en cero") << formatoConSignoDesdeUno(0) << "-100";
        QTest::newRow("desde uno en dos") << formatoConSignoDesdeUno(2) << "+100";
        QTest::newRow("porcentaje") << formatearPorciento(0.35) << "35 %";
    }
    void formatos()
    {
        QFETCH(QString, obtenido);
        QFETCH(QString, esperado);
        QCOMPARE(obtenido, esperado);
    }

    // Each tool's sliders in table order, with their texts at neutral; the reset starts disabled.
    void tablas_data()
    {
        QTest::addColumn<Herramienta>("herramienta");
        QTest::addColumn<QStringList>("titulos");
        QTest::addColumn<QStringList>("textos");
        QTest::newRow("luz") << Herramienta::luz
                             << QStringList{"Exposición", "Brillo", "Contraste", "Luces", "Sombras", "Blancos", "Negros"}
                             << QStringList{"+0.0 EV", "+0", "+0", "+0", "+0", "+0", "+0"};
        QTest::newRow("color") << Herramienta::color
                               << QStringList{"Temperatura", "Tinte", "Vibración", "Saturación"}
                               << QStringList{"+0", "+0", "+0", "+0"};
        // Sharpness and noise reduction start at nothing and read as a percentage; clarity goes
        // both ways and carries a sign.
        QTest::newRow("detalle") << Herramienta::detalle << QStringList{"Nitidez", "Claridad", "Reducir ruido"}
                                 << QStringList{"0 %", "+0", "0 %"};
        QTest::newRow("acabado") << Herramienta::acabado
                                 << QStringList{"Viñeta", "Grano", "Resplandor", "Drama", "Desvanecido"}
                                 << QStringList{"0 %", "0 %", "0 %", "0 %", "0 %"};
    }
    void tablas()
    {
        QFETCH(Herramienta, herramienta);
        QFETCH(QStringList, titulos);
        QFETCH(QStringList, textos);
        // The second pass has no pieces at all. The panel must then show neutral values and keep
        // the reset disabled, just as it does for an untouched piece.
        for (const QString& cortes : {QStringLiteral("0-20"), QString()}) {
            EdicionVideo sesion;
            preparar(sesion, cortes);
            PanelAjustesColor panel(sesion, AjusteColor::tablaDe(herramienta));
            QStringList t, v;
            for (FilaDeslizador* f : panel.deslizadores()) {
                t.append(f->deslizador()->accessibleName());
                v.append(f->textoValor());
            }
            QCOMPARE(t, titulos);
            QCOMPARE(v, textos);
            QVERIFY(!panel.restablecer()->isEnabled());
        }
    }

    // A slider writes its own field, on every piece or on the selected one, in a step named after it.
    void deslizadorEscribeSuCampo_data()
    {
        QTest::addColumn<Herramienta>("herramienta");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<Campo>("campo");
        QTest::addColumn<bool>("soloEste");
        QTest::addColumn<QString>("texto");
        QTest::newRow("temperatura") << Herramienta::color << "Temperatura" << &ColorTramo::calidez << false << "+30";
        // Exposure is written as EV with one decimal, so 0.3 reads "+0.3 EV" where the warmth row
        // above reads "+30".
        QTest::newRow("exposición en un tramo") << Herramienta::luz << "Exposición" << &ColorTramo::exposicion << true
                                               << "+0.3 EV";
        // Saturation is neutral at 1, so writing 0.3 shows (0.3 - 1) × 100 = -70.
        QTest::newRow("saturación") << Herramienta::color << "Saturación" << &ColorTramo::saturacion << false << "-70";
        QTest::newRow("reducir ruido") << Herramienta::detalle << "Reducir ruido" << &ColorTramo::ruido << true << "30 %";
        QTest::newRow("desvanecido") << Herramienta::acabado << "Desvanecido" << &ColorTramo::desvanecido << false
                                     << "30 %";
    }
    void deslizadorEscribeSuCampo()
    {
        QFETCH(Herramienta, herramienta);
        QFETCH(QString, titulo);
        QFETCH(Campo, campo);
        QFETCH(bool, soloEste);
        QFETCH(QString, texto);
        EdicionVideo sesion;
        preparar(sesion, QStringLiteral("0-10 20-30 40-50"));
        // The middle piece is selected in every row, including those that expect all three pieces
        // to change, which proves that selection alone doesn't narrow the scope.
        elegirPieza(sesion, 1);
        PanelAjustesColor panel(sesion, AjusteColor::tablaDe(herramienta));
        panel.resize(330, 600);
        panel.show();
        if (soloEste)
            emit panel.donde()->tramo()->pulsado();
        FilaDeslizador* f = fila(panel.deslizadores(), titulo);
        QVERIFY(f);
        // Emits the slider's signal directly, as a drag would, so the exact value 0.3 reaches the
        // panel without depending on pixel positions.
        emit f->deslizador()->movido(0.3);
        QCOMPARE(sesion.nombres(), QStringList{titulo});
        for (int i = 0; i < 3; ++i) {
            const ColorTramo& c = sesion.piezas()[i].color;
            const bool tocada = !soloEste || i == 1;
            // A default ColorTramo supplies the neutral value, since it differs by field: 1 for
            // saturation, 0 for warmth.
            QCOMPARE(c.*campo, tocada ? 0.3 : ColorTramo{}.*campo);
            // Nothing else of the grade moves.
            ColorTramo resto = c;
            // Puts the edited field back to neutral in a copy; if the copy is then neutral as a
            // whole, no other field was written.
            resto.*campo = ColorTramo{}.*campo;
            QVERIFY(resto.esNeutro());
        }
        QCOMPARE(f->textoValor(), texto);
        QVERIFY(panel.restablecer()->isEnabled());
    }

    // When the reset button can be pressed, and what it puts back.
    void restablecer_data()
    {
        QTest::addColumn<Herramienta>("herramienta");
        QTest::addColumn<int>("elegida"); // -1: nothing selected
        QTest::addColumn<bool>("habilitado");
        QTest::addColumn<bool>("pulsar");
        QTest::addColumn<bool>("soloGrano"); // the first two pieces carry only grain, else a full look
        // Grain is in the finish table, so it enables that tool's reset. The next row carries the
        // same grain but shows the light tool, whose table lacks it, and the button stays
        // disabled.
        QTest::newRow("grano mueve el acabado") << Herramienta::acabado << -1 << true << false << true;
        QTest::newRow("grano no toca la luz") << Herramienta::luz << -1 << false << false << true;
        QTest::newRow("luz restablecida") << Herramienta::luz << 1 << true << true << false;
        // Piece 2 is left untouched by the loop below. The button follows the shown piece, so it
        // is disabled even though the other two pieces carry changes.
        QTest::newRow("el elegido es neutro") << Herramienta::luz << 2 << false << false << false;
        QTest::newRow("color restablecido") << Herramienta::color << -1 << true << true << false;
    }
    void restablecer()
    {
        QFETCH(Herramienta, herramienta);
        QFETCH(int, elegida);
        QFETCH(bool, habilitado);
        QFETCH(bool, pulsar);
        QFETCH(bool, soloGrano);
        EdicionVideo sesion;
        preparar(sesion, QStringLiteral("0-10 20-30 40-50"));
        auto piezas = sesion.piezas();
        // Pieces 0 and 1 get the look and piece 2 stays neutral. The full look mixes fields of
        // several tools with a filter and one colour band, so a reset that reaches too far would
        // show.
        for (int i = 0; i < 2; ++i) {
            piezas[i].color.grano = 0.4;
            if (soloGrano)
                continue;
            piezas[i].color.contraste = 1.3;
            piezas[i].color.exposicion = -1;
            piezas[i].color.calidez = 0.5;
            piezas[i].color.saturacion = 1.6;
            piezas[i].color.filtro = ColorTramo::Filtro::cine;
            piezas[i].color.intensidad = 0.6;
            piezas[i].color.hsl[2].tono = 0.2;
        }
        sesion.ponerPiezas(piezas);
        if (elegida >= 0)
            elegirPieza(sesion, elegida);
        PanelAjustesColor panel(sesion, AjusteColor::tablaDe(herramienta));
        QCOMPARE(panel.restablecer()->isEnabled(), habilitado);
        if (!pulsar)
            return;
        emit panel.restablecer()->pulsado();
        QCOMPARE(sesion.nombres(), QStringList{QStringLiteral("Restablecer")});
        // Both pieces must change, including in the row where piece 1 is selected, since the scope
        // is still the whole video.
        for (int i = 0; i < 2; ++i) {
            // The local list still holds the looks from before the reset. Running the same table
            // over that copy gives the full expected grade, not just the fields of the tool.
            ColorTramo esperado = piezas[i].color;
            restablecerAjustes(esperado, AjusteColor::tablaDe(herramienta));
            QCOMPARE(sesion.piezas()[i].color, esperado);
        }
        const ColorTramo& c = sesion.piezas()[0].color;
        // Fixed numbers back up the comparison above, which relies on a helper the panel may
        // share. Light returns contrast to 1 and exposure to 0 but leaves warmth and grain; colour
        // returns saturation to 1 but leaves contrast.
        if (herramienta == Herramienta::luz) {
            QCOMPARE(c.contraste, 1.0);
            QCOMPARE(c.exposicion, 0.0);
            QCOMPARE(c.calidez, 0.5);
            QCOMPARE(c.grano, 0.4);
        } else {
            QCOMPARE(c.saturacion, 1.0);
            QCOMPARE(c.contraste, 1.3);
        }
        // The filter, its strength and the colour bands have no slider in these tables, so a reset
        // must leave them as they were.
        QCOMPARE(c.filtro, ColorTramo::Filtro::cine);
        QCOMPARE(c.intensidad, 0.6);
        QCOMPARE(c.hsl[2].tono, 0.2);
        QVERIFY(!panel.restablecer()->isEnabled());
    }

    // The preview cache: a hit, a miss, no frame, a frame that cannot be rendered, the bound, and
    // two frames never sharing previews.
    void cacheDeMuestras_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("acierto") << "acierto";
        QTest::newRow("fallo") << "fallo";
        QTest::newRow("sin imagen") << "sin imagen";
        QTest::newRow("no se puede pintar") << "no se puede pintar";
        QTest::newRow("201 entradas y una más") << "tope";
        QTest::newRow("imágenes distintas") << "distintas";
    }
    void cacheDeMuestras()
    {
        QFETCH(QString, caso);
        // The cache outlives a test row. Without emptying it the counts below would include
        // entries from earlier rows.
        vaciarMuestrasFiltro();
        const QImage foto = cuadro();
        const auto primera = obtenerMuestraFiltro(foto, ColorTramo::Filtro::noir);
        QVERIFY(primera);
        QCOMPARE(contarMuestrasFiltro(), 1);
        if (caso == u"acierto") {
            // A copy of the frame is the same frame: the stored image comes back, nothing new is made.
            const QImage copia = foto;
            const auto otra = obtenerMuestraFiltro(copia, ColorTramo::Filtro::noir);
            // Copies of a QImage share their data and their cacheKey until one is modified. An
            // equal key here means the stored preview came back, not a new one with the same
            // pixels.
            QCOMPARE(otra->cacheKey(), primera->cacheKey());
            QCOMPARE(contarMuestrasFiltro(), 1);
        } else if (caso == u"fallo") {
            // Same frame, another filter: the key has to include both, or the noir preview would
            // be returned here.
            const auto sepia = obtenerMuestraFiltro(foto, ColorTramo::Filtro::sepia);
            QVERIFY(sepia);
            QCOMPARE(sepia->size(), foto.size());
            QVERIFY(*sepia != *primera);
            QCOMPARE(contarMuestrasFiltro(), 2);
        } else if (caso == u"sin imagen") {
            // A missing frame gives no preview and must add no entry; the null image in the next
            // case is treated the same way.
            QVERIFY(!obtenerMuestraFiltro(std::nullopt, ColorTramo::Filtro::sepia));
            QCOMPARE(contarMuestrasFiltro(), 1);
        } else if (caso == u"no se puede pintar") {
            QVERIFY(!obtenerMuestraFiltro(QImage(), ColorTramo::Filtro::sepia));
            QCOMPARE(contarMuestrasFiltro(), 1);
        } else if (caso == u"tope") {
            QList<QImage> fotos;
            const QImage chica = cuadro(4, 4);
            // One entry exists already, so the loop adds 200 to reach 201. copy() makes a deep
            // copy with its own key, so each turn counts as a new frame although the pixels are
            // equal.
            while (contarMuestrasFiltro() < 201) {
                fotos.append(chica.copy());
                QVERIFY(obtenerMuestraFiltro(fotos.last(), ColorTramo::Filtro::vivo));
            }
            QVERIFY(obtenerMuestraFiltro(foto, ColorTramo::Filtro::sepia));
            // With 201 entries stored, the next miss empties the cache before adding its own, so
            // the count drops to 1 and not to 201.
            QCOMPARE(contarMuestrasFiltro(), 1);
        } else {
            // Same pixels, another frame: its own entry, never the first frame's.
            QImage otra = foto.copy();
            otra.fill(Qt::white);
            const auto suya = obtenerMuestraFiltro(otra, ColorTramo::Filtro::noir);
            QVERIFY(suya->cacheKey() != primera->cacheKey());
            QCOMPARE(contarMuestrasFiltro(), 2);
            // The second frame was filled with white, so this pixel shows that its preview was
            // made from its own content and not taken from the first frame.
            QCOMPARE(suya->pixel(0, 0), aplicarFiltro(otra, ColorTramo::Filtro::noir).pixel(0, 0));
        }
    }

    // Fourteen rows; placeholders until thumbnails exist; the chosen row and the strength follow
    // the shown piece; a tap goes to every piece or to the selected one.
    void filtros()
    {
        vaciarMuestrasFiltro();
        EdicionVideo sesion;
        PanelFiltros vacio(sesion);
        QCOMPARE(vacio.filas().size(), 14);
        for (MuestraFiltro* m : vacio.muestras())
            QVERIFY(!m->imagen());
        QVERIFY(vacio.filas()[0]->marcada());
        // isHidden() is used because this panel is never shown: isVisible() would be false in that
        // case whatever the panel decided.
        QVERIFY(vacio.intensidad()->isHidden());
        // With no pieces there is nothing to filter, so a press must pass without creating one.
        emit vacio.filas()[5]->pulsado();
        QVERIFY(sesion.piezas().isEmpty());

        preparar(sesion, QStringLiteral("0-10 20-30 40-50"));
        PanelFiltros panel(sesion);
        panel.resize(330, 1100);
        panel.show();
        for (MuestraFiltro* m : panel.muestras())
            QVERIFY(!m->imagen());
        // The thumbnails arrive while the panel is already open, and the placeholders have to be
        // replaced without rebuilding it.
        sesion.ponerMiniaturas(miniaturas(60));
        for (MuestraFiltro* m : panel.muestras())
            QVERIFY(m->imagen());
        // One preview per filter, all from a single frame. The empty panel is alive on the same
        // session too, yet the count stays at 14.
        QCOMPARE(contarMuestrasFiltro(), 14);

        // "Todo el vídeo" with a piece selected: every piece.
        elegirPieza(sesion, 1);
        emit panel.filas()[10]->pulsado(); // Drama
        for (const Pieza& p : sesion.piezas())
            QCOMPARE(p.color.filtro, ColorTramo::Filtro::drama);
        QVERIFY(panel.filas()[10]->marcada());
        QVERIFY(!panel.filas()[0]->marcada());
        QVERIFY(!panel.intensidad()->isHidden());
        // The scope is still the whole video, so the strength of 0.5 goes to the three pieces. The
        // checks on piece 1 below depend on that.
        emit panel.intensidad()->deslizador()->movido(0.5);
        QCOMPARE(panel.intensidad()->textoValor(), QStringLiteral("50 %"));
        capturarAmbos(&panel, QStringLiteral("filtros"));

        // "Este tramo": the selected piece alone.
        emit panel.donde()->tramo()->pulsado();
        // Row 0 is no filter. It is applied to piece 1 alone, and the strength is hidden since it
        // would have nothing to act on.
        emit panel.filas()[0]->pulsado();
        QCOMPARE(sesion.piezas()[1].color.filtro, ColorTramo::Filtro::ninguno);
        QCOMPARE(sesion.piezas()[0].color.filtro, ColorTramo::Filtro::drama);
        QVERIFY(panel.intensidad()->isHidden());
        // Removing the filter keeps the stored strength, so choosing another one below brings the
        // slider back at 0.5 and not at full.
        QCOMPARE(sesion.piezas()[1].color.intensidad, 0.5);
        emit panel.filas()[7]->pulsado();
        QVERIFY(!panel.intensidad()->isHidden());
        QCOMPARE(panel.intensidad()->valor(), 0.5);
        QCOMPARE(sesion.piezas()[2].color.filtro, ColorTramo::Filtro::drama);
    }

    // On a generated clip: the previews are the clip's own frame at the shown piece's start,
    // each in its look, once the thumbnails arrive.
    void filtrosDeUnClip()
    {
        vaciarMuestrasFiltro();
        auto tarea = EdicionVideo::generarMiniaturas(medioPrueba(MedioPrueba::Variante::sencillo), 8);
        // The thumbnails are generated asynchronously, so the test waits for the finished list
        // before giving it to the session.
        const QList<EdicionVideo::Miniatura> hechas = esperar(std::move(tarea));
        QVERIFY(hechas.size() >= 8);
        EdicionVideo sesion;
        sesion.ponerFuentes(crearFuentes({8}));
        sesion.ponerDuracion(8);
        sesion.ponerPiezas(leerPiezas(QStringLiteral("0-3 5-8")));
        PanelFiltros panel(sesion);
        panel.resize(330, 1100);
        panel.show();
        QVERIFY(!panel.muestras()[0]->imagen());
        sesion.ponerMiniaturas(hechas);
        // Piece 0 is the shown one when the thumbnails arrive. Selecting piece 1, which starts at
        // 5 s, must move the previews on to another frame.
        elegirPieza(sesion, 1);
        // 5.2 s lies just inside piece 1, and its thumbnail must be the one used for the previews.
        // Equal cache keys prove it is the same image and not a similar one.
        const QImage foto = *sesion.buscarMiniatura(5.2);
        QCOMPARE(fotoDeMuestras(sesion)->cacheKey(), foto.cacheKey());
        // Compares one pixel per row with the filter applied directly, which ties each preview to
        // the filter of its own row.
        for (MuestraFiltro* m : panel.muestras())
            QCOMPARE(m->imagen()->pixel(10, 10), aplicarFiltro(foto, m->filtro()).pixel(10, 10));
        capturarAmbos(&panel, QStringLiteral("filtros-clip"));
    }

    // The strength reads as a whole percentage.
    void intensidadEnPorciento_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("0") << 0.0 << "0 %";
        QTest::newRow("0.5") << 0.5 << "50 %";
        QTest::newRow("1") << 1.0 << "100 %";
    }
    void intensidadEnPorciento()
    {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        EdicionVideo sesion;
        preparar(sesion, QStringLiteral("0-10"));
        auto piezas = sesion.piezas();
        // The filter and its strength are set before the panel exists, so this covers the value
        // read at construction. filtros() covers changes made later.
        piezas[0].color.filtro = ColorTramo::Filtro::vivo;
        piezas[0].color.intensidad = valor;
        sesion.ponerPiezas(piezas);
        PanelFiltros panel(sesion);
        QCOMPARE(panel.intensidad()->textoValor(), texto);
    }

    void bandas_data()
    {
        QTest::addColumn<ColorHSL>("banda");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<double>("tono");
        // Hues are in degrees round the colour circle, with red at 0 and aguamarina opposite it at
        // 180.
        QTest::newRow("rojo") << ColorHSL::rojo << "Rojo" << 0.0;
        QTest::newRow("aguamarina") << ColorHSL::aguamarina << "Aguamarina" << 180.0;
        QTest::newRow("azul") << ColorHSL::azul << "Azul" << 225.0;
        QTest::newRow("magenta") << ColorHSL::magenta << "Magenta" << 315.0;
    }
    void bandas()
    {
        QFETCH(ColorHSL, banda);
        QFETCH(QString, nombre);
        QFETCH(double, tono);
        QCOMPARE(nombreBanda(banda), nombre);
        QCOMPARE(tonoBanda(banda), tono);
        EdicionVideo sesion;
        preparar(sesion, QStringLiteral("0-10"));
        PanelSelectivo panel(sesion);
        // The swatches are in the order of the enum, so a band's number is also its index in the
        // list.
        emit panel.muestras()[int(banda)]->pulsado();
        QCOMPARE(panel.rotuloBanda()->texto(), nombre);
        QCOMPARE(panel.muestras()[int(banda)]->toolTip(), nombre);
        // Choosing a band just changes what the sliders show, so there must be nothing to undo.
        QVERIFY(sesion.nombres().isEmpty());
    }

    // A change names its band, marks the swatch with a dot and the menu row; a reset clears both.
    void selectivo_data()
    {
        QTest::addColumn<ColorHSL>("banda");
        QTest::addColumn<int>("deslizador");
        QTest::addColumn<QString>("paso");
        QTest::addColumn<bool>("soloEste");
        // Sliders 0, 1 and 2 are hue, saturation and luminance. The step name joins the slider's
        // title with the band's name, as in "Tono del rojo".
        QTest::newRow("tono del rojo") << ColorHSL::rojo << 0 << "Tono del rojo" << false;
        QTest::newRow("saturación del azul") << ColorHSL::azul << 1 << "Saturación del azul" << false;
        QTest::newRow("solo luminancia del verde") << ColorHSL::verde << 2 << "Luminancia del verde" << false;
        QTest::newRow("tono del morado en un tramo") << ColorHSL::morado << 0 << "Tono del morado" << true;
    }
    void selectivo()
    {
        QFETCH(ColorHSL, banda);
        QFETCH(int, deslizador);
        QFETCH(QString, paso);
        QFETCH(bool, soloEste);
        EdicionVideo sesion;
        preparar(sesion, QStringLiteral("0-10 20-30"));
        auto piezas = sesion.piezas();
        // A filter and some shadows on piece 0 serve as witnesses: they must still be there after
        // the colour bands are reset.
        piezas[0].color.filtro = ColorTramo::Filtro::retro;
        piezas[0].color.sombras = 0.2;
        sesion.ponerPiezas(piezas);
        elegirPieza(sesion, 0);
        PanelSelectivo panel(sesion);
        panel.resize(330, 500);
        panel.show();
        QCOMPARE(panel.elegido(), ColorHSL::azul);
        // Blue is the band chosen at the start; the thicker border, 3 against 1, marks it.
        QCOMPARE(panel.muestras()[int(ColorHSL::azul)]->anchoBorde(), 3.0);
        QCOMPARE(panel.muestras()[int(ColorHSL::rojo)]->anchoBorde(), 1.0);
        QVERIFY(!panel.restablecer()->isEnabled());
        if (soloEste)
            emit panel.donde()->tramo()->pulsado();
        panel.elegir(banda);
        emit panel.deslizadores()[deslizador]->deslizador()->movido(0.3);
        QCOMPARE(sesion.nombres(), QStringList{paso});
        QCOMPARE(panel.deslizadores()[deslizador]->textoValor(), QStringLiteral("+30"));
        // Exactly one swatch may carry the mark, the one of the edited band. This covers a change
        // in luminance alone too.
        for (MuestraBanda* m : panel.muestras())
            QCOMPARE(m->cambiada(), m->banda() == banda);
        QVERIFY(panel.restablecer()->isEnabled());
        QCOMPARE(calcularFilasEfecto(sesion)[3].detalle, QStringLiteral("Ajustado"));
        // Piece 1 isn't selected, so it changes with the whole video scope and stays neutral when
        // the edit is limited to one piece.
        QCOMPARE(bandaCambiada(sesion.piezas()[1].color, banda), !soloEste);
        // The four rows would save under the same name, so only one of them takes the capture.
        if (banda == ColorHSL::rojo)
            capturarAmbos(&panel, QStringLiteral("selectivo"));

        emit panel.restablecer()->pulsado();
        QCOMPARE(sesion.nombres().last(), QStringLiteral("Restablecer colores"));
        QVERIFY(!panel.restablecer()->isEnabled());
        for (MuestraBanda* m : panel.muestras())
            QVERIFY(!m->cambiada());
        // Only the bands go back.
        QCOMPARE(sesion.piezas()[0].color.filtro, ColorTramo::Filtro::retro);
        QCOMPARE(sesion.piezas()[0].color.sombras, 0.2);
    }

    // Saturación of two bands within a moment: two steps.
    void dosBandasDosPasos()
    {
        EdicionVideo sesion;
        preparar(sesion, QStringLiteral("0-10"));
        PanelSelectivo panel(sesion);
        emit panel.deslizadores()[1]->deslizador()->movido(0.2);
        // The same band again: this value joins the previous step and replaces 0.2, so a single
        // "Saturación del azul" holds 0.3. The change of band below starts another step at once,
        // or one undo would revert both colours.
        emit panel.deslizadores()[1]->deslizador()->movido(0.3);
        panel.elegir(ColorHSL::verde);
        emit panel.deslizadores()[1]->deslizador()->movido(-0.1);
        QCOMPARE(sesion.nombres(), (QStringList{"Saturación del azul", "Saturación del verde"}));
        QCOMPARE(sesion.piezas()[0].color.hsl[int(ColorHSL::azul)].saturacion, 0.3);
    }

    // A grade stored with five bands: the missing ones read zero, an edit writes all eight.
    void gradoConPocasBandas()
    {
        EdicionVideo sesion;
        preparar(sesion, QStringLiteral("0-10"));
        auto piezas = sesion.piezas();
        // Five entries leave the last bands without data, so the panel has to check the size of
        // the list before it reads one. Entry 1 is orange, whose swatch must show the change.
        piezas[0].color.hsl = QList<ColorTramo::HSL>(5);
        piezas[0].color.hsl[1].luz = 0.4;
        sesion.ponerPiezas(piezas);
        PanelSelectivo panel(sesion);
        QCOMPARE(panel.deslizadores()[0]->valor(), 0.0);
        QVERIFY(panel.muestras()[int(ColorHSL::naranja)]->cambiada());
        QVERIFY(!panel.muestras()[int(ColorHSL::magenta)]->cambiada());
        panel.elegir(ColorHSL::magenta);
        // Magenta lies past the end of the short list. Writing it has to extend the list to eight
        // and keep what was there, such as the 0.4 on orange.
        emit panel.deslizadores()[0]->deslizador()->movido(0.5);
        const auto& hsl = sesion.piezas()[0].color.hsl;
        QCOMPARE(hsl.size(), 8);
        QCOMPARE(hsl[int(ColorHSL::magenta)].tono, 0.5);
        QCOMPARE(hsl[int(ColorHSL::naranja)].luz, 0.4);
    }

    void capturasDeDeslizadores_data()
    {
        QTest::addColumn<Herramienta>("herramienta");
        // The raw value of the tool names the row and, further down, its capture, so the four
        // tools save separate pictures.
        for (Herramienta h : {Herramienta::luz, Herramienta::color, Herramienta::detalle, Herramienta::acabado})
            QTest::newRow(qPrintable(valorCrudo(h))) << h;
    }
    void capturasDeDeslizadores()
    {
        QFETCH(Herramienta, herramienta);
        EdicionVideo sesion;
        preparar(sesion, QStringLiteral("0-10 20-30"));
        elegirPieza(sesion, 1);
        PanelAjustesColor panel(sesion, AjusteColor::tablaDe(herramienta));
        panel.resize(330, 640);
        panel.show();
        // The second slider exists in the four tables, the shortest having three. Moving it makes
        // the capture show a changed value and an enabled reset.
        emit panel.deslizadores()[1]->deslizador()->movido(0.35);
        capturarAmbos(&panel, QStringLiteral("ajustes-") + valorCrudo(herramienta));
        QVERIFY(panel.restablecer()->isEnabled());
    }
};

// As the Q_OBJECT class is declared in this .cpp, its moc output has to follow it here for its
// slots to be found.
QTEST_MAIN(PruebaPanelesColor)
#include "PruebaPanelesColor.moc"
