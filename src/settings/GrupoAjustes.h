#pragma once

// A group of settings: an optional small title (indented 20) over its content, 10 apart.
// Public API: GrupoAjustes(titulo, padre), agregar(widget), cuerpo() (the content's layout)
// TarjetaAjuste: the same on a soft card (radius 26, padding 20, spacing 14, title 17 bold).

#include <QWidget>

#include <optional>

class QVBoxLayout;

class GrupoAjustes : public QWidget {
    Q_OBJECT
public:
    explicit GrupoAjustes(const std::optional<QString>& titulo = std::nullopt, QWidget* padre = nullptr);

    void agregar(QWidget* contenido);
    QVBoxLayout* cuerpo() const { return cuerpo_; }

private:
    QVBoxLayout* cuerpo_;
};

class TarjetaAjuste : public QWidget {
    Q_OBJECT
public:
    explicit TarjetaAjuste(const std::optional<QString>& titulo = std::nullopt, QWidget* padre = nullptr);

    void agregar(QWidget* contenido);
    QVBoxLayout* cuerpo() const { return cuerpo_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* cuerpo_;
};
