/*
 * Checks still pictures on their way into video: telling vector files by path, loading at the
 * right size and colours, making a clip that holds one frame, and spotting files cut short. Small
 * writers make each sample in one temporary folder and return its path, or an empty string when
 * writing fails. The data functions put those paths in rows beside the expected result, and the
 * test of the same name reads them back. The folder and a named pipe must exist before any row is
 * built, so they are set up first. HEIC rows depend on libheif having an HEVC encoder, so the
 * number of rows can differ between machines.
 */
#include "support/Esperar.h"
#include "video/analysis/CarpetaTemporal.h"
#include "video/analysis/LectorFuente.h"
#include "video/analysis/Medio.h"
#include "video/render/CargarImagen.h"
#include "video/render/ClipDeFoto.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <libheif/heif.h>

#include <sys/stat.h>

#include <cmath>
#include <memory>

namespace {

// The format follows the suffix of nombre, since the writer is given no other. A failed write
// gives an empty path, which the clip and cut-short tests check before using the row.
QString escribirImagen(const QString& carpeta, const QString& nombre, const QImage& imagen)
{
    const QString ruta = carpeta + u'/' + nombre;
    QImageWriter escritor(ruta);
    if (!escritor.write(imagen))
        return {};
    return ruta;
}

QImage lisa(int w, int h, QColor color)
{
    QImage imagen(w, h, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill is what makes the picture one colour.
    imagen.fill(color);
    return imagen;
}

// Sizes are text without a unit and there is no viewBox, so these two values are all that gives
// the drawing its size. Passing "0" makes a drawing with no area.
QString escribirSvg(const QString& carpeta, const QString& nombre, const QString& ancho, const QString& alto)
{
    const QString ruta = carpeta + u'/' + nombre;
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                           "<rect width=\"100%\" height=\"100%\" fill=\"#ff0000\"/></svg>")
                .arg(ancho, alto)
                .toUtf8());
    // The file object is destroyed on return, which flushes and closes it before the caller can
    // read the path.
    return ruta;
}

// Only the page size matters to the tests. With no margins, the page is exactly puntos, and the
// blue square just gives it some content.
QString escribirPdf(const QString& carpeta, QSizeF puntos)
{
    const QString ruta = carpeta + QStringLiteral("/pagina.pdf");
    QPdfWriter pdf(ruta);
    pdf.setPageSize(QPageSize(puntos, QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter pintor(&pdf);
    pintor.fillRect(QRectF(0, 0, 100, 100), Qt::blue);
    // Ending the painter finishes the PDF; until then the file on disk is not a complete document.
    pintor.end();
    return ruta;
}

// How a HEIC says its colours: nothing, an ICC profile, or nclx primaries and transfer.
struct PerfilHeic {
    QByteArray icc;
    int primarias = 0;  // nclx when not 0
    // Read only when primarias is not 0; with an ICC profile alone it has no effect.
    int transferencia = 13;
};

// What a HEIC holds besides its picture, as phones and editors write them.
struct FormaHeic {
    QByteArray exif;
    bool alfa = false;  // an alpha plane, coded as a picture of its own
    bool miniatura = false;
    int bits = 8;       // 8 or 10
};

// A HEIC photo of one colour made with libheif; empty when this libheif has no HEVC encoder.
QString escribirHeic(const QString& carpeta, int ancho, int alto, QColor color = QColor(200, 30, 30),
                     const PerfilHeic& perfil = {}, const QString& nombre = QStringLiteral("foto.HEIC"),
                     const FormaHeic& forma = {})
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return {};
    heif_context* contexto = heif_context_alloc();
    heif_encoder* codificador = nullptr;
    heif_image* imagen = nullptr;
    QString ruta;
    // Each step runs only if the one before succeeded. Any failure skips the block with ruta still
    // empty, and the releases at the end free whatever had been created by then.
    if (heif_context_get_encoder_for_format(contexto, heif_compression_HEVC, &codificador).code == heif_error_Ok
        && heif_image_create(ancho, alto, heif_colorspace_RGB,
                             forma.bits > 8 ? (forma.alfa ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                            : (forma.alfa ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB),
                             &imagen).code == heif_error_Ok
        && heif_image_add_plane(imagen, heif_channel_interleaved, ancho, alto, forma.bits).code == heif_error_Ok) {
        // Bytes from one row to the next. libheif may pad rows, so this can be more than ancho ×
        // canales × bytes, and rows must be reached through it.
        int paso = 0;
        uint8_t* datos = heif_image_get_plane(imagen, heif_channel_interleaved, &paso);
        const int canales = forma.alfa ? 4 : 3;
        const int bytes = forma.bits > 8 ? 2 : 1;
        // The largest sample value: 255 for 8 bits, 1023 for 10.
        const int maximo = (1 << forma.bits) - 1;
        // Half transparent: the alpha plane is not flat zeros either.
        const int valores[4] = {color.red(), color.green(), color.blue(), 128};
        for (int y = 0; y < alto; ++y)
            for (int x = 0; x < ancho; ++x)
                for (int k = 0; k < canales; ++k) {
                    // Stretches an 8-bit value to the chosen depth: 200 at 10 bits becomes 200 ×
                    // 1023 / 255 = 802, while at 8 bits it stays 200.
                    const int v = valores[k] * maximo / 255;
                    // Samples are interleaved, so the offset counts channels first and then bytes.
                    // With 10 bits and alpha, channel 1 of pixel 2 starts (2 × 4 + 1) × 2 = 18
                    // bytes into its row.
                    uint8_t* muestra = datos + y * paso + (x * canales + k) * bytes;
                    // Low byte first, as the _LE layouts ask: 802 is 0x322, stored as 0x22 and
                    // then 0x03.
                    muestra[0] = uint8_t(v & 0xFF);
                    if (bytes == 2)
                        muestra[1] = uint8_t(v >> 8);
                }
        if (!perfil.icc.isEmpty())
            heif_image_set_raw_color_profile(imagen, "prof", perfil.icc.constData(), size_t(perfil.icc.size()));
        // Allocated even when no nclx is wanted, so that the free below needs no condition. The
        // encoding options only point to it, so it has to live until encoding is over.
        heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
        if (perfil.primarias) {
            heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(perfil.primarias));
            heif_nclx_color_profile_set_transfer_characteristics(nclx, uint16_t(perfil.transferencia));
            heif_nclx_color_profile_set_matrix_coefficients(nclx, 6);
            nclx->full_range_flag = 1;
            heif_image_set_nclx_color_profile(imagen, nclx);
        }
        heif_encoder_set_lossy_quality(codificador, 95);
        heif_encoding_options* opciones = heif_encoding_options_alloc();
        // The profile the picture carries, as a phone writes it: only the ICC one, or the nclx box.
        if (perfil.primarias) {
            // Both lines are needed for the nclx box: one says which profile to write, the other
            // turns off the workaround that would leave the box out.
            opciones->output_nclx_profile = nclx;
            opciones->macOS_compatibility_workaround_no_nclx_profile = 0;
        } else {
            opciones->macOS_compatibility_workaround_no_nclx_profile = 1;
        }
        const QString destino = carpeta + u'/' + nombre;
        heif_image_handle* manija = nullptr;
        // From here on codificada carries success from step to step: the thumbnail and the Exif
        // need the handle of the encoded picture, and the file is written only if everything asked
        // for went in. A sample lacking a requested part therefore counts as not made.
        bool codificada = heif_context_encode_image(contexto, imagen, codificador, opciones, &manija).code == heif_error_Ok;
        if (codificada && forma.miniatura)
            codificada = heif_context_encode_thumbnail(contexto, imagen, manija, codificador, opciones, 64, nullptr).code
                      == heif_error_Ok;
        if (codificada && !forma.exif.isEmpty())
            codificada = heif_context_add_exif_metadata(contexto, manija, forma.exif.constData(), int(forma.exif.size())).code
                      == heif_error_Ok;
        if (manija)
            heif_image_handle_release(manija);
        heif_encoding_options_free(opciones);
        heif_nclx_color_profile_free(nclx);
        if (codificada
            && heif_context_write_to_file(contexto, QFile::encodeName(destino).constData()).code == heif_error_Ok)
            ruta = destino;
    }
    // Reached on success and on failure alike; the null checks cover the steps that did not get to
    // run.
    if (imagen)
        heif_image_release(imagen);
    if (codificador)
        heif_encoder_release(codificador);
    heif_context_free(contexto);
    return ruta;
}

} // namespace

// All tests share one folder, and its files stay until the object is destroyed, so each sample
// needs a file name of its own. A reused name would overwrite a picture that another row still
// points to.
class PruebaClipDeFoto : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void vectorial_data();
    void vectorial();
    void cargar_data();
    void cargar();
    void clip_data();
    void clip();
    void fallas_data();
    void fallas();
    void dosClipsDosArchivos();
    void cortadas_data();
    void cortadas();
    void perfilDeColor_data();
    void perfilDeColor();

private:
    // Deletes the folder and everything in it when the test object goes away.
    QTemporaryDir carpeta_;
    // Path of a named pipe that nobody writes to. A plain blocking open for reading would wait on
    // it forever, so a loader that fails to turn it away hangs the run instead of failing one row.
    QString fifo_;
};

// Qt Test runs this before any data function, which is why rows can use fifo_ and the folder. If a
// check fails here, the other tests are not run.
void PruebaClipDeFoto::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    fifo_ = carpeta_.filePath(QStringLiteral("tuberia.jpg"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo_).constData(), 0600), 0);
}

// Nothing needs to exist at these paths: the answer is expected from the suffix alone, in either
// case, with missing and unknown suffixes counting as not vector.
void PruebaClipDeFoto::vectorial_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<bool>("esperado");
    QTest::newRow("svg") << "/x/dibujo.svg" << true;
    QTest::newRow("svg en mayusculas") << "/x/DIBUJO.SVG" << true;
    QTest::newRow("pdf") << "/x/hoja.pdf" << true;
    QTest::newRow("png") << "/x/foto.png" << false;
    QTest::newRow("heic") << "/x/foto.heic" << false;
    QTest::newRow("sin extension") << "/x/dibujo" << false;
    QTest::newRow("extension desconocida") << "/x/dibujo.zzqx" << false;
}

void PruebaClipDeFoto::vectorial()
{
    QFETCH(QString, ruta);
    QFETCH(bool, esperado);
    QCOMPARE(esImagenVectorial(ruta), esperado);
}

// An empty size means that loading must fail. Vector pictures are expected with their long side at
// 2048, whether that enlarges or shrinks them, while the PNG keeps its own pixels.
void PruebaClipDeFoto::cargar_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QSize>("tamano");
    const QString c = carpeta_.path();

    // 2048 / 100 = 20.48, and 50 × 20.48 = 1024.
    QTest::newRow("svg de 100 x 50 puntos") << escribirSvg(c, QStringLiteral("a.svg"), QStringLiteral("100"), QStringLiteral("50"))
                                            << QSize(2048, 1024);
    // Here the drawing shrinks: 1000 × 2048 / 3000 = 682.67, which must round to 683 and not be
    // cut to 682.
    QTest::newRow("svg grande redondeado") << escribirSvg(c, QStringLiteral("b.svg"), QStringLiteral("3000"), QStringLiteral("1000"))
                                           << QSize(2048, 683);
    // The same rule for a page: 3000 × 2048 / 4000 = 1536.
    QTest::newRow("pagina pdf de 4000 x 3000") << escribirPdf(c, QSizeF(4000, 3000)) << QSize(2048, 1536);
    // The content decides: a PNG under a name that says nothing.
    QImage png = lisa(30, 20, Qt::green);
    const QString sinTipo = escribirImagen(c, QStringLiteral("raro.png"), png);
    QVERIFY(QFile::rename(sinTipo, c + QStringLiteral("/raro.zzqx")));
    QTest::newRow("extension desconocida") << c + QStringLiteral("/raro.zzqx") << QSize(30, 20);
    QTest::newRow("svg vacio") << escribirSvg(c, QStringLiteral("vacio.svg"), QStringLiteral("0"), QStringLiteral("50")) << QSize();
    QTest::newRow("tuberia") << fifo_ << QSize();
    QTest::newRow("carpeta") << c << QSize();
}

// Both loaders must agree on whether the file can be read and on its size. The pixel format is
// fixed for the first one only.
void PruebaClipDeFoto::cargar()
{
    QFETCH(QString, ruta);
    QFETCH(QSize, tamano);
    const std::optional<QImage> cg = cargarImagenCG(ruta);
    const std::optional<QImage> ci = cargarImagenCI(ruta);
    QCOMPARE(cg.has_value(), !tamano.isEmpty());
    QCOMPARE(ci.has_value(), !tamano.isEmpty());
    // A row that expects failure ends here, after both loaders have been checked for it.
    if (!cg)
        return;
    QCOMPARE(cg->size(), tamano);
    QCOMPARE(ci->size(), tamano);
    QCOMPARE(cg->format(), QImage::Format_RGBA8888_Premultiplied);
}

// Sizes here are those of the finished clip: sides are cut to even numbers and the long one is
// limited to 8192.
void PruebaClipDeFoto::clip_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<QColor>("esquina");  // the top-left pixel of the clip
    const QString c = carpeta_.path();

    // 3001 rows lose one to become 3000; the width is even already and stays.
    QTest::newRow("impar se recorta a par") << escribirImagen(c, QStringLiteral("impar.png"), lisa(4000, 3001, Qt::red))
                                            << QSize(4000, 3000) << QColor(Qt::red);
    // The scale is 8192 / 10000 = 0.8192, and 5000 × 0.8192 = 4096, so the proportions hold.
    QTest::newRow("mas de 8192 se reduce") << escribirImagen(c, QStringLiteral("enorme.jpg"), lisa(10000, 5000, Qt::blue))
                                           << QSize(8192, 4096) << QColor(Qt::blue);
    // The clip's corner is expected white, so transparency has to be laid over white rather than
    // dropped, which would leave the black stored beneath it.
    QImage transparente(64, 48, QImage::Format_ARGB32);
    transparente.fill(Qt::transparent);
    QTest::newRow("lo transparente sale blanco") << escribirImagen(c, QStringLiteral("transparente.png"), transparente)
                                                 << QSize(64, 48) << QColor(Qt::white);
    // Stored sideways with an orientation tag: a 40 × 20 picture shown as 20 × 40.
    QImage tumbada = lisa(40, 20, Qt::red);
    // The painter is a temporary that ends with this statement, so the picture is free to be
    // written afterwards.
    QPainter(&tumbada).fillRect(0, 0, 20, 20, Qt::green);
    const QString girada = c + QStringLiteral("/girada.jpg");
    QImageWriter escritor(girada);
    // Without support for writing the tag the file would be an ordinary 40 × 20 picture and the
    // row would test nothing, so it is left out.
    if (escritor.supportsOption(QImageIOHandler::ImageTransformation)) {
        escritor.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(escritor.write(tumbada));
        // Turned clockwise, the green left half comes to the top.
        QTest::newRow("la orientacion se aplica") << girada << QSize(20, 40) << QColor(Qt::green);
    }
    QTest::newRow("svg") << escribirSvg(c, QStringLiteral("c.svg"), QStringLiteral("100"), QStringLiteral("50"))
                         << QSize(2048, 1024) << QColor(Qt::red);
    // The colour is the writer's default, the same one the row expects.
    const QString heic = escribirHeic(c, 64, 48);
    if (!heic.isEmpty())
        QTest::newRow("heic") << heic << QSize(64, 48) << QColor(200, 30, 30);
}

// A phone's Display P3 photo reads in sRGB as the same picture as a P3 JPEG does, by its ICC
// profile or its nclx box; the loader every canvas, thumbnail and export reads through.
void PruebaClipDeFoto::perfilDeColor_data()
{
    QTest::addColumn<QString>("heic");
    QTest::addColumn<QColor>("color");
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        QSKIP("este libheif no tiene codificador HEVC");
    const QString c = carpeta_.path();
    // Qt's own profile bytes, so the HEIC and the JPEG it is compared with describe the same
    // colour space.
    const QByteArray p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    for (const QColor& color : {QColor(200, 30, 30), QColor(40, 170, 90)}) {
        // The colour without its #, such as c81e1e for (200, 30, 30), keeps row and file names
        // distinct.
        const QString n = color.name().mid(1);
        // Primaries of 0 skip the nclx branch, so the ICC profile is the only description of the
        // colours.
        QTest::newRow(qPrintable(QStringLiteral("icc ") + n))
            << escribirHeic(c, 32, 24, color, {p3, 0, 13}, QStringLiteral("p3-icc-%1.heic").arg(n)) << color;
        // The reverse: an empty ICC and non-zero primaries, so the reader has just the nclx box to
        // go by.
        QTest::newRow(qPrintable(QStringLiteral("nclx ") + n))
            << escribirHeic(c, 32, 24, color, {{}, 12, 13}, QStringLiteral("p3-nclx-%1.heic").arg(n)) << color;
    }
}

void PruebaClipDeFoto::perfilDeColor()
{
    QFETCH(QString, heic);
    QFETCH(QColor, color);
    QVERIFY(!heic.isEmpty());
    // The same pixels as a JPEG with the Display P3 profile, which Qt converts.
    QImage p3 = lisa(32, 24, color);
    // This only labels the picture as Display P3; the pixel numbers stay as they are, equal to
    // those given to the HEIC.
    p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    // Takes the HEIC's base name, so each row writes its own JPEG.
    const QString jpeg = carpeta_.filePath(QFileInfo(heic).completeBaseName() + QStringLiteral(".jpg"));
    QImageWriter escritor(jpeg);
    // Top quality keeps JPEG loss well inside the tolerance used below.
    escritor.setQuality(100);
    QVERIFY(escritor.write(p3));

    const std::optional<QImage> deJpeg = cargarImagenCI(jpeg);
    const std::optional<QImage> deHeic = cargarImagenCI(heic);
    QVERIFY(deJpeg && deHeic);
    // The centre of the 32 × 24 picture. This is the reference: the HEIC is compared with what the
    // JPEG gives, not with fixed numbers.
    const QColor esperado = deJpeg->pixelColor(16, 12);
    const QColor leido = deHeic->pixelColor(16, 12);
    // The conversion shows: sRGB values are not the P3 ones.
    QVERIFY2(std::abs(esperado.red() - color.red()) + std::abs(esperado.green() - color.green())
                     + std::abs(esperado.blue() - color.blue()) > 12,
             qPrintable(esperado.name()));
    // Five steps per channel leave room for the loss of two different codecs. The check before
    // this one matters too: a loader that ignored both profiles would make the two pictures agree
    // and pass here.
    QVERIFY2(std::abs(leido.red() - esperado.red()) <= 5 && std::abs(leido.green() - esperado.green()) <= 5
                 && std::abs(leido.blue() - esperado.blue()) <= 5,
             qPrintable(leido.name() + QStringLiteral(" en vez de ") + esperado.name()));
    // A picture without a colour space is taken as sRGB, so both an untagged and a tagged result
    // pass, but one still marked Display P3 does not.
    QCOMPARE(deHeic->colorSpace().isValid() ? deHeic->colorSpace() : QColorSpace(QColorSpace::SRgb),
             QColorSpace(QColorSpace::SRgb));
}

void PruebaClipDeFoto::clip()
{
    QFETCH(QString, ruta);
    QFETCH(QSize, tamano);
    QFETCH(QColor, esquina);
    QVERIFY(!ruta.isEmpty());
    // Held until the end of the test, because the clip file is deleted with its last owner.
    const std::shared_ptr<ArchivoTemporal> archivo = esperar(crearClipDeFoto(ruta, 4.0));
    QVERIFY(archivo);
    const MedioVideo medio = MedioVideo::sondear(archivo->ruta());
    QVERIFY(medio.tieneVideo);
    QVERIFY(!medio.tieneAudio);
    QCOMPARE(medio.tamanoNatural, tamano);
    QVERIFY2(std::abs(medio.duracion - 4.0) < 1.0 / 600, qPrintable(QString::number(medio.duracion)));

    // One frame, shown for the whole clip (read at a quarter size: a far smaller one blurs colours).
    LectorFuente lector(medio);
    // For example, 4000 × 3000 is read at 1000 × 750, and the turned 20 × 40 photo at 5 × 10.
    const QSize chico(tamano.width() / 4, tamano.height() / 4);
    const std::optional<QImage> inicio = lector.cuadroEn(0, chico);
    QVERIFY(inicio);
    const std::optional<QImage> fin = lector.cuadroEn(3.9, chico);
    QVERIFY(fin);
    // The frame given for 3.9 s carries time 0, which shows that the first one is still being
    // held. A missing time becomes -1 and fails.
    QCOMPARE(lector.tiempoDevuelto().value_or(-1), 0.0);
    // Lossy coding shifts colours a little, hence the margin of 6 per channel.
    const QColor p = inicio->pixelColor(0, 0);
    QVERIFY2(std::abs(p.red() - esquina.red()) <= 6 && std::abs(p.green() - esquina.green()) <= 6
                 && std::abs(p.blue() - esquina.blue()) <= 6,
             qPrintable(p.name()));
}

// Two different messages: a picture that can be read but has nothing left once its sides are made
// even, as 1 × 1 becomes 0 × 0, and a path that gives no picture at all.
void PruebaClipDeFoto::fallas_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("mensaje");
    const QString c = carpeta_.path();
    QTest::newRow("un pixel queda vacio") << escribirImagen(c, QStringLiteral("punto.png"), lisa(1, 1, Qt::red))
                                          << "Esa imagen está vacía.";
    QTest::newRow("no existe") << c + QStringLiteral("/nada.jpg") << "No pude leer esa imagen.";
    QTest::newRow("una carpeta") << c << "No pude leer esa imagen.";
    QTest::newRow("una tuberia") << fifo_ << "No pude leer esa imagen.";
    // A .jpg name over plain text, so the suffix must not be enough to accept it.
    QFile texto(c + QStringLiteral("/nota.jpg"));
    QVERIFY(texto.open(QIODevice::WriteOnly));
    texto.write("no es una foto");
    texto.close();
    QTest::newRow("no es una imagen") << texto.fileName() << "No pude leer esa imagen.";
}

void PruebaClipDeFoto::fallas()
{
    QFETCH(QString, ruta);
    QFETCH(QString, mensaje);
    try {
        esperar(crearClipDeFoto(ruta, 4.0));
        // Reached only if no exception was thrown; without it, a clip made from a bad file would
        // pass unnoticed.
        QFAIL("sin falla");
    } catch (const ClipDeFoto::Falla& falla) {
        QCOMPARE(falla.mensaje(), mensaje);
    }
}

// The same photo twice must give two files: each owner deletes its own, so a shared one would
// vanish under the other clip.
void PruebaClipDeFoto::dosClipsDosArchivos()
{
    const QString foto = escribirImagen(carpeta_.path(), QStringLiteral("dos.png"), lisa(20, 10, Qt::red));
    std::shared_ptr<ArchivoTemporal> a = esperar(crearClipDeFoto(foto, 4.0));
    std::shared_ptr<ArchivoTemporal> b = esperar(crearClipDeFoto(foto, 4.0));
    QVERIFY(a->ruta() != b->ruta());
    for (const QString& ruta : {a->ruta(), b->ruta()}) {
        const QFileInfo info(ruta);
        QVERIFY(info.fileName().startsWith(QLatin1String("tavro-imagen-")));
        QVERIFY(info.fileName().endsWith(QLatin1String(".mov")));
        QCOMPARE(info.absolutePath(), carpetaTemporal());
        QVERIFY(info.exists());
    }
    // The user's own folder: no one else may look inside.
    QCOMPARE(QFileInfo(carpetaTemporal()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    // Copied first, since a is null after the reset. Dropping the only owner must delete the file
    // at once.
    const QString ruta = a->ruta();
    a.reset();
    QVERIFY(!QFileInfo::exists(ruta));
}

// The two functions after this are already declared in the class, so main can stand before them.
// The moc include does have to come after the class.
QTEST_MAIN(PruebaClipDeFoto)
// Pictures of one flat colour code long runs of zeros in some formats: whole ones are not taken
// for cut short; the first third of one, or its size reserved with only a third written, are.
void PruebaClipDeFoto::cortadas_data()
{
    // The heic column does not simply name the format: it is true where the copy padded with zeros
    // must be detected as well. The photo with padded Exif is a HEIC but has false.
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<bool>("heic");
    const QString c = carpeta_.path();
    const QString heic = escribirHeic(c, 1600, 1200, Qt::black, {}, QStringLiteral("negra.heic"));
    if (!heic.isEmpty())
        QTest::newRow("heic negra") << heic << true;
    // Exif as Windows leaves it after an edit: a padding tag of zeros at its end, stored last.
    QByteArray exif("II*\0\x08\0\0\0\x01\0\x1c\xea\x07\0\x0c\x08\0\0\x1a\0\0\0\0\0\0\0", 26);
    // Adds 2 bytes and 2058 zeros, so a whole file can end in a long run of zeros. Lengths are
    // given explicitly because the literals contain zero bytes, where a plain C string would stop.
    exif += QByteArray("\x1c\xea", 2) + QByteArray(2058, '\0');
    const QString conExif = escribirHeic(c, 640, 480, QColor(200, 30, 30), {}, QStringLiteral("exif.heic"), {exif});
    if (!conExif.isEmpty())
        QTest::newRow("heic con exif de relleno") << conExif << false;
    // Everything at once: the alpha plane, thumbnail and Exif are stored beside the main picture,
    // and none of them may make the whole file look cut short.
    const QString completa =
        escribirHeic(c, 640, 480, Qt::black, {}, QStringLiteral("alfa.heic"), {exif, true, true, 10});
    if (!completa.isEmpty())
        QTest::newRow("heic de 10 bits con alfa, miniatura y exif") << completa << true;
    QTest::newRow("webp negra") << escribirImagen(c, QStringLiteral("negra.webp"), lisa(1600, 1200, Qt::black)) << false;
    QImage transparente(640, 480, QImage::Format_ARGB32);
    transparente.fill(QColor(0, 0, 0, 0));
    // A whole WebP with something after its RIFF data, and one rewritten with an Exif chunk of odd
    // length and its padding byte.
    QFile webp(c + QStringLiteral("/negra.webp"));
    // Reads the file written for the black WebP row above, so that row must stay before this.
    QVERIFY(webp.open(QIODevice::ReadOnly));
    const QByteArray simple = webp.readAll();
    // The first 12 bytes are RIFF, a size and WEBP. The rewriting below needs a simple lossy file,
    // whose picture chunk comes right after them.
    QCOMPARE(simple.mid(12, 4), QByteArray("VP8 "));
    // Gives an empty path on a failed or short write, which the test rejects; the file is closed
    // on return.
    const auto escribirBytes = [&c](const QString& nombre, const QByteArray& bytes) {
        QFile f(c + u'/' + nombre);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? f.fileName() : QString();
    };
    QTest::newRow("webp con ceros detrás") << escribirBytes(QStringLiteral("detras.webp"), simple + QByteArray(16, '\0'))
                                           << false;
    // Keeps the picture chunk and drops the old 12-byte header, with an extended header in front
    // and the Exif behind. Its 5 bytes take a sixth as padding, as RIFF chunks start on even
    // offsets, and the stated length stays 5.
    QByteArray extendida = QByteArray("VP8X\x0a\0\0\0\x08\0\0\0", 12) + QByteArray("\x3f\x06\0\xaf\x04\0", 6)
                         + simple.mid(12) + QByteArray("EXIF\x05\0\0\0MM\0*\0\0", 14);
    // The RIFF size counts all that follows it: the chunks plus the 4 bytes of WEBP. It is taken
    // before the prepends, which build the header back to front and would otherwise change the
    // sum.
    const quint32 largoRiff = quint32(extendida.size() + 4);
    extendida.prepend(QByteArray("WEBP", 4));
    extendida.prepend(QByteArray(reinterpret_cast<const char*>(&largoRiff), 4));
    extendida.prepend(QByteArray("RIFF", 4));
    QTest::newRow("webp con exif impar") << escribirBytes(QStringLiteral("exif.webp"), extendida) << false;
    QTest::newRow("webp transparente")
        << escribirImagen(c, QStringLiteral("transparente.webp"), transparente) << false;
    QTest::newRow("webp blanca") << escribirImagen(c, QStringLiteral("blanca.webp"), lisa(1600, 1200, Qt::white)) << false;
    QTest::newRow("jpeg negra") << escribirImagen(c, QStringLiteral("negra.jpg"), lisa(1600, 1200, Qt::black)) << false;
    QTest::newRow("png negra") << escribirImagen(c, QStringLiteral("negra.png"), lisa(1600, 1200, Qt::black)) << false;
}

void PruebaClipDeFoto::cortadas()
{
    QFETCH(QString, ruta);
    QFETCH(bool, heic);
    QVERIFY(!ruta.isEmpty());
    // The whole file must load and pass as complete first; otherwise finding its damaged copies
    // incomplete would prove nothing.
    QVERIFY(cargarImagenEnCaja(ruta, QSize(64, 64)));
    QVERIFY(!imagenIncompleta(ruta));
    QFile entera(ruta);
    QVERIFY(entera.open(QIODevice::ReadOnly));
    const QByteArray todo = entera.readAll();
    const QString tercio = ruta + QStringLiteral(".tercio");
    const QString reservada = ruta + QStringLiteral(".reservada");
    // From 3001 bytes the first copy keeps 1000, and the second keeps those 1000 plus 2001 zeros,
    // so its length matches the original and gives nothing away.
    for (const auto& [destino, bytes] :
         {std::pair{tercio, todo.left(todo.size() / 3)},
          std::pair{reservada, todo.left(todo.size() / 3) + QByteArray(todo.size() - todo.size() / 3, '\0')}}) {
        // Closed at the end of each turn, so both copies are fully on disk before they are
        // examined.
        QFile f(destino);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    // A plain cut must be noticed in every row, whatever the format.
    QVERIFY(imagenIncompleta(tercio));
    // A reserved file is told only where coded data cannot be zeros.
    if (heic)
        QVERIFY(imagenIncompleta(reservada));
}

#include "PruebaClipDeFoto.moc"
