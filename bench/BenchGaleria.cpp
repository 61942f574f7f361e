// How long the home gallery takes to show a library of a few thousand creations, to filter it
// by search and by type, and to paint a scroll through it.
//
//     bench_galeria [creaciones=3000]

#include "app/base/FondoVentana.h"
#include "creations/BuscarGaleria.h"
#include "creations/Galeria.h"
#include "creations/GaleriaInicio.h"
#include "creations/RejillaCreaciones.h"
#include "design/Fuentes.h"
#include "service/API.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// Goes through nanoseconds to keep the fraction, since elapsed() would give whole milliseconds and
// flatten the shorter steps to 0.
double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The picture is thrown away; what matters is that grab() renders before it returns, so the cost
// falls inside the caller's timer. An update() would only queue the paint.
void pintarYa(QWidget* w)
{
    // Offscreen: a grab runs the whole paint of what is in view.
    w->grab();
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when built. A value set by
    // the caller wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registrarFuentes();
    // An argument that is not a number becomes 0, which measures an empty gallery.
    const int cuantas = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 3000;
    QTextStream salida(stdout);

    // Declared before the gallery, so the folder is removed only after the gallery is gone.
    QTemporaryDir raiz;
    Galeria galeria(raiz.path());
    const QStringList palabras{QStringLiteral("Viaje"), QStringLiteral("Boda"), QStringLiteral("Reunión"),
                               QStringLiteral("Playa"), QStringLiteral("Proyecto"), QStringLiteral("Año nuevo"),
                               QStringLiteral("Cumpleaños"), QStringLiteral("Clase"), QStringLiteral("Entrevista")};
    QImage miniatura(640, 400, QImage::Format_RGB32);
    miniatura.fill(QColor(0x44, 0x5E, 0xD9));
    QElapsedTimer t;
    t.start();
    // Seeded afresh in each process, so the mix of types and words, and with it the visible
    // counts, varies between runs.
    auto* azar = QRandomGenerator::global();
    for (int i = 0; i < cuantas; ++i) {
        const auto tipo = Creacion::Tipo(azar->bounded(3));
        Creacion c = Creacion::nueva(QUuid::createUuid(), tipo,
                                     palabras.at(azar->bounded(palabras.size())) + QStringLiteral(" %1").arg(i));
        // Each creation is dated a minute before the previous one: 3000 of them spread over about
        // 50 hours.
        c.cambiada = c.cambiada.fecha().addSecs(-i * 60);
        const QString carpeta = galeria.carpeta(c.id);
        QDir().mkpath(carpeta);
        QFile registro(carpeta + QStringLiteral("/creacion.json"));
        if (registro.open(QIODevice::WriteOnly))
            registro.write(c.codificar());
        // One creation in ten has a thumbnail on disk.
        if (i % 10 == 0)
            miniatura.save(galeria.rutaMiniatura(c.id), "JPG", 80);
    }
    galeria.cargar();
    // The timer has run since before the loop, so this figure takes in the thumbnails and cargar()
    // too.
    salida << "creaciones: " << cuantas << " (escritas en " << ms(t) << " ms)\n";

    API::ponerLlaveCompartida(std::nullopt);
    // On the stack after the gallery: it goes first and takes its child view along, while the
    // gallery the view was given still exists.
    FondoVentana fondo;
    auto* capa = new QVBoxLayout(&fondo);
    capa->setContentsMargins(0, 0, 0, 0);
    // Restarted before the view is built, so the first frame includes construction, layout and
    // showing.
    t.restart();
    auto* vista = new GaleriaInicio(galeria, GaleriaInicio::Enlaces{});
    capa->addWidget(vista);
    fondo.resize(1440, 900);
    fondo.show();
    QCoreApplication::processEvents();
    pintarYa(&fondo);
    salida << "mostrar la galería (primer cuadro): " << ms(t) << " ms\n";

    QEventLoop espera;
    QObject::connect(vista, &GaleriaInicio::cargaTerminada, &espera, &QEventLoop::quit);
    // Counts only the wait that remains after the first frame.
    t.restart();
    espera.exec();
    salida << "terminar la recarga del disco: " << ms(t) << " ms\n";

    // The pure lists alone, as each keystroke recomputes them.
    t.restart();
    const QList<Creacion> lista = BuscarGaleria::todas(galeria.creaciones(), galeria.presentaciones());
    salida << "ordenar todas: " << ms(t) << " ms\n";
    t.restart();
    const qsizetype cuantasVia = BuscarGaleria::visibles(lista, std::nullopt, QStringLiteral("via")).size();
    salida << "plegar y buscar «via»: " << ms(t) << " ms, " << cuantasVia << " visibles\n";

    // The closing empty text clears the search, so the filters below start without one.
    for (const QString& texto : {QStringLiteral("v"), QStringLiteral("via"), QStringLiteral("viaje 1"), QString()}) {
        t.restart();
        vista->ponerBuscar(texto);
        pintarYa(&fondo);
        salida << "buscar «" << texto << "»: " << ms(t) << " ms, " << vista->rejilla()->creaciones().size() << " visibles\n";
    }
    // Ends on no type, which leaves the scroll the whole library.
    for (auto filtro : {std::optional(Creacion::Tipo::imagen), std::optional<Creacion::Tipo>()}) {
        t.restart();
        vista->elegirFiltro(filtro);
        pintarYa(&fondo);
        salida << "filtrar " << (filtro ? "imágenes" : "todo") << ": " << ms(t) << " ms\n";
    }

    // A scroll through the first hundred screens, one frame per screen.
    QScrollBar* barra = vista->desplazable()->verticalScrollBar();
    // One step per 800 pixels of range, held between 1 and 100: a maximum of 40000 gives 50 steps,
    // while 200000 gives 100 steps of 2000 pixels each.
    const int pasos = std::min(100, std::max(1, barra->maximum() / 800));
    t.restart();
    double peor = 0;
    for (int i = 1; i <= pasos; ++i) {
        QElapsedTimer cuadro;
        cuadro.start();
        // Multiplying before dividing makes the last step land exactly on the maximum: 2500 in 3
        // steps gives 833, 1666 and 2500.
        barra->setValue(barra->maximum() * i / pasos);
        pintarYa(&fondo);
        peor = std::max(peor, ms(cuadro));
    }
    salida << "desplazar: " << pasos << " pantallas en " << ms(t) << " ms (peor cuadro " << peor << " ms)\n";
    salida.flush();
    // No target is checked here: the figures are only printed.
    return 0;
}
