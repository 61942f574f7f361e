#pragma once

#include "training/cards/Mazo.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class Actualizable;
class CelebracionVista;
class QScrollArea;
class Ronda;
class Sensaciones;

// The training screen: the card round in its wide form (question and answers side by side) or
// its narrow one (in a scroll view, refreshed with F5 or Ctrl+R), the celebration over it all.
// It hands the session's key to the deck when shown and on every later change of the key.
class VistaEntrenar : public QWidget {
    Q_OBJECT
public:
    // How the screen lays itself out in w × h.
    struct Forma {
        bool ancha = false;
        bool rondaCompacta = false;
        int lateral = 0;
        int arriba = 0;
        int abajo = 0;
        int anchoMaximo = 0;
        bool operator==(const Forma&) const = default;
    };
    static Forma calcular(qreal ancho, qreal alto, bool compacto);

    // `llave` reads the session's key; `sensaciones` null: the system's.
    VistaEntrenar(Mazo* mazo, std::function<std::optional<QString>()> llave, bool compacto, bool conContadores,
                  Sensaciones* sensaciones = nullptr, QWidget* padre = nullptr);

    // The session's key may have changed: a new value goes to the deck at once.
    void alCambiarLlave();
    // The narrow form's refresh (the wide form has none): reloads the deck.
    void refrescar();

    Forma forma() const { return forma_; }
    Ronda* ronda() const { return ronda_; }
    CelebracionVista* celebracion() const { return celebracion_; }
    QScrollArea* desplazable() const { return desplazable_; }
    // Where the round sits, in this view's coordinates.
    QRect marcoRonda() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent* e) override;

private:
    void rehacer();
    void colocar();

    QPointer<Mazo> mazo_;
    std::function<std::optional<QString>()> llave_;
    bool compacto_;
    bool conContadores_;
    Sensaciones* sensaciones_;
    std::optional<std::optional<QString>> llaveDada_;
    Forma forma_;
    bool hecha_ = false;
    Ronda* ronda_ = nullptr;
    QScrollArea* desplazable_ = nullptr;
    Actualizable* actualizable_ = nullptr;
    CelebracionVista* celebracion_;
};
