/*
 * Swaps the button's icon for a turning arc while a wait is on. Whether giro_ exists is the
 * waiting state itself: setEsperando creates or drops it, and pintarEtiqueta takes the arc's angle
 * from its time at each repaint.
 */
#include "design/BotonEspera.h"

#include "design/Animacion.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kGrosor = 2;
constexpr int kArco = 270;
// Turns per second.
constexpr double kVueltas = 1;
// An icon name the set lacks: the label keeps the icon's room and draws nothing there.
const QString kSinIcono = QStringLiteral("-espera-");

} // namespace

BotonEspera::BotonEspera(const Estilo& estilo, const EtiquetaBoton& etiqueta, QWidget* padre)
    : BotonTavro(estilo, etiqueta, padre)
{
}

BotonEspera::~BotonEspera() = default;

void BotonEspera::setEsperando(bool esperando)
{
    // A repeated call keeps the effect already running instead of building another.
    if (esperando == bool(giro_))
        return;
    if (esperando)
        giro_ = std::make_unique<EfectoPorCuadro>(this, [] { return quieto(); });
    else
        giro_.reset();
    update();
}

void BotonEspera::pintarEtiqueta(QPainter& p, const QRectF& zona, const QFont& fuente, const QColor& tinta) const
{
    if (!giro_) {
        BotonTavro::pintarEtiqueta(p, zona, fuente, tinta);
        return;
    }
    EtiquetaBoton sinIcono = etiqueta();
    sinIcono.icono = kSinIcono;
    sinIcono.pintar(p, zona, fuente, tinta);
    const QSizeF s = sinIcono.medir(fuente);
    const qreal lado = sinIcono.tamano * 0.75;
    // The label is taken as centred in zona: a label 100 wide with an icon of 22 puts the ring 50
    // - 11 = 39 left of the middle.
    const QPointF centro(zona.center().x() - s.width() / 2 + sinIcono.tamano / 2, zona.center().y());
    const double vuelta = giro_->quieto() ? 0 : std::fmod(giro_->tiempo() * kVueltas, 1.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(centro);
    p.rotate(vuelta * 360);
    QPen pluma(tinta, kGrosor);
    pluma.setCapStyle(Qt::RoundCap);
    p.setPen(pluma);
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, so 270 degrees is 4320.
    p.drawArc(QRectF(-lado / 2, -lado / 2, lado, lado), 0, kArco * 16);
    p.restore();
}
