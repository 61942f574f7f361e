#include "support/CortesEscritos.h"
#include "support/RelojVirtual.h"
#include "video/editor/CapaEncima.h"
#include "video/editor/FilaPaso.h"
#include "video/editor/ImagenArchivo.h"
#include "video/render/DibujarSuperpuesto.h"
#include "video/render/SesionExportar.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/ReproductorFalso.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The colours of the pictures, far from each other and from the empty canvas.
const QColor kRojo(220, 30, 40);
const QColor kVerde(30, 200, 60);
const QColor kAzul(30, 60, 220);

bool parecido(QRgb pixel, const QColor& color, int margen = 24)
{
    return std::abs(qRed(pixel) - color.red()) <= margen && std::abs(qGreen(pixel) - color.green()) <= margen
        && std::abs(qBlue(pixel) - color.blue()) <= margen;
}

// A 1280 × 720 video under a 640 × 360 canvas, with one picture overlay a quarter of it wide in
// the middle from 0 to 10 s.
struct Escena {
    RelojVirtual reloj;
    EdicionVideo sesion{nullptr, &reloj};
    ReproductorFalso reproductor;
    std::unique_ptr<CapaEncima> capa;
    Superpuesto foto;

    explicit Escena(const QString& ruta)
    {
        sesion.ponerFuentes(crearFuentes({10}));
        sesion.ponerDuracion(10);
        sesion.ponerPiezas(leerPiezas(QStringLiteral("0-10")));
        sesion.ponerTamanoVideo(QSizeF(1280, 720));
        sesion.ponerReproductor(&reproductor);
        reproductor.ponerTiempo(5);
        capa = std::make_unique<CapaEncima>(&sesion);
        capa->resize(640, 360);
        foto.tipo = Superpuesto::Tipo::deImagen(QUrl::fromLocalFile(ruta));
        foto.inicio = 0;
        foto.fin = 10;
        foto.x = 0.5;
        foto.y = 0.5;
        foto.escala = 0.25;
        foto.entrada = foto.salida = Superpuesto::Animacion::ninguna;
        sesion.ponerSuperpuestos({foto});
    }

    QImage pintar()
    {
        QImage imagen(capa->size(), QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::transparent);
        capa->render(&imagen, QPoint(), QRegion(), QWidget::DrawChildren);
        return imagen;
    }
};

} // namespace

class PruebaImagenArchivo : public QObject {
    Q_OBJECT

    QTemporaryDir carpeta_;
    QString png_, heic_, grande_, svg_;

private slots:
    void initTestCase()
    {
        QVERIFY(carpeta_.isValid());
        QImage pequena(8, 6, QImage::Format_RGB32);
        pequena.fill(kRojo);
        png_ = carpeta_.filePath(QStringLiteral("logo.png"));
        QVERIFY(pequena.save(png_));

        // Encoded by libheif, as a phone's photo would come.
        QImage paisaje(640, 480, QImage::Format_RGB32);
        paisaje.fill(kVerde);
        heic_ = SesionExportar::escribirImagen(paisaje, SesionExportar::FormatoImagen::heic, carpeta_.filePath(QStringLiteral("paisaje.heic")));
        QVERIFY(QFileInfo(heic_).isFile());

        // 48 megapixels, as a phone's main camera takes them: 186 MB once decoded whole.
        QImage enorme(8064, 6048, QImage::Format_RGB32);
        QVERIFY(!enorme.isNull());
        enorme.fill(kAzul);
        grande_ = carpeta_.filePath(QStringLiteral("enorme.jpg"));
        QImageWriter escritor(grande_);
        escritor.setQuality(40);
        QVERIFY(escritor.write(enorme));

        svg_ = carpeta_.filePath(QStringLiteral("marca.svg"));
        QFile dibujo(svg_);
        QVERIFY(dibujo.open(QIODevice::WriteOnly));
        dibujo.write(R"x(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)x"
                     R"x(<rect width="200" height="100" fill="rgb(220,30,40)"/></svg>)x");
    }

    void init() { vaciarImagenesArchivo(); }

    // Each kind of picture is measured from its header at once and decoded once, for the size it
    // is shown at, never larger; a large one on a worker, without holding the caller.
    void leerPorTipo_data()
    {
        QTest::addColumn<QString>("cual");
        QTest::addColumn<QSize>("tamano");
        QTest::addColumn<QSize>("caja");
        QTest::addColumn<QSize>("decodificada");
        QTest::addColumn<bool>("aparte");
        QTest::addColumn<QColor>("color");
        QTest::newRow("png pequeña") << "png" << QSize(8, 6) << QSize(300, 300) << QSize(8, 6) << false << kRojo;
        QTest::newRow("heic") << "heic" << QSize(640, 480) << QSize(200, 200) << QSize(256, 192) << false << kVerde;
        QTest::newRow("48 megapíxeles") << "grande" << QSize(8064, 6048) << QSize(400, 300) << QSize(512, 384) << true
                                        << kAzul;
        QTest::newRow("dibujo") << "svg" << QSize(2048, 1024) << QSize(100, 100) << QSize(128, 64) << true << kRojo;
    }
    void leerPorTipo()
    {
        QFETCH(QString, cual);
        QFETCH(QSize, tamano);
        QFETCH(QSize, caja);
        QFETCH(QSize, decodificada);
        QFETCH(bool, aparte);
        QFETCH(QColor, color);
        const QString ruta = cual == QLatin1String("png") ? png_ : cual == QLatin1String("heic") ? heic_
                           : cual == QLatin1String("grande")                                  ? grande_
                                                                                              : svg_;
        const QUrl url = QUrl::fromLocalFile(ruta);
        QCOMPARE(medirImagenArchivo(url), std::optional<QSize>(tamano));
        const std::optional<QImage> primera = obtenerImagenArchivo(url, caja);
        QCOMPARE(primera.has_value(), !aparte);
        esperarImagenesArchivo();
        const std::optional<QImage> a = obtenerImagenArchivo(url, caja);
        QVERIFY(a);
        QCOMPARE(a->size(), decodificada);
        QVERIFY(parecido(a->pixel(a->width() / 2, a->height() / 2), color));
        const std::optional<QImage> b = obtenerImagenArchivo(url, caja);
        QCOMPARE(b->cacheKey(), a->cacheKey());
    }

    // A picture put in place later, or replaced, is read then; a file that is no picture never is.
    void archivoQueLlegaOCambia()
    {
        const QString ruta = carpeta_.filePath(QStringLiteral("luego.png"));
        const QUrl url = QUrl::fromLocalFile(ruta);
        QVERIFY(!medirImagenArchivo(url));
        QVERIFY(!obtenerImagenArchivo(url, QSize(64, 64)));
        QImage imagen(20, 10, QImage::Format_RGB32);
        imagen.fill(kVerde);
        QVERIFY(imagen.save(ruta));
        const std::optional<QImage> antes = obtenerImagenArchivo(url, QSize(64, 64));
        QVERIFY(antes);
        QVERIFY(parecido(antes->pixel(5, 5), kVerde));

        QImage otra(10, 20, QImage::Format_RGB32);
        otra.fill(kRojo);
        QVERIFY(otra.save(ruta));
        QFile archivo(ruta);
        QVERIFY(archivo.open(QIODevice::ReadWrite));
        QVERIFY(archivo.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        archivo.close();
        QCOMPARE(medirImagenArchivo(url), std::optional<QSize>(QSize(10, 20)));
        const std::optional<QImage> despues = obtenerImagenArchivo(url, QSize(64, 64));
        QVERIFY(despues);
        QVERIFY(parecido(despues->pixel(5, 5), kRojo));

        const QString texto = carpeta_.filePath(QStringLiteral("notas.png"));
        QFile notas(texto);
        QVERIFY(notas.open(QIODevice::WriteOnly));
        notas.write("no es una imagen");
        notas.close();
        QVERIFY(!medirImagenArchivo(QUrl::fromLocalFile(texto)));
        QVERIFY(!obtenerImagenArchivo(QUrl(QStringLiteral("https://ejemplo.com/logo.png")), QSize(64, 64)));
    }

    // On the canvas a picture overlay is laid out, drawn and clickable as the export burns it in:
    // a HEIC photo too, and a 48-megapixel one, whose decoding does not hold the canvas's paint.
    void lienzo_data()
    {
        QTest::addColumn<QString>("cual");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("aparte");
        QTest::newRow("heic") << "heic" << kVerde << false;
        QTest::newRow("48 megapíxeles") << "grande" << kAzul << true;
    }
    void lienzo()
    {
        QFETCH(QString, cual);
        QFETCH(QColor, color);
        QFETCH(bool, aparte);
        const QString ruta = cual == QLatin1String("heic") ? heic_ : grande_;
        Escena e(ruta);

        // Laid out from the header: a quarter of the canvas wide, at the picture's 4:3.
        const QList<ElementoEncima> elementos = e.capa->elementos();
        QCOMPARE(elementos.size(), 1);
        QCOMPARE(elementos.first().tamano, QSizeF(160, 120));
        QCOMPARE(elementos.first().centro, QPointF(320, 180));

        const QImage primera = e.pintar();
        QCOMPARE(parecido(primera.pixel(320, 180), color), !aparte);
        esperarImagenesArchivo();
        const QImage pintada = e.pintar();
        QVERIFY(parecido(pintada.pixel(320, 180), color));
        QVERIFY(parecido(pintada.pixel(245, 125), color));
        QCOMPARE(qAlpha(pintada.pixel(235, 115)), 0);
        // What the canvas keeps is the size it shows, not the photo's 48 megapixels.
        const std::optional<QImage> guardada = obtenerImagenArchivo(e.foto.tipo.url, QSize(160, 120));
        QVERIFY(guardada);
        QVERIFY(guardada->width() <= 256 && guardada->height() <= 256);

        // The export draws the same picture in the same place.
        QImage cuadro(1280, 720, QImage::Format_ARGB32_Premultiplied);
        cuadro.fill(Qt::transparent);
        SesionExportar::pintarSuperpuestosFoto(cuadro, e.sesion.superpuestos(), 5);
        QVERIFY(parecido(cuadro.pixel(640, 360), color));
        QVERIFY(parecido(cuadro.pixel(490, 250), color));
        QCOMPARE(qAlpha(cuadro.pixel(470, 230)), 0);

        // A click on it selects it.
        QTest::mouseClick(e.capa.get(), Qt::LeftButton, {}, QPoint(320, 180));
        QVERIFY(e.sesion.seleccion() == (Seleccion{Seleccion::Caso::superpuesto, e.foto.id}));
    }

    // The export decodes a picture at the pixels it covers in the frame, from every kind of file.
    void exportar_data()
    {
        QTest::addColumn<QString>("cual");
        QTest::addColumn<QSize>("pixeles");
        QTest::addColumn<QColor>("color");
        QTest::newRow("heic") << "heic" << QSize(480, 360) << kVerde;
        QTest::newRow("48 megapíxeles") << "grande" << QSize(480, 360) << kAzul;
        QTest::newRow("pequeña, sin agrandar") << "png" << QSize(8, 6) << kRojo;
    }
    void exportar()
    {
        QFETCH(QString, cual);
        QFETCH(QSize, pixeles);
        QFETCH(QColor, color);
        Superpuesto s;
        s.tipo = Superpuesto::Tipo::deImagen(
            QUrl::fromLocalFile(cual == QLatin1String("heic") ? heic_ : cual == QLatin1String("png") ? png_ : grande_));
        s.escala = 0.25;
        const std::optional<ImagenSuperpuesto> imagen = cargarImagenSuperpuesto(s, 1920);
        QVERIFY(imagen);
        QCOMPARE(imagen->imagen.size(), pixeles);
        QCOMPARE(imagen->tamano, QSizeF(480, 360));
        QVERIFY(parecido(imagen->imagen.pixel(pixeles.width() / 2, pixeles.height() / 2), color));
    }

    // A HEIC photo sent with a request shows as a picture tile, not a file chip.
    void fichaDeFoto()
    {
        QCOMPARE(FilaPaso::clasificarArchivo(QUrl::fromLocalFile(heic_)), FilaPaso::Archivo::imagen);
        QCOMPARE(FilaPaso::clasificarArchivo(QUrl::fromLocalFile(grande_)), FilaPaso::Archivo::imagen);
        EdicionVideo::Paso paso;
        paso.pedido = QStringLiteral("Pon esta foto");
        paso.tipo = EdicionVideo::Paso::Tipo::hecho;
        paso.texto = QStringLiteral("Listo.");
        paso.adjuntos = {QUrl::fromLocalFile(heic_)};
        auto* fila = new FilaPaso(paso);
        QWidget ventana;
        fila->setParent(&ventana);
        ventana.resize(300, 300);
        fila->setGeometry(0, 0, 300, 300);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QCOMPARE(fila->entradasArchivos().size(), 1);
        QWidget* ficha = fila->entradasArchivos().first();
        QCOMPARE(ficha->size(), QSize(64, 64));
        esperarImagenesArchivo();
        const QImage vista = ficha->grab().toImage();
        QVERIFY(parecido(vista.pixel(vista.width() / 2, vista.height() / 2), kVerde));
    }
};

QTEST_MAIN(PruebaImagenArchivo)
#include "PruebaImagenArchivo.moc"
