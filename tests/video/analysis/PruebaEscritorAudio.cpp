/*
 * Writes sound files with EscritorAudio and reopens them with MedioVideo and LectorAudio, so the
 * result is judged by what a reader finds in it: its tracks, length and loudness. One temporary
 * folder holds the speech sample and most of the outputs, and initTestCase fills it before the
 * other tests run. Further tests cover the two ways of failing, no sound and cancelled. The last
 * ones check that temporary files live in a folder only their user can enter, even when TMPDIR
 * already holds an open one of the same name.
 */
#include "support/MediosPrueba.h"
#include "video/analysis/CarpetaTemporal.h"
#include "video/analysis/EscritorAudio.h"
#include "video/analysis/LectorAudio.h"
#include "video/analysis/Medio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <optional>
#include <vector>

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Spanish speech from espeak-ng as a WAV file; empty when espeak-ng is missing.
QString hablar(const QString& carpeta)
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (programa.isEmpty())
        return {};
    const QString ruta = carpeta + QStringLiteral("/habla.wav");
    QProcess espeak;
    espeak.start(programa, {QStringLiteral("-v"), QStringLiteral("es"), QStringLiteral("-w"), ruta,
                            QStringLiteral("Hola, esto es una prueba del sonido. Vamos a cortar el vídeo en dos partes.")});
    // Waits up to 30 s. The wait also returns false when the program could not start, so every
    // failure ends in an empty path.
    if (!espeak.waitForFinished(30000) || espeak.exitCode() != 0)
        return {};
    return ruta;
}

// The peak level of a file's decoded sound.
float pico(const QString& ruta)
{
    LectorAudio lector(ruta);
    // The reader counts in frames of two interleaved samples: 4800 frames need 9600 floats, and n
    // frames read mean n * 2 values to look at.
    std::vector<float> datos(4800 * 2);
    float maximo = 0;
    // Zero, the end of the sound, and a negative result both stop the loop.
    for (int n; (n = lector.leer(datos.data(), 4800)) > 0;) {
        for (int i = 0; i < n * 2; ++i)
            maximo = std::max(maximo, std::abs(datos[size_t(i)]));
    }
    return maximo;
}

} // namespace

class PruebaEscritorAudio : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void escribe_data();
    void escribe();
    void sinSonido();
    void cancelada();
    void carpetaPrivada();
    void carpetaAjena();

private:
    QTemporaryDir dir_;
    // Set once by initTestCase. Empty means there is no speech sample, and the rows that need one
    // are skipped instead of failing.
    QString habla_;
};

void PruebaEscritorAudio::initTestCase()
{
    QVERIFY(dir_.isValid());
    habla_ = hablar(dir_.path());
}

void PruebaEscritorAudio::escribe_data()
{
    QTest::addColumn<QString>("origen");
    QTest::addColumn<double>("desde");
    QTest::addColumn<std::optional<double>>("largo");
    QTest::addColumn<bool>("paraVoz");

    // "habla" is a marker and not a path; escribe puts habla_ in its place.
    QTest::newRow("habla de espeak-ng, para la voz") << QStringLiteral("habla") << 0.0 << std::optional<double>() << true;
    QTest::newRow("habla de espeak-ng, estéreo 48 kHz") << QStringLiteral("habla") << 0.0 << std::optional<double>() << false;
    QTest::newRow("vídeo MP4") << medioPrueba(MedioPrueba::Variante::sencillo) << 0.0 << std::optional<double>() << true;
    QTest::newRow("mono 44,1 kHz") << medioPrueba(MedioPrueba::Variante::mono) << 0.0 << std::optional<double>() << true;
    QTest::newRow("inicio tardío") << medioPrueba(MedioPrueba::Variante::inicioTardio) << 0.0 << std::optional<double>() << true;
    QTest::newRow("los primeros 2 s") << medioPrueba(MedioPrueba::Variante::sencillo) << 0.0 << std::optional(2.0) << true;
    QTest::newRow("un tramo del medio") << medioPrueba(MedioPrueba::Variante::sencillo) << 3.0 << std::optional(2.5) << false;
    // Asks for 30 s of a shorter file: the writer has to stop at the end of the source without
    // failing or padding.
    QTest::newRow("un largo que pasa del fin") << medioPrueba(MedioPrueba::Variante::soloSonido) << 0.0 << std::optional(30.0) << true;
}

void PruebaEscritorAudio::escribe()
{
    QFETCH(QString, origen);
    QFETCH(double, desde);
    QFETCH(std::optional<double>, largo);
    QFETCH(bool, paraVoz);
    if (origen == QStringLiteral("habla")) {
        if (habla_.isEmpty())
            QSKIP("espeak-ng no está instalado (./setup lo instala)");
        origen = habla_;
    }
    const QString destino = dir_.filePath(QStringLiteral("salida.m4a"));
    // All rows write to the same name. Without this, a file left by the row before could pass for
    // this row's result.
    QFile::remove(destino);
    const EscritorAudio::Opciones opciones = paraVoz ? EscritorAudio::paraVoz() : EscritorAudio::Opciones{};
    EscritorAudio::escribir(origen, destino, opciones, desde, largo);

    const double fuente = MedioVideo::sondear(origen).duracion;
    // The length is capped by what remains after the start. If a 10 s source is read from 3 s, 7 s
    // remain, so a request for 2.5 s gives 2.5 and a request for 30 s gives 7.
    const double esperado = largo ? std::min(*largo, fuente - desde) : fuente - desde;
    const MedioVideo salida = MedioVideo::sondear(destino);
    QVERIFY(salida.tieneAudio);
    QVERIFY(!salida.tieneVideo);
    // Within one AAC frame of the source's length.
    QVERIFY2(std::abs(salida.duracion - esperado) < 0.025,
             qPrintable(QStringLiteral("%1 s en vez de %2 s").arg(salida.duracion).arg(esperado)));
    // A silent file of the right length would pass the checks above, so the decoded sound must
    // also reach a peak over 0.05.
    QVERIFY(pico(destino) > 0.05);
}

void PruebaEscritorAudio::sinSonido()
{
    const QString destino = dir_.filePath(QStringLiteral("mudo.m4a"));
    try {
        EscritorAudio::escribir(medioPrueba(MedioPrueba::Variante::ntsc), destino, EscritorAudio::paraVoz());
        QFAIL("escribió un vídeo sin sonido");
    } catch (const EscritorAudio::Falla& falla) {
        QCOMPARE(falla.motivo(), EscritorAudio::Falla::Motivo::sinSonido);
    }
    // A failed write must leave no file behind, not even an empty one.
    QVERIFY(!QFile::exists(destino));
}

void PruebaEscritorAudio::cancelada()
{
    // The flag is already set before the call, so cancelling is tested without a second thread or
    // any timing. The writer gets only a pointer, so the flag has to outlive the call.
    const std::atomic<bool> cancelar{true};
    try {
        EscritorAudio::escribir(medioPrueba(MedioPrueba::Variante::sencillo), dir_.filePath(QStringLiteral("c.m4a")),
                                EscritorAudio::paraVoz(), 0, std::nullopt, &cancelar);
        QFAIL("no se canceló");
    } catch (const EscritorAudio::Falla& falla) {
        QCOMPARE(falla.motivo(), EscritorAudio::Falla::Motivo::cancelada);
    }
}

void PruebaEscritorAudio::carpetaPrivada()
{
    // Declared outside the block because the path is still needed after the ArchivoTemporal is
    // gone, to see that its file went with it.
    QString ruta;
    {
        ArchivoTemporal archivo(QStringLiteral("audio"), QStringLiteral("m4a"));
        ruta = archivo.ruta();
        // The name ends in an upper-case UUID, in groups of 8, 4, 4, 4 and 12 digits. The pattern
        // is anchored only at the end, so any folder may come before it.
        QVERIFY(QRegularExpression(QStringLiteral("/tavro-audio-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.m4a$"))
                    .match(ruta)
                    .hasMatch());
        QCOMPARE(QFileInfo(ruta).absolutePath(), carpetaTemporal());
        struct stat datos {};
        QCOMPARE(::stat(QFile::encodeName(carpetaTemporal()).constData(), &datos), 0);
        // The mask drops the file type bits and leaves the permissions: everything for the owner,
        // nothing for anyone else.
        QCOMPARE(datos.st_mode & 0777, 0700u);
        QCOMPARE(datos.st_uid, ::getuid());
        EscritorAudio::escribir(medioPrueba(MedioPrueba::Variante::soloSonido), ruta, EscritorAudio::paraVoz());
        QVERIFY(QFile::exists(ruta));
    }
    QVERIFY(!QFile::exists(ruta));
}

void PruebaEscritorAudio::carpetaAjena()
{
    // Someone left a folder of the usual name open to all: it is not used.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    // A null value means the variable was not set, which differs from set but empty; the restore
    // below keeps that difference.
    const QByteArray antes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(base.path()));
    const QString usual = base.path() + QStringLiteral("/tavro-%1").arg(::getuid());
    QVERIFY(QDir().mkpath(usual));
    // The mode given by mkpath depends on the umask, so the folder is opened to all explicitly.
    QVERIFY(::chmod(QFile::encodeName(usual).constData(), 0777) == 0);
    const QString carpeta = carpetaTemporal();
    // TMPDIR is put back before the checks that follow, because a failed QVERIFY leaves the
    // function at once.
    if (antes.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", antes);
    QVERIFY(!carpeta.isEmpty());
    QVERIFY(carpeta != usual);
    QVERIFY(carpeta.startsWith(base.path() + QStringLiteral("/tavro-")));
    struct stat datos {};
    // lstat does not follow links, so a symbolic link put in the folder's place would show its own
    // mode and not that of its target.
    QCOMPARE(::lstat(QFile::encodeName(carpeta).constData(), &datos), 0);
    QCOMPARE(datos.st_mode & 0777, 0700u);
}

QTEST_GUILESS_MAIN(PruebaEscritorAudio)
#include "PruebaEscritorAudio.moc"
