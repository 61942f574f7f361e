// An app that starts a project's server and then is killed without quitting: the test checks the kernel
// ends the server with it. Prints the server's process id once the server answers.
#include "training/records/Servidor.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2)
        return 2;
    Servidor::fijarPausaSondeo(std::chrono::milliseconds(20));
    Servidor servidor;
    QObject::connect(&servidor, &Servidor::cambio, &app, [&servidor] {
        if (servidor.estado().caso() == Servidor::Estado::Caso::listo && servidor.proceso()) {
            std::printf("%lld\n", static_cast<long long>(servidor.proceso()->processId()));
            std::fflush(stdout);
        } else if (servidor.estado().caso() == Servidor::Estado::Caso::error) {
            std::printf("error %s\n", qPrintable(servidor.estado().texto()));
            std::fflush(stdout);
        }
    });
    servidor.arrancar(QUrl::fromLocalFile(app.arguments().at(1)));
    return app.exec();
}
