#pragma once

// The soft card of the model page: an optional title (Lexend 15 bold) and a figure at the top
// right (Lexend Zetta 17 semibold), then the content, 12 apart, 18 inside, on the ink at 5 % in
// a rounded rectangle of radius 24. Public API:
//   TarjetaSuave(titulo, detalle, contenido, padre)   contenido may be null (add to columna())
//   columna()   the card's layout, the content first under the heading

#include <QWidget>

#include <optional>

class QVBoxLayout;

class TarjetaSuave : public QWidget {
    Q_OBJECT
public:
    TarjetaSuave(const std::optional<QString>& titulo, const std::optional<QString>& detalle, QWidget* contenido,
                 QWidget* padre = nullptr);

    QVBoxLayout* columna() const { return columna_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* columna_;
};
