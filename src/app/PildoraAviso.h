#pragma once

#include "design/Animacion.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class EntornoApp;

// The pill at the top of a tab that shows the latest notice that arrived while the console
// was in front; it slides down from the top edge while fading in, and back up when cleared.
class PildoraAviso : public QWidget {
    Q_OBJECT
public:
    explicit PildoraAviso(QWidget* padre);

    void ponerEntorno(EntornoApp* entorno);
    // The notice shown (none hides the pill).
    void ponerTexto(std::optional<QString> texto);
    std::optional<QString> texto() const { return texto_; }
    // Places the pill centred at the top of its parent.
    void colocar();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPointer<EntornoApp> entorno_;
    std::optional<QString> texto_;
    QString mostrado_;
    Resorte entrada_;
};
