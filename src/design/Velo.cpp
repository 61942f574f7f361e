#include "design/Velo.h"

#include "platform/Apariencia.h"

#include <QChildEvent>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <utility>

namespace {

// The views whose picture is being taken now, innermost last.
QList<QWidget*>& enFoto()
{
    static QList<QWidget*> vistas;
    return vistas;
}

// The picture of `parte` of `w` (its own coordinates), its top left at the picture's.
QPixmap fotografiarVista(QWidget* w, const QRect& parte)
{
    const qreal escala = w->devicePixelRatioF();
    QPixmap foto(parte.size() * escala);
    foto.setDevicePixelRatio(escala);
    foto.fill(Qt::transparent);
    enFoto().append(w);
    w->render(&foto, QPoint(), QRegion(parte), QWidget::DrawChildren);
    enFoto().removeLast();
    return foto;
}

// The part of `w` its parent can show (a list in a scroll area is much taller than its view).
QRect partePosible(QWidget* w)
{
    const QRect todo(QPoint(0, 0), w->size());
    if (!w->parentWidget())
        return todo;
    return todo & w->parentWidget()->rect().translated(-w->pos());
}

} // namespace

class Velo::Capa : public QWidget {
public:
    Capa(Velo* velo, QWidget* padre) : QWidget(padre), velo_(velo)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        velo_->pintar(p);
    }

private:
    Velo* velo_;
};

Velo::Velo(QWidget* vista, qreal margen) : QObject(vista), vista_(vista), margen_(margen)
{
    vista->installEventFilter(this);
    // Colours follow the appearance: the picture is taken again once the views have repainted.
    connect(&Apariencia::actual(), &Apariencia::cambio, this, [this] {
        if (activo_)
            actualizar();
    }, Qt::QueuedConnection);
}

Velo::~Velo()
{
    delete capa_.data();
    if (activo_ && vista_)
        vista_->update();
}

QWidget* Velo::capa() const
{
    return capa_.data();
}

void Velo::ponerOpacidad(qreal opacidad)
{
    // Also when unchanged: the caller may have changed what the view shows.
    opacidad_ = std::clamp(opacidad, 0.0, 1.0);
    aplicar();
}

void Velo::ponerPintor(Pintor pintor)
{
    pintor_ = std::move(pintor);
    if (activo_)
        actualizar();
}

void Velo::activar(bool activo)
{
    if (forzado_ == activo)
        return;
    forzado_ = activo;
    aplicar();
}

void Velo::aplicar()
{
    const bool activo = vista_ && (forzado_ || opacidad_ < 1);
    if (activo != activo_) {
        activo_ = activo;
        if (vista_)
            vigilar(vista_, activo);
        if (!activo) {
            foto_ = QPixmap();
            if (capa_)
                capa_->hide();
            if (vista_)
                vista_->update();
            return;
        }
    }
    if (activo_)
        actualizar();
}

// Watches (or stops watching) the view's children: their painting is held back while the veil is on.
void Velo::vigilar(QWidget* w, bool vigilar)
{
    const QList<QWidget*> hijos = w->findChildren<QWidget*>();
    for (QWidget* h : hijos) {
        if (h == capa_)
            continue;
        if (vigilar)
            h->installEventFilter(this);
        else
            h->removeEventFilter(this);
    }
}

QPixmap Velo::retratar(QWidget* w, const QRect& parte)
{
    if (!w || w->size().isEmpty())
        return QPixmap();
    const QRect zona = parte.isNull() ? QRect(QPoint(0, 0), w->size()) : parte & QRect(QPoint(0, 0), w->size());
    if (zona.isEmpty())
        return QPixmap();
    return fotografiarVista(w, zona);
}

QRect Velo::parteVisible(QWidget* w)
{
    return w ? partePosible(w) : QRect();
}

QRect Velo::zonaFoto() const
{
    // A drawing of its own may move or scale the whole picture: it gets the whole view.
    if (pintor_)
        return QRect(QPoint(0, 0), vista_->size());
    return partePosible(vista_);
}

void Velo::colocarCapa()
{
    QWidget* padre = vista_ ? vista_->parentWidget() : nullptr;
    if (!padre) {
        if (capa_)
            capa_->hide();
        return;
    }
    if (!capa_)
        capa_ = new Capa(this, padre);
    else if (capa_->parentWidget() != padre)
        capa_->setParent(padre);
    const int m = static_cast<int>(std::ceil(margen_));
    capa_->setGeometry(vista_->geometry().adjusted(-m, -m, m, m));
    // Just above the view, under whatever sat above it. Restacking repaints, so only when out of place
    // (other veils' layers of the same view may sit in between).
    const QObjectList& hermanos = padre->children();
    const qsizetype i = hermanos.indexOf(vista_.data());
    const qsizetype j = hermanos.indexOf(capa_.data());
    bool enSuSitio = i >= 0 && j > i;
    for (qsizetype k = i + 1; enSuSitio && k < j; ++k) {
        auto* w = qobject_cast<QWidget*>(hermanos[k]);
        enSuSitio = !w || dynamic_cast<Capa*>(w);
    }
    if (!enSuSitio) {
        capa_->raise();
        for (qsizetype k = i + 1; i >= 0 && k < hermanos.size(); ++k) {
            auto* encima = qobject_cast<QWidget*>(hermanos[k]);
            if (encima && encima != capa_) {
                capa_->stackUnder(encima);
                break;
            }
        }
    }
    capa_->setVisible(vista_->isVisible());
}

QRegion Velo::fotografiar(const QRegion& zona)
{
    const QRect todo = zonaFoto();
    const qreal escala = vista_->devicePixelRatioF();
    const QRegion parte = zona & todo;
    // Only the part that painted, over the picture held when it is still of this part.
    if (!parte.isEmpty() && opacidad_ > 0 && !foto_.isNull() && foto_.devicePixelRatio() == escala
        && foto_.size() == todo.size() * escala && origen_ == todo.topLeft()) {
        QPixmap foto = foto_;
        const QRegion enFotoParte = parte.translated(-origen_);
        {
            QPainter p(&foto);
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            for (const QRect& r : enFotoParte)
                p.fillRect(r, Qt::transparent);
        }
        const QRect caja = enFotoParte.boundingRect();
        enFoto().append(vista_);
        vista_->render(&foto, caja.topLeft(), parte, QWidget::DrawChildren);
        enFoto().removeLast();
        const QRect enPixeles = QRectF(QPointF(caja.topLeft()) * escala, QSizeF(caja.size()) * escala).toAlignedRect();
        if (foto.toImage().copy(enPixeles) == foto_.toImage().copy(enPixeles))
            return {};
        foto_ = foto;
        return parte;
    }
    QPixmap foto;
    if (opacidad_ > 0 && !todo.isEmpty())
        foto = fotografiarVista(vista_, todo);
    // The same picture keeps the one held, and whatever was worked out from it.
    if (origen_ == todo.topLeft() && foto.isNull() == foto_.isNull()
        && (foto.isNull()
            || (foto.devicePixelRatio() == foto_.devicePixelRatio() && foto.toImage() == foto_.toImage())))
        return {};
    foto_ = foto;
    origen_ = todo.topLeft();
    return QRect(QPoint(0, 0), vista_->size());
}

void Velo::actualizar()
{
    retomar(false);
}

// Takes the picture again: whole (`soloSiCambia` false) and the whole layer repainted, or after
// the view painted, only what it painted, and the layer only where that shows something else.
// Repaints that change nothing (the layer's own, an outer veil's) stop here.
void Velo::retomar(bool soloSiCambia)
{
    retomar_ = false;
    const QRegion sucio = std::exchange(sucio_, QRegion());
    if (!activo_ || !vista_)
        return;
    colocarCapa();
    if (!capa_ || !vista_->isVisible())
        return;
    const QRegion cambio = fotografiar(soloSiCambia ? sucio : QRegion());
    if (!soloSiCambia || pintor_) {
        // A drawing of its own may put any pixel anywhere.
        if (!soloSiCambia || !cambio.isEmpty())
            capa_->update();
    } else if (!cambio.isEmpty()) {
        const int m = static_cast<int>(std::ceil(margen_));
        const qreal escala = capa_->devicePixelRatioF();
        if (escala == std::floor(escala)) {
            capa_->update(cambio.translated(m, m));
        } else {
            // Between whole device pixels (a display scale of 1.25, say) the layer lands off the
            // pixel grid and its picture is drawn smoothed: a changed pixel changes its neighbours.
            QRegion zona;
            for (const QRect& r : cambio)
                zona += r.translated(m, m).adjusted(-1, -1, 1, 1);
            capa_->update(zona);
        }
    }
}

void Velo::pintar(QPainter& p)
{
    if (foto_.isNull() || opacidad_ <= 0)
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacidad_);
    const QRectF donde(QPointF(std::ceil(margen_), std::ceil(margen_)) + QPointF(origen_), foto_.deviceIndependentSize());
    if (pintor_)
        pintor_(p, foto_, donde);
    else
        p.drawPixmap(donde.topLeft(), foto_);
}

bool Velo::eventFilter(QObject* o, QEvent* e)
{
    if (!activo_) {
        if (o == vista_ && e->type() == QEvent::ParentChange && capa_)
            capa_->setParent(vista_->parentWidget());
        return false;
    }
    switch (e->type()) {
    case QEvent::Paint:
        // A window of its own (a menu opened from the view) or a widget moved out of the view is
        // not in the picture: it paints itself.
        if (o != vista_) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || !vista_->isAncestorOf(w))
                return false;
        }
        if (!enFoto().isEmpty()) {
            QWidget* f = enFoto().constLast();
            // A picture of this view or of one inside it: the view shows itself.
            if (f == vista_ || vista_->isAncestorOf(f))
                return false;
            // A picture of a view around it: this layer draws it there.
            if (f->isAncestorOf(vista_))
                return true;
        }
        // The view may show something else where it painted: that part of the picture is taken
        // again once, after this round of paints.
        if (o == vista_)
            sucio_ += static_cast<QPaintEvent*>(e)->region();
        else
            sucio_ += static_cast<QPaintEvent*>(e)->region().translated(
                static_cast<QWidget*>(o)->mapTo(vista_.data(), QPoint(0, 0)));
        if (!retomar_) {
            retomar_ = true;
            QMetaObject::invokeMethod(this, [this] {
                if (retomar_)
                    retomar(true);
            }, Qt::QueuedConnection);
        }
        return true;
    case QEvent::ChildAdded:
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) {
            w->installEventFilter(this);
            vigilar(w, true);
        }
        return false;
    default:
        break;
    }
    if (o != vista_)
        return false;
    switch (e->type()) {
    case QEvent::Move:
        colocarCapa();
        // Another part of it may show now.
        if (zonaFoto() != QRect(origen_, foto_.deviceIndependentSize().toSize()))
            actualizar();
        break;
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ParentChange:
        actualizar();
        break;
    case QEvent::Hide:
        if (capa_)
            capa_->hide();
        break;
    default:
        break;
    }
    return false;
}
