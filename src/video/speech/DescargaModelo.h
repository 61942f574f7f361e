#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <optional>

class QThread;

// Fetches the speech engine's multilingual `base` model into the models folder, once the user
// asked for it. One download at a time for the whole console: every editor shows the same one.
//
// The bytes go to "<name>.part" beside the model, on a thread of its own. A ".part" left by an
// earlier run is resumed with an HTTP range when the server allows it. The whole file's SHA-1 is
// checked before it is renamed to its name, never over a file already there (a model the user put
// there meanwhile wins). A failure or a cancel leaves a Spanish sentence in `falla` and at most the
// ".part", which the engine never takes for a model; a wrong checksum deletes it.
//
// Lives on the window's thread; `cambio` follows every change of what it shows.
class DescargaModelo : public QObject {
    Q_OBJECT
public:
    enum class Fase { quieta, descargando, comprobando, lista, fallida };

    // Where the model comes from and how it is checked.
    struct Origen {
        QUrl url;
        QByteArray sha1;  // hexadecimal, lower case
    };

    // The shared download, owned by the application object.
    static DescargaModelo& compartida();

    explicit DescargaModelo(QObject* padre = nullptr);
    ~DescargaModelo() override;

    // The model's file name in the folder.
    static QString nombreArchivo();
    // The fixed origin. The test seam: TAVRO_MODELO_VOZ_URL and TAVRO_MODELO_VOZ_SHA1 together,
    // read at each start, may name another, over https or plain http to this computer only.
    static Origen origen();
    // The fixed model's size as the user reads it ("148 MB").
    static QString tamanoModelo();
    // The button's text, with the model's size.
    static QString textoOferta();

    Fase fase() const { return fase_; }
    // 0 to 1 while downloading; none while the size is not known.
    std::optional<double> progreso() const { return progreso_; }
    // Why the last attempt ended without a model: the sentence for the user.
    const std::optional<QString>& falla() const { return falla_; }
    // The landed model, once `lista`.
    const QString& ruta() const { return ruta_; }

    // Starts fetching into `carpeta` (the engine's models folder when empty); nothing while one runs.
    void descargar(const QString& carpeta = {});
    // Stops the running download; its ".part" stays for the next attempt.
    void cancelar();

signals:
    void cambio();
    // The model is in place, checked.
    void lista(const QString& ruta);

private:
    class Trabajo;

    void alAvanzar(qint64 hechos, qint64 total);
    void alComprobar();
    void alTerminar(const QString& ruta, const std::optional<QString>& falla);
    void ponerFase(Fase fase);

    Fase fase_ = Fase::quieta;
    std::optional<double> progreso_;
    std::optional<QString> falla_;
    QString ruta_;
    QPointer<QThread> hilo_;
    Trabajo* trabajo_ = nullptr;  // lives on `hilo_` until it ends
    std::shared_ptr<std::atomic<bool>> cancelado_;
};
