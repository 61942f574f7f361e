// Another console on the same settings file: puts `veces` keys named `<prefijo><n>`, one write each.
#include "platform/Preferencias.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    Preferencias ajustes(args.at(1));
    const int veces = args.at(3).toInt();
    for (int n = 0; n < veces; ++n)
        ajustes.poner(args.at(2) + QString::number(n), QStringLiteral("valor %1 🐱").arg(n));
    return ajustes.fallo() ? 1 : 0;
}
