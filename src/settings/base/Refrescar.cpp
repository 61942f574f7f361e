#include "settings/base/Refrescar.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

QList<QShortcut*> instalarRefresco(QWidget* vista, std::function<void()> accion)
{
    QList<QShortcut*> atajos;
    for (const QKeySequence& tecla : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto* atajo = new QShortcut(tecla, vista);
        // Only the screen on show answers: a hidden screen's shortcut is never active.
        atajo->setContext(Qt::WindowShortcut);
        QObject::connect(atajo, &QShortcut::activated, vista, [accion] {
            if (accion)
                accion();
        });
        atajos.append(atajo);
    }
    return atajos;
}
