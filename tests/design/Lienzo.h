#pragma once

// A plain window-coloured sheet to lay controls on for screenshots.
#include "design/ColorDinamico.h"
#include "design/Tokens.h"

#include <QPainter>
#include <QWidget>

class Lienzo : public QWidget {
public:
    explicit Lienzo(QWidget* padre = nullptr) : QWidget(padre) { repintarConTema(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), fondoVentana().actual());
    }
};
