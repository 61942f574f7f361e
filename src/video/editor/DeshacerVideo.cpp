/*
 * Holds the process's single notifier, built on first use.
 */
#include "video/editor/DeshacerVideo.h"

AvisosDeshacer& AvisosDeshacer::compartidos()
{
    static AvisosDeshacer avisos;
    return avisos;
}
