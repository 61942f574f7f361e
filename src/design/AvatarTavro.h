#pragma once

// A user's avatar: a round badge holding one of six figures ("forma-1" … "forma-6"), each with
// two eyes, drawn from path texts on a 760 × 760 canvas. Public API:
//   indiceForma(id)                 0…5; anything else gives 0
//   trazoDeForma(indice)            the figure's outline (canvas units)
//   leerTrazo(texto)                the small path-text reader (M L H V C Z, absolute only); never fails
//   aplicarComando(numeros, pendiente, actual, camino)   applies one command's numbers
//   trazoDeOjo(x, y)                the path text of one eye whose box starts at (x, y)
//   trazoDeOjos(indice)             both eyes of a figure
//   enLienzo(trazo, rect)           the canvas scaled into the largest square centred in rect
//   pintarAvatar(painter, id, cuadro)   the badge drawn into the largest square centred in cuadro
//   AvatarTavro(id, tamano, padre), setId

#include <QPainterPath>
#include <QWidget>
#include <optional>

class QPainter;

int indiceForma(const std::optional<QString>& id);
QPainterPath trazoDeForma(int indice);
QPainterPath leerTrazo(const QString& texto);
void aplicarComando(QList<double>& numeros, QChar& pendiente, QPointF& actual, QPainterPath& camino);
QString trazoDeOjo(double x, double y);
QPainterPath trazoDeOjos(int indice);
QPainterPath enLienzo(const QPainterPath& trazo, const QRectF& r);
void pintarAvatar(QPainter& p, const std::optional<QString>& id, const QRectF& cuadro);

class AvatarTavro : public QWidget {
    Q_OBJECT
public:
    AvatarTavro(std::optional<QString> id, qreal tamano, QWidget* padre = nullptr);

    void setId(std::optional<QString> id);
    std::optional<QString> id() const { return id_; }
    static qreal grosor(qreal tamano) { return std::max(1.5, 0.07 * tamano); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QString> id_;
    qreal tamano_;
};
