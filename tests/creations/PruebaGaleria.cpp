/*
 * Exercises Galeria against a real temporary folder: loading, saving, ordering, renaming,
 * deleting, thumbnails and imported originals. Records are written during the call to guardar,
 * while thumbnails and copies of originals go through a file worker, so tests call esperarArchivos
 * or wait for a signal or task before looking at those files. Several tests open a second Galeria
 * on the same root to prove that the state is on disk and not just in memory. Failure cases
 * provoke real errors, such as a root under a regular file, a number that cannot be encoded or a
 * limit on file size.
 */
#include "creations/Galeria.h"
#include "support/DiscoLleno.h"
#include "video/model/Json.h"

#include <QCoroTask>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <csignal>
#include <sys/stat.h>

namespace {

// Sets both dates to the same chosen number of seconds since 2001, so a test decides the order.
// Saving through guardar replaces cambiada, so the chosen value only lasts for records written by
// escribirEnDisco.
Creacion registro(const QString& nombre, double cambiada, Creacion::Tipo tipo = Creacion::Tipo::video)
{
    Creacion c = Creacion::nueva(QUuid::createUuid(), tipo, nombre);
    c.creada = Instante(cambiada);
    c.cambiada = Instante(cambiada);
    return c;
}

// Writes the record without going through Galeria, which leaves its dates as given. The folder
// name has to be the id as Json::escribirUuid spells it.
void escribirEnDisco(const QString& raiz, const Creacion& c)
{
    const QString dir = raiz + QLatin1Char('/') + Json::escribirUuid(c.id);
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/creacion.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(c.codificar());
}

QStringList nombres(const QList<Creacion>& lista)
{
    QStringList n;
    for (const Creacion& c : lista)
        n << c.nombre;
    return n;
}

QImage imagen(int ancho, int alto, Qt::GlobalColor color)
{
    QImage i(ancho, alto, QImage::Format_RGB32);
    i.fill(color);
    return i;
}

} // namespace

class PruebaGaleria : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> temporal_;
    // Lies two levels below the temporary folder, and neither level exists at first, so cargar has
    // to create the parents as well.
    QString raiz_;

private slots:
    void init()
    {
        // Replacing the pointer also deletes the previous test's folder, so no record carries
        // over.
        temporal_ = std::make_unique<QTemporaryDir>();
        raiz_ = temporal_->path() + QStringLiteral("/raiz/Creaciones");
    }

    void raizDelEntorno_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<bool>("propia");
        // A null string stands for a variable that is not set and becomes nullopt in the slot; the
        // next two rows are set but blank, and lead to the same default folder.
        QTest::newRow("ausente") << QString() << false;
        QTest::newRow("vacía") << "" << false;
        QTest::newRow("solo espacios") << "  " << false;
        QTest::newRow("carpeta") << "/tmp/creaciones-prueba" << true;
    }

    void raizDelEntorno()
    {
        QFETCH(QString, variable);
        QFETCH(bool, propia);
        const auto valor = variable.isNull() ? std::nullopt : std::optional<QString>(variable);
        const QString porDefecto = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Tavro Console/Creaciones");
        QCOMPARE(Galeria::calcularRaiz(valor), propia ? variable : porDefecto);
        QVERIFY(QDir::isAbsolutePath(Galeria::calcularRaiz(valor)));
    }

    void cargaCreaLaRaizYSaltaLoIlegible()
    {
        Galeria g(raiz_);
        g.cargar();
        QVERIFY(QFileInfo(raiz_).isDir());
        QVERIFY(g.creaciones().isEmpty());

        // Three entries that must be skipped without stopping the load: a loose file, a folder
        // without a record, and a record that lacks one required key.
        QFile suelto(raiz_ + QStringLiteral("/suelto.txt"));
        QVERIFY(suelto.open(QIODevice::WriteOnly));
        suelto.write("hola");
        suelto.close();
        QDir().mkpath(raiz_ + QStringLiteral("/vacia"));
        const Creacion sinCampo = registro(QStringLiteral("Sin campo"), 10);
        escribirEnDisco(raiz_, sinCampo);
        QFile f(raiz_ + QLatin1Char('/') + Json::escribirUuid(sinCampo.id) + QStringLiteral("/creacion.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonObject o = Json::leer(f.readAll()).toObject();
        f.close();
        o.remove(QStringLiteral("soloEnLaNube"));
        // The file was closed after reading so that it can be opened again; Truncate matters
        // because the new record is shorter than the old one.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Json::escribir(o));
        f.close();

        g.cargar();
        QVERIFY(g.creaciones().isEmpty());
    }

    void ordenAlCargar()
    {
        // A and B tie at 100 and C is newer at 200, so only the place of C is fixed in advance.
        const Creacion a = registro(QStringLiteral("A"), 100);
        const Creacion b = registro(QStringLiteral("B"), 100);
        const Creacion c = registro(QStringLiteral("C"), 200);
        for (const Creacion& x : {a, b, c})
            escribirEnDisco(raiz_, x);
        // Equal dates keep the order in which the folder lists them.
        QStringList esperado{QStringLiteral("C")};
        // The ids are random, so the order of A and B has to be read from the folder itself. C's
        // own folder gives a null string, which is removed below since C already heads the list.
        for (const QString& entrada : QDir(raiz_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
            esperado << (entrada == Json::escribirUuid(a.id) ? QStringLiteral("A") : entrada == Json::escribirUuid(b.id) ? QStringLiteral("B") : QString());
        esperado.removeAll(QString());
        Galeria g(raiz_);
        g.cargar();
        QCOMPARE(nombres(g.creaciones()), esperado);
    }

    void guardarSellaYOrdena()
    {
        Galeria g(raiz_);
        g.cargar();
        const Creacion vieja = registro(QStringLiteral("Vieja"), 100);
        // Written directly so that its date stays at 100; guardar would have stamped it with the
        // present.
        escribirEnDisco(raiz_, vieja);
        g.cargar();
        QSignalSpy cambios(&g, &Galeria::creacionesCambio);

        // Its date of 50 is older than Vieja's 100, so it can only come first if guardar stamps it
        // with the current time.
        Creacion nueva = registro(QStringLiteral("Nueva"), 50);
        const Instante creada = nueva.creada;
        // Taken before the save, it is the lower bound for the new stamp.
        const QDateTime antes = QDateTime::currentDateTimeUtc();
        g.guardar(nueva);
        QCOMPARE(nombres(g.creaciones()), (QStringList{QStringLiteral("Nueva"), QStringLiteral("Vieja")}));
        QVERIFY(g.creaciones().first().cambiada >= Instante(antes));
        QCOMPARE(g.creaciones().first().creada, creada);
        QCOMPARE(nueva.cambiada, Instante(50));  // the caller's copy is untouched
        QCOMPARE(cambios.count(), 1);

        // On disk as it is listed.
        Galeria otra(raiz_);
        otra.cargar();
        QCOMPARE(otra.creaciones(), g.creaciones());

        // Saving the older one again brings it first, even on the clock tick of the last save.
        const Instante tic = g.creaciones().first().cambiada;
        // With the clock frozen at the last stamp, both following saves get the same date. Sorting
        // by date alone could not reorder them, so the record just saved has to go ahead of its
        // equals.
        g.ponerReloj([tic] { return tic; });
        g.guardar(*g.buscarCreacion(vieja.id));
        QCOMPARE(nombres(g.creaciones()), (QStringList{QStringLiteral("Vieja"), QStringLiteral("Nueva")}));
        g.guardar(*g.buscarCreacion(nueva.id));
        QCOMPARE(nombres(g.creaciones()), (QStringList{QStringLiteral("Nueva"), QStringLiteral("Vieja")}));
        QCOMPARE(g.creaciones().first().cambiada, g.creaciones().last().cambiada);
        // Saving a known id replaces its entry instead of adding a second one.
        QCOMPARE(g.creaciones().size(), 2);
        QVERIFY(!g.buscarCreacion(QUuid::createUuid()));
    }

    // A thumbnail still being written when the console quits is written all the same.
    void miniaturaSobreviveAlSalir()
    {
        QProcess hijo;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        // Points the child process at this test's root, so that the file it leaves can be examined
        // here once it has ended.
        entorno.insert(QStringLiteral("TAVRO_CREACIONES"), raiz_);
        hijo.setProcessEnvironment(entorno);
        hijo.start(QStringLiteral(GUARDA_Y_SALE), {});
        QVERIFY(hijo.waitForFinished(60000));
        QCOMPARE(hijo.exitCode(), 0);
        Galeria g(raiz_);
        // This has to be the id the child program saves under, or the path below leads to no file.
        const QUuid id = QUuid::fromString(QStringLiteral("{5A1D0000-0000-4000-8000-000000000001}"));
        const QImage miniatura(g.rutaMiniatura(id));
        QCOMPARE(miniatura.size(), QSize(4000, 3000));
    }

    void sinGuardarSigueListada_data()
    {
        QTest::addColumn<bool>("bajoUnArchivo");
        QTest::addColumn<QString>("motivo");
        // Not even root can make a folder under a regular file.
        QTest::newRow("carpeta bajo un archivo") << true << QStringLiteral("no se pudo crear su carpeta en «%1».");
        // Here the root is writable and the number alone makes the save fail, which separates
        // encoding errors from folder errors.
        QTest::newRow("número no finito") << false << QStringLiteral("su edición tiene un número que no se puede guardar.");
    }

    void sinGuardarSigueListada()
    {
        QFETCH(bool, bajoUnArchivo);
        QFETCH(QString, motivo);
        const QString archivo = temporal_->path() + QStringLiteral("/archivo");
        const QString raiz = bajoUnArchivo ? archivo + QStringLiteral("/Creaciones") : raiz_;
        if (bajoUnArchivo) {
            // An empty regular file takes the place of the parent folder; it is closed at the end
            // of this block and stays on disk.
            QFile f(archivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        Galeria g(raiz);
        // The root cannot be created in the first row, yet loading must still leave a usable
        // gallery.
        g.cargar();
        QSignalSpy fallos(&g, &Galeria::guardadoFallido);
        Creacion c = registro(QStringLiteral("Boda"), 10);
        c.edicion = Creacion::Edicion{};
        EdicionVideoTipos::Pieza p;
        // Each row has a single cause of failure: 3 is a valid end time under an impossible
        // folder, INFINITY an invalid one under a good folder.
        p.fin = bajoUnArchivo ? 3 : INFINITY;
        c.edicion->piezas.append(p);
        g.guardar(c);

        // Told, with the reason; listed from memory, marked, through every reload.
        if (bajoUnArchivo)
            motivo = motivo.arg(QDir::toNativeSeparators(raiz));
        QCOMPARE(g.sinGuardar().value(c.id), motivo);
        QCOMPARE(fallos.count(), 1);
        QCOMPARE(fallos.first().at(1).toString(),
                 QStringLiteral("No pude guardar «Boda» en este equipo: ") + motivo +
                     QStringLiteral(" Sigue abierta; lo intento de nuevo en el próximo guardado."));
        QVERIFY(!QFileInfo::exists(g.carpeta(c.id) + QStringLiteral("/creacion.json")));
        // Both ways of reloading, the direct one and the asynchronous one, rebuild the list from
        // disk, where this record is missing. It has to be carried over from memory with its mark.
        g.cargar();
        QVERIFY(g.buscarCreacion(c.id));
        QCoro::waitFor(g.recargar());
        QCOMPARE(g.buscarCreacion(c.id)->edicion, c.edicion);
        QVERIFY(g.sinGuardar().contains(c.id));

        // Once the folder can be written, the next save writes it and the mark goes.
        if (bajoUnArchivo)
            QVERIFY(QFile::remove(archivo));
        // Makes the record valid for the row that used INFINITY; the other row was cured by
        // removing the file.
        c.edicion->piezas.first().fin = 4;
        g.guardar(c);
        QVERIFY(g.sinGuardar().isEmpty());
        // The successful save must not announce another failure, so the count stays at one.
        QCOMPARE(fallos.count(), 1);
        Galeria otraVez(raiz);
        otraVez.cargar();
        QCOMPARE(otraVez.buscarCreacion(c.id)->edicion, c.edicion);
    }

    void discoLlenoGuardaLoDeAntes_data()
    {
        QTest::addColumn<QString>("archivo");
        QTest::newRow("registro") << QStringLiteral("creacion.json");
        QTest::newRow("miniatura") << QStringLiteral("miniatura.jpg");
        QTest::newRow("original") << QStringLiteral("original.png");
    }

    void discoLlenoGuardaLoDeAntes()
    {
        QFETCH(QString, archivo);
        Galeria g(raiz_);
        g.cargar();
        Creacion c = registro(QStringLiteral("Vacaciones"), 10);
        g.guardar(c, imagen(8, 8, Qt::red));
        // Both files must be complete before the limit starts, since their bytes are the reference
        // for the later comparison.
        g.esperarArchivos();
        const QString ruta = g.carpeta(c.id) + QLatin1Char('/') + archivo;
        // Stays empty in the "original.png" row, where nothing was imported yet, and this decides
        // below between "must not exist" and "must be unchanged".
        QByteArray antes;
        if (QFile f(ruta); f.open(QIODevice::ReadOnly))
            antes = f.readAll();
        const QString fuente = temporal_->path() + QStringLiteral("/grande.png");
        // Saved before the limit applies. Any PNG is larger than 16 bytes, as its signature and
        // header chunk alone take 33, so the copy is certain to hit the limit.
        QVERIFY(imagen(400, 400, Qt::blue).save(fuente, "PNG", 0));
        {
            // The disk fills up: nothing written can grow past 16 bytes.
            DiscoLleno lleno(16);
            c.nombre = QStringLiteral("Vacaciones en Lima");
            if (archivo == QLatin1String("original.png"))
                QVERIFY(!QCoro::waitFor(g.importarOriginal(fuente, c.id)));
            else
                g.guardar(c, imagen(300, 300, Qt::green));
            // Waits inside the block, because the limit ends with it and a thumbnail still in the
            // queue would then be written without trouble.
            g.esperarArchivos();
        }
        // What was there stays whole; what never was is not left half-written.
        QFile f(ruta);
        if (antes.isEmpty()) {
            QVERIFY(!f.exists());
        } else {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), antes);
        }
        // The record and the thumbnail of the first save, and nothing else: a failed write may not
        // leave a temporary file behind.
        QCOMPARE(QDir(g.carpeta(c.id)).entryList(QDir::Files).size(), 2);
        if (archivo == QLatin1String("creacion.json"))
            QVERIFY(g.sinGuardar().contains(c.id));
    }

    void miniatura()
    {
        Galeria g(raiz_);
        g.cargar();
        QSignalSpy escrita(&g, &Galeria::miniaturaCambio);
        const Creacion c = registro(QStringLiteral("Con miniatura"), 10);
        g.guardar(c, imagen(64, 36, Qt::red));
        // The thumbnail is written after guardar returns, so the signal is the moment from which
        // the file can be read.
        QVERIFY(escrita.wait(5000));
        QCOMPARE(escrita.first().first().value<QUuid>(), c.id);
        QImageReader lector(g.rutaMiniatura(c.id));
        QCOMPARE(lector.format(), QByteArray("jpeg"));
        QCOMPARE(lector.size(), QSize(64, 36));

        // A save without a thumbnail keeps the earlier file.
        g.guardar(*g.buscarCreacion(c.id));
        // Without this wait, the check could run before an unwanted rewrite had taken place.
        g.esperarArchivos();
        QCOMPARE(QImageReader(g.rutaMiniatura(c.id)).size(), QSize(64, 36));
    }

    void importarOriginal()
    {
        Galeria g(raiz_);
        g.cargar();
        const QUuid id = QUuid::createUuid();
        const QString fuente = temporal_->path() + QStringLiteral("/Foto.HEIC");
        QFile f(fuente);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The content is no picture, which shows that the import copies bytes without decoding
        // them.
        f.write("primera");
        f.close();

        const auto copia = QCoro::waitFor(g.importarOriginal(fuente, id));
        // The copy is always called "original" and takes the source's extension in lower case:
        // "Foto.HEIC" becomes "original.heic".
        QCOMPARE(copia, g.carpeta(id) + QStringLiteral("/original.heic"));
        // Again for the same creation: the existing copy, even from another source.
        const QString otra = temporal_->path() + QStringLiteral("/sin-extension");
        QFile o(otra);
        QVERIFY(o.open(QIODevice::WriteOnly));
        o.write("segunda");
        o.close();
        QCOMPARE(QCoro::waitFor(g.importarOriginal(fuente, id)), copia);
        QFile leida(*copia);
        QVERIFY(leida.open(QIODevice::ReadOnly));
        // The second import of this id has not altered the bytes of the first.
        QCOMPARE(leida.readAll(), QByteArray("primera"));

        const QUuid otroId = QUuid::createUuid();
        // A source without an extension is stored as .png.
        QCOMPARE(QCoro::waitFor(g.importarOriginal(otra, otroId)), g.carpeta(otroId) + QStringLiteral("/original.png"));
        // A source that cannot be read gives an empty result rather than a path.
        QVERIFY(!QCoro::waitFor(g.importarOriginal(temporal_->path() + QStringLiteral("/no-existe.png"), QUuid::createUuid())));
    }

    void renombrar_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("guardado");
        // Surrounding blanks are kept, since blankness only decides whether a name is accepted.
        // Spaces, tabs and the no-break space count as blank and leave the old name; a line break
        // does not, so it is stored as a name.
        QTest::newRow("con espacios alrededor") << " Viaje " << " Viaje ";
        QTest::newRow("solo espacios y tabuladores") << " \t\u00a0 " << "Original";
        QTest::newRow("vacío") << "" << "Original";
        QTest::newRow("salto de línea cuenta") << "\n" << "\n";
    }

    void renombrar()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, guardado);
        Galeria g(raiz_);
        g.cargar();
        const Creacion c = registro(QStringLiteral("Original"), 10);
        g.guardar(c);
        g.renombrar(c.id, nombre);
        QCOMPARE(g.buscarCreacion(c.id)->nombre, guardado);
        Galeria otra(raiz_);
        otra.cargar();
        QCOMPARE(otra.buscarCreacion(c.id)->nombre, guardado);
    }

    void borrarQuitaCarpetaYRegistro()
    {
        Galeria g(raiz_);
        g.cargar();
        const Creacion c = registro(QStringLiteral("Se va"), 10);
        g.guardar(c, imagen(8, 8, Qt::blue));
        // Lets the thumbnail reach the disk first, so this covers the removal of finished files;
        // borrarConEscriturasEnCola covers those still queued.
        g.esperarArchivos();
        g.borrar(c.id);
        QVERIFY(!QFileInfo::exists(g.carpeta(c.id)));
        QVERIFY(!g.buscarCreacion(c.id));
        // Deleting the last creation must leave the root folder in place.
        QVERIFY(QFileInfo(raiz_).isDir());

        // An id in neither list: its folder goes if there is one.
        const QUuid suelto = QUuid::createUuid();
        QDir().mkpath(g.carpeta(suelto));
        g.borrar(suelto);
        QVERIFY(!QFileInfo::exists(g.carpeta(suelto)));
    }

    // Deleted while its thumbnail and its original wait for the file worker (held at a gate: a copy
    // from a pipe nobody writes yet): the queued writes do not bring its folder back.
    void borrarConEscriturasEnCola()
    {
        Galeria g(raiz_);
        g.cargar();
        const QString puerta = temporal_->path() + QStringLiteral("/puerta");
        // Opening a named pipe for reading blocks until someone opens it for writing, so the first
        // import occupies the worker for as long as the test needs.
        QVERIFY(::mkfifo(QFile::encodeName(puerta).constData(), 0600) == 0);
        auto retenida = g.importarOriginal(puerta, QUuid::createUuid());
        const QString fuente = temporal_->path() + QStringLiteral("/foto.png");
        QVERIFY(imagen(8, 8, Qt::blue).save(fuente));

        const Creacion c = registro(QStringLiteral("Se va"), 10, Creacion::Tipo::imagen);
        g.guardar(c, imagen(8, 8, Qt::red));
        auto original = g.importarOriginal(fuente, c.id);
        // At this point the thumbnail and the original of c are both still waiting behind the held
        // import.
        g.borrar(c.id);
        {
            // Opening the pipe lets the held copy go. It may find the pipe still empty and finish before
            // the byte is written: the write then fails instead of ending the test.
            const auto antes = std::signal(SIGPIPE, SIG_IGN);
            QFile abrir(puerta);
            QVERIFY(abrir.open(QIODevice::WriteOnly));
            abrir.write("x");
            abrir.close();
            // The signal handler belongs to the whole process, so the earlier one is put back for
            // the tests that follow.
            std::signal(SIGPIPE, antes);
        }
        QVERIFY(QCoro::waitFor(std::move(retenida)));
        // The import of a creation deleted in the meantime ends with an empty result, while the
        // held one, for another id, still succeeds.
        QVERIFY(!QCoro::waitFor(std::move(original)));
        g.esperarArchivos();
        QVERIFY(!QFileInfo::exists(g.carpeta(c.id)));
        QVERIFY(!g.buscarCreacion(c.id));

        // Saved again after the delete, its files are written again.
        g.guardar(c, imagen(8, 8, Qt::green));
        QVERIFY(QCoro::waitFor(g.importarOriginal(fuente, c.id)));
        g.esperarArchivos();
        // Record, thumbnail and original: the earlier delete must not go on blocking writes for
        // the same id.
        QCOMPARE(QDir(g.carpeta(c.id)).entryList(QDir::Files).size(), 3);
    }

    void recargarFueraDelHilo()
    {
        escribirEnDisco(raiz_, registro(QStringLiteral("Uno"), 5));
        // cargar is not called here, so the list can only come from recargar.
        Galeria g(raiz_);
        QSignalSpy cambios(&g, &Galeria::creacionesCambio);
        QCoro::waitFor(g.recargar());
        QCOMPARE(nombres(g.creaciones()), QStringList{QStringLiteral("Uno")});
        QCOMPARE(cambios.count(), 1);
        QCoro::waitFor(g.recargar());
        QCOMPARE(cambios.count(), 1);  // nothing changed, nothing said
    }
};

QTEST_MAIN(PruebaGaleria)
#include "PruebaGaleria.moc"
