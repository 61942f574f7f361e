#include "support/MediosPrueba.h"
#include "video/analysis/LectorAudio.h"
#include "video/render/Composicion.h"
#include "video/render/MezcladorAudio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

using ComposicionVideo::Composicion;
using ComposicionVideo::ParametrosAudio;
using ComposicionVideo::Pista;
using ComposicionVideo::RampaVolumen;
using ComposicionVideo::Tramo;
using MedioPrueba::Variante;
using Rampas = QList<RampaVolumen>;
using Muestras = QList<qint64>;

Q_DECLARE_METATYPE(ComposicionVideo::RampaVolumen)
Q_DECLARE_METATYPE(MedioPrueba::Variante)

namespace {

constexpr int hz = MezcladorAudio::frecuencia;
// The tone of the test media's sound.
constexpr double tono = 440;

qint64 aMuestra(double segundos)
{
    return std::llround(segundos * hz);
}

// Sound as the mixer gives it: interleaved stereo.
struct Sonido {
    std::vector<float> m;
    float en(qint64 i, int canal = 0) const { return m[size_t(i) * 2 + size_t(canal)]; }
    qint64 largo() const { return qint64(m.size() / 2); }
};

// Read in blocks that fall across segment edges, as the player's ring does.
Sonido mezclar(MezcladorAudio& mezclador, qint64 desde, qint64 hasta, int bloque = 1000)
{
    Sonido s;
    s.m.reserve(size_t(hasta - desde) * 2);
    for (qint64 i = desde; i < hasta; i += bloque) {
        const std::vector<float> b = mezclador.leer(i, int(std::min<qint64>(bloque, hasta - i)));
        s.m.insert(s.m.end(), b.begin(), b.end());
    }
    return s;
}

double rms(const Sonido& s, qint64 a, qint64 b, int canal = 0)
{
    double suma = 0;
    for (qint64 i = a; i < b; ++i)
        suma += double(s.en(i, canal)) * s.en(i, canal);
    return b > a ? std::sqrt(suma / double(b - a)) : 0;
}

float pico(const Sonido& s, qint64 a, qint64 b)
{
    float p = 0;
    for (qint64 i = a; i < b; ++i)
        p = std::max({p, std::abs(s.en(i, 0)), std::abs(s.en(i, 1))});
    return p;
}

// The largest step from one sample to the next: a click is a step the tone never makes.
float saltoMaximo(const Sonido& s, qint64 a, qint64 b)
{
    float salto = 0;
    for (qint64 i = std::max<qint64>(a, 1); i < b; ++i)
        for (int c = 0; c < 2; ++c)
            salto = std::max(salto, std::abs(s.en(i, c) - s.en(i - 1, c)));
    return salto;
}

// The pitch from the rising zero crossings.
double frecuenciaPorCruces(const Sonido& s, qint64 a, qint64 b)
{
    qint64 primero = -1;
    qint64 ultimo = -1;
    int cruces = 0;
    for (qint64 i = a + 1; i < b; ++i) {
        if (s.en(i - 1) < 0 && s.en(i) >= 0) {
            if (primero < 0)
                primero = i;
            else
                ++cruces;
            ultimo = i;
        }
    }
    return cruces > 0 ? cruces * double(hz) / double(ultimo - primero) : 0;
}

// Two seconds of a file's own sound from 1 s on, as the reader gives it.
Sonido tramoDe(Variante variante)
{
    LectorAudio lector(medioPrueba(variante));
    lector.buscar(hz);
    Sonido s;
    s.m.resize(size_t(2 * hz) * 2);
    s.m.resize(size_t(lector.leer(s.m.data(), 2 * hz)) * 2);
    return s;
}

// The loudness of a file's tone at full volume.
double rmsReferencia(Variante variante = Variante::sencillo)
{
    static std::map<Variante, double> hechos;
    auto it = hechos.find(variante);
    if (it == hechos.end()) {
        const Sonido s = tramoDe(variante);
        it = hechos.emplace(variante, s.largo() == 2 * hz ? rms(s, 0, s.largo()) : 0.0).first;
    }
    return it->second;
}

Composicion composicion(const QList<QList<Tramo>>& pistas)
{
    Composicion c;
    qint32 id = 1;
    for (const QList<Tramo>& tramos : pistas) {
        Pista p;
        p.id = id++;
        p.tipo = Pista::Tipo::audio;
        p.tramos = tramos;
        c.pistas << p;
    }
    return c;
}

Tramo tramo(const QString& ruta, double inicio, double desde, double largoFuente, double velocidad = 1)
{
    Tramo t;
    t.ruta = ruta;
    t.inicio = inicio;
    t.desde = desde;
    t.largoFuente = largoFuente;
    t.largo = largoFuente / velocidad;
    return t;
}

// The whole sound of a file, decoded straight through.
const Sonido& sonidoCompleto(const QString& ruta)
{
    static std::map<QString, Sonido> hechos;
    auto it = hechos.find(ruta);
    if (it == hechos.end()) {
        Sonido s;
        LectorAudio lector(ruta);
        std::vector<float> bloque(4096 * 2);
        for (int n; (n = lector.leer(bloque.data(), 4096)) > 0;)
            s.m.insert(s.m.end(), bloque.begin(), bloque.begin() + ptrdiff_t(n) * 2);
        it = hechos.emplace(ruta, std::move(s)).first;
    }
    return it->second;
}

} // namespace

class PruebaMezclador : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(rmsReferencia() > 0.01, "el tono de los medios de prueba no se pudo leer");
    }

    // One segment of the test tone from 0.25 s, at a speed and under a track's ramps.
    void mezcla_data()
    {
        QTest::addColumn<Variante>("variante");
        QTest::addColumn<double>("desde");
        QTest::addColumn<double>("largoFuente");
        QTest::addColumn<double>("velocidad");
        QTest::addColumn<Rampas>("rampas");
        QTest::addColumn<double>("finFuente");  // seconds of sound in the file

        const Rampas ninguna;
        const double salida = 0.25 + 3.0 - 1.0;
        QTest::newRow("velocidad 1") << Variante::sencillo << 1.0 << 3.0 << 1.0 << ninguna << 8.0;
        QTest::newRow("velocidad 0,5") << Variante::sencillo << 1.0 << 3.0 << 0.5 << ninguna << 8.0;
        QTest::newRow("velocidad 1,5") << Variante::sencillo << 1.0 << 3.0 << 1.5 << ninguna << 8.0;
        QTest::newRow("velocidad 2") << Variante::sencillo << 1.0 << 3.0 << 2.0 << ninguna << 8.0;
        QTest::newRow("velocidad 3") << Variante::sencillo << 1.0 << 3.0 << 3.0 << ninguna << 8.0;
        QTest::newRow("mudo") << Variante::sencillo << 1.0 << 3.0 << 1.0 << Rampas{{0.25, 0, 0, 0}} << 8.0;
        QTest::newRow("mudo con entrada") << Variante::sencillo << 1.0 << 3.0 << 1.0 << Rampas{{0.25, 1, 0, 0}} << 8.0;
        QTest::newRow("volumen 0,5") << Variante::sencillo << 1.0 << 3.0 << 1.0 << Rampas{{0.25, 0, 0.5, 0.5}} << 8.0;
        QTest::newRow("entrada de 1 s") << Variante::sencillo << 1.0 << 3.0 << 1.0 << Rampas{{0.25, 1, 0, 1}} << 8.0;
        QTest::newRow("salida de 1 s") << Variante::sencillo << 1.0 << 3.0 << 1.0
                                       << Rampas{{0.25, 0, 1, 1}, {salida, 1, 1, 0}} << 8.0;
        QTest::newRow("volumen 0,5 con entrada y salida a velocidad 2")
            << Variante::sencillo << 1.0 << 3.0 << 2.0 << Rampas{{0.25, 0.5, 0, 0.5}, {1.0, 0.5, 0.5, 0}} << 8.0;
        QTest::newRow("mono de 44,1 kHz") << Variante::mono << 1.0 << 3.0 << 1.0 << ninguna << 5.0;
        QTest::newRow("mono de 44,1 kHz a velocidad 1,5") << Variante::mono << 1.0 << 3.0 << 1.5 << ninguna << 5.0;
        QTest::newRow("solo sonido") << Variante::soloSonido << 0.5 << 3.0 << 1.0 << ninguna << 4.0;
        QTest::newRow("tiempos que empiezan tarde") << Variante::inicioTardio << 1.0 << 3.0 << 1.0 << ninguna << 6.0;
        QTest::newRow("pasado el final de la fuente") << Variante::sencillo << 6.5 << 3.0 << 1.0 << ninguna << 8.0;
        QTest::newRow("pasado el final a velocidad 2") << Variante::sencillo << 6.5 << 3.0 << 2.0 << ninguna << 8.0;
        QTest::newRow("pasado el final a velocidad 0,5") << Variante::sencillo << 7.0 << 2.0 << 0.5 << ninguna << 8.0;
    }

    void mezcla()
    {
        QFETCH(Variante, variante);
        QFETCH(double, desde);
        QFETCH(double, largoFuente);
        QFETCH(double, velocidad);
        QFETCH(Rampas, rampas);
        QFETCH(double, finFuente);

        const double inicio = 0.25;
        const Tramo t = tramo(medioPrueba(variante), inicio, desde, largoFuente, velocidad);
        ParametrosAudio parametros;
        parametros.pista = 1;
        parametros.rampas = rampas;
        MezcladorAudio mezclador(composicion({{t}}), {parametros});

        // The edit's length in samples, and sound only inside the segment.
        const qint64 s0 = aMuestra(inicio);
        const qint64 s1 = aMuestra(t.fin());
        QCOMPARE(mezclador.muestrasTotales(), s1);
        const qint64 cola = hz / 10;
        const Sonido s = mezclar(mezclador, 0, s1 + cola);
        QCOMPARE(pico(s, 0, s0), 0.0f);
        QCOMPARE(pico(s, s1, s1 + cola), 0.0f);

        // Where the source has no more sound the segment is silent.
        const double finEnEdicion = inicio + (finFuente - desde) / velocidad;
        if (finEnEdicion < t.fin())
            QCOMPARE(pico(s, aMuestra(finEnEdicion + 0.05), s1), 0.0f);

        // The loudness follows the ramps, window by window (the track's volume and nothing else).
        const double referencia = rmsReferencia(variante);
        auto gananciaEn = [&](qint64 n) {
            const double tiempo = double(n) / hz;
            return tiempo < finEnEdicion ? double(parametros.volumenEn(tiempo)) : 0.0;
        };
        const qint64 ventana = hz * 40 / 1000;
        const qint64 margen = hz * 15 / 1000;
        for (qint64 a = s0 + margen; a + ventana <= s1 - margen; a += ventana) {
            if (std::abs(double(a + ventana / 2) / hz - finEnEdicion) < 0.06)
                continue;  // the last milliseconds of the file's own sound
            double cuadrados = 0;
            for (qint64 n = a; n < a + ventana; ++n)
                cuadrados += gananciaEn(n) * gananciaEn(n);
            const double esperado = referencia * std::sqrt(cuadrados / double(ventana));
            for (int canal = 0; canal < 2; ++canal) {
                const double obtenido = rms(s, a, a + ventana, canal);
                QVERIFY2(std::abs(obtenido - esperado) <= 0.06 * referencia,
                         qPrintable(QStringLiteral("a %1 s, canal %2: RMS %3, esperado %4")
                                        .arg(double(a) / hz)
                                        .arg(canal)
                                        .arg(obtenido)
                                        .arg(esperado)));
            }
        }

        // Every speed keeps the tone's pitch.
        qint64 a = s0 + margen;
        while (a < s1 && gananciaEn(a) < 0.25)
            ++a;
        qint64 b = a;
        while (b < s1 - margen && gananciaEn(b) >= 0.25)
            ++b;
        if (b - a >= hz / 5) {
            const double f = frecuenciaPorCruces(s, a, b);
            QVERIFY2(std::abs(f - tono) <= 0.03 * tono, qPrintable(QStringLiteral("frecuencia %1 Hz").arg(f)));
        }
    }

    // Mono plays at full level on both sides, as players do (not 3 dB down).
    void monoALosDosLados()
    {
        const Sonido s = tramoDe(Variante::mono);
        QCOMPARE(s.largo(), qint64(2 * hz));
        for (qint64 i = 0; i < s.largo(); ++i)
            QCOMPARE(s.en(i, 1), s.en(i, 0));
        // The file was made by libavfilter's sine source, whose amplitude is 1/8.
        const double esperado = 0.125 / std::sqrt(2.0);
        QVERIFY2(std::abs(rms(s, 0, s.largo()) - esperado) <= 0.03 * esperado,
                 qPrintable(QStringLiteral("RMS %1, esperado %2").arg(rms(s, 0, s.largo())).arg(esperado)));
        const double f = frecuenciaPorCruces(s, 0, s.largo());
        QVERIFY2(std::abs(f - tono) <= 0.01 * tono, qPrintable(QStringLiteral("frecuencia %1 Hz").arg(f)));
    }

    // Two segments meeting on one track: a cut between unrelated moments fades for a few
    // milliseconds; a segment that goes on where the last one ended plays straight through.
    void corte_data()
    {
        QTest::addColumn<double>("velocidad");
        QTest::addColumn<double>("desdeSegundo");
        QTest::addColumn<bool>("continuo");

        // The first segment ends where the tone crosses zero; a quarter period later it peaks.
        const double cuarto = 1.0 / (4 * tono);
        QTest::newRow("corte a la cresta") << 1.0 << 2.0 + cuarto << false;
        QTest::newRow("corte a la cresta a velocidad 2") << 2.0 << 2.0 + cuarto << false;
        QTest::newRow("corte hacia atrás") << 1.0 << 0.5 + 3 * cuarto << false;
        QTest::newRow("continuación de la misma fuente") << 1.0 << 2.0 << true;
    }

    void corte()
    {
        QFETCH(double, velocidad);
        QFETCH(double, desdeSegundo);
        QFETCH(bool, continuo);

        const QString ruta = medioPrueba(Variante::sencillo);
        const Tramo primero = tramo(ruta, 0, 1.0, 1.0 * velocidad, velocidad);
        const Tramo segundo = tramo(ruta, primero.fin(), desdeSegundo, 1.0 * velocidad, velocidad);
        MezcladorAudio mezclador(composicion({{primero, segundo}}), {});
        const Sonido s = mezclar(mezclador, 0, mezclador.muestrasTotales(), 777);

        // No step bigger than the tone's own steepest one, there or anywhere (starts and ends too).
        const double pasoDelTono = std::sqrt(2.0) * rmsReferencia() * 2 * std::numbers::pi * tono / hz;
        const float salto = saltoMaximo(s, 0, s.largo());
        QVERIFY2(salto <= 1.3 * pasoDelTono,
                 qPrintable(QStringLiteral("salto de %1, el tono no pasa de %2").arg(salto).arg(pasoDelTono)));

        // Both segments are heard right up to the cut: no gap.
        const qint64 corte = aMuestra(primero.fin());
        const qint64 ms = hz / 1000;
        QVERIFY(rms(s, corte - 20 * ms, corte - 8 * ms) > 0.9 * rmsReferencia());
        QVERIFY(rms(s, corte + 8 * ms, corte + 20 * ms) > 0.9 * rmsReferencia());
        if (continuo) {
            // Nothing to hide: the sound does not dip at the join.
            QVERIFY(rms(s, corte - 3 * ms, corte + 3 * ms) > 0.9 * rmsReferencia());
        }
    }

    // Opposite ramps of two tracks over the same span are a dissolve: equal power. Ramps that
    // only follow each other, or go the same way, or span different times stay linear.
    void fundidoCruzado_data()
    {
        QTest::addColumn<Rampas>("rampas1");
        QTest::addColumn<Rampas>("rampas2");
        QTest::addColumn<double>("instante");
        QTest::addColumn<double>("ganancia1");
        QTest::addColumn<double>("ganancia2");
        QTest::addColumn<bool>("potenciaConstante");

        const double raiz = std::sqrt(0.5);
        const double cos8 = std::cos(std::numbers::pi / 8);
        const double sin8 = std::sin(std::numbers::pi / 8);
        const Rampas sale{{0, 0, 1, 1}, {1, 1, 1, 0}};
        const Rampas entra{{1, 1, 0, 1}};
        QTest::newRow("disolver, a la mitad") << sale << entra << 1.5 << raiz << raiz << true;
        QTest::newRow("disolver, a un cuarto") << sale << entra << 1.25 << cos8 << sin8 << true;
        QTest::newRow("disolver con volumen 0,6")
            << Rampas{{0, 0, 0.6f, 0.6f}, {1, 1, 0.6f, 0}} << Rampas{{1, 1, 0, 0.6f}} << 1.5 << 0.6 * raiz << 0.6 * raiz
            << false;
        QTest::newRow("negro: una tras otra") << Rampas{{0, 0, 1, 1}, {1, 0.5, 1, 0}} << Rampas{{1.5, 0.5, 0, 1}} << 1.25
                                              << 0.5 << 1.0 << false;
        QTest::newRow("negro: la segunda entra") << Rampas{{0, 0, 1, 1}, {1, 0.5, 1, 0}} << Rampas{{1.5, 0.5, 0, 1}}
                                                 << 1.75 << 0.0 << 0.5 << false;
        QTest::newRow("las dos salen") << sale << Rampas{{1, 1, 1, 0}} << 1.5 << 0.5 << 0.5 << false;
        QTest::newRow("otro intervalo") << sale << Rampas{{1, 0.5, 0, 1}} << 1.25 << 0.75 << 0.5 << false;
    }

    void fundidoCruzado()
    {
        QFETCH(Rampas, rampas1);
        QFETCH(Rampas, rampas2);
        QFETCH(double, instante);
        QFETCH(double, ganancia1);
        QFETCH(double, ganancia2);
        QFETCH(bool, potenciaConstante);

        // The second track plays the tone a quarter period on from the first, so the two are
        // as unrelated as two sounds: their powers add.
        const QString ruta = medioPrueba(Variante::sencillo);
        const Tramo primero = tramo(ruta, 0, 1.0, 2.0);
        const Tramo segundo = tramo(ruta, 1.0, 2.0 + 1.0 / (4 * tono), 2.0);
        MezcladorAudio mezclador(composicion({{primero}, {segundo}}), {{1, rampas1}, {2, rampas2}});

        const qint64 n = aMuestra(instante);
        QVERIFY2(std::abs(mezclador.ganancia(1, n) - ganancia1) < 1e-3,
                 qPrintable(QStringLiteral("pista 1: %1").arg(mezclador.ganancia(1, n))));
        QVERIFY2(std::abs(mezclador.ganancia(2, n) - ganancia2) < 1e-3,
                 qPrintable(QStringLiteral("pista 2: %1").arg(mezclador.ganancia(2, n))));

        if (potenciaConstante) {
            // The loudness holds through the dissolve instead of dipping 3 dB in its middle.
            const Sonido s = mezclar(mezclador, 0, mezclador.muestrasTotales());
            const qint64 ventana = hz / 20;
            for (qint64 a = aMuestra(0.1); a + ventana <= aMuestra(2.9); a += ventana) {
                const double obtenido = rms(s, a, a + ventana);
                QVERIFY2(std::abs(obtenido - rmsReferencia()) <= 0.05 * rmsReferencia(),
                         qPrintable(QStringLiteral("a %1 s: RMS %2").arg(double(a) / hz).arg(obtenido)));
            }
        }
    }

    // What is not a regular file is silence, and opening it never waits (a FIFO would).
    void fuenteNoLegible_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("carpeta") << QStringLiteral("carpeta");
        QTest::newRow("no existe") << QStringLiteral("ninguno");
        QTest::newRow("texto") << QStringLiteral("texto");
    }

    void fuenteNoLegible()
    {
        QFETCH(QString, tipo);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        const QString ruta = carpeta.filePath(QStringLiteral("fuente.m4a"));
        if (tipo == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(ruta).constData(), 0600), 0);
        else if (tipo == u"carpeta")
            QVERIFY(QDir().mkpath(ruta));
        else if (tipo == u"texto") {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("esto no es sonido\n");
        }

        LectorAudio lector(ruta);
        QVERIFY(!lector.abierto());
        // Beside a readable segment on another track, which still plays.
        const Tramo bueno = tramo(medioPrueba(Variante::sencillo), 0, 1.0, 1.0);
        MezcladorAudio mezclador(composicion({{tramo(ruta, 0, 0, 1.0)}, {bueno}}), {{2, {{0, 0, 0, 0}}}});
        const Sonido s = mezclar(mezclador, 0, mezclador.muestrasTotales());
        QCOMPARE(s.largo(), qint64(hz));
        QCOMPARE(pico(s, 0, s.largo()), 0.0f);
    }

    // The reader lands on the exact sample of a seek, in any order, as decoding straight through.
    void busqueda_data()
    {
        QTest::addColumn<Variante>("variante");
        QTest::addColumn<Muestras>("objetivos");
        QTest::addColumn<double>("tolerancia");

        const Muestras objetivos{3 * hz + 7, 12345, 0, 1, 2 * hz - 1, 5 * hz / 2, 24000, 3 * hz + 6, -500};
        // A decoder started earlier than straight reading rounds a little differently (far below a
        // sample's step, which is about 0.006 here).
        QTest::newRow("48 kHz estéreo") << Variante::sencillo << objetivos << 1e-4;
        QTest::newRow("solo sonido") << Variante::soloSonido << objetivos << 1e-4;
        QTest::newRow("tiempos que empiezan tarde") << Variante::inicioTardio << objetivos << 1e-4;
        // Resampled from 44.1 kHz: a seek starts the resampler again, half a sample off at most.
        QTest::newRow("44,1 kHz mono") << Variante::mono << objetivos << 0.01;
    }

    void busqueda()
    {
        QFETCH(Variante, variante);
        QFETCH(Muestras, objetivos);
        QFETCH(double, tolerancia);

        const QString ruta = medioPrueba(variante);
        const Sonido& completo = sonidoCompleto(ruta);
        QVERIFY(completo.largo() > 3 * hz);
        LectorAudio lector(ruta);
        QVERIFY(lector.abierto());
        QVERIFY(std::abs(lector.muestrasTotales() - completo.largo()) < hz / 10);

        objetivos << completo.largo() - 300 << completo.largo() + 1000;
        const int n = 2000;
        for (qint64 objetivo : objetivos) {
            lector.buscar(objetivo);
            QCOMPARE(lector.posicion(), objetivo);
            Sonido s;
            s.m.assign(size_t(n) * 2, 1.0f);
            const int leidas = lector.leer(s.m.data(), n);
            const qint64 esperadas = std::clamp<qint64>(completo.largo() - objetivo, 0, n);
            QCOMPARE(leidas, int(esperadas));
            float diferencia = 0;
            for (int i = 0; i < leidas; ++i) {
                const qint64 k = objetivo + i;
                // Before the picture's start a file may hold sound (the encoder's priming) or none.
                if (k >= 0)
                    for (int c = 0; c < 2; ++c)
                        diferencia = std::max(diferencia, std::abs(s.en(i, c) - completo.en(k, c)));
            }
            QVERIFY2(diferencia <= tolerancia,
                     qPrintable(QStringLiteral("en la muestra %1: diferencia %2").arg(objetivo).arg(diferencia)));
        }
    }

    // The sound of a time stays the same however the mixer gets there.
    void lecturaSaltando()
    {
        const QString ruta = medioPrueba(Variante::sencillo);
        const Composicion c = composicion({{tramo(ruta, 0.1, 1.0, 1.5), tramo(ruta, 1.6, 4.0, 1.0)},
                                           {tramo(medioPrueba(Variante::mono), 0.5, 2.0, 2.0)}});
        const QList<ParametrosAudio> parametros{{1, {{0.1, 0, 0.8f, 0.8f}}}, {2, {{0.5, 1, 0, 0.5f}}}};
        MezcladorAudio seguido(c, parametros);
        const Sonido referencia = mezclar(seguido, 0, seguido.muestrasTotales(), 4096);

        MezcladorAudio saltando(c, parametros);
        const qint64 bloque = 3000;
        for (qint64 inicio : {qint64(60000), qint64(0), qint64(120000), qint64(75000), qint64(3000), qint64(57000),
                              qint64(108000), qint64(78000)}) {
            const std::vector<float> b = saltando.leer(inicio, int(bloque));
            float diferencia = 0;
            for (qint64 i = 0; i < bloque && inicio + i < referencia.largo(); ++i)
                for (int canal = 0; canal < 2; ++canal)
                    diferencia = std::max(diferencia, std::abs(b[size_t(i) * 2 + size_t(canal)] - referencia.en(inicio + i, canal)));
            QVERIFY2(diferencia <= 0.01f, qPrintable(QStringLiteral("desde %1: diferencia %2").arg(inicio).arg(diferencia)));
        }
    }

    // Frames take their samples so that none is lost or added over any length.
    void muestrasPorCuadro_data()
    {
        QTest::addColumn<double>("fps");
        QTest::addColumn<qint64>("num");
        QTest::addColumn<qint64>("den");
        QTest::addColumn<qint64>("totalDiezMil");

        // 0 as num: the rate given as a decimal number.
        QTest::newRow("29,97") << 29.97 << qint64(0) << qint64(0) << qint64(16016016);
        QTest::newRow("23,976") << 23.976 << qint64(0) << qint64(0) << qint64(20020020);
        QTest::newRow("59,94") << 59.94 << qint64(0) << qint64(0) << qint64(8008008);
        QTest::newRow("25") << 25.0 << qint64(0) << qint64(0) << qint64(19200000);
        QTest::newRow("30000/1001") << 0.0 << qint64(30000) << qint64(1001) << qint64(16016000);
        QTest::newRow("24000/1001") << 0.0 << qint64(24000) << qint64(1001) << qint64(20020000);
        QTest::newRow("30") << 0.0 << qint64(30) << qint64(1) << qint64(16000000);
    }

    void muestrasPorCuadro()
    {
        QFETCH(double, fps);
        QFETCH(qint64, num);
        QFETCH(qint64, den);
        QFETCH(qint64, totalDiezMil);

        const double porCuadro = num > 0 ? double(hz) * double(den) / double(num) : hz / fps;
        auto muestras = [&](qint64 i) {
            return num > 0 ? MezcladorAudio::muestrasDeCuadro(i, num, den) : MezcladorAudio::muestrasDeCuadro(i, fps);
        };
        auto primera = [&](qint64 i) {
            return num > 0 ? MezcladorAudio::primeraMuestraDeCuadro(i, num, den)
                           : MezcladorAudio::primeraMuestraDeCuadro(i, fps);
        };
        qint64 suma = 0;
        for (qint64 i = 0; i < 10000; ++i) {
            const int m = muestras(i);
            QVERIFY2(m == int(std::floor(porCuadro)) || m == int(std::ceil(porCuadro)),
                     qPrintable(QStringLiteral("el cuadro %1 tiene %2").arg(i).arg(m)));
            QCOMPARE(primera(i), suma);
            suma += m;
            QVERIFY2(std::abs(double(suma) - double(i + 1) * porCuadro) <= 0.5 + 1e-6,
                     qPrintable(QStringLiteral("tras %1 cuadros, %2 muestras").arg(i + 1).arg(suma)));
        }
        QCOMPARE(suma, totalDiezMil);
    }
};

QTEST_MAIN(PruebaMezclador)
#include "PruebaMezclador.moc"
