#pragma once

// Icons of the Ionicons set, bundled as ":/iconos/<name>.svg". Callers pass the bare name
// ("send", "arrow-forward", "alert-circle"). Public API:
//   existeIon(nombre)                                  whether the set holds the icon
//   crearImagenIon(nombre, lado, color, dpr)           the icon tinted in `color`, lado × lado points;
//                                                      a name the set lacks gives the "circle" outline
//   pintarIon(painter, nombre, cuadro, color)          draws the icon fitted and centred in `cuadro`;
//                                                      a name the set lacks draws nothing
//   pintarConColor(painter, imagen, color, cuadro)     draws the image in one flat colour (alpha kept)
//   componerTextoConFlechas(doc, texto, lado, color)   fills a QTextDocument with `texto`, every "→"
//                                                      shown as the "arrow-forward" icon of side `lado`
//   Ion(nombre, tamano, color)                         the icon as a fixed tamano × tamano widget

#include "design/ColorDinamico.h"

#include <QImage>
#include <QWidget>

class QPainter;
class QTextDocument;

bool existeIon(const QString& nombre);
QImage crearImagenIon(const QString& nombre, qreal lado, const QColor& color, qreal dpr = 1.0);
void pintarIon(QPainter& p, const QString& nombre, const QRectF& cuadro, const QColor& color);
bool pintarConColor(QPainter& p, const QImage& imagen, const QColor& color, const QRectF& cuadro);
void componerTextoConFlechas(QTextDocument& doc, const QString& texto, qreal lado, const QColor& color);

class Ion : public QWidget {
    Q_OBJECT
public:
    Ion(const QString& nombre, qreal tamano, const ColorDinamico& color, QWidget* padre = nullptr);

    QString nombre() const { return nombre_; }
    qreal tamano() const { return tamano_; }
    void setNombre(const QString& nombre);
    void setColor(const ColorDinamico& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString nombre_;
    qreal tamano_;
    ColorDinamico color_;
};
