#pragma once

#include "video/model/Geometria.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <optional>

class EdicionVideo;
class QPainter;

// The crop frame of crop mode: it shades the picture outside the session's pending crop
// (`borradorRecorte`), draws a grid of thirds inside it, and reshapes it by eight grips or moves
// it whole, with a minimum size, kept inside the picture and at the session's fixed proportion
// when there is one. The canvas owns one while crop mode shows and feeds it the drag.
//
//   calcularR(marco, r)            the pending crop in canvas points
//   puntoDeAsa(asa, R)             where a grip sits on R
//   areaDeAsa(asa, R)              the grip's area that takes the pointer (padded by 8 points)
//   asaEn(lugar, R)                the grip under a point, topmost first, else `mover` inside R
//   calcularRecorte(asa, a, r0, dx, dy)  the pending crop after a drag of (dx, dy), in fractions
//                                  of the picture, that began on r0; `a` the proportion in
//                                  fractions of the picture
//   cambiar(asa, traslacion, marco)  one change of a drag: from the crop at its start and the
//                                  whole translation so far (points)
//   terminar()                     the end of the drag
class MarcoRecorte {
public:
    enum class Asa { mover, arribaIzq, arribaDer, abajoIzq, abajoDer, arriba, abajo, izquierda, derecha };

    explicit MarcoRecorte(EdicionVideo* edicion);

    static QRectF calcularR(const QRectF& marco, const Geometria::Rect& r);
    static QPointF puntoDeAsa(Asa asa, const QRectF& R);
    static QRectF areaDeAsa(Asa asa, const QRectF& R);
    static std::optional<Asa> asaEn(QPointF lugar, const QRectF& R);
    static Geometria::Rect calcularRecorte(Asa asa, std::optional<double> a, const Geometria::Rect& r0, double dx,
                                           double dy);

    const std::optional<Geometria::Rect>& desde() const { return desde_; }
    void cambiar(Asa asa, QPointF traslacion, const QRectF& marco);
    void terminar() { desde_.reset(); }

    void pintar(QPainter& pintor, const QRectF& marco) const;

private:
    QPointer<EdicionVideo> edicion_;
    std::optional<Geometria::Rect> desde_;
};
