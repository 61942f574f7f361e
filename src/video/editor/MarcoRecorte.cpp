/*
 * Draws the crop frame over the video picture and turns drags on it into a new crop rectangle. The
 * rectangle lives in the session as a draft in fractions of the picture, 0 to 1 on both axes, and
 * is mapped to points for painting and hit testing. A point is first resolved to a grip or to the
 * whole frame; the drag's translation is then applied to the rectangle the drag began with, and
 * the result is written back as the draft. Painting reads that draft again, so the session is the
 * link between dragging and drawing.
 */
#include "video/editor/MarcoRecorte.h"

#include "video/requests/EdicionVideo.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace {

using Asa = MarcoRecorte::Asa;

// A fraction of the picture, not points: the edges stay at least 5% of its width or height apart
// before a proportion is applied.
constexpr double kMinimo = 0.05;
// Widens the touch area beyond the painted grip on every side: a 16-point corner answers over 32
// by 32 points, a 26 by 6 edge grip over 42 by 22.
constexpr double kRelleno = 8;
constexpr double kEsquina = 16;
constexpr double kLargoBorde = 26;
constexpr double kGruesoBorde = 6;
constexpr double kRadioAsa = 3;
constexpr double kBorde = 2;
constexpr double kLineaTercios = 1;

// Over the picture, whatever the appearance.
const QColor kSombra = QColor::fromRgbF(0, 0, 0, 0.55f);
const QColor kTercios = QColor::fromRgbF(1, 1, 1, 0.4f);
const QColor kBlanco = QColor::fromRgbF(1, 1, 1, 1);

// The grips drawn over the frame, in the order they are drawn.
constexpr std::array<Asa, 8> kAsas{Asa::arribaIzq, Asa::arribaDer, Asa::abajoIzq, Asa::abajoDer,
                                   Asa::arriba,    Asa::abajo,     Asa::izquierda, Asa::derecha};

QSizeF tamanoAsa(Asa asa)
{
    switch (asa) {
    case Asa::arriba:
    case Asa::abajo: return {kLargoBorde, kGruesoBorde};
    case Asa::izquierda:
    case Asa::derecha: return {kGruesoBorde, kLargoBorde};
    default: return {kEsquina, kEsquina};
    }
}

QRectF centradoEn(QPointF centro, QSizeF tamano)
{
    return {centro - QPointF(tamano.width() / 2, tamano.height() / 2), tamano};
}

} // namespace

MarcoRecorte::MarcoRecorte(EdicionVideo* edicion) : edicion_(edicion) {}

QRectF MarcoRecorte::calcularR(const QRectF& marco, const Geometria::Rect& r)
{
    return {marco.left() + r.x * marco.width(), marco.top() + r.y * marco.height(), r.w * marco.width(),
            r.h * marco.height()};
}

QPointF MarcoRecorte::puntoDeAsa(Asa asa, const QRectF& R)
{
    const QPointF c = R.center();
    switch (asa) {
    case Asa::arribaIzq: return R.topLeft();
    case Asa::arribaDer: return R.topRight();
    case Asa::abajoIzq: return R.bottomLeft();
    case Asa::abajoDer: return R.bottomRight();
    case Asa::arriba: return {c.x(), R.top()};
    case Asa::abajo: return {c.x(), R.bottom()};
    case Asa::izquierda: return {R.left(), c.y()};
    case Asa::derecha: return {R.right(), c.y()};
    case Asa::mover: return c;
    }
    return c;
}

QRectF MarcoRecorte::areaDeAsa(Asa asa, const QRectF& R)
{
    if (asa == Asa::mover)
        return R;
    return centradoEn(puntoDeAsa(asa, R), tamanoAsa(asa)).adjusted(-kRelleno, -kRelleno, kRelleno, kRelleno);
}

// The grips go before the frame's interior because their areas reach into it; tested the other way
// round, their inner halves would start a move.
std::optional<Asa> MarcoRecorte::asaEn(QPointF lugar, const QRectF& R)
{
    // A later grip lies over an earlier one; all lie over the frame.
    for (auto it = kAsas.rbegin(); it != kAsas.rend(); ++it)
        if (areaDeAsa(*it, R).contains(lugar))
            return *it;
    if (R.contains(lugar))
        return Asa::mover;
    return std::nullopt;
}

// Here dx, dy and r0 are fractions of the picture, and `a` is width over height in those same
// units. Without `a` the two sides are free.
Geometria::Rect MarcoRecorte::calcularRecorte(Asa asa, std::optional<double> a, const Geometria::Rect& r0, double dx,
                                              double dy)
{
    // Moving keeps the size and stops at the picture's edge: x 0.5, width 0.4 and dx 0.3 give
    // min(0.8, 0.6) = 0.6.
    if (asa == Asa::mover)
        return {std::min(std::max(r0.x + dx, 0.0), 1 - r0.w), std::min(std::max(r0.y + dy, 0.0), 1 - r0.h), r0.w,
                r0.h};

    double izq = r0.x, arr = r0.y, der = r0.x + r0.w, aba = r0.y + r0.h;
    switch (asa) {
    case Asa::arribaIzq: izq += dx, arr += dy; break;
    case Asa::arribaDer: der += dx, arr += dy; break;
    case Asa::abajoIzq: izq += dx, aba += dy; break;
    case Asa::abajoDer: der += dx, aba += dy; break;
    case Asa::arriba: arr += dy; break;
    case Asa::abajo: aba += dy; break;
    case Asa::izquierda: izq += dx; break;
    case Asa::derecha: der += dx; break;
    case Asa::mover: break;
    }
    // Left and top are held against the moved, still unclamped, right and bottom.
    const double l = std::min(der - kMinimo, std::max(izq, 0.0));
    const double t = std::min(aba - kMinimo, std::max(arr, 0.0));
    // A grip dragged past the opposite edge pushes it along: with x 0.4, width 0.4 and dx -0.6 the
    // right edge lands at 0.2, left becomes 0.15, and the width stays 0.05.
    const double r = std::max(std::min(der, 1.0), l + kMinimo);
    const double b = std::max(std::min(aba, 1.0), t + kMinimo);
    // A bottom or right grip dragged past the far edge pushes the other edge out of the picture
    // (left' = right - m < 0): the free result is kept inside it too.
    if (!a)
        return {std::min(std::max(l, 0.0), 1 - (r - l)), std::min(std::max(t, 0.0), 1 - (b - t)), r - l, b - t};

    double w, h;
    // One side drives the other: height for the top and bottom grips, width for the side grips and
    // the corners, whose vertical travel therefore doesn't set the size.
    if (asa == Asa::arriba || asa == Asa::abajo) {
        h = b - t;
        w = h * *a;
    } else {
        w = r - l;
        h = w / *a;
    }
    // Both sides are reset together so the proportion survives: with a = 0.5, a width of 0.8 asks
    // for height 1.6 and becomes 0.5 by 1.
    if (h > 1) {
        w = *a;
        h = 1;
    }
    if (w > 1) {
        w = 1;
        h = 1 / *a;
    }

    // The size is laid out from the corner or edge opposite the grip; edge grips also centre it on
    // the other axis.
    double x = l, y = t;
    switch (asa) {
    case Asa::arribaIzq: x = r - w, y = b - h; break;
    case Asa::arribaDer: x = l, y = b - h; break;
    case Asa::abajoIzq: x = r - w, y = t; break;
    case Asa::abajoDer: x = l, y = t; break;
    case Asa::arriba: x = (l + r - w) / 2, y = b - h; break;
    case Asa::abajo: x = (l + r - w) / 2, y = t; break;
    case Asa::izquierda: x = r - w, y = (t + b - h) / 2; break;
    case Asa::derecha: x = l, y = (t + b - h) / 2; break;
    case Asa::mover: break;
    }
    // Shifts the result back inside without resizing it, so a centred side may slide: height 0.3
    // around a centre at 0.1 gives y -0.05, which becomes 0.
    return {std::min(std::max(x, 0.0), 1 - w), std::min(std::max(y, 0.0), 1 - h), w, h};
}

void MarcoRecorte::cambiar(Asa asa, QPointF traslacion, const QRectF& marco)
{
    if (!edicion_)
        return;
    // The translation counts from the start of the drag, so the starting rectangle is kept once;
    // applying it to the current draft would add up earlier steps. `desde_` must be empty again
    // before another drag begins.
    if (!desde_)
        desde_ = edicion_->borradorRecorte();
    // Both sizes are divisors below.
    if (!(marco.width() > 0 && marco.height() > 0))
        return;
    const std::optional<double>& proporcion = edicion_->proporcionRecorte();
    // Converts a proportion in points to fractions: 1 on a 1600 by 900 picture gives 0.5625, and
    // 0.5625 by 1 of it is 900 by 900 points.
    const std::optional<double> a =
        proporcion ? std::optional<double>(*proporcion / (marco.width() / marco.height())) : std::nullopt;
    // The session notifies only when the value differs.
    edicion_->ponerBorradorRecorte(
        calcularRecorte(asa, a, *desde_, traslacion.x() / marco.width(), traslacion.y() / marco.height()));
}

void MarcoRecorte::pintar(QPainter& pintor, const QRectF& marco) const
{
    if (!edicion_)
        return;
    const QRectF R = calcularR(marco, edicion_->borradorRecorte());
    pintor.save();

    QPainterPath sombra;
    // The frame's area is covered by both rectangles, so the odd-even rule leaves it unshaded.
    sombra.setFillRule(Qt::OddEvenFill);
    sombra.addRect(marco);
    sombra.addRect(R);
    pintor.fillPath(sombra, kSombra);

    pintor.setPen(QPen(kTercios, kLineaTercios));
    for (const double f : {1.0 / 3, 2.0 / 3}) {
        const double x = R.left() + R.width() * f;
        const double y = R.top() + R.height() * f;
        pintor.drawLine(QPointF(x, R.top()), QPointF(x, R.bottom()));
        pintor.drawLine(QPointF(R.left(), y), QPointF(R.right(), y));
    }

    // The border lies inside the frame.
    pintor.setPen(QPen(kBlanco, kBorde));
    pintor.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so insetting by half its width puts its outer side on the
    // crop's edge.
    pintor.drawRect(R.adjusted(kBorde / 2, kBorde / 2, -kBorde / 2, -kBorde / 2));

    pintor.setPen(Qt::NoPen);
    pintor.setBrush(kBlanco);
    // Painted last, over the border, from the same centres and sizes as the touch areas, so
    // changing either helper moves both.
    for (const Asa asa : kAsas)
        pintor.drawRoundedRect(centradoEn(puntoDeAsa(asa, R), tamanoAsa(asa)), kRadioAsa, kRadioAsa);
    pintor.restore();
}
