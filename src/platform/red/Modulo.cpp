#include "platform/Red.h"
#include "platform/red/RedQt.h"

// The module's one entry point, looked up by name on the console's first request.
extern "C" Q_DECL_EXPORT Red* tavro_red()
{
    return crearRedQt();
}
