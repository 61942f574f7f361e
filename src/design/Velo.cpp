#include "design/Velo.h"

#include "platform/Apariencia.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>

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
    // Just above the view, under whatever sat above it.
    capa_->raise();
    const QObjectList& hermanos = padre->children();
    const qsizetype i = hermanos.indexOf(vista_.data());
    for (qsizetype j = i + 1; i >= 0 && j < hermanos.size(); ++j) {
        auto* encima = qobject_cast<QWidget*>(hermanos[j]);
        if (encima && encima != capa_) {
            capa_->stackUnder(encima);
            break;
        }
    }
    capa_->setVisible(vista_->isVisible());
}

void Velo::actualizar()
{
    retomar_ = false;
    if (!activo_ || !vista_)
        return;
    colocarCapa();
    if (!capa_ || !vista_->isVisible())
        return;
    if (opacidad_ > 0 && !vista_->size().isEmpty()) {
        const qreal escala = vista_->devicePixelRatioF();
        QPixmap foto(vista_->size() * escala);
        foto.setDevicePixelRatio(escala);
        foto.fill(Qt::transparent);
        fotografiando_ = true;
        vista_->render(&foto, QPoint(), QRegion(), QWidget::DrawChildren);
        fotografiando_ = false;
        foto_ = foto;
    } else {
        foto_ = QPixmap();
    }
    capaRepintando_ = true;
    capa_->update();
}

void Velo::pintar(QPainter& p)
{
    capaRepintando_ = false;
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
        if (fotografiando_)
            return false;
        if (capaRepintando_)
            return true;
        // What the view shows changed: the picture is taken again once, after this round of paints.
        if (!retomar_) {
            retomar_ = true;
            QMetaObject::invokeMethod(this, [this] {
                if (retomar_)
                    actualizar();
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
