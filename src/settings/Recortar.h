#pragma once

// Names, user names, organisations and addresses go to the service without the spaces and tabs
// around them; line breaks and every other character stay.
//   recortarBlancos(texto)

#include <QString>

QString recortarBlancos(const QString& texto);
