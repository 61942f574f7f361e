#pragma once

// One screen with every component of the design system side by side, in its kinds, sizes and
// states, on the window background. Shown instead of a main window's tabs when the stored
// setting "componentes" is true. Its buttons do nothing; its tabs, switches and field work on
// its own state. Public API:
//   Catalogo(padre)
//   pestana(), si(), no(), texto()         the catalogue's own state
//   pestanas() (both drop-tab strips), interruptores(), campoTexto()

#include <QWidget>

class Interruptor;
class PestanasGota;
class QLineEdit;

class Catalogo : public QWidget {
    Q_OBJECT
public:
    explicit Catalogo(QWidget* padre = nullptr);

    int pestana() const { return pestana_; }
    bool si() const { return si_; }
    bool no() const { return no_; }
    QString texto() const;

    QList<PestanasGota*> pestanas() const { return pestanas_; }
    QList<Interruptor*> interruptores() const { return interruptores_; }
    QLineEdit* campoTexto() const { return campoTexto_; }

private:
    void elegirPestana(int valor);

    int pestana_ = 1;
    bool si_ = true;
    bool no_ = false;
    QList<PestanasGota*> pestanas_;
    QList<Interruptor*> interruptores_;
    QLineEdit* campoTexto_ = nullptr;
};
