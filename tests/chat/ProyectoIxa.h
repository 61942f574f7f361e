#pragma once

// Fixture project folders whose ".venv/bin/mlx_lm.server" runs the fake model server with the given
// options, and what that server leaves in its folder.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A project folder under `raiz` whose model server program runs the fake with `opciones`.
inline QString crearProyectoIxa(const QTemporaryDir& raiz, const QStringList& opciones)
{
    const QString carpeta = raiz.filePath(QStringLiteral("proyecto"));
    QDir().mkpath(carpeta + QStringLiteral("/.venv/bin"));
    QStringList citadas;
    for (const QString& o : opciones)
        citadas << QLatin1Char('\'') + o + QLatin1Char('\'');
    QFile guion(carpeta + QStringLiteral("/.venv/bin/mlx_lm.server"));
    if (!guion.open(QIODevice::WriteOnly))
        return {};
    guion.write(QStringLiteral("#!/bin/sh\nexec '%1' %2 \"$@\"\n")
                    .arg(QStringLiteral(SERVIDOR_IXA_DE_PRUEBA), citadas.join(QLatin1Char(' ')))
                    .toUtf8());
    guion.close();
    guion.setPermissions(guion.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return carpeta;
}

inline QString leerArchivo(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Alive means not gone and not a zombie waiting to be reaped.
inline bool procesoVivo(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray linea = stat.readAll();
    const qsizetype cierre = linea.lastIndexOf(')');
    return cierre >= 0 && cierre + 2 < linea.size() && linea.at(cierre + 2) != 'Z' && linea.at(cierre + 2) != 'X';
}
