/*
 * Checks how MiCuenta brings presentations from the studio into packages on disk, keeps the open
 * one up to date, and sends saves and media back. Every test runs against a fake service and a
 * virtual clock, with a temporary folder and a store that init() makes anew, while the fake
 * service lives for the whole run and is emptied in between. A typical test puts an item in the
 * fake studio, awaits a coroutine with esperar(), and then compares the result, the package's
 * files and the requests that were logged. Tests of timing advance the clock first and then poll,
 * because the answers still arrive through the real event loop.
 */
#include "presentations/document/MiCuenta.h"
#include "presentations/document/ObraEditable.h"
#include "service/API.h"
#include "support/DiscoLleno.h"
#include "support/Esperar.h"
#include "support/EstudioFalso.h"
#include "support/RelojVirtual.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Caso = MiCuenta::Guardado::Caso;

namespace {

// Text that does not parse, or whose top is not an object, gives an empty object, so a typo in a
// literal shows up later as missing keys and not as an error here.
QJsonObject objeto(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

// A file that cannot be opened reads as empty bytes, so comparing with non-empty bytes also proves
// that the file exists.
QByteArray leer(const QString& ruta)
{
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// QFile does not create folders, so the parent path is made first. The file is closed when the
// function returns, which puts the bytes within reach of the next reader.
void escribir(const QString& ruta, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// It has no join slide on purpose of the tests: abrir() expects one to appear in front. The image
// path is relative to the package, and several tests serve a resource under that same path.
const QByteArray contenido = R"({"titulo": "Charla", "diapositivas": [{"tipo": "portada", "imagen": "recursos/logo.png"}]})";

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each of its data rows, so
// no row sees the folder, clock or store of another.
class PruebaMiCuenta : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The fake studio keeps to the service it is given, so the service has to exist first.
        servicio_ = std::make_unique<ServicioFalso>();
        estudio_ = std::make_unique<EstudioFalso>(*servicio_);
    }
    void init()
    {
        // The tests count requests from zero and leave failure switches such as guardarSinVersion
        // set, so they rely on both fakes being emptied here.
        servicio_->limpiar();
        estudio_->limpiar();
        // The key is shared by the whole process, and the "sin llave" rows take it away. Without
        // this line the tests after them would run signed out.
        API::ponerLlaveCompartida(QStringLiteral("llave-de-ana"));
        dir_ = std::make_unique<QTemporaryDir>();
        reloj_ = std::make_unique<RelojVirtual>();
        // The store gets a bare pointer to the clock, so the clock is made first and must live
        // longer.
        cuenta_ = std::make_unique<MiCuenta>(reloj_.get(), dir_->filePath(QStringLiteral("Tavro Console/Presentaciones")));
    }
    // The store has to go before the next init() replaces the folder and the clock; otherwise the
    // old clock would be deleted while a store still pointed to it.
    void cleanup() { cuenta_.reset(); }

    void carpeta()
    {
        // The expected folder is built from XDG_DATA_HOME, so the run needs that variable set.
        // Unset, it reads as empty and the expected path would start at the root.
        QCOMPARE(MiCuenta::carpetaPresentaciones(), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Tavro Console/Presentaciones"));
        QCOMPARE(cuenta_->urlPaquete(12), dir_->filePath(QStringLiteral("Tavro Console/Presentaciones/12.tavroshow")));
    }

    // Opens a presentation with two resources that download and one that fails: the opening
    // succeeds all the same, and only the failed picture is missing from the package.
    void abrir()
    {
        agregar(12, 5);
        estudio_->agregarRecurso(12, QStringLiteral("logo.png"), "logo", QStringLiteral("recursos/logo.png"));
        // This resource sits at the top of the package and the one before it in a subfolder, so
        // both kinds of destination are covered, including a folder that does not exist yet.
        estudio_->agregarRecurso(12, QStringLiteral("arriba.png"), "arriba", QStringLiteral("arriba.png"));
        estudio_->agregarRecursoRoto(12, QStringLiteral("recursos/roto.png"));
        const Paquete p = esperar(cuenta_->abrir(12));
        const QString paquete = cuenta_->urlPaquete(12);
        QCOMPARE(p.carpeta, paquete);
        QCOMPARE(p.show.titulo, QStringLiteral("Charla"));
        // The studio's content holds a single "portada" slide, so a first slide of type unirse can
        // only have been added while reading.
        QCOMPARE(p.show.diapositivas.first().tipo, Tipo::unirse);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(cuenta_->abierta(), (MiCuenta::Abierta{12, 5}));
        QVERIFY(cuenta_->vigilando());
        QCOMPARE(leer(paquete + QStringLiteral("/recursos/logo.png")), QByteArray("logo"));
        QCOMPARE(leer(paquete + QStringLiteral("/arriba.png")), QByteArray("arriba"));
        QVERIFY(!QFileInfo::exists(paquete + QStringLiteral("/recursos/roto.png")));
        // Pretty, keys sorted, every slash escaped.
        const QByteArray show = leer(paquete + QStringLiteral("/show.json"));
        // The literal stands for the bytes recursos\/logo.png, with the backslash written to disk.
        QVERIFY(show.contains("\"recursos\\/logo.png\""));
        QVERIFY(show.contains('\n'));
        // In contenido "titulo" comes first, so finding it after "diapositivas" shows the sorted
        // order.
        QVERIFY(show.indexOf("\"diapositivas\"") < show.indexOf("\"titulo\""));
    }

    // A picture whose download fails is said once, fetched again at the watcher's turns, and
    // lands once the service answers again; then nothing more is fetched.
    void imagenQueNoLlegoSeTraeLuego()
    {
        agregar(12, 5);
        // The fake returns the resource's description. Its "url" is the address the store will
        // fetch, and it serves below both to count the attempts and to mend the resource.
        const QString url = estudio_->agregarRecursoRoto(12, QStringLiteral("recursos/logo.png")).value(QStringLiteral("url")).toString();
        // Both spies are connected before the opening, since the first notice is sent while the
        // package is being opened.
        QSignalSpy sinTraer(cuenta_.get(), &MiCuenta::imagenesSinTraer);
        QSignalSpy traidas(cuenta_.get(), &MiCuenta::imagenesTraidas);
        esperar(cuenta_->abrir(12));
        const QString logo = cuenta_->urlPaquete(12) + QStringLiteral("/recursos/logo.png");
        QVERIFY(!QFileInfo::exists(logo));
        QCOMPARE(sinTraer.count(), 1);
        QCOMPARE(sinTraer.first().at(1).toString(), MiCuenta::textoSinImagenes());
        const auto intentos = [this, &url] { return servicio_->peticiones(QStringLiteral("GET"), url).size(); };
        QCOMPARE(intentos(), 1);

        // Still failing: tried again, said no more.
        reloj_->avanzar(4s);
        // Advancing the clock only starts the turn; the request travels through the event loop, so
        // the count is polled.
        QTRY_COMPARE(intentos(), 2);
        // The next advance works only once the watcher waits on the clock again. Advancing earlier
        // would find no 4000 ms step to fire.
        QTRY_VERIFY(reloj_->hayPasoEn(4000));
        QVERIFY(!QFileInfo::exists(logo));
        QCOMPARE(sinTraer.count(), 1);
        QCOMPARE(traidas.count(), 0);

        // The service answers again.
        estudio_->arreglarRecurso(url, "logo");
        reloj_->avanzar(4s);
        QTRY_COMPARE(traidas.count(), 1);
        QCOMPARE(leer(logo), QByteArray("logo"));
        QCOMPARE(cuenta_->abierta(), (MiCuenta::Abierta{12, 5}));
        QTRY_VERIFY(reloj_->hayPasoEn(4000));
        reloj_->avanzar(4s);
        QTRY_VERIFY(reloj_->hayPasoEn(4000));
        // One attempt at the opening, one at 4 s that failed and one at 8 s that worked. The turn
        // at 12 s adds none, because nothing is missing any more.
        QCOMPARE(intentos(), 3);
        QCOMPARE(sinTraer.count(), 1);
    }

    // A file already in the package at a resource's path is kept as it is and not fetched, even
    // when the service holds other bytes for it.
    void recursoYaPresente()
    {
        agregar(12, 5);
        estudio_->agregarRecurso(12, QStringLiteral("logo.png"), "nuevo", QStringLiteral("recursos/logo.png"));
        escribir(cuenta_->urlPaquete(12) + QStringLiteral("/recursos/logo.png"), "viejo");
        esperar(cuenta_->abrir(12));
        QCOMPARE(leer(cuenta_->urlPaquete(12) + QStringLiteral("/recursos/logo.png")), QByteArray("viejo"));
        // The address must be the one the fake gives to this resource, as a count of zero means
        // something only for the right address.
        QCOMPARE(servicio_->peticiones(QStringLiteral("GET"), QStringLiteral("/media/12/1")).size(), 0);
    }

    void abrirFalla_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("sin versión") << "sinVersion";
        QTest::newRow("no existe") << "noExiste";
        QTest::newRow("sin llave") << "sinLlave";
    }
    // Each row breaks the opening in another way, and the outcome is the same: one message, no
    // package folder, nothing open and no watcher running.
    void abrirFalla()
    {
        QFETCH(QString, caso);
        agregar(12, 5);
        estudio_->agregarRecurso(12, QStringLiteral("logo.png"), "logo", QStringLiteral("recursos/logo.png"));
        estudio_->leerSinVersion = caso == QLatin1String("sinVersion");
        if (caso == QLatin1String("sinLlave"))
            API::ponerLlaveCompartida(std::nullopt);
        // Id 99 is not in the fake studio, so the service has nothing to give for it.
        const qint64 id = caso == QLatin1String("noExiste") ? 99 : 12;
        QCOMPARE(fallaDe<ErrorShow>(cuenta_->abrir(id)).mensaje, QStringLiteral("No pude abrir la presentación."));
        QVERIFY(!QFileInfo::exists(cuenta_->urlPaquete(id)));
        QCOMPARE(cuenta_->abierta(), std::nullopt);
        QVERIFY(!cuenta_->vigilando());
    }

    // A resource path chosen by the service never lands outside the package.
    void rutaHostil_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<bool>("aceptada");
        QTest::newRow("recursos") << "recursos/a.png" << true;
        QTest::newRow("arriba") << "a.png" << true;
        QTest::newRow("subir") << "../../.config/autostart/x.desktop" << false;
        // It starts inside the package but resolves to x.png in the folder above it, so looking at
        // the first segment alone would not be enough.
        QTest::newRow("subir por dentro") << "recursos/../../x.png" << false;
        QTest::newRow("absoluta") << "/tmp/x.png" << false;
        QTest::newRow("casa") << "~/x.png" << false;
        // On Linux a backslash is an ordinary character in a file name, yet the path is refused.
        QTest::newRow("barra invertida") << "recursos\\x.png" << false;
        QTest::newRow("segmento vacío") << "recursos//x.png" << false;
        QTest::newRow("punto") << "./x.png" << false;
        QTest::newRow("vacía") << "" << false;
        // The string is joined from pieces because a plain C literal would end at the NUL and test
        // only "x".
        QTest::newRow("NUL") << QStringLiteral("x") + QChar(0) + QStringLiteral(".png") << false;
        // The text of this path looks harmless; only following the link made in rutaHostil() shows
        // that it leaves the package.
        QTest::newRow("carpeta enlazada fuera") << "enlace/x.png" << false;
        QTest::newRow("archivo enlazado fuera") << "recursos/enlazado.png" << false;
        // The refusal is that of destinoEnPaquete() when called with false. Opening does create
        // missing folders, as abrir() shows with recursos/.
        QTest::newRow("carpeta que falta") << "otra/x.png" << false;
    }
    // Tests the rule twice: first the decision about the path alone, then a whole opening, after
    // which the folder outside must still be empty.
    void rutaHostil()
    {
        QFETCH(QString, ruta);
        QFETCH(bool, aceptada);
        const QString paquete = cuenta_->urlPaquete(12);
        const QString fuera = dir_->filePath(QStringLiteral("fuera"));
        QDir().mkpath(paquete + QStringLiteral("/recursos"));
        QDir().mkpath(fuera);
        QVERIFY(QFile::link(fuera, paquete + QStringLiteral("/enlace")));
        // The target is never created, so the link dangles. Writing through it would create
        // objetivo.png in the outside folder, where the listing below would find it.
        QVERIFY(QFile::link(fuera + QStringLiteral("/objetivo.png"), paquete + QStringLiteral("/recursos/enlazado.png")));

        QCOMPARE(destinoEnPaquete(paquete, ruta, false).has_value(), aceptada);

        agregar(12, 5);
        estudio_->agregarRecurso(12, QStringLiteral("x"), "bytes", ruta);
        esperar(cuenta_->abrir(12));
        // The System filter also lists broken links and special files, which a plain listing
        // leaves out.
        QCOMPARE(QDir(fuera).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{});
        QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral(".config"))));
        if (aceptada)
            QCOMPARE(leer(paquete + QLatin1Char('/') + ruta), QByteArray("bytes"));
    }

    // Follows the watcher through its life: a look every 4 s, a download when the version differs
    // in either direction, and silence once its presentation is closed.
    void vigia()
    {
        agregar(12, 5);
        esperar(cuenta_->abrir(12));
        const auto lecturas = [this] { return servicio_->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/estudio/12")).size(); };
        QCOMPARE(lecturas(), 1);
        // 3999 ms and then 1 ms more pin the period to exactly 4 s counted from the opening.
        reloj_->avanzar(3999ms);
        // Something that must not happen cannot be polled for, so the event loop gets 20 ms in
        // which a stray request would show.
        QTest::qWait(20);
        QCOMPARE(lecturas(), 1);
        reloj_->avanzar(1ms);
        QTRY_COMPARE(lecturas(), 2);
        QTRY_VERIFY(reloj_->hayPasoEn(4000));
        QCOMPARE(cuenta_->abierta(), (MiCuenta::Abierta{12, 5})); // same version: no download

        // A lower version downloads too.
        EstudioFalso::Item item = *estudio_->item(12);
        item.version = 3;
        item.contenido = objeto(R"({"diapositivas": [{"tipo": "cierre", "titulo": "Otra"}]})");
        // Adding an item whose id is already there stands for the studio's new state of that
        // presentation.
        estudio_->agregar(item);
        reloj_->avanzar(4s);
        QTRY_COMPARE(cuenta_->abierta(), (MiCuenta::Abierta{12, 3}));
        // One read at the opening, one at 4 s that found the same version, and two at 8 s: the
        // look that saw version 3 and the download itself.
        QCOMPARE(lecturas(), 4);
        QVERIFY(leer(cuenta_->urlPaquete(12) + QStringLiteral("/show.json")).contains("Otra"));

        // Closing another id changes nothing; closing this one stops the watcher.
        cuenta_->cerrar(13);
        QCOMPARE(cuenta_->abierta(), (MiCuenta::Abierta{12, 3}));
        QTRY_VERIFY(reloj_->hayPasoEn(4000));
        cuenta_->cerrar(12);
        QCOMPARE(cuenta_->abierta(), std::nullopt);
        // Three periods go by, so a watcher that was still alive would have asked again.
        reloj_->avanzar(12s);
        QTest::qWait(20);
        QCOMPARE(lecturas(), 4);
    }

    // Opening a second presentation ends the watch on the first: one turn of the clock gives one
    // request, and it is for 13. Two watchers would have given two.
    void unSoloVigia()
    {
        agregar(12, 5);
        agregar(13, 2);
        esperar(cuenta_->abrir(12));
        esperar(cuenta_->abrir(13));
        QCOMPARE(cuenta_->abierta(), (MiCuenta::Abierta{13, 2}));
        const int antes = servicio_->peticiones().size();
        reloj_->avanzar(4s);
        QTRY_COMPARE(servicio_->peticiones().size(), antes + 1);
        QTest::qWait(20);
        QCOMPARE(servicio_->peticiones().size(), antes + 1);
        QCOMPARE(servicio_->peticiones().last().ruta, QStringLiteral("/v1/estudio/13"));
    }

    void guardarEnNube_data()
    {
        QTest::addColumn<QString>("servicio");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("mensaje");
        // This is the version of presentation 12, the open one, after the save. Saving 13 moves 13
        // to version 6 but leaves this at 5.
        QTest::addColumn<qint64>("versionAbierta");
        QTest::newRow("guardada la abierta") << "bien" << qint64(12) << int(Caso::guardado) << "" << qint64(6);
        QTest::newRow("guardada otra") << "bien" << qint64(13) << int(Caso::guardado) << "" << qint64(5);
        QTest::newRow("conflicto") << "409" << qint64(12) << int(Caso::conflicto) << "" << qint64(5);
        QTest::newRow("500") << "500" << qint64(12) << int(Caso::fallo) << "El estudio falló." << qint64(5);
        QTest::newRow("sin versión") << "sinVersion" << qint64(12) << int(Caso::fallo) << "Tavro no respondió." << qint64(5);
        QTest::newRow("sin llave") << "sinLlave" << qint64(12) << int(Caso::fallo) << "Entra con tu TAVRO ID para guardar." << qint64(5);
    }
    // Saves with one answer of the service per row and checks the returned case, the version of
    // the open presentation and the body that was sent.
    void guardarEnNube()
    {
        QFETCH(QString, servicio);
        QFETCH(qint64, id);
        QFETCH(int, caso);
        QFETCH(QString, mensaje);
        QFETCH(qint64, versionAbierta);
        agregar(12, 5);
        agregar(13, 5);
        esperar(cuenta_->abrir(12));
        estudio_->estadoGuardar = servicio == QLatin1String("500") ? std::optional<int>(500) : std::nullopt;
        estudio_->guardarSinVersion = servicio == QLatin1String("sinVersion");
        if (servicio == QLatin1String("sinLlave"))
            API::ponerLlaveCompartida(std::nullopt);
        // The studio holds version 5, so a save based on 4 is out of date and is answered as a
        // conflict.
        const qint64 enviada = servicio == QLatin1String("409") ? 4 : 5;
        const auto r = esperar(cuenta_->guardarEnNube(id, objeto(contenido), enviada));
        QCOMPARE(int(r.caso), caso);
        QCOMPARE(r.mensaje, mensaje);
        if (r.caso == Caso::guardado)
            QCOMPARE(r.version, 6);
        QCOMPARE(cuenta_->abierta(), (MiCuenta::Abierta{12, versionAbierta}));
        const auto puts = servicio_->peticiones(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/%1").arg(id));
        // Without a key the save fails before any request leaves the computer.
        QCOMPARE(puts.size(), servicio == QLatin1String("sinLlave") ? 0 : 1);
        if (!puts.isEmpty()) {
            // The body carries the version the edit was based on, which lets the service notice
            // that another device saved in between.
            QCOMPARE(puts.first().json().value(QStringLiteral("version")).toInteger(), enviada);
            QCOMPARE(puts.first().json().value(QStringLiteral("contenido")).toObject(), objeto(contenido));
        }
    }

    // Another device saves v6 while this computer's disk is full: neither the watcher nor a
    // reload adopts v6 over the old show.json, each says so (the watcher once per version), and
    // the watcher brings it in as soon as it fits.
    void versionNuevaSinSitio_data()
    {
        QTest::addColumn<bool>("vigia");
        QTest::newRow("vigía") << true;
        QTest::newRow("volver a descargar") << false;
    }
    void versionNuevaSinSitio()
    {
        QFETCH(bool, vigia);
        agregar(12, 5);
        esperar(cuenta_->abrir(12));
        const QString show = cuenta_->urlPaquete(12) + QStringLiteral("/show.json");
        const QByteArray antes = leer(show);
        EstudioFalso::Item item = *estudio_->item(12);
        item.version = 6;
        item.contenido = objeto(R"({"titulo": "Charla", "diapositivas": [{"tipo": "portada"}, {"tipo": "cierre", "titulo": "De la tableta"}]})");
        estudio_->agregar(item);
        QSignalSpy dicho(cuenta_.get(), &MiCuenta::sinPonerAlDia);
        // Counts the reads of presentation 12, in which a look and a download weigh the same.
        const auto lecturas = [this] { return servicio_->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/estudio/12")).size(); };
        {
            // The new tree is longer than the old one, so half of the old size cannot hold it. The
            // limit ends with the braces, and the last part of the test needs that.
            const DiscoLleno disco(rlim_t(antes.size() / 2));
            if (vigia) {
                // Two turns with the same version waiting: the first gives the notice, and the
                // second shows that it is not repeated.
                for (int vuelta = 1; vuelta <= 2; ++vuelta) {
                    const int n = lecturas();
                    reloj_->avanzar(4s);
                    // A turn that finds a new version reads twice, once to look and once to
                    // download, even though the result cannot be stored.
                    QTRY_COMPARE(lecturas(), n + 2);
                    QTRY_VERIFY(reloj_->hayPasoEn(4000));
                }
            } else {
                // A reload reports the full disk in its result: no version, and the reason in
                // sinSitio.
                const MiCuenta::Bajada b = esperar(cuenta_->volverADescargar(12));
                QCOMPARE(b.version, std::nullopt);
                QCOMPARE(b.sinSitio, std::optional<QString>(MiCuenta::textoSinSitio()));
            }
        }
        QCOMPARE(cuenta_->abierta(), (MiCuenta::Abierta{12, 5}));
        QCOMPARE(leer(show), antes);
        QCOMPARE(dicho.count(), 1);
        QCOMPARE(dicho.first().at(0).toLongLong(), 12);
        QCOMPARE(dicho.first().at(1).toString(),
                 QStringLiteral("No se pudo poner al día la presentación en este equipo: el disco no aceptó la versión nueva; "
                                "quizá está lleno."));

        // Room again: the next turn takes it.
        reloj_->avanzar(4s);
        // The watcher has been running since the opening in both rows, so the same turn also mends
        // the failed reload.
        QTRY_COMPARE(cuenta_->abierta(), (MiCuenta::Abierta{12, 6}));
        QVERIFY(leer(show).contains("De la tableta"));
        QCOMPARE(dicho.count(), 1);
    }

    // The first opening on a full disk says the disk; the same content already on disk needs no
    // room and opens.
    void abrirSinSitio()
    {
        agregar(12, 5);
        {
            const DiscoLleno disco(10);
            QCOMPARE(fallaDe<ErrorShow>(cuenta_->abrir(12)).mensaje,
                     QStringLiteral("No pude abrir la presentación: el disco de este equipo no aceptó el archivo; quizá está lleno."));
        }
        QCOMPARE(cuenta_->abierta(), std::nullopt);
        // With room the opening leaves show.json on disk and gives the slide count that the
        // opening under the limit must match.
        const qsizetype diapositivas = esperar(cuenta_->abrir(12)).show.diapositivas.size();
        cuenta_->cerrar(12);
        // This second limit holds until the function ends. The presentation was closed before it,
        // so the next call opens it afresh.
        const DiscoLleno disco(10);
        QCOMPARE(esperar(cuenta_->abrir(12)).show.diapositivas.size(), diapositivas);
        QCOMPARE(cuenta_->abierta(), (MiCuenta::Abierta{12, 5}));
    }

    // Reloading a presentation that is not open fills its package and returns its version but does
    // not make it the open one. An unknown id returns no version.
    void volverADescargarOtra()
    {
        agregar(12, 5);
        agregar(13, 9);
        esperar(cuenta_->abrir(12));
        QCOMPARE(esperar(cuenta_->volverADescargar(13)).version, std::optional<qint64>(9));
        QCOMPARE(cuenta_->abierta(), (MiCuenta::Abierta{12, 5}));
        QVERIFY(QFileInfo::exists(cuenta_->urlPaquete(13) + QStringLiteral("/show.json")));
        QCOMPARE(esperar(cuenta_->volverADescargar(99)).version, std::nullopt);
    }

    void importarLocal()
    {
        const QString paquete = dir_->filePath(QStringLiteral("local.tavroshow"));
        escribir(paquete + QStringLiteral("/show.json"), contenido);
        escribir(dir_->filePath(QStringLiteral("Foto.JPG")), "foto");
        escribir(dir_->filePath(QStringLiteral("foto.png")), "png");
        // Without a cloud id the document is local, so its media go to the package's own imagenes
        // folder.
        ObraEditable obra(Paquete::cargar(paquete), std::nullopt, 1, cuenta_.get(), reloj_.get());

        QCOMPARE(esperar(obra.importarMedio(dir_->filePath(QStringLiteral("no-existe.png")))), std::nullopt);
        // A source that does not exist leaves no trace, not even the empty folder.
        QVERIFY(!QFileInfo::exists(paquete + QStringLiteral("/imagenes")));
        QCOMPARE(esperar(obra.importarMedio(dir_->filePath(QStringLiteral("foto.png")))), QStringLiteral("imagenes/foto.png"));
        // The same file is imported three times and never overwrites a copy. The first keeps its
        // name as it is; the next ones get -2 and -3, with the extension in lower case.
        const QStringList esperadas{"imagenes/Foto.JPG", "imagenes/Foto-2.jpg", "imagenes/Foto-3.jpg"};
        for (const QString& esperada : esperadas) {
            QCOMPARE(esperar(obra.importarMedio(dir_->filePath(QStringLiteral("Foto.JPG")))), esperada);
            QCOMPARE(leer(paquete + QLatin1Char('/') + esperada), QByteArray("foto"));
        }
        QVERIFY(servicio_->peticiones().isEmpty());
    }

    void importarNube_data()
    {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QString>("rutaServicio"); // empty: the fake's own
        // The content type follows from the file's extension, whatever its case, as "clip.MOV"
        // shows.
        QTest::addColumn<QString>("tipo");         // empty: nothing uploaded
        QTest::addColumn<bool>("devuelve");
        QTest::addColumn<bool>("sinCarpeta"); // a file stands where the local folder would go
        QTest::newRow("clip.MOV") << "clip.MOV" << "" << "video/quicktime" << true << false;
        QTest::newRow("foto.jpeg") << "foto.jpeg" << "" << "image/jpeg" << true << false;
        // A type that is not accepted is refused before anything is uploaded.
        QTest::newRow("diagrama.tiff") << "diagrama.tiff" << "" << "" << false << false;
        // The upload goes through, but the path in the answer leaves the package, so the import
        // returns nothing.
        QTest::newRow("ruta hostil") << "clip.mp4" << "../../fuera/x.desktop" << "video/mp4" << false << false;
        // The upload is done: the path comes back though the package cannot show the file yet.
        QTest::newRow("carpeta local imposible") << "clip.mp4" << "" << "video/mp4" << true << true;
    }
    // Uploads a file to the studio and keeps a copy in the package under the path the service
    // returned.
    void importarNube()
    {
        QFETCH(QString, archivo);
        QFETCH(QString, rutaServicio);
        QFETCH(QString, tipo);
        QFETCH(bool, devuelve);
        QFETCH(bool, sinCarpeta);
        agregar(12, 5);
        const Paquete p = esperar(cuenta_->abrir(12));
        if (sinCarpeta)
            escribir(p.carpeta + QStringLiteral("/estudio"), "un archivo, no una carpeta");
        // This canned answer takes the place of the fake's own, so the test can choose the path
        // that comes back.
        if (!rutaServicio.isEmpty())
            servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/estudio/12/recursos"),
                                 ServicioFalso::json(QJsonObject{{"ruta", rutaServicio}, {"url", "/media/12/9"}}, 201));
        escribir(dir_->filePath(archivo), "medio");
        ObraEditable obra(p, 12, 5, cuenta_.get(), reloj_.get());
        const auto ruta = esperar(obra.importarMedio(dir_->filePath(archivo)));
        const auto subidas = servicio_->peticiones(QStringLiteral("POST"), QStringLiteral("/v1/estudio/12/recursos"));
        QCOMPARE(subidas.size(), tipo.isEmpty() ? 0 : 1);
        if (!tipo.isEmpty()) {
            QCOMPARE(subidas.first().cabecera("content-type"), tipo.toUtf8());
            QCOMPARE(subidas.first().cabecera("x-nombre"), archivo.toUtf8());
            QCOMPARE(subidas.first().cuerpo, QByteArray("medio"));
        }
        QCOMPARE(ruta.has_value(), devuelve);
        if (ruta) {
            // The path carries the presentation's id, which gives "estudio/12/clip.MOV" for the
            // first row.
            QCOMPARE(*ruta, QStringLiteral("estudio/12/") + archivo);
            if (sinCarpeta)
                QVERIFY(!QFileInfo::exists(p.resolverRuta(*ruta)));
            else
                QCOMPARE(leer(p.resolverRuta(*ruta)), QByteArray("medio"));
        }
        // From Presentaciones/12.tavroshow two steps up lead to "Tavro Console", so this is where
        // the path of the "ruta hostil" row would have landed.
        QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("Tavro Console/fuera"))));
        QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("fuera"))));
    }

    // A disk that fills up while the picture is copied: nothing is stored and no cut file is
    // left, in the package's imagenes/ or as the local copy of a cloud resource.
    void importarConDiscoLleno()
    {
        // 10000 bytes against the limit of 4000 below make the copy fail part way and not at its
        // start.
        const QByteArray foto(10000, 'f');
        escribir(dir_->filePath(QStringLiteral("foto.png")), foto);
        const QString paquete = dir_->filePath(QStringLiteral("local.tavroshow"));
        escribir(paquete + QStringLiteral("/show.json"), contenido);
        ObraEditable local(Paquete::cargar(paquete), std::nullopt, 1, cuenta_.get(), reloj_.get());
        agregar(12, 5);
        const Paquete p = esperar(cuenta_->abrir(12));
        ObraEditable nube(p, 12, 5, cuenta_.get(), reloj_.get());
        std::optional<QString> enLocal, enNube;
        {
            DiscoLleno disco(4000);
            enLocal = esperar(local.importarMedio(dir_->filePath(QStringLiteral("foto.png"))));
            enNube = esperar(nube.importarMedio(dir_->filePath(QStringLiteral("foto.png"))));
        }
        QCOMPARE(enLocal, std::nullopt);
        // Hidden files are listed too, so a temporary file left by the broken copy would be found.
        QCOMPARE(QDir(paquete + QStringLiteral("/imagenes")).entryList(QDir::Files | QDir::Hidden), QStringList{});
        // The upload is done: the path is the service's, though this machine holds no copy yet.
        QCOMPARE(enNube, std::optional<QString>(QStringLiteral("estudio/12/foto.png")));
        QVERIFY(!QFileInfo::exists(p.resolverRuta(*enNube)));

        // It gets the plain name and not foto-2.png, which shows that the failed try left nothing
        // holding the name.
        QCOMPARE(esperar(local.importarMedio(dir_->filePath(QStringLiteral("foto.png")))), QStringLiteral("imagenes/foto.png"));
        QCOMPARE(leer(paquete + QStringLiteral("/imagenes/foto.png")), foto);
    }

private:
    // Puts a presentation with the shared content in the fake studio, so tests differ only in id
    // and version.
    void agregar(qint64 id, qint64 version)
    {
        EstudioFalso::Item item;
        item.id = id;
        item.tipo = QStringLiteral("presentacion");
        item.contenido = objeto(contenido);
        item.version = version;
        estudio_->agregar(item);
    }

    // Members are destroyed from the last to the first. The store goes before the clock and folder
    // it uses, and the studio before its service, so this order must be kept.
    std::unique_ptr<ServicioFalso> servicio_;
    std::unique_ptr<EstudioFalso> estudio_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<RelojVirtual> reloj_;
    std::unique_ptr<MiCuenta> cuenta_;
};

// The guiless main runs a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(PruebaMiCuenta)
#include "PruebaMiCuenta.moc"
