#pragma once

// Small drawing helpers shared by the controls. Public API:
//   rectanguloRedondeado(rect, radio)  rounded rectangle path (radius clamped to half the short side)
//   capsula(rect)                      a pill: radius half the short side
//   aclarar(color, cuanto)             brightness shift: adds `cuanto` (−1…1) to each channel
//   conOpacidad(color, opacidad)       the colour with its alpha multiplied
//   dibujarTexto(painter, punto, texto, fuente, color)   one line, `punto` at the left of the baseline
//   copiarEnPixeles(painter, origen, imagen)   an unscaled bitmap at a device pixel, as plain copies
//   enBandas(painter, zona, filas, dibujar)    runs `dibujar` once per band of `filas` device rows
//                                               of `zona`, clipped to those rows
//   alinearFila(painter, y)                    `y` moved to the nearest edge between device rows

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPoint>

#include <functional>

class QImage;

class QPainter;

QPainterPath rectanguloRedondeado(const QRectF& r, qreal radio);
QPainterPath capsula(const QRectF& r);
QColor aclarar(const QColor& c, qreal cuanto);
QColor conOpacidad(QColor c, qreal opacidad);
void dibujarTexto(QPainter& p, const QPointF& base, const QString& texto, const QFont& fuente, const QColor& color);
void copiarEnPixeles(QPainter& p, QPoint origen, const QImage& imagen);
qreal alinearFila(const QPainter& p, qreal y);
void enBandas(QPainter& p, const QRectF& zona, int filas, const std::function<void(const QRectF& banda)>& dibujar);
