#pragma once

#include "presentations/document/Paquete.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class RelojServicio;

// The copies on this computer of the cloud studio's presentations: one package folder per id,
// downloaded on opening, refreshed by a 4-second watcher while the presentation is open, and the
// way an edited document goes back to the cloud. Main thread only.
class MiCuenta : public QObject {
    Q_OBJECT
public:
    struct Abierta {
        qint64 id = 0;
        qint64 version = 0;
        friend bool operator==(const Abierta&, const Abierta&) = default;
    };

    // What a download brought into the package.
    struct Bajada {
        // The version the package now holds; nothing when no version came, or when its show.json
        // could not be written (the package keeps the one it had).
        std::optional<qint64> version;
        // The cloud's content came but this computer did not take it: the sentence that says so.
        std::optional<QString> sinSitio;
        // Pictures the cloud names that could not be brought (a failed download or write).
        int sinTraer = 0;
    };

    // The outcome of a cloud save.
    struct Guardado {
        enum class Caso { guardado, fallo, conflicto };
        Caso caso = Caso::guardado;
        qint64 version = 0; // guardado
        QString mensaje;    // fallo
    };

    explicit MiCuenta(RelojServicio* reloj = nullptr, QString carpeta = carpetaPresentaciones(), QObject* parent = nullptr);
    ~MiCuenta() override;

    static MiCuenta& compartida();
    // "Presentaciones" in the console's data folder. Not created until the first download.
    static QString carpetaPresentaciones();
    // <presentations folder>/<id>.tavroshow
    QString urlPaquete(qint64 id) const;

    const std::optional<Abierta>& abierta() const { return abierta_; }
    bool vigilando() const { return vigilando_; }

    // Downloads the presentation, marks it open, starts the watcher and reads the package.
    // Throws ErrorShow: `textoAbrirSinSitio` when the package could not be written here.
    QCoro::Task<Paquete> abrir(qint64 id);
    // An editor of `id` is made: the watcher runs until the last of its editors is closed.
    void tomar(qint64 id);
    // An editor of `id` is closed (its last save done): when it was the last one and `id` is the
    // open presentation, stops following it.
    void cerrar(qint64 id);
    // Never throws.
    QCoro::Task<Guardado> guardarEnNube(qint64 id, QJsonObject contenido, qint64 version);
    // Downloads again. A version is adopted for the open presentation only with its show.json
    // written. Never throws.
    QCoro::Task<Bajada> volverADescargar(qint64 id);

    static QString textoAbrirSinSitio();
    static QString textoSinSitio();
    static QString textoSinImagenes();

signals:
    void abiertaCambio();
    // A newer cloud version of `id` came but could not be written here: the package, and
    // `abierta`, keep the version they had, so the next save meets the conflict. The watcher says
    // it once per version; a reload every time.
    void sinPonerAlDia(qint64 id, const QString& texto);
    // Some pictures of the open presentation `id` could not be brought; the watcher fetches them
    // again at its turns. Said once per opening.
    void imagenesSinTraer(qint64 id, const QString& texto);
    // The pictures missing before are all here now: what shows them may draw them.
    void imagenesTraidas(qint64 id);

private:
    // `conocida`: the watcher's known version; the package is left as it is when the open
    // presentation's version moved meanwhile (a save of this computer landed: it is newer).
    QCoro::Task<Bajada> descargarPaquete(qint64 id, std::optional<qint64> conocida = std::nullopt);
    void vigilar();
    void dormir(quint64 vuelta);
    QCoro::Task<> mirar(quint64 vuelta);
    void alTraerImagenes(qint64 id, int sinTraer);
    void ponerAbierta(std::optional<Abierta> nueva);

    RelojServicio* reloj_;
    QString carpeta_;
    std::optional<Abierta> abierta_;
    quint64 vigia_ = 0; // bumped to cancel the running watcher
    std::optional<Abierta> sinSitioDicho_; // the version the watcher last could not write
    bool vigilando_ = false;
    bool faltanImagenes_ = false; // the open presentation lacks pictures its cloud copy names
    QHash<qint64, int> editores_; // editors made and not yet closed, by id
};

// Content types of the files a cloud presentation takes, by lower-case extension.
std::optional<QString> tipoDeRecurso(const QString& extension);
const QList<std::pair<QString, QString>>& tiposDeRecurso();

// Where a resource the service names by `ruta` may be written inside `carpeta`: a relative path
// of plain segments whose folder, links resolved, stays inside the package. Nothing for any
// other path, or for a target that is a link. With `crearCarpetas` missing folders are made on
// the way (each checked before the next); without it a missing folder gives nothing.
std::optional<QString> destinoEnPaquete(const QString& carpeta, const QString& ruta, bool crearCarpetas);
