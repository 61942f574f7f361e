#include "service/Vigia.h"

#include "platform/Preferencias.h"
#include "platform/Red.h"
#include "platform/ProximaSenal.h"
#include "service/API.h"
#include "service/Avisos.h"
#include "service/Dispositivo.h"
#include "service/FlujoCorrida.h"
#include "service/Llavero.h"
#include "service/RelojServicio.h"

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

// Waits for `restaurado` of a session, or for a time on its clock, whichever comes first.
class EsperaRestaurar : public QObject {
    Q_OBJECT
signals:
    void listo();
};

// Ends on the service a session this computer no longer uses, and its key; never waited for.
void terminarAparte(std::optional<qint64> llaveId, std::optional<QString> sesion)
{
    if (!sesion)
        return;
    [](std::optional<qint64> llaveId, std::optional<QString> sesion) -> QCoro::Task<> {
        co_await API::salir(llaveId, sesion);
    }(llaveId, sesion);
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
    auto lectura = leerLlaveros({QStringLiteral("llave"), QStringLiteral("sesion"), QStringLiteral("llaveId")});
    const QList<LecturaLlavero> leidas = co_await std::move(lectura);
    if (!yo)
        co_return;
    std::optional<QString> llave = leidas.at(0).valor;
    const std::optional<QString> sesion = leidas.at(1).valor;
    const bool estaba = restaurando_;
    restaurando_ = false;
    if (ronda == ronda_ && (leidas.at(0).fallo || leidas.at(1).fallo))
        avisarLlavero(QStringLiteral("No se pudo leer tu sesión del llavero del escritorio: tendrás que volver a entrar."));
    // A sign-in or sign-out made meanwhile holds newer credentials than the stored ones.
    if (ronda == ronda_) {
        *enLlavero_ = llave || sesion || leidas.at(2).valor;
        // Without a session it is the id of the key the next sign-in deletes.
        llaveId_ = leerId(leidas.at(2).valor);
        idEnLlavero_ = std::make_shared<bool>(llaveId_.has_value());
        // A key without a session starts signed out; the stored key stays where it is.
        if (!sesion)
            llave.reset();
        API::ponerSesionWeb(sesion);
        ponerSesion(sesion);
        ponerLlave(llave);
    } else {
        // Read after a sign-in or sign-out went ahead without it: nothing will use it again.
        terminarAparte(leerId(leidas.at(2).valor), sesion);
    }
    emit cambio();
    if (estaba)
        emit restaurado();
    if (std::exchange(refrescoPedido_, false))
        empezarRefresco();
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

QCoro::Task<std::optional<qint64>> Vigia::llaveIdAnterior()
{
    if (restaurando_) {
        QPointer<Vigia> yo(this);
        auto espera = std::make_unique<EsperaRestaurar>();
        connect(this, &Vigia::restaurado, espera.get(), &EsperaRestaurar::listo);
        // A keychain slow to answer costs the sign-in this much at most.
        reloj_->programar(std::chrono::seconds(1), espera.get(), [e = espera.get()] { emit e->listo(); });
        auto listo = proximaSenal(espera.get(), &EsperaRestaurar::listo);
        co_await listo;
        if (!yo)
            co_return std::nullopt;
    }
    co_return llaveId_;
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
    ++ronda_;
    const bool estaba = std::exchange(restaurando_, false);
    // A stored session put in place while this sign-in was on its way is replaced: it ends.
    if (sesion_ && *sesion_ != c.sesion)
        terminarAparte(llaveId_ != c.llaveId ? llaveId_ : std::nullopt, sesion_);
    llaveId_ = c.llaveId;
    // The session holds for this run whether or not the store keeps it.
    const auto guardado = std::make_shared<GuardadoSesion>();
    enLlavero_ = std::make_shared<bool>(false);
    guardado->alGuardar = [enLlavero = enLlavero_] { *enLlavero = true; };
    guardarLlavero(c.llave, QStringLiteral("llave"), contarGuardado(guardado));
    guardarLlavero(c.sesion, QStringLiteral("sesion"), contarGuardado(guardado));
    idEnLlavero_ = std::make_shared<bool>(false);
    if (c.llaveId)
        guardarLlavero(QString::number(*c.llaveId), QStringLiteral("llaveId"),
                       [contar = contarGuardado(guardado), idEnLlavero = idEnLlavero_](bool hecho) {
                           *idEnLlavero = hecho;
                           contar(hecho);
                       });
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
}

void Vigia::cerrarSesion()
{
    // Answers still on their way belong to the session that ends here.
    const quint64 ronda = ++ronda_;
    const bool estaba = std::exchange(restaurando_, false);
    refrescoPedido_ = false;
    const std::optional<QString> llave = llave_;
    // The id held with the key: the keychain may not answer, and the key must go all the same.
    const std::optional<qint64> llaveId = llaveId_;
    const std::shared_ptr<bool> idEnLlavero = idEnLlavero_;
    const std::optional<QString> token = tokenRegistrado();
    // The session the service is asked to close is the one held now; a sign-in made while the
    // sign-out runs keeps its own.
    const std::optional<QString> sesion = API::sesionWeb();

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
    borrarLlavero(QStringLiteral("sesion"), contarBorrado);
    // "llaveId" goes once the key is revoked; until then it names the key the next sign-in deletes.
    Preferencias::compartidas().quitar(claveToken);

    ponerLista(std::nullopt);
    soltarFlujo();
    ponerVivo(std::nullopt);

    ponerLlave(std::nullopt);
    ponerSesion(std::nullopt);
    ponerYo(std::nullopt);
    ponerCorridas({});
    ponerDetalle(std::nullopt);
    elegir(std::nullopt);
    if (estaba)
        emit restaurado();

    [](QPointer<Vigia> yo, quint64 ronda, std::optional<QString> llave, std::optional<qint64> llaveId,
       std::optional<QString> token, std::optional<QString> sesion,
       std::function<void(bool)> contarBorrado, std::shared_ptr<bool> idEnLlavero) -> QCoro::Task<> {
        if (llave && token)
            co_await API::borrarDispositivo(*token, *llave);
        const bool anulada = co_await API::salir(llaveId, sesion);
        if (API::sesionWeb() == sesion)
            API::ponerSesionWeb(std::nullopt);
        // A sign-in made meanwhile holds its own key and id.
        const bool actual = yo && yo->ronda_ == ronda;
        if (anulada || !llaveId) {
            if (actual) {
                yo->llaveId_.reset();
                borrarLlavero(QStringLiteral("llaveId"), contarBorrado);
            }
        }
        if (!llave || anulada)
            co_return;
        // Only an id the keychain keeps is sure to reach a sign-in after this run.
        if (llaveId && *idEnLlavero)
            avisarLlavero(QStringLiteral("No se pudo cerrar tu sesión en Tavro: la llave de este equipo sigue valiendo "
                                         "hasta que vuelvas a entrar."));
        else
            avisarLlavero(QStringLiteral("No se pudo cerrar tu sesión en Tavro: la llave de este equipo sigue valiendo."));
    }(this, ronda, llave, llaveId, token, sesion, contarBorrado, idEnLlavero);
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
        if (yo && ronda_ == ronda)
            ponerYo(leido);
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
    try {
        leidas = co_await API::leerCorridas(llave);
    } catch (...) {
        bien = false;
    }
    if (!yo || ronda_ != ronda)
        co_return;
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

#include "Vigia.moc"
