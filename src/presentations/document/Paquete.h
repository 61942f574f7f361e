#pragma once

#include "platform/ArchivoRegular.h"
#include "presentations/document/Show.h"

#include <QString>

// A presentation folder on this computer: show.json and the media it names.
struct Paquete {
    QString carpeta; // the package folder (absolute path)
    QString json;    // the show.json that was read
    Show show;       // decoded and normalised

    // Reads a package given its folder or its show.json. Throws ErrorShow.
    static Paquete cargar(const QString& ruta);

    // The file a path of the document names: absolute ("/…", "~/…") or inside the package.
    // Does not check that the file exists.
    QString resolverRuta(const QString& ruta) const;
    // The points of a chart: the list itself, or those of its CSV file, read anew on every call.
    // Only a regular file of at most 4 MiB is read; anything else gives no points.
    QList<Punto> leerPuntos(const std::optional<Datos>& datos) const;

    static constexpr qint64 maximoCSV = 4 * 1024 * 1024;
};
