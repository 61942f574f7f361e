#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Items in rows, left to right, wrapping when the next one would pass the right edge; `espacio`
// between neighbours and between rows. Placement depends only on the items' sizes, the width
// and the gap. An item wider than the width gets a row of its own and overflows it.
class FlowLayout : public QLayout {
    Q_OBJECT
public:
    // The width used when none is given.
    static constexpr qreal anchoSinPropuesta = 600;

    struct Colocacion {
        QList<QPointF> posiciones;  // top-leading corner of each item
        QSizeF tamano;              // the width given (or 600) by the height of the rows
    };

    // Where each item of size `tamanos` goes in a box at `origen`, `ancho` wide (600 when none).
    static Colocacion colocar(const QList<QSizeF>& tamanos, std::optional<qreal> ancho, qreal espacio,
                              QPointF origen = {});

    explicit FlowLayout(qreal espacio, QWidget* padre = nullptr);
    ~FlowLayout() override;

    qreal espacio() const { return espacio_; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int indice) const override;
    QLayoutItem* takeAt(int indice) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSizeF> tamanos() const;

    qreal espacio_;
    QList<QLayoutItem*> items_;
};
