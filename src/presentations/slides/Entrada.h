#pragma once

// The entrance of a slide element: it fades in, moves in from an offset, grows from 0.94 and
// sharpens. Pure values of the time since the element was first shown. Public API:
//   Diapositivas::Entrada{retraso, visible, desde}
//   evaluar(transcurrido, estatico, u, cambios)  opacity, offset, scale and blur at that time
//   fin()                                        seconds after first shown when it stops moving

#include <QList>
#include <QPointF>
#include <QSizeF>

namespace Diapositivas {

struct Entrada {
    // A change of `visible` after the element was first shown: how long ago, and the value before.
    struct CambioVisible {
        double hace = 0;
        bool antes = false;
    };
    struct Valores {
        double opacidad = 1;
        QPointF desplazamiento; // points
        double escala = 1;      // about the element's centre
        double desenfoque = 0;  // blur radius in points
    };

    double retraso = 0;
    bool visible = true;
    QSizeF desde; // reference units

    // How far the element has come, 0 (hidden) to 1 (in place); a spring may pass 1 a little.
    // `cambios`: the changes of `visible` still moving, oldest first; `visible` is the value after
    // the last. Each takes the spring on from where it stands and how fast it moves.
    double avance(double transcurrido, bool estatico, const QList<CambioVisible>& cambios = {}) const;
    Valores evaluar(double transcurrido, bool estatico, double u, const QList<CambioVisible>& cambios = {}) const;
    double fin() const;

    static constexpr double respuestaLlegada = 0.8;
    static constexpr double amortiguacionLlegada = 0.78;
    static constexpr double respuestaVisible = 0.65;
    static constexpr double amortiguacionVisible = 0.75;
    static constexpr double escalaOculta = 0.94;
    static constexpr double desenfoqueOculto = 16; // × u
    // The springs above rest (within a thousandth) well inside this time.
    static constexpr double asiento = 1.6;
};

} // namespace Diapositivas
