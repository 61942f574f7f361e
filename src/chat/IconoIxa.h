#pragma once

#include <QWidget>

// Ixa's round icon: a brand-blue disc with two upright capsules, its eyes, filling a square of
// side `tamano`.
class IconoIxa : public QWidget {
    Q_OBJECT
public:
    explicit IconoIxa(qreal tamano, QWidget* padre = nullptr);

    qreal tamano() const { return tamano_; }
    // The two capsules for side `t`, centred in a square at the origin.
    static QRectF ojo(qreal t, int cual);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal tamano_;
};
