// How long the slide stage takes to draw: one 1920 × 1080 frame while a cover enters and the
// section before it leaves, and one while two slides leave at once (targets: mean under 12 ms),
// frames while the cover's title writes
// itself, frames of a line chart drawing itself, of a code slide typing and of a gallery of five
// pictures entering (each under 12 ms), 60 strip thumbnails of 164 × 92 drawn from cold
// (target: under 500 ms) and the thumbnail of a 200-bar chart with emoji labels (target: under
// 50 ms), and the first frame of a 200-bar chart with plain and with emoji labels, its layout
// included, as after a click on it or a presenter key (target: under 50 ms).
// Run on two cores by bench/medir_escenario; it fails when a target is missed.
//
//     bench_escenario

#include "design/Fuentes.h"
#include "presentations/slides/Escenario.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

using namespace Diapositivas;

namespace {

Diapositiva portada(int i)
{
    Diapositiva d;
    d.tipo = Tipo::portada;
    d.titulo = QStringLiteral("Presentaciones que se escriben solas %1").arg(i);
    d.subtitulo = QStringLiteral("Cómo Tavro convierte una idea en diapositivas");
    d.autor = QStringLiteral("Ana Ruiz");
    d.fecha = QStringLiteral("14 de diciembre de 2026");
    d.resaltar = QStringList{QStringLiteral("solas")};
    return d;
}

Diapositiva seccion(int i)
{
    Diapositiva d;
    d.tipo = Tipo::seccion;
    d.numero = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    d.titulo = QStringLiteral("Lo que aprendimos este año");
    d.subtitulo = QStringLiteral("Tres ideas para el próximo trimestre");
    return d;
}

Diapositiva frase(int i)
{
    Diapositiva d;
    d.tipo = Tipo::frase;
    d.texto = QStringLiteral("La mejor manera de predecir el futuro es inventarlo, una diapositiva a la vez (%1).").arg(i);
    d.autor = QStringLiteral("Alan Kay");
    return d;
}

Diapositiva grafica()
{
    Diapositiva d;
    d.tipo = Tipo::grafica;
    d.titulo = QStringLiteral("Ventas del año");
    d.nota = QStringLiteral("Abril fue el mes del lanzamiento: las ventas se duplicaron.");
    d.forma = QStringLiteral("linea");
    QList<Punto> puntos;
    for (int i = 0; i < 12; ++i)
        puntos.append(Punto{QStringLiteral("M%1").arg(i + 1), double(10 + 7 * ((i * 5) % 9)), std::nullopt});
    d.datos = puntos;
    return d;
}

Diapositiva codigo()
{
    Diapositiva d;
    d.tipo = Tipo::codigo;
    d.titulo = QStringLiteral("Un servidor en doce líneas");
    d.archivo = QStringLiteral("servidor.js");
    QString c;
    for (int i = 0; i < 12; ++i)
        c += QStringLiteral("const ruta%1 = app.get(\"/api/%1\", async (req, res) => res.json({ n: %1 })); // ruta\n").arg(i);
    d.codigo = c;
    return d;
}

Diapositiva galeria()
{
    Diapositiva d;
    d.tipo = Tipo::galeria;
    d.titulo = QStringLiteral("Cinco atardeceres");
    d.imagenes = QList<Medio>();
    for (int i = 0; i < 5; ++i)
        d.imagenes->append(Medio{QStringLiteral("g%1.jpg").arg(i), QStringLiteral("Foto %1").arg(i + 1)});
    return d;
}

// 200 bars whose labels carry emoji and a flag (or plain ones): a long year of days.
Diapositiva graficaLarga(bool conEmoji)
{
    Diapositiva d;
    d.tipo = Tipo::grafica;
    d.titulo = QStringLiteral("Visitas por día");
    d.forma = QStringLiteral("barras");
    QList<Punto> puntos;
    for (int i = 0; i < 200; ++i)
        puntos.append(Punto{conEmoji ? QStringLiteral("🚀 Día %1 🇪🇸").arg(i + 1) : QStringLiteral("Día %1").arg(i + 1),
                            double(10 + (i * 37) % 90), std::nullopt});
    d.datos = puntos;
    return d;
}

// Milliseconds of the first frame of a slide nobody has drawn yet (its layout included): what a
// click on it in the strip or a presenter key costs. The first of the process, then the mean of
// five more, each with a cache of its own.
std::pair<double, double> primerCuadro(const EstadoEscenario& es, double t)
{
    QImage cuadro(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QList<double> ms;
    for (int v = 0; v < 6; ++v) {
        CacheMaquetas maquetas;
        QElapsedTimer reloj;
        reloj.start();
        QPainter p(&cuadro);
        pintarEscenario(p, QSizeF(1920, 1080), es, es.inicio + t, &maquetas);
        p.end();
        ms << reloj.nsecsElapsed() / 1e6;
    }
    double resto = 0;
    for (int v = 1; v < ms.size(); ++v)
        resto += ms.at(v);
    return {ms.first(), resto / double(ms.size() - 1)};
}

// Mean milliseconds of frames at the given times after the move.
double medir(const EstadoEscenario& es, const QList<double>& tiempos, int vueltas)
{
    QImage cuadro(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    CacheMaquetas maquetas;
    {
        // Warm up, with the pictures decoded at every size the frames ask for.
        QPainter p(&cuadro);
        for (double t : tiempos)
            pintarEscenario(p, QSizeF(1920, 1080), es, es.inicio + t, &maquetas, true);
    }
    QElapsedTimer reloj;
    reloj.start();
    int n = 0;
    for (int v = 0; v < vueltas; ++v) {
        for (double t : tiempos) {
            QPainter p(&cuadro);
            pintarEscenario(p, QSizeF(1920, 1080), es, es.inicio + t, &maquetas);
            ++n;
        }
    }
    return reloj.nsecsElapsed() / 1e6 / n;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registrarFuentes();

    auto paquete = std::make_shared<Paquete>();
    for (int i = 0; i < 20; ++i)
        paquete->show.diapositivas << seccion(i) << portada(i) << frase(i);

    EstadoEscenario es;
    es.paquete = paquete;
    es.indice = 1;
    es.inicio = 1000;
    es.salientes = {EstadoEscenario::Saliente{0, 0, false, 990, {990}, {}, Aspecto{}, 1000, 0.25, false}};

    // The fade lasts 0.25 s: the old slide blurs and grows while the mark enters.
    const double transicion = medir(es, {0.04, 0.08, 0.12, 0.16, 0.20}, 20);
    // The title writes itself letter by letter from 0.35 s; the subtitle enters at 0.9 s.
    // Two keys 0.1 s apart: the first slide still leaves, the second leaves from mid-fade.
    EstadoEscenario seguidas = es;
    seguidas.indice = 2;
    seguidas.inicio = 1000.1;
    seguidas.salientes << EstadoEscenario::Saliente{1, 0, false, 1000, {1000}, {}, Aspecto{0.6, 1, 0}, 1000.1, 0.25, false};
    const double dosEnVuelo = medir(seguidas, {0.02, 0.05, 0.08, 0.11, 0.14}, 20);
    EstadoEscenario escribiendo = es;
    escribiendo.salientes.clear();
    const double escritura = medir(escribiendo, {0.45, 0.6, 0.75, 0.95, 1.1}, 20);

    // A chart, a code slide and a gallery of five 1600 × 1000 photos, in their own package.
    QTemporaryDir carpeta;
    for (int i = 0; i < 5; ++i) {
        QImage foto(1600, 1000, QImage::Format_RGB32);
        QPainter p(&foto);
        QLinearGradient g(0, 0, 0, 1000);
        g.setColorAt(0, QColor::fromHsv(40 * i, 120, 240));
        g.setColorAt(1, QColor::fromHsv(40 * i + 20, 200, 120));
        p.fillRect(foto.rect(), g);
        p.end();
        foto.save(carpeta.filePath(QStringLiteral("g%1.jpg").arg(i)), "JPG", 85);
    }
    auto otras = std::make_shared<Paquete>();
    otras->carpeta = carpeta.path();
    otras->show.diapositivas << grafica() << codigo() << galeria();
    EstadoEscenario otra;
    otra.paquete = otras;
    otra.inicio = 1000;
    otra.llegadas = {1000};
    // The line draws from 0.4 s to 2.2 s, its dots popping up.
    otra.indice = 0;
    const double curva = medir(otra, {0.6, 0.9, 1.2, 1.5, 1.8, 2.1}, 20);
    // About 1,100 characters typing at 4 a tick from 0.7 s.
    otra.indice = 1;
    const double tecleo = medir(otra, {1.0, 1.6, 2.2, 2.8, 3.4, 4.0}, 20);
    // Five cells entering 0.16 s apart from 0.3 s.
    otra.indice = 2;
    const double fotos = medir(otra, {0.4, 0.6, 0.8, 1.0, 1.3, 1.6}, 20);

    // 200 bars, their labels plain and then with emoji: the first frame after a click, and the
    // frames that follow (layout kept).
    auto largas = std::make_shared<Paquete>();
    largas->show.diapositivas << graficaLarga(false) << graficaLarga(true);
    EstadoEscenario larga;
    larga.paquete = largas;
    larga.inicio = 1000;
    larga.llegadas = {1000};
    larga.indice = 0;
    const auto [llanaPrimera, llana] = primerCuadro(larga, 3.0);
    const double llanaSeguida = medir(larga, {1.0, 2.0, 3.0}, 5);
    larga.indice = 1;
    const auto [emojiPrimera, emoji] = primerCuadro(larga, 3.0);
    const double emojiSeguida = medir(larga, {1.0, 2.0, 3.0}, 5);

    QElapsedTimer reloj;
    reloj.start();
    for (int i = 0; i < 60; ++i)
        Escenario::miniatura(*paquete, i, QSize(164, 92), 1);
    const double miniaturas = reloj.nsecsElapsed() / 1e6;
    // The strip's thumbnail of the 200-bar chart with emoji labels, drawn from cold.
    reloj.start();
    Escenario::miniatura(*largas, 1, QSize(164, 92), 1);
    const double miniaturaLarga = reloj.nsecsElapsed() / 1e6;

    std::printf("cuadro 1920×1080 a media entrada y transición: %.2f ms de media (objetivo 12)\n", transicion);
    std::printf("cuadro 1920×1080 con dos diapositivas saliendo: %.2f ms de media (objetivo 12)\n", dosEnVuelo);
    std::printf("cuadro 1920×1080 con el título escribiéndose: %.2f ms de media\n", escritura);
    std::printf("cuadro de una gráfica de línea dibujándose: %.2f ms de media (objetivo 12)\n", curva);
    std::printf("cuadro de código escribiéndose: %.2f ms de media (objetivo 12)\n", tecleo);
    std::printf("cuadro de una galería de cinco entrando: %.2f ms de media (objetivo 12)\n", fotos);
    std::printf("60 miniaturas de 164×92: %.1f ms (objetivo 500)\n", miniaturas);
    std::printf("miniatura de 164×92 de la gráfica de 200 barras con emoji: %.1f ms (objetivo 50)\n", miniaturaLarga);
    std::printf("gráfica de 200 barras, primer cuadro tras elegirla: %.1f ms la primera vez, %.1f ms de media después "
                "(objetivo 50); cuadros siguientes %.2f ms\n", llanaPrimera, llana, llanaSeguida);
    std::printf("la misma con emoji y banderas en las etiquetas: %.1f ms la primera vez, %.1f ms de media después "
                "(objetivo 50); cuadros siguientes %.2f ms\n", emojiPrimera, emoji, emojiSeguida);
    const bool bien = transicion < 12 && dosEnVuelo < 12 && curva < 12 && tecleo < 12 && fotos < 12 && miniaturas < 500
                      && llana < 50 && emoji < 50 && miniaturaLarga < 50;
    return bien ? 0 : 1;
}
