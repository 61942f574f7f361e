#pragma once

// The one base of every clickable control: hover, press, disabled, keyboard activation
// (Space, Return, Enter while focused) and the `pulsado` signal. Concrete controls only paint.
// Public API:
//   encima()       the pointer is over the hit area
//   apretado()     a mouse button or key is holding the control down
//   signal pulsado()
// For subclasses:
//   virtual bool dentro(QPointF) const   the hit area (default: the whole rectangle)
//   virtual void alCambiarEstado()       hook after encima/apretado/enabled change (default: update())
//   virtual QPainterPath contornoFoco(m) where the keyboard focus ring is drawn, m points inside
//                                        the rectangle (default: a pill)

#include <QPainterPath>
#include <QWidget>

class BotonBase : public QWidget {
    Q_OBJECT
public:
    explicit BotonBase(QWidget* padre = nullptr);

    bool encima() const { return encima_; }
    bool apretado() const { return apretado_; }

signals:
    void pulsado();

protected:
    virtual bool dentro(const QPointF& punto) const;
    virtual void alCambiarEstado();
    virtual QPainterPath contornoFoco(qreal margen) const;

    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void ponerEncima(bool v);
    void ponerApretado(bool v);

    bool encima_ = false;
    bool apretado_ = false;
    bool porTecla_ = false;
};
