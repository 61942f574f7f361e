// The editor's background passes (the opening, a clip's analysis, the re-listening once a speech
// model lands, the frame analysis) while the user does not wait for them: the engines are held at
// a gate so the pass is still running when the user acts.

#include "SesionDePrueba.h"
#include "MotoresYSonidos.h"
#include "ReproductorFalso.h"
#include "creations/Creacion.h"
#include "creations/Galeria.h"
#include "design/ElegirArchivos.h"
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/ReglasPrueba.h"
#include "support/ServicioFalso.h"
#include "support/VozFalsa.h"
#include "video/analysis/CarpetaTemporal.h"
#include "video/analysis/EscritorAudio.h"
#include "video/analysis/Medio.h"
#include "video/analysis/MotorVision.h"
#include "video/editor/BotonPista.h"
#include "video/editor/LineaTiempo.h"
#include "video/requests/ReglasVideo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>

using Tipo = EdicionVideo::Paso::Tipo;
using LugarClip = EdicionVideo::LugarClip;

namespace {

// Where an engine's worker waits until the test lets it through; the test sees it arrive.
struct Puerta {
    QSemaphore llegadas;
    QSemaphore pases;
    std::atomic<bool> cerrada{true};

    void cruzar()
    {
        if (!cerrada)
            return;
        llegadas.release();
        pases.tryAcquire(1, 60000);
    }
    bool esperarLlegada()
    {
        return QTest::qWaitFor([this] { return llegadas.tryAcquire(); }, 60000);
    }
    void abrir()
    {
        cerrada = false;
        pases.release(1000);
    }
};

// Sees nobody; every frame waits at the gate while it is closed.
class VisionConPuerta : public MotorVision {
public:
    Puerta puerta;
    std::atomic<int> vistos{0};

    Observaciones observar(const QImage&) override
    {
        ++vistos;
        puerta.cruzar();
        return {};
    }
};

// A session with the engines of the tests: a speech engine that hears nothing unless told, and
// the vision engine given.
struct Sesion {
    RelojVirtual reloj;
    ReproductorFalso reproductor;
    std::shared_ptr<MotorVozFalso> voz = std::make_shared<MotorVozFalso>();
    std::unique_ptr<EdicionVideo> sesion = std::make_unique<EdicionVideo>(nullptr, &reloj);

    explicit Sesion(std::shared_ptr<MotorVision> vision = std::make_shared<MotorCiego>())
    {
        voz->instalados = {QStringLiteral("es-US")};
        sesion->ponerMotorVoz(voz);
        sesion->ponerIdiomasPreferidos([] { return QStringList{QStringLiteral("es-US")}; });
        sesion->ponerMotorVision(std::move(vision));
        sesion->ponerReproductor(&reproductor);
        sesion->ponerLlave(QStringLiteral("tv_llave"));
    }

    bool esperarCarga() const
    {
        return QTest::qWaitFor([this] { return sesion->estado().caso != EdicionVideo::Estado::Caso::cargando; }, 120000);
    }

    // A typed request; held ones run on the session's clock once what they wait for has landed.
    const EdicionVideo::Paso* pedir(const QString& texto, const QList<QUrl>& adjuntos = {})
    {
        const qsizetype antes = sesion->pasos().size();
        sesion->pedir(texto, adjuntos);
        const bool respondido = QTest::qWaitFor(
            [&] {
                reloj.avanzar(std::chrono::milliseconds(200));
                return sesion->pasos().size() > antes && sesion->pasos().last().tipo != Tipo::pensando;
            },
            60000);
        return respondido ? &sesion->pasos().last() : nullptr;
    }
};

} // namespace

class PruebaPasadas : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clipDuranteLaApertura();
    void reabrirSinElClipDeshecho();
    void pedidoMientrasSeAnalizaElClip_data();
    void pedidoMientrasSeAnalizaElClip();
    void reescuchaConClipNuevo();
    void modeloLlegaMientrasEntraUnClip();
    void pasadaDeEdicionReemplazada_data();
    void pasadaDeEdicionReemplazada();
    void analisisSeDetiene_data();
    void analisisSeDetiene();
    void sonidoLargoSeDetiene_data();
    void sonidoLargoSeDetiene();
    void respuestaTrasAbrirOtro_data();
    void respuestaTrasAbrirOtro();
    void silenciosSinSonido_data();
    void silenciosSinSonido();
    void imagenQueNoEsImagen();

private:
    QString archivo(const QString& nombre) const { return tmp_.filePath(nombre); }

    QTemporaryDir tmp_;
    std::unique_ptr<ServicioFalso> servicio_;
};

void PruebaPasadas::initTestCase()
{
    QVERIFY(tmp_.isValid());
    servicio_ = std::make_unique<ServicioFalso>();
    nombrarPasosConReglas();
    QVERIFY(QFile::copy(medioPrueba(MedioPrueba::Variante::sencillo), archivo(QStringLiteral("ocho.mp4"))));
    QVERIFY(QFile::copy(medioPrueba(MedioPrueba::Variante::dosSegundos), archivo(QStringLiteral("dos.mp4"))));
    QVERIFY(QFile::copy(medioPrueba(MedioPrueba::Variante::ochoMinutos), archivo(QStringLiteral("largo.mp4"))));
    QFile texto(archivo(QStringLiteral("logo.png")));
    QVERIFY(texto.open(QIODevice::WriteOnly));
    texto.write("esto no es una imagen\n");
}

void PruebaPasadas::init()
{
    servicio_->limpiar();
    ReglasVideo::compartida().ponerDatos(ReglasVideo::Datos::fabrica());
}

void PruebaPasadas::cleanup()
{
    ponerElector({});
    QThreadPool::globalInstance()->waitForDone();
}

// «+ Clip» pressed while the video is still being heard: the clip goes in once the opening has
// landed its own analysis, and keeps its spoken parts, loudness, thumbnails and looks.
void PruebaPasadas::clipDuranteLaApertura()
{
    Galeria galeria(archivo(QStringLiteral("creaciones-clip")));
    galeria.ponerDemoraSubida(std::chrono::hours(1));
    Sesion s;
    s.sesion->ponerGaleria(&galeria);
    Puerta puerta;
    s.voz->alTranscribir = [&puerta] { puerta.cruzar(); };
    QWidget ventana;
    auto* linea = new LineaTiempo(s.sesion.get(), 200, &ventana, &s.reloj);
    linea->setGeometry(0, 0, 1020, 330);
    ventana.resize(1020, 330);
    ventana.show();

    s.sesion->abrir(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))));
    QVERIFY(puerta.esperarLlegada());
    QCOMPARE(s.sesion->estado().mensaje, QStringLiteral("Escuchando lo que se dice…"));
    ponerElector([this](const PedidoArchivos&) { return QStringList{archivo(QStringLiteral("dos.mp4"))}; });
    BotonPista* clip = nullptr;
    for (BotonPista* b : linea->botones())
        if (b->nombre() == u"Clip")
            clip = b;
    QVERIFY(clip);
    QTest::mouseClick(clip, Qt::LeftButton, {}, clip->rect().center());
    puerta.abrir();

    QVERIFY(QTest::qWaitFor(
        [&] {
            return s.sesion->estado().caso == EdicionVideo::Estado::Caso::listo && s.sesion->fuentes().size() == 2
                && !s.sesion->trabajando();
        },
        120000));
    galeria.esperarArchivos();
    QCOMPARE(escribirPiezas(s.sesion->piezas()), QStringLiteral("0-8 8-10"));
    QCOMPARE(escribirPartes(s.sesion->partes()), QStringLiteral("p1 0-8, c1p1 8-10"));
    // The clip has no sound: silence after the first video's 80 values.
    QCOMPARE(s.sesion->niveles().size(), 80);
    QCOMPARE(escribirTiemposDe(s.sesion->miniaturas()), QStringLiteral("0 1 2 3 4 5 6 7 8 9"));
    QCOMPARE(s.sesion->miradas().size(), 20);
    QCOMPARE(s.sesion->miradas().last().t, 9.5);
    QCOMPARE(s.sesion->nombres(), QStringList{QStringLiteral("Añadir clip")});
}

// A clip added, then undone, then its file deleted: the creation still opens with every edit.
void PruebaPasadas::reabrirSinElClipDeshecho()
{
    Galeria galeria(archivo(QStringLiteral("creaciones-reabrir")));
    galeria.ponerDemoraSubida(std::chrono::hours(1));
    const QString equivocado = archivo(QStringLiteral("equivocado.mp4"));
    QVERIFY(QFile::copy(archivo(QStringLiteral("dos.mp4")), equivocado));
    QUuid id;
    {
        Sesion s;
        s.sesion->ponerGaleria(&galeria);
        s.sesion->abrir(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))));
        QVERIFY(s.esperarCarga());
        QVERIFY(esperar(s.sesion->agregarClip(QUrl::fromLocalFile(equivocado), LugarClip::final)));
        QVERIFY(s.sesion->deshacer());
        vaciarCola();
        s.sesion->quitarRango(6, 8);
        s.sesion->guardar();
        galeria.esperarArchivos();
        id = *s.sesion->creacionID();
    }
    QVERIFY(QFile::remove(equivocado));

    Sesion s;
    s.sesion->ponerGaleria(&galeria);
    const std::optional<Creacion> guardada = galeria.buscarCreacion(id);
    QVERIFY(guardada);
    s.sesion->abrirCreacion(*guardada);
    QVERIFY(s.esperarCarga());
    QCOMPARE(s.sesion->estado().caso, EdicionVideo::Estado::Caso::listo);
    QCOMPARE(s.sesion->fuentes().size(), 1);
    QCOMPARE(escribirPiezas(s.sesion->piezas()), QStringLiteral("0-6"));
}

void PruebaPasadas::pedidoMientrasSeAnalizaElClip_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("piezas");

    // A person in the first video's last two seconds, nobody in the clip: the stretch ends where
    // the first video does, not half a step before it nor at the clip's end.
    QTest::newRow("donde sale una persona") << "quita donde sale una persona" << "0-5.75 8-16";
    QTest::newRow("el final") << "quita el final" << "0-4 8-16";
}

// A request typed while an added clip is still being looked at waits for the clip's results and
// touches only what they say.
void PruebaPasadas::pedidoMientrasSeAnalizaElClip()
{
    QFETCH(QString, pedido);
    QFETCH(QString, piezas);

    auto vision = std::make_shared<VisionConPuerta>();
    Sesion s(vision);
    const MedioVideo medio = MedioVideo::sondear(archivo(QStringLiteral("ocho.mp4")));
    s.sesion->ponerFuentes({{medio, 0, 8}});
    s.sesion->ponerDuracion(8);
    s.sesion->ponerPiezas(leerPiezas(QStringLiteral("0-8")));
    s.sesion->ponerUrl(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))));
    s.sesion->ponerNiveles(QList<float>(80, -30.0f));
    s.sesion->ponerPartes({{"p1", 0, 4, "hola a todos", false}, {"p2", 4, 8, "adiós", false}});
    QList<Mirada> miradas;
    for (int i = 0; i < 16; ++i) {
        Mirada m;
        m.t = i * 0.5;
        m.personas = m.t >= 6 ? 1 : 0;
        miradas.append(m);
    }
    s.sesion->ponerMiradas(miradas);
    s.sesion->ponerEstado(EdicionVideo::Estado::listo());
    s.sesion->ponerVisible(true);

    QCoro::Task<bool> clip = s.sesion->agregarClip(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))), LugarClip::final);
    QVERIFY(vision->puerta.esperarLlegada());
    s.sesion->pedir(pedido, {});
    // Nothing is cut while the clip's frames are still being looked at.
    QCOMPARE(escribirPiezas(s.sesion->piezas()), QStringLiteral("0-8 8-16"));
    vision->puerta.abrir();
    QVERIFY(esperar(std::move(clip)));
    const bool respondido = QTest::qWaitFor(
        [&] {
            s.reloj.avanzar(std::chrono::milliseconds(200));
            return !s.sesion->pasos().isEmpty() && s.sesion->pasos().last().tipo != Tipo::pensando;
        },
        60000);
    QVERIFY(respondido);
    QCOMPARE(s.sesion->pasos().last().tipo, Tipo::hecho);
    QCOMPARE(escribirPiezas(s.sesion->piezas()), piezas);
}

// The speech model lands and the video is heard again; meanwhile a clip goes in and the user asks
// for the stumbles. The clip's parts stay, «Escuchando…» stays while the pass runs, and the request
// is told the words are still coming.
void PruebaPasadas::reescuchaConClipNuevo()
{
    Sesion s;
    Puerta puerta;
    std::atomic<int> llamadas{0};
    s.voz->alTranscribir = [&] {
        if (llamadas++ == 0)
            puerta.cruzar();
    };
    s.voz->respuestas.insert(QStringLiteral("es-US"),
                             {{{QStringLiteral("hola"), 1.0, 1.4}, {QStringLiteral("mundo"), 1.5, 2.0}}, 0.9});
    const MedioVideo medio = MedioVideo::sondear(archivo(QStringLiteral("ocho.mp4")));
    s.sesion->ponerFuentes({{medio, 0, 8}});
    s.sesion->ponerDuracion(8);
    s.sesion->ponerPiezas(leerPiezas(QStringLiteral("0-8")));
    s.sesion->ponerUrl(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))));
    s.sesion->ponerPartes({{"p1", 0, 8, {}, true}});
    s.sesion->ponerEstado(EdicionVideo::Estado::listo());
    s.sesion->ponerVisible(true);

    s.sesion->volverAEscuchar();
    QVERIFY(puerta.esperarLlegada());
    QCOMPARE(s.sesion->trabajando(), std::optional<QString>(QStringLiteral("Escuchando lo que se dice…")));

    const EdicionVideo::Paso* paso = s.pedir(QStringLiteral("quita donde me equivoqué"));
    QVERIFY(paso);
    QVERIFY2(paso->texto.startsWith(QStringLiteral("Todavía estoy escuchando el vídeo")), qPrintable(paso->texto));
    QCOMPARE(escribirPiezas(s.sesion->piezas()), QStringLiteral("0-8"));

    QVERIFY(esperar(s.sesion->agregarClip(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))), LugarClip::final)));
    QCOMPARE(s.sesion->trabajando(), std::optional<QString>(QStringLiteral("Escuchando lo que se dice…")));
    const QList<EdicionVideo::Parte> delClip = s.sesion->partes().mid(1);
    QVERIFY(!delClip.isEmpty());
    for (const EdicionVideo::Parte& p : delClip)
        QVERIFY(p.id.startsWith(u"c1p") && p.inicio >= 8);

    puerta.abrir();
    QTRY_COMPARE_WITH_TIMEOUT(s.sesion->trabajando(), std::nullopt, 60000);
    const QList<EdicionVideo::Parte> partes = s.sesion->partes();
    // The first video's parts come from its words now; the clip's are the ones it landed.
    QVERIFY(escribirPartes(partes) != escribirPartes({{"p1", 0, 8, {}, true}}));
    QVERIFY(partes.first().inicio == 0 && !partes.first().id.startsWith(u'c'));
    QCOMPARE(escribirPartes(partes.mid(partes.size() - delClip.size())), escribirPartes(delClip));
    for (const EdicionVideo::Parte& p : partes.mid(0, partes.size() - delClip.size()))
        QVERIFY(p.fin <= 8.001);
}

// The speech model lands while a clip is being added: the clip is heard with it, and the video
// before it, which has sound and no words yet, is heard again too; a stumble in each is removed.
void PruebaPasadas::modeloLlegaMientrasEntraUnClip()
{
    Sesion s;
    Puerta puerta;
    std::atomic<int> llamadas{0};
    s.voz->alTranscribir = [&] {
        if (llamadas++ == 0)
            puerta.cruzar();
    };
    // «hola hola» is a word said twice: a stumble.
    s.voz->respuestas.insert(QStringLiteral("es-US"), {{{QStringLiteral("hola"), 1.0, 1.4},
                                                        {QStringLiteral("hola"), 1.5, 1.9},
                                                        {QStringLiteral("mundo"), 2.0, 2.5}},
                                                       0.9});
    const MedioVideo medio = MedioVideo::sondear(archivo(QStringLiteral("ocho.mp4")));
    s.sesion->ponerFuentes({{medio, 0, 8}});
    s.sesion->ponerDuracion(8);
    s.sesion->ponerPiezas(leerPiezas(QStringLiteral("0-8")));
    s.sesion->ponerUrl(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))));
    // Opened without a model: fixed parts, no words.
    s.sesion->ponerPartes(EdicionVideo::crearPartesFijas(8));
    s.sesion->ponerEstado(EdicionVideo::Estado::listo());
    s.sesion->ponerVisible(true);

    QCoro::Task<bool> clip = s.sesion->agregarClip(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))), LugarClip::final);
    QVERIFY(puerta.esperarLlegada());
    s.sesion->volverAEscuchar();
    puerta.abrir();
    QVERIFY(esperar(std::move(clip)));
    const bool oido = QTest::qWaitFor(
        [&] {
            s.reloj.avanzar(std::chrono::milliseconds(200));
            return s.sesion->voz().size() == 6 && !s.sesion->trabajando();
        },
        30000);
    QVERIFY2(oido, qPrintable(QString::number(s.sesion->voz().size())));
    QCOMPARE(s.sesion->voz().first().inicio, 1.0);
    QCOMPARE(s.sesion->voz().last().inicio, 10.0);
    // Both sources' parts come from their words now.
    QVERIFY(s.sesion->partes().first().id == u"c0p1");
    QVERIFY(escribirPartes(s.sesion->partes()).contains(QStringLiteral("c1p")));

    const EdicionVideo::Paso* paso = s.pedir(QStringLiteral("quita donde me equivoqué"));
    QVERIFY(paso);
    QCOMPARE(paso->tipo, Tipo::hecho);
    // The first video's stumble is gone too, not only the clip's.
    const QString piezas = escribirPiezas(s.sesion->piezas());
    QVERIFY2(piezas.startsWith(QStringLiteral("0-1 ")), qPrintable(piezas));
    QVERIFY(s.sesion->deshacer());
    vaciarCola();
    QCOMPARE(escribirPiezas(s.sesion->piezas()), QStringLiteral("0-8 8-16"));
}

void PruebaPasadas::pasadaDeEdicionReemplazada_data()
{
    QTest::addColumn<bool>("reescucha");
    QTest::newRow("un clip que se escucha") << false;
    QTest::newRow("el vídeo que se vuelve a escuchar") << true;
}

// Another video opened in the tab while the old edit's pass is held in the speech engine: the new
// one shows no label of the old pass, its requests are not held by it, and the old pass, once let
// through, leaves nothing in the new edit.
void PruebaPasadas::pasadaDeEdicionReemplazada()
{
    QFETCH(bool, reescucha);
    Sesion s;
    s.sesion->abrir(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))));
    QVERIFY(s.esperarCarga());
    QCOMPARE(s.sesion->estado().caso, EdicionVideo::Estado::Caso::listo);
    Puerta puerta;
    s.voz->alTranscribir = [&puerta] { puerta.cruzar(); };
    s.voz->respuestas.insert(QStringLiteral("es-US"), {{{QStringLiteral("viejo"), 1.0, 1.4}}, 0.9});

    std::optional<QCoro::Task<bool>> clip;
    if (reescucha) {
        s.sesion->volverAEscuchar();
    } else {
        clip.emplace(s.sesion->agregarClip(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))), LugarClip::final));
    }
    QVERIFY(puerta.esperarLlegada());
    QVERIFY(s.sesion->trabajando());

    s.sesion->abrir(QUrl::fromLocalFile(archivo(QStringLiteral("dos.mp4"))));
    QVERIFY(s.esperarCarga());
    QCOMPARE(s.sesion->estado().caso, EdicionVideo::Estado::Caso::listo);
    QCOMPARE(s.sesion->trabajando(), std::nullopt);
    // Not held for the old pass: the step is there at once and the cut is made.
    s.sesion->pedir(QStringLiteral("quita del 0:01 al 0:02"), {});
    QCOMPARE(s.sesion->pasos().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(s.sesion->pasos().last().tipo != Tipo::pensando, 20000);
    QCOMPARE(s.sesion->pasos().last().texto, QStringLiteral("Quité 0:01–0:02."));
    QCOMPARE(escribirPiezas(s.sesion->piezas()), QStringLiteral("0-1"));

    puerta.abrir();
    if (clip)
        QVERIFY(!esperar(std::move(*clip)));
    QThreadPool::globalInstance()->waitForDone();
    vaciarCola();
    QCOMPARE(s.sesion->trabajando(), std::nullopt);
    QVERIFY(s.sesion->voz().isEmpty());
    QCOMPARE(s.sesion->fuentes().size(), 1);
    QCOMPARE(escribirPartes(s.sesion->partes()), QStringLiteral("p1 0-2"));
    // The old edit's engine run was told to stop.
    const QList<MotorVozFalso::Llamada> llamadas = s.voz->llamadas();
    QVERIFY(!llamadas.isEmpty());
    QVERIFY(llamadas.last().cancelada);
}

void PruebaPasadas::analisisSeDetiene_data()
{
    QTest::addColumn<bool>("cerrar");
    QTest::newRow("se cierra la pestaña") << true;
    QTest::newRow("se abre otro vídeo en la pestaña") << false;
}

// The frame analysis of an edit that is gone stops at the next frame of each reader instead of
// running on the shared workers to its end.
void PruebaPasadas::analisisSeDetiene()
{
    QFETCH(bool, cerrar);
    auto vision = std::make_shared<VisionConPuerta>();
    auto s = std::make_unique<Sesion>(vision);
    s->sesion->abrir(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))));
    QVERIFY(vision->puerta.esperarLlegada());
    if (cerrar) {
        s->sesion.reset();
    } else {
        s->sesion->ponerMotorVision(std::make_shared<MotorCiego>());
        s->sesion->abrir(QUrl::fromLocalFile(archivo(QStringLiteral("dos.mp4"))));
    }
    vision->puerta.abrir();
    if (!cerrar)
        QVERIFY(s->esperarCarga());
    QThreadPool::globalInstance()->waitForDone();
    // Each reader finishes the frame it holds; none reads another of the 16.
    QVERIFY2(vision->vistos <= std::clamp(QThread::idealThreadCount(), 1, 4), qPrintable(QString::number(vision->vistos)));
    if (!cerrar)
        QCOMPARE(s->sesion->miradas().size(), 4);
}

void PruebaPasadas::sonidoLargoSeDetiene_data()
{
    QTest::addColumn<bool>("comoClip");
    QTest::addColumn<bool>("cerrar");
    QTest::newRow("vídeo largo, se abre otro") << false << false;
    QTest::newRow("clip largo, se abre otro") << true << false;
    QTest::newRow("vídeo largo, se cierra la pestaña") << false << true;
    QTest::newRow("clip largo, se cierra la pestaña") << true << true;
}

// An eight-minute sound still being written for the speech engine when another video is opened in
// the tab, or the tab closes: the writer stops at its next chunk and its file goes, the new video
// shows nothing of the old pass and its requests do not wait for it. The writer is held at a gate
// after its first chunk, so the tab changes while the file is surely half written.
void PruebaPasadas::sonidoLargoSeDetiene()
{
    QFETCH(bool, comoClip);
    QFETCH(bool, cerrar);
    // The speech sound of this test alone, in a folder of its own.
    const QString temporal = archivo(QStringLiteral("temporal-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    QVERIFY(QDir().mkpath(temporal));
    const QByteArray antes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporal));
    const auto restaurar = qScopeGuard([&antes] { qputenv("TMPDIR", antes); });
    const auto sonidos = [] {
        return QDir(carpetaTemporal()).entryInfoList({QStringLiteral("tavro-audio-*.m4a")}, QDir::Files);
    };

    // Chunks of the long sound written once the gate opened.
    Puerta puerta;
    std::atomic<int> trasLaPuerta{0};
    const QString largo = archivo(QStringLiteral("largo.mp4"));
    EscritorAudio::fijarTrasTrozo([&puerta, &trasLaPuerta, largo](const QString& origen) {
        if (origen != largo)
            return;
        if (!puerta.cerrada)
            ++trasLaPuerta;
        puerta.cruzar();
    });
    // Whatever fails below, no writer is left waiting on this test's gate.
    const auto soltar = qScopeGuard([&puerta] {
        puerta.abrir();
        QThreadPool::globalInstance()->waitForDone();
        EscritorAudio::fijarTrasTrozo({});
    });

    auto s = std::make_unique<Sesion>();
    std::optional<QCoro::Task<bool>> clip;
    if (comoClip) {
        s->sesion->abrir(QUrl::fromLocalFile(archivo(QStringLiteral("dos.mp4"))));
        QVERIFY(s->esperarCarga());
        clip.emplace(s->sesion->agregarClip(QUrl::fromLocalFile(largo), LugarClip::final));
    } else {
        s->sesion->abrir(QUrl::fromLocalFile(largo));
    }
    // The writer has begun the eight minutes of sound and waits after its first chunk.
    QVERIFY(puerta.esperarLlegada());
    QCOMPARE(sonidos().size(), 1);
    const QString sonido = sonidos().first().absoluteFilePath();

    // What the tab shows from here on.
    QStringList vistos;
    if (!cerrar) {
        const auto anotar = [&] {
            vistos << s->sesion->estado().mensaje << s->sesion->trabajando().value_or(QString());
        };
        connect(s->sesion.get(), &EdicionVideo::estadoCambio, this, anotar);
        connect(s->sesion.get(), &EdicionVideo::trabajandoCambio, this, anotar);
        s->sesion->abrir(QUrl::fromLocalFile(archivo(QStringLiteral("dos.mp4"))));
    } else {
        s->sesion.reset();
    }
    puerta.abrir();
    // The file stops growing and goes: not one chunk more is written.
    qint64 mayor = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            mayor = std::max(mayor, QFileInfo(sonido).size());
            return !QFileInfo::exists(sonido);
        },
        60000));
    // The file goes only once its writer has let go of it.
    QCOMPARE(trasLaPuerta.load(), 0);
    // Eight minutes at 48 kb/s are near 2.9 MB.
    QVERIFY2(mayor < 1'000'000, qPrintable(QString::number(mayor)));
    if (cerrar) {
        if (clip)
            QVERIFY(!esperar(std::move(*clip)));
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(sonidos().isEmpty());
        return;
    }

    QVERIFY(s->esperarCarga());
    QCOMPARE(s->sesion->estado().caso, EdicionVideo::Estado::Caso::listo);
    QCOMPARE(s->sesion->trabajando(), std::nullopt);
    s->sesion->pedir(QStringLiteral("quita del 0:01 al 0:02"), {});
    QTRY_VERIFY_WITH_TIMEOUT(s->sesion->pasos().last().tipo != Tipo::pensando, 20000);
    QCOMPARE(s->sesion->pasos().last().texto, QStringLiteral("Quité 0:01–0:02."));
    if (clip)
        QVERIFY(!esperar(std::move(*clip)));
    QThreadPool::globalInstance()->waitForDone();
    vaciarCola();
    QVERIFY(sonidos().isEmpty());
    for (const QString& visto : std::as_const(vistos))
        QVERIFY2(!visto.contains(QStringLiteral("largo")), qPrintable(visto));
    QCOMPARE(s->sesion->fuentes().size(), 1);
    QCOMPARE(escribirPiezas(s->sesion->piezas()), QStringLiteral("0-1"));
}

void PruebaPasadas::respuestaTrasAbrirOtro_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("clave");  // empty: the service is sure, and its reply comes after the opening
    QTest::newRow("qué mitad dejo") << "recorta a la mitad" << "1";
    QTest::newRow("dónde lo divido") << "divide antes de que salude" << "mitad";
    QTest::newRow("qué pongo detrás") << "quita el fondo" << "blanco";
    QTest::newRow("qué quieres hacer") << "arréglalo" << "deshacer";
    QTest::newRow("deshacer seguro y tardío") << "arréglalo" << "";
}

// A question of the video that was open, answered once another video was opened in the tab and cut
// there, or a reply to it that lands then, does nothing to the new video.
void PruebaPasadas::respuestaTrasAbrirOtro()
{
    QFETCH(QString, pedido);
    QFETCH(QString, clave);
    const bool tardia = clave.isEmpty();
    servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [tardia](const ServicioFalso::Peticion&) {
        return ServicioFalso::texto(tardia ? decision({{"deshacer", 0.9}, {"quitar", 0.05}}, 0.95)
                                           : decision({{"deshacer", 0.5}, {"quitar", 0.3}}, 0.3),
                                    200, "application/json");
    });
    Sesion s;
    s.sesion->abrir(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))));
    QVERIFY(s.esperarCarga());
    QVERIFY(s.pedir(QStringLiteral("quita del 0:01 al 0:02")));
    std::function<void(const QString&)> alElegir;
    if (tardia) {
        servicio_->retenerCuerpos(0);
        s.sesion->pedir(pedido, {});
        QVERIFY(QTest::qWaitFor(
            [&] {
                s.reloj.avanzar(std::chrono::milliseconds(200));
                return servicio_->peticiones(QStringLiteral("POST"), QStringLiteral("/v1/decide")).size() == 1;
            },
            20000));
    } else {
        const EdicionVideo::Paso* paso = s.pedir(pedido);
        QVERIFY(paso);
        QCOMPARE(paso->tipo, Tipo::pregunta);
        alElegir = paso->alElegir;
    }

    s.sesion->abrir(QUrl::fromLocalFile(archivo(QStringLiteral("dos.mp4"))));
    QVERIFY(s.esperarCarga());
    QCOMPARE(s.sesion->estado().caso, EdicionVideo::Estado::Caso::listo);
    const EdicionVideo::Paso* corte = s.pedir(QStringLiteral("quita del 0:01 al 0:02"));
    QVERIFY(corte);
    QCOMPARE(corte->tipo, Tipo::hecho);
    if (alElegir) {
        alElegir(clave);
    } else {
        servicio_->retenerCuerpos(std::nullopt);
        servicio_->soltarCuerpos();
    }
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 10; ++i) {
        s.reloj.avanzar(std::chrono::milliseconds(200));
        vaciarCola();
    }
    QCOMPARE(s.sesion->pasos().size(), 1);
    QCOMPARE(s.sesion->pasos().first().tipo, Tipo::hecho);
    QCOMPARE(s.sesion->historial().size(), 1);
    QCOMPARE(escribirPiezas(s.sesion->piezas()), QStringLiteral("0-1"));
    QVERIFY(!s.sesion->piezas().first().recorte);
}

void PruebaPasadas::silenciosSinSonido_data()
{
    QTest::addColumn<bool>("clipConSonido");
    QTest::addColumn<QString>("respuesta");
    QTest::newRow("sin sonido") << false << "Este vídeo no tiene sonido, así que no hay silencios que quitar.";
    QTest::newRow("y un clip con sonido") << true
                                          << "No hay silencios: en todo el vídeo se oye algo (el sonido nunca baja de -30 "
                                             "dB). Si quieres quitar donde nadie habla, pide «quita donde nadie habla».";
}

// A video without sound has no silences; a clip with sound after it does not make it silent.
void PruebaPasadas::silenciosSinSonido()
{
    QFETCH(bool, clipConSonido);
    QFETCH(QString, respuesta);
    Sesion s;
    QList<ComposicionVideo::Fuente> fuentes = crearFuentes({20});
    QList<float> niveles;
    QString piezas = QStringLiteral("0-20");
    if (clipConSonido) {
        fuentes = crearFuentes({20, 8});
        fuentes[1].medio.tieneAudio = true;
        niveles = QList<float>(200, -100.0f) + QList<float>(80, -30.0f);
        piezas = QStringLiteral("0-20 20-28");
    }
    s.sesion->ponerFuentes(fuentes);
    s.sesion->ponerDuracion(fuentes.last().desde + fuentes.last().duracion);
    s.sesion->ponerPiezas(leerPiezas(piezas));
    s.sesion->ponerNiveles(niveles);
    s.sesion->ponerUrl(QUrl::fromLocalFile(QStringLiteral("/videos/mudo.mp4")));
    s.sesion->ponerEstado(EdicionVideo::Estado::listo());
    s.sesion->ponerVisible(true);
    const EdicionVideo::Paso* paso = s.pedir(QStringLiteral("quita los silencios"));
    QVERIFY(paso);
    QCOMPARE(paso->tipo, Tipo::nada);
    QCOMPARE(paso->texto, respuesta);
    QCOMPARE(escribirPiezas(s.sesion->piezas()), piezas);
}

// A file that is no picture, attached to «pon esta imagen», is said to be so and adds nothing.
void PruebaPasadas::imagenQueNoEsImagen()
{
    Sesion s;
    s.sesion->ponerFuentes(crearFuentes({20}));
    s.sesion->ponerDuracion(20);
    s.sesion->ponerPiezas(leerPiezas(QStringLiteral("0-20")));
    s.sesion->ponerUrl(QUrl::fromLocalFile(QStringLiteral("/videos/playa.mp4")));
    s.sesion->ponerEstado(EdicionVideo::Estado::listo());
    s.sesion->ponerVisible(true);
    const EdicionVideo::Paso* paso =
        s.pedir(QStringLiteral("pon esta imagen"), {QUrl::fromLocalFile(archivo(QStringLiteral("logo.png")))});
    QVERIFY(paso);
    QCOMPARE(paso->tipo, Tipo::nada);
    QCOMPARE(paso->texto, QStringLiteral("No pude leer «logo.png»: no parece una imagen."));
    QVERIFY(s.sesion->superpuestos().isEmpty());
    QVERIFY(s.sesion->historial().isEmpty());
}

QTEST_MAIN(PruebaPasadas)
#include "PruebaPasadas.moc"
