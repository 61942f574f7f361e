/*
 * Sends each notice down one of two paths: an in-app queue while the console is active, or a D-Bus
 * call to the desktop. The queue is `reciente_`, the title on show, plus `cola_`, the titles
 * waiting, and a timer moves it on. Desktop notices are remembered in `enEscritorio_` under the id
 * the notification server returns, so that a later click finds its data. Either path can end in
 * `vigia_->elegir`, when the data name a run and a session is connected.
 */
#include "service/Avisos.h"

#include "platform/Preferencias.h"
#include "service/RelojServicio.h"
#include "service/Vigia.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

namespace {

const QString servicioAvisos = QStringLiteral("org.freedesktop.Notifications");
const QString rutaAvisos = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

Avisos::Avisos() : reloj_(&RelojServicio::sistema()) {}

Avisos& Avisos::compartido()
{
    // Never deleted, so no destructor runs at process exit, when Qt may already be torn down.
    static Avisos* avisos = new Avisos();
    return *avisos;
}

void Avisos::usarReloj(RelojServicio* reloj)
{
    reloj_ = reloj ? reloj : &RelojServicio::sistema();
    // The turns timed by the previous clock never end on this one.
    ++turno_;
    cola_.clear();
    ponerReciente(std::nullopt);
}

void Avisos::conectarVigia(Vigia* vigia)
{
    vigia_ = vigia;
    if (vigia_ && vigia_->llave())
        registrarRemotas();
}

void Avisos::pedirPermiso()
{
    // Desktop notifications need no permission: it is granted at once.
    registrarRemotas();
}

void Avisos::registrarRemotas()
{
    // No remote push service exists on this desktop: no device token ever arrives.
}

void Avisos::recibirToken(const QByteArray& token)
{
    if (!vigia_)
        return;
    // Two hex digits a byte: the bytes 0x0A 0xFF become "0aff".
    const QString texto = QString::fromLatin1(token.toHex());
    vigia_->ponerTokenPush(texto);
    vigia_->registrarToken(texto);
}

Avisos::Corrida Avisos::leerCorrida(const QVariantMap& datos)
{
    auto texto = [&](const QString& clave) -> std::optional<QString> {
        const QVariant v = datos.value(clave);
        // Only a value stored as text counts: the number 42 under "run" gives nothing, not "42".
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        return std::nullopt;
    };
    return Corrida{texto(QStringLiteral("run")), texto(QStringLiteral("owner"))};
}

void Avisos::alLlegarEnPrimerPlano(const QString& titulo, const QVariantMap& datos)
{
    const Corrida corrida = leerCorrida(datos);
    mostrar(titulo);
    if (corrida.run && vigia_) {
        // The switch happens on arrival, even when the title has to queue or was dropped as a
        // repeat. A detail without progress counts as a run in progress.
        const auto& detalle = vigia_->detalle();
        // A run in progress is left alone; a finished one gives way.
        if (!detalle || (detalle->progreso && detalle->progreso->fase == Fase::listo))
            vigia_->elegir(API::Eleccion{*corrida.run, corrida.owner});
    }
}

namespace {
const QString kParaLuego = QStringLiteral("avisosParaLuego");
}

void Avisos::guardarParaLuego(const QString& titulo)
{
    Preferencias& p = Preferencias::compartidas();
    p.alDia();
    p.poner(kParaLuego, QStringList(p.lista(kParaLuego)) << titulo);
}

void Avisos::decirGuardados()
{
    Preferencias& p = Preferencias::compartidas();
    p.alDia();
    const QStringList lista = p.lista(kParaLuego);
    if (lista.isEmpty())
        return;
    // Forgotten before the first is shown, so a handler of `recienteCambio` that calls this again
    // finds nothing to repeat.
    p.quitar(kParaLuego);
    for (const QString& titulo : lista)
        compartido().alLlegarEnPrimerPlano(titulo, {});
}

void Avisos::alPulsar(const QVariantMap& datos)
{
    const Corrida corrida = leerCorrida(datos);
    if (corrida.run && vigia_)
        vigia_->elegir(API::Eleccion{*corrida.run, corrida.owner});
}

void Avisos::mostrar(const QString& titulo)
{
    // The same sentence twice in a row is said once.
    if (reciente_ == titulo || cola_.contains(titulo))
        return;
    // Titles wait only while one is on show. If A appears at 0 s and B and C arrive meanwhile, B
    // shows at 5 s and C at 10 s.
    if (reciente_) {
        cola_.append(titulo);
        return;
    }
    ponerReciente(titulo);
    programarTurno();
}

void Avisos::programarTurno()
{
    // A timer is not cancelled, only outdated: one that captured 3 does nothing once `turno_` is
    // 4.
    const quint64 turno = ++turno_;
    reloj_->programar(std::chrono::seconds(5), this, [this, turno] {
        if (turno == turno_)
            pasarTurno();
    });
}

void Avisos::pasarTurno()
{
    // With nobody waiting no timer is started; the next `mostrar` begins the cycle again.
    if (cola_.isEmpty()) {
        ponerReciente(std::nullopt);
        return;
    }
    // The next one takes the pill straight away.
    ponerReciente(cola_.takeFirst());
    programarTurno();
}

void Avisos::ponerReciente(const std::optional<QString>& valor)
{
    if (reciente_ == valor)
        return;
    reciente_ = valor;
    emit recienteCambio();
}

void Avisos::notificar(const QString& titulo, const QString& cuerpo, const QVariantMap& datos)
{
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        alLlegarEnPrimerPlano(titulo, datos);
    else
        mostrarEnEscritorio(titulo, cuerpo, datos);
}

void Avisos::mostrarEnEscritorio(const QString& titulo, const QString& cuerpo, const QVariantMap& datos)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the notice is dropped.
    if (!bus.isConnected())
        return;
    // Subscribed before the first Notify goes out, so a click on that notice is already heard.
    if (!escuchando_) {
        // No service name: connecting then needs no blocking owner lookup.
        bus.connect(QString(), rutaAvisos, servicioAvisos, QStringLiteral("ActionInvoked"), this,
                    SLOT(accionInvocada(uint, QString)));
        bus.connect(QString(), rutaAvisos, servicioAvisos, QStringLiteral("NotificationClosed"), this,
                    SLOT(avisoCerrado(uint, uint)));
        escuchando_ = true;
    }
    QDBusMessage mensaje = QDBusMessage::createMethodCall(servicioAvisos, rutaAvisos, servicioAvisos, QStringLiteral("Notify"));
    // The 0 asks for a new notice instead of replacing one, and -1 leaves its duration to the
    // server.
    mensaje << QStringLiteral("Tavro Console") << 0u << QString() << titulo << cuerpo
            << QStringList{QStringLiteral("default"), QStringLiteral("Abrir")} << QVariantMap() << -1;
    auto* espera = new QDBusPendingCallWatcher(bus.asyncCall(mensaje, 3000), this);
    // The id is known only when the reply arrives, after this function has returned, so `datos` is
    // captured by copy. A failed call stores nothing.
    connect(espera, &QDBusPendingCallWatcher::finished, this, [this, datos](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> respuesta = *w;
        if (!respuesta.isError())
            enEscritorio_.insert(respuesta.value(), datos);
        w->deleteLater();
    });
}

void Avisos::accionInvocada(uint id, const QString& accion)
{
    if (!enEscritorio_.contains(id))
        return;
    // Taken out, not just read: a second action on the same notice is ignored.
    const QVariantMap datos = enEscritorio_.take(id);
    if (accion == QLatin1String("default"))
        alPulsar(datos);
}

void Avisos::avisoCerrado(uint id, uint) { enEscritorio_.remove(id); }
