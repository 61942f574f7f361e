/*
 * Joins the home folder and a fixed relative path by plain concatenation.
 */
#include "app/base/CarpetaModelo.h"

#include <QDir>

const QString& carpetaModeloPorDefecto()
{
    static const QString carpeta = QDir::homePath() + QStringLiteral("/dev/Proyectos/tavro/model");
    return carpeta;
}
