#pragma once

#include <QKeyEvent>
#include <QPointer>

class EdicionVideo;
class QWidget;

// The player's keys with no control focused: space plays or pauses, ← and → step one second.
// One application event filter, installed by the first `activarTeclado` and never removed, acts
// on the session the front editor pointed it at, through weak pointers to it and its window.
// Keys pass on when another window is active, the focused widget edits text, or Shift, Ctrl,
// Alt or Meta is held; caps lock too where it can be seen (the X11 lock bit); the keypad flag,
// which arrows may carry, is ignored.
//
//   activarTeclado(edicion)     the session the keys control (none releases them)
//   registrarVentanaTeclado(w)  the window whose key presses are served
//   edicionTeclado()            the session they control now
//   decidir(...)                the handler's decision, for tests and the filter
namespace TecladoReproductor {

enum class Decision { pasar, reproducirPausar, atras, adelante };

struct Contexto {
    bool haySesion = false;
    bool hayVentana = false;
    bool ventanaActiva = false;  // the active window is the registered one
    bool editaTexto = false;     // the focused widget edits text
    Qt::KeyboardModifiers modificadores;
    bool bloqMayus = false;  // caps lock, where the platform tells
    int tecla = 0;           // Qt::Key
};

Decision decidir(const Contexto& c);
// Whether a widget edits text (line and text editors, spin boxes, anything taking input methods).
bool editaTexto(const QWidget* w);
// Caps lock of a key event: the X11 lock bit of its native modifiers; false elsewhere.
bool bloqueoMayusculas(const QKeyEvent& evento);

// What the keys do on the session's player: space, and a step of `delta` seconds.
void reproducirOPausar(EdicionVideo& edicion);
void saltar(EdicionVideo& edicion, double delta);

} // namespace TecladoReproductor

void activarTeclado(EdicionVideo* edicion);
void registrarVentanaTeclado(QWidget* ventana);
EdicionVideo* edicionTeclado();
