/*
 * Draws a bar whose filled part follows a spring. The value is stored as given, while the spring
 * receives a clamped copy and requests a repaint as it moves; painting reads the spring, not the
 * stored value.
 */
#include "design/ProgresoLineal.h"

#include "design/Dibujo.h"
#include "design/Tokens.h"

#include <QPainter>

namespace {

constexpr double kRespuesta = 0.6;
constexpr double kAmortiguacion = 1.0;

// NaN needs its own case because std::clamp would let it through. 1.7 becomes 1 and -0.2 becomes
// 0.
double acotar(double v)
{
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

} // namespace

ProgresoLineal::ProgresoLineal(double valor, const ColorDinamico& color, qreal alto, QWidget* padre)
    : QWidget(padre)
    , valor_(valor)
    , color_(color)
    , alto_(alto)
    , resorte_(acotar(valor))
{
    resorte_.alCambiar([this] { update(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(qCeil(alto));
    repintarConTema(this);
}

void ProgresoLineal::setValor(double valor)
{
    if (valor == valor_)
        return;
    valor_ = valor;
    resorte_.ir(acotar(valor), kRespuesta, kAmortiguacion, !sinMovimientoSistema());
    update();
}

void ProgresoLineal::animarA(double valor, double respuesta, double amortiguacion, double retraso, bool animar)
{
    valor_ = valor;
    resorte_.ir(acotar(valor), respuesta, amortiguacion, animar, retraso);
    update();
}

double ProgresoLineal::mostrado() const
{
    // Clamped again because a loosely damped spring can swing past its target, beyond 1 or below
    // 0.
    return acotar(resorte_.valor());
}

void ProgresoLineal::setColor(const ColorDinamico& color)
{
    color_ = color;
    update();
}

QSize ProgresoLineal::sizeHint() const
{
    return QSize(120, qCeil(alto_));
}

void ProgresoLineal::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, (height() - alto_) / 2, width(), alto_);
    // The clip rounds track and fill together, so a very short fill still follows the rounded end.
    p.setClipPath(rectanguloRedondeado(r, alto_ / 2));
    p.fillRect(r, carril().actual());
    p.fillRect(QRectF(r.left(), r.top(), r.width() * mostrado(), r.height()), color_.actual());
}
