#pragma once

// The round version badge: a brand-blue face over a deeper rim, the version that
// `extraerVersion` takes from `nombre` in Lexend Zetta bold, or the "cube" icon without one.
// Public API: IcoVersion(nombre, tamano, padre), etiqueta() (none: the cube)

#include <QWidget>

#include <optional>

class IcoVersion : public QWidget {
    Q_OBJECT
public:
    IcoVersion(const QString& nombre, qreal tamano, QWidget* padre = nullptr);

    std::optional<QString> etiqueta() const { return etiqueta_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QString> etiqueta_;
    qreal tamano_;
};
