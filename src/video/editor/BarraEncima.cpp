#include "video/editor/BarraEncima.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "video/editor/EstiloLinea.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double radio = 6;
constexpr int kFilasBanda = 16;
constexpr double ladoIcono = 11;

const ColorDinamico& colorDe(Superpuesto::Tipo::Caso caso)
{
    using C = Superpuesto::Tipo::Caso;
    switch (caso) {
    case C::texto: return azulMarca();
    case C::imagen: return verdeExito();
    case C::estampa:
    case C::trazo: break;
    }
    return naranjaAviso();
}

} // namespace

QRectF BarraEncima::rect() const
{
    const double largo = s.fin + mover.second - s.inicio - mover.first;
    return {x + mover.first / total * ancho, y, std::max(largo / total * ancho, EstiloLinea::largoMinimoBarra), alto};
}

QRectF BarraEncima::asaInicio() const
{
    const QRectF r = rect();
    return {r.left(), r.top(), EstiloLinea::anchoAsaBarra, r.height()};
}

QRectF BarraEncima::asaFin() const
{
    const QRectF r = rect();
    return {r.right() - EstiloLinea::anchoAsaBarra, r.top(), EstiloLinea::anchoAsaBarra, r.height()};
}

std::pair<double, double> BarraEncima::desplazar(const Superpuesto& s, double d, double total)
{
    // An overlay longer than the timeline makes these limits cross: the lower one wins.
    const double corrimiento = std::max(-s.inicio, std::min(d, total - s.fin));
    return {corrimiento, corrimiento};
}

std::pair<double, double> BarraEncima::estirarInicio(const Superpuesto& s, double d)
{
    const double inicio = std::min(std::max(s.inicio + d, 0.0), s.fin - minimo);
    return {inicio - s.inicio, 0};
}

std::pair<double, double> BarraEncima::estirarFin(const Superpuesto& s, double d, double total)
{
    const double fin = std::max(std::min(s.fin + d, total), s.inicio + minimo);
    return {0, fin - s.fin};
}

QString BarraEncima::icono(Superpuesto::Tipo::Caso caso)
{
    using C = Superpuesto::Tipo::Caso;
    switch (caso) {
    case C::texto: return QStringLiteral("text");
    case C::imagen: return QStringLiteral("image");
    case C::estampa:
    case C::trazo: break;
    }
    return QStringLiteral("happy");
}

void BarraEncima::pintar(QPainter& pintor, bool elegido) const
{
    const QRectF caja = rect();
    const bool suena = s.inicio <= ahora && ahora <= s.fin;
    pintor.save();
    QPainterPath forma;
    forma.addRoundedRect(caja, radio, radio);
    // In bands: Qt hands a fill of more than about 96 spans to its thread pool, and an
    // antialiased bar makes three a row.
    const QColor color = colorDe(s.tipo.caso).actual(elegido || suena ? 1.0 : 0.6);
    enBandas(pintor, caja, kFilasBanda, [&](const QRectF&) { pintor.fillPath(forma, color); });
    // The label keeps its padding inside the bar, so a rectangle clips it well enough.
    pintor.setClipRect(caja, Qt::IntersectClip);

    const QColor blanco(Qt::white);
    const double lado = std::min(ladoIcono, caja.height());
    pintarIon(pintor, icono(s.tipo.caso), QRectF(caja.left() + 6, caja.center().y() - lado / 2, lado, lado), blanco);
    pintor.setFont(lexend(11, QFont::DemiBold));
    pintor.setPen(blanco);
    const QRectF texto(caja.left() + 6 + lado + 4, caja.top(), std::max(0.0, caja.width() - 6 - lado - 4 - 6),
                       caja.height());
    pintor.drawText(texto, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, s.obtenerEtiqueta());
    pintor.restore();

    if (elegido) {
        pintor.setBrush(Qt::NoBrush);
        pintor.setPen(QPen(EstiloLinea::amarillo().actual(), 2));
        enBandas(pintor, caja, kFilasBanda / 2,
                 [&](const QRectF&) { pintor.drawRoundedRect(caja.adjusted(1, 1, -1, -1), radio - 1, radio - 1); });
    }
}
