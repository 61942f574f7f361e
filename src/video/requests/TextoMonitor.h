#pragma once

#include "design/ColorDinamico.h"

#include <QFont>
#include <QLabel>

// A text of the monitor window in one font and one colour token: on one line cut with "…" when
// too long, or wrapped; selectable when asked.
class TextoMonitor : public QLabel {
    Q_OBJECT
public:
    enum class Forma { unaLinea, envuelto };

    TextoMonitor(const QString& texto, const QFont& fuente, const ColorDinamico& color, Forma forma = Forma::unaLinea,
                 bool seleccionable = false, QWidget* padre = nullptr);

    void ponerTexto(const QString& texto);
    void ponerColor(const ColorDinamico& color);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    void vestir();

    ColorDinamico color_;
    Forma forma_;
};
