// The fake Tavro service on its own, for trying the real console by hand against it:
//   servicio_falso [puerto]    prints its address, then serves until killed
// Account: ana@tavro.ai / secreta.
#include "support/ServicioFalso.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        qputenv("TAVRO_SERVICIO", QByteArray("http://127.0.0.1:") + argv[1]);
    ServicioFalso servicio;
    servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
    std::printf("%s\n", qPrintable(servicio.url().toString()));
    std::fflush(stdout);
    return app.exec();
}
