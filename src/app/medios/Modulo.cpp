#include "app/Medios.h"
#include "app/medios/MediosConsola.h"

// The module's one entry point, looked up by name when the console first needs its screens.
extern "C" Q_DECL_EXPORT Medios* tavro_medios()
{
    return crearMediosConsola();
}
