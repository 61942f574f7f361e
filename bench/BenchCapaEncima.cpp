// One frame of the canvas over the video: 30 overlays (10 texts, 10 stickers, 5 pictures,
// 5 strokes) on a 1280 × 720 video rectangle drawn at 2 pixels a point, as the editor repaints
// it on every display frame (target: under 4 ms with the bitmaps cached). The first, uncached
// frame is reported too.
//   bench_capa_encima   prints the first frame and the median and exits non-zero over the target
#include "design/Fuentes.h"
#include "video/editor/CapaEncima.h"
#include "video/requests/EdicionVideo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr double kObjetivoMs = 4;

double tiempoProceso()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A photo-sized picture, as a user would add one.
QString crearFoto(const QTemporaryDir& dir, int i)
{
    QImage foto(2400, 1600, QImage::Format_RGB32);
    QPainter p(&foto);
    p.fillRect(foto.rect(), QColor::fromHsv((i * 60) % 360, 120, 200));
    p.setBrush(QColor::fromHsv((i * 60 + 180) % 360, 200, 240));
    p.drawEllipse(QPointF(1200, 800), 600, 500);
    p.end();
    const QString ruta = dir.filePath(QStringLiteral("foto%1.jpg").arg(i));
    foto.save(ruta, "JPG", 90);
    return ruta;
}

QList<Superpuesto> superpuestos(const QTemporaryDir& dir)
{
    const QStringList estampas{QStringLiteral("⭐"), QStringLiteral("❤️"), QStringLiteral("🔥"), QStringLiteral("🎉"),
                               QStringLiteral("😂"), QStringLiteral("👍"), QStringLiteral("✨"), QStringLiteral("🌅"),
                               QStringLiteral("🎬"), QStringLiteral("💡")};
    QList<Superpuesto> lista;
    const auto base = [](Superpuesto::Tipo tipo, int i) {
        Superpuesto s;
        s.tipo = std::move(tipo);
        s.inicio = 0;
        s.fin = 20;
        s.x = 0.1 + 0.08 * i;
        s.y = 0.1 + 0.08 * (i % 10);
        return s;
    };
    for (int i = 0; i < 10; ++i) {
        Superpuesto s = base(Superpuesto::Tipo::deTexto(QStringLiteral("Texto número %1 sobre el vídeo").arg(i)), i);
        s.escala = 0.05;
        lista.append(s);
    }
    for (int i = 0; i < 10; ++i) {
        Superpuesto s = base(Superpuesto::Tipo::deEstampa(estampas.at(i)), i);
        s.escala = 0.1;
        lista.append(s);
    }
    for (int i = 0; i < 5; ++i) {
        Superpuesto s = base(Superpuesto::Tipo::deImagen(QUrl::fromLocalFile(crearFoto(dir, i))), i);
        s.escala = 0.25;
        lista.append(s);
    }
    for (int i = 0; i < 5; ++i) {
        Trazo t;
        t.pincel = i % 2 ? Trazo::Pincel::marcador : Trazo::Pincel::lapiz;
        t.color = ColorRGB{0.9, 0.3, 0.2};
        t.grosor = 0.012;
        for (int k = 0; k < 80; ++k)
            t.puntos.append({0.05 + 0.011 * k, 0.2 + 0.15 * i + 0.05 * std::sin(k * 0.3)});
        lista.append(base(Superpuesto::Tipo::deTrazo(t), i));
    }
    return lista;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registrarFuentes();
    QTemporaryDir dir;

    EdicionVideo sesion;
    sesion.ponerDuracion(20);
    sesion.ponerTamanoVideo(QSizeF(1280, 720));
    sesion.ponerReproductor([] { return 5.0; });
    sesion.ponerSuperpuestos(superpuestos(dir));
    CapaEncima capa(&sesion);
    capa.resize(1280, 720);

    QImage cuadro(2560, 1440, QImage::Format_ARGB32_Premultiplied);
    cuadro.setDevicePixelRatio(2);
    // The canvas's own painting: clearing the frame belongs to the window, not to the canvas.
    // Processor time counts the painter's helper threads too and not the other programs that
    // share the machine; the wall clock is printed beside it.
    QElapsedTimer reloj;
    QList<double> paredes;
    const auto pintar = [&] {
        cuadro.fill(Qt::transparent);
        reloj.restart();
        const double antes = tiempoProceso();
        QPainter p(&cuadro);
        capa.pintar(p);
        p.end();
        paredes << reloj.nsecsElapsed() / 1e6;
        return tiempoProceso() - antes;
    };

    const double primero = pintar();
    const double primeroPared = paredes.takeFirst();
    QList<double> cuadros;
    for (int i = 0; i < 200; ++i)
        cuadros << pintar();
    const double m = mediana(cuadros);
    std::printf("primer cuadro (sin caché): %.2f ms de proceso, %.2f ms de pared\n", primero, primeroPared);
    std::printf("cuadro con caché: mediana %.2f ms de proceso (objetivo < %.0f ms), %.2f ms de pared; %d elementos\n", m,
                kObjetivoMs, mediana(paredes), int(capa.elementos().size()));
    return m < kObjetivoMs ? 0 : 1;
}
