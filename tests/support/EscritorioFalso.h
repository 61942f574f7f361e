#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A desktop for tests: a private session bus and, on it, the desktop's settings portal in a process
// of its own (tests/support/PortalFalso.cpp), as the desktop's is. Made before anything asks the
// desktop (first thing in initTestCase): it points this process at its bus.
class EscritorioFalso {
public:
    EscritorioFalso(bool oscuro, bool animaciones);
    ~EscritorioFalso();
    EscritorioFalso(const EscritorioFalso&) = delete;
    EscritorioFalso& operator=(const EscritorioFalso&) = delete;

    // Both the bus and the portal are up.
    bool listo() const { return listo_; }

    // The desktop switched to dark or light, or animations turned off or on: the portal announces it.
    bool ponerOscuro(bool oscuro);
    bool ponerAnimaciones(bool animaciones);

    // The desktop's portal ends (it crashed, or was updated), the desktop changes meanwhile, and a
    // new portal comes that holds what it says now, announcing nothing.
    bool reiniciarPortal(bool oscuro, bool animaciones);

    // Returns once the console listens for the desktop's changes (its subscription made and
    // handled by the bus), so that a change told after it is heard.
    static void esperarEscucha();

private:
    bool decir(const QString& linea);
    bool arrancarPortal();
    void pararPortal();

    QProcess bus_;
    QProcess portal_;
    QProcessEnvironment entorno_;
    bool oscuro_;
    bool animaciones_;
    bool listo_ = false;
};
