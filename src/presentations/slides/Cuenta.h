#pragma once

// A number that counts up to its value on a slide, shown by `Numero` as prefix + en_US digits +
// suffix. Pure values of the time since it was first shown. Public API:
//   Diapositivas::Numero{valor, decimales, prefijo, sufijo}.texto()
//   Diapositivas::Cuenta{valor, decimales, prefijo, sufijo, retraso, duracion}
//     mostrado(transcurrido, estatico, cambios)  the value shown; a later edit springs from the old one
//     numero(…)                                  the `Numero` shown at that time

#include <QList>
#include <QString>

namespace Diapositivas {

struct Numero {
    double valor = 0;
    qint64 decimales = 0;
    QString prefijo;
    QString sufijo;

    QString texto() const;
};

struct Cuenta {
    // An edit of `valor` while shown: how long ago, and the value it had before.
    struct Cambio {
        double hace = 0;
        double anterior = 0;
    };

    double valor = 0;
    qint64 decimales = 0;
    QString prefijo;
    QString sufijo;
    double retraso = 0;
    double duracion = 0;

    // `cambios`: the edits still moving, oldest first; each springs on from the value shown then.
    double mostrado(double transcurrido, bool estatico, const QList<Cambio>& cambios = {}) const;
    Numero numero(double transcurrido, bool estatico, const QList<Cambio>& cambios = {}) const;
    double fin() const { return retraso + duracion; }
};

} // namespace Diapositivas
