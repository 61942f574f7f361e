/*
 * Animates a view's height scale from 0 to 1, once. The spring starts in the constructor if the
 * view is already visible, or else at its first Show event; each step repaints the view, which
 * applies the scale to its painter.
 */
#include "design/Crecer.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

Crecer::Crecer(QWidget* vista, int orden, const QString& clave)
    : QObject(vista), vista_(vista), orden_(orden), crece_(!quieto() && marcarPrimeraAparicion(clave)),
      resorte_(crece_ ? 0.0 : 1.0)
{
    resorte_.alCambiar([this] { vista_->update(); });
    vista_->installEventFilter(this);
    if (crece_ && vista_->isVisible()) {
        empezado_ = true;
        resorte_.ir(1, 0.55, 0.82, true, retraso(orden_));
    }
}

void Crecer::aplicar(QPainter& p, const QRectF& rect) const
{
    // A negative scale would draw the bar upside down; values above 1 pass through.
    const double s = std::max(0.0, escala());
    // With the bottom at 100 and a scale of 0.5, a point at 60 lands on 80 while 100 stays put.
    p.translate(0, rect.bottom());
    p.scale(1, s);
    p.translate(0, -rect.bottom());
}

bool Crecer::eventFilter(QObject* o, QEvent* e)
{
    if (o == vista_ && e->type() == QEvent::Show && crece_ && !empezado_) {
        empezado_ = true;
        resorte_.ir(1, 0.55, 0.82, !quieto(), retraso(orden_));
    }
    return QObject::eventFilter(o, e);
}
