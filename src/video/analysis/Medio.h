#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QTransform>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

// A video, sound or image file as it was probed: what the editor needs before decoding anything.
class MedioVideo {
public:
    // Why a file could not be opened; `mensaje` is the sentence for the user.
    class Falla : public std::exception {
    public:
        enum class Motivo {
            noEncontrado,        // no such file
            sinPermiso,          // the file exists but may not be read
            noEsArchivo,         // a folder, a device, a pipe: refused before opening
            formatoDesconocido,  // not a video, a sound or an image FFmpeg can read
            ilegible,            // anything else that went wrong while reading
        };

        explicit Falla(Motivo motivo, int codigo = 0);

        Motivo motivo() const { return motivo_; }
        const QString& mensaje() const { return mensaje_; }
        // The FFmpeg (AVERROR) or system error behind it, 0 when there was none; for logs only.
        int codigo() const { return codigo_; }
        const char* what() const noexcept override { return utf8_.constData(); }

        static QString mensajeDe(Motivo motivo);

    private:
        Motivo motivo_;
        int codigo_;
        QString mensaje_;
        QByteArray utf8_;
    };

    // How the video's samples are to be turned into RGB. The values are FFmpeg's AVColorSpace,
    // AVColorRange, AVColorPrimaries and AVColorTransferCharacteristic; 2 and 0 mean "not said".
    struct Color {
        int espacio = 2;
        int rango = 0;
        int primarios = 2;
        int transferencia = 2;
        bool rangoCompleto() const { return rango == 2; }
        friend bool operator==(const Color&, const Color&) = default;
    };

    QString ruta;
    // Seconds from the first sample to the end of the longest stream.
    double duracion = 0;
    // Frames a second, on average for a variable rate; 0 without video.
    double cuadrosPorSegundo = 0;
    // The frame's storage size with the sample aspect ratio applied; empty without video.
    QSize tamanoNatural;
    // Puts a frame of `tamanoNatural` upright, in pixels, origin at the top left, y downwards:
    // for a rotation of 90° clockwise (0, 0) goes to (height, 0).
    QTransform transformacionPreferida;
    // `tamanoNatural` after `transformacionPreferida`.
    QSize tamanoMostrado;
    bool tieneVideo = false;
    bool tieneAudio = false;
    Color color;
    // Set only for a file that holds less than it lists or claims (a copy or a recording cut
    // short): seconds from its start to where its picture stops, which may be before `duracion`
    // when the sound goes on.
    std::optional<double> finImagen;

    // Probes the file on a worker thread; throws `MedioVideo::Falla`. The window never waits on it.
    static QCoro::Task<MedioVideo> abrir(QString ruta);
    // The same, on the calling thread, for code that already runs on a worker.
    static MedioVideo sondear(const QString& ruta);
};
