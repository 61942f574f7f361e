#pragma once

// A label-and-value row of the settings' summaries: the label in secondary Lexend 14 on the left,
// the value in semibold Lexend 14 flush right on at most two lines, at least 8 apart.
// Public API: Dato(nombre, valor, padre), nombre(), valor(), setValor(valor)

#include <QWidget>

class TextoAjuste;

class Dato : public QWidget {
    Q_OBJECT
public:
    Dato(const QString& nombre, const QString& valor, QWidget* padre = nullptr);

    QString nombre() const { return nombre_; }
    QString valor() const { return valor_; }
    void setValor(const QString& valor);

private:
    QString nombre_;
    QString valor_;
    TextoAjuste* texto_ = nullptr;
};
