#include "video/inspector/CaraPanel.h"

#include <QScrollArea>
#include <QVBoxLayout>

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
    if (cara_)
        retirar(desplazable_->takeWidget());
    cara_ = cara;
    desplazable_->setWidget(cara);
    // setWidget turns the background on; the face sits on the inspector's card.
    cara->setAutoFillBackground(false);
}
