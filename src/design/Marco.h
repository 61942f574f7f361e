#pragma once

// The layout metrics a training-run screen hands to its parts. Public API:
//   Marco{tam, arriba, margenFijo, encabezado}

#include <QSizeF>
#include <optional>

struct Marco {
    QSizeF tam;
    double arriba = 0;
    std::optional<double> margenFijo;
    double encabezado = 0;

    bool operator==(const Marco&) const = default;
};
