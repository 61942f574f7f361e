#pragma once

// A coloured notice across the full width: a warning (`aviso`, semibold) or a note (`nota`),
// with an optional icon at 15 points. Wraps its text. Public API:
//   Aviso::Tipo        aviso, nota
//   Aviso(texto, tipo, icono, padre), setTexto, texto(), tipo(), icono()

#include <QWidget>
#include <optional>

class Aviso : public QWidget {
    Q_OBJECT
public:
    enum class Tipo { aviso, nota };

    Aviso(const QString& texto, Tipo tipo, std::optional<QString> icono = std::nullopt, QWidget* padre = nullptr);

    QString texto() const { return texto_; }
    void setTexto(const QString& texto);
    Tipo tipo() const { return tipo_; }
    std::optional<QString> icono() const { return icono_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont fuente() const;
    qreal anchoTexto(qreal ancho) const;

    QString texto_;
    Tipo tipo_;
    std::optional<QString> icono_;
};
