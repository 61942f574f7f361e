#pragma once

// What a run screen shows, made from the local run (`Entreno`) or the followed cloud run
// (`Vigia`), so the same views show both. Public API:
//   Fuente{progreso, log (newest first), vivo, detenido, sinSenal, fases, local, dueno, nombre}
//   Fuente::elegir(entreno, vigia)            which run to show (see the comment on `elegir`)
//   Fuente::Nube::de(vigia)                   the session's readings that choice uses
//   Fuente::deEntreno(p, entreno, yo), Fuente::deNube(p, detalle, sinSenal)
//   Accion                                    an action a view runs (the run header's model button)
//   nombrarModelo(progreso)                   the trained model's name, from its checkpoint path
//   fasesDeProyecto(palabras)                 a project's phase words as phases

#include "service/Registros.h"
#include "training/records/Progreso.h"

#include <QStringList>

#include <functional>
#include <optional>

class Entreno;
class Vigia;

using Accion = std::function<void()>;

struct Fuente {
    std::optional<Progreso> progreso;
    QStringList log;
    bool vivo = false;
    bool detenido = false;
    bool sinSenal = false;
    std::optional<QList<Fase>> fases;
    bool local = false;
    std::optional<API::Dueno> dueno;
    std::optional<QString> nombre;

    bool operator==(const Fuente&) const = default;

    // What the choice reads of the session.
    struct Nube {
        std::optional<API::Eleccion> elegida;
        std::optional<API::Detalle> detalle;
        std::optional<API::Yo> yo;
        bool sinSenal = false;
        // The run the session follows now (`elegida` when absent).
        std::optional<API::Eleccion> seguida;

        static Nube de(const Vigia& vigia);
    };

    // A live local run stays on screen unless the user chose a cloud run of another name that
    // has progress; a local run that is not live gives way to any followed cloud run with progress.
    // A detail of another run than the followed one (the stream of a newly chosen run has not
    // spoken yet) shows nothing of that run: the followed run is waited for, by its name.
    static Fuente elegir(const Entreno& entreno, const Vigia& vigia);
    static Fuente elegir(const Entreno& entreno, const Nube& nube);
    static Fuente deEntreno(const Progreso& p, const Entreno& entreno, const std::optional<API::Yo>& yo);
    static Fuente deNube(const Progreso& p, const API::Detalle& detalle, bool sinSenal);
};

std::optional<QString> nombrarModelo(const Progreso& p);
std::optional<QList<Fase>> fasesDeProyecto(const std::optional<QStringList>& palabras);
