#pragma once

// A horizontal slider over a continuous range: a thin rounded track, brand blue up to a round
// knob. Dragging or clicking the track emits `movido(valor)` for every position the pointer
// reaches; the arrow keys step by a hundredth of the range. The value belongs to the caller:
// setValor() moves the knob without emitting (a value outside the range sits at its end).
// Public API:
//   Deslizador(minimo, maximo, valor, padre)
//   valor(), setValor(double), signal movido(double)
//   valorEn(x)       the value under a horizontal position in the widget
//   bola()           the knob's rectangle now

#include <QWidget>

class Deslizador : public QWidget {
    Q_OBJECT
public:
    Deslizador(double minimo, double maximo, double valor, QWidget* padre = nullptr);

    double valor() const { return valor_; }
    void setValor(double valor);
    double minimo() const { return minimo_; }
    double maximo() const { return maximo_; }

    double valorEn(qreal x) const;
    QRectF bola() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void movido(double valor);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void mover(double valor);
    qreal fraccion() const;

    double minimo_;
    double maximo_;
    double valor_;
    bool arrastrando_ = false;
};
