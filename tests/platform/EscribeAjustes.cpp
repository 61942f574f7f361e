// Another console on the same settings file:
//   escribe_ajustes <archivo> <prefijo> <veces>   puts `veces` keys named `<prefijo><n>`, one write each
//   escribe_ajustes <archivo> --retener           takes the file's lock, says "retenido" and stops itself
#include "platform/Preferencias.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QStringList>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(2) == u"--retener") {
        QLockFile turno(args.at(1) + QStringLiteral(".lock"));
        if (!turno.lock())
            return 3;
        std::puts("retenido");
        std::fflush(stdout);
        // Stopped while it holds the lock, as a console hung in the middle of a write.
        std::raise(SIGSTOP);
        return 0;
    }
    if (args.size() != 4)
        return 2;
    Preferencias ajustes(args.at(1));
    const int veces = args.at(3).toInt();
    for (int n = 0; n < veces; ++n)
        ajustes.poner(args.at(2) + QString::number(n), QStringLiteral("valor %1 🐱").arg(n));
    // A turn another writer held too long is taken when it comes.
    while (ajustes.esperaTurno())
        app.processEvents(QEventLoop::WaitForMoreEvents);
    return ajustes.fallo() ? 1 : 0;
}
