/*
 * Builds the shared selection yellow once, on first use.
 */
#include "video/editor/EstiloLinea.h"

const ColorDinamico& EstiloLinea::amarillo()
{
    static const ColorDinamico c = crearColorDinamico(0xFFCC00, 0xFFD60A);
    return c;
}
