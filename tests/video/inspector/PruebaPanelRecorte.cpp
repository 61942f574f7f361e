/*
 * Exercises PanelRecorte, which sets how the background is removed from the pieces, which key
 * colour goes and what is put behind. A case gives the pieces a starting removal or none, builds
 * the panel, presses rows, swatches or sliders, and compares the pieces, the marked rows and the
 * names of the recorded steps. Rows are pressed by position, so their order in the panel is part
 * of what the tests rely on. The file picker is replaced through ponerElector, which is state
 * shared between tests and is therefore reset after each one.
 */
#include "BancoPanel.h"
#include "support/Capturas.h"
#include "support/FotoPrueba.h"
#include "support/MediosPrueba.h"
#include "design/ElegirArchivos.h"
#include "design/Aviso.h"
#include "settings/base/FilaInterruptor.h"
#include "video/inspector/CirculoMuestra.h"
#include "video/inspector/FilaOpcion.h"
#include "video/inspector/PanelRecorte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// Both types are used as data columns, which store their values in QVariant.
Q_DECLARE_METATYPE(std::optional<Recorte>)
Q_DECLARE_METATYPE(ColorRGB)

namespace {

// With soloMarcadas the result lists the marked rows only. It can be empty with rows present, when
// the stored choice is not among those on offer.
QStringList titulos(const QList<FilaOpcion*>& filas, bool soloMarcadas = false)
{
    QStringList t;
    for (FilaOpcion* f : filas)
        if (!soloMarcadas || f->marcada())
            t.append(f->titulo());
    return t;
}

// A thumbnail whose borders are one colour and whose middle another.
EdicionVideo::Miniatura miniatura(double t, QColor borde)
{
    // The red block covers x 20 to 59 and y 20 to 79, so it touches the bottom edge. Only the top,
    // left and right margins carry borde, and a key estimate has to come from those; averaging the
    // whole picture would mix in the red.
    QImage imagen(80, 80, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill has to come before the block is drawn.
    imagen.fill(borde);
    for (int y = 20; y < 80; ++y)
        for (int x = 20; x < 60; ++x)
            imagen.setPixelColor(x, y, Qt::red);
    return EdicionVideo::Miniatura{t, imagen};
}

// The defaults are those of a plain Recorte, so an omitted argument means "as a new removal has
// it" and the result can be compared whole with what the panel writes.
Recorte recorte(Recorte::Modo modo, ColorRGB clave = Recorte{}.clave, Recorte::Detras detras = {})
{
    Recorte r;
    r.modo = modo;
    r.clave = clave;
    r.detras = detras;
    return r;
}

} // namespace

class PruebaPanelRecorte : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this after every row, also after a failed one. The picker set in archivoDetras
    // captures local variables by reference, so it must not outlive that test.
    void cleanup() { ponerElector({}); }

    // Where "Pantalla verde" puts a removal, per selection and scope; the scope row shows only
    // beside a selected piece.
    void alcance_data()
    {
        QTest::addColumn<QString>("seleccion"); // "", "pieza", "superpuesto", "pieza perdida"
        QTest::addColumn<bool>("esteTramo");
        QTest::addColumn<bool>("fila");
        QTest::addColumn<QList<bool>>("conRecorte");
        QTest::newRow("sin selección") << "" << false << false << QList<bool>{true, true, true};
        QTest::newRow("pieza, todo el vídeo") << "pieza" << false << true << QList<bool>{true, true, true};
        // Only the selected second piece gets a removal.
        QTest::newRow("pieza, este tramo") << "pieza" << true << true << QList<bool>{false, true, false};
        QTest::newRow("superpuesto") << "superpuesto" << false << false << QList<bool>{true, true, true};
        // The selection says piece, but its id matches none in the session. It must act like no
        // selection: no scope row, and the change goes to every piece.
        QTest::newRow("pieza que ya no está") << "pieza perdida" << false << false << QList<bool>{true, true, true};
    }
    void alcance()
    {
        QFETCH(QString, seleccion);
        QFETCH(bool, esteTramo);
        QFETCH(bool, fila);
        QFETCH(QList<bool>, conRecorte);
        BancoPanel b;
        auto* panel = b.poner(new PanelRecorte(*b.sesion));
        if (seleccion == u"pieza")
            b.elegirPieza(1);
        else if (seleccion == u"superpuesto")
            b.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, QUuid::createUuid()});
        else if (seleccion == u"pieza perdida")
            b.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, QUuid::createUuid()});
        // Here the scope control does not exist when it has no use, so tramo() is null rather than
        // hidden. A row of data with esteTramo set therefore needs fila set as well.
        QCOMPARE(panel->tramo() != nullptr, fila);
        if (esteTramo)
            pulsar(panel->tramo());
        QCOMPARE(titulos(panel->filasComo(), true), QStringList{"Ninguno"});
        // Position 1 is "Pantalla verde"; 0 is "Ninguno" and 2 is "Automático".
        pulsar(panel->filasComo().at(1));
        QList<bool> obtenido;
        for (const auto& p : b.sesion->piezas())
            obtenido.append(p.recorte.has_value());
        QCOMPARE(obtenido, conRecorte);
        QCOMPARE(titulos(panel->filasComo(), true), QStringList{"Pantalla verde"});
        // One press is one step, however many pieces it changed.
        QCOMPARE(b.sesion->nombres(), QStringList{"Pantalla verde"});
    }

    // Under "Todo el vídeo" the panel shows the first piece that has a removal, not the
    // selected one; under "Este tramo" the selected one's.
    void mostrado()
    {
        BancoPanel b;
        auto piezas = b.sesion->piezas();
        piezas[1].recorte = recorte(Recorte::Modo::persona);
        b.sesion->ponerPiezas(piezas);
        auto* panel = b.poner(new PanelRecorte(*b.sesion));
        // The third piece has no removal while the second has one, so the two scopes must give
        // different answers.
        b.elegirPieza(2);
        QCOMPARE(titulos(panel->filasComo(), true), QStringList{"Automático"});
        pulsar(panel->tramo());
        QCOMPARE(titulos(panel->filasComo(), true), QStringList{"Ninguno"});
        // Without a removal there is nothing to put a background behind, so those rows are gone.
        QVERIFY(panel->filasDetras().isEmpty());
    }

    // Choosing a way: the key is estimated only for a first green screen; an existing key stays.
    void modos_data()
    {
        QTest::addColumn<std::optional<Recorte>>("antes");
        QTest::addColumn<bool>("miniatura");
        QTest::addColumn<int>("fila");
        QTest::addColumn<std::optional<Recorte>>("despues");
        const ColorRGB azul = PanelRecorte::azul;
        // This is the border colour of the thumbnail that the test body supplies.
        const ColorRGB estimado = ColorRGB::desdeColor(QColor(0, 200, 60));
        // A thumbnail is at hand, yet the key stays at its default, because a person is cut out
        // without a key colour.
        QTest::newRow("Automático sin recorte") << std::optional<Recorte>() << true << 2
                                                << std::optional(recorte(Recorte::Modo::persona));
        // With no thumbnail to estimate from, the default key is used and the mode still changes.
        QTest::newRow("Pantalla verde sin miniaturas") << std::optional<Recorte>() << false << 1
                                                       << std::optional(recorte(Recorte::Modo::color));
        QTest::newRow("Pantalla verde con miniatura") << std::optional<Recorte>() << true << 1
                                                      << std::optional(recorte(Recorte::Modo::color, estimado));
        // The blue key was set before and the thumbnail is green, so an estimate made here would
        // overwrite the blue and show up.
        QTest::newRow("de Automático a Pantalla verde") << std::optional(recorte(Recorte::Modo::persona, azul)) << true
                                                        << 1 << std::optional(recorte(Recorte::Modo::color, azul));
        // The whole removal goes, blue key included; the piece holds an empty optional, not a
        // removal switched off.
        QTest::newRow("Ninguno") << std::optional(recorte(Recorte::Modo::color, azul)) << true << 0
                                 << std::optional<Recorte>();
    }
    void modos()
    {
        QFETCH(std::optional<Recorte>, antes);
        QFETCH(bool, miniatura);
        QFETCH(int, fila);
        QFETCH(std::optional<Recorte>, despues);
        BancoPanel b;
        auto piezas = b.sesion->piezas();
        for (auto& p : piezas)
            p.recorte = antes;
        b.sesion->ponerPiezas(piezas);
        // The thumbnail has to be in the session before the row is pressed, since that is when the
        // key is estimated.
        if (miniatura)
            b.sesion->ponerMiniaturas({::miniatura(0, QColor(0, 200, 60))});
        auto* panel = b.poner(new PanelRecorte(*b.sesion));
        pulsar(panel->filasComo().at(fila));
        for (const auto& p : b.sesion->piezas())
            QCOMPARE(p.recorte, despues);
    }

    // What each way shows: the key section only for a green screen, "Desenfocado" only for a
    // person, the swatches behind only for a colour.
    void secciones_data()
    {
        QTest::addColumn<std::optional<Recorte>>("valor");
        QTest::addColumn<bool>("clave");
        QTest::addColumn<QStringList>("detras");
        QTest::addColumn<QStringList>("marcadas");
        QTest::addColumn<int>("muestras");
        const QStringList base{"Nada", "Un color", "Una imagen…", "Un vídeo…"};
        // White is set by a method of Recorte, so a throwaway one is filled in and only its
        // background kept.
        Recorte::Detras blanco;
        {
            Recorte r;
            r.ponerDetrasBlanco();
            blanco = r.detras;
        }
        QTest::newRow("ninguno") << std::optional<Recorte>() << false << QStringList{} << QStringList{} << 0;
        QTest::newRow("pantalla verde") << std::optional(recorte(Recorte::Modo::color)) << true << base
                                        << QStringList{"Nada"} << 0;
        // "Desenfocado" comes after the four common rows, which puts it at position 4.
        QTest::newRow("persona") << std::optional(recorte(Recorte::Modo::persona)) << false
                                 << base + QStringList{"Desenfocado"} << QStringList{"Nada"} << 0;
        // The {} is an empty ColorRGB, not the default key of a removal. It has no effect here
        // because the key section is not shown for a person.
        QTest::newRow("persona, un color") << std::optional(recorte(Recorte::Modo::persona, {}, blanco)) << false
                                           << base + QStringList{"Desenfocado"} << QStringList{"Un color"} << 9;
        // The blur is still stored from the time as a person, but a green screen does not offer
        // it. No row may then be marked, not even "Nada".
        QTest::newRow("desenfocado y luego pantalla verde")
            << std::optional(recorte(Recorte::Modo::color, Recorte{}.clave, Recorte::Detras::desenfocado())) << true
            << base << QStringList{} << 0;
    }
    void secciones()
    {
        QFETCH(std::optional<Recorte>, valor);
        QFETCH(bool, clave);
        QFETCH(QStringList, detras);
        QFETCH(QStringList, marcadas);
        QFETCH(int, muestras);
        BancoPanel b;
        auto piezas = b.sesion->piezas();
        // One piece is enough: nothing is selected, so the panel shows the first piece that has a
        // removal.
        piezas[0].recorte = valor;
        b.sesion->ponerPiezas(piezas);
        auto* panel = b.poner(new PanelRecorte(*b.sesion));
        // The three swatches are green, blue and the key in use. The key's controls are null, not
        // hidden, when the section is absent.
        QCOMPARE(panel->clave().size(), clave ? 3 : 0);
        QCOMPARE(panel->intensidad() != nullptr, clave);
        QCOMPARE(panel->reflejo() != nullptr, clave);
        QCOMPARE(titulos(panel->filasDetras()), detras);
        QCOMPARE(titulos(panel->filasDetras(), true), marcadas);
        QCOMPARE(panel->muestrasDetras().size(), muestras);
        // "Blanco" is the plain colour of "Un color".
        if (muestras)
            QVERIFY(panel->muestrasDetras().first()->elegida());
    }

    // The key swatches and "Del vídeo", which needs an estimate.
    void colorClave_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("miniatura");
        QTest::addColumn<ColorRGB>("clave");
        QTest::addColumn<QStringList>("nombres");
        const QStringList color{"Color que se quita"};
        QTest::newRow("Azul") << "Azul" << false << PanelRecorte::azul << color;
        QTest::newRow("Del vídeo") << "Del vídeo" << true << ColorRGB::desdeColor(QColor(20, 60, 220)) << color;
        // Without a thumbnail there is no estimate, so the press must leave the green key alone
        // and record no step.
        QTest::newRow("Del vídeo sin miniaturas") << "Del vídeo" << false << PanelRecorte::verde << QStringList{};
    }
    void colorClave()
    {
        QFETCH(QString, control);
        QFETCH(bool, miniatura);
        QFETCH(ColorRGB, clave);
        QFETCH(QStringList, nombres);
        BancoPanel b;
        auto piezas = b.sesion->piezas();
        for (auto& p : piezas)
            p.recorte = recorte(Recorte::Modo::color);
        b.sesion->ponerPiezas(piezas);
        if (miniatura)
            b.sesion->ponerMiniaturas({::miniatura(0, QColor(20, 60, 220))});
        auto* panel = b.poner(new PanelRecorte(*b.sesion));
        // A new removal starts with the green key, so the first swatch is marked before anything
        // is pressed.
        QVERIFY(panel->clave().at(0)->elegida());
        // The two controls are of different widget types, and the conditional needs a common one;
        // casting the first to QWidget* lets the second convert.
        pulsar(control == u"Azul" ? static_cast<QWidget*>(panel->clave().at(1)) : panel->delVideo());
        for (const auto& p : b.sesion->piezas())
            QCOMPARE(p.recorte->clave, clave);
        QCOMPARE(b.sesion->nombres(), nombres);
        QCOMPARE(panel->clave().at(0)->elegida(), clave == PanelRecorte::verde);
        QCOMPARE(panel->clave().at(1)->elegida(), clave == PanelRecorte::azul);
        // The third swatch follows the key in use. The expected key goes through QColor as well,
        // so both sides have been rounded alike.
        QCOMPARE(ColorRGB::desdeColor(panel->clave().at(2)->color()), ColorRGB::desdeColor(clave.aColor()));
    }

    // A picture or a video behind is referred to where it is; a closed dialog changes nothing.
    void archivoDetras_data()
    {
        QTest::addColumn<int>("fila"); // 2 image, 3 video
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QString>("descripcion");
        // The row's description becomes the file name without its folder. The spaces in this one
        // check that the path survives the trip into a URL.
        QTest::newRow("imagen") << 2 << "fotos/playa al atardecer.jpg" << "playa al atardecer.jpg";
        QTest::newRow("vídeo") << 3 << "clips/olas.mov" << "olas.mov";
        // An empty path stands for a closed dialog, after which the row keeps its usual hint.
        QTest::newRow("imagen cancelada") << 2 << "" << "Una foto, un paisaje, tu marca";
        QTest::newRow("vídeo cancelado") << 3 << "" << "Se repite si es más corto";
    }
    void archivoDetras()
    {
        QFETCH(int, fila);
        QFETCH(QString, archivo);
        QFETCH(QString, descripcion);
        // Real files: what goes behind is read whole before it goes in.
        QTemporaryDir carpeta;
        // The folder is declared before the bench, so it is destroyed after it and the files last
        // as long as the session that refers to them.
        if (!archivo.isEmpty()) {
            archivo = carpeta.filePath(archivo);
            // The temporary folder starts empty, and copying a file does not create the folders on
            // its path.
            QVERIFY(QDir().mkpath(QFileInfo(archivo).path()));
            QVERIFY(fila == 2 ? escribirFotoPrueba(archivo)
                              : QFile::copy(medioPrueba(MedioPrueba::Variante::dosSegundos), archivo));
        }
        BancoPanel b;
        auto piezas = b.sesion->piezas();
        for (auto& p : piezas)
            p.recorte = recorte(Recorte::Modo::persona);
        b.sesion->ponerPiezas(piezas);
        QList<PedidoArchivos> pedidos;
        // Answers at once in place of a dialog and keeps each request, so the kind of file and the
        // message asked for can be checked. An empty list is what a closed dialog gives.
        ponerElector([&](const PedidoArchivos& p) {
            pedidos.append(p);
            return archivo.isEmpty() ? QStringList{} : QStringList{archivo};
        });
        auto* panel = b.poner(new PanelRecorte(*b.sesion));
        pulsar(panel->filasDetras().at(fila));
        // One press must ask exactly once; the lines below also read the first request.
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos[0].tipos, QList<TipoArchivo>{fila == 2 ? TipoArchivo::imagen : TipoArchivo::video});
        QCOMPARE(pedidos[0].mensaje, fila == 2 ? QStringLiteral("Elige la imagen para poner detrás")
                                               : QStringLiteral("Elige el vídeo para poner detrás"));
        const auto& detras = b.sesion->piezas().at(0).recorte->detras;
        if (archivo.isEmpty()) {
            QCOMPARE(detras.caso, Recorte::Detras::Caso::nada);
            QVERIFY(b.sesion->nombres().isEmpty());
        } else {
            QCOMPARE(detras.url, QUrl::fromLocalFile(archivo));
            QCOMPARE(titulos(panel->filasDetras(), true), QStringList{panel->filasDetras().at(fila)->titulo()});
        }
        QCOMPARE(panel->filasDetras().at(fila)->descripcion(), descripcion);
        // The notice exists but stays hidden, after a good file and after a closed dialog alike.
        // isHidden() does not depend on the window being on screen.
        QVERIFY(panel->avisoAgregar() && panel->avisoAgregar()->isHidden());
    }

    // The reflection switch and the sliders write their one field.
    void camposDeslizables()
    {
        BancoPanel b;
        auto piezas = b.sesion->piezas();
        // Only the third piece has a removal, and it is the one the panel shows. The first two
        // start with none, so the edits below must give them one for the loop to have values to
        // read.
        piezas[2].recorte = recorte(Recorte::Modo::color);
        b.sesion->ponerPiezas(piezas);
        auto* panel = b.poner(new PanelRecorte(*b.sesion));
        // The strength is stored as a fraction and shown as a percentage: the default reads 40 %,
        // and the 0.7 set next would be 70 %.
        QCOMPARE(panel->intensidad()->textoValor(), QStringLiteral("40 %"));
        mover(panel->intensidad(), 0.7);
        mover(panel->suavidad(), 0.3);
        // The signal is sent by hand, which does not flip the switch itself. That activo() turns
        // false below shows that the panel brings the switch in line with the pieces.
        emit panel->reflejo()->cambiado(false);
        for (const auto& p : b.sesion->piezas()) {
            QCOMPARE(p.recorte->intensidad, 0.7);
            QCOMPARE(p.recorte->suavidad, 0.3);
            QCOMPARE(p.recorte->quitarReflejo, false);
        }
        QVERIFY(!panel->reflejo()->activo());
        // Each control leaves one step under its own name, in the order used. The extra
        // parentheses keep the commas from being taken as macro arguments.
        QCOMPARE(b.sesion->nombres(), (QStringList{"Intensidad", "Bordes suaves", "Quitar el reflejo"}));
    }

    // Walks one panel through its states, each picture starting from where the last one ended, so
    // the steps cannot be reordered freely. It checks nothing itself.
    void capturas()
    {
        BancoPanel b;
        b.ventana->resize(330, 1000);
        auto* panel = b.poner(new PanelRecorte(*b.sesion));
        // A selected piece brings the scope row into the pictures.
        b.elegirPieza(0);
        capturarAmbos(b.ventana.get(), QStringLiteral("recorte-ninguno"));
        pulsar(panel->filasComo().at(1));
        // The press replaces sections of the panel; the old widgets must be gone before the
        // picture is taken or they could appear in it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        capturarAmbos(b.ventana.get(), QStringLiteral("recorte-pantalla-verde"));
        pulsar(panel->filasComo().at(2));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Position 4 exists only for a person, so "Automático" has to be chosen first.
        pulsar(panel->filasDetras().at(4));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        capturarAmbos(b.ventana.get(), QStringLiteral("recorte-persona-desenfocado"));
        // "Un color" replaces the blur and brings up the swatches behind.
        pulsar(panel->filasDetras().at(1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        capturarAmbos(b.ventana.get(), QStringLiteral("recorte-persona-color"));
    }
};

// The moc output follows the class because the class is declared in this .cpp and not in a header.
QTEST_MAIN(PruebaPanelRecorte)
#include "PruebaPanelRecorte.moc"
