#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>

// Writes the sound of a media file, decoded by the media core's reader, as AAC in an MP4
// container (.m4a). Used for the speech's temporary files and the sound export. Runs on the
// calling thread: call it from a worker.
class EscritorAudio {
public:
    struct Opciones {
        int frecuencia = 48000;
        int canales = 2;
        int bitrate = 192000;
    };

    // Why the sound could not be written; `mensaje` is the sentence for the user.
    class Falla : public std::exception {
    public:
        enum class Motivo {
            sinSonido,   // the file has no sound that can be decoded
            sinCodificador,
            escritura,   // the output could not be made or written
            cancelada,
        };
        explicit Falla(Motivo motivo, int codigo = 0);
        Motivo motivo() const { return motivo_; }
        const QString& mensaje() const { return mensaje_; }
        int codigo() const { return codigo_; }
        const char* what() const noexcept override { return utf8_.constData(); }

    private:
        Motivo motivo_;
        int codigo_;
        QString mensaje_;
        QByteArray utf8_;
    };

    // The sound of `origen` on its source clock from `desde` seconds, `largo` seconds of it (to
    // its end without), into `destino`. Throws `Falla`; a half-written file is left for the caller
    // to remove. `cancelar`, when given, is read between chunks.
    static void escribir(const QString& origen, const QString& destino, const Opciones& opciones, double desde = 0,
                         std::optional<double> largo = std::nullopt, const std::atomic<bool>* cancelar = nullptr);

    // The small file speech engines read: mono 16 kHz, all they listen to.
    static Opciones paraVoz() { return {16000, 1, 48000}; }

    // Tests hold a writer mid-file: `trasTrozo` runs on the writer's thread after each chunk with
    // the source's path. Set it while no writer runs; an empty function removes it.
    static void fijarTrasTrozo(std::function<void(const QString& origen)> trasTrozo);
};
