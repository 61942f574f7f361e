#pragma once

#include <QString>
#include <functional>

class Pestanero;
class QKeyEvent;
class QWidget;

// Which tab model belongs to which top-level window, the keys that switch tabs in the key
// window, and the process-wide way to open a window of a scene ("principal" or "monitor").

// Records `modelo` for `ventana` (weakly; replaces an earlier entry). The first call installs
// the tab-switching key filter for the whole process.
void registrarVentana(Pestanero* modelo, QWidget* ventana);

// The live model recorded for that top-level window, or null.
Pestanero* pestaneroDeVentana(QWidget* ventana);

// Ctrl+Shift+] or Ctrl+Tab: next tab; Ctrl+Shift+[ or Ctrl+Shift+Tab: previous tab, in the key
// window. Returns true when the event was used (the window has two or more tabs).
bool manejarTeclaPestanas(QKeyEvent* evento);

// Opens a window of the scene; empty until the app installs it.
std::function<void(const QString& escena)>& abridorDeVentanas();
// Calls `abridorDeVentanas` when it holds an action.
void abrirVentana(const QString& escena);
