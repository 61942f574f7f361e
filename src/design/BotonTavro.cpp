/*
 * Sizes, paints and animates the button from its Estilo and its label. medidas turns the style
 * into scaled numbers, and the size hints, base(), cara() and the painting all start from them.
 * Presses arrive through alCambiarEstado, which moves hundido_ between 0 (up) and 1 (down); cara()
 * reads that value, so each change of it only needs a repaint. The text kind is flat and leaves
 * paintEvent early.
 */
#include "design/BotonTavro.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"

#include <QPainter>

namespace {

constexpr qreal kAltoTexto = 48;
constexpr qreal kRadioTexto = 16;
constexpr qreal kRellenoTexto = 14;
constexpr qreal kBrilloEncima = 0.04;
constexpr qreal kOpacidadApagado = 0.6;
const CurvaTiempo kCurvaHundir = CurvaTiempo::bezier(0.22, 1.0, 0.36, 1.0);
constexpr double kHundir = 0.07;
constexpr double kSoltar = 0.14;

struct Fila {
    qreal alto, radio, relleno, letra, profundidad;
};
// The rows are picked by the integer value of Tamano, so they must stay in that enum's order.
constexpr Fila kTabla[] = {
    {42, 18, 18, 15, 2}, // chico
    {54, 24, 26, 16, 3}, // normal
    {66, 30, 40, 19, 4}, // grande
};

} // namespace

// Scales the table row, then adjusts it by kind. Normal at scale 1 is 54 high with radius 24 and
// padding 26; as an icon button it gets radius 27, which makes a circle, and no padding. soloIcono
// is tested first, so it wins over the text kind's padding.
BotonTavro::Medidas BotonTavro::medidas(const Estilo& e)
{
    const Fila& f = kTabla[int(e.tamano)];
    const qreal s = e.escala;
    Medidas m{f.alto * s, f.radio * s, f.relleno * s, f.letra * s, f.profundidad * s};
    if (e.soloIcono)
        m.radio = m.alto / 2;
    if (e.soloIcono)
        m.relleno = 0;
    else if (e.tipo == Tipo::texto)
        m.relleno = kRellenoTexto * s;
    return m;
}

BotonTavro::BotonTavro(const Estilo& estilo, const EtiquetaBoton& etiqueta, QWidget* padre)
    : BotonBase(padre)
    , estilo_(estilo)
    , etiqueta_(etiqueta)
{
    hundido_.alCambiar([this] { update(); });
    setAttribute(Qt::WA_TranslucentBackground);
    ajustarTamano();
    // The starting value is set outright, so a button built with presionado shows pushed down from
    // the first paint.
    hundido_.fijar(pareceHundido() ? 1 : 0);
}

void BotonTavro::setEstilo(const Estilo& estilo)
{
    estilo_ = estilo;
    ajustarTamano();
    // presionado may have changed, so the face has to move to its new place; this also repaints.
    alCambiarEstado();
}

void BotonTavro::setEtiqueta(const EtiquetaBoton& etiqueta)
{
    etiqueta_ = etiqueta;
    ajustarTamano();
    update();
}

QFont BotonTavro::fuente() const
{
    return lexend(medidas(estilo_).letra, QFont::DemiBold);
}

void BotonTavro::ajustarTamano()
{
    QSizePolicy::Policy h = QSizePolicy::Fixed;
    if (estilo_.tipo != Tipo::texto && estilo_.flexible && !estilo_.soloIcono)
        h = QSizePolicy::Expanding;
    setSizePolicy(h, QSizePolicy::Fixed);
    updateGeometry();
}

QSize BotonTavro::sizeHint() const
{
    const Medidas m = medidas(estilo_);
    const QSizeF etiqueta = etiqueta_.medir(fuente());
    if (estilo_.tipo == Tipo::texto)
        return QSizeF(etiqueta.width() + 2 * m.relleno, kAltoTexto).toSize().expandedTo({1, 1});
    if (estilo_.soloIcono)
        return QSizeF(m.alto, m.alto).toSize();
    // A normal button with a label 100 wide asks for 100 + 2 * 26 + 2 * 3 = 158 by 54.
    return QSize(qCeil(etiqueta.width() + 2 * m.relleno + 2 * m.profundidad), qCeil(m.alto));
}

QSize BotonTavro::minimumSizeHint() const
{
    // A flexible button may be squeezed down to its padding and edges, 58 wide for the normal
    // size, because its label is drawn by pintarFlexible. Other buttons keep their full hint as
    // the minimum.
    if (estilo_.flexible && estilo_.tipo != Tipo::texto && !estilo_.soloIcono)
        return QSize(qCeil(2 * medidas(estilo_).profundidad + 2 * medidas(estilo_).relleno), sizeHint().height());
    return sizeHint();
}

bool BotonTavro::pareceHundido() const
{
    // A disabled button does not count as pushed down, even with presionado set.
    return (apretado() || estilo_.presionado) && isEnabled();
}

QRectF BotonTavro::base() const
{
    const Medidas m = medidas(estilo_);
    if (estilo_.tipo == Tipo::texto)
        return QRectF(0, (height() - kAltoTexto) / 2, width(), kAltoTexto);
    if (estilo_.soloIcono)
        return QRectF((width() - m.alto) / 2, (height() - m.alto) / 2, m.alto, m.alto);
    return QRectF(0, (height() - m.alto) / 2, width(), m.alto);
}

// The top and bottom insets add up to three depths in every state, so the face keeps its height
// and only shifts. For the normal size that is 54 - 9 = 45 high, starting 3 below the base's top
// when up, 6 when down and 4.5 when disabled.
QRectF BotonTavro::cara() const
{
    const Medidas m = medidas(estilo_);
    const QRectF b = base();
    if (estilo_.tipo == Tipo::texto)
        return b;
    const qreal d = m.profundidad;
    qreal arriba, abajo;
    if (!isEnabled()) {
        arriba = abajo = 1.5 * d; // a disabled key sits half-way
    } else {
        const qreal h = hundido_.valor();
        arriba = d + h * d;
        abajo = 2 * d - h * d;
    }
    return b.adjusted(d, arriba, -d, -abajo);
}

bool BotonTavro::dentro(const QPointF& punto) const
{
    const qreal radio = estilo_.tipo == Tipo::texto ? kRadioTexto : medidas(estilo_).radio;
    // Tested against the base, which does not move, so a press near the top edge is still inside
    // once the face has sunk.
    return rectanguloRedondeado(base(), radio).contains(punto);
}

void BotonTavro::alCambiarEstado()
{
    const double destino = pareceHundido() ? 1 : 0;
    // The flat kind has no face to move, so its value jumps to the target with no animation.
    if (estilo_.tipo == Tipo::texto)
        hundido_.fijar(destino);
    else
        hundido_.ir(destino, destino > 0 ? kHundir : kSoltar, kCurvaHundir, !sinMovimientoSistema());
    update();
}

void BotonTavro::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled())
        p.setOpacity(kOpacidadApagado);
    const Medidas m = medidas(estilo_);
    const QFont f = fuente();

    if (estilo_.tipo == Tipo::texto) {
        const QRectF b = base();
        if (encima())
            p.fillPath(rectanguloRedondeado(b, kRadioTexto), azulMarca().actual(0.08));
        // The text kind draws its label directly; pintarEtiqueta, and so a subclass's override of
        // it, serves the raised kinds only.
        etiqueta_.pintar(p, b.adjusted(m.relleno, 0, -m.relleno, 0), f, azulMarca().actual());
        return;
    }

    const ColorDinamico* colorBase = &baseAzul();
    const ColorDinamico* colorCara = &azulMarca();
    const ColorDinamico* colorTinta = &sobreAzul();
    if (estilo_.tipo == Tipo::tonal) {
        colorBase = &baseNeutra();
        colorCara = &rellenoNeutro();
        colorTinta = &tintaPrincipal();
    } else if (estilo_.tipo == Tipo::peligro) {
        colorBase = &baseRoja();
        colorCara = &rojoFalla();
        colorTinta = &sobreRojo();
    }

    p.fillPath(rectanguloRedondeado(base(), m.radio), colorBase->actual());
    const QRectF c = cara();
    const qreal brillo = encima() && isEnabled() ? kBrilloEncima : 0;
    // The face's corner is rounder than the base's by the depth, 24 - 3 = 21 for the normal size,
    // which keeps the two outlines parallel.
    p.fillPath(rectanguloRedondeado(c, std::max(m.radio - m.profundidad, 2.0)), aclarar(colorCara->actual(), brillo));
    pintarEtiqueta(p, c.adjusted(m.relleno, 0, -m.relleno, 0), f, colorTinta->actual());
}

void BotonTavro::pintarEtiqueta(QPainter& p, const QRectF& zona, const QFont& fuente, const QColor& tinta) const
{
    if (estilo_.flexible && !estilo_.soloIcono)
        etiqueta_.pintarFlexible(p, zona, fuente, tinta);
    else
        etiqueta_.pintar(p, zona, fuente, tinta);
}
