// Another console on the same creations folder deletes one creation, as its gallery's «Borrar»
// does, and quits:   borra_creacion <raiz> <id>
#include "creations/Galeria.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    Galeria galeria(args.at(1));
    galeria.cargar();
    const QUuid id = QUuid::fromString(args.at(2));
    if (!galeria.buscarCreacion(id))
        return 1;
    galeria.borrar(id);
    galeria.esperarArchivos();
    return 0;
}
