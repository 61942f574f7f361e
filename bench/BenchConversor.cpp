// How long the export's straight pass takes on one 1080p frame of the export bench's source, on
// each way through the rows this processor runs (AVX-512, AVX2, simple), without a look and with
// contrast and saturation: processor time of this thread, the median of 60 frames, the look's share
// split off as the export splits it. The ways as wide as AVX2 or wider are held to half as much
// again as the AVX-512 way took in the export (bench/medir_exportar, at most 1.6 ms a frame to
// convert and 3.3 ms for the look): 2.4 ms and 4.9 ms; the simple way, which only processors
// without AVX2 take, to twice that.
// Fails when a way is over its target, or when it does not give the same levels as the others.
//
//     [TAVRO_CAMINO_YUV=avx512|avx2|simple] bench_conversor
#include "support/MediosPrueba.h"
#include "video/analysis/Ffmpeg.h"
#include "video/analysis/LectorFuente.h"
#include "video/analysis/Medio.h"
#include "video/render/CadenaColor.h"
#include "video/render/ConversorYuv.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double msDeHilo()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

ffmpeg::Cuadro nuevoYuv(int ancho, int alto)
{
    ffmpeg::Cuadro yuv = ffmpeg::nuevoCuadro();
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = ancho;
    yuv->height = alto;
    if (av_frame_get_buffer(yuv.get(), 0) < 0)
        return {};
    return yuv;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<ConversorYuv::Camino> caminos = ConversorYuv::caminos();
    if (!qEnvironmentVariableIsEmpty("TAVRO_CAMINO_YUV")) {
        const QByteArray pedido = qgetenv("TAVRO_CAMINO_YUV");
        const std::optional<ConversorYuv::Camino> c = ConversorYuv::caminoLlamado(pedido.toStdString());
        if (!c) {
            std::printf("TAVRO_CAMINO_YUV=%s: no es un camino (avx512, avx2 o simple)\n", pedido.constData());
            return 2;
        }
        if (std::find(caminos.begin(), caminos.end(), *c) == caminos.end()) {
            std::printf("TAVRO_CAMINO_YUV=%s: este procesador no corre ese camino (corre:", pedido.constData());
            for (const ConversorYuv::Camino x : caminos)
                std::printf(" %s", ConversorYuv::nombre(x));
            std::printf(")\n");
            return 2;
        }
        caminos = {*c};
    }

    // Ten frames a second apart, as the export reads them.
    LectorFuente lector(MedioVideo::sondear(medioPrueba(MedioPrueba::Variante::unMinuto)));
    std::vector<ffmpeg::Cuadro> cuadros;
    int espacio = 0;
    bool completo = false;
    for (int i = 0; i < 10; ++i) {
        const std::optional<LectorFuente::Crudo> crudo = lector.cuadroCrudoEn(1.0 + i);
        if (!crudo || !ConversorYuv::admite(crudo->cuadro->format, crudo->cuadro->width, crudo->cuadro->height)) {
            std::printf("no se pudo leer la fuente\n");
            return 2;
        }
        cuadros.emplace_back(av_frame_clone(crudo->cuadro));
        espacio = crudo->espacio;
        completo = crudo->completo;
    }
    ColorTramo tramo;
    tramo.contraste = 1.2;
    tramo.saturacion = 1.3;
    const std::optional<GradoPuntual> grado = gradoPuntual(tramo);
    if (!grado || grado->afines.size() != 1) {
        std::printf("el look no es de un paso afín\n");
        return 2;
    }
    const int W = cuadros.front()->width, H = cuadros.front()->height;

    bool bien = true;
    std::vector<ffmpeg::Cuadro> primeros;  // the first way's output of each case, which the others must match
    std::printf("conversión directa de un cuadro de %d×%d (procesador de este hilo, mediana de 60 cuadros):\n", W, H);
    for (const ConversorYuv::Camino camino : caminos) {
        ConversorYuv conversor(camino);
        const bool ancho = camino != ConversorYuv::Camino::simple;
        const double tope = ancho ? 1 : 2;
        double convertir[2] = {}, look = 0;
        for (int conLook = 0; conLook < 2; ++conLook) {
            ffmpeg::Cuadro yuv = nuevoYuv(W, H);
            std::vector<double> total, parte;
            for (int vuelta = 0; vuelta < 6; ++vuelta)
                for (const ffmpeg::Cuadro& c : cuadros) {
                    double parteGrado = 0;
                    const double antes = msDeHilo();
                    conversor.convertir(*c, espacio, completo, conLook ? &*grado : nullptr, *yuv,
                                        conLook ? &parteGrado : nullptr);
                    const double ms = msDeHilo() - antes;
                    total.push_back(ms * (1 - parteGrado));
                    parte.push_back(ms * parteGrado);
                }
            convertir[conLook] = mediana(total);
            if (conLook)
                look = mediana(parte);
            // The last frame's levels, against the first way's.
            if (primeros.size() < 2)
                primeros.push_back(nuevoYuv(W, H)), av_frame_copy(primeros.back().get(), yuv.get());
            else {
                const AVFrame& a = *primeros[size_t(conLook)];
                bool iguales = true;
                for (int p = 0; p < 3 && iguales; ++p)
                    for (int y = 0; y < (p ? H / 2 : H) && iguales; ++y)
                        iguales = std::equal(a.data[p] + y * a.linesize[p], a.data[p] + y * a.linesize[p] + (p ? W / 2 : W),
                                             yuv->data[p] + y * yuv->linesize[p]);
                if (!iguales) {
                    std::printf("  %s: niveles distintos de los de %s %s look\n", ConversorYuv::nombre(camino),
                                ConversorYuv::nombre(caminos.front()), conLook ? "con" : "sin");
                    bien = false;
                }
            }
        }
        const double objetivoConvertir = 2.4 * tope, objetivoLook = 4.9 * tope;
        const bool cumple = convertir[0] <= objetivoConvertir && convertir[1] <= objetivoConvertir && look <= objetivoLook;
        std::printf("  %-8s sin look: convertir %.2f ms; con look: convertir %.2f ms, look %.2f ms "
                    "(objetivos ≤ %.1f y ≤ %.1f ms)%s\n",
                    ConversorYuv::nombre(camino), convertir[0], convertir[1], look, objetivoConvertir, objetivoLook,
                    cumple ? "" : " — NO SE CUMPLE");
        bien = bien && cumple;
    }
    return bien ? 0 : 1;
}
