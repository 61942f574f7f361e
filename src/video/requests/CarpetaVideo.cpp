/*
 * Builds the path of the editor's data folder and asks for its creation on every call.
 */
#include "video/requests/CarpetaVideo.h"

#include <QDir>
#include <QStandardPaths>

QString carpetaVideo()
{
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tavro Console/Vídeo").normalized(QString::NormalizationForm_C);
    QDir().mkpath(carpeta);
    return carpeta;
}
