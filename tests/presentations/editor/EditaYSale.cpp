// Opens a cloud presentation, edits its title and quits 0.2 s later, before the document's own
// 0.7 s save: editaysale <id> <presentations folder> [sin-espera]
#include "presentations/document/MiCuenta.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/editor/EsperaGuardados.h"
#include "service/API.h"

#include <QApplication>
#include <QTimer>

#include <QCoro/QCoroTask>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    API::ponerLlaveCompartida(QStringLiteral("llave-ana"));
    const qint64 id = QByteArray(argv[1]).toLongLong();
    MiCuenta cuenta(nullptr, QString::fromLocal8Bit(argv[2]));
    const bool conEspera = argc < 4;
    std::unique_ptr<ObraEditable> obra;
    QCoro::connect(cuenta.abrir(id), &app, [&](const Paquete& paquete) {
        obra = std::make_unique<ObraEditable>(paquete, id, cuenta.abierta()->version, &cuenta);
        if (conEspera)
            EsperaGuardados::compartida().seguir(obra.get(), nullptr);
        obra->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Guardado al salir")));
        QTimer::singleShot(200, &app, [] { QApplication::quit(); });
    });
    return app.exec();
}
