#pragma once

// A data tile: an icon and a label over a value, 14 inside, on the ink at 5 % in a rounded
// rectangle of radius 20. Public API: CuadroDato(icono, nombre, valor, padre), valor()

#include <QWidget>

class CuadroDato : public QWidget {
    Q_OBJECT
public:
    CuadroDato(const QString& icono, const QString& nombre, const QString& valor, QWidget* padre = nullptr);

    QString valor() const { return valor_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString valor_;
};
