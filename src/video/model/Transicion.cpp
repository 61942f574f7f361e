/*
 * Gives each transition its Spanish name; a value outside the enumeration yields an empty string.
 */
#include "video/model/Transicion.h"

QString obtenerNombre(Transicion transicion)
{
    switch (transicion) {
    case Transicion::disolver: return QStringLiteral("Disolver");
    case Transicion::negro: return QStringLiteral("Fundido a negro");
    case Transicion::deslizar: return QStringLiteral("Deslizar");
    }
    return {};
}
