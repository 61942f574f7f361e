/*
 * Maps windows to their tab models and turns key presses into tab switches. Registering a window
 * also installs one filter on the application; for a key press it works out a step, looks up the
 * active window's model and moves the front tab by that step. The action that opens windows sits
 * in a static which the app fills and `abrirVentana` calls.
 */
#include "app/RegistroVentanas.h"

#include "app/Pestanero.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>

namespace {

// Entries are never removed; a closed window's entry reads as no model.
QHash<const QWidget*, QPointer<Pestanero>>& tabla()
{
    // The window pointer is only a lookup key, never dereferenced here; a new window at a reused
    // address replaces the old entry.
    static QHash<const QWidget*, QPointer<Pestanero>> t;
    return t;
}

class FiltroTeclas final : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            return manejarTeclaPestanas(static_cast<QKeyEvent*>(e));
        return false;
    }
};

// X11 key codes of the keys right of P, whatever the layout prints on them.
constexpr quint32 kCodigoCorcheteAbre = 34;
constexpr quint32 kCodigoCorcheteCierra = 35;

int pasoDeTecla(const QKeyEvent* e)
{
    // Masks out flags such as the keypad's, so the equality tests below are exact: Ctrl+Alt+Tab
    // gives 0.
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int k = e->key();
    const quint32 codigo = e->nativeScanCode();
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (k == Qt::Key_BracketRight || k == Qt::Key_BraceRight || codigo == kCodigoCorcheteCierra)
            return 1;
        if (k == Qt::Key_BracketLeft || k == Qt::Key_BraceLeft || codigo == kCodigoCorcheteAbre)
            return -1;
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab)
            return -1;
    }
    if (mods == Qt::ControlModifier && k == Qt::Key_Tab)
        return 1;
    return 0;
}

} // namespace

void registrarVentana(Pestanero* modelo, QWidget* ventana)
{
    if (!ventana)
        return;
    tabla().insert(ventana, modelo);
    static bool instalado = false;
    // With no application object yet the flag stays false, so a later registration can still
    // install the filter.
    if (!instalado && qApp) {
        instalado = true;
        auto* filtro = new FiltroTeclas;
        filtro->setParent(qApp); // goes with the application
        qApp->installEventFilter(filtro);
    }
}

Pestanero* pestaneroDeVentana(QWidget* ventana)
{
    if (!ventana)
        return nullptr;
    return tabla().value(ventana).data();
}

bool manejarTeclaPestanas(QKeyEvent* evento)
{
    const int paso = pasoDeTecla(evento);
    if (paso == 0)
        return false;
    // This may be null or a window outside the table; the key then goes on to its receiver.
    Pestanero* m = pestaneroDeVentana(QApplication::activeWindow());
    if (!m || m->pestanas().size() < 2)
        return false;
    const int i = m->indice(m->delante());
    if (i >= 0)
        m->moverDelante(i, paso);
    return true;
}

std::function<void(const QString&)>& abridorDeVentanas()
{
    static std::function<void(const QString&)> abridor;
    return abridor;
}

void abrirVentana(const QString& escena)
{
    if (auto& a = abridorDeVentanas())
        a(escena);
}
