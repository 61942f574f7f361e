#pragma once

#include "presentations/document/ObraEditable.h"

#include <QList>
#include <QString>

// The seven tools of the presentation editor, in the picker's order. Each one sets the document's
// mode; the side panel shows the assistant, the inspector or the JSON editor by tool.
enum class HerramientaPresentacion { tavro, diapositiva, marca, sala, publico, notas, json };

const QList<HerramientaPresentacion>& todasLasHerramientas();
QString valorHerramienta(HerramientaPresentacion h);   // "tavro", "diapositiva", …
QString iconoHerramienta(HerramientaPresentacion h);
QString etiquetaHerramienta(HerramientaPresentacion h);
ObraEditable::Modo modoHerramienta(HerramientaPresentacion h);
