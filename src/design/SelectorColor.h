#pragma once

// The one colour panel of the console: a non-modal colour dialog without buttons or opacity.
// Whoever opened it last receives every colour the user picks in it, until another opens it;
// the receiver stays after the panel is closed. Public API:
//   SelectorColor::compartido()           made on first use, kept for the whole run
//   abrir(color, alCambiar, cerca)        shows `color`, makes `alCambiar` the receiver and
//                                         brings the panel to the front (beside `cerca`'s window)
//   dialogo()                             the panel (tests pick colours through it)

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>

class QColorDialog;
class QWidget;

class SelectorColor : public QObject {
    Q_OBJECT
public:
    static SelectorColor& compartido();

    void abrir(const QColor& color, std::function<void(QColor)> alCambiar, QWidget* cerca = nullptr);
    QColorDialog* dialogo();

private:
    SelectorColor() = default;

    QPointer<QColorDialog> dialogo_;
    std::function<void(QColor)> alCambiar_;
    bool poniendo_ = false;
};
