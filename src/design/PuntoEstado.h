#pragma once

// The small state dot of a local server: a 7-point circle in the desktop's orange, green or red,
// with the state told in its tooltip. Public API:
//   PuntoEstado::Color   naranja, verde, rojo
//   PuntoEstado(padre), poner(color, tooltip), color()

#include <QWidget>

class PuntoEstado : public QWidget {
    Q_OBJECT
public:
    enum class Color { naranja, verde, rojo };

    explicit PuntoEstado(QWidget* padre = nullptr);

    void poner(Color color, const QString& tooltip);
    Color color() const { return color_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Color color_ = Color::naranja;
};
