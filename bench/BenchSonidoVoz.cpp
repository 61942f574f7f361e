// How long the speech's temporary file takes: the sound of a 10-minute 1080p video written as the
// AAC .m4a the speech engines read. Run on two cores by bench/medir_sonido_voz; it fails above 5 s.
//
//     bench_sonido_voz

#include "support/MediosPrueba.h"
#include "video/analysis/CarpetaTemporal.h"
#include "video/analysis/EscritorAudio.h"
#include "video/analysis/Medio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr double objetivo = 5;

    std::printf("Preparando el vídeo de 10 minutos a 1080p (la primera vez tarda)…\n");
    const QString video = medioPrueba(MedioPrueba::Variante::diezMinutos);
    const MedioVideo medio = MedioVideo::sondear(video);

    double segundos = 0;
    double largo = 0;
    qint64 bytes = 0;
    {
        ArchivoTemporal archivo(QStringLiteral("audio"), QStringLiteral("m4a"));
        QElapsedTimer reloj;
        reloj.start();
        EscritorAudio::escribir(video, archivo.ruta(), EscritorAudio::paraVoz());
        segundos = reloj.nsecsElapsed() / 1e9;
        largo = MedioVideo::sondear(archivo.ruta()).duracion;
        bytes = QFileInfo(archivo.ruta()).size();
    }

    std::printf("vídeo: %.0f s, %dx%d, %.1f MB\n", medio.duracion, medio.tamanoNatural.width(), medio.tamanoNatural.height(),
                QFileInfo(video).size() / 1e6);
    std::printf("sonido para la voz: %.2f s de trabajo (objetivo < %.0f s), %.1f s de sonido, %.2f MB\n", segundos, objetivo,
                largo, bytes / 1e6);
    return segundos < objetivo ? 0 : 1;
}
