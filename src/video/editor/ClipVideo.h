#pragma once

#include "video/requests/EdicionVideo.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// One piece of the cut list as the video track draws it: thumbnails over its loudness, badges,
// the selection border and two trim handles. A value laid out by the timeline at every redraw;
// the track area paints it and hit-tests its rectangles.
struct ClipVideo {
    EdicionVideo::Pieza p;
    double x = 0, y = 0;   // top-left corner in the track area
    double ancho = 4;
    double total = 0.1;    // seconds of the edited timeline
    double anchoTotal = 10;
    bool suena = false;

    static constexpr double alto = 70;
    static constexpr double altoMiniaturas = 40.6;
    static constexpr double altoSonido = 29.4;

    QRectF rect() const { return {x, y, ancho, alto}; }
    QRectF asaInicio() const;
    QRectF asaFin() const;
    // "Tramo 0:05–0:12 del original".
    QString ayuda() const;
    // "2×", "0.5×"; empty at speed 1.
    static QString textoVelocidad(double velocidad);

    // The index of the last thumbnail at most at `t`, else the first; −1 without thumbnails.
    static int buscarMiniatura(const QList<EdicionVideo::Miniatura>& miniaturas, double t);
    // The tiles' width for a strip `alto` tall of a frame of `tamano`.
    static double anchoMosaico(QSizeF tamano, double alto);
    // Half the height of the loudness line for a level in decibels, in a strip whose middle is `m`.
    static double calcularMitad(double decibelios, bool mudo, double volumen, double m);
    // The loudness lines of the strip, all in one path, from `inicio` to `fin` source seconds;
    // only those from `desde` to `hasta` (strip coordinates) when the rest is out of sight.
    static QPainterPath trazarSonido(const QList<float>& niveles, const EdicionVideo::Pieza& p, double w, double h,
                                     double desde = 0, double hasta = 1e12);
    // The same lines as rectangles, for painting them one by one.
    static QList<QRectF> medirSonido(const QList<float>& niveles, const EdicionVideo::Pieza& p, double w, double h,
                                     double desde = 0, double hasta = 1e12);

    // `visible`: the part of the track area being painted; tiles outside it are skipped.
    void pintar(QPainter& pintor, const EdicionVideo& edicion, bool elegido, const QRectF& visible) const;

private:
    // Fills, thumbnails, loudness, badge and handles: the part of them within `banda`'s rows.
    void pintarCuerpo(QPainter& pintor, const EdicionVideo& edicion, bool elegido, const QRectF& visible,
                      const QRectF& banda) const;
    void pintarBorde(QPainter& pintor, bool elegido, const QRectF& vista) const;
};
