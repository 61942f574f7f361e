#include "app/Medios.h"
#include "app/medios/MediosConsola.h"

// Linked whole into a build that carries the screens itself (the tests): no module is loaded.
namespace {
[[maybe_unused]] const bool instalado = (CargaMedios::instalar(&crearMediosConsola), true);
}
