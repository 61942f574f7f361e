#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class Preferencias;
class RelojTareas;

// The tabs of one main window: their order, the front tab, the tab bar switch, the open
// rename panel, where the tab buttons sit and the window's working overlay.
// Lives on the main thread; every setter compares before it notifies.
class Pestanero : public QObject {
    Q_OBJECT
public:
    class Pestana;
    using PestanaPtr = std::shared_ptr<Pestana>;

    // One place a tab can be sent to: its key and its label.
    struct Lugar {
        QString id;
        QString nombre;
        bool operator==(const Lugar&) const = default;
    };

    // The working overlay: a job runs, or it ended and the overlay opens away.
    enum class Portal { trabajando, abriendo };

    // One tab as it is kept between launches.
    struct Guardada {
        QString lugar;
        std::optional<QString> nombre;
        std::optional<QUuid> creacion;
        std::optional<qint64> presentacion;

        static Guardada desde(const Pestana& p);
        QJsonObject toJson() const;
        // Nothing when the value is not a saved tab (no "lugar", or a member of the wrong type).
        static std::optional<Guardada> fromJson(const QJsonValue& v);
        bool operator==(const Guardada&) const = default;
    };

    // A new model with one tab made from `inicial`; `reloj` steps the overlay (the real clock when null).
    explicit Pestanero(std::optional<QString> inicial, RelojTareas* reloj = nullptr, QObject* padre = nullptr);

    const QList<PestanaPtr>& pestanas() const { return pestanas_; }
    QUuid delante() const { return delante_; }
    bool conBarra() const { return conBarra_; }
    std::optional<QUuid> editando() const { return editando_; }
    const QHash<QUuid, QRectF>& marcos() const { return marcos_; }
    std::optional<Portal> portal() const { return portal_; }
    std::optional<QString> portalTexto() const { return portalTexto_; }
    QRectF ventana() const { return ventana_; }
    // Monotonic milliseconds of the overlay's last start.
    qint64 portalDesde() const { return portalDesde_; }
    // Whether the running overlay came in with an animation.
    bool portalAnimado() const { return portalAnimado_; }

    void ponerDelante(const QUuid& id);
    void ponerConBarra(bool v);
    // The spring (response, damping fraction) the panel comes or goes with on a change of
    // `editando`; none: at once. Without one, the panel's own closing spring.
    struct Muelle {
        double respuesta;
        double amortiguacion;
    };
    static constexpr Muelle kMuelleCerrarPanel{0.2, 1.0};
    // Another tab comes to the front: an open panel goes on this spring.
    static constexpr Muelle kMuelleDelante{0.25, 1.0};
    void ponerEditando(std::optional<QUuid> id) { ponerEditando(id, kMuelleCerrarPanel); }
    void ponerEditando(std::optional<QUuid> id, std::optional<Muelle> muelle);
    std::optional<Muelle> muelleEditando() const { return muelleEditando_; }
    void ponerMarco(const QUuid& id, const QRectF& marco);
    void ponerPortal(std::optional<Portal> p);
    void ponerPortalTexto(std::optional<QString> t);
    void ponerVentana(const QRectF& r);

    PestanaPtr pestana(const QUuid& id) const;
    PestanaPtr pestanaDelante() const;
    int indice(const QUuid& id) const;

    // Appends the tab at the right end and, unless told otherwise, brings it to the front.
    void agregar(PestanaPtr p, bool alFrente = true);
    // Closes the tab; the only tab is kept and the key window is asked to close instead.
    // The guard, when set, is asked first: false holds the close, and the tab goes only when
    // the guard calls the function it was given.
    void cerrar(const QUuid& id);
    using GuardiaCierre = std::function<bool(const QUuid& id, std::function<void()> seguir)>;
    void ponerGuardiaCierre(GuardiaCierre guardia) { guardiaCierre_ = std::move(guardia); }
    // Brings the tab at (desde + paso) to the front, wrapping at both ends.
    void moverDelante(int desde, int paso);

    // A screen starts a long job: the window's working overlay shows (refused while one shows).
    void empezarTrabajo(bool animado = true);
    // The job ended: the overlay stays at least 0.4 s in all, opens away for 0.7 s, then goes.
    void terminarTrabajo();

    // Saved tabs: the store (a separate suite when TAVRO_CREACIONES is present), save, load, restore.
    static Preferencias& defaultsPestanas();
    void guardar() const;
    struct Cargadas {
        QList<Guardada> guardadas;
        int delante = 0;
    };
    static std::optional<Cargadas> cargarPestanasGuardadas();
    void restaurar(const QList<Guardada>& guardadas, int delante);

signals:
    void pestanasCambio();
    void delanteCambio();
    void conBarraCambio();
    void editandoCambio();
    void marcosCambio();
    void portalCambio();
    void portalTextoCambio();
    void ventanaCambio();

private:
    void quitar(const QUuid& id);

    RelojTareas& reloj_;
    GuardiaCierre guardiaCierre_;
    QList<PestanaPtr> pestanas_;
    QUuid delante_;
    bool conBarra_ = true;
    std::optional<QUuid> editando_;
    std::optional<Muelle> muelleEditando_ = kMuelleCerrarPanel;
    QHash<QUuid, QRectF> marcos_;
    std::optional<Portal> portal_;
    std::optional<QString> portalTexto_;
    QRectF ventana_;
    qint64 portalDesde_ = 0;
    bool portalAnimado_ = true;
};

// One tab. Shared by reference between the model, the tab bar, the panel and the tab's content.
class Pestanero::Pestana : public QObject {
    Q_OBJECT
public:
    explicit Pestana(std::optional<QString> inicial = std::nullopt);
    static PestanaPtr crear(std::optional<QString> inicial = std::nullopt);

    QUuid id() const { return id_; }
    const std::optional<QString>& inicial() const { return inicial_; }
    QString titulo() const { return titulo_; }
    std::optional<QString> icono() const { return icono_; }
    std::optional<QString> nombrePropio() const { return nombrePropio_; }
    std::optional<QUuid> creacion() const { return creacion_; }
    std::optional<QUrl> archivoPendiente() const { return archivoPendiente_; }
    std::optional<qint64> presentacion() const { return presentacion_; }
    QString lugar() const { return lugar_; }
    const QList<Lugar>& lugares() const { return lugares_; }
    const std::function<void(const QString&)>& ir() const { return ir_; }

    // The name shown wherever the tab is named: the user's own name wins over the title.
    QString nombreVisible() const { return nombrePropio_.value_or(titulo_); }

    void ponerTitulo(const QString& v);
    void ponerIcono(std::optional<QString> v);
    void ponerNombrePropio(std::optional<QString> v);
    void ponerCreacion(std::optional<QUuid> v);
    void ponerArchivoPendiente(std::optional<QUrl> v);
    void ponerPresentacion(std::optional<qint64> v);
    void ponerLugar(const QString& v);
    void ponerLugares(const QList<Lugar>& v);
    void ponerIr(std::function<void(const QString&)> ir);

signals:
    void tituloCambio();
    void iconoCambio();
    void nombrePropioCambio();
    void creacionCambio();
    void archivoPendienteCambio();
    void presentacionCambio();
    void lugarCambio();
    void lugaresCambio();

private:
    const QUuid id_;
    const std::optional<QString> inicial_;
    QString titulo_ = QStringLiteral("Nueva pestaña");
    std::optional<QString> icono_;
    std::optional<QString> nombrePropio_;
    std::optional<QUuid> creacion_;
    std::optional<QUrl> archivoPendiente_;
    std::optional<qint64> presentacion_;
    QString lugar_;
    QList<Lugar> lugares_;
    std::function<void(const QString&)> ir_;
};
