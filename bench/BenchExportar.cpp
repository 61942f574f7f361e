// How long a full-size export takes next to the ffmpeg command line doing the same work: a 60 s
// 1080p source cut in five places, H.264 CRF 18 preset medium and AAC 192 kb/s, both on the cores
// the caller allows (bench/medir_exportar: two); once with one colour look (contrast and
// saturation) and once without. Each case runs RONDAS rounds (3 unless set), the export and the
// command line taking turns and going first in turn; it prints each round and compares the
// medians. It fails when the median export takes more than 1.1 times the median command line's
// time with the look or 1.05 times without, or its median peak resident memory is more than 1.2
// times the command line's. It prints the processor time of each stage of the median export.
// Without the look it also times, for reference, the command line making the export's own
// picture (BT.709 through RGB; the plain command line keeps the source's matrix).
//
// It says which way through the rows the straight conversion took (AVX-512, AVX2 or simple: the
// widest the processor runs); TAVRO_CAMINO_YUV=avx512|avx2|simple makes it take another, so one
// machine measures the ways of the processors it is not.
//
//     [RONDAS=n] [TAVRO_CAMINO_YUV=avx2] bench_exportar
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/Piezas.h"
#include "video/analysis/Medio.h"
#include "video/model/AjustesVideo.h"
#include "video/render/ConstruirComposicion.h"
#include "video/render/ConversorYuv.h"
#include "video/render/SesionExportar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/log.h>
}

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <numeric>
#include <optional>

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

// One run of one side: wall time, peak resident memory and processor time.
struct Vuelta {
    double tiempo = 0;
    double memoria = 0;
    double cpu = 0;
    SesionExportar::Etapas etapas;
};

double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

QList<double> de(const QList<Vuelta>& vueltas, double Vuelta::*campo)
{
    QList<double> v;
    for (const Vuelta& x : vueltas)
        v.append(x.*campo);
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The encoders' settings and summaries would bury the figures, six runs a case.
    av_log_set_level(AV_LOG_WARNING);
    // A way the processor does not run is refused before the source is made.
    if (!qEnvironmentVariableIsEmpty("TAVRO_CAMINO_YUV")) {
        const QByteArray pedido = qgetenv("TAVRO_CAMINO_YUV");
        const std::optional<ConversorYuv::Camino> camino = ConversorYuv::caminoLlamado(pedido.toStdString());
        if (!camino) {
            std::printf("TAVRO_CAMINO_YUV=%s: no es un camino (avx512, avx2 o simple)\n", pedido.constData());
            return 2;
        }
        if (!ConversorYuv::tomarCamino(*camino)) {
            std::printf("TAVRO_CAMINO_YUV=%s: este procesador no corre ese camino (el más ancho que corre: %s)\n",
                        pedido.constData(), ConversorYuv::nombre(ConversorYuv::caminos().front()));
            return 2;
        }
    }
    const QString ruta = medioPrueba(MedioPrueba::Variante::unMinuto);
    const MedioVideo medio = MedioVideo::sondear(ruta);
    QTemporaryDir carpeta;
    constexpr double objetivoMemoria = 1.2;
    // x264's own time moves by more than the gap measured from one run to the next: the two sides take turns and
    // the medians are compared.
    const int rondas = std::max(1, qEnvironmentVariableIsSet("RONDAS") ? qEnvironmentVariableIntValue("RONDAS") : 3);
    bool bien = true;
    const char* camino = ConversorYuv::nombre(ConversorYuv::caminoElegido());
    const char* masAncho = ConversorYuv::nombre(ConversorYuv::caminos().front());
    // 55 s at 30 frames a second.
    constexpr double cuadros = 55 * 30;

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
        SesionExportar::Pedido pedido;
        pedido.composicion = esperar(ComposicionVideo::construir({{medio, 0, medio.duracion}}, piezas, {}, ajustes, {}));
        pedido.destino = carpeta.filePath(QStringLiteral("tavro.mp4"));

        const auto nuestra = [&] {
            Vuelta v;
            pedido.etapas = &v.etapas;
            std::atomic<bool> cancelar{false};
            QFile::remove(pedido.destino);
            // What the last round freed goes back to the system, so that each round's peak is its own.
            malloc_trim(0);
            olvidarPico();
            QElapsedTimer reloj;
            reloj.start();
            SesionExportar::escribir(pedido, cancelar);
            v.tiempo = reloj.nsecsElapsed() / 1e9;
            v.memoria = picoMemoria();
            v.cpu = v.etapas.decodificar + v.etapas.componer + v.etapas.look + v.etapas.convertir + v.etapas.codificar;
            pedido.etapas = nullptr;
            return v;
        };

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
        // The command line keeps the source's planes and matrix (BT.601 here); the export writes BT.709 through
        // RGB. Without a look, a third side gives what the command line takes to make that same picture.
        QStringList mismaImagen = cadena;
        mismaImagen << QStringLiteral("[v]scale=flags=bicubic,format=bgra,scale=out_color_matrix=bt709:out_range=tv:"
                                      "flags=bicubic,format=yuv420p,setparams=colorspace=bt709[vo]");
        const auto suya = [&](const QStringList& filtros, bool conSalida) -> std::optional<Vuelta> {
            Vuelta v;
            QProcess ffmpeg;
            ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const double cpuAntes = cpuDeHijos();
            QElapsedTimer reloj;
            reloj.start();
            ffmpeg.start(QStringLiteral("ffmpeg"),
                         {"-hide_banner", "-loglevel", "error", "-y", "-i", ruta, "-filter_complex", filtros.join(u';'),
                          "-map", conSalida ? "[vo]" : "[v]", "-map", "[a]", "-c:v", "libx264", "-preset", "medium",
                          "-crf", "18", "-profile:v", "high", "-pix_fmt", "yuv420p", "-r", "30", "-c:a", "aac", "-b:a",
                          "192k", "-ar", "48000", "-movflags", "+faststart",
                          carpeta.filePath(QStringLiteral("ffmpeg.mp4"))});
            // The child's own peak, read while it runs: the kernel's figure for a finished child also counts the
            // pages it shared with this process before it became ffmpeg.
            const QString pid = QString::number(ffmpeg.processId());
            while (!ffmpeg.waitForFinished(50) && ffmpeg.state() != QProcess::NotRunning)
                v.memoria = std::max(v.memoria, picoMemoria(pid));
            if (ffmpeg.error() == QProcess::FailedToStart || ffmpeg.exitStatus() != QProcess::NormalExit
                || ffmpeg.exitCode() != 0)
                return std::nullopt;
            v.tiempo = reloj.nsecsElapsed() / 1e9;
            v.cpu = cpuDeHijos() - cpuAntes;
            return v;
        };

        std::printf("%s — exportar 55 s a 1080p, %d %s (la exportación y ffmpeg por turnos):\n", caso.nombre, rondas,
                    rondas == 1 ? "ronda" : "rondas");
        std::fflush(stdout);
        QList<Vuelta> nuestras;
        QList<Vuelta> suyas;
        QList<Vuelta> referencias;
        for (int r = 0; r < rondas; ++r) {
            // Who goes first changes from one round to the next.
            const bool nuestraPrimero = r % 2 == 0;
            std::optional<Vuelta> s;
            if (nuestraPrimero)
                nuestras.append(nuestra());
            s = suya(cadena, caso.look);
            if (!s) {
                std::printf("ffmpeg no corrió (¿está instalado?)\n");
                return 2;
            }
            suyas.append(*s);
            if (!nuestraPrimero)
                nuestras.append(nuestra());
            const Vuelta& n = nuestras.last();
            std::printf("  ronda %d (%s primero): exportar %.1f s, %.0f MB, procesador %.1f s; "
                        "ffmpeg %.1f s, %.0f MB, procesador %.1f s; razón %.2f, memoria %.2f\n",
                        r + 1, nuestraPrimero ? "exportar" : "ffmpeg", n.tiempo, n.memoria, n.cpu, s->tiempo,
                        s->memoria, s->cpu, n.tiempo / s->tiempo, n.memoria / s->memoria);
            if (!caso.look) {
                const std::optional<Vuelta> m = suya(mismaImagen, true);
                if (!m) {
                    std::printf("ffmpeg no corrió con la conversión a BT.709\n");
                    return 2;
                }
                referencias.append(*m);
                std::printf("    ffmpeg con la misma imagen (a BT.709 por RGB): %.1f s, procesador %.1f s\n", m->tiempo,
                            m->cpu);
            }
            std::fflush(stdout);
        }

        const double nuestro = mediana(de(nuestras, &Vuelta::tiempo));
        const double suyo = mediana(de(suyas, &Vuelta::tiempo));
        const double memoria = mediana(de(nuestras, &Vuelta::memoria));
        const double memoriaSuya = mediana(de(suyas, &Vuelta::memoria));
        const double razon = nuestro / suyo;
        const double razonMemoria = memoria / memoriaSuya;
        // The stages of the round whose export time is the median (the lower of the two middle ones when even).
        QList<qsizetype> orden(nuestras.size());
        std::iota(orden.begin(), orden.end(), 0);
        std::sort(orden.begin(), orden.end(),
                  [&](qsizetype a, qsizetype b) { return nuestras.at(a).tiempo < nuestras.at(b).tiempo; });
        const qsizetype media = orden.at((orden.size() - 1) / 2);
        const Vuelta& m = nuestras.at(media);
        std::printf("  mediana: exportar %.1f s; ffmpeg: %.1f s; razón %.2f (objetivo ≤ %.2f)%s\n", nuestro, suyo, razon,
                    caso.objetivo, razon <= caso.objetivo ? "" : " — NO SE CUMPLE");
        std::printf("  memoria residente máxima (mediana): %.0f MB; ffmpeg: %.0f MB; razón %.2f (objetivo ≤ %.1f)%s\n",
                    memoria, memoriaSuya, razonMemoria, objetivoMemoria,
                    razonMemoria <= objetivoMemoria ? "" : " — NO SE CUMPLE");
        if (!referencias.isEmpty()) {
            const double misma = mediana(de(referencias, &Vuelta::tiempo));
            std::printf("  ffmpeg con la misma imagen (mediana): %.1f s, %.2f veces su tiempo sin convertir; "
                        "la exportación, %.2f veces ese tiempo (referencia, sin objetivo)\n",
                        misma, misma / suyo, nuestro / misma);
        }
        std::printf("  procesador (mediana): %.1f s; ffmpeg: %.1f s. Por etapa en la ronda %lld (la mediana): "
                    "decodificar %.1f s, componer %.1f s, look %.1f s, convertir %.1f s, codificar (con el sonido) "
                    "%.1f s\n",
                    mediana(de(nuestras, &Vuelta::cpu)), mediana(de(suyas, &Vuelta::cpu)), static_cast<long long>(media + 1),
                    m.etapas.decodificar, m.etapas.componer, m.etapas.look, m.etapas.convertir, m.etapas.codificar);
        std::printf("  conversión por el camino %s (el más ancho que corre este procesador: %s): look %.2f ms y "
                    "convertir %.2f ms de procesador por cuadro\n",
                    camino, masAncho, m.etapas.look / cuadros * 1e3, m.etapas.convertir / cuadros * 1e3);
        std::fflush(stdout);
        bien = bien && razon <= caso.objetivo && razonMemoria <= objetivoMemoria;
    }
    return bien ? 0 : 1;
}
