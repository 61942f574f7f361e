#pragma once

#include "app/VentanaPestanas.h"

#include <QObject>
#include <QPointer>
#include <memory>

class Ajustes;
class Comandos;
class EntornoApp;
class Entreno;
class Mazo;
class MenuEntreno;
class QAction;
class QMainWindow;
class QSystemTrayIcon;
class Servidor;
class ServidorIxa;
class Vigia;

// The application: start-up in its fixed order, the app-wide objects owned for the app's life,
// and its four scenes: any number of main windows ("principal"), the single "Monitor de Vídeo"
// window ("monitor"), the tray item with its menu, and the settings window.
class TavroConsoleApp : public QObject {
    Q_OBJECT
public:
    TavroConsoleApp();
    ~TavroConsoleApp() override;

    static TavroConsoleApp* instancia();

    EntornoApp* entorno() const { return entorno_; }
    Entreno* entreno() const { return entreno_; }

    // Opens a window of a scene: "principal" (a new main window) or "monitor" (the single monitor
    // window, brought to the front when open). Returns it.
    QWidget* abrirVentana(const QString& escena);
    // Opens (or brings forward) the settings window.
    QWidget* abrirAjustes();

    // How many times the main-window factory has run in this process.
    static qint64 ventanasCreadas();
    // The tab window of a new main window: while no window that saves is open, the new one
    // restores the saved tabs (unless TAVRO_VISTA is present) and is the only one that saves them.
    static VentanaPestanas* nuevaVentanaPestanas(VentanaPestanas::Contenido contenido);

    // The update command: stays disabled, there is no updater on this desktop.
    QAction* botonActualizaciones() const { return actualizaciones_; }
    // The tray item; made by `ponerBandeja`, which waits until the first window is up, since asking
    // the desktop for its tray is slow.
    QSystemTrayIcon* bandeja() const { return bandeja_; }
    void ponerBandeja();

private:
    QMainWindow* crearVentanaPrincipal();
    void primeraVista();
    void cambiarProyecto(const QString& ruta);
    void actualizarBandeja();

    EntornoApp* entorno_ = nullptr;
    Entreno* entreno_ = nullptr;
    Servidor* servidor_ = nullptr;
    ServidorIxa* servidorIxa_ = nullptr;
    Vigia* vigia_ = nullptr;
    Mazo* mazo_ = nullptr;
    QAction* actualizaciones_ = nullptr;
    QSystemTrayIcon* bandeja_ = nullptr;
    MenuEntreno* menuEntreno_ = nullptr;
    QPointer<QMainWindow> monitor_;
    QPointer<QWidget> ajustes_;
};
