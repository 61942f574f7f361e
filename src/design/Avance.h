#pragma once

// The progress ring of a running training: the fraction done as a ring and a percentage, the
// step count beneath it, and a row with the elapsed time, the time left and the epoch.
// Public API:
//   calcularFraccion(progreso)                 the fraction done (may pass 1 while calibrating)
//   Avance(progreso, mal, vivo, alto, padre), setDatos(progreso, mal, vivo, alto)
//   Avance::Medidas{ancho, grosor, espacio}; Avance::medir(anchoOfrecido, alto)
//   Avance::textoPorcentaje(f), Avance::textoCuenta(p), Avance::celdas(p, vivo)

#include "design/Animacion.h"
#include "training/records/Progreso.h"

#include <QWidget>

double calcularFraccion(const Progreso& p);

class Avance : public QWidget {
    Q_OBJECT
public:
    struct Medidas {
        qreal ancho;
        qreal grosor;
        qreal espacio;
    };
    struct Celda {
        QString icono;
        QString valor;
        QString ayuda;
    };

    Avance(const Progreso& p, bool mal, bool vivo, qreal alto, QWidget* padre = nullptr);

    void setDatos(const Progreso& p, bool mal, bool vivo, qreal alto);

    static Medidas medir(qreal anchoOfrecido, qreal alto);
    static QString textoPorcentaje(double fraccion);
    static std::optional<QString> textoCuenta(const Progreso& p);
    static QList<Celda> celdas(const Progreso& p, bool vivo);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    QRectF filaCeldas() const;

    Progreso p_;
    bool mal_;
    bool vivo_;
    qreal alto_;
    Resorte fraccion_;
};
