/*
 * Keeps the window's overlay in step with the tab model and paints it frame by frame. Signals from
 * `pestanero_` reach seguirModelo and seguirTexto, which record start times and send the animated
 * values to their targets; paintEvent then derives the whole picture from those values and the
 * shared clock. Whether the overlay is wanted (`presente_`) and when its hole began to open
 * (`abrioEn_`) are separate states, so an opened overlay can fade out while a new one comes in
 * over it.
 */
#include "app/PortalTavro.h"

#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

constexpr double kAparecer = 0.3;      // fade of the whole overlay
constexpr double kNacer = 0.7;         // pop-in of the blob group
constexpr double kAbrir = 0.4;         // the hole opens
constexpr double kGiro = 9.0;          // one turn of the group
constexpr double kPulso = 1.8;         // the core's pulse
constexpr double kGrupo = 260;         // side of the blob group
constexpr double kNucleo = 46;         // side of the core
constexpr double kRadioNucleo = 33;    // gradient radius of the core
constexpr double kBajaTexto = 170;     // text below the centre
constexpr double kDesplazaTexto = 8;
constexpr double kRespuestaTexto = 0.35; // the text's cross-fade spring
constexpr double kOpacidadFondo = 0.95;
const CurvaTiempo kCurvaNacer = CurvaTiempo::bezier(0.2, 1.3, 0.4, 1.0);

double acotar(double v, double lo, double hi)
{
    return std::min(std::max(v, lo), hi);
}

// A soft ellipse: a radial gradient standing in for a blurred fill.
void pintarDifusa(QPainter& p, const QPointF& centro, double ancho, double alto, double desenfoque, const QColor& color)
{
    const double rx = ancho / 2 + desenfoque;
    const double ry = alto / 2 + desenfoque;
    // A zero or negative radius would make the scale below collapse or mirror the unit circle.
    if (rx <= 0 || ry <= 0)
        return;
    p.save();
    p.translate(centro);
    p.scale(rx, ry);
    QRadialGradient g(QPointF(0, 0), 1.0);
    QColor transparente = color;
    transparente.setAlphaF(0);
    // Share of the radius that keeps full colour before the fade. With both sides 104 and a blur
    // of 14, the radius is 66 and the solid part (52 - 14) / 66 = 0.58, so the fade runs from 38
    // to 66.
    const double nucleo = acotar((std::max(ancho, alto) / 2 - desenfoque) / std::max(rx, ry), 0, 1);
    g.setColorAt(0, color);
    g.setColorAt(nucleo, color);
    g.setColorAt(1, transparente);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), 1.0, 1.0);
    p.restore();
}

} // namespace

const std::array<PortalTavro::Mancha, 4>& PortalTavro::manchas()
{
    // The negative offsets are subtracted from the time, so those blobs start part way along their
    // legs and the four do not move in step. The order matters: paintEvent takes the core's pale
    // tint from the third row.
    static const std::array<Mancha, 4> tabla = {{
        {crearColorDinamico(0x445ED9, 0x445ED9), 104, 3.4, 0, {{{-58, 26, 0.8}, {44, -46, 1.2}, {18, 56, 0.9}}}, 0.9},
        {crearColorDinamico(0x6D84F0, 0x6D84F0), 104, 4.1, -1.2, {{{56, 34, 1.1}, {-52, -22, 0.8}, {-12, -60, 1.2}}}, 0.9},
        {crearColorDinamico(0xA9B8FF, 0xA9B8FF), 84, 2.9, -0.6, {{{0, -58, 0.85}, {-48, 42, 1.25}, {54, 8, 0.8}}}, 0.9},
        {crearColorDinamico(0x2F45B8, 0x2F45B8), 124, 5.0, -2.2, {{{-58, 26, 0.8}, {44, -46, 1.2}, {18, 56, 0.9}}}, 0.6},
    }};
    return tabla;
}

std::array<double, 3> PortalTavro::Mancha::posicion(double t) const
{
    const double g = idaYVuelta(t - retraso, dura);
    // Smoothstep, so the blob slows at both ends of its path: g = 0.25 gives e = 0.156.
    const double e = g * g * (3 - 2 * g);
    const auto mezclar = [](const std::array<double, 3>& a, const std::array<double, 3>& b, double k) {
        return std::array<double, 3>{a[0] + (b[0] - a[0]) * k, a[1] + (b[1] - a[1]) * k, a[2] + (b[2] - a[2]) * k};
    };
    // The first half of e covers the first pair of points and the second half the next pair; both
    // meet at the middle point, so there is no jump. With e = 0.156 the first blob is 0.31 of the
    // way from x = -58 to 44, at about -26.
    return e < 0.5 ? mezclar(puntos[0], puntos[1], 2 * e) : mezclar(puntos[1], puntos[2], 2 * (e - 0.5));
}

double PortalTavro::radioPortal(double ancho, double alto)
{
    return std::sqrt(ancho * ancho + alto * alto) / 2 + 60;
}

double PortalTavro::aperturaPortal(double c)
{
    // Fast at first, slow at the end: half of the time already gives 0.875 of the radius.
    return 1 - std::pow(1 - c, 3);
}

PortalTavro::PortalTavro(Pestanero* pestanero, QWidget* padre) : QWidget(padre), pestanero_(pestanero)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QStringLiteral("Tavro está trabajando"));
    hide();
    // The same test as in tiempo(): true while the picture stands still. Whoever changes
    // `abrioEn_` or the motion setting must call revisar() afterwards.
    cuadro_ = new EfectoPorCuadro(this, [this] { return sinMovimiento() && !abrioEn_; });
    opacidad_.alCambiar([this] {
        // Hiding waits for the end of the fade-out. The check on `presente_` matters when
        // seguirModelo puts the opacity back to 0 for a new overlay, which must stay shown.
        if (opacidad_.destino() == 0 && opacidad_.valor() <= 0 && !presente_)
            hide();
        update();
    });
    nacido_.alCambiar([this] { update(); });
    restoAbierto_.alCambiar([this] { update(); });
    cambioTexto_.alCambiar([this] { update(); });
    connect(pestanero_, &Pestanero::portalCambio, this, &PortalTavro::seguirModelo);
    connect(pestanero_, &Pestanero::portalTextoCambio, this, &PortalTavro::seguirTexto);
    connect(&Apariencia::actual(), &Apariencia::cambio, this, [this] {
        cuadro_->revisar();
        update();
    });
    // Picks up a job that was already running when the overlay was made.
    seguirModelo();
}

bool PortalTavro::sinMovimiento() const
{
    return sinMovimientoSistema();
}

double PortalTavro::tiempo() const
{
    if (sinMovimiento() && !abrioEn_)
        return 0;
    return Reloj::compartido().ahora() - inicio_;
}

double PortalTavro::progresoApertura() const
{
    if (!abrioEn_)
        return 0;
    // Without motion the hole counts as fully open at once.
    if (sinMovimiento())
        return 1;
    return acotar((Reloj::compartido().ahora() - *abrioEn_) / kAbrir, 0, 1);
}

void PortalTavro::seguirModelo()
{
    const auto portal = pestanero_ ? pestanero_->portal() : std::nullopt;
    const bool ahora = portal.has_value();
    const double t = Reloj::compartido().ahora();
    if (ahora && !presente_) {
        presente_ = true;
        // Read before show(), which would make the widget visible and hide the difference between
        // a fresh start and a fade-out being interrupted.
        const bool seVe = isVisible() && opacidad_.valor() > 0;
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        show();
        raise();
        if (seVe && !abrioEn_) {
            // The last overlay was still fading out: this one carries it on as it stands, blobs,
            // turn and text included.
            seguirTexto();
        } else {
            if (seVe) {
                // It had opened: what is left of its backdrop fades out under the new one.
                restoAbierto_.fijar(opacidad_.valor());
                restoAbierto_.ir(0, kAparecer, CurvaTiempo::entradaSalida(), !sinMovimiento());
                opacidad_.fijar(0);
            }
            // A new overlay starts afresh: not yet born, no opening.
            inicio_ = t;
            abrioEn_.reset();
            texto_ = pestanero_->portalTexto();
            textosSalientes_.clear();
            // The first text needs no cross-fade of its own; it comes in with the overlay.
            cambioTexto_.fijar(1);
            nacido_.fijar(0);
        }
        nacido_.ir(1, kNacer, kCurvaNacer, !sinMovimiento());
        opacidad_.ir(1, kAparecer, CurvaTiempo::entradaSalida(), pestanero_->portalAnimado() && !sinMovimiento());
    } else if (!ahora && presente_) {
        presente_ = false;
        opacidad_.ir(0, kAparecer, CurvaTiempo::entradaSalida(), !sinMovimiento());
    }
    // Outside the branches above, so it also covers an overlay first seen when already opening. A
    // repeated signal does not restart the hole, since `abrioEn_` is then set.
    if (portal == Pestanero::Portal::abriendo && !abrioEn_) {
        abrioEn_ = t;
        // While it opens, clicks reach the window below.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    cuadro_->revisar();
    update();
}

double PortalTavro::salidaDeTexto(const TextoSaliente& t, double ahora) const
{
    return sinMovimiento() ? 1.0 : acotar(avanceResorte(ahora - t.desde, kRespuestaTexto, 1.0), 0, 1);
}

void PortalTavro::seguirTexto()
{
    const auto nuevo = pestanero_ ? pestanero_->portalTexto() : std::nullopt;
    if (nuevo == texto_)
        return;
    // The text coming in leaves from where it stands; those already leaving go on.
    const double ahora = Reloj::compartido().ahora();
    // Drops the texts that have finished leaving, so the list does not grow with each change.
    textosSalientes_.removeIf([this, ahora](const TextoSaliente& t) { return salidaDeTexto(t, ahora) >= 1; });
    // A text replaced at k = 0.25 leaves from opacity 0.25 and offset 6, where it was last drawn.
    // This has to be read before the value is reset to 0 below.
    if (const double k = acotar(cambioTexto_.valor(), 0, 1); texto_ && k > 0)
        textosSalientes_.append({*texto_, k, kDesplazaTexto * (1 - k), ahora});
    texto_ = nuevo;
    cambioTexto_.fijar(0);
    cambioTexto_.ir(1, kRespuestaTexto, 1.0, !sinMovimiento());
    update();
}

void PortalTavro::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(acotar(opacidad_.valor(), 0, 1));

    const double w = width(), h = height();
    const double R = radioPortal(w, h);
    const double t = tiempo();
    const double c = progresoApertura();
    const double a = aperturaPortal(c);
    const double r = a * R;
    // The blobs and core keep their base size until the hole's radius passes 120, then grow with
    // it: a radius of 600 gives 5.
    const double K = std::max(r / 120, 1.0);
    const QPointF centro(w / 2, h / 2);
    const bool oscuro = Apariencia::actual().oscuro();

    // Backdrop, with a soft round hole of radius `hueco` while opening.
    const QColor fondo = fondoVentana().actual(kOpacidadFondo);
    const auto pintarFondo = [&](std::optional<double> hueco) {
        if (!hueco) {
            p.fillRect(rect(), fondo);
            return;
        }
        QColor claro = fondo;
        claro.setAlphaF(0);
        // The gradient reaches past the hole's soft edge, which keeps the stops within 1. For a
        // hole of 300 in an 800 by 600 window the end is 560: clear up to 150, full backdrop from
        // 340.
        const double fin = std::max(R, *hueco + 40);
        QRadialGradient g(centro, fin);
        g.setColorAt(0, claro);
        g.setColorAt(acotar(std::max(0.0, (*hueco - 150) / fin), 0, 1), claro);
        g.setColorAt(acotar(std::max((*hueco + 40) / fin, 0.0001), 0, 1), fondo);
        g.setColorAt(1, fondo);
        p.fillRect(rect(), g);
    };
    if (const double resto = acotar(restoAbierto_.valor(), 0, 1); resto > 0) {
        // The overlay before this one, fully opened, on its way out.
        p.save();
        // Replaces the overlay's opacity instead of multiplying it, because the new overlay starts
        // at 0 and would hide this remnant.
        p.setOpacity(resto);
        pintarFondo(R);
        p.restore();
    }
    pintarFondo(abrioEn_ ? std::optional(r) : std::nullopt);

    // The blob group.
    const double v = acotar((c - 0.3) / 0.7, 0, 1);
    const double nacido = nacido_.valor();
    double opacidadGrupo = acotar(nacido, 0, 1);
    if (abrioEn_)
        opacidadGrupo *= 1 - v * v * (3 - 2 * v);
    if (opacidadGrupo > 0) {
        p.save();
        p.translate(centro);
        if (!sinMovimiento())
            p.rotate(t / kGiro * 360.0);
        // Not clamped, unlike the opacity, so a value above 1 during the pop-in shows as a slight
        // overshoot in size.
        const double escala = 0.2 + 0.8 * nacido;
        p.scale(escala, escala);
        p.setOpacity(p.opacity() * opacidadGrupo);
        if (oscuro)
            p.setCompositionMode(QPainter::CompositionMode_Screen);
        for (const Mancha& m : manchas()) {
            const auto [x, y, k] = m.posicion(t);
            // Width and height breathe by 12% at different rates, so the blob changes shape as
            // well as size.
            const double ancho = m.lado * K * (1 + 0.12 * std::sin(1.3 * t + m.lado)) * k;
            const double alto = m.lado * K * (1 + 0.12 * std::cos(1.1 * t + m.lado)) * k;
            QColor color = m.color.actual();
            color.setAlphaF(m.opacidad);
            pintarDifusa(p, QPointF(x * K, y * K), ancho, alto, (K - 1) * 3 + 14, color);
        }
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);

        // The core: white fading to pale blue, pulsing every 1.8 s.
        const double u = (1 - std::cos(2 * M_PI * t / kPulso)) / 2;
        const double desenfoque = (K - 1) * 2 + 4;
        const double radio = kNucleo * K / 2 * (1 + 0.35 * u);
        const double borde = radio + desenfoque;
        QRadialGradient g(QPointF(0, 0), borde);
        const QColor blanco = crearColorDinamico(0xFFFFFF, 0xFFFFFF).actual();
        QColor blancoMedio = blanco;
        blancoMedio.setAlphaF(0.85);
        QColor celeste = manchas()[2].color.actual();
        // Grows with the pulse just as `radio` does, so their ratio stays 46/2 to 33 and the
        // tint's alpha stays near 0.18.
        const double finGradiente = kRadioNucleo * K * (1 + 0.35 * u);
        celeste.setAlphaF(acotar(1 - radio / finGradiente, 0, 1) * 0.6);
        QColor celesteNada = celeste;
        celesteNada.setAlphaF(0);
        g.setColorAt(0, blanco);
        g.setColorAt(acotar(finGradiente / 2 / borde, 0, 1), blancoMedio);
        // Kept off 0 and 1 so that it cannot replace the stops at either end.
        g.setColorAt(acotar((radio - desenfoque) / borde, 0.01, 0.99), celeste);
        g.setColorAt(1, celesteNada);
        p.setOpacity(p.opacity() * (1 - 0.2 * u));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QPointF(0, 0), borde, borde);
        p.restore();
    }

    // The line of text under the blobs, cross-fading when it changes.
    if (!abrioEn_) {
        const QFont f = lexend(16, QFont::DemiBold);
        const QFontMetricsF m(f);
        const double k = acotar(cambioTexto_.valor(), 0, 1);
        auto linea = [&](const QString& texto, double opacidad, double dy) {
            if (opacidad <= 0)
                return;
            p.save();
            p.setOpacity(p.opacity() * opacidad);
            p.setFont(f);
            p.setPen(tintaSecundaria().actual());
            const double ancho = m.horizontalAdvance(texto);
            // drawText takes the baseline, so half of ascent minus descent centres the line on its
            // height: 16 and 4 put the baseline 6 lower.
            p.drawText(QPointF(centro.x() - ancho / 2, centro.y() + kBajaTexto + dy + (m.ascent() - m.descent()) / 2), texto);
            p.restore();
        };
        const double ahora = Reloj::compartido().ahora();
        for (const TextoSaliente& saliente : std::as_const(textosSalientes_)) {
            const double s = salidaDeTexto(saliente, ahora);
            // Fades to nothing while sinking to the full offset: from opacity 0.25 and offset 6,
            // halfway gives 0.125 and 7.
            linea(saliente.texto, saliente.opacidad * (1 - s),
                  saliente.desplazamiento + (kDesplazaTexto - saliente.desplazamiento) * s);
        }
        if (texto_)
            linea(*texto_, k, kDesplazaTexto * (1 - k));
    }
}
