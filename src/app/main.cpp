#include "app/TavroConsoleApp.h"
#include "design/Fuentes.h"
#include "platform/Apariencia.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <functional>

namespace {

// Runs `accion` once, from the event loop, after `ventana` is first exposed (at once without one).
void alExponerse(QWindow* ventana, std::function<void()> accion)
{
    struct Filtro : QObject {
        std::function<void()> accion;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Expose && accion) {
                QTimer::singleShot(0, [f = std::move(accion)] { f(); });
                accion = nullptr;
                deleteLater();
            }
            return false;
        }
    };
    if (!ventana) {
        QTimer::singleShot(0, std::move(accion));
        return;
    }
    auto* filtro = new Filtro;
    filtro->setParent(ventana);
    filtro->accion = std::move(accion);
    ventana->installEventFilter(filtro);
}

} // namespace

int main(int argc, char* argv[])
{
    // A snapshot asked for on the command line draws without a window, so it needs no display.
    bool proyecto = false;
    bool foto = false;
    for (int i = 1; i < argc; ++i) {
        proyecto = proyecto || qstrcmp(argv[i], "-probarProyecto") == 0;
        foto = foto || qstrcmp(argv[i], "-foto") == 0;
    }
    if (proyecto && foto && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Neither the fonts' configuration nor the desktop's appearance nor Qt's bus connection needs
    // the application: all three are made ready while it connects to the display.
    empezarConfiguracionFuentes();
    Apariencia::empezarLectura();
    QApplication app(argc, argv);
    // The font database is filled on a worker thread while the console is made.
    empezarRegistroFuentes();
    QApplication::setOrganizationName(QStringLiteral("Tavro"));
    QApplication::setApplicationName(QStringLiteral("Tavro Console"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavro Console"));
    // The appearance listens for the desktop's changes from a worker thread.
    Apariencia::actual();
    // Qt's own texts (dialogs, network errors) in Spanish like the rest of the console; numbers
    // keep the user's own locale (its decimal mark and grouping).
    QTranslator traduccionQt;
    if (traduccionQt.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduccionQt);
    TavroConsoleApp consola;
    QWidget* primera = consola.abrirVentana(QStringLiteral("principal"));
    // What the first window does not need comes once the desktop has shown it.
    alExponerse(primera ? primera->windowHandle() : nullptr, [&consola] { consola.ponerBandeja(); });
    // A window that starts hidden or minimised is never exposed: the tray comes all the same.
    QTimer::singleShot(2000, &consola, &TavroConsoleApp::ponerBandeja);
    app.exec();
    return 0;
}
