// Saves a creation with a large thumbnail through the shared store and quits at once, as a user
// closing the console right after an edit would. The creations root comes from TAVRO_CREACIONES.
#include "creations/Galeria.h"

#include <QGuiApplication>
#include <QImage>
#include <QTimer>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QImage grande(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < grande.height(); ++y)
        for (int x = 0; x < grande.width(); x += 7)
            grande.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const Creacion c = Creacion::nueva(QUuid::fromString(QStringLiteral("{5A1D0000-0000-4000-8000-000000000001}")),
                                       Creacion::Tipo::imagen, QStringLiteral("Salida"));
    Galeria::compartida().guardar(c, grande);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
