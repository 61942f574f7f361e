#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a file under tests/fixtures (the folder CTest names in TAVRO_FUENTES), such as
// "creations/creacion-minima.json". A missing fixture ends the test run.
QByteArray leerFixture(const QString& ruta);
