#pragma once

// A text that types itself: each glyph fades in, rises 7 points and sharpens, one after
// another, over min(largo × 0.006 + 0.3, 0.85) s after `retraso`. Shown whole under `quieto()`.
// Public API:
//   EscribirseSolo(texto, fuente, color, retraso, padre), progreso(), texto()
//   EscribirseSolo::duracion(largo)
//   LetrasQueAparecen::avanceLetra(i, n, progreso)   how far glyph i of n has appeared (0…1)
//   LetrasQueAparecen::pintar(p, capa, origen, color, progreso)   draws a laid-out text glyph by glyph
//   LetrasQueAparecen::pintar(p, capa, origen, tramos, progreso, forma)   the same walk with coloured
//                              stretches and another timing, rise and blur (the slides' letters)

#include "design/Animacion.h"
#include "design/ColorDinamico.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

#include <functional>

class QTextLayout;

namespace LetrasQueAparecen {
double avanceLetra(int i, int n, double progreso);
void pintar(QPainter& p, const QTextLayout& capa, const QPointF& origen, const QColor& color, double progreso);

// How the glyphs come in: `avance` gives how far glyph i of n has appeared (0…1); a glyph at a < 1
// is drawn `alto` × (1 − a) below its place and, when `desenfoque` is above 0, blurred with radius
// `alto` × (1 − a) × desenfoque (all in the painter's units).
struct Forma {
    std::function<double(int i, int n, double progreso)> avance = avanceLetra;
    qreal alto = 7;
    qreal desenfoque = 0;
};
// A stretch of the text (in characters) and its colour; stretches are walked in order.
struct Tramo {
    int desde = 0;
    int largo = 0;
    QColor color;
};
void pintar(QPainter& p, const QTextLayout& capa, const QPointF& origen, const QList<Tramo>& tramos, double progreso,
            const Forma& forma);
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
