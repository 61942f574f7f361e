#pragma once

// Text fitted into a width the way the card views want it: at most `lineas` lines (0: any
// number), shrinking down to `escalaMinima` of the size before the last line is cut short.
// Public API:
//   TextoCarta::ajustar(texto, tamano, peso, ancho, lineas, escalaMinima)  the size chosen
//   TextoCarta::maquetar(texto, fuente, ancho, lineas, extra)        laid out, cut at `lineas`
//   TextoCarta::alto(capa, extra)                                    height of its lines

#include <QFont>
#include <QString>
#include <QTextLayout>

#include <memory>

namespace TextoCarta {

// Lays the text out in lines `ancho` wide, `extra` points between lines; with `lineas` > 0 it
// keeps that many, the last one cut short with an ellipsis when more was left.
std::unique_ptr<QTextLayout> maquetar(const QString& texto, const QFont& fuente, qreal ancho, int lineas, qreal extra = 0,
                                      const QList<QTextLayout::FormatRange>& formatos = {});
// The number of lines the text takes at `ancho`.
int contarLineas(const QString& texto, const QFont& fuente, qreal ancho);
// The largest Lexend size from `tamano` down to `escalaMinima` of it (whole points) at which the
// text takes at most `lineas` lines; the smallest when none does.
qreal ajustar(const QString& texto, qreal tamano, QFont::Weight peso, qreal ancho, int lineas, qreal escalaMinima);
qreal alto(const QTextLayout& capa, qreal extra = 0);

} // namespace TextoCarta
