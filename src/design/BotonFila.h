#pragma once

// A list row as a raised key, stretched to the row's width, with an optional ring for a marked
// row. The row's content is any widget, laid out inside the face (it moves with the face).
// Public API:
//   BotonFila(contenido, marcada, alto, radio, rellenoVertical, padre)
//   setMarcada(bool), marcada(), cara(), signal pulsado() (from BotonBase)

#include "design/Animacion.h"
#include "design/BotonBase.h"

#include <QPointer>
#include <optional>

class BotonFila : public BotonBase {
    Q_OBJECT
public:
    BotonFila(QWidget* contenido, bool marcada, std::optional<qreal> alto, qreal radio, qreal rellenoVertical,
              QWidget* padre = nullptr);

    bool marcada() const { return marcada_; }
    void setMarcada(bool marcada);
    QRectF cara() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal profundidad = 3;

protected:
    bool dentro(const QPointF& punto) const override;
    void alCambiarEstado() override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void colocar();

    QPointer<QWidget> contenido_;
    bool marcada_;
    std::optional<qreal> alto_;
    qreal radio_;
    qreal rellenoVertical_;
    ValorSuave hundido_;
};
