/*
 * Turns a drag over the video into a stroke for the session. Each move passes through cambiar(),
 * which erases at once or gathers points; terminar() hands the gathered stroke over, and pintar()
 * previews it until then.
 */
#include "video/editor/LienzoDibujo.h"

#include "video/editor/TrazoVista.h"
#include "video/requests/EdicionVideo.h"

#include <algorithm>

LienzoDibujo::LienzoDibujo(EdicionVideo* edicion) : edicion_(edicion) {}

Trazo LienzoDibujo::trazoEnCurso() const
{
    Trazo t;
    if (edicion_) {
        t.pincel = edicion_->pincel();
        t.color = edicion_->colorPincel();
        t.grosor = edicion_->grosorPincel();
    }
    t.puntos = puntos_;
    return t;
}

bool LienzoDibujo::tocaArea(QPointF lugar, const QRectF& marco)
{
    // The size is tested first, since QRectF::contains() also accepts rectangles with a negative
    // width or height.
    return marco.width() > 0 && marco.height() > 0 && marco.contains(lugar);
}

void LienzoDibujo::cambiar(QPointF lugar, const QRectF& marco)
{
    if (!edicion_ || !(marco.width() > 0))
        return;
    // A flat rectangle divides by 1 instead of 0.
    const double h = marco.height() > 0 ? marco.height() : 1;
    // Points are stored as fractions of the rectangle, and a drag past an edge stays on it: with
    // left 100 and width 200, x = 150 gives 0.25 and x = 350 gives 1.
    const Trazo::Punto p{std::clamp((lugar.x() - marco.left()) / marco.width(), 0.0, 1.0),
                         std::clamp((lugar.y() - marco.top()) / h, 0.0, 1.0)};
    const Trazo::Pincel pincel = edicion_->pincel();
    if (pincel == Trazo::Pincel::borrador) {
        edicion_->borrarConBorrador(p.x, p.y, marco.width(), marco.height());
        return;
    }
    if (esFigura(pincel)) {
        // A shape keeps two points, where the drag began and where it is now, so each move
        // replaces the second.
        const Trazo::Punto primero = puntos_.isEmpty() ? p : puntos_.first();
        puntos_ = {primero, p};
        return;
    }
    puntos_.append(p);
}

void LienzoDibujo::terminar()
{
    if (edicion_ && edicion_->pincel() != Trazo::Pincel::borrador) {
        const Trazo t = trazoEnCurso();
        // The surface may go with the session's change: nothing of it is read after this call.
        puntos_.clear();
        if (!t.puntos.isEmpty())
            edicion_->agregarTrazo(t);
        return;
    }
    puntos_.clear();
}

void LienzoDibujo::pintar(QPainter& pintor, const QRectF& marco) const
{
    if (puntos_.isEmpty())
        return;
    TrazoVista::pintar(pintor, trazoEnCurso(), marco, true);
}
