#pragma once

#include <QString>

// Paths the app shell fixes for the rest of the console.
namespace RutasApp {

// The training project opened when none has been chosen: "dev/Proyectos/tavro/model" in the user's home
// folder, as a plain path. Also the default of the stored setting "proyectoActual". Made once.
QString proyectoActualPorDefecto();

} // namespace RutasApp
