/*
 * Turns the seconds since a text started into an eased 0…1 progress, then splits that progress
 * among its letters. Each letter has its own overlapping window, and the shared glyph renderer
 * calls `avance` for every glyph to place it.
 */
#include "presentations/slides/Escribirse.h"

#include "design/Animacion.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace Diapositivas {

double Escribirse::progreso(double transcurrido, bool estatico) const
{
    if (estatico)
        return 1;
    const double t = transcurrido - retraso;
    if (t <= 0)
        return 0;
    if (duracion <= 0 || t >= duracion)
        return 1;
    return CurvaTiempo::salida().evaluar(t / duracion);
}

double Escribirse::duracionPara(const QString& texto)
{
    int n = 0;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texto);
    while (f.toNextBoundary() > 0)
        ++n;
    return std::min(0.45 + 0.018 * n, 1.6);
}

double Letras::ventana(int n)
{
    if (n <= 0)
        return 0.5;
    return std::min(12.0 / n + 0.12, 0.5);
}

double Letras::avance(int i, int n, double progreso)
{
    if (n <= 0)
        return 0;
    const double w = ventana(n);
    // Starts are spread over what the window leaves free, so the last letter still ends by
    // progress 1. With 100 letters the window is 0.24, and letter 50 moves from 0.38 to 0.62.
    const double x = (progreso - (double(i) / n) * (1 - w)) / w;
    if (x < 0)
        return 0;
    return 1 - std::pow(1 - std::min(x, 1.0), 3);
}

void Letras::pintar(QPainter& p, const QTextLayout& capa, const QPointF& origen,
                    const QList<LetrasQueAparecen::Tramo>& tramos, double progreso, double alto)
{
    LetrasQueAparecen::Forma forma;
    forma.avance = avance;
    forma.alto = alto;
    forma.desenfoque = 0.5;
    LetrasQueAparecen::pintar(p, capa, origen, tramos, progreso, forma);
}

} // namespace Diapositivas
