/*
 * Turns pointer positions and arrow keys into a value and draws that value as a knob on a track.
 * Input goes through mover(), which clamps, stores and announces; painting reads the stored value
 * back through fraccion() and bola(). valorEn() and bola() share one travel, the width less one
 * knob, so a press on the knob's centre leaves an in-range value where it was.
 */
#include "design/Deslizador.h"

#include "design/Dibujo.h"
#include "design/Tokens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kAlto = 24;
constexpr qreal kCarril = 4;
constexpr qreal kBola = 18;
constexpr qreal kBordeBola = 0.5;
constexpr qreal kSombra = 2;  // the veil doubled: a soft edge under the knob
constexpr int kAnchoMinimo = 80;
constexpr int kAnchoIdeal = 240;
constexpr double kPasoTecla = 0.01;  // of the range

} // namespace

// A maximum below the minimum is raised to it, because the std::clamp() in mover() needs its
// bounds in order.
Deslizador::Deslizador(double minimo, double maximo, double valor, QWidget* padre)
    : QWidget(padre), minimo_(minimo), maximo_(std::max(minimo, maximo)), valor_(valor)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    repintarConTema(this);
}

// Keeps the value as given, even outside the range: only the drawing clamps it, so valor() still
// returns what the caller set.
void Deslizador::setValor(double valor)
{
    if (valor == valor_)
        return;
    valor_ = valor;
    update();
}

qreal Deslizador::fraccion() const
{
    // An empty range would divide by zero and a NaN would pass through the clamp; both put the
    // knob at the left end.
    if (maximo_ <= minimo_ || !std::isfinite(valor_))
        return 0;
    return std::clamp((valor_ - minimo_) / (maximo_ - minimo_), 0.0, 1.0);
}

double Deslizador::valorEn(qreal x) const
{
    const qreal recorrido = width() - kBola;
    if (recorrido <= 0)
        return minimo_;
    // The knob's centre travels from half a knob inside one edge to half a knob inside the other:
    // at width 240 the travel is 222, and x = 120 gives (120 − 9) / 222 = 0.5.
    const qreal f = std::clamp((x - kBola / 2) / recorrido, 0.0, 1.0);
    return minimo_ + f * (maximo_ - minimo_);
}

QRectF Deslizador::bola() const
{
    const qreal x = fraccion() * std::max<qreal>(0, width() - kBola);
    return QRectF(x, (height() - kBola) / 2, kBola, kBola);
}

QSize Deslizador::sizeHint() const
{
    return QSize(kAnchoIdeal, int(kAlto));
}

QSize Deslizador::minimumSizeHint() const
{
    return QSize(kAnchoMinimo, int(kAlto));
}

// Stores before emitting, so a slot that reads valor() sees the new value. It emits even when
// nothing changed, as with a key pressed at the end of the range.
void Deslizador::mover(double valor)
{
    valor = std::clamp(valor, minimo_, maximo_);
    setValor(valor);
    emit movido(valor);
}

void Deslizador::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    arrastrando_ = true;
    mover(valorEn(e->position().x()));
}

void Deslizador::mouseMoveEvent(QMouseEvent* e)
{
    if (arrastrando_)
        mover(valorEn(e->position().x()));
}

void Deslizador::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        arrastrando_ = false;
}

void Deslizador::keyPressEvent(QKeyEvent* e)
{
    const double paso = (maximo_ - minimo_) * kPasoTecla;
    // Steps start from the clamped value: with 150 stored in a range of 0 to 100, the first Left
    // gives 99 instead of staying at 100.
    const double desde = std::clamp(std::isfinite(valor_) ? valor_ : minimo_, minimo_, maximo_);
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: mover(desde - paso); break;
    case Qt::Key_Right:
    case Qt::Key_Up: mover(desde + paso); break;
    default: QWidget::keyPressEvent(e);
    }
}

void Deslizador::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = bola();
    const QRectF carrilEntero(kBola / 2, (height() - kCarril) / 2, std::max<qreal>(0, width() - kBola), kCarril);
    p.fillPath(capsula(carrilEntero), carril().actual());
    QRectF lleno = carrilEntero;
    lleno.setRight(b.center().x());
    // The width is tested before the fill is widened by its left cap, so a knob at the minimum
    // shows no coloured stub.
    if (lleno.width() > 0)
        p.fillPath(capsula(lleno.adjusted(-kCarril / 2, 0, 0, 0)), (isEnabled() ? azulMarca() : tintaTerciaria()).actual());
    p.setPen(Qt::NoPen);
    p.setBrush(veloTinta().actual(kSombra));
    p.drawEllipse(b.translated(0, 1));
    p.setBrush(superficie().actual());
    p.setPen(QPen(separador().actual(), kBordeBola));
    p.drawEllipse(b.adjusted(kBordeBola, kBordeBola, -kBordeBola, -kBordeBola));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(azulMarca().actual(0.5), 2));
        p.drawEllipse(b.adjusted(-1, -1, 1, 1));
    }
}
