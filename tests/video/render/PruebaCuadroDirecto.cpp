// A frame an export takes straight from the decoded planes is the frame it made through the RGB
// frame before (composed, graded with the table, converted by swscale): each level of Y, U and V
// within 2, with or without a look. Frames that need the compositor are not taken straight.
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/Piezas.h"
#include "video/analysis/Ffmpeg.h"
#include "video/analysis/Medio.h"
#include "video/model/AjustesVideo.h"
#include "video/render/CadenaColor.h"
#include "video/render/ConstruirComposicion.h"
#include "video/render/ConversorYuv.h"
#include "video/analysis/LectorFuente.h"
#include "video/render/ProductorCuadros.h"
#include "video/render/SesionExportar.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

using namespace ComposicionVideo;
using Pieza = EdicionVideoTipos::Pieza;

Q_DECLARE_METATYPE(ColorTramo)

namespace {

ffmpeg::Cuadro nuevoYuv(QSize tamano)
{
    ffmpeg::Cuadro yuv = ffmpeg::nuevoCuadro();
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = tamano.width();
    yuv->height = tamano.height();
    if (av_frame_get_buffer(yuv.get(), 0) < 0)
        return {};
    return yuv;
}

// How a made source stores its picture.
struct Fabricado {
    const char* nombre;
    AVPixelFormat formato;
    int ancho, alto;
    AVColorSpace espacio;
    AVColorRange rango;
    // Still 8×8 blocks of flat colour instead, which a lossy encoder keeps to within a few levels.
    bool bloques = false;
};

// A 2 s source at 25 fps in that form, every frame a key one, with saturated and moving
// colour (so the grade clamps and the chroma filter has edges to blur), in `carpeta`.
QString fabricar(const Fabricado& f, const QString& carpeta)
{
    const QString ruta = QDir(carpeta).filePath(QStringLiteral("%1.mkv").arg(QString::fromUtf8(f.nombre)));
    AVFormatContext* salida = nullptr;
    if (avformat_alloc_output_context2(&salida, nullptr, "matroska", ruta.toUtf8().constData()) < 0)
        return {};
    // FFV1 keeps every level; it takes no "J" format, which a camera's MJPEG gives.
    const AVCodec* codec = avcodec_find_encoder(f.formato == AV_PIX_FMT_YUVJ420P ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_FFV1);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = f.ancho;
    c->height = f.alto;
    c->pix_fmt = f.formato;
    c->time_base = {1, 25};
    c->framerate = {25, 1};
    c->colorspace = f.espacio;
    c->color_range = f.rango;
    if (f.espacio != AVCOL_SPC_UNSPECIFIED) {
        c->color_primaries = f.espacio == AVCOL_SPC_BT709 ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
        c->color_trc = f.espacio == AVCOL_SPC_BT709 ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
    }
    c->gop_size = 1;
    if (salida->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVStream* flujo = avformat_new_stream(salida, nullptr);
    bool bien = avcodec_open2(c, codec, nullptr) >= 0 && avcodec_parameters_from_context(flujo->codecpar, c) >= 0;
    flujo->time_base = c->time_base;
    bien = bien && avio_open(&salida->pb, ruta.toUtf8().constData(), AVIO_FLAG_WRITE) >= 0
        && avformat_write_header(salida, nullptr) >= 0;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(f.formato);
    const int profundo = d->comp[0].depth > 8 ? 1 : 0;
    AVPacket* paquete = av_packet_alloc();
    const auto vaciar = [&] {
        while (avcodec_receive_packet(c, paquete) >= 0) {
            av_packet_rescale_ts(paquete, c->time_base, flujo->time_base);
            paquete->stream_index = flujo->index;
            bien = bien && av_interleaved_write_frame(salida, paquete) >= 0;
        }
    };
    for (int i = 0; bien && i < 50; ++i) {
        ffmpeg::Cuadro cuadro = ffmpeg::nuevoCuadro();
        cuadro->format = f.formato;
        cuadro->width = f.ancho;
        cuadro->height = f.alto;
        bien = av_frame_get_buffer(cuadro.get(), 0) >= 0;
        for (int plano = 0; bien && plano < 3; ++plano) {
            const int w = plano ? AV_CEIL_RSHIFT(f.ancho, d->log2_chroma_w) : f.ancho;
            const int h = plano ? AV_CEIL_RSHIFT(f.alto, d->log2_chroma_h) : f.alto;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Bands of strong colour and a luma ramp, moving by a frame's step.
                    int v = plano == 0 ? (x * 7 + y * 3 + i * 5) % 256
                                       : ((x / 3 + y / 2 + i) % 4) * 70 + (plano == 1 ? 10 : 40) * ((x + y) % 2);
                    if (f.bloques) {
                        const int bx = plano ? x / 4 : x / 8, by = plano ? y / 4 : y / 8;
                        v = plano == 0 ? 40 + (bx * 37 + by * 61) % 160 : 88 + (bx * 23 + by * 47 + plano * 11) % 80;
                    }
                    v = std::clamp(v, 0, 255);
                    uint8_t* fila = cuadro->data[plano] + y * cuadro->linesize[plano];
                    if (profundo)
                        reinterpret_cast<uint16_t*>(fila)[x] = uint16_t(v * 4);
                    else
                        fila[x] = uint8_t(v);
                }
        }
        cuadro->pts = i;
        bien = bien && avcodec_send_frame(c, cuadro.get()) >= 0;
        vaciar();
    }
    avcodec_send_frame(c, nullptr);
    vaciar();
    bien = bien && av_write_trailer(salida) >= 0;
    av_packet_free(&paquete);
    avcodec_free_context(&c);
    avio_closep(&salida->pb);
    avformat_free_context(salida);
    return bien ? ruta : QString();
}

// The way every frame was made before: composed into premultiplied RGB, then swscale to BT.709
// limited-range 4:2:0 with the export's settings.
ffmpeg::Cuadro porRgb(ProductorCuadros& productor, double t, QSize tamano)
{
    QImage imagen = productor.cuadroEn(t);
    if (imagen.isNull() || imagen.size() != tamano) {
        QImage base(tamano, QImage::Format_ARGB32_Premultiplied);
        base.fill(Qt::black);
        if (!imagen.isNull()) {
            QPainter p(&base);
            p.drawImage(QRect(QPoint(), tamano), imagen);
        }
        imagen = std::move(base);
    }
    ffmpeg::Escalador escalador(sws_getContext(tamano.width(), tamano.height(), AV_PIX_FMT_RGB32, tamano.width(),
                                               tamano.height(), AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(escalador.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    ffmpeg::Cuadro yuv = nuevoYuv(tamano);
    const uint8_t* origen[4] = {imagen.constBits(), nullptr, nullptr, nullptr};
    const int pasos[4] = {int(imagen.bytesPerLine()), 0, 0, 0};
    sws_scale(escalador.get(), origen, pasos, 0, tamano.height(), yuv->data, yuv->linesize);
    return yuv;
}

// The largest difference of a level between two frames, plane by plane.
int diferencia(const AVFrame& a, const AVFrame& b)
{
    int mayor = 0;
    for (int plano = 0; plano < 3; ++plano) {
        const int w = plano ? (a.width + 1) / 2 : a.width, h = plano ? (a.height + 1) / 2 : a.height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mayor = std::max(mayor, std::abs(a.data[plano][y * a.linesize[plano] + x] - b.data[plano][y * b.linesize[plano] + x]));
    }
    return mayor;
}

// Every way through the rows this processor runs, or only the one TAVRO_CAMINO_YUV names
// ("avx512", "avx2" or "simple"), which must be among them; set empty, it names none.
std::vector<ConversorYuv::Camino> caminosPrueba()
{
    const std::vector<ConversorYuv::Camino> todos = ConversorYuv::caminos();
    if (qEnvironmentVariableIsEmpty("TAVRO_CAMINO_YUV"))
        return todos;
    const std::optional<ConversorYuv::Camino> c = ConversorYuv::caminoLlamado(qgetenv("TAVRO_CAMINO_YUV").toStdString());
    if (!c || std::find(todos.begin(), todos.end(), *c) == todos.end())
        return {};
    return {*c};
}

// Whether two YUV 4:2:0 frames hold the same levels.
bool mismosNiveles(const AVFrame& a, const AVFrame& b)
{
    for (int plano = 0; plano < 3; ++plano) {
        const int w = plano ? (a.width + 1) / 2 : a.width, h = plano ? (a.height + 1) / 2 : a.height;
        for (int y = 0; y < h; ++y)
            if (!std::equal(a.data[plano] + y * a.linesize[plano], a.data[plano] + y * a.linesize[plano] + w,
                            b.data[plano] + y * b.linesize[plano]))
                return false;
    }
    return true;
}

ColorTramo contrasteYSaturacion()
{
    ColorTramo c;
    c.contraste = 1.2;
    c.saturacion = 1.3;
    return c;
}

ColorTramo luzYDesvanecido()
{
    ColorTramo c;
    c.brillo = 0.3;
    c.contraste = 1.5;
    c.desvanecido = 0.6;
    return c;
}

ColorTramo vibracionYBanda()
{
    ColorTramo c;
    c.vibracion = 0.7;
    c.exposicion = 0.4;
    c.hsl[0].tono = 0.5;
    c.hsl[4].saturacion = -0.6;
    return c;
}

ColorTramo preset(ColorTramo::Filtro filtro, double intensidad = 1)
{
    ColorTramo c;
    c.filtro = filtro;
    c.intensidad = intensidad;
    return c;
}

} // namespace

class PruebaCuadroDirecto : public QObject {
    Q_OBJECT
private slots:
    void comoPorRgb_data();
    void comoPorRgb();
    void superpuestoAMitad();
    void bordeDerecho_data();
    void bordeDerecho();
    void caminos();
    void caminoSinVariable();
    void enLosBordes_data();
    void enLosBordes();
    void imparEnSuSitio_data();
    void imparEnSuSitio();
    void exportadoEnSuSitio_data();
    void exportadoEnSuSitio();

private:
    // The sources the test makes.
    QTemporaryDir carpeta_;
};

void PruebaCuadroDirecto::comoPorRgb_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("corte");  // "una" pieza, "disolver" into a second, the file "corto" after 1 s
    QTest::addColumn<ColorTramo>("color");
    QTest::addColumn<int>("giro");
    QTest::addColumn<double>("opacidad");
    QTest::addColumn<int>("directo");  // taken straight from the planes: 0 never, 1 always, 2 some frames

    const QString sencillo = medioPrueba(MedioPrueba::Variante::sencillo);
    const QString una = QStringLiteral("una");
    QTest::newRow("sin look") << sencillo << una << ColorTramo() << 0 << 1.0 << 1;
    QTest::newRow("contraste y saturación") << sencillo << una << contrasteYSaturacion() << 0 << 1.0 << 1;
    QTest::newRow("luz, contraste y desvanecido") << sencillo << una << luzYDesvanecido() << 0 << 1.0 << 1;
    QTest::newRow("vibración, exposición y bandas") << sencillo << una << vibracionYBanda() << 0 << 1.0 << 1;
    QTest::newRow("preset vivo a medias") << sencillo << una << preset(ColorTramo::Filtro::vivo, 0.6) << 0 << 1.0 << 1;
    QTest::newRow("preset blanco y negro") << sencillo << una << preset(ColorTramo::Filtro::blancoNegro) << 0 << 1.0 << 1;
    QTest::newRow("alta definición sin look") << medioPrueba(MedioPrueba::Variante::altaDefinicion) << una
                                              << ColorTramo() << 0 << 1.0 << 1;
    QTest::newRow("alta definición con look") << medioPrueba(MedioPrueba::Variante::altaDefinicion) << una
                                              << contrasteYSaturacion() << 0 << 1.0 << 1;
    // Sources as users bring them: other ranges and matrices taken straight, the rest the old way.
    const struct {
        const char* fila;
        Fabricado fabricado;
        int directo;
    } fuentes[] = {
        {"rango completo yuvj420p", {"yuvj", AV_PIX_FMT_YUVJ420P, 128, 72, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG}, 1},
        {"rango completo marcado", {"completo601", AV_PIX_FMT_YUV420P, 128, 72, AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG}, 1},
        {"BT.601 marcado", {"bt601", AV_PIX_FMT_YUV420P, 128, 72, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG}, 1},
        {"SD sin marcar", {"sinmarcar", AV_PIX_FMT_YUV420P, 128, 72, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED}, 1},
        // Rows that do not fill the converter's last step of sixteen pixel pairs, or any step.
        {"ancho de 112", {"ancho112", AV_PIX_FMT_YUV420P, 112, 72, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 1},
        {"ancho de 16", {"ancho16", AV_PIX_FMT_YUV420P, 16, 16, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 1},
        {"ancho de 100", {"ancho100", AV_PIX_FMT_YUV420P, 100, 72, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 1},
        {"ancho de 104", {"ancho104", AV_PIX_FMT_YUV420P, 104, 72, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 1},
        {"ancho de 20", {"ancho20", AV_PIX_FMT_YUV420P, 20, 16, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 1},
        {"ancho de 24", {"ancho24", AV_PIX_FMT_YUV420P, 24, 16, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 1},
        // Frames fewer than ten rows high, whose chroma swscale filters with fewer rows, the old way.
        {"alto de 10", {"alto10", AV_PIX_FMT_YUV420P, 34, 10, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 1},
        {"alto de 8", {"alto8", AV_PIX_FMT_YUV420P, 34, 8, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 0},
        {"alto de 6", {"alto6", AV_PIX_FMT_YUV420P, 4, 6, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 0},
        {"alto de 2", {"alto2", AV_PIX_FMT_YUV420P, 66, 2, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 0},
        {"101 por 57", {"impar101", AV_PIX_FMT_YUV420P, 101, 57, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 0},
        {"ancho y alto impares", {"impar", AV_PIX_FMT_YUV420P, 129, 73, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 0},
        {"10 bits", {"diez", AV_PIX_FMT_YUV420P10LE, 128, 72, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 0},
        {"4:2:2", {"422", AV_PIX_FMT_YUV422P, 128, 72, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, 0},
    };
    for (const auto& f : fuentes) {
        const QString ruta = fabricar(f.fabricado, carpeta_.path());
        QTest::addRow("%s sin look", f.fila) << ruta << una << ColorTramo() << 0 << 1.0 << f.directo;
        QTest::addRow("%s con look", f.fila) << ruta << una << luzYDesvanecido() << 0 << 1.0 << f.directo;
        // One affine step is graded in the conversion's own pass; a look with a table, after it.
        QTest::addRow("%s con contraste y saturación", f.fila) << ruta << una << contrasteYSaturacion() << 0 << 1.0
                                                               << f.directo;
        QTest::addRow("%s con vibración y bandas", f.fila) << ruta << una << vibracionYBanda() << 0 << 1.0 << f.directo;
    }
    // Two pieces dissolving: the overlap the old way, either side straight.
    QTest::newRow("disolvencia") << sencillo << QStringLiteral("disolver") << contrasteYSaturacion() << 0 << 1.0 << 2;
    // A file cut short: its last frame is held to the end of the piece.
    QTest::newRow("archivo cortado") << sencillo << QStringLiteral("corto") << contrasteYSaturacion() << 0 << 1.0 << 1;
    // A photo.
    {
        const QString foto = carpeta_.filePath(QStringLiteral("foto.jpg"));
        QImage imagen(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x)
                imagen.setPixel(x, y, qRgb((x * 5) % 256, (y * 3) % 256, ((x + y) * 2) % 256));
        QVERIFY(imagen.save(foto, "JPEG", 90));
        QTest::newRow("foto") << foto << una << contrasteYSaturacion() << 0 << 1.0 << 1;
    }
    // What needs the compositor keeps its way.
    ColorTramo nitida;
    nitida.nitidez = 0.5;
    QTest::newRow("nitidez") << sencillo << una << nitida << 0 << 1.0 << 0;
    QTest::newRow("preset drama") << sencillo << una << preset(ColorTramo::Filtro::drama) << 0 << 1.0 << 0;
    QTest::newRow("girada") << sencillo << una << contrasteYSaturacion() << 1 << 1.0 << 0;
    QTest::newRow("media opacidad") << sencillo << una << ColorTramo() << 0 << 0.5 << 0;
}

void PruebaCuadroDirecto::comoPorRgb()
{
    QFETCH(QString, ruta);
    QFETCH(QString, corte);
    QFETCH(ColorTramo, color);
    QFETCH(int, giro);
    QFETCH(double, opacidad);
    QFETCH(int, directo);
    QVERIFY(!ruta.isEmpty());

    QString fuente = ruta;
    if (corte == QStringLiteral("corto")) {
        fuente = MedioPrueba::cortadoEnImagen(ruta, carpeta_.filePath(QStringLiteral("corto.mp4")), 1);
        QVERIFY(!fuente.isEmpty());
    }
    const MedioVideo medio = MedioVideo::sondear(fuente);
    QList<Pieza> piezas;
    if (corte == QStringLiteral("disolver"))
        piezas = {pieza(0, 2), pieza(3, 5, Transicion::disolver, 1)};
    else
        piezas = {pieza(0, 2, {}, 1, 1, opacidad)};
    for (Pieza& p : piezas) {
        p.color = color;
        p.geometria.giro = giro;
    }
    AjustesVideo ajustes;
    ajustes.fps = 25;
    const Resultado resultado = esperar(construir({Fuente{medio, 0, std::max(medio.duracion, 2.0)}}, piezas, {}, ajustes, {}));
    const QSize tamano = resultado.tamano;
    QVERIFY(tamano.width() % 2 == 0 && tamano.height() % 2 == 0);
    ProductorCuadros viejo(resultado.composicion, resultado.video);
    ProductorCuadros nuevo(resultado.composicion, resultado.video);
    // Each way the processor runs, the one the export takes and the narrower ones other processors take.
    const std::vector<ConversorYuv::Camino> caminos = caminosPrueba();
    QVERIFY2(!caminos.empty(), "este procesador no corre el camino de TAVRO_CAMINO_YUV");
    ffmpeg::Cuadro yuv = nuevoYuv(tamano);
    ffmpeg::Cuadro primero = nuevoYuv(tamano);
    QVERIFY(yuv && primero);

    // The first frame, a keyframe's neighbours and a B-frame, read in order as an export reads;
    // past the cut of a short file; in and after a dissolve.
    QList<double> tiempos = {0.0, 0.52, 1.0, 1.48, 1.96};
    if (corte == QStringLiteral("disolver"))
        tiempos << 2.4 << 3.4;
    int directos = 0;
    // Checked after the pictures: a frame taken straight that should not be shows what it gets wrong.
    std::optional<double> malElegido;
    for (const double t : tiempos) {
        const std::optional<ProductorCuadros::Directo> d = nuevo.directoEn(t);
        if (directo != 2 && d.has_value() != (directo == 1) && !malElegido)
            malElegido = t;
        const ffmpeg::Cuadro referencia = porRgb(viejo, t, tamano);
        if (!d)
            continue;
        ++directos;
        for (const ConversorYuv::Camino camino : caminos) {
            ConversorYuv conversor(camino);
            QCOMPARE(conversor.camino(), camino);
            conversor.convertir(*d->cuadro, d->espacio, d->completo, d->grado.get(), *yuv);
            const char* nombre = ConversorYuv::nombre(camino);
            QVERIFY2(diferencia(*referencia, *yuv) <= 2,
                     qPrintable(QStringLiteral("%1, a %2 s: %3 niveles").arg(nombre).arg(t).arg(diferencia(*referencia, *yuv))));
            // Every way gives the same levels: a frame does not depend on the processor that made it.
            if (camino == caminos.front())
                QCOMPARE(av_frame_copy(primero.get(), yuv.get()), 0);
            else
                QVERIFY2(mismosNiveles(*primero, *yuv), qPrintable(QStringLiteral("%1, a %2 s: otros niveles que %3")
                                                                       .arg(nombre)
                                                                       .arg(t)
                                                                       .arg(ConversorYuv::nombre(caminos.front()))));
        }
    }
    QVERIFY2(!malElegido, qPrintable(QStringLiteral("a %1 s el cuadro %2 se toma directo").arg(malElegido.value_or(0)).arg(directo == 1 ? "no" : "sí")));
    if (directo == 2)
        QVERIFY(directos > 0 && directos < tiempos.size());
}

// The mean difference of grey between two pictures in a rectangle.
double diferenciaMedia(const QImage& a, const QImage& b, const QRect& zona)
{
    double suma = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x)
            suma += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return suma / (zona.width() * zona.height());
}

// An overlay that comes in halfway through a graded piece is in the file from then on, and the
// frames before it are those of the same export without it.
void PruebaCuadroDirecto::superpuestoAMitad()
{
    const MedioVideo medio = MedioVideo::sondear(medioPrueba(MedioPrueba::Variante::sencillo));
    Pieza p = pieza(0, 2);
    p.color = contrasteYSaturacion();
    AjustesVideo ajustes;
    ajustes.fps = 25;
    QTemporaryDir carpeta;
    Superpuesto texto;
    texto.tipo = Superpuesto::Tipo::deTexto(QStringLiteral("TAVRO"));
    texto.inicio = 1;
    texto.fin = 2;
    texto.escala = 0.3;
    texto.entrada = Superpuesto::Animacion::ninguna;
    texto.salida = Superpuesto::Animacion::ninguna;
    QImage cuadros[2][2];
    for (int con = 0; con < 2; ++con) {
        SesionExportar::Pedido pedido;
        pedido.composicion = esperar(construir({Fuente{medio, 0, medio.duracion}}, {p}, {}, ajustes, {}));
        pedido.fps = 25;
        if (con)
            pedido.superpuestos = {texto};
        pedido.destino = carpeta.filePath(QStringLiteral("Clip%1.mp4").arg(con));
        std::atomic<bool> cancelar{false};
        const QString escrito = SesionExportar::escribir(pedido, cancelar);
        QVERIFY(QFile::exists(escrito));
        LectorFuente lector(MedioVideo::sondear(escrito));
        for (int i = 0; i < 2; ++i) {
            const std::optional<QImage> cuadro = lector.cuadroEn(i ? 1.52 : 0.52, QSize(320, 240));
            QVERIFY(cuadro);
            cuadros[con][i] = *cuadro;
        }
    }
    const QRect todo(0, 0, 320, 240), centro(130, 100, 60, 40);
    QVERIFY2(diferenciaMedia(cuadros[0][0], cuadros[1][0], todo) < 2, "antes del texto");
    QVERIFY2(diferenciaMedia(cuadros[0][1], cuadros[1][1], centro) > 20, "con el texto");
}

void PruebaCuadroDirecto::bordeDerecho_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("alto");
    // Widths that are not whole steps of 16 pixels for swscale's vector conversion, and one that is.
    for (const QSize s : {QSize(100, 72), QSize(104, 72), QSize(20, 16), QSize(24, 16), QSize(101, 57), QSize(112, 72)})
        QTest::addRow("%dx%d", s.width(), s.height()) << s.width() << s.height();
}

// The RGB frame a reader gives at a source's own size is swscale's whole picture, its last
// columns too, as swscale writes it into rows with room to spare.
void PruebaCuadroDirecto::bordeDerecho()
{
    QFETCH(int, ancho);
    QFETCH(int, alto);
    const QString ruta = fabricar({"borde", AV_PIX_FMT_YUV420P, ancho, alto, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
                                  carpeta_.path());
    QVERIFY(!ruta.isEmpty());
    const QSize tamano(ancho, alto);
    LectorFuente lector(MedioVideo::sondear(ruta));
    LectorFuente crudo(MedioVideo::sondear(ruta));
    for (const double t : {0.0, 0.52, 1.0}) {
        const std::optional<QImage> imagen = lector.cuadroEn(t, tamano);
        QVERIFY(imagen);
        QCOMPARE(imagen->size(), tamano);
        const std::optional<LectorFuente::Crudo> c = crudo.cuadroCrudoEn(t);
        QVERIFY(c);
        ffmpeg::Escalador escalador(sws_getContext(ancho, alto, AVPixelFormat(c->cuadro->format), ancho, alto,
                                                   AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr));
        sws_setColorspaceDetails(escalador.get(), sws_getCoefficients(c->espacio), c->completo ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        // Rows of 64 pixels more than the frame and two rows more: room for any step.
        const int paso = (ancho + 64) * 4;
        std::vector<uint8_t> referencia(size_t(paso) * (alto + 2));
        uint8_t* destino[4] = {referencia.data(), nullptr, nullptr, nullptr};
        const int pasos[4] = {paso, 0, 0, 0};
        QVERIFY(sws_scale(escalador.get(), c->cuadro->data, c->cuadro->linesize, 0, alto, destino, pasos) > 0);
        for (int y = 0; y < alto; ++y) {
            const auto* fila = reinterpret_cast<const QRgb*>(imagen->constScanLine(y));
            const auto* esperada = reinterpret_cast<const QRgb*>(referencia.data() + size_t(y) * paso);
            for (int x = 0; x < ancho; ++x)
                QVERIFY2(fila[x] == esperada[x], qPrintable(QStringLiteral("a %1 s, en (%2, %3): %4 en vez de %5")
                                                                .arg(t)
                                                                .arg(x)
                                                                .arg(y)
                                                                .arg(fila[x], 8, 16)
                                                                .arg(esperada[x], 8, 16)));
        }
    }
}

// The ways through the rows: the plain one everywhere, AVX2 and AVX-512 where the processor has
// them, the widest first, and the one converters take without being told.
void PruebaCuadroDirecto::caminos()
{
    const std::vector<ConversorYuv::Camino> todos = ConversorYuv::caminos();
    QVERIFY(!todos.empty());
    QCOMPARE(todos.back(), ConversorYuv::Camino::simple);
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2");
    QCOMPARE(std::find(todos.begin(), todos.end(), ConversorYuv::Camino::avx2) != todos.end(), avx2);
    if (avx2)
        QCOMPARE(todos.front() == ConversorYuv::Camino::avx2 || todos.front() == ConversorYuv::Camino::avx512, true);
    QCOMPARE(ConversorYuv::caminoElegido(), todos.front());
    QCOMPARE(ConversorYuv().camino(), todos.front());
    for (const ConversorYuv::Camino c : todos)
        QCOMPARE(ConversorYuv::caminoLlamado(ConversorYuv::nombre(c)), std::optional(c));
    QCOMPARE(ConversorYuv::caminoLlamado("avx9"), std::nullopt);
}

// The variable that makes the benchmarks and the tests take a way is theirs: the export, which
// makes its converter without one, still takes the widest the processor runs.
void PruebaCuadroDirecto::caminoSinVariable()
{
    const QByteArray antes = qgetenv("TAVRO_CAMINO_YUV");
    qputenv("TAVRO_CAMINO_YUV", "simple");
    const ConversorYuv::Camino tomado = ConversorYuv().camino();
    const ConversorYuv::Camino elegido = ConversorYuv::caminoElegido();
    if (antes.isNull())
        qunsetenv("TAVRO_CAMINO_YUV");
    else
        qputenv("TAVRO_CAMINO_YUV", antes);
    QCOMPARE(tomado, ConversorYuv::caminos().front());
    QCOMPARE(elegido, ConversorYuv::caminos().front());
}

void PruebaCuadroDirecto::enLosBordes_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("alto");
    QTest::addColumn<int>("dibujo");  // 0 levels at and past both ends, 1 black, 2 white, 3 saturated past the ends
    QTest::addColumn<bool>("completo");
    // Pairs of pixels: one, two, three, 7, 15, 17, 33, 853 and 1921, none a whole number of any way's steps.
    for (const int pares : {1, 2, 3, 7, 15, 17, 33, 853, 1921})
        for (const int alto : {12, 14})
            QTest::addRow("%dx%d", 2 * pares, alto) << 2 * pares << alto << 0 << false;
    QTest::newRow("negro") << 30 << 12 << 1 << false;
    QTest::newRow("blanco") << 30 << 12 << 2 << false;
    QTest::newRow("saturado") << 34 << 12 << 3 << false;
    QTest::newRow("rango completo") << 66 << 12 << 0 << true;
    QTest::newRow("saturado de rango completo") << 34 << 12 << 3 << true;
}

// Frames of any even width the converter takes, read from rows longer than the picture and written
// into rows longer than it, with levels at and past both ends of the range: each way gives the
// RGB way's picture within 2 levels, the widest way's levels, and leaves the rows' spare bytes alone.
void PruebaCuadroDirecto::enLosBordes()
{
    QFETCH(int, ancho);
    QFETCH(int, alto);
    QFETCH(int, dibujo);
    QFETCH(bool, completo);
    QVERIFY(ConversorYuv::admite(AV_PIX_FMT_YUV420P, ancho, alto));
    const int espacio = AVCOL_SPC_BT709;
    // The source as a decoder gives it, and a copy of it in rows 37 bytes longer than the picture
    // whose last row ends where the picture does.
    ffmpeg::Cuadro fuente = nuevoYuv(QSize(ancho, alto));
    QVERIFY(fuente);
    const int extremosY[] = {0, 1, 15, 16, 17, 128, 234, 235, 236, 254, 255};
    const int extremosC[] = {0, 1, 15, 16, 128, 239, 240, 241, 255};
    for (int plano = 0; plano < 3; ++plano) {
        const int w = plano ? ancho / 2 : ancho, h = plano ? alto / 2 : alto;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int v = 0;
                switch (dibujo) {
                case 0: v = plano ? extremosC[(x * 5 + y + plano) % 9] : extremosY[(x + y * 3) % 11]; break;
                case 1: v = plano ? 128 : 16; break;
                case 2: v = plano ? 128 : 235; break;
                default: v = plano == 0 ? ((x / 2 + y) % 2 ? 255 : 0) : ((x + y + plano) % 2 ? 255 : 0); break;
                }
                fuente->data[plano][y * fuente->linesize[plano] + x] = uint8_t(v);
            }
    }
    std::vector<uint8_t> planosLargos[3];
    AVFrame largo = *fuente;
    for (int plano = 0; plano < 3; ++plano) {
        const int w = plano ? ancho / 2 : ancho, h = plano ? alto / 2 : alto;
        largo.linesize[plano] = w + 37;
        planosLargos[plano].assign(size_t(largo.linesize[plano]) * (h - 1) + size_t(w), 0x5a);
        largo.data[plano] = planosLargos[plano].data();
        for (int y = 0; y < h; ++y)
            std::memcpy(largo.data[plano] + y * largo.linesize[plano], fuente->data[plano] + y * fuente->linesize[plano], size_t(w));
    }
    // The RGB way: swscale to RGB as a reader does, the grade on the picture, swscale back.
    const int pasoRgb = (ancho + 64) * 4;
    std::vector<uint8_t> rgb(size_t(pasoRgb) * (alto + 2));
    {
        ffmpeg::Escalador escalador(sws_getContext(ancho, alto, AV_PIX_FMT_YUV420P, ancho, alto, AV_PIX_FMT_RGB32, SWS_BICUBIC,
                                                   nullptr, nullptr, nullptr));
        sws_setColorspaceDetails(escalador.get(), sws_getCoefficients(espacio), completo ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        uint8_t* destino[4] = {rgb.data(), nullptr, nullptr, nullptr};
        const int pasos[4] = {pasoRgb, 0, 0, 0};
        QVERIFY(sws_scale(escalador.get(), fuente->data, fuente->linesize, 0, alto, destino, pasos) > 0);
    }
    const QImage leida(rgb.data(), ancho, alto, pasoRgb, QImage::Format_ARGB32_Premultiplied);
    const QList<std::pair<const char*, ColorTramo>> looks = {{"sin look", ColorTramo()},
                                                             {"contraste y saturación", contrasteYSaturacion()},
                                                             {"luz, contraste y desvanecido", luzYDesvanecido()},
                                                             {"vibración, exposición y bandas", vibracionYBanda()}};
    const std::vector<ConversorYuv::Camino> caminos = caminosPrueba();
    QVERIFY2(!caminos.empty(), "este procesador no corre el camino de TAVRO_CAMINO_YUV");
    for (const auto& [nombreLook, look] : looks) {
        const std::optional<GradoPuntual> grado = gradoPuntual(look);
        QVERIFY(look.esNeutro() || grado);
        QImage graduada = aplicarColorTramo(leida.copy(), look);
        ffmpeg::Cuadro referencia = nuevoYuv(QSize(ancho, alto));
        {
            ffmpeg::Escalador escalador(sws_getContext(ancho, alto, AV_PIX_FMT_RGB32, ancho, alto, AV_PIX_FMT_YUV420P,
                                                       SWS_BICUBIC, nullptr, nullptr, nullptr));
            const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
            sws_setColorspaceDetails(escalador.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
            const uint8_t* origen[4] = {graduada.constBits(), nullptr, nullptr, nullptr};
            const int pasos[4] = {int(graduada.bytesPerLine()), 0, 0, 0};
            sws_scale(escalador.get(), origen, pasos, 0, alto, referencia->data, referencia->linesize);
        }
        ffmpeg::Cuadro primero = nuevoYuv(QSize(ancho, alto));
        for (const ConversorYuv::Camino camino : caminos) {
            const QString donde = QStringLiteral("%1, %2").arg(ConversorYuv::nombre(camino), QString::fromUtf8(nombreLook));
            // The frame out in rows 29 bytes longer than the picture, their spare bytes marked.
            std::vector<uint8_t> planosSalida[3];
            AVFrame salida = *referencia;
            for (int plano = 0; plano < 3; ++plano) {
                const int w = plano ? ancho / 2 : ancho, h = plano ? alto / 2 : alto;
                salida.linesize[plano] = w + 29;
                planosSalida[plano].assign(size_t(salida.linesize[plano]) * h + 29, 0xa5);
                salida.data[plano] = planosSalida[plano].data();
            }
            ConversorYuv conversor(camino);
            conversor.convertir(largo, espacio, completo, grado ? &*grado : nullptr, salida);
            for (int plano = 0; plano < 3; ++plano) {
                const int w = plano ? ancho / 2 : ancho, h = plano ? alto / 2 : alto;
                for (int y = 0; y < h; ++y)
                    for (int x = w; x < salida.linesize[plano]; ++x)
                        QVERIFY2(salida.data[plano][y * salida.linesize[plano] + x] == 0xa5,
                                 qPrintable(QStringLiteral("%1: plano %2, fila %3, byte %4 tocado").arg(donde).arg(plano).arg(y).arg(x)));
                for (int x = 0; x < 29; ++x)
                    QCOMPARE(planosSalida[plano][size_t(salida.linesize[plano]) * h + x], uint8_t(0xa5));
            }
            QVERIFY2(diferencia(*referencia, salida) <= 2,
                     qPrintable(QStringLiteral("%1: %2 niveles").arg(donde).arg(diferencia(*referencia, salida))));
            if (camino == caminos.front())
                QCOMPARE(av_frame_copy(primero.get(), &salida), 0);
            else
                QVERIFY2(mismosNiveles(*primero, salida), qPrintable(QStringLiteral("%1: otros niveles que %2")
                                                                         .arg(donde, ConversorYuv::nombre(caminos.front()))));
        }
    }
}

void PruebaCuadroDirecto::imparEnSuSitio_data()
{
    using F = AjustesVideo::Formato;
    using E = AjustesVideo::Encaje;
    QTest::addColumn<QSize>("fuente");
    QTest::addColumn<int>("formato");
    QTest::addColumn<int>("encaje");
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<QPoint>("sitio");  // where the source's first pixel lands
    const QSize impar(853, 481);
    // The odd line padded: a column and a row of background.
    QTest::newRow("original") << impar << int(F::original) << int(E::encajar) << QSize(854, 482) << QPoint(0, 0);
    // Bars above and below on whole rows.
    QTest::newRow("cuadrado") << impar << int(F::cuadrado) << int(E::encajar) << QSize(854, 854) << QPoint(0, 186);
    // A column padded and a row cropped.
    QTest::newRow("horizontal") << impar << int(F::horizontal) << int(E::encajar) << QSize(854, 480) << QPoint(0, 0);
    QTest::newRow("original llenando") << impar << int(F::original) << int(E::llenar) << QSize(854, 482) << QPoint(0, 0);
    // One odd side only: the other fits exactly.
    QTest::newRow("solo el ancho impar") << QSize(853, 480) << int(F::original) << int(E::encajar) << QSize(854, 480)
                                         << QPoint(0, 0);
    QTest::newRow("solo el alto impar") << QSize(854, 481) << int(F::original) << int(E::encajar) << QSize(854, 482)
                                        << QPoint(0, 0);
    // At its own size with bars of an odd number of rows: on whole rows, not half a row off.
    QTest::newRow("cuadrado con el alto impar") << QSize(854, 481) << int(F::cuadrado) << int(E::encajar)
                                                << QSize(854, 854) << QPoint(0, 186);
    // A portrait video.
    QTest::newRow("vertical impar") << QSize(481, 853) << int(F::original) << int(E::encajar) << QSize(482, 854)
                                    << QPoint(0, 0);
    QTest::newRow("vertical con el alto impar") << QSize(480, 853) << int(F::original) << int(E::encajar)
                                                << QSize(480, 854) << QPoint(0, 0);
}

// A source with an odd side keeps every pixel where it was in the frame an export encodes:
// the output's even sides pad or crop a line, and the picture is not stretched to them.
void PruebaCuadroDirecto::imparEnSuSitio()
{
    QFETCH(QSize, fuente);
    QFETCH(int, formato);
    QFETCH(int, encaje);
    QFETCH(QSize, tamano);
    QFETCH(QPoint, sitio);
    const QByteArray nombre = QStringLiteral("impar%1x%2").arg(fuente.width()).arg(fuente.height()).toUtf8();
    const QString ruta = fabricar({nombre.constData(), AV_PIX_FMT_YUV420P, fuente.width(), fuente.height(),
                                   AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
                                  carpeta_.path());
    QVERIFY(!ruta.isEmpty());
    const MedioVideo medio = MedioVideo::sondear(ruta);
    AjustesVideo ajustes;
    ajustes.fps = 25;
    ajustes.formato = AjustesVideo::Formato(formato);
    ajustes.encaje = AjustesVideo::Encaje(encaje);
    const Resultado resultado = esperar(construir({Fuente{medio, 0, medio.duracion}}, {pieza(0, 2)}, {}, ajustes, {}));
    QCOMPARE(resultado.tamano, tamano);
    ProductorCuadros productor(resultado.composicion, resultado.video);
    LectorFuente lector(medio);
    for (const double t : {0.0, 1.0}) {
        const QImage cuadro = productor.cuadroEn(t);
        QCOMPARE(cuadro.size(), tamano);
        const std::optional<QImage> propio = lector.cuadroEn(t, fuente);
        QVERIFY(propio);
        for (int y = 0; y < tamano.height(); ++y)
            for (int x = 0; x < tamano.width(); ++x) {
                const QPoint p = QPoint(x, y) - sitio;
                const QRgb esperado = QRect(QPoint(), fuente).contains(p) ? propio->pixel(p) : qRgb(0, 0, 0);
                if (cuadro.pixel(x, y) != esperado)
                    QFAIL(qPrintable(QStringLiteral("a %1 s, en (%2, %3): %4 en vez de %5")
                                         .arg(t)
                                         .arg(x)
                                         .arg(y)
                                         .arg(cuadro.pixel(x, y), 8, 16)
                                         .arg(esperado, 8, 16)));
            }
    }
}

void PruebaCuadroDirecto::exportadoEnSuSitio_data()
{
    using E = AjustesVideo::Encaje;
    using B = AjustesVideo::Fondo;
    QTest::addColumn<QSize>("fuente");
    QTest::addColumn<int>("encaje");
    QTest::addColumn<int>("fondo");
    QTest::addColumn<QRectF>("recorte");  // of the piece, in fractions; empty for none
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<QPoint>("sitio");  // where the source's first pixel lands
    QTest::newRow("853x481") << QSize(853, 481) << int(E::encajar) << int(B::blanco) << QRectF() << QSize(854, 482)
                             << QPoint(0, 0);
    QTest::newRow("481x853 llenando") << QSize(481, 853) << int(E::llenar) << int(B::azul) << QRectF() << QSize(482, 854)
                                      << QPoint(0, 0);
    QTest::newRow("853x480") << QSize(853, 480) << int(E::encajar) << int(B::blanco) << QRectF() << QSize(854, 480)
                             << QPoint(0, 0);
    // The right half, 427 columns: the output pads one.
    QTest::newRow("recorte de 427") << QSize(854, 480) << int(E::encajar) << int(B::blanco) << QRectF(0.5, 0, 0.5, 1)
                                    << QSize(428, 480) << QPoint(-427, 0);
}

// An export of a source with an odd side: the file shows each pixel of the source where it was,
// closer than a pixel off either way by far, and the odd line in the background's colour.
void PruebaCuadroDirecto::exportadoEnSuSitio()
{
    QFETCH(QSize, fuente);
    QFETCH(int, encaje);
    QFETCH(int, fondo);
    QFETCH(QRectF, recorte);
    QFETCH(QSize, tamano);
    QFETCH(QPoint, sitio);
    QTemporaryDir carpeta;
    const QString ruta = fabricar({"exportado", AV_PIX_FMT_YUV420P, fuente.width(), fuente.height(), AVCOL_SPC_BT709,
                                   AVCOL_RANGE_MPEG, true},
                                  carpeta.path());
    QVERIFY(!ruta.isEmpty());
    const MedioVideo medio = MedioVideo::sondear(ruta);
    AjustesVideo ajustes;
    ajustes.fps = 25;
    ajustes.encaje = AjustesVideo::Encaje(encaje);
    ajustes.fondo = AjustesVideo::Fondo(fondo);
    Pieza p = pieza(0, 1);
    if (!recorte.isEmpty())
        p.geometria.recorte = Geometria::Rect{recorte.x(), recorte.y(), recorte.width(), recorte.height()};
    SesionExportar::Pedido pedido;
    pedido.composicion = esperar(construir({Fuente{medio, 0, medio.duracion}}, {p}, {}, ajustes, {}));
    QCOMPARE(pedido.composicion.tamano, tamano);
    pedido.fps = 25;
    pedido.destino = carpeta.filePath(QStringLiteral("Clip.mp4"));
    std::atomic<bool> cancelar{false};
    const QString escrito = SesionExportar::escribir(pedido, cancelar);
    QVERIFY(QFile::exists(escrito));
    LectorFuente exportado(MedioVideo::sondear(escrito));
    LectorFuente original(medio);
    const std::optional<QImage> hecho = exportado.cuadroEn(0.52, tamano);
    const std::optional<QImage> propio = original.cuadroEn(0.52, fuente);
    QVERIFY(hecho && propio);
    // The source's picture, where it was or a pixel off, against what the file shows.
    const auto error = [&](QPoint corrido) {
        double suma = 0;
        int n = 0;
        for (int y = 0; y < tamano.height(); ++y)
            for (int x = 0; x < tamano.width(); ++x) {
                const QPoint q = QPoint(x, y) - sitio - corrido;
                if (!QRect(QPoint(), fuente).contains(q))
                    continue;
                const QRgb a = hecho->pixel(x, y), b = propio->pixel(q);
                suma += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                n += 3;
            }
        return suma / std::max(n, 1);
    };
    const double enSuSitio = error({});
    for (const QPoint corrido : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
        const double otro = error(corrido);
        QVERIFY2(enSuSitio < 0.6 * otro, qPrintable(QStringLiteral("%1 niveles en su sitio, %2 corrido a (%3, %4)")
                                                        .arg(enSuSitio)
                                                        .arg(otro)
                                                        .arg(corrido.x())
                                                        .arg(corrido.y())));
    }
    // The odd line: the background's grey, which 4:2:0 blends with its neighbour only in colour.
    const QRect dentro = QRect(sitio, fuente).intersected(QRect(QPoint(), tamano));
    const int grisFondo = qGray(colorFondo(ajustes.fondo).rgb());
    double suma = 0;
    int n = 0;
    for (int y = 0; y < tamano.height(); ++y)
        for (int x = 0; x < tamano.width(); ++x)
            if (!dentro.contains(x, y)) {
                suma += std::abs(qGray(hecho->pixel(x, y)) - grisFondo);
                ++n;
            }
    QVERIFY(n > 0);
    QVERIFY2(suma / n < 8, qPrintable(QStringLiteral("el fondo a %1 niveles de gris").arg(suma / n)));
}

QTEST_MAIN(PruebaCuadroDirecto)
#include "PruebaCuadroDirecto.moc"
