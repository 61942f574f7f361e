#pragma once

// The desktop's own language and region settings, opened from the console: GNOME's or KDE's
// settings program, looked up on the PATH and started detached with fixed arguments (no shell).
//   ProgramaAjustes{programa, argumentos}
//   programaIdiomaEscritorio(buscar, escritorio)   the first that is installed, the running
//       desktop's own first ($XDG_CURRENT_DESKTOP); none when neither is. `buscar` finds a
//       program by name (QStandardPaths::findExecutable by default)
//   abrirIdiomaEscritorio()   starts it; false when there is none or it does not start

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct ProgramaAjustes {
    QString programa;
    QStringList argumentos;

    bool operator==(const ProgramaAjustes&) const = default;
};

std::optional<ProgramaAjustes> programaIdiomaEscritorio(std::function<QString(const QString&)> buscar = {},
                                                        const QString& escritorio = QString());
bool abrirIdiomaEscritorio();
