#pragma once

// A help or instruction text of a panel that wraps onto as many lines as its width needs.
//   crearTextoLargo(texto, fuente, color, padre)

#include "design/ColorDinamico.h"

#include <QFont>
#include <QString>

class QWidget;
class Rotulo;

Rotulo* crearTextoLargo(const QString& texto, const QFont& fuente, const ColorDinamico& color, QWidget* padre);
