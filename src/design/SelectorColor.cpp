/*
 * Keeps one colour dialog and one receiver for all callers: abrir loads the colour, swaps the
 * receiver, then shows the panel.
 */
#include "design/SelectorColor.h"

#include <QColorDialog>

SelectorColor& SelectorColor::compartido()
{
    // Held by pointer and never deleted, so no destructor runs at exit.
    static auto* selector = new SelectorColor;
    return *selector;
}

QColorDialog* SelectorColor::dialogo()
{
    // The QPointer turns null if the dialog is destroyed, and the next call builds and connects
    // another.
    if (!dialogo_) {
        dialogo_ = new QColorDialog;
        dialogo_->setOptions(QColorDialog::NoButtons);
        dialogo_->setWindowTitle(QStringLiteral("Colores"));
        // An open panel does not keep the application running after its last main window closes.
        dialogo_->setAttribute(Qt::WA_QuitOnClose, false);
        connect(dialogo_, &QColorDialog::currentColorChanged, this, [this](const QColor& color) {
            if (!poniendo_ && alCambiar_)
                alCambiar_(color);
        });
    }
    return dialogo_;
}

void SelectorColor::abrir(const QColor& color, std::function<void(QColor)> alCambiar, QWidget* cerca)
{
    QColorDialog* d = dialogo();
    // Showing the new colour is not a pick: nobody hears it.
    poniendo_ = true;
    d->setCurrentColor(color);
    poniendo_ = false;
    alCambiar_ = std::move(alCambiar);
    // A panel already on screen stays where the user put it.
    if (cerca && !d->isVisible()) {
        const QRect marco = cerca->window()->frameGeometry();
        d->move(marco.right() + 12, marco.top());
    }
    d->show();
    d->raise();
    d->activateWindow();
}
