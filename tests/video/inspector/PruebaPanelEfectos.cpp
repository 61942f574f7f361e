/*
 * Checks the effects menu, whose heading and row hints sum up the state of a session. Each data
 * row builds a session from a cut list, applies a change to its pieces and sets a selection; the
 * texts are then compared twice, first from the functions that compute them and then from a panel
 * made on the same session. Other tests press the rows, which may open a tool but not edit
 * anything, and change the session under an open panel. Hints are matched by position, so the
 * order of the rows is part of what is tested.
 */
#include "support/Capturas.h"
#include "support/CortesEscritos.h"
#include "design/BotonFila.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "video/inspector/PanelEfectos.h"
#include "video/requests/EdicionVideo.h"

#include <QMap>
#include <QTest>

#include <functional>

using Pieza = EdicionVideo::Pieza;
using Cambio = std::function<void(QList<Pieza>&)>;
using Textos = QMap<int, QString>;

// These let a function and a map travel through QVariant, which the Cambio column needs. The macro
// takes a single argument, so the comma in QMap<int, QString> has to be hidden behind an alias.
Q_DECLARE_METATYPE(Cambio)
Q_DECLARE_METATYPE(Textos)

namespace {

const QString todoElVideo = QStringLiteral("Todo el vídeo (toca un tramo para cambiar solo ese)");

// The rows' hints with nothing changed; `cambios` replaces some, by row.
QStringList detallesCon(const Textos& cambios, bool imagen = false)
{
    // The position is the key used in `cambios`: 0 filters, 1 light, 2 colour, 3 selective, 4
    // detail, 5 finish, 6 geometry, 7 cutout and 8 piece settings. A new or moved row means
    // renumbering the expectations below.
    QStringList d{
        QStringLiteral("Looks listos: Drama, HDR, Retro, Película…"),
        QStringLiteral("Exposición, luces, sombras, blancos, negros"),
        QStringLiteral("Temperatura, tinte, vibración, saturación"),
        QStringLiteral("Cambia un solo color: el cielo, la piel, el pasto"),
        QStringLiteral("Nitidez, claridad, menos ruido"),
        QStringLiteral("Viñeta, grano, resplandor, drama"),
        QStringLiteral("Girar, voltear, enderezar, recortar"),
        QStringLiteral("Pantalla verde, o la persona sola"),
        QStringLiteral("De un tramo"),
    };
    // An image has no row 8. It is removed before the replacements, so with `imagen` set the keys
    // must stay below 8: indexing a QList does not make it grow.
    if (imagen)
        d.removeLast();
    for (auto it = cambios.begin(); it != cambios.end(); ++it)
        d[it.key()] = it.value();
    return d;
}

// Gives the session one 60 s source and cuts within it. The numbers in `cortes` are seconds of the
// source, whereas the headings count time on the edited result, where pieces follow each other
// without gaps.
void preparar(EdicionVideo& sesion, const QString& cortes)
{
    sesion.ponerFuentes(crearFuentes({60}));
    sesion.ponerDuracion(60);
    sesion.ponerPiezas(leerPiezas(cortes));
}

} // namespace

class PruebaPanelEfectos : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests, so the fonts are registered by the time a panel is made.
    void initTestCase() { registrarFuentes(); }

    // The heading and each row's state text, from the menu's piece.
    void textos_data()
    {
        QTest::addColumn<QString>("cortes");
        QTest::addColumn<bool>("imagen");
        QTest::addColumn<QString>("seleccion"); // "", "1" (a piece's index), "superpuesto"
        QTest::addColumn<Cambio>("cambio");
        QTest::addColumn<QString>("encabezado");
        QTest::addColumn<QStringList>("detalles");
        // For the rows where only the cuts, the kind of media or the selection matter.
        const Cambio nada = [](QList<Pieza>&) {};
        QTest::newRow("sin tramos") << "" << false << "" << nada << todoElVideo << detallesCon({});
        QTest::newRow("foto sin tramos") << "" << true << "" << nada << "Toda la imagen" << detallesCon({}, true);
        QTest::newRow("solo sombras") << "0-20 30-60" << false << "" << Cambio([](QList<Pieza>& p) {
            p[0].color.sombras = 0.3;
        }) << todoElVideo << detallesCon({{1, "Ajustada"}});
        // For contrast and saturation the neutral value is 1, not 0, so setting them to 1 leaves
        // the hints alone. The intensity does not count either while no filter is chosen.
        QTest::newRow("contraste 1 y saturación 1 no cuentan") << "0-20" << false << "" << Cambio([](QList<Pieza>& p) {
            p[0].color.contraste = 1;
            p[0].color.saturacion = 1;
            p[0].color.intensidad = 0.3;
        }) << todoElVideo << detallesCon({});
        QTest::newRow("contraste 0.5") << "0-20" << false << "" << Cambio([](QList<Pieza>& p) {
            p[0].color.contraste = 0.5;
        }) << todoElVideo << detallesCon({{1, "Ajustada"}});
        // Zero is a real change here, since neutral is 1. A check for "not zero" would miss it.
        QTest::newRow("saturación 0") << "0-20" << false << "" << Cambio([](QList<Pieza>& p) {
            p[0].color.saturacion = 0;
        }) << todoElVideo << detallesCon({{2, "Ajustado"}});
        // One change for each of four rows. The filter row shows the filter's own name and the
        // others a plain "Ajustado"; a single altered band out of the list is enough for row 3.
        QTest::newRow("filtro, detalle, acabado y una banda") << "0-20" << false << "" << Cambio([](QList<Pieza>& p) {
            p[0].color.filtro = ColorTramo::Filtro::pelicula;
            p[0].color.ruido = 0.2;
            p[0].color.desvanecido = 0.1;
            p[0].color.hsl[7].luz = -0.2;
        }) << todoElVideo << detallesCon({{0, "Película"}, {3, "Ajustado"}, {4, "Ajustado"}, {5, "Ajustado"}});
        QTest::newRow("solo un recorte de geometría") << "0-20" << false << "" << Cambio([](QList<Pieza>& p) {
            p[0].geometria.recorte = Geometria::Rect{0.1, 0.1, 0.5, 0.5};
        }) << todoElVideo << detallesCon({{6, "Ajustada"}});
        // With no piece selected, a cutout on the second piece is enough for row 7, although the
        // first has none.
        QTest::newRow("fondo quitado en el segundo") << "0-20 30-60" << false << "" << Cambio([](QList<Pieza>& p) {
            Recorte r;
            r.modo = Recorte::Modo::persona;
            r.detras.caso = Recorte::Detras::Caso::desenfocado;
            p[1].recorte = r;
        }) << todoElVideo << detallesCon({{7, "Automático · detrás: Desenfocado"}});
        // The selected piece decides alone: the first piece's look does not count.
        QTest::newRow("tramo elegido") << "0-20 30-60" << false << "1" << Cambio([](QList<Pieza>& p) {
            p[0].color.exposicion = 1;
            p[0].recorte = Recorte{};
            // Piece 1 takes 30 s of the source and follows 20 s of piece 0. At 2× it lasts 15 s,
            // so the heading ends at 0:35 and not at 0:50.
            p[1].velocidad = 2;
            // The hint gives the opacity, 80 %, and not the transparency that a slider would show
            // as 20 %.
            p[1].opacidad = 0.8;
        }) << "Tramo 0:20–0:35" << detallesCon({{8, "2× · 80 %"}});
        // At half speed the 30 s last 60 s, so the piece runs from 0:20 to 1:20.
        QTest::newRow("tramo a media velocidad") << "0-20 30-60" << false << "1" << Cambio([](QList<Pieza>& p) {
            p[1].velocidad = 0.5;
        }) << "Tramo 0:20–1:20" << detallesCon({{8, "0.5× · 100 %"}});
        QTest::newRow("foto con tramo elegido") << "0-20 30-60" << true << "1" << nada << "Tramo 0:20–0:50"
                                               << detallesCon({}, true);
        // A selected overlay counts as no selected piece. The look comes from piece 0, and row 8
        // keeps its neutral text although piece 1 has a speed of 2.
        QTest::newRow("superpuesto elegido: cuenta el primero") << "0-20 30-60" << false << "superpuesto"
            << Cambio([](QList<Pieza>& p) {
                   p[0].color.grano = 0.5;
                   p[1].velocidad = 2;
               })
            << todoElVideo << detallesCon({{5, "Ajustado"}});
    }
    void textos()
    {
        QFETCH(QString, cortes);
        QFETCH(bool, imagen);
        QFETCH(QString, seleccion);
        QFETCH(Cambio, cambio);
        QFETCH(QString, encabezado);
        QFETCH(QStringList, detalles);
        EdicionVideo sesion;
        preparar(sesion, cortes);
        sesion.ponerEsImagen(imagen);
        auto piezas = sesion.piezas();
        cambio(piezas);
        sesion.ponerPiezas(piezas);
        // The number in `seleccion` is a position in the list, while the session selects by id, so
        // it is looked up in the local copy. The overlay's id is random and matches nothing.
        if (seleccion == u"superpuesto")
            sesion.ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, QUuid::createUuid()});
        else if (!seleccion.isEmpty())
            sesion.ponerSeleccion(Seleccion{Seleccion::Caso::pieza, piezas[seleccion.toInt()].id});
        // The functions are checked before the panel, so a failure here points to the computed
        // texts, and one further down to how the panel shows them.
        QCOMPARE(encabezadoEfectos(sesion), encabezado);
        QStringList obtenidos;
        for (const FilaEfecto& f : calcularFilasEfecto(sesion))
            obtenidos.append(f.detalle);
        QCOMPARE(obtenidos, detalles);
        // The panel shows the same, whether it was made before or after the change.
        PanelEfectos panel(sesion);
        QCOMPARE(panel.encabezado()->texto(), encabezado);
        QCOMPARE(panel.detalles(), detalles);
    }

    // The rows in order; a tap only opens the row's tool.
    void filasAbrenSuHerramienta()
    {
        EdicionVideo sesion;
        preparar(sesion, QStringLiteral("0-20 30-60"));
        const auto antes = sesion.piezas();
        PanelEfectos panel(sesion);
        const QList<Herramienta> esperadas{Herramienta::filtros, Herramienta::luz, Herramienta::color,
                                           Herramienta::selectivo, Herramienta::detalle, Herramienta::acabado,
                                           Herramienta::geometria, Herramienta::recorte, Herramienta::ajustes};
        QCOMPARE(panel.filas().size(), esperadas.size());
        for (int i = 0; i < esperadas.size(); ++i) {
            // One session serves all rows in turn without a reset, so each row has to replace the
            // tool that the previous one opened.
            emit panel.filas()[i]->pulsado();
            QCOMPARE(sesion.herramienta(), esperadas[i]);
        }
        QCOMPARE(sesion.piezas(), antes);
        QVERIFY(sesion.nombres().isEmpty());
    }

    // The open menu follows the selection, the look and the kind of media without being made again.
    void sigueALaSesion()
    {
        EdicionVideo sesion;
        // Piece 0 is 7 s long and starts at second 5 of the source. The heading later has to say
        // 0:00–0:07, which a mix-up with source time would turn into 0:05–0:12.
        preparar(sesion, QStringLiteral("5-12 30-60"));
        PanelEfectos panel(sesion);
        panel.resize(330, 700);
        panel.show();
        capturarAmbos(&panel, QStringLiteral("efectos-neutro"));
        auto piezas = sesion.piezas();
        piezas[0].color.filtro = ColorTramo::Filtro::drama;
        piezas[0].color.sombras = 0.4;
        piezas[0].geometria.giro = 1;
        // The panel is already open, so the checks that follow pass only if it listens to the
        // session.
        sesion.ponerPiezas(piezas);
        QCOMPARE(panel.detalles()[0], QStringLiteral("Drama"));
        QCOMPARE(panel.detalles()[6], QStringLiteral("Ajustada"));
        capturarAmbos(&panel, QStringLiteral("efectos-ajustado"));
        sesion.ponerSeleccion(Seleccion{Seleccion::Caso::pieza, piezas[0].id});
        QCOMPARE(panel.encabezado()->texto(), QStringLiteral("Tramo 0:00–0:07"));
        QCOMPARE(panel.detalles()[8], QStringLiteral("1× · 100 %"));
        capturarAmbos(&panel, QStringLiteral("efectos-tramo"));
        sesion.ponerEsImagen(true);
        // detalles() leaves out the row that does not apply, while filas() still holds it, merely
        // hidden. Code that pairs the two lists must allow for their different lengths.
        QCOMPARE(panel.detalles().size(), 8);
        QVERIFY(panel.filas().last()->isHidden());
        sesion.ponerSeleccion(std::nullopt);
        QCOMPARE(panel.encabezado()->texto(), QStringLiteral("Toda la imagen"));
    }
};

QTEST_MAIN(PruebaPanelEfectos)
#include "PruebaPanelEfectos.moc"
