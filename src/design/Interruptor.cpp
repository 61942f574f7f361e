/*
 * Paints and animates an on/off switch whose state is activo_. Five animated values follow that
 * state or the press; each asks for a repaint when it changes, and paintEvent() draws the frame
 * from their current values. A click arrives through BotonBase::pulsado at alternar(), which flips
 * the state, starts the animations and then emits cambiado. setActivo() reaches the same end state
 * without the signal and puts the knob in place at once.
 */
#include "design/Interruptor.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// The control value 1.45 carries the curve past 1 before it settles, so lado_ can briefly exceed 1
// and code that uses it as a fraction has to clamp it.
const CurvaTiempo kCurvaClic = CurvaTiempo::bezier(0.3, 1.45, 0.45, 1.0);
constexpr double kDuracionClic = 0.5;
const CurvaTiempo kCurvaInundar = CurvaTiempo::bezier(0.4, 0, 0.1, 1.0);
constexpr double kDuracionInundar = 0.55;
constexpr qreal kAnchoMinimo = 84;
constexpr qreal kTracking = -0.88;
constexpr qreal kPadFin = 13;
constexpr qreal kCentroInundacion = 22;
constexpr qreal kMarca = 18;

// The switch keeps fixed colours of its own (the same in light and dark).
const ColorDinamico& azulFijo()
{
    static const ColorDinamico c = crearColorDinamico(0x445ED9, 0x445ED9);
    return c;
}
const ColorDinamico& blancoFijo()
{
    static const ColorDinamico c = crearColorDinamico(0xF8F8F8, 0xF8F8F8);
    return c;
}
const ColorDinamico& lilaFijo()
{
    static const ColorDinamico c = crearColorDinamico(0xE3E2F2, 0xE3E2F2);
    return c;
}

QColor mezclar(const QColor& a, const QColor& b, qreal t)
{
    // Keeps the overshoot of lado_ from pushing colour components out of the 0 to 1 range that
    // fromRgbF() accepts.
    t = std::clamp<qreal>(t, 0, 1);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

} // namespace

Interruptor::Interruptor(bool activo, const QString& si, const QString& no, qreal alto, qreal bola, qreal borde, QWidget* padre)
    : BotonBase(padre)
    , activo_(activo)
    , si_(si)
    , no_(no)
    , alto_(alto)
    , bola_(bola)
    , borde_(borde)
    , lado_(activo ? 1 : 0)
    , inundar_(activo ? 1 : 0)
    , marca_(activo ? 1 : 0)
    , estirar_(0)
    , hundir_(1)
{
    for (Animacion* a : std::initializer_list<Animacion*>{&lado_, &inundar_, &marca_, &estirar_, &hundir_})
        a->alCambiar([this] { update(); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The accessible description is the label of the current state, so each place that changes
    // activo_ has to set it again.
    setAccessibleDescription(activo_ ? si_ : no_);
    connect(this, &BotonBase::pulsado, this, &Interruptor::alternar);
}

QFont Interruptor::fuente() const
{
    return conTracking(lexendZetta(11, QFont::ExtraBold), kTracking);
}

qreal Interruptor::anchoInterior() const
{
    // The longer label (the on label on a tie) sizes the switch.
    const QString medida = (no_.size() > si_.size() ? no_ : si_).toUpper();
    const qreal texto = QFontMetricsF(fuente()).horizontalAdvance(medida);
    // With the default knob and border, everything but the text adds up to 34 + 5 + 8 + 13 = 60,
    // so a label wider than 24 makes the switch grow past the minimum of 84.
    return std::max(kAnchoMinimo, texto + bola_ + borde_ + 8 + kPadFin);
}

QRectF Interruptor::interior() const
{
    const qreal h = std::max(alto_ - 8, QFontMetricsF(fuente()).height());
    // Leaves 3 on either side, which is the 6 that sizeHint() adds. At the default height of 46
    // the track is 38 high unless the font needs more, with 5 above it and 3 below.
    return QRectF(3, 5, anchoInterior(), h);
}

QSize Interruptor::sizeHint() const
{
    return QSizeF(anchoInterior() + 6, alto_).toSize();
}

QRectF Interruptor::posicionBola() const
{
    const QRectF in = interior();
    // In a track 84 wide with the default sizes, the knob travels 84 - 34 - 10 = 40, from x = 8
    // when off to x = 48 when on.
    const qreal x = in.left() + borde_ + (in.width() - bola_ - 2 * borde_) * lado_.valor();
    const qreal y = in.center().y() - bola_ / 2 - 1;
    return QRectF(x, y, bola_, bola_);
}

void Interruptor::setActivo(bool activo)
{
    // A caller may pass back the value it got from cambiado; returning here lets the click's slide
    // run on instead of snapping the knob to its end.
    if (activo == activo_)
        return;
    activo_ = activo;
    setAccessibleDescription(activo_ ? si_ : no_);
    const bool animar = !sinMovimientoSistema();
    // A change from elsewhere: no click curve for the knob, but the flood and the mark keep theirs.
    lado_.fijar(activo ? 1 : 0);
    inundar_.ir(activo ? 1 : 0, kDuracionInundar, kCurvaInundar, animar);
    marca_.ir(activo ? 1 : 0, 0.4, 0.5, animar, 0.12);
    update();
}

void Interruptor::alternar()
{
    activo_ = !activo_;
    setAccessibleDescription(activo_ ? si_ : no_);
    const bool animar = !sinMovimientoSistema();
    lado_.ir(activo_ ? 1 : 0, kDuracionClic, kCurvaClic, animar);
    inundar_.ir(activo_ ? 1 : 0, kDuracionInundar, kCurvaInundar, animar);
    marca_.ir(activo_ ? 1 : 0, 0.4, 0.5, animar, 0.12);
    if (animar) {
        // The knob jumps to full stretch and then relaxes to 0. Without motion estirar_ is left
        // alone, so the knob stays round.
        estirar_.fijar(1);
        estirar_.ir(0, 0.35, 0.5, true, 0.2);
    }
    update();
    // Emitted last, so a handler that reads activo() or calls setActivo() meets the finished
    // change.
    emit cambiado(activo_);
}

void Interruptor::alCambiarEstado()
{
    // The press shrinks the whole switch whatever the reduce-motion setting.
    hundir_.ir(apretado() ? 0.96 : 1.0, 0.2, 0.4);
    update();
}

void Interruptor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal s = hundir_.valor();
    const QPointF centro = QRectF(rect()).center();
    // Moving the origin to the centre and back makes the press shrink the switch around its
    // middle, not towards the top left corner.
    p.translate(centro);
    p.scale(s, s);
    p.translate(-centro);

    const bool oscuro = Apariencia::actual().oscuro();
    const qreal v = lado_.valor();
    const QColor aro = mezclar(baseNeutra().actual(), baseAzul().actual(), v);
    const QRectF in = interior();

    p.fillPath(capsula(QRectF(0, 0, in.width() + 6, alto_)), aro);

    const QPainterPath pista = capsula(in);
    p.save();
    p.setClipPath(pista);
    p.fillPath(pista, carril().actual());
    // At 1 the radius is 1.5 times the track's width, enough to reach the far end from a centre
    // only 22 in from the left. The clip set above cuts the circle to the track.
    const qreal d = 3 * in.width() * inundar_.valor();
    if (d > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(azulFijo().actual());
        p.drawEllipse(QPointF(in.left() + kCentroInundacion, in.center().y()), d / 2, d / 2);
    }
    p.restore();

    const QFont f = fuente();
    const QFontMetricsF m(f);
    const qreal base = in.center().y() + (m.ascent() - m.descent()) / 2;
    p.setFont(f);
    p.save();
    // The two labels cross-fade with the knob's position, each sliding 6 to the right as the
    // switch turns on. Opacity is clamped because v may overshoot.
    p.setOpacity(std::clamp(v, 0.0, 1.0));
    p.setPen(blancoFijo().actual());
    p.drawText(QPointF(in.left() + kPadFin - 6 * (1 - v), base), si_.toUpper());
    p.restore();
    p.save();
    p.setOpacity(std::clamp(1 - v, 0.0, 1.0));
    p.setPen(tintaSecundaria().actual());
    const QString no = no_.toUpper();
    p.drawText(QPointF(in.right() - kPadFin - m.horizontalAdvance(no) + 6 * v, base), no);
    p.restore();

    const QRectF bola = posicionBola();
    const qreal e = estirar_.valor();
    p.save();
    p.translate(bola.center());
    // At full stretch the knob is 1.35 times as wide and 0.8 times as tall, about its own centre;
    // the check mark and the ring inside this save and restore deform with it.
    p.scale(1 + 0.35 * e, 1 - 0.2 * e);
    p.translate(-bola.center());
    const QPainterPath circulo = capsula(bola);
    p.fillPath(circulo, (oscuro ? lilaFijo() : blancoFijo()).actual());
    const qreal mv = marca_.valor();
    // The mark grows from nothing while turning from -45 degrees to upright; near zero there is
    // nothing to draw.
    if (mv > 0.001) {
        p.save();
        p.translate(bola.center());
        p.rotate(-45 * (1 - mv));
        p.scale(mv, mv);
        pintarIon(p, QStringLiteral("checkmark"), QRectF(-kMarca / 2, -kMarca / 2, kMarca, kMarca), azulFijo().actual());
        p.restore();
    }
    p.setPen(QPen(aro, 2));
    p.setBrush(Qt::NoBrush);
    // Insetting by 1 keeps the stroke, 2 wide, wholly inside the knob's edge.
    p.drawPath(capsula(bola.adjusted(1, 1, -1, -1)));
    // A short strip from 3 to 1 above the knob's bottom, which overlaps the ring and makes it look
    // thicker there.
    const QRectF labio(bola.center().x() - bola_ * 0.3, bola.bottom() - 2 - 1, bola_ * 0.6, 2);
    p.fillPath(capsula(labio), aro);
    p.restore();
}
