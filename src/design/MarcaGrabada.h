#pragma once

// The brand symbol engraved into the surface, with a band of light that sweeps across it now
// and then, and an optional shimmering caption (TextoMagico) near the bottom. Used as an empty
// or waiting state. Takes all the space offered; the mark sits in the middle.
// Public API: MarcaGrabada(texto, tamano, letra, padre); accessible name "Tavro. " + texto
//   MarcaGrabada::posicionBrillo(segundos)  the band's offset from the centre (−140 … +140)

#include "design/Animacion.h"

#include <QImage>
#include <QWidget>
#include <optional>

class TextoMagico;

class MarcaGrabada : public QWidget {
    Q_OBJECT
public:
    MarcaGrabada(std::optional<QString> texto, qreal tamano, qreal letra, QWidget* padre = nullptr);

    std::optional<QString> texto() const { return texto_; }
    TextoMagico* leyenda() const { return leyenda_; }

    static qreal posicionBrillo(double segundos);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    QImage grabado(qreal dpr, bool oscuro);

    std::optional<QString> texto_;
    qreal tamano_;
    qreal letra_;
    TextoMagico* leyenda_ = nullptr;
    EfectoPorCuadro* efecto_;
    double aparecio_ = -1;
    QImage cache_;
    QString claveCache_;
};
