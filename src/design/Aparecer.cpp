#include "design/Aparecer.h"

#include "design/Desenfoque.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr qreal kDesplazamiento = 14;
constexpr qreal kEscala = 0.97;
constexpr qreal kDesenfoque = 6;

} // namespace

Aparecer* Aparecer::aplicar(QWidget* vista, std::optional<QString> clave, int orden, bool siempre)
{
    bool visible = true;
    if (siempre)
        visible = false;
    else if (clave)
        visible = !marcarPrimeraAparicion(*clave);
    auto* efecto = new Aparecer(vista, visible, orden);
    vista->setGraphicsEffect(efecto);
    return efecto;
}

Aparecer::Aparecer(QWidget* vista, bool visible, int orden)
    : QGraphicsEffect(vista)
    , vista_(vista)
    , visible_(visible)
    , orden_(orden)
    , resorte_(visible ? 1 : 0)
    , fundido_(visible ? 1 : 0)
{
    resorte_.alCambiar([this] { update(); });
    fundido_.alCambiar([this] { update(); });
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
    if (visible_) {
        if (!resorte_.corriendo() && !fundido_.corriendo())
            retirarse(); // nothing left to play: get out of the way
        return;
    }
    visible_ = true;
    quieto_ = quieto();
    if (quieto_) {
        fundido_.ir(1, 0.2, CurvaTiempo::salida());
        resorte_.fijar(1);
    } else {
        fundido_.fijar(1);
        resorte_.ir(1, 0.5, 0.78, true, retraso(orden_));
    }
    // Drop the effect once both values have arrived.
    auto* reloj = new QTimer(this);
    reloj->setInterval(100);
    connect(reloj, &QTimer::timeout, this, [this, reloj] {
        if (resorte_.corriendo() || fundido_.corriendo())
            return;
        reloj->stop();
        retirarse();
    });
    reloj->start();
}

void Aparecer::retirarse()
{
    // Removing the effect deletes it: do it from the event loop, not from inside its own timer.
    QTimer::singleShot(0, vista_, [vista = vista_, yo = QPointer<Aparecer>(this)] {
        if (yo && vista->graphicsEffect() == yo)
            vista->setGraphicsEffect(nullptr);
    });
}

double Aparecer::avance() const
{
    return quieto_ ? fundido_.valor() : resorte_.valor();
}

QRectF Aparecer::boundingRectFor(const QRectF& rect) const
{
    return rect.adjusted(-kDesenfoque * 2, -kDesenfoque * 2, kDesenfoque * 2, kDesplazamiento + kDesenfoque * 2);
}

void Aparecer::draw(QPainter* p)
{
    const double a = avance();
    if (a >= 1 && !resorte_.corriendo()) {
        drawSource(p);
        return;
    }
    QPoint origen;
    const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &origen, QGraphicsEffect::NoPad);
    if (pm.isNull())
        return;
    const qreal opacidad = std::clamp(a, 0.0, 1.0);
    if (opacidad <= 0)
        return;
    p->save();
    p->setOpacity(p->opacity() * opacidad);
    if (!quieto_) {
        const QRectF r(origen, pm.deviceIndependentSize());
        const qreal s = kEscala + (1 - kEscala) * a;
        p->translate(0, (1 - a) * kDesplazamiento);
        p->translate(r.center());
        p->scale(s, s);
        p->translate(-r.center());
        // Sharpening: the blurred copy fades out as the sharp one takes over.
        const qreal nube = std::clamp(1 - a, 0.0, 1.0);
        if (nube > 0.02) {
            if (pm.cacheKey() != claveBorroso_) {
                borroso_ = pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                desenfocar(borroso_, kDesenfoque * pm.devicePixelRatio());
                claveBorroso_ = pm.cacheKey();
            }
            p->drawImage(r, borroso_);
            p->setOpacity(p->opacity() * (1 - nube));
        }
    }
    p->drawPixmap(origen, pm);
    p->restore();
}
