#pragma once

#include "training/runs/Fuente.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class Entreno;
class QAction;
class QMenu;
class Vigia;

// The menu-bar item of the console (a tray icon on this desktop): its label shows the shown
// run's phase and percentage while that run lives, else the brand mark; its menu names the run,
// gives its state, and offers the update command, a way back to the main window and "Salir".
// The run is the one the run view shows: `Fuente::elegir` of the watcher and the session.
class MenuEntreno : public QObject {
    Q_OBJECT
public:
    // `vigia` may be null (no cloud run then); `actualizaciones` is the update command, `abrir`
    // opens a main window.
    MenuEntreno(Entreno* entreno, Vigia* vigia, QAction* actualizaciones, std::function<void()> abrir,
                QObject* padre = nullptr);

    QMenu* menu() const { return menu_; }
    // The run shown now.
    Fuente fuente() const;
    // The menu's first line: the local project's name, or the followed cloud run's.
    QString nombreCorrida() const;

    // Done fraction of the run: paso / total capped at 1, 0 when total is below 1.
    static double fraccion(qint64 paso, qint64 total);
    // The label's text (phase and whole percentage) while the run lives with progress; else none.
    std::optional<QString> textoEtiqueta() const;
    // The state line of the menu (none while there is no progress).
    std::optional<QString> lineaEstado() const;
    // The tray icon: the label text drawn into the icon, or the brand mark TavroS.
    QIcon iconoEtiqueta() const;
    // The texts of the menu's items, top to bottom ("" for a separator).
    QStringList textos() const;

signals:
    void cambio();

private:
    void reconstruir();

    QPointer<Entreno> entreno_;
    QPointer<Vigia> vigia_;
    QPointer<QAction> actualizaciones_;
    std::function<void()> abrir_;
    QMenu* menu_;
};

// Opens a folder picker (one folder, directories only); the chosen path, or none when cancelled.
std::optional<QString> pedirCarpetaProyecto(QWidget* padre);
// The picker's message.
QString mensajeCarpetaProyecto();
