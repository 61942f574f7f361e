#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

class QFileSystemWatcher;
class RelojServicio;

// The editable rules that match a typed request to one of the eighteen operations: each
// operation's shown name, its description for the assistant and the words that make it obvious,
// plus the two confidence thresholds. Kept in reglas.json in the video folder, which the user may
// edit by hand while the console runs: the file is watched and reloaded. Main thread only.
class ReglasVideo : public QObject {
    Q_OBJECT
public:
    struct Operacion {
        QString nombre;
        QString paraTavro;
        QStringList palabras;  // lowercase, in order; several are stems ("aceler")

        QJsonObject toJson() const;
        // Throws ErrorJson when a key is missing or has another type.
        static Operacion fromJson(const QJsonValue& valor, const QString& donde);
        bool operator==(const Operacion&) const = default;
    };

    struct Datos {
        qint64 version = 1;  // read and written, never interpreted
        double seguroOperacion = 0.45;
        double seguroParte = 0.35;
        // By raw operation name; names the console does not know are kept and written back.
        QMap<QString, Operacion> operaciones;

        // The factory rules, built once.
        static const Datos& fabrica();

        QJsonObject toJson() const;
        // Every key is required; throws ErrorJson for anything else, broken JSON included.
        static Datos fromJson(const QJsonValue& valor);
        static Datos decodificar(const QByteArray& bytes);
        // Pretty-printed, keys sorted at every level, "/" plain, UTF-8. Throws ErrorJson for a
        // threshold that is not a finite number.
        QByteArray codificar() const;
        bool operator==(const Datos&) const = default;
    };

    // Loads reglas.json (the factory rules when it cannot be read; an unreadable file is first
    // moved aside to reglas-ilegible.json), completes it with the factory, saves it and watches
    // it. Delayed steps run on `reloj`.
    explicit ReglasVideo(RelojServicio& reloj, QObject* parent = nullptr);
    ~ReglasVideo() override;

    // The one instance of the process, made on first use and never released.
    static ReglasVideo& compartida();

    // reglas.json in the video folder, and where an unreadable one is moved at start.
    static QString rutaArchivo();
    static QString rutaIlegible();

    const Datos& datos() const { return datos_; }
    // Puts changed rules in force (the monitor's thresholds, names and descriptions); saving is
    // the caller's call to `guardar`.
    void ponerDatos(Datos datos);
    std::optional<Operacion> buscarOperacion(const QString& nombre) const;

    // Writes `datos` to reglas.json atomically. A failure leaves `datos` as it is and is kept in
    // `fallaEscritura`. Starts watching when nothing was watched (the file was gone).
    void guardar();
    // (Re)starts watching reglas.json; when it does not exist nothing is watched until the next call.
    void vigilar();
    // Makes the word (lowercased, trimmed) one of `operacion`'s words and no other operation's.
    void agregarPalabra(const QString& palabra, const QString& operacion);
    // Removes the word exactly as given from `operacion`'s words.
    void quitarPalabra(const QString& palabra, const QString& operacion);
    // Back to the factory rules: user words, added operations and thresholds are lost.
    void restablecer();

    // The loaded rules with every factory operation present and every factory word in it
    // (missing ones appended in factory order); the rest as loaded.
    static Datos completarConFabrica(Datos datos);

    // The watch on reglas.json: none while the file is gone, watching nothing from a replacement
    // of the file to the re-arm.
    const QFileSystemWatcher* vigia() const { return vigia_.get(); }
    bool vigilando() const;
    // Why the last write of reglas.json (or moving an unreadable one aside) failed; none when it worked.
    const std::optional<QString>& fallaEscritura() const { return fallaEscritura_; }

signals:
    void datosCambio();
    void fallaEscrituraCambio();

private:
    void alCambiarArchivo();
    void cancelarVigia();
    void ponerFallaEscritura(std::optional<QString> falla);
    bool apartarIlegible();

    RelojServicio* reloj_;
    Datos datos_;
    std::unique_ptr<QFileSystemWatcher> vigia_;
    std::pair<quint64, quint64> identidad_{};  // device and inode of the watched file
    std::optional<QString> fallaEscritura_;
};
