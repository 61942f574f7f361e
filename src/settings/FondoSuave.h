#pragma once

// A soft backing for a settings row that is not a button: its content inside the given padding on
// a continuous rounded rectangle filled with the primary text colour at 5 %. Public API:
//   FondoSuave(contenido, radio, relleno, padre)   relleno as {left, top, right, bottom}

#include <QMargins>
#include <QWidget>

class FondoSuave : public QWidget {
    Q_OBJECT
public:
    FondoSuave(QWidget* contenido, qreal radio, const QMargins& relleno, QWidget* padre = nullptr);

    static constexpr qreal opacidad = 0.05;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal radio_;
};
