#include "training/cards/Mazo.h"

#include "platform/Preferencias.h"
#include "platform/ProximaSenal.h"
#include "service/API.h"
#include "service/RelojServicio.h"

#include <QCoreApplication>
#include <QLocale>


#include <coroutine>

using namespace std::chrono_literals;

namespace {

const QString kClaveIdioma = QStringLiteral("idiomaTarjetas");
constexpr auto kRetrasoInicial = 2s;
constexpr auto kRetrasoMaximo = 60s;
constexpr auto kEsperaDemasiadosVotos = 30s;
constexpr auto kEsperaOtro429 = 1s;
constexpr int kCuantas = 10;
constexpr int kCuantasCadaIdioma = 6;
constexpr int kPocasTarjetas = 4;

// Suspends for `espera` on the deck's clock, or until the deck goes, whichever comes first. The
// step on the clock belongs to a guard that the deck owns, so a deck that goes takes its step
// with it (its clock may go right after it) and the task, woken from the event loop, ends.
struct Dormir {
    Mazo* mazo;
    std::chrono::milliseconds espera;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        auto* guarda = new QObject(mazo);
        const QMetaObject::Connection sinMazo =
            QObject::connect(guarda, &QObject::destroyed, QCoreApplication::instance(), [h] { h.resume(); },
                             Qt::QueuedConnection);
        mazo->reloj().programar(espera, guarda, [h, guarda, sinMazo] {
            QObject::disconnect(sinMazo);
            guarda->deleteLater();
            h.resume();
        });
    }
    void await_resume() const noexcept {}
};

QList<API::Tarjeta> intercalar(const QList<API::Tarjeta>& primero, const QList<API::Tarjeta>& segundo)
{
    QList<API::Tarjeta> todas;
    for (qsizetype i = 0; i < std::max(primero.size(), segundo.size()); ++i) {
        if (i < primero.size())
            todas << primero.at(i);
        if (i < segundo.size())
            todas << segundo.at(i);
    }
    return todas;
}

} // namespace

Mazo::Mazo(QObject* padre, RelojServicio* reloj)
    : QObject(padre), reloj_(reloj ? reloj : &RelojServicio::sistema()), mostradaEn_(reloj_->monotono())
{
    const Preferencias& ajustes = Preferencias::compartidas();
    const std::optional<QString> guardado =
        ajustes.contiene(kClaveIdioma) ? std::optional(ajustes.texto(kClaveIdioma)) : std::nullopt;
    idioma_ = idiomaInicial(guardado, QLocale::system().uiLanguages());
}

QString Mazo::valorCrudo(Idioma idioma)
{
    switch (idioma) {
    case Idioma::es: return QStringLiteral("es");
    case Idioma::en: return QStringLiteral("en");
    case Idioma::ambos: return QStringLiteral("ambos");
    }
    return {};
}

std::optional<Mazo::Idioma> Mazo::idiomaDe(const QString& crudo)
{
    for (Idioma i : idiomas())
        if (valorCrudo(i) == crudo)
            return i;
    return std::nullopt;
}

QString Mazo::valorCrudo(Veredicto veredicto)
{
    switch (veredicto) {
    case Veredicto::agree: return QStringLiteral("agree");
    case Veredicto::disagree: return QStringLiteral("disagree");
    case Veredicto::unsure: return QStringLiteral("unsure");
    }
    return {};
}

Mazo::Idioma Mazo::idiomaInicial(const std::optional<QString>& guardado, const QStringList& preferidos)
{
    if (guardado)
        if (auto i = idiomaDe(*guardado))
            return *i;
    return !preferidos.isEmpty() && preferidos.first().startsWith(QLatin1String("en")) ? Idioma::en : Idioma::es;
}

void Mazo::ponerEstado(Estado e)
{
    if (estado_ == e)
        return;
    estado_ = e;
    emit estadoCambiado();
}

void Mazo::ponerHoy(int hoy)
{
    if (hoy_ == hoy)
        return;
    hoy_ = hoy;
    emit hoyCambiado();
}

void Mazo::ponerMostradaEn(std::chrono::milliseconds cuando)
{
    if (mostradaEn_ == cuando)
        return;
    mostradaEn_ = cuando;
    emit mostradaEnCambiada();
}

void Mazo::ponerIdioma(Idioma idioma)
{
    if (idioma_ == idioma)
        return;
    idioma_ = idioma;
    Preferencias::compartidas().poner(kClaveIdioma, valorCrudo(idioma));
    emit idiomaCambiado();
    if (!tarjetas_.isEmpty()) {
        tarjetas_.clear();
        emit tarjetasCambiadas();
    }
    ponerEstado(Estado::cargando);
    // Every card may come again, except those whose votes are still on their way.
    QSet<qint64> enCola;
    for (const Voto& v : std::as_const(cola_))
        enCola.insert(v.id);
    vistas_ = enCola;
    pedir();
}

void Mazo::usarLlave(const std::optional<QString>& llave)
{
    if (llave == llave_ && !tarjetas_.isEmpty())
        return;
    llave_ = llave;
    pedir();
    if (llave) {
        cargarAportesAparte(*llave);
        // Votes held while signed out (or refused with the old key) go out with the new one.
        if (!cola_.isEmpty())
            enviar();
    }
}

bool Mazo::responder(Veredicto veredicto, const std::optional<API::Respuesta>& respuesta)
{
    if (tarjetas_.isEmpty())
        return false;
    const std::chrono::milliseconds ahora = reloj_->monotono();
    if (ahora - mostradaEn_ < ventanaRespuesta)
        return false;

    const qint64 rachaAntes = calcularRacha();
    const API::Tarjeta tarjeta = tarjetas_.takeFirst();
    emit tarjetasCambiadas();
    ponerMostradaEn(ahora);
    cola_.append(Voto{tarjeta.id, veredicto, veredicto == Veredicto::disagree ? respuesta : std::nullopt});
    emit colaCambiada();
    ++hoySinEnviar_;
    ponerHoy(hoy_ + 1);

    if (auto motivo = motivoCelebracion(rachaAntes, calcularRacha(), aportes_.has_value(), hoy_)) {
        celebracion_ = Celebracion{QUuid::createUuid(), *motivo};
        emit celebracionCambiada();
    }

    enviar();
    if (tarjetas_.size() <= kPocasTarjetas)
        pedir();
    if (tarjetas_.isEmpty() && !pidiendo_ && estado_ != Estado::vacio)
        ponerEstado(Estado::vacio);
    return true;
}

qint64 Mazo::calcularRacha(const std::optional<API::Aportes>& aportes, int hoy)
{
    if (!aportes)
        return hoy > 0 ? 1 : 0;
    // The first answer of a day the service has not counted yet raises the streak at once.
    if (aportes->today != 0)
        return aportes->streakDays;
    return aportes->streakDays + (hoy > 0 ? 1 : 0);
}

std::optional<Mazo::Celebracion::Motivo> Mazo::motivoCelebracion(qint64 rachaAntes, qint64 rachaDespues, bool conAportes,
                                                                 int hoy)
{
    if (rachaDespues > rachaAntes && conAportes)
        return Celebracion::Racha{rachaDespues};
    if (hoy > 0 && hoy % 10 == 0)
        return Celebracion::Diez{hoy};
    return std::nullopt;
}

void Mazo::agregar(const QList<API::Tarjeta>& nuevas)
{
    bool cambio = false;
    for (const API::Tarjeta& t : nuevas) {
        if (vistas_.contains(t.id))
            continue;
        vistas_.insert(t.id);
        tarjetas_.append(t);
        cambio = true;
    }
    if (cambio)
        emit tarjetasCambiadas();
}

void Mazo::aplicarAportes(const API::Aportes& a)
{
    if (aportes_ != a) {
        aportes_ = a;
        emit aportesCambiados();
    }
    // While answers are queued or unconfirmed, the local count stays ahead of the service's.
    if (cola_.isEmpty() && hoySinEnviar_ == 0)
        ponerHoy(int(a.today));
}

QCoro::Task<> Mazo::recargar()
{
    QPointer<Mazo> yo(this);
    if (pidiendo_) {
        auto terminada = proximaSenal(pidiendo_.data(), &TareaMazo::terminada);
        co_await terminada;
        if (!yo)
            co_return;
    }
    if (!tarjetas_.isEmpty()) {
        tarjetas_.clear();
        emit tarjetasCambiadas();
    }
    ponerEstado(Estado::cargando);
    pedir();
    if (pidiendo_) {
        auto terminada = proximaSenal(pidiendo_.data(), &TareaMazo::terminada);
        co_await terminada;
        if (!yo)
            co_return;
    }
    if (llave_)
        co_await cargarAportes(*llave_);
}

void Mazo::pedir()
{
    if (pidiendo_ || !llave_)
        return;
    pidiendo_ = new TareaMazo;
    emit tareasCambiadas();
    tareaPedir(this, pidiendo_, *llave_);
}

void Mazo::enviar()
{
    if (enviando_ || !llave_)
        return;
    enviando_ = new TareaMazo;
    emit tareasCambiadas();
    tareaEnviar(this, enviando_, *llave_);
}

QCoro::Task<> Mazo::tareaPedir(QPointer<Mazo> mazo, QPointer<TareaMazo> tarea, QString llave)
{
    bool otraVez = false;
    if (mazo) {
        const Idioma idioma = mazo->idioma_;
        bool bien = true;
        QList<API::Tarjeta> nuevas;
        try {
            if (idioma == Idioma::ambos) {
                // Both requests go out at once; either failing fails the whole request.
                auto es = API::pedirTarjetas(QStringLiteral("es"), kCuantasCadaIdioma, llave);
                auto en = API::pedirTarjetas(QStringLiteral("en"), kCuantasCadaIdioma, llave);
                const QList<API::Tarjeta> espanol = co_await std::move(es);
                const QList<API::Tarjeta> ingles = co_await std::move(en);
                nuevas = intercalar(espanol, ingles);
            } else {
                nuevas = co_await API::pedirTarjetas(valorCrudo(idioma), kCuantas, llave);
            }
        } catch (...) {
            bien = false;
        }
        // Cards of the language or the key the deck had when asked are not for the deck it has
        // now (a 401 for a key signed out of says nothing of the new one): ask again.
        if (mazo && (mazo->idioma_ != idioma || mazo->llave_ != llave)) {
            otraVez = true;
        } else if (mazo) {
            if (bien) {
                const bool habia = !mazo->tarjetas_.isEmpty();
                mazo->agregar(nuevas);
                if (!habia && !mazo->tarjetas_.isEmpty())
                    mazo->ponerMostradaEn(mazo->reloj_->monotono());
                mazo->ponerEstado(mazo->tarjetas_.isEmpty() ? Estado::vacio : Estado::listo);
            } else if (mazo->tarjetas_.isEmpty()) {
                mazo->ponerEstado(Estado::sinConexion);
            }
        }
    }
    if (mazo && mazo->pidiendo_ == tarea) {
        mazo->pidiendo_ = nullptr;
        emit mazo->tareasCambiadas();
    }
    if (otraVez && mazo)
        mazo->pedir();
    if (tarea) {
        emit tarea->terminada();
        tarea->deleteLater();
    }
}

QCoro::Task<> Mazo::tareaEnviar(QPointer<Mazo> mazo, QPointer<TareaMazo> tarea, QString llave)
{
    std::chrono::milliseconds retraso = kRetrasoInicial;
    while (mazo && !mazo->cola_.isEmpty()) {
        const Voto voto = mazo->cola_.first();
        std::optional<std::chrono::milliseconds> espera;
        bool seguirRetraso = false;
        try {
            co_await API::votarTarjeta(voto.id, valorCrudo(voto.veredicto), voto.respuesta, llave);
            if (!mazo)
                break;
            mazo->cola_.removeFirst();
            emit mazo->colaCambiada();
            retraso = kRetrasoInicial;
        } catch (const API::Falla& falla) {
            if (falla.estado == 429) {
                espera = falla.tipo == QStringLiteral("demasiados_votos") ? kEsperaDemasiadosVotos : kEsperaOtro429;
            } else if (falla.estado == 401) {
                // The key was revoked (a sign-out, another account): the vote is kept. It goes
                // again at once with the deck's current key, or waits for the next key.
                if (!mazo)
                    break;
                if (!mazo->llave_ || *mazo->llave_ == llave)
                    break;
                llave = *mazo->llave_;
            } else if (falla.estado >= 400 && falla.estado <= 499) {
                // The service will never take this vote: it is dropped for good.
                if (mazo) {
                    mazo->cola_.removeFirst();
                    emit mazo->colaCambiada();
                }
            } else {
                espera = retraso;
                seguirRetraso = true;
            }
        } catch (...) {
            espera = retraso;
            seguirRetraso = true;
        }
        // Without its deck the flush is over: nothing it pointed to may be touched again.
        if (!mazo)
            break;
        if (seguirRetraso)
            retraso = std::min(retraso * 2, std::chrono::milliseconds(kRetrasoMaximo));
        if (espera)
            co_await Dormir{mazo.data(), *espera};
    }
    if (mazo) {
        if (mazo->enviando_ == tarea) {
            mazo->enviando_ = nullptr;
            emit mazo->tareasCambiadas();
        }
        if (mazo->cola_.isEmpty())
            mazo->hoySinEnviar_ = 0;
        if (mazo->llave_)
            mazo->cargarAportesAparte(*mazo->llave_);
    }
    if (tarea) {
        emit tarea->terminada();
        tarea->deleteLater();
    }
}

QCoro::Task<> Mazo::cargarAportes(QString llave)
{
    QPointer<Mazo> yo(this);
    std::optional<API::Aportes> aportes;
    try {
        aportes = co_await API::pedirAportes(llave);
    } catch (...) {
        co_return;
    }
    // Counters asked with a key the deck no longer holds are another account's.
    if (yo && yo->llave_ == llave)
        aplicarAportes(*aportes);
}

void Mazo::cargarAportesAparte(QString llave)
{
    tareaAportes(this, std::move(llave));
}

QCoro::Task<> Mazo::tareaAportes(QPointer<Mazo> mazo, QString llave)
{
    if (mazo)
        co_await mazo->cargarAportes(std::move(llave));
}
