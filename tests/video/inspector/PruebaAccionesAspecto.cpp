/*
 * Plays pairs of touches on the colour, filter and per-band panels and checks the undo steps they
 * leave in the session. The helpers return closures that build a new panel on the session they are
 * given and emit one control's signal. A data row pairs two closures with a pause and the expected
 * step names; the test runs the first, moves the virtual clock by the pause, runs the second,
 * compares the names and undoes them all. Since the panel dies with its touch, folding two touches
 * cannot rest on state kept in a panel.
 */
#include "support/CortesEscritos.h"
#include "support/RelojVirtual.h"
#include "design/BotonFila.h"
#include "design/BotonTavro.h"
#include "design/Deslizador.h"
#include "video/inspector/AjusteColor.h"
#include "video/inspector/ControlesInspector.h"
#include "video/inspector/PanelAjustesColor.h"
#include "video/inspector/PanelFiltros.h"
#include "video/inspector/PanelSelectivo.h"
#include "video/requests/EdicionVideo.h"

#include <QTest>

#include <functional>

// One touch of a control of a look panel, made on a freshly opened panel.
using Toque = std::function<void(EdicionVideo&)>;
Q_DECLARE_METATYPE(Toque)

namespace {

// `fila` indexes deslizadores() without a range check, so it must exist for the tool: with color,
// 0 records "Temperatura" and 1 records "Tinte".
Toque deslizar(Herramienta h, int fila, double valor)
{
    // Captured by value, because the closure runs from the data table long after this function has
    // returned.
    return [h, fila, valor](EdicionVideo& s) {
        PanelAjustesColor panel(s, AjusteColor::tablaDe(h));
        // The signal is emitted by hand, so no mouse or visible window is needed. The panel's
        // handler has to run inside the emit, as the panel is destroyed right after it.
        emit panel.deslizadores()[fila]->deslizador()->movido(valor);
    };
}

Toque restablecer(Herramienta h)
{
    return [h](EdicionVideo& s) {
        PanelAjustesColor panel(s, AjusteColor::tablaDe(h));
        emit panel.restablecer()->pulsado();
    };
}

Toque filtro(int fila)
{
    return [fila](EdicionVideo& s) {
        PanelFiltros panel(s);
        emit panel.filas()[fila]->pulsado();
    };
}

Toque intensidad(double valor)
{
    return [valor](EdicionVideo& s) {
        PanelFiltros panel(s);
        emit panel.intensidad()->deslizador()->movido(valor);
    };
}

Toque banda(ColorHSL b, int fila, double valor)
{
    return [b, fila, valor](EdicionVideo& s) {
        PanelSelectivo panel(s);
        // The band comes first because the same sliders serve whichever band is chosen; a move
        // made before it would land on the panel's initial band.
        panel.elegir(b);
        emit panel.deslizadores()[fila]->deslizador()->movido(valor);
    };
}

Toque restablecerColores()
{
    return [](EdicionVideo& s) {
        PanelSelectivo panel(s);
        emit panel.restablecer()->pulsado();
    };
}

} // namespace

class PruebaAccionesAspecto : public QObject {
    Q_OBJECT

private slots:
    // The undo step each look control records, and when two touches fold into one: same control
    // (same name) within 2 s.
    void pasosDeDeshacer_data()
    {
        QTest::addColumn<Toque>("primero");
        QTest::addColumn<Toque>("segundo");
        QTest::addColumn<int>("pausa"); // ms between them
        QTest::addColumn<QStringList>("pasos");
        using H = Herramienta;
        QTest::newRow("filtro dos veces") << filtro(3) << filtro(5) << 500 << QStringList{"Filtro"};
        QTest::newRow("intensidad seguida") << intensidad(0.4) << intensidad(0.6) << 1900
                                            << QStringList{"Intensidad del filtro"};
        // With the row above, this brackets the limit: 1900 ms still folds, 2100 ms gives two
        // steps of the same name.
        QTest::newRow("intensidad tras una pausa") << intensidad(0.4) << intensidad(0.6) << 2100
                                                   << QStringList{"Intensidad del filtro", "Intensidad del filtro"};
        QTest::newRow("temperatura arrastrada") << deslizar(H::color, 0, 0.2) << deslizar(H::color, 0, 0.5) << 1500
                                                << QStringList{"Temperatura"};
        QTest::newRow("temperatura y tinte") << deslizar(H::color, 0, 0.2) << deslizar(H::color, 1, 0.5) << 300
                                             << QStringList{"Temperatura", "Tinte"};
        QTest::newRow("exposición en pasos de luz") << deslizar(H::luz, 0, 1) << deslizar(H::luz, 0, 1.5) << 100
                                                    << QStringList{"Exposición"};
        QTest::newRow("grano y restablecer") << deslizar(H::acabado, 1, 0.4) << restablecer(H::acabado) << 300
                                             << QStringList{"Grano", "Restablecer"};
        QTest::newRow("nitidez y claridad") << deslizar(H::detalle, 0, 0.4) << deslizar(H::detalle, 1, 0.4) << 300
                                            << QStringList{"Nitidez", "Claridad"};
        QTest::newRow("tono del rojo arrastrado") << banda(ColorHSL::rojo, 0, 0.1) << banda(ColorHSL::rojo, 0, 0.3)
                                                  << 1000 << QStringList{"Tono del rojo"};
        // The same slider in two bands stays apart after only 500 ms, because the band is part of
        // the step's name.
        QTest::newRow("saturación de dos bandas") << banda(ColorHSL::azul, 1, 0.2) << banda(ColorHSL::verde, 1, 0.2)
                                                  << 500 << QStringList{"Saturación del azul", "Saturación del verde"};
        QTest::newRow("luminancia y restablecer colores") << banda(ColorHSL::magenta, 2, -0.3) << restablecerColores()
                                                          << 500
                                                          << QStringList{"Luminancia del magenta", "Restablecer colores"};
    }
    void pasosDeDeshacer()
    {
        QFETCH(Toque, primero);
        QFETCH(Toque, segundo);
        QFETCH(int, pausa);
        QFETCH(QStringList, pasos);
        // Declared before the session, which keeps a pointer to it, so that it is destroyed after
        // the session.
        RelojVirtual reloj;
        EdicionVideo sesion(nullptr, &reloj);
        sesion.ponerFuentes(crearFuentes({60}));
        sesion.ponerDuracion(60);
        sesion.ponerPiezas(leerPiezas(QStringLiteral("0-10 20-30")));
        const auto antes = sesion.piezas();
        primero(sesion);
        reloj.avanzar(std::chrono::milliseconds(pausa));
        segundo(sesion);
        QCOMPARE(sesion.nombres(), pasos);
        // Undoing every step brings the cut list back as it was.
        for (int i = 0; i < pasos.size(); ++i)
            QVERIFY(sesion.deshacer());
        QCOMPARE(sesion.piezas(), antes);
    }
};

QTEST_MAIN(PruebaAccionesAspecto)
#include "PruebaAccionesAspecto.moc"
