/*
 * Asks the file manager over the session bus to select items, and opens the containing folder when
 * that fails. Both public overloads first filter their paths through `rutasExistentes` and then
 * share `mostrarExistentes`. The bus call is asynchronous, so its failure is handled later in the
 * watcher's callback.
 */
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

// Needs a list with at least one path, because the fallbacks use `first()`; both callers check
// this.
void mostrarExistentes(const QStringList& absolutas)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        abrirCarpetaQueLoTiene(absolutas.first());
        return;
    }
    QStringList uris;
    for (const QString& ruta : absolutas)
        uris.append(QUrl::fromLocalFile(ruta).toString());
    QDBusMessage mensaje = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    mensaje << uris << QString();
    // An error, including no answer within the 1500 ms limit, ends in the folder fallback. The
    // watcher has no parent and deletes itself once finished.
    auto* vigilante = new QDBusPendingCallWatcher(bus.asyncCall(mensaje, esperaBusMs));
    // Copied because the callback runs after `absolutas` may be gone.
    const QString primera = absolutas.first();
    QObject::connect(vigilante, &QDBusPendingCallWatcher::finished, vigilante, [primera](QDBusPendingCallWatcher* w) {
        if (w->isError())
            abrirCarpetaQueLoTiene(primera);
        w->deleteLater();
    });
}

} // namespace

QStringList rutasExistentes(const QStringList& rutas)
{
    QStringList existentes;
    for (const QString& ruta : rutas) {
        const QFileInfo info(ruta);
        if (info.exists())
            existentes.append(info.absoluteFilePath());
    }
    return existentes;
}

void mostrarEnCarpeta(const QString& ruta)
{
    const QStringList existentes = rutasExistentes({ruta});
    if (!existentes.isEmpty())
        mostrarExistentes(existentes);
}

void mostrarEnCarpeta(const QStringList& rutas)
{
    if (rutas.isEmpty())
        return;
    const QStringList existentes = rutasExistentes(rutas);
    if (existentes.isEmpty()) {
        // Only the parent folder is opened, so a missing "/a/b.png" still shows "/a".
        abrirCarpetaQueLoTiene(QFileInfo(rutas.first()).absoluteFilePath());
        return;
    }
    mostrarExistentes(existentes);
}
