/*
 * Paints a disc and then two eyes over it, all measured as fractions of the side so the drawing
 * scales as one.
 */
#include "chat/IconoIxa.h"

#include "design/ColorDinamico.h"
#include "design/Tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kAnchoOjo = 0.13;
constexpr qreal kAltoOjo = 0.26;
constexpr qreal kEntreOjos = 0.14;
} // namespace

IconoIxa::IconoIxa(qreal tamano, QWidget* padre) : QWidget(padre), tamano_(tamano)
{
    // Rounded up, so a fractional side does not clip the disc.
    setFixedSize(qCeil(tamano), qCeil(tamano));
    repintarConTema(this);
}

QSize IconoIxa::sizeHint() const { return QSize(qCeil(tamano_), qCeil(tamano_)); }

QRectF IconoIxa::ojo(qreal t, int cual)
{
    const qreal ancho = kAnchoOjo * t, alto = kAltoOjo * t;
    // Centres the eyes and their gap together: for t = 100 they span 40, so the eyes start at 30
    // and 57.
    const qreal izquierda = (t - 2 * ancho - kEntreOjos * t) / 2;
    return QRectF(izquierda + cual * (ancho + kEntreOjos * t), (t - alto) / 2, ancho, alto);
}

void IconoIxa::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(azulMarca().actual());
    p.drawEllipse(QRectF(0, 0, tamano_, tamano_));
    p.setBrush(sobreAzul().actual());
    for (int i = 0; i < 2; ++i) {
        const QRectF r = ojo(tamano_, i);
        // Half the width as radius makes each end a semicircle.
        p.drawRoundedRect(r, r.width() / 2, r.width() / 2);
    }
}
