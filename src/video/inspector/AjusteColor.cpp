/*
 * Describes colour sliders as data: a row ties a caption to a member pointer into ColorTramo, a
 * range and a text formatter. Code that holds a row reaches the number as grado.*fila.campo, so
 * the tables know nothing of any particular grade. tablaDe picks the table for a tool, and
 * tablaAjustada walks such a table to compare a grade with a default-built one. Each table is
 * built on the first call and returned by reference, so callers may keep that reference while the
 * program runs.
 */
#include "video/inspector/AjusteColor.h"

#include "video/inspector/ControlesInspector.h"

#include <cmath>

const QList<AjusteColor>& AjusteColor::luz()
{
    static const QList<AjusteColor> tabla{
        {QStringLiteral("Exposición"), &ColorTramo::exposicion, -2, 2, formatoEV},
        {QStringLiteral("Brillo"), &ColorTramo::brillo, -0.5, 0.5, formatoConSigno},
        {QStringLiteral("Contraste"), &ColorTramo::contraste, 0.5, 1.5, formatoConSignoDesdeUno},
        {QStringLiteral("Luces"), &ColorTramo::luces, -1, 1, formatoConSigno},
        {QStringLiteral("Sombras"), &ColorTramo::sombras, -1, 1, formatoConSigno},
        {QStringLiteral("Blancos"), &ColorTramo::blancos, -1, 1, formatoConSigno},
        {QStringLiteral("Negros"), &ColorTramo::negros, -1, 1, formatoConSigno},
    };
    return tabla;
}

const QList<AjusteColor>& AjusteColor::color()
{
    static const QList<AjusteColor> tabla{
        {QStringLiteral("Temperatura"), &ColorTramo::calidez, -1, 1, formatoConSigno},
        {QStringLiteral("Tinte"), &ColorTramo::tinte, -1, 1, formatoConSigno},
        {QStringLiteral("Vibración"), &ColorTramo::vibracion, -1, 1, formatoConSigno},
        {QStringLiteral("Saturación"), &ColorTramo::saturacion, 0, 2, formatoConSignoDesdeUno},
    };
    return tabla;
}

const QList<AjusteColor>& AjusteColor::detalle()
{
    static const QList<AjusteColor> tabla{
        {QStringLiteral("Nitidez"), &ColorTramo::nitidez, 0, 1, formatearPorciento},
        {QStringLiteral("Claridad"), &ColorTramo::claridad, -1, 1, formatoConSigno},
        {QStringLiteral("Reducir ruido"), &ColorTramo::ruido, 0, 1, formatearPorciento},
    };
    return tabla;
}

const QList<AjusteColor>& AjusteColor::acabado()
{
    static const QList<AjusteColor> tabla{
        {QStringLiteral("Viñeta"), &ColorTramo::vineta, 0, 1, formatearPorciento},
        {QStringLiteral("Grano"), &ColorTramo::grano, 0, 1, formatearPorciento},
        {QStringLiteral("Resplandor"), &ColorTramo::resplandor, 0, 1, formatearPorciento},
        {QStringLiteral("Drama"), &ColorTramo::drama, 0, 1, formatearPorciento},
        {QStringLiteral("Desvanecido"), &ColorTramo::desvanecido, 0, 1, formatearPorciento},
    };
    return tabla;
}

const QList<AjusteColor>& AjusteColor::tablaDe(Herramienta herramienta)
{
    // Static because the function returns a reference. A tool without colour rows gets this empty
    // list, for which tablaAjustada answers false.
    static const QList<AjusteColor> ninguna;
    switch (herramienta) {
    case Herramienta::luz: return luz();
    case Herramienta::color: return color();
    case Herramienta::detalle: return detalle();
    case Herramienta::acabado: return acabado();
    default: return ninguna;
    }
}

bool tablaAjustada(const QList<AjusteColor>& tabla, const ColorTramo& grado)
{
    // Neutral means whatever a default-constructed ColorTramo holds, so changing a default there
    // also changes what counts as adjusted.
    static const ColorTramo neutro;
    // The comparison is exact: 0.001 away from neutral counts as adjusted, although
    // formatoConSigno would show it as +0.
    for (const AjusteColor& a : tabla)
        if (grado.*a.campo != neutro.*a.campo)
            return true;
    return false;
}

QString formatoEV(double valor)
{
    return formatearConFormato("%+.1f EV", valor);
}

QString formatoConSigno(double valor)
{
    // A value that rounds to zero from below reads 0, without a sign of either kind.
    const qint64 centesimas = qint64(std::round(valor * 100));
    // The plus depends on the unrounded value, and the minus comes from the number itself: 0.256
    // reads +26, -0.256 reads -26, 0 reads +0 and -0.004 reads 0.
    return (valor >= 0 ? QStringLiteral("+") : QString()) + QString::number(centesimas);
}

QString formatoConSignoDesdeUno(double valor)
{
    // Shows the distance from 1 in hundredths: 1.25 reads +25 and 0.5 reads -50.
    return formatoConSigno(valor - 1);
}
