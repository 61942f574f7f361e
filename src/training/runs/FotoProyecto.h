#pragma once

// The start-up snapshot hook. Public API:
//   fotografiarProyecto()                when "probarProyecto" (a project folder) and "foto" (a PNG
//                                        path) are both set, as stored settings or as launch
//                                        arguments (-probarProyecto <carpeta> -foto <png>
//                                        -aspecto oscuro), renders that project's run view to the
//                                        PNG and ends the process: status 0 when the PNG was
//                                        written, 1 (and one line on stderr) when not. Otherwise
//                                        it returns at once.
//   fotografiarCorrida(carpeta, oscuro)  the run view of a project folder as the hook renders it:
//                                        1440 × 900 points at scale 2 (2880 × 1800 pixels) on the
//                                        hook's background, the project read once
//   fuenteDeFoto(entreno)                the source the hook shows for its watcher
//   guardarFoto(imagen, ruta)            writes the PNG atomically; false when nothing was written
//   leerAjusteDeFoto(clave, argumentos)  a launch argument "-clave valor", else the stored setting

#include "training/runs/Fuente.h"

#include <QImage>
#include <QStringList>

#include <optional>

void fotografiarProyecto();
QImage fotografiarCorrida(const QString& carpeta, bool oscuro);
Fuente fuenteDeFoto(const Entreno& entreno);
bool guardarFoto(const QImage& imagen, const QString& ruta);
std::optional<QString> leerAjusteDeFoto(const QString& clave, const QStringList& argumentos);
