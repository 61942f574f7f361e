#pragma once

#include "training/cards/Tarjeta.h"

#include <QWidget>

// A card's situation and question, wrapped over as many lines as they need.
class ContenidoPregunta : public QWidget {
    Q_OBJECT
public:
    ContenidoPregunta(const API::Tarjeta& t, bool compacto, bool grande, bool desplazable, QWidget* padre = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont fuenteSituacion() const;
    QFont fuentePregunta() const;

    API::Tarjeta t_;
    QString situacion_;
    bool compacto_;
    bool grande_;
};
