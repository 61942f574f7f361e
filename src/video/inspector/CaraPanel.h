#pragma once

// The body of a panel that scrolls by itself (text, stickers, pictures): a vertical scroll view
// without visible bars around one content widget, its "face". A new face replaces the old one,
// which goes in a later turn: the button that asked for the change may still be on the stack.
// Public API:
//   CaraPanel(padre), ponerCara(cara), cara(), retirar(widget) (any widget of a face, the same way)
//   crearPista(texto, padre)      a panel's hint: Lexend 13 in the secondary ink, wrapped
//   seguirAltoParaAncho(widget)   keeps a scrolled widget as tall as its width needs, so its
//                                 wrapped texts get their lines (a scroll view sizes it by its
//                                 one-line hint otherwise)

#include <QPointer>
#include <QWidget>

class QScrollArea;
class Rotulo;

class CaraPanel : public QWidget {
    Q_OBJECT
public:
    explicit CaraPanel(QWidget* padre = nullptr);

    void ponerCara(QWidget* cara);
    QWidget* cara() const { return cara_; }
    QScrollArea* desplazable() const { return desplazable_; }

    static void retirar(QWidget* widget);
    static void seguirAltoParaAncho(QWidget* widget);

private:
    QScrollArea* desplazable_;
    QPointer<QWidget> cara_;
};

Rotulo* crearPista(const QString& texto, QWidget* padre = nullptr);
