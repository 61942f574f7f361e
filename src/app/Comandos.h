#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class Pestanero;

// The menu bar of the console's windows. The Command key of the design is Control here.
//   Application menu: "Buscar actualizaciones…" (disabled: there is no updater on this
//   desktop), "Ajustes…", "Salir".
//   Archivo: "Nueva pestaña" Ctrl+T, "Nueva ventana" Ctrl+N, "Cerrar pestaña" Ctrl+W.
//   Edición: "Deshacer" Ctrl+Z, "Rehacer" Ctrl+Mayús+Z: the front editor's named changes,
//   else the focused field's (ComandosDeshacer, once the editors are loaded).
//   Ir: the front tab's places with Ctrl+Alt+1…; "Entra con tu TAVRO ID" (disabled) without.
//   Ventana: next and previous tab, "Monitor de Vídeo" Ctrl+Alt+M.
// Every command acts on the key window (the active window), as the design says.
class Comandos : public QObject {
    Q_OBJECT
public:
    // Fills the window's menu bar; `pestanero` is the window's tab model (null for the monitor).
    Comandos(QMainWindow* ventana, Pestanero* pestanero, QAction* actualizaciones);

    QMenu* menuIr() const { return ir_; }

    // The command actions, each acting on the key window.
    static void nuevaPestana();
    static void nuevaVentana();
    static void cerrarPestana();
    static void mostrarPestana(int paso);
    static void monitor();

signals:
    // "Ajustes…" was chosen.
    void pideAjustes();

private:
    void armarEdicion(QMenu* edicion);
    void reconstruirIr();
    void seguirDelante();

    QPointer<QMainWindow> ventana_;
    QPointer<Pestanero> pestanero_;
    QMenu* ir_ = nullptr;
    QMetaObject::Connection delanteLugares_;
};
