#pragma once

#include "presentations/document/Paquete.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Diapositivas {
class Escenario;
}

// The show on a black stage over the whole window, one slide at a time: Return, Enter, Space,
// Page Down, Right, Down or a click reveal the next step or go on to the next slide; Page Up,
// Left and Up go back; Escape, or going past the last step, leaves. The window enters full screen
// when the show starts and leaves it when the show ends.
class Presentador : public QWidget {
    Q_OBJECT
public:
    // `ventana` is the window the show covers; it is asked to toggle full screen.
    Presentador(Paquete paquete, int inicio, std::function<void()> cerrar, QWidget* ventana);
    ~Presentador() override;

    int indice() const { return i_; }
    qint64 paso() const { return paso_; }
    bool adelante() const { return adelante_; }
    Diapositivas::Escenario* escenario() const { return escenario_; }

    void siguiente();
    void atras();
    void salir();

    // What a key does here: true when it was handled and so consumed.
    bool atenderTecla(int tecla);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    qint64 pasosDe(int i) const;
    void mostrar();
    void colocar();
    void salirDePantallaCompleta();

    std::shared_ptr<const Paquete> paquete_;
    std::function<void()> cerrar_;
    QPointer<QWidget> ventana_;
    Diapositivas::Escenario* escenario_;
    int i_ = 0;
    qint64 paso_ = 0;
    bool adelante_ = true;
    bool cerrado_ = false;
};
