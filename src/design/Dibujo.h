#pragma once

// Small drawing helpers shared by the controls. Public API:
//   rectanguloRedondeado(rect, radio)  rounded rectangle path (radius clamped to half the short side)
//   capsula(rect)                      a pill: radius half the short side
//   aclarar(color, cuanto)             brightness shift: adds `cuanto` (−1…1) to each channel
//   conOpacidad(color, opacidad)       the colour with its alpha multiplied
//   dibujarTexto(painter, punto, texto, fuente, color)   one line, `punto` at the left of the baseline

#include <QColor>
#include <QFont>
#include <QPainterPath>

class QPainter;

QPainterPath rectanguloRedondeado(const QRectF& r, qreal radio);
QPainterPath capsula(const QRectF& r);
QColor aclarar(const QColor& c, qreal cuanto);
QColor conOpacidad(QColor c, qreal opacidad);
void dibujarTexto(QPainter& p, const QPointF& base, const QString& texto, const QFont& fuente, const QColor& color);
