#pragma once

// The loss of a training run step by step: the raw values as a faint thin line and a smoothed
// line in full colour over them, on a scale from 0 to just above the bulk of the values (spikes
// are cut at the top edge). Public API:
//   suavizarCurva(valores)   moving mean with half-window n / 40 (at least 1), shorter at the ends
//   calcularTope(valores)    the scale's top: 1.1 × the 98th percentile, at least 0.05 (1.0 when all ≤ 0)
//   marcasEje(tope)          about four evenly spaced round values from 0 to `tope`
//   Curva(puntos, color, letraEje, grosor, padre), setPuntos

#include "design/ColorDinamico.h"

#include <QList>
#include <QWidget>

QList<double> suavizarCurva(const QList<double>& valores);
double calcularTope(const QList<double>& valores);
QList<double> marcasEje(double tope);

class Curva : public QWidget {
    Q_OBJECT
public:
    Curva(const QList<double>& puntos, const ColorDinamico& color, qreal letraEje, qreal grosor, QWidget* padre = nullptr);

    void setPuntos(const QList<double>& puntos);
    const QList<double>& puntos() const { return puntos_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<double> puntos_;
    ColorDinamico color_;
    qreal letraEje_;
    qreal grosor_;
};
