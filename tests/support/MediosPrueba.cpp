/*
 * Makes small video and sound files for tests with FFmpeg, keeps them in a build folder for later
 * runs, and derives damaged copies by editing MP4 bytes. A request goes through medioPrueba, which
 * remembers paths for the process, to hacer, which reuses a valid file or generates one from its
 * recipe and links it into place. While generating, each track pulls frames from a filter graph,
 * encodes them and hands packets to the muxer, the track that is behind going first. The damaged
 * copies rely on the index coming after the samples, as the MP4 muxer leaves it by default.
 */
#include "support/MediosPrueba.h"

#include "video/analysis/Ffmpeg.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using MedioPrueba::Variante;

// Bumped whenever a recipe or the encoding changes, so old files in a build folder are not reused.
constexpr int versionRecetas = 2;

// Filled by position in recetaDe, so a field added in the middle shifts the values after it. A
// rate above 0 means there is a picture and a frequency above 0 means there is sound; generar and
// valido both decide by that.
struct Receta {
    const char* nombre;
    const char* extension;
    const char* contenedor;
    double duracion;      // seconds of picture, or of sound without picture
    AVRational ritmo;     // {0, 1} without picture
    bool ritmoVariable;
    int giroHorario;      // degrees
    int frecuencia;       // Hz; 0 without sound
    int canales;
    double inicio;        // seconds added to every timestamp
    int ancho = 320;
    int alto = 240;
    // In place of the test pattern and the steady tone, when given.
    const char* grafoVideo = nullptr;
    const char* grafoSonido = nullptr;
    bool plano = false;   // a flat colour instead of the moving test picture: quick to make when long
    // Seconds the sound is stored ahead of the picture; 0: the muxer interleaves them by time.
    double sonidoAdelantado = 0;
};

// A white flash and a 1 kHz beep together, 0.12 s at the start of every second; black and silent
// between them.
constexpr const char* videoDestello = "color=c=black:size=320x240:rate=25:duration=6,"
                                      "drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='lt(mod(t,1),0.12)'";
// Quoted so that the commas inside the expression do not end the filter. It uses the same
// condition as the picture: at 25 frames a second, the frames at 0, 0.04 and 0.08 s are white
// while the beep sounds.
constexpr const char* sonidoDestello = "aevalsrc=exprs='if(lt(mod(t,1),0.12),0.5*sin(2*PI*1000*t),0)':"
                                       "sample_rate=48000:duration=6";

// At 25 frames a second this is a keyframe every 75 frames; at 30000/1001 it is 89.91, cut to 89.
constexpr double segundosEntreClaves = 3;
// The durations the variable-rate file's frames take in turn, in milliseconds.
constexpr int duracionesVariables[] = {40, 40, 40, 80, 120, 40};
// Ends on a run of equal durations: the frame muxed last (a B-frame) then lasts as long as the one
// shown last, and the track's length comes out right.
constexpr int cuadrosVariables = 99;

Receta recetaDe(Variante variante)
{
    switch (variante) {
    case Variante::sencillo:
        return {"sencillo", "mp4", "mp4", 8, {25, 1}, false, 0, 48000, 2, 0};
    case Variante::inicioTardio:
        // MPEG-TS, with the first timestamps moved to 10 s, for code that takes a file to start at
        // zero.
        return {"inicio-tardio", "ts", "mpegts", 6, {25, 1}, false, 0, 48000, 2, 10};
    case Variante::ntsc:
        return {"ntsc", "mp4", "mp4", 6, {30000, 1001}, false, 0, 0, 0, 0};
    case Variante::variable:
        return {"variable", "mp4", "mp4", cuadrosVariables / 25.0, {25, 1}, true, 0, 0, 0, 0};
    case Variante::girado:
        return {"girado", "mp4", "mp4", 5, {25, 1}, false, 90, 48000, 2, 0};
    case Variante::mono:
        return {"mono", "mp4", "mp4", 5, {25, 1}, false, 0, 44100, 1, 0};
    case Variante::soloSonido:
        return {"solo-sonido", "m4a", "mp4", 4, {0, 1}, false, 0, 48000, 2, 0};
    case Variante::dosSegundos:
        return {"dos-segundos", "mp4", "mp4", 2, {25, 1}, false, 0, 0, 0, 0};
    case Variante::unCuadro:
        // At 20 frames a second one frame lasts 0.05 s, so this length holds exactly one.
        return {"un-cuadro", "mp4", "mp4", 0.05, {20, 1}, false, 0, 0, 0, 0};
    case Variante::altaDefinicion:
        return {"alta-definicion", "mp4", "mp4", 8, {30, 1}, false, 0, 48000, 2, 0, 1920, 1080};
    case Variante::destello:
        // The two graphs carry their own size, rate and length, so the numbers here must agree
        // with theirs: the encoder is set up from the recipe and not from the graph.
        return {"destello", "mp4", "mp4", 6, {25, 1}, false, 0, 48000, 2, 0, 320, 240, videoDestello, sonidoDestello};
    case Variante::treintaYUno:
        return {"treinta-y-uno", "m4a", "mp4", 31, {0, 1}, false, 0, 48000, 2, 0};
    case Variante::diezMinutos:
        return {"diez-minutos", "mp4", "mp4", 600, {30, 1}, false, 0, 48000, 2, 0, 1920, 1080, nullptr, nullptr, true};
    case Variante::unMinuto:
        return {"un-minuto", "mp4", "mp4", 60, {30, 1}, false, 0, 48000, 2, 0, 1920, 1080};
    case Variante::ochoMinutos:
        // Two small flat frames a second make 960 frames for the eight minutes.
        return {"ocho-minutos", "mp4", "mp4", 480, {2, 1}, false, 0, 48000, 2, 0, 160, 120, nullptr, nullptr, true};
    case Variante::sonidoAdelantado:
        return {"sonido-adelantado", "mp4", "mp4", 8, {25, 1}, false, 0, 48000, 2, 0, 320, 240, nullptr, nullptr, false, 3};
    }
    return {};
}

// Throws, so that hacer can remove the partial file before it ends the run. The FFmpeg text is
// added only when there is a code.
[[noreturn]] void fallar(const QString& que, int codigo = 0)
{
    throw std::runtime_error((que + (codigo ? QStringLiteral(": ") + ffmpeg::textoError(codigo) : QString())).toStdString());
}

// FFmpeg reports failure with negative codes; zero and positive results pass.
void comprobar(int codigo, const char* que)
{
    if (codigo < 0)
        fallar(QString::fromUtf8(que), codigo);
}

// The search runs once, at the first call, so the warning comes out once too. Null when FFmpeg has
// neither encoder, which prepararVideo turns into a failure and hacer into a name without the
// encoder.
const AVCodec* codificadorDeVideo()
{
    static const AVCodec* codec = [] {
        if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264"))
            return x264;
        qWarning("Esta FFmpeg no tiene libx264: los medios de prueba se codifican con mpeg4 (con cuadros B).");
        return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    }();
    return codec;
}

// One stream being made: a libavfilter source chain into a sink, an encoder and the muxer's stream.
struct Pista {
    // The graph owns the sink below, and the output context owns the stream, so neither of those
    // two pointers is freed here.
    ffmpeg::Grafo grafo;
    AVFilterContext* sumidero = nullptr;
    ffmpeg::Codec codificador;
    AVStream* flujo = nullptr;
    int64_t desplazamiento = 0;    // the start time, in the encoder's time base
    int64_t siguiente = 0;         // the next frame's timestamp, for interleaving
    // Frames sent so far; it picks the next duration in a variable-rate file.
    int64_t cuadros = 0;
    bool terminada = false;
    std::map<int64_t, int64_t> duraciones; // pts → duration of the variable-rate frames
};

// Builds the sink by hand and lets FFmpeg parse the source chain and join it to that sink. The
// chain must leave one output open and need no input.
void armarGrafo(Pista& pista, const std::string& cadena, bool video)
{
    pista.grafo.reset(avfilter_graph_alloc());
    if (!pista.grafo)
        fallar(QStringLiteral("sin memoria para el grafo"));
    pista.grafo->nb_threads = 1;
    comprobar(avfilter_graph_create_filter(&pista.sumidero, avfilter_get_by_name(video ? "buffersink" : "abuffersink"), "salida", nullptr,
                                           nullptr, pista.grafo.get()),
              "sumidero");
    ffmpeg::EntradasSalidas entradas(avfilter_inout_alloc());
    if (!entradas)
        fallar(QStringLiteral("sin memoria para el grafo"));
    // The chain's last output has no label, and the parser takes it as "out"; this name is what
    // connects it to the sink.
    entradas->name = av_strdup("out");
    entradas->filter_ctx = pista.sumidero;
    entradas->pad_idx = 0;
    // The parser takes over the list and may change its head, so the owning pointer lets go first.
    // Whatever is left in both lists is freed before the result is checked, because the check may
    // throw.
    AVFilterInOut* abiertas = entradas.release();
    AVFilterInOut* salidas = nullptr;
    const int analizado = avfilter_graph_parse_ptr(pista.grafo.get(), cadena.c_str(), &abiertas, &salidas, nullptr);
    avfilter_inout_free(&abiertas);
    avfilter_inout_free(&salidas);
    comprobar(analizado, cadena.c_str());
    comprobar(avfilter_graph_config(pista.grafo.get(), nullptr), "configurar el grafo");
}

// Opens the encoder and then makes its stream, in that order: the parameters copied at the end
// include header data that exists only once the encoder is open. Takes the options and frees them
// even on failure.
void abrirCodificador(Pista& pista, AVFormatContext* salida, const AVCodec* codec, AVDictionary** opciones)
{
    // Containers such as MP4 keep the codec headers in their own header instead of in the packets;
    // the encoder has to know before it opens.
    if (salida->oformat->flags & AVFMT_GLOBALHEADER)
        pista.codificador->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int abierto = avcodec_open2(pista.codificador.get(), codec, opciones);
    av_dict_free(opciones);
    comprobar(abierto, codec->name);
    pista.flujo = avformat_new_stream(salida, nullptr);
    if (!pista.flujo)
        fallar(QStringLiteral("sin memoria para el flujo"));
    // Only a hint: writing the header may change the stream's time base, so packets are rescaled
    // later.
    pista.flujo->time_base = pista.codificador->time_base;
    comprobar(avcodec_parameters_from_context(pista.flujo->codecpar, pista.codificador.get()), "parámetros");
}

void prepararVideo(Pista& pista, const Receta& receta, AVFormatContext* salida)
{
    const AVCodec* codec = codificadorDeVideo();
    if (!codec)
        fallar(QStringLiteral("no hay codificador de vídeo"));
    pista.codificador.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = pista.codificador.get();
    c->width = receta.ancho;
    c->height = receta.alto;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->framerate = receta.ritmo;
    // A fixed rate counts in frames, 1001/30000 s each for NTSC; a variable one counts in
    // milliseconds, the unit of duracionesVariables.
    c->time_base = receta.ritmoVariable ? AVRational{1, 1000} : av_inv_q(receta.ritmo);
    c->gop_size = int(segundosEntreClaves * av_q2d(receta.ritmo));
    c->keyint_min = c->gop_size;
    // B-frames make the stored order differ from the shown one, as in ordinary files.
    c->max_b_frames = 3;
    c->thread_count = 2;
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    c->color_range = AVCOL_RANGE_MPEG;
    AVDictionary* opciones = nullptr;
    if (std::string(codec->name) == "libx264") {
        av_dict_set(&opciones, "preset", receta.plano ? "ultrafast" : "veryfast", 0);
        // Keyframes only at the set interval, so the tests know where they are.
        av_dict_set(&opciones, "x264-params", "scenecut=0", 0);
    } else {
        c->max_b_frames = 2;
        c->bit_rate = 600000;
    }
    // Goes through microseconds: 10 s is 10000000 of them, and 250 ticks at 25 frames a second.
    pista.desplazamiento = av_rescale_q(int64_t(receta.inicio * AV_TIME_BASE), AV_TIME_BASE_Q, c->time_base);
    abrirCodificador(pista, salida, codec, &opciones);
    // The pixels are not turned: only the stream's 3x3 matrix says how to show them. It has to be
    // there before generar writes the header.
    if (receta.giroHorario) {
        auto* matriz = reinterpret_cast<int32_t*>(av_stream_new_side_data(pista.flujo, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        if (!matriz)
            fallar(QStringLiteral("sin memoria para la matriz"));
        av_display_rotation_set(matriz, receta.giroHorario);
    }
    const int cuadros = receta.ritmoVariable ? cuadrosVariables : 0;
    if (receta.grafoVideo) {
        armarGrafo(pista, std::string(receta.grafoVideo) + ",format=yuv420p", true);
        return;
    }
    // The rate stays a fraction so that 30000/1001 is exact. The plain recipe becomes
    // "testsrc2=size=320x240:rate=25/1:duration=8.000000,format=yuv420p".
    std::string cadena = std::string(receta.plano ? "color=c=0x336699:size=" : "testsrc2=size=") + std::to_string(receta.ancho) + "x" + std::to_string(receta.alto) + ":rate=" + std::to_string(receta.ritmo.num)
        + "/" + std::to_string(receta.ritmo.den);
    // These sources go on for ever unless told to stop. The variable-rate file is cut by frame
    // count, since its timestamps are replaced later and a length in seconds would not mean the
    // same.
    cadena += cuadros ? ",trim=end_frame=" + std::to_string(cuadros) : ":duration=" + std::to_string(receta.duracion);
    cadena += ",format=yuv420p";
    armarGrafo(pista, cadena, true);
}

void prepararSonido(Pista& pista, const Receta& receta, AVFormatContext* salida)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        fallar(QStringLiteral("no hay codificador AAC"));
    pista.codificador.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = pista.codificador.get();
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = receta.frecuencia;
    av_channel_layout_default(&c->ch_layout, receta.canales);
    c->bit_rate = 64000 * receta.canales;
    // One tick per sample, so timestamps are sample counts.
    c->time_base = {1, receta.frecuencia};
    pista.desplazamiento = av_rescale_q(int64_t(receta.inicio * AV_TIME_BASE), AV_TIME_BASE_Q, c->time_base);
    AVDictionary* opciones = nullptr;
    abrirCodificador(pista, salida, codec, &opciones);
    const std::string fuente = receta.grafoSonido ? std::string(receta.grafoSonido)
                                                  : "sine=frequency=440:sample_rate=" + std::to_string(receta.frecuencia)
                                                        + ":duration=" + std::to_string(receta.duracion);
    // The encoder was set to planar floats and this channel count, and the graph has to deliver
    // just that whatever the source makes.
    const std::string cadena = fuente + ",aformat=sample_fmts=fltp:channel_layouts=" + (receta.canales == 1 ? "mono" : "stereo");
    armarGrafo(pista, cadena, false);
    // AAC takes blocks of a fixed number of samples. That number is known once the encoder is
    // open, so this comes after both the encoder and the graph.
    av_buffersink_set_frame_size(pista.sumidero, unsigned(c->frame_size));
}

// Takes out every packet the encoder has ready. One frame in may give none, while B-frames wait
// for later ones, or several.
void escribirPaquetes(Pista& pista, AVFormatContext* salida, AVPacket* paquete, bool enOrden)
{
    for (;;) {
        const int recibido = avcodec_receive_packet(pista.codificador.get(), paquete);
        if (recibido == AVERROR(EAGAIN) || recibido == AVERROR_EOF)
            return;
        comprobar(recibido, "codificar");
        // Packets come out in decoding order, so each finds its duration by timestamp and not by
        // count. This must happen before the rescaling below, as the keys are in the encoder's
        // time base.
        if (auto d = pista.duraciones.find(paquete->pts); d != pista.duraciones.end())
            paquete->duration = d->second;
        else if (paquete->duration == 0 && pista.codificador->codec_type == AVMEDIA_TYPE_VIDEO)
            paquete->duration = 1;
        av_packet_rescale_ts(paquete, pista.codificador->time_base, pista.flujo->time_base);
        paquete->stream_index = pista.flujo->index;
        // In the order made, when the recipe lays the streams out itself.
        comprobar(enOrden ? av_write_frame(salida, paquete) : av_interleaved_write_frame(salida, paquete), "escribir");
    }
}

// Moves one track on by one frame: takes it from the graph, stamps it, encodes it and writes what
// comes out.
void avanzar(Pista& pista, const Receta& receta, AVFormatContext* salida, AVFrame* cuadro, AVPacket* paquete)
{
    const int obtenido = av_buffersink_get_frame(pista.sumidero, cuadro);
    if (obtenido == AVERROR_EOF) {
        // A null frame tells the encoder that no more will come, so it gives up the frames it
        // still holds; without it the end of the file would be lost.
        comprobar(avcodec_send_frame(pista.codificador.get(), nullptr), "vaciar");
        escribirPaquetes(pista, salida, paquete, receta.sonidoAdelantado > 0);
        pista.terminada = true;
        return;
    }
    comprobar(obtenido, "fuente");
    const AVRational base = pista.codificador->time_base;
    if (pista.codificador->codec_type == AVMEDIA_TYPE_VIDEO && receta.ritmoVariable) {
        int64_t pts = 0;
        // The timestamp is the sum of the durations before it: frame 4 starts at 40+40+40+80 = 200
        // ms and lasts 120. The 99 frames make 16 rounds of 360 ms and three of 40, 5.88 s in all.
        for (int64_t i = 0; i < pista.cuadros; ++i)
            pts += duracionesVariables[i % std::size(duracionesVariables)];
        cuadro->pts = pts;
        // The key carries the start offset because the packet's timestamp will carry it too.
        pista.duraciones[pts + pista.desplazamiento] = duracionesVariables[pista.cuadros % std::size(duracionesVariables)];
    } else {
        cuadro->pts = av_rescale_q(cuadro->pts, av_buffersink_get_time_base(pista.sumidero), base);
    }
    cuadro->pts += pista.desplazamiento;
    // A type left by the source would ask the encoder for that kind of frame and could upset the
    // keyframe spacing.
    cuadro->pict_type = AV_PICTURE_TYPE_NONE;
    pista.siguiente = cuadro->pts;
    ++pista.cuadros;
    const int enviado = avcodec_send_frame(pista.codificador.get(), cuadro);
    // The encoder keeps its own reference. Releasing ours before the check leaves the frame ready
    // for the next turn.
    av_frame_unref(cuadro);
    comprobar(enviado, "codificar");
    escribirPaquetes(pista, salida, paquete, receta.sonidoAdelantado > 0);
}

// Every stream must exist before the header is written, and the trailer comes after all tracks are
// drained. Throws on failure and may leave a partial file, which hacer removes.
void generar(const Receta& receta, const QString& destino)
{
    const QByteArray ruta = QFile::encodeName(destino);
    AVFormatContext* crudo = nullptr;
    // The container is named outright because the temporary file's extension, .parcial, says
    // nothing about it.
    comprobar(avformat_alloc_output_context2(&crudo, nullptr, receta.contenedor, ruta.constData()), "contenedor");
    ffmpeg::FormatoSalida salida(crudo);

    std::vector<std::unique_ptr<Pista>> pistas;
    if (receta.ritmo.num > 0) {
        pistas.push_back(std::make_unique<Pista>());
        prepararVideo(*pistas.back(), receta, salida.get());
    }
    if (receta.frecuencia > 0) {
        pistas.push_back(std::make_unique<Pista>());
        prepararSonido(*pistas.back(), receta, salida.get());
    }
    comprobar(avio_open(&salida->pb, ruta.constData(), AVIO_FLAG_WRITE), "crear el archivo");
    comprobar(avformat_write_header(salida.get(), nullptr), "cabecera");

    ffmpeg::Cuadro cuadro = ffmpeg::nuevoCuadro();
    ffmpeg::Paquete paquete = ffmpeg::nuevoPaquete();
    for (;;) {
        // The stream that is behind goes next, so the muxer interleaves without buffering much;
        // a sound stored ahead counts as that much behind.
        const auto tiempo = [&receta](const Pista& p) {
            // With 3 s of lead, sound at 2.9 s counts as -0.1 and still goes before a picture at
            // 0.
            const double t = double(p.siguiente) * av_q2d(p.codificador->time_base);
            return p.codificador->codec_type == AVMEDIA_TYPE_AUDIO ? t - receta.sonidoAdelantado : t;
        };
        Pista* siguiente = nullptr;
        for (auto& pista : pistas) {
            // On a tie the track added first, the picture, goes on; finished tracks drop out.
            if (!pista->terminada && (!siguiente || tiempo(*pista) < tiempo(*siguiente)))
                siguiente = pista.get();
        }
        if (!siguiente)
            break;
        avanzar(*siguiente, receta, salida.get(), cuadro.get(), paquete.get());
    }
    // For MP4 this writes the index, without which the file does not open.
    comprobar(av_write_trailer(salida.get()), "cierre");
}

// A file left by an earlier run is used when it opens with the streams its recipe makes.
bool valido(const QString& ruta, const Receta& receta)
{
    if (!QFile::exists(ruta))
        return false;
    AVFormatContext* crudo = nullptr;
    // FFmpeg frees the context itself when opening fails, so it is given an owner only afterwards.
    if (avformat_open_input(&crudo, QFile::encodeName(ruta).constData(), nullptr, nullptr) < 0)
        return false;
    ffmpeg::FormatoEntrada formato(crudo);
    if (avformat_find_stream_info(formato.get(), nullptr) < 0)
        return false;
    const bool video = av_find_best_stream(formato.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) >= 0;
    const bool sonido = av_find_best_stream(formato.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    // Both must match exactly: a sound-only recipe also refuses a file that has a picture.
    return video == (receta.ritmo.num > 0) && sonido == (receta.frecuencia > 0) && formato->duration > 0;
}

// Returns the path of a usable file, made now if need be, or ends the run. Nothing is locked
// between processes: two may generate the same file, each under a temporary name with its own
// process id and random number.
QString hacer(Variante variante)
{
    const Receta receta = recetaDe(variante);
    const QString carpeta = QStringLiteral(TAVRO_MEDIOS);
    if (!QDir().mkpath(carpeta))
        qFatal("No se pudo crear la carpeta de medios de prueba %s", qPrintable(carpeta));
    // The name carries the encoder where there is a picture.
    QString nombre = QStringLiteral("%1-v%2").arg(QString::fromUtf8(receta.nombre)).arg(versionRecetas);
    // Gives names such as sencillo-v2-libx264.mp4, or solo-sonido-v2.m4a without a picture.
    if (receta.ritmo.num > 0 && codificadorDeVideo())
        nombre += QLatin1Char('-') + QString::fromUtf8(codificadorDeVideo()->name);
    const QString ruta = QStringLiteral("%1/%2.%3").arg(carpeta, nombre, QString::fromUtf8(receta.extension));
    if (valido(ruta, receta))
        return ruta;
    // A damaged file left by an interrupted run goes; a whole one is never replaced (below).
    QFile::remove(ruta);
    // Written aside and linked into place: a test running at the same time never sees half a file.
    const QString temporal = QStringLiteral("%1.%2-%3.parcial")
                                 .arg(ruta)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->generate());
    try {
        generar(receta, temporal);
    } catch (const std::exception& e) {
        // Removed first because qFatal does not return.
        QFile::remove(temporal);
        qFatal("No se pudo hacer el medio de prueba %s: %s", receta.nombre, e.what());
    }
    // The first file to land stays: another test may be reading it, and an encoder on several
    // threads need not make the same bytes twice, so it is never replaced under that reader.
    const bool puesto = ::link(QFile::encodeName(temporal).constData(), QFile::encodeName(ruta).constData()) == 0;
    // errno is read at once, before removing the temporary file can change it.
    const bool yaEstaba = !puesto && errno == EEXIST;
    // After a successful link this drops only the second name; the data stays under the final one.
    QFile::remove(temporal);
    if (!puesto && !yaEstaba)
        qFatal("No se pudo dejar el medio de prueba en %s", qPrintable(ruta));
    // Files of older recipes or another encoder are of no use any more.
    const QDir dir(carpeta);
    for (const QString& viejo : dir.entryList({QString::fromUtf8(receta.nombre) + QStringLiteral("-v*")}, QDir::Files)) {
        // Comparing by prefix also spares the .parcial files that other processes are writing for
        // this same recipe.
        if (!viejo.startsWith(nombre))
            QFile::remove(dir.filePath(viejo));
    }
    return ruta;
}

} // namespace

namespace MedioPrueba {

// A chosen list, not the whole enumeration: a recipe added to recetaDe does not appear here by
// itself.
QList<Variante> todas()
{
    return {Variante::sencillo, Variante::inicioTardio, Variante::ntsc, Variante::variable, Variante::girado, Variante::mono, Variante::soloSonido};
}

// From that list, leaves out just soloSonido, the one with no frame rate.
QList<Variante> conVideo()
{
    QList<Variante> lista;
    for (Variante v : todas()) {
        if (recetaDe(v).ritmo.num > 0)
            lista.append(v);
    }
    return lista;
}

QString nombre(Variante variante) { return QString::fromUtf8(recetaDe(variante).nombre); }

QString codificadorVideo()
{
    const AVCodec* codec = codificadorDeVideo();
    return codec ? QString::fromUtf8(codec->name) : QString();
}

} // namespace MedioPrueba

namespace {

// One box of an MP4: where it starts and how long it is, header included.
struct Caja {
    // The four letters that follow the length. The start is an offset into the bytes that were
    // walked, which for cortado's index is not the file.
    QByteArray tipo;
    qsizetype inicio = 0;
    qsizetype largo = 0;
};

// Most significant byte first, as MP4 stores numbers: 00 00 01 00 gives 256. The caller makes sure
// the bytes are there.
quint64 leerGrande(const QByteArray& d, qsizetype en, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(d.at(en + i));
    return v;
}

// Fills from the last byte backwards; bits that do not fit in the width are dropped.
void escribirGrande(QByteArray& d, qsizetype en, quint64 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        d[en + i] = char(v & 0xff);
}

// The boxes between `desde` and `hasta`, descending into the ones that hold others.
void recorrer(const QByteArray& d, qsizetype desde, qsizetype hasta, QList<Caja>& cajas)
{
    // In these the inner boxes start right after the 8-byte header. Other boxes are listed but not
    // entered, and a parent comes before its children.
    static const QList<QByteArray> contenedoras{"moov", "trak", "mdia", "minf", "stbl", "edts"};
    while (desde + 8 <= hasta) {
        // A length of 1 means the real one is in the 8 bytes after the type; 0 means the box runs
        // to the end of the range.
        qsizetype largo = qsizetype(leerGrande(d, desde, 4));
        if (largo == 1 && desde + 16 <= hasta)
            largo = qsizetype(leerGrande(d, desde + 8, 8));
        else if (largo == 0)
            largo = hasta - desde;
        // A length under 8 could keep the walk from moving on, and one past the range has nothing
        // to read. The boxes found so far are kept.
        if (largo < 8 || desde + largo > hasta)
            return;
        const Caja caja{d.mid(desde + 4, 4), desde, largo};
        cajas.append(caja);
        if (contenedoras.contains(caja.tipo))
            recorrer(d, desde + 8, desde + largo, cajas);
        desde += largo;
    }
}

// No value means the file could not be opened, which an empty file is not.
std::optional<QByteArray> leerArchivo(const QString& ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    return archivo.readAll();
}

// An empty path means failure, a short write included; the functions below pass it on to the test.
QString escribirArchivo(const QString& ruta, const QByteArray& datos)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || archivo.write(datos) != datos.size())
        return {};
    return ruta;
}

} // namespace

// Overwrites the durations in place, so no box changes size and no sample offset has to move.
QString MedioPrueba::conCabeceraDesmedida(const QString& origen, const QString& destino)
{
    std::optional<QByteArray> d = leerArchivo(origen);
    if (!d)
        return {};
    QList<Caja> cajas;
    recorrer(*d, 0, d->size(), cajas);
    constexpr quint64 desmedida = 2147483647;
    bool movie = false;
    for (const Caja& c : std::as_const(cajas)) {
        // The byte after the length and type is the version. Version 1 has 64-bit dates and
        // durations, which is why the fields sit further on: the movie's time scale at 28 instead
        // of 20.
        const bool v1 = quint8(d->at(c.inicio + 8)) == 1;
        if (c.tipo == "mvhd") {
            // A time scale of 1: the duration is in whole seconds, for every header that uses it.
            escribirGrande(*d, c.inicio + (v1 ? 28 : 20), 1, 4);
            escribirGrande(*d, c.inicio + (v1 ? 32 : 24), desmedida, v1 ? 8 : 4);
            movie = true;
        } else if (c.tipo == "tkhd") {
            escribirGrande(*d, c.inicio + (v1 ? 36 : 28), desmedida, v1 ? 8 : 4);
        } else if (c.tipo == "elst" && leerGrande(*d, c.inicio + 12, 4) > 0) {
            // The first entry starts at 16, after the count at 12, and its duration comes first;
            // with a count of 0 those bytes would not belong to the box.
            escribirGrande(*d, c.inicio + 16, desmedida, v1 ? 8 : 4);
        }
    }
    return movie ? escribirArchivo(destino, *d) : QString();
}

// Moves the index in front of the samples and then cuts the tail, so the file still opens and
// announces its full length while samples are missing. Fails with an empty path unless the index
// starts out behind the samples.
QString MedioPrueba::cortado(const QString& origen, const QString& destino, double fraccion)
{
    std::optional<QByteArray> d = leerArchivo(origen);
    if (!d)
        return {};
    QList<Caja> arriba;
    // The walk also returns inner boxes, so only its first result is taken before jumping to the
    // next top-level box.
    for (qsizetype desde = 0; desde + 8 <= d->size();) {
        QList<Caja> una;
        recorrer(*d, desde, d->size(), una);
        if (una.isEmpty())
            return {};
        arriba.append(una.first());
        desde += una.first().largo;
    }
    const auto moov = std::find_if(arriba.cbegin(), arriba.cend(), [](const Caja& c) { return c.tipo == "moov"; });
    const auto mdat = std::find_if(arriba.cbegin(), arriba.cend(), [](const Caja& c) { return c.tipo == "mdat"; });
    if (moov == arriba.cend() || mdat == arriba.cend() || moov->inicio < mdat->inicio)
        return {};
    // The index goes in front of the samples: every chunk offset moves on by its length.
    QByteArray indice = d->mid(moov->inicio, moov->largo);
    QList<Caja> dentro;
    recorrer(indice, 0, indice.size(), dentro);
    for (const Caja& c : std::as_const(dentro)) {
        if (c.tipo != "stco" && c.tipo != "co64")
            continue;
        // Both tables hold a count at 12 and then the offsets, 4 or 8 bytes wide. With an index of
        // 5000 bytes, an offset of 48 becomes 5048.
        const int ancho = c.tipo == "stco" ? 4 : 8;
        const quint64 n = leerGrande(indice, c.inicio + 12, 4);
        for (quint64 i = 0; i < n; ++i) {
            const qsizetype en = c.inicio + 16 + qsizetype(i) * ancho;
            escribirGrande(indice, en, leerGrande(indice, en, ancho) + quint64(moov->largo), ancho);
        }
    }
    QByteArray salida;
    // Boxes before the samples keep their place, which is what makes one shift right for every
    // offset.
    for (const Caja& c : std::as_const(arriba)) {
        if (c.tipo == "mdat")
            salida += indice;
        if (c.tipo != "moov")
            salida += d->mid(c.inicio, c.largo);
    }
    // Keeps at least the whole index and 16 bytes from the start of the samples box, however small
    // the fraction: with that box at 40 and an index of 5000, no less than 5056 bytes.
    const qsizetype queda = std::max(qsizetype(mdat->inicio + moov->largo + 16), qsizetype(salida.size() * fraccion));
    salida.truncate(queda);
    return escribirArchivo(destino, salida);
}

// First writes a complete copy with the index in front, then looks in it for the byte where the
// picture reaches `segundos` and cuts there.
QString MedioPrueba::cortadoEnImagen(const QString& origen, const QString& destino, double segundos)
{
    if (cortado(origen, destino, 1.0).isEmpty())
        return {};
    int64_t corte = -1;
    {
        AVFormatContext* crudo = nullptr;
        if (avformat_open_input(&crudo, QFile::encodeName(destino).constData(), nullptr, nullptr) < 0)
            return {};
        ffmpeg::FormatoEntrada formato(crudo);
        if (avformat_find_stream_info(formato.get(), nullptr) < 0)
            return {};
        const int video = av_find_best_stream(formato.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        ffmpeg::Paquete paquete = ffmpeg::nuevoPaquete();
        while (corte < 0 && av_read_frame(formato.get(), paquete.get()) >= 0) {
            const AVRational base = formato->streams[paquete->stream_index]->time_base;
            // Decoding time is used because it grows along the track, while B-frames make the
            // shown time jump back and forth. In a time base of 1/12800, 25600 is 2 s. An unknown
            // position is -1 and the search goes on.
            if (paquete->stream_index == video && paquete->dts != AV_NOPTS_VALUE && double(paquete->dts) * av_q2d(base) >= segundos)
                corte = paquete->pos;
            av_packet_unref(paquete.get());
        }
    }
    QFile archivo(destino);
    // Nothing was found when the picture ends before that time. The reader's scope has closed by
    // now, so the file is not being read while it shrinks.
    if (corte <= 0 || !archivo.resize(corte))
        return {};
    return destino;
}

// The lock is held while the file is made, so a second thread asking for it waits instead of
// making it again. The reference stays good because a std::map does not move its values when
// others are added.
const QString& medioPrueba(MedioPrueba::Variante variante)
{
    static QMutex cerrojo;
    static std::map<Variante, QString> hechos;
    QMutexLocker bloqueo(&cerrojo);
    auto hecho = hechos.find(variante);
    if (hecho == hechos.end())
        hecho = hechos.emplace(variante, hacer(variante)).first;
    return hecho->second;
}
