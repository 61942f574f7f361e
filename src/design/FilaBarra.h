#pragma once

// One accuracy row: a name, a bar coloured by band (red below 0.5, orange below 0.7, else brand
// blue) that rises into place, and a percentage that counts up. Public API:
//   FilaBarra(nombre, valor, letra, anchoNombre, pantalla, orden, padre)
//   FilaBarra::colorBarra(valor), FilaBarra::colorCifra(valor)
//   barra(), cifra()

#include <QWidget>
#include <optional>

class BarraQueSube;
class CifraQueSube;
class ColorDinamico;

class FilaBarra : public QWidget {
    Q_OBJECT
public:
    FilaBarra(const QString& nombre, double valor, qreal letra, qreal anchoNombre, std::optional<QString> pantalla,
              int orden, QWidget* padre = nullptr);

    static const ColorDinamico& colorBarra(double valor);
    static const ColorDinamico& colorCifra(double valor);

    QString nombre() const { return nombre_; }
    BarraQueSube* barra() const { return barra_; }
    CifraQueSube* cifra() const { return cifra_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QString nombre_;
    qreal letra_;
    qreal anchoNombre_;
    BarraQueSube* barra_;
    CifraQueSube* cifra_;
};
