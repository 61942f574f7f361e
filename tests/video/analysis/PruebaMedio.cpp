/*
 * Probes generated, damaged and unreadable files and compares what comes back with tables of
 * expected values. A slot ending in _data fills the rows; the slot of the same name fetches one
 * row, picks or builds its file, and checks the resulting MedioVideo or Falla. Files the tests
 * write themselves live in a QTemporaryDir that goes away with the test function. archivosRaros()
 * also hands the probed medium to LectorFuente, so the end the probe tells is checked against a
 * frame that can be read there. Vigilante runs beside the FIFO row alone, turning a blocked read
 * into a failed check.
 */
#include "video/analysis/Medio.h"

#include "video/analysis/LectorFuente.h"

#include "support/Esperar.h"
#include "support/MediosPrueba.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// These enums travel through the test tables as column values, which Qt Test stores and fetches by
// meta-type.
Q_DECLARE_METATYPE(MedioPrueba::Variante)
Q_DECLARE_METATYPE(MedioVideo::Falla::Motivo)

namespace {

// Tells fallas() which unreadable path to build for a row; nada builds nothing, so the path stays
// missing.
enum class Preparar { nada, sinPermiso, texto, vacio, carpeta, fifo, dispositivo };

// Opens the FIFO's writing end if the probe is still stuck in it after a long while, so a reader
// that blocks makes the test fail instead of hanging it.
class Vigilante {
public:
    explicit Vigilante(QString fifo) : fifo_(std::move(fifo)), hilo_([this] { vigilar(); }) { }
    ~Vigilante()
    {
        {
            // The flag changes under the lock so that the waiting thread cannot check it, miss the
            // change and then sleep through the notification.
            std::lock_guard bloqueo(cerrojo_);
            terminado_ = true;
        }
        aviso_.notify_all();
        // The thread uses the members of this object, so it has to end before they are destroyed.
        // Without the join, destroying a running std::thread would also terminate the program.
        hilo_.join();
    }
    // May be called while the thread is still waiting, which is why the flag is atomic and read
    // without the lock.
    bool desbloqueo() const { return desbloqueo_; }

private:
    void vigilar()
    {
        std::unique_lock bloqueo(cerrojo_);
        // Returns the predicate's value: true means the probe came back and the destructor ran, so
        // there is nothing to unblock. False comes only after the full 30 seconds.
        if (aviso_.wait_for(bloqueo, std::chrono::seconds(30), [this] { return terminado_; }))
            return;
        // With O_NONBLOCK, opening a FIFO for writing fails at once when no one has it open for
        // reading. A valid descriptor therefore proves that a reader is there, and this thread
        // cannot get stuck itself.
        const int fd = ::open(QFile::encodeName(fifo_).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            // Set before the close: a reader waiting for data gets its end of file from the close,
            // and the test looks at this flag soon after.
            desbloqueo_ = true;
            ::close(fd);
        }
    }

    QString fifo_;
    std::mutex cerrojo_;
    std::condition_variable aviso_;
    bool terminado_ = false;
    std::atomic<bool> desbloqueo_ = false;
    // Declared last because members are initialised in this order: the thread starts running
    // vigilar() at once and needs the mutex, the condition and both flags already built.
    std::thread hilo_;
};

} // namespace

Q_DECLARE_METATYPE(Preparar)

class PruebaMedio : public QObject {
    Q_OBJECT
private slots:
    // The encoder's name goes to the log because the results depend on it: sondeo() skips the
    // colour check for one variant when it is not libx264.
    void initTestCase() { qInfo("Medios de prueba codificados con %s", qPrintable(MedioPrueba::codificadorVideo())); }

    void sondeo_data()
    {
        QTest::addColumn<MedioPrueba::Variante>("variante");
        QTest::addColumn<double>("duracion");
        QTest::addColumn<double>("cuadrosPorSegundo");
        // The size as stored, before the preferred transform; the next column is the size once it
        // is applied. They differ only in the rotated row.
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSize>("mostrado");
        // Where the corners (0, 0), (w, 0), (0, h) of the natural frame go; none without a picture.
        QTest::addColumn<QList<QPointF>>("esquinas");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("audio");

        using V = MedioPrueba::Variante;
        const QSize cuadro(320, 240);
        const QList<QPointF> derecho{{0, 0}, {320, 0}, {0, 240}};
        QTest::newRow("sencillo") << V::sencillo << 8.0 << 25.0 << cuadro << cuadro << derecho << true << true;
        QTest::newRow("inicio tardío") << V::inicioTardio << 6.0 << 25.0 << cuadro << cuadro << derecho << true << true;
        // 30000 / 1001 is about 29.97, and the tolerance of 0.01 in sondeo() is tight enough to
        // refuse a rounded 30.
        QTest::newRow("29,97") << V::ntsc << 6.0 << 30000.0 / 1001 << cuadro << cuadro << derecho << true << false;
        // The expected rate is an average over the length: 99 / 5.88 is about 16.84 frames per
        // second.
        QTest::newRow("ritmo variable") << V::variable << 5.88 << 99 / 5.88 << cuadro << cuadro << derecho << true << false;
        // A quarter turn clockwise, x' = 240 - y and y' = x: the corner (320, 0) goes to (240,
        // 320) and (0, 240) to (0, 0). The shown size swaps its sides to match.
        QTest::newRow("girado") << V::girado << 5.0 << 25.0 << cuadro << QSize(240, 320) << QList<QPointF>{{240, 0}, {240, 320}, {0, 0}}
                                << true << true;
        QTest::newRow("mono") << V::mono << 5.0 << 25.0 << cuadro << cuadro << derecho << true << true;
        // Without a picture the rate is 0 and both sizes are the default QSize. The empty corner
        // list makes sondeo() ask for an identity transform instead of mapping points.
        QTest::newRow("solo sonido") << V::soloSonido << 4.0 << 0.0 << QSize() << QSize() << QList<QPointF>() << false
                                     << true;
    }

    void sondeo()
    {
        QFETCH(MedioPrueba::Variante, variante);
        QFETCH(double, duracion);
        QFETCH(double, cuadrosPorSegundo);
        QFETCH(QSize, natural);
        QFETCH(QSize, mostrado);
        QFETCH(QList<QPointF>, esquinas);
        QFETCH(bool, video);
        QFETCH(bool, audio);

        const QString& ruta = medioPrueba(variante);
        const MedioVideo medio = esperar(MedioVideo::abrir(ruta));

        QCOMPARE(medio.ruta, ruta);
        // AAC pads its last packet: the sound may run a little longer than the picture.
        QVERIFY2(medio.duracion >= duracion - 0.01 && medio.duracion < duracion + 0.05, qPrintable(QString::number(medio.duracion)));
        QVERIFY2(qAbs(medio.cuadrosPorSegundo - cuadrosPorSegundo) < 0.01, qPrintable(QString::number(medio.cuadrosPorSegundo)));
        QCOMPARE(medio.tamanoNatural, natural);
        QCOMPARE(medio.tamanoMostrado, mostrado);
        // The same three corners, in the same order, as the column esquinas. Three points that are
        // not in line are enough to fix an affine transform, so shifts, turns and flips all show
        // up.
        const QList<QPointF> origen{{0, 0}, {qreal(natural.width()), 0}, {0, qreal(natural.height())}};
        for (qsizetype i = 0; i < esquinas.size(); ++i)
            QCOMPARE(medio.transformacionPreferida.map(origen[i]), esquinas[i]);
        // The loop above checks nothing for an empty list, so this case needs its own check.
        if (esquinas.isEmpty())
            QVERIFY(medio.transformacionPreferida.isIdentity());
        QCOMPARE(medio.tieneVideo, video);
        QCOMPARE(medio.tieneAudio, audio);
        // MPEG-4 Visual, the stand-in for x264, has no colour tags of its own: MPEG-TS has none to give.
        const bool sinEtiquetas = variante == MedioPrueba::Variante::inicioTardio && MedioPrueba::codificadorVideo() != QLatin1String("libx264");
        if (video && !sinEtiquetas) {
            // The cast gives QCOMPARE two ints, since it wants both sides of the same type.
            QCOMPARE(medio.color.espacio, int(AVCOL_SPC_SMPTE170M));
            QCOMPARE(medio.color.rangoCompleto(), false);
        }
    }

    // A still picture has to be probed as a medium with video and no sound, upright and at its own
    // size.
    void imagen()
    {
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        QImage foto(64, 48, QImage::Format_RGB32);
        foto.fill(QColor(200, 40, 90));
        const QString ruta = carpeta.filePath(QStringLiteral("foto.png"));
        QVERIFY(foto.save(ruta));

        const MedioVideo medio = esperar(MedioVideo::abrir(ruta));
        QVERIFY(medio.tieneVideo);
        QVERIFY(!medio.tieneAudio);
        QCOMPARE(medio.tamanoNatural, QSize(64, 48));
        QCOMPARE(medio.tamanoMostrado, QSize(64, 48));
        QVERIFY(medio.transformacionPreferida.isIdentity());
    }

    void fallas_data()
    {
        QTest::addColumn<Preparar>("preparar");
        QTest::addColumn<MedioVideo::Falla::Motivo>("motivo");
        QTest::addColumn<QString>("mensaje");

        using M = MedioVideo::Falla::Motivo;
        // Messages are compared whole, so a change of wording in the probe has to be made here
        // too. The folder, the FIFO and the device share this one.
        const QString noEsArchivo = QStringLiteral("No es un archivo que se pueda abrir.");
        const QString desconocido = QStringLiteral("El archivo no es un vídeo, un sonido ni una imagen que se pueda abrir.");
        QTest::newRow("no existe") << Preparar::nada << M::noEncontrado << QStringLiteral("No se encontró el archivo.");
        QTest::newRow("sin permiso") << Preparar::sinPermiso << M::sinPermiso << QStringLiteral("No hay permiso para leer el archivo.");
        QTest::newRow("texto") << Preparar::texto << M::formatoDesconocido << desconocido;
        // An empty file is still a regular file, so it fails for its format and not for its kind.
        QTest::newRow("vacío") << Preparar::vacio << M::formatoDesconocido << desconocido;
        QTest::newRow("carpeta") << Preparar::carpeta << M::noEsArchivo << noEsArchivo;
        QTest::newRow("fifo") << Preparar::fifo << M::noEsArchivo << noEsArchivo;
        QTest::newRow("dispositivo") << Preparar::dispositivo << M::noEsArchivo << noEsArchivo;
    }

    void fallas()
    {
        QFETCH(Preparar, preparar);
        QFETCH(MedioVideo::Falla::Motivo, motivo);
        QFETCH(QString, mensaje);

        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        // Nothing creates this path, so it serves the missing-file row as it stands; the other
        // cases replace it.
        QString ruta = carpeta.filePath(QStringLiteral("no-esta.mp4"));
        switch (preparar) {
        case Preparar::nada:
            break;
        case Preparar::sinPermiso:
            // Root reads everything whatever the mode says.
            if (::geteuid() == 0)
                QSKIP("como root se puede leer cualquier archivo");
            ruta = carpeta.filePath(QStringLiteral("cerrado.mp4"));
            // A copy of a readable video, so that its mode is the only thing that can make the
            // probe fail, and the shared original keeps its permissions.
            QVERIFY(QFile::copy(medioPrueba(MedioPrueba::Variante::sencillo), ruta));
            QVERIFY(::chmod(QFile::encodeName(ruta).constData(), 0) == 0);
            break;
        // The braces end the life of archivo before the probe: its destructor closes the file and
        // writes out the buffered text.
        case Preparar::texto: {
            ruta = carpeta.filePath(QStringLiteral("notas.txt"));
            QFile archivo(ruta);
            QVERIFY(archivo.open(QIODevice::WriteOnly));
            archivo.write("Lista de tomas para el lunes:\n1. Entrada del taller\n2. Entrevista con Marisol\n");
            break;
        }
        case Preparar::vacio: {
            ruta = carpeta.filePath(QStringLiteral("vacio.mp4"));
            QFile archivo(ruta);
            // Opening for writing is enough to create the file, with zero bytes in it.
            QVERIFY(archivo.open(QIODevice::WriteOnly));
            break;
        }
        case Preparar::carpeta:
            ruta = carpeta.path();
            break;
        case Preparar::fifo:
            ruta = carpeta.filePath(QStringLiteral("tubo.mp4"));
            // No one opens the other end, so a plain blocking open for reading would wait here
            // without end.
            QVERIFY(::mkfifo(QFile::encodeName(ruta).constData(), 0600) == 0);
            break;
        case Preparar::dispositivo:
            // Reading it gives end of file at once, as the empty file does, yet the expected
            // reason differs: the kind of file has to be told apart from its content.
            ruta = QStringLiteral("/dev/null");
            break;
        }

        // Declared after carpeta, so it is destroyed first and its thread is joined while the
        // FIFO's folder still exists. Only the FIFO row starts a thread.
        std::optional<Vigilante> vigilante;
        if (preparar == Preparar::fifo)
            vigilante.emplace(ruta);
        const auto falla = fallaDe<MedioVideo::Falla>(MedioVideo::abrir(ruta));
        if (vigilante)
            QVERIFY2(!vigilante->desbloqueo(), "la lectura se quedó esperando en la FIFO");
        QCOMPARE(falla.motivo(), motivo);
        QCOMPARE(falla.mensaje(), mensaje);
        // what() has to carry the same text as mensaje(), in UTF-8.
        QCOMPARE(QString::fromUtf8(falla.what()), mensaje);
    }

    // A file's length is what its streams can deliver: a header claiming 2147483647 s gives way
    // to its streams, and a download cut short ends where its samples stop, with a real frame
    // there, not the last one held over the missing seconds. A file cut short says where its
    // picture stops, which is before its end when the sound was stored ahead of the picture; a
    // whole file says nothing.
    void archivosRaros_data()
    {
        QTest::addColumn<QString>("arreglo");
        QTest::addColumn<double>("desde");
        QTest::addColumn<double>("hasta");
        QTest::addColumn<double>("imagenDesde");  // below 0: no end of picture is told
        QTest::addColumn<double>("imagenHasta");
        // The bounds are in seconds and inclusive. The source lasts 8 s, so a length taken from
        // the inflated header would fall far outside them.
        QTest::newRow("cabecera desmedida") << "desmedida" << 7.99 << 8.05 << -1.0 << -1.0;
        QTest::newRow("cortado a la mitad") << "mitad" << 2.5 << 5.0 << 2.0 << 5.0;
        QTest::newRow("cortado al principio") << "principio" << 0.0 << 2.0 << 0.0 << 2.0;
        QTest::newRow("sonido delante, entero") << "adelantado" << 7.99 << 8.05 << -1.0 << -1.0;
        // Cut at 3.5 s of picture: the picture must end between 3.35 and 3.55 while the sound
        // carries the length to somewhere from 6.3 to 7.5.
        QTest::newRow("sonido delante, imagen cortada") << "imagen" << 6.3 << 7.5 << 3.35 << 3.55;
    }
    void archivosRaros()
    {
        QFETCH(QString, arreglo);
        QFETCH(double, desde);
        QFETCH(double, hasta);
        QFETCH(double, imagenDesde);
        QFETCH(double, imagenHasta);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        const QString& origen = medioPrueba(MedioPrueba::Variante::sencillo);
        const QString& adelantado = medioPrueba(MedioPrueba::Variante::sonidoAdelantado);
        const QString destino = carpeta.filePath(QStringLiteral("raro.mp4"));
        QString ruta;
        // Any name not listed in these branches ends in the last one, where everything but "mitad"
        // is cut at 0.15. A new row needs its own branch.
        if (arreglo == QLatin1String("desmedida"))
            ruta = MedioPrueba::conCabeceraDesmedida(origen, destino);
        else if (arreglo == QLatin1String("adelantado"))
            ruta = adelantado;
        else if (arreglo == QLatin1String("imagen"))
            ruta = MedioPrueba::cortadoEnImagen(adelantado, destino, 3.5);
        else
            ruta = MedioPrueba::cortado(origen, destino, arreglo == QLatin1String("mitad") ? 0.5 : 0.15);
        QVERIFY(!ruta.isEmpty());

        const MedioVideo medio = esperar(MedioVideo::abrir(ruta));
        QVERIFY2(medio.duracion >= desde && medio.duracion <= hasta, qPrintable(QString::number(medio.duracion)));
        QVERIFY(medio.tieneVideo);
        // A negative imagenDesde asks for no picture end at all; 0 already asks for one, as in the
        // file cut near its start.
        QCOMPARE(medio.finImagen.has_value(), imagenDesde >= 0);
        if (medio.finImagen)
            QVERIFY2(*medio.finImagen >= imagenDesde && *medio.finImagen <= std::min(imagenHasta, medio.duracion),
                     qPrintable(QString::number(*medio.finImagen)));
        // Without a separate end, the picture is taken to last as long as the file.
        const double imagen = medio.finImagen.value_or(medio.duracion);
        // A file cut near its start may keep almost nothing, which its row allows, and then there
        // is no room to ask for a frame 0.2 s before the end.
        if (!(imagen > 0.3))
            return;
        // The last frame there is, not one held over from before.
        LectorFuente lector(medio);
        // With a picture ending at 3.5 s this asks for 3.3 s, and the frame returned must lie
        // within 0.1 s of it. One held over from much earlier would fail.
        const double t = imagen - 0.2;
        QVERIFY(lector.cuadroEn(t, QSize(160, 120)));
        QVERIFY(lector.tiempoDevuelto());
        QVERIFY2(std::abs(*lector.tiempoDevuelto() - t) < 0.1, qPrintable(QString::number(*lector.tiempoDevuelto())));
    }

    // The synchronous form fails the same way, for code already on a worker.
    void sondearEnElHilo()
    {
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        // Only Falla is caught, so another type of exception does not pass for the expected
        // failure.
        try {
            MedioVideo::sondear(carpeta.filePath(QStringLiteral("falta.mov")));
            QFAIL("no falló");
        } catch (const MedioVideo::Falla& falla) {
            QCOMPARE(falla.motivo(), MedioVideo::Falla::Motivo::noEncontrado);
        }
        const MedioVideo medio = MedioVideo::sondear(medioPrueba(MedioPrueba::Variante::soloSonido));
        QVERIFY(medio.tieneAudio);
        QVERIFY(!medio.tieneVideo);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(PruebaMedio)
#include "PruebaMedio.moc"
