/*
 * Builds a window's menu bar and carries out its commands. The commands are static and look up the
 * active window's tab model each time they run, so they do not depend on which window's menu fired
 * them. The constructor fills the menus and ends in seguirDelante, which listens to the front
 * tab's places and has reconstruirIr refill the "Ir" menu; later signals of the tab model take the
 * same path. The Edit menu starts with a plain undo and redo unless the media screens are already
 * loaded.
 */
#include "app/Comandos.h"

#include "app/Medios.h"
#include "app/Pestanero.h"
#include "app/RegistroVentanas.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// A null result means there is no tab model to act on; each caller has its own answer to that.
Pestanero* modeloLlave()
{
    return pestaneroDeVentana(QApplication::activeWindow());
}

} // namespace

void Comandos::nuevaPestana()
{
    if (Pestanero* m = modeloLlave())
        m->agregar(Pestanero::Pestana::crear(QStringLiteral("inicio")));
    else
        abrirVentana(QStringLiteral("principal"));
}

void Comandos::nuevaVentana()
{
    abrirVentana(QStringLiteral("principal"));
}

void Comandos::cerrarPestana()
{
    // Without a tab model, as in the monitor's window, the command closes the whole active window
    // instead.
    if (Pestanero* m = modeloLlave())
        m->cerrar(m->delante());
    else if (QWidget* llave = QApplication::activeWindow())
        llave->close();
}

void Comandos::mostrarPestana(int paso)
{
    Pestanero* m = modeloLlave();
    if (!m)
        return;
    // A front tab that is not in the list gives a negative index, and the step is then ignored.
    const int i = m->indice(m->delante());
    if (i >= 0)
        m->moverDelante(i, paso);
}

void Comandos::monitor()
{
    abrirVentana(QStringLiteral("monitor"));
}

Comandos::Comandos(QMainWindow* ventana, Pestanero* pestanero, QAction* actualizaciones)
    : QObject(ventana), ventana_(ventana), pestanero_(pestanero)
{
    QMenuBar* barra = ventana->menuBar();
    // The connection has this object as its context, so no command runs through it once the object
    // is gone.
    auto accion = [this](QMenu* menu, const QString& titulo, const QString& atajo, auto funcion) {
        QAction* a = menu->addAction(titulo);
        if (!atajo.isEmpty())
            a->setShortcut(QKeySequence(atajo));
        connect(a, &QAction::triggered, this, funcion);
        return a;
    };

    QMenu* app = barra->addMenu(QStringLiteral("Tavro Console"));
    // Adding an existing action does not hand it to the menu: its owner stays responsible for it.
    if (actualizaciones)
        app->addAction(actualizaciones);
    app->addSeparator();
    accion(app, QStringLiteral("Ajustes…"), QStringLiteral("Ctrl+,"), [this] { emit pideAjustes(); });
    app->addSeparator();
    accion(app, QStringLiteral("Salir"), QStringLiteral("Ctrl+Q"), [] { QApplication::quit(); });

    QMenu* archivo = barra->addMenu(QStringLiteral("Archivo"));
    accion(archivo, QStringLiteral("Nueva pestaña"), QStringLiteral("Ctrl+T"), &Comandos::nuevaPestana);
    accion(archivo, QStringLiteral("Nueva ventana"), QStringLiteral("Ctrl+N"), &Comandos::nuevaVentana);
    accion(archivo, QStringLiteral("Cerrar pestaña"), QStringLiteral("Ctrl+W"), &Comandos::cerrarPestana);

    QMenu* edicion = barra->addMenu(QStringLiteral("Edición"));
    armarEdicion(edicion);

    // Must be set before seguirDelante runs below, because reconstruirIr uses it without a null
    // check.
    ir_ = barra->addMenu(QStringLiteral("Ir"));

    QMenu* menuVentana = barra->addMenu(QStringLiteral("Ventana"));
    // The tab keys are handled by the tab key filter; the titles only name them.
    accion(menuVentana, QStringLiteral("Mostrar la pestaña siguiente  Ctrl+Mayús+]"), QString(), [] { mostrarPestana(1); });
    accion(menuVentana, QStringLiteral("Mostrar la pestaña anterior  Ctrl+Mayús+["), QString(), [] { mostrarPestana(-1); });
    menuVentana->addSeparator();
    accion(menuVentana, QStringLiteral("Monitor de Vídeo"), QStringLiteral("Ctrl+Alt+M"), &Comandos::monitor);
    menuVentana->addSeparator();

    // A fresh window gives the keyboard to no button (Qt would pick the first one, and Return
    // would press it); a screen with a main field takes it from here.
    if (QWidget* centro = ventana->centralWidget())
        centro->setFocus(Qt::OtherFocusReason);

    if (pestanero_) {
        connect(pestanero_, &Pestanero::delanteCambio, this, &Comandos::seguirDelante);
        connect(pestanero_, &Pestanero::pestanasCambio, this, &Comandos::seguirDelante);
    }
    seguirDelante();
}

void Comandos::armarEdicion(QMenu* edicion)
{
    // Named video changes while an editor is in front, else the focused field's own.
    if (Medios* medios = CargaMedios::cargados()) {
        medios->armarDeshacer(edicion);
        return;
    }
    // Until an editor has been opened there are no video changes: the focused field's undo and
    // redo, replaced by the editors' own once they are loaded.
    auto enviarAlFoco = [](const char* metodo) {
        // The slot is looked up by name at run time, so a text field answers and a focused widget
        // without such a slot is left as it was.
        if (QWidget* foco = QApplication::focusWidget())
            QMetaObject::invokeMethod(foco, metodo);
    };
    QAction* deshacer = edicion->addAction(QStringLiteral("Deshacer"));
    deshacer->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    connect(deshacer, &QAction::triggered, this, [enviarAlFoco] { enviarAlFoco("undo"); });
    QAction* rehacer = edicion->addAction(QStringLiteral("Rehacer"));
    rehacer->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    connect(rehacer, &QAction::triggered, this, [enviarAlFoco] { enviarAlFoco("redo"); });
    // Runs once, when the screens load, and is dropped if the menu goes first. The plain pair is
    // deleted before the editors fill the menu, so that two sets never stand side by side; the
    // QPointers allow for actions that are already gone.
    connect(
        &CargaMedios::compartida(), &CargaMedios::listos, edicion,
        [edicion, deshacer = QPointer(deshacer), rehacer = QPointer(rehacer)] {
            delete deshacer;
            delete rehacer;
            if (Medios* medios = CargaMedios::cargados())
                medios->armarDeshacer(edicion);
        },
        Qt::SingleShotConnection);
}

void Comandos::seguirDelante()
{
    // Lets go of the previous front tab; otherwise tabs left behind would go on rebuilding this
    // menu, and every call would add another connection. On the first call the handle is empty and
    // this does nothing.
    disconnect(delanteLugares_);
    if (pestanero_)
        if (auto p = pestanero_->pestanaDelante())
            delanteLugares_ = connect(p.get(), &Pestanero::Pestana::lugaresCambio, this, &Comandos::reconstruirIr);
    reconstruirIr();
}

void Comandos::reconstruirIr()
{
    // The menu owns these actions, so clearing it deletes them and frees their shortcuts for the
    // new ones.
    ir_->clear();
    const auto p = pestanero_ ? pestanero_->pestanaDelante() : nullptr;
    const QList<Pestanero::Lugar> opciones = p ? p->lugares() : QList<Pestanero::Lugar>{};
    if (opciones.isEmpty()) {
        ir_->addAction(QStringLiteral("Entra con tu TAVRO ID"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < opciones.size(); ++i) {
        QAction* a = ir_->addAction(opciones[i].nombre);
        // Only the first nine places have a digit key: index 0 gets Ctrl+Alt+1 and index 8 gets
        // Ctrl+Alt+9.
        if (i < 9)
            a->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+%1").arg(i + 1)));
        // The front tab is read again when the item is chosen.
        connect(a, &QAction::triggered, this, [this, id = opciones[i].id] {
            const auto delante = pestanero_ ? pestanero_->pestanaDelante() : nullptr;
            if (delante && delante->ir())
                delante->ir()(id);
        });
    }
}
