/*
 * Checks ComposicionVideo::construir with Qt Test, from hand-written edits to the tracks,
 * instructions and volumes they must give. The data tables supply sources, pieces, songs, settings
 * and zones; construirYa waits for the Resultado, and the slots compare it with expected values
 * through iguales and cerca, while verificarCoherencia checks the rules that hold for whole
 * results. In the expectations, pieces alternate between video tracks 1 and 2 with their sound on
 * 3 and 4, and background videos and songs come from 5 on. Those last two name real files, so
 * initTestCase has to prepare the temporary folder before url() is of use.
 */
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/Piezas.h"
#include "video/analysis/Medio.h"
#include "video/model/AjustesVideo.h"
#include "video/model/ColorTramo.h"
#include "video/model/EdicionVideoTipos.h"
#include "video/model/Geometria.h"
#include "video/model/Musica.h"
#include "video/model/Recorte.h"
#include "video/model/Transicion.h"
#include "video/render/Composicion.h"
#include "video/render/ComposicionVideo.h"
#include "video/render/ConstruirComposicion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

using ComposicionVideo::Fuente;
using ComposicionVideo::InstruccionTavro;
using ComposicionVideo::ParametrosAudio;
using ComposicionVideo::Pista;
using ComposicionVideo::RampaVolumen;
using ComposicionVideo::Resultado;
using ComposicionVideo::Tramo;
using ComposicionVideo::Zona;
using Pieza = EdicionVideoTipos::Pieza;
using Rampas = QList<RampaVolumen>;
using Tramos = QList<std::pair<double, double>>;  // start and length on the timeline

namespace {

// What a background video or a song names: test media, or something that must be left out.
enum class Archivo { dosSegundos, unCuadro, girado, sencillo, soloSonido, sinSonido, tuberia, carpeta, dispositivo, remoto, inexistente, texto };

// One layer an instruction must have: the piece it shows, its opacity from start to end, and
// its shift in output widths after the piece's own placement.
struct CapaEsperada {
    // Index into the row's list of pieces. Its parity also gives the expected track, so piece 2
    // must be on the same track as piece 0.
    int k = 0;
    float opacidadInicio = 1;
    float opacidadFin = 1;
    // Counted in whole output widths: 1 is one width to the right, -1 one width to the left. With
    // a 1920 px output, -1 becomes a shift of -1920 px.
    int desplazamientoInicio = 0;
    int desplazamientoFin = 0;
};

// Both times are positions on the timeline; the obtained instruction holds a start and a duration,
// so fin is compared with their sum.
struct InstruccionEsperada {
    double inicio = 0;
    double fin = 0;
    QList<CapaEsperada> capas;  // bottom first
    // The default lets rows without zones leave this out. The lists are compared whole, so the
    // zones must be written in the order in which they were passed to the build.
    QList<Geometria::Rect> zonas = {};
};

} // namespace

// These let the table columns carry the types through QVariant. The macro specialises a template
// and has to stand at global scope, which is why the unnamed namespace closes before it and opens
// again after.
Q_DECLARE_METATYPE(Archivo)
Q_DECLARE_METATYPE(Fuente)
Q_DECLARE_METATYPE(Pista)
Q_DECLARE_METATYPE(ParametrosAudio)
Q_DECLARE_METATYPE(RampaVolumen)
Q_DECLARE_METATYPE(InstruccionEsperada)
Q_DECLARE_METATYPE(AjustesVideo)
Q_DECLARE_METATYPE(AjustesVideo::Fondo)
Q_DECLARE_METATYPE(Zona)
Q_DECLARE_METATYPE(ComposicionVideo::Falla::Motivo)

namespace {

// Far below one step of the time grid (1/600 s, about 0.0017 s), so a time that is a single step
// off fails, while rounding in doubles passes.
constexpr double tolerancia = 1e-6;
const QString rutaA = QStringLiteral("/medios/a.mp4");
const QString rutaB = QStringLiteral("/medios/b.mp4");
// The usual natural and shown size of the hand-made clips; the expected sizes in tamano_data are
// worked out from it.
const QSize hd(1920, 1080);

// The comparison is strict and false when either value is NaN, so a NaN in a result fails instead
// of slipping through.
bool cerca(double a, double b, double margen = tolerancia)
{
    return std::fabs(a - b) < margen;
}

// Compares the six affine elements, which are the ones that moving, turning, scaling and mirroring
// change.
bool cerca(const QTransform& a, const QTransform& b)
{
    return cerca(a.m11(), b.m11()) && cerca(a.m12(), b.m12()) && cerca(a.m21(), b.m21()) && cerca(a.m22(), b.m22())
           && cerca(a.dx(), b.dx()) && cerca(a.dy(), b.dy());
}

// A probed clip made by hand: no file is read for the pieces' own footage.
Fuente fuente(const QString& ruta, double desde, double duracion, bool sonido = true, QSize natural = hd,
              QTransform giro = {}, QSize mostrado = hd)
{
    MedioVideo m;
    m.ruta = ruta;
    m.duracion = duracion;
    m.cuadrosPorSegundo = 30;
    m.tamanoNatural = natural;
    m.transformacionPreferida = giro;
    m.tamanoMostrado = mostrado;
    m.tieneVideo = true;
    m.tieneAudio = sonido;
    // desde places the clip on the joined time of all the sources, which is the time the pieces
    // are cut in. fuente(rutaB, 12, 10) covers 12 to 22, so a piece starting at 14 would read the
    // file from second 2.
    return {m, desde, duracion};
}

// Keeps the path, the 10 s length and the sound, so the lack of video is the one thing a build can
// object to.
Fuente sinVideo(const QString& ruta)
{
    Fuente f = fuente(ruta, 0, 10);
    f.medio.tieneVideo = false;
    f.medio.tamanoNatural = {};
    f.medio.tamanoMostrado = {};
    return f;
}


// Takes the piece by value and returns the changed copy, as the helpers below do. Calls can
// therefore be nested, and a piece shared by several rows stays as it was.
Pieza conVelocidad(Pieza p, double velocidad)
{
    p.velocidad = velocidad;
    return p;
}

Pieza conOpacidad(Pieza p, double opacidad)
{
    p.opacidad = opacidad;
    return p;
}

// Volume and mute are set apart from each other: a muted piece may still carry a volume of 0.8,
// and the expected sound is then 0.
Pieza conSonido(Pieza p, double volumen, bool mudo = false)
{
    p.volumen = volumen;
    p.mudo = mudo;
    return p;
}

// Replaces the whole geometry, so anything set on it earlier is lost.
Pieza conGeometria(Pieza p, Geometria g)
{
    p.geometria = g;
    return p;
}

// Without detras the cut-out holds a default-built background. Having a cut-out at all is what the
// compositor row for it depends on, not what lies behind.
Pieza conRecorte(Pieza p, Recorte::Detras detras = {})
{
    Recorte r;
    r.detras = std::move(detras);
    p.recorte = r;
    return p;
}

Pieza conColor(Pieza p, ColorTramo c)
{
    p.color = c;
    return p;
}

// giro counts quarter turns, and recorte is given in fractions of the picture once it is turned:
// 1920 x 1080 with giro 1 and a crop of 0.5 by 0.25 leaves 540 x 480.
Geometria geometria(int giro, std::optional<Geometria::Rect> recorte = {})
{
    Geometria g;
    g.giro = giro;
    g.recorte = recorte;
    return g;
}

// Tracks are built in one place so that the field order of Pista (id, type, stretches) matters
// here and not in the tables.
Pista pista(qint32 id, Pista::Tipo tipo, QList<Tramo> tramos)
{
    return {id, tipo, std::move(tramos)};
}

Pista video(qint32 id, QList<Tramo> tramos)
{
    return pista(id, Pista::Tipo::video, std::move(tramos));
}

Pista audio(qint32 id, QList<Tramo> tramos)
{
    return pista(id, Pista::Tipo::audio, std::move(tramos));
}

// The same footage on the video and the sound track of one parity.
QList<Pista> conSuSonido(const QList<Pista>& videos)
{
    // All the video tracks go first and then their sound, because iguales pairs tracks by
    // position: videos 1 and 2 give 1, 2, 3, 4, and video 1 alone gives 1, 3.
    QList<Pista> pistas = videos;
    for (const Pista& v : videos)
        pistas << audio(v.id + 2, v.tramos);
    return pistas;
}

// Waits for the task and hands back its result, with defaults for what a test does not care about.
// Tests that expect a failure call construir themselves and go through fallaDe.
Resultado construirYa(QList<Fuente> fuentes, QList<Pieza> piezas, QList<Musica> musica = {}, AjustesVideo ajustes = {},
                    QList<Zona> zonas = {})
{
    return esperar(ComposicionVideo::construir(std::move(fuentes), std::move(piezas), std::move(musica), ajustes, std::move(zonas)));
}

// Ten significant digits, since the usual six could print two times alike that differ by more than
// the tolerance. The text gives the length before the start, the reverse of the order in which the
// tables write a Tramo.
QString texto(const Tramo& t)
{
    return QStringLiteral("{%1, %2 s en %3 desde %4, %5 s de fuente}")
        .arg(t.ruta).arg(t.largo, 0, 'g', 10).arg(t.inicio, 0, 'g', 10).arg(t.desde, 0, 'g', 10).arg(t.largoFuente, 0, 'g', 10);
}

QString texto(const QList<Pista>& pistas)
{
    QStringList partes;
    for (const Pista& p : pistas) {
        QStringList tramos;
        for (const Tramo& t : p.tramos)
            tramos << texto(t);
        partes << QStringLiteral("%1 %2: [%3]").arg(p.tipo == Pista::Tipo::video ? u"vídeo" : u"sonido").arg(p.id).arg(tramos.join(u", "));
    }
    return partes.join(u"; ");
}

// Each ramp reads start+duration: from→to, in the same order as the rows write it, so a failure
// message can be set beside its row.
QString texto(const QList<ParametrosAudio>& lista)
{
    QStringList partes;
    for (const ParametrosAudio& p : lista) {
        QStringList rampas;
        for (const RampaVolumen& r : p.rampas)
            rampas << QStringLiteral("%1+%2: %3→%4").arg(r.inicio, 0, 'g', 10).arg(r.duracion, 0, 'g', 10).arg(r.desde).arg(r.hasta);
        partes << QStringLiteral("pista %1: [%2]").arg(p.pista).arg(rampas.join(u", "));
    }
    return partes.join(u"; ");
}

// The path must be the same text; the four times may differ by less than the margin.
bool iguales(const Tramo& a, const Tramo& b, double margen = tolerancia)
{
    return a.ruta == b.ruta && cerca(a.inicio, b.inicio, margen) && cerca(a.largo, b.largo, margen) && cerca(a.desde, b.desde, margen)
           && cerca(a.largoFuente, b.largoFuente, margen);
}

// Tracks and stretches are paired by position, so a right set of tracks in another order does not
// count as equal.
bool iguales(const QList<Pista>& a, const QList<Pista>& b, double margen = tolerancia)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].tipo != b[i].tipo || a[i].tramos.size() != b[i].tramos.size())
            return false;
        for (qsizetype j = 0; j < a[i].tramos.size(); ++j)
            if (!iguales(a[i].tramos[j], b[i].tramos[j], margen))
                return false;
    }
    return true;
}

// Ramps are paired by position once their counts agree, so an additional ramp fails even when it
// would not change what is heard.
bool iguales(const QList<ParametrosAudio>& a, const QList<ParametrosAudio>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].pista != b[i].pista || a[i].rampas.size() != b[i].rampas.size())
            return false;
        for (qsizetype j = 0; j < a[i].rampas.size(); ++j) {
            // Callers pass the obtained list first and the expected one second. x is therefore the
            // result and y the expectation, and y alone decides below whether the starting volume
            // is compared.
            const RampaVolumen& x = a[i].rampas[j];
            const RampaVolumen& y = b[i].rampas[j];
            if (!cerca(x.inicio, y.inicio) || !cerca(x.duracion, y.duracion) || !cerca(x.hasta, y.hasta))
                return false;
            // Where the volume is only set, where it came from means nothing.
            if (y.duracion > 0 && !cerca(x.desde, y.desde))
                return false;
        }
    }
    return true;
}

// A time is on the grid when t * 600 is a whole number, give or take a millionth of a step for
// rounding. 0.01 s is 6 steps and passes; 2.0005 s is 1200.3 steps and does not.
bool enRejilla(double t)
{
    return std::fabs(t * 600 - std::round(t * 600)) < 1e-6;
}

// What holds for every result: unique track ids, no empty track, every time on the 1/600 s grid,
// volumes only for tracks that are there, and every layer's frames on a video track that is there.
void verificarCoherencia(const Resultado& r)
{
    // The checks return from this function and not from the slot that called it: after a failure
    // here the test is marked as failed, but the slot carries on.
    QList<qint32> ids;
    for (const Pista& p : r.composicion.pistas) {
        QVERIFY2(!ids.contains(p.id), qPrintable(texto(r.composicion.pistas)));
        ids << p.id;
        QVERIFY2(!p.tramos.isEmpty(), qPrintable(texto(r.composicion.pistas)));
        for (const Tramo& t : p.tramos)
            QVERIFY2(enRejilla(t.inicio) && enRejilla(t.largo) && enRejilla(t.desde) && enRejilla(t.largoFuente), qPrintable(texto(t)));
    }
    for (const ParametrosAudio& a : r.audio) {
        // A null pointer means that no track has this id, so it is tested before the type is read.
        const Pista* p = r.composicion.pista(a.pista);
        QVERIFY2(p && p->tipo == Pista::Tipo::audio, qPrintable(texto(r.audio)));
        for (const RampaVolumen& v : a.rampas)
            QVERIFY2(enRejilla(v.inicio) && enRejilla(v.duracion), qPrintable(texto(r.audio)));
    }
    for (const InstruccionTavro& i : r.video.instrucciones) {
        // Start and end are both checked, so neighbouring instructions have grid points to meet
        // on.
        QVERIFY(enRejilla(i.inicio) && enRejilla(i.inicio + i.duracion));
        for (qint32 id : i.pistasNecesarias()) {
            const Pista* p = r.composicion.pista(id);
            QVERIFY2(p && p->tipo == Pista::Tipo::video, qPrintable(QStringLiteral("pista %1 en %2").arg(id).arg(i.inicio)));
        }
    }
}

// Gives a list of one, so a call can be passed as the whole music argument or joined to others
// with <<. The default volume of 0.6 is the level that the ramps in canciones_data rise to and
// fall from.
QList<Musica> cancion(const QUrl& url, double inicio, double duracion, double desde = 0, double entrada = 1, double salida = 1.5,
                      double volumen = 0.6)
{
    Musica m;
    m.url = url;
    m.inicio = inicio;
    m.duracion = duracion;
    m.desde = desde;
    m.entrada = entrada;
    m.salida = salida;
    m.volumen = volumen;
    return {m};
}

} // namespace

// Qt Test runs the private slots, and for a slot with a matching _data slot it fills the table
// first and then calls the test once per row. The temporary folder belongs to the object, so the
// prepared files last through all the tests.
class PruebaConstruir : public QObject {
    Q_OBJECT

    QTemporaryDir carpeta;

    QString enCarpeta(const char* nombre) const { return carpeta.filePath(QString::fromUtf8(nombre)); }

    QUrl url(Archivo archivo) const
    {
        // There is no default label, so a compiler that warns about switches can point out an
        // Archivo added without a case here.
        switch (archivo) {
        case Archivo::dosSegundos: return QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::dosSegundos));
        case Archivo::unCuadro: return QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::unCuadro));
        case Archivo::girado: return QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::girado));
        case Archivo::sencillo: return QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo));
        case Archivo::soloSonido: return QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::soloSonido));
        case Archivo::sinSonido: return QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::ntsc));
        // The pipe, the folder and the text file all have names ending in .mp4, so the name alone
        // cannot tell them from a video.
        case Archivo::tuberia: return QUrl::fromLocalFile(enCarpeta("tuberia.mp4"));
        case Archivo::carpeta: return QUrl::fromLocalFile(enCarpeta("carpeta.mp4"));
        // Exists and can be opened, but it is a device whose reading never comes to an end, so
        // nothing may try to read it through.
        case Archivo::dispositivo: return QUrl::fromLocalFile(QStringLiteral("/dev/zero"));
        case Archivo::remoto: return QUrl(QStringLiteral("https://nube.ejemplo/compartido/fondo.mp4"));
        // initTestCase does not create this name, so the path leads nowhere inside a folder that
        // does exist.
        case Archivo::inexistente: return QUrl::fromLocalFile(enCarpeta("falta.mp4"));
        case Archivo::texto: return QUrl::fromLocalFile(enCarpeta("notas.mp4"));
        }
        return {};
    }

    // Nobody holds the pipe open for reading: a reader stuck in it would let a writer in.
    void verificarTuberiaCerrada()
    {
        // Opening a pipe for writing without blocking fails at once with ENXIO while no one reads
        // it, and succeeds when someone does. Without O_NONBLOCK this call would itself wait for a
        // reader and hang the test.
        const int fd = ::open(QFile::encodeName(enCarpeta("tuberia.mp4")).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // Kept at once, because close or the checks below may change errno.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        // Asking for ENXIO, and not just for a failed open, keeps a missing pipe (ENOENT) from
        // counting as a closed one.
        QVERIFY2(fd < 0 && error == ENXIO, "alguien abrió la tubería para leerla");
    }

private slots:
    // Qt Test calls this once before the other slots. A failed check here stops the run, so no row
    // ever meets a half-prepared folder.
    void initTestCase()
    {
        QVERIFY(carpeta.isValid());
        // Mode 0600 lets the same user read and write it: a build that did open the pipe would not
        // be turned away by permissions but would be caught by verificarTuberiaCerrada.
        QVERIFY(::mkfifo(QFile::encodeName(enCarpeta("tuberia.mp4")).constData(), 0600) == 0);
        QVERIFY(QDir().mkpath(enCarpeta("carpeta.mp4")));
        QFile notas(enCarpeta("notas.mp4"));
        QVERIFY(notas.open(QIODevice::WriteOnly));
        // Plain text under a video's name opens like any other file, so only looking at its
        // content can rule it out. The QFile closes at the end of this slot, which puts the text
        // on disk before the tests run.
        notas.write("Guion del vídeo de la semana\n");
    }

    // Which tracks the footage of each piece lands on, and which stretch of which source it plays.
    void pistas_data()
    {
        // An expected stretch reads: path, start on the timeline, length there, start inside the
        // file, length taken from the file. The last two are in the file's own time, so they
        // differ from the first two when a piece has a speed or its source starts later than 0.
        // The duration is the edit's length, which may exceed its footage.
        QTest::addColumn<QList<Fuente>>("fuentes");
        QTest::addColumn<QList<Pieza>>("piezas");
        QTest::addColumn<QList<Pista>>("pistas");
        QTest::addColumn<double>("duracion");

        const QList<Fuente> una{fuente(rutaA, 0, 20)};
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();

        QTest::newRow("una pieza: las segundas pistas se quitan")
            << una << QList<Pieza>{pieza(2, 5)} << conSuSonido({video(1, {{rutaA, 0, 3, 2, 3}})}) << 3.0;
        // The pieces last 2, 1 and 3 s, so they start at 0, 2 and 3. The third goes back to track
        // 1, which stays empty from 2 to 3 while track 2 plays.
        QTest::newRow("paridad: pares en las primeras pistas, impares en las segundas")
            << una << QList<Pieza>{pieza(0, 2), pieza(4, 5), pieza(10, 13)}
            << conSuSonido({video(1, {{rutaA, 0, 2, 0, 2}, {rutaA, 3, 3, 10, 3}}), video(2, {{rutaA, 2, 1, 4, 1}})}) << 6.0;
        // pieza gives a transition 1 s when no length is passed. The second piece therefore starts
        // at 3 - 1 = 2, and the edit lasts 3 + 3 - 1 = 5 s; the overlap is possible because the
        // two are on different tracks.
        QTest::newRow("disolver: la segunda se solapa con la primera")
            << una << QList<Pieza>{pieza(0, 3), pieza(5, 8, Transicion::disolver)}
            << conSuSonido({video(1, {{rutaA, 0, 3, 0, 3}}), video(2, {{rutaA, 2, 3, 5, 3}})}) << 5.0;
        // This transition takes no time from the edit: the second piece starts at 3 and the total
        // stays at 6 s.
        QTest::newRow("negro: una tras otra")
            << una << QList<Pieza>{pieza(0, 3), pieza(5, 8, Transicion::negro)}
            << conSuSonido({video(1, {{rutaA, 0, 3, 0, 3}}), video(2, {{rutaA, 3, 3, 5, 3}})}) << 6.0;
        // The piece begins 0.0005 s before the second source, near enough to count as inside it.
        // It plays that file from 0 for 14 - 12 = 2 s, while the edit keeps the length asked for,
        // 14 - 11.9995 = 2.0005 s, which is not rounded to the grid.
        QTest::newRow("inicio 11,9995: la segunda fuente, por menos de 0,001 s")
            << QList<Fuente>{fuente(rutaA, 0, 12), fuente(rutaB, 12, 10)} << QList<Pieza>{pieza(11.9995, 14)}
            << conSuSonido({video(1, {{rutaB, 0, 2, 0, 2}})}) << 2.0005;
        // Here 0.01 s of the first source is left, so the piece belongs to it and gets 6 grid
        // steps of footage. The rest is not taken from the second source, and the 2.01 s stay
        // reserved.
        QTest::newRow("inicio 11,99: la primera fuente, hasta su final")
            << QList<Fuente>{fuente(rutaA, 0, 12), fuente(rutaB, 12, 10)} << QList<Pieza>{pieza(11.99, 14)}
            << conSuSonido({video(1, {{rutaA, 0, 0.01, 11.99, 0.01}})}) << 2.01;
        // The piece asks for 2 to 8 and the source starts at 5, so 3 s of footage exist. They are
        // placed at the start of the piece, not 3 s into it, and the piece still takes up 6 s.
        QTest::newRow("antes de toda fuente: la primera")
            << QList<Fuente>{fuente(rutaA, 5, 10), fuente(rutaB, 20, 10)} << QList<Pieza>{pieza(2, 8)}
            << conSuSonido({video(1, {{rutaA, 0, 3, 0, 3}})}) << 6.0;
        // The second piece starts at 12 in a source placed at 10, so it reads its file from second
        // 2. Its start on the timeline is also 2, by coincidence: that comes from the length of
        // the first piece.
        QTest::newRow("cada pieza de su fuente")
            << QList<Fuente>{fuente(rutaA, 0, 10), fuente(rutaB, 10, 10)} << QList<Pieza>{pieza(2, 4), pieza(12, 15)}
            << conSuSonido({video(1, {{rutaA, 0, 2, 2, 2}}), video(2, {{rutaB, 2, 3, 2, 3}})}) << 5.0;
        QTest::newRow("pasada el final de su fuente: hasta el final, su lugar se queda")
            << QList<Fuente>{fuente(rutaA, 0, 8)} << QList<Pieza>{pieza(6, 10)} << conSuSonido({video(1, {{rutaA, 0, 2, 6, 2}})})
            << 4.0;
        // No footage means no tracks at all, yet the edit still lasts the piece's 1 s.
        QTest::newRow("entera fuera de su fuente: nada")
            << QList<Fuente>{fuente(rutaA, 0, 8)} << QList<Pieza>{pieza(9, 10)} << QList<Pista>{} << 1.0;
        // Length on the timeline is length in the source divided by speed: 3 / 0.5 = 6, with 3 s
        // still read from the file.
        QTest::newRow("velocidad 0,5: 3 s de fuente ocupan 6 s")
            << una << QList<Pieza>{conVelocidad(pieza(1, 4), 0.5)} << conSuSonido({video(1, {{rutaA, 0, 6, 1, 3}})}) << 6.0;
        QTest::newRow("velocidad 2: 4 s de fuente ocupan 2 s")
            << una << QList<Pieza>{pieza(0, 2), conVelocidad(pieza(3, 7), 2)}
            << conSuSonido({video(1, {{rutaA, 0, 2, 0, 2}}), video(2, {{rutaA, 2, 2, 3, 4}})}) << 4.0;
        // The source ends at 8, so 1 s remains and fills 2 s at half speed. The place kept is that
        // of the whole piece: 3 / 0.5 = 6 s.
        QTest::newRow("velocidad 0,5 pasada el final: el segundo que queda, a su velocidad")
            << QList<Fuente>{fuente(rutaA, 0, 8)} << QList<Pieza>{conVelocidad(pieza(7, 10), 0.5)}
            << conSuSonido({video(1, {{rutaA, 0, 2, 7, 1}})}) << 6.0;
        // Speed is a divisor, so zero, negative, NaN and infinite values have to be replaced
        // before use. This row and the next three expect the same 3 s as at normal speed.
        QTest::newRow("velocidad 0 cuenta como 1")
            << una << QList<Pieza>{conVelocidad(pieza(1, 4), 0)} << conSuSonido({video(1, {{rutaA, 0, 3, 1, 3}})}) << 3.0;
        QTest::newRow("velocidad negativa cuenta como 1")
            << una << QList<Pieza>{conVelocidad(pieza(1, 4), -2)} << conSuSonido({video(1, {{rutaA, 0, 3, 1, 3}})}) << 3.0;
        QTest::newRow("velocidad NaN cuenta como 1")
            << una << QList<Pieza>{conVelocidad(pieza(1, 4), nan)} << conSuSonido({video(1, {{rutaA, 0, 3, 1, 3}})}) << 3.0;
        QTest::newRow("velocidad infinita cuenta como 1")
            << una << QList<Pieza>{conVelocidad(pieza(1, 4), inf)} << conSuSonido({video(1, {{rutaA, 0, 3, 1, 3}})}) << 3.0;
        QTest::newRow("fuente sin sonido: sin pistas de sonido")
            << QList<Fuente>{fuente(rutaA, 0, 20, false)} << QList<Pieza>{pieza(0, 2), pieza(4, 5)}
            << QList<Pista>{video(1, {{rutaA, 0, 2, 0, 2}}), video(2, {{rutaA, 2, 1, 4, 1}})} << 3.0;
        // The sound lands on track 4 although there is no track 3: ids follow the piece's parity
        // and are not renumbered to close gaps.
        QTest::newRow("una fuente con sonido y otra sin él")
            << QList<Fuente>{fuente(rutaA, 0, 10, false), fuente(rutaB, 10, 10)} << QList<Pieza>{pieza(2, 4), pieza(12, 15)}
            << QList<Pista>{video(1, {{rutaA, 0, 2, 2, 2}}), video(2, {{rutaB, 2, 3, 2, 3}}), audio(4, {{rutaB, 2, 3, 2, 3}})}
            << 5.0;
        // A source without pieces is a valid, empty edit, unlike an edit without sources, which
        // fallas_data expects to fail.
        QTest::newRow("sin piezas") << una << QList<Pieza>{} << QList<Pista>{} << 0.0;
    }

    void pistas()
    {
        QFETCH(QList<Fuente>, fuentes);
        QFETCH(QList<Pieza>, piezas);
        QFETCH(QList<Pista>, pistas);
        QFETCH(double, duracion);

        const Resultado r = construirYa(fuentes, piezas);
        // Passing both texts to one arg call fills the two places at once, so a percent sign in
        // the first text is not taken for a place marker.
        QVERIFY2(iguales(r.composicion.pistas, pistas),
                 qPrintable(QStringLiteral("obtenidas %1\nesperadas %2").arg(texto(r.composicion.pistas), texto(pistas))));
        QVERIFY2(cerca(r.duracion, duracion), qPrintable(QString::number(r.duracion, 'g', 10)));
        verificarCoherencia(r);
        // Every piece sound track keeps its volumes, and only those.
        for (const Pista& p : pistas) {
            if (p.tipo == Pista::Tipo::audio)
                QVERIFY2(std::any_of(r.audio.begin(), r.audio.end(), [&](const ParametrosAudio& a) { return a.pista == p.id; }),
                         qPrintable(texto(r.audio)));
        }
        // An empty edit must not keep instructions or volumes that point at tracks that were
        // removed.
        if (piezas.isEmpty()) {
            QVERIFY(r.video.instrucciones.isEmpty());
            QVERIFY(r.audio.isEmpty());
        }
    }

    void fallas_data()
    {
        QTest::addColumn<QList<Fuente>>("fuentes");
        QTest::addColumn<QList<Pieza>>("piezas");
        QTest::addColumn<ComposicionVideo::Falla::Motivo>("motivo");
        QTest::addColumn<QString>("mensaje");

        const QString noHay = QStringLiteral("No hay vídeo.");
        const QString otroMensaje = QStringLiteral("Un clip no tiene vídeo.");
        using M = ComposicionVideo::Falla::Motivo;
        // The missing source is reported whether or not there are pieces, so this check does not
        // depend on them.
        QTest::newRow("sin fuentes") << QList<Fuente>{} << QList<Pieza>{} << M::sinFuentes << noHay;
        QTest::newRow("sin fuentes, con piezas") << QList<Fuente>{} << QList<Pieza>{pieza(0, 2)} << M::sinFuentes << noHay;
        QTest::newRow("la única fuente sin vídeo") << QList<Fuente>{sinVideo(rutaA)} << QList<Pieza>{pieza(0, 2)} << M::sinVideo << otroMensaje;
        // The piece uses the first source alone; the build must still look at all the sources
        // before it accepts the edit.
        QTest::newRow("la segunda fuente sin vídeo, aunque no se use")
            << QList<Fuente>{fuente(rutaA, 0, 10), sinVideo(rutaB)} << QList<Pieza>{pieza(0, 2)} << M::sinVideo << otroMensaje;
    }

    void fallas()
    {
        QFETCH(QList<Fuente>, fuentes);
        QFETCH(QList<Pieza>, piezas);
        QFETCH(ComposicionVideo::Falla::Motivo, motivo);
        QFETCH(QString, mensaje);

        // construir is called directly because the failure arrives through its task; fallaDe gives
        // back the exception for its reason and texts to be compared.
        const auto falla = fallaDe<ComposicionVideo::Falla>(ComposicionVideo::construir(fuentes, piezas, {}, {}, {}));
        QCOMPARE(falla.motivo(), motivo);
        QCOMPARE(falla.mensaje(), mensaje);
        // what() returns bytes, so the accented message has to be UTF-8 to read back the same.
        QCOMPARE(QString::fromUtf8(falla.what()), mensaje);
    }

    // The output size comes from the first source and the first piece's quarter turns and crop alone.
    void tamano_data()
    {
        QTest::addColumn<QList<Fuente>>("fuentes");
        QTest::addColumn<QList<Pieza>>("piezas");
        QTest::addColumn<AjustesVideo>("ajustes");
        QTest::addColumn<QSize>("tamano");

        const QList<Fuente> una{fuente(rutaA, 0, 20)};
        const Pieza p = pieza(0, 2);
        const Pieza q = pieza(4, 6);
        // Sets every kind of adjustment that must leave the size alone; the quarter turns and the
        // crop, which do count, keep their defaults.
        Geometria torcida;
        torcida.enderezar = 12;
        torcida.zoom = 2;
        torcida.x = 0.5;
        torcida.espejoH = true;
        torcida.espejoV = true;
        AjustesVideo cuadrado;
        cuadrado.formato = AjustesVideo::Formato::cuadrado;
        AjustesVideo limitado;
        limitado.ladoMaximo = 1280;
        // Takes the point (x, y) to (1080 - y, x). A 1920 x 1080 frame thus turns upright and,
        // thanks to the 1080 shift, lies within 0..1080 by 0..1920 instead of at negative x.
        const QTransform cuartoDeVuelta(0, 1, -1, 0, 1080, 0);

        QTest::newRow("apaisada") << una << QList<Pieza>{p, q} << AjustesVideo{} << QSize(1920, 1080);
        QTest::newRow("un cuarto de vuelta") << una << QList<Pieza>{conGeometria(p, geometria(1)), q} << AjustesVideo{} << QSize(1080, 1920);
        QTest::newRow("tres cuartos de vuelta") << una << QList<Pieza>{conGeometria(p, geometria(3))} << AjustesVideo{} << QSize(1080, 1920);
        QTest::newRow("media vuelta") << una << QList<Pieza>{conGeometria(p, geometria(2))} << AjustesVideo{} << QSize(1920, 1080);
        // 1920 * 0.5 = 960 and 1080 * 0.25 = 270: the output shrinks to the crop instead of
        // enlarging it to the full frame.
        QTest::newRow("recorte") << una << QList<Pieza>{conGeometria(p, geometria(0, Geometria::Rect{0.25, 0.5, 0.5, 0.25}))}
                                 << AjustesVideo{} << QSize(960, 270);
        // The turn comes before the crop: 1080 x 1920 gives 540 x 480. Cropping first would give
        // 960 x 270, turned to 270 x 960.
        QTest::newRow("un cuarto de vuelta y recorte")
            << una << QList<Pieza>{conGeometria(p, geometria(1, Geometria::Rect{0, 0, 0.5, 0.25}))} << AjustesVideo{} << QSize(540, 480);
        // The crop works out at about 0.19 x 0.11 px, so each side is raised to 2.
        QTest::newRow("recorte diminuto: al menos 2 px")
            << una << QList<Pieza>{conGeometria(p, geometria(0, Geometria::Rect{0, 0, 0.0001, 0.0001}))} << AjustesVideo{} << QSize(2, 2);
        QTest::newRow("giro y recorte en la segunda no cuentan")
            << una << QList<Pieza>{p, conGeometria(q, geometria(1, Geometria::Rect{0, 0, 0.5, 0.5}))} << AjustesVideo{} << QSize(1920, 1080);
        QTest::newRow("enderezar, zoom, desplazamiento y espejos no cuentan")
            << una << QList<Pieza>{conGeometria(p, torcida)} << AjustesVideo{} << QSize(1920, 1080);
        QTest::newRow("fuente mostrada de pie")
            << QList<Fuente>{fuente(rutaA, 0, 20, true, hd, cuartoDeVuelta, QSize(1080, 1920))} << QList<Pieza>{p} << AjustesVideo{}
            << QSize(1080, 1920);
        // The piece lies in the second source, but the 1280 x 720 of the first still sets the
        // output.
        QTest::newRow("sólo la primera fuente cuenta")
            << QList<Fuente>{fuente(rutaA, 0, 10, true, QSize(1280, 720), {}, QSize(1280, 720)), fuente(rutaB, 10, 10, true, QSize(640, 640), {}, QSize(640, 640))}
            << QList<Pieza>{pieza(12, 14)} << AjustesVideo{} << QSize(1280, 720);
        QTest::newRow("sin piezas: la primera fuente") << una << QList<Pieza>{} << AjustesVideo{} << QSize(1920, 1080);
        // The square takes the longer side, so the shorter one grows from 1080 to 1920.
        QTest::newRow("formato cuadrado") << una << QList<Pieza>{p} << cuadrado << QSize(1920, 1920);
        // The limit applies to the longer side after the turn: 1080 x 1920 is scaled by 1280 /
        // 1920, giving 720 x 1280.
        QTest::newRow("lado máximo") << una << QList<Pieza>{conGeometria(p, geometria(1))} << limitado << QSize(720, 1280);
    }

    void tamano()
    {
        QFETCH(QList<Fuente>, fuentes);
        QFETCH(QList<Pieza>, piezas);
        QFETCH(AjustesVideo, ajustes);
        QFETCH(QSize, tamano);

        const Resultado r = construirYa(fuentes, piezas, {}, ajustes);
        // The size is held by the result, its video part and each instruction. They have to agree,
        // since the layers' transformations are made for that output.
        QCOMPARE(r.tamano, tamano);
        QCOMPARE(r.video.tamano, tamano);
        for (const InstruccionTavro& i : r.video.instrucciones)
            QCOMPARE(i.tamano, tamano);
    }

    // The instructions of whole edits: when each starts and ends, and its layers bottom first.
    void instrucciones_data()
    {
        QTest::addColumn<QList<Pieza>>("piezas");
        QTest::addColumn<QList<Zona>>("zonas");
        QTest::addColumn<QList<InstruccionEsperada>>("esperadas");

        using Lista = QList<InstruccionEsperada>;
        const Geometria::Rect cara{0.1, 0.2, 0.3, 0.4};
        const Geometria::Rect matricula{0.6, 0.7, 0.2, 0.1};

        // An expected instruction reads start, end, layers, zones. {0, 3, {{0}}} is piece 0 alone
        // from 0 to 3 s, at full opacity and not shifted.
        QTest::newRow("una pieza") << QList<Pieza>{pieza(2, 5)} << QList<Zona>{} << Lista{{0, 3, {{0}}}};
        QTest::newRow("corte seco") << QList<Pieza>{pieza(0, 2), pieza(5, 8)} << QList<Zona>{} << Lista{{0, 2, {{0}}}, {2, 5, {{1}}}};
        QTest::newRow("tres piezas alternan de pista")
            << QList<Pieza>{pieza(0, 2), pieza(4, 6), pieza(8, 10)} << QList<Zona>{} << Lista{{0, 2, {{0}}}, {2, 4, {{1}}}, {4, 6, {{2}}}};
        // From 2 to 3 both pieces are shown. The one leaving stays fully opaque underneath and the
        // one entering rises above it, so the background does not show through the mix.
        QTest::newRow("disolver: la que entra encima, de 0 a 1")
            << QList<Pieza>{pieza(0, 3), pieza(5, 8, Transicion::disolver)} << QList<Zona>{}
            << Lista{{0, 2, {{0}}}, {2, 3, {{0}, {1, 0, 1}}}, {3, 5, {{1}}}};
        // The 1 s is split around the cut at 3: the first piece fades out from 2.5 to 3, the
        // second fades in from 3 to 3.5, and each is alone in its instruction.
        QTest::newRow("negro: una se apaga, la otra se enciende")
            << QList<Pieza>{pieza(0, 3), pieza(5, 8, Transicion::negro)} << QList<Zona>{}
            << Lista{{0, 2.5, {{0}}}, {2.5, 3, {{0, 1, 0}}}, {3, 3.5, {{1, 0, 1}}}, {3.5, 6, {{1}}}};
        // The leaving piece goes from 0 to -1 widths while the entering one goes from 1 to 0. They
        // move at the same pace, so their edges stay together: halfway they are at -0.5 and 0.5.
        QTest::newRow("deslizar: la que entra empuja")
            << QList<Pieza>{pieza(0, 3), pieza(5, 8, Transicion::deslizar)} << QList<Zona>{}
            << Lista{{0, 2, {{0}}}, {2, 3, {{0, 1, 1, 0, -1}, {1, 1, 1, 1, 0}}}, {3, 5, {{1}}}};
        QTest::newRow("opacidad de la pieza") << QList<Pieza>{conOpacidad(pieza(2, 5), 0.5)} << QList<Zona>{}
                                              << Lista{{0, 3, {{0, 0.5, 0.5}}}};
        // Each start and length is put on the 1/600 s grid: the second piece's footage ends a step
        // after the last cut, and the last instruction reaches it.
        QTest::newRow("la última llega al final del metraje")
            << QList<Pieza>{pieza(0, 1.001), pieza(5, 6.001)} << QList<Zona>{}
            << Lista{{0, 601.0 / 600, {{0}}}, {601.0 / 600, 1202.0 / 600, {{1}}}};
        // The source ends at 20, so footage for the second piece runs out at 4 s on the timeline.
        // Its instruction still lasts the whole 6 s, from 2 to 8.
        QTest::newRow("pasada el final de su fuente: la última instrucción llega al último corte")
            << QList<Pieza>{pieza(0, 2), pieza(18, 24)} << QList<Zona>{} << Lista{{0, 2, {{0}}}, {2, 8, {{1}}}};
        // The first zone lies wholly inside the first piece. The second, from 2.5 to 4, crosses
        // the cut at 3 and so appears in both instructions.
        QTest::newRow("zonas: cada instrucción con las que la tocan")
            << QList<Pieza>{pieza(0, 3), pieza(5, 8)} << QList<Zona>{{1, 2, cara}, {2.5, 4, matricula}}
            << Lista{{0, 3, {{0}}, {cara, matricula}}, {3, 6, {{1}}, {matricula}}};
        // A zone alone does not create an instruction; there must be a piece to show.
        QTest::newRow("sin piezas") << QList<Pieza>{} << QList<Zona>{{0, 1, cara}} << Lista{};
    }

    void instrucciones()
    {
        QFETCH(QList<Pieza>, piezas);
        QFETCH(QList<Zona>, zonas);
        QFETCH(QList<InstruccionEsperada>, esperadas);

        const Fuente a = fuente(rutaA, 0, 20);
        const Resultado r = construirYa({a}, piezas, {}, {}, zonas);
        verificarCoherencia(r);
        const QList<InstruccionTavro>& obtenidas = r.video.instrucciones;
        QCOMPARE(obtenidas.size(), esperadas.size());
        const QSizeF salida(r.tamano);
        for (qsizetype i = 0; i < obtenidas.size(); ++i) {
            const InstruccionTavro& o = obtenidas[i];
            const InstruccionEsperada& e = esperadas[i];
            const QString donde = QStringLiteral("instrucción %1 (%2 + %3)").arg(i).arg(o.inicio, 0, 'g', 10).arg(o.duracion, 0, 'g', 10);
            QVERIFY2(cerca(o.inicio, e.inicio) && cerca(o.inicio + o.duracion, e.fin), qPrintable(donde));
            QVERIFY2(o.zonas == e.zonas, qPrintable(donde));
            QVERIFY2(o.capas.size() == e.capas.size(), qPrintable(donde));
            for (qsizetype j = 0; j < o.capas.size(); ++j) {
                const ComposicionVideo::CapaTavro& c = o.capas[j];
                const CapaEsperada& ce = e.capas[j];
                const Pieza& p = piezas[ce.k];
                const QString capa = donde + QStringLiteral(", capa %1").arg(j);
                // The id is taken from the library's own list of video tracks, indexed by the
                // piece's parity.
                QVERIFY2(c.pista == ComposicionVideo::pistasVideo[ce.k % 2], qPrintable(capa));
                // Pieces alternate between two tracks: a layer also says its piece, so what the
                // compositor keeps of one piece never reaches the next one on the same track.
                QVERIFY2(c.pieza == ce.k, qPrintable(capa));
                QVERIFY2(cerca(c.opacidad.first, ce.opacidadInicio) && cerca(c.opacidad.second, ce.opacidadFin),
                         qPrintable(capa + QStringLiteral(": opacidad %1 → %2").arg(c.opacidad.first).arg(c.opacidad.second)));
                // The placement comes from the library's function, so the comparison is about
                // which source size, geometry and output went into the layer, and about the shift
                // added to them.
                const QTransform t = ComposicionVideo::calcularTransformacion(a.medio.transformacionPreferida, QSizeF(a.medio.tamanoMostrado),
                                                                              p.geometria, false, salida);
                // In a QTransform product the left side acts first: the piece is placed, and then
                // the result is moved in output pixels. In the other order the shift would be
                // scaled and turned with the piece.
                QVERIFY2(cerca(c.transformacion.first, t * QTransform::fromTranslate(ce.desplazamientoInicio * salida.width(), 0)),
                         qPrintable(capa));
                QVERIFY2(cerca(c.transformacion.second, t * QTransform::fromTranslate(ce.desplazamientoFin * salida.width(), 0)),
                         qPrintable(capa));
                QVERIFY(c.recorte == p.recorte);
                QVERIFY(c.color == p.color);
                // None of these rows has a cut-out, so the three fields for what lies behind must
                // keep their empty values.
                QVERIFY(!c.pistaDetras);
                QVERIFY(c.giroDetras.isIdentity());
                QCOMPARE(c.tamanoDetras, QSizeF(0, 0));
            }
        }
    }

    // Placing and fading alone never need the compositor's own drawing.
    void compositor_data()
    {
        QTest::addColumn<QList<Pieza>>("piezas");
        QTest::addColumn<QList<Zona>>("zonas");
        QTest::addColumn<bool>("propio");

        Geometria movida = geometria(1, Geometria::Rect{0.1, 0.1, 0.5, 0.5});
        movida.zoom = 1.5;
        movida.enderezar = 5;
        // Gathers what the standard path has to manage by itself: opacity, speed, a turned,
        // cropped, zoomed and straightened piece, mute, and two transitions. The rows below each
        // add a single thing to it, so that thing must be what changes the answer.
        const QList<Pieza> neutra{conOpacidad(conVelocidad(pieza(0, 3), 2), 0.5), conSonido(conGeometria(pieza(5, 8, Transicion::deslizar), movida), 0.2, true),
                                  pieza(10, 12, Transicion::disolver)};
        ColorTramo brillo;
        brillo.brillo = 0.1;
        ColorTramo vivo;
        vivo.filtro = ColorTramo::Filtro::vivo;
        ColorTramo selectivo;
        // A change in a single entry of the selective colour is enough to need the own compositor.
        selectivo.hsl[3].saturacion = -0.5;

        QTest::newRow("neutra: geometría, opacidad, velocidad, sonido y transiciones") << neutra << QList<Zona>{} << false;
        // The pieces last at most 1.5 + 3 + 2 = 6.5 s, so a zone at 20 s touches none of them. Its
        // being in the list is what counts.
        QTest::newRow("una zona difuminada") << neutra << QList<Zona>{{20, 21, {0, 0, 0.1, 0.1}}} << true;
        QList<Pieza> conFondo = neutra;
        conFondo[2] = conRecorte(conFondo[2]);
        QTest::newRow("quitar el fondo en una pieza") << conFondo << QList<Zona>{} << true;
        QList<Pieza> graduada = neutra;
        graduada[1] = conColor(graduada[1], brillo);
        QTest::newRow("brillo en una pieza") << graduada << QList<Zona>{} << true;
        // Starts again from the neutral piece, so the row tests the filter alone and not the
        // brightness of the row before.
        graduada[1] = conColor(neutra[1], vivo);
        QTest::newRow("un filtro") << graduada << QList<Zona>{} << true;
        graduada[1] = conColor(neutra[1], selectivo);
        QTest::newRow("color selectivo") << graduada << QList<Zona>{} << true;
        QTest::newRow("sin piezas ni zonas") << QList<Pieza>{} << QList<Zona>{} << false;
    }

    void compositor()
    {
        QFETCH(QList<Pieza>, piezas);
        QFETCH(QList<Zona>, zonas);
        QFETCH(bool, propio);

        const Resultado r = construirYa({fuente(rutaA, 0, 20)}, piezas, {}, {}, zonas);
        QCOMPARE(r.video.compositorPropio, propio);
        // The function is asked directly too, because its answer and the flag in the result must
        // not drift apart.
        QCOMPARE(ComposicionVideo::usarCompositorPropio(piezas, zonas), propio);
        // The standard path still places and fades every layer.
        if (!piezas.isEmpty()) {
            QVERIFY(!r.video.instrucciones.isEmpty());
            const ComposicionVideo::CapaTavro& primera = r.video.instrucciones.first().capas.first();
            // The first piece of the neutral edit has opacity 0.5 and is still alone in the first
            // instruction, so both ends are equal. The value is exact in a float, which allows a
            // plain comparison.
            QCOMPARE(primera.opacidad, std::make_pair(0.5f, 0.5f));
        }
    }

    void fondo_data()
    {
        QTest::addColumn<AjustesVideo::Fondo>("fondo");
        QTest::addColumn<double>("rojo");
        QTest::addColumn<double>("verde");
        QTest::addColumn<double>("azul");

        QTest::newRow("negro") << AjustesVideo::Fondo::negro << 0.0 << 0.0 << 0.0;
        QTest::newRow("blanco") << AjustesVideo::Fondo::blanco << 0.97 << 0.97 << 0.97;
        QTest::newRow("azul") << AjustesVideo::Fondo::azul << 0.27 << 0.37 << 0.85;
    }

    void fondo()
    {
        QFETCH(AjustesVideo::Fondo, fondo);
        QFETCH(double, rojo);
        QFETCH(double, verde);
        QFETCH(double, azul);

        AjustesVideo ajustes;
        ajustes.fondo = fondo;
        // The fade between the two pieces gives four instructions, and the chosen background must
        // be in all of them, not only in those where a piece is fading.
        const Resultado r = construirYa({fuente(rutaA, 0, 20)}, {pieza(0, 3), pieza(5, 8, Transicion::negro)}, {}, ajustes);
        QVERIFY(!r.video.instrucciones.isEmpty());
        for (const InstruccionTavro& i : r.video.instrucciones) {
            // QColor stores each channel in 16 bits, so 0.97 comes back slightly changed, by up to
            // about 8e-6. The usual 1e-6 margin could reject it; 1e-4 still tells the colours
            // apart.
            QVERIFY2(cerca(i.fondo.redF(), rojo, 1e-4) && cerca(i.fondo.greenF(), verde, 1e-4) && cerca(i.fondo.blueF(), azul, 1e-4),
                     qPrintable(i.fondo.name()));
            QCOMPARE(i.fondo.alphaF(), 1.0f);
        }
    }

    void fps_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("esperado");
        QTest::newRow("30") << 30 << 30;
        QTest::newRow("24") << 24 << 24;
        // 1 and 240 are the ends of the accepted range. Values beyond it fall back to 30 and are
        // not moved to the nearest end, as 241 shows.
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("240") << 240 << 240;
        QTest::newRow("0 cuenta como 30") << 0 << 30;
        QTest::newRow("negativo cuenta como 30") << -25 << 30;
        QTest::newRow("241 cuenta como 30") << 241 << 30;
    }

    void fps()
    {
        QFETCH(int, fps);
        QFETCH(int, esperado);
        AjustesVideo ajustes;
        ajustes.fps = fps;
        QCOMPARE(construirYa({fuente(rutaA, 0, 20)}, {pieza(0, 3)}, {}, ajustes).video.fps, esperado);
    }

    // The volumes of the pieces' own sound: mute, volume, and fades where transitions overlap.
    void sonidoPiezas_data()
    {
        // An expected ramp reads start, duration, from, to. A duration of 0 sets the volume at
        // that moment, and it holds until the next ramp on the same track.
        QTest::addColumn<QList<Fuente>>("fuentes");
        QTest::addColumn<QList<Pieza>>("piezas");
        QTest::addColumn<QList<ParametrosAudio>>("audio");

        const QList<Fuente> una{fuente(rutaA, 0, 20)};
        using Lista = QList<ParametrosAudio>;
        QTest::newRow("una pieza: la segunda pista se va con sus volúmenes")
            << una << QList<Pieza>{conSonido(pieza(0, 3), 0.5)} << Lista{{3, {{0, 0, 0.5f, 0.5f}}}};
        QTest::newRow("pieza muda") << una << QList<Pieza>{conSonido(pieza(0, 3), 0.8, true)} << Lista{{3, {{0, 0, 0, 0}}}};
        // Pieces 0 and 2 share track 3, so its volume has to be set again at 5, where the third
        // begins; track 4 gets its 1.5 at 2. Volumes above 1 are passed on as they are.
        QTest::newRow("corte seco: cada una a su volumen desde su inicio")
            << una << QList<Pieza>{conSonido(pieza(0, 2), 0.5), conSonido(pieza(5, 8), 1.5), pieza(10, 11)}
            << Lista{{3, {{0, 0, 0.5f, 0.5f}, {5, 0, 1, 1}}}, {4, {{2, 0, 1.5f, 1.5f}}}};
        // Both ramps cover the overlap from 2 to 3. The entering piece needs no separate setting
        // at its start, because its ramp begins at 0 and ends at its own volume.
        QTest::newRow("disolver 1 s: una baja, la otra sube")
            << una << QList<Pieza>{pieza(0, 3), conSonido(pieza(5, 8, Transicion::disolver), 0.5)}
            << Lista{{3, {{0, 0, 1, 1}, {2, 1, 1, 0}}}, {4, {{2, 1, 0, 0.5f}}}};
        QTest::newRow("deslizar 1 s: igual que disolver")
            << una << QList<Pieza>{pieza(0, 3), pieza(5, 8, Transicion::deslizar)}
            << Lista{{3, {{0, 0, 1, 1}, {2, 1, 1, 0}}}, {4, {{2, 1, 0, 1}}}};
        // Without an overlap each piece gets half of the second on its own side of the cut: down
        // from 2.5 to 3, up from 3 to 3.5.
        QTest::newRow("negro 1 s: medio segundo cada una")
            << una << QList<Pieza>{pieza(0, 3), pieza(5, 8, Transicion::negro)}
            << Lista{{3, {{0, 0, 1, 1}, {2.5, 0.5, 1, 0}}}, {4, {{3, 0.5, 0, 1}}}};
        // The ramp is kept and both its ends are 0, so a muted piece is not heard during the
        // transition either.
        QTest::newRow("muda con transición: de 0 a 0")
            << una << QList<Pieza>{pieza(0, 3), conSonido(pieza(5, 8, Transicion::disolver), 1, true)}
            << Lista{{3, {{0, 0, 1, 1}, {2, 1, 1, 0}}}, {4, {{2, 1, 0, 0}}}};
        // With no length there is no overlap: the second piece starts at 3 and its volume is
        // simply set there.
        QTest::newRow("transición de 0 s: sin rampas")
            << una << QList<Pieza>{pieza(0, 3), pieza(5, 8, Transicion::disolver, 0)} << Lista{{3, {{0, 0, 1, 1}}}, {4, {{3, 0, 1, 1}}}};
        // The pieces run from 0 to 3, 2 to 5 and 4 to 7. Track 3 carries the first and the third,
        // and its fade down ends at 3, before the fade up at 4, so the ramps do not collide.
        QTest::newRow("la del medio entra y sale")
            << una << QList<Pieza>{pieza(0, 3), pieza(5, 8, Transicion::disolver), pieza(10, 13, Transicion::disolver)}
            << Lista{{3, {{0, 0, 1, 1}, {2, 1, 1, 0}, {4, 1, 0, 1}}}, {4, {{2, 1, 0, 1}, {4, 1, 1, 0}}}};
        // There is no earlier piece to come from, so the first one starts at its full volume.
        QTest::newRow("transición en la primera: no cuenta")
            << una << QList<Pieza>{pieza(0, 3, Transicion::disolver)} << Lista{{3, {{0, 0, 1, 1}}}};
        // 6 s of source at speed 2 last 3 s, so the overlap is at 2 to 3 on the timeline; the
        // fades are written in that time and not in the file's.
        QTest::newRow("a velocidad 2: fundidos en tiempo del montaje")
            << una << QList<Pieza>{conVelocidad(pieza(0, 6), 2), pieza(5, 8, Transicion::disolver)}
            << Lista{{3, {{0, 0, 1, 1}, {2, 1, 1, 0}}}, {4, {{2, 1, 0, 1}}}};
        QTest::newRow("fuente sin sonido: sin volúmenes") << QList<Fuente>{fuente(rutaA, 0, 20, false)}
                                                          << QList<Pieza>{pieza(0, 3), pieza(5, 8, Transicion::disolver)} << Lista{};
    }

    void sonidoPiezas()
    {
        QFETCH(QList<Fuente>, fuentes);
        QFETCH(QList<Pieza>, piezas);
        QFETCH(QList<ParametrosAudio>, audio);

        const Resultado r = construirYa(fuentes, piezas);
        QVERIFY2(iguales(r.audio, audio), qPrintable(QStringLiteral("obtenidos %1\nesperados %2").arg(texto(r.audio), texto(audio))));
        verificarCoherencia(r);
    }

    // A looped background video fills its piece's span from the piece's start; anything that is
    // not a usable local video leaves the piece without one, and nothing blocks.
    void videoDetras_data()
    {
        QTest::addColumn<Archivo>("archivo");
        QTest::addColumn<Tramos>("tramos");

        // The piece with the cut-out occupies 3 to 8 on the timeline. A 2 s clip starts at 3, 5
        // and 7, and the last pass is cut to 1 s so that it does not run beyond the piece.
        QTest::newRow("2 s detrás de 5 s: 2 + 2 + 1") << Archivo::dosSegundos << Tramos{{3, 2}, {5, 2}, {7, 1}};
        // The clip outlasts the 5 s piece, so a single pass is cut to fit.
        QTest::newRow("más largo que la pieza, girado: una vez") << Archivo::girado << Tramos{{3, 5}};
        QTest::newRow("de 0,05 s: no se usa") << Archivo::unCuadro << Tramos{};
        QTest::addRow("sólo sonido") << Archivo::soloSonido << Tramos{};
        QTest::addRow("tubería (FIFO)") << Archivo::tuberia << Tramos{};
        QTest::addRow("carpeta") << Archivo::carpeta << Tramos{};
        QTest::addRow("dispositivo") << Archivo::dispositivo << Tramos{};
        QTest::addRow("en la nube") << Archivo::remoto << Tramos{};
        QTest::addRow("inexistente") << Archivo::inexistente << Tramos{};
        QTest::addRow("texto con nombre de vídeo") << Archivo::texto << Tramos{};
    }

    void videoDetras()
    {
        QFETCH(Archivo, archivo);
        QFETCH(Tramos, tramos);

        const QUrl u = url(archivo);
        // The short clips are as long as the rows say.
        if (archivo == Archivo::dosSegundos || archivo == Archivo::unCuadro) {
            const MedioVideo m = esperar(MedioVideo::abrir(u.toLocalFile()));
            const double largo = archivo == Archivo::dosSegundos ? 2 : 0.05;
            // Printed with 17 digits so that even a tiny excess over the expected length can be
            // seen in the message.
            QVERIFY2(cerca(m.duracion, largo, 1e-3) && m.duracion <= largo, qPrintable(QString::number(m.duracion, 'g', 17)));
        }
        const QList<Pieza> piezas{pieza(0, 3), conRecorte(pieza(10, 15), Recorte::Detras::deVideo(u))};
        const Resultado r = construirYa({fuente(rutaA, 0, 20)}, piezas);
        // Checked straight after the build, while a reader left waiting on the pipe would still
        // hold it open.
        if (archivo == Archivo::tuberia)
            verificarTuberiaCerrada();
        verificarCoherencia(r);
        QVERIFY(r.video.compositorPropio);

        QList<Pista> esperadas = conSuSonido({video(1, {{rutaA, 0, 3, 0, 3}}), video(2, {{rutaA, 3, 5, 10, 5}})});
        std::optional<MedioVideo> medio;
        if (!tramos.isEmpty()) {
            medio = esperar(MedioVideo::abrir(u.toLocalFile()));
            // 5 is the first id after the four tracks of the pieces. Each pass reads the file from
            // 0 at normal speed, so its length in the source equals its length on the timeline.
            Pista detras = video(5, {});
            for (const auto& [inicio, largo] : tramos)
                detras.tramos << Tramo{medio->ruta, inicio, largo, 0, largo};
            esperadas << detras;
        }
        QVERIFY2(iguales(r.composicion.pistas, esperadas),
                 qPrintable(QStringLiteral("obtenidas %1\nesperadas %2").arg(texto(r.composicion.pistas), texto(esperadas))));

        // Only the piece with the cut-out has it behind, in every instruction that shows it.
        bool visto = false;
        for (const InstruccionTavro& i : r.video.instrucciones) {
            for (const ComposicionVideo::CapaTavro& c : i.capas) {
                const QString donde = QStringLiteral("capa de la pista %1 en %2").arg(c.pista).arg(i.inicio);
                // Track 2 holds only the second piece here, so the track number is enough to
                // recognise the one with the cut-out.
                if (c.pista == 2 && medio) {
                    visto = true;
                    QVERIFY2(c.pistaDetras == 5, qPrintable(donde));
                    // The turn and the unturned size travel separately, so whoever draws the layer
                    // has what it needs to put the background upright.
                    QVERIFY2(cerca(c.giroDetras, medio->transformacionPreferida), qPrintable(donde));
                    QCOMPARE(c.tamanoDetras, QSizeF(medio->tamanoNatural));
                } else {
                    QVERIFY2(!c.pistaDetras, qPrintable(donde));
                    QVERIFY2(c.giroDetras.isIdentity(), qPrintable(donde));
                    QCOMPARE(c.tamanoDetras, QSizeF(0, 0));
                }
                // The cut-out stays on the piece even when its background video could not be used;
                // only the footage behind it is missing.
                QVERIFY(c.recorte.has_value() == (c.pista == 2));
            }
        }
        // Guards against a loop that checks nothing: with a usable video, at least one layer must
        // have shown it.
        QVERIFY(visto || !medio);
    }

    // Songs play from `desde` for as long as they may, never past the end of a 30 s edit.
    void canciones_data()
    {
        QTest::addColumn<Archivo>("archivo");
        QTest::addColumn<double>("inicio");
        QTest::addColumn<double>("duracion");
        QTest::addColumn<double>("desde");
        QTest::addColumn<double>("entrada");
        QTest::addColumn<double>("salida");
        QTest::addColumn<double>("largo");  // how long it plays; 0 for no track and no volumes
        QTest::addColumn<Rampas>("rampas");

        const Archivo s = Archivo::soloSonido;
        // The song asks for 20 s but 5 remain. Its fades add up to 6 s, more than that, so each
        // gets half: up from 25 to 27.5 and down from 27.5 to 30.
        QTest::newRow("20 s a 5 s del final: 5 s, fundidos de 2,5 s")
            << s << 25.0 << 20.0 << 1.0 << 3.0 << 3.0 << 5.0 << Rampas{{25, 2.5, 0, 0.6f}, {27.5, 2.5, 0.6f, 0}};
        // The fade out is counted back from the end of the song: 10 + 4 - 1.5 = 12.5.
        QTest::newRow("fundidos enteros") << s << 10.0 << 4.0 << 0.5 << 1.0 << 1.5 << 4.0 << Rampas{{10, 1, 0, 0.6f}, {12.5, 1.5, 0.6f, 0}};
        // So short a fade in is dropped, and the volume is set at the start instead, as a song
        // without that ramp would have no level of its own. The fade out is not affected.
        QTest::newRow("entrada de 0,04 s: el volumen desde su inicio")
            << s << 10.0 << 4.0 << 0.0 << 0.04 << 1.0 << 4.0 << Rampas{{10, 0, 0.6f, 0.6f}, {13, 1, 0.6f, 0}};
        QTest::newRow("salida de 0,05 s: sin fundido de salida") << s << 10.0 << 4.0 << 0.0 << 1.0 << 0.05 << 4.0 << Rampas{{10, 1, 0, 0.6f}};
        // 30 - 29.8 leaves 0.2 s, which is still enough to play, and the two fades share it at 0.1
        // s each. The next two rows, with 0.1 and 0.05 s, fall short and give nothing.
        QTest::newRow("le quedan 0,2 s: fundidos de 0,1 s")
            << s << 29.8 << 5.0 << 0.0 << 1.0 << 1.5 << 0.2 << Rampas{{29.8, 0.1, 0, 0.6f}, {29.9, 0.1, 0.6f, 0}};
        QTest::newRow("dura 0,1 s: nada") << s << 10.0 << 0.1 << 0.0 << 1.0 << 1.5 << 0.0 << Rampas{};
        QTest::newRow("le quedan 0,05 s: nada") << s << 29.95 << 5.0 << 0.0 << 1.0 << 1.5 << 0.0 << Rampas{};
        QTest::newRow("empieza en el final: nada") << s << 30.0 << 5.0 << 0.0 << 1.0 << 1.5 << 0.0 << Rampas{};
        QTest::newRow("empieza después del final: nada") << s << 31.0 << 5.0 << 0.0 << 1.0 << 1.5 << 0.0 << Rampas{};
        // Songs may come from a video's sound. With both fades at 0, one setting at the start is
        // the only ramp.
        QTest::newRow("el sonido de un vídeo")
            << Archivo::sencillo << 0.0 << 6.0 << 2.0 << 0.0 << 0.0 << 6.0 << Rampas{{0, 0, 0.6f, 0.6f}};
        QTest::newRow("un vídeo sin sonido: nada") << Archivo::sinSonido << 10.0 << 4.0 << 0.0 << 1.0 << 1.5 << 0.0 << Rampas{};
        // The same unusable places as behind a piece. As songs they must leave neither a track nor
        // volumes.
        const std::pair<const char*, Archivo> inutiles[] = {
            {"tubería (FIFO)", Archivo::tuberia}, {"carpeta", Archivo::carpeta},       {"dispositivo", Archivo::dispositivo},
            {"en la nube", Archivo::remoto},      {"inexistente", Archivo::inexistente}, {"texto con nombre de canción", Archivo::texto},
        };
        for (const auto& [nombre, archivo] : inutiles)
            QTest::addRow("%s: nada", nombre) << archivo << 10.0 << 4.0 << 0.0 << 1.0 << 1.5 << 0.0 << Rampas{};
    }

    void canciones()
    {
        QFETCH(Archivo, archivo);
        QFETCH(double, inicio);
        QFETCH(double, duracion);
        QFETCH(double, desde);
        QFETCH(double, entrada);
        QFETCH(double, salida);
        QFETCH(double, largo);
        QFETCH(Rampas, rampas);

        const QUrl u = url(archivo);
        // The source is longer than the piece, so the 30 s end of the edit is set by the piece and
        // not by running out of footage.
        const Resultado r = construirYa({fuente(rutaA, 0, 40)}, {pieza(0, 30)}, cancion(u, inicio, duracion, desde, entrada, salida));
        if (archivo == Archivo::tuberia)
            verificarTuberiaCerrada();
        verificarCoherencia(r);

        QList<Pista> pistas = conSuSonido({video(1, {{rutaA, 0, 30, 0, 30}})});
        QList<ParametrosAudio> volumenes{{3, {{0, 0, 1, 1}}}};
        if (largo > 0) {
            // desde is a position in the song's file, while inicio is on the timeline. Songs play
            // at normal speed, so both lengths are the same.
            pistas << audio(5, {{u.toLocalFile(), inicio, largo, desde, largo}});
            volumenes << ParametrosAudio{5, rampas};
        }
        QVERIFY2(iguales(r.composicion.pistas, pistas),
                 qPrintable(QStringLiteral("obtenidas %1\nesperadas %2").arg(texto(r.composicion.pistas), texto(pistas))));
        QVERIFY2(iguales(r.audio, volumenes), qPrintable(QStringLiteral("obtenidos %1\nesperados %2").arg(texto(r.audio), texto(volumenes))));
        // The pieces' sound is not lowered under a song, and the edit's length stays.
        QVERIFY(cerca(r.duracion, 30));
    }

    // Songs in their order, each on its own track, after the pieces' volumes; those left out
    // leave nothing behind.
    void variasCanciones()
    {
        // Of the five songs, the pipe, the one of 0.05 s and the one that starts at 40, past the
        // 30 s end, must drop out. Usable songs surround the dropped ones, so a mix-up in the
        // pairing of songs and tracks would show.
        QList<Musica> musica = cancion(url(Archivo::soloSonido), 2, 3, 0, 0, 0);
        musica << cancion(url(Archivo::tuberia), 4, 3) << cancion(url(Archivo::soloSonido), 8, 0.05)
               << cancion(url(Archivo::sencillo), 20, 4, 1, 0, 0, 0.3) << cancion(url(Archivo::soloSonido), 40, 4);
        const Resultado r = construirYa({fuente(rutaA, 0, 40)}, {pieza(0, 30)}, musica);
        verificarTuberiaCerrada();
        verificarCoherencia(r);

        const QList<std::tuple<double, double, QString, float>> esperadas{
            {2, 3, medioPrueba(MedioPrueba::Variante::soloSonido), 0.6f},
            {20, 4, medioPrueba(MedioPrueba::Variante::sencillo), 0.3f},
        };
        QVERIFY2(r.audio.size() == 1 + esperadas.size() && r.audio.first().pista == 3, qPrintable(texto(r.audio)));
        // Starts with the pieces' own video and sound tracks; the songs' ids are added as they are
        // found. They are read from the result, so the test does not fix which numbers the songs
        // receive.
        QList<qint32> ids{1, 3};
        for (qsizetype i = 0; i < esperadas.size(); ++i) {
            const auto& [inicio, largo, ruta, volumen] = esperadas[i];
            // The first entry belongs to the pieces' sound, so song i has its volumes at i + 1.
            const ParametrosAudio& v = r.audio[i + 1];
            const Pista* p = r.composicion.pista(v.pista);
            QVERIFY2(p && p->tramos.size() == 1, qPrintable(texto(r.composicion.pistas)));
            QVERIFY2(iguales(p->tramos.first(), Tramo{ruta, inicio, largo, i == 0 ? 0.0 : 1.0, largo}), qPrintable(texto(p->tramos.first())));
            QVERIFY2(iguales(QList<ParametrosAudio>{v}, QList<ParametrosAudio>{{v.pista, {{inicio, 0, volumen, volumen}}}}), qPrintable(texto(r.audio)));
            ids << v.pista;
        }
        // Nothing else is left: no track of the songs left out.
        QCOMPARE(r.composicion.pistas.size(), ids.size());
        // Together with the equal counts and the unique ids checked earlier, this means the tracks
        // are exactly the expected ones.
        for (const Pista& p : r.composicion.pistas)
            QVERIFY(ids.contains(p.id));
    }

    // A song that starts at or after the end, and anything not on this machine, is never opened:
    // with nothing to open, the build finishes before it returns.
    void sinAbrir_data()
    {
        QTest::addColumn<QList<Musica>>("musica");
        QTest::addColumn<QList<Pieza>>("piezas");
        QTest::addColumn<bool>("lista");

        // The edit ends at 30, so the first song begins exactly on the limit, which already counts
        // as outside.
        const QList<Pieza> una{pieza(0, 30)};
        QTest::newRow("canción que empieza en el final") << cancion(url(Archivo::sencillo), 30, 5) << una << true;
        QTest::newRow("canción que empieza después") << cancion(url(Archivo::soloSonido), 45, 5) << una << true;
        QTest::newRow("canción en la nube") << cancion(url(Archivo::remoto), 5, 5) << una << true;
        QTest::newRow("vídeo detrás en la nube")
            << QList<Musica>{} << QList<Pieza>{conRecorte(pieza(0, 30), Recorte::Detras::deVideo(url(Archivo::remoto)))} << true;
        // The address leads to a real video but is given as an image. The kind of background
        // decides, so no video is opened for it.
        QTest::newRow("otro fondo que un vídeo")
            << QList<Musica>{} << QList<Pieza>{conRecorte(pieza(0, 30), Recorte::Detras::deImagen(url(Archivo::sencillo)))} << true;
    }

    void sinAbrir()
    {
        QFETCH(QList<Musica>, musica);
        QFETCH(QList<Pieza>, piezas);
        QFETCH(bool, lista);

        // The task is kept instead of going through construirYa, because its state has to be read
        // before anything waits for it.
        auto tarea = ComposicionVideo::construir({fuente(rutaA, 0, 40)}, piezas, musica, {}, {});
        // Must come before esperar: once that has waited, the task would be finished in any case
        // and the check would say nothing.
        QCOMPARE(tarea.isReady(), lista);
        const Resultado r = esperar(std::move(tarea));
        QVERIFY(r.composicion.pista(5) == nullptr || !lista);
    }
};

// The class with its Q_OBJECT is declared in this .cpp, so the code moc generates for it has to be
// included here, after the class is complete.
QTEST_MAIN(PruebaConstruir)
#include "PruebaConstruir.moc"
