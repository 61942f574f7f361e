// Painting the timeline's track area for a busy edit: 200 pieces with thumbnails and loudness,
// 30 overlays and 4 songs, at zoom 1 and zoom 12 (the visible part, scrolled to the middle of
// the edit with the video track in sight). Run with QT_SCALE_FACTOR=2 for a double-density screen.
// Prints the median main-thread time of 60 paints of each and exits with 1 when either reaches 8 ms.
#include "design/Fuentes.h"
#include "video/editor/LineaTiempo.h"
#include "video/editor/PistasLinea.h"
#include "video/render/ConstruirComposicion.h"
#include "video/requests/EdicionVideo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int piezas = 200;
constexpr double fuente = 600;
const int vueltas = qEnvironmentVariableIsSet("VUELTAS") ? qEnvironmentVariableIntValue("VUELTAS") : 60;
constexpr double objetivoMs = 8;

double cpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Repaints the visible part of the track area through the window's backing store, as the
// playhead's poll does, and returns the median main-thread time of one repaint.
double medir(LineaTiempo& linea)
{
    QApplication::processEvents();
    PistasLinea* pistas = linea.pistas();
    QScrollArea* area = linea.desplazable();
    const QRect vista(QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()),
                      area->viewport()->size());
    std::vector<double> tiempos;
    for (int i = 0; i < vueltas; ++i) {
        // The main thread's own time: other work on a shared machine does not count against it.
        const double antes = cpu();
        pistas->repaint(vista);
        tiempos.push_back(cpu() - antes);
    }
    std::sort(tiempos.begin(), tiempos.end());
    return tiempos[tiempos.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registrarFuentes();

    EdicionVideo s;
    ComposicionVideo::Fuente f;
    f.duracion = fuente;
    s.ponerFuentes({f});
    s.ponerDuracion(fuente);
    QList<EdicionVideo::Pieza> lista;
    for (int i = 0; i < piezas; ++i) {
        EdicionVideo::Pieza p;
        p.inicio = i * 3.0;
        p.fin = i * 3.0 + 2.5;
        if (i % 7 == 3)
            p.transicion = Transicion::disolver;
        p.mudo = i % 11 == 0;
        lista.append(p);
    }
    s.ponerPiezas(lista);
    QList<EdicionVideo::Miniatura> miniaturas;
    for (int t = 0; t < int(fuente); ++t) {
        QImage imagen(160, 90, QImage::Format_RGB32);
        imagen.fill(QColor::fromHsv((t * 37) % 360, 140, 210));
        miniaturas.append({double(t), imagen});
    }
    s.ponerMiniaturas(miniaturas);
    QList<float> niveles;
    for (int i = 0; i < int(fuente * 10); ++i)
        niveles.append(float(-30 + 25 * std::sin(i * 0.3)));
    s.ponerNiveles(niveles);
    const double total = s.obtenerDuracionEditada();
    QList<Superpuesto> encima;
    for (int i = 0; i < 30; ++i) {
        Superpuesto o;
        o.tipo = Superpuesto::Tipo::deTexto(QStringLiteral("Título %1").arg(i));
        o.inicio = total * i / 30;
        o.fin = o.inicio + 8;
        encima.append(o);
    }
    s.ponerSuperpuestos(encima);
    QList<Musica> canciones;
    for (int j = 0; j < 4; ++j) {
        Musica m;
        m.url = QUrl::fromLocalFile(QStringLiteral("/tmp/cancion %1.m4a").arg(j));
        m.inicio = j * 60.0;
        m.duracion = 200;
        m.largoCancion = 240;
        for (int i = 0; i < 2400; ++i)
            m.niveles.append(float(-25 + 20 * std::sin(i * 0.17)));
        canciones.append(m);
    }
    s.ponerMusica(canciones);

    QWidget ventana;
    auto* linea = new LineaTiempo(&s, 200, &ventana);
    linea->setGeometry(0, 0, 1440, 258 + LineaTiempo::calcularAlturaExtra(s));
    ventana.resize(linea->size());
    ventana.show();

    // The video track in sight: the overlay lanes take more than the capped height.
    linea->ponerZoom(1);
    QApplication::processEvents();
    QScrollBar* vertical = linea->desplazable()->verticalScrollBar();
    vertical->setValue(int(linea->medidas().yVideo) - 40);
    const double uno = medir(*linea);
    linea->ponerZoom(12);
    QApplication::processEvents();
    QScrollBar* barra = linea->desplazable()->horizontalScrollBar();
    barra->setValue(barra->maximum() / 2);
    const double doce = medir(*linea);

    std::printf("pintar pistas, zoom 1: %.2f ms\n", uno);
    std::printf("pintar pistas, zoom 12: %.2f ms\n", doce);
    return uno < objetivoMs && doce < objetivoMs ? 0 : 1;
}
