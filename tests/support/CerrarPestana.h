#pragma once

#include "platform/CierrePestana.h"

#include <QCoreApplication>
#include <QWidget>

// Closes a tab's screen as the tab's close does, before the test destroys it: the screen leaves
// through its door while it is whole. Whether it let the tab go.
inline bool cerrarComoPestana(QWidget* pantalla)
{
    CierrePestana cierre([] {});
    QCoreApplication::sendEvent(pantalla, &cierre);
    return cierre.isAccepted();
}
