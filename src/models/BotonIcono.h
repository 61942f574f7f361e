#pragma once

// A plain icon button: the icon alone, no face, dimmed while pressed.
// Public API: BotonIcono(icono, tamano, color, etiquetaAccesible, padre), signal pulsado()

#include "design/BotonBase.h"
#include "design/ColorDinamico.h"

class BotonIcono : public BotonBase {
    Q_OBJECT
public:
    BotonIcono(const QString& icono, qreal tamano, const ColorDinamico& color, const QString& etiquetaAccesible,
               QWidget* padre = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icono_;
    qreal tamano_;
    ColorDinamico color_;
};
