#pragma once

// The "cifras" slide: a grid of big numbers that count up from zero, each with a bar, a label and
// a detail line. Public API:
//   Diapositivas::Cifras{d}.maquetar(entorno)
//   Cifras::columnas(n), Cifras::filas(n)   the grid: columns, and figures per row
//   Cifras::UnaCifra{c, grande, retraso}: cuenta(), textoFijo(), tamanoNumero(), tamanoEtiqueta()

#include "presentations/document/Show.h"
#include "presentations/slides/Cuenta.h"
#include "presentations/slides/Maqueta.h"

#include <QList>

#include <optional>

namespace Diapositivas {

struct Cifras {
    struct UnaCifra {
        Cifra c;
        bool grande = false;
        double retraso = 0;

        // The count when the figure has a number; none for a fixed text.
        std::optional<Cuenta> cuenta() const;
        // prefijo + textoValor + sufijo, absent parts empty.
        QString textoFijo() const;
        qreal tamanoNumero() const { return grande ? 150 : 100; }
        qreal tamanoEtiqueta() const { return grande ? 40 : 34; }
        // Lays the figure out at `origen` in a cell `ancho` wide, entering; returns its height.
        qreal maquetar(Maqueta& m, const QPointF& origen, qreal ancho, const Entorno& e) const;
    };

    Diapositiva d;

    static int columnas(qsizetype n);
    static QList<int> filas(qsizetype n);
    Maqueta maquetar(const Entorno& e) const;
};

} // namespace Diapositivas
