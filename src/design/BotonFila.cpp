/*
 * Draws a list row as a face that slides down over a fixed base while it is held. State changes
 * from the base class reach alCambiarEstado, which sends hundido_ towards 0 or 1. Each change of
 * that value runs colocar and update, so the content widget and the painted face both follow
 * cara().
 */
#include "design/BotonFila.h"

#include "design/Dibujo.h"
#include "design/Tokens.h"

#include <QPainter>

namespace {

const CurvaTiempo kCurva = CurvaTiempo::bezier(0.22, 1.0, 0.36, 1.0);
constexpr qreal h = BotonFila::profundidad;

} // namespace

BotonFila::BotonFila(QWidget* contenido, bool marcada, std::optional<qreal> alto, qreal radio, qreal rellenoVertical,
                     QWidget* padre)
    : BotonBase(padre)
    , contenido_(contenido)
    , marcada_(marcada)
    , alto_(alto)
    , radio_(radio)
    , rellenoVertical_(rellenoVertical)
{
    hundido_.alCambiar([this] {
        colocar();
        update();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (contenido_) {
        contenido_->setParent(this);
        // Without this the content would take the clicks meant for the row.
        contenido_->setAttribute(Qt::WA_TransparentForMouseEvents);
        contenido_->show();
    }
}

void BotonFila::setMarcada(bool marcada)
{
    if (marcada == marcada_)
        return;
    marcada_ = marcada;
    update();
}

QSize BotonFila::sizeHint() const
{
    const QSize c = contenido_ ? contenido_->sizeHint() : QSize();
    // A given alto is the height of the whole row: 60 leaves 60 - 9 = 51 here, and the 9 is added
    // back below.
    const qreal etiqueta = alto_ ? std::max<qreal>(0, *alto_ - 3 * h) : c.height() + 2 * rellenoVertical_;
    return QSizeF(c.width() + 2 * h, etiqueta + 3 * h).toSize();
}

QSize BotonFila::minimumSizeHint() const
{
    return QSize(qCeil(2 * h), sizeHint().height());
}

QRectF BotonFila::cara() const
{
    const qreal v = hundido_.valor();
    // As v goes from 0 to 1 the top inset grows from 3 to 6 and the bottom one shrinks from 6 to
    // 3, so the face moves without changing height.
    return QRectF(rect()).adjusted(h, h + v * h, -h, -(2 * h - v * h));
}

bool BotonFila::dentro(const QPointF& punto) const
{
    // The hit area is the whole base, not the face, so it stays put while the face sinks.
    return rectanguloRedondeado(QRectF(rect()), radio_).contains(punto);
}

void BotonFila::alCambiarEstado()
{
    const double destino = apretado() ? 1 : 0;
    hundido_.ir(destino, destino > 0 ? 0.07 : 0.14, kCurva, !sinMovimientoSistema());
    update();
}

void BotonFila::colocar()
{
    if (!contenido_)
        return;
    const QRectF c = cara();
    const qreal alto = alto_ ? std::max<qreal>(0, *alto_ - 3 * h) : contenido_->sizeHint().height();
    const qreal y = alto_ ? c.top() + (c.height() - alto) / 2 : c.top() + rellenoVertical_;
    contenido_->setGeometry(QRectF(c.left(), y, c.width(), alto).toRect());
}

void BotonFila::resizeEvent(QResizeEvent*)
{
    colocar();
}

void BotonFila::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(rectanguloRedondeado(QRectF(rect()), radio_), baseNeutra().actual());
    const QRectF c = cara();
    const qreal brillo = encima() ? 0.03 : (apretado() ? -0.02 : 0.0);
    const qreal r = std::max<qreal>(radio_ - h, 4);
    p.fillPath(rectanguloRedondeado(c, r), aclarar(caraFila().actual(), brillo));
    if (marcada_) {
        p.setPen(QPen(azulMarca().actual(0.75), 1.5));
        p.setBrush(Qt::NoBrush);
        // The 1.5 pen straddles its path, so the 0.75 inset keeps the ring within the face.
        p.drawPath(rectanguloRedondeado(c.adjusted(0.75, 0.75, -0.75, -0.75), r - 0.75));
    }
}
