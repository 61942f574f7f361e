#pragma once

#include "design/BotonTavro.h"

// A BotonTavro whose label is a column: the icon above its text (the editor's tools and the
// strip's add button). Icon-only when the text is empty.
class BotonColumna : public BotonTavro {
    Q_OBJECT
public:
    struct Columna {
        QString icono;
        QString texto;
        qreal tamanoIcono = 20;
        qreal tamanoLetra = 13;
        qreal espacio = 3;
    };

    BotonColumna(const Estilo& estilo, Columna columna, QWidget* padre = nullptr);

    const Columna& columna() const { return columna_; }
    void ponerColumna(const Estilo& estilo, Columna columna);
    // A fixed frame for the button (the add button's 120 × 92); empty: its ideal size.
    void ponerMarco(QSize marco);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    bool dentro(const QPointF& punto) const override;

private:
    QFont letra() const;
    QRectF caraAlta() const;

    Columna columna_;
    QSize marco_;
};
