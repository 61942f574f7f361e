#include "platform/Apariencia.h"

#include "platform/Preferencias.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

#include <future>
#include <mutex>

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kRuta = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterfaz = QStringLiteral("org.freedesktop.portal.Settings");

// The portal nests the value in one or two variants depending on its version.
QVariant desenvolver(QVariant v)
{
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

std::optional<QVariant> leerPortal(const QString& espacio, const QString& clave)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage m = QDBusMessage::createMethodCall(kPortal, kRuta, kInterfaz, QStringLiteral("Read"));
    m << espacio << clave;
    // Short time-out: without a portal the app must start at once.
    const QDBusMessage r = bus.call(m, QDBus::Block, 300);
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return std::nullopt;
    return desenvolver(r.arguments().first());
}

// What the desktop says, when it says it.
struct Escritorio {
    std::optional<bool> oscuro;
    std::optional<bool> quieto;
};

Escritorio leerDelPortal()
{
    Escritorio e;
    // color-scheme: 0 no preference, 1 dark, 2 light.
    if (auto v = leerPortal(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")))
        e.oscuro = v->toUInt() == 1;
    if (auto v = leerPortal(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")))
        e.quieto = !v->toBool();
    return e;
}

std::future<Escritorio>& lectura()
{
    static std::future<Escritorio> valor;
    return valor;
}

} // namespace

void Apariencia::empezarLectura()
{
    static std::once_flag una;
    std::call_once(una, [] { lectura() = std::async(std::launch::async, leerDelPortal); });
}

Apariencia& Apariencia::actual()
{
    static auto* unica = new Apariencia();
    return *unica;
}

Apariencia::Apariencia()
{
    leerEscritorio();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(kPortal, kRuta, kInterfaz, QStringLiteral("SettingChanged"), this,
                    SLOT(ajusteEscritorio(QString, QString, QDBusVariant)));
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
