#include "platform/Red.h"
#include "platform/red/RedQt.h"

// Linked whole into a build that carries the network itself (tests, benches): no module is loaded.
namespace {
[[maybe_unused]] const bool instalado = (Red::instalar(&crearRedQt), true);
}
