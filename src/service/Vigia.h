#pragma once

#include "service/Acceso.h"
#include "service/Registros.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class RelojServicio;
namespace API {
class FlujoCorrida;
}

// The console's one account session: the credentials, the user and the account's runs as the
// service last reported them, the run the user follows and its latest live detail. It refreshes
// the run list every 30 s and follows the chosen run's stream, reconnecting after 1, 2, 4 … 30 s.
// Main thread only. Every field has its own change signal, and `cambio()` follows any of them.
//
//   Vigia(padre, reloj)              starts reading the stored key and session; starts nothing
//                                    else. `restaurando()` holds until the read is done
//   iniciarSesion(credenciales)      after a sign-in: stores and uses them, starts the refresh
//   cerrarSesion()                   forgets everything now; signs out on the service behind
//   empezarRefresco()                (re)starts the refresh when signed in
//   elegir(eleccion)                 follows that run (nothing: the automatic choice)
//   registrarToken(token)            uploads the push token unless it is the registered one
//   detectarSinSenal()               the followed run has sent nothing for more than 75 s
//   comprobarEntrenamiento()         the account has training to show
class Vigia : public QObject {
    Q_OBJECT
public:
    enum class Conexion { conectando, enLinea, sinConexion };
    Q_ENUM(Conexion)

    explicit Vigia(QObject* padre = nullptr, RelojServicio* reloj = nullptr);
    ~Vigia() override;

    const std::optional<QString>& llave() const { return llave_; }
    const std::optional<QString>& sesion() const { return sesion_; }
    const std::optional<API::Yo>& yo() const { return yo_; }
    const QList<API::Corrida>& corridas() const { return corridas_; }
    const std::optional<API::Detalle>& detalle() const { return detalle_; }
    Conexion conexion() const { return conexion_; }
    const std::optional<API::Eleccion>& elegida() const { return elegida_; }
    // Whether a refresh task / a follow task is current.
    bool lista() const { return lista_.has_value(); }
    bool vivo() const { return vivo_.has_value(); }
    bool fijo() const { return fijo_; }
    void ponerFijo(bool fijo) { fijo_ = fijo; }
    const std::optional<QString>& tokenPush() const { return tokenPush_; }
    void ponerTokenPush(const std::optional<QString>& token);
    // The stored key and session are still being read from the keychain.
    bool restaurando() const { return restaurando_; }
    // Signed in: both the key and the web session are present.
    bool dentro() const { return llave_.has_value() && sesion_.has_value(); }

    void iniciarSesion(const API::Credenciales& credenciales);
    // `cuentaEliminada`: the account is gone on the service, and its keys with it; nothing is
    // sent and nothing said about the key.
    void cerrarSesion(bool cuentaEliminada = false);
    // «Salir»: the work still open passes its door first (it saves with the live session, keeps a
    // copy or asks); then the sign-out, unless the user chose to stay or the session is another by
    // then.
    void salir();
    // Deletes the current key on the service with the current session, before that session is
    // closed; throws the service's failure when the key may still work.
    QCoro::Task<> anularLlave();

    // A credential this computer opened that the service has not confirmed gone: a key, by its id,
    // with the web session of its own account (none once that session stopped working), or a web
    // session alone (no id), and that account's username. Kept in the keychain ("llavesPorAnular")
    // until the service confirms it, and tried again at every start, sign-in and sign-out; a key
    // only ever with its own account's session.
    struct PorAnular {
        std::optional<qint64> id;
        std::optional<QString> sesion;
        QString usuario;
        bool operator==(const PorAnular&) const = default;
    };
    const QList<PorAnular>& porAnular() const { return porAnular_; }
    // Whether a revocation is on its way to the service.
    bool anulando() const { return !anulando_.isEmpty(); }
    void empezarRefresco();
    void elegir(const std::optional<API::Eleccion>& eleccion);
    void registrarToken(const QString& token);
    bool detectarSinSenal() const;
    bool comprobarEntrenamiento() const;
    // The run the follow task listens to: the chosen one, else the first live run, else the first.
    std::optional<API::Eleccion> corridaASeguir() const;

    // The stored key id (keychain "llaveId"), when it is a decimal integer.
    static QCoro::Task<std::optional<qint64>> leerLlaveId();
    // The id of the key this computer holds.
    const std::optional<qint64>& llaveId() const { return llaveId_; }

signals:
    void llaveCambio();
    void sesionCambio();
    void yoCambio();
    void corridasCambio();
    void detalleCambio();
    void conexionCambio();
    void elegidaCambio();
    void tareasCambio();
    void tokenPushCambio();
    void cambio();
    // The stored credentials have been read (or a sign-in or sign-out made them moot).
    void restaurado();

private:
    QCoro::Task<> restaurar();
    void olvidarSesion();
    // Forgets the signed-in state in memory (shared by the sign-out and a key the service refused).
    void soltarTodo();
    // The key of the reads was refused (401): another console signed out, or the key was revoked.
    void llaveRechazada(QString llave);
    // A session this computer stops using: its key, or the session alone when it has no key id,
    // joins those to close.
    void apartar(std::optional<qint64> llaveId, std::optional<QString> sesion, QString usuario);
    // `alGuardar`: told whether the keychain now holds the list.
    void guardarPorAnular(std::function<void(bool)> alGuardar = {});
    // Deletes the stored session `sesion` and its key id, the means to revoke a key, unless a
    // sign-in has stored its own since round `ronda` began.
    void soltarMedios(quint64 ronda, std::optional<QString> sesion, std::function<void(bool)> alTerminar = {});
    // Stores a sign-in's credentials with their account. Credentials stored by another console of
    // this user and not this one's (`idAnterior`, `sesionAnterior`) join those to close first.
    void guardarCredenciales(const API::Credenciales& c, std::optional<qint64> idAnterior,
                             std::optional<QString> sesionAnterior);
    // The current session's username: as read with the current key, else as the keychain keeps it
    // with the session; empty when neither is known.
    QString usuarioActual() const;
    // The current session, when it belongs to `usuario`.
    std::optional<QString> sesionDe(const QString& usuario) const;
    QCoro::Task<API::Anulacion> intentarAnular(PorAnular entrada);
    // Tries every entry still to close but the one `salvo` names.
    QCoro::Task<> anularPendientes(QString salvo = {});
    QCoro::Task<> refrescar(quint64 tarea);
    QCoro::Task<> turnoRefresco(quint64 tarea);
    QCoro::Task<> cargarYo();
    QCoro::Task<> cargarCorridas();
    void seguirElegida();
    void abrirFlujo(quint64 tarea, API::Eleccion eleccion, QString llave);
    void soltarFlujo();
    QCoro::Task<> subirToken(QString token, QString llave, quint64 ronda);

    void ponerLlave(const std::optional<QString>& v);
    void ponerSesion(const std::optional<QString>& v);
    void ponerYo(const std::optional<API::Yo>& v);
    void ponerCorridas(const QList<API::Corrida>& v);
    void ponerDetalle(const std::optional<API::Detalle>& v);
    void ponerConexion(Conexion v);
    void ponerElegida(const std::optional<API::Eleccion>& v);
    void ponerLista(std::optional<quint64> v);
    void ponerVivo(std::optional<quint64> v);

    RelojServicio* reloj_;
    std::optional<QString> llave_;
    std::optional<QString> sesion_;
    std::optional<qint64> llaveId_;
    // The current key was deleted on the service before its session closed.
    bool llaveAnulada_ = false;
    QList<PorAnular> porAnular_;
    QSet<QString> anulando_;  // entries whose close is on its way
    // This run's keys by id: their revoke waits for the requests that carry them. Nothing sent
    // with a key of an earlier run is still on its way.
    QHash<qint64, QString> llavesDeId_;
    QSet<QString> hechas_;    // entries the service confirmed gone
    QSet<QString> dichas_;    // entries the user was told still work
    // The keychain holds the latest list of `porAnular_`.
    std::shared_ptr<bool> porAnularEnLlavero_ = std::make_shared<bool>(false);
    // Something of the current session was read from or saved in the keychain. Shared with the
    // store's answers, which come after the session may have ended.
    std::shared_ptr<bool> enLlavero_ = std::make_shared<bool>(false);
    std::optional<API::Yo> yo_;
    QList<API::Corrida> corridas_;
    std::optional<API::Detalle> detalle_;
    Conexion conexion_ = Conexion::conectando;
    std::optional<API::Eleccion> elegida_;
    std::optional<quint64> lista_;
    std::optional<quint64> vivo_;
    bool fijo_ = false;
    bool restaurando_ = true;
    bool refrescoPedido_ = false;  // a refresh asked for while restoring
    std::optional<QString> tokenPush_;

    quint64 siguienteTarea_ = 0;
    // Bumped at every sign-in and sign-out: answers for an earlier session are dropped.
    quint64 ronda_ = 0;
    // The round whose key read `yo_`.
    std::optional<quint64> yoDe_;
    // The account the keychain keeps with the current session.
    QString usuarioGuardado_;
    double espera_ = 1.0;
    bool sinRedDicho_ = false;
    API::FlujoCorrida* flujo_ = nullptr;
};
