/*
 * Turns an Ajuste value into a hash and into the Spanish title of its screen. Both functions only
 * read the value and keep no state. The hash has to agree with the operator== of the struct, while
 * the title depends on the case alone.
 */
#include "settings/Ajuste.h"

#include <QHashFunctions>

// Mixes in the same two fields that the defaulted operator== compares, so equal values hash alike,
// as QHash requires. deEquipo(7) and deEquipo(8) share their caso and are told apart by equipoId.
size_t qHash(const Ajuste& ajuste, size_t semilla)
{
    return qHashMulti(semilla, static_cast<int>(ajuste.caso), ajuste.equipoId);
}

QString tituloAjuste(const Ajuste& ajuste)
{
    using C = Ajuste::Caso;
    // There is no default branch, so a compiler that checks enum switches can point out a new case
    // that has no title yet.
    switch (ajuste.caso) {
    case C::cuenta: return QStringLiteral("TAVRO ID");
    case C::avatar: return QStringLiteral("Tu avatar");
    case C::personal: return QStringLiteral("Datos personales");
    case C::acceso: return QStringLiteral("Inicio de sesión y seguridad");
    case C::correo: return QStringLiteral("Correo");
    case C::clave: return QStringLiteral("Contraseña");
    case C::eliminar: return QStringLiteral("Eliminar tu TAVRO ID");
    case C::general: return QStringLiteral("General");
    case C::informacion: return QStringLiteral("Información");
    case C::almacenamiento: return QStringLiteral("Almacenamiento");
    case C::soporte: return QStringLiteral("Tavro Support");
    case C::compartir: return QStringLiteral("Compartir");
    case C::region: return QStringLiteral("Región");
    case C::dispositivos: return QStringLiteral("Dispositivos");
    case C::accesibilidad: return QStringLiteral("Accesibilidad");
    case C::aspecto: return QStringLiteral("Aspecto");
    case C::idioma: return QStringLiteral("Idioma");
    case C::busqueda: return QStringLiteral("Búsqueda");
    case C::notificaciones: return QStringLiteral("Notificaciones");
    case C::tiempo: return QStringLiteral("Tiempo de uso");
    case C::seguridad: return QStringLiteral("Seguridad");
    case C::equipos: return QStringLiteral("Equipos");
    // The team id is not read here: the title is the same word whichever team the value carries.
    case C::equipo: return QStringLiteral("Equipo");
    case C::nuevoEquipo: return QStringLiteral("Nuevo equipo");
    case C::conectadas: return QStringLiteral("Cuentas conectadas");
    case C::pagos: return QStringLiteral("Pagos y billetera");
    }
    // Reached only by a caso outside the enumerators, for example one cast from an integer; the
    // result is a null string.
    return QString();
}
