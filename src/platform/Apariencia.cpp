#include "platform/Apariencia.h"

#include "platform/Preferencias.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QThread>
#include <QThreadPool>

#include <dbus/dbus.h>

#include <future>
#include <memory>
#include <mutex>
#include <utility>

namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kRuta[] = "/org/freedesktop/portal/desktop";
constexpr char kInterfaz[] = "org.freedesktop.portal.Settings";

// What the desktop says, when it says it.
struct Escritorio {
    std::optional<bool> oscuro;
    std::optional<bool> quieto;
};

// The value of a Read reply: the portal nests it in one or two variants depending on its version.
std::optional<dbus_uint32_t> valorRespuesta(DBusPendingCall* llamada, int tipo)
{
    dbus_pending_call_block(llamada);
    DBusMessage* r = dbus_pending_call_steal_reply(llamada);
    dbus_pending_call_unref(llamada);
    if (!r)
        return std::nullopt;
    std::optional<dbus_uint32_t> valor;
    DBusMessageIter it;
    if (dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_METHOD_RETURN && dbus_message_iter_init(r, &it)) {
        while (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
            DBusMessageIter dentro;
            dbus_message_iter_recurse(&it, &dentro);
            it = dentro;
        }
        if (dbus_message_iter_get_arg_type(&it) == tipo) {
            dbus_uint32_t v = 0; // UINT32 and BOOLEAN are both 32 bits on the wire
            dbus_message_iter_get_basic(&it, &v);
            valor = v;
        }
    }
    dbus_message_unref(r);
    return valor;
}

DBusPendingCall* pedirAlPortal(DBusConnection* bus, const char* espacio, const char* clave)
{
    DBusMessage* m = dbus_message_new_method_call(kPortal, kRuta, kInterfaz, "Read");
    if (!m)
        return nullptr;
    dbus_message_append_args(m, DBUS_TYPE_STRING, &espacio, DBUS_TYPE_STRING, &clave, DBUS_TYPE_INVALID);
    DBusPendingCall* llamada = nullptr;
    // Short time-out: without a portal the app must start at once.
    if (!dbus_connection_send_with_reply(bus, m, &llamada, 300))
        llamada = nullptr;
    dbus_message_unref(m);
    return llamada;
}

// Asked on a connection of its own, made with the bus library itself: it needs no application, and
// is ready in fewer round trips than Qt's shared connection.
Escritorio leerDelPortal()
{
    Escritorio e;
    dbus_threads_init_default();
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (!bus)
        return e;
    dbus_connection_set_exit_on_disconnect(bus, false);
    // Both asked at once: one round trip, not two.
    DBusPendingCall* esquema = pedirAlPortal(bus, "org.freedesktop.appearance", "color-scheme");
    DBusPendingCall* animaciones = pedirAlPortal(bus, "org.gnome.desktop.interface", "enable-animations");
    // color-scheme: 0 no preference, 1 dark, 2 light.
    if (esquema)
        if (auto v = valorRespuesta(esquema, DBUS_TYPE_UINT32))
            e.oscuro = *v == 1;
    if (animaciones)
        if (auto v = valorRespuesta(animaciones, DBUS_TYPE_BOOLEAN))
            e.quieto = !*v;
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return e;
}

// A change the portal announces while the console runs.
QVariant desenvolver(QVariant v)
{
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

std::future<Escritorio>& lectura()
{
    static std::future<Escritorio> valor;
    return valor;
}

std::future<void>& conexionQt()
{
    static std::future<void> valor;
    return valor;
}

std::future<void>& escucha()
{
    static std::future<void> valor;
    return valor;
}

} // namespace

void Apariencia::empezarLectura()
{
    static std::once_flag una;
    std::call_once(una, [] {
        // Qt takes the first thread that touches it for the application's own: the caller's
        // must come before the worker below.
        QThread::currentThread();
        lectura() = std::async(std::launch::async, leerDelPortal);
        // Qt's shared connection, which the accessibility bridge waits for when the first window's
        // widgets are made, is opened while the application connects to the display.
        conexionQt() = std::async(std::launch::async, [] { QDBusConnection::sessionBus(); });
    });
}

void Apariencia::esperarLectura()
{
    if (lectura().valid())
        lectura().wait();
    if (conexionQt().valid())
        conexionQt().wait();
    if (escucha().valid())
        escucha().wait();
}

Apariencia& Apariencia::actual()
{
    static auto* unica = new Apariencia();
    return *unica;
}

Apariencia::Apariencia()
{
    leerEscritorio();
    // Even when already open, Qt's shared connection adds the match rule in a round trip that the
    // first window does not wait for: the changes are listened for from a worker thread.
    // The appearance lives as long as the process; the application waits for the pool as it ends.
    // The bus finds the slot's argument types by name: QDBusVariant's is known only once registered.
    qRegisterMetaType<QDBusVariant>();
    auto escuchando = std::make_shared<std::promise<void>>();
    escucha() = escuchando->get_future();
    QThreadPool::globalInstance()->start([this, escuchando] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // A portal that comes after the start (the console started first at login, or the portal
        // was restarted) holds what the desktop says now: it is asked again then.
        if (bus.isConnected()
            && (!bus.connect(QLatin1String(kPortal), QLatin1String(kRuta), QLatin1String(kInterfaz),
                             QStringLiteral("SettingChanged"), this,
                             SLOT(ajusteEscritorio(QString, QString, QDBusVariant)))
                || !bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                                {QLatin1String(kPortal)}, QString(), this, SLOT(portalLlega(QString, QString, QString)))))
            qWarning("No se oirán los cambios de aspecto del escritorio: %s", qPrintable(bus.lastError().message()));
        escuchando->set_value();
    });
    connect(&Preferencias::compartidas(), &Preferencias::cambio, this, [this](const QString& clave) {
        if (clave == u"aspecto")
            recalcular();
    });
    recalcular();
}

void Apariencia::leerEscritorio()
{
    const Escritorio e = lectura().valid() ? lectura().get() : leerDelPortal();
    if (e.oscuro)
        escritorioOscuro_ = *e.oscuro;
    if (e.quieto)
        sistemaQuieto_ = *e.quieto;
}

void Apariencia::ajusteEscritorio(const QString& espacio, const QString& clave, const QDBusVariant& valor)
{
    const QVariant v = desenvolver(valor.variant());
    if (espacio == u"org.freedesktop.appearance" && clave == u"color-scheme") {
        escritorioOscuro_ = v.toUInt() == 1;
        recalcular();
    } else if (espacio == u"org.gnome.desktop.interface" && clave == u"enable-animations") {
        const bool quieto = !v.toBool();
        if (quieto != sistemaQuieto_) {
            sistemaQuieto_ = quieto;
            emit cambio();
        }
    }
}

void Apariencia::portalLlega(const QString& nombre, const QString& antes, const QString& ahora)
{
    Q_UNUSED(antes);
    if (nombre != QLatin1String(kPortal) || ahora.isEmpty())
        return;
    // Asked on the connection its changes come on: a change it announces after answering comes after.
    for (const auto& ajuste : {std::pair{"org.freedesktop.appearance", "color-scheme"},
                               std::pair{"org.gnome.desktop.interface", "enable-animations"}}) {
        const char* espacio = ajuste.first;
        const char* clave = ajuste.second;
        QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(kPortal), QLatin1String(kRuta),
                                                        QLatin1String(kInterfaz), QStringLiteral("Read"));
        m << QLatin1String(espacio) << QLatin1String(clave);
        auto* respuesta = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(m), this);
        connect(respuesta, &QDBusPendingCallWatcher::finished, this, [this, espacio, clave](QDBusPendingCallWatcher* r) {
            r->deleteLater();
            const QDBusMessage valor = r->reply();
            if (valor.type() == QDBusMessage::ReplyMessage && !valor.arguments().isEmpty())
                ajusteEscritorio(QLatin1String(espacio), QLatin1String(clave), QDBusVariant(valor.arguments().constFirst()));
        });
    }
}

void Apariencia::forzar(std::optional<bool> oscuro)
{
    forzado_ = oscuro;
    recalcular();
}

void Apariencia::recalcular()
{
    bool nuevo = escritorioOscuro_;
    if (forzado_) {
        nuevo = *forzado_;
    } else {
        const QString aspecto = Preferencias::compartidas().texto(QStringLiteral("aspecto"), QStringLiteral("auto"));
        if (aspecto == u"claro")
            nuevo = false;
        else if (aspecto == u"oscuro")
            nuevo = true;
    }
    if (nuevo == oscuro_)
        return;
    oscuro_ = nuevo;
    emit cambio();
}
