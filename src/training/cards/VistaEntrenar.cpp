/*
 * Shows a training round in one of two layouts chosen from the widget's size, and passes the key
 * and reload requests on to the deck. calcular turns a size into a Forma; resizeEvent compares it
 * with the current one and either rebuilds the round through rehacer or only moves things through
 * colocar. The wide round sits in an Actualizable, the narrow one in a Pagina inside a scroll
 * area, so at most one of actualizable_ and desplazable_ is set. The celebration is made once,
 * before the first rehacer, which needs it.
 */
#include "training/cards/VistaEntrenar.h"

#include "design/Actualizable.h"
#include "settings/base/Refrescar.h"
#include "training/cards/CelebracionVista.h"
#include "training/cards/Mazo.h"
#include "training/cards/Ronda.h"

#include <QCoro/QCoroTask>
#include <QScrollArea>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kAnchoAncha = 1240;
constexpr int kAnchoEstrecha = 760;

// The narrow form's page: the round, padded, centred and no wider than its limit, at least as
// tall as the view so an empty state sits in the middle.
class Pagina final : public QWidget {
public:
    Pagina(Ronda* ronda, VistaEntrenar::Forma forma, QScrollArea* area) : QWidget(), ronda_(ronda), forma_(forma), area_(area)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        ronda_->setParent(this);
    }
    // In a narrow page 1000 wide with side margins of 50, min(760, 900) gives 760 and the frame
    // starts at x = 120.
    QRect marco() const
    {
        const int ancho = std::min(forma_.anchoMaximo, std::max(0, width() - 2 * forma_.lateral));
        return QRect((width() - ancho) / 2, forma_.arriba, ancho, std::max(0, height() - forma_.arriba - forma_.abajo));
    }
    int altoPara(int ancho) const
    {
        const int interior = std::min(forma_.anchoMaximo, std::max(0, ancho - 2 * forma_.lateral));
        const int natural = forma_.arriba + ronda_->heightForWidth(interior) + forma_.abajo;
        return std::max(natural, area_->maximumViewportSize().height());
    }
    void ponerForma(VistaEntrenar::Forma forma) { forma_ = forma; }
    void ajustar()
    {
        const int ancho = area_->maximumViewportSize().width();
        resize(ancho, altoPara(ancho));
        // resize sends no event when the size is unchanged, yet the margins may have changed, so
        // the round is placed here as well.
        ronda_->setGeometry(marco());
    }

protected:
    void resizeEvent(QResizeEvent*) override { ronda_->setGeometry(marco()); }
    bool event(QEvent* e) override
    {
        // A new card may be taller or shorter: the page follows it.
        if (e->type() == QEvent::LayoutRequest)
            ajustar();
        return QWidget::event(e);
    }

private:
    Ronda* ronda_;
    VistaEntrenar::Forma forma_;
    QScrollArea* area_;
};

} // namespace

VistaEntrenar::Forma VistaEntrenar::calcular(qreal ancho, qreal alto, bool compacto)
{
    Forma f;
    // At 1280 × 800 the width beats both 640 and 880, so the form is wide; at 900 × 850 it falls
    // short of 935 and the form is narrow.
    f.ancha = ancho > 640 && ancho > 1.1 * alto;
    f.rondaCompacta = compacto || alto < 520;
    f.lateral = compacto ? 16 : int(std::clamp(0.05 * ancho, 28.0, 64.0));
    f.arriba = compacto ? 8 : 18;
    f.abajo = compacto ? 14 : 28;
    f.anchoMaximo = f.ancha ? kAnchoAncha : kAnchoEstrecha;
    return f;
}

VistaEntrenar::VistaEntrenar(Mazo* mazo, std::function<std::optional<QString>()> llave, bool compacto, bool conContadores,
                             Sensaciones* sensaciones, QWidget* padre)
    : QWidget(padre), mazo_(mazo), llave_(std::move(llave)), compacto_(compacto), conContadores_(conContadores),
      sensaciones_(sensaciones)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    celebracion_ = new CelebracionVista(mazo, sensaciones, this);
    instalarRefresco(this, [this] { refrescar(); });
    forma_ = calcular(width(), height(), compacto_);
    rehacer();
}

void VistaEntrenar::refrescar()
{
    if (!mazo_ || forma_.ancha)
        return;
    QCoro::connect(mazo_->recargar(), this, [] {});
}

// The outer optional of llaveDada_ tells whether a key was ever handed over, the inner one whether
// there was a key. Before the first show nothing is sent, as showEvent will do it; an unchanged
// key is not sent again.
void VistaEntrenar::alCambiarLlave()
{
    if (!mazo_ || !llaveDada_)
        return;
    const std::optional<QString> llave = llave_ ? llave_() : std::nullopt;
    if (*llaveDada_ == llave)
        return;
    llaveDada_ = llave;
    mazo_->usarLlave(llave);
}

void VistaEntrenar::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!mazo_)
        return;
    // Every appearance hands the key over; the deck decides whether to ask again.
    llaveDada_ = llave_ ? llave_() : std::nullopt;
    // The assignment fills the outer optional even when there is no key, so it can be
    // dereferenced.
    mazo_->usarLlave(*llaveDada_);
    if (ronda_)
        ronda_->setFocus(Qt::OtherFocusReason);
}

// Replaces the round and its container to suit the current forma_. The focus is read first, before
// the old widgets are deleted.
void VistaEntrenar::rehacer()
{
    const bool teniaFoco = ronda_ && ronda_->hasFocus();
    delete actualizable_;
    delete desplazable_;
    actualizable_ = nullptr;
    desplazable_ = nullptr;
    auto* ronda = new Ronda(mazo_, forma_.rondaCompacta, forma_.ancha, conContadores_, sensaciones_);
    ronda_ = ronda;
    // Whoever gives this screen the focus gives it to the round, whose keys answer.
    setFocusProxy(ronda);
    if (forma_.ancha) {
        actualizable_ = new Actualizable([m = mazo_]() -> QCoro::Task<> {
            if (m)
                co_await m->recargar();
        }, ronda, this);
        actualizable_->show();
    } else {
        auto* area = new QScrollArea(this);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Pagina works out its own size in ajustar, so the area must not resize it.
        area->setWidgetResizable(false);
        area->setFocusPolicy(Qt::NoFocus);
        area->setAttribute(Qt::WA_TranslucentBackground);
        area->viewport()->setAutoFillBackground(false);
        area->setStyleSheet(QString());
        area->setWidget(new Pagina(ronda, forma_, area));
        area->widget()->setAutoFillBackground(false);
        desplazable_ = area;
        area->show();
    }
    ronda->show();
    colocar();
    // A widget just added lies above its older siblings, so the celebration has to be raised
    // again.
    celebracion_->raise();
    if (teniaFoco || isVisible())
        ronda->setFocus(Qt::OtherFocusReason);
}

QRect VistaEntrenar::marcoRonda() const
{
    if (!ronda_)
        return {};
    return QRect(ronda_->mapTo(this, QPoint(0, 0)), ronda_->size());
}

void VistaEntrenar::resizeEvent(QResizeEvent*)
{
    const Forma nueva = calcular(width(), height(), compacto_);
    // Both flags are constructor arguments of Ronda, so a change means a new round; margins and
    // width limit can be applied to the one there is.
    if (nueva.ancha != forma_.ancha || nueva.rondaCompacta != forma_.rondaCompacta) {
        forma_ = nueva;
        rehacer();
    } else {
        forma_ = nueva;
        colocar();
    }
}

void VistaEntrenar::colocar()
{
    celebracion_->setGeometry(rect());
    if (!ronda_)
        return;
    if (forma_.ancha) {
        const int ancho = std::min(forma_.anchoMaximo, std::max(0, width() - 2 * forma_.lateral));
        actualizable_->setGeometry((width() - ancho) / 2, forma_.arriba, ancho,
                                   std::max(0, height() - forma_.arriba - forma_.abajo));
    } else if (desplazable_) {
        desplazable_->setGeometry(rect());
        // The cast holds because rehacer puts nothing but a Pagina in the area.
        auto* pagina = static_cast<Pagina*>(desplazable_->widget());
        pagina->ponerForma(forma_);
        pagina->ajustar();
    }
}
