#include "app/TavroConsoleApp.h"

#include <QApplication>
#include <QSystemTrayIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavro"));
    QApplication::setApplicationName(QStringLiteral("Tavro Console"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavro Console"));
    TavroConsoleApp consola;
    // With a tray item the console lives on after its last window closes; the tray reopens it.
    QApplication::setQuitOnLastWindowClosed(!QSystemTrayIcon::isSystemTrayAvailable());
    consola.abrirVentana(QStringLiteral("principal"));
    app.exec();
    return 0;
}
