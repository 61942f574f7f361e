/*
 * Finds an installed settings program by trying a fixed table of candidates, then starts it as an
 * independent process. The search takes its lookup function and desktop name as parameters, so it
 * can run without touching the real system.
 */
#include "platform/AjustesEscritorio.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

struct Candidato {
    const char* nombre;
    const char* argumento;
    bool kde;
};

// GNOME's panel is "region"; Plasma's module is "kcm_regionandlang" (Plasma 5 named its program
// systemsettings5 for a while).
const Candidato kCandidatos[] = {
    {"gnome-control-center", "region", false},
    {"systemsettings", "kcm_regionandlang", true},
    {"systemsettings5", "kcm_regionandlang", true},
};

} // namespace

std::optional<ProgramaAjustes> programaIdiomaEscritorio(std::function<QString(const QString&)> buscar,
                                                        const QString& escritorio)
{
    if (!buscar)
        buscar = [](const QString& nombre) { return QStandardPaths::findExecutable(nombre); };
    // Only a null name reads the environment; an empty, non-null one is used as given.
    const QString actual = escritorio.isNull() ? qEnvironmentVariable("XDG_CURRENT_DESKTOP") : escritorio;
    // The variable may list several names, as in "ubuntu:GNOME", so each part is compared whole.
    const bool enKde = actual.split(u':').contains(QStringLiteral("KDE"), Qt::CaseInsensitive);
    // Under KDE the passes run true, then false: both Plasma names are tried before GNOME's.
    // Elsewhere the order is reversed.
    for (const bool primeroKde : {enKde, !enKde}) {
        for (const Candidato& c : kCandidatos) {
            if (c.kde != primeroKde)
                continue;
            const QString ruta = buscar(QString::fromLatin1(c.nombre));
            if (!ruta.isEmpty())
                return ProgramaAjustes{ruta, {QString::fromLatin1(c.argumento)}};
        }
    }
    return std::nullopt;
}

bool abrirIdiomaEscritorio()
{
    const std::optional<ProgramaAjustes> p = programaIdiomaEscritorio();
    return p && QProcess::startDetached(p->programa, p->argumentos);
}
