#pragma once

#include "design/BotonBase.h"

// An example request to tap: «text» in the brand blue, Lexend 14, wrapping across the width
// offered. Tapping it emits `pulsado` (BotonBase).
class Sugerencia : public BotonBase {
    Q_OBJECT
public:
    Sugerencia(const QString& texto, QWidget* padre = nullptr);

    QString texto() const { return texto_; }

    QSize sizeHint() const override { return QSize(200, heightForWidth(200)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString texto_;
    QString rotulo_;
};
