// The font configuration and the bus are opened on worker threads before the application exists,
// in main's order; Qt must still take the thread that started them for the application's.
#include "design/Fuentes.h"
#include "platform/Apariencia.h"

#include <QCoreApplication>
#include <QStringList>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[])
{
    // A session "bus" that only takes connections: once both workers have connected, each has
    // already touched Qt, whatever the order the threads ran in.
    const std::string ruta = "/tmp/prueba-hilo-" + std::to_string(getpid());
    const int escucha = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un dir {};
    dir.sun_family = AF_UNIX;
    ruta.copy(dir.sun_path, sizeof dir.sun_path - 1);
    unlink(ruta.c_str());
    if (escucha < 0 || bind(escucha, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 || listen(escucha, 4) != 0) {
        std::perror("bus falso");
        return 2;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + ruta).c_str(), 1);

    empezarConfiguracionFuentes();
    fuentesEnFontconfig(); // waits for that worker
    Apariencia::empezarLectura();
    // The bus library lets one connection be made at a time: each is hung up on, so that its worker
    // gives up and lets the other connect.
    for (int i = 0; i < 2; ++i) {
        pollfd p {escucha, POLLIN, 0};
        // Only a guard against a hang: both connect at once.
        const int c = poll(&p, 1, 20000) == 1 ? accept(escucha, nullptr, nullptr) : -1;
        if (c < 0) {
            std::fprintf(stderr, "FALLO: los hilos no llegaron al bus\n");
            return 1;
        }
        close(c);
    }
    close(escucha);
    unlink(ruta.c_str());

    // Qt says so when it took a worker for the application's thread.
    static QStringList avisos;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& texto) { avisos << texto; });
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    if (!avisos.isEmpty()) {
        std::fprintf(stderr, "FALLO: %s\n", qPrintable(avisos.join(u'\n')));
        return 1;
    }
    // The workers gave up on the hung-up bus; the test ends once they are out of Qt's code.
    Apariencia::esperarLectura();
    std::puts("PASS");
    return 0;
}
