/*
 * Turns application-wide key presses into play, pause and one-second steps on a single session.
 * `FiltroTeclas` gathers the facts of a press into a `Contexto`, `decidir` maps them to a
 * `Decision` without touching any global state, and the filter then runs it on the session's
 * player. The session and window live in file-level weak pointers set by `activarTeclado` and
 * `registrarVentanaTeclado`; until both are set, keys pass through untouched.
 */
#include "video/editor/TecladoReproductor.h"

#include "video/player/ReproductorVideo.h"
#include "video/requests/EdicionVideo.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

QPointer<EdicionVideo> sesionTeclado;
QPointer<QWidget> ventanaTeclado;
bool instalado = false;

// X11's LockMask among a key event's native modifiers.
constexpr quint32 kBitBloqueo = 0x2;

// A time that is NaN, infinite or negative reads as 0, so the comparisons and sums below work on a
// finite number.
double leerTiempo(const ReproductorVideo& r)
{
    const double t = r.tiempoActual();
    return std::isfinite(t) && t > 0 ? t : 0;
}

class FiltroTeclas final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return false;
        // One press reaches the filter once per receiver up the chain; act at the widget only
        // once, where Qt delivers it first (the focus widget or the window).
        auto* w = qobject_cast<QWidget*>(objeto);
        if (!w || (QApplication::focusWidget() && w != QApplication::focusWidget())
            || (!QApplication::focusWidget() && !w->isWindow()))
            return false;
        auto* tecla = static_cast<QKeyEvent*>(evento);
        using namespace TecladoReproductor;
        Contexto c;
        c.haySesion = !sesionTeclado.isNull();
        c.hayVentana = !ventanaTeclado.isNull();
        c.ventanaActiva = c.hayVentana && QApplication::activeWindow() == ventanaTeclado->window();
        c.editaTexto = editaTexto(QApplication::focusWidget());
        c.modificadores = tecla->modifiers();
        c.bloqMayus = bloqueoMayusculas(*tecla);
        c.tecla = tecla->key();
        // The session is dereferenced in the branches below because `decidir` answers `pasar`
        // whenever `haySesion` is false. Returning true consumes the press, so the focused widget
        // does not see it.
        switch (decidir(c)) {
        case Decision::pasar: return false;
        case Decision::reproducirPausar: reproducirOPausar(*sesionTeclado); return true;
        case Decision::atras: saltar(*sesionTeclado, -1); return true;
        case Decision::adelante: saltar(*sesionTeclado, 1); return true;
        }
        return false;
    }
};

} // namespace

namespace TecladoReproductor {

Decision decidir(const Contexto& c)
{
    if (!c.haySesion || !c.hayVentana || !c.ventanaActiva || c.editaTexto || c.bloqMayus)
        return Decision::pasar;
    if (c.modificadores & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return Decision::pasar;
    switch (c.tecla) {
    case Qt::Key_Space: return Decision::reproducirPausar;
    case Qt::Key_Left: return Decision::atras;
    case Qt::Key_Right: return Decision::adelante;
    default: return Decision::pasar;
    }
}

bool editaTexto(const QWidget* w)
{
    if (!w)
        return false;
    // Spin boxes count as text editors, since arrows and digits belong to them. A read-only
    // QTextEdit does not count, so space still plays while it has the focus.
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w))
        return !(qobject_cast<const QTextEdit*>(w) && static_cast<const QTextEdit*>(w)->isReadOnly());
    // Our own fields take text through the input method.
    return w->testAttribute(Qt::WA_InputMethodEnabled);
}

bool bloqueoMayusculas(const QKeyEvent& evento)
{
    if (QGuiApplication::platformName() != u"xcb")
        return false;
    return evento.nativeModifiers() & kBitBloqueo;
}

// Any rate other than 0 counts as playing and is paused. Otherwise it plays, first seeking to 0
// within the last 0.1 s: in a 10 s edit, a play from 9.95 starts over.
void reproducirOPausar(EdicionVideo& edicion)
{
    ReproductorVideo* r = edicion.reproductor();
    if (!r)
        return;
    if (r->tasa() != 0) {
        r->pausar();
        return;
    }
    // At the very end a play starts again from the beginning.
    if (leerTiempo(*r) >= edicion.obtenerDuracionEditada() - 0.1) {
        auto t = r->buscar(0);
        Q_UNUSED(t);
    }
    r->reproducir();
}

void saltar(EdicionVideo& edicion, double delta)
{
    ReproductorVideo* r = edicion.reproductor();
    if (!r)
        return;
    // The target stays between 0 and the edited duration: in a 10 s edit, a step back from 0.4
    // lands on 0 and a step forward from 9.5 lands on 10.
    const double destino = std::max(0.0, std::min(leerTiempo(*r) + delta, edicion.obtenerDuracionEditada()));
    auto t = r->buscar(destino);
    Q_UNUSED(t);
}

} // namespace TecladoReproductor

// Passing null releases the keys but leaves the filter in place. `instalado` keeps a second filter
// from being added, which would make one press act twice; before the application exists, the
// session is stored and a later call installs the filter.
void activarTeclado(EdicionVideo* edicion)
{
    sesionTeclado = edicion;
    if (!instalado && qApp) {
        qApp->installEventFilter(new FiltroTeclas(qApp));
        instalado = true;
    }
}

void registrarVentanaTeclado(QWidget* ventana)
{
    ventanaTeclado = ventana ? ventana->window() : nullptr;
}

EdicionVideo* edicionTeclado()
{
    return sesionTeclado;
}
