/*
 * Shows the player's current frame in a widget and keeps the player informed of the size to
 * compose for. A new frame only schedules a repaint, and painting then fetches whichever frame is
 * current. Size travels the other way, in device pixels, when the player is set and on each
 * resize.
 */
#include "video/player/SuperficieVideo.h"

#include "video/player/ReproductorComposicion.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

SuperficieVideo::SuperficieVideo(QWidget* padre) : QWidget(padre)
{
}

// Accepts null to detach. The size is sent at once, because a player set on a widget that is
// already laid out would get no resize event to learn it from.
void SuperficieVideo::ponerReproductor(ReproductorComposicion* reproductor)
{
    if (reproductor_ == reproductor)
        return;
    if (reproductor_)
        disconnect(reproductor_, nullptr, this, nullptr);
    reproductor_ = reproductor;
    if (reproductor_)
        connect(reproductor_, &ReproductorVideo::cuadroCambio, this, qOverload<>(&QWidget::update));
    avisarTamano();
    update();
}

// The smaller of the two ratios wins: 1920x1080 in 800x600 scales by 0.4167 to 800x450, placed at
// (0, 75). An empty size on either side gives an empty rectangle, which also avoids dividing by
// zero.
QRectF SuperficieVideo::encajar(QSizeF tamano, QSizeF caja)
{
    if (tamano.isEmpty() || caja.isEmpty())
        return {};
    const double escala = std::min(caja.width() / tamano.width(), caja.height() / tamano.height());
    const QSizeF encajado = tamano * escala;
    return QRectF(QPointF((caja.width() - encajado.width()) / 2, (caja.height() - encajado.height()) / 2), encajado);
}

void SuperficieVideo::paintEvent(QPaintEvent*)
{
    if (!reproductor_)
        return;
    const QImage cuadro = reproductor_->cuadroActual();
    if (cuadro.isNull())
        return;
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    // The frame's own shape: a preview composed smaller than the output keeps its proportions.
    // Placed on whole device pixels: a frame composed at its shown size is copied, not blurred.
    const double proporcion = devicePixelRatioF();
    const QRectF r = encajar(QSizeF(cuadro.size()), QSizeF(size()));
    // At a ratio of 1.5, x = 10.4 is device pixel 15.6, rounded to 16 and turned back into 10.67.
    const QRectF alineado(std::round(r.x() * proporcion) / proporcion, std::round(r.y() * proporcion) / proporcion,
                          std::round(r.width() * proporcion) / proporcion, std::round(r.height() * proporcion) / proporcion);
    pintor.drawImage(alineado, cuadro);
}

void SuperficieVideo::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    avisarTamano();
}

// Widget sizes are logical: 800 wide at a ratio of 1.5 is reported as 1200.
void SuperficieVideo::avisarTamano()
{
    if (!reproductor_)
        return;
    const double proporcion = devicePixelRatioF();
    reproductor_->ponerTamanoSuperficie(QSize(int(std::lround(width() * proporcion)), int(std::lround(height() * proporcion))));
}
