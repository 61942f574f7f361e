/*
 * Paints a window's flat background and fades an alarm child in and out over it. `setError` only
 * sets the target of `mezcla_`; each change of that value runs `seguirAlarma`, which turns it into
 * the child's opacity and visibility.
 */
#include "app/base/FondoVentana.h"

#include "design/AlarmaRoja.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr double kDuracionError = 0.8;

} // namespace

FondoVentana::FondoVentana(QWidget* padre)
    : QWidget(padre)
    , alarma_(new AlarmaRoja(Apariencia::actual().oscuro(), this))
{
    // With this attribute Qt clears nothing beforehand, so `paintEvent` must cover the whole
    // exposed rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    alarma_->setOpacidad(0);
    alarma_->hide();
    mezcla_.alCambiar([this] { seguirAlarma(); });
    repintarConTema(this);
    connect(&Apariencia::actual(), &Apariencia::cambio, this,
            [this] { alarma_->setOscuro(Apariencia::actual().oscuro()); });
}

void FondoVentana::setError(bool error)
{
    if (error == error_)
        return;
    error_ = error;
    mezcla_.ir(error ? 1 : 0, kDuracionError, CurvaTiempo::entradaSalida(), !sinMovimientoSistema());
    seguirAlarma();
}

void FondoVentana::seguirAlarma()
{
    const double m = mezcla_.valor();
    alarma_->setOpacidad(m);
    // A hidden alarm stops drawing frames.
    alarma_->setVisible(m > 0);
    // Sent to the bottom of the sibling stack, the glow stays behind the window's content.
    if (m > 0)
        alarma_->lower();
}

void FondoVentana::resizeEvent(QResizeEvent*)
{
    alarma_->setGeometry(rect());
}

void FondoVentana::paintEvent(QPaintEvent* e)
{
    // The desktop gives no translucent material behind windows: the colour is drawn opaque.
    QPainter p(this);
    p.fillRect(e->rect(), fondoVentana().actual());
}
