#pragma once

// A caption whose letters rise, sharpen and fade in one after another, then a band of light
// sweeps once across it and it starts to breathe (opacity 0.9 ↔ 0.55). With the desktop's
// reduce-motion wish the letters only fade in (0.6 s) and nothing sweeps or breathes.
// Public API: TextoMagico(texto, letra, padre), texto(), letra()
//   TextoMagico::opacidadRespiro(segundosDesdeQueAparecio, quieto)

#include "design/Animacion.h"

#include <QWidget>

class TextoMagico : public QWidget {
    Q_OBJECT
public:
    TextoMagico(const QString& texto, qreal letra, QWidget* padre = nullptr);

    QString texto() const { return texto_; }
    qreal letra() const { return letra_; }

    static qreal opacidadRespiro(double segundos, bool quieto);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    double asentado() const;
    // The breathing's opacity step once nothing else moves, -1 before.
    int nivelRespiro() const;

    QString texto_;
    qreal letra_;
    double aparecio_ = -1;
    double asentado_ = 0;
    int nivelPintado_ = -1;
    // Its letters and where each starts, laid out once: frames only draw them.
    QStringList letras_;
    QList<qreal> posiciones_;
    qreal ancho_ = 0;
    EfectoPorCuadro* efecto_;
};
