#include "support/Capturas.h"
#include "support/CortesEscritos.h"
#include "design/BotonTavro.h"
#include "video/editor/BarraHerramientas.h"
#include "video/editor/CapaEncima.h"
#include "video/requests/EdicionVideo.h"

#include <QTest>

class PruebaBarraHerramientas : public QObject {
    Q_OBJECT

private slots:
    void elegirVariante_data()
    {
        QTest::addColumn<int>("disponible");
        QTest::addColumn<int>("variante");
        // Widths of the four variants, widest first.
        QTest::newRow("cabe la primera") << 900 << 0;
        QTest::newRow("justo la primera") << 800 << 0;
        QTest::newRow("la segunda") << 799 << 1;
        QTest::newRow("la tercera") << 600 << 2;
        QTest::newRow("la cuarta") << 450 << 3;
        QTest::newRow("ninguna cabe: la última") << 100 << 3;
    }
    void elegirVariante()
    {
        QFETCH(int, disponible);
        QTEST(BarraHerramientas::elegirVariante({800, 680, 520, 440}, disponible), "variante");
    }

    // Narrowing the bar steps through the variants in order: each is shown down to the width
    // where it just fits, the next one from a point below. The export text goes last.
    void varianteSegunAncho_data()
    {
        QTest::addColumn<int>("variante");
        QTest::addColumn<int>("holgura");  // points beyond the variant's exact fit (negative: short)
        QTest::addColumn<int>("esperada");
        QTest::newRow("primera holgada") << 0 << 400 << 0;
        QTest::newRow("primera justa") << 0 << 0 << 0;
        QTest::newRow("un punto menos: segunda") << 0 << -1 << 1;
        QTest::newRow("segunda justa") << 1 << 0 << 1;
        QTest::newRow("tercera justa") << 2 << 0 << 2;
        QTest::newRow("un punto menos: cuarta") << 2 << -1 << 3;
        QTest::newRow("cuarta justa") << 3 << 0 << 3;
        QTest::newRow("menos que la cuarta: la cuarta") << 3 << -60 << 3;
    }
    void varianteSegunAncho()
    {
        QFETCH(int, variante);
        QFETCH(int, holgura);
        QFETCH(int, esperada);
        EdicionVideo sesion;
        sesion.ponerFuentes(crearFuentes({75}));
        sesion.ponerDuracion(75);
        sesion.ponerPiezas(leerPiezas(QStringLiteral("0-30 40-75")));
        BarraHerramientas barra(&sesion, {});
        const QList<int> anchos = barra.anchosFilas();
        QCOMPARE(anchos.size(), 4);
        // Each variant is narrower than the one before.
        for (int i = 1; i < 4; ++i)
            QVERIFY(anchos[i] < anchos[i - 1]);
        const int ancho = barra.reservaDerecha() + anchos[variante] + holgura;
        barra.resize(ancho, barra.sizeHint().height());
        barra.show();
        QCOMPARE(barra.variante(), esperada);
        QCOMPARE(barra.botonesHerramienta().size(), 9);
        // Exactly at a fit nothing is left over for the export text; plenty of room keeps it.
        if (holgura <= 0 && esperada == variante)
            QVERIFY(!barra.exportarConTexto());
        if (holgura >= 400)
            QVERIFY(barra.exportarConTexto() && barra.duracionesLargas());
        // What shows does not overlap: the row ends before the right-hand side begins.
        const QWidget* fila = barra.botonesHerramienta().first()->parentWidget();
        if (holgura >= 0)
            QVERIFY(fila->geometry().right() < barra.botonExportar()->geometry().left());
        if (holgura == 0 || holgura == 400)
            capturarAmbos(&barra, QStringLiteral("barra-variante-%1%2").arg(variante + 1).arg(holgura ? "-holgada" : ""));
    }

    // A photo: seven tools, no lengths, no split (and Ctrl+B does nothing).
    void foto()
    {
        EdicionVideo sesion;
        sesion.ponerEsImagen(true);
        sesion.ponerFuentes(crearFuentes({4}));
        sesion.ponerPiezas(leerPiezas(QStringLiteral("0-4")));
        BarraHerramientas barra(&sesion, {});
        barra.resize(1300, barra.sizeHint().height());
        barra.show();
        QCOMPARE(barra.botonesHerramienta().size(), 7);
        QCOMPARE(BarraHerramientas::herramientasPara(true).contains(Herramienta::transiciones), false);
        QCOMPARE(BarraHerramientas::herramientasPara(true).contains(Herramienta::audio), false);
        QVERIFY(!barra.botonDividir()->isVisible());
        QVERIFY(!barra.accionDividir()->isEnabled());
        barra.accionDividir()->trigger();
        QCOMPARE(sesion.piezas().size(), 1);
    }

    // A look tool shows the effects button as the active one; pressing it opens the effects panel.
    void grupoActivo()
    {
        EdicionVideo sesion;
        sesion.ponerHerramienta(Herramienta::luz);
        BarraHerramientas barra(&sesion, {});
        barra.resize(1600, barra.sizeHint().height());
        barra.show();
        BotonTavro* efectos = nullptr;
        for (BotonTavro* b : barra.botonesHerramienta()) {
            const bool esEfectos = b->accessibleName() == obtenerNombre(Herramienta::efectos);
            QCOMPARE(b->estilo().tipo == BotonTavro::Tipo::primario, esEfectos);
            if (esEfectos)
                efectos = b;
        }
        QVERIFY(efectos);
        emit efectos->pulsado();
        QCOMPARE(sesion.herramienta(), Herramienta::efectos);
    }

    // The status: the session's work wins over the loading text; none when idle.
    void estado()
    {
        EdicionVideo sesion;
        BarraHerramientas barra(&sesion, {});
        barra.resize(1300, barra.sizeHint().height());
        barra.show();
        QCOMPARE(barra.textoEstado(), QString());
        sesion.ponerEstado(EdicionVideo::Estado::cargando(QStringLiteral("Escuchando el vídeo…")));
        QCOMPARE(barra.textoEstado(), QStringLiteral("Escuchando el vídeo…"));
        sesion.ponerTrabajando(QStringLiteral("Buscando pausas…"));
        QCOMPARE(barra.textoEstado(), QStringLiteral("Buscando pausas…"));
    }

    // Ctrl+B splits at the playhead; Ctrl+E exports, but not while an export runs.
    void atajos()
    {
        EdicionVideo sesion;
        sesion.ponerFuentes(crearFuentes({10}));
        sesion.ponerDuracion(10);
        sesion.ponerPiezas(leerPiezas(QStringLiteral("0-10")));
        sesion.ponerReproductor([] { return 4.0; });
        int exportados = 0;
        BarraHerramientas barra(&sesion, {[&] { ++exportados; }, {}, {}});
        barra.resize(barra.reservaDerecha() + barra.anchosFilas().first() + 400, barra.sizeHint().height());
        barra.show();
        barra.accionDividir()->trigger();
        QCOMPARE(sesion.piezas().size(), 2);
        barra.accionExportar()->trigger();
        QCOMPARE(exportados, 1);
        sesion.ponerExportando(true);
        QVERIFY(!barra.accionExportar()->isEnabled());
        QVERIFY(!barra.botonExportar()->isEnabled());
        QCOMPARE(barra.botonExportar()->etiqueta().texto.value_or(QString()), QStringLiteral("Exportando…"));
        barra.accionExportar()->trigger();
        QCOMPARE(exportados, 1);
    }

    // «Recortar a mano», then another tool on the bar: crop mode ends as «Cancelar» ends it, so the
    // new tool draws and the pending crop is dropped.
    void recorteTerminaAlCambiarDeHerramienta()
    {
        EdicionVideo sesion;
        sesion.ponerFuentes(crearFuentes({10}));
        sesion.ponerDuracion(10);
        sesion.ponerPiezas(leerPiezas(QStringLiteral("0-10")));
        sesion.ponerHerramienta(Herramienta::geometria);
        sesion.empezarRecorte();
        sesion.ponerBorradorRecorte(Geometria::Rect{0.1, 0.1, 0.5, 0.5});
        CapaEncima capa(&sesion);
        QCOMPARE(capa.modo(), CapaEncima::Modo::recorte);
        BarraHerramientas barra(&sesion, {});
        barra.resize(1300, barra.sizeHint().height());
        barra.show();
        const qsizetype i = BarraHerramientas::herramientasPara(false).indexOf(Herramienta::dibujo);
        BotonTavro* dibujo = barra.botonesHerramienta().at(i);
        QTest::mouseClick(dibujo, Qt::LeftButton, {}, dibujo->rect().center());
        QCOMPARE(sesion.herramienta(), Herramienta::dibujo);
        QVERIFY(!sesion.recortando());
        QCOMPARE(capa.modo(), CapaEncima::Modo::dibujo);
        QVERIFY(sesion.historial().isEmpty());
        QVERIFY(!sesion.piezas().first().geometria.recorte);
    }
};

QTEST_MAIN(PruebaBarraHerramientas)
#include "PruebaBarraHerramientas.moc"
