#pragma once

#include <QString>

class QWidget;

// Grabs a widget to <build>/capturas/<nombre>-<claro|oscuro>.png so a person can look at it.
// Returns the file's path.
QString capturar(QWidget* vista, const QString& nombre);

// Grabs the widget once in light and once in dark.
void capturarAmbos(QWidget* vista, const QString& nombre);
