#include "video/analysis/EntradaMedio.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int tamanoBufer = 64 * 1024;

MedioVideo::Falla fallaDeErrno(int numero)
{
    switch (numero) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return MedioVideo::Falla(MedioVideo::Falla::Motivo::noEncontrado, AVERROR(numero));
    case EACCES:
    case EPERM:
        return MedioVideo::Falla(MedioVideo::Falla::Motivo::sinPermiso, AVERROR(numero));
    default:
        return MedioVideo::Falla(MedioVideo::Falla::Motivo::ilegible, AVERROR(numero));
    }
}

int descriptorDe(void* opaco) { return int(reinterpret_cast<intptr_t>(opaco)); }

int leer(void* opaco, uint8_t* destino, int tamano)
{
    ssize_t leidos;
    do {
        leidos = ::read(descriptorDe(opaco), destino, size_t(tamano));
    } while (leidos < 0 && errno == EINTR);
    if (leidos < 0)
        return AVERROR(errno);
    return leidos == 0 ? AVERROR_EOF : int(leidos);
}

int64_t buscar(void* opaco, int64_t posicion, int desde)
{
    const int fd = descriptorDe(opaco);
    if (desde & AVSEEK_SIZE) {
        struct stat datos {};
        return ::fstat(fd, &datos) == 0 ? int64_t(datos.st_size) : AVERROR(errno);
    }
    const off_t nueva = ::lseek(fd, off_t(posicion), desde & ~AVSEEK_FORCE);
    return nueva < 0 ? AVERROR(errno) : int64_t(nueva);
}

// A file that needs others (a playlist, a reference movie) is not one we can open by itself.
int rehusarApertura(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR_INVALIDDATA;
}

// A picture stream that is a real video (or a still image), not the cover art of a song.
bool esVideo(const AVStream* flujo)
{
    return flujo->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(flujo->disposition & AV_DISPOSITION_ATTACHED_PIC)
        && flujo->codecpar->width > 0 && flujo->codecpar->height > 0;
}

int elegirVideo(AVFormatContext* formato)
{
    const int mejor = av_find_best_stream(formato, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (mejor >= 0 && esVideo(formato->streams[mejor]))
        return mejor;
    for (unsigned i = 0; i < formato->nb_streams; ++i) {
        if (esVideo(formato->streams[i]))
            return int(i);
    }
    return -1;
}

} // namespace

MedioVideo::Falla fallaDeFfmpeg(int codigo)
{
    switch (codigo) {
    case AVERROR_INVALIDDATA:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND:
    case AVERROR_PATCHWELCOME:
    case AVERROR_EOF:
        return MedioVideo::Falla(MedioVideo::Falla::Motivo::formatoDesconocido, codigo);
    default:
        if (codigo < 0 && codigo > -4096)
            return fallaDeErrno(AVUNERROR(codigo));
        return MedioVideo::Falla(MedioVideo::Falla::Motivo::ilegible, codigo);
    }
}

EntradaMedio::Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close(fd);
}

EntradaMedio::EntradaMedio(const QString& ruta)
{
    if (ruta.isEmpty())
        throw MedioVideo::Falla(MedioVideo::Falla::Motivo::noEncontrado);
    const QByteArray nativa = QFile::encodeName(ruta);

    // Looked at before opening: opening a FIFO for reading waits for a writer, and opening some
    // devices does something.
    struct stat datos {};
    if (::stat(nativa.constData(), &datos) != 0)
        throw fallaDeErrno(errno);
    if (!S_ISREG(datos.st_mode))
        throw MedioVideo::Falla(MedioVideo::Falla::Motivo::noEsArchivo);

    descriptor_.fd = ::open(nativa.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor_.fd < 0)
        throw fallaDeErrno(errno);
    // The path may have been replaced in between: what counts is what was opened.
    if (::fstat(descriptor_.fd, &datos) != 0 || !S_ISREG(datos.st_mode))
        throw MedioVideo::Falla(MedioVideo::Falla::Motivo::noEsArchivo);
    ::fcntl(descriptor_.fd, F_SETFL, ::fcntl(descriptor_.fd, F_GETFL) & ~O_NONBLOCK);

    auto* bufer = static_cast<unsigned char*>(av_malloc(tamanoBufer));
    if (!bufer)
        throw MedioVideo::Falla(MedioVideo::Falla::Motivo::ilegible, AVERROR(ENOMEM));
    io_.reset(avio_alloc_context(bufer, tamanoBufer, 0, reinterpret_cast<void*>(intptr_t(descriptor_.fd)), leer, nullptr, buscar));
    if (!io_) {
        av_free(bufer);
        throw MedioVideo::Falla(MedioVideo::Falla::Motivo::ilegible, AVERROR(ENOMEM));
    }
    AVFormatContext* formato = avformat_alloc_context();
    if (!formato)
        throw MedioVideo::Falla(MedioVideo::Falla::Motivo::ilegible, AVERROR(ENOMEM));
    formato->pb = io_.get();
    formato->flags |= AVFMT_FLAG_CUSTOM_IO;
    formato->io_open = rehusarApertura;

    // The name is given for the demuxers that go by the extension; the bytes come from `io_`.
    // On failure avformat_open_input frees the context itself.
    const int abierto = avformat_open_input(&formato, nativa.constData(), nullptr, nullptr);
    if (abierto < 0)
        throw fallaDeFfmpeg(abierto);
    formato_.reset(formato);

    // A text file may be taken for a terminal animation: no one means that by opening it here.
    if (std::strcmp(formato->iformat->name, "tty") == 0)
        throw MedioVideo::Falla(MedioVideo::Falla::Motivo::formatoDesconocido);
    const int informacion = avformat_find_stream_info(formato, nullptr);
    if (informacion < 0)
        throw fallaDeFfmpeg(informacion);

    indiceVideo_ = elegirVideo(formato);
    indiceAudio_ = std::max(-1, av_find_best_stream(formato, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0));
    if (indiceVideo_ < 0 && indiceAudio_ < 0)
        throw MedioVideo::Falla(MedioVideo::Falla::Motivo::formatoDesconocido);
}
