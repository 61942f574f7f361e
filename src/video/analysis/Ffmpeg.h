#pragma once

// Owning handles for FFmpeg objects. Only .cpp files include this, so the rest of the app never
// compiles FFmpeg's headers. Header only: the test media generator uses it too.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <memory>

namespace ffmpeg {

struct BorrarFormatoEntrada {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct BorrarFormatoSalida {
    void operator()(AVFormatContext* c) const
    {
        if (c && c->pb && !(c->oformat->flags & AVFMT_NOFILE))
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct BorrarCodec {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct BorrarCuadro {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct BorrarPaquete {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct BorrarEscalador {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct BorrarGrafo {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct BorrarEntradasSalidas {
    void operator()(AVFilterInOut* e) const { avfilter_inout_free(&e); }
};
// A custom reader's context; its buffer may have been replaced by FFmpeg, so it is freed from there.
struct BorrarIO {
    void operator()(AVIOContext* c) const
    {
        if (c)
            av_freep(&c->buffer);
        avio_context_free(&c);
    }
};

using FormatoEntrada = std::unique_ptr<AVFormatContext, BorrarFormatoEntrada>;
using FormatoSalida = std::unique_ptr<AVFormatContext, BorrarFormatoSalida>;
using Codec = std::unique_ptr<AVCodecContext, BorrarCodec>;
using Cuadro = std::unique_ptr<AVFrame, BorrarCuadro>;
using Paquete = std::unique_ptr<AVPacket, BorrarPaquete>;
using Escalador = std::unique_ptr<SwsContext, BorrarEscalador>;
using Grafo = std::unique_ptr<AVFilterGraph, BorrarGrafo>;
using EntradasSalidas = std::unique_ptr<AVFilterInOut, BorrarEntradasSalidas>;
using ContextoIO = std::unique_ptr<AVIOContext, BorrarIO>;

inline Cuadro nuevoCuadro() { return Cuadro(av_frame_alloc()); }
inline Paquete nuevoPaquete() { return Paquete(av_packet_alloc()); }

// FFmpeg's own wording of an error code, for logs.
inline QString textoError(int codigo)
{
    char texto[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(codigo, texto, sizeof texto);
    return QString::fromUtf8(texto);
}

} // namespace ffmpeg
