/*
 * Holds the one shared instance, built on the first call.
 */
#include "platform/Sensaciones.h"

Sensaciones& Sensaciones::delSistema()
{
    static Sensaciones s;
    return s;
}
