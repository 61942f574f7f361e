#pragma once

// Makes a counter pulse when its value changes (it swells by 14 % with a glow of its colour),
// and throws a floating "+1" above it when it grows by exactly one. Still under `quieto()`.
// Applied as a graphics effect on the widget that shows the counter. Public API:
//   PulsoContador::aplicar(contador, valor, color)  -> the effect
//   setValor(int), valor(), marcasEnVuelo()
//   PulsoContador::intensidad(t)   the pulse's strength t seconds after a change (0 when done)

#include "design/Animacion.h"
#include "design/ColorDinamico.h"

#include <QGraphicsEffect>
#include <QImage>
#include <QPointer>

class PulsoContador : public QGraphicsEffect {
    Q_OBJECT
public:
    static PulsoContador* aplicar(QWidget* contador, int valor, const ColorDinamico& color);

    int valor() const { return valor_; }
    void setValor(int valor);
    int marcasEnVuelo() const { return marcas_; }

    static double intensidad(double t);

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* p) override;

private:
    PulsoContador(QWidget* contador, int valor, const ColorDinamico& color);
    void lanzarMasUno();

    QPointer<QWidget> contador_;
    int valor_;
    ColorDinamico color_;
    double inicio_ = -100;
    ValorSuave reloj_;
    int marcas_ = 0;
    QImage halo_;
    qint64 claveHalo_ = 0;
};
