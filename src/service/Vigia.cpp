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

#include <QCoro/QCoroTimer>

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

const QString cuentaPorAnular = QStringLiteral("llavesPorAnular");
const QString cuentaUsuario = QStringLiteral("usuario");

// One entry of the list, whatever it holds: a key by its id, a session alone by its value.
QString claveDe(const Vigia::PorAnular& p)
{
    return p.id ? QStringLiteral("llave:%1").arg(*p.id) : QStringLiteral("sesion:") + p.sesion.value_or(QString());
}

QString textoPorAnular(const QList<Vigia::PorAnular>& lista)
{
    QJsonArray arreglo;
    for (const Vigia::PorAnular& p : lista) {
        QJsonObject o{{QStringLiteral("usuario"), p.usuario}};
        if (p.id)
            o.insert(QStringLiteral("id"), QString::number(*p.id));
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
        Vigia::PorAnular p;
        p.id = leerId(o.value(QLatin1String("id")).toString());
        if (o.value(QLatin1String("sesion")).isString())
            p.sesion = o.value(QLatin1String("sesion")).toString();
        p.usuario = o.value(QLatin1String("usuario")).toString();
        if (p.id || p.sesion)
            lista.append(p);
    }
    return lista;
}

// Adds what `nuevas` holds and `lista` does not. A session alone is already there with its key.
bool unir(QList<Vigia::PorAnular>& lista, const QList<Vigia::PorAnular>& nuevas)
{
    bool cambio = false;
    for (const Vigia::PorAnular& p : nuevas) {
        if (!p.id && !p.sesion)
            continue;
        if (std::any_of(lista.begin(), lista.end(), [&p](const Vigia::PorAnular& q) {
                return claveDe(q) == claveDe(p) || (!p.id && q.sesion == p.sesion);
            }))
            continue;
        lista.append(p);
        cambio = true;
    }
    return cambio;
}

// The list to store: ours, with what other consoles stored and the service has not confirmed gone.
QList<Vigia::PorAnular> listaUnida(QList<Vigia::PorAnular> nuestras, const LecturaLlavero& leida, const QSet<QString>& hechas)
{
    QList<Vigia::PorAnular> ajenas = leerPorAnular(leida.valor);
    ajenas.removeIf([&hechas](const Vigia::PorAnular& p) { return hechas.contains(claveDe(p)); });
    unir(nuestras, ajenas);
    return nuestras;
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

// Until nothing sent with the key is on its way: a revoke that overtook it would let the service
// meet the key after its revocation.
QCoro::Task<> hastaQueAcabeLoSuyo(QString llave)
{
    while (Red::enCurso("Bearer " + llave.toUtf8()))
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
}

} // namespace

Vigia::Vigia(QObject* padre, RelojServicio* reloj) : QObject(padre), reloj_(reloj ? reloj : &RelojServicio::sistema())
{
    API::ponerSesionWeb(std::nullopt);
    API::ponerAlExpirar([yo = QPointer<Vigia>(this)] {
        if (yo)
            yo->olvidarSesion();
    });
    API::ponerAlSoltarSesion([yo = QPointer<Vigia>(this)](QString sesion) {
        if (yo)
            yo->apartar(std::nullopt, sesion, QString());
        else
            [](QString sesion) -> QCoro::Task<> { co_await API::cerrarWeb(sesion); }(sesion);
    });
    restaurar();
}

QCoro::Task<> Vigia::restaurar()
{
    QPointer<Vigia> yo(this);
    const quint64 ronda = ronda_;
    // Deletes left undone by an earlier run are done first: those items read as absent.
    auto lectura = leerLlaveros(
        {QStringLiteral("llave"), QStringLiteral("sesion"), QStringLiteral("llaveId"), cuentaPorAnular, cuentaUsuario});
    const QList<LecturaLlavero> leidas = co_await std::move(lectura);
    if (!yo)
        co_return;
    std::optional<QString> llave = leidas.at(0).valor;
    std::optional<QString> sesion = leidas.at(1).valor;
    const QString usuario = leidas.at(4).valor.value_or(QString());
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
        // A session (and key id) without their key: a sign-out that did not finish. The key is
        // revoked with them, or the session alone closed, and they go once the list holds them.
        unir(porAnular_, {PorAnular{leerId(leidas.at(2).valor), sesion, usuario}});
        guardarPorAnular([yo, ronda, sesion](bool hecho) {
            if (hecho && yo)
                yo->soltarMedios(ronda, sesion);
        });
        sesion.reset();
    }
    // A sign-in or sign-out made meanwhile holds newer credentials than the stored ones.
    if (ronda == ronda_) {
        *enLlavero_ = llave || sesion || leidas.at(2).valor;
        // An id without a session is an earlier version's leftover: no session of its own account
        // is left to delete it with.
        llaveId_ = sesion ? leerId(leidas.at(2).valor) : std::nullopt;
        if (llaveId_ && llave)
            llavesDeId_.insert(*llaveId_, *llave);
        usuarioGuardado_ = sesion ? usuario : QString();
        // A key without a session starts signed out; the stored key stays where it is.
        if (!sesion)
            llave.reset();
        API::ponerSesionWeb(sesion);
        ponerSesion(sesion);
        ponerLlave(llave);
    } else if (sesion && sesion != API::sesionWeb()) {
        // Read after a sign-in or sign-out went ahead without it: nothing will use it again.
        apartar(leerId(leidas.at(2).valor), sesion, usuario);
    }
    emit cambio();
    if (estaba)
        emit restaurado();
    if (std::exchange(refrescoPedido_, false))
        empezarRefresco();
    anularPendientes();
    // A key kept after its session expired: revoked once a session of its account is at hand.
    if (ronda == ronda_ && !sesion && leidas.at(0).valor) {
        if (const std::optional<qint64> id = leerId(leidas.at(2).valor); id && !usuario.isEmpty()) {
            apartar(id, std::nullopt, usuario);
        } else if (id) {
            try {
                auto lectura = API::leerYo(*leidas.at(0).valor);
                const API::Yo suyo = co_await std::move(lectura);
                if (yo && suyo.username)
                    yo->apartar(id, std::nullopt, *suyo.username);
            } catch (const API::Falla& falla) {
                // Refused: it no longer works, and a sign-in has nothing of it to keep.
                if (falla.estado == 401 && yo)
                    yo->hechas_.insert(claveDe(PorAnular{id, std::nullopt, QString()}));
            } catch (...) {
                // Unread: tried again at the next start.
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
    // may have added entries of its own since this one read the list: they stay. A list that could
    // not be read is not written over.
    porAnularEnLlavero_ = std::make_shared<bool>(false);
    const auto leida = std::make_shared<bool>(false);
    const auto cambio = [nuestras = porAnular_, hechas = hechas_, leida](const QList<LecturaLlavero>& leidas) {
        if (leidas.first().fallo)
            return QList<CambioLlavero>{};
        *leida = true;
        const QList<PorAnular> todas = listaUnida(nuestras, leidas.first(), hechas);
        return QList<CambioLlavero>{
            {cuentaPorAnular, todas.isEmpty() ? std::nullopt : std::optional<QString>(textoPorAnular(todas))}};
    };
    cambiarLlaveros({cuentaPorAnular}, cambio, [guardado = porAnularEnLlavero_, leida, alGuardar](bool hecho) {
        *guardado = hecho && *leida;
        if (alGuardar)
            alGuardar(*guardado);
    });
}

void Vigia::soltarMedios(quint64 ronda, std::optional<QString> sesion, std::function<void(bool)> alTerminar)
{
    if (ronda_ != ronda)
        return;
    borrarLlaverosSi({QStringLiteral("sesion"), QStringLiteral("llaveId"), cuentaUsuario}, std::nullopt, sesion, alTerminar);
}

QString Vigia::usuarioActual() const
{
    if (yoDe_ == ronda_ && yo_ && yo_->username)
        return *yo_->username;
    return usuarioGuardado_;
}

std::optional<QString> Vigia::sesionDe(const QString& usuario) const
{
    if (!dentro() || usuario.isEmpty() || usuarioActual() != usuario)
        return std::nullopt;
    return sesion_;
}

void Vigia::apartar(std::optional<qint64> llaveId, std::optional<QString> sesion, QString usuario)
{
    if (!llaveId && !sesion)
        return;
    if (unir(porAnular_, {PorAnular{llaveId, sesion, usuario}}))
        guardarPorAnular();
    anularPendientes();
}

QCoro::Task<API::Anulacion> Vigia::intentarAnular(PorAnular entrada)
{
    const QString clave = claveDe(entrada);
    if (anulando_.contains(clave))
        co_return API::Anulacion::sinSesion;
    QPointer<Vigia> yo(this);
    anulando_.insert(clave);
    // A key of this run may still be carried by a request on its way: it goes first.
    if (entrada.id && llavesDeId_.contains(*entrada.id)) {
        auto espera = hastaQueAcabeLoSuyo(llavesDeId_.value(*entrada.id));
        co_await std::move(espera);
        if (!yo)
            co_return API::Anulacion::sinSesion;
    }
    std::optional<QString> propia = entrada.sesion;
    API::Anulacion llave = API::Anulacion::sinSesion;
    if (entrada.id && propia) {
        auto anulacion = API::anularLlave(*entrada.id, *propia);
        llave = co_await std::move(anulacion);
        // Gone with the console: the keychain keeps it for the next start.
        if (!yo)
            co_return llave;
    }
    if (entrada.id && llave == API::Anulacion::sinSesion) {
        // Its own session no longer works: only a session of the same account may delete it.
        propia.reset();
        if (const std::optional<QString> prestada = sesionDe(entrada.usuario)) {
            auto anulacion = API::anularLlave(*entrada.id, *prestada);
            llave = co_await std::move(anulacion);
            if (!yo)
                co_return llave;
        }
    }
    // Its own session goes once its key is gone; a borrowed one is the user's.
    API::Anulacion web = API::Anulacion::sinSesion;
    if (propia && (!entrada.id || llave == API::Anulacion::anulada)) {
        auto cierre = API::cerrarWeb(*propia);
        web = co_await std::move(cierre);
        if (!yo)
            co_return entrada.id ? llave : web;
    }
    anulando_.remove(clave);
    const auto it = std::find_if(porAnular_.begin(), porAnular_.end(), [&clave](const PorAnular& p) { return claveDe(p) == clave; });
    if (it != porAnular_.end()) {
        if (entrada.id ? llave == API::Anulacion::anulada : web == API::Anulacion::anulada) {
            hechas_.insert(clave);
            if (entrada.id)
                llavesDeId_.remove(*entrada.id);
            porAnular_.erase(it);
            // A key gone whose session is not: the session stays, alone.
            if (propia && web != API::Anulacion::anulada)
                unir(porAnular_, {PorAnular{std::nullopt, propia, entrada.usuario}});
            guardarPorAnular();
        } else if (entrada.sesion && !propia && it->sesion == entrada.sesion) {
            it->sesion.reset();
            guardarPorAnular();
        }
    }
    co_return entrada.id ? llave : web;
}

QCoro::Task<> Vigia::anularPendientes(QString salvo)
{
    QPointer<Vigia> yo(this);
    bool llaveSigue = false;
    bool sesionSigue = false;
    bool sinDueno = false;
    bool esperanCuenta = false;
    for (const PorAnular& entrada : QList<PorAnular>(porAnular_)) {
        if (anulando_.contains(claveDe(entrada)) || claveDe(entrada) == salvo
            || (entrada.sesion && claveDe(PorAnular{std::nullopt, entrada.sesion, QString()}) == salvo))
            continue;
        auto intento = intentarAnular(entrada);
        const API::Anulacion resultado = co_await std::move(intento);
        if (!yo)
            co_return;
        // Said only when the service answered: without a network nothing was tried.
        if (resultado == API::Anulacion::fallo)
            (entrada.id ? llaveSigue : sesionSigue) = true;
        // A key no session at hand may delete: said once a run, as it stays. One whose account is
        // unknown no session will ever delete: said, and let go.
        if (entrada.id && resultado == API::Anulacion::sinSesion && !entrada.sesion && entrada.usuario.isEmpty()) {
            sinDueno = true;
            hechas_.insert(claveDe(entrada));
            porAnular_.removeIf([&entrada](const PorAnular& p) { return claveDe(p) == claveDe(entrada); });
            guardarPorAnular();
        } else if (entrada.id && resultado == API::Anulacion::sinSesion && !dichas_.contains(claveDe(entrada))) {
            dichas_.insert(claveDe(entrada));
            (entrada.usuario.isEmpty() ? sinDueno : esperanCuenta) = true;
        }
    }
    if (llaveSigue)
        avisarLlavero(QStringLiteral("Una llave de un acceso anterior en este equipo sigue valiendo: lo intentaremos "
                                     "de nuevo."));
    else if (sesionSigue)
        avisarLlavero(QStringLiteral("Una sesión de un acceso anterior en este equipo sigue abierta: lo intentaremos "
                                     "de nuevo."));
    else if (esperanCuenta)
        avisarLlavero(QStringLiteral("Una llave de un acceso anterior en este equipo sigue valiendo hasta que su "
                                     "cuenta vuelva a entrar."));
    else if (sinDueno)
        avisarLlavero(QStringLiteral("Una llave de un acceso anterior en este equipo sigue valiendo."));
}

QCoro::Task<> Vigia::anularLlave()
{
    if (!llaveId_ || !sesion_)
        co_return;
    QPointer<Vigia> yo(this);
    const qint64 id = *llaveId_;
    const std::optional<QString> sesion = sesion_;
    // The live run's stream never ends by itself: it is closed for the wait, and opened again if
    // the key stays.
    const bool seguia = flujo_ != nullptr;
    if (llave_) {
        soltarFlujo();
        auto espera = hastaQueAcabeLoSuyo(*llave_);
        co_await std::move(espera);
        if (!yo || yo->llaveId_ != id)
            co_return;
    }
    auto anulacion = API::anularLlave(id, *sesion);
    const API::Anulacion resultado = co_await std::move(anulacion);
    if (resultado != API::Anulacion::anulada) {
        if (seguia && yo && yo->llaveId_ == id)
            yo->seguirElegida();
        throw API::Falla(QStringLiteral("No se pudo cerrar tu sesión en Tavro: inténtalo de nuevo."));
    }
    if (!yo || yo->llaveId_ != id)
        co_return;
    yo->llavesDeId_.remove(id);
    // Gone on the service: nothing more goes out with it.
    if (yo->llave_)
        API::terminarLlave(*yo->llave_);
    yo->llaveId_.reset();
    yo->llaveAnulada_ = true;
    borrarLlaverosSi({QStringLiteral("llaveId")}, yo->llave_, yo->sesion_);
}

void Vigia::olvidarSesion()
{
    if (!sesion_)
        return;
    borrarLlaverosSi({QStringLiteral("sesion")}, llave_, sesion_);
    API::ponerSesionWeb(std::nullopt);
    ponerSesion(std::nullopt);
}

void Vigia::iniciarSesion(const API::Credenciales& c)
{
    // Whose the session being replaced is, read before this sign-in's round begins.
    const QString usuario = usuarioActual();
    const std::optional<qint64> idAnterior = llaveId_;
    const std::optional<QString> sesionAnterior = sesion_;
    ++ronda_;
    const bool estaba = std::exchange(restaurando_, false);
    // A stored session put in place while this sign-in was on its way is replaced: it ends.
    if (sesion_ && *sesion_ != c.sesion)
        apartar(llaveId_ != c.llaveId ? llaveId_ : std::nullopt, sesion_, usuario);
    // A key whose session expired: only a session of its own account may revoke it.
    else if (!sesion_ && llaveId_ && llaveId_ != c.llaveId)
        apartar(llaveId_, std::nullopt, usuario);
    llaveId_ = c.llaveId;
    if (c.llaveId)
        llavesDeId_.insert(*c.llaveId, c.llave);
    llaveAnulada_ = false;
    usuarioGuardado_ = c.usuario;
    guardarCredenciales(c, idAnterior, sesionAnterior);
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

void Vigia::guardarCredenciales(const API::Credenciales& c, std::optional<qint64> idAnterior,
                                std::optional<QString> sesionAnterior)
{
    // The session holds for this run whether or not the store keeps it.
    enLlavero_ = std::make_shared<bool>(false);
    const auto leida = std::make_shared<bool>(false);
    const auto movida = std::make_shared<std::optional<PorAnular>>();
    QSet<QString> conocidas = hechas_;
    for (const PorAnular& p : porAnular_) {
        conocidas.insert(claveDe(p));
        if (p.sesion)
            conocidas.insert(claveDe(PorAnular{std::nullopt, p.sesion, QString()}));
    }
    const auto cambio = [c, idAnterior, sesionAnterior, conocidas, nuestras = porAnular_, hechas = hechas_, leida,
                         movida](const QList<LecturaLlavero>& leidas) {
        // A store that cannot be read is not written to: it does not answer.
        if (std::any_of(leidas.begin(), leidas.end(), [](const LecturaLlavero& l) { return l.fallo; }))
            return QList<CambioLlavero>{};
        *leida = true;
        QList<CambioLlavero> cambios;
        // Credentials another console stored, which no one else will close: they join the list,
        // in this same turn, before they are written over.
        const std::optional<QString>& sesion = leidas.at(1).valor;
        const std::optional<qint64> id = leerId(leidas.at(2).valor);
        const PorAnular guardada{id, sesion, leidas.at(3).valor.value_or(QString())};
        const bool nuestra = (id && id == idAnterior) || (sesion && sesion == sesionAnterior) || sesion == c.sesion
                             || (id && id == c.llaveId) || conocidas.contains(claveDe(guardada))
                             || (sesion && conocidas.contains(claveDe(PorAnular{std::nullopt, sesion, QString()})));
        // The list goes with them: what this console holds to close may not be saved yet.
        QList<PorAnular> todas = listaUnida(nuestras, leidas.at(4), hechas);
        if ((id || sesion) && !nuestra) {
            *movida = guardada;
            unir(todas, {guardada});
        }
        if (!todas.isEmpty())
            cambios.append({cuentaPorAnular, textoPorAnular(todas)});
        cambios.append({QStringLiteral("llave"), c.llave});
        cambios.append({QStringLiteral("sesion"), c.sesion});
        cambios.append({QStringLiteral("llaveId"), c.llaveId ? std::optional(QString::number(*c.llaveId)) : std::nullopt});
        cambios.append({cuentaUsuario, c.usuario.isEmpty() ? std::nullopt : std::optional(c.usuario)});
        return cambios;
    };
    QPointer<Vigia> yo(this);
    cambiarLlaveros({QStringLiteral("llave"), QStringLiteral("sesion"), QStringLiteral("llaveId"), cuentaUsuario, cuentaPorAnular},
                    cambio, [yo, enLlavero = enLlavero_, leida, movida](bool hecho) {
                        // Read, the store answers: something may be kept even when a write failed.
                        *enLlavero = *leida;
                        if (!hecho || !*leida)
                            avisarLlavero(QStringLiteral("No se pudo guardar tu sesión en el llavero del escritorio: la "
                                                         "próxima vez tendrás que volver a entrar."));
                        if (yo && *movida) {
                            unir(yo->porAnular_, {**movida});
                            yo->anularPendientes();
                        }
                    });
}

void Vigia::soltarTodo()
{
    // Answers still on their way belong to the session that ends here.
    ++ronda_;
    const bool estaba = std::exchange(restaurando_, false);
    refrescoPedido_ = false;
    llaveId_.reset();
    llaveAnulada_ = false;
    usuarioGuardado_.clear();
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
        // The account's keys and sessions went with it.
        porAnular_.removeIf([this, &usuario](const PorAnular& p) {
            const bool suya = !usuario.isEmpty() && p.usuario == usuario;
            if (suya)
                hechas_.insert(claveDe(p));
            return suya;
        });
        guardarPorAnular();
    }
    // What is still to close (the key, else the session alone) keeps its session and id in the
    // keychain until the list holds them, or it is gone: a console that quits, or a keychain that
    // fails, meanwhile leaves them for the next start, which closes them.
    std::optional<PorAnular> entrada;
    if (!cuentaEliminada && ((llaveId && !yaAnulada) || sesion))
        entrada = PorAnular{yaAnulada ? std::nullopt : llaveId, sesion, usuario};
    const auto mediosSueltos = std::make_shared<bool>(!entrada);
    if (entrada)
        unir(porAnular_, {*entrada});

    // What the keychain could not delete is deleted when it answers, at the latest before the
    // next start reads it; said only when there was something to delete. What another console
    // stored there since is left.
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
    borrarLlaverosSi({QStringLiteral("llave")}, llave, sesion, contarBorrado);
    Preferencias::compartidas().quitar(claveToken);

    soltarTodo();
    const quint64 ronda = ronda_;
    QPointer<Vigia> yo(this);
    const auto soltar = [yo, ronda, mediosSueltos, contarBorrado, sesion] {
        if (std::exchange(*mediosSueltos, true))
            return;
        if (yo)
            yo->soltarMedios(ronda, sesion, contarBorrado);
        else
            borrarLlaverosSi({QStringLiteral("sesion"), QStringLiteral("llaveId"), cuentaUsuario}, std::nullopt, sesion,
                             contarBorrado);
    };
    if (!entrada) {
        borrarLlaverosSi({QStringLiteral("sesion"), QStringLiteral("llaveId"), cuentaUsuario}, std::nullopt, sesion,
                         contarBorrado);
    } else {
        guardarPorAnular([soltar](bool hecho) {
            if (hecho)
                soltar();
        });
    }
    const std::shared_ptr<bool> listaGuardada = porAnularEnLlavero_;

    [](QPointer<Vigia> yo, std::optional<QString> llave, std::optional<PorAnular> entrada, bool yaAnulada,
       bool cuentaEliminada, std::optional<QString> token, std::optional<QString> sesion,
       std::shared_ptr<bool> listaGuardada, std::function<void()> soltar) -> QCoro::Task<> {
        if (llave && token && !cuentaEliminada)
            co_await API::borrarDispositivo(*token, *llave);
        bool anulada = yaAnulada || cuentaEliminada;
        bool cerrada = !entrada;
        // Without the console (it quit) the rest waits in the keychain for the next start.
        // An attempt of the list already on its way (from the start or a sign-in) is waited for:
        // its answer is this one's.
        while (entrada && yo && yo->anulando_.contains(claveDe(*entrada)))
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        if (entrada && yo && yo->hechas_.contains(claveDe(*entrada))) {
            anulada = true;
        } else if (entrada && yo) {
            auto intento = yo->intentarAnular(*entrada);
            const API::Anulacion resultado = co_await std::move(intento);
            if (entrada->id)
                anulada = resultado == API::Anulacion::anulada;
        }
        if (entrada && yo) {
            // Closed when nothing of it is left to close.
            cerrada = std::none_of(yo->porAnular_.begin(), yo->porAnular_.end(), [&entrada](const PorAnular& p) {
                return claveDe(p) == claveDe(*entrada) || (entrada->sesion && p.sesion == entrada->sesion);
            });
        }
        // Gone: nothing is left to close with them.
        if (entrada && cerrada)
            soltar();
        if (API::sesionWeb() == sesion)
            API::ponerSesionWeb(std::nullopt);
        // Entries left from earlier sessions are tried again too; this one at the next start or sign-in.
        if (yo && !cuentaEliminada)
            yo->anularPendientes(entrada ? claveDe(PorAnular{entrada->sesion ? std::nullopt : entrada->id, entrada->sesion, QString()})
                                         : QString());
        if (llave && !anulada) {
            // Only an id the keychain keeps is sure to be revoked after this run.
            if (entrada && entrada->id && *listaGuardada)
                avisarLlavero(QStringLiteral("No se pudo cerrar tu sesión en Tavro: la llave de este equipo sigue valiendo "
                                             "hasta que vuelvas a entrar."));
            else
                avisarLlavero(QStringLiteral("No se pudo cerrar tu sesión en Tavro: la llave de este equipo sigue valiendo."));
        } else if (!cerrada) {
            avisarLlavero(QStringLiteral("No se pudo cerrar tu sesión en Tavro: lo intentaremos de nuevo."));
        }
    }(this, llave, entrada, yaAnulada, cuentaEliminada, token, sesion, listaGuardada, soltar);
}

void Vigia::llaveRechazada(QString llave)
{
    if (llave_ != llave)
        return;
    const std::optional<QString> sesion = API::sesionWeb();
    const QString usuario = usuarioActual();
    soltarTodo();
    // The key no longer works: its items go, unless another console has put others there since.
    // Its session, still open on the service, is closed like any other: the items that hold it go
    // once the list does.
    const auto borrar = [llave, sesion] {
        borrarLlaverosSi({QStringLiteral("llave"), QStringLiteral("sesion"), QStringLiteral("llaveId"), cuentaUsuario}, llave,
                         sesion);
    };
    if (sesion && unir(porAnular_, {PorAnular{std::nullopt, sesion, usuario}})) {
        guardarPorAnular([borrar](bool hecho) {
            if (hecho)
                borrar();
        });
        anularPendientes();
    } else {
        borrar();
    }
    if (API::sesionWeb() == sesion)
        API::ponerSesionWeb(std::nullopt);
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
            // A session stored without its account (an earlier sign-in) gets it now.
            if (leido.username && usuarioGuardado_ != *leido.username) {
                usuarioGuardado_ = *leido.username;
                cambiarLlaveros({QStringLiteral("llave"), QStringLiteral("sesion"), cuentaUsuario}, [sesion = sesion_, usuario = usuarioGuardado_](const QList<LecturaLlavero>& leidas) {
                    if (!sesion || leidas.at(1).valor != sesion)
                        return QList<CambioLlavero>{};
                    return QList<CambioLlavero>{{cuentaUsuario, usuario}};
                });
            }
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

