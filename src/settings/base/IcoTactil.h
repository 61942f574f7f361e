#pragma once

// A round raised icon: a face in the brand blue (danger colour) sitting high on a deeper rim,
// the icon in the on-brand (on-danger) colour. Public API:
//   IcoTactil(nombre, peligro, tamano, padre), setNombre, setPeligro, nombre(), peligro(), tamano()
//   IcoTactil::cara(lado)   the face's circle inside a square of that side

#include <QWidget>

class IcoTactil : public QWidget {
    Q_OBJECT
public:
    IcoTactil(const QString& nombre, bool peligro, qreal tamano, QWidget* padre = nullptr);

    QString nombre() const { return nombre_; }
    bool peligro() const { return peligro_; }
    qreal tamano() const { return tamano_; }
    void setNombre(const QString& nombre);
    void setPeligro(bool peligro);

    static QRectF cara(qreal lado);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString nombre_;
    bool peligro_;
    qreal tamano_;
};
