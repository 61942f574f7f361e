#pragma once

#include "video/model/Superpuesto.h"
#include "video/render/DibujarSuperpuesto.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

class QPainter;

// What one overlay shows, sized for a frame of `ancho` × `alto` points: a text or sticker as its
// cached bitmap, a picture from the file image cache, a stroke as nothing (strokes have their own
// view). The canvas over the video draws it on every frame; the inspector shows it as a preview.
//
//   obtenerImagenTexto(s, texto, ancho, alto)  the bitmap of a text or sticker (2 pixels a
//                                              point), from a process-wide cache that is emptied
//                                              whole above 300 entries; none when nothing draws
//   medirSuperpuesto(s, ancho, alto)           the size in points the overlay takes on that frame
//   CuerpoEncima::pintar(p, s, ancho, alto, caja)  draws the contents into `caja`
//   CuerpoEncima                               the same as a widget, centred in its area
// Main thread only.
std::optional<ImagenSuperpuesto> obtenerImagenTexto(const Superpuesto& s, const QString& texto, double ancho,
                                                    double alto);
QSizeF medirSuperpuesto(const Superpuesto& s, double ancho, double alto);

class CuerpoEncima : public QWidget {
public:
    explicit CuerpoEncima(QWidget* padre = nullptr);

    void ponerSuperpuesto(const Superpuesto& s);
    // The frame the overlay is sized for.
    void ponerCuadro(double ancho, double alto);

    static void pintar(QPainter& pintor, const Superpuesto& s, double ancho, double alto, const QRectF& caja);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Superpuesto s_;
    double ancho_ = 0;
    double alto_ = 0;
};
