#pragma once

// The label of most buttons: an optional icon and an optional text side by side (spacing 10),
// centred. It has no font or colour of its own: the button around it gives both.
// Public API:
//   EtiquetaBoton{icono, texto, tamano}      `tamano` is the icon's side
//   medir(fuente)                            ideal size on one line
//   pintar(p, cuadro, fuente, color)         one line, centred in `cuadro`
//   pintarFlexible(p, cuadro, fuente, color) up to two lines, shrinking to 60 % to fit the width

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

struct EtiquetaBoton {
    std::optional<QString> icono;
    std::optional<QString> texto;
    qreal tamano = 18;

    static constexpr qreal espacio = 10;

    bool vacia() const { return !icono && !texto; }
    QSizeF medir(const QFont& fuente) const;
    void pintar(QPainter& p, const QRectF& cuadro, const QFont& fuente, const QColor& color) const;
    void pintarFlexible(QPainter& p, const QRectF& cuadro, const QFont& fuente, const QColor& color) const;
};
