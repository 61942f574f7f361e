#include "creations/MostrarEnCarpeta.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr int esperaBusMs = 1500;

void abrirCarpetaQueLoTiene(const QString& ruta)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(ruta).absolutePath()));
}

} // namespace

void mostrarEnCarpeta(const QString& ruta)
{
    const QFileInfo info(ruta);
    if (!info.exists())
        return;
    const QString absoluta = info.absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        abrirCarpetaQueLoTiene(absoluta);
        return;
    }
    QDBusMessage mensaje = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    mensaje << QStringList{QUrl::fromLocalFile(absoluta).toString()} << QString();
    auto* vigilante = new QDBusPendingCallWatcher(bus.asyncCall(mensaje, esperaBusMs));
    QObject::connect(vigilante, &QDBusPendingCallWatcher::finished, vigilante, [absoluta](QDBusPendingCallWatcher* w) {
        if (w->isError())
            abrirCarpetaQueLoTiene(absoluta);
        w->deleteLater();
    });
}
