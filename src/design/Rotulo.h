#pragma once

#include "design/ColorDinamico.h"

#include <QFont>
#include <QWidget>

// A text painted in one font and one colour token, so it follows the appearance. One line cut at
// the tail, or wrapped (then it answers heightForWidth). It never takes the mouse: clicks and
// hovers go to what holds it.
//   Rotulo(texto, fuente, color)                             one line
//   Rotulo(texto, fuente, color, envolver, alineacion)       wrapped or not, aligned as given
class Rotulo : public QWidget {
    Q_OBJECT
public:
    Rotulo(QString texto, QFont fuente, const ColorDinamico& color, QWidget* padre = nullptr);
    Rotulo(QString texto, QFont fuente, const ColorDinamico& color, bool envolver,
           Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter, QWidget* padre = nullptr);

    QString texto() const { return texto_; }
    void setTexto(const QString& texto);
    void setColor(const ColorDinamico& color);
    // Wrapped lines, aligned as given (Qt::AlignLeft or Qt::AlignHCenter).
    void setVarias(bool varias, Qt::Alignment alineacion = Qt::AlignLeft);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return varias_; }
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString texto_;
    QFont fuente_;
    ColorDinamico color_;
    bool varias_ = false;
    Qt::Alignment alineacion_ = Qt::AlignLeft;
};
