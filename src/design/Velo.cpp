#include "design/Velo.h"

#include "platform/Apariencia.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace {

// The views whose picture is being taken now, innermost last.
QList<QWidget*>& enFoto()
{
    static QList<QWidget*> vistas;
    return vistas;
}

QPixmap fotografiarVista(QWidget* w)
{
    const qreal escala = w->devicePixelRatioF();
    QPixmap foto(w->size() * escala);
    foto.setDevicePixelRatio(escala);
    foto.fill(Qt::transparent);
    enFoto().append(w);
    w->render(&foto, QPoint(), QRegion(), QWidget::DrawChildren);
    enFoto().removeLast();
    return foto;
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

QPixmap Velo::retratar(QWidget* w)
{
    if (!w || w->size().isEmpty())
        return QPixmap();
    return fotografiarVista(w);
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

bool Velo::fotografiar()
{
    QPixmap foto;
    if (opacidad_ > 0 && !vista_->size().isEmpty())
        foto = fotografiarVista(vista_);
    // The same picture keeps the one held, and whatever was worked out from it.
    if (foto.isNull() == foto_.isNull()
        && (foto.isNull()
            || (foto.devicePixelRatio() == foto_.devicePixelRatio() && foto.toImage() == foto_.toImage())))
        return false;
    foto_ = foto;
    return true;
}

void Velo::actualizar()
{
    retomar_ = false;
    if (!activo_ || !vista_)
        return;
    colocarCapa();
    if (!capa_ || !vista_->isVisible())
        return;
    fotografiar();
    capa_->update();
}

// After the view painted: the layer repaints only when the view shows something else. Repaints
// that change nothing (the layer's own, an outer veil's) stop here.
void Velo::retomarSiCambia()
{
    retomar_ = false;
    if (!activo_ || !vista_)
        return;
    colocarCapa();
    if (!capa_ || !vista_->isVisible())
        return;
    if (fotografiar())
        capa_->update();
}

void Velo::pintar(QPainter& p)
{
    if (foto_.isNull() || opacidad_ <= 0)
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacidad_);
    const QRectF donde(QPointF(std::ceil(margen_), std::ceil(margen_)), foto_.deviceIndependentSize());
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
        if (!enFoto().isEmpty()) {
            QWidget* f = enFoto().constLast();
            // A picture of this view or of one inside it: the view shows itself.
            if (f == vista_ || vista_->isAncestorOf(f))
                return false;
            // A picture of a view around it: this layer draws it there.
            if (f->isAncestorOf(vista_))
                return true;
        }
        // The view may show something else: the picture is taken again once, after this round of paints.
        if (!retomar_) {
            retomar_ = true;
            QMetaObject::invokeMethod(this, [this] {
                if (retomar_)
                    retomarSiCambia();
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
