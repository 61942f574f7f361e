/*
 * Checks how sound becomes a curve of loudness values, one per 0.1 s, and how quiet stretches are
 * then found in such a curve. The tests climb from raw sample buffers to WAV and video files, then
 * to paths that give no curve, and end with the silence search on hand-written curves. Qt Test
 * calls the `_data` partner of a test first to lay out its rows, then the test once per row. The
 * files written along the way sit in a temporary folder owned by the test object, so they outlast
 * the `_data` call that made them.
 */
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "video/analysis/Niveles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using Tramos = QList<std::pair<double, double>>;

namespace {

// A mono 16 kHz WAV of 32-bit float samples, read as they are (no resampling, no mixing).
void escribirWav(const QString& ruta, const std::vector<float>& muestras)
{
    // QVERIFY leaves a function with a bare `return` when it fails, which is why this helper
    // returns void.
    QFile archivo(ruta);
    QVERIFY(archivo.open(QIODevice::WriteOnly));
    // Both lambdas copy a number's bytes in host order, which gives RIFF's byte order on a
    // little-endian machine.
    auto u32 = [&](quint32 v) { archivo.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { archivo.write(reinterpret_cast<const char*>(&v), 2); };
    const quint32 bytes = quint32(muestras.size() * 4);
    archivo.write("RIFF");
    // The RIFF size leaves out the first 8 bytes: 4 for WAVE, 8 + 16 for the format chunk and 8
    // for the data header make 36. With 1500 samples `bytes` is 6000 and this writes 6036.
    u32(36 + bytes);
    archivo.write("WAVEfmt ");
    u32(16);
    u16(3);  // IEEE float
    u16(1);
    u32(16000);
    u32(16000 * 4);
    u16(4);
    u16(32);
    archivo.write("data");
    u32(bytes);
    archivo.write(reinterpret_cast<const char*>(muestras.data()), qint64(bytes));
}

// Eight samples at 1, then eight at −1, and so on. The magnitude is 1 throughout, so the level is
// 0 dB however long the wave is and wherever it is cut into buffers.
std::vector<float> cuadrada(int n)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = (i / 8) % 2 ? -1.0f : 1.0f;
    return v;
}

QString escribirNiveles(const QList<float>& niveles)
{
    QStringList partes;
    for (float v : niveles)
        partes.append(QString::number(double(v), 'f', 2));
    return partes.join(u' ');
}

} // namespace

class PruebaNiveles : public QObject {
    Q_OBJECT
private slots:
    void acumular_data();
    void acumular();
    void archivos_data();
    void archivos();
    void sinLeer_data();
    void sinLeer();
    void silencios_data();
    void silencios();

private:
    // Shared by `archivos_data` and `sinLeer_data`; Qt deletes the folder and its files when the
    // test object goes.
    QTemporaryDir carpeta_;
};

void PruebaNiveles::acumular_data()
{
    QTest::addColumn<QList<int>>("trozos");  // buffer sizes, in samples
    QTest::addColumn<bool>("silencio");       // silence, else a full-scale square wave
    QTest::addColumn<QString>("esperado");

    QTest::newRow("un bloque de silencio") << QList<int>{1600} << true << "-100.00";
    QTest::newRow("un bloque de cuadrada") << QList<int>{1600} << false << "0.00";
    QTest::newRow("bloque partido en dos buferes") << QList<int>{1000, 600} << false << "0.00";
    // 2100 samples fill one block of 1600; the 500 left over give no value.
    QTest::newRow("bloque partido en tres con resto") << QList<int>{700, 700, 700} << false << "0.00";
    QTest::newRow("menos de un bloque") << QList<int>{1599} << false << "";
    QTest::newRow("cuarto de segundo") << QList<int>{4000} << false << "0.00 0.00";
    QTest::newRow("sin muestras") << QList<int>{} << false << "";
}

void PruebaNiveles::acumular()
{
    QFETCH(QList<int>, trozos);
    QFETCH(bool, silencio);
    QFETCH(QString, esperado);
    AcumuladorNiveles acumulador;
    for (int n : trozos) {
        // This buffer dies at the end of each turn, so a block begun in one call must be carried
        // over inside the accumulator, not through the pointer.
        const std::vector<float> datos = silencio ? std::vector<float>(size_t(n), 0.0f) : cuadrada(n);
        acumulador.agregar(datos.data(), n);
    }
    QCOMPARE(escribirNiveles(acumulador.niveles()), esperado);
}

void PruebaNiveles::archivos_data()
{
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<int>("valores");
    QTest::addColumn<float>("minimo");
    QTest::addColumn<float>("maximo");

    QVERIFY(carpeta_.isValid());
    const QString corto = carpeta_.filePath(QStringLiteral("corto.wav"));
    escribirWav(corto, cuadrada(1500));
    const QString cuarto = carpeta_.filePath(QStringLiteral("cuarto.wav"));
    escribirWav(cuarto, cuadrada(4000));
    // 6400 samples make four blocks: two of zeros, then two at 0.5, whose level is 20·log10(0.5),
    // about −6.02 dB.
    std::vector<float> mitades(6400, 0.0f);
    std::fill(mitades.begin() + 3200, mitades.end(), 0.5f);
    const QString mitad = carpeta_.filePath(QStringLiteral("mitad.wav"));
    escribirWav(mitad, mitades);

    using V = MedioPrueba::Variante;
    // With no values expected, the two bounds of this row are never compared.
    QTest::newRow("sonido de menos de 0,1 s") << corto << 0 << 0.0f << 0.0f;
    QTest::newRow("0,25 s de cuadrada") << cuarto << 2 << -0.01f << 0.01f;
    QTest::newRow("silencio y media escala") << mitad << 4 << -100.0f << -6.0f;
    // 8 s of sine at 48 kHz stereo, resampled: 80 values, a sine's −3 dB below its peak.
    QTest::newRow("video con sonido") << medioPrueba(V::sencillo) << 80 << -100.0f << 0.0f;
    QTest::newRow("sonido mono a 44,1 kHz") << medioPrueba(V::mono) << 50 << -100.0f << 0.0f;
    QTest::newRow("video sin sonido") << medioPrueba(V::ntsc) << 0 << 0.0f << 0.0f;
}

void PruebaNiveles::archivos()
{
    QFETCH(QString, archivo);
    QFETCH(int, valores);
    QFETCH(float, minimo);
    QFETCH(float, maximo);
    const QList<float> niveles = esperar(medirNiveles(archivo));
    // A wrong count ends the row here, so `at(3)` below is within range for the four-value file.
    QCOMPARE(niveles.size(), valores);
    for (float v : niveles) {
        QVERIFY2(v >= minimo - 0.01f && v <= maximo + 0.01f, qPrintable(escribirNiveles(niveles)));
        // No tolerance on the floor: −100.005 would get past the check above but not past this
        // one.
        QVERIFY(v >= -100.0f);
    }
    if (QFileInfo(archivo).fileName() == QLatin1String("mitad.wav")) {
        QCOMPARE(niveles.at(0), -100.0f);
        QVERIFY(std::abs(niveles.at(3) - 20 * std::log10(0.5f)) < 0.01f);
    }
}

void PruebaNiveles::sinLeer_data()
{
    QTest::addColumn<QString>("archivo");
    QVERIFY(carpeta_.isValid());
    const QString tuberia = carpeta_.filePath(QStringLiteral("tuberia.wav"));
    QCOMPARE(::mkfifo(QFile::encodeName(tuberia).constData(), 0600), 0);
    // The name promises a video and the content is plain text, so the file has to be turned down
    // for what it holds.
    const QString texto = carpeta_.filePath(QStringLiteral("nota.mp4"));
    QFile f(texto);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("esto no es un video");
    f.close();
    QTest::newRow("no existe") << carpeta_.filePath(QStringLiteral("nada.mp4"));
    QTest::newRow("una carpeta") << carpeta_.path();
    // A pipe nobody writes to would block the reader forever.
    QTest::newRow("una tuberia") << tuberia;
    QTest::newRow("no es un medio") << texto;
}

void PruebaNiveles::sinLeer()
{
    QFETCH(QString, archivo);
    QVERIFY(calcularNiveles(archivo).isEmpty());
}

void PruebaNiveles::silencios_data()
{
    QTest::addColumn<QList<float>>("niveles");
    QTest::addColumn<Tramos>("esperado");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto curva = [](int ruidoAntes, int silencio, int ruidoDespues) {
        // One value lasts 0.1 s: `curva(3, 9, 0)` is silent from index 3 up to 12, that is, from
        // 0.3 to 1.2 s.
        QList<float> v(ruidoAntes, -10.0f);
        v.append(QList<float>(silencio, -60.0f));
        v.append(QList<float>(ruidoDespues, -10.0f));
        return v;
    };
    QTest::newRow("curva vacia") << QList<float>{} << Tramos{};
    QTest::newRow("umbral exacto no es silencio") << QList<float>(10, -42.0f) << Tramos{};
    QTest::newRow("silencio hasta el final") << curva(3, 9, 0) << Tramos{{0.3, 1.2}};
    QTest::newRow("ocho siempre pasan") << curva(20, 8, 2) << Tramos{{2.0, 2.8}};
    QTest::newRow("seis nunca pasan") << curva(0, 6, 2) << Tramos{};
    QTest::newRow("siete desde el indice 0 pasan") << curva(0, 7, 2) << Tramos{{0.0, 0.7}};
    // 2.3 − 1.6 falls just short of 0.7 in double precision.
    QTest::newRow("siete desde el indice 16 no pasan") << curva(16, 7, 2) << Tramos{};
    // The four values before the NaN last 0.4 s, too short to count. The eight after it start at
    // index 5 and end at 13, hence 0.5 to 1.3.
    QTest::newRow("no numero corta el silencio") << QList<float>{-60, -60, -60, -60, nan, -60, -60, -60, -60, -60, -60, -60, -60}
                                                 << Tramos{{0.5, 1.3}};
    QTest::newRow("dos silencios en orden") << [&] {
        QList<float> v = curva(1, 8, 3);
        v.append(QList<float>(10, -80.0f));
        return v;
    }() << Tramos{{0.1, 0.9}, {1.2, 2.2}};
}

void PruebaNiveles::silencios()
{
    QFETCH(QList<float>, niveles);
    // The alias is needed here: QFETCH is a macro, and the comma inside the spelled-out pair type
    // would split its arguments.
    QFETCH(Tramos, esperado);
    // The rows are worked out for these two limits, −42 dB and 0.7 s; changing either one changes
    // what they should expect.
    QCOMPARE(buscarSilencios(niveles, -42.0f, 0.7), esperado);
}

QTEST_MAIN(PruebaNiveles)
#include "PruebaNiveles.moc"
