#pragma once

// Makes a counter pulse when its value changes (it swells by 14 % with a glow of its colour),
// and throws a floating "+1" above it when it grows by exactly one. Still under `quieto()`.
// Drawn through a veil over the widget that shows the counter, lifted between pulses. Public API:
//   PulsoContador::aplicar(contador, valor, color)  -> the effect
//   setValor(int), valor(), marcasEnVuelo()
//   PulsoContador::intensidad(t)   the pulse's strength t seconds after a change (0 when done)

#include "design/Animacion.h"
#include "design/ColorDinamico.h"

#include <QImage>
#include <QObject>
#include <QPointer>

class QPainter;
class QPixmap;
class QRectF;
class Velo;

class PulsoContador : public QObject {
    Q_OBJECT
public:
    static PulsoContador* aplicar(QWidget* contador, int valor, const ColorDinamico& color);

    int valor() const { return valor_; }
    void setValor(int valor);
    int marcasEnVuelo() const { return marcas_; }

    static double intensidad(double t);

private:
    PulsoContador(QWidget* contador, int valor, const ColorDinamico& color);
    void lanzarMasUno();
    void dibujar(QPainter& p, const QPixmap& foto, const QRectF& donde);

    QPointer<QWidget> contador_;
    int valor_;
    ColorDinamico color_;
    Velo* velo_;
    double inicio_ = -100;
    ValorSuave reloj_;
    int marcas_ = 0;
    QImage halo_;
    qint64 claveHalo_ = 0;
};
