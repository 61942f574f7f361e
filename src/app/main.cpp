#include "app/TavroConsoleApp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSystemTrayIcon>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavro"));
    QApplication::setApplicationName(QStringLiteral("Tavro Console"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavro Console"));
    // Qt's own texts (dialogs, network errors) in Spanish like the rest of the console.
    QLocale::setDefault(QLocale(QStringLiteral("es_PR")));
    QTranslator traduccionQt;
    if (traduccionQt.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduccionQt);
    TavroConsoleApp consola;
    // With a tray item the console lives on after its last window closes; the tray reopens it.
    QApplication::setQuitOnLastWindowClosed(!QSystemTrayIcon::isSystemTrayAvailable());
    consola.abrirVentana(QStringLiteral("principal"));
    app.exec();
    return 0;
}
