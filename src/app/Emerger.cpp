/*
 * Fades one widget out of sight and back through a veil, following the portal state of the tab
 * model of the window it sits in. Show and reparent events lead to buscarVentana, which binds to
 * that model; its signals lead to seguir, which acts only when the hidden state flips.
 */
#include "app/Emerger.h"

#include "app/PortalTavro.h"
#include "app/VentanaPestanas.h"
#include "design/Velo.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

namespace {
constexpr double kDemoraMaxima = 0.4;
constexpr double kAparecer = 0.2;
} // namespace

Emerger::Emerger(QWidget* pieza, int orden) : QObject(pieza), pieza_(pieza), orden_(orden)
{
    velo_ = new Velo(pieza);
    opacidad_.alCambiar([this] { velo_->ponerOpacidad(opacidad_.valor()); });
    pieza->installEventFilter(this);
    buscarVentana();
}

// Measures from the window's centre to the nearest point of the frame, so a piece that covers the
// centre has d = 0 and no delay. With d / R = 0.875, q is 0.5 and the delay 0.2 s; from d = R
// outwards it stays at 0.4 s.
double Emerger::retraso(const QRectF& marco, const QRectF& ventana)
{
    const QPointF c = ventana.center();
    const double R = PortalTavro::radioPortal(ventana.width(), ventana.height());
    const double x = std::min(std::max(c.x(), marco.left()), marco.right());
    const double y = std::min(std::max(c.y(), marco.top()), marco.bottom());
    const double d = std::hypot(x - c.x(), y - c.y());
    const double q = std::cbrt(1 - std::min(d / R, 1.0));
    return (1 - q) * kDemoraMaxima;
}

bool Emerger::oculto() const
{
    return pieza_ && pestanero_ && VentanaPestanas::pestanaActiva(pieza_) &&
           pestanero_->portal() == Pestanero::Portal::trabajando;
}

void Emerger::buscarVentana()
{
    VentanaPestanas* v = pieza_ ? VentanaPestanas::de(pieza_) : nullptr;
    Pestanero* m = v ? v->pestanero() : nullptr;
    if (m == pestanero_)
        return;
    // A piece moved to another window must stop hearing the old one's tabs.
    if (pestanero_)
        pestanero_->disconnect(this);
    pestanero_ = m;
    if (pestanero_) {
        connect(pestanero_, &Pestanero::portalCambio, this, &Emerger::seguir);
        connect(pestanero_, &Pestanero::delanteCambio, this, &Emerger::seguir);
    }
    seguir();
}

void Emerger::seguir()
{
    const bool ahora = oculto();
    // Repeated signals with no change must not restart a running fade.
    if (ahora == ocultoAntes_)
        return;
    ocultoAntes_ = ahora;
    if (ahora) {
        // Hiding takes effect at once.
        opacidad_.fijar(0);
        velo_->ponerOpacidad(0);
        return;
    }
    if (sinMovimientoSistema()) {
        opacidad_.ir(1, kAparecer, CurvaTiempo::salida(), true);
        return;
    }
    const QRectF ventana = pestanero_ ? pestanero_->ventana() : QRectF();
    // Without a window frame there is no distance to measure, so the fade starts at once.
    const double demora = ventana.isEmpty() ? 0 : retraso(marco_, ventana);
    opacidad_.ir(1, kAparecer, CurvaTiempo::entradaSalida(), true, demora);
}

bool Emerger::eventFilter(QObject* o, QEvent* e)
{
    if (o == pieza_) {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            marco_ = QRectF(pieza_->mapToGlobal(QPoint(0, 0)), QSizeF(pieza_->size()));
            if (e->type() == QEvent::Show)
                buscarVentana();
            break;
        case QEvent::ParentChange:
            buscarVentana();
            break;
        default:
            break;
        }
    }
    return false;
}
