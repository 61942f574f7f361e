/*
 * Exercises an editing session from opening a file to saving and reopening its creation, against a
 * real gallery on disk and fake speech, vision and playback. Each test gets a new session, gallery
 * and clock from init(); it opens something, waits for the loading in esperarCarga() and then
 * looks at both the session and the gallery. State changes are recorded as they are announced, so
 * a test can check the path to the end state too. The later tests bring in a second editor or a
 * second gallery on the same folder to check that one save does not overwrite another. Sessions
 * hold plain pointers to the gallery, the player and the clock, so they have to be destroyed
 * first.
 */
#include "creations/Creacion.h"
#include "creations/Galeria.h"
#include "support/DiscoLleno.h"
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"
#include "support/VozFalsa.h"
#include "video/analysis/CarpetaTemporal.h"
#include "video/analysis/Medio.h"
#include "video/analysis/MotorVision.h"
#include "video/analysis/PartesHabladas.h"
#include "video/render/ClipDeFoto.h"
#include "video/requests/EdicionVideo.h"
#include "video/speech/DescargaModelo.h"
#include "video/speech/MotorWhisper.h"
#include "ReproductorFalso.h"
#include "SesionDePrueba.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

using Parte = EdicionVideo::Parte;
using Estado = EdicionVideo::Estado;

namespace {

// Sees one person in every frame.
class MotorUnaPersona : public MotorVision {
public:
    // One person whatever the image, so the result of looking depends only on which moments are
    // sampled.
    Observaciones observar(const QImage&) override
    {
        Observaciones o;
        o.humanos = 1;
        return o;
    }
};

// The messages `estado` went through, "listo" and "error: …" for the others.
QString describir(const Estado& e)
{
    // There is no default label, which lets a compiler warn when a new state is left out; the
    // return after the switch serves values outside the enumeration.
    switch (e.caso) {
    case Estado::Caso::cargando:
        return e.mensaje;
    case Estado::Caso::error:
        return QStringLiteral("error: ") + e.mensaje;
    case Estado::Caso::listo:
        return QStringLiteral("listo");
    case Estado::Caso::vacio:
        return QStringLiteral("vacio");
    }
    return {};
}

} // namespace

// QTest calls a _data slot once, before init() has run for its rows. Those slots may use tmp_,
// copiar() and foto(), but must not touch the session or the gallery, which do not exist at that
// moment.
class PruebaAbrir : public QObject {
    Q_OBJECT
private slots:
    // Runs once for the whole class, while init() and cleanup() surround each row of each test.
    void initTestCase();
    void init();
    void cleanup();
    void partesFijas_data();
    void partesFijas();
    void partesAcotadas();
    void tipoYNombre_data();
    void tipoYNombre();
    void abrirVideo();
    void videoSinSonido();
    void archivosRaros_data();
    void archivosRaros();
    void fallas_data();
    void fallas();
    void segundaAperturaVacia();
    void abrirFoto();
    void aperturaNuevaGanaALaVieja();
    void guardar();
    void dosEditoresDeUnaCreacion();
    void copiaDeUnaFotoTieneSuFoto();
    void cambioEnLaGaleriaConEditorAbierto_data();
    void cambioEnLaGaleriaConEditorAbierto();
    void otraConsolaGuardoLaCreacion_data();
    void otraConsolaGuardoLaCreacion();
    void guardarEnDiscoLleno();
    void reabrirDosArchivos();
    void reabrirFallas_data();
    void reabrirFallas();
    void reabrirSinEdicion_data();
    void reabrirSinEdicion();
    void reabrirFoto();
    void otraAperturaDetieneLaVoz();
    void modeloQueLlegaSeOye();
    void borradaFueraConGaleriaRecargada();
    void fotoBorradaFueraCopia();
    void huella_data();
    void huella();

private:
    // Waits for the loading of the current opening to end; the states it went through.
    QStringList esperarCarga();
    QString copiar(MedioPrueba::Variante variante, const QString& nombre);
    QString foto(const QString& nombre, QSize tamano);
    // Gives an editor this test's gallery, player and engines.
    void prepararEditor(EdicionVideo& editor, ReproductorFalso* reproductor);
    // Opens the creation `id` in a second editor and waits for it to load; false when it never ends.
    bool abrirEnOtroEditor(EdicionVideo& otra, const QUuid& id);

    // Lives for the whole run and is shared by the tests, so two files with the same name in
    // different tests are the same file. copiar() and foto() write it anew.
    QTemporaryDir tmp_;
    // Path of the silent 12 s clip made once in initTestCase(). Tests only read it, so they can
    // share it.
    QString doceSegundos_;
    std::unique_ptr<Galeria> galeria_;
    std::unique_ptr<RelojVirtual> reloj_;
    std::unique_ptr<EdicionVideo> sesion_;
    // The session receives this as a plain pointer, as it does the gallery and the clock.
    // cleanup() drops the session first, and init() can then replace the others without leaving it
    // a dangling pointer.
    std::unique_ptr<ReproductorFalso> reproductor_;
    // Shared with the editors, which hold the engine too; a test changes its answers through this
    // pointer.
    std::shared_ptr<MotorVozFalso> voz_;
    // Filled by the connection made in init() and emptied only there, so after a second opening it
    // still holds the states of the first.
    QStringList estados_;
    QList<int> listadas_;  // gallery records at each state change
};

void PruebaAbrir::initTestCase()
{
    QVERIFY(tmp_.isValid());
    // The temporary files of this run in a folder of its own, so the checks see only them.
    QVERIFY(QDir().mkpath(tmp_.filePath(QStringLiteral("sistema"))));
    // Has to be set before a session asks for a temporary folder. tmp_ was already created when
    // the object was built, so the new folder lies inside it and goes away with it.
    qputenv("TMPDIR", QFile::encodeName(tmp_.filePath(QStringLiteral("sistema"))));
    // A 12 s video without sound: a still clip of that length.
    doceSegundos_ = tmp_.filePath(QStringLiteral("doce.mov"));
    // A still picture repeated for 12 s gives a video track and no sound track, a length that
    // differs from the 8 s samples, and known fixed parts: 5, 5 and 2 seconds.
    ClipDeFoto::escribir(foto(QStringLiteral("doce.png"), QSize(320, 240)), doceSegundos_, 12.0);
}

void PruebaAbrir::init()
{
    // Named after the test function, so tests do not see each other's creations. The rows of one
    // function share the folder, and a row must not count on finding it empty.
    galeria_ = std::make_unique<Galeria>(tmp_.filePath(QStringLiteral("creaciones-%1").arg(QTest::currentTestFunction())));
    // An hour is far longer than the two minute limit on the waits here, so what this delay puts
    // off does not start in the middle of a test.
    galeria_->ponerDemoraSubida(std::chrono::hours(1));
    reloj_ = std::make_unique<RelojVirtual>();
    sesion_ = std::make_unique<EdicionVideo>(nullptr, reloj_.get());
    reproductor_ = std::make_unique<ReproductorFalso>();
    voz_ = std::make_shared<MotorVozFalso>();
    // Matches the preferred language set in prepararEditor(), so the engine has the language the
    // session asks for.
    voz_->instalados = {QStringLiteral("es-US")};
    prepararEditor(*sesion_, reproductor_.get());
    estados_.clear();
    listadas_.clear();
    // Connected after the set-up, so the lists start with the first opening. The size of the
    // gallery is taken inside the signal, which tells whether a record was already there when a
    // state was announced.
    connect(sesion_.get(), &EdicionVideo::estadoCambio, this, [this] {
        estados_.append(describir(sesion_->estado()));
        listadas_.append(int(galeria_->creaciones().size()));
    });
}

void PruebaAbrir::cleanup()
{
    // The order matters: the session goes first because it uses the gallery, then the pending file
    // work is finished, and only then does the gallery go. Dropping the gallery earlier would
    // leave the session with a dead pointer.
    sesion_.reset();
    galeria_->esperarArchivos();
    galeria_.reset();
    // Every photo clip went with its session.
    QCOMPARE(QDir(carpetaTemporal()).entryList({QStringLiteral("tavro-imagen-*")}, QDir::Files), QStringList());
}

QStringList PruebaAbrir::esperarCarga()
{
    // Works only because opening sets the loading state before it returns; if it did not, the
    // condition would hold at once and the wait would end too early. The event loop runs
    // meanwhile, which lets queued results arrive.
    const bool termino = QTest::qWaitFor([this] { return sesion_->estado().caso != Estado::Caso::cargando; }, 120000);
    // Running out of time only prints a warning here. The test then fails on its own checks,
    // because the last state is not the one it expects.
    if (!termino)
        qWarning("la carga no terminó");
    // The record, the thumbnail and the copied photo are written by the gallery's own work, which
    // can go on after the session is ready. Checks on the disk need it finished.
    galeria_->esperarArchivos();
    return estados_;
}

void PruebaAbrir::prepararEditor(EdicionVideo& editor, ReproductorFalso* reproductor)
{
    // The gallery and the player are plain pointers, so both must outlive the editor. The speech
    // engine is shared by the editors of one test, and each editor gets a vision engine of its
    // own.
    editor.ponerGaleria(galeria_.get());
    editor.ponerReproductor(reproductor);
    editor.ponerMotorVoz(voz_);
    editor.ponerIdiomasPreferidos([] { return QStringList{QStringLiteral("es-US")}; });
    editor.ponerMotorVision(std::make_shared<MotorUnaPersona>());
}

bool PruebaAbrir::abrirEnOtroEditor(EdicionVideo& otra, const QUuid& id)
{
    // The creation must already be in the gallery, since the result of the search is used without
    // a check. The editor is given the gallery's record as it stands at this moment.
    otra.abrirCreacion(*galeria_->buscarCreacion(id));
    const bool termino = QTest::qWaitFor([&] { return otra.estado().caso != Estado::Caso::cargando; }, 120000);
    galeria_->esperarArchivos();
    return termino;
}

QString PruebaAbrir::copiar(MedioPrueba::Variante variante, const QString& nombre)
{
    const QString destino = tmp_.filePath(nombre);
    // QFile::copy refuses to write over an existing file, and a name can come back when rows or
    // tests repeat it.
    QFile::remove(destino);
    QFile::copy(medioPrueba(variante), destino);
    return destino;
}

QString PruebaAbrir::foto(const QString& nombre, QSize tamano)
{
    const QString destino = tmp_.filePath(nombre);
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(Qt::darkCyan);
    QImageWriter escritor(destino);
    // Fixes the content as PNG whatever the name says. Without it the writer would choose by the
    // extension, and a name such as foto.HEIC would depend on the formats installed.
    escritor.setFormat("png");
    escritor.write(imagen);
    return destino;
}

void PruebaAbrir::partesFijas_data()
{
    QTest::addColumn<double>("duracion");
    QTest::addColumn<QString>("esperado");
    // Parts of five seconds with the rest in the last one: 12 = 5 + 5 + 2. A length that five
    // divides exactly, as in the next row, must not leave an empty part at the end.
    QTest::newRow("12 s") << 12.0 << "p1 0-5, p2 5-10, p3 10-12";
    QTest::newRow("10 s sin tercera vacia") << 10.0 << "p1 0-5, p2 5-10";
    QTest::newRow("3 s") << 3.0 << "p1 0-3";
    // No length means no parts, and negative or NaN lengths are treated the same way, so no caller
    // gets a part that ends before it starts.
    QTest::newRow("0 s") << 0.0 << "";
    QTest::newRow("negativa") << -4.0 << "";
    QTest::newRow("no numero") << std::numeric_limits<double>::quiet_NaN() << "";
}

void PruebaAbrir::partesFijas()
{
    QFETCH(double, duracion);
    QFETCH(QString, esperado);
    QCOMPARE(escribirPartes(EdicionVideo::crearPartesFijas(duracion)), esperado);
}

// A very long source gets no more than 2000 parts, each a whole number of fives, ending at its end.
void PruebaAbrir::partesAcotadas()
{
    // 10000 s gives exactly 2000 parts of 5. One second more doubles the part to 10 s and gives
    // 1001 parts. The largest 32-bit integer needs ceil(214748.3647) × 5 = 1073745 s per part,
    // which makes 2000.
    for (double duracion : {10000.0, 10001.0, 2147483647.0}) {
        const QList<EdicionVideo::Parte> partes = EdicionVideo::crearPartesFijas(duracion);
        QVERIFY(partes.size() <= 2000);
        QCOMPARE(partes.first().inicio, 0.0);
        QCOMPARE(partes.last().fin, duracion);
        const double largo = partes.first().fin;
        QCOMPARE(std::fmod(largo, 5.0), 0.0);
        QCOMPARE(largo, duracion <= 10000 ? 5.0 : std::ceil(duracion / 10000) * 5);
        // Equality is exact on purpose: each part starts at the very value where the one before
        // ended, so no instant falls between two parts or in both.
        for (qsizetype i = 1; i < partes.size(); ++i)
            QCOMPARE(partes.at(i).inicio, partes.at(i - 1).fin);
    }
}

void PruebaAbrir::tipoYNombre_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<bool>("esImagen");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("primerEstado");

    using V = MedioPrueba::Variante;
    // The name shown is the file name without its last extension, spaces kept.
    QTest::newRow("video con espacios") << copiar(V::sencillo, QStringLiteral("Viaje a Lima.mov")) << false << "Viaje a Lima"
                                        << "Abriendo el vídeo…";
    // The type decides by the extension alone: a PNG named .HEIC is still a photo by its name.
    QTest::newRow("foto HEIC en mayusculas") << foto(QStringLiteral("foto.HEIC"), QSize(64, 48)) << true << "foto"
                                             << "Abriendo la imagen…";
    QTest::newRow("sin extension") << copiar(V::sencillo, QStringLiteral("clip")) << false << "clip" << "Abriendo el vídeo…";
    // An extension that nobody knows is opened as a video, as is a file without one; only known
    // image extensions lead to the photo path.
    QTest::newRow("extension desconocida") << copiar(V::sencillo, QStringLiteral("clip.zzqx")) << false << "clip"
                                           << "Abriendo el vídeo…";
    // Only the last extension is removed, so the dot inside the name stays.
    QTest::newRow("dos puntos") << copiar(V::sencillo, QStringLiteral("a.b.mp4")) << false << "a.b" << "Abriendo el vídeo…";
    // The path is changed after the picture is written, so no file has this name. The row can
    // check only what is known before anything is read: the type, the name and the first state.
    QTest::newRow("svg es foto") << foto(QStringLiteral("dibujo.png"), QSize(8, 8)).replace(QStringLiteral(".png"), QStringLiteral(".svg"))
                                 << true << "dibujo" << "Abriendo la imagen…";
}

void PruebaAbrir::tipoYNombre()
{
    QFETCH(QString, ruta);
    QFETCH(bool, esImagen);
    QFETCH(QString, nombre);
    QFETCH(QString, primerEstado);
    QCOMPARE(EdicionVideo::esArchivoDeImagen(ruta), esImagen);
    // Set to another tool first, so that the check further down shows that opening a file goes
    // back to the initial one.
    sesion_->ponerHerramienta(Herramienta::texto);
    sesion_->abrir(QUrl::fromLocalFile(ruta));
    // From here to esperarCarga() nothing has let the event loop run, so these values have to be
    // set by abrir() itself and not by the loading that follows.
    QCOMPARE(sesion_->esImagen(), esImagen);
    QCOMPARE(sesion_->nombre().value_or(QString()), nombre);
    QCOMPARE(describir(sesion_->estado()), primerEstado);
    QCOMPARE(sesion_->herramienta(), Herramienta::tavro);
    QVERIFY(sesion_->creacionID());
    esperarCarga();
    // Limited to the row whose picture really exists. The kept copy is called original plus the
    // extension in lower case, so .HEIC becomes .heic.
    if (esImagen && QFileInfo::exists(ruta) && ruta.endsWith(QLatin1String(".HEIC"))) {
        // The session works on the copy kept with its creation.
        QCOMPARE(sesion_->url()->toLocalFile(), galeria_->carpeta(*sesion_->creacionID()) + QStringLiteral("/original.heic"));
        QVERIFY(QFileInfo::exists(sesion_->url()->toLocalFile()));
    }
}

void PruebaAbrir::abrirVideo()
{
    const QString ruta = medioPrueba(MedioPrueba::Variante::sencillo);
    sesion_->abrir(QUrl::fromLocalFile(ruta));
    // Checked before the wait: the editor stays hidden while the file loads.
    QVERIFY(!sesion_->visible());
    const QStringList estados = esperarCarga();
    // The whole list is compared, so an extra, repeated or misplaced state fails too. Listening
    // comes before looking, and both end before the session is ready.
    QCOMPARE(estados, (QStringList{"Abriendo el vídeo…", "Escuchando lo que se dice…", "Mirando lo que sale…", "listo"}));
    // The gallery lists the video only once the whole loading is over.
    QCOMPARE(listadas_, (QList<int>{0, 0, 0, 0}));
    QVERIFY(sesion_->visible());
    QCOMPARE(sesion_->fuentes().size(), 1);
    QCOMPARE(sesion_->duracion(), 8.0);
    QCOMPARE(sesion_->piezas().size(), 1);
    QCOMPARE(sesion_->piezas().first().inicio, 0.0);
    QCOMPARE(sesion_->piezas().first().fin, 8.0);
    QCOMPARE(sesion_->ajustes(), AjustesVideo());
    // Sound where nobody is heard speaking is one long pause.
    QCOMPARE(escribirPartes(sesion_->partes()), QStringLiteral("p1 0-8"));
    // Ten levels per second for 8 seconds. Thumbnails come one per second, and looks every half
    // second: 16 of them, the last at 7.5.
    QCOMPARE(sesion_->niveles().size(), 80);
    QCOMPARE(escribirTiemposDe(sesion_->miniaturas()), QStringLiteral("0 1 2 3 4 5 6 7"));
    QCOMPARE(sesion_->miradas().size(), 16);
    QCOMPARE(sesion_->miradas().last().t, 7.5);
    QCOMPARE(reproductor_->reemplazos.size(), 1);
    QCOMPARE(reproductor_->reemplazos.first().segundos, 0.0);

    // The record appears only after the last state change, so it can be looked up here because
    // esperarCarga() also waited for the gallery.
    const std::optional<Creacion> c = galeria_->buscarCreacion(*sesion_->creacionID());
    QVERIFY(c);
    QCOMPARE(c->tipo, Creacion::Tipo::video);
    QCOMPARE(c->nombre, QFileInfo(ruta).completeBaseName());
    // One file that starts at 0 on the source clock and lasts 8 seconds. For a video the path is
    // the user's own file; a photo is copied into the gallery instead.
    QCOMPARE(c->archivos, (QList<Creacion::Archivo>{{ruta, 0, 8}}));
    QVERIFY(c->edicion);
    QCOMPARE(c->edicion->piezas, sesion_->piezas());
    QVERIFY(QFileInfo::exists(galeria_->rutaMiniatura(c->id)));
}

void PruebaAbrir::videoSinSonido()
{
    sesion_->abrir(QUrl::fromLocalFile(doceSegundos_));
    const QStringList estados = esperarCarga();
    QCOMPARE(estados.last(), QStringLiteral("listo"));
    // Without a sound track there are no pauses to cut at, so the parts are the fixed ones of five
    // seconds.
    QCOMPARE(escribirPartes(sesion_->partes()), QStringLiteral("p1 0-5, p2 5-10, p3 10-12"));
    QVERIFY(sesion_->voz().isEmpty());
    // Empty, and not a row of silent levels: this is how a video without sound differs from one
    // with a silent track. Thumbnails and looks are still made, 12 and 12 / 0.5 = 24.
    QVERIFY(sesion_->niveles().isEmpty());
    QCOMPARE(sesion_->miniaturas().size(), 12);
    QCOMPARE(sesion_->miradas().size(), 24);
}

// A header claiming 2147483647 s opens at the 8 s its streams hold, and a file cut short at what
// is left of it: its parts, thumbnails and looks cover that, nothing more.
void PruebaAbrir::archivosRaros_data()
{
    QTest::addColumn<bool>("cortado");
    QTest::newRow("cabecera desmedida") << false;
    QTest::newRow("cortado") << true;
}
void PruebaAbrir::archivosRaros()
{
    QFETCH(bool, cortado);
    const QString& origen = medioPrueba(MedioPrueba::Variante::sencillo);
    const QString destino = tmp_.filePath(cortado ? QStringLiteral("cortado.mp4") : QStringLiteral("desmedido.mp4"));
    // Both helpers write a damaged copy at `destino` and leave the shared sample as it was; an
    // empty path means that the copy could not be made.
    const QString ruta = cortado ? MedioPrueba::cortado(origen, destino, 0.5) : MedioPrueba::conCabeceraDesmedida(origen, destino);
    QVERIFY(!ruta.isEmpty());
    sesion_->abrir(QUrl::fromLocalFile(ruta));
    QCOMPARE(esperarCarga().last(), QStringLiteral("listo"));
    // The exact length depends on where the streams end, so it is held to a range here, and the
    // checks after it are made against the length the session found.
    const double d = sesion_->duracion();
    if (cortado)
        QVERIFY2(d > 2 && d < 5, qPrintable(QString::number(d)));
    else
        QVERIFY2(d >= 7.99 && d < 8.05, qPrintable(QString::number(d)));
    QCOMPARE(sesion_->piezas().size(), 1);
    QCOMPARE(sesion_->piezas().first().fin, d);
    QCOMPARE(sesion_->partes().last().fin, d);
    // One thumbnail for each second begun and one look for each half second begun. With a length
    // of 3.4 that is 4 thumbnails and ceil(6.8) = 7 looks.
    QCOMPARE(sesion_->miniaturas().size(), qsizetype(std::ceil(d)));
    QCOMPARE(sesion_->miradas().size(), qsizetype(std::ceil(d / 0.5)));
}

void PruebaAbrir::fallas_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("mensaje");

    const QString tuberiaVideo = tmp_.filePath(QStringLiteral("tuberia.mp4"));
    const QString tuberiaFoto = tmp_.filePath(QStringLiteral("tuberia.jpg"));
    for (const QString& t : {tuberiaVideo, tuberiaFoto}) {
        // mkfifo fails when the name exists already, so a pipe left under it has to go first.
        QFile::remove(t);
        QCOMPARE(::mkfifo(QFile::encodeName(t).constData(), 0600), 0);
    }
    // The extension promises a video but the content is plain text, so the failure has to come
    // from reading the file and not from its name.
    const QString texto = tmp_.filePath(QStringLiteral("nota.mp4"));
    QFile f(texto);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("no es un video");
    f.close();

    using M = MedioVideo::Falla::Motivo;
    // The file is a valid medium without a picture track, so it gets a message of its own and not
    // the one for an unknown format.
    QTest::newRow("solo sonido") << medioPrueba(MedioPrueba::Variante::soloSonido) << "Ese archivo no tiene vídeo.";
    QTest::newRow("no es un medio") << texto << MedioVideo::Falla::mensajeDe(M::formatoDesconocido);
    QTest::newRow("no existe") << tmp_.filePath(QStringLiteral("nada.mp4")) << MedioVideo::Falla::mensajeDe(M::noEncontrado);
    // A pipe is refused before anything opens it: the loading never hangs on it.
    QTest::newRow("tuberia como video") << tuberiaVideo << MedioVideo::Falla::mensajeDe(M::noEsArchivo);
    QTest::newRow("tuberia como foto") << tuberiaFoto << "No pude leer esa imagen.";
    // The picture can be read, but a single pixel is too small to make a clip from, so it is
    // reported as empty.
    QTest::newRow("foto de un pixel") << foto(QStringLiteral("punto.png"), QSize(1, 1)) << "Esa imagen está vacía.";
}

void PruebaAbrir::fallas()
{
    QFETCH(QString, ruta);
    QFETCH(QString, mensaje);
    sesion_->abrir(QUrl::fromLocalFile(ruta));
    esperarCarga();
    // Adds the prefix that describir() puts before an error, so a message that arrived under any
    // other state would not match.
    QCOMPARE(describir(sesion_->estado()), QStringLiteral("error: ") + mensaje);
    // A failed opening leaves nothing half done: no source, no piece, no visible editor and no
    // record in the gallery.
    QVERIFY(sesion_->fuentes().isEmpty());
    QVERIFY(sesion_->piezas().isEmpty());
    QVERIFY(!sesion_->visible());
    QVERIFY(galeria_->creaciones().isEmpty());
}

void PruebaAbrir::segundaAperturaVacia()
{
    sesion_->abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)));
    esperarCarga();
    // Fills the session with work that belongs to the first video: steps, records, undo history,
    // overlays, music, a selection and the last operation. Anything that survived the next opening
    // would show up on the wrong video.
    EdicionVideo::Paso paso;
    paso.pedido = QStringLiteral("quita el final");
    sesion_->ponerPasos({paso});
    sesion_->ponerRegistros({{0, QUuid::createUuid()}});
    sesion_->recordar(QStringLiteral("Quitar"));
    Superpuesto texto;
    texto.tipo = Superpuesto::Tipo::deTexto(QStringLiteral("Hola"));
    sesion_->ponerSuperpuestos({texto});
    Musica cancion;
    sesion_->ponerMusica({cancion});
    sesion_->ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, texto.id});
    sesion_->ponerUltimo(EdicionVideo::Ultimo{EdicionVideo::Operacion::quitar, 1, 2});
    AjustesVideo ajustes;
    // A value other than the default, so that the checks can tell when the settings are replaced.
    ajustes.fps = 60;
    sesion_->ponerAjustes(ajustes);

    sesion_->abrir(QUrl::fromLocalFile(doceSegundos_));
    // These checks run before any wait, so abrir() itself has to clear the old work, not the
    // loading that ends later. The session is never seen with the new file and the old edits
    // together.
    QVERIFY(sesion_->pasos().isEmpty());
    QVERIFY(sesion_->registros().isEmpty());
    QVERIFY(sesion_->historial().isEmpty());
    QVERIFY(sesion_->superpuestos().isEmpty());
    QVERIFY(sesion_->musica().isEmpty());
    QVERIFY(!sesion_->seleccion());
    QVERIFY(!sesion_->ultimo());
    QVERIFY(sesion_->fuentes().isEmpty());
    QVERIFY(sesion_->niveles().isEmpty());
    QVERIFY(!sesion_->visible());
    // The settings stay until the new source is read.
    QCOMPARE(sesion_->ajustes().fps, 60);
    esperarCarga();
    // Now that the new source has been read, the settings are the defaults again and the 60 is
    // gone.
    QCOMPARE(sesion_->ajustes(), AjustesVideo());
    QCOMPARE(sesion_->duracion(), 12.0);
}

void PruebaAbrir::abrirFoto()
{
    const QString ruta = foto(QStringLiteral("retrato.png"), QSize(640, 480));
    sesion_->abrir(QUrl::fromLocalFile(ruta));
    const QStringList estados = esperarCarga();
    // A photo has nothing to hear, so the listening state does not appear in the list.
    QCOMPARE(estados, (QStringList{"Abriendo la imagen…", "Mirando lo que sale…", "listo"}));
    QCOMPARE(listadas_, (QList<int>{0, 0, 0}));
    // The session points at the copy inside the creation's folder, so the user can move or delete
    // the picture that was opened.
    QCOMPARE(sesion_->url()->toLocalFile(), galeria_->carpeta(*sesion_->creacionID()) + QStringLiteral("/original.png"));
    // A still picture is edited as a clip of 4 seconds, which is why it has pieces, parts and
    // thumbnails like a video.
    QCOMPARE(sesion_->duracion(), 4.0);
    QCOMPARE(sesion_->fuentes().size(), 1);
    QCOMPARE(sesion_->fuentes().first().medio.tamanoNatural, QSize(640, 480));
    // The preview opens in the middle of the clip; samples 2 s apart; no sound.
    QCOMPARE(reproductor_->reemplazos.last().segundos, 2.0);
    QCOMPARE(escribirTiemposDe(sesion_->miradas()), QStringLiteral("0 2"));
    QCOMPARE(escribirTiemposDe(sesion_->miniaturas()), QStringLiteral("0 1 2 3"));
    QCOMPARE(escribirPartes(sesion_->partes()), QStringLiteral("p1 0-4"));
    QVERIFY(sesion_->niveles().isEmpty());

    // The clip sits in the user's private folder until another file is opened.
    const QString clip = sesion_->rutaClipFoto();
    QCOMPARE(QFileInfo(clip).absolutePath(), carpetaTemporal());
    QVERIFY(QFileInfo(clip).fileName().startsWith(QLatin1String("tavro-imagen-")));
    QVERIFY(QFileInfo::exists(clip));
    const std::optional<Creacion> c = galeria_->buscarCreacion(*sesion_->creacionID());
    QVERIFY(c);
    QCOMPARE(c->tipo, Creacion::Tipo::imagen);
    QCOMPARE(c->archivos, (QList<Creacion::Archivo>{{sesion_->url()->toLocalFile(), 0, 4}}));
    sesion_->abrir(QUrl::fromLocalFile(doceSegundos_));
    // Checked without waiting: the old clip is deleted by the opening itself. If it were left,
    // cleanup() would find it in the temporary folder.
    QVERIFY(!QFileInfo::exists(clip));
    esperarCarga();
}

void PruebaAbrir::aperturaNuevaGanaALaVieja()
{
    // No event loop runs between the two openings, so the first loading is still pending when the
    // second one starts.
    sesion_->abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)));
    // The second opening gives the session a new id, so the first has to be noted now to check
    // later that it was not saved.
    const QUuid vieja = *sesion_->creacionID();
    sesion_->abrir(QUrl::fromLocalFile(doceSegundos_));
    esperarCarga();
    // Let any turn of the older loading that is still queued run.
    QTest::qWait(50);
    QCOMPARE(describir(sesion_->estado()), QStringLiteral("listo"));
    // The old video lasts 8 s and has sound, the new one lasts 12 s and has none. Any result of
    // the first loading that got through would show in the length, the levels or the counts.
    QCOMPARE(sesion_->duracion(), 12.0);
    QCOMPARE(sesion_->fuentes().size(), 1);
    QCOMPARE(sesion_->fuentes().first().medio.ruta, doceSegundos_);
    QVERIFY(sesion_->niveles().isEmpty());
    QCOMPARE(sesion_->miniaturas().size(), 12);
    QCOMPARE(sesion_->miradas().size(), 24);
    // A loading that was overtaken must not save its creation either, which leaves the new one
    // alone in the gallery.
    QVERIFY(!galeria_->buscarCreacion(vieja));
    QCOMPARE(galeria_->creaciones().size(), 1);
}

void PruebaAbrir::guardar()
{
    // Before a source is read there is nothing to save.
    sesion_->guardar();
    // An id alone is not enough to save: without a source that has been read, the call does
    // nothing.
    sesion_->ponerCreacionID(QUuid::createUuid());
    sesion_->guardar();
    galeria_->esperarArchivos();
    QVERIFY(galeria_->creaciones().isEmpty());

    sesion_->abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)));
    esperarCarga();
    const QUuid id = *sesion_->creacionID();
    // Copied by value, so the second save cannot change what it is compared with.
    const Creacion primera = *galeria_->buscarCreacion(id);
    sesion_->guardar();
    galeria_->esperarArchivos();
    const Creacion segunda = *galeria_->buscarCreacion(id);
    // Saving twice without a change in between gives the same files and edit, and the creation
    // date stays that of the first save.
    QCOMPARE(segunda.archivos, primera.archivos);
    QCOMPARE(segunda.edicion, primera.edicion);
    QCOMPARE(segunda.creada, primera.creada);

    // Without a name, a new record is "Sin título".
    sesion_->ponerCreacionID(QUuid::createUuid());
    // The new id makes the next save create a record instead of updating the old one, and the name
    // that was given up is replaced by the default.
    sesion_->ponerNombre(std::nullopt);
    sesion_->guardar();
    QCOMPARE(galeria_->buscarCreacion(*sesion_->creacionID())->nombre, QStringLiteral("Sin título"));

    // A photo's file list is written once.
    const QString imagen = foto(QStringLiteral("paisaje.png"), QSize(64, 48));
    sesion_->abrir(QUrl::fromLocalFile(imagen));
    esperarCarga();
    const QUuid idFoto = *sesion_->creacionID();
    const QList<Creacion::Archivo> archivos = galeria_->buscarCreacion(idFoto)->archivos;
    // Points the session back at the user's own picture. The save must still keep the path of the
    // copy in the gallery, or the creation would depend on a file outside its folder.
    sesion_->ponerUrl(QUrl::fromLocalFile(imagen));
    sesion_->guardar();
    QCOMPARE(galeria_->buscarCreacion(idFoto)->archivos, archivos);
}

void PruebaAbrir::dosEditoresDeUnaCreacion()
{
    sesion_->abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)));
    esperarCarga();
    const QUuid id = *sesion_->creacionID();
    // The warnings quote the name, so it is given a fixed one here.
    galeria_->renombrar(id, QStringLiteral("Vacaciones"));

    // The same creation in a second editor (another tab or window).
    ReproductorFalso reproductor;
    // Declared after its player, so it is destroyed before it; the gallery and the clock belong to
    // the test object and last longer than both.
    EdicionVideo otra(nullptr, reloj_.get());
    prepararEditor(otra, &reproductor);
    // Both editors now start from the same saved edit, and this is the state against which a later
    // save is judged.
    QVERIFY(abrirEnOtroEditor(otra, id));

    // The first cuts 0:04–0:06 and saves; the second trims the end and saves.
    QList<EdicionVideo::Pieza> cortadas = sesion_->piezas();
    QCOMPARE(cortadas.size(), 1);
    // The end of the video, 8 s. The first editor makes two pieces, 0 to 4 and 6 to 8; the second
    // keeps one piece that ends at 7.
    const double fin = cortadas.first().fin;
    EdicionVideo::Pieza segunda = cortadas.first();
    cortadas.first().fin = 4;
    segunda.inicio = 6;
    cortadas.append(segunda);
    sesion_->ponerPiezas(cortadas);
    sesion_->guardar();
    QList<EdicionVideo::Pieza> recortadas = otra.piezas();
    recortadas.first().fin = fin - 1;
    otra.ponerPiezas(recortadas);
    otra.guardar();

    // The second save is refused and says why: the first one's cut stands.
    QCOMPARE(galeria_->buscarCreacion(id)->edicion->piezas, cortadas);
    QCOMPARE(otra.avisoGuardado(),
             QStringLiteral("\"Vacaciones\" cambió en otra pestaña o ventana: no guardé lo de aquí para no borrar lo de "
                            "allí. Puedes guardar lo de aquí como una copia."));
    // Trying again changes nothing: a refused editor stays refused until it opens the creation
    // anew, so pressing save twice does not overwrite the other's work.
    otra.guardar();
    QCOMPARE(galeria_->buscarCreacion(id)->edicion->piezas, cortadas);

    // The first editor goes on saving; reopened, the second one saves again.
    cortadas.last().fin = fin - 2;
    sesion_->ponerPiezas(cortadas);
    sesion_->guardar();
    QCOMPARE(galeria_->buscarCreacion(id)->edicion->piezas, cortadas);
    QVERIFY(!sesion_->avisoGuardado());
    otra.abrirCreacion(*galeria_->buscarCreacion(id));
    // The warning goes as soon as the creation is opened again, before the loading ends, since it
    // spoke about edits that are no longer in this editor.
    QVERIFY(!otra.avisoGuardado());
    QVERIFY(QTest::qWaitFor([&] { return otra.estado().caso != Estado::Caso::cargando; }, 120000));
    recortadas = otra.piezas();
    recortadas.last().fin = fin - 3;
    otra.ponerPiezas(recortadas);
    otra.guardar();
    QCOMPARE(galeria_->buscarCreacion(id)->edicion->piezas, recortadas);
    QVERIFY(!otra.avisoGuardado());
    galeria_->esperarArchivos();
}

// A photo's refused work kept as a copy owns its picture: deleting the original in the gallery
// (its folder goes) leaves the copy whole, and it opens again.
void PruebaAbrir::copiaDeUnaFotoTieneSuFoto()
{
    sesion_->abrir(QUrl::fromLocalFile(foto(QStringLiteral("gato 🐱.png"), QSize(64, 48))));
    esperarCarga();
    QCOMPARE(sesion_->estado().caso, Estado::Caso::listo);
    const QUuid id = *sesion_->creacionID();
    galeria_->renombrar(id, QStringLiteral("Retrato"));

    ReproductorFalso reproductor;
    // Declared after the player it uses, so it is destroyed first.
    EdicionVideo otra(nullptr, reloj_.get());
    prepararEditor(otra, &reproductor);
    QVERIFY(abrirEnOtroEditor(otra, id));

    // The first editor saves a trim; the second one's trim is refused and kept as a copy.
    QList<EdicionVideo::Pieza> piezas = sesion_->piezas();
    // The two editors trim different ends, so the piece of the copy shows whose work was kept: the
    // first ends a second earlier, the second starts a second later.
    piezas.first().fin -= 1;
    sesion_->ponerPiezas(piezas);
    sesion_->guardar();
    QList<EdicionVideo::Pieza> aqui = otra.piezas();
    aqui.first().inicio += 1;
    otra.ponerPiezas(aqui);
    otra.guardar();
    QVERIFY(otra.guardadoRechazado());
    // Returns the name given to the copy, and from here on this editor works on a new creation
    // with its own id.
    QCOMPARE(otra.guardarComoCopia(), std::optional(QStringLiteral("Retrato (copia)")));
    const QUuid copia = *otra.creacionID();
    QVERIFY(copia != id);
    galeria_->esperarArchivos();

    // The user deletes the original in the gallery.
    sesion_.reset();
    galeria_->borrar(id);
    galeria_->esperarArchivos();
    QVERIFY(!QFileInfo::exists(galeria_->carpeta(id)));

    // The copy opens again, with its own picture.
    const std::optional<Creacion> guardada = galeria_->leerDelDisco(copia);
    // Read from the disk and not from the gallery's memory, so what is checked is what a later
    // start of the program would find.
    QVERIFY(guardada);
    QCOMPARE(guardada->archivos.size(), 1);
    // The slash is part of the comparison, so a folder whose name merely begins in the same way
    // does not count.
    QVERIFY2(guardada->archivos.first().ruta.startsWith(galeria_->carpeta(copia) + u'/'), qPrintable(guardada->archivos.first().ruta));
    QVERIFY(QFileInfo::exists(guardada->archivos.first().ruta));
    otra.abrirCreacion(*guardada);
    QVERIFY(QTest::qWaitFor([&] { return otra.estado().caso != Estado::Caso::cargando; }, 120000));
    QCOMPARE(otra.estado().caso, Estado::Caso::listo);
    // The reopened copy holds the trim that was refused for the original.
    QCOMPARE(otra.piezas(), aqui);
    galeria_->esperarArchivos();
}

// Another console deletes the creation (its folder goes) and the home gallery here is shown (it
// reads the disk again) before the editor's next save: still said, and offered as a copy.
void PruebaAbrir::borradaFueraConGaleriaRecargada()
{
    sesion_->abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)));
    esperarCarga();
    const QUuid id = *sesion_->creacionID();
    galeria_->renombrar(id, QStringLiteral("Vacaciones"));
    QList<EdicionVideo::Pieza> piezas = sesion_->piezas();
    piezas.first().fin = 4.0 / 3.0;
    sesion_->ponerPiezas(piezas);
    sesion_->guardar();
    // Waits for the writes to finish, so none of them can create the folder again after it is
    // removed below.
    galeria_->esperarArchivos();
    // The other console's delete, as it reaches this disk.
    QVERIFY(QDir(galeria_->carpeta(id)).removeRecursively());
    // After this reading the gallery no longer knows the creation, so the editor has to notice by
    // itself that what it had saved is gone. Otherwise the save would look like that of a new
    // creation.
    esperar(galeria_->recargar());
    piezas.first().fin = 5.0 / 3.0;
    sesion_->ponerPiezas(piezas);
    sesion_->guardar();
    QVERIFY(sesion_->guardadoRechazado());
    // The text blames another console, unlike the one for a deletion made in this gallery, and it
    // offers a copy because the work here would otherwise be lost.
    QCOMPARE(sesion_->avisoGuardado(),
             QStringLiteral("\"Vacaciones\" se borró en otra consola de este equipo: no la guardé de nuevo. "
                            "Puedes guardar lo de aquí como una copia."));
}

// A photo creation deleted by another console: its photo went with its folder, but the copy made
// here still keeps it, from the file the editor holds open.
void PruebaAbrir::fotoBorradaFueraCopia()
{
    sesion_->abrir(QUrl::fromLocalFile(foto(QStringLiteral("gato 🐱.png"), QSize(64, 48))));
    esperarCarga();
    QCOMPARE(sesion_->estado().caso, Estado::Caso::listo);
    const QUuid id = *sesion_->creacionID();
    galeria_->renombrar(id, QStringLiteral("Retrato"));
    galeria_->esperarArchivos();
    // Done behind the gallery's back and without reading the disk again, so its memory still lists
    // the creation when the editor saves.
    QVERIFY(QDir(galeria_->carpeta(id)).removeRecursively());
    QList<EdicionVideo::Pieza> piezas = sesion_->piezas();
    piezas.first().inicio += 1;
    sesion_->ponerPiezas(piezas);
    // The save finds the folder gone and is refused; it must not create it again, since that would
    // undo the other console's deletion.
    sesion_->guardar();
    QVERIFY(sesion_->guardadoRechazado());
    const std::optional<QString> nombreCopia = sesion_->guardarComoCopia();
    QVERIFY(nombreCopia);
    galeria_->esperarArchivos();
    const std::optional<Creacion> copia = galeria_->leerDelDisco(*sesion_->creacionID());
    QVERIFY(copia);
    QCOMPARE(copia->archivos.size(), 1);
    const QString propia = copia->archivos.first().ruta;
    QVERIFY(propia.startsWith(galeria_->carpeta(copia->id) + u'/'));
    // Decodes the picture instead of only looking for the file: an empty or partial copy would
    // have no size, or another one.
    QCOMPARE(QImage(propia).size(), QSize(64, 48));
}

void PruebaAbrir::cambioEnLaGaleriaConEditorAbierto_data()
{
    // The test has one branch for each of these words, and its last branch deletes, so a new word
    // needs a branch of its own or it would delete the creation.
    QTest::addColumn<QString>("cambio");
    QTest::newRow("la galería vuelve a leer el disco") << QStringLiteral("recargar");
    QTest::newRow("renombrada") << QStringLiteral("renombrar");
    QTest::newRow("borrada") << QStringLiteral("borrar");
}

// The gallery, in another tab, changes the creation the editor has open.
void PruebaAbrir::cambioEnLaGaleriaConEditorAbierto()
{
    QFETCH(QString, cambio);
    sesion_->abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)));
    esperarCarga();
    const QUuid id = *sesion_->creacionID();
    galeria_->renombrar(id, QStringLiteral("Vacaciones"));
    QList<EdicionVideo::Pieza> piezas = sesion_->piezas();
    // 4/3 has no finite decimal form, so after a reading of the disk the edit equals the one in
    // memory only if it was written with enough digits. A rounded value would look like a change
    // made elsewhere.
    piezas.first().fin = 4.0 / 3.0;
    sesion_->ponerPiezas(piezas);
    // Brings the editor and the gallery to the same edit, so the only thing that happens between
    // this save and the next is the change the row asks for.
    sesion_->guardar();

    if (cambio == QLatin1String("recargar"))
        esperar(galeria_->recargar());
    else if (cambio == QLatin1String("renombrar"))
        galeria_->renombrar(id, QStringLiteral("Playa"));
    else
        galeria_->borrar(id);

    // A second, different edit, so that the last save has something new to write.
    piezas.first().fin = 5.0 / 3.0;
    sesion_->ponerPiezas(piezas);
    sesion_->guardar();
    galeria_->esperarArchivos();
    if (cambio == QLatin1String("borrar")) {
        // Deleted by the user: the editor does not bring it back, and says so.
        QVERIFY(!galeria_->buscarCreacion(id));
        QVERIFY(!QFileInfo::exists(galeria_->carpeta(id)));
        // No copy is offered here, unlike when another console deletes it: the deletion was made
        // in this same gallery.
        QCOMPARE(sesion_->avisoGuardado(),
                 QStringLiteral("\"Vacaciones\" se borró de la galería: no la guardé de nuevo."));
        return;
    }
    // Nothing of the edit changed elsewhere: the save goes through.
    QVERIFY(!sesion_->avisoGuardado());
    QCOMPARE(galeria_->buscarCreacion(id)->edicion->piezas, piezas);
    // The editor was opened under the old name, yet its save must not bring that name back: the
    // gallery's is the one that counts.
    QCOMPARE(galeria_->buscarCreacion(id)->nombre,
             cambio == QLatin1String("renombrar") ? QStringLiteral("Playa") : QStringLiteral("Vacaciones"));
}

void PruebaAbrir::otraConsolaGuardoLaCreacion_data()
{
    QTest::addColumn<bool>("cambiaLaEdicion");
    QTest::newRow("otra edición") << true;
    QTest::newRow("otro nombre") << false;
}

// A second console on this computer, with its own reading of the store, saves the creation the
// editor has open.
void PruebaAbrir::otraConsolaGuardoLaCreacion()
{
    QFETCH(bool, cambiaLaEdicion);
    sesion_->abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)));
    esperarCarga();
    const QUuid id = *sesion_->creacionID();
    galeria_->renombrar(id, QStringLiteral("Vacaciones"));
    // The other gallery reads the disk, so the rename has to be written there first.
    galeria_->esperarArchivos();

    // Drops the last step of the path, the creation's own folder, which leaves the folder of the
    // whole store. Two Galeria objects on it share nothing but the disk, as two processes would.
    Galeria otra(galeria_->carpeta(id).section(QLatin1Char('/'), 0, -2));
    otra.cargar();
    // A copy of the record, changed and saved through the second gallery only; the first one's
    // memory keeps the old version.
    Creacion alla = *otra.buscarCreacion(id);
    if (cambiaLaEdicion)
        alla.edicion->piezas.first().fin = 2;
    else
        alla.nombre = QStringLiteral("Playa");
    otra.guardar(alla);
    // The other save has to be on the disk before the editor's, or there would be no conflict to
    // find.
    otra.esperarArchivos();

    QList<EdicionVideo::Pieza> piezas = sesion_->piezas();
    piezas.first().fin = 4;
    sesion_->ponerPiezas(piezas);
    sesion_->guardar();
    galeria_->esperarArchivos();
    // Reads the file itself, because the memory of either gallery could differ from what is
    // stored.
    QFile archivo(galeria_->carpeta(id) + QStringLiteral("/creacion.json"));
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    const Creacion enDisco = Creacion::decodificar(archivo.readAll());
    if (cambiaLaEdicion) {
        // The other console's cut stands, and the editor says why its own did not go.
        QCOMPARE(enDisco.edicion->piezas.first().fin, 2.0);
        QVERIFY(sesion_->avisoGuardado());
        return;
    }
    // Only the name changed there: the edit is saved, under that name.
    QVERIFY(!sesion_->avisoGuardado());
    // The two changes touch different things, so both are kept: the pieces from here and the name
    // from there.
    QCOMPARE(enDisco.edicion->piezas, piezas);
    QCOMPARE(enDisco.nombre, QStringLiteral("Playa"));
}

void PruebaAbrir::guardarEnDiscoLleno()
{
    sesion_->abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)));
    esperarCarga();
    const QUuid id = *sesion_->creacionID();
    const QString ruta = galeria_->carpeta(id) + QStringLiteral("/creacion.json");
    QFile archivo(ruta);
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    // Kept as raw bytes, so that even a file written again with the same meaning, or one cut
    // short, would differ.
    const QByteArray antes = archivo.readAll();
    archivo.close();

    QList<EdicionVideo::Pieza> piezas = sesion_->piezas();
    piezas.first().fin = 4;
    sesion_->ponerPiezas(piezas);
    {
        // The disk counts as full only while this object lives. The wait for the file work is
        // inside the same block, so a write cannot be delayed until there is room again.
        DiscoLleno lleno(16);
        sesion_->guardar();
        galeria_->esperarArchivos();
    }
    // The file keeps the last save that was written; the edit waits in memory, marked.
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    QCOMPARE(archivo.readAll(), antes);
    archivo.close();
    // The gallery's memory runs ahead of the disk here, and this mark is what tells the two apart.
    QVERIFY(galeria_->sinGuardar().contains(id));
    QCOMPARE(galeria_->buscarCreacion(id)->edicion->piezas, piezas);

    // With room again, the next save writes it, and is no conflict with itself.
    sesion_->guardar();
    // The failed save left memory and disk with different edits. That must not be taken for a
    // change by somebody else, or the editor would refuse its own work.
    QVERIFY(!sesion_->avisoGuardado());
    QVERIFY(!galeria_->sinGuardar().contains(id));
    // Read without waiting for the gallery's file work, so creacion.json has to be complete when
    // guardar() returns.
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    QCOMPARE(Creacion::decodificar(archivo.readAll()).edicion->piezas, piezas);
    galeria_->esperarArchivos();
}

void PruebaAbrir::reabrirDosArchivos()
{
    // The same two words are heard in both files, so the second pair can be told from the first
    // only by its place in time.
    voz_->respuestas[QStringLiteral("es-US")] = {{{QStringLiteral("hola"), 1.0, 1.4}, {QStringLiteral("mundo"), 1.5, 2.0}}, 0.9};
    const QString primero = copiar(MedioPrueba::Variante::sencillo, QStringLiteral("primero.mp4"));
    const QString segundo = copiar(MedioPrueba::Variante::sencillo, QStringLiteral("segundo.mp4"));
    Creacion c = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo::video, QStringLiteral("Dos"));
    // The second file starts at 30 although the first ends at 8, which leaves a gap from 8 to 30
    // on the source clock. The total is 30 + 8 = 38, not the 16 seconds there really are.
    c.archivos = {{primero, 0, 8}, {segundo, 30, 8}};
    sesion_->abrirCreacion(c);
    QCOMPARE(sesion_->url()->toLocalFile(), primero);
    const QStringList estados = esperarCarga();
    QCOMPARE(estados, (QStringList{"Abriendo el vídeo…", "Escuchando y mirando «primero»…", "Escuchando y mirando «segundo»…",
                                   "listo"}));
    QCOMPARE(sesion_->fuentes().size(), 2);
    QCOMPARE(sesion_->fuentes().at(1).desde, 30.0);
    QCOMPARE(sesion_->duracion(), 38.0);
    QCOMPARE(sesion_->piezas().size(), 1);
    QCOMPARE(sesion_->piezas().first().fin, 38.0);

    QStringList ids;
    for (const Parte& p : sesion_->partes()) {
        ids.append(p.id);
        // The prefix is the index of the file. Parts of the first must end by 8 and those of the
        // second start at 30 or later, so none of them reaches into the gap.
        if (p.id.startsWith(QLatin1String("c1")))
            QVERIFY(p.inicio >= 30);
        else
            QVERIFY(p.fin <= 8);
    }
    QVERIFY(ids.size() >= 2);
    QCOMPARE(ids.first(), QStringLiteral("c0p1"));
    QVERIFY(ids.contains(QStringLiteral("c1p1")));
    // Two words for each file. The third is the first word of the second file, heard there at 1.0
    // and moved by 30 to 31.
    QCOMPARE(sesion_->voz().size(), 4);
    QCOMPARE(sesion_->voz().at(2).inicio, 31.0);

    // Levels stay on the source clock: the second file's curve starts at index 300.
    const QList<float> niveles = sesion_->niveles();
    // Ten levels per second over the full 38 seconds, gap included. Indexes 80 to 299 are filled
    // with -100, which keeps index / 10 equal to the time.
    QCOMPARE(niveles.size(), 380);
    for (int i = 80; i < 300; ++i)
        QCOMPARE(niveles.at(i), -100.0f);
    QVERIFY(niveles.at(300) > -100.0f);
    // Thumbnails and looks, unlike levels, carry their own time, so the gap needs no filling: 8
    // and 16 for each file, those of the second starting at 30.
    QCOMPARE(escribirTiemposDe(sesion_->miniaturas()),
             QStringLiteral("0 1 2 3 4 5 6 7 30 31 32 33 34 35 36 37"));
    QCOMPARE(sesion_->miradas().size(), 32);
    QCOMPARE(sesion_->miradas().at(16).t, 30.0);
    // Reopening saves nothing.
    galeria_->esperarArchivos();
    QVERIFY(galeria_->creaciones().isEmpty());
}

void PruebaAbrir::reabrirFallas_data()
{
    QTest::addColumn<QStringList>("rutas");
    QTest::addColumn<QString>("mensaje");
    // The file the session is left pointing at. One that cannot be found is pointed at itself,
    // even when it is the second; a second file that exists but cannot be read leaves the first.
    QTest::addColumn<QString>("url");

    const QString bueno = medioPrueba(MedioPrueba::Variante::sencillo);
    // The folder is not created, so both the name and the place quoted in the message belong to
    // something that is not there.
    const QString movido = tmp_.filePath(QStringLiteral("Vacaciones/movido.mp4"));
    const QString tuberia = tmp_.filePath(QStringLiteral("reabrir.mp4"));
    QFile::remove(tuberia);
    QCOMPARE(::mkfifo(QFile::encodeName(tuberia).constData(), 0600), 0);
    using M = MedioVideo::Falla::Motivo;

    QTest::newRow("sin archivos") << QStringList{} << "error: Esta creación no tiene archivos." << "";
    QTest::newRow("el segundo se movio") << QStringList{bueno, movido}
                                         << "error: No encuentro «movido.mp4» en " + tmp_.filePath(QStringLiteral("Vacaciones"))
                                                + ". ¿Lo moviste? Ábrelo de nuevo desde donde esté."
                                         << movido;
    // What is there but is no regular file counts as unreadable, and never blocks the loading.
    QTest::newRow("una carpeta") << QStringList{tmp_.path()} << "error: " + MedioVideo::Falla::mensajeDe(M::noEsArchivo)
                                 << tmp_.path();
    QTest::newRow("una tuberia") << QStringList{bueno, tuberia} << "error: " + MedioVideo::Falla::mensajeDe(M::noEsArchivo) << bueno;
}

void PruebaAbrir::reabrirFallas()
{
    QFETCH(QStringList, rutas);
    QFETCH(QString, mensaje);
    QFETCH(QString, url);
    Creacion c = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo::video, QStringLiteral("Rota"));
    double desde = 0;
    // Lays the files end to end as if each lasted 8 seconds, so the second starts at 8. The
    // lengths are only what the record claims; nothing has been read yet.
    for (const QString& r : rutas) {
        c.archivos.append({r, desde, 8});
        desde += 8;
    }
    sesion_->abrirCreacion(c);
    esperarCarga();
    QCOMPARE(describir(sesion_->estado()), mensaje);
    // With no files at all the session has no address, which is compared as an empty text.
    QCOMPARE(sesion_->url() ? sesion_->url()->toLocalFile() : QString(), url);
    QVERIFY(sesion_->fuentes().isEmpty());
    QVERIFY(sesion_->piezas().isEmpty());
}

void PruebaAbrir::reabrirSinEdicion_data()
{
    QTest::addColumn<bool>("conEdicion");
    QTest::addColumn<int>("superpuestos");
    QTest::newRow("sin edicion") << false << 0;
    QTest::newRow("edicion sin piezas con un texto") << true << 1;
}

void PruebaAbrir::reabrirSinEdicion()
{
    QFETCH(bool, conEdicion);
    QFETCH(int, superpuestos);
    AjustesVideo ajustes;
    ajustes.fps = 60;
    // Settings left from before, which the reopened creation has to replace both when it brings
    // its own and when it has no edit.
    sesion_->ponerAjustes(ajustes);
    Creacion c = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo::video, QStringLiteral("Guardada"));
    c.archivos = {{doceSegundos_, 0, 12}};
    if (conEdicion) {
        Superpuesto texto;
        texto.tipo = Superpuesto::Tipo::deTexto(QStringLiteral("Hola"));
        // An edit with one overlay but no pieces. The session fills in one piece for the whole
        // video, as it does with no edit, and must not drop the overlay along with the empty list.
        c.edicion = Creacion::Edicion{{}, {texto}, {}, AjustesVideo()};
    }
    sesion_->abrirCreacion(c);
    esperarCarga();
    QCOMPARE(describir(sesion_->estado()), QStringLiteral("listo"));
    QCOMPARE(sesion_->piezas().size(), 1);
    QCOMPARE(sesion_->piezas().first().fin, 12.0);
    QCOMPARE(sesion_->superpuestos().size(), superpuestos);
    QVERIFY(sesion_->musica().isEmpty());
    QCOMPARE(sesion_->ajustes(), AjustesVideo());
    // Ids of a reopened creation begin with the index of the file, even when there is just one; a
    // file opened directly has plain p1, p2.
    QCOMPARE(escribirPartes(sesion_->partes()), QStringLiteral("c0p1 0-5, c0p2 5-10, c0p3 10-12"));
}

void PruebaAbrir::reabrirFoto()
{
    const QString imagen = foto(QStringLiteral("guardada.png"), QSize(200, 100));
    Creacion c = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo::imagen, QStringLiteral("Guardada"));
    c.archivos = {{imagen, 0, 4}};
    sesion_->abrirCreacion(c);
    const QStringList estados = esperarCarga();
    // Reopening has its own second message, different from that of a photo opened for the first
    // time.
    QCOMPARE(estados, (QStringList{"Abriendo la imagen…", "Mirando la imagen…", "listo"}));
    // The session uses the path stored in the record as it is and does not copy the picture again.
    QCOMPARE(sesion_->url()->toLocalFile(), imagen);
    QCOMPARE(sesion_->duracion(), 4.0);
    QCOMPARE(reproductor_->reemplazos.last().segundos, 2.0);
    QCOMPARE(escribirPartes(sesion_->partes()), QStringLiteral("c0p1 0-4"));
    QCOMPARE(escribirTiemposDe(sesion_->miradas()), QStringLiteral("0 2"));
    QVERIFY(sesion_->niveles().isEmpty());
    // Only the picture is stored with the creation, so the clip has to be made again at each
    // opening. cleanup() checks that it goes with the session.
    QVERIFY(QFileInfo::exists(sesion_->rutaClipFoto()));
}

void PruebaAbrir::huella_data()
{
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("cambia");
    QTest::newRow("mover un texto") << "mover" << true;
    QTest::newRow("elegir un texto") << "elegir" << false;
    QTest::newRow("cambiar la entrada de una cancion") << "entrada" << true;
    QTest::newRow("cambiar la salida de una cancion") << "salida" << true;
    QTest::newRow("cambiar el archivo de una cancion") << "archivoCancion" << true;
    // The levels are worked out from the song's file and do not alter what is edited, so they stay
    // out of the fingerprint, as do the selection and the analysis of the video.
    QTest::newRow("los niveles de una cancion") << "nivelesCancion" << false;
    QTest::newRow("cortar una pieza") << "pieza" << true;
    // 0.0 and -0.0 are equal as numbers but differ in their bits, so a fingerprint taken from the
    // raw bytes would change when the edit has not.
    QTest::newRow("menos cero") << "menosCero" << false;
    QTest::newRow("cuadros por segundo") << "fps" << true;
    QTest::newRow("lado maximo") << "ladoMaximo" << true;
    QTest::newRow("analisis") << "analisis" << false;
}

void PruebaAbrir::huella()
{
    QFETCH(QString, cambio);
    QFETCH(bool, cambia);
    EdicionVideo::Pieza pieza;
    pieza.fin = 8;
    sesion_->ponerPiezas({pieza});
    Superpuesto texto;
    texto.tipo = Superpuesto::Tipo::deTexto(QStringLiteral("Hola"));
    sesion_->ponerSuperpuestos({texto});
    Musica cancion;
    cancion.url = QUrl::fromLocalFile(QStringLiteral("/musica/a.m4a"));
    cancion.duracion = 5;
    sesion_->ponerMusica({cancion});
    const size_t antes = sesion_->calcularHuella();
    // The same state has to give the same value twice; otherwise the rows that expect a change
    // would pass without one.
    QCOMPARE(sesion_->calcularHuella(), antes);

    // Each row needs a branch with its word. A word without one changes nothing, and a row that
    // expects no change would then pass without testing anything.
    if (cambio == QLatin1String("mover")) {
        texto.x = 0.7;
        sesion_->ponerSuperpuestos({texto});
    } else if (cambio == QLatin1String("elegir")) {
        // The overlay has been in place since before the first fingerprint, so the selection is
        // all that changes.
        sesion_->ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, texto.id});
    } else if (cambio == QLatin1String("entrada")) {
        cancion.entrada = 2;
        sesion_->ponerMusica({cancion});
    } else if (cambio == QLatin1String("salida")) {
        cancion.salida = 0.5;
        sesion_->ponerMusica({cancion});
    } else if (cambio == QLatin1String("archivoCancion")) {
        cancion.url = QUrl::fromLocalFile(QStringLiteral("/musica/b.m4a"));
        sesion_->ponerMusica({cancion});
    } else if (cambio == QLatin1String("nivelesCancion")) {
        cancion.niveles = {-20, -30};
        sesion_->ponerMusica({cancion});
    } else if (cambio == QLatin1String("pieza")) {
        pieza.fin = 7;
        sesion_->ponerPiezas({pieza});
    } else if (cambio == QLatin1String("menosCero")) {
        pieza.inicio = -0.0;
        sesion_->ponerPiezas({pieza});
    } else if (cambio == QLatin1String("fps")) {
        AjustesVideo a;
        a.fps = 24;
        sesion_->ponerAjustes(a);
    } else if (cambio == QLatin1String("ladoMaximo")) {
        AjustesVideo a;
        a.ladoMaximo = 1080;
        sesion_->ponerAjustes(a);
    } else if (cambio == QLatin1String("analisis")) {
        // Replaces levels, parts and thumbnails, all of them derived from the source, in one step:
        // none may count as an edit.
        sesion_->ponerNiveles({-10, -20});
        sesion_->ponerPartes(EdicionVideo::crearPartesFijas(8));
        sesion_->ponerMiniaturas({{0, QImage(4, 4, QImage::Format_RGB32)}});
    }
    // Both directions matter: an edit that is not noticed is as much a failure as a fingerprint
    // that changes for nothing.
    QCOMPARE(sesion_->calcularHuella() != antes, cambia);
}

// Opening another video stops the speech engine's run for the one before instead of waiting
// behind it; the words heard are the new video's.
void PruebaAbrir::otraAperturaDetieneLaVoz()
{
    // Makes the engine's run last until it is cancelled, so the first loading cannot end by
    // itself. If the second opening waited behind it, the test would run out of time.
    voz_->hastaCancelar = true;
    sesion_->abrir(QUrl::fromLocalFile(copiar(MedioPrueba::Variante::sencillo, QStringLiteral("larga.mp4"))));
    // Waits until the engine is really at work; opening the second video before that would not
    // show that a run in progress is stopped.
    QTRY_COMPARE_WITH_TIMEOUT(voz_->enCurso.load(), 1, 30000);
    // Changed before the second opening, so the run for the new video ends by itself with the
    // answer set below.
    voz_->hastaCancelar = false;
    voz_->respuestas[QStringLiteral("es-US")] = {{{QStringLiteral("hola"), 1, 1.4}}, 0.9};
    sesion_->abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::mono)));
    QCOMPARE(esperarCarga().last(), QStringLiteral("listo"));
    // The new loading can end before the cancelled run has returned, so its end is waited for
    // before the calls are counted.
    QTRY_COMPARE(voz_->enCurso.load(), 0);
    const QList<MotorVozFalso::Llamada> llamadas = voz_->llamadas();
    QCOMPARE(llamadas.size(), 2);
    // One of the two calls was cancelled. None would mean that the old run was left to finish, and
    // two that the new one was stopped as well.
    QCOMPARE(std::count_if(llamadas.cbegin(), llamadas.cend(), [](const auto& l) { return l.cancelada; }), 1);
    QCOMPARE(sesion_->voz(), (QList<EdicionVideo::Palabra>{{QStringLiteral("hola"), 1, 1.4}}));
    QCOMPARE(sesion_->url()->toLocalFile(), medioPrueba(MedioPrueba::Variante::mono));
}

// A video opened before the speech model existed is heard once the model lands, without being
// opened again; the next video uses it at once.
void PruebaAbrir::modeloQueLlegaSeOye()
{
    // An engine that hears only while a model is in the folder.
    struct ConModelo : MotorVozFalso {
        Transcripcion transcribir(const QString& archivo, const QString& locale, const std::atomic<bool>* cancelar) override
        {
            // Without a model it returns an empty transcription instead of failing, so the opening
            // succeeds and simply has no words.
            if (!MotorWhisper::buscarModelo())
                return {};
            return MotorVozFalso::transcribir(archivo, locale, cancelar);
        }
    };
    auto motor = std::make_shared<ConModelo>();
    motor->instalados = {QStringLiteral("es-US")};
    motor->respuestas[QStringLiteral("es-US")] = {{{QStringLiteral("hola"), 1, 1.4}, {QStringLiteral("mundo"), 1.5, 2}}, 0.9};
    // Replaces the engine that init() gave the session, and has to come before the opening, which
    // is when the engine is first asked.
    sesion_->ponerMotorVoz(motor);
    // The first half of the test depends on there being no model, so one left by an earlier run
    // has to go.
    QDir(MotorWhisper::carpetaModelos()).removeRecursively();
    ServicioFalso servicio;
    // Arbitrary bytes: the engine above only asks whether a model exists and does not read it.
    const QByteArray modelo(50'000, 'b');
    servicio.responder(QStringLiteral("GET"), QStringLiteral("/ggml-base.bin"),
                       [&modelo](const ServicioFalso::Peticion& p) { return ServicioFalso::archivo(p, modelo); });
    // Point the download at the local server and give the digest of the very bytes it serves, so
    // the test needs no network and the file passes the check of its content.
    qputenv("TAVRO_MODELO_VOZ_URL", servicio.url().toString().toUtf8() + "/ggml-base.bin");
    qputenv("TAVRO_MODELO_VOZ_SHA1", QCryptographicHash::hash(modelo, QCryptographicHash::Sha1).toHex());

    sesion_->abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)));
    QCOMPARE(esperarCarga().last(), QStringLiteral("listo"));
    QVERIFY(sesion_->voz().isEmpty());
    // Without words the whole sound counts as one pause, hence a single part of 8 seconds.
    QCOMPARE(escribirPartes(sesion_->partes()), QStringLiteral("p1 0-8"));

    // The download is shared by the whole process and the test does not tell the session about it;
    // the session has to notice the new model by itself.
    DescargaModelo::compartida().descargar();
    QTRY_COMPARE_WITH_TIMEOUT(sesion_->voz().size(), 2, 30000);
    // The words can arrive before the work that follows from them is over, so the parts are
    // compared only when the session is idle.
    QTRY_COMPARE(sesion_->trabajando(), std::nullopt);
    // The expected parts are worked out from the words the session now has, so the test does not
    // repeat the rules for splitting.
    const QList<EdicionVideo::Parte> esperadas = crearPartes(sesion_->voz(), 8);
    QCOMPARE(escribirPartes(sesion_->partes()), escribirPartes(esperadas));
    // Guards the comparison above: if the words made no difference to the parts, it would also
    // pass with the old ones.
    QVERIFY(escribirPartes(esperadas) != QStringLiteral("p1 0-8"));

    sesion_->abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::mono)));
    QCOMPARE(esperarCarga().last(), QStringLiteral("listo"));
    QCOMPARE(sesion_->voz().size(), 2);
    // Leaves no model behind, since the folder is not created anew for each test.
    QDir(MotorWhisper::carpetaModelos()).removeRecursively();
}

// Supplies main(), and the .moc file follows because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(PruebaAbrir)
#include "PruebaAbrir.moc"
