#include "video/analysis/Medio.h"

#include "video/analysis/EntradaMedio.h"

extern "C" {
#include <libavutil/display.h>
}

#include <QFuture>
#include <QRectF>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// What the worker hands back: exceptions do not cross a QFuture as themselves.
struct Intento {
    std::optional<MedioVideo> medio;
    std::optional<MedioVideo::Falla> falla;
};

// Rotations by quarter turns are stored in 16.16 fixed point with rounding; they are taken as exact.
double entrada(int32_t valor)
{
    const double v = valor / 65536.0;
    const double entero = std::round(v);
    return std::abs(v - entero) < 1e-3 ? entero : v;
}

QTransform transformacionDe(const int32_t* matriz, QSizeF natural)
{
    // FFmpeg's display matrix maps (x, y) to (a x + c y, b x + d y), as QTransform(a, b, c, d) does.
    const QTransform lineal(entrada(matriz[0]), entrada(matriz[1]), entrada(matriz[3]), entrada(matriz[4]), 0, 0);
    if (!lineal.isInvertible())
        return {};
    // Its translation is often left at zero; the upright frame is put back at the origin instead.
    const QRectF caja = lineal.mapRect(QRectF(QPointF(0, 0), natural));
    return lineal * QTransform::fromTranslate(-caja.left(), -caja.top());
}

double segundos(int64_t valor, AVRational base) { return valor == AV_NOPTS_VALUE ? 0 : double(valor) * av_q2d(base); }

// Seconds from the file's start to where a stream's last sample ends, by its own header.
std::optional<double> finDeclarado(const AVFormatContext* formato, const AVStream* flujo)
{
    if (flujo->duration == AV_NOPTS_VALUE || flujo->duration <= 0)
        return std::nullopt;
    double fin = segundos(flujo->duration, flujo->time_base);
    if (flujo->start_time != AV_NOPTS_VALUE)
        fin += segundos(flujo->start_time, flujo->time_base);
    if (formato->start_time != AV_NOPTS_VALUE)
        fin -= double(formato->start_time) / AV_TIME_BASE;
    return fin;
}

// Where a stream's samples stop being in the file, by the demuxer's index (MP4, MOV, AVI, …):
// the time of the first sample whose bytes lie past the end of a cut-short file. Nothing when the
// index is missing or every sample it lists is there.
std::optional<double> finEnElArchivo(const AVFormatContext* formato, AVStream* flujo, int64_t tamano)
{
    const int entradas = avformat_index_get_entries_count(flujo);
    if (entradas <= 0 || tamano <= 0)
        return std::nullopt;
    int64_t primeraQueFalta = AV_NOPTS_VALUE;
    for (int i = 0; i < entradas; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(flujo, i);
        if (!e || e->pos < 0 || e->pos + e->size <= tamano || e->timestamp == AV_NOPTS_VALUE)
            continue;
        if (primeraQueFalta == AV_NOPTS_VALUE || e->timestamp < primeraQueFalta)
            primeraQueFalta = e->timestamp;
    }
    if (primeraQueFalta == AV_NOPTS_VALUE)
        return std::nullopt;
    double fin = segundos(primeraQueFalta, flujo->time_base);
    if (formato->start_time != AV_NOPTS_VALUE)
        fin -= double(formato->start_time) / AV_TIME_BASE;
    return std::max(0.0, fin);
}

// What a file delivers: how long it plays and, when it is cut short, where its picture stops.
struct Entrega {
    double duracion = 0;
    std::optional<double> finImagen;
};

// How long the file really plays: what its picture and sound streams can deliver. The container's
// own figure counts while it agrees with its streams; a header patched or broken to claim far more
// (2147483647 s, say) gives way to the streams, and a file cut short ends at its last sample still
// in it, not at the length written before it was cut.
Entrega duracionEntregable(const EntradaMedio& entrada)
{
    AVFormatContext* formato = entrada.formato();
    const int64_t tamano = formato->pb ? avio_size(formato->pb) : -1;
    std::optional<double> flujos;
    std::optional<double> cortado;
    std::optional<double> finImagen;
    bool hayCorte = false;
    for (int indice : {entrada.indiceVideo(), entrada.indiceAudio()}) {
        if (indice < 0)
            continue;
        AVStream* flujo = formato->streams[indice];
        if (const std::optional<double> fin = finDeclarado(formato, flujo))
            flujos = std::max(flujos.value_or(0.0), *fin);
        // A stream that keeps all its samples delivers to its declared end; the file ends where
        // the longest-lasting stream stops.
        const std::optional<double> enArchivo = finEnElArchivo(formato, flujo, tamano);
        hayCorte = hayCorte || enArchivo.has_value();
        const std::optional<double> fin = enArchivo ? enArchivo : finDeclarado(formato, flujo);
        if (fin)
            cortado = std::max(cortado.value_or(0.0), *fin);
        if (indice == entrada.indiceVideo())
            finImagen = fin;
    }
    if (!hayCorte)
        cortado.reset();
    Entrega entrega;
    double& duracion = entrega.duracion;
    if (formato->duration != AV_NOPTS_VALUE && formato->duration > 0)
        duracion = double(formato->duration) / AV_TIME_BASE;
    // Edit lists and sound priming make the figures differ a little; only a claim well past what
    // the streams hold is set aside.
    if (flujos && (duracion <= 0 || duracion > *flujos + std::max(1.0, *flujos * 0.01)))
        duracion = *flujos;
    if (cortado && duracion > *cortado + 0.1)
        duracion = *cortado;
    if (!std::isfinite(duracion) || duracion <= 0)
        duracion = 0;
    if (hayCorte && finImagen)
        entrega.finImagen = std::clamp(*finImagen, 0.0, duracion);
    return entrega;
}

MedioVideo describir(const QString& ruta, const EntradaMedio& entrada)
{
    AVFormatContext* formato = entrada.formato();
    MedioVideo medio;
    medio.ruta = ruta;
    medio.tieneAudio = entrada.indiceAudio() >= 0;
    medio.tieneVideo = entrada.indiceVideo() >= 0;

    const Entrega entrega = duracionEntregable(entrada);
    medio.duracion = entrega.duracion;
    if (medio.tieneVideo)
        medio.finImagen = entrega.finImagen;

    if (!medio.tieneVideo)
        return medio;
    AVStream* flujo = formato->streams[entrada.indiceVideo()];
    const AVCodecParameters* parametros = flujo->codecpar;

    AVRational ritmo = flujo->avg_frame_rate;
    if (ritmo.num <= 0 || ritmo.den <= 0)
        ritmo = flujo->r_frame_rate;
    if (ritmo.num > 0 && ritmo.den > 0)
        medio.cuadrosPorSegundo = av_q2d(ritmo);

    int ancho = parametros->width;
    const AVRational proporcion = av_guess_sample_aspect_ratio(formato, flujo, nullptr);
    if (proporcion.num > 0 && proporcion.den > 0 && proporcion.num != proporcion.den)
        ancho = std::max(1, int(std::lround(double(ancho) * proporcion.num / proporcion.den)));
    medio.tamanoNatural = QSize(ancho, parametros->height);

    size_t tamanoMatriz = 0;
    const uint8_t* matriz = av_stream_get_side_data(flujo, AV_PKT_DATA_DISPLAYMATRIX, &tamanoMatriz);
    if (matriz && tamanoMatriz >= 9 * sizeof(int32_t))
        medio.transformacionPreferida = transformacionDe(reinterpret_cast<const int32_t*>(matriz), QSizeF(medio.tamanoNatural));
    const QRectF mostrado = medio.transformacionPreferida.mapRect(QRectF(QPointF(0, 0), QSizeF(medio.tamanoNatural)));
    medio.tamanoMostrado = QSize(int(std::lround(std::abs(mostrado.width()))), int(std::lround(std::abs(mostrado.height()))));

    medio.color.espacio = parametros->color_space;
    medio.color.rango = parametros->color_range;
    medio.color.primarios = parametros->color_primaries;
    medio.color.transferencia = parametros->color_trc;
    return medio;
}

} // namespace

MedioVideo::Falla::Falla(Motivo motivo, int codigo)
    : motivo_(motivo), codigo_(codigo), mensaje_(mensajeDe(motivo)), utf8_(mensaje_.toUtf8())
{
}

QString MedioVideo::Falla::mensajeDe(Motivo motivo)
{
    switch (motivo) {
    case Motivo::noEncontrado:
        return QStringLiteral("No se encontró el archivo.");
    case Motivo::sinPermiso:
        return QStringLiteral("No hay permiso para leer el archivo.");
    case Motivo::noEsArchivo:
        return QStringLiteral("No es un archivo que se pueda abrir.");
    case Motivo::formatoDesconocido:
        return QStringLiteral("El archivo no es un vídeo, un sonido ni una imagen que se pueda abrir.");
    case Motivo::ilegible:
        break;
    }
    return QStringLiteral("No se pudo leer el archivo.");
}

MedioVideo MedioVideo::sondear(const QString& ruta)
{
    const EntradaMedio entrada(ruta);
    return describir(ruta, entrada);
}

QCoro::Task<MedioVideo> MedioVideo::abrir(QString ruta)
{
    auto futuro = QtConcurrent::run([ruta]() -> Intento {
        Intento intento;
        try {
            intento.medio = sondear(ruta);
        } catch (const Falla& falla) {
            intento.falla = falla;
        } catch (...) {
            intento.falla = Falla(Falla::Motivo::ilegible);
        }
        return intento;
    });
    Intento intento = co_await futuro;
    if (intento.falla)
        throw *intento.falla;
    co_return std::move(*intento.medio);
}
