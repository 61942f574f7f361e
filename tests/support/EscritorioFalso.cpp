#include "support/EscritorioFalso.h"

#include "platform/Apariencia.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>

#include <algorithm>

namespace {

// A real child process on a loaded machine may take long: generous, and only a failure waits it out.
constexpr int kEspera = 60000;

QString lineaDe(QProcess& p)
{
    QDeadlineTimer plazo(kEspera);
    while (!p.canReadLine() && !plazo.hasExpired())
        if (!p.waitForReadyRead(int(std::max<qint64>(1, plazo.remainingTime()))) && p.state() != QProcess::Running)
            break;
    return p.canReadLine() ? QString::fromUtf8(p.readLine()).trimmed() : QString();
}

QString esquema(bool oscuro)
{
    // color-scheme: 1 prefers dark, 2 prefers light.
    return oscuro ? QStringLiteral("u:1") : QStringLiteral("u:2");
}

QString booleano(bool b)
{
    return b ? QStringLiteral("b:true") : QStringLiteral("b:false");
}

} // namespace

EscritorioFalso::EscritorioFalso(bool oscuro, bool animaciones) : oscuro_(oscuro), animaciones_(animaciones)
{
    // A bus that starts nothing on demand: only this portal answers on it.
    bus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=" TAVRO_BUS_VACIO), QStringLiteral("--nofork"),
                                               QStringLiteral("--print-address=1")});
    if (!bus_.waitForStarted(kEspera))
        return;
    const QString direccion = lineaDe(bus_);
    if (direccion.isEmpty())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", direccion.toUtf8());
    entorno_ = QProcessEnvironment::systemEnvironment();
    entorno_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), direccion);
    listo_ = arrancarPortal();
}

bool EscritorioFalso::arrancarPortal()
{
    portal_.setProcessEnvironment(entorno_);
    portal_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    portal_.start(QStringLiteral(TAVRO_PORTAL_FALSO),
                  {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), esquema(oscuro_),
                   QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), booleano(animaciones_)});
    return portal_.waitForStarted(kEspera) && lineaDe(portal_) == u"listo";
}

void EscritorioFalso::pararPortal()
{
    portal_.closeWriteChannel();
    if (!portal_.waitForFinished(kEspera))
        portal_.kill();
}

bool EscritorioFalso::reiniciarPortal(bool oscuro, bool animaciones)
{
    pararPortal();
    oscuro_ = oscuro;
    animaciones_ = animaciones;
    return arrancarPortal();
}

EscritorioFalso::~EscritorioFalso()
{
    pararPortal();
    bus_.terminate();
    if (!bus_.waitForFinished(kEspera))
        bus_.kill();
}

bool EscritorioFalso::decir(const QString& linea)
{
    portal_.write((linea + u'\n').toUtf8());
    return lineaDe(portal_) == u"hecho";
}

bool EscritorioFalso::ponerOscuro(bool oscuro)
{
    oscuro_ = oscuro;
    return decir(QStringLiteral("org.freedesktop.appearance color-scheme ") + esquema(oscuro));
}

bool EscritorioFalso::ponerAnimaciones(bool animaciones)
{
    animaciones_ = animaciones;
    return decir(QStringLiteral("org.gnome.desktop.interface enable-animations ") + booleano(animaciones));
}

void EscritorioFalso::esperarEscucha()
{
    Apariencia::actual();
    Apariencia::esperarLectura();
    // The bus handles one connection's messages in order: its answer to this call comes after it
    // has taken the console's match rule, sent before on the same connection.
    QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"));
}
