// How long a full-size export takes next to the ffmpeg command line doing the same work: a 60 s
// 1080p source cut in five places, H.264 CRF 18 preset medium and AAC 192 kb/s, both on the cores
// the caller allows (bench/medir_exportar: two); once with one colour look (contrast and
// saturation) and once without. It fails when the export takes more than 1.1 times as long with
// the look or 1.05 times without, or its peak resident memory is more than 1.2 times the command
// line's own on the same job. It prints the processor time of each stage of the export.
//
//     bench_exportar

#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/Piezas.h"
#include "video/analysis/Medio.h"
#include "video/model/AjustesVideo.h"
#include "video/render/ConstruirComposicion.h"
#include "video/render/SesionExportar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

using Pieza = EdicionVideoTipos::Pieza;

namespace {

// A process's peak resident memory in MB, since its program started.
double picoMemoria(const QString& proceso = QStringLiteral("self"))
{
    QFile estado(QStringLiteral("/proc/%1/status").arg(proceso));
    if (!estado.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linea : estado.readAll().split('\n'))
        if (linea.startsWith("VmHWM:"))
            return linea.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Forgets this process's peak so far: the next case is measured on its own.
void olvidarPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double cpuDeHijos()
{
    rusage uso{};
    getrusage(RUSAGE_CHILDREN, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) + double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

struct Caso {
    const char* nombre;
    bool look;
    double objetivo;  // at most this many times the command line's time
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString ruta = medioPrueba(MedioPrueba::Variante::unMinuto);
    const MedioVideo medio = MedioVideo::sondear(ruta);
    QTemporaryDir carpeta;
    constexpr double objetivoMemoria = 1.2;
    bool bien = true;

    // Five cuts: a second left out at 10, 20, 30, 40 and 50 s; the look raises contrast and saturation.
    const QList<std::pair<double, double>> tramos{{0, 10}, {11, 20}, {21, 30}, {31, 40}, {41, 50}, {51, 60}};
    for (const Caso& caso : {Caso{"con look", true, 1.1}, Caso{"sin look", false, 1.05}}) {
        QList<Pieza> piezas;
        for (const auto& [a, b] : tramos) {
            Pieza p = pieza(a, b);
            if (caso.look) {
                p.color.contraste = 1.2;
                p.color.saturacion = 1.3;
            }
            piezas.append(p);
        }
        AjustesVideo ajustes;
        ajustes.fps = 30;
        SesionExportar::Etapas etapas;
        SesionExportar::Pedido pedido;
        pedido.composicion = esperar(ComposicionVideo::construir({{medio, 0, medio.duracion}}, piezas, {}, ajustes, {}));
        pedido.destino = carpeta.filePath(QStringLiteral("tavro.mp4"));
        pedido.etapas = &etapas;
        std::atomic<bool> cancelar{false};
        QFile::remove(pedido.destino);

        olvidarPico();
        QElapsedTimer reloj;
        reloj.start();
        SesionExportar::escribir(pedido, cancelar);
        const double nuestro = reloj.nsecsElapsed() / 1e9;
        const double memoria = picoMemoria();

        QStringList cadena;
        QString uniones;
        for (int i = 0; i < tramos.size(); ++i) {
            const auto [a, b] = tramos.at(i);
            cadena << QStringLiteral("[0:v]trim=%1:%2,setpts=PTS-STARTPTS[v%3]").arg(a).arg(b).arg(i)
                   << QStringLiteral("[0:a]atrim=%1:%2,asetpts=PTS-STARTPTS[a%3]").arg(a).arg(b).arg(i);
            uniones += QStringLiteral("[v%1][a%1]").arg(i);
        }
        cadena << uniones + QStringLiteral("concat=n=%1:v=1:a=1[v][a]").arg(tramos.size());
        if (caso.look)
            cadena << QStringLiteral("[v]eq=contrast=1.2:saturation=1.3[vo]");
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const double cpuAntes = cpuDeHijos();
        reloj.restart();
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-y", "-i", ruta, "-filter_complex", cadena.join(u';'), "-map",
                      caso.look ? "[vo]" : "[v]", "-map", "[a]", "-c:v", "libx264", "-preset", "medium", "-crf", "18",
                      "-profile:v", "high", "-pix_fmt", "yuv420p", "-r", "30", "-c:a", "aac", "-b:a", "192k", "-ar",
                      "48000", "-movflags", "+faststart", carpeta.filePath(QStringLiteral("ffmpeg.mp4"))});
        // The child's own peak, read while it runs: the kernel's figure for a finished child also counts the pages
        // it shared with this process before it became ffmpeg.
        double memoriaSuya = 0;
        const QString pid = QString::number(ffmpeg.processId());
        while (!ffmpeg.waitForFinished(50) && ffmpeg.state() != QProcess::NotRunning)
            memoriaSuya = std::max(memoriaSuya, picoMemoria(pid));
        if (ffmpeg.error() == QProcess::FailedToStart || ffmpeg.exitStatus() != QProcess::NormalExit
            || ffmpeg.exitCode() != 0) {
            std::printf("ffmpeg no corrió (¿está instalado?)\n");
            return 2;
        }
        const double suyo = reloj.nsecsElapsed() / 1e9;
        const double cpuSuya = cpuDeHijos() - cpuAntes;

        const double razon = nuestro / suyo;
        const double razonMemoria = memoria / memoriaSuya;
        const double cpuNuestra = etapas.decodificar + etapas.componer + etapas.look + etapas.convertir + etapas.codificar;
        std::printf("%s — exportar 55 s a 1080p: %.1f s; ffmpeg: %.1f s; razón %.2f (objetivo ≤ %.2f)\n", caso.nombre,
                    nuestro, suyo, razon, caso.objetivo);
        std::printf("  memoria residente máxima: %.0f MB; ffmpeg: %.0f MB; razón %.2f (objetivo ≤ %.1f)\n", memoria,
                    memoriaSuya, razonMemoria, objetivoMemoria);
        std::printf("  procesador: %.1f s; ffmpeg: %.1f s. Por etapa: decodificar %.1f s, componer %.1f s, look %.1f s, "
                    "convertir %.1f s, codificar (con el sonido) %.1f s\n",
                    cpuNuestra, cpuSuya, etapas.decodificar, etapas.componer, etapas.look, etapas.convertir,
                    etapas.codificar);
        std::fflush(stdout);
        bien = bien && razon <= caso.objetivo && razonMemoria <= objetivoMemoria;
    }
    return bien ? 0 : 1;
}
