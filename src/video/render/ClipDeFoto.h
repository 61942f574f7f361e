#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>

class ArchivoTemporal;

// A photo as a still clip: one ProRes 422 frame (10-bit 4:2:2, BT.709) in a QuickTime movie that
// lasts the asked length, so the photo is edited, previewed and exported like a video. The
// picture is upright, transparent areas white, its long side at most `ladoMaximoClip`, each side
// rounded down to an even number of pixels.
namespace ClipDeFoto {

inline constexpr int ladoMaximoClip = 8192;

// Why the clip could not be made; `mensaje` is the sentence for the user.
class Falla : public std::exception {
public:
    explicit Falla(QString mensaje);
    const QString& mensaje() const { return mensaje_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString mensaje_;
    QByteArray utf8_;
};

// Writes the clip of `imagen` lasting `segundos` to `destino`, on the calling thread (a worker's).
// Throws `Falla`: "No pude leer esa imagen.", "Esa imagen está vacía.", "No pude preparar la
// imagen.". A half-written file is left for the caller, who owns the path.
void escribir(const QString& imagen, const QString& destino, double segundos);

} // namespace ClipDeFoto

// The clip of `imagen` in the user's private temporary folder ("tavro-imagen-<UUID>.mov"),
// written on a worker. The file lives as long as the returned handle. Throws `ClipDeFoto::Falla`.
QCoro::Task<std::shared_ptr<ArchivoTemporal>> crearClipDeFoto(QString imagen, double segundos);
