#pragma once

// A layout that lines its items up left to right and wraps onto further rows, `espacio` apart
// on a row and between rows. An item first on its row never moves down, even when wider than
// the row. Public API:
//   Flujo(espacio, padre)                     padre may be null
//   Flujo::alinear(tamanos, ancho, espacio)   the positions and the overall size for a width
//                                             (none: no limit, everything on one row)
//   tamanoPara(ancho)                         the layout's size for a proposed width, or none

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <optional>

class Flujo : public QLayout {
    Q_OBJECT
public:
    struct Alineacion {
        QList<QPointF> posiciones;
        QSizeF tamano;
    };

    explicit Flujo(qreal espacio, QWidget* padre = nullptr);
    ~Flujo() override;

    qreal espacio() const { return espacio_; }
    static Alineacion alinear(const QList<QSizeF>& tamanos, std::optional<qreal> ancho, qreal espacio);
    QSizeF tamanoPara(std::optional<qreal> ancho) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int indice) const override;
    QLayoutItem* takeAt(int indice) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSizeF> tamanos() const;

    qreal espacio_;
    QList<QLayoutItem*> items_;
};
