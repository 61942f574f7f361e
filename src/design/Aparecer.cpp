/*
 * Plays a widget's entrance by drawing a snapshot of it through a veil, moved, faded and sharpened
 * on each clock frame. Showing the widget starts it once: either the spring or the plain fade
 * runs, while the other is pinned at 1. Both report to one step that redraws the veil, or lifts it
 * when nothing is left to play.
 */
#include "design/Aparecer.h"

#include "design/Desenfoque.h"
#include "design/Velo.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

constexpr qreal kDesplazamiento = 14;
constexpr qreal kEscala = 0.97;
constexpr qreal kDesenfoque = 6;

} // namespace

// The result is a child of `vista` and is deleted with it.
Aparecer* Aparecer::aplicar(QWidget* vista, std::optional<QString> clave, int orden, bool siempre)
{
    bool visible = true;
    if (siempre)
        visible = false;
    else if (clave)
        visible = !marcarPrimeraAparicion(*clave);
    return new Aparecer(vista, visible, orden);
}

Aparecer::Aparecer(QWidget* vista, bool visible, int orden)
    : QObject(vista)
    , vista_(vista)
    , velo_(new Velo(vista, kDesplazamiento + kDesenfoque * 2))
    , visible_(visible)
    , orden_(orden)
    , resorte_(visible ? 1 : 0)
    , fundido_(visible ? 1 : 0)
{
    velo_->ponerPintor([this](QPainter& p, const QPixmap& foto, const QRectF& donde) { dibujar(p, foto, donde); });
    // Hidden until its turn comes.
    velo_->activar(!visible);
    resorte_.alCambiar([this] { seguir(); });
    fundido_.alCambiar([this] { seguir(); });
    vista->installEventFilter(this);
    if (vista->isVisible())
        QTimer::singleShot(0, this, &Aparecer::empezar);
}

bool Aparecer::eventFilter(QObject* o, QEvent* e)
{
    if (o == vista_ && e->type() == QEvent::Show)
        QTimer::singleShot(0, this, &Aparecer::empezar);
    return false;
}

void Aparecer::empezar()
{
    if (visible_)
        return;
    // Set before the values start: `ir` and `fijar` can call `seguir` synchronously. It also keeps
    // later Show events from replaying the entrance.
    visible_ = true;
    // Held for the whole entrance, so `avance` never switches between spring and fade midway.
    quieto_ = quieto();
    if (quieto_) {
        fundido_.ir(1, 0.2, CurvaTiempo::salida());
        resorte_.fijar(1);
    } else {
        fundido_.fijar(1);
        // Order 3 waits 0.15 s; until then the spring rests at 0 and nothing is painted.
        resorte_.ir(1, 0.5, 0.78, true, retraso(orden_));
    }
    seguir();
}

// Each frame redraws the block; once both values have arrived the veil lifts.
void Aparecer::seguir()
{
    // The progress test matters when `fijar(1)` on the fade reports before the spring has started:
    // neither runs, yet progress is 0.
    if (visible_ && !resorte_.corriendo() && !fundido_.corriendo() && avance() >= 1) {
        velo_->activar(false);
        borroso_ = QImage();
        return;
    }
    velo_->activar(true);
    velo_->actualizar();
}

double Aparecer::avance() const
{
    return quieto_ ? fundido_.valor() : resorte_.valor();
}

bool Aparecer::activo() const
{
    return velo_->activo();
}

void Aparecer::dibujar(QPainter& p, const QPixmap& foto, const QRectF& donde)
{
    const double a = avance();
    const qreal opacidad = std::clamp(a, 0.0, 1.0);
    if (opacidad <= 0)
        return;
    p.setOpacity(p.opacity() * opacidad);
    if (!quieto_) {
        // The spring overshoots, so `a` may pass 1: at 1.1 the scale is 1.003 and the shift -1.4.
        const qreal s = kEscala + (1 - kEscala) * a;
        p.translate(0, (1 - a) * kDesplazamiento);
        p.translate(donde.center());
        p.scale(s, s);
        p.translate(-donde.center());
        // Sharpening: the blurred copy fades out as the sharp one takes over.
        const qreal nube = std::clamp(1 - a, 0.0, 1.0);
        if (nube > 0.02) {
            // Blurred again only when the snapshot changes, not on each frame.
            if (foto.cacheKey() != claveBorroso_) {
                borroso_ = foto.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                desenfocar(borroso_, kDesenfoque * foto.devicePixelRatio());
                claveBorroso_ = foto.cacheKey();
            }
            p.drawImage(donde, borroso_);
            // Multiplies the opacity already set: at `a` 0.25 the sharp copy gets 0.0625 over a
            // blurred one at 0.25.
            p.setOpacity(p.opacity() * (1 - nube));
        }
    }
    p.drawPixmap(donde.topLeft(), foto);
}
