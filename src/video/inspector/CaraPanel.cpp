/*
 * Hosts one replaceable content widget in a vertical scroll area. ponerCara takes out the previous
 * content, puts a height filter on the new one and hands it to the scroll area, which then owns
 * it. The filter reacts to resizes and layout requests by setting the widget's minimum height to
 * what its layout needs at the current width.
 */
#include "video/inspector/CaraPanel.h"

#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"

#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

class AltoParaAncho : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Resize || evento->type() == QEvent::LayoutRequest) {
            auto* w = static_cast<QWidget*>(objeto);
            if (w->layout() && w->layout()->hasHeightForWidth()) {
                const int alto = w->layout()->totalHeightForWidth(w->width());
                // Writing only on a difference ends the cycle: a new minimum height can cause
                // another resize, which comes back through this filter.
                if (alto != w->minimumHeight())
                    w->setMinimumHeight(alto);
            }
        }
        // The filter only watches; the widget still has to handle the event itself.
        return false;
    }
};

} // namespace

void CaraPanel::seguirAltoParaAncho(QWidget* widget)
{
    // The filter is a child of the widget it watches, so both go together. Each call adds another
    // filter, so one call per widget is enough.
    widget->installEventFilter(new AltoParaAncho(widget));
}

CaraPanel::CaraPanel(QWidget* padre) : QWidget(padre)
{
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    desplazable_ = new QScrollArea(this);
    desplazable_->setFrameShape(QFrame::NoFrame);
    desplazable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable_->setWidgetResizable(true);
    desplazable_->setAutoFillBackground(false);
    desplazable_->viewport()->setAutoFillBackground(false);
    fuera->addWidget(desplazable_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void CaraPanel::retirar(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void CaraPanel::ponerCara(QWidget* cara)
{
    // takeWidget gives the old face back without deleting it, whereas setWidget on an occupied
    // scroll area would delete it on the spot. cara_ is null on the first call, or if the face was
    // destroyed elsewhere.
    if (cara_)
        retirar(desplazable_->takeWidget());
    cara_ = cara;
    seguirAltoParaAncho(cara);
    desplazable_->setWidget(cara);
    // setWidget turns the background on; the face sits on the inspector's card.
    cara->setAutoFillBackground(false);
}

Rotulo* crearPista(const QString& texto, QWidget* padre)
{
    return new Rotulo(texto, lexend(13), tintaSecundaria(), true, Qt::AlignLeft, padre);
}
