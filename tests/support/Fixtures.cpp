/*
 * Reads a test fixture whole into memory, taking its folder from the environment.
 */
#include "support/Fixtures.h"

#include <QFile>

QByteArray leerFixture(const QString& ruta)
{
    QFile f(qEnvironmentVariable("TAVRO_FUENTES") + QLatin1Char('/') + ruta);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("falta el fixture %s", qPrintable(ruta));
    return f.readAll();
}
