#pragma once

#include <QString>

// The default training-project folder: the home folder plus "dev/Proyectos/tavro/model",
// as a plain path. Computed once, on first use; also the default of "proyectoActual".
const QString& carpetaModeloPorDefecto();
