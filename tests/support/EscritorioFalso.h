#pragma once

#include <QProcess>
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

    // Returns once the console listens for the desktop's changes (its subscription made and
    // handled by the bus), so that a change told after it is heard.
    static void esperarEscucha();

private:
    bool decir(const QString& linea);

    QProcess bus_;
    QProcess portal_;
    bool listo_ = false;
};
