// Opening media as a new user would: a 60 s 1080p video and 60 s of real street footage with
// people walking (768 × 576, where the frame analysis finds someone in every sample) in an
// editing session with the real preview player (time to the first shown frame, target 1 s;
// levels, thumbnails and frame analysis after the speech, target 20 s), and a 24-megapixel photo
// turned into its still clip (target 2 s); the resident memory's peak stays under 400 MB. Run on
// two cores by bench/medir_apertura, which makes the media first with --preparar so the peak is
// this run's.
//
//     bench_apertura [--preparar]

#include "creations/Galeria.h"
#include "support/MediosPrueba.h"
#include "support/VozFalsa.h"
#include "video/analysis/CarpetaTemporal.h"
#include "video/analysis/Mirada.h"
#include "video/player/ReproductorComposicion.h"
#include "video/render/CargarImagen.h"
#include "video/render/ClipDeFoto.h"
#include "video/requests/EdicionVideo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr double objetivoPrimerCuadro = 1;
constexpr double objetivoAnalisis = 20;
constexpr double objetivoFoto = 2;
constexpr double objetivoMemoria = 400;

// A phone-sized photo: 6000 × 4000 of gradients and noise-free shapes, as a JPEG.
QString fotoGrande()
{
    const QString ruta = QStringLiteral(TAVRO_MEDIOS) + QStringLiteral("/foto-24mp.jpg");
    if (QFileInfo::exists(ruta))
        return ruta;
    QDir().mkpath(QStringLiteral(TAVRO_MEDIOS));
    QImage imagen(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < imagen.height(); ++y) {
        auto* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
        for (int x = 0; x < imagen.width(); ++x)
            fila[x] = qRgb(x * 255 / 6000, y * 255 / 4000, (x + y) % 256);
    }
    QImageWriter escritor(ruta);
    escritor.setQuality(90);
    escritor.write(imagen);
    return ruta;
}

// A minute of street footage: the ten seconds of tests/fixtures/video/gente/paseo.mp4 six times
// over, copied without decoding. Empty when ffmpeg cannot make it.
QString calleUnMinuto()
{
    const QString ruta = QStringLiteral(TAVRO_MEDIOS) + QStringLiteral("/calle-60s.mp4");
    if (QFileInfo::exists(ruta))
        return ruta;
    QDir().mkpath(QStringLiteral(TAVRO_MEDIOS));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                            QStringLiteral("-stream_loop"), QStringLiteral("5"), QStringLiteral("-i"),
                                            QStringLiteral(TAVRO_GENTE) + QStringLiteral("/paseo.mp4"), QStringLiteral("-c"),
                                            QStringLiteral("copy"), ruta});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        QFile::remove(ruta);
        return {};
    }
    return ruta;
}

// Processor seconds of the whole process (user and system): what the work cost, whatever else
// the machine was doing.
double segundosDeProcesador()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_utime.tv_sec + uso.ru_utime.tv_usec / 1e6 + uso.ru_stime.tv_sec + uso.ru_stime.tv_usec / 1e6;
}

double picoMemoriaMB()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--preparar"))) {
        std::printf("Preparando el vídeo de 60 s a 1080p, el minuto de calle y la foto de 24 megapíxeles…\n");
        medioPrueba(MedioPrueba::Variante::unMinuto);
        fotoGrande();
        return calleUnMinuto().isEmpty() ? 1 : 0;
    }
    const QString video = medioPrueba(MedioPrueba::Variante::unMinuto);
    const QString calle = calleUnMinuto();
    const QString foto = fotoGrande();
    QTemporaryDir creaciones;
    Galeria galeria(creaciones.path());
    galeria.ponerDemoraSubida(std::chrono::hours(1));

    bool bien = true;
    const auto abrirVideo = [&](const QString& video, const char* nombre) {
        ReproductorComposicion reproductor(nullptr, nullptr, false);
        reproductor.ponerTamanoSuperficie(QSize(960, 540));
        EdicionVideo sesion;
        sesion.ponerGaleria(&galeria);
        sesion.ponerReproductor(&reproductor);
        // The speech is measured by its own bench: an engine that hears nothing.
        sesion.ponerMotorVoz(std::make_shared<MotorVozFalso>());

        QElapsedTimer reloj;
        double primerCuadro = -1, partes = -1, listo = -1, cpuPartes = 0;
        QObject::connect(&reproductor, &ReproductorComposicion::mostrado, &sesion, [&] {
            if (primerCuadro < 0)
                primerCuadro = reloj.nsecsElapsed() / 1e9;
        });
        QObject::connect(&sesion, &EdicionVideo::partesCambio, &sesion, [&] {
            if (!sesion.partes().isEmpty() && partes < 0) {
                partes = reloj.nsecsElapsed() / 1e9;
                cpuPartes = segundosDeProcesador();
            }
        });
        reloj.start();
        sesion.abrir(QUrl::fromLocalFile(video));
        const bool termino =
            QTest::qWaitFor([&] { return sesion.estado().caso != EdicionVideo::Estado::Caso::cargando; }, 300000);
        listo = reloj.nsecsElapsed() / 1e9;
        const double analisis = listo - partes;
        const auto conGente = std::count_if(sesion.miradas().cbegin(), sesion.miradas().cend(),
                                            [](const Mirada& m) { return m.personas > 0; });
        std::printf("%s: primer cuadro a %.2f s (objetivo < %.0f s); niveles, miniaturas y "
                    "cuadros en %.2f s (objetivo < %.0f s; %.1f s de procesador); %lld niveles, %lld miniaturas, "
                    "%lld miradas, %lld con gente\n",
                    nombre, primerCuadro, objetivoPrimerCuadro, analisis, objetivoAnalisis, segundosDeProcesador() - cpuPartes,
                    qlonglong(sesion.niveles().size()), qlonglong(sesion.miniaturas().size()),
                    qlonglong(sesion.miradas().size()), qlonglong(conGente));
        bien = bien && termino && primerCuadro >= 0 && primerCuadro < objetivoPrimerCuadro && partes >= 0
            && analisis < objetivoAnalisis && sesion.estado().caso == EdicionVideo::Estado::Caso::listo;
    };
    abrirVideo(video, "vídeo de 60 s a 1080p");
    if (calle.isEmpty()) {
        std::printf("no se pudo hacer el minuto de calle (¿falta ffmpeg?)\n");
        bien = false;
    } else {
        abrirVideo(calle, "60 s de calle con gente");
    }
    {
        QElapsedTimer reloj;
        reloj.start();
        const double cpu = segundosDeProcesador();
        ArchivoTemporal clip(QStringLiteral("imagen"), QStringLiteral("mov"));
        try {
            ClipDeFoto::escribir(foto, clip.ruta(), 4.0);
        } catch (const ClipDeFoto::Falla& falla) {
            std::printf("la foto falló: %s\n", qPrintable(falla.mensaje()));
            bien = false;
        }
        const double segundos = reloj.nsecsElapsed() / 1e9;
        // How much of it is reading the photo alone.
        QElapsedTimer lectura;
        lectura.start();
        const double cpuLectura = segundosDeProcesador();
        const bool leida = cargarImagenCI(foto, ClipDeFoto::ladoMaximoClip).has_value();
        std::printf("lectura de la foto: %.2f s (%.1f s de procesador)%s\n", lectura.nsecsElapsed() / 1e9,
                    segundosDeProcesador() - cpuLectura, leida ? "" : ", ilegible");
        std::printf("foto de 24 megapíxeles: clip en %.2f s (objetivo < %.0f s; %.1f s de procesador), %.1f MB\n", segundos,
                    objetivoFoto, segundosDeProcesador() - cpu, QFileInfo(clip.ruta()).size() / 1e6);
        bien = bien && segundos < objetivoFoto;
    }
    const double memoria = picoMemoriaMB();
    std::printf("memoria residente máxima: %.0f MB (objetivo < %.0f MB)\n", memoria, objetivoMemoria);
    return bien && memoria < objetivoMemoria ? 0 : 1;
}
