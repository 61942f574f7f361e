#pragma once

// The row of phase dots of a training run: done dots are blue with a check, the current one
// pulses, a failed one is red with a cross, the rest are hollow. Public API:
//   buscarIndiceFase(progreso, fases)      where the run stands among its phases (0 when nothing fits)
//   Puntos(fases, actual, fallida, compacto, padre), setEstado(fases, actual, fallida)
//   Puntos::Estado {fallido, hecho, actual, pendiente}
//   Puntos::estadoDe(i, fases, actual, fallida)

#include "design/Animacion.h"
#include "training/records/Progreso.h"

#include <QWidget>
#include <optional>

int buscarIndiceFase(const Progreso& p, const QList<Fase>& fases);

class Puntos : public QWidget {
    Q_OBJECT
public:
    enum class Estado { fallido, hecho, actual, pendiente };

    Puntos(const QList<Fase>& fases, const Fase& actual, std::optional<int> fallida, bool compacto,
           QWidget* padre = nullptr);

    void setEstado(const QList<Fase>& fases, const Fase& actual, std::optional<int> fallida);
    static Estado estadoDe(int i, const QList<Fase>& fases, const Fase& actual, std::optional<int> fallida);
    // The dot's rectangle, for tooltips and tests.
    QRectF punto(int i) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    bool hayActual() const;

    QList<Fase> fases_;
    Fase actual_;
    std::optional<int> fallida_;
    bool compacto_;
    EfectoPorCuadro* pulso_;
};
