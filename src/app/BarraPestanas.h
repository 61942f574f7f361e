#pragma once

#include "app/Pestanero.h"
#include "design/Animacion.h"
#include "design/BotonTavro.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class Velo;

// The row of tab buttons at the top of a main window, then the new-tab button. It holds no
// state of its own: it shows the window's `Pestanero` and changes only that model.
class BarraPestanas : public QWidget {
    Q_OBJECT
public:
    class BotonPestana;

    explicit BarraPestanas(Pestanero* pestanero, QWidget* padre = nullptr);

    QList<BotonPestana*> botones();
    BotonPestana* boton(const QUuid& id);
    BotonTavro* botonNueva() const { return nueva_; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void reconstruir();
    void construir();
    // Places the buttons by their share of the row, which grows and shrinks with their springs.
    void colocar();
    void seMueve(BotonPestana* b);

    Pestanero* pestanero_;
    // Made when the bar first shows or they are asked for: a window of one tab hides its bar, and
    // its first frame then waits for none of them.
    QHash<QUuid, QPointer<BotonPestana>> botones_;
    // In the order of the row: the tabs' buttons and those of closed tabs still leaving.
    QList<QPointer<BotonPestana>> fila_;
    bool pendiente_ = true;
    BotonTavro* nueva_;
};

// The button of one tab: icon and name cut in the middle, filled when in front, with a close
// button on the front tab and, while the pointer is over it, on the others.
class BarraPestanas::BotonPestana : public BotonTavro {
    Q_OBJECT
public:
    BotonPestana(Pestanero* pestanero, Pestanero::PestanaPtr p, QWidget* padre = nullptr);

    const Pestanero::PestanaPtr& pestana() const { return p_; }
    bool delante() const { return delante_; }
    bool sola() const { return sola_; }
    // Whether the small close button shows now.
    bool cierreVisible() const;
    BotonBase* botonCerrar() const { return cerrar_; }
    // The name as drawn (cut in the middle when it does not fit).
    QString textoMostrado() const;

    void ponerEstado(bool delante, bool sola);
    // Reports the button's frame in the tab window's coordinates.
    void informarMarco();

    // How far the button has come into the bar: 0 (out, a fifth of its size, clear) to 1; it
    // also sets the button's share of the row. Entering grows from the left edge, leaving
    // shrinks to the centre.
    double presencia() const { return presencia_.valor(); }
    bool saliendo() const { return saliendo_; }
    void entrar(bool animar);
    void salir(bool animar);
    // The close button's opacity now.
    double opacidadCierre() const;
    // Whether it still moves, and what to call at each of its frames (the bar places the row).
    bool moviendose() const { return presencia_.corriendo(); }
    std::function<void()> alMoverse;

    QSize minimumSizeHint() const override;

protected:
    void alCambiarEstado() override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void pulsar();
    void actualizar();
    void ponerCierre(double respuesta, double amortiguacion);

    Pestanero* pestanero_;
    Pestanero::PestanaPtr p_;
    bool delante_ = false;
    bool sola_ = false;
    bool saliendo_ = false;
    BotonBase* cerrar_;
    Resorte presencia_;
    Velo* velo_ = nullptr;
    // The look before the last change of front tab, fading out over the new one.
    QPixmap antes_;
    Resorte cambio_{1};
};
