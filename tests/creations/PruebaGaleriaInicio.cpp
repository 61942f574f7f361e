/*
 * Drives the gallery's start page through its widgets, with the studio and the presentation writer
 * replaced by fakes behind one fake service. The page acts on the rest of the application only
 * through its Enlaces callbacks; these write into a shared Registro, which the tests read
 * afterwards and also use to choose the answers. Jobs that depend on the cloud finish in the event
 * loop, hence the QTRY checks. Each test gets a fresh folder, Galeria and Registro, while the
 * fakes live for the whole run and are cleared in between.
 */
#include "app/base/FondoVentana.h"
#include "creations/CajaCrear.h"
#include "creations/ConfirmarBorrado.h"
#include "creations/BuscarGaleria.h"
#include "creations/Galeria.h"
#include "creations/GaleriaInicio.h"
#include "creations/HojaRenombrar.h"
#include "creations/Miniaturas.h"
#include "creations/RejillaCreaciones.h"
#include "design/BotonFila.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "service/API.h"
#include "support/Capturas.h"
#include "support/DiscoLleno.h"
#include "support/Esperar.h"
#include "support/EstudioFalso.h"
#include "support/PresentacionFalsa.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

// Lets std::optional<QString> serve as a test data column, which encabezado_data uses.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// What the gallery asked of the router and of the window's overlay.
struct Registro {
    // Results shown in the current tab go here and in presentaciones; those that arrive late go to
    // the "Aparte" lists, so a test can tell which way a result took.
    QList<Creacion> abiertas;
    QList<QPair<Creacion::Tipo, QUrl>> nuevas;
    QList<QPair<qint64, QString>> presentaciones;
    // Counts how often the page asked for the overlay to start; quitados counts how often it asked
    // for it to be removed.
    int trabajos = 0;
    int quitados = 0;
    // Works in both directions: a test may set it beforehand, and the page reads and replaces it
    // through the callbacks.
    std::optional<QString> portalTexto;
    // Keeps the sequence of texts the page set, including an empty one, whereas portalTexto only
    // shows the last.
    QList<std::optional<QString>> textos;
    QList<bool> pedidos;  // pickers asked for (true: image)
    // The picker's answer; while it is empty, the user counts as having cancelled.
    std::optional<QUrl> eleccion;
    bool esperando = true;  // the window's overlay still shows
    int consultas = 0;      // times a job asked whether it still shows
    QList<Creacion> abiertasAparte;
    bool yaAbierta = false;  // a late result is open in a tab already: that tab comes forward
    QList<QPair<qint64, QString>> presentacionesAparte;
};

// Each callback holds its own shared pointer to the Registro, because a job can outlive the page
// and still call them after it has been deleted.
GaleriaInicio::Enlaces enlaces(std::shared_ptr<Registro> r)
{
    GaleriaInicio::Enlaces e;
    e.abrir = [r](const Creacion& c) { r->abiertas << c; };
    e.nuevo = [r](Creacion::Tipo t, const QUrl& u) { r->nuevas.append({t, u}); };
    e.abrirPresentacion = [r](qint64 id, const QString& t) { r->presentaciones.append({id, t}); };
    e.empezarTrabajo = [r] { ++r->trabajos; };
    e.portalTexto = [r] { return r->portalTexto; };
    e.ponerPortalTexto = [r](std::optional<QString> t) {
        r->portalTexto = t;
        r->textos << t;
    };
    e.quitarPortal = [r] { ++r->quitados; };
    e.esperando = [r] {
        ++r->consultas;
        return r->esperando;
    };
    // Returns true when a new tab was opened and false when an existing one came forward; the page
    // words its notice accordingly.
    e.abrirAparte = [r](const Creacion& c) {
        r->abiertasAparte << c;
        return !r->yaAbierta;
    };
    e.abrirPresentacionAparte = [r](qint64 id, const QString& t) { r->presentacionesAparte.append({id, t}); };
    // Answers at once from the Registro, so no file dialog blocks the test.
    e.pedirArchivo = [r](bool imagen, QWidget*) {
        r->pedidos << imagen;
        return r->eleccion;
    };
    return e;
}

Creacion hacer(Creacion::Tipo tipo, const QString& nombre)
{
    // A random id each time, so two creations with the same name remain distinct.
    return Creacion::nueva(QUuid::createUuid(), tipo, nombre);
}

QImage cuadro(QColor a, QColor b)
{
    QImage img(640, 400, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 640, 400);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    return img;
}

QStringList textos(QMenu* menu)
{
    QStringList t;
    // Separators appear as a dash, so the expected lists also fix where they stand.
    for (QAction* a : menu->actions())
        t << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return t;
}

} // namespace

class PruebaGaleriaInicio : public QObject {
    Q_OBJECT
private:
    // Members are destroyed in reverse order, so the fakes that were given this service go before
    // it does.
    std::unique_ptr<ServicioFalso> servicio_;
    std::unique_ptr<EstudioFalso> estudio_;
    std::unique_ptr<PresentacionFalsa> ixa_;
    std::unique_ptr<QTemporaryDir> raiz_;
    std::unique_ptr<Galeria> galeria_;
    std::shared_ptr<Registro> r_;

    // The gallery inside the window background, shown at a desktop size.
    struct Pantalla {
        std::unique_ptr<FondoVentana> fondo;
        // Not owned here: the layout makes it a child of fondo, so it is valid only while fondo
        // lives.
        GaleriaInicio* galeria = nullptr;
    };
    Pantalla mostrar(std::optional<QString> llave = QStringLiteral("llave"))
    {
        Pantalla p;
        p.fondo = std::make_unique<FondoVentana>();
        auto* capa = new QVBoxLayout(p.fondo.get());
        capa->setContentsMargins(0, 0, 0, 0);
        p.galeria = new GaleriaInicio(*galeria_, enlaces(r_));
        // The key is in place before the window is shown, so the first load can already use it.
        p.galeria->ponerLlave(llave);
        capa->addWidget(p.galeria);
        p.fondo->resize(1240, 860);
        // Created before show(), so that a load finishing quickly is not missed.
        QSignalSpy carga(p.galeria, &GaleriaInicio::cargaTerminada);
        p.fondo->show();
        carga.wait(5000);
        return p;
    }

private slots:
    void initTestCase()
    {
        registrarFuentes();
        // Built once for the whole run; the other two fakes receive a reference to this service,
        // so it has to come first.
        servicio_ = std::make_unique<ServicioFalso>();
        estudio_ = std::make_unique<EstudioFalso>(*servicio_);
        ixa_ = std::make_unique<PresentacionFalsa>(*servicio_, estudio_.get());
    }

    void init()
    {
        // Requests and prepared replies from the previous test would otherwise still be there;
        // presentacionSinSesion, for one, expects an empty request list.
        servicio_->limpiar();
        estudio_->limpiar();
        ixa_->limpiar();
        // Deletes the previous folder, which is possible because cleanup has already closed the
        // gallery that used it.
        raiz_ = std::make_unique<QTemporaryDir>();
        qputenv("TAVRO_CREACIONES", raiz_->path().toUtf8());
        galeria_ = std::make_unique<Galeria>(raiz_->path());
        r_ = std::make_shared<Registro>();
        // The key is shared by the whole process and some tests change or remove it, so it is set
        // again each time.
        API::ponerLlaveCompartida(QStringLiteral("llave"));
    }

    void cleanup()
    {
        // Queued files are finished before the gallery goes and before the next init deletes the
        // folder they are written to.
        galeria_->esperarArchivos();
        galeria_.reset();
    }

    void vacia()
    {
        Pantalla p = mostrar();
        QCOMPARE(p.galeria->subtitulo(), QStringLiteral("Crea algo, o abre un vídeo o una imagen."));
        QVERIFY(p.galeria->vacia());
        QCOMPARE(p.galeria->iconoVacio(), QStringLiteral("albums"));
        QCOMPARE(p.galeria->textoVacio(), QStringLiteral("Aquí aparecerá todo lo que crees."));
        capturarAmbos(p.fondo.get(), QStringLiteral("galeria-vacia"));
    }

    // The gallery closes while card pictures still wait for a reader: the reads cleared from the
    // queue end without a picture and nothing reads an answer that never came.
    void cerradaConMiniaturasEnCola()
    {
        QTemporaryDir dir;
        QImage foto(320, 200, QImage::Format_RGB32);
        foto.fill(Qt::darkCyan);
        const QString ruta = dir.filePath(QStringLiteral("foto.png"));
        QVERIFY(foto.save(ruta));
        auto* miniaturas = new Miniaturas(QSize(160, 100));
        // Every request uses a different key for the same file, so none can be answered by an
        // earlier one. The state returned shows that each picture is still pending.
        for (int i = 0; i < 64; ++i)
            QCOMPARE(miniaturas->pedir(QString::number(i), ruta, std::nullopt), Miniaturas::Estado::cargando);
        delete miniaturas;
        // Delivers whatever the readers posted before the deletion; a handler that still used the
        // deleted object would show itself here.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void pocasYBuscando()
    {
        Creacion playa = hacer(Creacion::Tipo::video, QStringLiteral("Playa de verano"));
        playa.nube = 4;
        // Saves a few milliseconds apart, so their change dates order them.
        galeria_->guardar(playa, cuadro(QColor(0x2b, 0x6c, 0xb0), QColor(0xf2, 0xc1, 0x4e)));
        QTest::qSleep(5);
        galeria_->guardar(hacer(Creacion::Tipo::imagen, QStringLiteral("Retrato de José")),
                          cuadro(QColor(0x8e, 0x44, 0xad), QColor(0xe8, 0x7e, 0x6c)));
        QTest::qSleep(5);
        // Saved without a picture, to have a card with no thumbnail in the grid; being saved last,
        // it is also the newest.
        galeria_->guardar(hacer(Creacion::Tipo::video, QStringLiteral("Entrevista sin miniatura con un nombre muy largo que no cabe")));
        galeria_->esperarArchivos();
        EstudioFalso::Item a;
        a.tipo = QStringLiteral("presentacion");
        a.titulo = QStringLiteral("Reunión de ventas del trimestre con el equipo de producto");
        estudio_->agregar(a);
        EstudioFalso::Item b;
        b.tipo = QStringLiteral("presentacion");
        b.titulo = QStringLiteral("Plan 2027");
        estudio_->agregar(b);

        Pantalla p = mostrar();
        // Three local creations and two presentations from the studio.
        QCOMPARE(p.galeria->subtitulo(), QStringLiteral("5 en total"));
        QCOMPARE(p.galeria->rejilla()->creaciones().size(), 5);
        // The three local creations are newer than the cloud list's dates.
        QCOMPARE(p.galeria->rejilla()->creaciones().first().nombre,
                 QStringLiteral("Entrevista sin miniatura con un nombre muy largo que no cabe"));
        // In order: all, videos, images, presentations. The last three add up to the first, 2 + 1
        // + 2 = 5. The filter rows use the same order.
        QCOMPARE(p.galeria->conteos(), (QList<int>{5, 2, 1, 2}));
        QTest::qWait(400);
        capturarAmbos(p.fondo.get(), QStringLiteral("galeria-pocas"));

        // The filter's popover counts every record whatever the search; a row chooses and closes it.
        p.galeria->mostrarFiltro();
        QVERIFY(p.galeria->filtrando());
        MenuFiltro* menu = p.galeria->menuFiltro();
        QVERIFY(menu);
        // Its counts follow the store while it is open.
        const Creacion otra = hacer(Creacion::Tipo::video, QStringLiteral("Otra toma"));
        galeria_->guardar(otra);
        // Index 1 is the row for videos: the new one raises it from 2 to 3, and the deletion below
        // brings it back to 2.
        QCOMPARE(menu->textoConteo(1), BuscarGaleria::textoConteo(3));
        galeria_->borrar(otra.id);
        QCOMPARE(menu->textoConteo(1), BuscarGaleria::textoConteo(2));
        QTest::qWait(100);
        capturarAmbos(menu, QStringLiteral("galeria-filtro"));
        // Index 3 is the row for presentations, so only the two from the studio remain in the
        // grid.
        QTest::mouseClick(menu->filas().at(3), Qt::LeftButton);
        QCOMPARE(p.galeria->filtro(), std::optional(Creacion::Tipo::presentacion));
        QVERIFY(!p.galeria->filtrando());
        QCOMPARE(p.galeria->rejilla()->creaciones().size(), 2);
        p.galeria->elegirFiltro(std::nullopt);

        // Searching narrows the grid; the count stays the whole library's.
        QTest::mouseClick(p.galeria->botonBuscar(), Qt::LeftButton);
        QVERIFY(p.galeria->buscando());
        // Matches "Retrato de José", so the search ignores both capitals and accents.
        QTest::keyClicks(p.galeria->campoBusqueda(), QStringLiteral("JOSE"));
        QCOMPARE(p.galeria->rejilla()->creaciones().size(), 1);
        QCOMPARE(p.galeria->subtitulo(), QStringLiteral("5 en total"));
        QTest::qWait(300);
        capturarAmbos(p.fondo.get(), QStringLiteral("galeria-buscando"));

        p.galeria->ponerBuscar(QStringLiteral("zzz"));
        QVERIFY(p.galeria->vacia());
        QCOMPARE(p.galeria->textoVacio(), QStringLiteral("Nada se llama así."));
        capturarAmbos(p.fondo.get(), QStringLiteral("galeria-sin-resultados"));

        // Escape closes the search and empties it; a filter of images with nothing matching.
        QTest::keyClick(p.galeria->campoBusqueda(), Qt::Key_Escape);
        QVERIFY(!p.galeria->buscando());
        QCOMPARE(p.galeria->buscar(), QString());
        QCOMPARE(p.galeria->rejilla()->creaciones().size(), 5);
        p.galeria->elegirFiltro(Creacion::Tipo::imagen);
        QCOMPARE(p.galeria->botonFiltro()->etiqueta().texto, std::optional(QStringLiteral("Imágenes")));
        // An active filter shows on the button itself, in its text and in its style; both go back
        // when the filter is removed below.
        QCOMPARE(p.galeria->botonFiltro()->estilo().tipo, BotonTavro::Tipo::primario);
        // "playa" matches a video while the filter admits only images. Search and filter must both
        // match, so nothing is left.
        p.galeria->ponerBuscar(QStringLiteral("playa"));
        QVERIFY(p.galeria->vacia());
        p.galeria->cerrarBusqueda();
        // Newest first, the list is Entrevista, Retrato, Playa, so index 1 is the only image. With
        // it gone the filter alone gives an empty grid.
        galeria_->borrar(galeria_->creaciones().at(1).id);
        QVERIFY(p.galeria->vacia());
        // The icon follows the chosen filter, while the text is the general one because no search
        // is active.
        QCOMPARE(p.galeria->iconoVacio(), QStringLiteral("image"));
        QCOMPARE(p.galeria->textoVacio(), QStringLiteral("Aquí aparecerá todo lo que crees."));
        p.galeria->elegirFiltro(std::nullopt);
        QCOMPARE(p.galeria->botonFiltro()->etiqueta().texto, std::optional(QStringLiteral("Filtrar")));
        QCOMPARE(p.galeria->botonFiltro()->estilo().tipo, BotonTavro::Tipo::tonal);
    }

    void avisoSinConexion()
    {
        // Only the studio's list fails here; the page has to show its notice instead of treating
        // the library as empty.
        servicio_->responder(QStringLiteral("GET"), QStringLiteral("/v1/estudio"), ServicioFalso::json(QJsonObject{}, 500));
        Pantalla p = mostrar();
        QVERIFY(galeria_->fallaNube());
        QVERIFY(p.galeria->muestraAvisoNube());
        capturarAmbos(p.fondo.get(), QStringLiteral("galeria-sin-nube"));
        // Without a key there is no cloud to reach, so the notice about it has to go as well.
        p.galeria->ponerLlave(std::nullopt);
        QVERIFY(!p.galeria->muestraAvisoNube());
    }

    void abrir()
    {
        Creacion video = hacer(Creacion::Tipo::video, QStringLiteral("v"));
        Creacion conNube = hacer(Creacion::Tipo::presentacion, QStringLiteral("Charla"));
        conNube.nube = 31;
        Creacion sinNube = hacer(Creacion::Tipo::presentacion, QStringLiteral("Suelta"));
        GaleriaInicio g(*galeria_, enlaces(r_));
        g.abrirCreacion(video);
        QCOMPARE(r_->abiertas.size(), 1);
        g.abrirCreacion(conNube);
        // A presentation with a cloud id is opened by that id and its name, not through abrir,
        // which receives the whole record.
        QCOMPARE(r_->presentaciones, (QList<QPair<qint64, QString>>{{31, QStringLiteral("Charla")}}));
        g.abrirCreacion(sinNube);
        // The three calls together start two jobs, and the presentation without a cloud id adds
        // nothing to the list of opened ones.
        QCOMPARE(r_->trabajos, 2);
        QCOMPARE(r_->presentaciones.size(), 1);
    }

    void abrirDeLaNube_data()
    {
        // The type travels as an int and is cast back to Creacion::Tipo in the slot.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("discoLleno");  // the picture is in the studio; the disk takes nothing
        QTest::addColumn<QString>("aviso");
        QTest::newRow("vídeo") << int(Creacion::Tipo::video) << false
                               << QStringLiteral("«Viaje» se editó en otro equipo: sus archivos de vídeo están allí.");
        QTest::newRow("imagen") << int(Creacion::Tipo::imagen) << false << QStringLiteral("No pude traer esa imagen de la nube.");
        QTest::newRow("imagen, disco lleno") << int(Creacion::Tipo::imagen) << true
                                             << QStringLiteral("No pude traer «Viaje» de la nube a este equipo: el disco está lleno.");
    }
    void abrirDeLaNube()
    {
        QFETCH(int, tipo);
        QFETCH(bool, discoLleno);
        QFETCH(QString, aviso);
        // A text that was already on the overlay; the failed opening must leave it as it was.
        r_->portalTexto = QStringLiteral("texto");
        Creacion c = hacer(Creacion::Tipo(tipo), QStringLiteral("Viaje"));
        c.soloEnLaNube = true;
        c.nube = 999;  // not in the studio
        if (discoLleno) {
            EstudioFalso::Item item;
            item.tipo = QStringLiteral("imagen");
            item.titulo = c.nombre;
            const qint64 id = estudio_->agregar(item);
            // The resource is attached to an item id, so the item has to be added first. Its
            // stored form is then copied, pointed at the resource's path and added again.
            const QJsonObject recurso = estudio_->agregarRecurso(id, QStringLiteral("foto.png"), "png");
            EstudioFalso::Item lleno = *estudio_->item(id);
            lleno.contenido = QJsonObject{{QStringLiteral("original"), recurso.value(QStringLiteral("ruta"))}};
            estudio_->agregar(lleno);
            c.nube = id;
        }
        GaleriaInicio g(*galeria_, enlaces(r_));
        {
            // Applied only in the full-disk row, and kept until the notice appears, because the
            // download writes its file from the event loop after abrirCreacion has returned.
            std::optional<DiscoLleno> disco;
            if (discoLleno)
                disco.emplace(0);
            g.abrirCreacion(c);
            QCOMPARE(r_->trabajos, 1);
            QTRY_COMPARE(g.aviso(), std::optional(aviso));
        }
        // The overlay is taken away exactly once, so the user is not left behind it after the
        // failure.
        QCOMPARE(r_->quitados, 1);
        QCOMPARE(r_->portalTexto, std::optional(QStringLiteral("texto")));
        QVERIFY(r_->abiertas.isEmpty());
    }

    void menu_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("soloNube");
        QTest::addColumn<bool>("conArchivos");
        QTest::addColumn<QStringList>("entradas");
        const QString abrir = QStringLiteral("Abrir"), renombrar = QStringLiteral("Cambiar el nombre…"),
                      borrar = QStringLiteral("Borrar…"), raya = QStringLiteral("—");
        QTest::newRow("imagen local") << int(Creacion::Tipo::imagen) << false << false
                                      << QStringList{abrir, renombrar, QStringLiteral("Mostrar en la carpeta"), raya, borrar};
        // A creation that exists only in the cloud has no local folder to show and cannot be
        // renamed from here.
        QTest::newRow("imagen de la nube") << int(Creacion::Tipo::imagen) << true << false << QStringList{abrir, raya, borrar};
        QTest::newRow("vídeo con archivos") << int(Creacion::Tipo::video) << false << true
                                            << QStringList{abrir, renombrar, QStringLiteral("Mostrar el vídeo en la carpeta"), raya, borrar};
        QTest::newRow("vídeo sin archivos") << int(Creacion::Tipo::video) << false << false
                                            << QStringList{abrir, renombrar, raya, borrar};
        QTest::newRow("presentación de la nube") << int(Creacion::Tipo::presentacion) << true << false
                                                 << QStringList{abrir, raya, borrar};
    }
    void menu()
    {
        QFETCH(int, tipo);
        QFETCH(bool, soloNube);
        QFETCH(bool, conArchivos);
        QFETCH(QStringList, entradas);
        Creacion c = hacer(Creacion::Tipo(tipo), QStringLiteral("x"));
        c.soloEnLaNube = soloNube;
        // One listed file is enough for the entry that shows the video in its folder. The test
        // does not create that file, so the menu must not depend on its presence.
        if (conArchivos)
            c.archivos << Creacion::Archivo{QStringLiteral("/tmp/a.mp4"), 0, 3};
        GaleriaInicio g(*galeria_, enlaces(r_));
        // The test takes ownership of the menu, which is built but never shown.
        std::unique_ptr<QMenu> m(g.crearMenu(c));
        QCOMPARE(textos(m.get()), entradas);
    }

    void renombrar_data()
    {
        QTest::addColumn<QString>("nuevo");
        QTest::addColumn<QString>("guardado");
        // A name of blanks alone closes the sheet and keeps the old name; blanks around a real
        // name are stored as typed.
        QTest::newRow("blancos no cambian") << QStringLiteral("  \t ") << QStringLiteral("Antes");
        QTest::newRow("blancos alrededor se guardan") << QStringLiteral("  Después ") << QStringLiteral("  Después ");
    }
    void renombrar()
    {
        QFETCH(QString, nuevo);
        QFETCH(QString, guardado);
        const Creacion c = hacer(Creacion::Tipo::imagen, QStringLiteral("Antes"));
        galeria_->guardar(c);
        GaleriaInicio g(*galeria_, enlaces(r_));
        g.empezarRenombrar(galeria_->creaciones().first());
        QVERIFY(g.hojaRenombrar());
        QCOMPARE(g.hojaRenombrar()->campo()->text(), QStringLiteral("Antes"));
        g.hojaRenombrar()->campo()->setText(nuevo);
        QTest::keyClick(g.hojaRenombrar()->campo(), Qt::Key_Return);
        // The page leaves the renaming state at once, although the sheet may stay visible a little
        // longer, which is why the next check retries.
        QVERIFY(!g.renombrando());
        QTRY_VERIFY(!g.hojaRenombrar() || !g.hojaRenombrar()->isVisible());
        QCOMPARE(galeria_->buscarCreacion(c.id)->nombre, guardado);
    }

    void cancelarRenombrar()
    {
        galeria_->guardar(hacer(Creacion::Tipo::video, QStringLiteral("Igual")));
        GaleriaInicio g(*galeria_, enlaces(r_));
        g.empezarRenombrar(galeria_->creaciones().first());
        // Cancelling has to end the renaming state just as accepting does, but without touching
        // the record.
        QTest::mouseClick(g.hojaRenombrar()->botonCancelar(), Qt::LeftButton);
        QVERIFY(!g.renombrando());
        QCOMPARE(galeria_->creaciones().first().nombre, QStringLiteral("Igual"));
    }

    void borrar_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("vídeo") << int(Creacion::Tipo::video)
                               << QStringLiteral("Se borra la edición, aquí y en la nube. Tus archivos de vídeo no se tocan.");
        QTest::newRow("imagen") << int(Creacion::Tipo::imagen) << QStringLiteral("Se borra aquí y en la nube.");
        QTest::newRow("presentación") << int(Creacion::Tipo::presentacion) << QStringLiteral("Se borra aquí y en la nube.");
    }
    void borrar()
    {
        QFETCH(int, tipo);
        QFETCH(QString, mensaje);
        const Creacion c = hacer(Creacion::Tipo(tipo), QStringLiteral("Boda"));
        galeria_->guardar(c);
        GaleriaInicio g(*galeria_, enlaces(r_));
        // Only opens the dialog; nothing is deleted until its button is clicked.
        g.empezarBorrado(c);
        QCOMPARE(ConfirmarBorrado::titulo(c), QStringLiteral("¿Borrar «Boda»?"));
        // The message for a video differs because its source files lie outside the gallery and are
        // kept.
        QCOMPARE(ConfirmarBorrado::mensaje(c), mensaje);
        QTest::mouseClick(g.dialogoBorrar()->botonBorrar(), Qt::LeftButton);
        QVERIFY(!g.borrando());
        QVERIFY(galeria_->creaciones().isEmpty());
        QVERIFY(!QFileInfo::exists(galeria_->carpeta(c.id)));
    }

    void ideaEligeArchivo()
    {
        GaleriaInicio g(*galeria_, enlaces(r_));
        // Cancelled: nothing starts, the text is gone.
        g.ponerIdea(QStringLiteral("Edita el VÍDEO de la boda"));
        g.interpretarIdea();
        // "VÍDEO" is recognised in capitals and in the middle of the sentence; false stands for
        // the video picker.
        QCOMPARE(r_->pedidos, QList<bool>{false});
        QCOMPARE(g.idea(), QString());
        // The overlay may only start once a file has been chosen, or a cancelled picker would
        // leave it on screen.
        QCOMPARE(r_->trabajos, 0);
        // Picked: the overlay starts and the router gets the file.
        r_->eleccion = QUrl::fromLocalFile(QStringLiteral("/tmp/foto.png"));
        // A longer, plural word for photographs still leads to the image picker.
        g.ponerIdea(QStringLiteral("mis fotografías"));
        QTest::keyClick(g.cajaCrear()->campoIdea(), Qt::Key_Return);
        // The list keeps growing through the test: false is the cancelled request from before,
        // true the new one.
        QCOMPARE(r_->pedidos, (QList<bool>{false, true}));
        QCOMPARE(r_->trabajos, 1);
        QCOMPARE(r_->nuevas.size(), 1);
        QCOMPARE(r_->nuevas.first().first, Creacion::Tipo::imagen);
        // Blanks: "Crear" is off and Return keeps the text.
        g.ponerIdea(QStringLiteral("   "));
        QVERIFY(!g.cajaCrear()->botonCrear()->isEnabled());
        QTest::keyClick(g.cajaCrear()->campoIdea(), Qt::Key_Return);
        QCOMPARE(g.idea(), QStringLiteral("   "));
        QCOMPARE(r_->pedidos.size(), 2);
    }

    void presentacionSinSesion()
    {
        API::ponerLlaveCompartida(std::nullopt);
        // Built directly and not through mostrar, which would set a key again by default.
        GaleriaInicio g(*galeria_, enlaces(r_));
        g.ponerIdea(QStringLiteral("Una presentación sobre el clima"));
        g.interpretarIdea();
        QCOMPARE(g.idea(), QString());
        QCOMPARE(g.aviso(), std::optional(QStringLiteral("Entra con tu TAVRO ID para crear presentaciones.")));
        QCOMPARE(r_->trabajos, 0);
        // The missing key is noticed before anything is sent, so the notice does not depend on a
        // refusal by the service.
        QVERIFY(servicio_->peticiones().isEmpty());
        // The pickers still open.
        QTest::mouseClick(g.cajaCrear()->botonVideo(), Qt::LeftButton);
        QTest::mouseClick(g.cajaCrear()->botonImagen(), Qt::LeftButton);
        QCOMPARE(r_->pedidos, (QList<bool>{false, true}));
    }

    void llaveNuevaRecarga()
    {
        // A new key while the first load waits on the cloud: that load is dropped and a new one
        // runs with the new key.
        Pantalla p = mostrar(QStringLiteral("primera"));
        // Created after mostrar has waited, so the load made with the first key is not meant to
        // count.
        QSignalSpy carga(p.galeria, &GaleriaInicio::cargaTerminada);
        p.galeria->ponerLlave(QStringLiteral("segunda"));
        QCOMPARE(API::llaveCompartida(), std::optional(QStringLiteral("segunda")));
        // Follows without returning to the event loop, so the load for "segunda" is replaced
        // before it can finish.
        p.galeria->ponerLlave(QStringLiteral("tercera"));
        QVERIFY(carga.wait(5000));
        // Leaves time for the dropped load to announce itself by mistake; the count of one below
        // rules that out.
        QTest::qWait(200);
        QCOMPARE(carga.size(), 1);
        QCOMPARE(servicio_->ultima(QStringLiteral("GET"), QStringLiteral("/v1/estudio"))->llave(), QStringLiteral("tercera"));
        // Signed out: no key, the local list still loads.
        p.galeria->ponerLlave(std::nullopt);
        QVERIFY(!API::llaveCompartida());
    }

    void presentacionSinTitulo_data()
    {
        QTest::addColumn<bool>("lecturaFalla");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("título leído") << false << QStringLiteral("Mi charla");
        QTest::newRow("lectura fallida") << true << QStringLiteral("Presentación sin título");
    }
    void presentacionSinTitulo()
    {
        QFETCH(bool, lecturaFalla);
        QFETCH(QString, titulo);
        // Prepares two replies: creating gives id 31, and reading item 31 gives either a title or
        // an error.
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/estudio"),
                             ServicioFalso::json(QJsonObject{{QStringLiteral("id"), 31}}));
        if (lecturaFalla)
            servicio_->responder(QStringLiteral("GET"), QStringLiteral("/v1/estudio/31"), ServicioFalso::json(QJsonObject{}, 404));
        else
            servicio_->responder(QStringLiteral("GET"), QStringLiteral("/v1/estudio/31"),
                                 ServicioFalso::json(QJsonObject{{QStringLiteral("titulo"), QStringLiteral("Mi charla")}}));
        GaleriaInicio g(*galeria_, enlaces(r_));
        QTest::mouseClick(g.cajaCrear()->botonPresentacion(), Qt::LeftButton);
        QCOMPARE(r_->trabajos, 1);
        // Without a topic there is no progress to report, so the only change is that the overlay's
        // text is cleared.
        QCOMPARE(r_->textos, QList<std::optional<QString>>{std::nullopt});
        QTRY_COMPARE(r_->presentaciones.size(), 1);
        // The title is read back from the studio. If that fails, the presentation still opens,
        // under the title sent when creating it.
        QCOMPARE(r_->presentaciones.first(), (QPair<qint64, QString>(31, titulo)));
        const auto creada = servicio_->ultima(QStringLiteral("POST"), QStringLiteral("/v1/estudio"));
        QCOMPARE(creada->json().value(QStringLiteral("tipo")).toString(), QStringLiteral("presentacion"));
        QCOMPARE(creada->json().value(QStringLiteral("titulo")).toString(), QStringLiteral("Presentación sin título"));
        // An empty presentation is created without a content key, rather than with an empty
        // object.
        QVERIFY(!creada->json().contains(QStringLiteral("contenido")));
        // Then the cloud list is read again.
        QTRY_VERIFY(servicio_->ultima(QStringLiteral("GET"), QStringLiteral("/v1/estudio")).has_value());
    }

    void presentacionFallida()
    {
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/estudio"), ServicioFalso::json(QJsonObject{}, 500));
        r_->portalTexto = QStringLiteral("algo");
        GaleriaInicio g(*galeria_, enlaces(r_));
        g.pedirPresentacion(std::nullopt);
        QTRY_COMPARE(g.aviso(), std::optional(QStringLiteral("No pude crear la presentación: Error 500")));
        // A failed creation takes the overlay away and, unlike a failed download from the cloud,
        // also clears its text.
        QCOMPARE(r_->quitados, 1);
        QCOMPARE(r_->portalTexto, std::nullopt);
        QVERIFY(r_->presentaciones.isEmpty());
    }

    void presentacionConTema()
    {
        // The text arrives in pieces that split a heading, and the last heading so far is shown:
        // "# Pl" gives "Pl", then "# Plan" gives "Plan". The third piece ends in a heading without
        // text and changes nothing; the fourth gives "Parte 1".
        ixa_->ponerPiezas({QStringLiteral("# Pl"), QStringLiteral("an\n"), QStringLiteral("texto\n#  \n"),
                           QStringLiteral("## Parte 1\n")});
        GaleriaInicio g(*galeria_, enlaces(r_));
        g.ponerIdea(QStringLiteral("Una presentación sobre el clima"));
        g.interpretarIdea();
        QTRY_COMPARE(r_->presentaciones.size(), 1);
        // The words that ask for a presentation are removed and the first letter is raised: "Una
        // presentación sobre el clima" leaves "El clima".
        QCOMPARE(ixa_->temas(), QStringList{QStringLiteral("El clima")});
        QCOMPARE(r_->textos, (QList<std::optional<QString>>{QStringLiteral("Ixa está escribiendo…"), QStringLiteral("Pl"),
                                                            QStringLiteral("Plan"), QStringLiteral("Parte 1")}));
        // The title is the requested topic, not the first heading of the text, which is "Plan".
        QCOMPARE(r_->presentaciones.first().second, QStringLiteral("El clima"));
        QVERIFY(!g.aviso());
    }

    void trabajoSobreviveALaGaleria_data()
    {
        QTest::addColumn<bool>("presentacion");  // else a cloud-only image still downloading
        QTest::addColumn<bool>("galeriaIda");    // else the overlay ended while the gallery stays
        QTest::addColumn<bool>("yaAbierta");     // the creation was opened meanwhile from another tab
        QTest::newRow("presentación, la pestaña se fue") << true << true << false;
        QTest::newRow("presentación, sin velo") << true << false << false;
        QTest::newRow("de la nube, la pestaña se fue") << false << true << false;
        QTest::newRow("de la nube, sin velo") << false << false << false;
        QTest::newRow("de la nube, ya abierta en otra pestaña") << false << false << true;
    }

    void trabajoSobreviveALaGaleria()
    {
        // The user moves on while the job waits on the studio: its result never takes the tab.
        QFETCH(bool, presentacion);
        QFETCH(bool, galeriaIda);
        QFETCH(bool, yaAbierta);
        // The fake router will answer that the creation is already open, so abrirAparte returns
        // false.
        r_->yaAbierta = yaAbierta;
        Creacion nube = hacer(Creacion::Tipo::imagen, QStringLiteral("Atardecer"));
        nube.soloEnLaNube = true;
        if (!presentacion) {
            EstudioFalso::Item item;
            item.tipo = QStringLiteral("imagen");
            item.titulo = nube.nombre;
            const qint64 id = estudio_->agregar(item);
            const QJsonObject recurso = estudio_->agregarRecurso(id, QStringLiteral("foto.png"), "png");
            EstudioFalso::Item lleno = *estudio_->item(id);
            lleno.contenido = QJsonObject{{QStringLiteral("original"), recurso.value(QStringLiteral("ruta"))}};
            estudio_->agregar(lleno);
            nube.nube = id;
        }
        // The service holds back its reply bodies, so the job is certain to be still waiting when
        // the page or the overlay goes.
        servicio_->retenerCuerpos(0);
        // A QPointer, because in some rows the page is deleted while its job is running.
        QPointer<GaleriaInicio> g = new GaleriaInicio(*galeria_, enlaces(r_));
        if (presentacion)
            g->pedirPresentacion(std::nullopt);
        else
            g->abrirCreacion(nube);
        // Waits until the job has really reached the service; otherwise the page could go before
        // anything was under way.
        QTRY_VERIFY(!servicio_->peticiones().isEmpty());
        QVERIFY(!g->avisoTrabajo());
        // From now on the overlay counts as gone, and the job learns this when it asks through
        // esperando.
        r_->esperando = false;
        if (galeriaIda) {
            // The job goes on without the page, and from here it can only use the callbacks.
            delete g;
        } else {
            // The overlay went (its watchdog, or Ctrl+Tab and back): the gallery says the job runs.
            g->alCambiarPortal();
            // The page has to tell the user about the running job now, since the overlay that did
            // so is no longer visible.
            QCOMPARE(g->avisoTrabajo(),
                     presentacion ? QStringLiteral("Tu presentación sigue preparándose: se abrirá en una pestaña nueva cuando esté lista.")
                                  : QStringLiteral("«Atardecer» sigue bajando de la nube: se abrirá en una pestaña nueva cuando esté lista."));
        }
        // Holding ends before the waiting bodies are released, so that further requests made by
        // the job are answered as well.
        servicio_->retenerCuerpos(std::nullopt);
        servicio_->soltarCuerpos();

        if (presentacion) {
            // With the overlay gone, the result must go to a separate tab, whether or not the page
            // still exists.
            QTRY_COMPARE(r_->presentacionesAparte.size(), 1);
            QCOMPARE(r_->presentacionesAparte.first().second, QStringLiteral("Presentación sin título"));
        } else {
            QTRY_COMPARE(r_->abiertasAparte.size(), 1);
            QCOMPARE(r_->abiertasAparte.first().nombre, QStringLiteral("Atardecer"));
        }
        QVERIFY(r_->presentaciones.isEmpty());
        QVERIFY(r_->abiertas.isEmpty());
        // The overlay on screen, if any, may now belong to something else, so the job must not
        // remove it.
        QCOMPARE(r_->quitados, 0);
        if (!galeriaIda) {
            // The notice about the running job gives way to the one about its result.
            QVERIFY(!g->avisoTrabajo());
            // No tab was opened: its tab came to the front, and no new one is claimed.
            if (yaAbierta)
                QCOMPARE(g->aviso(), std::nullopt);
            else
                QCOMPARE(g->aviso(), presentacion ? QStringLiteral("Tu presentación «Presentación sin título» está lista: la abrí en una pestaña nueva.")
                                              : QStringLiteral("«Atardecer» ya bajó de la nube: la abrí en una pestaña nueva."));
            // The page has no parent here, so the test deletes it.
            delete g;
        }

        // A job that fails after the gallery went leaves alone the overlay it no longer owns.
        ixa_->ponerEstado(429);
        g = new GaleriaInicio(*galeria_, enlaces(r_));
        g->pedirPresentacion(QStringLiteral("Otra"));
        delete g;
        // Read after the deletion, so that a later increase can only come from the job itself.
        // With the page gone, this question is the only visible sign that the job has reached its
        // end.
        const int consultas = r_->consultas;
        QTRY_VERIFY(r_->consultas > consultas);
        QCOMPARE(r_->quitados, 0);
        // The same number as before the failing job, which therefore opened nothing.
        QCOMPARE(r_->presentacionesAparte.size(), presentacion ? 1 : 0);
    }

    void avisoDeTrabajoSeVe()
    {
        Pantalla p = mostrar();
        servicio_->retenerCuerpos(0);
        p.galeria->pedirPresentacion(std::nullopt);
        r_->esperando = false;
        // Changing the flag alone has no effect on the page; it looks again when it is told that
        // the overlay changed.
        p.galeria->alCambiarPortal();
        QVERIFY(p.galeria->avisoTrabajo());
        QTest::qWait(100);
        capturarAmbos(p.fondo.get(), QStringLiteral("galeria-trabajo-en-curso"));
        servicio_->retenerCuerpos(std::nullopt);
        servicio_->soltarCuerpos();
        // The job is allowed to finish within the test, so it does not run on into the next one.
        QTRY_COMPARE(r_->presentacionesAparte.size(), 1);
        QVERIFY(!p.galeria->avisoTrabajo());
    }

    void sinGuardarSeListaMarcada()
    {
        // A creations root that cannot be written, even by root: a folder under a regular file.
        const QString archivo = raiz_->path() + QStringLiteral("/archivo");
        {
            QFile f(archivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Replaces the gallery made by init. The folder it needs would lie under the file just
        // created, so every save fails until that file is removed.
        galeria_ = std::make_unique<Galeria>(archivo + QStringLiteral("/Creaciones"));
        galeria_->guardar(hacer(Creacion::Tipo::video, QStringLiteral("Otra")));
        const Creacion c = hacer(Creacion::Tipo::video, QStringLiteral("Boda"));
        // Saved after "Otra", so it comes first in the grid and the notice names it.
        galeria_->guardar(c, cuadro(QColor(0x2b, 0x6c, 0xb0), QColor(0xf2, 0xc1, 0x4e)));
        // Showing the gallery reloads from disk: the work in memory stays listed and marked.
        Pantalla p = mostrar();
        QCOMPARE(p.galeria->rejilla()->creaciones().first().nombre, QStringLiteral("Boda"));
        QVERIFY(p.galeria->rejilla()->sinGuardar().contains(c.id));
        // Compares only the beginning, because the rest holds the path of the temporary folder.
        QVERIFY(p.galeria->avisoCreaciones()->startsWith(QStringLiteral("No pude guardar «Boda» en este equipo: no se pudo crear su carpeta en «")));
        QTest::qWait(300);
        capturarAmbos(p.fondo.get(), QStringLiteral("galeria-sin-guardar"));

        QVERIFY(QFile::remove(archivo));
        // Only "Boda" is saved again. "Otra" is still unsaved although the folder could now be
        // written, so the notice moves on to it.
        galeria_->guardar(*galeria_->buscarCreacion(c.id));
        QVERIFY(!p.galeria->rejilla()->sinGuardar().contains(c.id));
        QVERIFY(p.galeria->avisoCreaciones()->startsWith(QStringLiteral("No pude guardar «Otra»")));
    }

    void ctrlFConLaGaleriaDelante()
    {
        // A window with something else focused, this tab's gallery in front and another tab's
        // gallery hidden behind it.
        QWidget ventana;
        auto* capa = new QVBoxLayout(&ventana);
        auto* otro = new QPushButton(QStringLiteral("Pestaña"));
        capa->addWidget(otro);
        auto* detras = new GaleriaInicio(*galeria_, enlaces(r_));
        capa->addWidget(detras);
        // Hidden as the page of a tab in the background would be; both pages share the window, and
        // only the visible one may answer the shortcut.
        detras->hide();
        auto* delante = new GaleriaInicio(*galeria_, enlaces(r_));
        capa->addWidget(delante);
        ventana.resize(1240, 860);
        ventana.show();
        ventana.activateWindow();
        // Focus and window shortcuts work only in an active window, so the test cannot go on
        // before that.
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        otro->setFocus();
        // Makes sure the focus is outside the page, so the shortcut has to work for the whole
        // window.
        QVERIFY(!delante->isAncestorOf(QApplication::focusWidget()));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(delante->buscando());
        QVERIFY(!detras->buscando());
        // The focus may reach the field a little after the search opens, hence the retry.
        QTRY_COMPARE(QApplication::focusWidget(), delante->campoBusqueda());
        // The same shortcut, now pressed inside the search field, closes the search again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!delante->buscando());
    }

    void encabezado_data()
    {
        QTest::addColumn<QString>("acumulado");
        QTest::addColumn<std::optional<QString>>("texto");
        QTest::newRow("uno") << QStringLiteral("# Plan") << std::optional(QStringLiteral("Plan"));
        // The last heading counts even when plain text follows it.
        QTest::newRow("el último") << QStringLiteral("# Plan\nalgo\n## Parte 1\nmás") << std::optional(QStringLiteral("Parte 1"));
        // A last heading without text gives nothing and does not fall back to "Plan"; the overlay
        // then keeps the text it had.
        QTest::newRow("solo almohadillas") << QStringLiteral("# Plan\n## #  ") << std::optional<QString>();
        QTest::newRow("sin encabezado") << QStringLiteral("hola\nmundo") << std::optional<QString>();
        // Tabs separate like spaces, and a closing '#' is removed together with the blank before
        // it.
        QTest::newRow("tabuladores") << QStringLiteral("#\tTítulo\t#") << std::optional(QStringLiteral("Título"));
    }
    void encabezado()
    {
        QFETCH(QString, acumulado);
        QFETCH(std::optional<QString>, texto);
        QCOMPARE(GaleriaInicio::ultimoEncabezado(acumulado), texto);
    }
};

QTEST_MAIN(PruebaGaleriaInicio)
#include "PruebaGaleriaInicio.moc"
