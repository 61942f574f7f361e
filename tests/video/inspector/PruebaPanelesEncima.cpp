/*
 * Drives the sticker and picture panels with simulated clicks and checks what reaches the edit
 * session. A test builds an EscenaPaneles, sets its playhead and photo flag, shows a panel,
 * clicks, then reads back the overlays, the recorded step names and the selection. Picture tests
 * replace the file chooser through ponerElector, a global hook that cleanup() resets after each
 * test row. The last test takes captures of the inspector with both panels, and its only check is
 * a wait for one panel to leave.
 */
#include "EscenaPaneles.h"
#include "support/Capturas.h"
#include "design/BotonBase.h"
#include "design/BotonTavro.h"
#include "design/ElegirArchivos.h"
#include "design/Rotulo.h"
#include "video/inspector/Inspector.h"
#include "video/inspector/PanelEstampas.h"
#include "video/inspector/PanelImagenes.h"
#include "video/inspector/PropiedadesEncima.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using Tipo = Superpuesto::Tipo;

namespace {

// The events go straight to the widget, so its handlers have run by the time this returns and the
// caller can check the session on the next line.
void clic(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Packs time and animations into one string, so a table row can state them together.
// QString::number drops trailing zeros: 2.0 prints as "2" and 9.5 stays "9.5".
QString tramo(const Superpuesto& s)
{
    return QString::number(s.inicio) + u'-' + QString::number(s.fin) + u' ' + valorCrudo(s.entrada) + u'/'
         + valorCrudo(s.salida);
}

} // namespace

namespace {

// A picture on disk: a file that is no picture is not added.
QString foto(const char* nombre)
{
    // Static, so the folder and its files outlast the call. The _data function builds its paths
    // before the test body runs, and they must still exist then.
    static QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QString::fromLatin1(nombre));
    // "a.png" is requested several times. The first call writes it and later ones return the same
    // path, which gives the repeated-picture row one file listed twice.
    if (!QFileInfo::exists(ruta)) {
        QImage imagen(20, 10, QImage::Format_RGB32);
        imagen.fill(Qt::darkCyan);
        // QImage picks the format from the suffix, so a.png, b.jpg and c.bmp are real files of
        // three formats.
        imagen.save(ruta);
    }
    return ruta;
}

} // namespace

class PruebaPanelesEncima : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each data row, even a failed one. The chooser set in imagenes()
    // holds references to that function's locals, so it must not outlive the row.
    void cleanup() { ponerElector({}); }

    // A sticker goes in at the playhead for 3 s (a photo's spans it whole) and shows its properties.
    void estampa_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<double>("cabezal");
        QTest::addColumn<bool>("foto");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("pista");
        QTest::newRow("la primera") << 0 << 2.0 << false << "2-5 saltar/aparecer"
                                    << "Toca una para ponerla donde está el reproductor.";
        // Index 17 is the last of the 18 stickers. Three seconds from 9.9 would end at 12.9, past
        // the 10 s edit, so the end stops at 10 and the start is pulled back to 9.5, leaving half
        // a second.
        QTest::newRow("al final") << 17 << 9.9 << false << "9.5-10 saltar/aparecer"
                                  << "Toca una para ponerla donde está el reproductor.";
        QTest::newRow("foto") << 5 << 2.0 << true << "0-10 ninguna/ninguna" << "Toca una para ponerla en la imagen.";
    }
    void estampa()
    {
        QFETCH(int, indice);
        QFETCH(double, cabezal);
        QFETCH(bool, foto);
        QFETCH(QString, esperado);
        QFETCH(QString, pista);
        EscenaPaneles e;
        e.cabezal = cabezal;
        // Set before the panel is built, because the hint compared below depends on it.
        e.sesion->ponerEsImagen(foto);
        auto* panel = e.mostrar(new PanelEstampas(*e.sesion));
        QCOMPARE(panel->pista()->texto(), pista);
        QCOMPARE(panel->teselas().size(), 18);
        QVERIFY(!panel->propiedades());
        clic(panel->teselas().at(indice));
        const Superpuesto s = e.superpuesto();
        const QString estampa = PanelEstampas::estampas().at(indice);
        QCOMPARE(s.tipo, Tipo::deEstampa(estampa));
        QCOMPARE(tramo(s), esperado);
        // Comparing the whole list also proves that the click recorded exactly one step.
        QCOMPARE(e.sesion->nombres(), QStringList{QStringLiteral("Añadir ") + estampa});
        QVERIFY(panel->propiedades());
        QCOMPARE(panel->propiedades()->superpuesto().id, s.id);
        // The properties exist at once but may become visible later, so this polls while events
        // run instead of checking a single time.
        QTRY_VERIFY(panel->propiedades()->isVisible());
    }

    void primeraEsFuego()
    {
        // Order matters, as the rows of estampa() pick stickers by index. The second one is two
        // code points, a star and the variation selector that asks for its emoji form, so both
        // must match.
        QCOMPARE(PanelEstampas::estampas().first(), QStringLiteral("\U0001F525"));
        QCOMPARE(PanelEstampas::estampas().at(1), QStringLiteral("\u2B50\uFE0F"));
        QCOMPARE(PanelEstampas::estampas().last(), QStringLiteral("\U0001F3AC"));
    }

    // Only an overlay of the panel's own kind shows properties.
    void soloSuTipo()
    {
        EscenaPaneles e;
        auto* estampas = e.mostrar(new PanelEstampas(*e.sesion));
        // Both panels follow one session in one window. A child added to a window already on
        // screen stays hidden until show() is called.
        auto* imagenes = new PanelImagenes(*e.sesion, e.ventana.get());
        imagenes->show();
        e.agregar(Tipo::deTexto(QStringLiteral("Hola")));
        QVERIFY(!estampas->propiedades());
        QVERIFY(!imagenes->propiedades());
        // The test never creates this file: the overlay goes straight into the session, and only
        // its kind matters here.
        const QUuid foto = e.agregar(Tipo::deImagen(QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))));
        QVERIFY(!estampas->propiedades());
        QVERIFY(imagenes->propiedades());
        e.sesion->borrarSuperpuesto(foto);
        QVERIFY(!imagenes->propiedades());
    }

    // Several pictures at once: one overlay and one step each, in order, alike in time and
    // place, the last selected; a cancelled ask changes nothing; a picture can go in twice.
    void imagenes_data()
    {
        QTest::addColumn<QStringList>("rutas");
        QTest::addColumn<QStringList>("nombres");
        // The step name uses the file name without its suffix, so a.png is recorded as "Añadir a".
        QTest::newRow("tres") << QStringList{foto("a.png"), foto("b.jpg"), foto("c.bmp")}
                              << QStringList{"Añadir a", "Añadir b", "Añadir c"};
        QTest::newRow("cancelado") << QStringList{} << QStringList{};
        QTest::newRow("la misma dos veces") << QStringList{foto("a.png"), foto("a.png")}
                                            << QStringList{"Añadir a", "Añadir a"};
    }
    void imagenes()
    {
        QFETCH(QStringList, rutas);
        QFETCH(QStringList, nombres);
        EscenaPaneles e;
        e.cabezal = 4;
        QList<PedidoArchivos> pedidos;
        // Answers the panel's request without opening a dialog and keeps a copy of it. Capturing
        // by reference works because the click below runs to its end while these locals are alive.
        ponerElector([&](const PedidoArchivos& p) {
            pedidos.append(p);
            return rutas;
        });
        auto* panel = e.mostrar(new PanelImagenes(*e.sesion));
        clic(panel->boton());
        QCOMPARE(pedidos.size(), 1);
        QVERIFY(pedidos.first().varios);
        QCOMPARE(pedidos.first().tipos, QList<TipoArchivo>{TipoArchivo::imagen});
        QCOMPARE(e.sesion->superpuestos().size(), rutas.size());
        QCOMPARE(e.sesion->nombres(), nombres);
        // A set drops duplicates, so its final size equals the number of pictures only if the ids
        // all differ, even when the same file goes in twice.
        QSet<QUuid> ids;
        for (int i = 0; i < rutas.size(); ++i) {
            const Superpuesto s = e.superpuesto(i);
            QCOMPARE(s.tipo, Tipo::deImagen(QUrl::fromLocalFile(rutas.at(i))));
            // The playhead is at 4 and a picture lasts 3 s, so all of them span 4 to 7 rather than
            // following one another.
            QCOMPARE(tramo(s), QStringLiteral("4-7 crecer/aparecer"));
            QCOMPARE(s.escala, 0.35);
            ids.insert(s.id);
        }
        QCOMPARE(ids.size(), rutas.size());
        // The selection check below calls last(), which needs a non-empty list, so the cancelled
        // row ends here.
        if (rutas.isEmpty()) {
            QVERIFY(!panel->propiedades());
            return;
        }
        QCOMPARE(e.sesion->seleccion(), (Seleccion{Seleccion::Caso::superpuesto, e.sesion->superpuestos().last().id}));
        QVERIFY(panel->propiedades());
    }

    void capturas()
    {
        EscenaPaneles e;
        Inspector* inspector = e.mostrarInspector(Herramienta::estampas, 980);
        // Searches the inspector's whole tree for a widget named "saliente". The wait further down
        // uses it to hold the next capture until that widget is gone.
        auto sinSaliente = [&] { return !inspector->findChild<QWidget*>(QStringLiteral("saliente")); };
        capturarAmbos(inspector, QStringLiteral("panel-estampas"));
        e.agregar(Tipo::deEstampa(PanelEstampas::estampas().at(3)));
        // Lets pending layout and paint events run, so the capture shows the properties that the
        // new overlay brought in.
        QApplication::processEvents();
        capturarAmbos(inspector, QStringLiteral("panel-estampas-propiedades"));
        e.sesion->ponerHerramienta(Herramienta::imagenes);
        QTRY_VERIFY(sinSaliente());
        e.agregar(Tipo::deImagen(QUrl::fromLocalFile(QStringLiteral("/tmp/logo.png"))));
        QApplication::processEvents();
        capturarAmbos(inspector, QStringLiteral("panel-imagenes"));
    }
};

// Supplies main(). The .moc include below it is needed because a Q_OBJECT class is declared in a
// .cpp.
QTEST_MAIN(PruebaPanelesEncima)
#include "PruebaPanelesEncima.moc"
