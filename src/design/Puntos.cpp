/*
 * Shows a list of phases as a row of dots joined by short lines, with the current dot's centre
 * pulsing. Each dot's state is derived on demand from the phase list, the current phase and an
 * optional failed index, and painting, the pulse and its stop condition all use that same rule.
 * One function gives each dot's rectangle for painting, tooltips and partial updates, so they
 * agree. A separate helper finds which phase a progress report belongs to, even after an error.
 */
#include "design/Puntos.h"

#include "design/Dibujo.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

namespace {

struct Medidas {
    // In order: dot diameter, length of the joining line, gap on each side of that line, icon
    // size, and inset of the current dot's centre.
    qreal punto, union_, margen, marca, interior;
};
// Dots repeat every 20 + 26 + 2 * 5 = 56 here, and every 16 + 8 + 2 * 2 = 28 in the compact size.
constexpr Medidas kNormal{20, 26, 5, 11, 5};
constexpr Medidas kCompacto{16, 8, 2, 9, 4};
constexpr double kPulso = 0.9;
constexpr double kCuadroLento = 1.0 / 30;

// The red of failure: the desktop's vivid red, under a white cross in both appearances.
QColor rojo()
{
    return rojoSistema().actual();
}

// Gives -1 when the phase is not in the list.
int primeraPosicion(const QList<Fase>& fases, const Fase& f)
{
    return int(fases.indexOf(f));
}

} // namespace

int buscarIndiceFase(const Progreso& p, const QList<Fase>& fases)
{
    if (p.fase != Fase::error) {
        const int k = primeraPosicion(fases, p.fase);
        if (k >= 0)
            return k;
    }
    // An error or an unlisted phase is placed by its step count: step 0 of 100 counts as loading,
    // 40 as training, 100 as calibrating.
    const Fase supuesta = p.paso == 0 ? Fase::cargando : (p.paso < p.total ? Fase::entrenando : Fase::calibrando);
    int k = primeraPosicion(fases, supuesta);
    if (k >= 0)
        return k;
    k = primeraPosicion(fases, Fase::entrenando);
    // The last resort is 0, also for an empty list, so the result is not proof that a phase exists
    // there.
    return k >= 0 ? k : 0;
}

Puntos::Puntos(const QList<Fase>& fases, const Fase& actual, std::optional<int> fallida, bool compacto, QWidget* padre)
    : QWidget(padre)
    , fases_(fases)
    , actual_(actual)
    , fallida_(fallida)
    , compacto_(compacto)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The condition is true when nothing should pulse: system motion is off or no dot is current.
    pulso_ = new EfectoPorCuadro(this, [this] { return sinMovimientoSistema() || !hayActual(); });
    // A slow fade of a small dot: 30 frames a second look the same as 60.
    pulso_->setIntervalo(kCuadroLento);
    // Only the current dot's centre changes from frame to frame.
    pulso_->alCambiar([this] {
        for (int i = 0; i < fases_.size(); ++i)
            if (estadoDe(i, fases_, actual_, fallida_) == Estado::actual)
                update(punto(i).toAlignedRect());
    });
    repintarConTema(this);
}

void Puntos::setEstado(const QList<Fase>& fases, const Fase& actual, std::optional<int> fallida)
{
    if (fases == fases_ && actual == actual_ && fallida == fallida_)
        return;
    fases_ = fases;
    actual_ = actual;
    fallida_ = fallida;
    // The preferred width depends on the number of phases, so the layout has to ask again.
    updateGeometry();
    // Must come after the fields are assigned, because the pulse's condition reads them.
    pulso_->revisar();
    update();
}

// With four phases and the third current, the dots are done, done, current, pending. If the third
// failed it is marked failed and no dot is current, since a failed index replaces the current
// phase as the reference. A phase missing from the list gives position -1 and leaves all dots
// pending, except `listo`, which marks them done.
Puntos::Estado Puntos::estadoDe(int i, const QList<Fase>& fases, const Fase& actual, std::optional<int> fallida)
{
    const int posicion = fallida ? *fallida : primeraPosicion(fases, actual);
    const bool listo = actual == Fase::listo;
    if (fallida && *fallida == i)
        return Estado::fallido;
    if (i < posicion || listo)
        return Estado::hecho;
    if (!fallida && i == posicion)
        return Estado::actual;
    return Estado::pendiente;
}

bool Puntos::hayActual() const
{
    for (int i = 0; i < fases_.size(); ++i)
        if (estadoDe(i, fases_, actual_, fallida_) == Estado::actual)
            return true;
    return false;
}

QSize Puntos::sizeHint() const
{
    const Medidas& m = compacto_ ? kCompacto : kNormal;
    const int n = int(fases_.size());
    // Four normal dots need 4 * 20 + 3 * 36 = 188. The max keeps an empty list from giving a
    // negative width.
    const qreal ancho = n * m.punto + std::max(0, n - 1) * (m.union_ + 2 * m.margen);
    return QSizeF(ancho, m.punto).toSize();
}

// The row is centred in whatever space the widget has, so the dots keep their spacing when it is
// larger than its hint.
QRectF Puntos::punto(int i) const
{
    const Medidas& m = compacto_ ? kCompacto : kNormal;
    const QSize s = sizeHint();
    const qreal x0 = (width() - s.width()) / 2.0;
    const qreal y = (height() - m.punto) / 2.0;
    return QRectF(x0 + i * (m.punto + m.union_ + 2 * m.margen), y, m.punto, m.punto);
}

bool Puntos::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* ayuda = static_cast<QHelpEvent*>(e);
        for (int i = 0; i < fases_.size(); ++i) {
            if (punto(i).contains(ayuda->pos())) {
                QToolTip::showText(ayuda->globalPos(), Fase::nombrar(fases_.at(i).id()), this);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void Puntos::paintEvent(QPaintEvent* evento)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Medidas& m = compacto_ ? kCompacto : kNormal;
    const QColor azul = azulMarca().actual();
    for (int i = 0; i < fases_.size(); ++i) {
        const QRectF r = punto(i);
        // The pulse repaints the current dot alone: the others are not drawn again.
        if (!evento->rect().intersects(r.adjusted(-m.margen - m.union_, 0, 0, 0).toAlignedRect()))
            continue;
        const Estado e = estadoDe(i, fases_, actual_, fallida_);
        if (i > 0) {
            const QRectF u(r.left() - m.margen - m.union_, r.center().y() - 1, m.union_, 2);
            // The line is coloured as soon as the dot at its right end is reached, including a
            // failed one.
            const bool lleno = e != Estado::pendiente;
            p.fillPath(capsula(u), lleno ? azulMarca().actual(0.55) : tintaSecundaria().actual(0.22));
        }
        if (e == Estado::fallido)
            p.fillPath(capsula(r), rojo());
        else if (e == Estado::hecho)
            p.fillPath(capsula(r), azul);
        QColor aro = tintaSecundaria().actual(0.35);
        if (e == Estado::fallido)
            aro = rojo();
        else if (e != Estado::pendiente)
            aro = azul;
        p.setPen(QPen(aro, 1.5));
        p.setBrush(Qt::NoBrush);
        // Insetting by half the 1.5 pen keeps the ring inside the dot's rectangle, which is the
        // area the pulse repaints.
        p.drawEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
        const QRectF marca(r.center().x() - m.marca / 2, r.center().y() - m.marca / 2, m.marca, m.marca);
        if (e == Estado::fallido) {
            pintarIon(p, QStringLiteral("close"), marca, Qt::white);
        } else if (e == Estado::hecho) {
            pintarIon(p, QStringLiteral("checkmark"), marca, sobreAzul().actual());
        } else if (e == Estado::actual) {
            qreal opacidad = 1;
            if (!sinMovimientoSistema()) {
                // A slow pulse between 1 and 0.3, 0.9 s each way.
                opacidad = 1 - 0.7 * CurvaTiempo::entradaSalida().evaluar(idaYVuelta(pulso_->tiempo(), kPulso));
            }
            // The inset leaves a centre 20 - 2 * 5 = 10 across, or 16 - 2 * 4 = 8 when compact.
            // With motion off it stays fully opaque.
            p.fillPath(capsula(r.adjusted(m.interior, m.interior, -m.interior, -m.interior)), conOpacidad(azul, opacidad));
        }
    }
}
