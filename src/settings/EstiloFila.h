#pragma once

// The style of every tappable settings row: the content on the design system's row key
// (corner radius 26, 10 of vertical padding, key depth 3), with the brand ring when marked.
//   EstiloFila(contenido, marcada, padre); signal pulsado() and setMarcada from BotonFila
//   CuerpoFila   a row's content whose preferred height follows its width (wrapped texts), at
//                least `altoMinimo`; the key around it grows with it

#include "design/BotonFila.h"

class CuerpoFila : public QWidget {
    Q_OBJECT
public:
    explicit CuerpoFila(int altoMinimo = 0, QWidget* padre = nullptr);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int altoMinimo_;
    int ultimoAlto_ = -1;
};

class EstiloFila : public BotonFila {
    Q_OBJECT
public:
    explicit EstiloFila(QWidget* contenido, bool marcada = false, QWidget* padre = nullptr);

    static constexpr qreal radio = 26;
    static constexpr qreal rellenoVertical = 10;
};
