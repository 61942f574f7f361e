#include "service/Vigia.h"

#include "platform/Preferencias.h"
#include "platform/PuertaSalida.h"
#include "platform/Red.h"
#include "service/API.h"
#include "service/Avisos.h"
#include "service/Dispositivo.h"
#include "service/FlujoCorrida.h"
#include "service/Llavero.h"
#include "service/RelojServicio.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

const QString claveToken = QStringLiteral("tokenPushRegistrado");

// What the desktop's secret store failed to do, told where the user looks.
void avisarLlavero(const QString& texto)
{
    Avisos::compartido().alLlegarEnPrimerPlano(texto, {});
}

// Every one of a sign-in's items must be kept for the sign-in to be; the notice comes once.
struct GuardadoSesion {
    int pendientes = 0;
    bool fallo = false;
    std::function<void()> alGuardar;  // each item the store kept
};

std::function<void(bool)> contarGuardado(const std::shared_ptr<GuardadoSesion>& guardado)
{
    ++guardado->pendientes;
    return [guardado](bool hecho) {
        guardado->fallo = guardado->fallo || !hecho;
        if (hecho && guardado->alGuardar)
            guardado->alGuardar();
        if (--guardado->pendientes == 0 && guardado->fallo)
            avisarLlavero(QStringLiteral("No se pudo guardar tu sesión en el llavero del escritorio: la próxima vez "
                                         "tendrás que volver a entrar."));
    };
}

// A key id as the keychain keeps it: decimal text, optionally signed.
std::optional<qint64> leerId(const std::optional<QString>& texto)
{
    static const QRegularExpression forma(QStringLiteral("^[+-]?[0-9]+$"));
    if (!texto || !forma.match(*texto).hasMatch())
        return std::nullopt;
    bool bien = false;
    const qint64 valor = texto->toLongLong(&bien);
    return bien ? std::optional<qint64>(valor) : std::nullopt;
}

// Ends on the service a web session that has no key to revoke; never waited for.
void cerrarWebAparte(std::optional<QString> sesion)
{
    if (!sesion)
        return;
    [](std::optional<QString> sesion) -> QCoro::Task<> { co_await API::salir(std::nullopt, sesion); }(sesion);
}

const QString cuentaPorAnular = QStringLiteral("llavesPorAnular");

QString textoPorAnular(const QList<Vigia::PorAnular>& lista)
{
    QJsonArray arreglo;
    for (const Vigia::PorAnular& p : lista) {
        QJsonObject o{{QStringLiteral("id"), QString::number(p.id)}, {QStringLiteral("usuario"), p.usuario}};
        if (p.sesion)
            o.insert(QStringLiteral("sesion"), *p.sesion);
        arreglo.append(o);
    }
    return QString::fromUtf8(QJsonDocument(arreglo).toJson(QJsonDocument::Compact));
}

QList<Vigia::PorAnular> leerPorAnular(const std::optional<QString>& texto)
{
    QList<Vigia::PorAnular> lista;
    if (!texto)
        return lista;
    for (const QJsonValue& v : QJsonDocument::fromJson(texto->toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        const std::optional<qint64> id = leerId(o.value(QLatin1String("id")).toString());
        if (!id)
            continue;
        Vigia::PorAnular p;
        p.id = *id;
        if (o.value(QLatin1String("sesion")).isString())
            p.sesion = o.value(QLatin1String("sesion")).toString();
        p.usuario = o.value(QLatin1String("usuario")).toString();
        lista.append(p);
    }
    return lista;
}

// Adds what `nuevas` holds and `lista` does not, by id.
bool unir(QList<Vigia::PorAnular>& lista, const QList<Vigia::PorAnular>& nuevas)
{
    bool cambio = false;
    for (const Vigia::PorAnular& p : nuevas) {
        if (std::any_of(lista.begin(), lista.end(), [&p](const Vigia::PorAnular& q) { return q.id == p.id; }))
            continue;
        lista.append(p);
        cambio = true;
    }
    return cambio;
}

// A read refused because its key no longer works.
bool rechazoDeLlave(const std::exception_ptr& falla)
{
    if (!falla)
        return false;
    try {
        std::rethrow_exception(falla);
    } catch (const API::Falla& f) {
        return f.estado == 401;
    } catch (...) {
    }
    return false;
}

std::optional<QString> tokenRegistrado()
{
    if (!Preferencias::compartidas().contiene(claveToken))
        return std::nullopt;
    return Preferencias::compartidas().texto(claveToken);
}

} // namespace

Vigia::Vigia(QObject* padre, RelojServicio* reloj) : QObject(padre), reloj_(reloj ? reloj : &RelojServicio::sistema())
{
    API::ponerSesionWeb(std::nullopt);
    API::ponerAlExpirar([yo = QPointer<Vigia>(this)] {
        if (yo)
            yo->olvidarSesion();
    });
    restaurar();
}

QCoro::Task<> Vigia::restaurar()
{
    QPointer<Vigia> yo(this);
    const quint64 ronda = ronda_;
    // Deletes left undone by an earlier run are done first: those items read as absent.
    auto lectura = leerLlaveros({QStringLiteral("llave"), QStringLiteral("sesion"), QStringLiteral("llaveId"), cuentaPorAnular});
    const QList<LecturaLlavero> leidas = co_await std::move(lectura);
    if (!yo)
        co_return;
    std::optional<QString> llave = leidas.at(0).valor;
    std::optional<QString> sesion = leidas.at(1).valor;
    const bool estaba = restaurando_;
    restaurando_ = false;
    if (ronda == ronda_ && (leidas.at(0).fallo || leidas.at(1).fallo))
        avisarLlavero(QStringLiteral("No se pudo leer tu sesión del llavero del escritorio: tendrás que volver a entrar."));
    // Keys promised revoked by an earlier run, beside those promised meanwhile.
    const QList<PorAnular> guardadas = leerPorAnular(leidas.at(3).valor);
    QList<PorAnular> todas = guardadas;
    const bool masEnMemoria = unir(todas, porAnular_);
    porAnular_ = todas;
    *porAnularEnLlavero_ = !masEnMemoria;
    if (masEnMemoria)
        guardarPorAnular();
    if (ronda == ronda_ && sesion && !llave && !leidas.at(0).fallo) {
        // A session and key id without their key: a sign-out that did not finish. The key is
        // revoked with them, and they go once the list of keys to revoke holds them.
        if (const std::optional<qint64> id = leerId(leidas.at(2).valor)) {
            unir(porAnular_, {PorAnular{*id, sesion, QString()}});
            guardarPorAnular([yo, ronda](bool hecho) {
                if (hecho && yo)
                    yo->soltarMedios(ronda);
            });
        } else {
            cerrarWebAparte(sesion);
            soltarMedios(ronda);
        }
        sesion.reset();
    }
    // A sign-in or sign-out made meanwhile holds newer credentials than the stored ones.
    if (ronda == ronda_) {
        *enLlavero_ = llave || sesion || leidas.at(2).valor;
        // An id without a session is an earlier version's leftover: no session of its own account
        // is left to delete it with.
        llaveId_ = sesion ? leerId(leidas.at(2).valor) : std::nullopt;
        // A key without a session starts signed out; the stored key stays where it is.
        if (!sesion)
            llave.reset();
        API::ponerSesionWeb(sesion);
        ponerSesion(sesion);
        ponerLlave(llave);
    } else if (sesion && sesion != API::sesionWeb()) {
        // Read after a sign-in or sign-out went ahead without it: nothing will use it again. Whose
        // it is is unknown: only its own session may revoke its key.
        apartar(leerId(leidas.at(2).valor), sesion, QString());
    }
    emit cambio();
    if (estaba)
        emit restaurado();
    if (std::exchange(refrescoPedido_, false))
        empezarRefresco();
    anularPendientes();
    // A key kept after its session expired: revoked once a session of its account is at hand.
    if (ronda == ronda_ && !sesion && leidas.at(0).valor) {
        if (const std::optional<qint64> id = leerId(leidas.at(2).valor)) {
            try {
                auto lectura = API::leerYo(*leidas.at(0).valor);
                const API::Yo suyo = co_await std::move(lectura);
                if (yo && suyo.username)
                    yo->apartar(id, std::nullopt, *suyo.username);
            } catch (...) {
                // Refused: it no longer works. Unread: tried again at the next start.
            }
        }
    }
}

Vigia::~Vigia() { soltarFlujo(); }

void Vigia::ponerTokenPush(const std::optional<QString>& token)
{
    if (tokenPush_ == token)
        return;
    tokenPush_ = token;
    emit tokenPushCambio();
    emit cambio();
}

QCoro::Task<std::optional<qint64>> Vigia::leerLlaveId()
{
    auto lectura = leerLlavero(QStringLiteral("llaveId"));
    const auto texto = co_await std::move(lectura);
    co_return leerId(texto);
}

void Vigia::guardarPorAnular(std::function<void(bool)> alGuardar)
{
    // The store answers in order: the latest save is what it holds. Another console of this user
    // may have added keys of its own since this one read the list: they stay.
    porAnularEnLlavero_ = std::make_shared<bool>(false);
    const auto cambio = [nuestras = porAnular_, anuladas = anuladas_](const LecturaLlavero& leida) -> std::optional<QString> {
        QList<PorAnular> todas = nuestras;
        QList<PorAnular> ajenas = leerPorAnular(leida.valor);
        ajenas.removeIf([&anuladas](const PorAnular& p) { return anuladas.contains(p.id); });
        unir(todas, ajenas);
        if (todas.isEmpty())
            return std::nullopt;
        return textoPorAnular(todas);
    };
    cambiarLlavero(cuentaPorAnular, cambio, [guardado = porAnularEnLlavero_, alGuardar](bool hecho) {
        *guardado = hecho;
        if (alGuardar)
            alGuardar(hecho);
    });
}

void Vigia::soltarMedios(quint64 ronda, std::function<void(bool)> alTerminar)
{
    if (ronda_ != ronda)
        return;
    borrarLlavero(QStringLiteral("sesion"), alTerminar);
    borrarLlavero(QStringLiteral("llaveId"), alTerminar);
}

QString Vigia::usuarioActual() const
{
    return yoDe_ == ronda_ && yo_ && yo_->username ? *yo_->username : QString();
}

void Vigia::apartar(std::optional<qint64> llaveId, std::optional<QString> sesion, QString usuario)
{
    if (!llaveId) {
        cerrarWebAparte(sesion);
        return;
    }
    if (unir(porAnular_, {PorAnular{*llaveId, sesion, usuario}}))
        guardarPorAnular();
    anularPendientes();
}

QCoro::Task<API::Anulacion> Vigia::intentarAnular(PorAnular entrada)
{
    std::optional<QString> sesion = entrada.sesion;
    const bool propia = sesion.has_value();
    // Without its own session, only a session of the same account may delete it: the user as
    // read with the current key.
    if (!sesion && dentro() && yoDe_ == ronda_ && yo_ && yo_->username && !entrada.usuario.isEmpty()
        && *yo_->username == entrada.usuario)
        sesion = sesion_;
    if (!sesion || anulando_.contains(entrada.id))
        co_return API::Anulacion::sinSesion;
    QPointer<Vigia> yo(this);
    anulando_.insert(entrada.id);
    auto anulacion = API::anularLlave(entrada.id, *sesion);
    const API::Anulacion resultado = co_await std::move(anulacion);
    // Gone with the console: the keychain keeps it for the next start.
    if (!yo)
        co_return resultado;
    anulando_.remove(entrada.id);
    const auto it = std::find_if(yo->porAnular_.begin(), yo->porAnular_.end(),
                                 [&entrada](const PorAnular& p) { return p.id == entrada.id; });
    if (it == yo->porAnular_.end())
        co_return resultado;
    if (resultado == API::Anulacion::anulada) {
        yo->anuladas_.insert(entrada.id);
        yo->porAnular_.erase(it);
        yo->guardarPorAnular();
        // Its own session has done its work (a borrowed one is the user's).
        if (propia) {
            auto salida = API::salir(std::nullopt, sesion);
            co_await std::move(salida);
        }
    } else if (resultado == API::Anulacion::sinSesion && propia && it->sesion == entrada.sesion) {
        it->sesion.reset();
        yo->guardarPorAnular();
    }
    co_return resultado;
}

QCoro::Task<> Vigia::anularPendientes(std::optional<qint64> salvo)
{
    QPointer<Vigia> yo(this);
    bool sigue = false;
    for (const PorAnular& entrada : QList<PorAnular>(porAnular_)) {
        if (anulando_.contains(entrada.id) || entrada.id == salvo)
            continue;
        auto intento = intentarAnular(entrada);
        const API::Anulacion resultado = co_await std::move(intento);
        if (!yo)
            co_return;
        // Said only when the service answered: without a network nothing was tried.
        sigue = sigue || resultado == API::Anulacion::fallo;
    }
    if (sigue)
        avisarLlavero(QStringLiteral("Una llave de un acceso anterior en este equipo sigue valiendo: lo intentaremos "
                                     "de nuevo."));
}

QCoro::Task<> Vigia::anularLlave()
{
    if (!llaveId_ || !sesion_)
        co_return;
    QPointer<Vigia> yo(this);
    const qint64 id = *llaveId_;
    auto anulacion = API::anularLlave(id, *sesion_);
    const API::Anulacion resultado = co_await std::move(anulacion);
    if (resultado != API::Anulacion::anulada)
        throw API::Falla(QStringLiteral("No se pudo cerrar tu sesión en Tavro: inténtalo de nuevo."));
    if (!yo || yo->llaveId_ != id)
        co_return;
    // Gone on the service: nothing more goes out with it.
    if (yo->llave_)
        API::terminarLlave(*yo->llave_);
    yo->llaveId_.reset();
    yo->llaveAnulada_ = true;
    borrarLlavero(QStringLiteral("llaveId"));
}

void Vigia::olvidarSesion()
{
    if (!sesion_)
        return;
    borrarLlavero(QStringLiteral("sesion"));
    API::ponerSesionWeb(std::nullopt);
    ponerSesion(std::nullopt);
}

void Vigia::iniciarSesion(const API::Credenciales& c)
{
    // Whose the session being replaced is, read before this sign-in's round begins.
    const QString usuario = usuarioActual();
    ++ronda_;
    const bool estaba = std::exchange(restaurando_, false);
    // A stored session put in place while this sign-in was on its way is replaced: it ends.
    if (sesion_ && *sesion_ != c.sesion)
        apartar(llaveId_ != c.llaveId ? llaveId_ : std::nullopt, sesion_, usuario);
    // A key whose session expired: only a session of its own account may revoke it.
    else if (!sesion_ && llaveId_ && llaveId_ != c.llaveId)
        apartar(llaveId_, std::nullopt, usuario);
    llaveId_ = c.llaveId;
    llaveAnulada_ = false;
    // The session holds for this run whether or not the store keeps it.
    const auto guardado = std::make_shared<GuardadoSesion>();
    enLlavero_ = std::make_shared<bool>(false);
    guardado->alGuardar = [enLlavero = enLlavero_] { *enLlavero = true; };
    guardarLlavero(c.llave, QStringLiteral("llave"), contarGuardado(guardado));
    guardarLlavero(c.sesion, QStringLiteral("sesion"), contarGuardado(guardado));
    if (c.llaveId)
        guardarLlavero(QString::number(*c.llaveId), QStringLiteral("llaveId"), contarGuardado(guardado));
    else
        borrarLlavero(QStringLiteral("llaveId"), contarGuardado(guardado));
    API::ponerSesionWeb(c.sesion);
    ponerSesion(c.sesion);
    const bool otraLlave = llave_ != c.llave;
    ponerLlave(c.llave);
    // A new key needs a new device registration.
    if (otraLlave)
        Preferencias::compartidas().quitar(claveToken);
    empezarRefresco();
    Avisos::compartido().pedirPermiso();
    if (tokenPush_)
        registrarToken(*tokenPush_);
    if (estaba)
        emit restaurado();
    anularPendientes();
}

void Vigia::soltarTodo()
{
    // Answers still on their way belong to the session that ends here.
    ++ronda_;
    const bool estaba = std::exchange(restaurando_, false);
    refrescoPedido_ = false;
    llaveId_.reset();
    llaveAnulada_ = false;
    ponerLista(std::nullopt);
    soltarFlujo();
    ponerVivo(std::nullopt);

    // Nothing of this console is sent with the key from here on, whatever screen holds a copy.
    if (llave_)
        API::terminarLlave(*llave_);
    ponerLlave(std::nullopt);
    ponerSesion(std::nullopt);
    ponerYo(std::nullopt);
    ponerCorridas({});
    ponerDetalle(std::nullopt);
    elegir(std::nullopt);
    if (estaba)
        emit restaurado();
}

void Vigia::salir()
{
    const std::optional<QString> llave = llave_;
    QPointer<Vigia> yo(this);
    PuertaSalida::pasar([yo, llave](bool sigue) {
        if (sigue && yo && yo->llave_ == llave)
            yo->cerrarSesion();
    });
}

void Vigia::cerrarSesion(bool cuentaEliminada)
{
    const std::optional<QString> llave = llave_;
    // The id held with the key: the keychain may not answer, and the key must go all the same.
    const std::optional<qint64> llaveId = llaveId_;
    const bool yaAnulada = llaveAnulada_;
    const std::optional<QString> token = tokenRegistrado();
    // The session the service is asked to close is the one held now; a sign-in made while the
    // sign-out runs keeps its own.
    const std::optional<QString> sesion = API::sesionWeb();
    const QString usuario = usuarioActual();

    if (cuentaEliminada) {
        // The account's keys went with it.
        porAnular_.removeIf([this, &usuario](const PorAnular& p) {
            const bool suya = !usuario.isEmpty() && p.usuario == usuario;
            if (suya)
                anuladas_.insert(p.id);
            return suya;
        });
        guardarPorAnular();
    }
    // A key still to revoke keeps its session and id in the keychain until the list of keys to
    // revoke holds them, or the key is gone: a console that quits, or a keychain that fails,
    // meanwhile leaves them for the next start, which revokes the key with them.
    const bool porRevocar = llaveId && !yaAnulada && !cuentaEliminada;
    const auto mediosSueltos = std::make_shared<bool>(!porRevocar);
    if (porRevocar)
        unir(porAnular_, {PorAnular{*llaveId, sesion, usuario}});

    // What the keychain could not delete is deleted when it answers, at the latest before the
    // next start reads it; said only when there was something to delete.
    // The store answers in order: the sign-in's saves have been answered when these deletes are.
    const std::shared_ptr<bool> guardada = std::exchange(enLlavero_, std::make_shared<bool>(false));
    const auto borrado = std::make_shared<bool>(false);
    const auto contarBorrado = [borrado, guardada](bool hecho) {
        if (hecho || !*guardada || std::exchange(*borrado, true))
            return;
        if (Preferencias::compartidas().fallo())
            avisarLlavero(QStringLiteral("No se pudo borrar tu sesión del llavero del escritorio: puede que siga ahí la "
                                         "próxima vez."));
        else
            avisarLlavero(QStringLiteral("No se pudo borrar tu sesión del llavero del escritorio: se borrará en cuanto "
                                         "responda."));
    };
    borrarLlavero(QStringLiteral("llave"), contarBorrado);
    Preferencias::compartidas().quitar(claveToken);

    soltarTodo();
    const quint64 ronda = ronda_;
    QPointer<Vigia> yo(this);
    const auto soltar = [yo, ronda, mediosSueltos, contarBorrado] {
        if (std::exchange(*mediosSueltos, true))
            return;
        if (yo)
            yo->soltarMedios(ronda, contarBorrado);
        else {
            borrarLlavero(QStringLiteral("sesion"), contarBorrado);
            borrarLlavero(QStringLiteral("llaveId"), contarBorrado);
        }
    };
    if (!porRevocar) {
        borrarLlavero(QStringLiteral("sesion"), contarBorrado);
        borrarLlavero(QStringLiteral("llaveId"), contarBorrado);
    } else {
        guardarPorAnular([soltar](bool hecho) {
            if (hecho)
                soltar();
        });
    }
    const std::shared_ptr<bool> listaGuardada = porAnularEnLlavero_;

    [](QPointer<Vigia> yo, std::optional<QString> llave, std::optional<qint64> llaveId, bool yaAnulada,
       bool cuentaEliminada, std::optional<QString> token, std::optional<QString> sesion, QString usuario,
       std::shared_ptr<bool> listaGuardada, std::function<void()> soltar) -> QCoro::Task<> {
        if (llave && token && !cuentaEliminada)
            co_await API::borrarDispositivo(*token, *llave);
        bool anulada = yaAnulada || cuentaEliminada;
        if (cuentaEliminada) {
            // Its session ended with the account: nothing to send.
        } else if (llaveId) {
            // Without the console (it quit) the session stays open: the next start revokes the
            // key with it.
            if (yo) {
                auto intento = yo->intentarAnular(PorAnular{*llaveId, sesion, usuario});
                anulada = co_await std::move(intento) == API::Anulacion::anulada;
            }
            // Gone: nothing is left to revoke with them.
            if (anulada)
                soltar();
        } else if (sesion) {
            co_await API::salir(std::nullopt, sesion);
        }
        if (API::sesionWeb() == sesion)
            API::ponerSesionWeb(std::nullopt);
        // Keys left from earlier sessions are tried again too; this one at the next start or sign-in.
        if (yo && !cuentaEliminada)
            yo->anularPendientes(llaveId);
        if (!llave || anulada)
            co_return;
        // Only an id the keychain keeps is sure to be revoked after this run.
        if (llaveId && *listaGuardada)
            avisarLlavero(QStringLiteral("No se pudo cerrar tu sesión en Tavro: la llave de este equipo sigue valiendo "
                                         "hasta que vuelvas a entrar."));
        else
            avisarLlavero(QStringLiteral("No se pudo cerrar tu sesión en Tavro: la llave de este equipo sigue valiendo."));
    }(this, llave, llaveId, yaAnulada, cuentaEliminada, token, sesion, usuario, listaGuardada, soltar);
}

void Vigia::llaveRechazada(QString llave)
{
    if (llave_ != llave)
        return;
    const std::optional<QString> sesion = API::sesionWeb();
    soltarTodo();
    // The key no longer works: its items go, unless another console has put others there since.
    [](QString llave, std::optional<QString> sesion) -> QCoro::Task<> {
        auto lectura = leerLlavero(QStringLiteral("llave"));
        if (co_await std::move(lectura) == std::optional(llave)) {
            borrarLlavero(QStringLiteral("llave"));
            borrarLlavero(QStringLiteral("sesion"));
            borrarLlavero(QStringLiteral("llaveId"));
        }
        if (sesion)
            co_await API::salir(std::nullopt, sesion);
        if (API::sesionWeb() == sesion)
            API::ponerSesionWeb(std::nullopt);
    }(llave, sesion);
}

void Vigia::empezarRefresco()
{
    if (restaurando_) {
        refrescoPedido_ = true;
        return;
    }
    if (!llave_ || fijo_)
        return;
    const quint64 tarea = ++siguienteTarea_;
    ponerLista(tarea);
    refrescar(tarea);
}

QCoro::Task<> Vigia::refrescar(quint64 tarea)
{
    QPointer<Vigia> yo(this);
    co_await cargarYo();
    if (!yo || lista_ != tarea)
        co_return;
    co_await turnoRefresco(tarea);
}

QCoro::Task<> Vigia::turnoRefresco(quint64 tarea)
{
    QPointer<Vigia> yo(this);
    co_await cargarCorridas();
    if (!yo || lista_ != tarea)
        co_return;
    reloj_->programar(std::chrono::seconds(30), this, [this, tarea] {
        if (lista_ == tarea)
            turnoRefresco(tarea);
    });
}

QCoro::Task<> Vigia::cargarYo()
{
    if (!llave_)
        co_return;
    QPointer<Vigia> yo(this);
    const quint64 ronda = ronda_;
    const QString llave = *llave_;
    try {
        const API::Yo leido = co_await API::leerYo(llave);
        if (yo && ronda_ == ronda) {
            ponerYo(leido);
            yoDe_ = ronda;
            // A key left without its own session waits for its account to sign in again.
            if (std::any_of(porAnular_.begin(), porAnular_.end(), [](const PorAnular& p) { return !p.sesion; }))
                anularPendientes();
        }
    } catch (const API::Falla& falla) {
        if (falla.estado == 401 && yo && ronda_ == ronda)
            llaveRechazada(llave);
    } catch (...) {
        // The user is read again at the next refresh.
    }
}

QCoro::Task<> Vigia::cargarCorridas()
{
    if (!llave_)
        co_return;
    QPointer<Vigia> yo(this);
    const quint64 ronda = ronda_;
    const QString llave = *llave_;
    QList<API::Corrida> leidas;
    bool bien = true;
    bool rechazada = false;
    try {
        leidas = co_await API::leerCorridas(llave);
    } catch (const API::Falla& falla) {
        bien = false;
        rechazada = falla.estado == 401;
    } catch (...) {
        bien = false;
    }
    if (!yo || ronda_ != ronda)
        co_return;
    if (rechazada) {
        llaveRechazada(llave);
        co_return;
    }
    if (!bien) {
        if (!detalle_)
            ponerConexion(Conexion::sinConexion);
        co_return;
    }
    ponerCorridas(leidas);
    if (!yo_) {
        co_await cargarYo();
        if (!yo || ronda_ != ronda)
            co_return;
    }
    if (!vivo_)
        ponerConexion(Conexion::enLinea);
    if (!vivo_) {
        seguirElegida();
    } else if (!elegida_) {
        std::optional<API::Eleccion> mostrada;
        if (detalle_)
            mostrada = API::Eleccion{detalle_->nombre, detalle_->dueno ? detalle_->dueno->username : std::nullopt};
        // A run that has become live takes over the automatic choice.
        if (corridaASeguir() != mostrada)
            seguirElegida();
    }
}

std::optional<API::Eleccion> Vigia::corridaASeguir() const
{
    if (elegida_)
        return elegida_;
    if (corridas_.isEmpty())
        return std::nullopt;
    const auto viva = std::find_if(corridas_.begin(), corridas_.end(), [](const API::Corrida& c) { return c.live; });
    const API::Corrida& corrida = viva != corridas_.end() ? *viva : corridas_.first();
    return API::Eleccion{corrida.name, corrida.owner ? corrida.owner->username : std::nullopt};
}

void Vigia::elegir(const std::optional<API::Eleccion>& eleccion)
{
    if (elegida_ == eleccion)
        return;
    ponerElegida(eleccion);
    seguirElegida();
}

void Vigia::soltarFlujo()
{
    if (!flujo_)
        return;
    // It may be the stream whose signal is being handled: it goes from the event loop.
    flujo_->disconnect(this);
    flujo_->deleteLater();
    flujo_ = nullptr;
}

void Vigia::seguirElegida()
{
    soltarFlujo();
    const auto eleccion = corridaASeguir();
    if (llave_ && eleccion) {
        const quint64 tarea = ++siguienteTarea_;
        ponerVivo(tarea);
        espera_ = 1.0;
        abrirFlujo(tarea, *eleccion, *llave_);
    } else {
        ponerVivo(std::nullopt);
    }
}

void Vigia::abrirFlujo(quint64 tarea, API::Eleccion eleccion, QString llave)
{
    soltarFlujo();
    flujo_ = new API::FlujoCorrida(eleccion.nombre, eleccion.dueno, llave);
    connect(flujo_, &API::FlujoCorrida::llego, this, [this, tarea](const API::Detalle& detalle) {
        if (vivo_ != tarea)
            return;
        ponerDetalle(detalle);
        ponerConexion(Conexion::enLinea);
        espera_ = 1.0;
    });
    connect(flujo_, &API::FlujoCorrida::termino, this, [this, tarea, eleccion, llave] {
        if (vivo_ != tarea)
            return;
        // The key refused here is refused everywhere: the session ends as at the other reads.
        if (flujo_ && rechazoDeLlave(flujo_->falla())) {
            soltarFlujo();
            llaveRechazada(llave);
            return;
        }
        if (flujo_ && flujo_->falla())
            ponerConexion(Conexion::sinConexion);
        soltarFlujo();
        // Without the network module no reconnection can work: say why once and stop.
        if (const std::optional<QString> razon = Red::sinModulo()) {
            if (!std::exchange(sinRedDicho_, true))
                Avisos::compartido().alLlegarEnPrimerPlano(*razon, {});
            return;
        }
        reloj_->programar(std::chrono::milliseconds(qRound64(espera_ * 1000)), this, [this, tarea, eleccion, llave] {
            if (vivo_ != tarea)
                return;
            espera_ = std::min(2 * espera_, 30.0);
            abrirFlujo(tarea, eleccion, llave);
        });
    });
}

void Vigia::registrarToken(const QString& token)
{
    if (!llave_)
        return;
    if (tokenRegistrado() == token)
        return;
    subirToken(token, *llave_, ronda_);
}

QCoro::Task<> Vigia::subirToken(QString token, QString llave, quint64 ronda)
{
    QPointer<Vigia> yo(this);
    try {
        co_await API::registrarDispositivo(token, llave);
    } catch (...) {
        // Tried again at the next sign-in or token delivery.
        co_return;
    }
    if (yo && ronda_ == ronda)
        Preferencias::compartidas().poner(claveToken, token);
}

bool Vigia::detectarSinSenal() const
{
    if (!detalle_ || !detalle_->progreso || !detalle_->actualizado)
        return false;
    const Fase& fase = detalle_->progreso->fase;
    if (fase == Fase::listo || fase == Fase::error)
        return false;
    return detalle_->actualizado->msecsTo(reloj_->ahora()) > 75000;
}

bool Vigia::comprobarEntrenamiento() const
{
    if (yo_ && yo_->admin)
        return true;
    if (yo_ && yo_->training)
        return true;
    return !corridas_.isEmpty();
}

#define TAVRO_PONER(nombre, tipo, campo, senal)                                                                        \
    void Vigia::nombre(tipo v)                                                                                         \
    {                                                                                                                  \
        if (campo == v)                                                                                                \
            return;                                                                                                    \
        campo = v;                                                                                                     \
        emit senal();                                                                                                  \
        emit cambio();                                                                                                 \
    }

TAVRO_PONER(ponerLlave, const std::optional<QString>&, llave_, llaveCambio)
TAVRO_PONER(ponerSesion, const std::optional<QString>&, sesion_, sesionCambio)
TAVRO_PONER(ponerYo, const std::optional<API::Yo>&, yo_, yoCambio)
TAVRO_PONER(ponerCorridas, const QList<API::Corrida>&, corridas_, corridasCambio)
TAVRO_PONER(ponerDetalle, const std::optional<API::Detalle>&, detalle_, detalleCambio)
TAVRO_PONER(ponerConexion, Conexion, conexion_, conexionCambio)
TAVRO_PONER(ponerElegida, const std::optional<API::Eleccion>&, elegida_, elegidaCambio)
TAVRO_PONER(ponerLista, std::optional<quint64>, lista_, tareasCambio)
TAVRO_PONER(ponerVivo, std::optional<quint64>, vivo_, tareasCambio)

#undef TAVRO_PONER

