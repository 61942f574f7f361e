#pragma once

// The settings screens as navigation values, and the places a window offers in the settings root.
//   Ajuste                 one screen; Ajuste::equipo carries a team id. Compared with its payload.
//   Ajuste::Caso           the 26 cases in their order
//   tituloAjuste(ajuste)   the title its screen carries
//   LugarCuenta            {id, icono, nombre, detalle, ir}

#include <QString>

#include <functional>

struct Ajuste {
    enum class Caso {
        cuenta, avatar, personal, acceso, correo, clave, eliminar, general, informacion, almacenamiento,
        soporte, compartir, region, dispositivos, accesibilidad, aspecto, idioma, busqueda, notificaciones,
        tiempo, seguridad, equipos, equipo, nuevoEquipo, conectadas, pagos
    };
    static constexpr int numeroCasos = 26;

    Caso caso = Caso::cuenta;
    // The team of `equipo`; 0 for every other case.
    qint64 equipoId = 0;

    static Ajuste de(Caso caso) { return Ajuste{caso, 0}; }
    static Ajuste deEquipo(qint64 id) { return Ajuste{Caso::equipo, id}; }

    bool operator==(const Ajuste&) const = default;
};

size_t qHash(const Ajuste& ajuste, size_t semilla = 0);

QString tituloAjuste(const Ajuste& ajuste);

struct LugarCuenta {
    QString id;
    QString icono;
    QString nombre;
    QString detalle;
    std::function<void()> ir;
};
