#pragma once

// A number that counts up to its value the first time its screen is shown (0.9 s, after
// 0.1 s) and glides to every later value (0.6 s); at once under `quieto()`.
// Public API:
//   CifraQueSube(valor, formato, clave, fuente, color, alineacion, padre)
//     formato: the text shown for a number; clave: first-appearance key (none: no count-up)
//   setValor(double), valor(), mostrado(), textoMostrado(), setFuente, setColor

#include "design/Animacion.h"
#include "design/ColorDinamico.h"

#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>

class CifraQueSube : public QWidget {
    Q_OBJECT
public:
    using Formato = std::function<QString(double)>;

    CifraQueSube(double valor, Formato formato, std::optional<QString> clave, const QFont& fuente,
                 const ColorDinamico& color, Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter,
                 QWidget* padre = nullptr);

    double valor() const { return valor_; }
    void setValor(double valor);
    double mostrado() const { return mostrado_.valor(); }
    QString textoMostrado() const { return formato_(mostrado()); }
    void setFuente(const QFont& fuente);
    void setColor(const ColorDinamico& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    double valor_;
    Formato formato_;
    QFont fuente_;
    ColorDinamico color_;
    Qt::Alignment alineacion_;
    ValorSuave mostrado_;
    bool aparecio_ = false;
};
