#pragma once

// What a settings screen shows until its first load succeeds: the failure as a warning
// ("alert-circle") when there is one, else a bare spinner across the width with 40 points above
// and below. Still under reduced motion. Public API:
//   Cargando(falla, padre), setFalla(optional text), falla(), aviso() (null while spinning)

#include <QWidget>

#include <optional>

class Aviso;
class EfectoPorCuadro;

class Cargando : public QWidget {
    Q_OBJECT
public:
    explicit Cargando(const std::optional<QString>& falla = std::nullopt, QWidget* padre = nullptr);

    const std::optional<QString>& falla() const { return falla_; }
    void setFalla(const std::optional<QString>& falla);
    Aviso* aviso() const { return aviso_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    std::optional<QString> falla_;
    Aviso* aviso_ = nullptr;
    EfectoPorCuadro* giro_;
};
