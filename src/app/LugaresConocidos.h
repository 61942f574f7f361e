#pragma once

#include <QString>
#include <optional>

// The places of the console: the icon and one-line description of every place key but "inicio".
struct LugarConocido {
    QString icono;
    QString descripcion;
};

// The star-burst icon (a cluster of small stars) that names training.
inline const QString kIconoEntrenar = QStringLiteral("sparkles");

// Nothing for a key that names no known place (for example "inicio").
std::optional<LugarConocido> lugaresConocidos(const QString& clave);
