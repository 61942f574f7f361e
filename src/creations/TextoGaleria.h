#pragma once

#include "design/ColorDinamico.h"

#include <QFont>
#include <QWidget>

// A painted text of the gallery's screens: one font, one colour token, wrapped or on one line.
class TextoGaleria : public QWidget {
    Q_OBJECT
public:
    TextoGaleria(const QString& texto, const QFont& fuente, const ColorDinamico& color, bool envolver = false,
                 Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter, QWidget* padre = nullptr);

    QString texto() const { return texto_; }
    void ponerTexto(const QString& texto);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return envolver_; }
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString texto_;
    QFont fuente_;
    ColorDinamico color_;
    bool envolver_;
    Qt::Alignment alineacion_;
};
