// An export leaves a whole file under its name or a sentence and no file: on a full disk, with a
// source moved or deleted before or while it is written, with sound asked of a silent video.
#include "support/DiscoLleno.h"
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/Piezas.h"
#include "video/analysis/LectorAudio.h"
#include "video/analysis/LectorFuente.h"
#include "video/analysis/Medio.h"
#include "video/render/ConstruirComposicion.h"
#include "video/render/SesionExportar.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>

using namespace ComposicionVideo;
using Variante = MedioPrueba::Variante;

namespace {

using Formato = SesionExportar::Formato;
using FormatoImagen = SesionExportar::FormatoImagen;

QStringList archivosEn(const QString& carpeta)
{
    return QDir(carpeta).entryList(QDir::Files | QDir::Hidden);
}

// A picture that does not compress much, so its file is far past a buffer.
QImage ruido()
{
    QImage imagen(480, 360, QImage::Format_RGB32);
    QRandomGenerator azar(7);
    for (int y = 0; y < imagen.height(); ++y) {
        auto* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
        for (int x = 0; x < imagen.width(); ++x)
            fila[x] = 0xff000000u | (azar.generate() & 0xffffffu);
    }
    return imagen;
}

QString fallaDe(const std::function<void()>& accion)
{
    try {
        accion();
    } catch (const SesionExportar::Falla& f) {
        return f.mensaje();
    }
    return {};
}

// The edit of two cuts of `ruta`, one second each: the second cut is read by readers of its own,
// opened when it starts.
Resultado dosCortes(const QString& ruta)
{
    const MedioVideo medio = MedioVideo::sondear(ruta);
    return esperar(construir({Fuente{medio, 0, medio.duracion}}, {pieza(0, 1), pieza(1, 2)}, {}, {}, {}));
}

double brillo(const QImage& cuadro)
{
    double suma = 0;
    for (int y = 0; y < cuadro.height(); y += 8)
        for (int x = 0; x < cuadro.width(); x += 8)
            suma += qGray(cuadro.pixel(x, y));
    return suma / ((cuadro.height() / 8.0) * (cuadro.width() / 8.0));
}

double volumen(const QString& ruta, double desde, double hasta)
{
    LectorAudio lector(ruta);
    if (!lector.abierto())
        return 0;
    const int n = int((hasta - desde) * LectorAudio::frecuencia);
    std::vector<float> muestras(size_t(n) * 2);
    lector.buscar(qint64(desde * LectorAudio::frecuencia));
    const int leidas = lector.leer(muestras.data(), n);
    double suma = 0;
    for (int i = 0; i < leidas * 2; ++i)
        suma += double(muestras[size_t(i)]) * muestras[size_t(i)];
    return leidas > 0 ? std::sqrt(suma / (leidas * 2)) : 0;
}

} // namespace

class PruebaExportarEntero : public QObject {
    Q_OBJECT
private slots:
    void imagenEnDiscoLleno_data();
    void imagenEnDiscoLleno();
    void videoEnDiscoLleno_data();
    void videoEnDiscoLleno();
    void fuenteQueSeVa_data();
    void fuenteQueSeVa();
    void fotoSinFuente();
    void sonidoDeUnVideoMudo();
};

void PruebaExportarEntero::imagenEnDiscoLleno_data()
{
    QTest::addColumn<int>("formato");
    QTest::addColumn<int>("faltan");  // bytes the disk refuses at the end of the file
    QTest::newRow("png, el último búfer") << int(FormatoImagen::png) << 100;
    QTest::newRow("jpeg, el último búfer") << int(FormatoImagen::jpeg) << 100;
    QTest::newRow("heic, el último búfer") << int(FormatoImagen::heic) << 100;
    QTest::newRow("heic, a la mitad") << int(FormatoImagen::heic) << -2;
}

void PruebaExportarEntero::imagenEnDiscoLleno()
{
    QFETCH(int, formato);
    QFETCH(int, faltan);
    const auto f = FormatoImagen(formato);
    const QImage imagen = ruido();
    QTemporaryDir medida, carpeta;
    const QString entera = SesionExportar::escribirImagen(imagen, f, medida.filePath(QStringLiteral("Foto")));
    const qint64 tamano = QFileInfo(entera).size();
    QVERIFY(tamano > 20000);

    const QString destino = carpeta.filePath(QStringLiteral("Foto"));
    QString mensaje;
    {
        DiscoLleno disco(rlim_t(faltan > 0 ? tamano - faltan : tamano / -faltan));
        mensaje = fallaDe([&] { SesionExportar::escribirImagen(imagen, f, destino); });
    }
    QCOMPARE(mensaje, QStringLiteral("No pude guardar la imagen."));
    QCOMPARE(archivosEn(carpeta.path()), QStringList{});

    // With room again it is written whole.
    QCOMPARE(SesionExportar::escribirImagen(imagen, f, destino), destino);
    QCOMPARE(QFileInfo(destino).size(), tamano);
}

void PruebaExportarEntero::videoEnDiscoLleno_data()
{
    QTest::addColumn<int>("formato");
    QTest::newRow("mp4") << int(Formato::mp4);
    QTest::newRow("solo el sonido") << int(Formato::sonido);
}

void PruebaExportarEntero::videoEnDiscoLleno()
{
    QFETCH(int, formato);
    QTemporaryDir medida, carpeta;
    SesionExportar::Pedido pedido;
    pedido.composicion = dosCortes(medioPrueba(Variante::sencillo));
    pedido.formato = Formato(formato);
    std::atomic<bool> cancelar{false};
    pedido.destino = medida.filePath(QStringLiteral("Clip"));
    const qint64 tamano = QFileInfo(SesionExportar::escribir(pedido, cancelar)).size();
    QVERIFY(tamano > 10000);

    pedido.destino = carpeta.filePath(QStringLiteral("Clip"));
    QString mensaje;
    const qint64 limite = tamano - 100;
    {
        DiscoLleno disco{rlim_t(limite)};
        mensaje = fallaDe([&] { SesionExportar::escribir(pedido, cancelar); });
    }
    // The encoder's threads may make the file a little smaller from one run to the next: then it
    // fits, whole. A file cut by the disk would be exactly as long as the limit.
    if (mensaje.isEmpty()) {
        QVERIFY(QFileInfo(pedido.destino).size() < limite);
        return;
    }
    QCOMPARE(mensaje, QStringLiteral("No pude terminar de escribir el archivo."));
    QCOMPARE(archivosEn(carpeta.path()), QStringList{});
}

void PruebaExportarEntero::fuenteQueSeVa_data()
{
    QTest::addColumn<int>("formato");
    QTest::addColumn<QString>("cuando");  // "antes", or at 30 % of the file
    QTest::addColumn<bool>("borrar");     // else moved to another name
    QTest::newRow("vídeo, movido antes") << int(Formato::mp4) << "antes" << false;
    QTest::newRow("vídeo, borrado antes") << int(Formato::mp4) << "antes" << true;
    QTest::newRow("vídeo, movido a mitad") << int(Formato::mp4) << "mitad" << false;
    QTest::newRow("vídeo, borrado a mitad") << int(Formato::mp4) << "mitad" << true;
    QTest::newRow("sonido, movido antes") << int(Formato::sonido) << "antes" << false;
    QTest::newRow("sonido, movido a mitad") << int(Formato::sonido) << "mitad" << false;
    QTest::newRow("sonido, borrado a mitad") << int(Formato::sonido) << "mitad" << true;
}

void PruebaExportarEntero::fuenteQueSeVa()
{
    QFETCH(int, formato);
    QFETCH(QString, cuando);
    QFETCH(bool, borrar);
    QTemporaryDir fuentes, carpeta;
    const QString clip = fuentes.filePath(QStringLiteral("playa.mp4"));
    QVERIFY(QFile::copy(medioPrueba(Variante::sencillo), clip));
    const auto quitar = [&] {
        if (borrar)
            QVERIFY(QFile::remove(clip));
        else
            QVERIFY(QFile::rename(clip, fuentes.filePath(QStringLiteral("otra carpeta.mp4"))));
    };

    SesionExportar::Pedido pedido;
    pedido.composicion = dosCortes(clip);
    pedido.formato = Formato(formato);
    pedido.destino = carpeta.filePath(QStringLiteral("Clip"));
    std::atomic<bool> cancelar{false};
    if (cuando == u"antes") {
        quitar();
        const QString mensaje = fallaDe([&] { SesionExportar::escribir(pedido, cancelar); });
        QCOMPARE(mensaje, QStringLiteral("No pude leer «playa.mp4»."));
        QCOMPARE(archivosEn(carpeta.path()), QStringList{});
        return;
    }

    // The export waits on its progress report: the file goes while the export is under way, before
    // the second cut is first read.
    bool quitado = false;
    const QString hecho = SesionExportar::escribir(pedido, cancelar, [&](double f) {
        if (f >= 0.3 && !quitado) {
            quitado = true;
            quitar();
        }
    });
    QVERIFY(quitado);
    QCOMPARE(hecho, pedido.destino);
    // Read through the descriptor opened before it went: the second cut is there as the first.
    if (Formato(formato) == Formato::sonido) {
        QVERIFY(volumen(hecho, 0.2, 0.8) > 0.05);
        QVERIFY(volumen(hecho, 1.2, 1.8) > 0.05);
    } else {
        const MedioVideo medio = MedioVideo::sondear(hecho);
        LectorFuente lector(medio);
        const auto primero = lector.cuadroEn(0.5, medio.tamanoNatural);
        const auto segundo = lector.cuadroEn(1.5, medio.tamanoNatural);
        QVERIFY(primero && segundo);
        QVERIFY2(brillo(*segundo) > 40, qPrintable(QString::number(brillo(*segundo))));
        QVERIFY(std::abs(brillo(*segundo) - brillo(*primero)) < 40);
    }
}

void PruebaExportarEntero::fotoSinFuente()
{
    QTemporaryDir fuentes;
    const QString clip = fuentes.filePath(QStringLiteral("retrato.mp4"));
    QVERIFY(QFile::copy(medioPrueba(Variante::dosSegundos), clip));
    const Resultado resultado = dosCortes(clip);
    QVERIFY(!SesionExportar::componerCuadro(resultado, 1.5).isNull());
    QVERIFY(QFile::remove(clip));
    QCOMPARE(fallaDe([&] { SesionExportar::componerCuadro(resultado, 1.5); }), QStringLiteral("No pude leer «retrato.mp4»."));
}

void PruebaExportarEntero::sonidoDeUnVideoMudo()
{
    QTemporaryDir carpeta;
    SesionExportar::Pedido pedido;
    pedido.composicion = dosCortes(medioPrueba(Variante::dosSegundos));
    pedido.formato = Formato::sonido;
    pedido.destino = carpeta.filePath(QStringLiteral("Clip.m4a"));
    std::atomic<bool> cancelar{false};
    QCOMPARE(fallaDe([&] { SesionExportar::escribir(pedido, cancelar); }), QStringLiteral("Este vídeo no tiene sonido."));
    QCOMPARE(archivosEn(carpeta.path()), QStringList{});
}

QTEST_MAIN(PruebaExportarEntero)
#include "PruebaExportarEntero.moc"
