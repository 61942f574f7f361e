#pragma once

// The slider rows of the light, colour, detail and finish tools: each names a number of the
// piece's grade, its range and how its value reads. Public API:
//   AjusteColor::luz(), color(), detalle(), acabado()   the four tables, in screen order
//   AjusteColor::tablaDe(herramienta)                    the table of a tool (empty for others)
//   tablaAjustada(tabla, grado)                          whether the grade leaves neutral on a row
//   formatoEV, formatoConSigno, formatoConSignoDesdeUno  the value texts (and formatearPorciento)

#include "video/model/ColorTramo.h"
#include "video/model/Herramienta.h"

#include <QList>
#include <QString>

struct AjusteColor {
    QString nombre;
    double ColorTramo::*campo;
    double minimo;
    double maximo;
    QString (*formato)(double);

    static const QList<AjusteColor>& luz();
    static const QList<AjusteColor>& color();
    static const QList<AjusteColor>& detalle();
    static const QList<AjusteColor>& acabado();
    static const QList<AjusteColor>& tablaDe(Herramienta herramienta);
};

bool tablaAjustada(const QList<AjusteColor>& tabla, const ColorTramo& grado);

QString formatoEV(double valor);
QString formatoConSigno(double valor);
QString formatoConSignoDesdeUno(double valor);
