#pragma once

// The refresh keys every screen that loads from the service answers: F5 and Ctrl+R, while the
// focus is inside `vista` (or the window, when nothing else there claims them) and `vista` shows.
//   instalarRefresco(vista, accion)   returns the two shortcuts (owned by `vista`)

#include <QList>

#include <functional>

class QShortcut;
class QWidget;

QList<QShortcut*> instalarRefresco(QWidget* vista, std::function<void()> accion);
