#pragma once

// The body of a panel that scrolls by itself (text, stickers, pictures): a vertical scroll view
// without visible bars around one content widget, its "face". A new face replaces the old one,
// which goes in a later turn: the button that asked for the change may still be on the stack.
// Public API:
//   CaraPanel(padre), ponerCara(cara), cara(), retirar(widget) (any widget of a face, the same way)

#include <QPointer>
#include <QWidget>

class QScrollArea;

class CaraPanel : public QWidget {
    Q_OBJECT
public:
    explicit CaraPanel(QWidget* padre = nullptr);

    void ponerCara(QWidget* cara);
    QWidget* cara() const { return cara_; }
    QScrollArea* desplazable() const { return desplazable_; }

    static void retirar(QWidget* widget);

private:
    QScrollArea* desplazable_;
    QPointer<QWidget> cara_;
};
