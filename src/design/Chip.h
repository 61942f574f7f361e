#pragma once

// A small tag: bold 13-point text on a rounded 26-point-high pill; `apagado` greys it out.
// Public API: Chip(texto, apagado, padre), setTexto, setApagado, texto(), apagado()

#include <QWidget>

class Chip : public QWidget {
    Q_OBJECT
public:
    Chip(const QString& texto, bool apagado = false, QWidget* padre = nullptr);

    QString texto() const { return texto_; }
    bool apagado() const { return apagado_; }
    void setTexto(const QString& texto);
    void setApagado(bool apagado);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString texto_;
    bool apagado_;
};
