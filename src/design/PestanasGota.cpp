/*
 * Draws a row of equal tabs with a drop over the selected one, and turns mouse input into a
 * selection. The strip rectangle and the tab width are computed in one place and shared by
 * painting, the drop and hit testing, so what is drawn and what reacts stay aligned. A press only
 * records a tab; the release commits it, starts the animations and emits the signal. The animated
 * values request repaints, and painting reads whatever they hold at that moment. The shadow is
 * painted by a sibling widget that must be moved, shown and reparented along with the strip.
 */
#include "design/PestanasGota.h"

#include "design/Desenfoque.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The literal 12 in the width and height sums below is twice this margin, so they have to change
// together.
constexpr qreal kMargen = 6;
const CurvaTiempo kCurvaGota = CurvaTiempo::bezier(0.3, 1.35, 0.4, 1.0);
constexpr double kDuracionGota = 0.55;
const CurvaTiempo kCurvaCrecer = CurvaTiempo::bezier(0.3, 1.6, 0.4, 1.0);
constexpr double kDuracionCrecer = 0.35;
constexpr qreal kIcono = 26;
// The raised strip's shadow (radius 16, 12 down) reaches this far around it.
constexpr int kSombraLado = 16;
// These two differ because the shadow falls 12 down: 16 - 12 = 4 above the strip and 16 + 12 = 28
// below it.
constexpr int kSombraArriba = 4;
constexpr int kSombraAbajo = 28;

} // namespace

// Draws the raised strip's shadow just under it, in its parent, so the strip's own size stays
// the strip's.
class PestanasGota::Sombra : public QWidget {
public:
    Sombra(PestanasGota* pestanas, QWidget* padre) : QWidget(padre), pestanas_(pestanas)
    {
        // The layer overlaps neighbouring widgets in the parent, so mouse events have to pass
        // through it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The image carries its own pixel ratio, so drawing it at the origin fills the layer in
        // logical units.
        p.drawImage(QPointF(0, 0), pestanas_->sombra(devicePixelRatioF(), Apariencia::actual().oscuro()));
    }

private:
    PestanasGota* pestanas_;
};

PestanasGota::PestanasGota(const QList<Opcion>& opciones, const QVariant& seleccion, std::optional<QStringList> iconos,
                           qreal alto, bool plano, QWidget* padre)
    : QWidget(padre)
    , opciones_(opciones)
    , seleccion_(seleccion)
    , iconos_(std::move(iconos))
    , alto_(alto)
    , plano_(plano)
{
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // enlarge the tabs.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    posicion_.fijar(indiceActual());
    posicion_.alCambiar([this] { update(); });
    aplaste_.alCambiar([this] { update(); });
    // One scale per tab, built once. The options are not replaced afterwards, so both lists share
    // their indices.
    for (int k = 0; k < opciones_.size(); ++k) {
        crecer_.push_back(std::make_unique<ValorSuave>(1.0));
        crecer_.back()->alCambiar([this] { update(); });
    }
    repintarConTema(this);
}

PestanasGota::~PestanasGota()
{
    // The layer is a child of the strip's parent, so Qt does not delete it with the strip. If the
    // parent destroyed it first, the QPointer is already null and the delete does nothing.
    delete capaSombra_.data();
}

// A width of 312 with 3 tabs gives (312 - 12) / 3 = 100. A count of 0 is treated as 1 to avoid
// dividing by zero.
qreal PestanasGota::calcularAnchoPestana(qreal ancho, int n)
{
    // A strip narrower than its margins has no room for tabs.
    return std::max<qreal>(0, (ancho - 12) / std::max(n, 1));
}

// The first match wins when values repeat. A value that matches no option, or an empty list, gives
// 0.
int PestanasGota::indiceActual() const
{
    for (int k = 0; k < opciones_.size(); ++k)
        if (opciones_.at(k).valor == seleccion_)
            return k;
    return 0;
}

// Does not emit the signal, so a handler may call it. Passing back the value a click has just
// stored returns early and leaves the landing animation running.
void PestanasGota::setSeleccion(const QVariant& valor)
{
    if (valor == seleccion_)
        return;
    seleccion_ = valor;
    posicion_.ir(indiceActual(), kDuracionGota, kCurvaGota, !sinMovimientoSistema());
    update();
}

// Centres the strip when the widget is taller than it: height 60 with `alto_` 48 puts the top at
// 6.
QRectF PestanasGota::franja() const
{
    return QRectF(0, (height() - alto_) / 2, width(), alto_);
}

qreal PestanasGota::anchoPestana() const
{
    return calcularAnchoPestana(franja().width(), int(opciones_.size()));
}

// The position is a fractional tab index, so 0.5 lies halfway between the first two tabs. The
// squash works around the centre: with tabs 100 wide in a strip 48 high, the drop is 100 x 36 at
// rest and 128 x 29.52 at full squash.
QRectF PestanasGota::gota() const
{
    const QRectF f = franja();
    const qreal w = anchoPestana();
    const qreal a = aplaste_.valor();
    const qreal ancho = w * (1 + 0.28 * a);
    const qreal alto = std::max<qreal>(0, f.height() - 12) * (1 - 0.18 * a);
    const QPointF centro(f.left() + posicion_.valor() * w + kMargen + w / 2, f.center().y());
    return QRectF(centro.x() - ancho / 2, centro.y() - alto / 2, ancho, alto);
}

// The minimum of 80 matters only with no options, since a single tab already asks for 90.
QSize PestanasGota::sizeHint() const
{
    return QSizeF(std::max<qreal>(80, 90 * opciones_.size()), alto_).toSize();
}

// Gives -1 in the margins and outside the strip. The zero width check also protects the division
// below.
int PestanasGota::pestanaEn(const QPointF& punto) const
{
    const QRectF f = franja();
    const qreal w = anchoPestana();
    if (w <= 0 || opciones_.isEmpty())
        return -1;
    const QRectF fila(f.left() + kMargen, f.top() + kMargen, w * opciones_.size(), f.height() - 12);
    if (!fila.contains(punto))
        return -1;
    // A QRectF contains its right edge: with 3 tabs of 100, an offset of 300 gives 3, which the
    // clamp brings back to 2.
    return std::clamp(int((punto.x() - fila.left()) / w), 0, int(opciones_.size()) - 1);
}

// Pressed wins over hovered. An index of -1 is ignored, so callers can pass the old and the new
// tab without checking either.
void PestanasGota::animarPestana(int k)
{
    if (k < 0 || k >= int(crecer_.size()))
        return;
    const qreal destino = k == apretada_ ? 1.22 : (k == encima_ ? 1.08 : 1.0);
    crecer_[k]->ir(destino, kDuracionCrecer, kCurvaCrecer);
}

void PestanasGota::ponerEncima(int k)
{
    if (k == encima_)
        return;
    // The field must change before the calls, because the target scale is worked out from it: the
    // old tab shrinks and the new one grows.
    const int antes = encima_;
    encima_ = k;
    animarPestana(antes);
    animarPestana(k);
}

void PestanasGota::ponerApretada(int k)
{
    if (k == apretada_)
        return;
    // A tab that loses the press goes back to 1.08 if the pointer is still over it, otherwise to
    // 1.
    const int antes = apretada_;
    apretada_ = k;
    animarPestana(antes);
    animarPestana(k);
}

void PestanasGota::mouseMoveEvent(QMouseEvent* e)
{
    ponerEncima(pestanaEn(e->position()));
}

void PestanasGota::leaveEvent(QEvent*)
{
    ponerEncima(-1);
}

void PestanasGota::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        ponerApretada(pestanaEn(e->position()));
}

// A click counts only if it ends on the tab where it began and that tab is not already current, so
// dragging off a tab cancels it.
void PestanasGota::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Kept aside because the next call resets the field.
    const int k = apretada_;
    ponerApretada(-1);
    if (k < 0 || k != pestanaEn(e->position()) || k == indiceActual())
        return;
    seleccion_ = opciones_.at(k).valor;
    ++aterriza_;
    const bool animar = !sinMovimientoSistema();
    posicion_.ir(k, kDuracionGota, kCurvaGota, animar);
    if (animar) {
        // Starts fully squashed and relaxes to 0 over the same time as the slide.
        aplaste_.fijar(1);
        aplaste_.ir(0, kDuracionGota, kCurvaGota);
    }
    update();
    // Emitted last, so a handler already sees the new selection.
    emit elegida(seleccion_);
}

void PestanasGota::seguirSombra()
{
    QWidget* padre = parentWidget();
    if (plano_ || !padre) {
        // A flat or parentless strip has no layer. The QPointer turns null after the delete, so a
        // later call can create a new one.
        delete capaSombra_.data();
        return;
    }
    if (!capaSombra_) {
        capaSombra_ = new Sombra(this, padre);
        repintarConTema(capaSombra_);
    }
    else if (capaSombra_->parentWidget() != padre)
        capaSombra_->setParent(padre);
    // Both geometries are in the parent's coordinates: a 300 x 48 strip at (100, 50) gets a 332 x
    // 80 layer at (84, 46). Visibility is set after any reparenting, since setParent hides a
    // widget.
    capaSombra_->setGeometry(geometry().adjusted(-kSombraLado, -kSombraArriba, kSombraLado, kSombraAbajo));
    capaSombra_->stackUnder(this);
    capaSombra_->setVisible(isVisible());
    capaSombra_->update();
}

bool PestanasGota::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        seguirSombra();
        break;
    default:
        break;
    }
    if (e->type() == QEvent::ToolTip) {
        auto* ayuda = static_cast<QHelpEvent*>(e);
        const int k = pestanaEn(ayuda->pos());
        if (k >= 0)
            QToolTip::showText(ayuda->globalPos(), opciones_.at(k).texto, this);
        else
            QToolTip::hideText();
        // Reporting the event as handled keeps the base class from showing the widget's own
        // tooltip.
        return true;
    }
    return QWidget::event(e);
}

// Blurring is costly, so the image is kept until the size, pixel ratio or theme in the key
// changes. The reference returned is to that cached member, which the next rebuild overwrites.
const QImage& PestanasGota::sombra(qreal dpr, bool oscuro)
{
    // Moves the strip into the layer's coordinates, where its corner sits at (16, 4).
    const QRectF f = franja().translated(kSombraLado, kSombraArriba);
    const QSize lado(width() + 2 * kSombraLado, height() + kSombraArriba + kSombraAbajo);
    const QString clave = QStringLiteral("%1x%2@%3:%4").arg(width()).arg(height()).arg(dpr).arg(oscuro);
    if (clave == claveSombra_)
        return sombra_;
    QImage img(QSize(qCeil(lado.width() * dpr), qCeil(lado.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.fillPath(capsula(f.translated(0, 12)), QColor::fromRgbF(0, 0, 0, oscuro ? 0.4f : 0.14f));
    }
    // The blur works on device pixels, so the radius is scaled too: 16 becomes 32 at a ratio of 2.
    desenfocar(img, 16 * dpr);
    // The light theme adds a second, tighter shadow close to the strip's edge.
    if (!oscuro) {
        QImage contacto(img.size(), QImage::Format_ARGB32_Premultiplied);
        contacto.fill(Qt::transparent);
        {
            QPainter p(&contacto);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            p.fillPath(capsula(f.translated(0, 1)), QColor::fromRgbF(0, 0, 0, 0.08f));
        }
        desenfocar(contacto, 2 * dpr);
        QPainter p(&img);
        p.drawImage(0, 0, contacto);
    }
    // Set only after painting: QPainter applies an image's ratio by itself, so with the explicit
    // scale above it would count twice.
    img.setDevicePixelRatio(dpr);
    sombra_ = img;
    claveSombra_ = clave;
    return sombra_;
}

void PestanasGota::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool oscuro = Apariencia::actual().oscuro();
    const QRectF f = franja();
    const QPainterPath forma = capsula(f);
    if (plano_) {
        p.fillPath(forma, tintaPrincipal().actual(0.06));
    } else {
        // No desktop blur behind widgets: the glass is a translucent neutral fill.
        p.fillPath(forma, rellenoNeutro().actual(oscuro ? 0.8 : 0.82));
        const QRectF borde = f.adjusted(1, 1, -1, -1);
        // The highlight fades out at mid-height, so only the upper half of the rim is lit.
        QLinearGradient brillo(0, borde.top(), 0, borde.center().y());
        brillo.setColorAt(0, QColor::fromRgbF(1, 1, 1, oscuro ? 0.18f : 0.8f));
        brillo.setColorAt(1, Qt::transparent);
        p.setPen(QPen(QBrush(brillo), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(capsula(borde.adjusted(0.75, 0.75, -0.75, -0.75)));
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, oscuro ? 0.14f : 0.7f), 1));
        p.drawPath(capsula(f.adjusted(0.5, 0.5, -0.5, -0.5)));
    }

    // Painted after the strip and before the tabs, so icons and labels stay on top of the drop.
    p.fillPath(capsula(gota()), veloTinta().actual());

    const qreal w = anchoPestana();
    const int actual = indiceActual();
    for (int k = 0; k < opciones_.size(); ++k) {
        const QRectF celda(f.left() + kMargen + k * w, f.top() + kMargen, w, std::max<qreal>(0, f.height() - 12));
        const bool esActual = k == actual;
        const QColor color = (esActual ? azulMarca() : tintaPrincipal()).actual();
        p.save();
        const qreal s = crecer_[k]->valor();
        // Scales around the cell's centre, so a growing tab does not drift sideways.
        p.translate(celda.center());
        p.scale(s, s);
        p.translate(-celda.center());
        // Tabs beyond the end of a shorter icon list fall back to their text.
        if (iconos_ && k < iconos_->size()) {
            pintarIon(p, iconos_->at(k), QRectF(celda.center().x() - kIcono / 2, celda.center().y() - kIcono / 2, kIcono, kIcono), color);
        } else {
            const QFont fuente = lexend(14, esActual ? QFont::DemiBold : QFont::Medium);
            const QFontMetricsF m(fuente);
            const QString texto = m.elidedText(opciones_.at(k).texto, Qt::ElideRight, celda.width());
            const qreal ancho = m.horizontalAdvance(texto);
            // The baseline goes below the centre by half of ascent minus descent: 14 and 4 put it
            // 5 lower, which centres the line.
            dibujarTexto(p, QPointF(celda.center().x() - ancho / 2, celda.center().y() + (m.ascent() - m.descent()) / 2), texto, fuente, color);
        }
        p.restore();
    }
}
