#pragma once

// A slide text written in letter by letter, and `Letras`, the renderer that draws it: each glyph
// fades in, rises from `alto` below and sharpens inside its own window of the progress. Public API:
//   Diapositivas::Escribirse{duracion, retraso}
//     progreso(transcurrido, estatico)   ease-out 0…1 after the delay; 1 when still
//     Escribirse::duracionPara(texto)    min(0.45 + 0.018 × characters, 1.6) seconds
//   Diapositivas::Letras::ventana(n), avance(i, n, progreso), pintar(p, capa, origen, tramos, progreso, alto)

#include "design/EscribirseSolo.h"

#include <QList>
#include <QPointF>
#include <QString>

class QPainter;
class QTextLayout;

namespace Diapositivas {

struct Escribirse {
    double duracion = 0;
    double retraso = 0;

    double progreso(double transcurrido, bool estatico) const;
    double fin() const { return retraso + duracion; }
    // Counts user-perceived characters, so an accented letter or an emoji counts once.
    static double duracionPara(const QString& texto);
};

namespace Letras {
// The share of the whole progress during which one letter comes in.
double ventana(int n);
double avance(int i, int n, double progreso);
void pintar(QPainter& p, const QTextLayout& capa, const QPointF& origen, const QList<LetrasQueAparecen::Tramo>& tramos,
            double progreso, double alto);
} // namespace Letras

} // namespace Diapositivas
