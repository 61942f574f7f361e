/*
 * Builds the path through `QDir`, which puts in the separator.
 */
#include "app/base/RutasApp.h"

#include <QDir>

QString RutasApp::proyectoActualPorDefecto()
{
    static const QString ruta = QDir(QDir::homePath()).filePath(QStringLiteral("dev/Proyectos/tavro/model"));
    return ruta;
}
