/*
 * Turns an overlay and a player time into a snapshot that can be hit-tested and painted, and
 * selects overlays in the editor. calcular fills the snapshot; caja, contiene and pintar only read
 * it, so the pointer and the drawing agree on centre, size and scale. A hidden overlay leaves
 * calcular early with its size, centre and opacity at their defaults, so contiene and pintar test
 * visible first.
 */
#include "video/editor/ElementoEncima.h"

#include "design/Tokens.h"
#include "video/editor/CuerpoEncima.h"
#include "video/render/DibujarSuperpuesto.h"
#include "video/requests/EdicionVideo.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double kUmbralOpacidad = 0.001;
constexpr double kOpacidadElegido = 0.35;
constexpr double kMargenContorno = 6;
constexpr double kRadioContorno = 6;
constexpr double kLineaContorno = 2;
constexpr double kGuionContorno = 5;
constexpr double kHuecoContorno = 4;

} // namespace

ElementoEncima ElementoEncima::calcular(const Superpuesto& s, double t, const QRectF& marco, bool elegido)
{
    ElementoEncima e;
    e.s = s;
    e.t = t;
    e.marco = marco;
    e.elegido = elegido;
    e.animado = s.calcularAnimacion(t);
    const bool dentro = s.inicio <= t && t <= s.fin;
    // A selected overlay stays visible at opacity 0 from inicio to fin, both included, so it can
    // still be clicked.
    e.visible = s.tipo.caso != Superpuesto::Tipo::Caso::trazo
             && (e.animado.opacidad > kUmbralOpacidad || (elegido && dentro));
    if (!e.visible)
        return e;
    e.tamano = medirSuperpuesto(s, marco.width(), marco.height());
    const QPointF c =
        situarSuperpuesto(s, e.tamano.width(), e.tamano.height(), marco.width(), marco.height());
    // The animation's offset is a fraction of the frame height: 0.1 on a 400-point frame moves the
    // centre 40 points down.
    e.centro = QPointF(marco.left() + c.x(), marco.top() + c.y() + marco.height() * e.animado.desplazamiento);
    e.opacidad = elegido ? std::max(e.animado.opacidad, kOpacidadElegido) : e.animado.opacidad;
    return e;
}

QRectF ElementoEncima::caja() const
{
    return {centro - QPointF(tamano.width() / 2, tamano.height() / 2), tamano};
}

bool ElementoEncima::contiene(QPointF lugar) const
{
    if (!visible || tamano.isEmpty())
        return false;
    const double k = animado.escala;
    // The negated test also rejects NaN, and it keeps zero out of the division below.
    if (!(k > 0))
        return false;
    // Undo the scale about the centre instead of scaling the box.
    const QPointF local = centro + (lugar - centro) / k;
    return caja().contains(local);
}

void ElementoEncima::pintar(QPainter& pintor) const
{
    if (!visible || !(opacidad > 0))
        return;
    pintor.save();
    pintor.translate(centro);
    pintor.scale(animado.escala, animado.escala);
    pintor.translate(-centro);
    pintor.setOpacity(pintor.opacity() * std::min(opacidad, 1.0));
    CuerpoEncima::pintar(pintor, s, marco.width(), marco.height(), caja());
    if (elegido) {
        const QRectF borde = caja().adjusted(-kMargenContorno, -kMargenContorno, kMargenContorno, kMargenContorno);
        const double m = kLineaContorno / 2;
        QPen pluma(azulMarca().actual(), kLineaContorno, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
        // Qt counts dashes in pen widths, so 5 and 4 points become 2.5 and 2.
        pluma.setDashPattern({kGuionContorno / kLineaContorno, kHuecoContorno / kLineaContorno});
        pintor.setPen(pluma);
        pintor.setBrush(Qt::NoBrush);
        // Stroked inside its bounds.
        pintor.drawRoundedRect(borde.adjusted(m, m, -m, -m), kRadioContorno - m, kRadioContorno - m);
    }
    pintor.restore();
}

void ElementoEncima::elegir(EdicionVideo& edicion, const Superpuesto& s)
{
    edicion.ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, s.id});
    // Stays empty for a stroke, which is selected without changing the panel.
    std::optional<Herramienta> herramienta;
    switch (s.tipo.caso) {
    case Superpuesto::Tipo::Caso::texto: herramienta = Herramienta::texto; break;
    case Superpuesto::Tipo::Caso::estampa: herramienta = Herramienta::estampas; break;
    case Superpuesto::Tipo::Caso::imagen: herramienta = Herramienta::imagenes; break;
    case Superpuesto::Tipo::Caso::trazo: break;
    }
    if (herramienta && edicion.herramienta() != *herramienta)
        edicion.ponerHerramienta(*herramienta);
}
