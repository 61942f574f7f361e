/*
 * Runs a Galeria over a temporary folder against a fake cloud studio, to check that uploads,
 * deletes and synchronisations neither lose a creation nor make it twice. A test saves creations,
 * lets subir() or sincronizar() run, and then compares up to four views: the gallery's memory,
 * creacion.json on disk, the studio's items and the log of requests. A relaunch is a new Galeria
 * on the same folder; a second console is another Galeria or a helper process. Tests that count
 * requests afresh call limpiar() on the server and then instalar() on the studio, in that order.
 */
#include "creations/Galeria.h"
#include "platform/Preferencias.h"
#include "service/API.h"
#include "support/DiscoLleno.h"
#include "support/Esperar.h"
#include "support/Fixtures.h"
#include "support/EstudioFalso.h"
#include "video/model/Json.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using Peticion = ServicioFalso::Peticion;

namespace {

// Methods and routes used both to install replies and to filter the log. The star stands for an
// item's id, so one pattern covers items whose number the test doesn't care about.
const QString GET = QStringLiteral("GET");
const QString POST = QStringLiteral("POST");
const QString PUT = QStringLiteral("PUT");
const QString DELETE = QStringLiteral("DELETE");
const QString estudio = QStringLiteral("/v1/estudio");
const QString item = QStringLiteral("/v1/estudio/*");
const QString recursos = QStringLiteral("/v1/estudio/*/recursos");

// Makes a creation with an edit of a single piece that ends at 3. The edit matters: a creation
// without one is not uploaded. It has no source files, so a video made here sends an empty list of
// them.
Creacion conEdicion(const QString& nombre, Creacion::Tipo tipo = Creacion::Tipo::video)
{
    Creacion c = Creacion::nueva(QUuid::createUuid(), tipo, nombre);
    c.edicion = Creacion::Edicion{};
    EdicionVideoTipos::Pieza p;
    p.fin = 3;
    c.edicion->piezas.append(p);
    return c;
}

// A small plain picture. Passing it to guardar() is what makes the later upload include a
// resource; creations saved without it send just their item.
QImage miniatura()
{
    QImage i(32, 18, QImage::Format_RGB32);
    i.fill(Qt::darkCyan);
    return i;
}

// A refusal with a detail text. The text matters where a test checks the warning shown for the
// creation, which quotes it.
ServicioFalso::Respuesta error(int estado)
{
    return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No")}}, estado);
}

} // namespace

// Holds the fakes for the whole run and a fresh folder and gallery for each test. The helpers
// below build creations, read their records from disk and act out a relaunch or a lost answer.
class PruebaSubidas : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ServicioFalso> servicio_;
    std::unique_ptr<EstudioFalso> estudio_;
    std::unique_ptr<QTemporaryDir> temporal_;
    std::unique_ptr<Galeria> galeria_;

    // Writes a real file in the test's folder and returns its path. The file is closed when the
    // function returns, so the bytes are in place before an upload reads them.
    QString archivo(const QString& nombre, const QByteArray& bytes)
    {
        const QString ruta = temporal_->path() + QLatin1Char('/') + nombre;
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return ruta;
    }

    // Makes an image creation whose one source file exists on disk, since an image's upload sends
    // the bytes of that file, unlike a video's.
    Creacion imagen(const QString& nombreArchivo, const QByteArray& bytes)
    {
        Creacion c = conEdicion(QStringLiteral("Foto"), Creacion::Tipo::imagen);
        c.archivos = {Creacion::Archivo{archivo(nombreArchivo, bytes), 0, 4}};
        return c;
    }

    // Gives the record's exact bytes, for the test that compares whole files; leerDelDisco()
    // decodes the same file for comparisons by field.
    QByteArray leerBytes(const QUuid& id)
    {
        QFile f(galeria_->carpeta(id) + QStringLiteral("/creacion.json"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // Reads the record from disk and not from the gallery, because several tests are about the two
    // differing: what memory knows and what a relaunch would find.
    Creacion leerDelDisco(const QUuid& id)
    {
        QFile f(galeria_->carpeta(id) + QStringLiteral("/creacion.json"));
        f.open(QIODevice::ReadOnly);
        return Creacion::decodificar(f.readAll());
    }

    // A new console over the same folder, as after a relaunch.
    void relanzarGaleria()
    {
        // The old gallery is destroyed at this assignment, before cargar() reads the folder. The
        // upload delay or clock that a test gave the old one does not pass to the new one.
        galeria_ = std::make_unique<Galeria>(temporal_->path() + QStringLiteral("/Creaciones"));
        galeria_->cargar();
    }

    // Uploads `c` once the service makes its item but the answer is lost (a proxy answers 504).
    void subirPerdiendoLaRespuesta(const Creacion& c)
    {
        galeria_->guardar(c, miniatura());
        // The thumbnail may still be on its way to disk after guardar() returns; the upload should
        // find it there.
        galeria_->esperarArchivos();
        estudio_->estadoCrear = 504;
        // Just the first create gets the 504. A later one, from a synchronisation, is answered
        // normally.
        estudio_->vecesEstadoCrear = 1;
        esperar(galeria_->subir(c.id));
    }

    // Rows for a case seen in the same console and after a relaunch.
    static void filasRelanzar()
    {
        QTest::addColumn<bool>("relanzar");
        QTest::newRow("la misma consola") << false;
        QTest::newRow("tras relanzar") << true;
    }

private slots:
    void initTestCase()
    {
        servicio_ = std::make_unique<ServicioFalso>();
        estudio_ = std::make_unique<EstudioFalso>(*servicio_);
    }

    // Starts each test with no items, no logged requests, a key, the default preference and an
    // empty folder. The temporary folder can be replaced here because cleanup() has already
    // destroyed the gallery that used it.
    void init()
    {
        servicio_->limpiar();
        estudio_->limpiar();
        API::ponerLlaveCompartida(QStringLiteral("llave-de-prueba"));
        Preferencias::compartidas().quitar(QStringLiteral("guardarImagenesNube"));
        temporal_ = std::make_unique<QTemporaryDir>();
        galeria_ = std::make_unique<Galeria>(temporal_->path() + QStringLiteral("/Creaciones"));
        galeria_->cargar();
        // Short enough to keep the tests quick, and longer than the 60 ms between calls in the
        // burst test below.
        galeria_->ponerDemoraSubida(std::chrono::milliseconds(150));
    }

    // Ends the gallery while the server and the folder it works with still exist.
    void cleanup() { galeria_.reset(); }

    void rafagaDeCambiosSubeUnaVez()
    {
        const Creacion a = conEdicion(QStringLiteral("A"));
        const Creacion b = conEdicion(QStringLiteral("B"));
        galeria_->guardar(a);
        galeria_->guardar(b);
        QSignalSpy terminadas(galeria_.get(), &Galeria::subidaTerminada);
        // The three calls come 60 ms apart, inside the 150 ms delay, so they merge into one upload
        // of A. B has its own wait: scheduling it neither cancels A's nor joins it.
        for (int i = 0; i < 3; ++i) {
            galeria_->programarSubida(a.id);
            QTest::qWait(60);
        }
        galeria_->programarSubida(b.id);
        QTRY_COMPARE(terminadas.count(), 2);
        // Waits twice the delay after both uploads have ended, so that a surplus one would have
        // time to show in the counts.
        QTest::qWait(300);
        QCOMPARE(terminadas.count(), 2);
        QCOMPARE(servicio_->peticiones(POST, estudio).size(), 2);
        // Each first upload is one create and one update, so two creations give two of each.
        QCOMPARE(servicio_->peticiones(PUT, item).size(), 2);
    }

    // Follows a first upload through its three calls: a create with little more than the title,
    // the thumbnail as a resource, and an update with the full content that names the thumbnail's
    // path.
    void primeraSubidaDeUnVideo()
    {
        Creacion c = conEdicion(QStringLiteral("Playa"));
        galeria_->guardar(c, miniatura());
        galeria_->esperarArchivos();
        // Taken after the save, to show below that storing the cloud fields does not count as a
        // change by the user.
        const Instante cambiada = galeria_->buscarCreacion(c.id)->cambiada;
        esperar(galeria_->subir(c.id));

        const QJsonObject crear = servicio_->ultima(POST, estudio)->json();
        QCOMPARE(crear.value(QStringLiteral("tipo")).toString(), QStringLiteral("video"));
        // The create carries an empty edit and the creation's local id. That id is what lets a
        // later synchronisation recognise the item if the answer to this call is lost.
        QCOMPARE(crear.value(QStringLiteral("contenido")).toObject(),
                 (QJsonObject{{QStringLiteral("edicion"), QJsonObject{}}, {QStringLiteral("titulo"), QStringLiteral("Playa")},
                              {QStringLiteral("local"), c.id.toString(QUuid::WithoutBraces)}}));
        const auto recurso = servicio_->ultima(POST, recursos);
        QCOMPARE(recurso->cabecera("content-type"), QByteArray("image/jpeg"));
        QCOMPARE(recurso->cabecera("x-nombre"), QByteArray("miniatura.jpg"));
        const QJsonObject actualizar = servicio_->ultima(PUT, item)->json();
        QCOMPARE(actualizar.value(QStringLiteral("version")).toInteger(), 1);
        const QJsonObject contenido = actualizar.value(QStringLiteral("contenido")).toObject();
        QCOMPARE(contenido.value(QStringLiteral("titulo")).toString(), QStringLiteral("Playa"));
        // A video sends its list of source files even when it is empty, along with the name of
        // this computer, since the files themselves stay here.
        QCOMPARE(contenido.value(QStringLiteral("archivos")).toArray(), QJsonArray());
        QCOMPARE(contenido.value(QStringLiteral("mac")).toString(), QSysInfo::machineHostName());
        QCOMPARE(contenido.value(QStringLiteral("miniatura")).toString(), QStringLiteral("estudio/1/miniatura.jpg"));
        QCOMPARE(Creacion::Edicion::fromJson(contenido.value(QStringLiteral("edicion"))), *c.edicion);
        QVERIFY(!contenido.contains(QStringLiteral("original")));

        const Creacion guardada = *galeria_->buscarCreacion(c.id);
        QCOMPARE(guardada.nube, 1);
        // The create gave version 1, the update was sent with 1, and its reply raised the stored
        // version to 2.
        QCOMPARE(guardada.versionNube, 2);
        QCOMPARE(guardada.miniaturaNube, QStringLiteral("estudio/1/miniatura.jpg"));
        QCOMPARE(guardada.cambiada, cambiada);
        QCOMPARE(leerDelDisco(c.id), guardada);

        // Later uploads only update, with the version last stored.
        servicio_->limpiar();
        estudio_->instalar();
        esperar(galeria_->subir(c.id));
        // One request: the item exists and the thumbnail's cloud path is already stored, so
        // neither is sent again.
        QCOMPARE(servicio_->peticiones().size(), 1);
        QCOMPARE(servicio_->ultima(PUT, item)->json().value(QStringLiteral("version")).toInteger(), 2);
        QCOMPARE(galeria_->buscarCreacion(c.id)->versionNube, 3);
    }

    // The two sources are paths that need not exist here: the upload describes them and does not
    // open them for the content. The name sent is the last part of the path.
    void archivosDeUnVideoYMac()
    {
        Creacion c = conEdicion(QStringLiteral("Con fuentes"));
        c.archivos = {Creacion::Archivo{QStringLiteral("/home/ana/Vídeos/uno.mov"), 0, 12.5},
                      Creacion::Archivo{QStringLiteral("/home/ana/Vídeos/dos.mp4"), 12.5, 3}};
        galeria_->guardar(c);
        esperar(galeria_->subir(c.id));
        const QJsonArray archivos =
            servicio_->ultima(PUT, item)->json()[QStringLiteral("contenido")].toObject()[QStringLiteral("archivos")].toArray();
        QCOMPARE(archivos.size(), 2);
        QCOMPARE(archivos[1].toObject(), (QJsonObject{{QStringLiteral("ruta"), QStringLiteral("/home/ana/Vídeos/dos.mp4")},
                                                      {QStringLiteral("nombre"), QStringLiteral("dos.mp4")},
                                                      {QStringLiteral("desde"), 12.5},
                                                      {QStringLiteral("duracion"), 3}}));
    }

    void archivoDeUnaImagen_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<int>("tamano");
        QTest::addColumn<QByteArray>("tipo");  // empty: not sent
        QTest::newRow("JPG en mayúsculas") << "Foto.JPG" << 100 << QByteArray("image/jpeg");
        // The resource keeps the name dibujo.bmp but is declared as PNG.
        QTest::newRow("bmp como png") << "dibujo.bmp" << 100 << QByteArray("image/png");
        QTest::newRow("webp") << "a.webp" << 100 << QByteArray("image/webp");
        // 15 MiB is 15 × 1024 × 1024 = 15728640 bytes. One byte less is still sent, and exactly
        // that size is not, so the limit itself is excluded.
        QTest::newRow("justo bajo el límite") << "grande.png" << 15728639 << QByteArray("image/png");
        QTest::newRow("15 MiB no se envía") << "enorme.png" << 15728640 << QByteArray();
    }

    void archivoDeUnaImagen()
    {
        QFETCH(QString, nombre);
        QFETCH(int, tamano);
        QFETCH(QByteArray, tipo);
        const Creacion c = imagen(nombre, QByteArray(tamano, 'x'));
        galeria_->guardar(c);
        esperar(galeria_->subir(c.id));
        QCOMPARE(servicio_->ultima(POST, estudio)->json().value(QStringLiteral("tipo")).toString(), QStringLiteral("imagen"));
        const QJsonObject contenido = servicio_->ultima(PUT, item)->json()[QStringLiteral("contenido")].toObject();
        // An image sends neither a list of paths nor this computer's name: its original travels as
        // a resource, so another computer can open it.
        QVERIFY(!contenido.contains(QStringLiteral("archivos")));
        QVERIFY(!contenido.contains(QStringLiteral("mac")));
        const auto subidas = servicio_->peticiones(POST, recursos);
        // A file that is too large does not stop the upload. The item is created and updated all
        // the same, without a reference to an original, and nothing is stored locally as if one
        // had been sent.
        if (tipo.isEmpty()) {
            QVERIFY(subidas.isEmpty());
            QVERIFY(!contenido.contains(QStringLiteral("original")));
            QVERIFY(!galeria_->buscarCreacion(c.id)->originalNube);
            return;
        }
        QCOMPARE(subidas.size(), 1);
        QCOMPARE(subidas.first().cabecera("content-type"), tipo);
        QCOMPARE(subidas.first().cabecera("x-nombre"), nombre.toUtf8());
        QCOMPARE(subidas.first().cuerpo.size(), tamano);
        // The reference in the content is the path that the resource call returned, and the
        // creation stores the same one. That stored path is what keeps the file from being sent
        // again.
        QCOMPARE(contenido.value(QStringLiteral("original")).toString(), QStringLiteral("estudio/1/") + nombre);
        QCOMPARE(galeria_->buscarCreacion(c.id)->originalNube, QStringLiteral("estudio/1/") + nombre);

        // Sent once: the next upload only updates.
        servicio_->limpiar();
        estudio_->instalar();
        esperar(galeria_->subir(c.id));
        QCOMPARE(servicio_->peticiones().size(), 1);
    }

    // Each creation that stays behind has its own reason: the photo because the preference is off,
    // one because it has no edit, one because it is a presentation. The video goes up although the
    // preference is off, since that setting concerns images.
    void loQueNoSeSube()
    {
        Preferencias::compartidas().poner(QStringLiteral("guardarImagenesNube"), false);
        const Creacion foto = imagen(QStringLiteral("f.png"), "png");
        const Creacion video = conEdicion(QStringLiteral("Vídeo"));
        Creacion sinEdicion = conEdicion(QStringLiteral("Sin edición"));
        sinEdicion.edicion.reset();
        // It even has a cloud id, so the missing edit alone is what stops the update.
        sinEdicion.nube = 4;
        Creacion presentacion = conEdicion(QStringLiteral("Charla"), Creacion::Tipo::presentacion);
        for (const Creacion& c : {foto, video, sinEdicion, presentacion})
            galeria_->guardar(c);
        for (const Creacion& c : {foto, sinEdicion, presentacion})
            esperar(galeria_->subir(c.id));
        QVERIFY(servicio_->peticiones().isEmpty());
        esperar(galeria_->subir(video.id));
        QCOMPARE(servicio_->peticiones(POST, estudio).size(), 1);

        // Without the key nothing goes out.
        API::ponerLlaveCompartida(std::nullopt);
        servicio_->limpiar();
        estudio_->instalar();
        esperar(galeria_->subir(video.id));
        // The video already has its cloud id by now, so this shows that updates need the key as
        // well as creates.
        QVERIFY(servicio_->peticiones().isEmpty());
    }

    // Three outcomes of a refused update. A 404 means the item is gone, and it is made again. 400
    // and 422 refuse the content, so the user is told. 500 and 409 leave the creation as it was,
    // with no warning.
    void rechazoSoloTocaASuCreacion_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<bool>("seRehace");  // its cloud item is made again
        QTest::addColumn<bool>("seAvisa");   // it is marked as not in the cloud
        QTest::newRow("404: borrado en otro equipo") << 404 << true << false;
        QTest::newRow("422") << 422 << false << true;
        QTest::newRow("400") << 400 << false << true;
        QTest::newRow("500") << 500 << false << false;
        QTest::newRow("409") << 409 << false << false;
    }

    void rechazoSoloTocaASuCreacion()
    {
        QFETCH(int, estado);
        QFETCH(bool, seRehace);
        QFETCH(bool, seAvisa);
        const Creacion a = conEdicion(QStringLiteral("A"));
        const Creacion b = conEdicion(QStringLiteral("B"));
        galeria_->guardar(a, miniatura());
        galeria_->guardar(b);
        galeria_->esperarArchivos();
        esperar(galeria_->subir(a.id));
        esperar(galeria_->subir(b.id));
        // Both uploads have gone through, so the ids are set and may be dereferenced. They are
        // needed to aim the refusal at A's item alone.
        const qint64 nubeA = *galeria_->buscarCreacion(a.id)->nube;
        const qint64 nubeB = *galeria_->buscarCreacion(b.id)->nube;

        // The studio refuses A's item alone; a 404 is A's item deleted on another computer.
        if (estado == 404)
            estudio_->quitar(nubeA);
        else
            servicio_->responder(PUT, QStringLiteral("/v1/estudio/%1").arg(nubeA), error(estado));
        // The new name tells the later content from the first: a remade item must carry A2, and
        // the warning must quote it.
        galeria_->renombrar(a.id, QStringLiteral("A2"));
        esperar(galeria_->subir(a.id));

        const Creacion ahoraA = *galeria_->buscarCreacion(a.id);
        if (seRehace) {
            // The deleted item's number is not used again, so the creation has to store a new id
            // as well as the version that goes with it.
            QVERIFY(ahoraA.nube && *ahoraA.nube != nubeA);
            const auto nueva = estudio_->item(*ahoraA.nube);
            QVERIFY(nueva);
            QCOMPARE(nueva->titulo, QStringLiteral("A2"));
            // The thumbnail travels again to the new item.
            QVERIFY(nueva->contenido.contains(QStringLiteral("miniatura")));
            QCOMPARE(ahoraA.versionNube, nueva->version);
        } else {
            // A refusal that isn't a 404 must not drop the id; the next upload would otherwise
            // make a second item.
            QCOMPARE(ahoraA.nube, nubeA);
        }
        QCOMPARE(galeria_->fueraDeLaNube().contains(a.id), seAvisa);
        if (seAvisa)
            QCOMPARE(galeria_->fueraDeLaNube().value(a.id),
                     QStringLiteral("La nube de Tavro no aceptó «A2» (No): queda solo en este equipo."));

        // Every other creation keeps uploading, in this run…
        galeria_->renombrar(b.id, QStringLiteral("B2"));
        esperar(galeria_->subir(b.id));
        QCOMPARE(estudio_->item(nubeB)->titulo, QStringLiteral("B2"));

        // …and after a relaunch, which reads back what the upload stored.
        relanzarGaleria();
        // The comparison with what memory held before the relaunch shows that the id and version,
        // new or kept, had reached the disk.
        QCOMPARE(galeria_->buscarCreacion(a.id)->nube, ahoraA.nube);
        QCOMPARE(galeria_->buscarCreacion(a.id)->versionNube, ahoraA.versionNube);
        galeria_->renombrar(b.id, QStringLiteral("B3"));
        esperar(galeria_->subir(b.id));
        QCOMPARE(estudio_->item(nubeB)->titulo, QStringLiteral("B3"));
    }

    // The two moments differ in what the gallery knows when it deletes. During the create it has
    // no cloud id yet; during the thumbnail it has one, and the item can go at once.
    void borradaDuranteSuSubida_data()
    {
        QTest::addColumn<QString>("durante");
        QTest::newRow("al crear su item") << estudio;
        QTest::newRow("al subir su miniatura") << recursos;
    }

    void borradaDuranteSuSubida()
    {
        QFETCH(QString, durante);
        const Creacion otra = conEdicion(QStringLiteral("Otra"));
        galeria_->guardar(otra);
        // This one is uploaded first so that its item is in the studio, and the checks can tell
        // that the cleaning took just the other creation's item.
        esperar(galeria_->subir(otra.id));
        const Creacion c = conEdicion(QStringLiteral("Se va"));
        galeria_->guardar(c, miniatura());
        galeria_->esperarArchivos();

        // The user deletes it while the studio works on the call.
        servicio_->responder(POST, durante, [this, durante, id = c.id](const Peticion& p) {
            // The delete runs inside the handler, so it lands after the upload has sent its call
            // and before it gets the answer.
            galeria_->borrar(id);
            // This handler replaces the studio's own create, so it adds the item itself. The
            // answer then brings an id for a creation that is already deleted, and the gallery has
            // to remove that item.
            if (durante == estudio) {
                EstudioFalso::Item hecho;
                hecho.tipo = QStringLiteral("video");
                hecho.titulo = QStringLiteral("Se va");
                return ServicioFalso::json(QJsonObject{{QStringLiteral("id"), estudio_->agregar(hecho)}, {QStringLiteral("version"), 1}}, 201);
            }
            // Its cloud delete lands before the upload's next call.
            const qint64 nube = p.ruta.section(QLatin1Char('/'), 3, 3).toLongLong();
            // The item's number is the fourth part of the path: "/v1/estudio/2/recursos" split at
            // the slashes gives an empty part, v1, estudio and 2.
            estudio_->quitar(nube);
            return ServicioFalso::json(QJsonObject{{QStringLiteral("ruta"), QStringLiteral("estudio/%1/miniatura.jpg").arg(nube)},
                                                   {QStringLiteral("url"), QStringLiteral("/media/%1/1").arg(nube)}}, 201);
        });
        esperar(galeria_->subir(c.id));

        // Nothing of it is left in the cloud, and the others still upload.
        QTRY_COMPARE(estudio_->items().size(), 1);
        // Creating or updating the deleted creation again would leave a second item, and taking
        // the wrong one would leave this title missing.
        QCOMPARE(estudio_->items().first().titulo, QStringLiteral("Otra"));
        // The failed upload of a creation that no longer exists must not leave a warning behind
        // for it.
        QVERIFY(galeria_->fueraDeLaNube().isEmpty());
        galeria_->renombrar(otra.id, QStringLiteral("Otra más"));
        esperar(galeria_->subir(otra.id));
        QCOMPARE(estudio_->items().first().titulo, QStringLiteral("Otra más"));

        // The next sync does not bring it back, nor does one after a relaunch.
        esperar(galeria_->sincronizar());
        QVERIFY(galeria_->presentaciones().isEmpty());
        relanzarGaleria();
        esperar(galeria_->sincronizar());
        QVERIFY(!galeria_->buscarCreacion(c.id));
        QVERIFY(galeria_->presentaciones().isEmpty());
    }

    // Another console on the same folder (a process of its own) deletes a creation this one still
    // lists. Renaming it here, its upload, a synchronisation, or an upload already travelling
    // when the other console deletes it: none writes it back or makes a cloud item for it.
    void borradaEnOtraConsolaNoVuelve_data()
    {
        QTest::addColumn<QString>("camino");
        QTest::newRow("renombrar") << "renombrar";
        QTest::newRow("subir") << "subir";
        QTest::newRow("sincronizar") << "sincronizar";
        QTest::newRow("durante la subida") << "durante";
    }
    void borradaEnOtraConsolaNoVuelve()
    {
        QFETCH(QString, camino);
        const QString raiz = temporal_->path() + QStringLiteral("/Creaciones");
        // Runs the delete in a real second process, which shares nothing with this gallery but the
        // folder. The call blocks until the process ends and returns its exit code, 0 for success.
        const auto otraConsolaBorra = [raiz](const QUuid& id) {
            return QProcess::execute(QStringLiteral(BORRA_CREACION), {raiz, id.toString()});
        };
        const Creacion c = conEdicion(QStringLiteral("Vacaciones 🏖"));
        galeria_->guardar(c, miniatura());
        galeria_->esperarArchivos();
        if (camino == u"durante") {
            // The other console deletes it while the thumbnail travels; its cloud delete lands too.
            esperar(galeria_->subir(c.id));
            QCOMPARE(estudio_->items().size(), 1);
            // Prepares a second upload that has a thumbnail to send: the item exists already, so
            // without clearing the thumbnail's cloud path the upload would be a plain update and
            // the handler below would not run.
            Creacion cambiada = *galeria_->buscarCreacion(c.id);
            cambiada.nombre = QStringLiteral("Vacaciones 2");
            cambiada.miniaturaNube.reset();
            // The cloud fields are changed through this call and the name and picture through
            // guardar(), so both kinds of change are in place before the second upload.
            galeria_->anotarNube(cambiada);
            galeria_->guardar(cambiada, miniatura());
            galeria_->esperarArchivos();
            // Local variables are captured by reference, which holds because the upload is awaited
            // inside this same block. The id is copied.
            servicio_->responder(POST, recursos, [&, id = c.id](const Peticion& p) {
                const int estado = otraConsolaBorra(id);
                const qint64 nube = p.ruta.section(QLatin1Char('/'), 3, 3).toLongLong();
                estudio_->quitar(nube);
                // The reply is a success when the helper has deleted the creation, so the upload
                // goes on to its next step with the record already gone from disk.
                return ServicioFalso::json(QJsonObject{{QStringLiteral("ruta"), QStringLiteral("estudio/%1/miniatura.jpg").arg(nube)},
                                                       {QStringLiteral("url"), QStringLiteral("/media/%1/1").arg(nube)}},
                                           estado == 0 ? 201 : 500);
            });
            esperar(galeria_->subir(c.id));
        } else {
            QCOMPARE(otraConsolaBorra(c.id), 0);
            if (camino == u"renombrar")
                galeria_->renombrar(c.id, QStringLiteral("Otro nombre ✏️"));
            else if (camino == u"subir")
                esperar(galeria_->subir(c.id));
            else
                esperar(galeria_->sincronizar());
        }
        // A write still waiting could bring the folder back, so the writes are finished before
        // looking for it.
        galeria_->esperarArchivos();
        QVERIFY(!QFileInfo::exists(galeria_->carpeta(c.id)));
        QVERIFY(!galeria_->buscarCreacion(c.id));
        QVERIFY(estudio_->items().isEmpty());
        // The one create in the "durante" case is the setup's own. In the other cases the creation
        // had not been uploaded, and finding its record gone must keep the gallery from creating
        // an item.
        QCOMPARE(servicio_->peticiones(POST, estudio).size(), camino == u"durante" ? 1 : 0);
        relanzarGaleria();
        esperar(galeria_->sincronizar());
        QVERIFY(galeria_->creaciones().isEmpty());
        QVERIFY(galeria_->presentaciones().isEmpty());
        QVERIFY(estudio_->items().isEmpty());
    }

    void borradaConBorradoFallidoNoVuelve()
    {
        const Creacion c = conEdicion(QStringLiteral("Se va"));
        galeria_->guardar(c);
        esperar(galeria_->subir(c.id));
        // The cloud delete fails: the item is still listed, yet this run does not show it again.
        servicio_->responder(DELETE, item, error(500));
        galeria_->borrar(c.id);
        // borrar() returns before its cloud call is done, so the test waits until the request
        // shows in the log.
        QTRY_COMPARE(servicio_->peticiones(DELETE, item).size(), 1);
        esperar(galeria_->sincronizar());
        // The second attempt comes from the synchronisation, which retries deletes that are still
        // pending before it would show the item.
        QCOMPARE(servicio_->peticiones(DELETE, item).size(), 2);
        QCOMPARE(estudio_->items().size(), 1);
        QVERIFY(galeria_->presentaciones().isEmpty());

        // Nor does the first sync after a relaunch, which gets the delete through at last.
        relanzarGaleria();
        servicio_->limpiar();
        estudio_->instalar();
        esperar(galeria_->sincronizar());
        QVERIFY(estudio_->items().isEmpty());
        QVERIFY(galeria_->presentaciones().isEmpty());
        // Once the last pending delete has gone through, the file that kept the list is removed
        // too, so no old ids remain to be deleted later.
        QVERIFY(!QFileInfo::exists(temporal_->path() + QStringLiteral("/Creaciones/.borradas-en-la-nube.json")));
    }

    // Two consoles on one creations folder each delete a creation while the cloud refuses deletes:
    // each pending delete is kept beside the other's, so neither comes back after a relaunch.
    void dosConsolasBorranSinNube()
    {
        const Creacion a = conEdicion(QStringLiteral("De una 🐱"));
        const Creacion b = conEdicion(QStringLiteral("De otra"));
        galeria_->guardar(a);
        galeria_->guardar(b);
        esperar(galeria_->subir(a.id));
        esperar(galeria_->subir(b.id));
        QCOMPARE(estudio_->items().size(), 2);
        // Loaded after both uploads, so its copy of b has the cloud id that the delete needs.
        Galeria otra(temporal_->path() + QStringLiteral("/Creaciones"));
        otra.cargar();
        servicio_->responder(DELETE, item, error(500));
        galeria_->borrar(a.id);
        // Waiting here puts the two consoles' deletes in a fixed order: the first has been refused
        // before the second begins.
        QTRY_COMPARE(servicio_->peticiones(DELETE, item).size(), 1);
        otra.borrar(b.id);
        QTRY_COMPARE(servicio_->peticiones(DELETE, item).size(), 2);
        // The first console syncs while the cloud still refuses: its write keeps the other's too.
        esperar(galeria_->sincronizar());
        otra.esperarArchivos();

        relanzarGaleria();
        servicio_->limpiar();
        estudio_->instalar();
        esperar(galeria_->sincronizar());
        QVERIFY(galeria_->presentaciones().isEmpty());
        // Both items go although one gallery made just one of the deletes: the relaunched one
        // found the two ids in the shared file.
        QVERIFY(estudio_->items().isEmpty());
    }

    void borradoPendienteSinEscribirSeEscribeLuego()
    {
        const Creacion c = conEdicion(QStringLiteral("Se va"));
        galeria_->guardar(c);
        esperar(galeria_->subir(c.id));
        servicio_->responder(DELETE, item, error(500));
        {
            // The cloud delete fails on a full disk: the pending delete cannot be written.
            DiscoLleno lleno(1);
            galeria_->borrar(c.id);
            // The wait stays inside the block so that the refusal arrives while the disk is still
            // full; the guard gives the room back when the block ends.
            QTRY_COMPARE(servicio_->peticiones(DELETE, item).size(), 1);
        }
        const QString pendientes = temporal_->path() + QStringLiteral("/Creaciones/.borradas-en-la-nube.json");
        QVERIFY(!QFileInfo::exists(pendientes));
        // With room again, the next synchronisation writes it, though the delete fails once more.
        esperar(galeria_->sincronizar());
        // The id of the deleted item was held in memory in the meantime. Had the gallery dropped
        // it after the failed write, there would be nothing to write now.
        QVERIFY(QFileInfo::exists(pendientes));

        // A relaunch still knows it was deleted: no card comes back.
        relanzarGaleria();
        esperar(galeria_->sincronizar());
        // The item is still in the cloud, since deletes are refused to the end of this test. What
        // keeps the card away is the pending list read from disk.
        QCOMPARE(estudio_->items().size(), 1);
        QVERIFY(galeria_->presentaciones().isEmpty());
    }

    void fallaTrasCrearNoDejaHuerfanos()
    {
        const Creacion c = conEdicion(QStringLiteral("Huérfana no"));
        galeria_->guardar(c);
        servicio_->responder(PUT, item, error(500));
        esperar(galeria_->subir(c.id));
        // The cloud id is kept as soon as the create answers, on disk too.
        QCOMPARE(galeria_->buscarCreacion(c.id)->nube, 1);
        // Version 1 comes from the create. The failed update must not raise it, or the next update
        // would start from a version the cloud doesn't have.
        QCOMPARE(galeria_->buscarCreacion(c.id)->versionNube, 1);
        QCOMPARE(leerDelDisco(c.id).nube, 1);

        servicio_->limpiar();
        estudio_->instalar();
        esperar(galeria_->subir(c.id));
        // Without the stored id this second upload would create another item and leave the first
        // one with nobody to update or delete it.
        QVERIFY(servicio_->peticiones(POST, estudio).isEmpty());
        QCOMPARE(servicio_->peticiones(PUT, QStringLiteral("/v1/estudio/1")).size(), 1);
        QCOMPARE(estudio_->items().size(), 1);
        QCOMPARE(galeria_->buscarCreacion(c.id)->versionNube, 2);
    }

    void subidaAMediasSeTermina_data()
    {
        QTest::addColumn<bool>("relanzar");
        QTest::newRow("en la misma ejecución") << false;
        QTest::newRow("tras relanzar") << true;
    }

    void subidaAMediasSeTermina()
    {
        QFETCH(bool, relanzar);
        const Creacion c = conEdicion(QStringLiteral("Vacaciones"));
        galeria_->guardar(c);
        // The item is made, then its first update gets a 5xx once.
        estudio_->estadoGuardar = 503;
        estudio_->vecesEstadoGuardar = 1;
        esperar(galeria_->subir(c.id));
        QCOMPARE(estudio_->items().size(), 1);
        // The cloud holds just what the create sent, an edit without pieces. Another computer
        // would see an empty video until the update goes through.
        QVERIFY(!estudio_->item(1)->contenido[QStringLiteral("edicion")].toObject().contains(QStringLiteral("piezas")));
        // This mark is what tells a later synchronisation, even after a relaunch, that the item
        // exists but its content has not arrived.
        QVERIFY(leerDelDisco(c.id).subidaPendiente);

        if (relanzar)
            relanzarGaleria();
        esperar(galeria_->sincronizar());
        const auto hecho = estudio_->item(1);
        QCOMPARE(hecho->contenido[QStringLiteral("edicion")].toObject()[QStringLiteral("piezas")].toArray().size(), 1);
        QCOMPARE(hecho->contenido[QStringLiteral("titulo")].toString(), QStringLiteral("Vacaciones"));
        QCOMPARE(estudio_->items().size(), 1);
        // Still the one create from before: the synchronisation finished the item it knew with an
        // update.
        QCOMPARE(servicio_->peticiones(POST, estudio).size(), 1);
        QVERIFY(!leerDelDisco(c.id).subidaPendiente);
        // The final version is compared with the studio's own, so the next update won't start with
        // a conflict.
        QCOMPARE(leerDelDisco(c.id).versionNube, hecho->version);

        // Finished, the next synchronisation sends nothing of it.
        const qsizetype puts = servicio_->peticiones(PUT, item).size();
        esperar(galeria_->sincronizar());
        // With the mark cleared the number of updates stays the same, so a synchronisation with
        // nothing to send costs no update.
        QCOMPARE(servicio_->peticiones(PUT, item).size(), puts);
    }

    void guardadoSinSubirSeSubeTrasRelanzar()
    {
        const Creacion c = conEdicion(QStringLiteral("Vacaciones"));
        galeria_->guardar(c);
        esperar(galeria_->subir(c.id));
        // A later save schedules its upload, and the console quits before it runs.
        Creacion cambiada = *galeria_->buscarCreacion(c.id);
        cambiada.edicion->piezas.first().fin = 2;
        galeria_->guardar(cambiada);
        // An hour's delay makes sure that the scheduled upload can't run before the relaunch. What
        // brings the change to the cloud is then the mark on disk and not the timer.
        galeria_->ponerDemoraSubida(std::chrono::hours(1));
        galeria_->programarSubida(c.id);
        relanzarGaleria();
        esperar(galeria_->sincronizar());
        const QJsonArray piezas = estudio_->item(1)->contenido[QStringLiteral("edicion")].toObject()[QStringLiteral("piezas")].toArray();
        QCOMPARE(piezas.size(), 1);
        // The cloud had a piece that ended at 3 after the first upload, and 2 is the later save's
        // value.
        QCOMPARE(piezas.first().toObject()[QStringLiteral("fin")].toDouble(), 2.0);
        QVERIFY(!leerDelDisco(c.id).subidaPendiente);
    }

    // The cloud id that memory holds can reach the disk by two routes, a save of the same creation
    // or a synchronisation. The rows try each.
    void idSinEscribirNoCreaOtroItem_data()
    {
        QTest::addColumn<bool>("alGuardar");
        QTest::newRow("escrito al sincronizar") << false;
        QTest::newRow("escrito al guardar") << true;
    }

    void idSinEscribirNoCreaOtroItem()
    {
        QFETCH(bool, alGuardar);
        const Creacion c = conEdicion(QStringLiteral("Vacaciones"));
        galeria_->guardar(c);
        {
            // The disk fills up while the upload runs: the cloud id cannot be written back.
            DiscoLleno lleno(64);
            esperar(galeria_->subir(c.id));
        }
        // The create went through, so the item exists while the record on disk has no id: at this
        // point a relaunch would not know of it.
        QCOMPARE(estudio_->items().size(), 1);
        QVERIFY(!leerDelDisco(c.id).nube);
        // The gallery lists the creation as unsaved, which is how the next synchronisation knows
        // that it has something to write.
        QVERIFY(galeria_->sinGuardar().contains(c.id));
        QCOMPARE(galeria_->buscarCreacion(c.id)->nube, 1);

        // With room again, the next save or synchronisation writes it.
        if (alGuardar)
            galeria_->guardar(*galeria_->buscarCreacion(c.id));
        else
            esperar(galeria_->sincronizar());
        QVERIFY(!galeria_->sinGuardar().contains(c.id));
        QCOMPARE(leerDelDisco(c.id).nube, 1);

        // A relaunch knows the item: no second one, no twin card.
        relanzarGaleria();
        esperar(galeria_->sincronizar());
        QCOMPARE(estudio_->items().size(), 1);
        // One create over the whole test, relaunch included: the id read from disk turned later
        // uploads into updates.
        QCOMPARE(servicio_->peticiones(POST, estudio).size(), 1);
        QVERIFY(galeria_->presentaciones().isEmpty());
        QCOMPARE(galeria_->creaciones().size(), 1);
    }

    void dosSubidasALaVezCreanUnSoloItem()
    {
        const Creacion c = conEdicion(QStringLiteral("Doble"));
        galeria_->guardar(c);
        // A debounced upload and a synchronisation pass may meet: the second waits for the first.
        auto primera = galeria_->subir(c.id);
        // QCoro tasks start when they are called, so both uploads are under way before either is
        // awaited. The second is awaited first, to show that it ends without anyone waiting on the
        // first.
        auto segunda = galeria_->subir(c.id);
        esperar(std::move(segunda));
        esperar(std::move(primera));
        QCOMPARE(servicio_->peticiones(POST, estudio).size(), 1);
        QCOMPARE(servicio_->peticiones(PUT, item).size(), 2);
        // The create gives 1 and the two updates give 2 and 3. Had they run side by side, both
        // would have sent version 1.
        QCOMPARE(galeria_->buscarCreacion(c.id)->versionNube, 3);
    }

    void guardadoDuranteLaSubidaSeRespeta()
    {
        const Creacion c = conEdicion(QStringLiteral("Antes"));
        galeria_->guardar(c);
        // The editor saves (a rename here) while the update is on its way.
        servicio_->responder(PUT, item, [this, id = c.id](const Peticion&) {
            // The rename lands after the update has left with the old name and before its answer.
            // When the upload then stores its version, it must not write back the copy it started
            // from.
            galeria_->renombrar(id, QStringLiteral("Después"));
            return ServicioFalso::json(QJsonObject{{QStringLiteral("version"), 2}});
        });
        esperar(galeria_->subir(c.id));
        const Creacion ahora = *galeria_->buscarCreacion(c.id);
        QCOMPARE(ahora.nombre, QStringLiteral("Después"));
        QCOMPARE(ahora.versionNube, 2);
        QCOMPARE(ahora.nube, 1);
        // Memory and disk agree in full: the user's new name together with the cloud fields from
        // the upload.
        QCOMPARE(leerDelDisco(c.id), ahora);
    }

    // Two consoles over one folder: the second saves a new edit; the first one's rename or the end
    // of its upload keeps that edit and changes only its own fields.
    void otraConsolaGuardoAntes_data()
    {
        QTest::addColumn<bool>("subida");  // else a rename
        QTest::newRow("cambiar el nombre") << false;
        QTest::newRow("fin de una subida") << true;
    }

    void otraConsolaGuardoAntes()
    {
        QFETCH(bool, subida);
        const Creacion c = conEdicion(QStringLiteral("Vacaciones"));
        galeria_->guardar(c);
        Galeria otra(galeria_->raiz());
        otra.cargar();
        Creacion suya = *otra.buscarCreacion(c.id);
        // The first console still holds 3 for this value in memory, so a 5 in its results can have
        // come only from the record that the other one wrote.
        suya.edicion->piezas.first().fin = 5;
        otra.guardar(suya);

        if (subida)
            esperar(galeria_->subir(c.id));
        else
            galeria_->renombrar(c.id, QStringLiteral("Playa"));
        const Creacion enDisco = leerDelDisco(c.id);
        QCOMPARE(enDisco.edicion, suya.edicion);
        // The other console's edit is taken into memory as well. If it were kept just on disk,
        // this console's next save would undo it.
        QCOMPARE(galeria_->buscarCreacion(c.id)->edicion, suya.edicion);
        if (subida) {
            QCOMPARE(enDisco.nube, 1);
            // The cloud got the edit this console had: the other one's is still to go up.
            QVERIFY(enDisco.subidaPendiente);
        } else {
            QCOMPARE(enDisco.nombre, QStringLiteral("Playa"));
        }
    }

    void renombrarYSubir()
    {
        const Creacion c = conEdicion(QStringLiteral("Viejo"));
        galeria_->guardar(c);
        QSignalSpy terminadas(galeria_.get(), &Galeria::subidaTerminada);
        galeria_->renombrar(c.id, QStringLiteral(" Nuevo "));
        galeria_->programarSubida(c.id);
        QVERIFY(terminadas.wait(5000));
        // The scheduled upload sends the name as it stands when it runs, and the blanks around it
        // are kept.
        QCOMPARE(servicio_->ultima(PUT, item)->json()[QStringLiteral("contenido")].toObject()[QStringLiteral("titulo")]
                     .toString(),
                 QStringLiteral(" Nuevo "));
    }

    // A name and a sticker with emoji reach the disk, the cloud and the disk again untouched.
    void emojiIdaYVueltaPorLaNube()
    {
        // As it stands after its first upload.
        const QByteArray esperado = leerFixture(QStringLiteral("creations/creacion-emoji.json"));
        Creacion c = Creacion::decodificar(esperado);
        const QString nombre = QString::fromUtf8("Boda \xF0\x9F\x92\x8D 2025");
        QCOMPARE(c.nombre, nombre);
        QCOMPARE(c.edicion->superpuestos.first().tipo.texto, QString::fromUtf8("\xF0\x9F\x98\x80 ok"));
        // The fixture has the cloud fields of an uploaded creation. They are removed so that the
        // upload has to produce the same ones again.
        c.nube.reset();
        c.versionNube.reset();
        const Instante cambiada = c.cambiada;
        // guardar() stamps the time of the change. A clock fixed at the fixture's own time makes
        // the file comparable byte for byte.
        galeria_->ponerReloj([cambiada] { return cambiada; });
        galeria_->guardar(c);
        esperar(galeria_->subir(c.id));
        // Comparing bytes and not fields also covers the order of the keys, the number format and
        // how the emoji are written.
        QCOMPARE(leerBytes(c.id), esperado);

        const QJsonObject crear = servicio_->ultima(POST, estudio)->json();
        QCOMPARE(crear[QStringLiteral("contenido")].toObject()[QStringLiteral("titulo")].toString(), nombre);
        const QJsonObject contenido = servicio_->ultima(PUT, item)->json()[QStringLiteral("contenido")].toObject();
        QCOMPARE(contenido[QStringLiteral("titulo")].toString(), nombre);
        QCOMPARE(Creacion::Edicion::fromJson(contenido[QStringLiteral("edicion")]), *c.edicion);
        QCOMPARE(estudio_->item(1)->titulo, nombre);

        Galeria otra(galeria_->raiz());
        otra.cargar();
        QCOMPARE(*otra.buscarCreacion(c.id), Creacion::decodificar(esperado));
        esperar(galeria_->sincronizar());
        galeria_->esperarArchivos();
        // A synchronisation that finds nothing new leaves the file exactly as it was.
        QCOMPARE(leerBytes(c.id), esperado);
    }

    // Titles go out cut at 200 characters as a reader counts them, never inside an emoji.
    void tituloCortadoPorCaracteres_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("enviado");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x92\x8D");
        // 150 of these emoji take 300 QString units, yet they are fewer than 200 characters, so
        // nothing is cut.
        QTest::newRow("150 emoji") << emoji.repeated(150) << emoji.repeated(150);
        QTest::newRow("250 emoji") << emoji.repeated(250) << emoji.repeated(200);
        // The result is 200 characters in 201 units. A cut at 200 units would keep the first half
        // of the emoji's pair and produce a broken character.
        QTest::newRow("199 letras y un emoji") << QStringLiteral("a").repeated(199) + emoji.repeated(2)
                                              << QStringLiteral("a").repeated(199) + emoji;
        QTest::newRow("201 letras") << QStringLiteral("b").repeated(201) << QStringLiteral("b").repeated(200);
    }

    void tituloCortadoPorCaracteres()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, enviado);
        const Creacion c = conEdicion(nombre);
        galeria_->guardar(c);
        esperar(galeria_->subir(c.id));
        QCOMPARE(servicio_->ultima(POST, estudio)->json()[QStringLiteral("titulo")].toString(), enviado);
    }

    void borrarBorraEnLaNube()
    {
        Creacion c = conEdicion(QStringLiteral("Se va"));
        galeria_->guardar(c);
        esperar(galeria_->subir(c.id));
        galeria_->borrar(c.id);
        QVERIFY(!galeria_->buscarCreacion(c.id));
        QVERIFY(!QFileInfo::exists(galeria_->carpeta(c.id)));
        // The local folder is already gone when this is checked: the delete here doesn't wait for
        // the cloud.
        QTRY_COMPARE(servicio_->peticiones(DELETE, item).size(), 1);
        QCOMPARE(servicio_->ultima(DELETE, item)->ruta, QStringLiteral("/v1/estudio/1"));

        // A failed cloud delete changes nothing here, and a creation without cloud id sends nothing.
        const Creacion otra = conEdicion(QStringLiteral("Local"));
        galeria_->guardar(otra);
        servicio_->limpiar();
        galeria_->borrar(otra.id);
        // Proving that nothing is sent needs some time to pass; a check made at once would succeed
        // even if a request were about to go out.
        QTest::qWait(100);
        QVERIFY(servicio_->peticiones().isEmpty());
    }

    void sincronizarArmaLasDeLaNube()
    {
        EstudioFalso::Item charla;
        charla.id = 3;
        charla.tipo = QStringLiteral("presentacion");
        charla.titulo = QStringLiteral("Charla");
        charla.miniatura = QStringLiteral("estudio/3/portada.jpg");
        estudio_->agregar(charla);
        EstudioFalso::Item ajeno;
        ajeno.id = 7;
        ajeno.tipo = QStringLiteral("video");
        ajeno.titulo = QStringLiteral("De otro equipo");
        ajeno.version = 5;
        estudio_->agregar(ajeno);
        EstudioFalso::Item raro;
        raro.id = 8;
        // A type that the gallery doesn't know is shown as a presentation rather than dropped from
        // the list.
        raro.tipo = QStringLiteral("audio");
        raro.titulo = QStringLiteral("Raro");
        raro.actualizada = QStringLiteral("2025-03-01T10:20:30.500Z");
        estudio_->agregar(raro);

        // A local creation that already stands for item 3 does not hide a presentation.
        Creacion local = conEdicion(QStringLiteral("Local"));
        // A video's record with a presentation's number. Only items that are not presentations are
        // hidden by a local record, so the talk must still be listed.
        local.nube = 3;
        galeria_->guardar(local);

        esperar(galeria_->sincronizar());
        const QList<Creacion> nube = galeria_->presentaciones();
        QCOMPARE(nube.size(), 3);
        QCOMPARE(nube[0].nombre, QStringLiteral("Charla"));
        QCOMPARE(nube[0].tipo, Creacion::Tipo::presentacion);
        QCOMPARE(nube[0].miniaturaRemota, QStringLiteral("estudio/3/portada.jpg"));
        // The id is made from the item's number, 7, so the same item has the same id at each
        // synchronisation and its card keeps its identity.
        QCOMPARE(nube[1].id, QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000007")));
        QCOMPARE(nube[1].tipo, Creacion::Tipo::video);
        // Such a card has neither sources nor an edit yet; those come when it is opened with
        // traerDeLaNube().
        QVERIFY(nube[1].soloEnLaNube);
        QVERIFY(nube[1].archivos.isEmpty());
        QVERIFY(!nube[1].edicion);
        QCOMPARE(nube[1].versionNube, 5);
        // This item was added without a date, so the one expected here is the one the fake studio
        // gives it.
        QCOMPARE(nube[1].cambiada.fecha(), QDateTime(QDate(2025, 3, 1), QTime(10, 20, 30), Qt::UTC));
        QCOMPARE(nube[2].tipo, Creacion::Tipo::presentacion);
        QVERIFY(nube[2].cambiada.fecha() > QDateTime::currentDateTimeUtc().addSecs(-60));  // a fraction is not read

        // Once a local record stands for item 7, it is left out.
        Creacion traida = conEdicion(QStringLiteral("Traída"));
        traida.nube = 7;
        galeria_->guardar(traida);
        esperar(galeria_->sincronizar());
        // Three cards become two: the talk and the item of unknown type stay, and the video is now
        // a local creation.
        QCOMPARE(galeria_->presentaciones().size(), 2);
    }

    // The service makes the item but its answer is lost (a proxy answers 504), in this run or
    // before a relaunch: the next synchronisation finds the item by the local id it carries and
    // finishes it; no second item, no cloud-only twin of the creation.
    void respuestaDeCrearPerdida_data()
    {
        filasRelanzar();
    }
    void respuestaDeCrearPerdida()
    {
        QFETCH(bool, relanzar);
        const Creacion c = conEdicion(QStringLiteral("Vacaciones 🏖"));
        subirPerdiendoLaRespuesta(c);
        QCOMPARE(estudio_->items().size(), 1);
        // The creation has no cloud id after the 504, although the studio has the item. This is
        // the gap the synchronisation must close.
        QVERIFY(!galeria_->buscarCreacion(c.id)->nube);
        if (relanzar)
            relanzarGaleria();

        esperar(galeria_->sincronizar());
        QCOMPARE(servicio_->peticiones(POST, estudio).size(), 1);
        const QList<EstudioFalso::Item> items = estudio_->items();
        QCOMPARE(items.size(), 1);
        QCOMPARE(galeria_->buscarCreacion(c.id)->nube, items.first().id);
        QCOMPARE(items.first().titulo, QStringLiteral("Vacaciones 🏖"));
        // The item held an empty edit from the create. Finding it by its local id is therefore not
        // enough: the full content has to be sent too.
        QCOMPARE(Creacion::Edicion::fromJson(items.first().contenido.value(QStringLiteral("edicion"))), *c.edicion);
        QVERIFY(galeria_->presentaciones().isEmpty());
        QCOMPARE(leerDelDisco(c.id).nube, items.first().id);

        // Later synchronisations make nothing more either.
        esperar(galeria_->sincronizar());
        QCOMPARE(estudio_->items().size(), 1);
        QVERIFY(galeria_->presentaciones().isEmpty());
    }

    // The proxy answers 504 before the service has made the item; the next synchronisation finds
    // nothing and makes it again, and only then does the first create land. The late twin, never
    // updated, goes at the next listing: no cloud-only «Vacaciones» beside this one, after a
    // relaunch either. One made by a create this console's record does not know of yet is taken.
    void crearTardioTrasSu504_data()
    {
        QTest::addColumn<bool>("relanzar");
        QTest::addColumn<bool>("conNube"); // the record holds the second create's item by then
        QTest::newRow("la misma consola") << false << true;
        QTest::newRow("tras relanzar") << true << true;
        QTest::newRow("sin item propio") << false << false;
    }
    void crearTardioTrasSu504()
    {
        QFETCH(bool, relanzar);
        QFETCH(bool, conNube);
        const Creacion c = conEdicion(QStringLiteral("Vacaciones 🏖"));
        // Makes the studio hold a create that was answered with 504 until crearRetenidos() lets it
        // land, so the test decides when the late item appears.
        estudio_->crearTrasResponder = true;
        subirPerdiendoLaRespuesta(c);
        QVERIFY(estudio_->items().isEmpty());
        if (relanzar)
            relanzarGaleria();
        if (!conNube) {
            // The record's create has not been answered yet: the sync lists while it knows no item.
            estudio_->estadoCrear = 504;
            estudio_->vecesEstadoCrear = 1;
        }
        esperar(galeria_->sincronizar());
        const QList<qint64> tardios = estudio_->crearRetenidos();
        // One create was held in the usual rows. Without an item of its own the synchronisation's
        // create gets a 504 too, so two land late.
        QCOMPARE(tardios.size(), conNube ? 1 : 2);
        if (relanzar)
            relanzarGaleria();

        esperar(galeria_->sincronizar());
        QVERIFY(galeria_->presentaciones().isEmpty());
        // The surplus item's delete may still be travelling when the synchronisation ends, so the
        // count is waited for.
        QTRY_COMPARE(estudio_->items().size(), 1);
        const QList<EstudioFalso::Item> items = estudio_->items();
        // Whichever item is left must be the one the creation points to, in memory and on disk.
        // Removing the wrong twin would leave an id that leads nowhere.
        QCOMPARE(galeria_->buscarCreacion(c.id)->nube, items.first().id);
        QCOMPARE(leerDelDisco(c.id).nube, items.first().id);
        QCOMPARE(Creacion::Edicion::fromJson(items.first().contenido.value(QStringLiteral("edicion"))), *c.edicion);
        esperar(galeria_->sincronizar());
        QCOMPARE(estudio_->items().size(), 1);
        QVERIFY(galeria_->presentaciones().isEmpty());
    }

    // The late twin of a lost create, once the creation is deleted (here, or by another console
    // whose delete this gallery reads again), or when reading the twin fails once: no cloud-only
    // «Vacaciones» card.
    void gemelaTrasBorrar_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("borrada aquí") << "aqui";
        QTest::newRow("borrada en otra consola") << "otra";
        QTest::newRow("la gemela no se deja leer una vez") << "get";
    }
    void gemelaTrasBorrar()
    {
        QFETCH(QString, caso);
        const Creacion c = conEdicion(QStringLiteral("Vacaciones 🏖"));
        estudio_->crearTrasResponder = true;
        subirPerdiendoLaRespuesta(c);
        esperar(galeria_->sincronizar());
        const QList<qint64> tardios = estudio_->crearRetenidos();
        // The record already has the second create's item at this point; the one that has just
        // landed is the twin that the three cases deal with.
        QCOMPARE(tardios.size(), 1);
        if (caso == u"aqui")
            galeria_->borrar(c.id);
        else if (caso == u"otra")
            QCOMPARE(QProcess::execute(QStringLiteral(BORRA_CREACION),
                                       {temporal_->path() + QStringLiteral("/Creaciones"), c.id.toString()}), 0);
        else
            servicio_->rechazarUnaVez(GET, QStringLiteral("/v1/estudio/%1").arg(tardios.first()), error(500));
        galeria_->esperarArchivos();
        // The other process changed the folder behind this gallery's back, so it reads the folder
        // again before it synchronises.
        if (caso == u"otra")
            esperar(galeria_->recargar());
        esperar(galeria_->sincronizar());
        // In the "get" case the twin is still in the cloud here, since it could not be read. It
        // must not be shown as a card while it is unclear whose it is.
        QVERIFY(galeria_->presentaciones().isEmpty());
        if (caso == u"get") {
            // Read at the next listing: it goes then.
            esperar(galeria_->sincronizar());
            QTRY_COMPARE(estudio_->items().size(), 1);
            QVERIFY(galeria_->presentaciones().isEmpty());
        }
    }

    // A save here the disk refused stays in memory; another console then deletes the creation.
    // The next synchronisation neither writes it back nor uploads it.
    void sinGuardarBorradaFuera()
    {
        Creacion c = conEdicion(QStringLiteral("Vacaciones 🏖"));
        galeria_->guardar(c, miniatura());
        galeria_->esperarArchivos();
        // Takes the stored copy back, with whatever the save set in it, so that the new name is
        // the one difference in the save that fails.
        c = *galeria_->buscarCreacion(c.id);
        c.nombre = QStringLiteral("Vacaciones 2");
        {
            const DiscoLleno disco{rlim_t(0)};
            // The guard ends with its block. The disk has room again afterwards, so it isn't a
            // full disk that keeps the record from being written below.
            galeria_->guardar(c);
        }
        QVERIFY(galeria_->sinGuardar().contains(c.id));
        QCOMPARE(QProcess::execute(QStringLiteral(BORRA_CREACION),
                                   {temporal_->path() + QStringLiteral("/Creaciones"), c.id.toString()}), 0);
        esperar(galeria_->sincronizar());
        galeria_->esperarArchivos();
        QVERIFY(!QFileInfo::exists(galeria_->carpeta(c.id)));
        QVERIFY(!galeria_->buscarCreacion(c.id));
        // The unsaved mark has to go with the creation, or each later synchronisation would try to
        // write it again.
        QVERIFY(!galeria_->sinGuardar().contains(c.id));
        QVERIFY(estudio_->items().isEmpty());
    }

    // The other console's gallery was read before this one's upload gave the creation its cloud
    // item, so its delete knows no item. The item goes all the same, and no card comes back.
    void borradaPorGaleriaVieja()
    {
        const Creacion c = conEdicion(QStringLiteral("Vacaciones 🏖"));
        galeria_->guardar(c, miniatura());
        galeria_->esperarArchivos();
        Galeria otra(temporal_->path() + QStringLiteral("/Creaciones"));
        // Read before the upload, so this copy of the creation has no cloud id. The upload that
        // follows is known to the first gallery and to the record on disk.
        otra.cargar();
        esperar(galeria_->subir(c.id));
        QCOMPARE(estudio_->items().size(), 1);
        otra.borrar(c.id);
        otra.esperarArchivos();
        esperar(galeria_->recargar());
        esperar(galeria_->sincronizar());
        QVERIFY(!galeria_->buscarCreacion(c.id));
        QVERIFY(galeria_->presentaciones().isEmpty());
        // The item is removed even though the console that deleted the creation held no number for
        // it, and the request may end after the synchronisation does.
        QTRY_VERIFY(estudio_->items().isEmpty());
        relanzarGaleria();
        esperar(galeria_->sincronizar());
        QVERIFY(galeria_->presentaciones().isEmpty());
    }

    // The create's answer is lost, then the user deletes the creation before the next
    // synchronisation: the item the service made goes too; no cloud-only «Vacaciones» comes back.
    void respuestaDeCrearPerdidaYCreacionBorrada_data()
    {
        filasRelanzar();
    }
    void respuestaDeCrearPerdidaYCreacionBorrada()
    {
        QFETCH(bool, relanzar);
        const Creacion c = conEdicion(QStringLiteral("Vacaciones 🏖"));
        const Creacion otra = conEdicion(QStringLiteral("Otra"));
        subirPerdiendoLaRespuesta(c);
        QCOMPARE(estudio_->items().size(), 1);
        // The creation has no cloud id here, so the delete alone can't name the item. The local id
        // that the item carries is what connects the two.
        galeria_->borrar(c.id);
        // A second creation, not uploaded yet, goes up during the synchronisation. It shows that
        // the cleaning is limited to the deleted one.
        galeria_->guardar(otra, miniatura());
        galeria_->esperarArchivos();
        if (relanzar)
            relanzarGaleria();

        esperar(galeria_->sincronizar());
        QVERIFY(galeria_->presentaciones().isEmpty());
        const QList<EstudioFalso::Item> items = estudio_->items();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().titulo, QStringLiteral("Otra"));
        // The note of creates without an answer is removed once this one is settled, so it doesn't
        // affect later listings.
        QVERIFY(!QFileInfo::exists(temporal_->path() + QStringLiteral("/Creaciones/.creando-en-la-nube.json")));
        esperar(galeria_->sincronizar());
        QVERIFY(galeria_->presentaciones().isEmpty());
        QCOMPARE(estudio_->items().size(), 1);
    }

    void sincronizarSubePrimeroLoNuevo()
    {
        Creacion vieja = conEdicion(QStringLiteral("Vieja"));
        galeria_->guardar(vieja);
        // Keeps the two saves a few milliseconds apart, since the order checked below comes from
        // the time of the change.
        QTest::qWait(5);
        Creacion nueva = conEdicion(QStringLiteral("Nueva"));
        galeria_->guardar(nueva);
        Preferencias::compartidas().poner(QStringLiteral("guardarImagenesNube"), false);
        galeria_->guardar(imagen(QStringLiteral("x.png"), "png"));

        // The image is saved last but takes no part, because the preference is off.
        esperar(galeria_->sincronizar());
        QStringList orden;
        // Creates are logged by their title, because their path is the same for each; the other
        // requests are logged by their path.
        for (const Peticion& p : servicio_->peticiones())
            orden << p.metodo + QLatin1Char(' ') + (p.metodo == POST && p.ruta == estudio ? p.json()[QStringLiteral("titulo")].toString() : p.ruta);
        // Each creation is finished before the next begins, newest first, and the listing comes
        // last. By then both ids are known, so the list can leave those items out.
        QCOMPARE(orden, (QStringList{"POST Nueva", "PUT /v1/estudio/1", "POST Vieja", "PUT /v1/estudio/2", "GET /v1/estudio"}));
        // Both now stand for their items: nothing of theirs is cloud-only.
        QVERIFY(galeria_->presentaciones().isEmpty());
    }

    void fallaDelListado()
    {
        EstudioFalso::Item charla;
        charla.tipo = QStringLiteral("presentacion");
        estudio_->agregar(charla);
        esperar(galeria_->sincronizar());
        QCOMPARE(galeria_->presentaciones().size(), 1);

        servicio_->responder(GET, estudio, ServicioFalso::json(
            QJsonObject{{QStringLiteral("detail"), QStringLiteral("El estudio no está disponible.")}}, 503));
        esperar(galeria_->sincronizar());
        QCOMPARE(galeria_->fallaNube(), QStringLiteral("El estudio no está disponible."));
        // A failed listing keeps the cards from the last good one, so an outage doesn't look as if
        // the items had been deleted.
        QCOMPARE(galeria_->presentaciones().size(), 1);

        // Without the key nothing is listed and the failure stays.
        API::ponerLlaveCompartida(std::nullopt);
        servicio_->limpiar();
        esperar(galeria_->sincronizar());
        QVERIFY(servicio_->peticiones().isEmpty());
        QCOMPARE(galeria_->fallaNube(), QStringLiteral("El estudio no está disponible."));

        API::ponerLlaveCompartida(QStringLiteral("llave-de-prueba"));
        estudio_->instalar();
        esperar(galeria_->sincronizar());
        // The stored failure is cleared by a listing that succeeds and not by the mere return of
        // the key.
        QVERIFY(!galeria_->fallaNube());
    }

    void traerUnaImagen_data()
    {
        QTest::addColumn<QString>("referencia");
        QTest::addColumn<QString>("archivo");
        QTest::newRow("JPG") << "estudio/9/Foto.JPG" << "original.JPG";
        QTest::newRow("sin punto") << "estudio/9/foto" << "original.png";
        // After the last dot comes "/fuera", which is no plain extension. Used as it stands it
        // would lead the file out of the creation's folder, so the name falls back to PNG.
        QTest::newRow("ruta en la extensión") << "estudio/9/foto.png/../../../fuera" << "original.png";
        // Nine letters after the dot are not accepted as an extension, so the name falls back here
        // as well.
        QTest::newRow("extensión larga") << "foto.abcdefghi" << "original.png";
    }

    void traerUnaImagen()
    {
        QFETCH(QString, referencia);
        QFETCH(QString, archivo);
        QImage png(20, 10, QImage::Format_RGB32);
        png.fill(Qt::yellow);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");

        EstudioFalso::Item foto;
        foto.id = 9;
        foto.tipo = QStringLiteral("imagen");
        foto.titulo = QStringLiteral("Atardecer");
        foto.version = 4;
        estudio_->agregar(foto);
        // The resource needs its item in place first. The item is then read back, given the
        // reference under test with the resource's working url, and added again under the same
        // number.
        const QJsonObject recurso = estudio_->agregarRecurso(9, QStringLiteral("x"), bytes);
        EstudioFalso::Item conRecurso = *estudio_->item(9);
        conRecurso.recursos = QJsonArray{QJsonObject{{QStringLiteral("ruta"), referencia},
                                                     {QStringLiteral("url"), recurso[QStringLiteral("url")]}}};
        conRecurso.contenido = QJsonObject{{QStringLiteral("original"), referencia},
                                           {QStringLiteral("miniatura"), QStringLiteral("estudio/9/miniatura.jpg")},
                                           {QStringLiteral("edicion"), Creacion::Edicion{}.toJson()}};
        estudio_->agregar(conRecurso);
        esperar(galeria_->sincronizar());
        const Creacion soloNube = galeria_->presentaciones().first();

        // Opening a cloud card fetches the item, downloads its original into a new local folder
        // and returns the local creation.
        const auto traida = esperar(galeria_->traerDeLaNube(soloNube));
        QVERIFY(traida);
        QCOMPARE(traida->tipo, Creacion::Tipo::imagen);
        QCOMPARE(traida->nombre, QStringLiteral("Atardecer"));
        QCOMPARE(traida->nube, 9);
        QCOMPARE(traida->versionNube, 4);
        // The cloud's paths are stored as already sent, so a later upload of this creation won't
        // send the same files again.
        QCOMPARE(traida->originalNube, referencia);
        QCOMPARE(traida->miniaturaNube, QStringLiteral("estudio/9/miniatura.jpg"));
        QVERIFY(traida->edicion);
        QVERIFY(!traida->soloEnLaNube);
        const QString ruta = galeria_->carpeta(traida->id) + QLatin1Char('/') + archivo;
        // The file's start is 0 and its duration 4, values that the item itself does not carry.
        QCOMPARE(traida->archivos, (QList<Creacion::Archivo>{{ruta, 0, 4}}));
        QFile escrito(ruta);
        QVERIFY(escrito.open(QIODevice::ReadOnly));
        QCOMPARE(escrito.readAll(), bytes);
        // The thumbnail is written after the call returns, so the writes are awaited before the
        // files are counted.
        galeria_->esperarArchivos();
        QVERIFY(QFileInfo::exists(galeria_->rutaMiniatura(traida->id)));
        // Nothing else lands in the folder: the record, the thumbnail and the original.
        QCOMPARE(QDir(galeria_->carpeta(traida->id)).entryList(QDir::Files).size(), 3);
        // The card gives way to the local creation at once, without another synchronisation.
        QVERIFY(galeria_->presentaciones().isEmpty());
        QCOMPARE(galeria_->creaciones().first().id, traida->id);
    }

    void dosAperturasUnaDescarga()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        miniatura().save(&buffer, "PNG");
        EstudioFalso::Item foto;
        foto.id = 9;
        foto.tipo = QStringLiteral("imagen");
        foto.titulo = QStringLiteral("Vacaciones");
        estudio_->agregar(foto);
        const QJsonObject recurso = estudio_->agregarRecurso(9, QStringLiteral("foto.png"), bytes);
        EstudioFalso::Item conRecurso = *estudio_->item(9);
        conRecurso.contenido = QJsonObject{{QStringLiteral("original"), recurso[QStringLiteral("ruta")]},
                                           {QStringLiteral("edicion"), Creacion::Edicion{}.toJson()}};
        estudio_->agregar(conRecurso);
        esperar(galeria_->sincronizar());
        const Creacion soloNube = galeria_->presentaciones().first();
        // The synchronisation may have read the item already, so the later checks count from here
        // and not from zero.
        const qsizetype lecturas = servicio_->peticiones(GET, QStringLiteral("/v1/estudio/9")).size();

        // The card is opened twice while it downloads: one download, one creation, opened by both.
        auto primera = galeria_->traerDeLaNube(soloNube);
        // The second open starts while the first is still downloading, and it must join that
        // download instead of making a creation of its own.
        auto segunda = galeria_->traerDeLaNube(soloNube);
        const auto b = esperar(std::move(segunda));
        const auto a = esperar(std::move(primera));
        QVERIFY(a && b);
        QCOMPARE(b->id, a->id);
        QCOMPARE(galeria_->creaciones().size(), 1);
        QCOMPARE(servicio_->peticiones(GET, QStringLiteral("/v1/estudio/9")).size(), lecturas + 1);

        // Opened once more from a card shown before the download ended: the same creation again.
        const auto c = esperar(galeria_->traerDeLaNube(soloNube));
        QVERIFY(c);
        QCOMPARE(c->id, a->id);
        QCOMPARE(galeria_->creaciones().size(), 1);
        QCOMPARE(servicio_->peticiones(GET, QStringLiteral("/v1/estudio/9")).size(), lecturas + 1);
    }

    // The first of two opens fails (the picture's download is refused once): the second, waiting
    // for it, fetches again and opens one creation; a full disk makes none and leaves no folder.
    void segundaAperturaTrasUnaDescargaFallida_data()
    {
        QTest::addColumn<bool>("discoLleno");
        QTest::newRow("la descarga falla una vez") << false;
        QTest::newRow("disco lleno") << true;
    }

    void segundaAperturaTrasUnaDescargaFallida()
    {
        QFETCH(bool, discoLleno);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        miniatura().save(&buffer, "PNG");
        EstudioFalso::Item foto;
        foto.id = 9;
        foto.tipo = QStringLiteral("imagen");
        foto.titulo = QStringLiteral("Vacaciones");
        estudio_->agregar(foto);
        const QJsonObject recurso = estudio_->agregarRecurso(9, QStringLiteral("foto.png"), bytes);
        EstudioFalso::Item conRecurso = *estudio_->item(9);
        conRecurso.contenido = QJsonObject{{QStringLiteral("original"), recurso[QStringLiteral("ruta")]},
                                           {QStringLiteral("edicion"), Creacion::Edicion{}.toJson()}};
        estudio_->agregar(conRecurso);
        esperar(galeria_->sincronizar());
        const Creacion soloNube = galeria_->presentaciones().first();
        // The studio gives the resource's url; its path is the route on which the test can refuse
        // the download.
        const QString media = QUrl(recurso[QStringLiteral("url")].toString()).path();
        int veces = 0;
        servicio_->responder(GET, media, [&veces, bytes](const Peticion&) {
            // The first download is refused and later ones get the picture. The counter therefore
            // also tells how many were tried.
            return veces++ == 0 ? error(500) : ServicioFalso::texto(bytes, 200, "image/png");
        });

        std::optional<Creacion> a;
        std::optional<Creacion> b;
        {
            // The optional guard fills the disk for just one of the rows, and its block ends
            // before the last checks, which need room again.
            std::optional<DiscoLleno> lleno;
            if (discoLleno)
                lleno.emplace(0);
            auto primera = galeria_->traerDeLaNube(soloNube);
            auto segunda = galeria_->traerDeLaNube(soloNube);
            b = esperar(std::move(segunda));
            a = esperar(std::move(primera));
        }
        QVERIFY(!a);
        // Two downloads in both rows: the waiting open doesn't take over the first one's failure
        // but tries for itself. On the full disk its bytes arrive and can't be saved.
        QCOMPARE(veces, 2);
        if (discoLleno) {
            QVERIFY(!b);
            QVERIFY(galeria_->creaciones().isEmpty());
            // An empty folder left behind would be read at the next launch as a creation without a
            // record.
            QCOMPARE(QDir(temporal_->path() + QStringLiteral("/Creaciones")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
            // The card stays after the failure, so the user can open it again.
            QCOMPARE(galeria_->presentaciones().size(), 1);
            // With room again, the card opens.
            QVERIFY(esperar(galeria_->traerDeLaNube(soloNube)));
        } else {
            QVERIFY(b);
        }
        QCOMPARE(galeria_->creaciones().size(), 1);
        QCOMPARE(galeria_->creaciones().first().nube, 9);
    }

    void descargaFallidaNoCreaNada()
    {
        EstudioFalso::Item foto;
        foto.id = 9;
        foto.tipo = QStringLiteral("imagen");
        foto.contenido = QJsonObject{{QStringLiteral("original"), QStringLiteral("estudio/9/a.png")}};
        // The item names its original and lists a url for it, so the failure comes from the
        // download itself and not from a missing reference.
        foto.recursos = QJsonArray{QJsonObject{{QStringLiteral("ruta"), QStringLiteral("estudio/9/a.png")},
                                               {QStringLiteral("url"), QStringLiteral("/media/9/404")}}};
        estudio_->agregar(foto);
        esperar(galeria_->sincronizar());
        // The media route answers 404 with an HTML page: that is no image to save.
        QVERIFY(!esperar(galeria_->traerDeLaNube(galeria_->presentaciones().first())));
        QVERIFY(galeria_->creaciones().isEmpty());
        QCOMPARE(galeria_->presentaciones().size(), 1);

        // A record without cloud id asks nothing.
        servicio_->limpiar();
        QVERIFY(!esperar(galeria_->traerDeLaNube(conEdicion(QStringLiteral("Local"), Creacion::Tipo::imagen))));
        QVERIFY(servicio_->peticiones().isEmpty());
    }

    void traerUnVideo()
    {
        const QString uno = archivo(QStringLiteral("uno.mov"), "mov");
        const QString dos = archivo(QStringLiteral("dos.mov"), "mov");
        const QString carpeta = temporal_->path();
        Creacion::Edicion edicion;
        edicion.piezas.append(EdicionVideoTipos::Pieza{});
        const auto contenido = [&](const QStringList& rutas) {
            QJsonArray archivos;
            for (const QString& r : rutas)
                archivos.append(QJsonObject{{QStringLiteral("ruta"), r}, {QStringLiteral("nombre"), QStringLiteral("x")},
                                            {QStringLiteral("desde"), 1.5}});
            // An entry without a path is added to each list. In the last case it is passed over:
            // two sources come back from three entries, and the video opens.
            archivos.append(QJsonObject{{QStringLiteral("nombre"), QStringLiteral("sin ruta")}});
            return QJsonObject{{QStringLiteral("archivos"), archivos}, {QStringLiteral("edicion"), edicion.toJson()}};
        };
        EstudioFalso::Item video;
        video.id = 11;
        video.tipo = QStringLiteral("video");
        video.titulo = QStringLiteral("Vacaciones");
        // Each of the first two groups pairs a good file with a bad one, so a single unusable
        // source is enough to refuse the video. The third has a relative path to a file that does
        // exist in the test's folder.
        for (const QStringList& rutas : {QStringList{uno, temporal_->path() + QStringLiteral("/falta.mov")},
                                         QStringList{uno, carpeta}, QStringList{QStringLiteral("uno.mov")}}) {
            video.contenido = contenido(rutas);
            // Adding the item again under number 11 replaces its content, so there is one card to
            // open in each round.
            estudio_->agregar(video);
            esperar(galeria_->sincronizar());
            // A missing file, a folder or a relative path: the video stays on the other computer.
            QVERIFY(!esperar(galeria_->traerDeLaNube(galeria_->presentaciones().first())));
            QVERIFY(galeria_->creaciones().isEmpty());
        }

        video.contenido = contenido({uno, dos});
        estudio_->agregar(video);
        esperar(galeria_->sincronizar());
        const auto traida = esperar(galeria_->traerDeLaNube(galeria_->presentaciones().first()));
        QVERIFY(traida);
        // The start of 1.5 is read from the item. The duration was not sent and comes out as 0.
        QCOMPARE(traida->archivos, (QList<Creacion::Archivo>{{uno, 1.5, 0}, {dos, 1.5, 0}}));
        QCOMPARE(traida->edicion, edicion);
        QVERIFY(!QFileInfo::exists(galeria_->rutaMiniatura(traida->id)));
        QVERIFY(galeria_->presentaciones().isEmpty());
    }

    void idDeNube_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("uuid");  // empty: a fresh one
        QTest::newRow("42") << qint64(42) << "00000000-0000-0000-0000-000000000042";
        // The number's decimal digits fill the last group of the UUID, which has room for twelve.
        // 42 is padded with zeros to 000000000042.
        QTest::newRow("12 cifras") << qint64(999999999999) << "00000000-0000-0000-0000-999999999999";
        // Thirteen digits don't fit in that group and a negative number has no such form, so both
        // get a fresh id instead of one that could coincide with another item's.
        QTest::newRow("13 cifras") << qint64(1000000000000) << "";
        QTest::newRow("negativo") << qint64(-1) << "";
    }

    void idDeNube()
    {
        QFETCH(qint64, id);
        QFETCH(QString, uuid);
        const QUuid hecho = Galeria::idDeNube(id);
        // A fresh id is recognised by asking twice: two calls with the same number give different
        // ids, whereas a number that fits gives the same one each time.
        if (uuid.isEmpty())
            QVERIFY(hecho != Galeria::idDeNube(id));
        else
            QCOMPARE(hecho, QUuid::fromString(uuid));
    }
};

QTEST_MAIN(PruebaSubidas)
#include "PruebaSubidas.moc"
