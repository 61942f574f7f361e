#include "support/Capturas.h"
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "video/analysis/LectorFuente.h"
#include "video/analysis/Medio.h"
#include "video/player/RelojReproductor.h"
#include "video/player/RenderizadorVideo.h"
#include "video/player/ReproductorComposicion.h"
#include "video/player/SalidaAudio.h"
#include "video/player/SuperficieVideo.h"
#include "video/render/ConstruirComposicion.h"
#include "video/requests/EdicionVideo.h"

#include <QImage>
#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <memory>
#include <vector>

using namespace ComposicionVideo;

namespace {

// Time that moves only when the test says so.
struct RelojManual : RelojReproductor {
    double t = 100;
    double segundos() const override { return t; }
};

// An edit of one solid colour: every frame is its background.
Resultado liso(QColor color, double duracion, QSize tamano = QSize(320, 240))
{
    Resultado r;
    r.duracion = duracion;
    r.tamano = tamano;
    r.video.tamano = tamano;
    r.video.fps = 30;
    InstruccionTavro i;
    i.duracion = duracion;
    i.tamano = tamano;
    i.fondo = color;
    r.video.instrucciones = {i};
    return r;
}

// The 8 s test video whole, built as the session builds it: 320×240 at 30 fps.
const Resultado& videoEntero()
{
    static const Resultado r = [] {
        const MedioVideo medio = MedioVideo::sondear(medioPrueba(MedioPrueba::Variante::sencillo));
        EdicionVideoTipos::Pieza pieza;
        pieza.inicio = 0;
        pieza.fin = medio.duracion;
        return esperar(construir({Fuente{medio, 0, medio.duracion}}, {pieza}, {}, AjustesVideo(), {}));
    }();
    return r;
}

// The frame the reader gives at source time t.
QImage cuadroDelLector(double t)
{
    const MedioVideo medio = MedioVideo::sondear(medioPrueba(MedioPrueba::Variante::sencillo));
    LectorFuente lector(medio);
    return lector.cuadroEn(RenderizadorVideo::tiempoDeCuadro(t, videoEntero().duracion), medio.tamanoNatural).value_or(QImage());
}

QRgb centro(const QImage& imagen)
{
    return imagen.pixel(imagen.width() / 2, imagen.height() / 2);
}

} // namespace

class PruebaReproductor : public QObject {
    Q_OBJECT
private slots:
    void reloj_data();
    void reloj();
    void buscar_data();
    void buscar();
    void cincuentaBusquedas();
    void barridoRapido();
    void reemplazarSinParpadeo();
    void reemplazoAtrasado();
    void tamanoCompuesto_data();
    void tamanoCompuesto();
    void superficie();
    void sincronia();
    void conSesion();
    void avisos_data();
    void avisos();
};

void PruebaReproductor::reloj_data()
{
    // Steps: "p" play, "s" pause, a number: the clock moves on that many seconds.
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<double>("tiempo");
    QTest::addColumn<double>("tasa");
    QTest::newRow("quieto sin reproducir") << QStringList{"2"} << 0.0 << 0.0;
    QTest::newRow("avanza con el reloj") << QStringList{"p", "1.5"} << 1.5 << 1.0;
    QTest::newRow("la pausa lo congela") << QStringList{"p", "1.5", "s", "3"} << 1.5 << 0.0;
    QTest::newRow("sigue tras la pausa") << QStringList{"p", "1", "s", "3", "p", "2"} << 3.0 << 1.0;
    QTest::newRow("se para al final") << QStringList{"p", "4", "3"} << 5.0 << 0.0;
}

void PruebaReproductor::reloj()
{
    QFETCH(QStringList, pasos);
    QFETCH(double, tiempo);
    QFETCH(double, tasa);

    RelojManual reloj;
    ReproductorComposicion r(nullptr, &reloj);
    esperar(r.reemplazar(liso(Qt::red, 5), 0));
    QCOMPARE(r.tiempoActual(), 0.0);
    for (const QString& paso : pasos) {
        if (paso == u"p")
            r.reproducir();
        else if (paso == u"s")
            r.pausar();
        else
            reloj.t += paso.toDouble();
        // Each step's frames, as the window would see them.
        QTRY_VERIFY(r.tiempoCuadro() && *r.tiempoCuadro() > r.tiempoActual() - 1.0 / 30 - 1e-9);
    }
    QCOMPARE(r.tasa(), tasa);
    QCOMPARE(r.tiempoActual(), tiempo);
    // The frame on screen is the one due at that time.
    QTRY_COMPARE(*r.tiempoCuadro(), std::min(std::floor(tiempo * 30 + 1e-6), 149.0) / 30);
    QVERIFY(!r.cuadroActual().isNull());
}

void PruebaReproductor::buscar_data()
{
    // Targets in order; the source is 25 fps with a keyframe every 3 s and B-frames.
    QTest::addColumn<QList<double>>("destinos");
    QTest::newRow("primer cuadro") << QList<double>{0.0};
    QTest::newRow("un cuadro clave") << QList<double>{3.0};
    QTest::newRow("justo antes de un cuadro clave") << QList<double>{2.97};
    QTest::newRow("un cuadro B") << QList<double>{1.05};
    QTest::newRow("el último cuadro") << QList<double>{7.99};
    QTest::newRow("pasado el final") << QList<double>{20.0};
    QTest::newRow("en desorden") << QList<double>{5.0, 1.0, 6.5, 0.3, 4.44};
}

// Every seek shows exactly the frame the reader gives at that time, and lands its time there.
void PruebaReproductor::buscar()
{
    QFETCH(QList<double>, destinos);
    RelojManual reloj;
    ReproductorComposicion r(nullptr, &reloj);
    esperar(r.reemplazar(videoEntero(), 0));
    for (double t : destinos) {
        esperar(r.buscar(t));
        const double esperado = std::min(t, videoEntero().duracion);
        QCOMPARE(r.tiempoActual(), esperado);
        QCOMPARE(r.cuadroActual(), cuadroDelLector(esperado));
    }
}

void PruebaReproductor::cincuentaBusquedas()
{
    RelojManual reloj;
    ReproductorComposicion r(nullptr, &reloj);
    esperar(r.reemplazar(videoEntero(), 0));
    std::vector<QCoro::Task<>> busquedas;
    double t = 0;
    for (int i = 0; i < 50; ++i) {
        // A scrub: the targets wander back and forth, a few turns of the window apart.
        t = 0.13 * ((i * 37) % 50) + 0.011;
        busquedas.push_back(r.buscar(t));
        QCoreApplication::processEvents();
    }
    for (auto& b : busquedas)
        esperar(std::move(b));
    QCOMPARE(r.tiempoActual(), t);
    QCOMPARE(r.cuadroActual(), cuadroDelLector(t));
}

// A lone seek shows its exact frame only; the renderer asked for a fast start queues the picture of
// the keyframe before the target, then the exact frame of the same time.
void PruebaReproductor::barridoRapido()
{
    RelojManual reloj;
    ReproductorComposicion r(nullptr, &reloj);
    esperar(r.reemplazar(videoEntero(), 0));
    QSignalSpy cambios(&r, &ReproductorVideo::cuadroCambio);
    esperar(r.buscar(5.5));
    QCOMPARE(cambios.size(), 1);
    QCOMPARE(r.cuadroActual(), cuadroDelLector(5.5));

    std::mutex candado;
    std::condition_variable hecho;
    int avisos = 0;
    const Resultado& v = videoEntero();
    RenderizadorVideo renderizador(v.composicion, v.video, v.duracion, [&] {
        std::lock_guard l(candado);
        ++avisos;
        hecho.notify_all();
    });
    renderizador.empezar(5.0, 1, true);
    {
        std::unique_lock l(candado);
        QVERIFY(hecho.wait_for(l, std::chrono::seconds(20), [&] { return avisos >= 2; }));
    }
    const auto aproximado = renderizador.primero();
    QVERIFY(aproximado && aproximado->aproximado);
    QCOMPARE(aproximado->pts, 5.0);
    // The test video has a keyframe every 3 s.
    QCOMPARE(aproximado->imagen, cuadroDelLector(3.0));
    const auto exacto = renderizador.tomarHasta(5.0);
    QVERIFY(exacto && !exacto->aproximado);
    QCOMPARE(exacto->imagen, cuadroDelLector(5.0));
}

// Replacing while playing: every frame shown is a whole picture of the old or the new edit,
// and the time goes on from where it was.
void PruebaReproductor::reemplazarSinParpadeo()
{
    RelojManual reloj;
    ReproductorComposicion r(nullptr, &reloj);
    esperar(r.reemplazar(liso(Qt::red, 10), 0));
    r.reproducir();
    reloj.t += 2;
    QTRY_VERIFY(r.tiempoCuadro() && *r.tiempoCuadro() >= 2 - 1.0 / 30);

    QList<QRgb> vistos;
    connect(&r, &ReproductorVideo::cuadroCambio, this, [&] {
        QVERIFY(!r.cuadroActual().isNull());
        vistos.append(centro(r.cuadroActual()));
    });
    esperar(r.reemplazar(liso(Qt::blue, 10), r.tiempoActual()));

    QCOMPARE(r.tasa(), 1.0);
    QCOMPARE(r.tiempoActual(), 2.0);
    QCOMPARE(centro(r.cuadroActual()), QColor(Qt::blue).rgb());
    for (QRgb c : vistos)
        QVERIFY(c == QColor(Qt::red).rgb() || c == QColor(Qt::blue).rgb());
    reloj.t += 1;
    QTRY_COMPARE(*r.tiempoCuadro(), 3.0);
    QCOMPARE(centro(r.cuadroActual()), QColor(Qt::blue).rgb());
}

// Two replacements in a row: the older one is never shown, and both calls end.
void PruebaReproductor::reemplazoAtrasado()
{
    RelojManual reloj;
    ReproductorComposicion r(nullptr, &reloj);
    esperar(r.reemplazar(liso(Qt::green, 10), 1));
    QList<QRgb> vistos;
    connect(&r, &ReproductorVideo::cuadroCambio, this, [&] { vistos.append(centro(r.cuadroActual())); });

    auto vieja = r.reemplazar(liso(Qt::red, 10), 4);
    auto nueva = r.reemplazar(liso(Qt::blue, 10), 6);
    esperar(std::move(vieja));
    esperar(std::move(nueva));

    QVERIFY(!vistos.contains(QColor(Qt::red).rgb()));
    QCOMPARE(centro(r.cuadroActual()), QColor(Qt::blue).rgb());
    QCOMPARE(r.tiempoActual(), 6.0);
}

void PruebaReproductor::tamanoCompuesto_data()
{
    QTest::addColumn<QSize>("superficie");
    QTest::addColumn<QSize>("compuesto");
    QTest::newRow("sin superficie: el tamaño de salida") << QSize() << QSize(320, 240);
    QTest::newRow("la mitad") << QSize(160, 120) << QSize(160, 120);
    QTest::newRow("más grande: nunca por encima de la salida") << QSize(1000, 1000) << QSize(320, 240);
    QTest::newRow("estrecha: manda el ancho") << QSize(100, 300) << QSize(100, 75);
    QTest::newRow("apaisada: manda el alto") << QSize(800, 60) << QSize(80, 60);
}

void PruebaReproductor::tamanoCompuesto()
{
    QFETCH(QSize, superficie);
    QFETCH(QSize, compuesto);
    RelojManual reloj;
    ReproductorComposicion r(nullptr, &reloj);
    esperar(r.reemplazar(videoEntero(), 2));
    const QImage antes = r.cuadroActual();
    r.ponerTamanoSuperficie(superficie);
    QTRY_COMPARE(r.cuadroActual().size(), compuesto);
    QCOMPARE(r.tamanoCompuesto(), compuesto);
    QCOMPARE(r.tiempoActual(), 2.0);
    // The same picture, smaller: the colours at its centre agree within the scaling's blur.
    const QColor a(centro(antes)), b(centro(r.cuadroActual()));
    QVERIFY2(qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 60,
             qPrintable(a.name() + u' ' + b.name()));
}

void PruebaReproductor::superficie()
{
    RelojManual reloj;
    ReproductorComposicion r(nullptr, &reloj);
    SuperficieVideo vista;
    vista.resize(400, 200);
    vista.ponerReproductor(&r);
    esperar(r.reemplazar(videoEntero(), 3.0));
    // 320×240 fitted into 400×200: 266.7×200, centred.
    QCOMPARE(SuperficieVideo::encajar(QSizeF(320, 240), QSizeF(400, 200)), QRectF(QPointF(200 - 400.0 / 3, 0), QSizeF(800.0 / 3, 200)));
    QTRY_COMPARE(r.tamanoCompuesto(), QSize(267, 200));
    QTRY_COMPARE(r.cuadroActual().size(), QSize(267, 200));

    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));
    const QString ruta = capturar(&vista, QStringLiteral("superficie-video"));
    const QImage captura(ruta);
    QCOMPARE(captura.size(), vista.size() * vista.devicePixelRatio());
    const QColor a(captura.pixel(captura.width() / 2, captura.height() / 2)), b(centro(r.cuadroActual()));
    QVERIFY2(qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 30,
             qPrintable(a.name() + u' ' + b.name()));
}

// The flash-and-beep video through two cuts and a doubled speed: each flash shows within a frame
// of its beep, on the times the renderer gives its frames and the mixer its samples.
void PruebaReproductor::sincronia()
{
    const MedioVideo medio = MedioVideo::sondear(medioPrueba(MedioPrueba::Variante::destello));
    QList<EdicionVideoTipos::Pieza> piezas(2);
    piezas[0].inicio = 0.5;
    piezas[0].fin = 2.5;
    piezas[1].inicio = 3.5;
    piezas[1].fin = 5.5;
    piezas[1].velocidad = 2;
    const Resultado r = esperar(construir({Fuente{medio, 0, medio.duracion}}, piezas, {}, AjustesVideo(), {}));
    QCOMPARE(r.duracion, 3.0);
    // Flashes at 1, 2, 4 and 5 s of the source: 0.5, 1.5, 2.25 and 2.75 s of the edit.
    const QList<double> esperados{0.5, 1.5, 2.25, 2.75};
    const double cuadro = 1.0 / r.video.fps;

    QList<double> destellos;
    {
        std::mutex candado;
        std::condition_variable hay;
        bool nuevo = false;
        RenderizadorVideo video(r.composicion, r.video, r.duracion, [&] {
            std::lock_guard l(candado);
            nuevo = true;
            hay.notify_all();
        });
        video.empezar(0, 1);
        bool antes = false;
        double ultimo = -1;
        while (ultimo < r.duracion - cuadro - 1e-9) {
            std::optional<RenderizadorVideo::Cuadro> c;
            // One frame at a time: the next one on the grid.
            while (!(c = video.tomarHasta(ultimo < 0 ? 0 : ultimo + cuadro + 1e-6))) {
                std::unique_lock l(candado);
                hay.wait_for(l, std::chrono::milliseconds(50), [&] { return nuevo; });
                nuevo = false;
            }
            QVERIFY(c->pts > ultimo);
            ultimo = c->pts;
            const bool blanco = qGray(centro(c->imagen)) > 128;
            if (blanco && !antes)
                destellos.append(c->pts);
            antes = blanco;
        }
    }

    QList<double> pitidos;
    {
        ProductorAudio audio(r.composicion, r.audio);
        audio.empezar(0);
        const qint64 total = qint64(r.duracion * ProductorAudio::frecuencia);
        std::vector<float> muestras(2048);
        qint64 silencio = ProductorAudio::frecuencia;
        qint64 hecho = 0;
        while (hecho < total) {
            qint64 primera = -1;
            const int n = audio.leer(muestras.data(), 1024, &primera);
            if (n == 0) {
                QThread::msleep(1);
                continue;
            }
            QCOMPARE(primera, hecho);
            for (int i = 0; i < n; ++i) {
                // Half the beep's loudness: the time stretch smears its first milliseconds.
                const bool suena = std::abs(muestras[std::size_t(2 * i)]) > 0.25f;
                // A beep starts after at least 0.3 s of silence.
                if (suena && silencio > ProductorAudio::frecuencia * 3 / 10)
                    pitidos.append(double(primera + i) / ProductorAudio::frecuencia);
                silencio = suena ? 0 : silencio + 1;
            }
            hecho += n;
        }
    }

    QCOMPARE(destellos.size(), esperados.size());
    QCOMPARE(pitidos.size(), esperados.size());
    for (qsizetype i = 0; i < esperados.size(); ++i) {
        QVERIFY2(std::abs(destellos[i] - pitidos[i]) <= cuadro + 1e-9,
                 qPrintable(QStringLiteral("%1 / %2").arg(destellos[i]).arg(pitidos[i])));
        QVERIFY(std::abs(pitidos[i] - esperados[i]) <= cuadro);
    }
}

// The session's rebuild through the real player: the opening shows its frame, and an edit that
// removes what is behind the playhead keeps the playhead on the same edited second.
void PruebaReproductor::conSesion()
{
    RelojManual reloj;
    ReproductorComposicion r(nullptr, &reloj);
    EdicionVideo sesion;
    sesion.ponerReproductor(&r);
    const MedioVideo medio = MedioVideo::sondear(medioPrueba(MedioPrueba::Variante::sencillo));
    sesion.ponerFuentes({Fuente{medio, 0, medio.duracion}});
    EdicionVideoTipos::Pieza entera;
    entera.fin = medio.duracion;
    sesion.ponerPiezas({entera});

    esperar(sesion.reconstruir(3.0));
    QCOMPARE(r.tiempoActual(), 3.0);
    QCOMPARE(r.cuadroActual(), cuadroDelLector(3.0));
    QCOMPARE(sesion.obtenerTiempoReproductor(), 3.0);

    sesion.cortarEn(1, 2);
    sesion.quitarRango(1, 2);
    esperar(sesion.reconstruir());
    QCOMPARE(r.tiempoActual(), 3.0);
    QCOMPARE(r.duracion(), 7.0);
    // Edited 3 s is now source 4 s.
    QCOMPARE(r.cuadroActual(), cuadroDelLector(4.0));
}

void PruebaReproductor::avisos_data()
{
    // Steps: "p" play, "s" pause, "+n" the clock moves on n seconds, "bn" a seek to n, "rn" a
    // replacement at n. The last step must be told, with the time read at that moment.
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("reproducir") << QStringList{"p"} << "tasa 1.00";
    QTest::newRow("un cuadro al reproducir") << QStringList{"p", "+0.5"} << "cuadro 1.50";
    QTest::newRow("pausar") << QStringList{"p", "+0.5", "s"} << "tasa 1.50";
    QTest::newRow("parar al final") << QStringList{"p", "+10"} << "tasa 5.00";
    QTest::newRow("buscar en pausa") << QStringList{"b3"} << "cuadro 3.00";
    QTest::newRow("buscar donde ya está") << QStringList{"b1"} << "cuadro 1.00";
    QTest::newRow("buscar tras el final") << QStringList{"p", "+10", "b2.5"} << "cuadro 2.50";
    QTest::newRow("reemplazar en pausa") << QStringList{"r2"} << "cuadro 2.00";
    QTest::newRow("buscar mientras se reemplaza") << QStringList{"r2", "b4"} << "cuadro 4.00";
}

// Whatever moves the playhead or changes the rate is told: views read the player on these
// signals instead of polling it.
void PruebaReproductor::avisos()
{
    QFETCH(QStringList, pasos);
    QFETCH(QString, aviso);
    RelojManual reloj;
    ReproductorComposicion r(nullptr, &reloj);
    esperar(r.reemplazar(liso(Qt::red, 5), 1));
    QStringList vistos;
    const auto ver = [&](const char* que) {
        vistos.append(QStringLiteral("%1 %2").arg(QLatin1String(que)).arg(r.tiempoActual(), 0, 'f', 2));
    };
    connect(&r, &ReproductorVideo::tasaCambio, this, [&] { ver("tasa"); });
    connect(&r, &ReproductorVideo::cuadroCambio, this, [&] { ver("cuadro"); });
    std::vector<QCoro::Task<>> tareas;
    for (const QString& paso : pasos) {
        vistos.clear();
        const double n = paso.mid(1).toDouble();
        if (paso == u"p")
            r.reproducir();
        else if (paso == u"s")
            r.pausar();
        else if (paso.startsWith(u'+'))
            reloj.t += n;
        else if (paso.startsWith(u'b'))
            tareas.push_back(r.buscar(n));
        else
            tareas.push_back(r.reemplazar(liso(Qt::blue, 5), n));
        if (paso == pasos.last())
            break;
        // Every step is told somehow before the next.
        QTRY_VERIFY(!vistos.isEmpty());
    }
    QTRY_VERIFY2(vistos.contains(aviso), qPrintable(vistos.join(u", ")));
    for (QCoro::Task<>& t : tareas)
        esperar(std::move(t));
}

QTEST_MAIN(PruebaReproductor)
#include "PruebaReproductor.moc"
