#pragma once

#include "creations/Creacion.h"
#include "creations/Nube.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

// The one store of creations: the records read from the creations root, kept on disk as one
// folder each, and kept in step with the cloud studio. Lives on the main thread; file work that
// could be slow (thumbnails, originals, downloads) runs on a worker thread, in order.
class Galeria : public QObject {
    Q_OBJECT
public:
    // A store over `raiz`; nothing is read until `cargar`.
    explicit Galeria(QString raiz, QObject* parent = nullptr);
    ~Galeria() override;

    // The shared store over the process's root, loaded on first use.
    static Galeria& compartida();
    // The creations root of this process: TAVRO_CREACIONES when it holds a folder, else
    // "Tavro Console/Creaciones" in the user's data folder. Worked out once.
    static QString raizDelProceso();
    // The root for a value of TAVRO_CREACIONES (absent or empty: the data folder's).
    static QString calcularRaiz(const std::optional<QString>& variable);
    // "Tavro Console" in the user's data folder: the console's own files live under it.
    static QString carpetaConsola();

    const QString& raiz() const { return raiz_; }
    QString carpeta(const QUuid& id) const;
    QString rutaMiniatura(const QUuid& id) const;

    // The creations of this computer, newest change first.
    const QList<Creacion>& creaciones() const { return creaciones_; }
    // Records known only from the cloud, rebuilt by each synchronisation.
    const QList<Creacion>& presentaciones() const { return presentaciones_; }
    // The failure of the last synchronisation whose cloud listing failed.
    const std::optional<QString>& fallaNube() const { return fallaNube_; }
    // Creations whose last save could not be written, with the reason in Spanish. They stay
    // listed from memory, through reloads, until a save writes them.
    const QHash<QUuid, QString>& sinGuardar() const { return sinGuardar_; }
    // Creations the cloud refused, with its reason; the others keep uploading. A later upload
    // of the creation that goes through clears its entry.
    const QHash<QUuid, QString>& fueraDeLaNube() const { return fueraDeLaNube_; }

    // Reads every record under the root, skipping what cannot be read.
    void cargar();
    // The same, with the reading done on the worker thread.
    QCoro::Task<> recargar();
    std::optional<Creacion> buscarCreacion(const QUuid& id) const;
    // The creation's record as its file holds it now (another console may have written it).
    std::optional<Creacion> leerDelDisco(const QUuid& id) const;
    // Stamps `cambiada`, writes creacion.json (and the thumbnail, on the worker) and lists it.
    // A record that cannot be written is listed all the same and entered in `sinGuardar`.
    void guardar(Creacion creacion, std::optional<QImage> miniatura = std::nullopt);
    // Copies an image creation's source into its folder as original.<ext>; the copy's path, or
    // nothing when the copy failed. An existing copy is kept.
    QCoro::Task<std::optional<QString>> importarOriginal(QString fuente, QUuid id);
    // The same, done before it returns: a creation made from another one's photo owns its copy
    // before the other can be deleted.
    // `comoArchivo` names the file when `fuente` is not its own name (an open file's descriptor).
    std::optional<QString> copiarOriginal(const QString& fuente, const QUuid& id, const QString& comoArchivo = {});
    // Removes the creation's folder and records, and its cloud item when it has one.
    // Takes the id by value: a caller may pass one that lives in the list this replaces.
    void borrar(QUuid id);
    // A creation listed here whose record another console removed from the disk: dropped from the
    // list, as that console deleted it (its files and cloud item were that one's to remove). True
    // when so; nothing is written for it then.
    bool borradaFuera(const QUuid& id);
    // Deleted by this console since it started (and not saved again).
    bool borradaAqui(const QUuid& id) const;
    // Renames and saves; a name of blanks only changes nothing.
    void renombrar(const QUuid& id, const QString& nombre);

    // Uploads the creation 4 s after the last call for it.
    void programarSubida(const QUuid& id);
    // Uploads the creation now. Never throws.
    QCoro::Task<> subir(QUuid id);
    // Stores the cloud fields of `creacion` into the record as it stands now.
    void anotarNube(const Creacion& creacion);
    // Uploads what never reached the cloud, then lists the cloud. Never throws.
    QCoro::Task<> sincronizar();
    // Makes a creation of this computer from a record known only from the cloud; nothing when it
    // cannot (a presentation, a failed download, a video whose files are not here). Never throws.
    QCoro::Task<std::optional<Creacion>> traerDeLaNube(Creacion creacion);
    // Why the last download of the cloud item could not be kept on this computer, in Spanish;
    // nothing when it was kept or failed for another reason.
    std::optional<QString> motivoSinTraer(qint64 nube) const
    {
        const auto it = sinTraer_.constFind(nube);
        return it == sinTraer_.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }

    // What the user reads when a save could not be written, and when the cloud refused a creation.
    static QString textoSinGuardar(const QString& nombre, const QString& motivo);
    static QString textoFueraDeLaNube(const QString& nombre, const QString& motivo);
    static QString textoSinTraer(const QString& nombre, const QString& motivo);

    static Creacion creacionDeNube(const Nube::Resumen& resumen);
    // 00000000-0000-0000-0000-<id padded to 12 digits>, or a fresh UUID when that is no UUID.
    static QUuid idDeNube(qint64 id);
    static std::optional<Creacion::Archivo> archivoDeNube(const QJsonValue& entrada);
    static QJsonObject archivoParaNube(const Creacion::Archivo& archivo);
    // The content type of an image file by its extension.
    static QString tipoDeImagen(const QString& ruta);

    // How long an upload waits after the last change; tests shorten it.
    void ponerDemoraSubida(std::chrono::milliseconds demora) { demora_ = demora; }
    // The clock that stamps `cambiada`; tests fix it.
    void ponerReloj(std::function<Instante()> reloj) { reloj_ = std::move(reloj); }
    // Waits for the file work queued so far.
    void esperarArchivos();

signals:
    void creacionesCambio();
    void presentacionesCambio();
    void fallaNubeCambio();
    void sinGuardarCambio();
    void fueraDeLaNubeCambio();
    // A save could not be written: the sentence for the user.
    void guardadoFallido(const QUuid& id, const QString& texto);
    // A thumbnail file was written.
    void miniaturaCambio(const QUuid& id);
    // An upload of the creation ended, however it ended.
    void subidaTerminada(const QUuid& id);
    // A download of the cloud item ended, however it ended.
    void descargaTerminada(qint64 nube);

private:
    void ponerCreaciones(QList<Creacion> lista);
    void ponerPresentaciones(QList<Creacion> lista);
    void ponerFallaNube(std::optional<QString> falla);
    void ponerSinGuardar(const QUuid& id, std::optional<QString> motivo);
    void ponerFueraDeLaNube(const QUuid& id, std::optional<QString> motivo);
    // The record as it stands: its file (another console may have saved it), unless this
    // console's last save of it is still unwritten; nothing when it is not listed.
    std::optional<Creacion> registroVigente(const QUuid& id) const;
    // Nothing when written, else the reason in Spanish.
    std::optional<QString> escribirRegistro(const Creacion& creacion) const;
    // The records read from disk, with the unsaved ones of memory in place of what the disk holds.
    QList<Creacion> conSinGuardar(QList<Creacion> leidas) const;
    QCoro::Task<> subirAhora(QUuid id);
    // Marks on disk that the creation's cloud item lacks its latest content.
    void marcarSubidaPendiente(const QUuid& id);
    // Tries again to write the records a failed write left in memory only.
    void escribirSinGuardar();
    std::optional<Creacion> buscarPorNube(qint64 nube) const;
    QCoro::Task<std::optional<Creacion>> traerAhora(Creacion c);
    QCoro::Task<std::optional<Creacion>> traerImagen(Creacion c, QJsonObject item, QJsonObject contenido);
    QCoro::Task<std::optional<Creacion>> traerVideo(Creacion c, QJsonObject item, QJsonObject contenido);
    void quitarDePresentaciones(qint64 nube);
    // The cloud item of a deleted creation goes; until its delete goes through it is kept in a
    // file of the root and tried again at each synchronisation.
    void olvidarEnLaNube(qint64 nube);
    QCoro::Task<> borrarEnLaNube(qint64 nube);
    // A listed item that a lost create made for a creation here: deleted when that creation holds
    // another item, left to its next upload when it holds none. True when it is not to be listed.
    QCoro::Task<bool> esGemela(Nube::Resumen r);
    void leerBorradas();
    // Writes the pending cloud deletes, with those another console on this root put in the file;
    // `hechos`, deletes done since, leave it.
    void escribirBorradas(const QSet<qint64>& hechos = {});
    // Whether the creation was deleted here (and not saved again); from any thread.
    bool borrada(const QUuid& id) const;
    void ponerLeidas(QList<Creacion> leidas);

    QString raiz_;
    QList<Creacion> creaciones_;
    QList<Creacion> presentaciones_;
    std::optional<QString> fallaNube_;
    QHash<QUuid, QString> sinGuardar_;
    QHash<QUuid, QString> fueraDeLaNube_;
    QSet<qint64> borradasEnLaNube_;  // cloud items of creations deleted here: never listed again
    QSet<qint64> pendientesNube_;    // those whose cloud delete has not gone through, kept on disk
    QHash<QUuid, quint64> subidas_;  // the current scheduled upload of each creation
    QSet<QUuid> subiendo_;          // creations with an upload under way
    QSet<qint64> trayendo_;         // cloud items being downloaded
    QSet<qint64> revisadasNube_;    // version-1 items looked at that no creation here made
    mutable QSet<QUuid> enDisco_;   // creations whose record was read from or written to the disk
    QHash<qint64, QString> sinTraer_;  // cloud items whose last download could not be written here
    bool borradasSinEscribir_ = false;  // the pending cloud deletes could not be written
    std::chrono::milliseconds demora_{4000};
    std::function<Instante()> reloj_;
    mutable QMutex escrituras_;     // guards `borradas_`, read by the file worker
    QSet<QUuid> borradas_;          // creations deleted here: the file worker writes nothing for them
    QThreadPool archivos_;          // one worker: file writes stay in order
};
