/*
 * Exports real files from small edits and reads them back with FFmpeg, libheif, QImage and the
 * program's own readers, to check names, formats, lengths, pictures and sound. Most tests build a
 * session with one source through sesionCon, choose a temporary folder through opciones and await
 * exportar or exportarImagen; a few call SesionExportar directly to control cancelling and part
 * files. Failure and cancel cases also check that no partial output stays in the folder. Times in
 * a piece refer to the source, while overlay times and the frames read back refer to the edited
 * video, which starts at 0.
 */
#include "design/Fuentes.h"
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/Piezas.h"
#include "video/analysis/Ffmpeg.h"
#include "video/analysis/LectorAudio.h"
#include "video/analysis/LectorFuente.h"
#include "video/analysis/Medio.h"
#include "video/render/ClipDeFoto.h"
#include "video/render/DibujarSuperpuesto.h"
#include "video/render/SesionExportar.h"
#include "video/requests/EdicionVideo.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <libheif/heif.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <memory>

using Pieza = EdicionVideo::Pieza;
using Variante = MedioPrueba::Variante;

namespace {

// What sondear found in an exported file. The defaults double as the expectation for a missing
// track: a sound-only export keeps an empty video name.
struct Sonda {
    QString video;
    QString formato;
    QSize tamano;
    double fps = 0;
    double duracion = 0;
    quint32 etiqueta = 0;
    QString sonido;
    int frecuencia = 0;
    int canales = 0;
    bool indiceDelante = false;
};

// Reads the exported file without the program's own probe. If it cannot be opened, the empty
// defaults come back and the caller's comparisons fail. Should a file hold several tracks of one
// kind, the last one is reported.
Sonda sondear(const QString& ruta)
{
    Sonda s;
    AVFormatContext* crudo = nullptr;
    if (avformat_open_input(&crudo, QFile::encodeName(ruta).constData(), nullptr, nullptr) < 0)
        return s;
    ffmpeg::FormatoEntrada entrada(crudo);
    // The header alone may lack some stream details; this reads packets to fill them in before
    // they are used below.
    avformat_find_stream_info(entrada.get(), nullptr);
    for (unsigned k = 0; k < entrada->nb_streams; ++k) {
        const AVStream* f = entrada->streams[k];
        const AVCodecParameters* p = f->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            s.video = QString::fromUtf8(avcodec_get_name(p->codec_id));
            s.formato = QString::fromUtf8(av_get_pix_fmt_name(AVPixelFormat(p->format)));
            s.tamano = QSize(p->width, p->height);
            s.fps = av_q2d(f->avg_frame_rate);
            s.etiqueta = p->codec_tag;
            // Stream durations count ticks of the stream's own time base: 18432 ticks of 1/15360 s
            // are 1.2 s.
            s.duracion = f->duration * av_q2d(f->time_base);
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            s.sonido = QString::fromUtf8(avcodec_get_name(p->codec_id));
            s.frecuencia = p->sample_rate;
            s.canales = p->ch_layout.nb_channels;
            // The sound gives the length just when no picture track has been seen; a picture track
            // found later overwrites it.
            if (s.video.isEmpty())
                s.duracion = f->duration * av_q2d(f->time_base);
        }
    }
    QFile archivo(ruta);
    if (archivo.open(QIODevice::ReadOnly)) {
        const QByteArray datos = archivo.readAll();
        // In an MP4 or MOV, moov is the index and mdat the media, and a player can start before
        // the whole file arrives if the index comes first. If either is absent this is false,
        // because a search that finds nothing gives -1.
        s.indiceDelante = datos.indexOf("moov") >= 0 && datos.indexOf("moov") < datos.indexOf("mdat");
    }
    return s;
}

// Puts the whole of one test medium at time 0 as the sole source, so the times of the pieces are
// seconds in that medium.
std::unique_ptr<EdicionVideo> sesionCon(Variante variante, const QList<Pieza>& piezas)
{
    auto sesion = std::make_unique<EdicionVideo>();
    const MedioVideo medio = MedioVideo::sondear(medioPrueba(variante));
    sesion->ponerFuentes({{medio, 0, medio.duracion}});
    sesion->ponerDuracion(medio.duracion);
    sesion->ponerPiezas(piezas);
    return sesion;
}

// Sets name, folder and file kind; the remaining options keep their defaults unless a test changes
// them on the returned value.
OpcionesExportar opciones(const QString& carpeta, const QString& nombre,
                          OpcionesExportar::Archivo archivo = OpcionesExportar::Archivo::mp4)
{
    OpcionesExportar o;
    o.nombre = nombre;
    o.carpeta = QUrl::fromLocalFile(carpeta);
    o.archivo = archivo;
    return o;
}

// Exports the video or, with `foto`, a photo: the message it fails with, or an empty text.
QString mensajeAlExportar(EdicionVideo& sesion, const OpcionesExportar& o, bool foto)
{
    // Only EdicionVideo::Falla is turned into text. A cancel or another exception passes through
    // and fails the test, and a failure that carries no message reads as empty.
    try {
        if (foto)
            esperar(sesion.exportarImagen(o));
        else
            esperar(sesion.exportar(o));
    } catch (const EdicionVideo::Falla& f) {
        return f.mensaje().value_or(QString());
    }
    return {};
}

QStringList nombres(const QList<QUrl>& urls)
{
    QStringList n;
    for (const QUrl& u : urls)
        n.append(u.fileName());
    return n;
}

// A piece with a division in front of it. When exporting by parts, it begins a new file.
Pieza cortada(double inicio, double fin)
{
    Pieza p = pieza(inicio, fin);
    p.corteAntes = true;
    return p;
}

// A white image overlay over the middle of the frame, without animation.
Superpuesto blanco(const QString& carpeta, double inicio, double fin, double x, double opacidad = 1)
{
    const QString ruta = carpeta + QStringLiteral("/blanco.png");
    // The picture is written once per folder, so several overlays made for one test share the same
    // file.
    if (!QFile::exists(ruta)) {
        QImage imagen(40, 40, QImage::Format_RGB32);
        imagen.fill(Qt::white);
        imagen.save(ruta);
    }
    Superpuesto s;
    s.tipo = Superpuesto::Tipo::deImagen(QUrl::fromLocalFile(ruta));
    s.inicio = inicio;
    s.fin = fin;
    // Positions are fractions of the frame, the same measure luz takes, so a test can look at the
    // very point where it put an overlay.
    s.x = x;
    s.y = 0.5;
    s.escala = 0.2;
    s.opacidad = opacidad;
    // With no way in or out, the opacity holds from the first moment to the last, and a frame at
    // either edge can be compared with a fixed value.
    s.entrada = Superpuesto::Animacion::ninguna;
    s.salida = Superpuesto::Animacion::ninguna;
    return s;
}

// Takes the green channel as brightness, which is enough for the greys, blacks and whites used
// here. Both fractions must stay below 1, since 1 would land one pixel past the edge.
int luz(const QImage& imagen, double x, double y)
{
    return qGreen(imagen.pixel(int(x * imagen.width()), int(y * imagen.height())));
}

} // namespace

// Each test works in its own temporary folder, so listing that folder shows exactly what one
// export left. Tests with a _data partner run once per row.
class PruebaExportar : public QObject {
    Q_OBJECT
private slots:
    // Done before the first test, since capturaDeCuadro draws a text and an emoji into its frame.
    void initTestCase() { registrarFuentes(); }
    void urlLibre_data();
    void urlLibre();
    void nuncaReemplaza();
    void nombreLargo_data();
    void nombreLargo();
    void division_data();
    void division();
    void superpuestosDeDivision_data();
    void superpuestosDeDivision();
    void archivos_data();
    void archivos();
    void fpsComoLaVistaPrevia_data();
    void fpsComoLaVistaPrevia();
    void nombreOcupado();
    void porPartes();
    void cancelarEnLaSegunda();
    void cancelarAlTreintaPorCiento();
    void carpetaRenombradaDuranteLaExportacion_data();
    void carpetaRenombradaDuranteLaExportacion();
    void sinFuentes();
    void carpetaNoEscribible_data();
    void carpetaNoEscribible();
    void superpuestoEnLosCuadros();
    void archivosQueFaltan_data();
    void archivosQueFaltan();
    void imagenBorradaMientrasExporta_data();
    void imagenBorradaMientrasExporta();
    void sincronia();
    void foto_data();
    void foto();
    void fotoDifuminadaYReducida();
    void capturaDeCuadro();
};

// The number goes before the extension, starts at 2 and grows until a name is free. A number
// already in the name is part of it: "Viaje 1.mp4" becomes "Viaje 1 2.mp4". A name ending in a
// slash asks the test for a folder.
void PruebaExportar::urlLibre_data()
{
    QTest::addColumn<QStringList>("existentes");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("libre") << QStringList{} << "Viaje.mp4" << "Viaje.mp4";
    QTest::newRow("ocupado") << QStringList{"Viaje.mp4"} << "Viaje.mp4" << "Viaje 2.mp4";
    QTest::newRow("dos ocupados") << QStringList{"Clip.mov", "Clip 2.mov"} << "Clip.mov" << "Clip 3.mov";
    QTest::newRow("con número") << QStringList{"Viaje 1.mp4"} << "Viaje 1.mp4" << "Viaje 1 2.mp4";
    QTest::newRow("una carpeta con ese nombre") << QStringList{"Foto.jpg/"} << "Foto.jpg" << "Foto 2.jpg";
}

void PruebaExportar::urlLibre()
{
    QFETCH(QStringList, existentes);
    QFETCH(QString, pedido);
    QFETCH(QString, esperado);
    QTemporaryDir carpeta;
    for (const QString& e : existentes) {
        // A folder holds a name as firmly as a file does. The slash is just the row's mark and is
        // dropped before creating it.
        if (e.endsWith(u'/')) {
            QVERIFY(QDir(carpeta.path()).mkdir(e.chopped(1)));
        } else {
            QFile f(carpeta.filePath(e));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    // Asking for a free name does not reserve it; nuncaReemplaza covers a name taken afterwards.
    const QUrl url = EdicionVideo::buscarURLLibre(QUrl::fromLocalFile(carpeta.filePath(pedido)));
    QCOMPARE(url, QUrl::fromLocalFile(carpeta.filePath(esperado)));
}

// Follows the steps of one export by hand: reserve a part file, let a foreign file appear at the
// destination, then move the part into place. The move must end at "Viaje 2.mp4", not over the
// foreign file.
void PruebaExportar::nuncaReemplaza()
{
    QTemporaryDir carpeta;
    const QString destino = carpeta.filePath(QStringLiteral("Viaje.mp4"));
    // The part file really exists after this call, which is what makes the next call move on to
    // ".2.part".
    const QString parte = SesionExportar::crearParte(destino);
    QCOMPARE(parte, destino + QStringLiteral(".part"));
    // Another export holds that .part: a second one gets its own.
    QCOMPARE(SesionExportar::crearParte(destino), destino + QStringLiteral(".2.part"));
    // A file made at the free name after it was chosen is kept; the export takes the next name.
    QFile otro(destino);
    QVERIFY(otro.open(QIODevice::WriteOnly));
    otro.write("ajeno");
    otro.close();
    QCOMPARE(SesionExportar::ponerEnSuSitio(parte, destino), carpeta.filePath(QStringLiteral("Viaje 2.mp4")));
    // Read after the move, so an overwrite would show up here as different contents.
    QVERIFY(otro.open(QIODevice::ReadOnly));
    QCOMPARE(otro.readAll(), QByteArray("ajeno"));
    QVERIFY(!QFile::exists(parte));
}

// A name that fits in the folder is written even when its part file's name would not; one that
// does not fit is told as too long, not as a folder that cannot be written.
void PruebaExportar::nombreLargo_data()
{
    // The limit is 255 bytes of UTF-8, not characters. 247 letters plus ".png" make 251, which
    // fits, but adding ".part" would give 256.
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("falla");
    QTest::newRow("251 bytes") << QString(247, u'a') + QStringLiteral(".png") << QString();
    QTest::newRow("255 bytes") << QString(251, u'a') + QStringLiteral(".png") << QString();
    // Each emoji takes four bytes: 61 × 4 + 7 = 251, again too long once ".part" is added.
    QTest::newRow("emoji, 251 bytes") << QStringLiteral("🎉").repeated(61) + QStringLiteral("abc.png") << QString();
    // Each ñ takes two bytes: 123 × 2 + 4 = 250, so here even the name with ".part" fits, at
    // exactly 255.
    QTest::newRow("acentos, 250 bytes") << QStringLiteral("ñ").repeated(123) + QStringLiteral(".png") << QString();
    QTest::newRow("256 bytes") << QString(252, u'a') + QStringLiteral(".png")
                               << QStringLiteral("Ese nombre es demasiado largo para un archivo. Acórtalo y vuelve a exportar.");
}

void PruebaExportar::nombreLargo()
{
    QFETCH(QString, nombre);
    QFETCH(QString, falla);
    QTemporaryDir carpeta;
    QImage imagen(8, 8, QImage::Format_RGB32);
    imagen.fill(Qt::darkCyan);
    const QString destino = carpeta.filePath(nombre);
    QString mensaje;
    try {
        // The returned path must be the one requested: the name is neither shortened nor numbered.
        QCOMPARE(SesionExportar::escribirImagen(imagen, SesionExportar::FormatoImagen::png, destino), destino);
    } catch (const SesionExportar::Falla& f) {
        mensaje = f.mensaje();
    }
    QCOMPARE(mensaje, falla);
    // Nothing but the picture is left: no part file.
    QCOMPARE(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden), falla.isEmpty() ? QStringList{nombre} : QStringList());
    if (falla.isEmpty())
        QVERIFY(!QImage(destino).isNull());
}

void PruebaExportar::division_data()
{
    // The first two columns place the song in the whole edit and the last three place it in the
    // division, whose own time starts at 0.
    QTest::addColumn<double>("inicio");
    QTest::addColumn<double>("duracion");
    QTest::addColumn<bool>("queda");
    QTest::addColumn<double>("inicioFinal");
    QTest::addColumn<double>("desdeFinal");
    QTest::addColumn<double>("duracionFinal");

    // The division starts at S = 10; the songs start at 2 s into their files.
    QTest::newRow("empieza 3 s antes") << 7.0 << 10.0 << true << 0.0 << 5.0 << 7.0;
    // The song ends at 10.1, so 0.1 s would remain and it is dropped, while the next row keeps
    // 0.25 s. The smallest length kept lies between the two.
    QTest::newRow("quedan 0.1 s") << 7.0 << 3.1 << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("quedan 0.25 s") << 7.0 << 3.25 << true << 0.0 << 5.0 << 0.25;
    // The song begins inside the division, so it is only shifted: 12 - 10 = 2, with its place in
    // the file still at 2.
    QTest::newRow("empieza dentro") << 12.0 << 4.0 << true << 2.0 << 2.0 << 4.0;
    QTest::newRow("termina antes") << 1.0 << 4.0 << false << 0.0 << 0.0 << 0.0;
}

// A song already playing when the division starts is trimmed at the front. Starting at 7 for 10 s,
// it loses 3 s: start 0, 2 + 3 = 5 s into its file, 10 - 3 = 7 s long.
void PruebaExportar::division()
{
    QFETCH(double, inicio);
    QFETCH(double, duracion);
    QFETCH(bool, queda);
    QFETCH(double, inicioFinal);
    QFETCH(double, desdeFinal);
    QFETCH(double, duracionFinal);

    Musica m;
    m.inicio = inicio;
    m.duracion = duracion;
    m.desde = 2;
    // This zone of the whole edit, 11 to 13, must come back as 1 to 3.
    ComposicionVideo::Zona zona{11, 13, {}};
    const auto d = EdicionVideo::prepararDivision({pieza(5, 8, Transicion::disolver), pieza(8, 9, Transicion::disolver)},
                                                  10, {m}, {zona});
    // The first piece now opens a file, with nothing before it to dissolve from, so it loses its
    // transition. The second keeps its own.
    QVERIFY(!d.piezas.first().transicion);
    QVERIFY(d.piezas.last().transicion);
    QCOMPARE(d.zonas.first().inicio, 1.0);
    QCOMPARE(d.zonas.first().fin, 3.0);
    QCOMPARE(d.musica.size(), queda ? 1 : 0);
    if (queda) {
        // An absolute margin, because the expected start is 0 in some rows and the relative
        // comparison QCOMPARE makes for doubles has no tolerance at zero.
        QVERIFY(std::abs(d.musica.first().inicio - inicioFinal) < 1e-9);
        QVERIFY(std::abs(d.musica.first().desde - desdeFinal) < 1e-9);
        QVERIFY(std::abs(d.musica.first().duracion - duracionFinal) < 1e-9);
    }
}

// An overlay enters when it shares some time with 10 to 15. Touching an edge is not enough: ending
// at 10 or starting at 15 leaves it out, while 10.01 and 14.99 bring it in.
void PruebaExportar::superpuestosDeDivision_data()
{
    QTest::addColumn<double>("inicio");
    QTest::addColumn<double>("fin");
    QTest::addColumn<bool>("entra");

    // The division starts at 10 and lasts 5.
    QTest::newRow("termina justo al empezar") << 8.0 << 10.0 << false;
    QTest::newRow("termina poco después") << 8.0 << 10.01 << true;
    QTest::newRow("empieza justo al terminar") << 15.0 << 17.0 << false;
    QTest::newRow("empieza poco antes") << 14.99 << 17.0 << true;
    QTest::newRow("la cubre entera") << 0.0 << 30.0 << true;
}

void PruebaExportar::superpuestosDeDivision()
{
    QFETCH(double, inicio);
    QFETCH(double, fin);
    QFETCH(bool, entra);
    Superpuesto s;
    s.inicio = inicio;
    s.fin = fin;
    const QList<Superpuesto> r = EdicionVideo::superpuestosDeDivision({s}, 10, 5);
    QCOMPARE(r.size(), entra ? 1 : 0);
    if (entra) {
        // Times are shifted, not clipped, unlike the songs: an overlay from 0 to 30 becomes -10 to
        // 20, so it may begin before the file and end after it.
        QCOMPARE(r.first().inicio, inicio - 10);
        QCOMPARE(r.first().fin, fin - 10);
    }
}

void PruebaExportar::archivos_data()
{
    using A = OpcionesExportar::Archivo;
    using C = OpcionesExportar::Calidad;
    // The enums travel as int columns and are cast back in archivos.
    QTest::addColumn<int>("variante");
    QTest::addColumn<int>("archivo");
    QTest::addColumn<int>("calidad");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<quint32>("etiqueta");

    const int sencillo = int(Variante::sencillo);
    // The tag is the four-letter code stored in the file for the video track, which differs from
    // the codec name: avc1 for h264 and hvc1 for hevc.
    QTest::newRow("mp4") << sencillo << int(A::mp4) << int(C::original) << "Viaje.mp4" << "h264" << QSize(320, 240)
                         << quint32(MKTAG('a', 'v', 'c', '1'));
    QTest::newRow("hevc") << sencillo << int(A::hevc) << int(C::original) << "Viaje.mp4" << "hevc" << QSize(320, 240)
                          << quint32(MKTAG('h', 'v', 'c', '1'));
    // The light quality leaves a 320 × 240 source at its size; it reduces large pictures and does
    // not enlarge small ones.
    QTest::newRow("mov ligera") << sencillo << int(A::mov) << int(C::ligera) << "Viaje.mov" << "h264" << QSize(320, 240)
                                << quint32(MKTAG('a', 'v', 'c', '1'));
    // An empty video name tells archivos to skip the picture checks and expect just a sound track.
    QTest::newRow("sonido") << sencillo << int(A::sonido) << int(C::original) << "Viaje.m4a" << "" << QSize() << 0u;
    QTest::newRow("hd720 de 1080") << int(Variante::altaDefinicion) << int(A::mp4) << int(C::hd720) << "Viaje.mp4"
                                   << "h264" << QSize(1280, 720) << quint32(MKTAG('a', 'v', 'c', '1'));
    // A 16:9 picture 480 high would be 853.3 wide. The expected 854 is even, as yuv420p stores
    // colour at half the width and height.
    QTest::newRow("ligera de 1080") << int(Variante::altaDefinicion) << int(A::mp4) << int(C::ligera) << "Viaje.mp4"
                                    << "h264" << QSize(854, 480) << quint32(MKTAG('a', 'v', 'c', '1'));
}

// Exports one piece for each combination and checks the folder, the tracks and the state the
// session is left in.
void PruebaExportar::archivos()
{
    QFETCH(int, variante);
    QFETCH(int, archivo);
    QFETCH(int, calidad);
    QFETCH(QString, nombre);
    QFETCH(QString, video);
    QFETCH(QSize, tamano);
    QFETCH(quint32, etiqueta);

    QTemporaryDir carpeta;
    // The large source gets a piece of 0.5 s and the others one of 1.2 s; largo below must change
    // together with these lengths.
    const bool corto = Variante(variante) == Variante::altaDefinicion;
    auto sesion = sesionCon(Variante(variante), {pieza(1, corto ? 1.5 : 2.2)});
    OpcionesExportar o = opciones(carpeta.path(), QStringLiteral("Viaje"), OpcionesExportar::Archivo(archivo));
    o.calidad = OpcionesExportar::Calidad(calidad);
    const QList<QUrl> urls = esperar(sesion->exportar(o));
    QCOMPARE(nombres(urls), QStringList{nombre});
    // The finished file must stand alone in the folder, with no part file beside it.
    QCOMPARE(QDir(carpeta.path()).entryList(QDir::Files), QStringList{nombre});
    const Sonda s = sondear(urls.first().toLocalFile());
    QCOMPARE(s.video, video);
    const double largo = corto ? 0.5 : 1.2;
    if (!video.isEmpty()) {
        QCOMPARE(s.formato, QStringLiteral("yuv420p"));
        QCOMPARE(s.tamano, tamano);
        QCOMPARE(s.fps, 30.0);
        QCOMPARE(s.etiqueta, etiqueta);
    }
    // The length may differ by one frame at 30 per second, since a video can end only on a whole
    // frame; the extra millionth absorbs rounding.
    QVERIFY2(std::abs(s.duracion - largo) <= 1.0 / 30 + 1e-6, qPrintable(QString::number(s.duracion)));
    QCOMPARE(s.sonido, QStringLiteral("aac"));
    QCOMPARE(s.frecuencia, 48000);
    QCOMPARE(s.canales, 2);
    QVERIFY(s.indiceDelante);
    // Progress stays at 1 after finishing while both export flags are cleared, so a full bar does
    // not mean that an export is running.
    QCOMPARE(sesion->progresoExportar(), 1.0);
    QVERIFY(!sesion->exportando());
    QVERIFY(!sesion->hayExportacion());
}

// The file plays at the rate the preview plays, also when the edit holds one nobody can play.
void PruebaExportar::fpsComoLaVistaPrevia_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<double>("esperado");
    QTest::newRow("24") << 24 << 24.0;
    QTest::newRow("0: 30, no 1") << 0 << 30.0;
    QTest::newRow("negativo: 30") << -5 << 30.0;
}

// Builds the composition for the preview and the exported file from the same sources, pieces and
// settings, and holds both to one expected rate. A rate of 0 or -5 must give 30 in both.
void PruebaExportar::fpsComoLaVistaPrevia()
{
    QFETCH(int, fps);
    QFETCH(double, esperado);
    QTemporaryDir carpeta;
    auto sesion = sesionCon(Variante::sencillo, {pieza(1, 2)});
    AjustesVideo ajustes = sesion->ajustes();
    ajustes.fps = fps;
    sesion->ponerAjustes(ajustes);
    const auto vista = esperar(ComposicionVideo::construir(sesion->fuentes(), sesion->piezas(), {}, ajustes, {}));
    QCOMPARE(double(vista.video.fps), esperado);
    const QList<QUrl> urls = esperar(sesion->exportar(opciones(carpeta.path(), QStringLiteral("Ritmo"))));
    QCOMPARE(urls.size(), 1);
    QCOMPARE(sondear(urls.first().toLocalFile()).fps, esperado);
}

// The same export is run twice over a name that is already taken. The second run finds both the
// original file and "Clip 2.mov", so it moves on to 3.
void PruebaExportar::nombreOcupado()
{
    QTemporaryDir carpeta;
    auto sesion = sesionCon(Variante::dosSegundos, {pieza(0, 0.3)});
    const auto o = opciones(carpeta.path(), QStringLiteral("Clip"), OpcionesExportar::Archivo::mov);
    QFile ocupado(carpeta.filePath(QStringLiteral("Clip.mov")));
    // Opening for writing creates the empty file; its size, still 0 at the end, shows that neither
    // export wrote into it.
    QVERIFY(ocupado.open(QIODevice::WriteOnly));
    QCOMPARE(nombres(esperar(sesion->exportar(o))), QStringList{QStringLiteral("Clip 2.mov")});
    QCOMPARE(nombres(esperar(sesion->exportar(o))), QStringList{QStringLiteral("Clip 3.mov")});
    QCOMPARE(ocupado.size(), 0);
}

// Pieces are grouped up to the next one with a division before it, and each group becomes a
// numbered file. Progress runs across the whole set instead of starting again for each file.
void PruebaExportar::porPartes()
{
    QTemporaryDir carpeta;
    // Three of the five pieces carry a division, giving four files: 0.4 s, then 0.2 + 0.2 = 0.4 s,
    // then 0.5 s and 0.3 s. The third piece has none and joins the second.
    auto sesion = sesionCon(Variante::dosSegundos, {pieza(0, 0.4), cortada(0.4, 0.6), pieza(0.6, 0.8),
                                                    cortada(1.0, 1.5), cortada(1.5, 1.8)});
    OpcionesExportar o = opciones(carpeta.path(), QStringLiteral("Clip"));
    o.porPartes = true;
    QList<double> progreso;
    connect(sesion.get(), &EdicionVideo::progresoExportarCambio, this,
            [&] { progreso.append(sesion->progresoExportar()); });
    const QList<QUrl> urls = esperar(sesion->exportar(o));
    QCOMPARE(nombres(urls), (QStringList{"Clip 1.mp4", "Clip 2.mp4", "Clip 3.mp4", "Clip 4.mp4"}));
    const QList<double> largos{0.4, 0.4, 0.5, 0.3};
    for (int i = 0; i < urls.size(); ++i)
        QVERIFY(std::abs(sondear(urls.at(i).toLocalFile()).duracion - largos.at(i)) <= 1.0 / 30 + 1e-6);
    // Each finished file must report its share of the whole. Quarters are exact in binary, so
    // looking for the exact value works here.
    for (double v : {0.25, 0.5, 0.75, 1.0})
        QVERIFY2(progreso.contains(v), qPrintable(QString::number(v)));
    // Strictly rising: the signal must neither repeat a value nor go back when the next file
    // begins.
    for (int i = 1; i < progreso.size(); ++i)
        QVERIFY(progreso.at(i) > progreso.at(i - 1));

    // One division by parts: no number in the name.
    sesion->ponerPiezas({pieza(0, 0.3)});
    QCOMPARE(nombres(esperar(sesion->exportar(o))), QStringList{QStringLiteral("Clip.mp4")});
}

// Cancelling a set keeps the files already finished and drops the rest. Of three parts, the first
// remains and nothing of the second may be left.
void PruebaExportar::cancelarEnLaSegunda()
{
    QTemporaryDir carpeta;
    auto sesion = sesionCon(Variante::dosSegundos, {pieza(0, 0.4), cortada(0.4, 0.8), cortada(0.8, 1.2)});
    OpcionesExportar o = opciones(carpeta.path(), QStringLiteral("Clip"));
    o.porPartes = true;
    // The cancel arrives as the first file is done, while the second is about to be built.
    connect(sesion.get(), &EdicionVideo::progresoExportarCambio, this, [&] {
        // One file of three gives a progress of 1/3, which has no exact binary form, so it is
        // compared with a tiny margin.
        if (std::abs(sesion->progresoExportar() - 1.0 / 3) < 1e-12)
            sesion->cancelarExportacion();
    });
    bool cancelada = false;
    try {
        esperar(sesion->exportar(o));
    } catch (const SesionExportar::Cancelada&) {
        cancelada = true;
    }
    QVERIFY(cancelada);
    QCOMPARE(QDir(carpeta.path()).entryList(QDir::Files), QStringList{QStringLiteral("Clip 1.mp4")});
    QVERIFY(!sesion->exportando());
    QVERIFY(!sesion->hayExportacion());
}

// Calls the writer directly, so the cancel flag can be raised from the progress callback at a
// known point. Progress must stay below 0.35, so the writer has to notice the flag soon after 0.3,
// and the folder must end up empty.
void PruebaExportar::cancelarAlTreintaPorCiento()
{
    QTemporaryDir carpeta;
    const MedioVideo medio = MedioVideo::sondear(medioPrueba(Variante::dosSegundos));
    const auto resultado = esperar(ComposicionVideo::construir({{medio, 0, medio.duracion}}, {pieza(0, 1)}, {}, {}, {}));
    SesionExportar::Pedido pedido;
    pedido.composicion = resultado;
    pedido.destino = carpeta.filePath(QStringLiteral("Corte.mp4"));
    std::atomic<bool> cancelar{false};
    double ultimo = 0;
    bool cancelada = false;
    try {
        SesionExportar::escribir(pedido, cancelar, [&](double f) {
            ultimo = f;
            if (f >= 0.3)
                cancelar = true;
        });
    } catch (const SesionExportar::Cancelada&) {
        cancelada = true;
    }
    QVERIFY(cancelada);
    QVERIFY(ultimo < 0.35);
    QCOMPARE(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// Both ways out are tried after the rename: the export running on to its end, and the export being
// cancelled.
void PruebaExportar::carpetaRenombradaDuranteLaExportacion_data()
{
    QTest::addColumn<bool>("cancelar");
    QTest::newRow("termina") << false;
    QTest::newRow("se cancela") << true;
}

// Renaming a folder takes its contents along, so the part file being written is no longer at the
// path the export began with. The export must not report success, and its leftovers must be
// removed from the new place.
void PruebaExportar::carpetaRenombradaDuranteLaExportacion()
{
    QFETCH(bool, cancelar);
    QTemporaryDir temporal;
    QDir raiz(temporal.path());
    QVERIFY(raiz.mkdir(QStringLiteral("Voz")));
    const MedioVideo medio = MedioVideo::sondear(medioPrueba(Variante::dosSegundos));
    const auto resultado = esperar(ComposicionVideo::construir({{medio, 0, medio.duracion}}, {pieza(0, 1)}, {}, {}, {}));
    SesionExportar::Pedido pedido;
    pedido.composicion = resultado;
    pedido.destino = raiz.filePath(QStringLiteral("Voz/Voz.mp4"));
    std::atomic<bool> parar{false};
    bool renombrada = false;
    bool fallo = false;
    try {
        SesionExportar::escribir(pedido, parar, [&](double f) {
            // The user renames the destination folder while the export runs.
            if (f >= 0.3 && !renombrada) {
                // rename returns true on success, and that result stops the callback from renaming
                // again at the next progress step.
                renombrada = raiz.rename(QStringLiteral("Voz"), QStringLiteral("Voz vieja"));
                if (cancelar)
                    parar = true;
            }
        });
    } catch (const SesionExportar::Cancelada&) {
        fallo = true;
    } catch (const SesionExportar::Falla&) {
        // Either exception is accepted in both rows; what matters is that escribir does not return
        // normally.
        fallo = true;
    }
    QVERIFY(renombrada);
    QVERIFY(fallo);
    // Nothing is left half-written in the renamed folder.
    QCOMPARE(QDir(raiz.filePath(QStringLiteral("Voz vieja"))).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// An empty session refuses both kinds of export with its own message. The spy must see nothing, so
// the check comes before the session marks itself as exporting.
void PruebaExportar::sinFuentes()
{
    QTemporaryDir carpeta;
    EdicionVideo sesion;
    QSignalSpy cambios(&sesion, &EdicionVideo::exportandoCambio);
    const QString video = mensajeAlExportar(sesion, opciones(carpeta.path(), QStringLiteral("Clip")), false);
    const QString foto = mensajeAlExportar(sesion, opciones(carpeta.path(), QStringLiteral("Foto")), true);
    QCOMPARE(video, QStringLiteral("No hay vídeo."));
    QCOMPARE(foto, QStringLiteral("No hay imagen."));
    QCOMPARE(cambios.count(), 0);
}

void PruebaExportar::carpetaNoEscribible_data()
{
    // Whole URLs are used because the last two rows are not local paths: one is empty and the
    // other is remote. All rows must lead to the same message.
    QTest::addColumn<QUrl>("carpeta");
    QTest::addColumn<bool>("foto");
    const QUrl noExiste = QUrl::fromLocalFile(QStringLiteral("/no/existe/esta/carpeta"));
    QTest::newRow("vídeo en una carpeta que no existe") << noExiste << false;
    QTest::newRow("foto en una carpeta que no existe") << noExiste << true;
    QTest::newRow("vídeo sin carpeta") << QUrl() << false;
    QTest::newRow("vídeo en la nube") << QUrl(QStringLiteral("https://ejemplo.com/videos/")) << false;
}

void PruebaExportar::carpetaNoEscribible()
{
    QFETCH(QUrl, carpeta);
    QFETCH(bool, foto);
    auto sesion = sesionCon(Variante::dosSegundos, {pieza(0, 0.3)});
    // The empty folder is a filler; the row's URL replaces it on the next line.
    OpcionesExportar o = opciones(QString(), QStringLiteral("Clip"));
    o.carpeta = carpeta;
    const QString mensaje = mensajeAlExportar(*sesion, o, foto);
    QCOMPARE(mensaje, QStringLiteral("No puedo guardar archivos en esa carpeta."));
    // A refused export must not leave the session busy, or the user could not try again with
    // another folder.
    QVERIFY(!sesion->exportando());
    QVERIFY(!sesion->hayExportacion());
}

// A video or photo export whose overlay picture or background picture is gone fails naming it,
// writing nothing, unless the user agreed to export without it; then it goes through.
void PruebaExportar::archivosQueFaltan_data()
{
    QTest::addColumn<bool>("foto");
    QTest::addColumn<bool>("aceptado");
    QTest::addColumn<QString>("detras");  // the file behind the cut-out
    QTest::newRow("vídeo") << false << false << "playa.jpg";
    QTest::newRow("vídeo, aceptado") << false << true << "playa.jpg";
    QTest::newRow("foto") << true << false << "playa.jpg";
    QTest::newRow("foto, aceptado") << true << true << "playa.jpg";
    QTest::newRow("vídeo detrás") << false << false << "olas 🌊.mov";
    QTest::newRow("vídeo detrás, aceptado") << false << true << "olas 🌊.mov";
}

// Points an overlay and a background at files in a folder that is never created. Without consent
// the export must name both; with both paths in dejarFuera it must write one file.
void PruebaExportar::archivosQueFaltan()
{
    QFETCH(bool, foto);
    QFETCH(bool, aceptado);
    QFETCH(QString, detras);
    // The extension in the row decides whether the missing file behind the cut-out is set up as a
    // video or as a picture, and also which ending the message has.
    const bool video = detras.endsWith(QStringLiteral(".mov"));
    QTemporaryDir carpeta;
    const QString descargas = carpeta.filePath(QStringLiteral("Descargas"));
    auto sesion = sesionCon(Variante::dosSegundos, {pieza(0, 1)});
    // blanco supplies the times and position and does write a picture, but the next line points
    // the overlay at the missing file.
    Superpuesto logo = blanco(carpeta.path(), 0, 1, 0.5);
    logo.tipo = Superpuesto::Tipo::deImagen(QUrl::fromLocalFile(descargas + QStringLiteral("/logo 🎉.png")));
    sesion->ponerSuperpuestos({logo});
    QList<Pieza> piezas = sesion->piezas();
    Recorte recorte;
    const QUrl fondo = QUrl::fromLocalFile(descargas + u'/' + detras);
    recorte.detras = video ? Recorte::Detras::deVideo(fondo) : Recorte::Detras::deImagen(fondo);
    piezas[0].recorte = recorte;
    sesion->ponerPiezas(piezas);
    sesion->ponerEsImagen(foto);
    OpcionesExportar o = opciones(carpeta.path(), QStringLiteral("Salida"));
    if (aceptado)
        o.dejarFuera = {descargas + QStringLiteral("/logo 🎉.png"), descargas + u'/' + detras};
    const QString mensaje = mensajeAlExportar(*sesion, o, foto);
    // Filtered by name because the folder also holds blanco.png.
    const QStringList escritos = QDir(carpeta.path()).entryList({QStringLiteral("Salida*")}, QDir::Files);
    if (aceptado) {
        QCOMPARE(mensaje, QString());
        QCOMPARE(escritos.size(), 1);
    } else {
        // The order is part of the expectation: first the overlay, then the file behind, and once,
        // at the end, that nothing was exported.
        QCOMPARE(mensaje, QStringLiteral("No encuentro «logo 🎉.png» en ") + descargas
                              + QStringLiteral(": la imagen que pusiste encima no saldrá al exportar. No encuentro «") + detras
                              + QStringLiteral("» en ") + descargas
                              + (video ? QStringLiteral(": el vídeo que pusiste detrás no saldrá al exportar. No exporté nada.")
                                       : QStringLiteral(": la imagen que pusiste detrás no saldrá al exportar. No exporté nada.")));
        QCOMPARE(escritos, QStringList());
    }
    QVERIFY(!sesion->exportando());
}

// A picture there when the export checked and deleted before it was read does not pass for
// exported: nothing is left written, and the export says which file and what for.
void PruebaExportar::imagenBorradaMientrasExporta_data()
{
    QTest::addColumn<bool>("foto");
    QTest::newRow("vídeo") << false;
    QTest::newRow("foto") << true;
}

// Deletes the overlay's picture between the start of the export and the moment it is awaited. The
// failure must name the file and its folder, and no output may remain.
void PruebaExportar::imagenBorradaMientrasExporta()
{
    QFETCH(bool, foto);
    QTemporaryDir carpeta;
    const QString descargas = carpeta.filePath(QStringLiteral("Descargas 東京"));
    QVERIFY(QDir().mkpath(descargas));
    auto sesion = sesionCon(Variante::dosSegundos, {pieza(0, 1)});
    Superpuesto logo = blanco(descargas, 0, 1, 0.5);
    sesion->ponerSuperpuestos({logo});
    sesion->ponerEsImagen(foto);
    const OpcionesExportar o = opciones(carpeta.path(), QStringLiteral("Salida"));
    QString mensaje;
    try {
        if (foto) {
            QCoro::Task<QUrl> tarea = sesion->exportarImagen(o);
            // A QCoro task starts running when it is called and returns at its first suspension.
            // By now the export has begun with the picture present, and it continues when esperar
            // turns the event loop.
            QVERIFY(QFile::remove(logo.tipo.url.toLocalFile()));
            esperar(std::move(tarea));
        } else {
            QCoro::Task<QList<QUrl>> tarea = sesion->exportar(o);
            QVERIFY(QFile::remove(logo.tipo.url.toLocalFile()));
            esperar(std::move(tarea));
        }
    } catch (const EdicionVideo::Falla& f) {
        mensaje = f.mensaje().value_or(QString());
    }
    QCOMPARE(mensaje, QStringLiteral("No encuentro «blanco.png» en ") + descargas
                          + QStringLiteral(": la imagen que pusiste encima no saldrá al exportar. No exporté nada."));
    QCOMPARE(QDir(carpeta.path()).entryList({QStringLiteral("Salida*")}, QDir::Files), QStringList());
    QVERIFY(!sesion->exportando());
}

// Checks overlay times and opacity on decoded frames. The piece starts at source second 0.2, so
// the source flashes at 1 and 2 fall at 0.8-0.92 and 1.8-1.92 of the export; the chosen moments
// avoid them, leaving black under the overlays.
void PruebaExportar::superpuestoEnLosCuadros()
{
    QTemporaryDir carpeta;
    // Black but for a flash in the first 0.12 s of every second.
    auto sesion = sesionCon(Variante::destello, {pieza(0.2, 2.8)});
    // Half opaque between 1 and 2, at the left. Over black it should read about 127, and nothing
    // outside those times.
    Superpuesto medio = blanco(carpeta.path(), 1.0, 2.0, 0.3, 0.5);
    // Starts at 0.5, at the right, and fades in: absent at 0.4, partly visible at 0.6 and full by
    // 0.95.
    Superpuesto aparece = blanco(carpeta.path(), 0.5, 2.4, 0.7);
    aparece.entrada = Superpuesto::Animacion::aparecer;
    sesion->ponerSuperpuestos({medio, aparece});
    const QList<QUrl> urls = esperar(sesion->exportar(opciones(carpeta.path(), QStringLiteral("Capas"))));
    const MedioVideo exportado = MedioVideo::sondear(urls.first().toLocalFile());
    LectorFuente lector(exportado);
    struct Caso {
        double t;
        double opacidadMedio;
        double opacidadAparece;
    };
    // The value halfway through the fade is taken from estadoSuperpuesto, over the 2.6 s length of
    // the edit, so the exported pixels are held to the same curve the program computes.
    const QList<Caso> casos{
        {0.4, 0, 0},
        {0.6, 0, estadoSuperpuesto(aparece, 0.6, 2.6).opacidad},
        {0.95, 0, 1},
        {1.5, 0.5, 1},
    };
    for (const Caso& c : casos) {
        // The frame shown at t: the middle of frame round(t · 30).
        const auto cuadro = lector.cuadroEn((std::round(c.t * 30) + 0.5) / 30, exportado.tamanoNatural);
        QVERIFY(cuadro);
        // The margin of 8 levels out of 255 leaves room for the loss of video compression and
        // colour conversion.
        QVERIFY2(std::abs(luz(*cuadro, 0.3, 0.5) - 255 * c.opacidadMedio) <= 8,
                 qPrintable(QStringLiteral("%1: %2").arg(c.t).arg(luz(*cuadro, 0.3, 0.5))));
        QVERIFY2(std::abs(luz(*cuadro, 0.7, 0.5) - 255 * c.opacidadAparece) <= 8,
                 qPrintable(QStringLiteral("%1: %2").arg(c.t).arg(luz(*cuadro, 0.7, 0.5))));
    }
}

// Finds where flashes and beeps begin in the exported file and compares each with the time
// computed from the cuts and speeds, so picture and sound are measured independently.
void PruebaExportar::sincronia()
{
    QTemporaryDir carpeta;
    // Flash and beep together at every whole second of the source, through cuts and speeds.
    Pieza rapida = pieza(2.5, 4.5);
    rapida.velocidad = 2;
    Pieza lenta = pieza(4.9, 5.6);
    lenta.velocidad = 0.5;
    // Source second 3 is 0.5 s into the fast piece, so 0.25 s after 1.1. Second 5 is 0.1 s into
    // the slow one, which starts at 1.1 + 1 = 2.1, so it lands 0.2 s later. Second 2 falls in the
    // gap between pieces and must not appear.
    auto sesion = sesionCon(Variante::destello, {pieza(0.5, 1.6), rapida, lenta});
    const QList<QUrl> urls = esperar(sesion->exportar(opciones(carpeta.path(), QStringLiteral("Sincronia"))));
    const QString ruta = urls.first().toLocalFile();
    const MedioVideo exportado = MedioVideo::sondear(ruta);

    // Where each flash begins: the first frame of a run of bright frames.
    QList<double> destellos;
    LectorFuente lector(exportado);
    const int cuadros = int(std::round(exportado.duracion * 30));
    bool antes = false;
    for (int i = 0; i < cuadros; ++i) {
        // A small frame is enough, since only the brightness of its centre is needed.
        const auto cuadro = lector.cuadroEn((i + 0.5) / 30, QSize(32, 24));
        QVERIFY(cuadro);
        const bool claro = luz(*cuadro, 0.5, 0.5) > 128;
        // Counts the change from dark to bright, so a flash lasting several frames is noted once.
        if (claro && !antes)
            destellos.append(i / 30.0);
        antes = claro;
    }
    // Where each beep begins.
    QList<double> pitidos;
    LectorAudio audio(ruta);
    QVERIFY(audio.abierto());
    // Room for 4800 samples in each of two interleaved channels, a tenth of a second at 48000 Hz.
    std::vector<float> muestras(4800 * 2);
    qint64 n = 0;
    // Starts one second in the past, so a beep on the very first sample would still count as new.
    qint64 ultimoFuerte = -48000;
    for (int leidas; (leidas = audio.leer(muestras.data(), 4800)) > 0;) {
        // n counts samples over the whole file and carries on across buffers, so n / 48000 is the
        // time in the export.
        for (int k = 0; k < leidas; ++k, ++n) {
            // The factor of two skips the second channel, so only the first is measured.
            if (std::abs(muestras[size_t(2 * k)]) > 0.1) {
                // A tone crosses zero many times, so a quiet sample does not end it. A new beep
                // needs more than 0.1 s without loud samples before it.
                if (n - ultimoFuerte > 4800)
                    pitidos.append(n / 48000.0);
                ultimoFuerte = n;
            }
        }
    }
    // Source seconds 1 (plain), 3 and 4 (twice as fast) and 5 (half as fast) land at these
    // edited times; the picture and the sound of each are within one frame of it.
    const QList<double> esperados{0.5, 1.1 + 0.25, 1.1 + 0.75, 2.1 + 0.2};
    // The counts are compared first, both to catch extra or missing events and because the loop
    // below indexes all three lists together.
    QCOMPARE(destellos.size(), esperados.size());
    QCOMPARE(pitidos.size(), esperados.size());
    for (int i = 0; i < esperados.size(); ++i) {
        const QString detalle = QStringLiteral("%1: %2 %3").arg(esperados.at(i)).arg(destellos.at(i)).arg(pitidos.at(i));
        QVERIFY2(std::abs(destellos.at(i) - esperados.at(i)) <= 1.0 / 30 + 1e-6, qPrintable(detalle));
        QVERIFY2(std::abs(pitidos.at(i) - esperados.at(i)) <= 1.0 / 30 + 1e-6, qPrintable(detalle));
    }
}

void PruebaExportar::foto_data()
{
    using A = OpcionesExportar::ArchivoImagen;
    QTest::addColumn<int>("archivo");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("png") << int(A::png) << "Foto.png";
    QTest::newRow("jpeg") << int(A::jpeg) << "Foto.jpg";
    QTest::newRow("heic") << int(A::heic) << "Foto.heic";
}

// Turns a black picture into a 4 s clip and exports one photo from it, which is taken at 2 s.
// Three white overlays show which times count at that instant, and the result is read back in each
// format.
void PruebaExportar::foto()
{
    QFETCH(int, archivo);
    QFETCH(QString, nombre);
    QTemporaryDir carpeta;
    QImage negra(320, 240, QImage::Format_RGB32);
    negra.fill(Qt::black);
    const QString png = carpeta.filePath(QStringLiteral("negra.png"));
    QVERIFY(negra.save(png));
    const QString clip = carpeta.filePath(QStringLiteral("clip.mov"));
    ClipDeFoto::escribir(png, clip, 4);
    auto sesion = std::make_unique<EdicionVideo>();
    const MedioVideo medio = MedioVideo::sondear(clip);
    sesion->ponerFuentes({{medio, 0, medio.duracion}});
    sesion->ponerPiezas({pieza(0, 4)});
    // T = 2 s: the first is over, the second starts then, the third ends then.
    sesion->ponerSuperpuestos({blanco(carpeta.path(), 0, 1, 0.2), blanco(carpeta.path(), 2, 4, 0.5),
                               blanco(carpeta.path(), 0, 2, 0.8)});
    QDir salida(carpeta.path());
    // A folder apart for the output, because the input picture, the clip and the overlay picture
    // already lie in the outer one.
    QVERIFY(salida.mkdir(QStringLiteral("salida")));
    OpcionesExportar o = opciones(carpeta.filePath(QStringLiteral("salida")), QStringLiteral("Foto"));
    o.archivoImagen = OpcionesExportar::ArchivoImagen(archivo);
    QList<double> progreso;
    connect(sesion.get(), &EdicionVideo::progresoExportarCambio, this,
            [&] { progreso.append(sesion->progresoExportar()); });
    const QUrl url = esperar(sesion->exportarImagen(o));
    QCOMPARE(url.fileName(), nombre);
    // A photo reports just two steps, so the whole list is compared.
    QCOMPARE(progreso, (QList<double>{0.5, 1}));
    QVERIFY(!sesion->exportando());
    QCOMPARE(QDir(o.carpeta.toLocalFile()).entryList(QDir::Files), QStringList{nombre});

    QImage leida;
    if (nombre.endsWith(QStringLiteral(".heic"))) {
        // Read back with libheif itself.
        heif_context* contexto = heif_context_alloc();
        QVERIFY(heif_context_read_from_file(contexto, QFile::encodeName(url.toLocalFile()).constData(), nullptr).code
                == heif_error_Ok);
        heif_image_handle* mango = nullptr;
        QVERIFY(heif_context_get_primary_image_handle(contexto, &mango).code == heif_error_Ok);
        heif_image* imagen = nullptr;
        QVERIFY(heif_decode_image(mango, &imagen, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code
                == heif_error_Ok);
        // Rows may be padded, so the distance between them comes from libheif and is passed to
        // QImage instead of assuming three bytes per pixel.
        int paso = 0;
        const uint8_t* datos = heif_image_get_plane_readonly(imagen, heif_channel_interleaved, &paso);
        // This QImage constructor refers to the decoder's memory without copying it. The copy()
        // has to happen before heif_image_release, or leida would point to freed pixels.
        leida = QImage(datos, heif_image_get_width(imagen, heif_channel_interleaved),
                       heif_image_get_height(imagen, heif_channel_interleaved), paso, QImage::Format_RGB888)
                    .copy();
        heif_image_release(imagen);
        heif_image_handle_release(mango);
        heif_context_free(contexto);
    } else {
        QVERIFY(leida.load(url.toLocalFile()));
    }
    QCOMPARE(leida.size(), QSize(320, 240));
    // Limits and not exact values, since JPEG and HEIC are lossy. At 2 s the overlay ending at 1
    // is gone, while those starting at 2 and ending at 2 are both drawn, so both edges count.
    QVERIFY(luz(leida, 0.2, 0.5) < 12);
    QVERIFY(luz(leida, 0.5, 0.5) > 240);
    QVERIFY(luz(leida, 0.8, 0.5) > 240);

    // Exported again: never over the first file.
    QCOMPARE(esperar(sesion->exportarImagen(o)).fileName(), nombre.replace(QStringLiteral("Foto"), QStringLiteral("Foto 2")));
}

// Exports a large photo at reduced size with a blurring stroke on it. It checks that the zone is
// pixelated, the rest stays smooth and the stroke's own colour does not show.
void PruebaExportar::fotoDifuminadaYReducida()
{
    QTemporaryDir carpeta;
    // A large grey ramp, so pixelation shows as steps.
    QImage rampa(4032, 3024, QImage::Format_RGB32);
    for (int x = 0; x < rampa.width(); ++x) {
        // Grey runs from 40 at the left to 219 at the right, 180 levels in all. After the
        // reduction to 1280 pixels, each level is about 7 pixels wide.
        const int g = 40 + x * 180 / rampa.width();
        for (int y = 0; y < rampa.height(); ++y)
            rampa.setPixel(x, y, qRgb(g, g, g));
    }
    const QString png = carpeta.filePath(QStringLiteral("rampa.png"));
    QVERIFY(rampa.save(png));
    const QString clip = carpeta.filePath(QStringLiteral("clip.mov"));
    ClipDeFoto::escribir(png, clip, 4);
    auto sesion = std::make_unique<EdicionVideo>();
    const MedioVideo medio = MedioVideo::sondear(clip);
    sesion->ponerFuentes({{medio, 0, medio.duracion}});
    sesion->ponerPiezas({pieza(0, 4)});
    Trazo t;
    t.pincel = Trazo::Pincel::difuminar;
    // Red on a grey picture, so a single pixel of the stroke drawn by mistake can be told from the
    // background.
    t.color = {1, 0, 0};
    t.grosor = 0.02;
    // The two points span the zone from a quarter to three quarters of each side: columns 320 to
    // 960 of the reduced picture, with row 480 through its middle.
    t.puntos = {{0.25, 0.25}, {0.75, 0.75}};
    Superpuesto borroso;
    borroso.tipo = Superpuesto::Tipo::deTrazo(t);
    borroso.inicio = 0;
    borroso.fin = 4;
    borroso.entrada = Superpuesto::Animacion::ninguna;
    sesion->ponerSuperpuestos({borroso});
    OpcionesExportar o = opciones(carpeta.path(), QStringLiteral("Rampa"));
    o.calidad = OpcionesExportar::Calidad::hd720;
    QImage leida;
    QVERIFY(leida.load(esperar(sesion->exportarImagen(o)).toLocalFile()));
    // The photo keeps its 4:3 shape with the long side at 1280, so the height is 960 and not 720.
    QCOMPARE(leida.size(), QSize(1280, 960));
    // Along the middle row: few distinct greys inside the zone, a smooth ramp outside it.
    const auto distintos = [&](int x0, int x1) {
        // Counts different greys, not changes between neighbours: large blocks of one colour give
        // few values and a smooth ramp gives many.
        QSet<int> valores;
        for (int x = x0; x < x1; ++x)
            valores.insert(qGreen(leida.pixel(x, 480)));
        return valores.size();
    };
    // Columns 400 to 880 lie well inside the zone. Untouched, those 480 pixels would show about 67
    // greys, so fewer than 40 means they were merged into blocks. The 300 pixels outside should
    // show about 42, hence the limit of 35.
    QVERIFY2(distintos(400, 880) < 40, qPrintable(QString::number(distintos(400, 880))));
    QVERIFY(distintos(0, 300) > 35);
    // The stroke itself is not drawn: no red anywhere on that row.
    for (int x = 0; x < leida.width(); ++x) {
        const QRgb p = leida.pixel(x, 480);
        // In a grey pixel red and green are nearly equal; the margin covers small shifts from the
        // conversion.
        QVERIFY(qRed(p) - qGreen(p) < 10);
    }
}

// Draws a text, an emoji, a picture and a marker stroke together over a moving source and saves
// one exported frame as an image. Only the white picture is checked by value; the other three have
// to export without failing.
void PruebaExportar::capturaDeCuadro()
{
    QTemporaryDir carpeta;
    auto sesion = sesionCon(Variante::altaDefinicion, {pieza(0, 0.4)});
    Superpuesto titulo;
    titulo.tipo = Superpuesto::Tipo::deTexto(QStringLiteral("¡Qué viaje!"));
    titulo.inicio = 0;
    titulo.fin = 1;
    titulo.y = 0.2;
    titulo.entrada = Superpuesto::Animacion::ninguna;
    Superpuesto estampa;
    estampa.tipo = Superpuesto::Tipo::deEstampa(QStringLiteral("🎉"));
    estampa.inicio = 0;
    estampa.fin = 1;
    estampa.x = 0.8;
    estampa.y = 0.75;
    estampa.entrada = Superpuesto::Animacion::ninguna;
    // Placed at 0.2 across and 0.75 down, the point whose brightness is checked at the end.
    Superpuesto foto = blanco(carpeta.path(), 0, 1, 0.2);
    foto.y = 0.75;
    Trazo t;
    t.pincel = Trazo::Pincel::marcador;
    t.color = {1, 0.85, 0};
    t.grosor = 0.01;
    t.puntos = {{0.1, 0.5}, {0.4, 0.45}, {0.9, 0.55}};
    Superpuesto trazo;
    trazo.tipo = Superpuesto::Tipo::deTrazo(t);
    trazo.inicio = 0;
    trazo.fin = 1;
    trazo.entrada = Superpuesto::Animacion::ninguna;
    sesion->ponerSuperpuestos({titulo, estampa, foto, trazo});
    const QList<QUrl> urls = esperar(sesion->exportar(opciones(carpeta.path(), QStringLiteral("Captura"))));
    const MedioVideo exportado = MedioVideo::sondear(urls.first().toLocalFile());
    LectorFuente lector(exportado);
    // The export lasts 0.4 s, so this asks for a frame in its middle, while all four overlays are
    // on.
    const auto cuadro = lector.cuadroEn(0.2, exportado.tamanoNatural);
    QVERIFY(cuadro);
    // The folder is fixed when the test is compiled, outside the temporary one, so the image
    // remains after the run. mkpath also succeeds when the folder already exists.
    QDir().mkpath(QStringLiteral(TAVRO_CAPTURAS));
    QVERIFY(cuadro->save(QStringLiteral(TAVRO_CAPTURAS "/exportar-cuadro.png")));
    // The white picture overlay is there, over the moving test picture.
    QVERIFY(luz(*cuadro, 0.2, 0.75) > 235);
}

// Unlike the listening tests, these draw text, and Qt needs a GUI application for its fonts, so
// the guiless variant would not do.
QTEST_MAIN(PruebaExportar)
#include "PruebaExportar.moc"
