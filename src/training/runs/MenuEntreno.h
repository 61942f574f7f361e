#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class Entreno;
class QAction;
class QMenu;

// The menu-bar item of the console (a tray icon on this desktop): its label shows the local
// run's phase and percentage while the run lives, else the brand mark; its menu names the run,
// gives its state, and offers the update command, a way back to the main window and "Salir".
class MenuEntreno : public QObject {
    Q_OBJECT
public:
    // `actualizaciones` is the update command, `abrir` opens a main window.
    MenuEntreno(Entreno* entreno, QAction* actualizaciones, std::function<void()> abrir, QObject* padre = nullptr);

    QMenu* menu() const { return menu_; }

    // Done fraction of the run: paso / total capped at 1, 0 when total is below 1.
    static double fraccion(qint64 paso, qint64 total);
    // The label's text (phase and whole percentage) while the run lives with progress; else none.
    std::optional<QString> textoEtiqueta() const;
    // The state line of the menu (none while there is no progress).
    std::optional<QString> lineaEstado() const;
    // The tray icon: the label text drawn into the icon, or the brand mark.
    QIcon iconoEtiqueta() const;

signals:
    void cambio();

private:
    void reconstruir();

    QPointer<Entreno> entreno_;
    QPointer<QAction> actualizaciones_;
    std::function<void()> abrir_;
    QMenu* menu_;
};

// Opens a folder picker (one folder, directories only); the chosen path, or none when cancelled.
std::optional<QString> pedirCarpetaProyecto(QWidget* padre);
