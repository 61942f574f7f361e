/*
 * Runs a short paged introduction in which the page text is painted by the widget itself, while
 * the sample card and the main button are child widgets. Button, key and drag all end in avanzar()
 * or retroceder(), and these in irAPaso(), which updates the children, starts the title transition
 * and calls colocar(). colocar() works out the zones and fonts that paintEvent() reads, so it has
 * to run after a change of step or size and before painting. The pulse runs apart from this,
 * through seguirPulso().
 */
#include "app/Bienvenida.h"

#include "design/BotonTavro.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "design/Velo.h"
#include "training/cards/BotonNoSe.h"
#include "training/cards/ContenidoPregunta.h"
#include "training/cards/ListaOpciones.h"
#include "training/cards/Tarjeta.h"

#include <QJsonArray>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal kLadoCabecera = 32;
constexpr qreal kAnchoMaximo = 760;
constexpr qreal kAnchoTarjeta = 380;
constexpr qreal kAltoTarjeta = 460;
constexpr qreal kRellenoTarjeta = 20;
constexpr qreal kRadioTarjeta = 28;
constexpr qreal kMarcaActual = 28;
constexpr qreal kMarca = 8;
constexpr qreal kEspacioMarcas = 8;
constexpr qreal kUmbralArrastre = 30;
constexpr qreal kUmbralPaso = 60;
constexpr qreal kEntraTitulo = 48;
constexpr double kPulso = 0.8;
constexpr double kCuadroLento = 1.0 / 30;
const QString kPrivacidad = QStringLiteral("Tus respuestas entrenan a Tavro. Nadie más ve cuáles son tuyas.");

// The sample card, made once for the process.
const API::Tarjeta& tarjetaDemo()
{
    // Built on the first call and kept, so the references handed out stay valid until the process
    // ends.
    static const API::Tarjeta t = [] {
        // The answer and its confidence repeat the top entry of the probabilities, and the three
        // add up to 1 (0.81 + 0.12 + 0.07): change them together. The result is dereferenced at
        // once below, so the object must remain one that the parser accepts.
        const QJsonObject o{
            {"id", 0},
            {"lang", "es"},
            {"state", QStringLiteral("Son las 5:05. Mi vuelo sale a las 6:10 y el aeropuerto queda a 40 minutos.")},
            {"question", QJsonObject{{"type", "choice"},
                                     {"ask", QStringLiteral("¿Qué hago?")},
                                     {"options", QJsonObject{{"Salir ya", QJsonValue()},
                                                             {"Desayunar primero", QJsonValue()},
                                                             {"Cambiar el vuelo", QJsonValue()}}}}},
            {"tavro", QJsonObject{{"answer", "Salir ya"},
                                  {"confidence", 0.81},
                                  {"probabilities",
                                   QJsonObject{{"Salir ya", 0.81}, {"Desayunar primero", 0.12}, {"Cambiar el vuelo", 0.07}}}}},
        };
        return *API::Tarjeta::initDesdeDiccionario(o);
    }();
    return t;
}

// The card's frame: the surface with a hairline, rounded.
class PanelTarjeta final : public QWidget {
public:
    explicit PanelTarjeta(QWidget* padre) : QWidget(padre)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards, so that the 1-pixel line, centred on the path, falls on whole
        // pixels and is not cut at the widget's edge.
        const QPainterPath forma = rectanguloRedondeado(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadioTarjeta);
        p.fillPath(forma, superficie().actual());
        p.setPen(QPen(separador().actual(), 1));
        p.drawPath(forma);
    }
};

// Mouse events pass through to the widget behind, so a drag begun on the card still reaches
// Bienvenida. The focus policy is set on the descendants that exist at the time of the call, so
// call this once the card is filled.
void sinClics(QWidget* w)
{
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setFocusPolicy(Qt::NoFocus);
    for (QWidget* h : w->findChildren<QWidget*>())
        sinClics(h);
}

} // namespace

// Step 0 shows Tavro's own answer and step 1 the first of the other options. From step 2 on
// nothing is chosen in the list, because that step demonstrates the «No sé» button.
std::optional<API::Respuesta> Bienvenida::resaltadaDe(int paso)
{
    const API::Tarjeta& t = tarjetaDemo();
    if (paso == 0)
        return t.tavro;
    if (paso == 1) {
        const QList<API::Respuesta> otras = t.listarOtrasOpciones();
        return otras.isEmpty() ? std::nullopt : std::optional(otras.first());
    }
    return std::nullopt;
}

// The width gives 6 %, kept between 26 and 52, and the height then caps it. At 1000 × 800 that is
// 60, cut to 52, under a cap of 56. At 600 × 500 it is 36, capped to 30. The cap comes last, so a
// low window can go below 26: a height of 400 gives at most 24.
qreal Bienvenida::tamanoTitulo(qreal w, qreal h)
{
    const qreal k = compacto(h) ? 0.06 : 0.07;
    return std::min(std::max(26.0, std::min(52.0, 0.06 * w)), k * h);
}

Bienvenida::Bienvenida(QStringList titulos, std::function<void()> listo, QWidget* padre)
    : QWidget(padre), titulos_(std::move(titulos)), listo_(std::move(listo))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);

    panel_ = new PanelTarjeta(this);
    auto* col = new QVBoxLayout(panel_);
    col->setContentsMargins(kRellenoTarjeta, kRellenoTarjeta, kRellenoTarjeta, kRellenoTarjeta);
    col->setSpacing(12);
    col->addWidget(new ContenidoPregunta(tarjetaDemo(), true, false, false, panel_));
    col->addStretch(1);
    lista_ = new ListaOpciones(tarjetaDemo(), true, false, true, true, resaltadaDe(0), {}, panel_);
    col->addWidget(lista_);
    noSe_ = new BotonNoSe(true, {}, panel_);
    veloNoSe_ = new Velo(noSe_);
    // The «No sé» button stays out of the layout because seguirPulso() sets its geometry; a layout
    // would put it back. This only reserves its room at the foot of the card.
    col->addSpacing(noSe_->sizeHint().height() + 4);
    sinClics(panel_);
    panel_->setAccessibleName(QString());

    boton_ = new BotonTavro({BotonTavro::Tipo::primario, BotonTavro::Tamano::grande, false, false, false, 1.0},
                            EtiquetaBoton{QStringLiteral("arrow-forward"), QStringLiteral("Siguiente"), 22}, this);
    connect(boton_, &BotonBase::pulsado, this, &Bienvenida::avanzar);

    // The pulse that draws the eye swings for ever, unless motion is reduced. It only moves the
    // swelling option and the «No sé» button: their new geometry repaints what they cover, nothing else.
    // Both lie on the card: a sheet over the card (the settings, narrower than the window) stops it.
    pulso_ = new EfectoPorCuadro(panel_, [] { return sinMovimientoSistema(); });
    // A slow swell of a few pixels: 30 frames a second look the same as 60.
    pulso_->setIntervalo(kCuadroLento);
    pulso_->alCambiar([this] { seguirPulso(); });
    // Starts at rest, so the first title is drawn whole and in place.
    cambio_.fijar(1);
    cambio_.alCambiar([this] { update(); });
    // Comes last: it uses the list, the veil, the button and, through colocar(), the pulse.
    irAPaso(0);
}

// The last step is not left when finishing, so each further call there runs `listo_` again. An
// empty list of titles finishes at once, since 0 < -1 is false.
void Bienvenida::avanzar()
{
    if (paso_ < titulos_.size() - 1)
        irAPaso(paso_ + 1);
    else if (listo_)
        listo_();
}

void Bienvenida::retroceder()
{
    if (paso_ > 0)
        irAPaso(paso_ - 1);
}

// A negative travel is a drag to the left, which moves forward. Exactly 60 either way does
// nothing.
void Bienvenida::terminarArrastre(qreal dx)
{
    if (dx < -kUmbralPaso)
        avanzar();
    else if (dx > kUmbralPaso)
        retroceder();
}

// Does not check the range: callers pass a valid index. The constructor's call for step 0 leaves
// both steps equal, and so starts no transition.
void Bienvenida::irAPaso(int paso)
{
    pasoAnterior_ = paso_;
    paso_ = paso;
    const bool ultimo = paso_ == titulos_.size() - 1;
    boton_->setEtiqueta(ultimo ? EtiquetaBoton{QStringLiteral("flash"), QStringLiteral("Empezar"), 22}
                               : EtiquetaBoton{QStringLiteral("arrow-forward"), QStringLiteral("Siguiente"), 22});
    lista_->ponerResaltada(resaltadaDe(paso_));
    veloNoSe_->ponerOpacidad(paso_ == 2 ? 1.0 : 0.4);
    if (pasoAnterior_ != paso_) {
        // Back to 0 first, even if the last transition still runs: the paint then begins with the
        // old title opaque and the new one clear.
        cambio_.fijar(0);
        cambio_.ir(1, 0.35, 1.0, !sinMovimientoSistema());
    }
    // The title's height and the room for the privacy line depend on the step, so everything below
    // them moves.
    colocar();
    update();
}

QFont Bienvenida::fuenteTitulo(qreal tamano) const
{
    return lexend(tamano, QFont::Bold);
}

// Returns the height to reserve and, if `usada` is given, the font chosen. It depends on the
// widget's size, so results are stale after a resize.
qreal Bienvenida::altoTitulo(const QString& texto, qreal ancho, QFont* usada) const
{
    // At most three lines, shrinking down to 0.6 of the size when it does not fit.
    const qreal base = tamanoTitulo(width(), height());
    // Tries 1.0, 0.95 and so on down to 0.6. Repeated subtraction is not exact, so the small
    // tolerance makes sure that 0.6 is tried and accepted whatever its height; a base of 52 thus
    // ends at 31.2.
    for (qreal escala = 1.0; escala >= 0.6 - 1e-9; escala -= 0.05) {
        const QFont f = fuenteTitulo(base * escala);
        const QFontMetricsF m(f);
        const QRectF r = m.boundingRect(QRectF(0, 0, ancho, 10000), Qt::TextWordWrap, texto);
        if (r.height() <= m.lineSpacing() * 3 + 1 || escala <= 0.6 + 1e-9) {
            if (usada)
                *usada = f;
            // Text that still needs more than three lines at the smallest size reserves only
            // three.
            return std::min(r.height(), m.lineSpacing() * 3);
        }
    }
    return 0;
}

void Bienvenida::colocar()
{
    const qreal W = width(), H = height();
    const bool c = compacto(H);
    // A window 1000 wide gives a column of 760 from x = 120; one of 600 gives 536 from x = 32. The
    // lower limit keeps very narrow windows from a negative width.
    const qreal T = std::max<qreal>(0, std::min(kAnchoMaximo, W - 64));
    const qreal x0 = (W - T) / 2;

    // Fixed parts, top to bottom.
    const qreal arribaMarca = rellenoArribaMarca(H);
    const QFontMetricsF mm(lexendZetta(tamanoMarca(H), QFont::ExtraBold));
    const qreal altoCabecera = arribaMarca + mm.height();
    const qreal altoMarcas = kMarca;
    const qreal espacioTitulo = c ? 16 : 28;
    const qreal altoTit = altoTitulo(paso_ < titulos_.size() ? titulos_[paso_] : QString(), T, nullptr);
    const qreal anchoTarjeta = std::min(kAnchoTarjeta, T);
    const qreal altoTarjeta = std::min(kAltoTarjeta, H / 2);
    const bool ultimo = paso_ == titulos_.size() - 1;
    const QSize b = boton_->sizeHint();
    const qreal altoPrivacidad = ultimo ? QFontMetricsF(lexend(14, QFont::Medium)).height() + 18 : 0;
    const qreal altoAbajo = altoPrivacidad + b.height() + rellenoAbajo(H);

    const qreal fijo = altoCabecera + altoMarcas + espacioTitulo + altoTit + altoTarjeta + altoAbajo;
    const qreal libre = std::max<qreal>(0, H - fijo);
    // A third of the free height goes above the marks, from 12 up to 8 % of the window; the rest
    // is halved above and below the card. With H = 900 and 300 free, that is 72 on top and 114 on
    // each side of the card. The inner maximum keeps the clamp's upper bound from falling under 12
    // in windows lower than 150.
    const qreal flex1 = std::clamp(libre / 3, 12.0, std::max(12.0, 0.08 * H));
    const qreal resto = std::max<qreal>(32, libre - flex1);

    qreal y = altoCabecera + flex1;
    zonaMarcas_ = QRectF(x0, y, T, altoMarcas);
    y += altoMarcas + espacioTitulo;
    zonaTitulo_ = QRectF(x0, y, T, altoTit);
    fuentesTitulo_.clear();
    tintaTitulo_.clear();
    // Every title is measured, not just the current one: the transition also draws the old one,
    // and both lists are indexed by step. The height kept here is not cut to three lines, as it
    // decides which repaints touch the text.
    for (const QString& t : std::as_const(titulos_)) {
        QFont f;
        altoTitulo(t, T, &f);
        fuentesTitulo_.append(f);
        tintaTitulo_.append(QFontMetricsF(f).boundingRect(QRectF(0, 0, T, 10000), Qt::TextWordWrap, t).height());
    }
    y += altoTit + resto / 2;
    panel_->setGeometry(QRectF((W - anchoTarjeta) / 2, y, anchoTarjeta, altoTarjeta).toRect());
    y += altoTarjeta + resto / 2;
    // The 18 are the gap to the button. Before the last step the height is 0 - 18, negative, and
    // paintEvent() skips the line by that.
    zonaPrivacidad_ = QRectF(x0, y, T, altoPrivacidad - 18);
    y += altoPrivacidad;
    boton_->setGeometry(QRectF((W - b.width()) / 2, y, b.width(), b.height()).toRect());

    // The "No sé" button at the foot of the card, grown while the pulse is on (last step).
    const QSize n = noSe_->sizeHint();
    // Reads the panel's size, so the panel's geometry must be set before this.
    const QRect interior = panel_->rect().adjusted(int(kRellenoTarjeta), int(kRellenoTarjeta), -int(kRellenoTarjeta),
                                                   -int(kRellenoTarjeta));
    // The frame at rest. QRect::bottom() is the last row inside the rectangle, hence the + 1.
    marcoNoSe_ = QRect(interior.left(), interior.bottom() - n.height() + 1, interior.width(), n.height());
    seguirPulso();
}

// Runs at each frame of the pulse and at the end of colocar(), so a new layout takes effect even
// when the pulse is still.
void Bienvenida::seguirPulso()
{
    const bool quieto = sinMovimientoSistema();
    const double t = pulso_->tiempo();
    // Ease-in-out back and forth every 0.8 s.
    const double g = idaYVuelta(t, kPulso);
    // Smooths the straight swing so that it slows at both ends: 0.25 becomes about 0.16, and 0.5
    // stays 0.5.
    const double late = quieto ? 0 : g * g * (3 - 2 * g);
    lista_->ponerLate(late);
    // Always starts from the frame at rest, not the current geometry, so rounding never builds up.
    // At full swell a button 340 wide gains 4 %, almost 7 pixels on each side.
    QRect r = marcoNoSe_;
    if (paso_ == 2 && !quieto) {
        const qreal k = 1 + 0.04 * late;
        const QPointF c = QRectF(r).center();
        r = QRectF(c.x() - r.width() * k / 2, c.y() - r.height() * k / 2, r.width() * k, r.height() * k).toRect();
    }
    noSe_->setGeometry(r);
}

void Bienvenida::resizeEvent(QResizeEvent*)
{
    colocar();
}

void Bienvenida::paintEvent(QPaintEvent* e)
{
    // The pulse repaints small pieces of the card: the text is laid out only where it is drawn again.
    const QRect sucio = e->rect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal W = width(), H = height();
    p.fillRect(rect(), fondoVentana().actual());

    // Wordmark.
    const qreal tm = tamanoMarca(H);
    if (sucio.top() < rellenoArribaMarca(H) + 2 * tm) {
        const QFont fm = conTracking(lexendZetta(tm, QFont::ExtraBold), -0.08 * tm);
        dibujarTexto(p, QPointF(kLadoCabecera, rellenoArribaMarca(H) + QFontMetricsF(fm).ascent()), QStringLiteral("TAVRO"),
                     fm, azulMarca().actual());
    }

    // Step marks.
    qreal x = zonaMarcas_.left();
    // The current mark is wider, so the ones after it shift. On the second of three steps they
    // start at 0, 16 and 52 from the left of the column.
    for (int i = 0; i < titulos_.size(); ++i) {
        const qreal ancho = i == paso_ ? kMarcaActual : kMarca;
        const QRectF r(x, zonaMarcas_.top(), ancho, kMarca);
        p.fillPath(capsula(r), i == paso_ ? azulMarca().actual() : tintaPrincipal().actual(0.18));
        x += ancho + kEspacioMarcas;
    }

    // Title: the new one comes in from the right while the old one fades.
    const double k = std::clamp(cambio_.valor(), 0.0, 1.0);
    const bool quieto = sinMovimientoSistema();
    // The index is checked before it is used on the lists. The area tested is wider than the zone
    // by the title's travel and as tall as its own text, because the zone is sized for the current
    // title only.
    auto titulo = [&](int i, double opacidad, double dx) {
        if (i < 0 || i >= titulos_.size() || opacidad <= 0
            || !sucio.intersects(QRectF(zonaTitulo_.topLeft(), QSizeF(zonaTitulo_.width() + kEntraTitulo, tintaTitulo_[i] + 4))
                                     .toAlignedRect()))
            return;
        const QFont& f = fuentesTitulo_[i];
        p.save();
        p.setOpacity(opacidad);
        p.setFont(f);
        p.setPen(tintaPrincipal().actual());
        // The added 200 keep an outgoing title taller than the zone from being clipped.
        p.drawText(zonaTitulo_.translated(dx, 0).adjusted(0, 0, 0, 200), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   titulos_[i]);
        p.restore();
    };
    // At k = 0.25 the old title has opacity 0.75 and stays in place, while the new one has 0.25
    // and lies 36 to the right.
    if (pasoAnterior_ != paso_)
        titulo(pasoAnterior_, 1 - k, 0);
    titulo(paso_, k, quieto ? 0 : kEntraTitulo * (1 - k));

    // Privacy line on the last step.
    if (paso_ == titulos_.size() - 1 && zonaPrivacidad_.height() > 0
        && sucio.intersects(zonaPrivacidad_.adjusted(0, -8, 0, 8).toAlignedRect())) {
        const QFont f = lexend(14, QFont::Medium);
        const QFontMetricsF m(f);
        // Icon, gap and text are measured together so that the whole group is centred, not the
        // text alone.
        const qreal ancho = 15 + 8 + m.horizontalAdvance(kPrivacidad);
        qreal x0 = zonaPrivacidad_.center().x() - ancho / 2;
        const qreal cy = zonaPrivacidad_.center().y();
        pintarIon(p, QStringLiteral("lock-closed"), QRectF(x0, cy - 7.5, 15, 15), tintaTerciaria().actual());
        // Sets the baseline so that the letters centre on the icon: with ascent 14 and descent 4
        // it lies 5 below the middle.
        dibujarTexto(p, QPointF(x0 + 23, cy + (m.ascent() - m.descent()) / 2), kPrivacidad, f, tintaTerciaria().actual());
    }
    Q_UNUSED(W);
}

void Bienvenida::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Its button is the window's default action: Return must reach it, not a button that kept
    // the focus from the screen before (the sign-in's, the tab bar's).
    setFocus(Qt::OtherFocusReason);
}

void Bienvenida::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        avanzar();
        return;
    }
    // Other keys go on to the base class, which leaves them for the parent widget.
    QWidget::keyPressEvent(e);
}

void Bienvenida::mousePressEvent(QMouseEvent* e)
{
    apretado_ = true;
    arrastrando_ = false;
    inicioArrastre_ = e->position();
}

void Bienvenida::mouseMoveEvent(QMouseEvent* e)
{
    // Distance counts in any direction, and once reached the press stays a drag even if the
    // pointer comes back. Only the horizontal travel is judged at release, so a mostly vertical
    // drag changes nothing.
    if (apretado_ && QLineF(inicioArrastre_, e->position()).length() >= kUmbralArrastre)
        arrastrando_ = true;
}

void Bienvenida::mouseReleaseEvent(QMouseEvent* e)
{
    if (apretado_ && arrastrando_)
        terminarArrastre(e->position().x() - inicioArrastre_.x());
    apretado_ = false;
    arrastrando_ = false;
}
