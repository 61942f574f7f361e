#pragma once

#include "video/analysis/Ffmpeg.h"
#include "video/analysis/Medio.h"

#include <QString>

// The failure to show for an FFmpeg (AVERROR) code met while opening or reading.
MedioVideo::Falla fallaDeFfmpeg(int codigo);

// A local media file opened for demuxing. Only regular files are opened, through our own read and
// seek calls on one descriptor: a pipe or a device would block the reader, and a path is never
// taken for a protocol URL. Nested opens (playlists, external references) are refused.
// Used by the media code's .cpp files only: its interface is FFmpeg's.
class EntradaMedio {
public:
    // Opens and reads the stream information; throws `MedioVideo::Falla`.
    explicit EntradaMedio(const QString& ruta);
    EntradaMedio(const EntradaMedio&) = delete;
    EntradaMedio& operator=(const EntradaMedio&) = delete;

    AVFormatContext* formato() const { return formato_.get(); }
    // The picture stream to show (a cover image of a song is not one), or -1.
    int indiceVideo() const { return indiceVideo_; }
    // The sound stream to play, or -1.
    int indiceAudio() const { return indiceAudio_; }

private:
    // Closes the file when the entry goes, after the demuxer and its reader (members go in reverse).
    class Descriptor {
    public:
        Descriptor() = default;
        ~Descriptor();
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        int fd = -1;
    };

    Descriptor descriptor_;
    ffmpeg::ContextoIO io_;
    ffmpeg::FormatoEntrada formato_;
    int indiceVideo_ = -1;
    int indiceAudio_ = -1;
};
