/*
 * Decides which training run the screens show, and flattens either kind, the local watcher's or
 * the session's cloud detail, into one plain value that can be compared and drawn. The session's
 * readings are copied into a struct first, so the choice itself depends on those values and the
 * watcher alone. Both candidates are built before either is picked, then tried in order: a live
 * local run, the cloud run, a local run that is not live, and last an empty value.
 */
#include "training/runs/Fuente.h"

#include "service/Vigia.h"
#include "training/runs/Entreno.h"

#include <QFileInfo>

Fuente::Nube Fuente::Nube::de(const Vigia& vigia)
{
    return {vigia.elegida(), vigia.detalle(), vigia.yo(), vigia.detectarSinSenal(), vigia.corridaASeguir()};
}

Fuente Fuente::elegir(const Entreno& entreno, const Vigia& vigia)
{
    return elegir(entreno, Nube::de(vigia));
}

Fuente Fuente::elegir(const Entreno& entreno, const Nube& nube)
{
    std::optional<Fuente> local;
    if (entreno.progreso())
        local = deEntreno(*entreno.progreso(), entreno, nube.yo);
    std::optional<Fuente> enNube;
    const std::optional<API::Eleccion>& seguida = nube.seguida ? nube.seguida : nube.elegida;
    // An owner is compared only when both sides name one.
    const std::optional<QString> duenoDetalle = nube.detalle && nube.detalle->dueno ? nube.detalle->dueno->username : std::nullopt;
    const bool ajeno = nube.detalle && seguida
        && (nube.detalle->nombre != seguida->nombre || (duenoDetalle && seguida->dueno && *duenoDetalle != *seguida->dueno));
    if (ajeno) {
        // With a name but no progress, this placeholder loses to a live local run yet still wins
        // over one that is not live.
        Fuente espera;
        espera.nombre = seguida->nombre;
        enNube = espera;
    } else if (nube.detalle && nube.detalle->progreso) {
        enNube = deNube(*nube.detalle->progreso, *nube.detalle, nube.sinSenal);
    }

    // A live local run yields only to a chosen cloud run that has progress and another name.
    // Dereferencing the watcher's progress is valid here because `local` is set only when that
    // progress exists.
    if (local && local->vivo
        && (!nube.elegida || !enNube || !enNube->progreso
            || std::optional(nube.elegida->nombre) == nombrarModelo(*entreno.progreso())))
        return *local;
    if (enNube)
        return *enNube;
    if (local)
        return *local;
    return {};
}

Fuente Fuente::deEntreno(const Progreso& p, const Entreno& entreno, const std::optional<API::Yo>& yo)
{
    Fuente f;
    f.progreso = p;
    f.log = entreno.log();
    // The watcher's log runs oldest first, while a source carries the newest line first.
    std::reverse(f.log.begin(), f.log.end());
    f.vivo = entreno.vivo();
    f.detenido = entreno.detenido();
    f.fases = fasesDeProyecto(entreno.proyecto().fases);
    f.local = true;
    if (yo)
        f.dueno = API::Dueno{yo->username, yo->name, yo->avatar};
    f.nombre = nombrarModelo(p).value_or(entreno.proyecto().nombre);
    return f;
}

Fuente Fuente::deNube(const Progreso& p, const API::Detalle& detalle, bool sinSenal)
{
    const bool terminada = p.fase == Fase::listo || p.fase == Fase::error;
    Fuente f;
    f.progreso = p;
    f.log = detalle.log;
    f.vivo = !terminada && !sinSenal;
    f.detenido = sinSenal;
    f.sinSenal = sinSenal;
    f.fases = p.fases.value_or(QList<Fase>{Fase::cargando, Fase::evaluando, Fase::entrenando, Fase::calibrando, Fase::listo});
    f.dueno = detalle.dueno;
    f.nombre = detalle.nombre;
    return f;
}

// For example `/r/uno/pesos.pt` and `/r/uno/` both give `uno`. The slashes are cut first because a
// path ending in one has an empty file name.
std::optional<QString> nombrarModelo(const Progreso& p)
{
    if (!p.checkpoint)
        return std::nullopt;
    QString ruta = *p.checkpoint;
    while (ruta.size() > 1 && ruta.endsWith(u'/'))
        ruta.chop(1);
    const QFileInfo info(ruta);
    // A checkpoint file names its folder; a checkpoint folder names itself.
    const QString nombre = info.suffix().isEmpty() ? info.fileName() : QFileInfo(info.absolutePath()).fileName();
    if (nombre.isEmpty() || nombre == u"artefactos")
        return QStringLiteral("tavro");
    return nombre;
}

std::optional<QList<Fase>> fasesDeProyecto(const std::optional<QStringList>& palabras)
{
    // An absent list stays distinct from an empty one, which comes back as an empty list.
    if (!palabras)
        return std::nullopt;
    QList<Fase> fases;
    for (const QString& palabra : *palabras)
        fases.append(Fase(palabra));
    return fases;
}
