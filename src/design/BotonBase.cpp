/*
 * Turns mouse and keyboard input into hover and pressed states and a single pulsado signal.
 * ponerEncima and ponerApretado call alCambiarEstado when a state really changes, which by default
 * repaints. porTecla_ records whether a key or the mouse owns the current press, and the release
 * must come from the same source to count.
 */
#include "design/BotonBase.h"

#include "design/ColorDinamico.h"
#include "design/Tokens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

BotonBase::BotonBase(QWidget* padre)
    : QWidget(padre)
{
    // Without tracking, moves would arrive just while a button is held, and encima_ couldn't
    // follow dentro inside the widget.
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    repintarConTema(this);
}

bool BotonBase::dentro(const QPointF& punto) const
{
    return QRectF(rect()).contains(punto);
}

void BotonBase::alCambiarEstado()
{
    update();
}

QPainterPath BotonBase::contornoFoco(qreal margen) const
{
    const QRectF r = QRectF(rect()).adjusted(margen, margen, -margen, -margen);
    QPainterPath camino;
    const qreal radio = std::min(r.width(), r.height()) / 2;
    camino.addRoundedRect(r, radio, radio);
    return camino;
}

// The focus ring goes over whatever the control painted, so no control has to draw it itself: the
// brand blue with a line of the window's colour inside it, so it reads on a blue face too.
bool BotonBase::event(QEvent* e)
{
    // The control's own paintEvent runs inside this call, so the ring has to be painted after it.
    const bool hecho = QWidget::event(e);
    if (e->type() == QEvent::Paint && hasFocus()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(fondoVentana().actual(), 1.5));
        // The pen of 1.5 covers 2.5 to 4 from the edge, and the blue one of 2.5 covers 0 to 2.5,
        // so the two lines touch without overlapping.
        p.drawPath(contornoFoco(3.25));
        p.setPen(QPen(azulMarca().actual(), 2.5));
        p.drawPath(contornoFoco(1.25));
    }
    return hecho;
}

void BotonBase::focusInEvent(QFocusEvent* e)
{
    update();
    QWidget::focusInEvent(e);
}

void BotonBase::ponerEncima(bool v)
{
    if (v == encima_)
        return;
    encima_ = v;
    alCambiarEstado();
}

void BotonBase::ponerApretado(bool v)
{
    if (v == apretado_)
        return;
    apretado_ = v;
    alCambiarEstado();
}

void BotonBase::enterEvent(QEnterEvent* e)
{
    ponerEncima(dentro(e->position()));
}

void BotonBase::leaveEvent(QEvent*)
{
    ponerEncima(false);
}

void BotonBase::mouseMoveEvent(QMouseEvent* e)
{
    ponerEncima(dentro(e->position()));
}

void BotonBase::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !isEnabled() || !dentro(e->position())) {
        e->ignore();
        return;
    }
    // The mouse takes over a press begun by key, whose release then emits nothing.
    porTecla_ = false;
    ponerApretado(true);
}

void BotonBase::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !apretado_ || porTecla_) {
        e->ignore();
        return;
    }
    const bool vale = dentro(e->position());
    // The state is cleared before the signal, so slots find the button already released. Letting
    // go outside cancels the press.
    ponerApretado(false);
    if (vale && isEnabled())
        emit pulsado();
}

void BotonBase::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    if ((k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter) && isEnabled()) {
        // Repeats from a held key are swallowed, so the press starts once.
        if (!e->isAutoRepeat()) {
            porTecla_ = true;
            ponerApretado(true);
        }
        return;
    }
    QWidget::keyPressEvent(e);
}

void BotonBase::keyReleaseEvent(QKeyEvent* e)
{
    const int k = e->key();
    if ((k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter) && porTecla_ && !e->isAutoRepeat()) {
        porTecla_ = false;
        ponerApretado(false);
        if (isEnabled())
            emit pulsado();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void BotonBase::focusOutEvent(QFocusEvent* e)
{
    update();
    // The key's release would go to another widget, so the press ends here without a signal. A
    // mouse press is kept.
    if (porTecla_) {
        porTecla_ = false;
        ponerApretado(false);
    }
    QWidget::focusOutEvent(e);
}

void BotonBase::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            // Set directly so that alCambiarEstado runs once, below. A release that arrives later
            // finds no press and emits nothing.
            apretado_ = false;
            porTecla_ = false;
        }
        alCambiarEstado();
    }
    QWidget::changeEvent(e);
}
