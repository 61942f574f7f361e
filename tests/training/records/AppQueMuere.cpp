// An app that starts a project's server and then is killed without quitting: the test checks the kernel
// ends the server with it. Prints the server's process id once the server answers.
// With "--salir" it quits on its own once the server answers; with "--salir-al-relevar" it asks for
// another checkpoint once the server answers and quits while the old server is being replaced.
#include "training/records/Servidor.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2)
        return 2;
    const QString modo = app.arguments().value(2);
    const QUrl carpeta = QUrl::fromLocalFile(app.arguments().at(1));
    Servidor::fijarPausaSondeo(std::chrono::milliseconds(20));
    Servidor servidor;
    bool relevando = false;
    QObject::connect(&servidor, &Servidor::cambio, &app, [&] {
        const auto caso = servidor.estado().caso();
        if (caso == Servidor::Estado::Caso::listo && servidor.proceso() && !relevando) {
            std::printf("%lld\n", static_cast<long long>(servidor.proceso()->processId()));
            std::fflush(stdout);
            if (modo == QLatin1String("--salir")) {
                QTimer::singleShot(0, &app, &QCoreApplication::quit);
            } else if (modo == QLatin1String("--salir-al-relevar")) {
                relevando = true;
                QTimer::singleShot(0, &app, [&] { servidor.arrancar(carpeta, QStringLiteral("otro")); });
            }
        } else if (caso == Servidor::Estado::Caso::arrancando && relevando) {
            // The old server has been asked to end and the new one waits for the port.
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        } else if (caso == Servidor::Estado::Caso::error) {
            std::printf("error %s\n", qPrintable(servidor.estado().texto()));
            std::fflush(stdout);
        }
    });
    servidor.arrancar(carpeta);
    return app.exec();
}
