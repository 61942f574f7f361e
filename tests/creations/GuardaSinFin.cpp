// Saves one creation over and over through the gallery, as an editor saving after every change
// would, until it is killed. Started once with the creations root as its argument; for each line it
// reads it forks a saver (far quicker than starting a process), writes the saver's pid, and writes
// "fin" once the saver is dead. Each save raises the number that ends the record's name by one,
// starting from the record the gallery reads on disk.
#include "creations/Galeria.h"

#include <QString>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Nothing outlives the process that started it.
void morirConElPadre(pid_t padre)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != padre)
        _exit(1);
}

[[noreturn]] void guardarSinFin(const QString& raiz)
{
    Galeria galeria(raiz);
    galeria.cargar();
    if (galeria.creaciones().isEmpty())
        _exit(3);
    Creacion creacion = galeria.creaciones().first();
    qint64 vuelta = creacion.nombre.section(QLatin1Char(' '), -1).toLongLong();
    for (;;) {
        creacion.nombre = QStringLiteral("Vuelta %1").arg(++vuelta);
        galeria.guardar(creacion);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    morirConElPadre(getppid());
    const QString raiz = QString::fromLocal8Bit(argv[1]);
    char linea[16];
    while (std::fgets(linea, sizeof linea, stdin)) {
        const pid_t yo = getpid();
        const pid_t guardador = fork();
        if (guardador < 0)
            return 4;
        if (guardador == 0) {
            morirConElPadre(yo);
            guardarSinFin(raiz);
        }
        std::printf("%d\n", int(guardador));
        std::fflush(stdout);
        int estado = 0;
        waitpid(guardador, &estado, 0);
        std::printf("fin\n");
        std::fflush(stdout);
    }
    return 0;
}
