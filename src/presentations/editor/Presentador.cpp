/*
 * Runs a slide show as a black child widget laid over a window. The position is a pair, slide i_
 * and revealed step paso_; siguiente and atras move it, and mostrar hands it to the stage with the
 * direction. Keys come through an application-wide event filter and clicks through
 * mouseReleaseEvent, and both end in the same moves. Leaving goes through salir, which takes the
 * window out of full screen and then calls the owner's callback; hiding and deleting the widget is
 * left to the owner.
 */
#include "presentations/editor/Presentador.h"

#include "presentations/slides/Escenario.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

Presentador::Presentador(Paquete paquete, int inicio, std::function<void()> cerrar, QWidget* ventana)
    : QWidget(ventana), paquete_(std::make_shared<const Paquete>(std::move(paquete))), cerrar_(std::move(cerrar)), ventana_(ventana)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    escenario_ = new Diapositivas::Escenario(this);
    // Clicks pass through the stage to this widget, where mouseReleaseEvent advances the show.
    escenario_->setAttribute(Qt::WA_TransparentForMouseEvents);
    i_ = inicio;
    mostrar();
    if (ventana_) {
        setGeometry(ventana_->rect());
        // Entering toggles without looking; both exits toggle only from full screen. Only the
        // full-screen bit moves, so a maximised window comes back maximised.
        ventana_->setWindowState(ventana_->windowState() ^ Qt::WindowFullScreen);
        ventana_->installEventFilter(this);
    }
    // Watching the application lets the keys work whichever widget of the window has the focus;
    // the destructor takes the filter off.
    qApp->installEventFilter(this);
    raise();
    show();
    setFocus();
}

Presentador::~Presentador()
{
    qApp->removeEventFilter(this);
}

qint64 Presentador::pasosDe(int i) const
{
    const auto& d = paquete_->show.diapositivas;
    return i >= 0 && i < d.size() ? d.at(i).contarPasos() : 0;
}

void Presentador::mostrar()
{
    const int n = int(paquete_->show.diapositivas.size());
    if (n == 0 || i_ < 0 || i_ >= n) {
        escenario_->hide();
        return;
    }
    escenario_->show();
    escenario_->mostrar(paquete_, i_, paso_, adelante_, false);
}

void Presentador::siguiente()
{
    const int n = int(paquete_->show.diapositivas.size());
    if (i_ < 0 || i_ >= n)
        return;
    adelante_ = true;
    // A slide with 2 steps is shown at paso_ 0, 1 and 2 before the next slide opens at 0.
    if (paso_ < pasosDe(i_)) {
        ++paso_;
    } else if (i_ < n - 1) {
        ++i_;
        paso_ = 0;
    } else {
        salir();
        return;
    }
    mostrar();
}

void Presentador::atras()
{
    adelante_ = false;
    if (paso_ >= 1) {
        --paso_;
    } else if (i_ > 0) {
        --i_;
        // Going back enters the earlier slide with its steps already revealed, the state siguiente
        // left it in.
        paso_ = pasosDe(i_);
    } else {
        return;
    }
    mostrar();
}

void Presentador::salirDePantallaCompleta()
{
    if (ventana_ && ventana_->isFullScreen())
        ventana_->setWindowState(ventana_->windowState() & ~Qt::WindowFullScreen);
}

void Presentador::salir()
{
    if (cerrado_)
        return;
    // Set before the callback runs, so a second exit during it does nothing and eventFilter stops
    // taking keys.
    cerrado_ = true;
    salirDePantallaCompleta();
    if (cerrar_)
        cerrar_();
}

bool Presentador::atenderTecla(int tecla)
{
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down: siguiente(); return true;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up: atras(); return true;
    case Qt::Key_Escape: salir(); return true;
    default: return false;
    }
}

bool Presentador::eventFilter(QObject* o, QEvent* e)
{
    if (o == ventana_ && e->type() == QEvent::Resize)
        setGeometry(ventana_->rect());
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) && !cerrado_ && isVisible()) {
        auto* tecla = static_cast<QKeyEvent*>(e);
        // Only the keys of this window; they reach here once, at the widget that has the focus.
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->window() != window())
            return false;
        switch (tecla->key()) {
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Space: case Qt::Key_PageDown: case Qt::Key_Right:
        case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_Left: case Qt::Key_Up: case Qt::Key_Escape:
            // Accepting the override makes Qt deliver the key as a normal KeyPress instead of
            // firing a shortcut bound to it; the move happens on that KeyPress.
            if (e->type() == QEvent::ShortcutOverride) {
                e->accept();
                return true;
            }
            return atenderTecla(tecla->key());
        default: return false;
        }
    }
    return QWidget::eventFilter(o, e);
}

void Presentador::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

void Presentador::resizeEvent(QResizeEvent*) { colocar(); }

void Presentador::colocar()
{
    const QRectF espacio = rect();
    // Fits the largest 16:9 box and centres it: 1920x1200 gives 1920x1080 with 60 px of black
    // above and below, while 2560x1080 is limited by its height and gives 1920x1080 with 320 px at
    // each side.
    QSizeF lado(espacio.width(), espacio.width() * 9.0 / 16.0);
    if (lado.height() > espacio.height())
        lado = QSizeF(espacio.height() * 16.0 / 9.0, espacio.height());
    escenario_->setGeometry(QRectF(espacio.center().x() - lado.width() / 2, espacio.center().y() - lado.height() / 2, lado.width(),
                                   lado.height())
                                .toAlignedRect());
}

void Presentador::mouseReleaseEvent(QMouseEvent*)
{
    siguiente();
}
