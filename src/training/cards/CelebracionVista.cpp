/*
 * Shows a celebration over the screen as a badge with a burst of particles. A change in the deck
 * leads to celebrar(), which restarts the burst, hands the celebration to mostrar() and books its
 * removal on the deck's clock. mostrar() keeps the badge shown until then as the outgoing one, so
 * one can fade while the other grows. Entry, exit and burst are animated values that only ask for
 * a repaint; paintEvent() reads them afresh.
 */
#include "training/cards/CelebracionVista.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/MarcaModelo.h"
#include "design/Tokens.h"
#include "platform/Sensaciones.h"
#include "service/RelojServicio.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

constexpr qreal kAlto = 56;
constexpr qreal kRelleno = 22;
constexpr qreal kEntre = 10;
constexpr qreal kIcono = 26;
constexpr qreal kDesdeEscala = 0.7;

QFont fuenteTexto()
{
    return lexend(20, QFont::Bold);
}

} // namespace

CelebracionVista::CelebracionVista(Mazo* mazo, Sensaciones* sensaciones, QWidget* padre)
    : QWidget(padre), mazo_(mazo), sensaciones_(sensaciones ? sensaciones : &Sensaciones::delSistema()), entrada_(0),
      salida_(0), estalla_(0)
{
    // Every click and hover goes through to the screen below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    entrada_.alCambiar([this] { update(); });
    salida_.alCambiar([this] { update(); });
    estalla_.alCambiar([this] { update(); });
    // Only later changes show: a celebration raised before this overlay is never shown.
    if (mazo_)
        connect(mazo_, &Mazo::celebracionCambiada, this, &CelebracionVista::alCambiar);
    repintarConTema(this);
}

// Tests for the streak and takes anything else as Diez. std::get throws if the variant holds a
// third alternative, while icono() and color() would quietly give the second look, so a new motive
// needs a branch in all three.
QString CelebracionVista::texto(const Mazo::Celebracion::Motivo& motivo)
{
    if (const auto* r = std::get_if<Mazo::Celebracion::Racha>(&motivo))
        return r->dias == 1 ? QStringLiteral("1 día") : QString::number(r->dias) + QStringLiteral(" días seguidos");
    return QString::number(std::get<Mazo::Celebracion::Diez>(motivo).cuantas) + QStringLiteral(" hoy");
}

QString CelebracionVista::icono(const Mazo::Celebracion::Motivo& motivo)
{
    return std::holds_alternative<Mazo::Celebracion::Racha>(motivo) ? QStringLiteral("flame") : QStringLiteral("flash");
}

const ColorDinamico& CelebracionVista::color(const Mazo::Celebracion::Motivo& motivo)
{
    return std::holds_alternative<Mazo::Celebracion::Racha>(motivo) ? naranjaAviso() : azulMarca();
}

CelebracionVista::Particula CelebracionVista::particula(int i, qreal e)
{
    // Particles share the circle evenly: i = 3 of 12 is a quarter turn. At e = 0.5 its scale is
    // 0.3 + 0.9 * 0.5 = 0.75, its offset 90 * 0.5 * 0.75 = 33.75 downwards and its opacity 0.5.
    const qreal a = i / qreal(particulas) * 2 * std::numbers::pi;
    const qreal escala = 0.3 + (1.2 - 0.3) * e;
    // The scale is applied last, so it carries the offset too.
    return {QPointF(130 * std::cos(a) * e * escala, 90 * std::sin(a) * e * escala), escala, 1 - e, i % 2 == 0 ? 18.0 : 12.0};
}

void CelebracionVista::alCambiar()
{
    // A deck that has dropped its celebration doesn't cut the badge short; the timer set in
    // celebrar() ends it.
    if (!mazo_ || !mazo_->celebracion())
        return;
    celebrar(*mazo_->celebracion());
}

void CelebracionVista::celebrar(const Mazo::Celebracion& c)
{
    if (!mazo_)
        return;
    // Back to 0 first, or a second celebration would find the burst already at its end.
    estalla_.fijar(0);
    mostrar(c);
    estalla_.ir(1, 1.1, CurvaTiempo::salida(), !sinMovimientoSistema(), 0.05);
    // The timer acts only on its own celebration: with A at 0 s and B at 1 s, A's timer at 2.2 s
    // finds B's id and leaves it, and B goes at 3.2 s.
    const QUuid id = c.id;
    QPointer<CelebracionVista> yo(this);
    mazo_->reloj().programar(duracion, this, [yo, id] {
        if (yo && yo->visible_ && yo->visible_->id == id)
            yo->mostrar(std::nullopt);
    });
}

void CelebracionVista::mostrar(std::optional<Mazo::Celebracion> c)
{
    const auto antes = visible_ ? std::optional(visible_->id) : std::nullopt;
    const auto despues = c ? std::optional(c->id) : std::nullopt;
    if (antes == despues)
        return;
    const bool animar = !sinMovimientoSistema();
    // Copied before visible_ is overwritten, since its text is still painted while it fades. There
    // is room for one outgoing badge; a quick third celebration drops the oldest.
    if (visible_) {
        saliente_ = visible_;
        salida_.fijar(1);
        salida_.ir(0, 0.4, 1.0, animar);
    }
    visible_ = std::move(c);
    if (visible_) {
        entrada_.fijar(0);
        entrada_.ir(1, 0.45, 0.6, animar);
    }
    sensaciones_->pedir(Sensaciones::Tipo::exito);
    update();
}

QSizeF CelebracionVista::tamanoInsignia(const Mazo::Celebracion& c) const
{
    const qreal w = QFontMetricsF(fuenteTexto()).horizontalAdvance(texto(c.motivo));
    return QSizeF(2 * kRelleno + kIcono + kEntre + w, kAlto);
}

QRectF CelebracionVista::insignia() const
{
    if (!visible_)
        return {};
    const QSizeF s = tamanoInsignia(*visible_);
    const QPointF c = QRectF(rect()).center();
    return QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height());
}

void CelebracionVista::pintarGrupo(QPainter& p, const Mazo::Celebracion& c, qreal presencia, qreal e, bool conEstallido)
{
    if (presencia <= 0.001)
        return;
    const QPointF centro = QRectF(rect()).center();
    p.save();
    p.setOpacity(std::clamp(presencia, 0.0, 1.0));
    // Presence 0 gives scale 0.7 and 0.5 gives 0.85. Only the opacity is clamped, so a presence of
    // 1.1 would swell the badge to 1.03.
    const qreal k = kDesdeEscala + (1 - kDesdeEscala) * presencia;
    p.translate(centro);
    p.scale(k, k);
    const QColor tono = color(c.motivo).actual();
    if (conEstallido) {
        for (int i = 0; i < particulas; ++i) {
            const Particula q = particula(i, e);
            const qreal lado = q.tamano * q.escala;
            p.save();
            // setOpacity replaces the current value, so the group's own opacity is multiplied in
            // to make the particles fade with the badge.
            p.setOpacity(p.opacity() * q.opacidad);
            pintarIon(p, iconoModelo(), QRectF(q.desplazamiento.x() - lado / 2, q.desplazamiento.y() - lado / 2, lado, lado), tono);
            p.restore();
        }
    }
    const QSizeF s = tamanoInsignia(c);
    const QRectF r(-s.width() / 2, -s.height() / 2, s.width(), s.height());
    // A translucent capsule of the window colour stands in for the glass.
    const QPainterPath capsula = rectanguloRedondeado(r, r.height() / 2);
    p.fillPath(capsula, fondoVentana().actual(0.94));
    p.setPen(QPen(separador().actual(), 1));
    p.drawPath(capsula);
    pintarIon(p, icono(c.motivo), QRectF(r.left() + kRelleno, -kIcono / 2, kIcono, kIcono), tono);
    p.setFont(fuenteTexto());
    p.setPen(tintaPrincipal().actual());
    p.drawText(r.adjusted(kRelleno + kIcono + kEntre, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, texto(c.motivo));
    p.restore();
}

void CelebracionVista::paintEvent(QPaintEvent*)
{
    if (!visible_ && !(saliente_ && salida_.valor() > 0.001))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool conEstallido = !sinMovimientoSistema();
    // At e = 1 each particle's opacity is 1 - 1 = 0, so the outgoing badge leaves without a second
    // burst.
    if (saliente_ && salida_.corriendo())
        pintarGrupo(p, *saliente_, salida_.valor(), 1, conEstallido);
    if (visible_)
        pintarGrupo(p, *visible_, entrada_.valor(), estalla_.valor(), conEstallido);
}
