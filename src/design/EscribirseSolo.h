#pragma once

// A text that types itself: each glyph fades in, rises 7 points and sharpens, one after
// another, over min(largo × 0.006 + 0.3, 0.85) s after `retraso`. Shown whole under `quieto()`.
// Public API:
//   EscribirseSolo(texto, fuente, color, retraso, padre), progreso(), texto()
//   EscribirseSolo::duracion(largo)
//   LetrasQueAparecen::avanceLetra(i, n, progreso)   how far glyph i of n has appeared (0…1)
//   LetrasQueAparecen::pintar(p, capa, origen, color, progreso)   draws a laid-out text glyph by glyph

#include "design/Animacion.h"
#include "design/ColorDinamico.h"

#include <QFont>
#include <QWidget>

class QTextLayout;

namespace LetrasQueAparecen {
double avanceLetra(int i, int n, double progreso);
void pintar(QPainter& p, const QTextLayout& capa, const QPointF& origen, const QColor& color, double progreso);
} // namespace LetrasQueAparecen

class EscribirseSolo : public QWidget {
    Q_OBJECT
public:
    EscribirseSolo(const QString& texto, const QFont& fuente, const ColorDinamico& color, double retraso,
                   QWidget* padre = nullptr);

    QString texto() const { return texto_; }
    double progreso() const { return progreso_.valor(); }
    static double duracion(int largo) { return std::min(largo * 0.006 + 0.3, 0.85); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    QString texto_;
    QFont fuente_;
    ColorDinamico color_;
    double retraso_;
    ValorSuave progreso_;
};
